/*
 * Answers the questions of a computed style that need the element's document: var() references,
 * font families, fonts, the x-height ratio and brushes. A font request goes from the declared
 * family tokens through the thread's memo, or straight to the resolver, then through the
 * document's custom face name to its font collection. The memo lives only while a TFamilyMemoScope
 * is open on the thread; without one each declared list is resolved anew. Lookups that find no
 * document or font collection fall back to a default or answer nil.
 */
#include "vyk/htmldraw/element/ElementStyle.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "vyk/htcanvas/Canvas.h"
#include "vyk/htcanvas/CanvasClass.h"
#include "vyk/htcanvas/Font.h"
#include "vyk/htcanvas/FontCollection.h"
#include "vyk/htcanvas/FontHooks.h"
#include "vyk/htmlcss/CSSChars.h"
#include "vyk/htmlcss/CSSText.h"
#include "vyk/htmlcss/CSSValue.h"
#include "vyk/htmldraw/document/HtDocument.h"
#include "vyk/htmldraw/element/Element.h"
#include "vyk/htutils/Numbers.h"

namespace vyk {

TElement* TElementStyle::Element() const { return TElement::From(FElement); }

// --- var()

namespace {

// Enough for real chains; cycles stop at the first repeated name anyway.
constexpr size_t kMaxFollowedVars = 16;

bool IsVarFunction(const TCSSToken* T) {
  return T && T->CType == ctFunction && CSSKeywordIs(T->Name, u"var");
}

// The fallback of the var() at Start of Tokens: what follows the comma after the name, up
// to the closing parenthesis. False when there is no comma.
bool VarFallback(const TCSSTokens& Tokens, size_t Start, TCSSTokens& Out) {
  int32_t depth = 0;
  // Zero can mean "no comma yet" because the scan starts after Start, so a real comma has a higher
  // index. Only the first comma at depth 1 counts: in var(--a, b, c) the fallback is "b, c".
  size_t comma = 0;
  size_t i = Start + 1;
  for (; i < Tokens.size(); ++i) {
    const TCSSTokenType t = Tokens[i].CType;
    if (t == ctOpenPar || t == ctFunction) ++depth;
    if (t == ctClosePar && --depth <= 0) break;
    if (t == ctComma && depth == 1 && comma == 0) comma = i;
  }
  if (comma == 0) return false;
  size_t from = comma + 1;
  while (from < i && Tokens[from].CType == ctSpace) ++from;
  // When no closing parenthesis is met, i stands at the end of Tokens and the fallback runs to
  // there. A comma with nothing after it still counts as a fallback, an empty one.
  Out.assign(Tokens.begin() + std::ptrdiff_t(from), Tokens.begin() + std::ptrdiff_t(i));
  return true;
}

}  // namespace

// Each pass swaps the sequence for the variable's value and looks again whether that begins with
// var(). With --a: var(--b) and --b: red, var(--a) takes two passes. Taking a fallback leaves the
// method, so a var() inside a fallback is not followed by this call.
void TElementStyle::ResolveVars(TCSSTokenSequence& TS) {
  std::vector<String> followed;
  TElement* e = Element();
  while (IsVarFunction(TS.T)) {
    // Start and token list are noted before Next moves the sequence, since the fallback is
    // searched from the function token itself.
    const size_t start = size_t(TS.Index);
    const TCSSTokens* current = TS.FPTokens;
    const auto fallBack = [&] {
      TCSSTokens fallback;
      if (current && VarFallback(*current, start, fallback)) TS.InitStore(std::move(fallback));
    };
    TS.Next(2);
    while (TS.T && TS.T->CType == ctSpace) TS.Next();
    if (!e || !e->Document || !TS.T) return fallBack();
    const std::u16string_view raw(TS.T->Name);
    // The two leading dashes are cut and the rest is lowered, so --Main is looked up as "main".
    const String name = CSSLowerText(raw.size() > 2 ? raw.substr(2) : std::u16string_view());
    // With --a: var(--b) and --b: var(--a), the third pass meets "a" again and stops. The sequence
    // is left standing on the name, and no fallback is tried.
    if (followed.size() >= kMaxFollowedVars || std::find(followed.begin(), followed.end(), name) != followed.end())
      return;
    followed.push_back(name);
    const TCSSTokens* value = nullptr;
    const TCSSPropReg* reg = nullptr;
    if (!FindVariable(name, value, reg) || !value) return fallBack();
    TS.InitStore(*value);
  }
}

// --- fonts

namespace {

bool NarrowFace(const String& Name) {
  // The marks leave out the first letter, so both "Narrow" and "narrow" match without folding
  // case. They are a quick filter: only names that pass are decoded, and the decoded stretch
  // decides.
  static constexpr std::u16string_view kMarks[] = {u"arrow", u"ARROW", u"ondensed", u"ONDENSED"};
  if (std::none_of(std::begin(kMarks), std::end(kMarks), [&](std::u16string_view M) { return Name.find(M) != String::npos; }))
    return false;
  String family;
  THtFontStyles style;
  THtFontStretch stretch = fsStretchNormal;
  THtFont::DecodeFontName(Name, family, style, stretch);
  return stretch >= fsUltraCondensed && stretch <= fsSemiCondensed;
}

// The entries of a font-family value: each one's words joined by single blanks.
std::vector<String> FamilyEntries(const TCSSTokens& Tokens) {
  // Starts with one open entry, and each comma opens the next. Open Sans, , Arial gives "Open
  // Sans", an empty entry and "Arial"; the empty one is erased at the end, so the last index
  // always names a real family.
  std::vector<String> entries(1);
  for (const TCSSToken& t : Tokens) {
    if (t.CType == ctComma) {
      entries.emplace_back();
      continue;
    }
    if (t.CType == ctSpace || t.CType == ctComment || std::u16string_view(t.Name).empty()) continue;
    if (!entries.back().empty()) entries.back().push_back(u' ');
    entries.back() += String(std::u16string_view(t.Name));
  }
  for (String& s : entries)
    while (!s.empty() && s.back() == u' ') s.pop_back();
  std::erase_if(entries, [](const String& s) { return s.empty(); });
  return entries;
}

// The tokens of a font-family value, each as its type, its length and its text: equal
// keys are equal values.
std::u16string FamilyKey(const TCSSTokens& Tokens) {
  std::u16string key;
  for (const TCSSToken& t : Tokens) {
    const std::u16string_view name(t.Name);
    key += char16_t(t.CType);
    // The length goes in as two 16-bit units ahead of the text, which keeps token borders apart:
    // "ab" "c" and "a" "bc" get different keys. IsFamilyKey reads this same layout, so both must
    // change together.
    key += char16_t(name.size() & 0xFFFF);
    key += char16_t(name.size() >> 16);
    key += name;
  }
  return key;
}

// Whether Key is FamilyKey(Tokens), without building it.
bool IsFamilyKey(std::u16string_view Key, const TCSSTokens& Tokens) {
  // At moves only past units already checked against the key's size, so the subtraction cannot
  // wrap and the three header units are in range when read.
  size_t at = 0;
  for (const TCSSToken& t : Tokens) {
    const std::u16string_view name(t.Name);
    // The text by memcmp: a family list is long, and char16_t compares one unit at a time.
    if (Key.size() - at < 3 + name.size() || Key[at] != char16_t(t.CType) || Key[at + 1] != char16_t(name.size() & 0xFFFF) ||
        Key[at + 2] != char16_t(name.size() >> 16) ||
        (!name.empty() && std::memcmp(Key.data() + at + 3, name.data(), name.size() * sizeof(char16_t)) != 0))
      return false;
    at += 3 + name.size();
  }
  // Units left over mean that Tokens are just the beginning of a longer list.
  return at == Key.size();
}

// The answers of one scope. They hold for one set-up (document, canvas class and hooks);
// another set-up starts them afresh. A document has few family lists: the last one
// answered is looked at first.
struct TFamilyMemo {
  struct TAnswer {
    std::u16string Key;
    String Family;
  };
  const THtDocument* Doc = nullptr;
  THtCanvasClass Class = nullptr;
  THtFamilyStandInProc StandIn = nullptr;
  THtGenericFamilyStandInProc GenericStandIn = nullptr;
  THtFamilyKnownProc Known = nullptr;
  std::vector<TAnswer> Answers;
  static constexpr size_t kMaxAnswers = 64;

