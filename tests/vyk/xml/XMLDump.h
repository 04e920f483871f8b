// Readable dumps of THtXMLNode trees for the XML and JSON tests: one line per node,
// indented by depth. An element is its tag, its attributes as name=value, its own
// text as ="..." and "[]" when it is flagged IsArray; a node without tag is its
// kind (#text, #comment, #pi, #cdata, #decl, #node) and its text.
#pragma once

#include <string>

#include "platform/rtl/String.h"
#include "vyk/htmlpars/Attributes.h"
#include "vyk/htmlpars/NodeList.h"
#include "vyk/htxml/XMLNode.h"

namespace vyk::testing {

inline std::string Quoted(std::u16string_view s) {
  std::string out = "\"";
  for (char c : platform::StringToUtf8(s)) {
    if (c == '\n')
      out += "\\n";
    else if (c == '\r')
      out += "\\r";
    else if (c == '\t')
      out += "\\t";
    else
      out += c;
  }
  return out + "\"";
}

inline void DumpXMLTo(const THtXMLNode* node, int depth, std::string& out) {
  out.append(static_cast<size_t>(depth) * 2, ' ');
  if (node->Tag().empty()) {
    switch (node->TagType) {
      case htComment:
        out += "#comment ";
        break;
      case htDirective:
        out += "#pi ";
        break;
      case htCData:
        out += "#cdata ";
        break;
      case htCustom:
        out += "#decl ";
        break;
      case htString:
        out += "#text ";
        break;
      default:
        out += "#node ";
        break;
    }
    out += Quoted(node->Content());
  } else {
    out += platform::StringToUtf8(node->Tag());
    if (const THtAttributes* a = node->Attributes())
      for (int32_t i = 0; i < a->Count(); ++i)
        out += " " + platform::StringToUtf8(a->GetName(i)) + "=" + platform::StringToUtf8(a->GetValue(i));
    if (!node->Content().empty()) out += " =" + Quoted(node->Content());
    if (node->IsArray()) out += " []";
  }
  out += "\n";
  for (int32_t i = 0; i < node->Count(); ++i)
    DumpXMLTo(static_cast<const THtXMLNode*>(node->ChildNodeList()->GetNode(i)), depth + 1, out);
}

// The node itself and its subtree.
inline std::string DumpXML(const THtXMLNode* node) {
  std::string out;
  DumpXMLTo(node, 0, out);
  return out;
}

inline std::string ToUtf8(std::u16string_view s) { return platform::StringToUtf8(s); }

}  // namespace vyk::testing
