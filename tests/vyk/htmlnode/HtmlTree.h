// Building THtmlNode trees by hand for the HTML node tests; the dump of the node
// tests with elements' content.
#pragma once

#include <initializer_list>
#include <string>
#include <utility>

#include "tests/vyk/nodes/NodeDump.h"
#include "vyk/htmlpars/Attributes.h"
#include "vyk/htmlpars/HtmlNode.h"

namespace vyk::htmlnode_testing {

using vyk::testing::U8;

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

// The children of root, the root itself not written, elements with their content.
inline std::string Dump(const THtNode* root) { return vyk::testing::Dump(root, true); }

// The sibling chain of parent's children, each also checked to name parent.
inline std::string Chain(const THtNode* parent) { return vyk::testing::Chain(parent, true); }

}  // namespace vyk::htmlnode_testing
