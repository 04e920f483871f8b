#include "tarnel/PdfDeflate.h"

#include <zlib.h>

#include <memory>
#include <string>
#include <system_error>

#include "platform/rtl/BinaryStream.h"
#include "tarnel/PdfErrors.h"

namespace tarnel {

namespace {

constexpr int kDeflateLevel = 7;
// One worker: each deflate at work holds some 250 KB of zlib state besides what the
// document holds, and a second worker made the peak of a document half a megabyte
// larger. The thread that writes the file deflates what the worker has not started.
constexpr int kWorkers = 1;

}  // namespace

std::vector<uint8_t> PdfDeflate(const uint8_t* Data, size_t Len) {
  uLongf size = compressBound(static_cast<uLong>(Len));
  // Not zeroed first: only the pages zlib writes are touched, for page content about a
  // quarter of the bound. The result is then copied out at its own size.
  auto bound = std::make_unique_for_overwrite<uint8_t[]>(size);
  const int result = compress2(bound.get(), &size, Data, static_cast<uLong>(Len), kDeflateLevel);
  if (result != Z_OK) throw EPdfInvalidOperation(std::string("Stream compression failed: ") + zError(result));
  return std::vector<uint8_t>(bound.get(), bound.get() + size);
}

// --- TPdfDeflateJob ---

TPdfDeflateJob::TPdfDeflateJob(std::unique_ptr<platform::TMemoryStream> Data, size_t Length,
                               TPdfDeflateRoutine Routine)
    : FData(std::move(Data)), FLength(Length), FRoutine(Routine) {}

TPdfDeflateJob::~TPdfDeflateJob() = default;

void TPdfDeflateJob::Run() {
  std::vector<uint8_t> result;
  std::exception_ptr error;
  try {
    result = FRoutine(FData->Bytes().data(), FLength);
    // The result waits for the file: only its own size is kept.
    result.shrink_to_fit();
  } catch (...) {
    error = std::current_exception();
  }
  std::unique_ptr<platform::TMemoryStream> data;
  {
    std::lock_guard lock(FLock);
    data = std::move(FData);
    FResult = std::move(result);
    FError = std::move(error);
    FState = TState::Done;
  }
  FDone.notify_all();
}

void TPdfDeflateJob::RunQueued() {
  {
    std::lock_guard lock(FLock);
    if (FState != TState::Queued) return;
    FState = TState::Running;
  }
  Run();
}

std::vector<uint8_t> TPdfDeflateJob::Take() {
  std::unique_lock lock(FLock);
  if (FState == TState::Queued) {
    FState = TState::Running;
    lock.unlock();
    Run();
    lock.lock();
  }
  FDone.wait(lock, [this] { return FState != TState::Running; });
  if (FState != TState::Done) throw EPdfInvalidOperation(std::string_view("A deflate job was cancelled or taken"));
  // A failure stays: every later take raises it again.
  if (FError) std::rethrow_exception(FError);
  FState = TState::Taken;
  return std::move(FResult);
}

void TPdfDeflateJob::Cancel() {
  std::unique_ptr<platform::TMemoryStream> data;
  std::lock_guard lock(FLock);
  if (FState != TState::Queued) return;
  FState = TState::Cancelled;
  data = std::move(FData);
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
    FQueue.push_back(job);
  }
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
