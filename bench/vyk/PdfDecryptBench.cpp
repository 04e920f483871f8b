// Reading encrypted PDF files: the fixtures of scripts/generate/pdf_encrypted_fixtures.sh
// (one manual page encrypted by qpdf with each method), opened with the owner password
// from bytes already in memory, and every stream of the file decrypted and decoded:
//
//   Ours_Decrypt   TPDFDocument: the password checked against U and O, then each object
//                  by number with its stream decoded (strings decrypt as they are read).
//   Qpdf_Decrypt   libqpdf on the same bytes with the same password: every object, each
//                  stream's data decoded (qpdf_dl_generalized).
//
// The plain page is measured alike, so that the cost of decryption reads as the
// difference. The goal reads side by side: Ours_Decrypt no slower than Qpdf_Decrypt on
// each file. Counter: streams (decoded per run).
#define POINTERHOLDER_TRANSITION 4  // qpdf: no PointerHolder compatibility
#include <benchmark/benchmark.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "bench/vyk/LibraryStartup.h"
#include "vyk/htoffice/pdf/PDFDocument.h"
#include "vyk/htoffice/pdf/PDFStreamObject.h"

namespace {

constexpr const char* kFiles[] = {"plain",         "rc4-40-user",   "rc4-128-user",    "aes-128-user",
                                  "aes-256-user",  "aes-256-owner", "aes-256-r5-user"};

vyk::THtBytes ReadFixture(const char* Name) {
  const std::filesystem::path path =
      std::filesystem::path(TESSIVO_SOURCE_DIR) / "tests" / "data" / "pdf" / "encrypted" / (std::string(Name) + ".pdf");
  std::ifstream in(path, std::ios::binary);
  return vyk::THtBytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

int64_t OursDecrypt(const vyk::THtBytes& Data) {
  vyk::TPDFDocument doc;
  doc.TextMode = true;
  doc.Password = u"owner";
  doc.LoadFromBytes(Data);
  int64_t streams = 0;
  // Object numbers are dense in these files: the walk ends at the first run of misses.
  for (uint32_t n = 1, misses = 0; misses < 16; ++n) {
    vyk::TPDFObject* object = doc.GetObjectByNumber(n);
    if (!object) {
      ++misses;
      continue;
    }
    misses = 0;
    if (auto* indirect = vyk::PdfCast<vyk::TPDFIndirectObject>(object)) object = indirect->Content();
    if (auto* stream = vyk::PdfCast<vyk::TPDFStreamObject>(object)) {
      benchmark::DoNotOptimize(stream->GetDecodedBytes().size());
      ++streams;
    }
  }
  return streams;
}

int64_t QpdfDecrypt(const vyk::THtBytes& Data) {
  QPDF q;
  q.setSuppressWarnings(true);
  q.processMemoryFile("fixture", reinterpret_cast<const char*>(Data.data()), Data.size(), "owner");
  int64_t streams = 0;
  for (QPDFObjectHandle& object : q.getAllObjects())
    if (object.isStream() && !object.getDict().getKey("/Type").isNameAndEquals("/ObjStm") &&
        !object.getDict().getKey("/Type").isNameAndEquals("/XRef")) {
      benchmark::DoNotOptimize(object.getStreamData(qpdf_dl_generalized)->getSize());
      ++streams;
    }
  return streams;
}

template <class Read>
void Measure(benchmark::State& state, Read&& F) {
  const char* name = kFiles[state.range(0)];
  const vyk::THtBytes data = ReadFixture(name);
  if (data.empty()) {
    state.SkipWithError((std::string(name) + ".pdf is missing").c_str());
    return;
  }
  bench::StartLibrary();
  int64_t streams = 0;
  for (auto _ : state) streams = F(data);
  state.SetLabel(name);
  state.counters["streams"] = static_cast<double>(streams);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(data.size()));
}

void BM_Ours_Decrypt(benchmark::State& state) { Measure(state, OursDecrypt); }
void BM_Qpdf_Decrypt(benchmark::State& state) { Measure(state, QpdfDecrypt); }

BENCHMARK(BM_Ours_Decrypt)->DenseRange(0, std::size(kFiles) - 1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Qpdf_Decrypt)->DenseRange(0, std::size(kFiles) - 1)->Unit(benchmark::kMicrosecond);

}  // namespace
