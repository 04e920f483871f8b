#include "vyk/htoffice/docx/DOCXFields.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <optional>
#include <string>

#include "platform/rtl/ShortDate.h"
#include "vyk/htmlpars/Attributes.h"
#include "vyk/htmlpars/HtmlOutput.h"
#include "vyk/htmlpars/LinkTargets.h"
#include "vyk/htoffice/docx/DOCXBookmarkNode.h"
#include "vyk/htoffice/docx/DOCXDocument.h"
#include "vyk/htoffice/ooxml/OORelations.h"
#include "vyk/htutils/FastString.h"
#include "vyk/htutils/StringUtils.h"

namespace vyk {

HT_NODE_CLASS_IMPL(TDOCXFieldNode, TDOCXNode);
HT_NODE_CLASS_IMPL(TDOCXInstrNode, TDOCXTNode);
HT_NODE_CLASS_IMPL(TDOCXTextInputNode, TDOCXNode);
HT_NODE_CLASS_IMPL(TDOCXHyperlinkNode, TDOCXNode);
HT_NODE_CLASS_IMPL(TDOCXFldSimpleNode, TDOCXNode);

namespace {

String Decimal(int64_t N) { return platform::AsciiToString(std::to_string(N)); }

int64_t SystemClock() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

std::atomic<TDocxClock> FieldClock{&SystemClock};

// The field kinds whose result the field writes itself (PAGEREF and the form fields
// FORMTEXT, FORMCHECKBOX, FORMDROPDOWN included).
bool FieldWritesItself(const THtXMLNode* Field) {
  const String instruction = HtTrim(Field->Content());
  return instruction.starts_with(u"PAGE") || instruction.starts_with(u"NUMPAGES") ||
         instruction.starts_with(u"FORM");
}

// The outside target a w:hyperlink's relationship names (the form Word stores links to
// addresses in); empty for none.
String ExternalLinkTarget(TDOCXDocument* Document, const THtNode* Link) {
  const String id = Link->GetAttribute(u"r:id");
  if (id.empty() || !Document || !Document->DocumentRels) return {};
  const THtXMLNode* rel = Document->DocumentRels->NodebyAttr(u"Id", id);
  if (!rel || !platform::SameText(rel->GetAttribute(u"TargetMode"), u"External")) return {};
  return rel->GetAttribute(u"Target");
}

// The address a w:hyperlink writes, unescaped: its outside target, with its bookmark as
// the fragment, else "#" and its bookmark. Empty for none and for a script or data
// target (which keeps its text only).
String HyperlinkHref(TDOCXDocument* Document, const THtNode* Link) {
  const String anchor = Link->GetAttribute(u"w:anchor");
  const String target = ExternalLinkTarget(Document, Link);
  if (target.empty()) return anchor.empty() ? String() : u"#" + anchor;
  if (!HtIsSafeLinkTarget(target)) return {};
  return anchor.empty() ? target : target + u"#" + anchor;
}

// Some link is open: a field's, or a w:hyperlink's around Node.
bool LinkOpen(TDOCXDocument& Document, const THtNode* Node) {
  for (const THtXMLNode* field : Document.FOpenFields)
    if (const auto* f = dynamic_cast<const TDOCXFieldNode*>(field); f && f->FAnchorOpen) return true;
  for (const THtNode* p = Node->Parent(); p; p = p->Parent())
    if (p->Tag() == u"w:hyperlink" && !HyperlinkHref(&Document, p).empty()) return true;
  return false;
}

// The start tag of the link of a HYPERLINK instruction: the quoted address, and the
// text of a \o switch as the title.
void OpenHyperlink(const String& Instruction, TFastString& Out) {
  String address = HtTrim(Instruction.size() > 10 ? std::u16string_view(Instruction).substr(10) : u"");
  String title;
  if (address.starts_with(u'"')) {
    address.erase(0, 1);
    const size_t quote = address.find(u'"');
    if (quote != String::npos) {
      title = HtTrim(std::u16string_view(address).substr(quote + 1));
      address.resize(quote);
    }
    // Deliberately only the switch is cut: the title keeps its blank and its quotes.
    title = title.starts_with(u"\\o") ? title.substr(2) : String();
  }
  // A script or data target keeps its text and title, without the href.
  Out.Add(u"<a");
  if (HtIsSafeLinkTarget(address)) Out.Add(u" href=\"").Add(HtEscapeHTML(address)).AddChar(u'"');
  Out.Add(u" title=\"").Add(HtEscapeHTML(title)).Add(u"\">");
}

// The counter style a field's general format switch (\* ROMAN, \* alphabetic, \* Arabic)
// asks for; empty without one (ECMA-376 17.16.4.3: the case of the switch's word gives
// the case of the letters).
String PageFormatSwitchStyle(std::u16string_view Instruction) {
  const size_t at = Instruction.find(u"\\*");
  if (at == std::u16string_view::npos) return {};
  size_t start = at + 2;
  while (start < Instruction.size() && Instruction[start] == u' ') ++start;
  size_t end = start;
  while (end < Instruction.size() && Instruction[end] != u' ' && Instruction[end] != u'\\') ++end;
  const std::u16string_view word = Instruction.substr(start, end - start);
  static constexpr std::pair<std::u16string_view, std::u16string_view> kSwitches[] = {
      {u"ROMAN", u"upper-roman"}, {u"roman", u"lower-roman"},   {u"ALPHABETIC", u"upper-alpha"},
      {u"alphabetic", u"lower-alpha"}, {u"Arabic", u"decimal"}, {u"arabic", u"decimal"}};
  for (const auto& [name, style] : kSwitches)
    if (word == name) return String(style);
  return {};
}

// The live result of a field whose instruction (trimmed) is Instruction.
void FieldResultHTML(const String& Instruction, const TDOCXDocument* Doc, TFastString& Out) {
  if (Instruction.starts_with(u"PAGE")) {
    // A format switch of its own (PAGE \* ROMAN) over the section's page-number format.
    const String style = PageFormatSwitchStyle(Instruction);
    if (style.empty())
      Out.Add(u"<span class=\"pagenum\"/>");
    else
      Out.Add(u"<span class=\"pagenum\" data-page-style=\"").Add(style).Add(u"\"/>");
  } else if (Instruction.starts_with(u"NUMPAGES")) {
    if (Doc && Doc->FPageCountHint > 0)
      Out.Add(u"<span class=\"pagecount\" data-vyk-numpages=\"").Add(Decimal(Doc->FPageCountHint)).Add(u"\"/>");
    else
      Out.Add(u"<span class=\"pagecount\"/>");
  } else if (Instruction.starts_with(u"DATE")) {
    Out.Add(DocxTodayText());
  }
}

// The first run with text of the result of the field whose instruction Run holds: after
// the separate mark, among Run's next siblings (a bounded look), before the end mark or
// a field inside it. None for a result without text.
const THtNode* ResultRunAfter(const THtNode* Run) {
  constexpr int32_t kMaxLook = 64;
  bool separated = false;
  int32_t looked = 0;
  for (const THtNode* n = Run ? Run->NextSibling() : nullptr; n && looked < kMaxLook; n = n->NextSibling(), ++looked) {
    const auto* node = dynamic_cast<const THtXMLNode*>(n);
    if (!node) continue;
    if (const THtXMLNode* mark = node->NodebyName(u"w:fldChar")) {
      const String type = mark->GetAttribute(u"w:fldCharType");
      if (type == u"separate" && !separated) {
        separated = true;
        continue;
      }
      return nullptr;
    }
    if (separated && node->Tag() == u"w:r" && node->NodebyName(u"w:t")) return n;
  }
  return nullptr;
}

bool PageCountField(const String& Instruction) {
  return Instruction.starts_with(u"PAGE") || Instruction.starts_with(u"NUMPAGES");
}

}  // namespace

bool DocxWriteResultInPlace(TDOCXDocument& Document, const THtNode* Run, TFastString& Out) {
  auto* field = dynamic_cast<TDOCXFieldNode*>(Document.FCurrentField);
  if (!field || !Run || field->FResultRun != Run) return false;
  field->FResultRun = nullptr;
  FieldResultHTML(field->FResultInstruction, &Document, Out);
  return true;
}

void DocxSetFieldClock(TDocxClock Clock) { FieldClock = Clock ? Clock : &SystemClock; }

String DocxTodayText() {
  const int64_t now = FieldClock.load()();
  if (std::optional<std::u16string> text = platform::ShortDateText(now)) return *text;
  const auto days = std::chrono::floor<std::chrono::days>(std::chrono::sys_time<std::chrono::milliseconds>(
      std::chrono::milliseconds(now)));
  const std::chrono::year_month_day date{days};
  return Decimal(unsigned(date.month())) + u"/" + Decimal(unsigned(date.day())) + u"/" + Decimal(int(date.year()));
}

bool DocxFieldResultHidden(TDOCXDocument& Document) {
  for (const THtXMLNode* field : Document.FOpenFields)
    if (FieldWritesItself(field)) return true;
  return false;
}

void DocxEndParagraphFields(TDOCXDocument& Document, const THtNode* Para, TFastString& Out) {
  Document.CloseFieldsIf([Para](THtXMLNode* Field) { return FieldWritesItself(Field) && Field->HasAsParent(Para); });
  // Deliberately a link begun here ends with the paragraph, so that it does not cross
  // the paragraph's element; its field stays open and its end mark writes nothing.
  for (THtXMLNode* field : Document.FOpenFields)
    if (auto* f = dynamic_cast<TDOCXFieldNode*>(field); f && f->FAnchorOpen && f->HasAsParent(Para)) {
      Out.Add(u"</a>");
      f->FAnchorOpen = false;
    }
}

// --- the open fields of the document

void TDOCXDocument::OpenField(THtXMLNode* Begin) {
  if (FOpenFields.size() >= kMaxOpenFields) {
    ++FFieldOverflow;
    return;
  }
  FOpenFields.push_back(Begin);
  FCurrentField = Begin;
}

THtXMLNode* TDOCXDocument::CloseField() {
  if (FFieldOverflow > 0) {
    --FFieldOverflow;
    return nullptr;
  }
  if (FOpenFields.empty()) return nullptr;
  THtXMLNode* closed = FOpenFields.back();
  FOpenFields.pop_back();
  FCurrentField = FOpenFields.empty() ? nullptr : FOpenFields.back();
  return closed;
}

size_t TDOCXDocument::CloseFieldsIf(const std::function<bool(THtXMLNode*)>& Ends) {
  const size_t closed = std::erase_if(FOpenFields, Ends);
  FCurrentField = FOpenFields.empty() ? nullptr : FOpenFields.back();
  return closed;
}

void TDOCXDocument::ForgetFieldsIn(const THtNode* Node) {
  CloseFieldsIf([Node](THtXMLNode* Field) { return Field == Node || Field->HasAsParent(Node); });
}

void TDOCXDocument::ClearFields() {
  FOpenFields.clear();
  FFieldOverflow = 0;
  FCurrentField = nullptr;
}

// --- TDOCXFieldNode

void TDOCXFieldNode::Parse(THtmlParser* P) {
  TDOCXNode::Parse(P);
  TDOCXDocument* doc = OwnerDocument();
  if (!doc) return;
  const String type = GetAttribute(u"w:fldCharType");
  if (type == u"begin") doc->OpenField(this);
  else if (type == u"end") doc->CloseField();
}

void TDOCXFieldNode::AsHTML(TFastString& Out) {
  ChildrenAsHTML(Out);
  TDOCXDocument* doc = OwnerDocument();
  if (!doc) return;
  const String type = GetAttribute(u"w:fldCharType");
  if (type == u"begin") {
    FInstruction = HtTrim(Content());
    FAnchorOpen = false;
    // A link inside a link is no HTML: the inner field's result goes to the outer link.
    // Nor is one written inside a result that is not written.
    const bool link = FInstruction.starts_with(u"HYPERLINK") && !LinkOpen(*doc, this) && !DocxFieldResultHidden(*doc);
    const size_t open = doc->FOpenFields.size();
    doc->OpenField(this);
    if (link && doc->FOpenFields.size() > open) {
      OpenHyperlink(FInstruction, Out);
      FAnchorOpen = true;
    }
  } else if (type == u"end") {
    auto* field = dynamic_cast<TDOCXFieldNode*>(doc->CloseField());
    // A result run that wrote nothing (one left out) leaves the live result to the end.
    if (field && field->FResultRun) {
      field->FResultRun = nullptr;
      FieldResultHTML(field->FResultInstruction, doc, Out);
    }
    if (field && field->FAnchorOpen) {
      Out.Add(u"</a>");
      field->FAnchorOpen = false;
    }
  }
}

// --- TDOCXInstrNode

void TDOCXInstrNode::Parse(THtmlParser* P) {
  TDOCXTNode::Parse(P);
  if (TDOCXDocument* doc = OwnerDocument(); doc && doc->FCurrentField)
    doc->FCurrentField->SetContent(doc->FCurrentField->Content() + Content());
}

void TDOCXInstrNode::AsHTML(TFastString& Out) {
  const String instruction = HtTrim(Content());
  TDOCXDocument* doc = OwnerDocument();
  // A page number shows in its result's formatting: the result's run writes it.
  if (auto* field = doc ? dynamic_cast<TDOCXFieldNode*>(doc->FCurrentField) : nullptr;
      field && PageCountField(instruction) && !field->FResultRun) {
    if (const THtNode* run = ResultRunAfter(Parent())) {
      field->FResultRun = run;
      field->FResultInstruction = instruction;
      return;
    }
  }
  FieldResultHTML(instruction, doc, Out);
}

// --- TDOCXFldSimpleNode

void TDOCXFldSimpleNode::AsHTML(TFastString& Out) {
  const String instruction = HtTrim(GetAttribute(u"w:instr"));
  if (instruction.starts_with(u"PAGE") || instruction.starts_with(u"NUMPAGES"))
    FieldResultHTML(instruction, OwnerDocument(), Out);
  else
    ChildrenAsHTML(Out);
}

// --- TDOCXTextInputNode

void TDOCXTextInputNode::AsHTML(TFastString& Out) {
  if (const THtXMLNode* value = NodebyName(u"w:default")) Out.Add(HtEncodeEntities(value->GetAttribute(u"w:val")));
}

// --- TDOCXHyperlinkNode

void TDOCXHyperlinkNode::AsHTML(TFastString& Out) {
  // A link inside a link is no HTML: the inner one's text goes to the outer link.
  TDOCXDocument* doc = OwnerDocument();
  const String href = HyperlinkHref(doc, this);
  const bool nested = doc ? LinkOpen(*doc, this) : false;
  if (href.empty() || nested) {
    ChildrenAsHTML(Out);
    return;
  }
  // Deliberately the bookmarks the link holds go in front of it: their anchors inside
  // it would be links in a link, which HTML ends early.
  for (int32_t i = 0; i < Count(); ++i)
    if (auto* mark = dynamic_cast<TDOCXBookmarkNode*>(GetNode(i))) Out.Add(DocxBookmarkAnchor(mark->BookmarkName()));
  Out.Add(u"<a href=\"").Add(HtEscapeHTML(href)).Add(u"\">");
  for (int32_t i = 0; i < Count(); ++i)
    if (auto* child = dynamic_cast<TDOCXNode*>(GetNode(i));
        child && !child->Tag().empty() && !dynamic_cast<TDOCXBookmarkNode*>(child))
      child->AsHTML(Out);
  Out.Add(u"</a>");
}

}  // namespace vyk
