// The byte-level reference rules of the SAX reader, pinned on text events.
#include <gtest/gtest.h>

#include <string>

#include "platform/rtl/BinaryStream.h"
#include "platform/rtl/String.h"
#include "vyk/htutils/FastString.h"
#include "vyk/htxml/SAXParser.h"

namespace vyk {
namespace {

std::string FirstText(std::string_view xml) {
  platform::TMemoryStream stream(std::vector<uint8_t>(xml.begin(), xml.end()));
  THtSAXXMLParser sax(&stream, heUTF8);
  while (sax.Next())
    if (sax.EventType() == seText) return platform::StringToUtf8(sax.Text());
  return "<none>";
}

TEST(SAXReferences, ByteRules) {
  const std::pair<std::string, std::string> cases[] = {
      // A numeric reference may end at a space, which it takes along.
      {"<a>&#65 b</a>", "Ab"},
      // Only a lower-case x makes a hexadecimal reference; "&#X4a;" has no decimal
      // digits, and a number without digits stays as written.
      {"<a>&#x4a;&#X4a;|</a>", "J&#X4a;|"},
      {"<a>&#;|</a>", "&#;|"},
      {"<a>&#x;|</a>", "&#x;|"},
      {"<a>&# x;|</a>", "&# x;|"},
      {"<a>&#xg;&#-1;|</a>", "&#xg;&#-1;|"},
      {"<a>&#0;|&#x0;|</a>", std::string("\0|\0|", 4)},  // a written zero is a number
      // The short forms look at three bytes and take a fixed count.
      {"<a>&ampx|</a>", "&|"},
      {"<a>&quotX|</a>", "\"|"},
      // A name that the 25-byte scan does not see end is no reference.
      {"<a>&abcdefghijklmnopqrstuvwxyz;</a>", "&abcdefghijklmnopqrstuvwxyz;"},
      // A reference cut by the end of the data stays as written.
      {"<a>x&#6", "x&#6"},
  };
  for (const auto& [xml, text] : cases) EXPECT_EQ(FirstText(xml), text) << xml;
}

// A reference whose end lies past the read window's edge is read whole: the window
// is refilled before the reference is scanned, wherever the '&' falls.
TEST(SAXReferences, ReadWholeAcrossTheWindowEdge) {
  const std::pair<std::string, std::u16string> references[] = {
      {"&NotSquareSupersetEqual;", u"\u22E3"},
      {"&#x0001F600;", u"\U0001F600"},
      {"&eacute;", u"\u00E9"},
  };
  constexpr int32_t kWindow = THtSAXXMLParser::kWindowSize;
  for (const auto& [reference, decoded] : references) {
    for (int32_t before = 1; before <= 30; ++before) {
      // The '&' stands `before` bytes ahead of the window's end.
      const size_t filler = static_cast<size_t>(kWindow - before - 3);
      const std::string xml = "<a>" + std::string(filler, 'x') + reference + "</a>";
      const std::u16string expected = std::u16string(filler, u'x') + decoded;
      {
        platform::TMemoryStream stream(std::vector<uint8_t>(xml.begin(), xml.end()));
        THtSAXXMLParser sax(&stream, heUTF8);
        ASSERT_TRUE(sax.Next());
        ASSERT_TRUE(sax.Next());
        ASSERT_EQ(sax.EventType(), seText);
        EXPECT_TRUE(sax.Text() == expected) << reference << " at " << before << ": ends "
                                            << platform::StringToUtf8(sax.Text().substr(filler));
      }
      {
        platform::TMemoryStream stream(std::vector<uint8_t>(xml.begin(), xml.end()));
        THtSAXXMLParser sax(&stream, heUTF8);
        TFastString fs;
        sax.ExtractText(fs);
        EXPECT_TRUE(fs.AsString() == expected) << reference << " at " << before;
      }
    }
  }
}

std::string ExtractAll(std::string_view xml) {
  platform::TMemoryStream stream(std::vector<uint8_t>(xml.begin(), xml.end()));
  THtSAXXMLParser sax(&stream, heUTF8);
  TFastString fs;
  sax.ExtractText(fs);
  std::string out = platform::StringToUtf8(fs.AsString());
  for (char& c : out)
    if (c == '\r') c = '|';
  return out;
}

TEST(SAXExtractText, SkipsTheDocumentTypeAndKeepsUnknownReferences) {
  const std::pair<std::string, std::string> cases[] = {
      {"<!DOCTYPE r [<!ENTITY e \"v\">]><r>&e;</r>", "&e;"},
      {"<!DOCTYPE r [\n  <!ENTITY e \"a]>b\">\n  <!-- it's ] > -->\n  <?pi ']>' ?>\n]>\n<r>t</r>", "t"},
      {"<!DOCTYPE r SYSTEM \"r.dtd\"><p>x</p>", "|x|"},
      {"<!doctype html><p>x</p>", "|x|"},
      {"<r>&foo; &bar x &amp;</r>", "&foo; &bar x &"},
      // Cut by the end of the data: nothing of the declaration is text.
      {"<!DOCTYPE r [<!ENTITY e \"v\">", ""},
      {"<!DOCTYPE r [<!-- open", ""},
  };
  for (const auto& [xml, text] : cases) EXPECT_EQ(ExtractAll(xml), text) << xml;
}

}  // namespace
}  // namespace vyk
