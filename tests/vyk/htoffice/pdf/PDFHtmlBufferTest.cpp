// The page markup kept in UTF-8: the bytes are those of the joined UTF-16 text, the
// count is its UTF-16 length (what the HTML limits hold), and an embedded picture's
// element is kept 8-bit with the same size counted.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "tests/vyk/htoffice/pdf/PDFPageRun.h"
#include "vyk/htoffice/pdf/PDFHtmlBuffer.h"
#include "vyk/htoffice/pdf/PDFOutput.h"
#include "vyk/htutils/Digests.h"

namespace tests::pdf {
namespace {

using namespace vyk;

std::string BytesOf(TPDFHtmlBuffer& Buffer) {
  std::string out;
  Buffer.TakeChunks([&](const char* Bytes, int32_t Count) { out.append(Bytes, static_cast<size_t>(Count)); });
  return out;
}

TEST(PDFHtmlBuffer, GivesTheUtf8OfTheJoinedTextAndItsUtf16Length) {
  const std::u16string wide(30000, u'\u00E9');
  std::u16string pairs;
  for (int i = 0; i < 20000; ++i) pairs += u"\U0001F600";
  const std::vector<std::vector<std::u16string>> cases = {
      {u"plain", u"", u" ascii"},
      {u"a\xD83D", u"\xDE00z"},          // a pair cut between two pieces
      {u"a\xD83D", u"b"},                // a high surrogate followed by no low one
      {u"\xDE00", u"x\xD83D"},           // a lone low one, a high one at the end
      {u"x\xD83D", u"\xD83D", u"\xDE00"},  // two highs, the second paired
      {wide, u"\xD83D", u"\xDE00", pairs},
      {pairs.substr(1), pairs.substr(0, 7)},
  };
  for (const auto& pieces : cases) {
    TPDFHtmlBuffer buffer(1024);
    std::u16string joined;
    for (const std::u16string& piece : pieces) {
      buffer.Add(piece);
      joined += piece;
    }
    EXPECT_EQ(buffer.TotalLength(), static_cast<int64_t>(joined.size()));
    EXPECT_EQ(BytesOf(buffer), platform::StringToUtf8(joined)) << platform::StringToUtf8(pieces.front()).substr(0, 20);
    EXPECT_EQ(buffer.TotalLength(), 0);
  }
}

TEST(PDFHtmlBuffer, NumbersAsciiAndGrabbedTextCountAsTheirUnits) {
  TPDFHtmlBuffer buffer(64), other(64);
  TFastString utf16(64);
  utf16.Add(u"<t>\u00E9\xD83D").Add(u"\xDE00</t>");
  other.Add(u"[\u4E2D]");
  buffer.AddAscii("M0 0h10").AddChar(u' ').Add(int32_t{-42}).AddChar(u' ').Add(2.5, 2, true);
  buffer.AddAscii(std::string("caf\xE9", 4));  // 8-bit text is Latin-1
  buffer.Grab(other).Grab(utf16);
  const std::u16string expected = u"M0 0h10 -42 2.5caf\u00E9[\u4E2D]<t>\u00E9\U0001F600</t>";
  EXPECT_EQ(buffer.TotalLength(), static_cast<int64_t>(expected.size()));
  EXPECT_EQ(other.TotalLength(), 0);
  EXPECT_EQ(utf16.TotalLength(), 0);
  EXPECT_EQ(buffer.AsString(), expected);
  TFastString back(16);
  buffer.MoveTo(back);
  EXPECT_EQ(back.AsString(), expected);
  EXPECT_EQ(buffer.TotalLength(), 0);
}

TEST(PDFHtmlBuffer, MovingBackToUtf16KeepsCharactersCutBetweenChunks) {
  // Chunks of 7 bytes cut two-, three- and four-byte characters at every offset.
  std::u16string text;
  for (int i = 0; i < 3000; ++i) text += i % 3 == 0 ? u"\u00E9" : i % 3 == 1 ? u"\u4E2Da" : u"\U0001F600";
  TPDFHtmlBuffer buffer(7);
  for (size_t at = 0; at < text.size(); at += 5) buffer.Add(std::u16string_view(text).substr(at, 5));
  TFastString back(16);
  buffer.MoveTo(back);
  EXPECT_EQ(back.AsString(), text);
}

[[noreturn]] void Refuse(int32_t Limit) { throw std::length_error(std::to_string(Limit)); }

TEST(PDFHtmlBuffer, TheLimitRaisesBeforeTheTextWouldPassIt) {
  TPDFHtmlBuffer buffer(64);
  buffer.SetLengthLimit(10, Refuse);
  buffer.Add(u"12345").AddAscii("6789").AddChar(u'0');
  EXPECT_EQ(buffer.TotalLength(), 10);
  EXPECT_THROW(buffer.AddChar(u'x'), std::length_error);
  TPDFHtmlBuffer more(64);
  more.Add(u"a");
  EXPECT_THROW(buffer.Grab(more), std::length_error);
  TPDFHtmlBuffer wide(64);
  wide.SetLengthLimit(3, Refuse);
  // Counted in UTF-16 units, not bytes: three two-byte letters fit, a pair and two do not.
  wide.Add(u"\u00E9\u00E9\u00E9");
  wide.Clear();
  EXPECT_THROW(wide.Add(u"\U0001F600ab"), std::length_error);
}

TEST(PDFHtmlBuffer, Base64AppendedIn8BitsIsTheWideText) {
  for (size_t n = 0; n < 8; ++n) {
    THtBytes bytes;
    for (size_t i = 0; i < n; ++i) bytes.push_back(static_cast<uint8_t>(0xF0 + 37 * i));
    std::string out = "data:";
    HtBase64EncodeAppend(bytes, out);
    EXPECT_EQ(out, "data:" + platform::StringToUtf8(HtBase64Encode(bytes))) << n;
  }
}

// An embedded picture's element is held 8-bit and counted at its written length, so
// that the HTML limit bounds the same pages as when it was held in UTF-16.
TEST(PDFHtmlBuffer, AnEmbeddedPictureIsHeld8BitAndCountedAtItsLength) {
  TImageDoc doc({{"/Type /XObject /Subtype /Image /Width 2 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray",
                  std::string("\x10\xF0", 2)}},
                "", "/XObject << /Im1 10 0 R >>");
  const std::string content = "q 20 0 0 10 5 30 cm /Im1 Do Q";
  const THtBytes data(content.begin(), content.end());
  TPDFOutput output(doc.Doc.get(), doc.Doc->Pages(0));
  output.HTMLMode = true;
  {
    TPDFProcessor processor(data, doc.Doc->Pages(0), doc.Doc->Pages(0)->GetResources(), &output);
    THtMatrixData page;
    page.Init(1, 0, 0, -1, 0, 100);
    processor.Execute(page);
  }
  output.Finish();
  const std::string svg = platform::StringToUtf8(output.SVGBuffer.AsString());
  ASSERT_EQ(output.OutputItems.size(), 1u);
  const TPDFOutputItem& item = output.OutputItems.front();
  EXPECT_EQ(item.Kind, okImage);
  EXPECT_TRUE(item.Head.empty());
  ASSERT_EQ(svg.rfind("<image x=\"5\" y=\"60\" width=\"20\" height=\"10\"", 0), 0u) << svg;
  EXPECT_NE(svg.find(" xlink:href=\"data:image/bitmap;base64,"), std::string::npos) << svg;
  // The written element and its line end, as the limit counts it.
  EXPECT_EQ(static_cast<size_t>(TPDFOutput::ItemSize(item)), svg.size());
}

}  // namespace
}  // namespace tests::pdf
