// The page markup kept in UTF-8: the bytes are those of the joined UTF-16 text, the
// count is its UTF-16 length (what the HTML limits hold), and an embedded picture's
// element is kept 8-bit with the same size counted. A buffer that sets its bytes aside
// in a temporary file gives them back unchanged, and the page's drawing written as it
// settles is the drawing written at its end.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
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

// TMPDIR set for the life of the object.
class TTempDirSetting {
 public:
  explicit TTempDirSetting(const std::string& Dir) {
    if (const char* old = std::getenv("TMPDIR")) FOld = old;
    setenv("TMPDIR", Dir.c_str(), 1);
  }
  ~TTempDirSetting() {
    if (FOld)
      setenv("TMPDIR", FOld->c_str(), 1);
    else
      unsetenv("TMPDIR");
  }
  TTempDirSetting(const TTempDirSetting&) = delete;
  TTempDirSetting& operator=(const TTempDirSetting&) = delete;

 private:
  std::optional<std::string> FOld;
};

// The pieces into a buffer that spills past Threshold bytes, and one that never does.
void FillBoth(TPDFHtmlBuffer& Spilling, TPDFHtmlBuffer& Held, const std::vector<std::u16string>& Pieces) {
  for (const std::u16string& piece : Pieces) {
    Spilling.Add(piece);
    Held.Add(piece);
    Spilling.AddAscii("M0 0h10");
    Held.AddAscii("M0 0h10");
  }
}

TEST(PDFHtmlBuffer, BytesSetAsideComeBackAsTheyWereHeld) {
  std::u16string pairs;
  for (int i = 0; i < 40; ++i) pairs += u"😀éz";
  // Pairs and lone surrogates cut between pieces, on both sides of each spill.
  const std::vector<std::vector<std::u16string>> cases = {
      {u"plain", u"ascii text that is long enough to spill"},
      {u"aØ3D", u"Þ00z", pairs, u"bØ3D", u"c"},
      {pairs, pairs.substr(1), u"Þ00", pairs.substr(0, 7)},
  };
  for (const auto& pieces : cases) {
    const std::string label = platform::StringToUtf8(pieces.front());
    // Taken, read whole, and moved back to UTF-16.
    for (int road = 0; road < 3; ++road) {
      TPDFHtmlBuffer spilling(7), held(7);
      spilling.SpillPast(16);
      FillBoth(spilling, held, pieces);
      EXPECT_GT(spilling.SpilledBytes(), 0) << label;
      EXPECT_EQ(held.SpilledBytes(), 0);
      EXPECT_EQ(spilling.TotalLength(), held.TotalLength()) << label;
      if (road == 0) {
        EXPECT_EQ(BytesOf(spilling), BytesOf(held)) << label;
        EXPECT_EQ(spilling.SpilledBytes(), 0);
        EXPECT_EQ(spilling.TotalLength(), 0);
      } else if (road == 1) {
        EXPECT_EQ(spilling.AsString(), held.AsString()) << label;
      } else {
        TFastString a(16), b(16);
        spilling.MoveTo(a);
        held.MoveTo(b);
        EXPECT_EQ(a.AsString(), b.AsString()) << label;
      }
    }
    // Grabbed into an empty spilling buffer (the file is taken over), into one that
    // holds text already, and into one that does not spill.
    for (int into = 0; into < 3; ++into) {
      TPDFHtmlBuffer source(7), reference(7), target(7), expected(7);
      source.SpillPast(16);
      FillBoth(source, reference, pieces);
      if (into < 2) target.SpillPast(16);
      if (into == 1) {
        target.Add(u"headé");
        expected.Add(u"headé");
      }
      target.Grab(source).AddAscii("tail");
      expected.Grab(reference).AddAscii("tail");
      EXPECT_EQ(source.TotalLength(), 0);
      EXPECT_EQ(source.SpilledBytes(), 0);
      EXPECT_EQ(target.TotalLength(), expected.TotalLength()) << label << " " << into;
      EXPECT_EQ(target.SpilledBytes() > 0, into < 2) << label << " " << into;
      EXPECT_EQ(BytesOf(target), BytesOf(expected)) << label << " " << into;
    }
  }
}

