#include "vyk/htmlcss/StyledHTMLNode.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "vyk/htmlcss/BaseElementStyle.h"
#include "vyk/htmlcss/CounterLookup.h"
#include "vyk/htmlcss/CSSChars.h"
#include "vyk/htmlcss/CSSStyleSheet.h"
#include "vyk/htmlcss/CSSValue.h"
#include "vyk/htmlcss/DrawnMarkLog.h"
#include "vyk/htmlcss/JQueryProcessor.h"
#include "vyk/htmlcss/PropertyRegistry.h"
#include "vyk/htmlpars/NodeList.h"
#include "vyk/htmlpars/TokenType.h"

namespace vyk {

// Every element of a document carries these fields: the ones few nodes set belong in
// TStyledNodeRareData.
static_assert(sizeof(void*) != 8 || sizeof(TStyledHTMLNode) <= 272, "TStyledHTMLNode grew");

HT_NODE_CLASS_IMPL(TStyledHTMLNode, THtmlNode);

thread_local constinit TDrawnMarkLog* tDrawnMarkLog = nullptr;

TDrawnMarkLog* TDrawnMarkLog::Hold() {
  static thread_local TDrawnMarkLog log;
  ++log.FHolders;
  tDrawnMarkLog = &log;
  return &log;
}

void TDrawnMarkLog::Release(TDrawnMarkLog* Log) {
  if (!Log || Log != tDrawnMarkLog || --Log->FHolders > 0) return;
  Log->Nodes.clear();
  Log->ChildHints.clear();
  tDrawnMarkLog = nullptr;
}

// A node starts without the mark.
PLATFORM_CONSTINIT const TStyledNodeRareData kNoStyledNodeRareData;

TStyledNodeRareData& TStyledHTMLNode::EnsureNodeRareData() {
  if (!FNodeRareData) FNodeRareData = std::make_unique<TStyledNodeRareData>();
  return *FNodeRareData;
}

TStyledHTMLNode::TStyledHTMLNode() {
  ClassBits |= kHtNodeStyled;
  NoteInDrawnMarkLog();
}

TStyledHTMLNode::~TStyledHTMLNode() {
  // The element part, if any, has gone.
  ClassBits &= uint8_t(~kHtNodeElement);
  if (tDrawnMarkLog) tDrawnMarkLog->Nodes.erase(this);
  if (HasFlag(efHasCounters)) HtCounterHoldersChanged();
  ClearSelfStyle();
}

void TStyledHTMLNode::NoteInDrawnMarkLog() {
  if (tDrawnMarkLog) tDrawnMarkLog->Nodes.insert(this);
}

const TRectF* TStyledHTMLNode::ViewportRect() { return &OuterRect; }

TRectF TStyledHTMLNode::DocumentRect() { return {0, 0, 1024, 768}; }

TRectF TStyledHTMLNode::ViewRect() { return {0, 0, 1024, 768}; }

void TStyledHTMLNode::CreateStyle() {
  FStyle = std::make_unique<TBaseElementStyle>();
  FStyle->FElement = this;
}

TStyledHTMLNode* TStyledHTMLNode::HtmlRoot() {
  TStyledHTMLNode* top = this;
  for (TStyledHTMLNode* n = StyledParent(); n; n = n->StyledParent()) {
    if (n->Tag() == u"html") return n;
    top = n;
  }
  return top;
}

float TStyledHTMLNode::ScaleFactor() { return 1; }

void TStyledHTMLNode::NoteContainerRead(TStyledHTMLNode*, bool, float) {}

void TStyledHTMLNode::StyleChanged(bool) { SetFlag(efStyleCalculated, false); }

float TStyledHTMLNode::DefaultFontSize() { return 16; }

String TStyledHTMLNode::DefaultFontName() { return u"Arial"; }

uint32_t TStyledHTMLNode::DefaultTextColor() { return 0xFF000000u; }

uint32_t TStyledHTMLNode::DefaultBorderColor() {
  uint32_t color = DefaultTextColor();
  if (FStyle) FStyle->GetColorProp(cspColor, color, true);
  return color;
}

void TStyledHTMLNode::ResetStyle(bool Value) {
  if (FStyle) FStyle->Reset(Value);
}

void TStyledHTMLNode::SetFlag(TElementFlag Flag, bool Value, bool RecursiveUp, bool RecursiveDown,
                              TStyledHTMLNode* StopElement) {
  // Walks iteratively: deep trees must not exhaust the stack.
  if (Flag == efCompletelyDrawn && Value && RecursiveDown && !RecursiveUp && HasFlag(efCompletelyDrawn)) return;
  SetFlag(Flag, Value);
  if (this == StopElement) return;
  if (RecursiveUp)
    for (TStyledHTMLNode* p = StyledParent(); p; p = p->StyledParent()) p->SetFlag(Flag, Value);
  if (RecursiveDown) {
    // One frame a level, the children read straight from their list: the pager marks the
    // whole document for every page, so the walk touches as little of each node as it can.
    std::vector<std::span<TObject* const>> levels;
    if (const THtNodeList* c = ChildNodeList(); c && c->Count() > 0) levels.push_back(c->List());
    while (!levels.empty()) {
      std::span<TObject* const>& level = levels.back();
      if (level.empty()) {
        levels.pop_back();
        continue;
      }
      auto* n = static_cast<THtNode*>(level.front());
      level = level.subspan(1);
      if (TStyledHTMLNode* s = HtAsStyledNode(n)) s->SetFlag(Flag, Value);
      if (const THtNodeList* c = n->ChildNodeList(); c && c->Count() > 0) levels.push_back(c->List());
    }
  }
}

void TStyledHTMLNode::AddClass(std::u16string_view CSSClass) {
  const String current = GetAttribute(u"class");
  const String padded = u" " + current + u" ";
  if (padded.find(u" " + String(CSSClass) + u" ") != String::npos) return;
  SetStyleClass(current + u" " + String(CSSClass));
  StyleChanged(true);
}

void TStyledHTMLNode::RemoveClass(std::u16string_view CSSClass) {
  if (!HasAttribute(u"class")) return;
  const String text = GetAttribute(u"class");
  std::vector<String> words;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && text[i] <= u' ') ++i;
    const size_t start = i;
    while (i < text.size() && text[i] > u' ') ++i;
    if (i > start) words.push_back(text.substr(start, i - start));
  }
  const String wanted = CSSLowerText(CSSClass);
  for (size_t w = 0; w < words.size(); ++w) {
    if (CSSLowerText(words[w]) != wanted) continue;
    words.erase(words.begin() + long(w));
    String joined;
    for (const String& word : words) joined += (joined.empty() ? u"" : u" ") + word;
    SetStyleClass(joined);
    StyleChanged(true);
    return;
  }
}

