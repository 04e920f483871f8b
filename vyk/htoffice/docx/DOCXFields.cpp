#include "vyk/htoffice/docx/DOCXFields.h"

#include <chrono>
#include <string>

#include "vyk/htmlpars/Attributes.h"
#include "vyk/htmlpars/HtmlOutput.h"
#include "vyk/htoffice/docx/DOCXDocument.h"
#include "vyk/htutils/FastString.h"
#include "vyk/htutils/StringUtils.h"

namespace vyk {

HT_NODE_CLASS_IMPL(TDOCXFieldNode, TDOCXNode);
HT_NODE_CLASS_IMPL(TDOCXInstrNode, TDOCXTNode);
HT_NODE_CLASS_IMPL(TDOCXTextInputNode, TDOCXNode);
HT_NODE_CLASS_IMPL(TDOCXHyperlinkNode, TDOCXNode);

namespace {

String Decimal(int64_t N) { return platform::AsciiToString(std::to_string(N)); }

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
  Out.Add(u"<a href=\"").Add(HtEscapeHTML(address)).Add(u"\" title=\"").Add(HtEscapeHTML(title)).Add(u"\">");
}

}  // namespace

String DocxTodayText() {
  const auto days = std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now());
  const std::chrono::year_month_day date{days};
  return Decimal(unsigned(date.month())) + u"/" + Decimal(unsigned(date.day())) + u"/" + Decimal(int(date.year()));
}

// --- TDOCXFieldNode

void TDOCXFieldNode::Parse(THtmlParser* P) {
  TDOCXNode::Parse(P);
  TDOCXDocument* doc = OwnerDocument();
  if (!doc) return;
  const String type = GetAttribute(u"w:fldCharType");
  if (type == u"begin") doc->FCurrentField = this;
  else if (type == u"end") doc->FCurrentField = nullptr;
}

void TDOCXFieldNode::AsHTML(TFastString& Out) {
  ChildrenAsHTML(Out);
  TDOCXDocument* doc = OwnerDocument();
  if (!doc) return;
  const String type = GetAttribute(u"w:fldCharType");
  if (type == u"begin") {
    FInstruction = HtTrim(Content());
    doc->FCurrentField = this;
    if (FInstruction.starts_with(u"HYPERLINK")) OpenHyperlink(FInstruction, Out);
  } else if (type == u"end" && doc->FCurrentField) {
    const auto* field = dynamic_cast<const TDOCXFieldNode*>(doc->FCurrentField);
    if (field && field->FInstruction.starts_with(u"HYPERLINK")) Out.Add(u"</a>");
    doc->FCurrentField = nullptr;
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
  if (instruction.starts_with(u"PAGE")) {
    Out.Add(u"<span class=\"pagenum\"/>");
  } else if (instruction.starts_with(u"NUMPAGES")) {
    if (doc && doc->FPageCountHint > 0)
      Out.Add(u"<span class=\"pagecount\" data-vyk-numpages=\"").Add(Decimal(doc->FPageCountHint)).Add(u"\"/>");
    else
      Out.Add(u"<span class=\"pagecount\"/>");
  } else if (instruction.starts_with(u"DATE")) {
    Out.Add(DocxTodayText());
  }
}

// --- TDOCXTextInputNode

void TDOCXTextInputNode::AsHTML(TFastString& Out) {
  if (const THtXMLNode* value = NodebyName(u"w:default")) Out.Add(HtEncodeEntities(value->GetAttribute(u"w:val")));
}

// --- TDOCXHyperlinkNode

void TDOCXHyperlinkNode::AsHTML(TFastString& Out) {
  const String anchor = GetAttribute(u"w:anchor");
  // A link inside a link is no HTML: the inner one's text goes to the outer link.
  bool nested = false;
  for (const THtNode* p = Parent(); p && !nested; p = p->Parent())
    nested = p->Tag() == u"w:hyperlink" && !p->GetAttribute(u"w:anchor").empty();
  if (anchor.empty() || nested) {
    ChildrenAsHTML(Out);
    return;
  }
  Out.Add(u"<a href=\"#").Add(HtEscapeHTML(anchor)).Add(u"\">");
  ChildrenAsHTML(Out);
  Out.Add(u"</a>");
}

}  // namespace vyk
