// XML text to a tree: THtXMLNode beside libxml2 on the same generated document of
// several megabytes, shaped like a word-processing part (namespaced elements, many
// attributes, runs of text with references, comments and a CDATA section now and
// then). Both report bytes of the UTF-8 text per second.
#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <string>

#include "bench/vyk/LibraryStartup.h"
#include "platform/rtl/BinaryStream.h"
#include "platform/rtl/String.h"
#include "vyk/htmlpars/Attributes.h"
#include "vyk/htxml/SAXParser.h"
#include "vyk/htxml/XMLNode.h"

namespace {

void EnsureStarted() { bench::StartLibrary(); }

const std::string& Document() {
  static const std::string doc = [] {
    std::string s =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<w:document xmlns:w=\"http://example.org/wordml\" xmlns:r=\"http://example.org/rel\">\n<w:body>\n";
    constexpr size_t kTarget = 8 * 1024 * 1024;
    for (int para = 0; s.size() < kTarget; ++para) {
      const std::string n = std::to_string(para);
      s += "<w:p w:rsidR=\"00A1" + n + "\" w:rsidRDefault=\"00B2C3D4\"><w:pPr><w:pStyle w:val=\"Heading" +
           std::to_string(para % 3) + "\"/><w:spacing w:before=\"120\" w:after=\"240\" w:line=\"276\"/></w:pPr>\n";
      for (int run = 0; run < 4; ++run) {
        s += "  <w:r><w:rPr><w:b/><w:sz w:val=\"" + std::to_string(20 + run) +
             "\"/><w:rFonts w:ascii=\"Calibri\" w:hAnsi=\"Calibri\"/></w:rPr><w:t xml:space=\"preserve\">Run " +
             std::to_string(run) + " of paragraph " + n + " with caf\xC3\xA9 &amp; &lt;markup&gt; text </w:t></w:r>\n";
      }
      if (para % 10 == 0)
        s += "  <!-- paragraph " + n + " -->\n  <w:r><w:t><![CDATA[raw <data> " + n + "]]></w:t></w:r>\n";
      s += "</w:p>\n";
    }
    s += "</w:body>\n</w:document>\n";
    return s;
  }();
  return doc;
}

void BM_VykXmlReadFromUtf16(benchmark::State& state) {
  EnsureStarted();
  const std::string& doc = Document();
  const platform::String text = platform::Utf8ToString(doc);
  for (auto _ : state) {
    const auto root = vyk::THtXMLNode::Create(text);
    benchmark::DoNotOptimize(root->Count());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(doc.size()));
}
BENCHMARK(BM_VykXmlReadFromUtf16)->Unit(benchmark::kMillisecond);

// From the UTF-8 bytes through a stream, as the office readers do and as libxml2 does.
void BM_VykXmlReadFromUtf8Stream(benchmark::State& state) {
  EnsureStarted();
  const std::string& doc = Document();
  for (auto _ : state) {
    platform::TMemoryStream stream(std::vector<uint8_t>(doc.begin(), doc.end()));
    const auto root = vyk::THtXMLNode::CreateFromStream(stream, vyk::heDefault, false);
    benchmark::DoNotOptimize(root->Count());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(doc.size()));
}
BENCHMARK(BM_VykXmlReadFromUtf8Stream)->Unit(benchmark::kMillisecond);

void BM_LibXml2Read(benchmark::State& state) {
  const std::string& doc = Document();
  for (auto _ : state) {
    xmlDocPtr tree = xmlReadMemory(doc.data(), static_cast<int>(doc.size()), "bench.xml", nullptr,
                                   XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_HUGE);
    benchmark::DoNotOptimize(tree);
    xmlFreeDoc(tree);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(doc.size()));
}
BENCHMARK(BM_LibXml2Read)->Unit(benchmark::kMillisecond);

// One element with state.range(0) attributes in random order: the XML node, the SAX
// reader and libxml2 on the same text.
std::string ManyAttributes(int64_t Count) {
  std::string s = "<?xml version=\"1.0\"?><p";
  uint32_t x = 12345;
  for (int64_t i = 0; i < Count; ++i) {
    x = x * 1103515245u + 12345u;
    s += " a" + std::to_string(i) + "_" + std::to_string(x % 1000000007u) + "=\"" + std::to_string(i) + "\"";
  }
  return s + ">x</p>";
}

void BM_VykXmlManyAttributes(benchmark::State& state) {
  EnsureStarted();
  const std::string doc = ManyAttributes(state.range(0));
  const platform::String text = platform::Utf8ToString(doc);
  for (auto _ : state) {
    const auto root = vyk::THtXMLNode::Create(text);
    benchmark::DoNotOptimize(root->Count());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(doc.size()));
}
BENCHMARK(BM_VykXmlManyAttributes)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_VykSaxManyAttributes(benchmark::State& state) {
  EnsureStarted();
  const std::string doc = ManyAttributes(state.range(0));
  for (auto _ : state) {
    platform::TMemoryStream stream(std::vector<uint8_t>(doc.begin(), doc.end()));
    vyk::THtSAXXMLParser sax(&stream, vyk::heDefault);
    int64_t attributes = 0;
    while (sax.Next())
      if (sax.EventType() == vyk::seTagStart && sax.Attributes()) attributes += sax.Attributes()->Count();
    benchmark::DoNotOptimize(attributes);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(doc.size()));
}
BENCHMARK(BM_VykSaxManyAttributes)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_LibXml2ManyAttributes(benchmark::State& state) {
  const std::string doc = ManyAttributes(state.range(0));
  for (auto _ : state) {
    xmlDocPtr tree = xmlReadMemory(doc.data(), static_cast<int>(doc.size()), "bench.xml", nullptr,
                                   XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_HUGE);
    benchmark::DoNotOptimize(tree);
    xmlFreeDoc(tree);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(doc.size()));
}
BENCHMARK(BM_LibXml2ManyAttributes)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