bool TStyledHTMLNode::HasClass(std::u16string_view CSSClass) {
  for (const TCSSClassRec& c : ClassHashes())
    if (c.s == CSSClass) return true;
  return false;
}

void TStyledHTMLNode::SetCounter(std::u16string_view Name, int32_t Value) {
  std::vector<TCSSCounter>& counters = EnsureNodeRareData().Counters;
  for (TCSSCounter& c : counters)
    if (c.Name == Name) {
      c.Value = Value;
      return;
    }
  counters.push_back({String(Name), Value});
  HtCounterHoldersChanged();
  SetFlag(efHasCounters, true);
}

void TStyledHTMLNode::IncrementCounter(std::u16string_view Name, int32_t By) {
  const auto add = [By](int32_t& Value) {
    Value = int32_t(std::clamp<int64_t>(int64_t(Value) + By, INT32_MIN, INT32_MAX));
  };
  for (THtNode* n = this; n; n = n->Parent())
    if (TStyledHTMLNode* holder = HtCounterHereOrBefore(n, Name)) {
      for (TCSSCounter& c : holder->EnsureNodeRareData().Counters)
        if (c.Name == Name) {
          add(c.Value);
          return;
        }
      return;
    }
  // A ::before or ::after box starts it on its element, which content and the later
  // siblings read it from, as browsers do.
  TStyledHTMLNode* owner = this;
  if (Tag().starts_with(u"::"))
    if (TStyledHTMLNode* parent = HtAsStyledNode(Parent())) owner = parent;
  owner->SetCounter(Name, 0);
  for (TCSSCounter& c : owner->EnsureNodeRareData().Counters)
    if (c.Name == Name) add(c.Value);
}

