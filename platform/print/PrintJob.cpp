#include "platform/print/PrintJob.h"

#include <mutex>

#include "platform/print/CupsPrinters.h"

namespace platform::print {

namespace {

struct TSinkSlot {
  std::mutex Lock;
  TJobSink Sink;

  static TSinkSlot& Get() {
    static TSinkSlot slot;
    return slot;
  }
};

}  // namespace

std::string TPrintJob::Option(const std::string& Name) const {
  for (const auto& [name, value] : Options)
    if (name == Name) return value;
  return {};
}

void SetJobSink(TJobSink Sink) {
  TSinkSlot& slot = TSinkSlot::Get();
  std::lock_guard lock(slot.Lock);
  slot.Sink = std::move(Sink);
}

int32_t SubmitJob(const TPrintJob& Job) {
  TJobSink sink;
  {
    TSinkSlot& slot = TSinkSlot::Get();
    std::lock_guard lock(slot.Lock);
    sink = slot.Sink;
  }
  return sink ? sink(Job) : SendJobThroughCups(Job);
}

}  // namespace platform::print
