// The fuzz entry of the Markdown parser, shared by the libFuzzer target and the test that
// replays its corpus. Answers the first broken invariant, empty when none: whatever the
// text, the parser raises nothing and renders the same fragment twice; the fragment stays
// under a ceiling set on it (references may multiply the text; reaching the ceiling is
// no fault); and in a text without "<" (so without raw HTML) every element it opens is
// closed, except the indented code the dialect leaves open at the end. Whatever the
// text, the fragment read back as HTML holds no script element, no event handler and no
// address the readers' link filter refuses.
//
// Input: the text as BaseFuzzText reads it, cut to kMaxFuzzDocumentText.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "fuzz/BaseFuzzInput.h"
#include "vyk/htmarkdown/MDParser.h"
#include "vyk/htmlpars/Attributes.h"
#include "vyk/htmlpars/HtmlNode.h"
#include "vyk/htmlpars/LinkTargets.h"

namespace fuzz {

inline constexpr int32_t kMarkdownFuzzCeiling = 4 * 1024 * 1024;

struct TMarkdownCeiling {};
[[noreturn]] inline void MarkdownCeilingReached(int32_t) { throw TMarkdownCeiling{}; }

inline size_t CountOf(std::u16string_view Text, std::u16string_view What) {
  size_t n = 0;
  for (size_t at = Text.find(What); at != std::u16string_view::npos; at = Text.find(What, at + What.size())) ++n;
  return n;
}

inline std::string MarkdownForFuzzing(const uint8_t* Data, size_t Size) {
  const platform::String text = FuzzDocumentText(Data, Size);
  platform::String html[2];
  for (platform::String& out : html) {
    vyk::TMDParser parser(text);
    parser.SetLengthLimit(kMarkdownFuzzCeiling, MarkdownCeilingReached);
    try {
      parser.Render();
    } catch (const TMarkdownCeiling&) {
      if (parser.OutStream->TotalLength() > kMarkdownFuzzCeiling) return "the fragment passed its ceiling";
      return {};
    } catch (const std::exception& e) {
      return std::string("raised: ") + e.what();
    }
    out = parser.OutStream->AsString();
  }
  if (html[0] != html[1]) return "two renderings differ";
  {
    vyk::THtmlNode root;
    root.Parse(html[0], true);
    std::vector<const vyk::THtNode*> stack{&root};
    while (!stack.empty()) {
      const vyk::THtNode* node = stack.back();
      stack.pop_back();
      if (platform::LowerCase(node->Tag()) == u"script") return "a script element in the fragment";
      if (const vyk::THtAttributes* a = node->Attributes())
        for (int32_t i = 0; i < a->Count(); ++i) {
          const platform::String& name = a->GetName(i);
          if (vyk::HtIsScriptAttribute(name)) return "an event handler in the fragment";
          if (vyk::HtIsLinkAttribute(name) && !vyk::HtIsSafeLinkTarget(a->GetValue(i))) return "a script link";
          if (vyk::HtIsPictureAttribute(name) && !vyk::HtIsSafePictureSource(a->GetValue(i))) return "a script source";
        }
      for (int32_t i = 0; i < node->Count(); ++i) stack.push_back(node->ChildNodes(i));
    }
  }
  if (text.find(u'<') != platform::String::npos) return {};
  static const struct {
    std::u16string_view Open, Close;
  } kPairs[] = {{u"<table>", u"</table>"}, {u"<blockquote>", u"</blockquote>"}, {u"<ul>", u"</ul>"},
                {u"<ol ", u"</ol>"},        {u"<p>", u"</p>"},                   {u"<em>", u"</em>"},
                {u"<strong>", u"</strong>"}, {u"<s>", u"</s>"},                  {u"<sup>", u"</sup>"},
                {u"<sub>", u"</sub>"},      {u"<tr>", u"</tr>"},                 {u"<h1>", u"</h1>"},
                {u"<h2>", u"</h2>"},        {u"<h3>", u"</h3>"},                 {u"<h6>", u"</h6>"}};
  for (const auto& pair : kPairs)
    if (CountOf(html[0], pair.Open) != CountOf(html[0], pair.Close))
      return "unbalanced " + platform::StringToUtf8(pair.Open);
  const size_t fences = CountOf(html[0], u"<pre><code>"), fenceEnds = CountOf(html[0], u"</code></pre>");
  if (fenceEnds > fences || fences > fenceEnds + 1) return "unbalanced code blocks";
  return {};
}

}  // namespace fuzz