namespace {

String RomanNumeral(int32_t N) {
  static const std::pair<int32_t, std::u16string_view> parts[] = {
      {1000, u"M"}, {900, u"CM"}, {500, u"D"}, {400, u"CD"}, {100, u"C"}, {90, u"XC"}, {50, u"L"},
      {40, u"XL"},  {10, u"X"},   {9, u"IX"},  {5, u"V"},    {4, u"IV"},  {1, u"I"}};
  String out;
  for (const auto& [value, text] : parts)
    while (N >= value) {
      out += text;
      N -= value;
    }
  return out;
}

// 1 a, 26 z, 27 aa, ...
String AlphaNumeral(int32_t N, char16_t First) {
  String out;
  while (N > 0) {
    --N;
    out.insert(out.begin(), static_cast<char16_t>(First + N % 26));
    N /= 26;
  }
  return out;
}

String Decimal(int32_t N) {
  const std::string s = std::to_string(N);
  return String(s.begin(), s.end());
}

}  // namespace

String TStyledHTMLNode::CounterText(TListStyleType ListStyle, int32_t N) {
  switch (ListStyle) {
    case lstLowerAlpha:
    case lstLowerLatin:
    case lstUpperAlpha:
    case lstUpperLatin:
      if (N < 1 || N > CSSMaxAlphaCounter) return Decimal(N);
      return AlphaNumeral(N, ListStyle == lstLowerAlpha || ListStyle == lstLowerLatin ? u'a' : u'A');
    case lstUpperRoman:
    case lstLowerRoman: {
      if (N < 1 || N > CSSMaxRomanCounter) return Decimal(N);
      String r = RomanNumeral(N);
      return ListStyle == lstLowerRoman ? CSSLowerText(r) : r;
    }
    default:
      return Decimal(N);
  }
}

String TStyledHTMLNode::Lang() const {
  for (const THtNode* n = this; n; n = n->Parent()) {
    const String lang = n->GetAttribute(u"lang");
    if (!lang.empty()) return lang;
  }
  return u"en";
}

const float* TStyledHTMLNode::FixedParentSize(bool) { return nullptr; }
int32_t TStyledHTMLNode::GetUserWidth() { return 0; }
int32_t TStyledHTMLNode::GetUserHeight() { return 0; }
void TStyledHTMLNode::SetUserWidth(int32_t) {}
void TStyledHTMLNode::SetUserHeight(int32_t) {}
void TStyledHTMLNode::UpdateFontSize() {}
String TStyledHTMLNode::EvaluateContent(const String& S) { return S; }
THAlign TStyledHTMLNode::DefaultTextAlign() { return thStart; }
TLineStyle TStyledHTMLNode::DefaultBorderStyle() { return lsSolid; }
void TStyledHTMLNode::UpdatePseudoClasses() {}
int32_t TStyledHTMLNode::VScrollBarWidth() { return 0; }
int32_t TStyledHTMLNode::HScrollBarHeight() { return 0; }
float TStyledHTMLNode::MinContentWidth() { return 0; }
float TStyledHTMLNode::MaxContentWidth() { return 0; }
int32_t TStyledHTMLNode::StartLine() { return 0; }
int32_t TStyledHTMLNode::EndLine() { return 0; }
bool TStyledHTMLNode::Visible() { return HasFlag(efVisible); }
bool TStyledHTMLNode::IsText() { return false; }
bool TStyledHTMLNode::IsReplacedElement() { return false; }
TObject* TStyledHTMLNode::InternalObject() { return nullptr; }
float TStyledHTMLNode::RealLeft() { return 0; }
float TStyledHTMLNode::RealTop() { return 0; }
float TStyledHTMLNode::SurfaceLeft() { return 0; }
float TStyledHTMLNode::SurfaceTop() { return 0; }

int32_t TStyledHTMLNode::StyleHeight() {
  if (!FStyle) return 0;
  TMeasure m;
  m.Init(FStyle.get());
  FStyle->Height(m);
  return m.Px();
}

