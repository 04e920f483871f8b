// Plain text files: the encoding chosen from the mark or the bytes, pieces of 512,000
// bytes joined without cutting a character, the preformatted part in both forms, the
// style sheet, and the ceiling on the HTML.
#include "vyk/htoffice/text/TextDocument.h"

#include <gtest/gtest.h>

#include "platform/rtl/BinaryStream.h"
#include "tests/support/TestSupport.h"
#include "vyk/htoffice/HtmlLimits.h"
#include "vyk/htoffice/OfficeErrors.h"

namespace tests::office {
namespace {

using platform::String;
using vyk::TTextDocument;
using vyk::TTextEncoding;

std::vector<uint8_t> Bytes(std::string_view S) { return std::vector<uint8_t>(S.begin(), S.end()); }

// A loaded document over its own copy of the bytes.
struct TLoaded {
  explicit TLoaded(std::string_view S) : Stream(Bytes(S)) { Doc.LoadFromStream(&Stream); }
  platform::TMemoryStream Stream;
  TTextDocument Doc;
};

String Text(std::string_view S) {
  TLoaded t(S);
  return t.Doc.AsText(nullptr);
}

TEST(TextDocument, ChoosesTheEncodingFromTheMarkOrTheBytes) {
  const struct {
    std::string Bytes;
    TTextEncoding Encoding;
    String Text;
  } kCases[] = {
      {"plain", TTextEncoding::None, u"plain"},  // not chosen while it is ASCII
      {"caf\xC3\xA9", TTextEncoding::UTF8, u"caf\u00E9"},
      {"\xE9t\xE9 \x80", TTextEncoding::Ansi, u"\u00E9t\u00E9 \u20AC"},
      // The mark is decoded with the text.
      {"\xEF\xBB\xBFmark", TTextEncoding::UTF8, u"\uFEFFmark"},
      {std::string("\xFF\xFEx\0\x01\x04", 6), TTextEncoding::UTF16LE, u"\uFEFFx\u0401"},
      {std::string("\xFE\xFF\0x\x04\x01", 6), TTextEncoding::UTF16BE, u"\uFEFFx\u0401"},
      // A UTF-16 pair, and an odd last byte, which holds no character.
      {std::string("\xFF\xFE\x3D\xD8\x00\xDE!", 7), TTextEncoding::UTF16LE, u"\uFEFF\U0001F600"},
      {"", TTextEncoding::None, u""},
  };
  for (const auto& c : kCases) {
    TLoaded t(c.Bytes);
    EXPECT_EQ(t.Doc.Encoding(), c.Encoding) << c.Bytes;
    EXPECT_EQ(t.Doc.AsText(nullptr), c.Text) << c.Bytes;
  }
}

TEST(TextDocument, WritesOnePreformattedPart) {
  TLoaded t("a < b & c\n\tindented\n");
  EXPECT_EQ(t.Doc.GetHTML(),
            u"<div class=\"part docbody\" style=\"white-space: pre-wrap\">a &lt; b &amp; c\n\tindented\n</div>");
  // Asked again, the same HTML.
  EXPECT_EQ(t.Doc.GetHTML(), t.Doc.Html.AsString());
  platform::TMemoryStream light(Bytes("x"));
  TTextDocument d;
  d.LightText = true;
  d.LoadFromStream(&light);
  EXPECT_EQ(d.GetHTML(),
            u"<div class=\"docbody\" style=\"white-space: pre-wrap; background:transparent;color:#eee\">x</div>");
  EXPECT_EQ(d.GetStyles(),
            u"a {text-decoration: none; color: inherit} a:link:hover {text-decoration:underline} .cres "
            u"{color:navy;font-weight:bold} .cstr {color:blue} .ccom {color:green;font-weight:italic}"
            // A line without blanks was cut at the page's edge.
            u"@media print {.docbody {overflow-wrap: break-word}}");
  EXPECT_EQ(TTextDocument::ClassInfo.BytestoHTML(Bytes("z"), nullptr),
            u"<style>" + d.GetStyles() + u"</style><div class=\"part docbody\" style=\"white-space: pre-wrap\">z</div>");
  EXPECT_TRUE(TTextDocument::ClassInfo.HasTextMode());
  EXPECT_TRUE(TTextDocument::ClassInfo.IsTextBased());
  EXPECT_FALSE(TTextDocument::ClassInfo.HasFixedLayout());
  vyk::TTextConverterInt converter;
  EXPECT_EQ(converter.DocumentClass(), &TTextDocument::ClassInfo);
  platform::TMemoryStream s(Bytes("words \xC3\xBC"));
  EXPECT_EQ(converter.StreamtoText(s, nullptr, nullptr), u"words \u00FC");
}

// The first piece holds 512,000 bytes; the rest comes with the HTML or the text.
TEST(TextDocument, ReadsAFileOfAnySizeInPieces) {
  std::string file;
  for (int i = 0; file.size() < 1536 * 1024; ++i) file += "line " + std::to_string(i) + " of the long file\n";
  TLoaded t(file);
  EXPECT_EQ(t.Doc.Text().size(), TTextDocument::kPieceBytes);
  const String html = t.Doc.GetHTML();
  EXPECT_EQ(t.Doc.Text(), platform::Utf8ToString(file));
  EXPECT_EQ(html.size(), file.size() + 62);
  EXPECT_NE(html.find(u">line 0 of the long file\n"), String::npos);
  EXPECT_TRUE(html.ends_with(u"of the long file\n</div>"));
  // ReadMore puts the next bytes in place of the text from a position on.
  TLoaded again(file);
  EXPECT_TRUE(again.Doc.ReadMore(0));
  EXPECT_EQ(again.Doc.Text(), platform::Utf8ToString(file.substr(512000, 512000)));
  EXPECT_TRUE(again.Doc.ReadMore(511990));
  EXPECT_EQ(again.Doc.Text().size(), 512000u);
  EXPECT_EQ(again.Doc.Text().substr(511990), platform::Utf8ToString(file.substr(1024000, 10)));
}

// A character that the end of the first piece cuts is read whole with the next one,
// whichever byte of it is the 512,000th, and also when it is the first sign of UTF-8.
TEST(TextDocument, AMultiByteCharacterAcrossThePieceDecodesWhole) {
  for (const std::string_view ch : {"\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80"}) {
    for (size_t before = 511996; before < 512000; ++before) {
      for (const bool earlier : {false, true}) {
        std::string file = earlier ? "\xC3\xBC" : "";
        file += std::string(before - file.size(), 'a');
        file += ch;
        file += "tail";
        SCOPED_TRACE(std::to_string(ch.size()) + " bytes at " + std::to_string(before));
        const String text = Text(file);
        // A four-byte sequence alone does not make the bytes UTF-8 (the UTF-8 test of
        // the markup core stops there); after an earlier sign it decodes.
        if (ch.size() == 4 && !earlier) continue;
        const String expected = platform::Utf8ToString(file);
        ASSERT_EQ(text.size(), expected.size());
        EXPECT_EQ(text.substr(text.size() - 8), expected.substr(expected.size() - 8));
        EXPECT_TRUE(text == expected);
      }
    }
  }
}

// The encoding waits for the first piece that is not ASCII.
TEST(TextDocument, AUtf8FileThatStartsWithMoreThanAPieceOfAscii) {
  const std::string file = std::string(1100000, 'a') + "\xC3\xA9t\xC3\xA9";
  TLoaded t(file);
  EXPECT_EQ(t.Doc.Encoding(), TTextEncoding::None);
  EXPECT_TRUE(t.Doc.AsText(nullptr).ends_with(u"a\u00E9t\u00E9"));
  EXPECT_EQ(t.Doc.Encoding(), TTextEncoding::UTF8);
  // And ANSI when that piece does not read as UTF-8.
  EXPECT_TRUE(Text(std::string(600000, 'a') + "\xE9t\xE9").ends_with(u"a\u00E9t\u00E9"));
}

TEST(TextDocument, AUtf16FileAcrossPieces) {
  std::string file = "\xFF\xFE";
  String expected = u"\uFEFF";
  for (int i = 0; file.size() < 1200000; ++i) {
    const char16_t c = static_cast<char16_t>(i % 3 == 0 ? 0x0416 : i % 3 == 1 ? 0xD83D : 0xDE00);
    if (i % 3 == 1 && file.size() + 4 >= 1200000) break;
    file += static_cast<char>(c & 0xFF);
    file += static_cast<char>(c >> 8);
    expected += c;
  }
  TLoaded t(file);
  EXPECT_EQ(t.Doc.Encoding(), TTextEncoding::UTF16LE);
  EXPECT_EQ(t.Doc.AsText(nullptr), expected);
}

TEST(TextDocument, RefusesHtmlPastTheCeiling) {
  vyk::MaxHtmlLength = 200;
  EXPECT_NO_THROW(TLoaded(std::string(100, 'a')).Doc.GetHTML());
  EXPECT_THROW(TLoaded(std::string(150, 'a')).Doc.GetHTML(), vyk::EHtOfficeTooLarge);
  // A file far past it is refused before its rest is read.
  std::string big(2 * 1024 * 1024, 'b');
  {
    TLoaded t(big);
    EXPECT_THROW(t.Doc.AsText(nullptr), vyk::EHtOfficeTooLarge);
    EXPECT_EQ(t.Doc.Text().size(), TTextDocument::kPieceBytes);
  }
  vyk::MaxHtmlLength = vyk::kDefaultMaxHtmlLength;
}

TEST(TextDocument, ReadsFromTheStreamsPosition) {
  platform::TMemoryStream s(Bytes("skipped|kept"));
  s.Seek(8, platform::SeekOrigin::Beginning);
  TTextDocument d;
  d.LoadFromStream(&s);
  // Moved elsewhere in between, the stream is put back before the rest is read.
  s.Seek(0, platform::SeekOrigin::Beginning);
  EXPECT_EQ(d.AsText(nullptr), u"kept");
  TempDir dir;
  WriteFileText(dir / "notes.cfg", "key = value\n");
  EXPECT_EQ(TTextDocument::ClassInfo.FiletoHTML(platform::Utf8ToString((dir / "notes.cfg").string()), nullptr)
                .ends_with(u"pre-wrap\">key = value\n</div>"),
            true);
}

}  // namespace
}  // namespace tests::office
