// A character run's text into the body: bare text where the run has no formatting, else
// spans whose font part is a shared class; cut at Word's special characters, with field
// instructions and dropped results kept out, NUMPAGES results captured, complex-script
// parts split off where their formatting differs, small capitals drawn with two sizes
// and Symbol-font characters mapped to Unicode.
#include <algorithm>

#include <unicode/uchar.h>

#include "vyk/htmlcss/CSSStyleSet.h"
#include "vyk/htmlcss/StyleIndexer.h"
#include "vyk/htmlpars/HtmlNode.h"
#include "vyk/htoffice/OfficeCssText.h"
#include "vyk/htoffice/SymbolFonts.h"
#include "vyk/htoffice/word/WordDocument.h"
#include "vyk/htutils/Numbers.h"
#include "vyk/htutils/StringUtils.h"

namespace vyk {

namespace {

// The two sizes are in half-points, so 24 stands for 12pt. The Bi codes hold the values that apply
// to complex-script characters in place of the plain ones.
constexpr uint16_t kCHps = 0x4A43;
constexpr uint16_t kCHpsBi = 0x4A61;
constexpr uint16_t kCFBoldBi = 0x085C;
constexpr uint16_t kCFItalicBi = 0x085D;
constexpr char16_t kNbsp = 0xA0;
constexpr char16_t kTab = 9;
constexpr char16_t kEmptyBox = 0x25A1;
// A NUMPAGES result is captured up to this many characters.
constexpr size_t kMaxNumPagesText = 8;
// A field instruction keeps this many characters; the rest is dropped.
constexpr size_t kMaxFieldCode = 4096;

constexpr std::u16string_view kFontNames[] = {u"font-family", u"font-size", u"color", u"background-color",
                                              u"line-height"};

// Tab (9) is left out on purpose: it stays in the text and WriteRunSpan gives it a span.
bool IsSpecialChar(char16_t C) { return (C >= 1 && C <= 8) || (C >= 10 && C <= 21); }

bool IsTag(const THtNode* Node, std::u16string_view Tag) { return Node && Node->Tag() == Tag; }

void RemoveFontDeclarations(TCSSStyleSet& Css) {
  for (std::u16string_view name : kFontNames) TWordDocument::CssRemoveAll(Css, name);
}

// Folds only A, and only its ASCII capitals, so B has to be passed in lower case.
bool EqualsIgnoringCase(const String& A, std::u16string_view B) {
  if (A.size() != B.size()) return false;
  for (size_t i = 0; i < A.size(); ++i) {
    const char16_t a = A[i] >= u'A' && A[i] <= u'Z' ? A[i] + 32 : A[i];
    if (a != B[i]) return false;
  }
  return true;
}

// After a run was written in parts: a list item that now has children takes the font
// class of the run's CSS, and the run CSS is Before without its font declarations.
void EndSplit(TWordDocument& D, THtNode* Item, const String& ItemClass, const TCSSStyleSet& Before, TCSSStyleSet& Css) {
  // Cleared first, so the item no longer counts as split once its final class is set.
  D.FSplitListItem = nullptr;
  if (Item && Item->Count() > 0) {
    TCSSStyleSet copy = Before;
    D.ResetListItemClass(Item, ItemClass, D.FStyleIndexer ? D.FStyleIndexer->FontClass(copy) : String());
  }
  // The parts changed the run's CSS, so it is rebuilt from the copy. The font declarations are
  // then taken out, as the spans already written carry them.
  Css = Before;
  if (Css.Count() > 0) RemoveFontDeclarations(Css);
}

// Puts the enclosing run's state back when a nested run ends.
struct TRunScope {
  // Outer is read in the initializer list, before the body overwrites FRun. The state must outlive
  // the scope, so WriteRunText declares it first.
  TWordDocument& D;
  TWordRunState* Outer;
  TRunScope(TWordDocument& Doc, TWordRunState* State) : D(Doc), Outer(Doc.FRun) { D.FRun = State; }
  ~TRunScope() { D.FRun = Outer; }
};

}  // namespace

void TWordDocument::CssRemoveAll(TCSSStyleSet& Css, std::u16string_view Name) {
  std::erase_if(Css.Items, [&](const TCSSStyleSetRec& R) { return R.Name == Name; });
}

void TWordDocument::CssRemoveLetterSpacing(TCSSStyleSet& Css) { CssRemoveAll(Css, u"letter-spacing"); }

// 80 percent, rounded to the nearest half-point and never below 1: 24 gives (192 + 5) / 10 = 19,
// which is 9.5pt.
int32_t TWordDocument::SmallCapsHalfPoints(int32_t HalfPoints) { return std::max(1, (HalfPoints * 8 + 5) / 10); }

// Above ASCII a character counts as lower case when ICU maps it to a different capital. Half of a
// surrogate pair has no case of its own and is refused first.
bool TWordDocument::IsLowerLetter(char16_t C) {
  if (C < 128) return C >= u'a' && C <= u'z';
  if (C >= 0xD800 && C <= 0xDFFF) return false;
  return u_toupper(C) != static_cast<UChar32>(C);
}

// Besides accents this takes in variation selectors and the zero-width joiner and non-joiner,
// which also belong to the character before them.
bool TWordDocument::IsCombiningMark(char16_t C) {
  return (C >= 0x0300 && C <= 0x036F) || (C >= 0x1AB0 && C <= 0x1AFF) || (C >= 0x1DC0 && C <= 0x1DFF) ||
         (C >= 0x20D0 && C <= 0x20FF) || (C >= 0xFE00 && C <= 0xFE0F) || (C >= 0xFE20 && C <= 0xFE2F) || C == 0x200C ||
         C == 0x200D;
}

// The paragraph's list is asked first and the run's second, so the run's value wins. Value stays
// untouched when neither has the code, which lets callers keep their own default.
bool TWordDocument::CharWordProp(const TWordPropertyList* RunProps, uint16_t Sprm, uint16_t& Value) const {
  bool found = false;
  uint16_t v = 0;
  if (FParaProps && FParaProps->CharWordDeep(*this, Sprm, v, 0)) {
    Value = v;
    found = true;
  }
  if (RunProps && RunProps->CharWordDeep(*this, Sprm, v, 0)) {
    Value = v;
    found = true;
  }
  return found;
}

// One flag passes through both lists in order, because operand 0x81 inverts what has been gathered
// so far: a paragraph value of 1 followed by 0x81 in the run gives false. Absent everywhere means
// false.
bool TWordDocument::CharToggleProp(const TWordPropertyList* RunProps, uint16_t Sprm) const {
  bool flag = false;
  if (FParaProps) FParaProps->CharToggleDeep(*this, Sprm, flag, 0);
  if (RunProps) RunProps->CharToggleDeep(*this, Sprm, flag, 0);
  return flag;
}

// FComplexScript caches the answer: 0 not yet scanned, 1 none, 2 found. The text is scanned once,
// so blocks added afterwards don't change the result. The 0x0590 test spares the class look-up for
// most Latin text.
bool TWordDocument::HasComplexScript() {
  if (FComplexScript == 0) {
    FComplexScript = 1;
    for (const auto& block : FText.Blocks) {
      const bool found = std::any_of(block->Text.begin(), block->Text.end(),
                                     [](char16_t c) { return c >= 0x0590 && CharScriptClass(c) == 2; });
      if (found) {
        FComplexScript = 2;
        break;
      }
    }
  }
  return FComplexScript == 2;
}

// Cuts the text at special characters and hands the pieces to WriteScriptRuns in order: "ab", code
// 1, "c" becomes a piece, a call of HandleSpecialChar and a last piece. Css is changed in place as
// pieces are written.
void TWordDocument::WriteRunText(const String& Text, int32_t FcStart, int32_t FcEnd, int32_t RunIndex, TCSSStyleSet& Css) {
  if (Text.empty()) return;
  TWordRunState state;
  state.Css = &Css;
  const TWordPara* run =
      RunIndex >= 0 && static_cast<size_t>(RunIndex) < FCharRuns.size() ? &FCharRuns[static_cast<size_t>(RunIndex)] : nullptr;
  // The run's properties count only if it covers the whole range. Otherwise Props stays null and
  // the serial is negative, for example -102 for FcStart 100, so it can't equal the start of a
  // real run.
  if (run && run->FcStart <= FcStart && run->FcLast >= FcEnd) {
    state.Props = run->Props ? &run->Props->DirectProps : nullptr;
    state.Serial = run->FcStart;
  } else {
    state.Serial = -2 - static_cast<int64_t>(FcStart);
  }
  // The flag is good for one run only, so it is moved into the state and reset before anything is
  // written.
  state.ParaMark = FParaMarkRun;
  FParaMarkRun = false;
  // Bytes per character, from an inclusive range: 100 to 119 with 10 characters gives 2. The floor
  // of 1 keeps fc moving when the range is shorter than the text.
  const int64_t step = std::max<int64_t>(1, (static_cast<int64_t>(FcEnd) - FcStart + 1) / static_cast<int64_t>(Text.size()));
  TRunScope scope(*this, &state);
  size_t start = 0;
  int64_t fc = FcStart;
  for (size_t i = 0; i < Text.size(); ++i, fc += step) {
    const char16_t c = Text[i];
    if (!IsSpecialChar(c)) continue;
    // Set again before every call, since WriteRunSpan compares this serial to tell whether a piece
    // belongs to the same run as the one before.
    FParaSerial = state.Serial;
    if (i > start) WriteScriptRuns(Text.substr(start, i - start));
    FParaSerial = state.Serial;
    HandleSpecialChar(static_cast<uint8_t>(c), fc, RunIndex);
    start = i + 1;
  }
  FParaSerial = state.Serial;
  if (start < Text.size()) {
    // Stays false when the run ends in a special character; WriteSmallCaps needs it to recognise
    // the paragraph mark.
    state.LastPiece = true;
    WriteScriptRuns(Text.substr(start));
  }
}

// Small capitals go first. WriteSmallCaps calls back here with font-variant removed, so the
// recursion ends there.
void TWordDocument::WriteScriptRuns(const String& Text) {
  TWordRunState& run = *FRun;
  TCSSStyleSet& css = *run.Css;
  if (css.GetValue(u"font-variant") == u"small-caps") {
    WriteSmallCaps(Text);
    return;
  }
  const TWordFieldEntry* field = FFieldStack.empty() ? nullptr : &FFieldStack.back();
  // Text that won't reach the body needs no splitting, but WriteRunSpan must still see it to
  // collect field codes and NUMPAGES results.
  if (FScriptClass == 0 || Text.empty() || FSuppressText || (field && (field->InCode || field->ResultDropped))) {
    WriteRunSpan(Text);
    return;
  }
  // Neutral characters take the class of the last character before them that has one.
  std::vector<int32_t> classes(Text.size());
  // Starts from the class the previous text ended with, so a leading neutral character continues
  // it; the new last class is stored on the way out.
  int32_t last = FScriptClass;
  bool complex = false;
  for (size_t i = 0; i < Text.size(); ++i) {
    const int32_t k = CharScriptClass(Text[i]);
    if (k != 0) last = k;
    classes[i] = last;
    complex = complex || last == 2;
  }
  bool sizeDiffers = false, boldDiffers = false, italicDiffers = false, boldBi = false, italicBi = false;
  uint16_t hpsBi = 0;
  if (complex) {
    uint16_t hps = 0;
    // Sizes are compared in whole points, as they are written below: 24 and 25 both give 12 and
    // cause no split. A run without a plain size counts as different.
    sizeDiffers = CharWordProp(run.Props, kCHpsBi, hpsBi) && hpsBi > 1 &&
                  (!CharWordProp(run.Props, kCHps, hps) || hps / 2 != hpsBi / 2);
    const String weight = css.GetValue(u"font-weight");
    // Without a declaration of its own the run shows the inherited weight, so that is what the
    // complex-script toggle is compared with.
    const bool bold = weight.empty() ? FInheritedBold : EqualsIgnoringCase(weight, u"bold");
    const String style = css.GetValue(u"font-style");
    const bool italic = style.empty() ? FInheritedItalic : EqualsIgnoringCase(style, u"italic");
    boldBi = CharToggleProp(run.Props, kCFBoldBi);
    italicBi = CharToggleProp(run.Props, kCFItalicBi);
    boldDiffers = boldBi != bold;
    italicDiffers = italicBi != italic;
  }
  if (!complex || (!sizeDiffers && !boldDiffers && !italicDiffers)) {
    FScriptClass = last;
    WriteRunSpan(Text);
    return;
  }
  THtNode* item = IsTag(FNode, u"li") && FNode->Count() == 0 ? FNode : nullptr;
  const String itemClass = item ? item->GetAttribute(u"class") : String();
  // Only an empty item whose first part gets the complex-script size needs this: WriteRunSpan
  // would otherwise give the item that part's class. EndSplit sets it from the whole run's CSS
  // instead.
  const bool splitItem = sizeDiffers && classes[0] == 2 && item;
  if (splitItem) FSplitListItem = item;
  const TCSSStyleSet before = css;
  size_t from = 0;
  while (from < Text.size()) {
    size_t to = from + 1;
    while (to < Text.size() && classes[to] == classes[from]) ++to;
    // WriteRunSpan alters the set, so each part starts from the saved copy. Classes 1 1 2 2 1 make
    // three parts.
    css = before;
    if (classes[from] == 2) {
      if (sizeDiffers) css.SetValue(u"font-size", HtFloatToStr(hpsBi / 2, 0) + u"pt");
      if (boldDiffers) css.SetValue(u"font-weight", boldBi ? u"bold" : u"normal");
      if (italicDiffers) css.SetValue(u"font-style", italicBi ? u"italic" : u"normal");
    }
    WriteRunSpan(Text.substr(from, to - from));
    from = to;
  }
  EndSplit(*this, splitItem ? item : nullptr, itemClass, before, css);
  FScriptClass = last;
}

void TWordDocument::WriteSmallCaps(const String& Text) {
  TWordRunState& run = *FRun;
  TCSSStyleSet& css = *run.Css;
  uint16_t size = 0;
  if (!CharWordProp(run.Props, kCHps, size)) size = static_cast<uint16_t>(DefaultFontSizeHps());
  const TWordFieldEntry* field = FFieldStack.empty() ? nullptr : &FFieldStack.back();
  // Symbol fonts are excluded because upper-casing would select other glyphs. Without emulation
  // the text is written plain, and font-variant is put back for the run's next piece.
  const bool emulate = !Text.empty() && css.GetValue(u"font-variant") == u"small-caps" && !FSuppressText &&
                       !IsSymbolFontName(FirstFontFamily(css.GetValue(u"font-family"))) && size >= 2 &&
                       (!field || (!field->InCode && !field->ResultDropped));
  if (!emulate) {
    CssRemoveAll(css, u"font-variant");
    WriteScriptRuns(Text);
    css.SetValue(u"font-variant", u"small-caps");
    return;
  }
  const String reduced = HtFloatToStr(SmallCapsHalfPoints(size) / 2.0, 1) + u"pt";
  const String normal = HtFloatToStr(size / 2.0, 1) + u"pt";
  std::vector<bool> marked(Text.size());
  for (size_t i = 0; i < Text.size(); ++i) {
    const char16_t c = Text[i];
    // A combining mark copies the flag of the character before it, so no span boundary separates
    // it from its letter. At size 24, "Ab c" becomes "A" at 12pt and "b c" at 9.5pt.
    marked[i] = i > 0 && IsCombiningMark(c) ? marked[i - 1] : IsLowerLetter(c) || c == u' ' || c == kNbsp;
  }
  // The paragraph mark keeps the full size.
  if (run.LastPiece && run.ParaMark && Text.back() == kNbsp) marked.back() = false;
  TCSSStyleSet base = css;
  CssRemoveAll(base, u"font-variant");
  THtNode* item = IsTag(FNode, u"li") && FNode->Count() == 0 ? FNode : nullptr;
  const String itemClass = item ? item->GetAttribute(u"class") : String();
  const bool splitItem = item && marked[0];
  if (splitItem) FSplitListItem = item;
  size_t from = 0;
  while (from < Text.size()) {
    size_t to = from + 1;
    while (to < Text.size() && marked[to] == marked[from]) ++to;
    css = base;
    // The capitals come from CSS; the characters in the document keep their case.
    css.SetValue(u"text-transform", u"uppercase");
    css.SetValue(u"font-size", marked[from] ? reduced : normal);
    WriteScriptRuns(Text.substr(from, to - from));
    from = to;
  }
  EndSplit(*this, splitItem ? item : nullptr, itemClass, base, css);
  // EndSplit left the set without font-variant, and the run's next piece must come through here
  // again.
  css.SetValue(u"font-variant", u"small-caps");
}

// The order of the tests matters: instructions are collected first, suppressed text is dropped
// next, and NUMPAGES text is captured before the dropped result returns.
void TWordDocument::WriteRunSpan(const String& Text) {
  TCSSStyleSet& css = *FRun->Css;
  TWordFieldEntry* field = FFieldStack.empty() ? nullptr : &FFieldStack.back();
  if (field && field->InCode) {
    // An inert field's instruction is never examined.
    if (!field->TooDeep && field->Code.size() < kMaxFieldCode) field->Code += Text.substr(0, kMaxFieldCode - field->Code.size());
    return;
  }
  if (FSuppressText) return;
  // Equal depth means the innermost field is the NUMPAGES field itself, so text of a field nested
  // in it isn't captured.
  if (FNumPagesDepth >= 1 && static_cast<size_t>(FNumPagesDepth) == FFieldStack.size() && field && field->ResultDropped &&
      FNumPagesText.size() < kMaxNumPagesText)
    FNumPagesText += Text.substr(0, kMaxNumPagesText - FNumPagesText.size());
  if (field && field->ResultDropped) return;
  if (css.AsString().empty() && Text.find(kTab) == String::npos && !IsLabelClassStale(FNode)) {
    AddText(Text);
    return;
  }
  THtmlNode* parent = FNode;
  THtmlNode* span = AddChild(u"span");
  FNode = span;
  // Symbol text is shown in Cambria with each character mapped to Unicode, so the family is
  // swapped before FontClass sees it, and the flag remembers which mapping to use.
  const String family = css.GetValue(u"font-family");
  const bool symbol = family == u"'Symbol'" || family == u"Symbol";
  if (symbol) css.SetValue(u"font-family", u"Cambria");
  const String text = SymbolFontToUnicodeText(css.GetValue(u"font-family"), Text);
  String cls = FStyleIndexer ? FStyleIndexer->FontClass(css) : String();
  if (IsLabelClassStale(parent)) {
    // A later piece of the same run that yields no class of its own reuses the one remembered
    // under the run's serial.
    if (cls.empty() && !FRunClass.empty() && FParaSerial == FRunClassSerial) {
      cls = FRunClass;
    } else {
      const String combined = FStyleIndexer ? FStyleIndexer->CombineIfDiffers(FParaClass, cls) : String();
      if (!combined.empty()) cls = combined;
      FRunClassSerial = FParaSerial;
      FRunClass = cls;
    }
  }
  if (!cls.empty()) {
    span->SetAttr(u"class", cls);
    // The item takes the class of its first text span, counting a label as no text, unless a split
    // is under way.
    if (IsTag(parent, u"li") && (parent->Count() == 1 || IsLabelOnlyChild(parent)) && parent != FSplitListItem)
      SetListItemClass(parent, cls);
  }
  // Whatever the set still holds after FontClass is written inline.
  const String rest = css.AsString();
  if (!rest.empty()) span->SetAttr(u"style", rest);
  if (symbol) {
    String mapped;
    mapped.reserve(Text.size());
    for (char16_t c : Text) mapped.push_back(IsSymbolBoxSlot(c) ? kEmptyBox : SymbolToUnicode(c));
    AddText(mapped);
  } else {
    AddText(text);
  }
  FNode = parent;
}

}  // namespace vyk