void TStyledHTMLNode::DebugPrint(const String& Offset, std::vector<String>& L) {
  // Deliberately rounded to the nearest pixel, halves away from zero.
  const auto whole = [](float V) { return Decimal(int32_t(std::lround(V))); };
  String line;
  for (char16_t c : Offset) {
    if (c == u' ')
      line += u"&nbsp;";
    else
      line += c;
  }
  line += u"<b>" + Tag() + u"</b>";
  if (HasAttribute(u"class")) line += u"." + GetAttribute(u"class");
  if (HasAttribute(u"id")) line += u"#" + GetAttribute(u"id");
  line += u"<span color=\"green\">" + Content() + u"</span>";
  line += u" [" + whole(RealLeft()) + u", " + whole(RealTop()) + u"]";
  line += u" (" + whole(OuterRect.Left) + u", " + whole(OuterRect.Top) + u", " + whole(OuterRect.Right) + u", " +
          whole(OuterRect.Bottom) + u")<br>";
  L.push_back(std::move(line));
  const String inner = Offset + u"  ";
  for (int32_t i = 0; i < Count(); ++i)
    if (TStyledHTMLNode* child = HtAsStyledNode(ChildNodes(i))) child->DebugPrint(inner, L);
}

namespace {

TDisplayStyle DisplayOf(const THtNode* N) {
  const TStyledHTMLNode* s = HtAsStyledNode(const_cast<THtNode*>(N));
  return s && s->BaseStyle() ? s->BaseStyle()->Display() : dsInline;
}

bool IsTextNode(const THtNode* N) { return N->Tag().empty(); }

bool IsBlank(std::u16string_view S) {
  for (char16_t c : S)
    if (c > u' ') return false;
  return true;
}

}  // namespace

TStyledHTMLNode* TStyledHTMLNode::NearestBlockParent() const {
  for (TStyledHTMLNode* p = StyledParent(); p; p = p->StyledParent())
    if (DisplayOf(p) != dsInline) return p;
  return nullptr;
}

THtNode* TStyledHTMLNode::FirstNonEmptyChild() const {
  for (int32_t i = 0; i < Count(); ++i) {
    THtNode* c = ChildNodes(i);
    if (!IsTextNode(c)) return c;
    TStyledHTMLNode* s = HtAsStyledNode(c);
    if ((!s || s->Visible()) && !IsBlank(c->Content())) return c;
  }
  return nullptr;
}

THtNode* TStyledHTMLNode::LastNonEmptyChild() const {
  for (int32_t i = Count() - 1; i >= 0; --i) {
    THtNode* c = ChildNodes(i);
    if (!IsTextNode(c)) return c;
    TStyledHTMLNode* s = HtAsStyledNode(c);
    if ((!s || s->Visible()) && !IsBlank(c->Content())) return c;
  }
  return nullptr;
}

uint32_t TStyledHTMLNode::BackgroundColor() const {
  for (const TStyledHTMLNode* n = this; n; n = n->StyledParent()) {
    TBaseElementStyle* s = n->BaseStyle();
    uint32_t color = 0;
    if (s && s->GetColorProp(cspBackgroundColor, color, false)) return color;
    if (DisplayOf(n) != dsInline) return 0;
  }
  return 0;
}

void TStyledHTMLNode::RTLInc(int32_t& X, int32_t Value) const {
  const bool rtl = FStyle && FStyle->CalculatedDirection == cdRTL;
  X = rtl ? X - Value : X + Value;
}

void TStyledHTMLNode::FindContainer() {
  TStyledHTMLNode* found = nullptr;
  TStyledHTMLNode* top = nullptr;
  for (TStyledHTMLNode* p = StyledParent(); p; p = p->StyledParent()) {
    top = p;
    const bool floats = p->BaseStyle() && p->BaseStyle()->Float() != fNone;
    if (DisplayOf(p) != dsInline || floats) {
      found = p;
      break;
    }
  }
  if (!found) found = top;
  if (found != Container) {
    Container = found;
    UpdateFontSize();
  }
}

THtNodeList* TStyledHTMLNode::GetJQueryList(std::u16string_view Query, bool FirstOnly) {
  auto list = std::make_unique<THtNodeList>(false);
  TJQueryProcessor processor{String(Query)};
  processor.FindMatches(this, *list, FirstOnly);
  return list.release();
}

