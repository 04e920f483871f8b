// PDF/A files: the XMP packet and its escaping, the catalog's output intent with the
// embedded profile, and files that Ghostscript's PDF/A writer takes without complaint.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/process/Process.h"
#include "platform/rtl/BinaryStream.h"
#include "tarnel/PdfArchive.h"
#include "tarnel/PdfCanvas.h"
#include "tarnel/PdfCatalog.h"
#include "tarnel/PdfDocument.h"
#include "tests/support/TestSupport.h"
#include "tests/tarnel/PdfTestSupport.h"

namespace tarnel::tests {
namespace {

struct TEscapeCase {
  std::u16string In;
  std::string Out;
};

TEST(PdfArchive, XmpEscape) {
  const TEscapeCase cases[] = {
      {u"a < b & c > d", "a &lt; b &amp; c &gt; d"},
      {u"&lt;", "&amp;lt;"},
      {u"bell\u0007here", "bell here"},
      {std::u16string(u"nul\0gone", 8), "nulgone"},
      {u"tab\tlf\ncr\r", "tab\tlf\ncr\r"},
      {u"\u000B\u000C\u001F\u0001", "    "},
      {u"\U0001F600", "\xF0\x9F\x98\x80"},
      {u"lone \xD800 high", "lone   high"},
      {u"lone \xDC00 low", "lone   low"},
      {u"\uFFFE\uFFFF\uFFFD", "  \xEF\xBF\xBD"},
      {u"\u00E9\u4E2D", "\xC3\xA9\xE4\xB8\xAD"},
  };
  for (const TEscapeCase& c : cases) EXPECT_EQ(XmpEscape(c.In), c.Out);
}

TEST(PdfArchive, PacketRepeatsTheInformation) {
  TPdfDocument doc(false, 0, true);
  TPdfInfo& info = *doc.Info();
  info.SetCreationDate(kFixedDate);
  info.SetModDate(kFixedDate + 1);
  info.SetCreator(u"Maker");
  info.SetTitle(u"A & <B>");
  info.SetAuthor(u"Ann");
  info.SetKeywords(u"k1, k2");
  EXPECT_EQ(XmpPacket(info, pdfa1B),
            "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>"
            "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\" x:xmptk=\"Tarnel\">"
            "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
            "<rdf:Description rdf:about=\"\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\">"
            "<xmp:CreateDate>2024-03-05T14:07:09Z</xmp:CreateDate>"
            "<xmp:ModifyDate>2024-03-06T14:07:09Z</xmp:ModifyDate>"
            "<xmp:CreatorTool>Maker</xmp:CreatorTool></rdf:Description>"
            "<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\">"
            "<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">A &amp; &lt;B&gt;</rdf:li></rdf:Alt></dc:title>"
            "<dc:creator><rdf:Seq><rdf:li xml:lang=\"x-default\">Ann</rdf:li></rdf:Seq></dc:creator>"
            "<dc:description><rdf:Alt><rdf:li xml:lang=\"x-default\"></rdf:li></rdf:Alt></dc:description>"
            "</rdf:Description>"
            "<rdf:Description rdf:about=\"\" xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\">"
            "<pdf:Keywords>k1, k2</pdf:Keywords><pdf:Producer>Brindlewick PDF engine 1.18.7650</pdf:Producer>"
            "</rdf:Description>"
            "<rdf:Description rdf:about=\"\" xmlns:pdfaid=\"http://www.aiim.org/pdfa/ns/id/\">"
            "<pdfaid:part>1</pdfaid:part><pdfaid:conformance>B</pdfaid:conformance></rdf:Description>"
            "</rdf:RDF></x:xmpmeta><?xpacket end=\"w\"?>");
  const std::string packet = XmpPacket(info, pdfa3A);
  EXPECT_NE(packet.find("<pdfaid:part>3</pdfaid:part><pdfaid:conformance>A</pdfaid:conformance>"),
            std::string::npos);
}

TEST(PdfArchive, ProfileIsTheInstalledSrgbProfile) {
  const std::string file = ::tests::ReadFileText("/usr/share/color/icc/sRGB.icc");
  const std::span<const uint8_t> profile = PdfOutputProfile();
  ASSERT_EQ(profile.size(), file.size());
  EXPECT_TRUE(std::equal(profile.begin(), profile.end(), reinterpret_cast<const uint8_t*>(file.data())));
  // An RGB display profile with XYZ connection space.
  EXPECT_EQ(std::string(file, 12, 12), "mntrRGB XYZ ");
}

std::string SavedArchive(TPdfALevel Level, TPdfFileFormat Format) {
  TPdfDocument doc(true);
  doc.SetFileFormat(Format);
  doc.SetPDFA(Level);
  doc.Info()->SetTitle(u"Archive <1> & more");
  doc.AddPage();
  TPdfCanvas& C = *doc.Canvas();
  C.SetRGBFillColor(0x2040C0);
  C.Rectangle(20, 20, 50, 50);
  C.Fill();
  platform::TMemoryStream stream;
  doc.SaveToStream(stream, kFixedDate);
  return std::string(stream.Bytes().begin(), stream.Bytes().end());
}

TEST(PdfArchive, CatalogCarriesIntentMetadataAndStructure) {
  const std::string file = SavedArchive(pdfa1B, pdf13);
  EXPECT_EQ(file.substr(0, 8), "%PDF-1.4");
  EXPECT_EQ(SavedArchive(pdfa1B, pdf16).substr(0, 8), "%PDF-1.6");
  const std::string catalog = ObjectDictionary(file, 1);
  for (const char* part : {"/OutputIntents[<</Type/OutputIntent/S/GTS_PDFA1/OutputConditionIdentifier(sRGB)"
                           "/RegistryName(http://www.color.org)/DestOutputProfile ",
                           "/MarkInfo <</Marked true>>", "/StructTreeRoot<<>>", "/Metadata "})
    EXPECT_NE(catalog.find(part), std::string::npos) << part << " in " << catalog;
  // The packet is stored as it is, with the title escaped.
  const size_t at = file.find("<?xpacket begin=");
  ASSERT_NE(at, std::string::npos);
  EXPECT_NE(file.find("Archive &lt;1&gt; &amp; more", at), std::string::npos);
  EXPECT_NE(file.find("<pdfaid:part>1</pdfaid:part><pdfaid:conformance>B</pdfaid:conformance>", at),
            std::string::npos);
  EXPECT_NE(file.find("/ID["), std::string::npos);
}

TEST(PdfArchive, ToolsAcceptTheFile) {
  for (const char* tool : {"qpdf", "gs", "xmllint", "pdftotext"})
    if (platform::process::FindProgram(tool).empty()) GTEST_SKIP() << tool << " is not installed";
  ::tests::TempDir dir;
  const std::filesystem::path path = dir / "a.pdf", again = dir / "again.pdf", xmp = dir / "meta.xml";
  const std::string file = SavedArchive(pdfa1B, pdf14);
  ::tests::WriteFileText(path, file);
  EXPECT_EQ(QpdfProblems(path), "");
  // The packet is well-formed XML.
  const size_t from = file.find("<?xpacket begin="), to = file.find("<?xpacket end=\"w\"?>");
  ::tests::WriteFileText(xmp, file.substr(from, to + 19 - from));
  EXPECT_EQ(RunTool("xmllint --noout '" + xmp.string() + "'"), "");
  // Ghostscript's PDF/A writer takes it as it is and keeps its text.
  const std::string gs = RunTool("gs -q -dPDFA=1 -dBATCH -dNOPAUSE -dNOSAFER -sColorConversionStrategy=RGB "
                                 "-dPDFACompatibilityPolicy=2 -sDEVICE=pdfwrite -sOutputFile='" +
                                 again.string() + "' '" + path.string() + "'");
  EXPECT_EQ(gs.find("exit status"), std::string::npos) << gs;
  EXPECT_EQ(QpdfProblems(again), "");
  EXPECT_EQ(RunTool("pdftotext '" + path.string() + "' -"), RunTool("pdftotext '" + again.string() + "' -"));
  EXPECT_EQ(PdfInfoField(again, "Title"), "Archive <1> & more");
}

}  // namespace
}  // namespace tarnel::tests
