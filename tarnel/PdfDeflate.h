// Stream data deflated (zlib format, level 7), inline or on a few worker threads, so
// that the thread making the document goes on while its finished streams shrink.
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

// zlib's compress2 at the level streams are written with. Raises EPdfInvalidOperation
// "Stream compression failed: ..." when zlib fails.
std::vector<uint8_t> PdfDeflate(const uint8_t* Data, size_t Len);

using TPdfDeflateRoutine = std::vector<uint8_t> (*)(const uint8_t* Data, size_t Len);

class TPdfDeflateJob {
 public:
  // Deflates the first Length bytes of Data with Routine.
  TPdfDeflateJob(std::unique_ptr<platform::TMemoryStream> Data, size_t Length, TPdfDeflateRoutine Routine);
  ~TPdfDeflateJob();
  TPdfDeflateJob(const TPdfDeflateJob&) = delete;
  TPdfDeflateJob& operator=(const TPdfDeflateJob&) = delete;

  // The deflated bytes, taken once. A job no worker has started runs here; one running
  // is waited for. Raises what the routine raised (again at every call), and
  // EPdfInvalidOperation for a job cancelled or taken already.
  std::vector<uint8_t> Take();
  // A job not started yet lets its data go and never runs; one running finishes on
  // its own data, which nothing else shares.
  void Cancel();
  // A worker's turn: runs the job unless it started already or was cancelled.
  void RunQueued();

 private:
  enum class TState : uint8_t { Queued, Running, Done, Cancelled, Taken };
  // Runs the routine outside the lock; the caller has set Running.
  void Run();

  std::mutex FLock;
  std::condition_variable FDone;
  TState FState = TState::Queued;
  std::unique_ptr<platform::TMemoryStream> FData;
  size_t FLength;
  TPdfDeflateRoutine FRoutine;
  std::vector<uint8_t> FResult;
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

  // Queues the job of deflating the first Length bytes of Data. The workers start with
  // the first job.
  std::shared_ptr<TPdfDeflateJob> Start(std::unique_ptr<platform::TMemoryStream> Data, size_t Length,
                                        TPdfDeflateRoutine Routine = PdfDeflate);
  // Whether a job waits that no worker has taken yet.
  bool Waiting();

 private:
  void Work();

  const int FWorkerCount;
  std::mutex FLock;
  std::condition_variable FWake;
  std::deque<std::shared_ptr<TPdfDeflateJob>> FQueue;
  bool FStopping = false;
  std::vector<std::thread> FWorkers;
};

}  // namespace tarnel