platform::com::ComPtr<IHtNodeList> TStyledHTMLNode::JQuery(const String& Query, bool FirstOnly) {
  auto* list = new THtNodeList(false, true);
  platform::com::ComPtr<IHtNodeList> result(list);
  TJQueryProcessor processor(Query);
  processor.FindMatches(this, *list, FirstOnly);
  return result;
}

void TStyledHTMLNode::JQuery(const String& Query, THtNodeProcRef Proc) {
  TJQueryProcessor processor(Query);
  processor.ForEachMatch(this, Proc);
}

String TStyledHTMLNode::GetInnerText() {
  const TDisplayStyle display = DisplayOf(this);
  if (display == dsNone || TagType == htScript || TagType == htStyle || TagType == htComment ||
      TagType == htDirective)
    return String();
  String text = THtmlNode::GetInnerText();
  if (display != dsListItem) return text;
  TStyledHTMLNode* list = StyledParent();
  TListStyleType style = lstDisc;
  if (list && list->BaseStyle())
    if (const PCSSValue v = list->BaseStyle()->FindProp(cspListStyleType, true); v && !v->Tokens.empty())
      if (v->Tokens[0].Color < uint32_t(TListStyleTypeInfo.Count())) style = static_cast<TListStyleType>(v->Tokens[0].Color);
  // The marker takes the place of the line break the text starts with; text without
  // one loses nothing.
  if (style != lstNone && text.size() >= 2 && text[0] == u'\r' && text[1] == u'\n') text.erase(0, 2);
  switch (style) {
    case lstNone:
      return text;
    case lstCircle:
    case lstDisc:
    case lstSquare:
      return u"\r\n* " + text;
    default: {
      int64_t start = 1;
      if (list) {
        const String attr = list->GetAttribute(u"start");
        bool digits = !attr.empty() && attr.size() < 10;
        int64_t n = 0;
        size_t i = attr.size() && (attr[0] == u'-' || attr[0] == u'+') ? 1 : 0;
        digits = digits && i < attr.size();
        for (; digits && i < attr.size(); ++i) {
          digits = attr[i] >= u'0' && attr[i] <= u'9';
          n = n * 10 + (attr[i] - u'0');
        }
        if (digits) start = attr[0] == u'-' ? -n : n;
      }
      const int64_t number = std::clamp<int64_t>(ListItemIndex() + start, INT32_MIN, INT32_MAX);
      return u"\r\n" + CounterText(style, static_cast<int32_t>(number)) + u". " + text;
    }
  }
}

void TStyledHTMLNode::SetOuterHTML(const String& s) {
  ClearSelfStyle();
  THtmlNode::SetOuterHTML(s);
}

void TStyledHTMLNode::ClearSelfStyle() {
  if (SelfStyleSheet()) {
    if (SelfStyleSheet()->RefCounter > 0) --SelfStyleSheet()->RefCounter;
    else delete SelfStyleSheet();
    SetSelfStyleSheet(nullptr);
  }
  SetFlag(efSelfStyleProcessed, false);
}

void TStyledHTMLNode::ParseClassNames() {
  FClassHashes.clear();
  if (!FAttributes) return;
  String text = GetAttribute(u"class");
  size_t from = 0, to = text.size();
  while (from < to && text[from] <= u' ') ++from;
  while (to > from && text[to - 1] <= u' ') --to;
  text = text.substr(from, to - from);
  if (text.empty()) return;
  for (char16_t& c : text) {
    if (c == u'\t' || c == u'\n' || c == u'\f' || c == u'\r') {
      c = u' ';
      SetFlag(efMultiClass, true);
    }
  }
  if (!HasFlag(efMultiClass)) {
    FClassHashes.push_back(MakeCSSClassRec(text));
    return;
  }
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && text[i] == u' ') ++i;
    const size_t start = i;
    while (i < text.size() && text[i] != u' ') ++i;
    if (i > start) FClassHashes.push_back(MakeCSSClassRec(std::u16string_view(text).substr(start, i - start)));
  }
}

void TStyledHTMLNode::SetStyleClass(const String& Value) {
  THtmlNode::SetStyleClass(Value);
  SetFlag(efMultiClass, Value.find(u' ') != String::npos);
  ParseClassNames();
  StyleChanged(true);
}

}  // namespace vyk
