// Streams deflated on worker threads: the same bytes as deflated inline, the same file
// as a save that deflates everything on its own thread, failures raised where the
// result is taken, and documents freed while their jobs wait.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include <zlib.h>

#include "platform/rtl/BinaryStream.h"
#include "tarnel/PdfCatalog.h"
#include "tarnel/PdfDeflate.h"
#include "tarnel/PdfDocument.h"
#include "tarnel/PdfErrors.h"
#include "tarnel/PdfObjects.h"
#include "tarnel/PdfXref.h"
#include "tests/tarnel/PdfTestSupport.h"

namespace tarnel::tests {
namespace {

// Content-like bytes that deflate well but not trivially: operators with numbers.
std::string ContentBytes(size_t Length, uint32_t Seed) {
  std::string out;
  out.reserve(Length + 32);
  uint32_t state = Seed * 2654435761u + 1;
  while (out.size() < Length) {
    state = state * 1664525u + 1013904223u;
    out += std::to_string(state >> 22) + ' ' + std::to_string((state >> 12) & 1023) + (state & 1 ? " m\n" : " l\n");
  }
  out.resize(Length);
  return out;
}

std::unique_ptr<platform::TMemoryStream> MemoryOf(const std::string& Data) {
  return std::make_unique<platform::TMemoryStream>(std::vector<uint8_t>(Data.begin(), Data.end()));
}

std::vector<uint8_t> Deflated(const std::string& Data) {
  return PdfDeflate(reinterpret_cast<const uint8_t*>(Data.data()), Data.size());
}

// What the stream writes when its data is Data, packed at Packed bytes (none for npos)
// and saved through Deflater.
std::string StreamText(const std::string& Data, size_t Packed, std::shared_ptr<TPdfDeflater> Deflater) {
  TPdfDocument doc;
  doc.SetDeflater(std::move(Deflater));
  auto* stream = doc.Xref()->Add(std::make_unique<TPdfStream>(&doc));
  if (Packed == std::string::npos) {
    stream->Writer().Add(Data);
  } else {
    stream->Writer().Add(std::string_view(Data).substr(0, Packed));
    stream->Pack();
    stream->Writer().Add(std::string_view(Data).substr(Packed));
  }
  return WriterText([&](TPdfWrite& W) { stream->WriteDirectValue(W); }, &doc);
}

struct TSizeCase {
  size_t Length;
  size_t Packed;  // npos: never packed
};

class PdfDeflateSizes : public ::testing::TestWithParam<TSizeCase> {};

// Under 100 bytes nothing is deflated, under the worker size the pack is inline, above
// it on a worker; data written after the pack joins it.
TEST_P(PdfDeflateSizes, AStreamPackedOnAWorkerWritesWhatAnInlineOneWrites) {
  const TSizeCase& c = GetParam();
  const std::string data = ContentBytes(c.Length, static_cast<uint32_t>(c.Length));
  const std::string here = StreamText(data, c.Packed, std::make_shared<TPdfDeflater>(0));
  EXPECT_EQ(StreamText(data, c.Packed, std::make_shared<TPdfDeflater>(2)), here);
  EXPECT_EQ(StreamText(data, std::string::npos, std::make_shared<TPdfDeflater>(0)), here);
  EXPECT_EQ(here.find("/FlateDecode") != std::string::npos, c.Length >= 100);
}

INSTANTIATE_TEST_SUITE_P(Table, PdfDeflateSizes,
                         ::testing::Values(TSizeCase{60, 60}, TSizeCase{99, 99}, TSizeCase{150, 150},
                                           TSizeCase{4095, 4095}, TSizeCase{4096, 4096}, TSizeCase{70000, 70000},
                                           TSizeCase{70000, 50000}, TSizeCase{2 << 20, 2 << 20},
                                           TSizeCase{2 << 20, std::string::npos}));

TEST(PdfDeflate, AJobGivesWhatDeflatingInlineGivesOnWorkersAndWithout) {
  for (int workers : {0, 1, 3}) {
    TPdfDeflater deflater(workers);
    std::vector<std::string> data;
    std::vector<std::shared_ptr<TPdfDeflateJob>> jobs;
    for (size_t length : {1u, 5000u, 200000u, 1u << 20}) {
      data.push_back(ContentBytes(length, static_cast<uint32_t>(length + workers)));
      // Bytes past the length are not deflated.
      jobs.push_back(deflater.Start(MemoryOf(data.back() + "tail"), length));
    }
    for (size_t i = 0; i < jobs.size(); ++i) EXPECT_EQ(jobs[i]->Take(), Deflated(data[i])) << workers << " " << i;
    EXPECT_THROW(jobs[0]->Take(), EPdfInvalidOperation);
  }
}

std::vector<uint8_t> Inflated(const std::vector<uint8_t>& Packed, size_t Length) {
  std::vector<uint8_t> out(Length + 1);
  uLongf size = static_cast<uLongf>(out.size());
  EXPECT_EQ(uncompress(out.data(), &size, Packed.data(), static_cast<uLong>(Packed.size())), Z_OK);
  out.resize(size);
  return out;
}

// Data longer than a piece: each piece primed with the window before it, so the file
// hardly grows; the zlib data inflates back whole (sum and all), and the same bytes come
// from every number of workers, since the pieces never depend on who deflates them.
TEST(PdfDeflate, LongDataDeflatesInPiecesTheSameOnAnyNumberOfWorkers) {
  constexpr size_t kPiece = kPdfDeflatePieceLength;
  for (size_t length : {kPiece, kPiece + 1, 3 * kPiece + 100}) {
    const std::string text = ContentBytes(length, static_cast<uint32_t>(length));
    const auto* data = reinterpret_cast<const uint8_t*>(text.data());
    const std::vector<uint8_t> packed = Deflated(text);
    EXPECT_EQ(Inflated(packed, length), std::vector<uint8_t>(data, data + length)) << length;
    uLongf whole = compressBound(static_cast<uLong>(length));
    std::vector<uint8_t> single(whole);
    ASSERT_EQ(compress2(single.data(), &whole, data, static_cast<uLong>(length), 7), Z_OK);
    single.resize(whole);
    if (length <= kPiece) {
      EXPECT_EQ(packed, single);
    } else {
      EXPECT_EQ(PdfDeflatePieceCount(length), (length + kPiece - 1) / kPiece);
      EXPECT_LT(packed.size(), single.size() + single.size() / 50) << length;
      std::vector<TPdfDeflatePiece> pieces;
      for (size_t i = 0; i < PdfDeflatePieceCount(length); ++i) pieces.push_back(PdfDeflatePiece(data, length, i));
      EXPECT_EQ(PdfJoinDeflatePieces(pieces, length), packed);
      EXPECT_THROW(PdfDeflatePiece(data, length, pieces.size()), EPdfInvalidOperation);
      pieces.pop_back();
      EXPECT_THROW(PdfJoinDeflatePieces(pieces, length), EPdfInvalidOperation);
    }
    for (int workers : {0, 1, 3}) {
      TPdfDeflater deflater(workers);
      auto job = deflater.Start(MemoryOf(text + "tail"), length);
      EXPECT_EQ(job->Turns(), PdfDeflatePieceCount(length));
      EXPECT_EQ(job->Take(), packed) << length << " " << workers;
    }
  }
}

// A job of many pieces cancelled while its pieces are queued or at work runs no more of
// them and cannot be taken; the workers go on with the next job.
TEST(PdfDeflate, AJobOfPiecesCancelledHalfWayLeavesTheWorkersSound) {
  for (int workers : {1, 3}) {
    TPdfDeflater deflater(workers);
    const std::string big = ContentBytes(4 * kPdfDeflatePieceLength, 9);
    auto job = deflater.Start(MemoryOf(big), big.size());
    job->Cancel();
    EXPECT_THROW(job->Take(), EPdfInvalidOperation);
    const std::string after = ContentBytes(2 * kPdfDeflatePieceLength + 7, 10);
    EXPECT_EQ(deflater.Start(MemoryOf(after), after.size())->Take(), Deflated(after));
  }
}

enum class TSaveMode : uint8_t { AtTheEnd, PageByPage };

struct TFileCase {
  TPdfFileFormat Format;
  TSaveMode Mode;
};

// A document of many pages, contents packed as each page is done (some written to
// again afterwards), and large streams deflated when saved; saved at the end or with
// every other page flushed as it is done.
std::string ManyStreamsFile(std::shared_ptr<TPdfDeflater> Deflater, const TFileCase& Case) {
  TPdfDocument doc;
  doc.SetDeflater(std::move(Deflater));
  doc.SetFileFormat(Case.Format);
  doc.Info()->SetCreationDate(kFixedDate);
  platform::TMemoryStream file;
  if (Case.Mode == TSaveMode::PageByPage) doc.SaveToStreamDirectBegin(file, kFixedDate);
  for (uint32_t i = 0; i < 40; ++i) {
    TPdfPage* page = doc.AddPage();
    auto* contents = dynamic_cast<TPdfStream*>(page->ValueByName("Contents"));
    contents->Writer().Add(ContentBytes(size_t{1} << (4 + i % 13), i));
    contents->Pack();
    if (i % 7 == 3) contents->Writer().Add(ContentBytes(3000, i + 100));
    if (i % 5 == 0) {
      auto* extra = doc.Xref()->Add(std::make_unique<TPdfStream>(&doc));
      extra->SetSaveAtTheEnd(i % 10 == 0);
      extra->Writer().Add(ContentBytes(150000 + 1000 * i, i + 200));
      page->AddItem("Extra", extra);
    }
    if (Case.Mode == TSaveMode::PageByPage && i % 2 == 1) doc.SaveToStreamDirectPageFlush();
  }
  if (Case.Mode == TSaveMode::PageByPage)
    doc.SaveToStreamDirectEnd();
  else
    doc.SaveToStream(file, kFixedDate);
  return std::string(file.Bytes().begin(), file.Bytes().end());
}

class PdfDeflateFile : public ::testing::TestWithParam<TFileCase> {};

TEST_P(PdfDeflateFile, ManyStreamsPackedInParallelSaveTheFileOneThreadSaves) {
  const std::string alone = ManyStreamsFile(std::make_shared<TPdfDeflater>(0), GetParam());
  EXPECT_EQ(ManyStreamsFile(std::make_shared<TPdfDeflater>(3), GetParam()), alone);
  EXPECT_EQ(ManyStreamsFile(TPdfDeflater::Shared(), GetParam()), alone);
  EXPECT_NE(alone.find("/FlateDecode"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Saves, PdfDeflateFile,
                         ::testing::Values(TFileCase{pdf14, TSaveMode::AtTheEnd}, TFileCase{pdf15, TSaveMode::AtTheEnd},
                                           TFileCase{pdf14, TSaveMode::PageByPage}));

// A routine that holds the only worker until told to go on.
std::atomic<bool> gHeld{false};
std::atomic<bool> gRelease{false};

std::vector<uint8_t> HoldingDeflate(const uint8_t* Data, size_t Len) {
  gHeld = true;
  while (!gRelease) std::this_thread::yield();
  return PdfDeflate(Data, Len);
}

TEST(PdfDeflate, ADocumentFreedWithItsJobsQueuedLeavesTheWorkersSound) {
  gHeld = false;
  gRelease = false;
  auto deflater = std::make_shared<TPdfDeflater>(1);
  const std::string held = ContentBytes(5000, 1);
  auto holder = deflater->Start(MemoryOf(held), held.size(), HoldingDeflate);
  while (!gHeld) std::this_thread::yield();
  {
    TPdfDocument doc;
    doc.SetDeflater(deflater);
    for (uint32_t i = 0; i < 20; ++i) {
      auto* stream = doc.Xref()->Add(std::make_unique<TPdfStream>(&doc));
      stream->Writer().Add(ContentBytes(100000, i));
      // Packs ahead queue behind the held worker whatever waits there already.
      if (i == 0)
        stream->Pack();
      else
        stream->PackAhead();
    }
  }
  gRelease = true;
  EXPECT_EQ(holder->Take(), Deflated(held));
  const std::string later = ContentBytes(8000, 2);
  EXPECT_EQ(deflater->Start(MemoryOf(later), later.size())->Take(), Deflated(later));
}

// Whether the worker still takes the second job before it stops or not, the job is
// done where it is taken; a cancelled one never is.
TEST(PdfDeflate, JobsOutliveTheirWorkers) {
  gHeld = false;
  gRelease = false;
  const std::string data = ContentBytes(20000, 3);
  std::shared_ptr<TPdfDeflateJob> holder, queued, cancelled;
  {
    TPdfDeflater deflater(1);
    holder = deflater.Start(MemoryOf(data), data.size(), HoldingDeflate);
    while (!gHeld) std::this_thread::yield();
    queued = deflater.Start(MemoryOf(data), data.size());
    cancelled = deflater.Start(MemoryOf(data), data.size());
    cancelled->Cancel();
    gRelease = true;
  }
  EXPECT_EQ(holder->Take(), Deflated(data));
  EXPECT_EQ(queued->Take(), Deflated(data));
  EXPECT_THROW(cancelled->Take(), EPdfInvalidOperation);
}

std::vector<uint8_t> FailingDeflate(const uint8_t*, size_t) {
  throw EPdfInvalidOperation(std::string_view("Stream compression failed: insufficient memory"));
}

std::vector<uint8_t> OutOfMemoryDeflate(const uint8_t*, size_t) { throw std::bad_alloc(); }

TEST(PdfDeflate, AFailureOnAWorkerIsRaisedWhereTheResultIsTaken) {
  for (int workers : {0, 2}) {
    TPdfDeflater deflater(workers);
    const std::string data = ContentBytes(10000, 4);
    auto failing = deflater.Start(MemoryOf(data), data.size(), FailingDeflate);
    auto outOfMemory = deflater.Start(MemoryOf(data), data.size(), OutOfMemoryDeflate);
    for (int attempt = 0; attempt < 2; ++attempt) {
      try {
        failing->Take();
        ADD_FAILURE() << "no exception";
      } catch (const EPdfInvalidOperation& e) {
        EXPECT_STREQ(e.what(), "Stream compression failed: insufficient memory");
      }
      EXPECT_THROW(outOfMemory->Take(), std::bad_alloc);
    }
  }
}

}  // namespace
}  // namespace tarnel::tests