TEST(PDFHtmlBuffer, SpillsLeaveNoFileAndUseNoFolderOpenToOthers) {
  namespace fs = std::filesystem;
  const fs::path root = fs::temp_directory_path() / ("pdf_spill_test_" + std::to_string(getpid()));
  fs::remove_all(root);
  fs::create_directories(root);
  const fs::path mine = root / ("tessivo-" + std::to_string(geteuid()));
  for (const bool open : {false, true}) {
    if (open) {
      // A folder others may write in is not used: the bytes go to a memory file.
      fs::create_directories(mine);
      chmod(mine.c_str(), 0777);
    }
    const TTempDirSetting setting(root.string());
    std::string bytes;
    {
      TPDFHtmlBuffer buffer(64);
      buffer.SpillPast(256);
      for (int i = 0; i < 200; ++i) buffer.AddAscii("M" + std::to_string(i) + " 0h10v20z ");
      EXPECT_GT(buffer.SpilledBytes(), 0) << open;
      ASSERT_TRUE(fs::is_directory(mine));
      // Unnamed: nothing shows in the folder while the bytes are in it.
      EXPECT_TRUE(fs::is_empty(mine)) << open;
      struct stat st {};
      ASSERT_EQ(stat(mine.c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & 0777, open ? 0777u : 0700u);
      bytes = BytesOf(buffer);
    }
    std::string expected;
    for (int i = 0; i < 200; ++i) expected += "M" + std::to_string(i) + " 0h10v20z ";
    EXPECT_EQ(bytes, expected) << open;
    EXPECT_TRUE(fs::is_empty(mine)) << open;
  }
  fs::remove_all(root);
}

// Clip groups of one path, a group continued on the same clip, nested groups, merged
// paths, text between them and a group the page leaves open: the drawing written as it
// settles, spilling, is the drawing written at the end.
TEST(PDFHtmlBuffer, ShapesWrittenAsTheySettleAreThoseWrittenAtTheEnd) {
  TImageDoc doc({}, "", "/Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >>");
  std::string content;
  for (int i = 0; i < 40; ++i) {
    const std::string n = std::to_string(i % 7);
    content += "q 0 0 50 50 re W n 1 0 0 rg 0 0 1" + n + " 10 re f Q ";
    content += "q 0 0 50 50 re W n 0 1 0 rg 10 10 5 5 re f Q q 0 0 50 50 re W n 0 1 0 rg 20 2" + n + " 5 5 re f Q ";
    content += "BT /F1 12 Tf 10 8" + n + " Td (Hello " + n + ") Tj ET ";
    content += "0 0 1 rg 30 30 5 5 re f 40 4" + n + " 5 5 re f 1 w 0 0 m 5" + n + " 50 l S ";
    content += "q 10 10 80 80 re W n q 20 20 6" + n + " 60 re W n 1 1 0 rg 25 25 5 5 re f Q Q ";
    content += "q 0 0 1" + n + " 20 re W n BT /F1 9 Tf 1 1 Td (in) Tj ET 0.5 g 1 1 2 2 re f Q ";
  }
  // Then texts after a path in a group, the group closed and continued on the same clip:
  // the next path merges into the one before the texts, which must still be there.
  const std::vector<std::string> steps = {content, "q 0 0 40 40 re W n 1 0 0 rg 1 1 2 2 re f", "#text", "#text",
                                          "#close", "q 0 0 40 40 re W n 1 0 0 rg 5 5 2 2 re f Q",
                                          "q 0 0 30 30 re W n 0.5 g 5 5 3 3 re f 1 g 9 9 1 1 re f"};
  const auto draw = [&](bool AsTheySettle, std::string& Text, int64_t& Early) {
    // The clip numbers run across the document: each run starts them again.
    doc.Doc->FClipCounter = 0;
    TPDFOutput output(doc.Doc.get(), doc.Doc->Pages(0));
    output.HTMLMode = true;
    output.ReleaseWrittenItems = AsTheySettle;
    if (AsTheySettle) {
      output.ShapesBuffer.SpillPast(512);
      output.SVGBuffer.SpillPast(512);
    }
    for (const std::string& step : steps) {
      if (step == "#text") {
        output.AddItem(okText)->Body = u"<text>t</text>";
        continue;
      }
      if (step == "#close") {
        output.CloseClipGroups(0);
        continue;
      }
      const THtBytes data(step.begin(), step.end());
      TPDFProcessor processor(data, doc.Doc->Pages(0), doc.Doc->Pages(0)->GetResources(), &output);
      THtMatrixData page;
      page.Init(1, 0, 0, -1, 0, 100);
      processor.Execute(page);
    }
    Early = output.ShapesBuffer.TotalLength();
    output.Finish();
    Text = platform::StringToUtf8(output.TextBuffer.AsString());
    return BytesOf(output.SVGBuffer);
  };
  std::string text, settledText;
  int64_t early = 0, none = 0;
  const std::string svg = draw(false, text, none);
  const std::string settled = draw(true, settledText, early);
  EXPECT_EQ(none, 0);
  EXPECT_GT(early, 10000);
  EXPECT_EQ(settled, svg);
  EXPECT_EQ(settledText, text);
  // What the content draws is all there: merged paths, a path clipped in place and the
  // group left open, closed.
  EXPECT_NE(svg.find("clip-path=\"url(#cl"), std::string::npos);
  EXPECT_NE(svg.find("<g clip-path="), std::string::npos);
  EXPECT_EQ(svg.substr(svg.size() - 5), "</g>\r");
  EXPECT_NE(text.find("Hello 3"), std::string::npos);
  EXPECT_NE(svg.find("d=\"M1 99h2 v-2 h-2 z  M5 95h2 v-2 h-2 z \""), std::string::npos);
}

}  // namespace
}  // namespace tests::pdf
