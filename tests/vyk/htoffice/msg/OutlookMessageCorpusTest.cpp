// Every message of the real-document corpus (../shared/corpus/msg): it converts, or
// fails as a damaged file; for each that converts, the subject and sender are those of
// the EML that msgconvert (Debian libemail-outlook-message-perl) makes of it, and the
// body holds that EML body's words in their order. The messages of our own writer are
// read back by msgconvert too.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sstream>

#include "platform/rtl/String.h"
#include "tests/support/TestSupport.h"
#include "tests/vyk/htoffice/msg/MessageBuilder.h"
#include "vyk/htmlpars/HtmlNode.h"
#include "vyk/htoffice/OfficeErrors.h"
#include "vyk/htoffice/OfficeModule.h"
#include "vyk/htoffice/msg/OutlookMessage.h"

namespace tests::office {
namespace {

namespace fs = std::filesystem;
using platform::String;

struct TEml {
  std::string Subject;
  std::string Sender;
  std::string Body;
};

// msgconvert's EML of the message, read by the fields script; false when it makes none.
bool EmlOf(const fs::path& Message, const TempDir& Dir, TEml& Eml) {
  const fs::path copy = Dir / "message.msg";
  fs::copy_file(Message, copy, fs::copy_options::overwrite_existing);
  fs::remove(Dir / "message.eml");
  CommandOutput("cd '" + Dir.Path().string() + "' && timeout 60 msgconvert message.msg >/dev/null 2>&1");
  if (!fs::exists(Dir / "message.eml")) return false;
  const std::string out = CommandOutput("python3 '" + (DataDir() / "office" / "msg" / "eml_fields.py").string() +
                                        "' '" + (Dir / "message.eml").string() + "'");
  const size_t sender = out.find("\nsender: "), body = out.find("\nbody:\n");
  if (!out.starts_with("subject: ") || sender == std::string::npos || body == std::string::npos) return false;
  Eml.Subject = out.substr(9, sender - 9);
  Eml.Sender = out.substr(sender + 9, body - sender - 9);
  Eml.Body = out.substr(body + 7);
  return true;
}

// Split at white space, no-break spaces among it.
std::vector<std::string> Words(std::string Text) {
  for (size_t at = 0; (at = Text.find("\xC2\xA0", at)) != std::string::npos;) Text.replace(at, 2, " ");
  std::istringstream in(Text);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// What a message of the corpus gives: it converts, with its known differences from
// msgconvert's EML and their reasons, or it is refused as damaged.
struct TExpected {
  const char* File;
  bool Damaged;
  // The least share of the EML body's words ours keeps.
  double Share;
  bool SubjectDiffers;
  bool SenderDiffers;
  const char* Reason;
};
constexpr TExpected kExpected[] = {
    {"hsmf_ASCII_CP1251_LCID1049.msg", false, 1.0, true, false,
     "its 8-bit subject is CP1251, which ours reads in the message's code page; msgconvert writes replacement "
     "characters for it"},
    {"hsmf_ASCII_UTF-8_CP1252_LCID1031_HTML.msg", false, 0.95, true, false,
     "an 8-bit subject with umlauts: ours reads them, msgconvert writes replacement characters"},
    {"hsmf_HTMLBodyBinary_CP1251.msg", false, 0.95, true, false,
     "an 8-bit subject with letters outside ASCII: msgconvert writes replacement characters for them"},
    {"hsmf_no_recipient_address.msg", false, 0.94, false, false,
     "the body comes from the RTF reader, whose links show their text; msgconvert's plain text adds each of the "
     "17 link addresses"},
};

const TExpected* ExpectedOf(const fs::path& File) {
  for (const TExpected& e : kExpected)
    if (File.filename() == e.File) return &e;
  return nullptr;
}

class TMessageCorpus : public ::testing::Test {
 protected:
  void SetUp() override { vyk::RegisterOfficeConverters(); }
};

TEST_F(TMessageCorpus, EveryMessageConvertsWithMsgconvertsFields) {
  const fs::path dir = CorpusDir() / "msg";
  if (!fs::is_directory(dir)) GTEST_SKIP() << "no corpus at " << dir;
  if (CommandOutput("command -v msgconvert").empty()) GTEST_SKIP() << "msgconvert is not installed (scripts/setup.sh)";
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.is_regular_file()) files.push_back(e.path());
  std::sort(files.begin(), files.end());
  const TempDir temp;
  size_t converted = 0, damaged = 0;
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.filename().string());
    const TExpected* expected = ExpectedOf(file);
    vyk::TOutlookMessage m;
    try {
      m.LoadFromFile(platform::Utf8ToString(file.string()));
      m.GetHTML();
    } catch (const vyk::EHtOfficeFileCorrupted& e) {
      ++damaged;
      std::printf("%-70s damaged: %s\n", file.filename().string().c_str(), e.what());
      EXPECT_TRUE(expected && expected->Damaged);
      continue;
    }
    ++converted;
    EXPECT_FALSE(expected && expected->Damaged);
    TEml eml;
    if (!EmlOf(file, temp, eml)) continue;
    if (!expected || !expected->SubjectDiffers) {
      EXPECT_EQ(platform::StringToUtf8(m.Subject), eml.Subject);
    }
    if (!expected || !expected->SenderDiffers) {
      EXPECT_EQ(platform::StringToUtf8(m.SenderName), eml.Sender);
    }
    const std::string bodyText = platform::StringToUtf8(vyk::THtmlNode::HTMLtoText(m.Body));
    // No body shows the markup of Word's settings that an RTF body wrapping HTML cuts over
    // several groups (hsmf_msgClassAppointment.msg printed it before its text).
    EXPECT_EQ(bodyText.find("UnhideWhenUsed"), std::string::npos);
    const std::vector<std::string> ours = Words(bodyText);
    const std::vector<std::string> theirs = Words(eml.Body);
    const size_t same = CommonWordCount(ours, theirs);
    const double share = theirs.empty() ? 1 : double(same) / double(theirs.size());
    std::printf("%-70s %5zu of %5zu EML body words (%.1f%%), ours %zu\n", file.filename().string().c_str(), same,
                theirs.size(), 100 * share, ours.size());
    EXPECT_GE(share, expected ? expected->Share : 0.95);
  }
  EXPECT_EQ(converted + damaged, files.size());
  EXPECT_GE(converted, 20u);
}

