// Replays the fuzz corpora of the Outlook message reader and of its compressed-RTF
// decoder (scripts/generate/msg_fuzz_corpus.py, and inputs the fuzzers grew) through
// the fuzz targets' own entries.
#include <gtest/gtest.h>

#include "fuzz/MessageFuzzEntry.h"
#include "tests/support/TestSupport.h"
#include "vyk/htoffice/OfficeModule.h"

namespace tests::office {
namespace {

TEST(MessageFuzzCorpus, EveryFileKeepsTheInvariants) {
  vyk::RegisterOfficeConverters();
  EXPECT_GE(ReplayFuzzCorpus(DataDir() / "fuzz" / "msg", fuzz::MessageForFuzzing), 6);
  EXPECT_GE(ReplayFuzzCorpus(DataDir() / "fuzz" / "compressed-rtf", fuzz::CompressedRtfForFuzzing), 9);
}

// The seeds are what they say: the script's messages open with their fields.
TEST(MessageFuzzCorpus, TheSeedsAreMessages) {
  vyk::RegisterOfficeConverters();
  const std::string fields = ReadFileText(DataDir() / "fuzz" / "msg" / "fields");
  vyk::TOutlookMessage m;
  m.TextMode = true;
  m.LoadFromBytes(vyk::THtBytes(fields.begin(), fields.end()));
  EXPECT_EQ(m.Subject, u"Lunch <today>");
  EXPECT_EQ(m.SenderName, u"Ann Smith");
  ASSERT_EQ(m.Recipients.size(), 2u);
  EXPECT_EQ(m.Recipients[0].Email, u"bob@example.org");
  EXPECT_EQ(m.Body, u"<pre>Hi &amp; bye</pre>");
  const std::string attachments = ReadFileText(DataDir() / "fuzz" / "msg" / "attachments");
  vyk::TOutlookMessage a;
  a.TextMode = true;
  a.LoadFromBytes(vyk::THtBytes(attachments.begin(), attachments.end()));
  ASSERT_EQ(a.Attachments.size(), 5u);
  EXPECT_EQ(a.Attachments[4].Data, (vyk::THtBytes{'o', 'b', 'j', 'e', 'c', 't', ' ', 'w', 'o', 'r', 'd', 's'}));
  const platform::String page = a.GetHTML();
  EXPECT_NE(page.find(u"inside"), platform::String::npos);
  EXPECT_NE(page.find(u"attached"), platform::String::npos);
  EXPECT_EQ(page.find(u"unknown.zip"), platform::String::npos);
  // A broken invariant is reported.
  const std::string hello = ReadFileText(DataDir() / "fuzz" / "compressed-rtf" / "hello");
  EXPECT_EQ(fuzz::CompressedRtfForFuzzing(reinterpret_cast<const uint8_t*>(hello.data()), hello.size()), "");
}

}  // namespace
}  // namespace tests::office
