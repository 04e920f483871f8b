// Building THtmlNode trees by hand for the HTML node tests, and a dump of a tree as
// indented lines ("tag name=value" per element, quoted text for text nodes).
#pragma once

#include <initializer_list>
#include <string>
#include <utility>

#include "platform/rtl/String.h"
#include "vyk/htmlpars/Attributes.h"
#include "vyk/htmlpars/HtmlNode.h"

namespace vyk::htmlnode_testing {

inline std::string U8(std::u16string_view s) { return platform::StringToUtf8(s); }

using Attrs = std::initializer_list<std::pair<const char16_t*, const char16_t*>>;

inline THtmlNode* El(THtNode* parent, const char16_t* tag, Attrs attrs = {}) {
  auto* node = static_cast<THtmlNode*>(parent->AddChild(&THtmlNode::ClassInfo));
  node->SetTag(tag);
  node->TagType = htIdent;
  for (const auto& [name, value] : attrs) node->SetAttr(name, value);
  return node;
}

inline THtmlNode* Leaf(THtNode* parent, const char16_t* tag, THTMLTokenType type, const char16_t* content) {
  auto* node = static_cast<THtmlNode*>(parent->AddChild(&THtmlNode::ClassInfo));
  node->SetTag(tag);
  node->TagType = type;
  node->SetContent(content);
  return node;
}

inline THtmlNode* Text(THtNode* parent, const char16_t* text) { return Leaf(parent, u"", htString, text); }
inline THtmlNode* Comment(THtNode* parent, const char16_t* text) { return Leaf(parent, u"!", htComment, text); }
inline THtmlNode* Directive(THtNode* parent, const char16_t* text) { return Leaf(parent, u"?", htDirective, text); }

inline void DumpTo(const THtNode* node, int depth, std::string& out) {
  out.append(static_cast<size_t>(depth) * 2, ' ');
  if (node->Tag().empty()) {
    out += "\"" + U8(node->Content()) + "\"";
  } else {
    out += U8(node->Tag());
    if (const THtAttributes* a = node->Attributes())
      for (int32_t i = 0; i < a->Count(); ++i) out += " " + U8(a->GetName(i)) + "=" + U8(a->GetValue(i));
    if (!node->Content().empty()) out += " {" + U8(node->Content()) + "}";
  }
  out += "\n";
  for (int32_t i = 0; i < node->Count(); ++i) DumpTo(node->GetNode(i), depth + 1, out);
}

// The children of root, the root itself not written.
inline std::string Dump(const THtNode* root) {
  std::string out;
  for (int32_t i = 0; i < root->Count(); ++i) DumpTo(root->GetNode(i), 0, out);
  return out;
}

// The tags (or quoted texts) along the next-sibling chain, checked against the list
// both ways.
inline std::string Chain(const THtNode* parent) {
  std::string out;
  const THtNode* node = parent->Count() > 0 ? parent->GetNode(0) : nullptr;
  int32_t index = 0;
  for (; node; node = node->NextSibling(), ++index) {
    if (index >= parent->Count() || parent->GetNode(index) != node) return out + "|broken";
    if (node->PreviousSibling() != (index > 0 ? parent->GetNode(index - 1) : nullptr)) return out + "|broken back";
    if (node->Parent() != parent) return out + "|wrong parent";
    if (!out.empty()) out += ">";
    out += node->Tag().empty() ? "\"" + U8(node->Content()) + "\"" : U8(node->Tag());
  }
  if (index != parent->Count()) return out + "|broken";
  return out;
}

}  // namespace vyk::htmlnode_testing
