// The DOCX reader's HTML mode on a made package of N blocks full of revision marks
// (a paragraph whose mark was deleted, a moved-away run and its moved-to place, a
// table with a deleted row), against the same text without marks: the difference is
// the tracked-change clean-up. Its peer, pandoc --track-changes=accept, runs on the same
// package as a program of its own (its start-up included). Counter: heap_peak_MB.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/vyk/HeapAccounting.h"
#include "bench/vyk/LibraryStartup.h"
#include "tests/support/ZipWriter.h"
#include "vyk/htoffice/docx/DOCXDocument.h"
#include "vyk/htoffice/docx/DOCXNode.h"
#include "vyk/htoffice/docx/DOCXTrackChanges.h"

namespace fs = std::filesystem;

namespace {

const std::string kWNs = " xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"";

std::string Run(const std::string& Text) { return "<w:r><w:t>" + Text + "</w:t></w:r>"; }

std::string Block(bool Marks) {
  const std::string deleted = Marks ? "<w:pPr><w:rPr><w:del w:id=\"1\" w:author=\"a\"/></w:rPr></w:pPr>" : "";
  const std::string moved = Marks ? "<w:moveFrom w:id=\"2\" w:author=\"a\">" + Run("gamma ") + "</w:moveFrom>" : "";
  const std::string to = Marks ? "<w:moveTo w:id=\"3\" w:author=\"a\">" + Run("gamma") + "</w:moveTo>" : Run("gamma");
  const std::string row = "<w:tr>" +
                          std::string(Marks ? "<w:trPr><w:del w:id=\"4\" w:author=\"a\"/></w:trPr>" : "") +
                          "<w:tc><w:p>" + Run("gone") + "</w:p></w:tc></w:tr>";
  return "<w:p>" + deleted + Run("alpha ") + "</w:p><w:p>" + Run("beta ") + moved + Run("delta") + "</w:p><w:p>" + to +
         "</w:p><w:tbl>" + (Marks ? row : "") + "<w:tr><w:tc><w:p>" + Run("cell") + "</w:p></w:tc></w:tr></w:tbl>";
}

std::string MainPart(int64_t Blocks, bool Marks) {
  std::string body;
  for (int64_t i = 0; i < Blocks; ++i) body += Block(Marks);
  return "<w:document" + kWNs + "><w:body>" + body + "<w:p>" + Run("end") + "</w:p></w:body></w:document>";
}

std::vector<uint8_t> Package(int64_t Blocks, bool Marks) {
  const std::string zip = tests::ZipArchiveBytes(
      {{"[Content_Types].xml",
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"><Default Extension=\"rels\" "
        "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/><Override PartName=\"/word/document.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/></Types>",
        false, true},
       {"_rels/.rels",
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
        "Target=\"word/document.xml\"/></Relationships>",
        false, true},
       {"word/document.xml", MainPart(Blocks, Marks), false, true}});
  return std::vector<uint8_t>(zip.begin(), zip.end());
}

void Html(benchmark::State& State, bool Marks) {
  bench::StartLibrary();
  const std::vector<uint8_t> bytes = Package(State.range(0), Marks);
  bench::THeapUse heap;
  for (auto _ : State) {
    heap = bench::MeasureHeap([&] {
      vyk::TDOCXDocument doc;
      doc.MaxRows = INT32_MAX;
      doc.LoadFromBytes(bytes);
      benchmark::DoNotOptimize(doc.GetHTML().size());
    });
  }
  State.counters["heap_peak_MB"] = double(heap.Peak) / (1 << 20);
}

void BM_HtmlWithRevisions(benchmark::State& State) { Html(State, true); }
void BM_HtmlWithoutRevisions(benchmark::State& State) { Html(State, false); }

// The clean-up alone, on a tree parsed outside the timing.
void BM_CleanTrackedChanges(benchmark::State& State) {
  bench::StartLibrary();
  const std::u16string text = platform::Utf8ToString(MainPart(State.range(0), true));
  vyk::TDOCXDocument doc;
  for (auto _ : State) {
    State.PauseTiming();
    auto root = std::make_unique<vyk::TDOCXRootNode>();
    root->TagObject = &doc;
    root->LoadXML(text);
    State.ResumeTiming();
    vyk::CleanTrackedChanges(root.get(), &doc);
    State.PauseTiming();
    root.reset();
    State.ResumeTiming();
  }
}

void BM_PandocAccept(benchmark::State& State) {
  const std::vector<uint8_t> bytes = Package(State.range(0), true);
  const fs::path file = fs::temp_directory_path() / ("docx-revisions-bench-" + std::to_string(State.range(0)) + ".docx");
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  const std::string command = "pandoc --track-changes=accept -f docx -t plain '" + file.string() + "' > /dev/null 2>&1";
  for (auto _ : State)
    if (std::system(command.c_str()) != 0) {
      State.SkipWithError("pandoc did not run");
      break;
    }
  fs::remove(file);
}

BENCHMARK(BM_HtmlWithRevisions)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HtmlWithoutRevisions)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CleanTrackedChanges)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PandocAccept)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
