// Fixture paragraphs (English, German with hyphenation, Thai, Chinese, mixed scripts)
// broken at three widths, text measured 8 px a UTF-16 unit, against a checked-in dump.
// Set VYK_UPDATE_DUMPS=1 to write the dump afresh after a deliberate change.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/rtl/BinaryStream.h"
#include "tests/support/TestSupport.h"
#include "tests/vyk/htmldraw/text/LineBreakerFixture.h"
#include "vyk/htcanvas/Hyphenation.h"

namespace vyk::tests {
namespace {

TEST(LineBreakDump, FixtureParagraphsAtThreeWidths) {
  const std::filesystem::path dir = ::tests::DataDir() / "htmldraw";
  const std::string dictionary = ::tests::ReadFileText(dir / "hyphen-de.txt");
  platform::TMemoryStream stream({dictionary.begin(), dictionary.end()});
  THtLanguage::GetLanguage(u"de")->LoadHyphenationfromStream(stream);
  const String html = platform::Utf8ToString(::tests::ReadFileText(dir / "line-breaks.html"));
  std::string dump;
  for (const char16_t* id : {u"english", u"german", u"thai", u"thai-anywhere", u"chinese", u"mixed"})
    for (const float width : {120.f, 240.f, 480.f}) {
      // A fresh document each time: breaking splits blocks.
      TBreakDocument d(html);
      d.Break(width, id);
      dump += ElementU8(id) + " @" + std::to_string(int(width)) + "\n" + d.Lines(id) + "\n";
    }
  const std::filesystem::path expected = dir / "line-breaks.dump";
  if (const char* update = std::getenv("VYK_UPDATE_DUMPS"); update && *update == '1')
    ::tests::WriteFileText(expected, dump);
  EXPECT_EQ(dump, ::tests::ReadFileText(expected));
}

}  // namespace
}  // namespace vyk::tests
