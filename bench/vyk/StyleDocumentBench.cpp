// An HTML document with its style sheets to a computed style on every element: ours
// beside litehtml building its document, on the Node.js "fs" API manual as Debian
// installs it (/usr/share/doc/nodejs/api/fs.html, about 650 KB, with the two local sheets
// it links), and on a generated block of 20,000 sibling paragraphs styled by
// adjacent-sibling rules (each element's earlier sibling is asked for). Each iteration
// starts from the same bytes in memory; every case reports the document's bytes per
// second and the number of elements styled.
//
// What each side does:
// - BM_StyleDocument: THtDocument::Parse of the text decoded from the UTF-8 bytes: the
//   markup parsed into the document's elements, the tree normalised, the <style>
//   elements and the two linked sheets (served from memory through OnGetUrl) parsed
//   into the document's sheet, then the document's style pass: for every element the
//   user-agent, author and style-attribute rules looked up and cascaded (custom
//   properties, var(), revert, logical properties, inherit), the eager fields applied,
//   the font size, box edges and generated boxes computed.
// - BM_StyleDocumentStylesOnly: RecalcStyles alone, again, on a document parsed once
//   outside the timing (what a restyle costs).
// - BM_LitehtmlDocument: litehtml::document::createFromString with our user-agent sheet
//   as its master sheet, loaded once into the context and the two linked sheets handed over from memory
//   through the container's import_css: gumbo parsing, element creation, every sheet
//   parsed, selectors matched and applied to every element, styles parsed and
//   inherited, fonts asked of the container (which answers at once). No layout on
//   either side.
// - BM_StyleSiblings, BM_StyleSiblingsStylesOnly, BM_LitehtmlSiblings: the same three on
//   the generated sibling block (its sheet is a <style> element).
#include <benchmark/benchmark.h>
#include <litehtml/litehtml.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "bench/vyk/LibraryStartup.h"
#include "bench/vyk/LitehtmlContainer.h"
#include "platform/rtl/String.h"
#include "vyk/htmlcss/CSSUserAgent.h"
#include "vyk/htmldraw/document/HtDocument.h"
#include "vyk/htmldraw/text/TextElement.h"

