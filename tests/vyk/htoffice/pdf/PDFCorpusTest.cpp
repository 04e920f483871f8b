// The real files: every PDF of the corpus (../shared/corpus/pdf beside the source tree,
// many damaged on purpose) and every installed PDF manual tokenizes to its end, and
// every "n g obj" in it parses (or is refused with the reader's damaged-file error) and
// decodes its stream without a crash or hang; the manuals' streams decode to the bytes
// qpdf gives for the same objects.
#define POINTERHOLDER_TRANSITION 4  // qpdf: no PointerHolder compatibility
#include <gtest/gtest.h>
#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "tests/support/TestSupport.h"
#include "tests/vyk/htoffice/pdf/PDFTestSupport.h"
#include "vyk/htoffice/OfficeErrors.h"
#include "vyk/htoffice/pdf/PDFFilters.h"
#include "vyk/htoffice/pdf/PDFStreamObject.h"

namespace tests::pdf {
namespace {

using namespace vyk;
namespace fs = std::filesystem;

fs::path CorpusDir() { return DataDir() / ".." / ".." / ".." / "shared" / "corpus" / "pdf"; }

// The corpus's files and the installed manuals, in a fixed order.
std::vector<fs::path> RealFiles() {
  std::vector<fs::path> files;
  if (fs::is_directory(CorpusDir()))
    for (const auto& e : fs::directory_iterator(CorpusDir()))
      if (e.is_regular_file()) files.push_back(e.path());
  std::sort(files.begin(), files.end());
  for (const char* manual : kPdfManuals)
    if (fs::exists(manual)) files.emplace_back(manual);
  return files;
}

TEST(PDFCorpus, EveryFileTokenizesToItsEnd) {
  const std::vector<fs::path> files = RealFiles();
  if (files.empty()) GTEST_SKIP() << "no corpus at " << CorpusDir();
  size_t tokens = 0, badNames = 0;
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.string());
    const auto data = ReadPdfFile(file);
    ASSERT_TRUE(data);
    TPDFTokenizer t(data);
    for (;;) {
      try {
        if (!t.NextToken()) break;
        ++tokens;
      } catch (const EHtOfficeFileCorrupted&) {
        ++badNames;
      }
      t.ResetHistory();
    }
    EXPECT_TRUE(t.FEof);
    EXPECT_EQ(t.Position(), t.Size());
    // The landmarks are found or not, never past the data.
    TPDFTokenizer landmarks(data);
    landmarks.FindHeader();
    EXPECT_LE(landmarks.FBase, landmarks.Size());
    if (landmarks.FindStartXRef()) {
      EXPECT_LT(landmarks.Position(), landmarks.Size());
    }
    if (landmarks.FindLastTrailer()) {
      EXPECT_EQ(std::string_view(reinterpret_cast<const char*>(landmarks.Cursor()), 7), "trailer");
    }
  }
  std::printf("%zu files: %zu tokens, %zu names with a bad escape\n", files.size(), tokens, badNames);
  EXPECT_GT(files.size(), 150u);
}

TEST(PDFCorpus, EveryObjectParsesAndDecodes) {
  const std::vector<fs::path> files = RealFiles();
  if (files.empty()) GTEST_SKIP() << "no corpus at " << CorpusDir();
  TWarningLog log;
  size_t headers = 0, refused = 0, streams = 0, decodedBytes = 0;
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.string());
    TPDFScanDocument doc(ReadPdfFile(file));
    for (const auto& [number, offset] : doc.Headers()) {
      ++headers;
      std::unique_ptr<TPDFObject> object = doc.ParseAt(offset);
      auto* indirect = PdfCast<TPDFIndirectObject>(object.get());
      if (!object) continue;
      EXPECT_TRUE(indirect) << "offset " << offset;
      if (auto* stream = indirect ? PdfCast<TPDFStreamObject>(indirect->Content()) : nullptr) {
        ++streams;
        decodedBytes += stream->GetDecodedBytes().size();
        EXPECT_LE(stream->GetDecodedBytes().size(), kPdfMaxStreamData);
      }
    }
    refused += static_cast<size_t>(doc.Failures);
    // Resolved through one another, object streams expanded into the document.
    doc.ReadAll();
  }
  for (const std::string& line : log.Lines) std::printf("  %s\n", line.c_str());
  std::printf("%zu objects (%zu refused as damaged), %zu streams decoded to %zu bytes, %zu warnings\n", headers,
              refused, streams, decodedBytes, log.Lines.size());
  EXPECT_GT(headers, 4000u);
  EXPECT_LT(refused * 50, headers);
}

// qpdf's filtered data of every stream object of a file, by object number.
std::map<int, std::string> QpdfStreams(const THtBytes& Data) {
  QPDF q;
  q.setSuppressWarnings(true);
  q.processMemoryFile("manual", reinterpret_cast<const char*>(Data.data()), Data.size());
  std::map<int, std::string> streams;
  for (QPDFObjectHandle h : q.getAllObjects()) {
    if (!h.isStream()) continue;
    const auto buffer = h.getStreamData(qpdf_dl_generalized);
    streams[h.getObjectID()] = std::string(reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize());
  }
  return streams;
}

TEST(PDFCorpus, TheManualsStreamsDecodeAsQpdfDecodesThem) {
  size_t compared = 0, objectStreams = 0;
  for (const char* manual : kPdfManuals) {
    if (!fs::exists(manual)) GTEST_SKIP() << manual << " is not installed";
    SCOPED_TRACE(manual);
    const auto data = ReadPdfFile(manual);
    const std::map<int, std::string> expected = QpdfStreams(*data);
    ASSERT_GT(expected.size(), 5u);
    TPDFScanDocument doc(data);
    std::map<uint32_t, size_t> offsets;
    for (const auto& [number, offset] : doc.Headers()) offsets[number] = offset;
    for (const auto& [number, bytes] : expected) {
      SCOPED_TRACE("object " + std::to_string(number));
      ASSERT_TRUE(offsets.count(static_cast<uint32_t>(number)));
      // A copy outside the document: an object stream's bytes stay once decoded.
      std::unique_ptr<TPDFObject> object = doc.ParseAt(offsets[static_cast<uint32_t>(number)]);
      auto* indirect = PdfCast<TPDFIndirectObject>(object.get());
      ASSERT_TRUE(indirect);
      auto* stream = PdfCast<TPDFStreamObject>(indirect->Content());
      ASSERT_TRUE(stream);
      if (stream->Dictionary()->GetString("Type") == "ObjStm") ++objectStreams;
      stream->DecodeFilters();
      EXPECT_TRUE(Text(stream->FData) == bytes) << stream->FData.size() << " bytes, qpdf " << bytes.size();
      ++compared;
    }
  }
  std::printf("%zu streams compared, %zu of them object streams\n", compared, objectStreams);
}

// What the tests compare with is what qpdf's command line prints for the same object.
TEST(PDFCorpus, QpdfsLibraryGivesWhatItsCommandLinePrints) {
  const char* manual = kPdfManuals[1];
  if (!fs::exists(manual)) GTEST_SKIP() << manual << " is not installed";
  const auto data = ReadPdfFile(manual);
  const std::map<int, std::string> streams = QpdfStreams(*data);
  int checked = 0;
  for (const auto& [number, bytes] : streams) {
    if (checked++ == 3) break;
    EXPECT_EQ(CommandOutput("qpdf --show-object=" + std::to_string(number) + " --filtered-stream-data " + manual),
              bytes)
        << number;
  }
}

}  // namespace
}  // namespace tests::pdf
