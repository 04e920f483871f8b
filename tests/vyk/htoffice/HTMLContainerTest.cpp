#include "vyk/htoffice/HTMLContainer.h"

#include <gtest/gtest.h>

#include "platform/rtl/BinaryStream.h"
#include "platform/rtl/StringStream.h"
#include "tests/support/TestSupport.h"
#include "vyk/htoffice/HtmlLimits.h"
#include "vyk/htoffice/OfficeErrors.h"

namespace tests::office {
namespace {

using platform::String;

String Read(std::string_view Bytes) {
  platform::TMemoryStream in(std::vector<uint8_t>(Bytes.begin(), Bytes.end()));
  vyk::THTMLContainer d;
  d.LoadFromStream(&in);
  return d.GetHTML();
}

TEST(HTMLContainer, TheMarkupGoesThroughUnchanged) {
  const std::string page = "<html><head><script>if (a < b) x();</script></head><body><p>Text &amp; more</p></body>";
  EXPECT_EQ(platform::StringToUtf8(Read(page)), page);
  EXPECT_EQ(vyk::THTMLContainer::ClassInfo.BytestoHTML({'<', 'p', '>'}, nullptr),
            u"<style>body {background: white}</style><p>");
  EXPECT_FALSE(vyk::THTMLContainer::ClassInfo.HasFixedLayout());
  EXPECT_TRUE(vyk::THTMLContainer::ClassInfo.IsTextBased());
  EXPECT_FALSE(vyk::THTMLContainer::ClassInfo.HasTextMode());
  // A string stream's text as it is.
  EXPECT_EQ(vyk::THTMLContainer::ClassInfo.StringtoHTML(u"<p>\u4E2D</p>", nullptr),
            u"<style>body {background: white}</style><p>\u4E2D</p>");
  vyk::THTMLContainer text;
  text.LoadFromString(u"<i>\U0001F600</i>");
  EXPECT_EQ(text.GetHTML(), u"<i>\U0001F600</i>");
}

// Marks choose the decoding and are dropped; unmarked bytes are read as the HTML parser
// reads a file.
TEST(HTMLContainer, DecodesAsTheParserDoes) {
  const struct {
    std::string Bytes;
    String Text;
  } kCases[] = {
      {"\xEF\xBB\xBF<p>\xC3\xA9</p>", u"<p>\u00E9</p>"},
      {"<p>\xC3\xA9</p>", u"<p>\u00E9</p>"},  // UTF-8 without its mark is UTF-8
      {"<p>\xE9t\xE9</p>", u"<p>\u00E9t\u00E9</p>"},  // not UTF-8: windows-1252
      {"<p>\x80</p>", u"<p>\u20AC</p>"},
      {"<meta charset=\"koi8-r\"><p>\xC1</p>", u"<meta charset=\"koi8-r\"><p>\u0430</p>"},
      {std::string("\xFF\xFE<\0p\0>\0", 8), u"<p>"},
      {std::string("\xFE\xFF\0<\0p\0>", 8), u"<p>"},
      {"", u""},
  };
  for (const auto& c : kCases) EXPECT_EQ(Read(c.Bytes), c.Text) << c.Bytes;
}

TEST(HTMLContainer, RefusesHtmlPastTheLimit) {
  vyk::MaxHtmlLength = 100;
  EXPECT_THROW(Read(std::string(101, 'a')), vyk::EHtOfficeTooLarge);
  EXPECT_EQ(Read(std::string(100, 'a')).size(), 100u);
  // Far too many bytes are refused before they are read.
  EXPECT_THROW(Read(std::string(400, 'a')), vyk::EHtOfficeTooLarge);
  vyk::MaxHtmlLength = vyk::kDefaultMaxHtmlLength;
}

}  // namespace
}  // namespace tests::office
