// The special characters of Word text: pictures and drawn objects (handed to the picture
// seams), line and page breaks, and fields. Fields keep a stack of open entries; a field
// opens a span for its result, and its instruction, examined at the separator, may turn
// the span into a link, a page-number or page-count placeholder or a date, or hide the
// result. Fields nested deeper than kMaxFieldElements open nothing.
#include <algorithm>
#include <cstdint>

#include "platform/rtl/BinaryStream.h"
#include "vyk/htmlcss/CSSStyleSet.h"
#include "vyk/htmlcss/StyleIndexer.h"
#include "vyk/htmlpars/HtmlNode.h"
#include "vyk/htoffice/HyperlinkField.h"
#include "vyk/htoffice/word/W95CodePages.h"
#include "vyk/htoffice/word/WordDateField.h"
#include "vyk/htoffice/word/WordDocument.h"
#include "vyk/htoffice/word/WordFields.h"
#include "vyk/htutils/StringUtils.h"

namespace vyk {

namespace {

constexpr uint16_t kCFData = 0x0806;
constexpr uint16_t kCFSpec = 0x0855;
constexpr uint16_t kCPicLocation = 0x6A03;
// At most this many nested fields open elements; deeper ones are tracked but inert.
constexpr size_t kMaxFieldElements = 64;
// Field begins past this many open fields are not tracked at all, so that a file of
// nested begins cannot grow the stack without end.
constexpr size_t kMaxTrackedFields = 65536;

constexpr char16_t kPictureChar = 1;
constexpr char16_t kDrawnObjectChar = 8;
constexpr char16_t kLineBreakChar = 11;
constexpr char16_t kPageBreakChar = 12;
constexpr char16_t kFieldBegin = 0x13;
constexpr char16_t kFieldSeparator = 0x14;
constexpr char16_t kFieldEnd = 0x15;

// "HYPERLINK " and the blank after it.
constexpr size_t kHyperlinkPrefix = 11;

void AppendClass(THtNode* Node, std::u16string_view Class) {
  Node->SetAttr(u"class", HtTrim(Node->GetAttribute(u"class") + u" " + String(Class)));
}

}  // namespace

bool IsHiddenHtmlControl(std::u16string_view Code) {
  String upper = HtTrim(Code);
  for (char16_t& c : upper)
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
  return HtStartsWith(upper, u"HTMLCONTROL") && upper.find(u"FORMS.HTML:HIDDEN") != String::npos;
}

bool FormCheckBoxChecked(platform::TStream& Data, int64_t Offset) {
  // [MS-DOC] the field's data at Offset: its 4-byte length and 2-byte header size, then
  // FFData: version 0xFFFFFFFF, FFDataBits (iType bits 0-1, iRes bits 2-6), cch, hps,
  // xstzName, then wDef for a check box.
  if (Offset < 0) return false;
  const std::vector<uint8_t> head = ReadStreamBytes(Data, Offset, 6);
  if (head.size() < 6) return false;
  const int64_t at = Offset + ReadU16At(head, 4);
  const std::vector<uint8_t> ff = ReadStreamBytes(Data, at, 12);
  if (ff.size() < 12 || ReadU32At(ff, 0) != 0xFFFFFFFFu) return false;
  const uint16_t bits = ReadU16At(ff, 4);
  const int32_t res = (bits >> 2) & 0x1F;
  if (res == 1) return true;
  // 25: the default state, wDef, stands.
  if (res != 25) return false;
  const int64_t nameChars = ReadU16At(ff, 10);
  const std::vector<uint8_t> def = ReadStreamBytes(Data, at + 12 + 2 * (nameChars + 1), 2);
  return def.size() == 2 && ReadU16At(def, 0) == 1;
}

void TWordDocument::WriteCheckBox(bool Checked) {
  THtmlNode* box = AddChild(u"span");
  box->SetAttr(u"style",
               u"display:inline-block;box-sizing:border-box;width:1em;height:1em;line-height:1em;font-size:0.75em;"
               u"border:1px solid #000000;text-align:center;vertical-align:baseline;");
  if (!Checked) return;
  THtmlNode* mark = THtmlNode::Create(String());
  mark->SetContent(u"\u2713");
  box->AddNode(mark);
}

bool TWordDocument::InsideHiddenControl() const {
  return std::any_of(FFieldStack.begin(), FFieldStack.end(),
                     [](const TWordFieldEntry& F) { return F.HiddenControl && !F.InCode; });
}

void TWordDocument::HandleSpecialChar(uint8_t C, int64_t Fc, int32_t RunIndex) {
  const bool inRun = RunIndex >= 0 && static_cast<size_t>(RunIndex) < FCharRuns.size();
  // Text without a character run still has its breaks and fields (whose instructions
  // stay out of the text); pictures and objects need the run's properties.
  if (!inRun && (C == kPictureChar || C == kDrawnObjectChar)) return;
  if (FSuppressText && (C == kPictureChar || C == kDrawnObjectChar || C == kLineBreakChar || C == kPageBreakChar)) return;
  static const TWordPropertyList noProps;
  const TWordParaStyle* style = inRun ? FCharRuns[static_cast<size_t>(RunIndex)].Props : nullptr;
  const TWordPropertyList& props = style ? style->DirectProps : noProps;
  const int32_t cp = FText.FcToCp(static_cast<int32_t>(std::clamp<int64_t>(Fc, INT32_MIN, INT32_MAX)));
  switch (C) {
    case kPictureChar: {
      const TWordProperty* data = props.Find(kCFData);
      const TWordProperty* location = props.Find(kCPicLocation);
      // A check box form field holds its state in the Data stream; its code holds no result.
      if (data && data->AsWord() == 1 && !FFieldStack.empty() && FFieldStack.back().InCode &&
          !FFieldStack.back().Suppressed && HtStartsWith(HtTrim(FFieldStack.back().Code), u"FORMCHECKBOX")) {
        WriteCheckBox(location && HasDataStream() ? FormCheckBoxChecked(DataStream(), location->AsLong()) : false);
        return;
      }
      if ((data && data->AsWord() == 1) || !location || InsideHiddenControl()) return;
      WriteInlinePicture(location->AsLong());
      return;
    }
    case kDrawnObjectChar: {
      const TWordProperty* location = props.Find(kCPicLocation);
      const int32_t anchor = cp - 1;
      if (FindTextBoxAt(anchor) >= 0) {
        const TWordProperty* spec = props.Find(kCFSpec);
        if (WriteTextBox(location, anchor) || !spec || spec->AsWord() != 1) return;
      }
      const bool notInShapeField = FFieldStack.empty() || !HtStartsWith(HtTrim(FFieldStack.back().Code), u"SHAPE");
      WriteFloatingShape(anchor, notInShapeField, &props);
      return;
    }
    case kLineBreakChar:
      AddChild(u"br");
      return;
    case kPageBreakChar:
      if (THtNode* marker = FPendingSectionMarker;
          marker && FColumnState > 0 && static_cast<size_t>(FColumnState) <= FSections.size() &&
          cp >= FSections[static_cast<size_t>(FColumnState) - 1].CpEnd) {
        // The section mark: the next section begins after the text before it.
        if (THtNode* parent = marker->Parent()) parent->Nodes()->RemoveItem(marker);
        FNode->AddNode(marker);
        FPendingSectionMarker = nullptr;
      }
      if (static_cast<size_t>(FColumnState) < FSections.size() && !SectionEndIsContinuous(cp))
        AddChild(u"div")->SetAttr(u"style", u"page-break-after:always");
      return;
    case kFieldBegin: {
      if (FFieldStack.size() >= kMaxTrackedFields) return;
      TWordFieldEntry& entry = FFieldStack.emplace_back();
      entry.Suppressed = FSuppressText || (FFieldStack.size() > 1 && FFieldStack[FFieldStack.size() - 2].Suppressed);
      if (FFieldStack.size() > kMaxFieldElements) {
        entry.TooDeep = true;
        entry.Node = FNode;
        return;
      }
      THtmlNode* parent = FNode;
      THtmlNode* span = AddChild(u"span");
      FNode = span;
      entry.Node = span;
      TCSSStyleSet css;
      FParaLevelChars = FRunLevelChars = true;
      WordCharPropsToCss(props, css);
      FParaLevelChars = FRunLevelChars = false;
      entry.Visibility = css.GetValue(u"visibility");
      if (!entry.Visibility.empty()) CssRemoveAll(css, u"visibility");
      if (!css.AsString().empty() && !FSuppressText) {
        const String cls = FStyleIndexer ? FStyleIndexer->FontClass(css) : String();
        if (!cls.empty()) span->SetAttr(u"class", cls);
        const String rest = css.AsString();
        if (!rest.empty()) span->SetAttr(u"style", rest);
      }
      if (IsLabelClassStale(parent) && !FSuppressText && FStyleIndexer) {
        const String combined = FStyleIndexer->CombineIfDiffers(FParaClass, span->GetAttribute(u"class"));
        if (!combined.empty()) span->SetAttr(u"class", combined);
      }
      return;
    }
    case kFieldSeparator: {
      if (FFieldStack.empty()) return;
      TWordFieldEntry& entry = FFieldStack.back();
      entry.InCode = false;
      if (entry.TooDeep || entry.Suppressed) {
        if (entry.Suppressed) entry.ResultDropped = true;
        return;
      }
      THtNode* node = entry.Node;
      String text = HtTrim(entry.Code);
      if (HtStartsWith(text, u"HYPERLINK ")) {
        node->SetTag(u"a");
        // The link reads the instruction's arguments, so that a \l bookmark or a \o tooltip
        // after the target does not end up in it. A script target gives an anchor without
        // a link; an empty one would link the page to itself.
        const String target = ReadHyperlinkField(text).Target;
        if (!target.empty()) node->SetAttr(u"href", target);
        // The tests below run on the target between its quotes: the first 11 and the last
        // character of the instruction go.
        text = text.size() > kHyperlinkPrefix ? text.substr(kHyperlinkPrefix, text.size() - kHyperlinkPrefix - 1) : String();
      }
      if (HtStartsWith(text, u"PAGEREF ") && FFieldStack.size() > 1) {
        THtNode* outer = FFieldStack[FFieldStack.size() - 2].Node;
        if (outer) outer->SetAttr(u"style", node->GetAttribute(u"style") + u"border-bottom: dotted gray 1px");
      }
      if (IsHiddenHtmlControl(text)) {
        entry.ResultDropped = true;
        entry.HiddenControl = true;
      }
      if (HtStartsWith(text, u"PAGE") && !HtStartsWith(text, u"PAGEREF")) {
        AppendClass(node, u"pagenum");
        entry.ResultDropped = true;
      } else if (HtStartsWith(text, u"NUMPAGES")) {
        AppendClass(node, u"pagecount");
        FNumPagesDepth = static_cast<int32_t>(FFieldStack.size());
        FNumPagesText.clear();
        entry.ResultDropped = true;
      } else if (HtStartsWith(text, u"DATE") || HtStartsWith(text, u"TIME")) {
        AddText(FormatDateField(text));
        entry.ResultDropped = true;
      }
      if (entry.ResultDropped && !entry.HiddenControl && !entry.Visibility.empty())
        node->SetAttr(u"style", node->GetAttribute(u"style") + u"visibility:" + entry.Visibility + u";");
      return;
    }
    case kFieldEnd: {
      if (FFieldStack.empty()) return;
      if (!FFieldStack.back().TooDeep) {
        THtNode* node = FFieldStack.back().Node;
        if (FNumPagesDepth > 0 && static_cast<size_t>(FNumPagesDepth) == FFieldStack.size())
          FlushNumPages(static_cast<THtmlNode*>(node));
        if (node && node->Parent()) FNode = static_cast<THtmlNode*>(node->Parent());
      }
      FFieldStack.pop_back();
      return;
    }
    default:
      return;
  }
}

}  // namespace vyk
