#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "conversion/xWebNotices.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using conversion::DeferNotice;
using conversion::FlushDeferredNotices;
using platform::String;

using Delivered = std::vector<std::pair<String, String>>;  // (text, target)

std::mutex RecordLock;
Delivered Record;

void RecordingSink(std::u16string_view text, std::u16string_view target) {
  std::lock_guard lock(RecordLock);
  Record.emplace_back(String(text), String(target));
}

String Name(const fs::path& file) { return platform::Utf8ToString(file.string()); }

void WriteSized(const fs::path& file, size_t size) { tests::WriteFileText(file, std::string(size, 'r')); }

// A complete zip archive of the given size: filler, then an end record whose
// comment reaches the end.
void WriteZip(const fs::path& file, size_t size, bool complete = true) {
  std::string bytes(size - 22, '\0');
  bytes += std::string("PK\x05\x06", 4) + std::string(16, '\0');
  bytes += complete ? std::string(2, '\0') : std::string("\x01\x00", 2);
  tests::WriteFileText(file, bytes);
}

class Notices : public ::testing::Test {
 protected:
  void SetUp() override {
    unsetenv("ZV_NO_DEFERREDNOAPPINFO");
    FlushDeferredNotices();  // nothing left over from elsewhere reaches the record
    FPrevious = conversion::SetNoticeSink(RecordingSink);
    Record.clear();
  }
  void TearDown() override {
    unsetenv("ZV_NO_DEFERREDNOAPPINFO");
    FlushDeferredNotices();
    conversion::SetNoticeSink(FPrevious);
  }
  Delivered Flush() {
    FlushDeferredNotices();
    Delivered out;
    std::swap(out, Record);
    return out;
  }

  tests::TempDir FDir;
  conversion::TNoticeSink FPrevious = nullptr;
};

TEST_F(Notices, SameNoticeForOneTargetQueuedOnce) {
  const String upper = Name(FDir / "Out.PNG");
  const String lower = Name(FDir / "out.png");
  DeferNotice(u"failed", upper);
  DeferNotice(u"failed", lower);
  DeferNotice(u"other", lower);
  DeferNotice(u"FAILED", upper);
  DeferNotice(u"lost", u"");
  EXPECT_TRUE(Record.empty());
  EXPECT_EQ(Flush(), (Delivered{{u"failed", upper}, {u"other", lower}, {u"FAILED", upper}}));
  EXPECT_TRUE(Flush().empty());
}

struct ProducedCase {
  const char* label;
  const char* target;
  void (*make)(const fs::path& dir);
  bool delivered;
};

const ProducedCase kProducedCases[] = {
    {"missing target", "a.pdf", [](const fs::path&) {}, true},
    {"101 bytes", "a.pdf", [](const fs::path& d) { WriteSized(d / "a.pdf", 101); }, false},
    {"100 bytes", "a.pdf", [](const fs::path& d) { WriteSized(d / "a.pdf", 100); }, true},
    {"docx beside doc", "x.docx", [](const fs::path& d) { WriteSized(d / "x.doc", 101); }, false},
    {"doc beside docx", "x.doc", [](const fs::path& d) { WriteSized(d / "x.docx", 500); }, false},
    {"xlsx beside xls", "x.xlsx", [](const fs::path& d) { WriteSized(d / "x.xls", 101); }, false},
    {"xls beside xlsx", "x.xls", [](const fs::path& d) { WriteSized(d / "x.xlsx", 101); }, false},
    {"html beside htm", "x.html", [](const fs::path& d) { WriteSized(d / "x.htm", 101); }, false},
    {"htm beside html", "x.htm", [](const fs::path& d) { WriteSized(d / "x.html", 101); }, false},
    {"upper-case extension", "X.DOCX", [](const fs::path& d) { WriteSized(d / "X.doc", 101); }, false},
    {"small sibling", "x.docx", [](const fs::path& d) { WriteSized(d / "x.doc", 100); }, true},
    {"unrelated sibling", "x.pdf", [](const fs::path& d) { WriteSized(d / "x.doc", 900); }, true},
    {"complete zip", "x.png", [](const fs::path& d) { WriteZip(d / "x.zip", 101); }, false},
    {"zip without end record", "x.png", [](const fs::path& d) { WriteZip(d / "x.zip", 500, false); }, true},
    {"complete zip of 100 bytes", "x.png", [](const fs::path& d) { WriteZip(d / "x.zip", 100); }, true},
    {"zip for a name without extension", "x", [](const fs::path& d) { WriteZip(d / "x.zip", 300); }, false},
};

TEST_F(Notices, FlushDropsNoticesOfProducedResults) {
  for (const ProducedCase& c : kProducedCases) {
    tests::TempDir dir;
    c.make(dir.Path());
    DeferNotice(u"notice", Name(dir / c.target));
    EXPECT_EQ(Flush().size(), c.delivered ? 1u : 0u) << c.label;
  }
}

TEST_F(Notices, SwitchDeliversAtOnce) {
  const String target = Name(FDir / "late.pdf");
  setenv("ZV_NO_DEFERREDNOAPPINFO", "1", 1);
  DeferNotice(u"now", target);
  DeferNotice(u"now", target);
  EXPECT_EQ(Record, (Delivered{{u"now", target}, {u"now", target}}));
  WriteSized(FDir / "late.pdf", 1000);  // produced after all: too late to matter
  EXPECT_EQ(Flush().size(), 2u);
  EXPECT_TRUE(Flush().empty());

  // Only exactly "1" counts.
  setenv("ZV_NO_DEFERREDNOAPPINFO", "11", 1);
  DeferNotice(u"queued", Name(FDir / "missing.pdf"));
  EXPECT_TRUE(Record.empty());
  EXPECT_EQ(Flush().size(), 1u);
}

TEST_F(Notices, ShutDownHandsOutTheQueue) {
  const String target = Name(FDir / "never.pdf");
  DeferNotice(u"at exit", target);
  conversion::FinalizeWebNotices();
  EXPECT_EQ(Record, (Delivered{{u"at exit", target}}));
  Record.clear();
  EXPECT_TRUE(Flush().empty());  // the queue went with it
}

// Delivery runs outside the queue's lock, so a sink may queue a notice itself;
// it waits for the next flush.
TEST_F(Notices, SinkMayQueueWhileFlushing) {
  static String target;
  target = Name(FDir / "again.pdf");
  conversion::SetNoticeSink([](std::u16string_view text, std::u16string_view t) {
    RecordingSink(text, t);
    if (text == u"first") DeferNotice(u"second", target);
  });
  DeferNotice(u"first", target);
  EXPECT_EQ(Flush(), (Delivered{{u"first", target}}));
  EXPECT_EQ(Flush(), (Delivered{{u"second", target}}));
}

TEST_F(Notices, ConcurrentQueueingKeepsOneOfEach) {
  const String target = Name(FDir / "shared.pdf");
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 200; ++i) DeferNotice(platform::AsciiToString("notice " + std::to_string(i % 50)), target);
    });
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(Flush().size(), 50u);
}

}  // namespace
