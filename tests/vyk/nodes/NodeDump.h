// Small helpers for the node tests: building trees in a line and dumping them as
// indented text ("tag attr=value" per element, quoted text for text nodes).
#pragma once

#include <initializer_list>
#include <string>
#include <utility>

#include "platform/rtl/String.h"
#include "vyk/htmlpars/Attributes.h"
#include "vyk/htmlpars/HtNode.h"
#include "vyk/htmlpars/NodeList.h"

namespace vyk::testing {

inline std::string U8(std::u16string_view s) { return platform::StringToUtf8(s); }

// An element child with attributes given as name, value pairs.
inline THtNode* El(THtNode* parent, const char16_t* tag,
                   std::initializer_list<std::pair<const char16_t*, const char16_t*>> attrs = {}) {
  THtNode* node = parent->AddChild(parent->ClassType());
  node->SetTag(tag);
  node->TagType = htIdent;
  for (const auto& [name, value] : attrs) node->SetAttr(name, value);
  return node;
}

inline THtNode* Text(THtNode* parent, const char16_t* text) {
  THtNode* node = parent->AddChild(parent->ClassType());
  node->SetContent(text);
  node->TagType = htString;
  return node;
}

// WithContent also writes an element's own content as " {content}".
inline void DumpTo(const THtNode* node, int depth, std::string& out, bool WithContent = false) {
  out.append(static_cast<size_t>(depth) * 2, ' ');
  if (node->Tag().empty()) {
    out += "\"" + U8(node->Content()) + "\"";
  } else {
    out += U8(node->Tag());
    if (const THtAttributes* a = node->Attributes())
      for (int32_t i = 0; i < a->Count(); ++i) out += " " + U8(a->GetName(i)) + "=" + U8(a->GetValue(i));
    if (WithContent && !node->Content().empty()) out += " {" + U8(node->Content()) + "}";
  }
  out += "\n";
  for (int32_t i = 0; i < node->Count(); ++i) DumpTo(node->GetNode(i), depth + 1, out, WithContent);
}

// The children of root (the root itself is not written).
inline std::string Dump(const THtNode* root, bool WithContent = false) {
  std::string out;
  for (int32_t i = 0; i < root->Count(); ++i) DumpTo(root->GetNode(i), 0, out, WithContent);
  return out;
}

// The tags (or quoted texts) along the next-sibling chain from the first child,
// checked against the list order both ways and, with CheckParent, against the
// parent; "broken" or "wrong parent" marks a mismatch.
inline std::string Chain(const THtNode* parent, bool CheckParent = false) {
  std::string out;
  const THtNode* node = parent->Count() > 0 ? parent->GetNode(0) : nullptr;
  int32_t index = 0;
  for (; node; node = node->NextSibling(), ++index) {
    if (index >= parent->Count() || parent->GetNode(index) != node) return out + "|broken";
    if (node->PreviousSibling() != (index > 0 ? parent->GetNode(index - 1) : nullptr)) return out + "|broken back";
    if (CheckParent && node->Parent() != parent) return out + "|wrong parent";
    if (!out.empty()) out += ">";
    out += node->Tag().empty() ? "\"" + U8(node->Content()) + "\"" : U8(node->Tag());
  }
  if (index != parent->Count()) return out + "|broken";
  return out;
}

}  // namespace vyk::testing