// Our writer's messages are messages: msgconvert reads back what we wrote.
TEST_F(TMessageCorpus, MsgconvertReadsOurWritersMessages) {
  if (CommandOutput("command -v msgconvert").empty()) GTEST_SKIP() << "msgconvert is not installed (scripts/setup.sh)";
  TMessageBuilder b;
  b.AddString(0, 0x0037, u"Written by the tests");
  b.AddString(0, 0x0C1A, u"Ann Smith");
  b.AddString(0, 0x1000, u"one two three four");
  const int32_t r = b.AddRecipient();
  b.AddString(r, 0x3001, u"Bob");
  b.AddString(r, 0x39FE, u"bob@example.org");
  const int32_t a = b.AddAttachment();
  b.AddString(a, 0x3707, u"page.html");
  b.AddBinary(a, 0x3701, {'<', 'p', '>', 'x'});
  const TempDir temp;
  const std::vector<uint8_t> file = b.Build();
  WriteFileText(temp / "ours.msg", std::string(file.begin(), file.end()));
  TEml eml;
  ASSERT_TRUE(EmlOf(temp / "ours.msg", temp, eml));
  EXPECT_EQ(eml.Subject, "Written by the tests");
  EXPECT_EQ(eml.Sender, "Ann Smith");
  EXPECT_EQ(Words(eml.Body), Words("one two three four"));
  EXPECT_NE(ReadFileText(temp / "message.eml").find("page.html"), std::string::npos);
}

}  // namespace
}  // namespace tests::office
