// The byte-level reference rules of the SAX reader, pinned on text events.
#include <gtest/gtest.h>

#include <string>

#include "platform/rtl/BinaryStream.h"
#include "platform/rtl/String.h"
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
      // Only a lower-case x makes a hexadecimal reference; "&#X4a;" has no decimal digits.
      {"<a>&#x4a;&#X4a;|</a>", std::string("J\0|", 3)},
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

}  // namespace
}  // namespace vyk
