// Work that other threads hand to the main thread. A host with an event loop attaches a
// wake-up and drains the queue from its loop; without one the work waits until someone
// drains (a headless caller, a test), and never runs on the thread that queued it.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

namespace vyk {

class THtMainThreadQueue {
 public:
  using TWork = std::function<void()>;

  // The process-wide queue.
  static THtMainThreadQueue& Instance();

  // The host drains from now on; Wake is called (on the queueing thread, without the
  // queue's lock) after each Enqueue so the host can schedule a drain. An empty Wake
  // detaches the host.
  void AttachHost(std::function<void()> Wake);
  bool HostAttached() const;
  // Queues Work under Owner; it waits for the next Drain.
  void Enqueue(const void* Owner, TWork Work);
  // Runs the queued work in order on the calling thread; the answer is how many ran.
  // Work posted while draining waits for the next drain.
  size_t Drain();
  // Drops queued work of Owner (an owner about to go away).
  void Cancel(const void* Owner);
  size_t Pending() const;

 private:
  struct TItem {
    const void* Owner;
    TWork Work;
  };
  // A leaf lock: never held while work runs or while the host is woken.
  mutable std::mutex FLock;
  std::deque<TItem> FItems;
  std::function<void()> FWake;
};

}  // namespace vyk
