#include "vyk/htoffice/FormatQualifier.h"

#include <gtest/gtest.h>

#include "platform/rtl/BinaryStream.h"
#include "tests/support/TestSupport.h"
#include "tests/support/ZipWriter.h"
#include "tests/vyk/htoffice/CompoundFileBuilder.h"

namespace tests::office {
namespace {

std::string Compound(std::initializer_list<std::u16string> Names) {
  TCompoundFileBuilder b;
  for (const std::u16string& n : Names) b.Add(n, Bytes(20));
  const std::vector<uint8_t> bytes = b.Build();
  return std::string(bytes.begin(), bytes.end());
}

// The answer, with the stream checked to be back where it stood (Prefix bytes in).
std::string FormatOf(const std::string& Bytes, size_t Prefix = 0) {
  platform::TMemoryStream s(std::vector<uint8_t>(Bytes.begin(), Bytes.end()));
  s.Seek(static_cast<int64_t>(Prefix), platform::SeekOrigin::Beginning);
  vyk::THtFormatQualifier q;
  const std::string format = platform::StringToUtf8(q.GetFormat(s));
  EXPECT_EQ(s.Position(), static_cast<int64_t>(Prefix)) << "not back for " << format;
  return format;
}

std::string Padded(std::string Head, size_t Size = 512, char Fill = 'x') {
  Head.resize(std::max(Size, Head.size()), Fill);
  return Head;
}

TEST(FormatQualifier, NamesFormatsByTheirFirstBytes) {
  const struct {
    std::string Bytes;
    const char* Format;
  } kCases[] = {
      {Padded("{\\rtf1\\ansi"), "RTF"},
      {Padded("\x09\x08\x10\x00"), "XLS"},
      {Padded("%PDF-1.7\n"), "PDF"},
      // The 511-byte PDF names itself too: a short stream is tested on what it has.
      {Padded("%PDF-1.4\n", 511), "PDF"},
      {Padded("%PDF-1.4\n", 300), "PDF"},
      {"%PD", ""},
      {"\xD0\xCF", ""},
      {"", ""},
      // Text with a byte-order mark.
      {Padded("\xEF\xBB\xBF \r\n<html>"), "HTML"},
      {Padded("\xEF\xBB\xBF  Hello"), "TXT"},
      {Padded("\xEF\xBB\xBF", 512, ' '), ""},
      {Padded(std::string("\xFF\xFE<\0h\0", 6)), "HTML"},
      // White space before the "<" stops at the zero high byte.
      {Padded(std::string("\xFF\xFE \0<\0", 6)), "TXT"},
      {Padded("\xFE\xFF\x00<", 512, '\0'), "TXT"},
      // Without a mark: only an HTML start tag or a DOCTYPE declaration of HTML, or a mail.
      {Padded("Plain ASCII text without a mark"), ""},
      {Padded("  <HTML><body>"), "HTML"},
      {Padded("<htm"), "HTML"},
      {Padded("<!DOCTYPE html>\n<html>"), "HTML"},
      {Padded("\n<!doctype HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\">"), "HTML"},
      {Padded("<!DOCTYPE svg>"), ""},
      {Padded("<!DOCTYPE htmlx>"), ""},
      {Padded("<?xml version=\"1.0\"?><html>"), ""},
      {Padded("\xEF\xBB\xBF<!DOCTYPE html>"), "HTML"},
      {"<!DOCTYPE html>", "HTML"},
      {Padded("From: someone@example.org"), "EML"},
      {Padded("from: someone@example.org"), ""},
      {Padded(std::string(503, ' ') + "<html>", 600), "HTML"},
      {Padded(std::string(504, ' ') + "<html>", 600), ""},
  };
  for (const auto& c : kCases) EXPECT_EQ(FormatOf(c.Bytes), c.Format) << c.Bytes.substr(0, 40);
}

// Formats the design's list leaves out, named by their own signatures, so that a file
// without its extension reaches its reader (they loaded as a page of text).
TEST(FormatQualifier, HelpFilesPicturesAndMetafilesByTheirSignatures) {
  using namespace std::string_literals;
  std::string emf = Padded("\x01\0\0\0\x6C\0\0\0"s, 512, '\0');
  emf.replace(40, 4, " EMF");
  std::string notEmf = emf;
  notEmf.replace(40, 4, " EMX");
  const struct {
    std::string Bytes;
    const char* Format;
  } kCases[] = {
      {Padded("ITSF\x03\0\0\0"s), "CHM"},
      {Padded("II*\0\x08\0\0\0"s), "TIFF"},
      {Padded("MM\0*\0\0\0\x08"s), "TIFF"},
      {Padded("II+\0"s), ""},  // BigTIFF: the picture reader does not read it
      {emf, "EMF"},
      {notEmf, ""},
      {Padded("\xD7\xCD\xC6\x9A\0\0"s), "WMF"},
      {Padded("\x01\0\x09\0\0\x03\x20\0\0\0"s), "WMF"},
      {Padded("\x02\0\x09\0\0\x01\x20\0\0\0"s), "WMF"},
      {Padded("\x01\0\x09\0\0\x02\x20\0\0\0"s), ""},  // no WMF version
  };
  for (const auto& c : kCases) EXPECT_EQ(FormatOf(c.Bytes), c.Format) << c.Bytes.substr(0, 8);
}

TEST(FormatQualifier, CompoundFilesByTheirStreams) {
  EXPECT_EQ(FormatOf(Compound({u"WordDocument", u"1Table"})), "DOC");
  EXPECT_EQ(FormatOf(Compound({u"Workbook"})), "XLS");
  EXPECT_EQ(FormatOf(Compound({u"Book"})), "XLS");
  EXPECT_EQ(FormatOf(Compound({u"PowerPoint Document", u"Workbook"})), "XLS");  // the order of the tests decides
  EXPECT_EQ(FormatOf(Compound({u"Current User", u"PowerPoint Document"})), "PPT");
  // Only the message's property stream.
  EXPECT_EQ(FormatOf(Compound({u"__properties_version1.0"})), "MSG");
  EXPECT_EQ(FormatOf(Compound({u"__substg1.0_0037001F"})), "");
  // Compound files compare names without case (this pinned "" while names were
  // compared exactly, and such files were refused).
  EXPECT_EQ(FormatOf(Compound({u"workbook"})), "XLS");
  EXPECT_EQ(FormatOf(Compound({u"worddocument", u"1Table"})), "DOC");
  // A damaged compound file names nothing, and the stream goes back all the same.
  EXPECT_EQ(FormatOf(Padded("\xD0\xCF\x11\xE0 broken")), "");
  for (const auto& [file, format] : {std::pair{"letter.doc", "DOC"}, {"sheet.xls", "XLS"}, {"slides.ppt", "PPT"}})
    EXPECT_EQ(FormatOf(ReadFileText(DataDir() / "office" / file)), format) << file;
}

TEST(FormatQualifier, ZipPackagesByTheirParts) {
  const auto zip = [](std::vector<std::string> Names) {
    std::vector<TZipTestEntry> entries;
    for (std::string& n : Names) entries.push_back({n, "<x/>"});
    return ZipArchiveBytes(entries);
  };
  EXPECT_EQ(FormatOf(zip({"[Content_Types].xml", "word/document.xml", "xl/workbook.xml"})), "XLSX");
  EXPECT_EQ(FormatOf(zip({"ppt/presentation.xml"})), "PPTX");
  EXPECT_EQ(FormatOf(zip({"word/document.xml"})), "DOCX");
  EXPECT_EQ(FormatOf(zip({"mimetype", "OEBPS/content.opf"})), "EPUB");
  // EPUB 3 books keep their package anywhere: their mimetype entry names them (they got
  // "no converter").
  const auto book = [](std::string Type) {
    return ZipArchiveBytes({{"mimetype", std::move(Type)}, {"EPUB/package.opf", "<package/>"}});
  };
  EXPECT_EQ(FormatOf(book("application/epub+zip")), "EPUB");
  EXPECT_EQ(FormatOf(book("application/epub+zip\n")), "EPUB");
  EXPECT_EQ(FormatOf(book("application/zip")), "");
  EXPECT_EQ(FormatOf(zip({"content.xml", "meta.xml"})), "SXC");
  // Names are compared as stored.
  EXPECT_EQ(FormatOf(zip({"Word/Document.xml"})), "");
  EXPECT_EQ(FormatOf(zip({"other.txt"})), "");
  EXPECT_EQ(FormatOf(Padded("PK\x03\x04 damaged")), "");
  // A package that starts further into the stream.
  EXPECT_EQ(FormatOf("junk..." + zip({"xl/workbook.xml"}), 7), "XLSX");
  EXPECT_EQ(FormatOf("%PDF" + Padded("%PDF-1.5"), 4), "PDF");
}

}  // namespace
}  // namespace tests::office
