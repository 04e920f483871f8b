#include "tarnel/PdfDeflate.h"

#include <zlib.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>
#include <system_error>

#include "platform/rtl/BinaryStream.h"
#include "tarnel/PdfErrors.h"

namespace tarnel {

namespace {

constexpr int kDeflateLevel = 7;
// zlib's header for level 7 and a 32 KiB window, as compress2 writes it.
constexpr uint8_t kZlibHeader[2] = {0x78, 0xDA};
constexpr size_t kDeflateWindow = size_t{32} << 10;
// Three workers: each deflate at work holds some 250 KB of zlib state besides what the
// document holds, and the thread that writes the file deflates what the workers have
// not started; a large picture's pieces keep all of them busy at the end of a save.
constexpr int kWorkers = 3;

[[noreturn]] void DeflateFailed(int Result) {
  throw EPdfInvalidOperation(std::string("Stream compression failed: ") + zError(Result));
}

// Only the routine's own bytes: the piece's bounds are checked by its caller.
std::vector<uint8_t> CompressWhole(const uint8_t* Data, size_t Len) {
  uLongf size = compressBound(static_cast<uLong>(Len));
  // Not zeroed first: only the pages zlib writes are touched, for page content about a
  // quarter of the bound. The result is then copied out at its own size.
  auto bound = std::make_unique_for_overwrite<uint8_t[]>(size);
  const int result = compress2(bound.get(), &size, Data, static_cast<uLong>(Len), kDeflateLevel);
  if (result != Z_OK) DeflateFailed(result);
  return std::vector<uint8_t>(bound.get(), bound.get() + size);
}

}  // namespace

std::vector<uint8_t> PdfDeflate(const uint8_t* Data, size_t Len) {
  const size_t count = PdfDeflatePieceCount(Len);
  if (count == 1) return CompressWhole(Data, Len);
  std::vector<TPdfDeflatePiece> pieces;
  pieces.reserve(count);
  for (size_t i = 0; i < count; ++i) pieces.push_back(PdfDeflatePiece(Data, Len, i));
  return PdfJoinDeflatePieces(pieces, Len);
}

TPdfDeflatePiece PdfDeflatePiece(const uint8_t* Data, size_t Len, size_t Index) {
  const size_t start = Index * kPdfDeflatePieceLength;
  if (Index >= PdfDeflatePieceCount(Len) || start >= Len)
    throw EPdfInvalidOperation(std::string_view("A deflate piece lies past its data"));
  const size_t length = std::min(Len - start, kPdfDeflatePieceLength);
  const bool last = start + length == Len;
  z_stream z{};
  int result = deflateInit2(&z, kDeflateLevel, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
  if (result != Z_OK) DeflateFailed(result);
  const std::unique_ptr<z_stream, int (*)(z_stream*)> owner(&z, deflateEnd);
  if (start > 0) {
    const size_t primed = std::min(start, kDeflateWindow);
    result = deflateSetDictionary(&z, Data + start - primed, static_cast<uInt>(primed));
    if (result != Z_OK) DeflateFailed(result);
  }
  TPdfDeflatePiece piece;
  piece.Adler = static_cast<uint32_t>(adler32_z(1, Data + start, length));
  // The bound holds the data stored as it is; the sync flush adds an empty block.
  piece.Bytes.resize(deflateBound(&z, static_cast<uLong>(length)) + 16);
  z.next_in = const_cast<Bytef*>(Data + start);
  z.avail_in = static_cast<uInt>(length);
  for (;;) {
    z.next_out = piece.Bytes.data() + z.total_out;
    z.avail_out = static_cast<uInt>(piece.Bytes.size() - z.total_out);
    result = deflate(&z, last ? Z_FINISH : Z_SYNC_FLUSH);
    if (result == Z_STREAM_ERROR) DeflateFailed(result);
    if (last ? result == Z_STREAM_END : z.avail_in == 0 && z.avail_out > 0) break;
    piece.Bytes.resize(piece.Bytes.size() * 2);
  }
  piece.Bytes.resize(z.total_out);
  piece.Bytes.shrink_to_fit();
  return piece;
}

std::vector<uint8_t> PdfJoinDeflatePieces(const std::vector<TPdfDeflatePiece>& Pieces, size_t Len) {
  if (Pieces.size() != PdfDeflatePieceCount(Len) || Pieces.size() < 2)
    throw EPdfInvalidOperation(std::string_view("Deflate pieces do not make their data"));
  size_t size = sizeof kZlibHeader + 4;
  for (const TPdfDeflatePiece& piece : Pieces) size += piece.Bytes.size();
  std::vector<uint8_t> out(size);
  uint8_t* o = std::copy(std::begin(kZlibHeader), std::end(kZlibHeader), out.data());
  uLong adler = 1;
  for (size_t i = 0; i < Pieces.size(); ++i) {
    o = std::copy(Pieces[i].Bytes.begin(), Pieces[i].Bytes.end(), o);
    const size_t length = std::min(Len - i * kPdfDeflatePieceLength, kPdfDeflatePieceLength);
    adler = adler32_combine(adler, Pieces[i].Adler, static_cast<z_off_t>(length));
  }
  for (int shift = 24; shift >= 0; shift -= 8) *o++ = static_cast<uint8_t>(adler >> shift);
  return out;
}

// --- TPdfDeflateJob ---

TPdfDeflateJob::TPdfDeflateJob(std::unique_ptr<platform::TMemoryStream> Data, size_t Length,
                               TPdfDeflateRoutine Routine)
    : FData(std::move(Data)),
      FLength(Length),
      FRoutine(Routine),
      FTurns(Routine == PdfDeflate ? PdfDeflatePieceCount(Length) : 1) {
  if (FTurns > 1) FPieces.resize(FTurns);
}

TPdfDeflateJob::~TPdfDeflateJob() = default;

bool TPdfDeflateJob::RunNextTurn() {
  size_t turn;
  const uint8_t* data;
  {
    std::lock_guard lock(FLock);
    if (FCancelled || FTaken || FStarted == FTurns) return false;
    turn = FStarted++;
    data = FData->Bytes().data();
  }
  std::vector<uint8_t> result;
  TPdfDeflatePiece piece;
  std::exception_ptr error;
  try {
    if (FTurns == 1) {
      result = FRoutine(data, FLength);
      // The result waits for the file: only its own size is kept.
      result.shrink_to_fit();
    } else {
      piece = PdfDeflatePiece(data, FLength, turn);
    }
  } catch (...) {
    error = std::current_exception();
  }
  std::unique_ptr<platform::TMemoryStream> spent;
  {
    std::lock_guard lock(FLock);
    if (FTurns == 1)
      FResult = std::move(result);
    else if (!FCancelled)
      FPieces[turn] = std::move(piece);
    if (error && !FError) FError = std::move(error);
    ++FFinished;
    // The data goes with the last piece at work: all done, or cancelled meanwhile.
    if (FFinished == FStarted && (FFinished == FTurns || FCancelled)) spent = std::move(FData);
  }
  FDone.notify_all();
  return true;
}

void TPdfDeflateJob::RunQueued() { RunNextTurn(); }

std::vector<uint8_t> TPdfDeflateJob::Take() {
  {
    std::lock_guard lock(FLock);
    if (FCancelled || FTaken) throw EPdfInvalidOperation(std::string_view("A deflate job was cancelled or taken"));
  }
  // The pieces no worker has started run here.
  while (RunNextTurn()) {
  }
  std::unique_lock lock(FLock);
  FDone.wait(lock, [this] { return FFinished == FTurns || FCancelled || FTaken; });
  if (FCancelled || FTaken) throw EPdfInvalidOperation(std::string_view("A deflate job was cancelled or taken"));
  // A failure stays: every later take raises it again.
  if (FError) std::rethrow_exception(FError);
  FTaken = true;
  if (FTurns == 1) return std::move(FResult);
  std::vector<TPdfDeflatePiece> pieces = std::move(FPieces);
  lock.unlock();
  return PdfJoinDeflatePieces(pieces, FLength);
}

void TPdfDeflateJob::Cancel() {
  std::unique_ptr<platform::TMemoryStream> data;
  std::lock_guard lock(FLock);
  if (FCancelled || FTaken || FFinished == FTurns) return;
  FCancelled = true;
  FPieces.clear();
  if (FFinished == FStarted) data = std::move(FData);
}

// --- TPdfDeflater ---

std::shared_ptr<TPdfDeflater> TPdfDeflater::Shared() {
  // Never freed, so that a document freed late at exit still finds it.
  static std::mutex* lock = new std::mutex;
  static auto* shared = new std::weak_ptr<TPdfDeflater>;
  std::lock_guard guard(*lock);
  std::shared_ptr<TPdfDeflater> deflater = shared->lock();
  if (!deflater) {
    deflater = std::make_shared<TPdfDeflater>(kWorkers);
    *shared = deflater;
  }
  return deflater;
}

TPdfDeflater::TPdfDeflater(int Workers) : FWorkerCount(Workers) {}

TPdfDeflater::~TPdfDeflater() {
  {
    std::lock_guard lock(FLock);
    FStopping = true;
  }
  FWake.notify_all();
  for (std::thread& worker : FWorkers) worker.join();
}

std::shared_ptr<TPdfDeflateJob> TPdfDeflater::Start(std::unique_ptr<platform::TMemoryStream> Data, size_t Length,
                                                    TPdfDeflateRoutine Routine) {
  auto job = std::make_shared<TPdfDeflateJob>(std::move(Data), Length, Routine);
  {
    std::lock_guard lock(FLock);
    if (FWorkers.empty() && !FStopping) {
      try {
        for (int i = 0; i < FWorkerCount; ++i) FWorkers.emplace_back([this] { Work(); });
      } catch (const std::system_error&) {
        // No thread to be had: the job runs where it is taken.
      }
    }
    FQueue.insert(FQueue.end(), job->Turns(), job);
  }
  if (job->Turns() > 1)
    FWake.notify_all();
  else
    FWake.notify_one();
  return job;
}

bool TPdfDeflater::Waiting() {
  std::lock_guard lock(FLock);
  return !FQueue.empty();
}

void TPdfDeflater::Work() {
  for (;;) {
    std::shared_ptr<TPdfDeflateJob> job;
    {
      std::unique_lock lock(FLock);
      FWake.wait(lock, [this] { return FStopping || !FQueue.empty(); });
      if (FStopping) return;
      job = std::move(FQueue.front());
      FQueue.pop_front();
    }
    job->RunQueued();
  }
}

}  // namespace tarnel
