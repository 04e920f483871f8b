// The fuzz entries of the markup parsers (HTML trees, XML trees, JSON, the SAX reader),
// shared by the libFuzzer targets and the test that replays their corpora. Header-only
// so both can compile them without a library of their own. Each answers the first
// broken invariant, empty when none; the errors a parser is meant to raise on bad input
// are not faults.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "fuzz/TokenizerFuzzEntry.h"
#include "platform/rtl/BinaryStream.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/String.h"
#include "vyk/htmlpars/Attributes.h"
#include "vyk/htmlpars/HTMLTokenizer.h"
#include "vyk/htmlpars/HtmlNode.h"
#include "vyk/htmlpars/HtmlParser.h"
#include "vyk/htmlpars/JSON.h"
#include "vyk/htutils/FastString.h"
#include "vyk/htxml/SAXParser.h"
#include "vyk/htxml/XMLNode.h"

namespace fuzz {

// The tree builder opens no element below this depth (children of the root are 1).
// Kept equal to the builder's own limit (TreeBuilder.cpp).
inline constexpr int32_t kHtmlMaxTreeDepth = 256;

inline std::string ExceptionText(const std::exception& E) {
  if (const auto* p = dynamic_cast<const platform::Exception*>(&E)) return platform::StringToUtf8(p->Message());
  return E.what();
}

// Walks the tree without recursion (a broken depth limit must not overflow the
// checker's own stack): parent links, sibling chains, no null children, and no node
// deeper than MaxDepth below Root holding children (texts of the deepest are one more).
inline std::string CheckTree(const vyk::THtNode* Root, int32_t MaxDepth) {
  std::vector<std::pair<const vyk::THtNode*, int32_t>> stack{{Root, 0}};
  int64_t visited = 0;
  while (!stack.empty()) {
    const auto [node, depth] = stack.back();
    stack.pop_back();
    if (++visited > 50'000'000) return "tree does not end (a cycle?)";
    const int32_t count = node->Count();
    if (count > 0 && depth > MaxDepth) return "tree deeper than the limit: " + std::to_string(depth);
    for (int32_t i = 0; i < count; ++i) {
      const vyk::THtNode* child = node->GetNode(i);
      if (!child) return "null child";
      if (child->Parent() != node) return "child's parent is not the node holding it";
      const vyk::THtNode* next = i + 1 < count ? node->GetNode(i + 1) : nullptr;
      if (child->NextSibling() != next) return "sibling chain differs from the child list";
      stack.emplace_back(child, depth + 1);
    }
  }
  return {};
}

// --- HTML trees ---

// The parser's items as text, one a line, or the error that ended them.
inline std::string ParserItems(const platform::String& Text, bool XMLMode, bool Browser, bool PlainTagScan) {
  std::string out;
  try {
    vyk::THtmlParser hp(vyk::THtBorrowedText{Text}, XMLMode);
    hp.Tokenizer->BrowserMode = Browser;
    hp.IgnoreMetaEncoding = true;
    hp.PlainTagScan = PlainTagScan;
    int64_t items = 0;
    while (hp.NextItem()) {
      if (++items > static_cast<int64_t>(Text.size()) + 1) return out + "more items than code units\n";
      out += std::to_string(hp.TagType) + (hp.IsCloseTag ? " /" : " ") + platform::StringToUtf8(hp.Tag) +
             (hp.TagClosed ? " closed " : " ") + std::to_string(hp.StartPos) + " [" + platform::StringToUtf8(hp.Value) + "]";
      if (const vyk::THtAttributes* a = hp.Attributes.get())
        for (int32_t i = 0; i < a->Count(); ++i)
          out += " " + platform::StringToUtf8(a->GetName(i)) + (a->GetItem(i)->Valueless ? "~" : "=") +
                 platform::StringToUtf8(a->GetValue(i));
      out += "\n";
    }
  } catch (const std::exception& e) {
    out += "raised: " + ExceptionText(e) + "\n";
  }
  return out;
}

// Tags and attributes read straight from the text are those the token loop reads.
inline std::string PlainTagScanAgrees(const platform::String& Text, bool XMLMode, bool Browser) {
  if (ParserItems(Text, XMLMode, Browser, true) != ParserItems(Text, XMLMode, Browser, false))
    return "the plain tag scan reads other items than the token loop";
  return {};
}

// How far below the depth limit a tree must stay for its written form to read back
// as the same tree.
inline constexpr int32_t kRoundTripDepthMargin = 8;

// The depth of the deepest node below Root (its children are 1).
inline int32_t TreeDepth(const vyk::THtNode* Root) {
  int32_t deepest = 0;
  std::vector<std::pair<const vyk::THtNode*, int32_t>> stack{{Root, 0}};
  while (!stack.empty()) {
    const auto [node, depth] = stack.back();
    stack.pop_back();
    if (depth > deepest) deepest = depth;
    for (int32_t i = 0; i < node->Count(); ++i) stack.emplace_back(node->GetNode(i), depth + 1);
  }
  return deepest;
}

inline std::string HtmlPass(const platform::String& Text, bool Browser) {
  try {
    vyk::THtmlNode root;
    if (Browser)
      root.ParseBrowserText(Text);
    else
      root.Parse(Text, false);
    std::string fault = CheckTree(&root, kHtmlMaxTreeDepth);
    if (!fault.empty()) return fault;
    const platform::String html = root.InnerHTML();
    vyk::TFastString fs;
    bool afterBlock = false;
    root.FastFormattedHTML(fs, 0, 2, afterBlock);
    (void)root.InnerText();
    vyk::THtmlNode again;
    if (Browser)
      again.ParseBrowserText(html);
    else
      again.Parse(html, true);
    fault = CheckTree(&again, kHtmlMaxTreeDepth);
    if (!fault.empty()) return "written and parsed again: " + fault;
    // The written tree reads back as the same tree, so it writes the same text. Near
    // the depth limit the limit itself reshapes what is read, so those trees are left out.
    if (TreeDepth(&root) < kHtmlMaxTreeDepth - kRoundTripDepthMargin && again.InnerHTML() != html)
      return "written, parsed again and written: the text changed";
    vyk::THtmlNode formatted;
    formatted.Parse(fs.AsString(), true);
    fault = CheckTree(&formatted, kHtmlMaxTreeDepth);
    if (!fault.empty()) return "formatted and parsed again: " + fault;
  } catch (const std::exception& e) {
    return "raised: " + ExceptionText(e);
  }
  return {};
}

// The text as the inner HTML of elements of every reading mode, in a tree with
// neighbours: the element keeps its place and the tree its invariants.
inline std::string FragmentPass(const platform::String& Text) {
  static const char16_t* const kContexts[] = {u"div", u"p", u"ul", u"table", u"tr", u"td", u"title",
                                              u"textarea", u"script", u"style", u"xmp", u"plaintext", u"select"};
  try {
    for (const char16_t* tag : kContexts) {
      vyk::THtmlNode root;
      auto* body = static_cast<vyk::THtmlNode*>(root.AddChild(&vyk::THtmlNode::ClassInfo));
      body->SetTag(u"body");
      auto* context = static_cast<vyk::THtmlNode*>(body->AddChild(&vyk::THtmlNode::ClassInfo));
      context->SetTag(tag);
      body->AddChild(&vyk::THtmlNode::ClassInfo)->SetTag(u"span");
      context->SetInnerHTML(Text);
      if (body->Count() != 2 || body->GetNode(0) != context || context->Parent() != body)
        return "the inner HTML of " + platform::StringToUtf8(tag) + " moved its element";
      std::string fault = CheckTree(context, kHtmlMaxTreeDepth);
      if (fault.empty()) fault = CheckTree(&root, kHtmlMaxTreeDepth + 2);
      if (!fault.empty()) return "the inner HTML of " + platform::StringToUtf8(tag) + ": " + fault;
      (void)root.InnerHTML();
    }
  } catch (const std::exception& e) {
    return "raised: " + ExceptionText(e);
  }
  return {};
}

inline std::string HtmlTreeForFuzzing(const uint8_t* Data, size_t Size) {
  const platform::String text = FuzzInputText(Data, Size);
  std::string fault = HtmlPass(text, false);
  if (fault.empty()) fault = HtmlPass(text, true);
  if (fault.empty()) fault = FragmentPass(text);
  if (fault.empty()) fault = PlainTagScanAgrees(text, false, false);
  if (fault.empty()) fault = PlainTagScanAgrees(text, false, true);
  return fault;
}

// --- XML trees ---

// Writes the tree in every form and reads the compact text once more.
inline std::string XmlWriteBack(vyk::THtXMLNode& Node) {
  std::string fault = CheckTree(&Node, vyk::kHtXMLMaxDepth - 1);
  if (!fault.empty()) return fault;
  const platform::String code = Node.Code();
  (void)Node.FormattedCode();
  (void)Node.UTF8Code(true);
  (void)Node.UTF8FormattedCode(false);
  try {
    (void)Node.JSON();
    auto again = vyk::THtXMLNode::Create(code);
    fault = CheckTree(again.get(), vyk::kHtXMLMaxDepth - 1);
    if (!fault.empty()) return "written and read again: " + fault;
  } catch (const vyk::EHtXML&) {
  } catch (const vyk::EHtmlParserException&) {
  }
  return {};
}

inline std::string XmlTreeForFuzzing(const uint8_t* Data, size_t Size) {
  if (std::string fault = PlainTagScanAgrees(FuzzInputText(Data, Size), true, false); !fault.empty())
    return fault;
  try {
    // The text as the fuzz input decodes it.
    try {
      auto node = vyk::THtXMLNode::Create(FuzzInputText(Data, Size));
      std::string fault = XmlWriteBack(*node);
      if (!fault.empty()) return fault;
    } catch (const vyk::EHtXML&) {
    } catch (const vyk::EHtmlParserException&) {
      // The XML reading stops at a bad tag start or attribute.
    }
    // The bytes as a stream: byte-order marks and the encoding guess.
    try {
      platform::TMemoryStream stream(std::vector<uint8_t>(Data, Data + Size));
      auto node = vyk::THtXMLNode::CreateFromStream(stream, vyk::heDefault, false);
      std::string fault = XmlWriteBack(*node);
      if (!fault.empty()) return "from the stream: " + fault;
    } catch (const vyk::EHtXML&) {
    } catch (const vyk::EHtmlParserException&) {
    }
  } catch (const std::exception& e) {
    return "raised: " + ExceptionText(e);
  }
  return {};
}

// --- JSON ---

inline std::string JsonTokensPass(const platform::String& Text) {
  vyk::THtJSONTokenizer t(Text);
  int64_t tokens = 0;
  try {
    while (t.NextToken())
      if (++tokens > static_cast<int64_t>(Text.size()) + 1) return "more JSON tokens than code units";
  } catch (const vyk::EHtJSONParserException&) {
  } catch (const platform::EConvertError&) {
    // The strict number reader's "Incorrect number".
  }
  return {};
}

inline std::string JsonForFuzzing(const uint8_t* Data, size_t Size) {
  const platform::String text = FuzzInputText(Data, Size);
  try {
    std::string fault = JsonTokensPass(text);
    if (!fault.empty()) return fault;
    std::unique_ptr<vyk::THtXMLNode> node;
    try {
      node = vyk::THtXMLNode::CreatefromJSON(text);
    } catch (const vyk::EHtJSONParserException&) {
      return {};
    } catch (const platform::EConvertError&) {
      return {};
    } catch (const vyk::EHtmlParserException&) {
      // A top-level list copies its first object through its XML text (Assign), and
      // member names that are no XML names do not read back.
      return {};
    }
    fault = CheckTree(node.get(), vyk::kHtJSONMaxLevel + 1);
    if (!fault.empty()) return fault;
    const platform::String json = node->JSON();
    (void)node->Code();
    try {
      auto again = vyk::THtXMLNode::CreatefromJSON(json);
      fault = CheckTree(again.get(), vyk::kHtJSONMaxLevel + 1);
      if (!fault.empty()) return "written and read again: " + fault;
    } catch (const vyk::EHtJSONParserException&) {
      // The writer escapes less than the reader accepts (control characters).
    } catch (const platform::EConvertError&) {
    }
  } catch (const std::exception& e) {
    return "raised: " + ExceptionText(e);
  }
  return {};
}

// --- the SAX reader ---

inline std::string SaxPass(const uint8_t* Data, size_t Size, int Mode) {
  platform::TMemoryStream stream(std::vector<uint8_t>(Data, Data + Size));
  try {
    vyk::THtSAXXMLParser sax(&stream, vyk::heDefault);
    if (Mode == 2) {
      vyk::TFastString fs;
      int64_t runs = 0;
      sax.ExtractText(fs, [&](vyk::TObject*, vyk::TFastString&) { return ++runs <= static_cast<int64_t>(Size) + 1; });
      if (runs > static_cast<int64_t>(Size) + 1) return "more text runs than bytes";
      return {};
    }
    int64_t events = 0;
    int64_t last = sax.Position();
    while (sax.Next()) {
      const int64_t pos = sax.Position();
      if (pos <= last) return "SAX event without progress";
      if (pos > static_cast<int64_t>(Size)) return "SAX position past the end";
      last = pos;
      if (++events > static_cast<int64_t>(Size) + 1) return "more SAX events than bytes";
      (void)sax.GetAttr(u"id");
      if (Mode == 1 && sax.EventType() == vyk::seTagStart) {
        sax.SkipLevel();
        if (sax.Position() < pos) return "SkipLevel moved backwards";
        last = sax.Position();
      }
    }
  } catch (const vyk::EHtXML&) {
  } catch (const std::exception& e) {
    return "raised: " + ExceptionText(e);
  }
  return {};
}

inline std::string SaxForFuzzing(const uint8_t* Data, size_t Size) {
  std::string fault;
  for (int mode = 0; mode < 3 && fault.empty(); ++mode) fault = SaxPass(Data, Size, mode);
  return fault;
}

}  // namespace fuzz
