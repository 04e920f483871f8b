// Dumps for the parser tests: HTML trees as indented lines and parser items as one
// line each.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/rtl/String.h"
#include "vyk/htmlpars/Attributes.h"
#include "vyk/htmlpars/HtmlNode.h"
#include "vyk/htmlpars/HtmlParser.h"

namespace vyk::testing {

inline std::string U8(std::u16string_view s) { return platform::StringToUtf8(s); }

// " name=value" per attribute; a valueless one is written as "name(valueless)".
inline std::string DumpAttributes(const THtAttributes* a) {
  std::string out;
  if (!a) return out;
  for (int32_t i = 0; i < a->Count(); ++i) {
    const THtAttribute* e = a->GetItem(i);
    out += " " + U8(e->Name) + (e->Valueless ? "(valueless)" : "=" + U8(e->Value));
  }
  return out;
}

// Elements as "tag attrs", text as "\"text\"", comments as "!\"text\"", processing
// instructions as "?\"text\"", CDATA as "cdata\"text\"", script and style as
// "script\"text\"".
inline void DumpTree(const THtNode* node, int depth, std::string& out) {
  out.append(static_cast<size_t>(depth) * 2, ' ');
  if (node->TagType == htCData) {
    out += "cdata\"" + U8(node->Content()) + "\"";
  } else if (node->Tag().empty()) {
    out += "\"" + U8(node->Content()) + "\"";
  } else {
    out += U8(node->Tag());
    if (!node->Content().empty()) out += "\"" + U8(node->Content()) + "\"";
    out += DumpAttributes(node->Attributes());
  }
  out += "\n";
  for (int32_t i = 0; i < node->Count(); ++i) DumpTree(node->GetNode(i), depth + 1, out);
}

// The children of root (the root itself is not written).
inline std::string Dump(const THtNode* root) {
  std::string out;
  for (int32_t i = 0; i < root->Count(); ++i) DumpTree(root->GetNode(i), 0, out);
  return out;
}

// The tree with adjacent texts joined: writing cannot keep them apart.
inline std::string JoinedDump(const THtNode* Root) {
  std::string out;
  const std::string dump = Dump(Root);
  size_t at = 0;
  bool lastWasText = false;
  std::string lastIndent;
  while (at < dump.size()) {
    const size_t end = dump.find('\n', at);
    std::string line = dump.substr(at, end - at);
    at = end + 1;
    const size_t indent = line.find_first_not_of(' ');
    const bool text = indent != std::string::npos && line[indent] == '"';
    if (text && lastWasText && line.substr(0, indent) == lastIndent) {
      out.erase(out.size() - 2);  // the closing quote and line feed
      out += line.substr(indent + 1) + "\n";
      continue;
    }
    lastWasText = text;
    lastIndent = line.substr(0, indent == std::string::npos ? 0 : indent);
    out += line + "\n";
  }
  return out;
}

// A plain HTML tree parsed from Html; the caller owns it.
inline std::unique_ptr<THtmlNode> ParseTree(std::u16string_view Html, bool Browser = false) {
  auto root = std::make_unique<THtmlNode>();
  if (Browser) root->ParseBrowserText(String(Html));
  else root->Parse(String(Html), false);
  return root;
}

// Writes First, reads the written text in the same mode and writes it again: the same
// tree (adjacent texts joined) and the same text.
inline void ExpectWrittenTreeReadsBack(THtmlNode* First, bool Browser) {
  const String written = First->GetInnerHTML();
  const auto second = ParseTree(written, Browser);
  EXPECT_EQ(JoinedDump(second.get()), JoinedDump(First)) << U8(written);
  EXPECT_EQ(U8(second->GetInnerHTML()), U8(written));
}

// The current item of a parser as one line: "<p a=1 closed>", "</p>", "text \"..\"" ...
inline std::string DumpItem(const THtmlParser& HP) {
  std::string out;
  switch (HP.TagType) {
    case htIdent:
      out = (HP.IsCloseTag ? "</" : "<") + U8(HP.Tag) + DumpAttributes(HP.Attributes.get()) +
            (HP.TagClosed ? " /" : "") + ">";
      break;
    case htString: out = "text"; break;
    case htScript: out = "script" + DumpAttributes(HP.Attributes.get()); break;
    case htStyle: out = "style" + DumpAttributes(HP.Attributes.get()); break;
    case htComment: out = "comment"; break;
    case htDirective: out = "directive"; break;
    case htCData: out = "cdata"; break;
    case htCustom: out = "custom"; break;
    default: out = "?"; break;
  }
  if (HP.TagType != htIdent) out += " \"" + U8(HP.Value) + "\"";
  return out;
}

// Every item of Text, one per line.
inline std::string DumpItems(std::u16string_view Text, bool XMLMode = false) {
  THtmlParser hp{String(Text), XMLMode};
  std::string out;
  while (hp.NextItem()) out += DumpItem(hp) + "\n";
  return out;
}

}  // namespace vyk::testing
