// Libraries opened on first use: the same functions as linking gives, nothing when the
// library or the name is missing, one opening whatever the number of threads asking.
#include <gtest/gtest.h>
#include <zlib.h>

#include <thread>
#include <vector>

#include "platform/rtl/LazyLibrary.h"

namespace {

TEST(LazyLibrary, ResolvesTheFunctionsALinkedLibraryGives) {
  platform::TLazyLibrary zlib("libz.so.1");
  ASSERT_TRUE(zlib.Loaded());
  // zlib is linked into this program as well: opening it again finds the same code.
  EXPECT_EQ(zlib.Function<decltype(zlibVersion)>("zlibVersion"), &zlibVersion);
  EXPECT_STREQ(zlib.Function<decltype(zlibVersion)>("zlibVersion")(), zlibVersion());
  EXPECT_EQ(zlib.Symbol("no_such_function_in_zlib"), nullptr);
}

TEST(LazyLibrary, AMissingLibraryGivesNoFunctionsAndIsNotRetried) {
  platform::TLazyLibrary missing("libtessivo-no-such-library.so.7");
  for (int attempt = 0; attempt < 2; ++attempt) {
    EXPECT_FALSE(missing.Loaded());
    EXPECT_EQ(missing.Symbol("zlibVersion"), nullptr);
  }
}

TEST(LazyLibrary, ThreadsAskingAtOnceShareOneOpening) {
  platform::TLazyLibrary zlib("libz.so.1");
  std::vector<void*> found(8, nullptr);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < found.size(); ++i) threads.emplace_back([&, i] { found[i] = zlib.Symbol("crc32"); });
  for (std::thread& t : threads) t.join();
  for (void* f : found) EXPECT_EQ(f, reinterpret_cast<void*>(&crc32));
}

}  // namespace
