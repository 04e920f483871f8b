// The document CSS of a DOCX conversion: the fixed page-model rules, the page rule of
// the first section, the document defaults and one class per style of word/styles.xml,
// written once before the body.
#include <cmath>
#include <string>
#include <vector>

#include "vyk/htcanvas/Image.h"
#include "vyk/htmlcss/CSSStyleSet.h"
#include "vyk/htmlcss/StyleIndexer.h"
#include "vyk/htoffice/OfficeCssText.h"
#include "vyk/htoffice/OfficeDocument.h"
#include "vyk/htoffice/docx/DOCXDocument.h"
#include "vyk/htoffice/docx/DOCXNode.h"
#include "vyk/htoffice/docx/DOCXValues.h"
#include "vyk/htutils/Colors.h"
#include "vyk/htutils/Numbers.h"
#include "vyk/htutils/StringUtils.h"

namespace vyk {

namespace {

// HtParseColor's answer for text it cannot read.
constexpr uint32_t kUnreadableColor = 1;

bool IsStyleContainer(std::u16string_view Tag) {
  return Tag == u"w:pPr" || Tag == u"w:rPr" || Tag == u"w:tblPr" || Tag == u"w:tcPr" || Tag == u"w:trPr";
}

// The five kinds of property containers of Style, in child order, applied to V.
void ApplyContainers(const THtXMLNode* Style, TCSSStyleSet& V, TDOCXDocument* Doc, bool IsPara) {
  for (int32_t i = 0; i < Style->Count(); ++i)
    if (const THtNode* child = Style->GetNode(i); IsStyleContainer(child->Tag()))
      TDOCXNode::ParseStyle(child, V, Doc, IsPara);
}

bool StartsWithNoCase(std::u16string_view Text, std::u16string_view Lead) {
  if (Text.size() < Lead.size()) return false;
  for (size_t i = 0; i < Lead.size(); ++i) {
    char16_t c = Text[i];
    if (c >= u'A' && c <= u'Z') c = char16_t(c + 32);
    if (c != Lead[i]) return false;
  }
  return true;
}

}  // namespace

void TDOCXDocument::StyleToClass(const THtXMLNode* Style, bool IsPara) {
  if (!Style || Style->Tag() != u"w:style") return;
  TCSSStyleSet v;
  const String id = Style->GetAttribute(u"w:styleId");
  // The based-on chain, nearest parent first; a style met again ends it.
  std::vector<const THtNode*> chain;
  for (const THtXMLNode* at = Style->NodebyName(u"w:basedOn"); at;) {
    const THtXMLNode* parent = StyleById(at->GetAttribute(u"w:val"));
    if (!parent || IsInStyleChain(Style, chain, int32_t(chain.size()) - 1, parent)) break;
    chain.push_back(parent);
    at = parent->NodebyName(u"w:basedOn");
  }
  for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    ApplyContainers(static_cast<const THtXMLNode*>(*it), v, this, IsPara);
  if (const THtXMLNode* link = Style->NodebyName(u"w:link"))
    if (const THtXMLNode* linked = StyleById(link->GetAttribute(u"w:val"))) ApplyContainers(linked, v, this, IsPara);
  // Conditional parts are kept as separate pieces: a declaration may itself hold any
  // character (a font named "@MS Mincho"), so they are not joined by a delimiter.
  std::vector<String> conditional;
  for (int32_t i = 0; i < Style->Count(); ++i) {
    const auto* child = static_cast<const THtXMLNode*>(Style->GetNode(i));
    if (IsStyleContainer(child->Tag())) {
      TDOCXNode::ParseStyle(child, v, this, IsPara);
      continue;
    }
    if (child->Tag() != u"w:tblStylePr") continue;
    const String type = child->GetAttribute(u"w:type");
    if (type != u"firstRow" && type != u"firstCol") continue;
    String d;
    for (int32_t k = 0; k < child->Count(); ++k)
      if (const THtNode* e = child->GetNode(k);
          e->Tag() == u"w:pPr" || e->Tag() == u"w:rPr" || e->Tag() == u"w:tcPr" || e->Tag() == u"w:trPr")
        d += PropsToCSS(e);
    // The first row of the table, not the first of the rows that follow its header rows.
    const std::u16string_view selector =
        type == u"firstRow" ? u" :not(thead + tbody) > tr:first-child > td {" : u" td:first-child {";
    conditional.push_back(String(selector) + d + u"} ");
  }
  // A table style's own cell alignment belongs to the table's cells: CSS does not pass
  // vertical-align down from a table, and Word centres them (ECMA-376 17.7.6).
  if (Style->GetAttribute(u"w:type") == u"table") {
    TCSSStyleSet cell;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
      TDOCXNode::ParseStyle(static_cast<const THtXMLNode*>(*it)->NodebyName(u"w:tcPr"), cell, this, false);
    TDOCXNode::ParseStyle(Style->NodebyName(u"w:tcPr"), cell, this, false);
    if (const String align = cell.GetValue(u"vertical-align"); !align.empty()) {
      const String own = u".s_" + DocxStyleIdToClass(id);
      conditional.insert(conditional.begin(), u"> tr > td, " + own + u" > tbody > tr > td, " + own +
                                                  u" > thead > tr > td {vertical-align:" + align + u"} ");
    }
  }
  if (platform::SameText(id, u"Hyperlink")) {
    v.SetValue(u"text-decoration", u"");
    v.SetValue(u"color", u"");
  }
  if (StartsWithNoCase(id, u"heading")) {
    int32_t at;
    if (!v.Find(u"margin-top", at)) v.SetValue(u"margin-top", u"0");
    if (!v.Find(u"margin-bottom", at)) v.SetValue(u"margin-bottom", u"0");
    if (!v.Find(u"font-size", at)) v.SetValue(u"font-size", u"inherit");
  }
  const String name = u"s_" + DocxStyleIdToClass(id);
  if (!conditional.empty()) {
    AppendCss(u"." + name + u"{" + v.AsString() + u"}");
    for (const String& piece : conditional) AppendCss(u"." + name + u" " + piece);
  } else {
    FStyleIndexer->AddStyle(v.AsString(), name);
  }
  if (Style->GetAttribute(u"w:default") == u"1" && Style->GetAttribute(u"w:type") == u"table")
    FDefaultTableStyle = const_cast<THtXMLNode*>(Style);
}

void TDOCXDocument::AddDefaultParagraphRule() {
  TCSSStyleSet& set = *FDefaultParaStyle;
  set.SetValue(u"margin-top", u"0");
  set.SetValue(u"margin-bottom", u"0");
  if (StylesXml) {
    if (const THtXMLNode* p = StylesXml->NodebyName(u"w:docDefaults/w:pPrDefault/w:pPr"))
      TDOCXNode::ParseStyle(p, set, this, false);
    if (const THtXMLNode* r = StylesXml->NodebyName(u"w:docDefaults/w:rPrDefault/w:rPr"))
      TDOCXNode::ParseStyle(r, set, this, false);
    // Default styles anywhere in the part, their own containers only.
    DocxFindBelow(StylesXml.get(), [&](THtNode* Node) {
      if (Node->Tag() != u"w:style" || Node->GetAttribute(u"w:default") != u"1") return false;
      const String type = Node->GetAttribute(u"w:type");
      if (type != u"paragraph" && type != u"character") return false;
      auto* style = static_cast<THtXMLNode*>(Node);
      if (const THtXMLNode* p = style->NodebyName(u"w:pPr")) TDOCXNode::ParseStyle(p, set, this, false);
      if (const THtXMLNode* r = style->NodebyName(u"w:rPr")) TDOCXNode::ParseStyle(r, set, this, false);
      return false;
    });
  }
  // Word's single line is the face's own line height. Left undeclared, every run (a span)
  // took 1.2 times its size in the document's quirks-mode layout, which is 4% more than
  // Times New Roman's own.
  if (set.GetValue(u"line-height").empty()) set.SetValue(u"line-height", u"normal");
  AppendCss(u".docpara {" + set.AsString() + u"}");
}

String TDOCXDocument::ReadFirstSectionGeometry() {
  FPageWidth = 793;
  FPageHeight = 1122;
  String margins;
  if (FSectPrList.empty()) return margins;
  const THtXMLNode* s = FSectPrList.front();
  if (const THtXMLNode* m = s->NodebyName(u"w:pgMar")) {
    static constexpr struct {
      const char16_t* Attribute;
      const char16_t* Css;
      float TDOCXDocument::*Field;
    } kSides[] = {{u"w:left", u"margin-left:", &TDOCXDocument::FPageMarginLeft},
                  {u"w:right", u"margin-right:", &TDOCXDocument::FPageMarginRight},
                  {u"w:top", u"margin-top:", &TDOCXDocument::FPageMarginTop},
                  {u"w:bottom", u"margin-bottom:", &TDOCXDocument::FPageMarginBottom}};
    for (const auto& side : kSides) {
      if (!m->HasAttribute(side.Attribute)) continue;
      const String value = m->GetAttribute(side.Attribute);
      this->*side.Field = float(DocxTwips(value)) / 15;
      margins += side.Css + DocxTwipsToPt(value, 20, true) + u"pt;";
    }
    if (m->HasAttribute(u"w:header"))
      FHeaderDistance = float(DocxTwips(m->GetAttribute(u"w:header"))) / 15;
    else if (s->NodebyName(u"w:headerReference"))
      FHeaderDistance = 48;
    if (m->HasAttribute(u"w:footer"))
      FFooterDistance = float(DocxTwips(m->GetAttribute(u"w:footer"))) / 15;
    else if (s->NodebyName(u"w:footerReference"))
      FFooterDistance = 48;
  }
  if (const THtXMLNode* size = s->NodebyName(u"w:pgSz")) {
    if (size->HasAttribute(u"w:w")) FPageWidth = float(DocxTwips(size->GetAttribute(u"w:w")) / 15);
    if (size->HasAttribute(u"w:h")) FPageHeight = float(DocxTwips(size->GetAttribute(u"w:h")) / 15);
  }
  return margins;
}

void TDOCXDocument::BuildDocumentCSS() {
  AppendCss(u".part {color: black; background: white}");
  AppendCss(u".pageheader {position: running(heading); font-size: 10px; left: 0%; width: 100%; }\r\n");
  AppendCss(u".pagefooter {position: running(footer);  font-size: 10px; left: 0%; width: 100%; }\r\n");
  AppendCss(u".pagenum:before {content:counter(page)}");
  AppendCss(u".pagecount:before {content:counter(pagecount)}");
  // On paper a footnote shows the mark the reader gave it (its format, or the run's own
  // text) where it is referenced; its text puts the mark in front of itself.
  if (!FNotes[0].ById.empty() && !ForBrowser)
    AppendCss(u".docfn:before {content:none} .docfn:after {content:attr(data-mark)}");
  AppendCss(u"@media print {.docheader, .docfooter {display: none} .bottomanchor {position:fixed!important;bottom:0px;}}");
  AppendCss(
      u"@media screen {.pageheader, .pagefooter {display: none} .bottomanchor {position:relative;} .docbody "
      u"{background:white;padding:10pt 10pt}}");
  AppendCss(u".docbody a, .part a {color:inherit;text-decoration:inherit} td {position: relative}");
  AppendCss(u".docbody h1, .docbody h2, .docbody h3 {margin-top: 0; margin-bottom: 0}");
  const String margins = ReadFirstSectionGeometry();
  const String size = PageSizeCss(std::round(FPageWidth), std::round(FPageHeight));
  if (!margins.empty())
    AppendCss(u" @page{size:" + size + u";" + margins + u"}");
  else
    AppendCss(u"@page{size:" + size + u";margin:10mm 3mm;}");
  AddDefaultParagraphRule();
  const THtXMLNode* bold = StylesXml ? StylesXml->NodebyName(u"w:docDefaults/w:rPrDefault/w:rPr/w:b") : nullptr;
  if (bold && !DocxIsOff(bold->GetAttribute(u"w:val")))
    AppendCss(u"h1,h2,h3,h4,h5,h6 {font-weight:bold}");
  else
    AppendCss(u"h1,h2,h3,h4,h5,h6 {font-weight:inherit}");
  if (StylesXml)
    for (int32_t i = 0; i < StylesXml->Count(); ++i)
      StyleToClass(static_cast<const THtXMLNode*>(StylesXml->GetNode(i)), false);
  if (FDefaultTableStyle)
    if (const THtXMLNode* mar = FDefaultTableStyle->NodebyName(u"w:tblPr/w:tblCellMar"))
      AppendCss(u".docbody td, .docbody th, .part td, .part th {" + PaddingCSS(mar) + u"}");
  if (DocumentXml)
    if (const THtXMLNode* background = DocumentXml->NodebyName(u"w:background")) {
      uint32_t color = HtParseColor(background->GetAttribute(u"w:color"));
      // An absent or unreadable colour is black.
      if (color == kUnreadableColor) color = 0;
      AppendCss(u"body{background:" + HtColorToHTML(color) + u"}");
    }
  AppendCss(u"body,table {font-size: 10pt;}ol,ul{padding:0px;margin:0px}");
  AppendCss(u".docpara{white-space:pre-wrap;tab-interval:48px;}");
  // Word breaks a word longer than its line where the line ends.
  AppendCss(u".docpara{overflow-wrap:break-word}");
  // List items take the defaults of the class but keep their spaces collapsed.
  AppendCss(u"li.docpara{white-space:normal}");
  AppendCss(u"td,th{vertical-align:top}.sdt{display:inline}");
  AppendCss(u".shape {box-sizing:border-box}");
}

void TDOCXDocument::SetPageSizeTwips(std::u16string_view Attribute, int32_t Pixels) {
  THtXMLNode* body = BodyNode();
  if (!body) return;
  THtXMLNode* sect = body->NodebyName(u"w:sectPr");
  if (!sect) sect = body->Add(u"w:sectPr");
  THtXMLNode* size = sect->NodebyName(u"w:pgSz");
  if (!size) size = sect->Add(u"w:pgSz");
  size->SetAttr(Attribute, platform::Utf8ToString(std::to_string(int64_t(Pixels) * 15)));
}

void TDOCXDocument::SetPageWidth(int32_t Pixels) { SetPageSizeTwips(u"w:w", Pixels); }

void TDOCXDocument::SetPageHeight(int32_t Pixels) { SetPageSizeTwips(u"w:h", Pixels); }

void TDOCXDocument::EnsureCatalogPart(const String& PartName) {
  if (CatalogItem(PartName)) return;
  // The catalogue entry keeps the tree's address; the part slot list owns the tree.
  FExtraParts.push_back(LoadXMLPart(PartName, &TDOCXNode::ClassInfo, this));
}

bool DocxIsMetafileBytes(const THtBytes& Bytes) { return THtImage::IsMetafile(Bytes); }

}  // namespace vyk