namespace {

const char kDir[] = "/usr/share/doc/nodejs/api/";

std::string ReadFile(const std::string& Path) {
  std::ifstream in(Path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct TInput {
  std::string Html;
  std::map<std::string, std::string> Sheets;  // by href as the document writes it
};

const TInput& Input() {
  static const TInput input = [] {
    TInput in;
    in.Html = ReadFile(std::string(kDir) + "fs.html");
    for (const char* href : {"assets/style.css", "assets/hljs.css"})
      in.Sheets[href] = ReadFile(std::string(kDir) + href);
    return in;
  }();
  return input;
}

constexpr int kSiblings = 20000;

const TInput& SiblingInput() {
  static const TInput input = [] {
    TInput in;
    in.Html = "<!DOCTYPE html><html><head><style>p + p { margin-top: 0 } .note + p { color: red }</style>"
              "</head><body><div>";
    for (int i = 0; i < kSiblings; ++i) in.Html += i % 10 == 0 ? "<p class=note>x</p>" : "<p>x</p>";
    in.Html += "</div></body></html>";
    return in;
  }();
  return input;
}

bool HaveInput(benchmark::State& state, const TInput& In) {
  if (!In.Html.empty()) return true;
  state.SkipWithError("the Node.js manuals are not installed (scripts/setup.sh)");
  return false;
}

// Elements with a computed style, text left out.
int32_t StyledElements(vyk::THtDocument& Doc) {
  int32_t count = 0;
  for (vyk::THtNode* n = &Doc; n; n = n->NextNode())
    if (!vyk::HtAsTextElement(n) && vyk::TElement::From(n) && vyk::TElement::From(n)->StyleCalculated()) ++count;
  return count;
}

// The document parsed and styled, its linked sheets served from memory.
std::unique_ptr<vyk::THtDocument> StyleOnce(const TInput& In) {
  auto doc = std::make_unique<vyk::THtDocument>();
  doc->OnGetUrl = [&In](vyk::THtDocument*, const platform::String& Url, vyk::TElement*) {
    const auto it = In.Sheets.find(platform::StringToUtf8(Url));
    return it == In.Sheets.end() ? platform::String() : platform::Utf8ToString(it->second);
  };
  doc->Parse(platform::Utf8ToString(In.Html));
  return doc;
}

void StyleDocument(benchmark::State& state, const TInput& In) {
  bench::StartLibrary();
  if (!HaveInput(state, In)) return;
  for (auto _ : state) {
    std::unique_ptr<vyk::THtDocument> doc = StyleOnce(In);
    benchmark::DoNotOptimize(doc.get());
  }
  state.counters["elements"] = StyledElements(*StyleOnce(In));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(In.Html.size()));
}

void StylesOnly(benchmark::State& state, const TInput& In) {
  bench::StartLibrary();
  if (!HaveInput(state, In)) return;
  std::unique_ptr<vyk::THtDocument> doc = StyleOnce(In);
  for (auto _ : state) {
    doc->RecalcStyles();
    benchmark::DoNotOptimize(doc.get());
  }
  state.counters["elements"] = StyledElements(*doc);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(In.Html.size()));
}

void BM_StyleDocument(benchmark::State& state) { StyleDocument(state, Input()); }
BENCHMARK(BM_StyleDocument)->Unit(benchmark::kMillisecond);

void BM_StyleDocumentStylesOnly(benchmark::State& state) { StylesOnly(state, Input()); }
BENCHMARK(BM_StyleDocumentStylesOnly)->Unit(benchmark::kMillisecond);

void BM_StyleSiblings(benchmark::State& state) { StyleDocument(state, SiblingInput()); }
BENCHMARK(BM_StyleSiblings)->Unit(benchmark::kMillisecond);

void BM_StyleSiblingsStylesOnly(benchmark::State& state) { StylesOnly(state, SiblingInput()); }
BENCHMARK(BM_StyleSiblingsStylesOnly)->Unit(benchmark::kMillisecond);

// A container that draws nothing, measures text as 8 px a character and serves the
// linked sheets from memory.
class TQuietContainer : public bench::TLitehtmlSilentContainer {
 public:
  TQuietContainer() : TLitehtmlSilentContainer(1024, 768) {}
  litehtml::uint_ptr create_font(const litehtml::tchar_t*, int size, int, litehtml::font_style, unsigned int,
                                 litehtml::font_metrics* fm) override {
    if (fm) {
      fm->height = size;
      fm->ascent = size * 4 / 5;
      fm->descent = size / 5;
      fm->x_height = size / 2;
      fm->draw_spaces = false;
    }
    return 1;
  }
  int text_width(const litehtml::tchar_t* text, litehtml::uint_ptr) override {
    return static_cast<int>(std::char_traits<litehtml::tchar_t>::length(text)) * 8;
  }
  const litehtml::tchar_t* get_default_font_name() const override { return "Arial"; }
  void import_css(litehtml::tstring& text, const litehtml::tstring& url, litehtml::tstring&) override {
    const auto it = Input().Sheets.find(url);
    if (it != Input().Sheets.end()) text = it->second;
  }
};

void LitehtmlDocument(benchmark::State& state, const TInput& In) {
  bench::StartLibrary();
  if (!HaveInput(state, In)) return;
  TQuietContainer container;
  litehtml::context context;
  // litehtml ships no master sheet of its own in this package: it gets our user-agent
  // sheet, so both sides apply the same CSS.
  const std::string master = platform::StringToUtf8(vyk::UserAgentStyleText);
  context.load_master_stylesheet(master.c_str());
  size_t elements = 0;
  for (auto _ : state) {
    litehtml::document::ptr doc = litehtml::document::createFromString(In.Html.c_str(), &container, &context);
    elements = 0;
    std::vector<litehtml::element::ptr> stack{doc->root()};
    while (!stack.empty()) {
      litehtml::element::ptr e = stack.back();
      stack.pop_back();
      if (!e) continue;
      ++elements;
      for (size_t i = 0; i < e->get_children_count(); ++i) stack.push_back(e->get_child(int(i)));
    }
    benchmark::DoNotOptimize(elements);
  }
  state.counters["elements"] = static_cast<double>(elements);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(In.Html.size()));
}

void BM_LitehtmlDocument(benchmark::State& state) { LitehtmlDocument(state, Input()); }
BENCHMARK(BM_LitehtmlDocument)->Unit(benchmark::kMillisecond);

void BM_LitehtmlSiblings(benchmark::State& state) { LitehtmlDocument(state, SiblingInput()); }
BENCHMARK(BM_LitehtmlSiblings)->Unit(benchmark::kMillisecond);

}  // namespace