  // The answer for Tokens in this set-up, nil when there is none yet; a set-up that is
  // not the last one's drops the answers.
  const String* Find(const THtDocument* ADoc, THtCanvasClass AClass, const TCSSTokens& Tokens) {
    // Document and hooks are compared by address alone: a hook that starts to answer differently
    // under the same address is not noticed while the scope lives.
    if (Doc != ADoc || Class != AClass || StandIn != HtFamilyStandIn || GenericStandIn != HtGenericFamilyStandIn ||
        Known != HtFamilyKnown) {
      Answers.clear();
      Doc = ADoc;
      Class = AClass;
      StandIn = HtFamilyStandIn;
      GenericStandIn = HtGenericFamilyStandIn;
      Known = HtFamilyKnown;
    }
    for (size_t i = Answers.size(); i-- > 0;)
      if (IsFamilyKey(Answers[i].Key, Tokens)) {
        // The hit moves to the back, where the next search begins. The pointer returned points
        // into Answers and holds only until the next Find or Add.
        if (i + 1 != Answers.size()) std::swap(Answers[i], Answers.back());
        return &Answers.back().Family;
      }
    return nullptr;
  }

  // Records no set-up of its own, so Find must have run just before with the same document and
  // class. When full, the front answer goes; because of the swaps in Find it need not be the
  // oldest.
  void Add(const TCSSTokens& Tokens, const String& Family) {
    if (Answers.size() >= kMaxAnswers) Answers.erase(Answers.begin());
    Answers.push_back({FamilyKey(Tokens), Family});
  }
};

// One memo per thread, so the answers need no lock.
constinit thread_local TFamilyMemo* tFamilyMemo = nullptr;

}  // namespace

TFamilyMemoScope::TFamilyMemoScope() {
  // An inner scope leaves FOpened false, and its destructor then keeps the outer scope's answers
  // alive.
  if (tFamilyMemo) return;
  tFamilyMemo = new TFamilyMemo();
  FOpened = true;
}

TFamilyMemoScope::~TFamilyMemoScope() {
  if (!FOpened) return;
  delete tFamilyMemo;
  tFamilyMemo = nullptr;
}

String TElementStyle::FontFamily() {
  const PCSSValue v = FindProp(cspFontFamily, true);
  TElement* e = Element();
  // The base's defaults: nothing declared, inherit, or initial.
  if (!v || v->Tokens.empty() || v->IsInherit || CSSKeywordIs(v->Tokens[0].Name, u"inherit") ||
      (v->Tokens[0].CType == ctIdent && CSSKeywordIs(v->Tokens[0].Name, u"initial")))
    return FElement ? FElement->DefaultFontName() : String(u"Arial");
  const THtCanvasClass cc = e && e->Document ? e->Document->GetCanvasClass() : nullptr;
  // Without a canvas class there is nothing to test fonts against, and without an open scope
  // nowhere to keep the answer.
  if (!cc || !tFamilyMemo) return ResolveFamily(v->Tokens);
  if (const String* known = tFamilyMemo->Find(e->Document, cc, v->Tokens)) return *known;
  String resolved = ResolveFamily(v->Tokens);
  tFamilyMemo->Add(v->Tokens, resolved);
  return resolved;
}

// Walks the list in order and takes the first family the canvas class has. The hook's last
// argument tells why it is asked: 0 for a missing last entry, 1 for a narrow face, 2 when the walk
// found nothing. An empty answer means the hook declines.
String TElementStyle::ResolveFamily(const TCSSTokens& Tokens) {
  TElement* e = Element();
  const std::vector<String> entries = FamilyEntries(Tokens);
  if (entries.empty()) return FElement ? FElement->DefaultFontName() : String(u"Arial");
  const THtCanvasClass cc = e && e->Document ? e->Document->GetCanvasClass() : nullptr;
  if (!cc) return entries.front();
  THtFamilyStandInProc hook = FamilyStandInEnabled() ? HtFamilyStandIn : nullptr;
  const int32_t lastIndex = int32_t(entries.size()) - 1;
  String resolved;
  for (int32_t i = 0; i <= lastIndex; ++i) {
    const String& entry = entries[size_t(i)];
    // e and its document are not null here, since cc was reached through them.
    if (hook && e->Document->IsCustomFontFamily(entry)) return entry;
    // The last entry is first decoded with the flag off, so the hook is asked before the decoding
    // with the flag on gets its turn.
    if (hook && i == lastIndex) {
      String f = entry;
      cc->DecodeFontFamilyInChain(f, false);
      if (!cc->HasFont(f))
        if (String r = hook(entries, lastIndex, 0); !r.empty()) return r;
    }
    resolved = entry;
    cc->DecodeFontFamilyInChain(resolved, i == lastIndex);
    if (!cc->HasFont(resolved)) continue;
    if (hook && NarrowFace(resolved)) {
      const String one[] = {resolved};
      if (String r = hook(std::span<const String>(one, 1), 0, 1); !r.empty()) return r;
    }
    return resolved;
  }
  if (hook)
    if (String r = hook(entries, lastIndex, 2); !r.empty()) return r;
  // Nothing matched: the last entry goes back in its decoded form, though HasFont denied it.
  return resolved;
}

THtFont* TElementStyle::GetFont() {
  TElement* e = Element();
  THtDocument* doc = e ? e->Document : nullptr;
  THtFontCollection* fonts = doc ? doc->GetFontCollection() : nullptr;
  if (!fonts) return nullptr;
  // A 16 px size at Zoom 1.5 and FontScale 2 asks for a 48 px font.
  const float size = FontSize().PxF() * Zoom * doc->FontScale;
  const String family = doc->CustomFontFaceName(FontFamily(), TextStyle());
  THtFont* font = fonts->GetFontForLocale(family, size, TextStyle(), doc->FontLocale);
  if (font) font->SetScale(e->CanvasScale());
  return font;
}

float TElementStyle::ExHeightRatio() {
  if (FExRatio > 0) return FExRatio;
  float ratio = TBaseElementStyle::ExHeightRatio();
  TElement* e = Element();
  THtDocument* doc = e ? e->Document : nullptr;
  THtFontCollection* fonts = doc ? doc->GetFontCollection() : nullptr;
  // These early exits do not fill FExRatio, so a later call can still measure once a collection
  // and a size exist.
  if (!fonts || IntFontSize <= 0) return ratio;
  const float size = IntFontSize * Zoom * doc->FontScale;
  if (!(size > 0)) return ratio;
  float real = 0;
  try {
    const String family = doc->CustomFontFaceName(FontFamily(), TextStyle());
    if (THtFont* font = fonts->GetFontForLocale(family, size, TextStyle(), doc->FontLocale)) real = font->XHeightRatio();
  } catch (...) {
    // A font that cannot be made leaves the ratio unknown.
    real = 0;
  }
  // A measured 0.52 replaces the base ratio; 0, as after a failure, or 1.1 does not. Either way
  // the result is cached, so a failing font is not tried again until FExRatio is cleared.
  if (real >= 0.2f && real <= 0.9f) ratio = real;
  FExRatio = ratio;
  return ratio;
}

uint32_t HtScaleAlpha(uint32_t Color, float Opacity) {
  // 0x80FF0000 at 0.5 becomes 0x40FF0000. An alpha of 255 at 0.5 is 127.5 and rounds to the even
  // 128.
  const double a = HtRoundHalfEven(double(Color >> 24) * double(Opacity));
  const uint32_t alpha = uint32_t(std::clamp(a, 0.0, 255.0));
  return (Color & 0x00FFFFFFu) | (alpha << 24);
}

THtBrush* TElementStyle::CreateBGColorBrush(uint32_t BGColor, float COpacity) {
  TElement* e = Element();
  // The alpha is scaled before BrushColor maps the colour, so the mapping sees the final alpha.
  if (COpacity != 1) BGColor = HtScaleAlpha(BGColor, COpacity);
  if (!e) return nullptr;
  BGColor = e->BrushColor(BGColor);
  return e->Document && e->Document->Surface ? e->Document->Surface->GetBrush(BGColor) : nullptr;
}

}  // namespace vyk
