#include "conversion/xWebNotices.h"

#include <atomic>
#include <mutex>

#include "base/xFileUtil.h"
#include "conversion/ZipDelivery.h"
#include "platform/rtl/Switches.h"

namespace conversion {

namespace {

// A result smaller than this is an error stub or an empty shell, not a result.
constexpr int64_t kProducedMinSize = 101;

std::mutex QueueLock;
TDeferredWebInfoArray Queue;  // guarded by QueueLock
std::atomic<TNoticeSink> NoticeSink{nullptr};

bool HoldsResult(std::u16string_view fileName) { return base::FileSizeByName(fileName) >= kProducedMinSize; }

// The name with its extension replaced (or added when it has none).
String ChangeFileExt(std::u16string_view fileName, std::u16string_view extension) {
  size_t cut = fileName.size();
  for (size_t i = fileName.size(); i > 0; --i) {
    char16_t c = fileName[i - 1];
    if (c == u'/' || c == u'\\') break;
    if (c == u'.') {
      cut = i - 1;
      break;
    }
  }
  return String(fileName.substr(0, cut)) + String(extension);
}

}  // namespace

void WriteInfoNote(std::u16string_view, std::u16string_view) {}

void DeliverAppInfo(std::u16string_view Text, std::u16string_view Target) {
  if (TNoticeSink sink = NoticeSink.load()) sink(Text, Target);
}

TNoticeSink SetNoticeSink(TNoticeSink Sink) { return NoticeSink.exchange(Sink); }

void DeferNotice(std::u16string_view Text, std::u16string_view Target) {
  if (Target.empty()) return;
  if (platform::SwitchIsSet("DEFERREDNOAPPINFO")) {
    DeliverAppInfo(Text, Target);
    return;
  }
  std::lock_guard lock(QueueLock);
  for (const TDeferredWebInfo& info : Queue)
    if (info.Msg == Text && platform::SameText(info.Dest, Target)) return;
  Queue.push_back({String(Target), String(Text)});
}

void FlushDeferredNotices() {
  TDeferredWebInfoArray taken;
  {
    std::lock_guard lock(QueueLock);
    taken.swap(Queue);
  }
  // Delivery and the file checks run outside the lock: a sink may queue again.
  for (const TDeferredWebInfo& info : taken)
    if (NoticeStillWanted(info.Dest)) DeliverAppInfo(info.Msg, info.Dest);
}

bool NoticeStillWanted(std::u16string_view Target) { return !ResultProduced(Target); }

bool ResultProduced(std::u16string_view Target) { return HoldsResult(Target) || ResultUnderSiblingName(Target); }

bool ResultUnderSiblingName(std::u16string_view Target) {
  const String zip = ChangeFileExt(Target, u".zip");
  if (HoldsResult(zip) && ZipHasEndRecord(zip)) return true;

  struct Sibling {
    std::u16string_view ext, sibling;
  };
  static constexpr Sibling kSiblings[] = {
      {u"docx", u".doc"}, {u"doc", u".docx"}, {u"xlsx", u".xls"},
      {u"xls", u".xlsx"}, {u"html", u".htm"}, {u"htm", u".html"},
  };
  const String ext = base::FileExtLower(Target);
  for (const Sibling& s : kSiblings)
    if (ext == s.ext) return HoldsResult(ChangeFileExt(Target, s.sibling));
  return false;
}

void FinalizeWebNotices() {
  FlushDeferredNotices();
  std::lock_guard lock(QueueLock);
  Queue.clear();
}

}  // namespace conversion
