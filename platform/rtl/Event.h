// A manual-reset event: it stays set, waking every waiter, until it is reset.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace platform {

class TEvent {
 public:
  explicit TEvent(bool InitialState = false) : FSet(InitialState) {}
  TEvent(const TEvent&) = delete;
  TEvent& operator=(const TEvent&) = delete;

  void SetEvent() {
    {
      std::lock_guard lock(FLock);
      FSet = true;
    }
    FChanged.notify_all();
  }
  void ResetEvent() {
    std::lock_guard lock(FLock);
    FSet = false;
  }
  bool IsSet() {
    std::lock_guard lock(FLock);
    return FSet;
  }
  // Waits until the event is set or Milliseconds have passed (a negative time waits
  // without end); answers whether it was set.
  bool WaitFor(int64_t Milliseconds) {
    std::unique_lock lock(FLock);
    if (Milliseconds < 0) {
      FChanged.wait(lock, [this] { return FSet; });
      return true;
    }
    return FChanged.wait_for(lock, std::chrono::milliseconds(Milliseconds), [this] { return FSet; });
  }

 private:
  std::mutex FLock;
  std::condition_variable FChanged;
  bool FSet;
};

}  // namespace platform
