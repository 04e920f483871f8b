// THtDocument: presentational attributes turned into style attributes, and the table of
// the CSS properties the engine knows.
#include <memory>

#include "vyk/htdictionary.h"
#include "vyk/htmlcss/PropertyRegistry.h"
#include "vyk/htmldraw/document/HtDocument.h"
#include "vyk/htmlpars/Attributes.h"
#include "vyk/htutils/FastString.h"
#include "vyk/htxml/XMLNode.h"

namespace vyk {

namespace {

// The attributes whose meaning the converted style text carries from then on.
constexpr std::u16string_view kConvertedAttributes[] = {
    u"bgcolor", u"leftmargin", u"rightmargin", u"bottommargin", u"topmargin", u"align",
    u"color",   u"size",       u"background",  u"dir",          u"face",      u"family",
    u"height",  u"marginwidth", u"marginheight", u"nowrap",     u"text",      u"valign",
    u"width",   u"wrap",       u"hspace",      u"vspace",
};

// Where the property table's names link to.
constexpr std::u16string_view kCSSReference = u"https://developer.mozilla.org/en-US/docs/Web/CSS/";

// The result is a view into Name's own characters, so it must not outlive them. A name that lacks
// the prefix comes back whole.
std::u16string_view WithoutPrefix(std::u16string_view Name, std::u16string_view Prefix) {
  if (Name.starts_with(Prefix)) Name.remove_prefix(Prefix.size());
  return Name;
}

String LowerAscii(std::u16string_view Text) {
  String s(Text);
  for (char16_t& c : s)
    if (c >= u'A' && c <= u'Z') c = char16_t(c + 32);
  return s;
}

// The row's name attribute repeats the property name because SupportedCSSProperties sorts the rows
// by it. Names and enum members are escaped, since the finished text is parsed as XML.
void AddPropertyRow(TFastString& FS, const TCSSPropRec& Rec) {
  const String name = HtEscapeXMLText(Rec.Name);
  FS.Add(u"<tr name=\"" + name + u"\"><td><a href=\"" + String(kCSSReference) + name + u"\">" + name + u"</a></td><td>");
  // A member named cptEnum, for example, loses "cpt" and is shown as "enum".
  FS.Add(LowerAscii(WithoutPrefix(TCSSPropertyTypeInfo.MemberName(Rec.PropType), u"cpt")));
  FS.Add(Rec.Inherited ? u"</td><td>yes</td><td>" : u"</td><td>no</td><td>");
  // For other types, or an enum without a member list, the values cell stays empty.
  if (Rec.PropType == cptEnum && Rec.EnumType)
    for (std::u16string_view member : Rec.EnumType->Members)
      FS.Add(HtEscapeXMLText(String(WithoutPrefix(member, Rec.EnumPrefix))) + u" ");
  FS.Add(u"</td></tr>");
}

}  // namespace

// Walks the tree in node order, starting after the document node itself, and rewrites each element
// in place.
void THtDocument::ConvertAttributesToStyle() {
  for (THtNode* n = NextNode(); n; n = n->NextNode()) {
    TElement* e = From(n);
    if (!e || !e->Attributes() || e->Attributes()->Count() == 0) continue;
    const String converted = e->NodeRareData().FHintSelfStyle + e->NodeRareData().FVirtualSelfStyle;
    // An element with nothing converted keeps its presentational attributes, as no style text
    // would replace them.
    if (converted.empty()) continue;
    const String style = e->GetAttribute(u"style");
    // The converted text goes last: "color:red" and "width:10px" give "color:red;width:10px".
    e->SetAttribute(u"style", style.empty() ? converted : style + u";" + converted);
    for (std::u16string_view name : kConvertedAttributes) e->Attributes()->ClearAttr(name);
  }
}

// Builds the table as text, then parses it so that the rows can be sorted as nodes. Without a
// registry only the heading row remains.
String THtDocument::SupportedCSSProperties() {
  TFastString FS(65536);
  FS.Add(u"<table cellpadding=\"3\" border=\"1\"><thead><tr><th>Name</th><th>Type</th><th>Inherited</th>"
         u"<th>Values</th></tr></thead><tbody>");
  if (PropertyRegistry) {
    int32_t cursor = 0;
    while (TObject* obj = PropertyRegistry->Next(cursor)) AddPropertyRow(FS, *static_cast<TCSSPropRec*>(obj));
  }
  FS.Add(u"</tbody></table>");
  const std::unique_ptr<THtXMLNode> xml = THtXMLNode::Create(FS.AsString());
  // The table may be the parsed root itself or lie below it.
  THtXMLNode* table = xml->Tag() == u"table" ? xml.get() : xml->NodebyName(u"table");
  if (!table) return {};
  // Only the body is sorted, so the heading row stays on top.
  if (THtXMLNode* body = table->NodebyName(u"tbody")) body->SortbyAttr(u"name", true);
  return table->FormattedCode();
}

}  // namespace vyk
