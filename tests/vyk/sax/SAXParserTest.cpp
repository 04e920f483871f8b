#include "vyk/htxml/SAXParser.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "platform/rtl/BinaryStream.h"
#include "platform/rtl/String.h"
#include "tests/support/TestSupport.h"
#include "vyk/htmlpars/Attributes.h"
#include "vyk/htutils/FastString.h"
#include "vyk/htxml/XMLNode.h"

namespace vyk {
namespace {

using platform::StringToUtf8;

platform::TMemoryStream Bytes(std::string_view s) { return platform::TMemoryStream(std::vector<uint8_t>(s.begin(), s.end())); }

// One line per event: "start tag a=v ... @level", "text "..." @level", "end tag @level".
std::string Events(std::string_view xml, THtmlEncoding encoding = heDefault) {
  platform::TMemoryStream stream = Bytes(xml);
  THtSAXXMLParser sax(&stream, encoding);
  std::string out;
  while (sax.Next()) {
    switch (sax.EventType()) {
      case seTagStart: {
        out += "start " + StringToUtf8(sax.Tag());
        const THtAttributes* a = sax.Attributes();
        for (int32_t i = 0; i < a->Count(); ++i)
          out += " " + StringToUtf8(a->GetName(i)) + "=" + StringToUtf8(a->GetValue(i));
        break;
      }
      case seTagEnd: out += "end " + StringToUtf8(sax.Tag()); break;
      case seText: out += "text \"" + StringToUtf8(sax.Text()) + "\""; break;
    }
    out += " @" + std::to_string(sax.Level) + "\n";
  }
  return out;
}

struct EventCase {
  const char* Xml;
  const char* Expected;
};

TEST(SAXParser, Events) {
  const EventCase cases[] = {
      {"<a x=\"1\" y=2 z>t</a>", "start a x=1 y=2 @1\ntext \"t\" @1\nend a @0\n"},
      {"<b/>", "start b @1\nend b @0\n"},
      {"<b />", "start b @1\nend b @0\n"},
      {"<r><b x=\"1\"/>t</r>", "start r @1\nstart b x=1 @2\nend b @1\ntext \"t\" @1\nend r @0\n"},
      {"<!-- c --><a/>", "start !-- @1\nstart a @2\nend a @1\n"},
      {"<a>&#65;&amp;&foo;x&#x1F600;</a>", "start a @1\ntext \"A&&foo;x\xF0\x9F\x98\x80\" @1\nend a @0\n"},
      {"<a>&lt;&gt;&quot;&nbsp;&nbspX&eacute;&#169;&#x110000;|</a>",
       "start a @1\ntext \"<>\"\xC2\xA0\xC2\xA0X\xC3\xA9\xC2\xA9  |\" @1\nend a @0\n"},
      {"<a>x & y &unknown z</a>", "start a @1\ntext \"x & y &unknown z\" @1\nend a @0\n"},
      {"<a Id=\"v\" t=\"x &amp; &#x41; > 2\" u='p q'>", "start a id=v t=x & A > 2 u='p @1\n"},
      {"<w:p w:val=\"1\"></w:p>", "start w:p w:val=1 @1\nend w:p @0\n"},
      {"<a> </a>", "start a @1\ntext \" \" @1\nend a @0\n"},
      {"<a>1/2 ?</a>", "start a @1\ntext \"1/2 ?\" @1\nend a @0\n"},
      {"<a><b>abc", "start a @1\nstart b @2\ntext \"abc\" @2\n"},
      {"<a x=\"unclosed", "start a x=unclosed @1\n"},
      {"<?xml version=\"1.0\"?><r/>", "start ?xml version=1.0 @1\nend ?xml @0\nstart r @1\nend r @0\n"},
      // A document type is one start event without attributes; its internal subset
      // gives no attribute and no text.
      {"<!DOCTYPE r [<!ENTITY e \"v\">]><r>&e;</r>", "start !DOCTYPE @1\nstart r @2\ntext \"&e;\" @2\nend r @1\n"},
      {"<!DOCTYPE r [\n  <!ENTITY e \"a]>b\">\n  <!-- it's ] > -->\n  <?pi ']>' ?>\n]>\n<r/>",
       "start !DOCTYPE @1\ntext \"\n\" @1\nstart r @2\nend r @1\n"},
      {"<!doctype html PUBLIC \"-//x\" \"y.dtd\"><p/>", "start !doctype @1\nstart p @2\nend p @1\n"},
      {"<!DOCTYPE r [<!ENTITY e \"v\">", "start !DOCTYPE @1\n"},
      {"", ""},
  };
  for (const EventCase& c : cases) EXPECT_EQ(Events(c.Xml), c.Expected) << c.Xml;
}

TEST(SAXParser, TagNSAndAttributesIgnoreCase) {
  platform::TMemoryStream stream = Bytes("<w:pPr W:Val=\"x\"/><plain/>");
  THtSAXXMLParser sax(&stream, heDefault);
  ASSERT_TRUE(sax.Next());
  EXPECT_EQ(StringToUtf8(sax.Tag()), "w:pPr");
  EXPECT_EQ(StringToUtf8(sax.TagNS()), "pPr");
  EXPECT_EQ(StringToUtf8(sax.GetAttr(u"w:val")), "x");
  EXPECT_EQ(StringToUtf8(sax.GetAttr(u"W:VAL")), "x");
  EXPECT_EQ(StringToUtf8(sax.GetAttr(u"none")), "");
  ASSERT_TRUE(sax.Next());
  EXPECT_EQ(sax.EventType(), seTagEnd);
  EXPECT_EQ(StringToUtf8(sax.Tag()), "w:pPr");  // the end of <x/> keeps the start's name
  ASSERT_TRUE(sax.Next());
  EXPECT_EQ(StringToUtf8(sax.TagNS()), "plain");
}

// A start tag keeps its first kHtMaxAttributesPerElement attributes; the rest are
// read and dropped, and the events after it are unchanged.
TEST(SAXParser, AttributesPerElementAreLimited) {
  std::string xml = "<a";
  for (int i = 0; i < kHtMaxAttributesPerElement + 100; ++i) xml += " n" + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
  xml += "><b c=\"1\"/></a>";
  platform::TMemoryStream stream = Bytes(xml);
  THtSAXXMLParser sax(&stream, heDefault);
  ASSERT_TRUE(sax.Next());
  EXPECT_EQ(sax.Attributes()->Count(), kHtMaxAttributesPerElement);
  EXPECT_EQ(StringToUtf8(sax.GetAttr(u"n4095")), "4095");
  EXPECT_EQ(StringToUtf8(sax.GetAttr(u"n4096")), "");
  ASSERT_TRUE(sax.Next());
  EXPECT_EQ(StringToUtf8(sax.Tag()), "b");
  EXPECT_EQ(StringToUtf8(sax.GetAttr(u"c")), "1");
}

TEST(SAXParser, Encodings) {
  // Without a mark or declaration bytes are the ANSI code page.
  EXPECT_EQ(Events("<a>\xC3\xA9</a>"), "start a @1\ntext \"\xC3\x83\xC2\xA9\" @1\nend a @0\n");
  EXPECT_EQ(Events("<a>\xC3\xA9</a>", heUTF8), "start a @1\ntext \"\xC3\xA9\" @1\nend a @0\n");
  EXPECT_EQ(Events("\xEF\xBB\xBF<a>\xC3\xA9</a>"), "start a @1\ntext \"\xC3\xA9\" @1\nend a @0\n");
  // A declaration switches everything after it; it wins over a byte-order mark.
  EXPECT_EQ(Events("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"Windows-1251\"?><a t=\"\xE0\">\xE0</a>"),
            "start ?xml encoding=Windows-1251 version=1.0 @1\nend ?xml @0\n"
            "start a t=\xD0\xB0 @1\ntext \"\xD0\xB0\" @1\nend a @0\n");
  EXPECT_EQ(Events("<?xml encoding=\"utf-8\"?><a>\xC3\xA9</a>"),
            "start ?xml encoding=utf-8 @1\nend ?xml @0\nstart a @1\ntext \"\xC3\xA9\" @1\nend a @0\n");
  // Only the first declaration counts.
  EXPECT_EQ(Events("<?xml encoding=\"utf-8\"?><?xml encoding=\"windows-1251\"?><a>\xC3\xA9</a>"),
            "start ?xml encoding=utf-8 @1\nend ?xml @0\nstart ?xml encoding=windows-1251 @1\nend ?xml @0\n"
            "start a @1\ntext \"\xC3\xA9\" @1\nend a @0\n");
  // A UTF-16 declaration on bytes cannot hold and is left alone.
  EXPECT_EQ(Events("<?xml encoding=\"utf-16\"?><a>\xC3\xA9</a>", heUTF8),
            "start ?xml encoding=utf-16 @1\nend ?xml @0\nstart a @1\ntext \"\xC3\xA9\" @1\nend a @0\n");
}

TEST(SAXParser, RefusesUtf16) {
  platform::TMemoryStream marked = Bytes(std::string("\xFE\xFF\0<\0a\0>", 8));
  EXPECT_THROW({ THtSAXXMLParser sax(&marked, heDefault); }, EHtXML);
  platform::TMemoryStream plain = Bytes("<a/>");
  EXPECT_THROW({ THtSAXXMLParser sax(&plain, heUTF16); }, EHtXML);
  // FF FE is no mark here: read as bytes.
  EXPECT_EQ(Events("\xFF\xFE<a/>").substr(0, 5), "text ");
}

TEST(SAXParser, SkipLevelAndPosition) {
  platform::TMemoryStream stream = Bytes("<r><a><b>x</b><c/></a><d>y</d></r>");
  THtSAXXMLParser sax(&stream, heDefault);
  EXPECT_EQ(sax.Position(), 0);
  ASSERT_TRUE(sax.Next());
  EXPECT_EQ(sax.Position(), 3);
  ASSERT_TRUE(sax.Next());
  EXPECT_EQ(StringToUtf8(sax.Tag()), "a");
  sax.SkipLevel();
  EXPECT_EQ(sax.EventType(), seTagEnd);
  EXPECT_EQ(StringToUtf8(sax.Tag()), "a");
  EXPECT_EQ(sax.Level, 1);
  EXPECT_EQ(sax.Position(), 22);
  ASSERT_TRUE(sax.Next());
  EXPECT_EQ(StringToUtf8(sax.Tag()), "d");
}

TEST(SAXParser, StreamPositionAtCreationAndFile) {
  tests::TempDir dir;
  tests::WriteFileText(dir / "a.xml", "<r><a k=\"v\">t</a></r>");
  auto sax = THtSAXXMLParser::CreateFromFile(platform::Utf8ToString((dir / "a.xml").string()), heDefault);
  std::string tags;
  while (sax->Next())
    if (sax->EventType() == seTagStart) tags += StringToUtf8(sax->Tag()) + StringToUtf8(sax->GetAttr(u"k")) + ";";
  EXPECT_EQ(tags, "r;av;");
  EXPECT_THROW(THtSAXXMLParser::CreateFromFile(platform::Utf8ToString((dir / "none.xml").string()), heDefault),
               platform::Exception);

  // Reading starts where the stream stands.
  platform::TMemoryStream stream = Bytes("skip<a/>");
  stream.Seek(4, platform::SeekOrigin::Beginning);
  THtSAXXMLParser at(&stream, heDefault);
  ASSERT_TRUE(at.Next());
  EXPECT_EQ(StringToUtf8(at.Tag()), "a");
}

std::string Extract(std::string_view xml, const char16_t* prefix = u"", THtmlEncoding encoding = heDefault) {
  platform::TMemoryStream stream = Bytes(xml);
  THtSAXXMLParser sax(&stream, encoding);
  TFastString fs;
  fs.Add(prefix);
  sax.ExtractText(fs);
  std::string out = StringToUtf8(fs.AsString());
  for (char& c : out)
    if (c == '\r') c = '|';
  return out;
}

TEST(SAXParser, ExtractText) {
  const EventCase cases[] = {
      {"<p>a</p><p>b</p>", "|a|b|"},
      {"<html><head><title>T</title> </head><body><div>x  y</div></body></html>", "|x  y|"},
      {"<r><td>1</td><td>2</td><li/><lix>3</lix></r>", "|1|2|3|"},
      {"<a>x &amp; y&#x41;</a>", "x & yA"},
      {"<a>  \n  b</a><a>\n\n</a><a>c</a>", "b c"},
      {"<a t=\"1 > <p>\">v</a>", "v"},
      {"<?xml version=\"1.0\" encoding=\"windows-1251\"?><p>\xE0</p>", "|\xD0\xB0|"},
      {"<p>a", "|a"},
  };
  for (const EventCase& c : cases) EXPECT_EQ(Extract(c.Xml), c.Expected) << c.Xml;
  // Whitespace-only runs stand as one space, in the head too; other head text is left out.
  EXPECT_EQ(Extract("<head><title>T</title> </head><a>  \n  b</a>", u"z"), "z b");
  EXPECT_EQ(Extract("<a> </a>", u"z "), "z ");
}

TEST(SAXParser, ExtractTextKeepsLevelAndStopsOnRequest) {
  platform::TMemoryStream stream = Bytes("<r><p>a</p><p>b</p><x/>");
  THtSAXXMLParser sax(&stream, heDefault);
  TFastString fs;
  int calls = 0;
  sax.ExtractText(fs, [&](TObject* sender, TFastString& text) {
    EXPECT_EQ(sender, &sax);
    EXPECT_EQ(&text, &fs);
    return ++calls < 1;
  });
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(StringToUtf8(fs.AsString()), "\ra");
  EXPECT_EQ(sax.Level, 2);
  EXPECT_EQ(sax.EventType(), seText);
  sax.ExtractText(fs);
  EXPECT_EQ(StringToUtf8(fs.AsString()), "\ra\rb\r");
  EXPECT_EQ(sax.Level, 1);
  EXPECT_EQ(sax.EventType(), seTagEnd);
  EXPECT_FALSE(sax.Next());
}

// Runs of multi-byte characters and references that the window's end cuts in two.
TEST(SAXParser, WindowEdges) {
  const int32_t window = THtSAXXMLParser::kWindowSize;
  std::string euros;
  for (int i = 0; i < 100000; ++i) euros += "\xE2\x82\xAC";  // 3 bytes each: some cut falls inside one
  const std::string doc = "<a v=\"" + euros + "\">" + euros + "</a><b>" + euros + "</b>";
  std::string expected = "start a v=" + euros + " @1\ntext \"" + euros + "\" @1\nend a @0\n";
  expected += "start b @1\ntext \"" + euros + "\" @1\nend b @0\n";
  EXPECT_TRUE(Events(doc, heUTF8) == expected);
  EXPECT_TRUE(Extract(doc, u"", heUTF8) == euros + euros);

  // A two-byte sequence split exactly at the first window's end.
  const std::string cut = "<a>" + std::string(static_cast<size_t>(window - 4), 'x') + "\xC3\xA9</a>";
  ASSERT_EQ(static_cast<uint8_t>(cut[static_cast<size_t>(window - 1)]), 0xC3);
  EXPECT_TRUE(Events(cut, heUTF8) == "start a @1\ntext \"" + cut.substr(3, static_cast<size_t>(window - 4)) +
                                         "\xC3\xA9\" @1\nend a @0\n");

  // References whose scan would cross the window's end.
  for (int32_t back = 1; back <= 30; ++back) {
    const std::string pad(static_cast<size_t>(window - 3 - back), 'x');
    const std::string refs = "<a>" + pad + "&amp;&eacute;&#x41;&#66;</a>";
    EXPECT_TRUE(Events(refs, heUTF8) == "start a @1\ntext \"" + pad + "&\xC3\xA9" "AB\" @1\nend a @0\n") << back;
  }
}

long PeakRssKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

// A 50 MB document streams through in bounded memory.
TEST(SAXParser, StreamsALargeFile) {
  tests::TempDir dir;
  const auto file = dir / "big.xml";
  const std::string row = "<row r=\"12\"><c t=\"s\">text &amp; more \xC3\xA9</c></row>\n";
  std::string chunk;
  while (chunk.size() < (1u << 20)) chunk += row;
  const size_t rowsPerChunk = chunk.size() / row.size();
  const int chunks = 50;
  {
    std::ofstream out(file, std::ios::binary);
    out << "<sheet>";
    for (int i = 0; i < chunks; ++i) out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    out << "</sheet>";
  }
  chunk = std::string();
  const auto size = static_cast<int64_t>(std::filesystem::file_size(file));
  ASSERT_GT(size, 50 << 20);

  const long before = PeakRssKiB();
  ASSERT_GT(before, 0);
  auto sax = THtSAXXMLParser::CreateFromFile(platform::Utf8ToString(file.string()), heUTF8);
  size_t rows = 0, texts = 0;
  bool allTextsRight = true;
  while (sax->Next()) {
    if (sax->EventType() == seTagStart && sax->Tag() == u"row") ++rows;
    if (sax->EventType() == seText && sax->Level == 3) {
      ++texts;
      allTextsRight = allTextsRight && sax->Text() == u"text & more \u00e9";
    }
  }
  const long growth = PeakRssKiB() - before;
  EXPECT_EQ(rows, rowsPerChunk * chunks);
  EXPECT_EQ(texts, rows);
  EXPECT_TRUE(allTextsRight);
  EXPECT_EQ(sax->Level, 0);
  EXPECT_EQ(sax->Position(), size);
  // The file is 50 MB; the reader holds a 256 KiB window and one event. AddressSanitizer
  // keeps freed blocks in quarantine (up to 256 MB), so RSS says nothing there.
#if defined(__SANITIZE_ADDRESS__)
  (void)growth;
#else
  EXPECT_LT(growth, 8 * 1024) << "peak RSS grew by " << growth << " KiB";
#endif
  sax.reset();
  std::filesystem::remove(file);
}

}  // namespace
}  // namespace vyk
