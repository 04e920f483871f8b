// Charset detection: charset names, UTF-8 guesses, meta sniffing in bytes, file
// encodings, and the re-decoding a "meta" tag starts while parsing.
#include <gtest/gtest.h>
#include <unicode/ucnv.h>

#include <string>
#include <vector>

#include "platform/rtl/CodePage.h"
#include "platform/rtl/Exception.h"
#include "tests/support/TestSupport.h"
#include "tests/vyk/htmlparser/TreeDump.h"
#include "vyk/htmlpars/HtmlNode.h"
#include "vyk/htmlpars/Charsets.h"
#include "vyk/htmlpars/HtNodeIds.h"
#include "vyk/htmlpars/HtmlParser.h"
#include "vyk/htutils/ByteConversions.h"
#include "vyk/htutils/FastString.h"
#include "vyk/htutils/StringParser.h"
#include "vyk/htutils/TextFiles.h"

namespace vyk {
namespace {

using testing::Dump;
using testing::ParseTree;
using testing::U8;

std::unique_ptr<THtmlNode> ParseAnsi(const std::string& Bytes, THtmlEncoding* Encoding = nullptr,
                                     uint32_t* CodePage = nullptr);

TEST(HtmlCharset, CharsetNamesGiveCodePages) {
  const struct {
    const char16_t* Name;
    uint32_t CodePage;
  } cases[] = {
      {u"iso-8859-1", 1252},     {u"iso-8859-15", 28605}, {u"iso-8859-2", 28592}, {u"iso-8859-5", 28595},
      {u"iso-8859-6", 28596},    {u"iso-8859-7", 28597}, {u"iso-8859-9", 1254},  {u"iso-8859-8-i", 38598},
      {u"koi8-r", 20866},        {u"windows-1251", 1251}, {u"windows-1252", 1252}, {u"windows-874", 874},
      {u"windows-874x", 0},      {u"windows-", 0},       {u"gb2312", 936},       {u"utf-8", 65001},
      {u"big5", 950},            {u"x-mac", 0},          {u"", 0},
      {u"text/html; charset=windows-1250", 1250},
  };
  for (const auto& c : cases) EXPECT_EQ(THtmlParser::CharsettoCodepage(c.Name), c.CodePage) << U8(c.Name);
}

// The labels of the web's encodings, as the encoding standard lists them.
TEST(HtmlCharset, StandardLabelsGiveTheirEncodings) {
  const struct {
    const char16_t* Label;
    uint32_t CodePage;
  } cases[] = {
      {u"iso8859-2", 28592}, {u"latin2", 28592},     {u"l2", 28592},        {u"csisolatin2", 28592},
      {u" ISO_8859-2:1987\n", 28592},                {u"euc-jp", 51932},    {u"x-euc-jp", 51932},
      {u"shift_jis", 932},   {u"sjis", 932},         {u"windows-31j", 932}, {u"gb18030", 54936},
      {u"gb2312", 936},      {u"x-gbk", 936},        {u"koi8-u", 21866},    {u"koi", 20866},
      {u"big5-hkscs", 950},  {u"ks_c_5601-1987", 949}, {u"iso-2022-jp", 50220}, {u"ibm866", 866},
      {u"latin1", 1252},     {u"us-ascii", 1252},    {u"tis-620", 874},     {u"x-mac-ukrainian", 10007},
      {u"utf8", 65001},      {u"unicode-1-1-utf-8", 65001}, {u"utf-16", 1200}, {u"utf-16be", 1201},
      {u"iso-2022-kr", 0},   {u"latin 2", 0},        {u"iso-8859-2x", 0},   {u"windows-932", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(THtmlParser::CharsettoCodepage(c.Label), c.CodePage) << U8(c.Label);
  // Every encoding with a converter decodes.
  String text;
  for (const uint32_t codePage : {28592u, 28593u, 28598u, 38598u, 28600u, 28604u, 51932u, 50220u, 932u, 54936u, 21866u})
    EXPECT_TRUE(HtDecodeCodePage(codePage, "abc", text) && text == u"abc") << codePage;
}

// A meta charset re-decodes the rest with the encoding it names, through ICU.
TEST(HtmlCharset, MetaLabelsRedecodeThroughTheirEncodings) {
  const struct {
    std::string Meta;
    std::u16string_view Text;
    const char* IcuName;
    uint32_t CodePage;
  } cases[] = {
      {"<meta charset=\"latin2\">", u"Zażółć gęślą jaźń", "ISO-8859-2", 28592},
      {"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=euc-jp\">", u"日本語のテキスト", "EUC-JP", 51932},
      {"<meta charset=\"Shift_JIS\">", u"日本語のテキスト", "Shift_JIS", 932},
      {"<meta charset=\"gb18030\">", u"中文文本", "GB18030", 54936},
      {"<meta charset=\"koi8-u\">", u"Ґанок і їжак", "KOI8-U", 21866},
  };
  for (const auto& c : cases) {
    std::string bytes;
    UErrorCode status = U_ZERO_ERROR;
    UConverter* conv = ucnv_open(c.IcuName, &status);
    ASSERT_TRUE(U_SUCCESS(status)) << c.IcuName;
    bytes.resize(c.Text.size() * 4 + 8);
    const int32_t n = ucnv_fromUChars(conv, bytes.data(), static_cast<int32_t>(bytes.size()), c.Text.data(),
                                      static_cast<int32_t>(c.Text.size()), &status);
    ucnv_close(conv);
    bytes.resize(static_cast<size_t>(n));
    THtmlEncoding encoding;
    uint32_t codePage;
    auto root = ParseAnsi(c.Meta + "<p>" + bytes + "</p>", &encoding, &codePage);
    EXPECT_EQ(encoding, heANSI) << c.Meta;
    EXPECT_EQ(codePage, c.CodePage) << c.Meta;
    ASSERT_NE(root->FindNode(u"p"), nullptr);
    EXPECT_EQ(U8(root->FindNode(u"p")->GetNode(0)->Content()), U8(c.Text)) << c.Meta;
  }
}

// Bytes read as 8-bit text cannot be UTF-16: a meta that says so means UTF-8.
TEST(HtmlCharset, MetaUtf16MeansUtf8) {
  for (const char* meta : {"<meta charset=\"utf-16\">", "<meta charset=UTF-16BE>",
                           "<meta http-equiv=content-type content=\"text/html; charset=utf-16le\">"}) {
    THtmlEncoding encoding;
    auto root = ParseAnsi(std::string(meta) + "</head><p>" + platform::StringToUtf8(u"naïve €") + "</p>", &encoding);
    EXPECT_EQ(encoding, heUTF8) << meta;
    EXPECT_EQ(root->FindNode(u"p")->GetNode(0)->Content(), u"naïve €") << meta;
  }
}

// HTML bytes decoded once by what they declare, and what that settles for the parser.
TEST(HtmlCharset, HtmlBytesDecodedOnce) {
  const std::string utf8 = platform::StringToUtf8(u"<p>caf\u00e9 \u20ac \u65e5\u672c \u0416</p>");
  const struct {
    std::string Bytes;
    String Expected;
    THtmlEncoding Encoding;
    uint32_t CodePage;
  } cases[] = {
      {"", u"", heDefault, 0},
      {"<p>plain</p>", u"<p>plain</p>", heDefault, 0},
      {utf8, platform::Utf8ToString(utf8), heUTF8, 0},
      // Four-byte sequences and malformed bytes go the general way.
      {"<p>\xF0\x9F\x98\x80 caf\xC3\xA9</p>", u"<p>\U0001F600 caf\u00e9</p>", heUTF8, 0},
      {"<p>caf\xC3\xA9 \xFF</p>", platform::Utf8ToString("<p>caf\xC3\xA9 \xFF</p>"), heUTF8, 0},
      // Not UTF-8: the ANSI code page, which settles nothing.
      {"<p>caf\xE9 \x80</p>", u"<p>caf\u00e9 \u20ac</p>", heDefault, 0},
      {"<p>\xC0\x80</p>", platform::AnsiToString("<p>\xC0\x80</p>"), heDefault, 0},
      // A meta charset decides; one that says UTF-8 is believed only for UTF-8 bytes.
      {"<meta charset=koi8-r><p>\xF4\xC5\xD3\xD4</p>", u"<meta charset=koi8-r><p>\u0422\u0435\u0441\u0442</p>", heANSI,
       20866},
      {"<meta charset=utf-8><p>caf\xE9</p>", u"<meta charset=utf-8><p>caf\u00e9</p>", heDefault, 0},
      {"<meta charset=utf-8><p>cafe</p>", u"<meta charset=utf-8><p>cafe</p>", heUTF8, 0},
      {"\xEF\xBB\xBF<p>\xC3\xA9</p>", u"<p>\u00e9</p>", heUTF8, 0},
      {std::string("\xFF\xFE<\0p\0>\0", 8), u"<p>", heUTF16, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(U8(HtDecodeHtmlBytes(c.Bytes)), U8(c.Expected)) << c.Bytes;
    THtmlEncoding encoding;
    uint32_t codePage = 99;
    EXPECT_EQ(U8(HtDecodeHtmlBytes(c.Bytes, encoding, codePage)), U8(c.Expected)) << c.Bytes;
    EXPECT_EQ(encoding, c.Encoding) << c.Bytes;
    EXPECT_EQ(codePage, c.CodePage) << c.Bytes;
  }
}

std::string Utf16LeWithMark(std::u16string_view Text) {
  std::string bytes = "\xFF\xFE";
  for (char16_t c : Text) {
    bytes += static_cast<char>(c & 0xFF);
    bytes += static_cast<char>(c >> 8);
  }
  return bytes;
}

// The loader decodes a file's bytes once: the parser is told what the bytes settled, so
// a meta naming it neither re-decodes the rest nor re-decodes the tree built so far.
TEST(HtmlCharset, LoaderDecodesEachFileOnce) {
  // Enough before the late meta that the prescan of the first bytes does not see it.
  const std::string padding = "<!-- " + std::string(1100, '-') + " -->";
  const struct {
    const char* Name;
    std::string Bytes;
    THtmlEncoding Encoding;
    uint32_t CodePage;
    const char16_t* Title;
    const char16_t* Paragraph;
  } cases[] = {
      {"UTF-8 with a late meta",
       platform::StringToUtf8(u"<html><head><title>Grüße</title>") + padding +
           platform::StringToUtf8(u"<meta charset=utf-8></head><body><p>naïve café €</p>"),
       heUTF8, 0, u"Grüße", u"naïve café €"},
      {"windows-1251",
       "<meta charset=windows-1251><title>" + platform::EncodeCodePage(1251, u"Тест") + "</title></head><p>" +
           platform::EncodeCodePage(1251, u"Съешь же ещё") + "</p>",
       heANSI, 1251, u"Тест", u"Съешь же ещё"},
      // The mark is what the bytes are, whatever a meta says.
      {"UTF-8 mark", "\xEF\xBB\xBF<meta charset=windows-1251><title>" + platform::StringToUtf8(u"Grüße €") +
                        "</title></head><p>" + platform::StringToUtf8(u"Тест") + "</p>",
       heUTF8, 0, u"Grüße €", u"Тест"},
      {"UTF-16 mark", Utf16LeWithMark(u"<title>Ж</title><p>€</p>"), heUTF16, 0, u"Ж", u"€"},
  };
  for (const auto& c : cases) {
    THtmlNode root;
    uint32_t codePage = 99;
    const uint32_t generation = HtIdGeneration.load();
    EXPECT_EQ(root.LoadFromBytes(c.Bytes, codePage), c.Encoding) << c.Name;
    EXPECT_EQ(codePage, c.CodePage) << c.Name;
    EXPECT_EQ(U8(root.FindNode(u"title")->GetNode(0)->Content()), U8(c.Title)) << c.Name;
    EXPECT_EQ(U8(root.FindNode(u"p")->GetNode(0)->Content()), U8(c.Paragraph)) << c.Name;
    // Re-decoding the tree built so far would have renewed every node's ids.
    EXPECT_EQ(HtIdGeneration.load(), generation) << c.Name;

    // What the loader gives the parser: the parser reads that text to its end, in place.
    THtmlEncoding encoding;
    const String text = HtDecodeHtmlBytes(c.Bytes, encoding, codePage);
    THtmlParser hp(THtBorrowedText{text});
    hp.Encoding = encoding;
    hp.Codepage = codePage;
    while (hp.NextItem()) {
    }
    EXPECT_EQ(hp.Tokenizer->Parser().Text().data(), text.data()) << c.Name << ": the text was decoded again";
    EXPECT_EQ(hp.Encoding, c.Encoding) << c.Name;
  }

  // Read as the ANSI code page first, as the text loader does, the same UTF-8 file is
  // decoded twice: once as ANSI, then again from the meta on.
  THtmlParser twice(HtDecodeTextBytes(cases[0].Bytes));
  const char16_t* before = twice.Tokenizer->Parser().Text().data();
  while (twice.NextItem()) {
  }
  EXPECT_NE(twice.Tokenizer->Parser().Text().data(), before);
}

// A charset the bytes did not settle is still acted on as the parser's rules say: a
// late meta re-decodes what follows it and the text before it.
TEST(HtmlCharset, LoaderKeepsTheMetaRulesForUnsettledBytes) {
  const std::string padding = "<!-- " + std::string(1100, '-') + " -->";
  const std::string word = platform::EncodeCodePage(1251, u"Тест");
  THtmlNode root;
  uint32_t codePage = 0;
  EXPECT_EQ(root.LoadFromBytes("<title>" + word + "</title>" + padding + "<meta charset=windows-1251><p>" + word + "</p>",
                               codePage),
            heANSI);
  EXPECT_EQ(codePage, 1251u);
  EXPECT_EQ(root.FindNode(u"title")->GetNode(0)->Content(), u"Тест");
  EXPECT_EQ(root.FindNode(u"p")->GetNode(0)->Content(), u"Тест");
  // ASCII alone settles nothing: the parser ends with what the meta says.
  EXPECT_EQ(root.LoadFromBytes("<meta charset=utf-8><p>x</p>", codePage), heUTF8);
  EXPECT_EQ(root.LoadFromBytes("<p>x</p>", codePage), heDefault);
}

// Meta charsets in real documents, read as the standard's prescan reads them in the
// first bytes and as a meta met later while parsing acts: 0xB1 is "ą" in ISO-8859-2 and
// "±" in Windows-1252, the reading when nothing is declared.
// A head of a document and the text the paragraph after it reads as.
struct TMetaCase {
  const char* Label;
  std::string Head;
  const char* Paragraph;
};

TEST(HtmlCharset, MetasReadAsThePrescanReadsThem) {
  const std::string late = "<!-- " + std::string(1100, 'x') + " -->";
  const TMetaCase cases[] = {
      {"meta in a script", "<script>var s = '<meta charset=\"iso-8859-2\">';</script>", "ą"},
      {"meta in a style", "<style>/* <meta charset=\"iso-8859-2\"> */</style>", "ą"},
      // Past the prescan a script's text is no markup: nothing is declared.
      {"late meta in a script", late + "<script>var s = '<meta charset=\"iso-8859-2\">';</script>", "±"},
      {"late meta", late + "<meta charset=\"iso8859-2\">", "ą"},
      {"bogus then valid", "<meta charset=\"bogus\"><meta charset=\"iso-8859-2\">", "ą"},
      // Before: the bogus label used up the one meta that may act.
      {"late bogus then valid", late + "<meta charset=\"bogus\"><meta charset=\"iso-8859-2\">", "ą"},
      // A value cut by a quote names nothing (before: ą when met while parsing).
      {"label with a stray quote", "<meta charset=iso8859-2\">", "±"},
      {"late label with a stray quote", late + "<meta charset=iso8859-2\">", "±"},
      {"content with a stray quote", "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=iso8859-2\"\">", "ą"},
      {"late content-type", late + "<meta http-equiv=content-type content=\"text/html; charset=iso8859-2\">", "ą"},
      // A charset attribute is a label, not a content-type value (before: ą).
      {"content-type in charset", late + "<meta charset=\"text/html; charset=iso8859-2\">", "±"},
      {"content without http-equiv", late + "<meta content=\"text/html; charset=iso8859-2\">", "±"},
  };
  for (const auto& c : cases) {
    THtmlNode root;
    uint32_t codePage = 0;
    root.LoadFromBytes(c.Head + "<p>\xB1</p>", codePage);
    const THtNode* p = root.FindNode(u"p");
    ASSERT_TRUE(p && p->Count() == 1) << c.Label;
    EXPECT_EQ(U8(p->GetNode(0)->Content()), c.Paragraph) << c.Label;
  }
}

TEST(HtmlCharset, LooksLikeUtf8) {
  const struct {
    std::string Bytes;
    bool Expected;
  } cases[] = {
      {"", false},
      {"plain ascii", false},
      {"caf\xC3\xA9", true},
      {"\xC3", false},                  // cut pair
      {"\xC3\x28", false},              // bad continuation
      {"\xC0\x80", false},              // overlong lead
      {"\xC3\xA9 \xC1\x80", false},     // C0/C1 answer false whatever came before
      {"\xC3\xA9\xFF", true},           // a stray byte ends with the answer so far
      {"\x80\xC3\xA9", false},          // a stray byte first
      {"\xE2\x82\xAC", true},           // euro sign
      {"\xE0\x80\x80", false},          // overlong three-byte
      {"\xED\xA0\x80", false},          // surrogate
      {"\xEF\xBB\xBF", true},           // byte order mark
      {"\xF0\x9F\x98\x80", false},      // four-byte lead ends the scan
      {"\xE2\x82", false},              // cut three-byte
  };
  for (const auto& c : cases)
    EXPECT_EQ(HtLooksLikeUTF8(reinterpret_cast<const uint8_t*>(c.Bytes.data()), static_cast<int32_t>(c.Bytes.size())),
              c.Expected)
        << c.Bytes;
  // The text form reads the string as ANSI bytes and stops at a zero.
  EXPECT_TRUE(HtLooksLikeUTF8Text(platform::AnsiToString("caf\xC3\xA9")));
  EXPECT_FALSE(HtLooksLikeUTF8Text(platform::AnsiToString(std::string("caf\0\xC3\xA9", 6))));
  EXPECT_FALSE(HtLooksLikeUTF8Text(u"\u0422\u0435\u0441\u0442"));
}

TEST(HtmlCharset, SniffsMetaCharsetInBytes) {
  const std::string pad(40, ' ');
  const struct {
    std::string Bytes;
    uint32_t Expected;
  } cases[] = {
      {"<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1251\">" + pad, 1251},
      {"<META charset='KOI8-R'>" + pad, 20866},
      {"<META CHARSET='KOI8-R'>" + pad, 20866},
      {"<meta charset = \"big5\">" + pad, 950},
      {"<Meta charset=\"big5\">" + pad, 950},
      // A meta tag without a charset lets the scan go on.
      {"<meta name=\"x\"><meta charset=\"gb2312\">" + pad, 936},
      // The whole buffer counts, its last bytes too.
      {"<meta charset=\"big5\">", 950},
      {"<meta charset=big5>", 950},
      // A meta must start within the first 1024 bytes.
      {std::string(1000, ' ') + "<meta charset=\"big5\">" + pad, 950},
      {std::string(1100, ' ') + "<meta charset=\"big5\">" + pad, 0},
      {"<p>no meta here</p>" + pad, 0},
      // Only a meta's charset, or its content with http-equiv="Content-Type", counts.
      {"<!-- <meta charset=\"big5\"> --><p>x</p>", 0},
      {"<!-- charset=koi8-r --><meta charset=\"big5\">", 950},
      {"<meta name=\"description\" content=\"text/html; charset=koi8-r\">", 0},
      {"<meta content=\"text/html; charset=koi8-r\">", 0},
      {"<meta content=\"text/html; charset=koi8-r\" http-equiv=\"Content-Type\">", 20866},
      {"<metacharset=\"big5\"><p>charset=koi8-r</p>", 0},
      {"<p title=\"<meta charset=big5>\">x</p>", 0},
      {"<title>charset=koi8-r</title><meta charset=\"latin2\">", 28592},
      // An unknown label lets the scan go on; UTF-16 is UTF-8.
      {"<meta charset=\"klingon\"><meta charset=\"big5\">", 950},
      {"<meta charset=\"utf-16\">", 65001},
  };
  for (const auto& c : cases)
    EXPECT_EQ(HtSniffMetaCharset(reinterpret_cast<const uint8_t*>(c.Bytes.data()), static_cast<int32_t>(c.Bytes.size())),
              c.Expected)
        << c.Bytes;
}

TEST(HtmlCharset, FileEncodingFromTheFirstBytes) {
  tests::TempDir dir;
  const struct {
    std::string Bytes;
    THtmlEncoding Encoding;
    uint32_t CodePage;
  } cases[] = {
      {"", heDefault, 0},
      {"\xEF\xBB\xBF<p>", heUTF8, 0},
      {std::string("\xFF\xFE<\0p\0", 6), heUTF16, 0},
      // FE FF is no mark here; the zero before '<' decides.
      {std::string("\xFE\xFF\0<\0p", 6), heUTF16, 0},
      {"<p>caf\xC3\xA9</p>", heUTF8, 0},
      {"<meta charset=\"windows-1251\"><p>\xCF\xF0\xE8</p>", heDefault, 1251},
      {"<META HTTP-EQUIV=Content-Type CONTENT=\"text/html; charset=KOI8-R\">", heDefault, 20866},
      {"<p>x</p>", heDefault, 0},
      // A meta anywhere in the bytes read counts; a charset elsewhere does not.
      {std::string(2000, ' ') + "<meta charset=\"windows-1251\">", heDefault, 1251},
      {"<!-- charset=windows-1251 --><p>x</p>", heDefault, 0},
      // Only the first 4096 bytes are read.
      {std::string(5000, ' ') + "<meta charset=\"windows-1251\">", heDefault, 0},
  };
  int n = 0;
  for (const auto& c : cases) {
    const auto file = dir / ("f" + std::to_string(n++) + ".html");
    tests::WriteFileText(file, c.Bytes);
    uint32_t codePage = 77;
    EXPECT_EQ(THtmlParser::GetFileEncoding(platform::Utf8ToString(file.string()), codePage), c.Encoding) << c.Bytes;
    EXPECT_EQ(codePage, c.CodePage) << c.Bytes;
  }
  uint32_t codePage = 0;
  EXPECT_EQ(THtmlParser::GetFileEncoding(
                platform::Utf8ToString((tests::DataDir() / "html" / "cp1251-meta.html").string()), codePage),
            heDefault);
  EXPECT_EQ(codePage, 1251u);
  EXPECT_THROW(THtmlParser::GetFileEncoding(platform::Utf8ToString((dir / "missing.html").string()), codePage),
               platform::Exception);
}

// A file in Windows-1251 that says so in a meta tag, read as ANSI text as the loaders
// do without a byte order mark, decodes correctly.
TEST(HtmlCharset, MetaCharsetRedecodesTheRest) {
  const String text = HtLoadTextFile(platform::Utf8ToString((tests::DataDir() / "html" / "cp1251-meta.html").string()));
  auto root = std::make_unique<THtmlNode>();
  root->Parse(text, false);
  EXPECT_EQ(Dump(root.get()),
            "html\n"
            "  head\n"
            "    meta content=text/html; charset=windows-1251 http-equiv=Content-Type\n"
            "    title\n"
            "      \"Привет — «мир»\"\n"
            "  \"\n\"\n"
            "  body\n"
            "    p title=Заголовок №1\n"
            "      \"Съешь же ещё этих мягких французских булок, да выпей чаю.\"\n"
            "    \"\n\"\n"
            "    p\n"
            "      \"Ёлка “в кавычках” – тире… Ѓ Ќ Џ ђ ќ\"\n"
            "\"\n\"\n");
  // The same with meta charsets ignored stays as read.
  root->Parse(text, true);
  EXPECT_EQ(root->FindNode(u"title")->GetNode(0)->Content(), platform::AnsiToString("\xCF\xF0\xE8\xE2\xE5\xF2 \x97 \xAB\xEC\xE8\xF0\xBB"));
}

// Parses Bytes read as ANSI text with the root as the parser's Root, as a document
// loader does; answers the tree.
std::unique_ptr<THtmlNode> ParseAnsi(const std::string& Bytes, THtmlEncoding* Encoding, uint32_t* CodePage) {
  auto root = std::make_unique<THtmlNode>();
  THtmlParser hp(platform::AnsiToString(Bytes));
  hp.Root = root.get();
  hp.GlobalRoot = root.get();
  root->InternalParse(&hp);
  if (Encoding) *Encoding = hp.Encoding;
  if (CodePage) *CodePage = hp.Codepage;
  return root;
}

// A meta in raw text that the standard's prescan reads in the first bytes acts when the
// text is parsed too (before: the prescan of the bytes found it, the parser of the text
// did not): 0xB1 is "ą" in ISO-8859-2 and "±" in Windows-1252.
TEST(HtmlCharset, MetasInRawTextActAsThePrescanReadsThem) {
  const std::string late = "<!-- " + std::string(1100, 'x') + " -->";
  const TMetaCase cases[] = {
      {"script", "<script type=text/plain><meta charset=\"iso-8859-2\"></script>", "ą"},
      {"style", "<style>/* <meta charset=iso-8859-2> */</style>", "ą"},
      {"title", "<title><meta charset=iso-8859-2></title>", "ą"},
      {"content type in a script", "<script><meta http-equiv=content-type content='text/html; charset=iso-8859-2'></script>", "ą"},
      // As the prescan reads it: in a comment inside the script, no meta; past the first
      // 1024 code units nothing; a bogus label declares nothing.
      {"comment in a script", "<script><!-- <meta charset=iso-8859-2> --></script>", "±"},
      {"late script", late + "<script><meta charset=iso-8859-2></script>", "±"},
      {"bogus label", "<script><meta charset=bogus></script>", "±"},
      // The first meta that names an encoding wins, in raw text or not.
      {"script then meta", "<script><meta charset=iso-8859-2></script><meta charset=koi8-r>", "ą"},
  };
  for (const auto& c : cases) {
    THtmlEncoding encoding;
    uint32_t codePage;
    const auto root = ParseAnsi(c.Head + "<p>\xB1</p>", &encoding, &codePage);
    const THtNode* p = root->FindNode(u"p");
    ASSERT_TRUE(p && p->Count() == 1) << c.Label;
    EXPECT_EQ(U8(p->GetNode(0)->Content()), c.Paragraph) << c.Label;
  }
  // Read with metas ignored, as a browser-mode text is, nothing changes.
  THtmlNode root;
  root.Parse(platform::AnsiToString("<script><meta charset=iso-8859-2></script><p>\xB1</p>"), true);
  EXPECT_EQ(U8(root.FindNode(u"p")->GetNode(0)->Content()), "±");
}

// The writer replaces a content-type meta's attributes by the charset the caller gives,
// "text/html;" alone without one, kept: the written text is no longer in the encoding
// the meta named.
TEST(HtmlCharset, ContentTypeMetaWrittenWithTheWritersCharset) {
  const auto root = ParseTree(u"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=iso8859-2\" id=m>");
  EXPECT_EQ(U8(root->GetInnerHTML()), "<meta http-equiv=\"Content-Type\" content=\"text/html;\"/>");
  TFastString fs;
  fs.Charset = u"utf-8";
  static_cast<THtmlNode*>(root->GetNode(0))->FastInnerHTML(fs);
  EXPECT_EQ(U8(fs.AsString()), "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\"/>");
}

TEST(HtmlCharset, TextBeforeTheMetaIsRecodedThroughTheRoot) {
  const std::string word = platform::EncodeCodePage(1251, u"Тест");
  THtmlEncoding encoding;
  uint32_t codePage;
  auto root = ParseAnsi("<title a=\"" + word + "\">" + word + "</title><meta charset=\"windows-1251\"><p>" + word +
                            "</p><meta charset=\"koi8-r\"><p>" + word + "</p>",
                        &encoding, &codePage);
  EXPECT_EQ(encoding, heANSI);
  // The second meta changes nothing.
  EXPECT_EQ(codePage, 1251u);
  EXPECT_EQ(Dump(root.get()),
            "title a=Тест\n"
            "  \"Тест\"\n"
            "meta charset=windows-1251\n"
            "p\n"
            "  \"Тест\"\n"
            "meta charset=koi8-r\n"
            "p\n"
            "  \"Тест\"\n");
}

TEST(HtmlCharset, MetaUtf8RedecodesTextReadAsAnsi) {
  THtmlEncoding encoding;
  auto root = ParseAnsi(platform::StringToUtf8(u"<title>Grüße</title><meta charset=utf-8></head><p>naïve café €</p>"),
                        &encoding);
  EXPECT_EQ(encoding, heUTF8);
  EXPECT_EQ(Dump(root.get()),
            "title\n"
            "  \"Grüße\"\n"
            "meta charset=utf-8\n"
            "p\n"
            "  \"naïve café €\"\n");

  // After "</head>" only the body is looked at: a head in UTF-8 does not make a
  // body in another code page UTF-8.
  root = ParseAnsi("<meta charset=utf-8><title>" + platform::StringToUtf8(u"Grüße") + "</title></head><p>caf\xE9 x</p>",
                   &encoding);
  EXPECT_EQ(encoding, heUTF8);
  EXPECT_EQ(root->FindNode(u"p")->GetNode(0)->Content(), u"café x");

  // U+00C0..U+00DF end in the bytes 0x80..0x9F, whose ANSI characters lie elsewhere
  // (and five are unassigned): each must turn back into its byte.
  String letters;
  for (char16_t c = 0xC0; c <= 0xDF; ++c) letters += c;
  root = ParseAnsi("<meta charset=utf-8></head><p>" + platform::StringToUtf8(letters) + "</p>", &encoding);
  EXPECT_EQ(encoding, heUTF8);
  EXPECT_EQ(root->FindNode(u"p")->GetNode(0)->Content(), letters);

  // Text that did not come from 8-bit bytes is left alone.
  auto unicode = std::make_unique<THtmlNode>();
  THtmlParser hp(u"<meta charset=\"UTF-8\"><p>Тест Ã©</p>");
  hp.Root = unicode.get();
  unicode->InternalParse(&hp);
  EXPECT_EQ(hp.Encoding, heUTF8);
  EXPECT_EQ(Dump(unicode.get()), "meta charset=UTF-8\np\n  \"Тест Ã©\"\n");
}

// The switch reads ASCII in blocks; every block boundary, byte and ill-formed sequence
// must give what the decoders give byte by byte.
TEST(HtmlCharset, MetaUtf8RedecodingMatchesTheDecoder) {
  std::vector<std::string> bodies;
  for (const char* piece : {"\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\xC2\x80", "\xC3(", "\xED\xA0\x80",
                            "\xF4\x90\x80\x80", "\xC0\xAF", "\xE2\x82", "\x80", "\xFF"})
    for (size_t run = 0; run <= 34; ++run)
      bodies.push_back("\xC3\xA9" + std::string(run, 'x') + piece + std::string(34 - run, 'y') + piece + "z");
  int32_t switched = 0;
  for (const std::string& body : bodies) {
    THtmlEncoding encoding;
    auto root = ParseAnsi("<meta charset=utf-8></head><p>" + body + "</p>", &encoding);
    EXPECT_EQ(encoding, heUTF8);
    const std::string rest = "</head><p>" + body + "</p>";
    const bool utf8 = HtLooksLikeUTF8(reinterpret_cast<const uint8_t*>(rest.data()), static_cast<int32_t>(rest.size()));
    switched += utf8;
    EXPECT_EQ(U8(root->FindNode(u"p")->GetNode(0)->Content()),
              U8(utf8 ? platform::Utf8ToString(body) : platform::AnsiToString(body)))
        << body;
  }
  // Both ways are taken, and the decoder's own way for some ill-formed bytes.
  EXPECT_GT(switched, 4 * 35);
  EXPECT_LT(switched, static_cast<int32_t>(bodies.size()));
}

// The text loader reads ASCII runs in blocks and the other bytes one by one: every byte
// at every place in a block reads as the code page reads it.
TEST(HtmlCharset, TextLoaderReadsAnsiAsTheCodePage) {
  std::string all;
  for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
  EXPECT_EQ(U8(HtDecodeTextBytes("ab" + all)), U8(platform::AnsiToString("ab" + all)));
  for (const char high : {'\x80', '\x81', '\x9F', '\xA0', '\xE9', '\xFF'})
    for (size_t run = 0; run <= 34; ++run) {
      const std::string bytes = "ab" + std::string(run, 'x') + high + std::string(34 - run, 'y') + high + high + "z";
      EXPECT_EQ(U8(HtDecodeTextBytes(bytes)), U8(platform::AnsiToString(bytes))) << run;
    }
  EXPECT_EQ(U8(HtDecodeTextBytes("\xE9")), U8(platform::AnsiToString("\xE9")));
}

TEST(HtmlCharset, UnknownCodePagesAndIgnoredMetasChangeNothing) {
  THtmlEncoding encoding;
  uint32_t codePage;
  auto root = ParseAnsi("<meta charset=\"windows-9999\"><p>\xE9</p>", &encoding, &codePage);
  EXPECT_EQ(encoding, heDefault);
  EXPECT_EQ(Dump(root.get()), "meta charset=windows-9999\np\n  \"é\"\n");

  THtmlParser hp(platform::AnsiToString("<meta charset=\"windows-1251\"><p>\xE9</p>"));
  hp.IgnoreMetaEncoding = true;
  while (hp.NextItem()) {
  }
  EXPECT_EQ(hp.Encoding, heDefault);
  EXPECT_FALSE(hp.FEncodingProcessed);
}

}  // namespace
}  // namespace vyk

namespace vyk {
namespace {

// Well-formed and ill-formed pieces of UTF-8.
const char* const kUtf8Pieces[] = {
    "",         "caf\xC3\xA9",   "\xC3\x80",     "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\xC3",         "\xE2\x82",
    "\xC0\x80", "\xE0\x80\x80",  "\xED\xA0\x80", "\xF4\x90\x80\x80", "\x80",         "\xC3\xA9\xFF", "\xE2\x82\x80",
    "\x9F",     "\xF0\x90\x80",  "\xEF\xBB\xBF",
};

TEST(HtmlCharset, WellFormedUtf8DecodesAsTheGeneralDecoderDoes) {
  // Each piece after runs of ASCII that put it on and around the edges of the pieces
  // the decoding goes by.
  for (const char* piece : kUtf8Pieces)
    for (size_t pad : {size_t(0), size_t(1), size_t(15), size_t(1019), size_t(1020), size_t(1021), size_t(1022),
                       size_t(1023), size_t(2043), size_t(2044), size_t(2045)})
      for (size_t tail : {size_t(0), size_t(1), size_t(1500)}) {
        const std::string bytes = std::string(pad, 'a') + piece + std::string(tail, 'z');
        String got = u"left over";
        const bool ok = HtDecodeWellFormedUtf8(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), got);
        EXPECT_EQ(ok, platform::StringToUtf8(platform::Utf8ToString(bytes)) == bytes) << pad << " " << piece;
        if (ok) {
          EXPECT_EQ(got, platform::Utf8ToString(bytes)) << pad << " " << piece;
        }
      }
  // Text made only of multi-unit sequences fills the pieces to their last units.
  std::string many;
  for (int k = 0; k < 700; ++k) many += k % 3 ? "\xF0\x9F\x98\x80" : "\xC3\xA9";
  String got;
  ASSERT_TRUE(HtDecodeWellFormedUtf8(reinterpret_cast<const uint8_t*>(many.data()), many.size(), got));
  EXPECT_EQ(got, platform::Utf8ToString(many));
}

TEST(HtmlCharset, MetaSwitchesReadTheRestWholeAcrossPieces) {
  // The rest of the text turns back into bytes a piece at a time: high bytes on and
  // around the pieces' edges, and a rest that ends in the middle of one.
  const std::string utf8 = "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";
  const std::string cyrillic = platform::EncodeCodePage(1251, u"\u0422\u0435\u0441\u0442");
  for (size_t pad : {size_t(0), size_t(2030), size_t(2040), size_t(2044), size_t(2045), size_t(2046), size_t(2047),
                     size_t(2048), size_t(4090), size_t(5000)}) {
    const std::string filler(pad, 'a');
    auto root = ParseAnsi("<meta charset=utf-8><p>" + filler + utf8 + filler + "</p>");
    ASSERT_NE(root->FindNode(u"p"), nullptr);
    EXPECT_EQ(U8(root->FindNode(u"p")->GetNode(0)->Content()), filler + utf8 + filler) << pad;
    root = ParseAnsi("<meta charset=windows-1251><p>" + filler + cyrillic + filler + "</p>");
    ASSERT_NE(root->FindNode(u"p"), nullptr);
    EXPECT_EQ(root->FindNode(u"p")->GetNode(0)->Content(),
              platform::Utf8ToString(filler) + u"\u0422\u0435\u0441\u0442" + platform::Utf8ToString(filler))
        << pad;
  }
}

TEST(HtmlCharset, AnsiFileTextIsTheCodePageText) {
  // Lengths around the pieces the decoding goes by, high bytes at their edges.
  for (size_t n : {size_t(2), size_t(1023), size_t(1024), size_t(1025), size_t(2049), size_t(5000)})
    for (size_t high : {size_t(1), size_t(1023), size_t(1024), n - 1}) {
      std::string bytes(n, 'x');
      bytes[0] = 'a';
      if (high < n) bytes[high] = '\x80';
      if (high + 1 < n) bytes[high + 1] = '\xE9';
      EXPECT_EQ(HtDecodeTextBytes(bytes), platform::AnsiToString(bytes)) << n << " " << high;
    }
}

}  // namespace
}  // namespace vyk
