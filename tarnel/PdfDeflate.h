// Stream data deflated (zlib format, level 7), inline or on a few worker threads, so
// that the thread making the document goes on while its finished streams shrink.
//
// Data longer than a piece is deflated piece by piece, each piece primed with the 32 KiB
// before it and ending on a byte boundary: the pieces of one large picture shrink on
// several workers at once, and the bytes are the same whoever deflates them.
//
// A job owns its data and its result, and nothing else: a stream or a document that
// goes before its job ran only cancels it. The workers may be shared by documents made
// on several threads; each document takes the results of its own jobs.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace platform {
class TMemoryStream;
}

namespace tarnel {

// The length of a piece, and how many pieces Len bytes make (one at most a piece long).
constexpr size_t kPdfDeflatePieceLength = size_t{256} << 10;
constexpr size_t PdfDeflatePieceCount(size_t Len) {
  return Len <= kPdfDeflatePieceLength ? 1 : (Len + kPdfDeflatePieceLength - 1) / kPdfDeflatePieceLength;
}

// The zlib data of Len bytes at the level streams are written with: zlib's compress2 for
// one piece, the pieces of PdfDeflatePiece joined for more. Raises EPdfInvalidOperation
// "Stream compression failed: ..." when zlib fails.
std::vector<uint8_t> PdfDeflate(const uint8_t* Data, size_t Len);

// Piece Index of data longer than a piece, as raw deflate data (no zlib header), and
// the Adler-32 sum of the piece's own bytes.
struct TPdfDeflatePiece {
  std::vector<uint8_t> Bytes;
  uint32_t Adler = 1;
};
TPdfDeflatePiece PdfDeflatePiece(const uint8_t* Data, size_t Len, size_t Index);
// The zlib data of Len bytes from all their pieces in order.
std::vector<uint8_t> PdfJoinDeflatePieces(const std::vector<TPdfDeflatePiece>& Pieces, size_t Len);

using TPdfDeflateRoutine = std::vector<uint8_t> (*)(const uint8_t* Data, size_t Len);

class TPdfDeflateJob {
 public:
  // Deflates the first Length bytes of Data with Routine; PdfDeflate's pieces are turns
  // of their own.
  TPdfDeflateJob(std::unique_ptr<platform::TMemoryStream> Data, size_t Length, TPdfDeflateRoutine Routine);
  ~TPdfDeflateJob();
  TPdfDeflateJob(const TPdfDeflateJob&) = delete;
  TPdfDeflateJob& operator=(const TPdfDeflateJob&) = delete;

  // The deflated bytes, taken once. A job no worker has started runs here; one running
  // is waited for. Raises what the routine raised (again at every call), and
  // EPdfInvalidOperation for a job cancelled or taken already.
  std::vector<uint8_t> Take();
  // A job not started yet lets its data go and never runs; pieces running finish on
  // the job's own data, which nothing else shares, and the rest never run.
  void Cancel();
  // How many turns the job takes: its pieces, or one for another routine.
  size_t Turns() const { return FTurns; }
  // A worker's turn: runs the next piece not started yet, unless the job was cancelled.
  void RunQueued();

 private:
  // Runs the next piece not started; false when none is left. Takes the lock itself.
  bool RunNextTurn();

  std::mutex FLock;
  std::condition_variable FDone;
  std::unique_ptr<platform::TMemoryStream> FData;
  const size_t FLength;
  const TPdfDeflateRoutine FRoutine;
  const size_t FTurns;
  size_t FStarted = 0;
  size_t FFinished = 0;
  bool FCancelled = false;
  bool FTaken = false;
  // By the routine, or by PdfDeflate's pieces.
  std::vector<uint8_t> FResult;
  std::vector<TPdfDeflatePiece> FPieces;
  std::exception_ptr FError;
};

class TPdfDeflater {
 public:
  // Fewer bytes are deflated inline: waking a sleeping worker costs the writing thread
  // about what deflating one kilobyte does, and a small part of deflating four.
  static constexpr size_t kMinWorkerLength = 4096;

  // The workers every document alive shares; they stop when the last one lets go.
  static std::shared_ptr<TPdfDeflater> Shared();

  explicit TPdfDeflater(int Workers);
  // Stops the workers; a job still queued runs where it is taken.
  ~TPdfDeflater();
  TPdfDeflater(const TPdfDeflater&) = delete;
  TPdfDeflater& operator=(const TPdfDeflater&) = delete;

  // Queues the job of deflating the first Length bytes of Data, one turn a piece. The
  // workers start with the first job.
  std::shared_ptr<TPdfDeflateJob> Start(std::unique_ptr<platform::TMemoryStream> Data, size_t Length,
                                        TPdfDeflateRoutine Routine = PdfDeflate);
  // Whether a job waits that no worker has taken yet.
  bool Waiting();

 private:
  void Work();

  const int FWorkerCount;
  std::mutex FLock;
  std::condition_variable FWake;
  // One entry a turn: a job of several pieces stands there once for each.
  std::deque<std::shared_ptr<TPdfDeflateJob>> FQueue;
  bool FStopping = false;
  std::vector<std::thread> FWorkers;
};

}  // namespace tarnel
