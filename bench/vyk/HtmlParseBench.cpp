// HTML text to a tree: our parser and tree builder beside libxml2's HTML parser on the
// same generated document of several megabytes. Both report bytes of the UTF-8 text
// per second. Two hostile shapes besides: misnested markup at the nesting limit (to
// set beside the ordinary document; both sides read it) and one element with 1e5
// attributes.
#include <benchmark/benchmark.h>
#include <libxml/HTMLparser.h>
#include <libxml/tree.h>

#include <memory>
#include <string>

#include "bench/vyk/LibraryStartup.h"
#include "platform/rtl/String.h"
#include "vyk/htmlpars/HtmlNode.h"

namespace {

void EnsureStarted() { bench::StartLibrary(); }

// A manual-like document: a head with style and script, then sections of headings,
// paragraphs with inline markup, links and references, lists, tables and preformatted
// text, with a sprinkling of the usual sloppiness (unclosed p and li, misnested b/i).
const std::string& Document() {
  static const std::string doc = [] {
    std::string s =
        "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>Generated manual</title>\n"
        "<style>body { font-family: sans-serif } p.note { color: #333 }</style>\n"
        "<script>function f(a, b) { return a < b ? a : b; }</script>\n</head>\n<body class=\"manual\">\n";
    constexpr size_t kTarget = 6 * 1024 * 1024;
    for (int section = 0; s.size() < kTarget; ++section) {
      const std::string n = std::to_string(section);
      s += "<div class=\"section\" id=\"s" + n + "\">\n<h2><a name=\"a" + n + "\">" + n + ". Section heading</a></h2>\n";
      for (int para = 0; para < 6; ++para) {
        s += "<p class=\"note\">This is paragraph " + std::to_string(para) +
             " of the section, with <b>bold</b>, <i>italic</i> and <code>code()</code> text, a "
             "<a href=\"page" + n + ".html#p" + std::to_string(para) +
             "\" title=\"Go there\">link</a>, &amp; entities &lt;like&gt; these &copy; &#8212; caf&eacute;.\n";
        if (para == 3) s += "<b>misnested <i>formatting</b> continues</i> here.\n";
      }
      s += "<ul>\n";
      for (int item = 0; item < 5; ++item) s += "<li>List item " + std::to_string(item) + " with <em>emphasis</em>\n";
      s += "</ul>\n<table border=\"1\" cellpadding=\"2\">\n<tr><th>Name<th>Value<th>Notes\n";
      for (int row = 0; row < 6; ++row)
        s += "<tr><td>key" + std::to_string(row) + "</td><td align=right>" + std::to_string(row * 37) +
             "</td><td><span class=\"x\">note</span></td></tr>\n";
      s += "</table>\n<pre>  preformatted\n    text " + n + "\n</pre>\n<!-- end of section " + n + " -->\n</div>\n";
    }
    s += "</body></html>\n";
    return s;
  }();
  return doc;
}

// Our parser over text already decoded to UTF-16, the tree built and freed each time.
void VykParseLoop(benchmark::State& state, const std::string& doc) {
  EnsureStarted();
  const platform::String text = platform::Utf8ToString(doc);
  for (auto _ : state) {
    auto root = std::make_unique<vyk::THtmlNode>();
    root->Parse(text, false);
    benchmark::DoNotOptimize(root->Count());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(doc.size()));
}

// libxml2's HTML parser over the same UTF-8 bytes, its tree built and freed each time.
void Libxml2ParseLoop(benchmark::State& state, const std::string& doc) {
  for (auto _ : state) {
    htmlDocPtr tree = htmlReadMemory(doc.data(), static_cast<int>(doc.size()), nullptr, "UTF-8",
                                     HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET);
    benchmark::DoNotOptimize(tree);
    xmlFreeDoc(tree);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(doc.size()));
}

void BM_VykParseFromUtf16(benchmark::State& state) {
  VykParseLoop(state, Document());
}
BENCHMARK(BM_VykParseFromUtf16)->Unit(benchmark::kMillisecond);

// The same starting from the UTF-8 bytes, as libxml2 does.
void BM_VykParseFromUtf8(benchmark::State& state) {
  EnsureStarted();
  const std::string& doc = Document();
  for (auto _ : state) {
    auto root = std::make_unique<vyk::THtmlNode>();
    root->Parse(platform::Utf8ToString(doc), false);
    benchmark::DoNotOptimize(root->Count());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(doc.size()));
}
BENCHMARK(BM_VykParseFromUtf8)->Unit(benchmark::kMillisecond);

void BM_Libxml2HtmlParse(benchmark::State& state) {
  Libxml2ParseLoop(state, Document());
}
BENCHMARK(BM_Libxml2HtmlParse)->Unit(benchmark::kMillisecond);

// Formatting and blocks misnested at the depth limit: every start and end tag stands
// below 250 open elements.
const std::string& DeepDocument() {
  static const std::string doc = [] {
    std::string s = "<html><body>";
    constexpr size_t kTarget = 4 * 1024 * 1024;
    while (s.size() < kTarget) {
      for (int i = 0; i < 250; ++i) s += i % 2 ? "<div>" : "<span>";
      for (int k = 0; k < 400; ++k)
        s += "<b><i>text " + std::to_string(k) + "</b> more</i><span>x</span><p>para<a href=\"#\">l</a></em>\n";
      for (int i = 0; i < 250; ++i) s += i % 2 ? "</span>" : "</div>";
    }
    return s + "</body></html>";
  }();
  return doc;
}

void BM_VykParseDeepMisnested(benchmark::State& state) {
  VykParseLoop(state, DeepDocument());
}
BENCHMARK(BM_VykParseDeepMisnested)->Unit(benchmark::kMillisecond);

void BM_Libxml2HtmlParseDeepMisnested(benchmark::State& state) {
  Libxml2ParseLoop(state, DeepDocument());
}
BENCHMARK(BM_Libxml2HtmlParseDeepMisnested)->Unit(benchmark::kMillisecond);

// A table of state.range(0) rows, each followed by content that may not stand there: a
// br (moved out when the table ends) and an empty div (moved out at its end tag).
std::string TableStrays(int64_t Rows) {
  std::string s = "<table>\n";
  for (int64_t i = 0; i < Rows; ++i) s += "<tr><td>" + std::to_string(i) + "</td></tr><br><div></div>\n";
  return s + "</table>";
}

void BM_VykParseTableStrays(benchmark::State& state) {
  VykParseLoop(state, TableStrays(state.range(0)));
}
BENCHMARK(BM_VykParseTableStrays)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_Libxml2HtmlParseTableStrays(benchmark::State& state) {
  Libxml2ParseLoop(state, TableStrays(state.range(0)));
}
BENCHMARK(BM_Libxml2HtmlParseTableStrays)->Arg(20000)->Unit(benchmark::kMillisecond);

// One element with state.range(0) attributes in random order.
std::string ManyAttributes(int64_t Count) {
  std::string s = "<p";
  uint32_t x = 12345;
  for (int64_t i = 0; i < Count; ++i) {
    x = x * 1103515245u + 12345u;
    s += " a" + std::to_string(x % 1000000007u) + "=\"" + std::to_string(i) + "\"";
  }
  return s + ">x</p>";
}

void BM_VykParseManyAttributes(benchmark::State& state) {
  VykParseLoop(state, ManyAttributes(state.range(0)));
}
BENCHMARK(BM_VykParseManyAttributes)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_Libxml2HtmlParseManyAttributes(benchmark::State& state) {
  Libxml2ParseLoop(state, ManyAttributes(state.range(0)));
}
BENCHMARK(BM_Libxml2HtmlParseManyAttributes)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
