#include "vyk/htmlani/MainThreadQueue.h"

#include <utility>

namespace vyk {

THtMainThreadQueue& THtMainThreadQueue::Instance() {
  // Never destroyed: threads that outlive the statics (the animation thread stops in its
  // owner's destructor, at exit) still queue and cancel work.
  static THtMainThreadQueue* queue = new THtMainThreadQueue;
  return *queue;
}

void THtMainThreadQueue::AttachHost(std::function<void()> Wake) {
  std::lock_guard lock(FLock);
  FWake = std::move(Wake);
}

bool THtMainThreadQueue::HostAttached() const {
  std::lock_guard lock(FLock);
  return static_cast<bool>(FWake);
}

void THtMainThreadQueue::Enqueue(const void* Owner, TWork Work) {
  std::function<void()> wake;
  {
    std::lock_guard lock(FLock);
    FItems.push_back({Owner, std::move(Work)});
    wake = FWake;
  }
  if (wake) wake();
}

size_t THtMainThreadQueue::Drain() {
  std::deque<TItem> batch;
  {
    std::lock_guard lock(FLock);
    batch.swap(FItems);
  }
  for (TItem& item : batch)
    if (item.Work) item.Work();
  return batch.size();
}

void THtMainThreadQueue::Cancel(const void* Owner) {
  std::lock_guard lock(FLock);
  std::erase_if(FItems, [Owner](const TItem& I) { return I.Owner == Owner; });
}

size_t THtMainThreadQueue::Pending() const {
  std::lock_guard lock(FLock);
  return FItems.size();
}

}  // namespace vyk
