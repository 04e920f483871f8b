// "Trimmed" in the converter means: every character at or below the blank goes at
// both ends, as in the EPS header, the note files and the orientation lines.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "conversion/xWeb.h"
#include "conversion/xWebNotices.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using platform::String;

String U(const fs::path& p) { return platform::Utf8ToString(p.string()); }

TEST(EpsBoxTrim, ControlCharactersAroundTheBoxAreTrimmed) {
  tests::TempDir temp;
  struct Case {
    std::string header;
    bool degenerate;
  } cases[] = {
      {"%%BoundingBox: 0 0 0 0\x1A\n", true},        // DOS end-of-file mark after the box
      {"%%BoundingBox:\x0B 5 5 5 9\r\n", true},      // vertical tab before it
      {std::string("%%BoundingBox: 1 2 3 4\0\n", 24), false},
      {"%%BoundingBox: \x01(atend)\n", false},        // deferred box, after trimming
  };
  for (const Case& c : cases) {
    tests::WriteFileText(temp / "a.eps", "%!PS-Adobe-3.0 EPSF-3.0\n" + c.header);
    EXPECT_EQ(conversion::EpsBoxDegenerate(U(temp / "a.eps")), c.degenerate) << c.header;
  }
}

std::vector<std::pair<String, String>> gNotices;
void Sink(std::u16string_view text, std::u16string_view target) { gNotices.emplace_back(text, target); }

TEST(NoteFileTrim, MarkLineAndBlankLinesFollowTheWiderTrim) {
  tests::TempDir temp;
  const fs::path mid = temp / "mid.bmp";
  tests::WriteFileText(mid, "BM");
  // A byte-order mark, the mark line ending in a form feed, a line of control
  // characters only, and one real note.
  tests::WriteFileText(temp / "mid.info", "\xEF\xBB\xBFTry Image Magick\f\r\n\x0B\x0C\r\nthe note\r\n");
  gNotices.clear();
  const auto old = conversion::SetNoticeSink(Sink);
  conversion::ForwardNoteFile(U(mid), u"/src/deep.jpg");
  conversion::SetNoticeSink(old);
  ASSERT_EQ(gNotices.size(), 1u);
  EXPECT_EQ(gNotices[0], std::make_pair(String(u"the note"), String(u"/src/deep.jpg")));
  EXPECT_FALSE(fs::exists(mid));
  EXPECT_FALSE(fs::exists(temp / "mid.info"));
}

}  // namespace
