// The preset shape library and the geometry engine: the library's first use (the
// resource's entry inflated and its half megabyte of XML read into a tree) beside zlib
// inflating the same entry and libxml2 reading the same text; and all 187 presets
// rendered into svg at 100 by 50, with a fill, a stroke and a text box, as a shape
// renderer does for each shape (the definition's XML text read again, the guides
// evaluated, the paths written); and the dearest guide list the engine's bounds allow.
#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <zlib.h>

#include <span>
#include <string>
#include <vector>

#include "bench/vyk/LibraryStartup.h"
#include "platform/rtl/Resources.h"
#include "platform/rtl/String.h"
#include "vyk/htoffice/OfficeErrors.h"
#include "vyk/htoffice/drawing/Shape.h"
#include "vyk/htoffice/drawing/ShapeLibrary.h"
#include "vyk/htxml/XMLNode.h"

namespace {

uint32_t Read32(std::span<const uint8_t> B, size_t At) {
  return B[At] | B[At + 1] << 8 | B[At + 2] << 16 | static_cast<uint32_t>(B[At + 3]) << 24;
}

// The archive's one entry, inflated by zlib straight from the resource (the archive is
// ours: its layout is not checked here).
std::string InflateEntry(std::span<const uint8_t> Zip) {
  const size_t data = 30 + (Zip[26] | Zip[27] << 8) + (Zip[28] | Zip[29] << 8);
  std::string out(Read32(Zip, 22), '\0');
  z_stream z{};
  inflateInit2(&z, -MAX_WBITS);
  z.next_in = const_cast<Bytef*>(Zip.data() + data);
  z.avail_in = Read32(Zip, 18);
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  inflate(&z, Z_FINISH);
  inflateEnd(&z);
  return out;
}

void BM_PresetLibraryFirstUse(benchmark::State& state) {
  bench::StartLibrary();
  for (auto _ : state) {
    // The module's shut-down frees the library; its start-up makes the lock again.
    vyk::FinalizeOfficeDrawing();
    vyk::InitializeOfficeDrawing();
    benchmark::DoNotOptimize(vyk::PresetShapeLibrary()->ShapeNode(u"rightArrow"));
  }
}
BENCHMARK(BM_PresetLibraryFirstUse)->Unit(benchmark::kMillisecond);

// The peers on the same bytes: zlib alone, and zlib then libxml2's tree.
void BM_ZlibInflatesTheDefinitions(benchmark::State& state) {
  const std::span<const uint8_t> zip = platform::LoadResource("PRESETSHAPEDEFINITIONS");
  for (auto _ : state) benchmark::DoNotOptimize(InflateEntry(zip).size());
}
BENCHMARK(BM_ZlibInflatesTheDefinitions)->Unit(benchmark::kMillisecond);

void BM_Libxml2ReadsTheDefinitions(benchmark::State& state) {
  const std::span<const uint8_t> zip = platform::LoadResource("PRESETSHAPEDEFINITIONS");
  for (auto _ : state) {
    const std::string xml = InflateEntry(zip);
    xmlDocPtr doc = xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "presets.xml", nullptr, XML_PARSE_NONET);
    benchmark::DoNotOptimize(xmlDocGetRootElement(doc));
    xmlFreeDoc(doc);
  }
}
BENCHMARK(BM_Libxml2ReadsTheDefinitions)->Unit(benchmark::kMillisecond);

void BM_RenderAllPresets(benchmark::State& state) {
  bench::StartLibrary();
  const vyk::THtXMLNode* root = vyk::PresetShapeLibrary()->FRoot.get();
  std::vector<platform::String> definitions;
  for (int32_t i = 0; i < root->Count(); ++i)
    if (!root->GetNode(i)->Tag().empty())
      definitions.push_back(static_cast<const vyk::THtXMLNode*>(root->GetNode(i))->Code());
  size_t written = 0;
  for (auto _ : state) {
    int32_t images = 0;
    for (const platform::String& definition : definitions) {
      vyk::TOOShape shape(definition, u"");
      platform::String svg;
      shape.AsSVG(svg, {0, 0, 100, 50}, u"#4f81bd", u"#c0504d", u"1px", images, {}, u"", u"<p>Tx</p>", 0);
      written += svg.size();
    }
  }
  benchmark::DoNotOptimize(written);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * definitions.size()));
}
BENCHMARK(BM_RenderAllPresets)->Unit(benchmark::kMillisecond);

// The dearest guide list the bounds let through: 4096 guides, the first naming the next
// twice, fourteen deep, the chain at the end of the list; refused once the evaluations on
// demand pass their bound.
void BM_GuideChainAtTheBound(benchmark::State& state) {
  bench::StartLibrary();
  std::string guides = "<a:gd name=\"g0\" fmla=\"+- g1 g1 0\"/>";
  for (int i = 0; i < vyk::kOOMaxShapeGuides - 15; ++i)
    guides += "<a:gd name=\"f" + std::to_string(i) + "\" fmla=\"val 1\"/>";
  guides += "<a:gd name=\"g14\" fmla=\"val 1\"/>";
  for (int i = 13; i >= 1; --i)
    guides += "<a:gd name=\"g" + std::to_string(i) + "\" fmla=\"+- g" + std::to_string(i + 1) + " g" +
              std::to_string(i + 1) + " 0\"/>";
  const platform::String definition =
      platform::Utf8ToString("<a:custGeom><a:gdLst>" + guides + "</a:gdLst></a:custGeom>");
  for (auto _ : state) {
    vyk::TOOShape shape(definition, u"a:");
    platform::String svg;
    int32_t images = 0;
    try {
      shape.AsSVG(svg, {0, 0, 100, 50}, u"", u"", u"1px", images, {}, u"", u"", 0);
    } catch (const vyk::EHtOfficeFileCorrupted&) {
    }
  }
}
BENCHMARK(BM_GuideChainAtTheBound)->Unit(benchmark::kMillisecond);

}  // namespace
