// Documents saved in the PDF/A modes, checked with qpdf, pdffonts and pdftotext, and
// by reading the XMP identification and the output intent back.
#ifndef POINTERHOLDER_TRANSITION
#define POINTERHOLDER_TRANSITION 4
#endif
#include <gtest/gtest.h>
#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "conversion/xPDF7.h"
#include "tests/conversion/pdf/PdfTestFiles.h"
#include "tests/support/TestSupport.h"

namespace {

using namespace conversion;
using tests::pdf::U16;
namespace fs = std::filesystem;

std::string Quoted(const fs::path& p) { return "'" + p.string() + "'"; }

// One A4 page: "Hello PDF/A world" in Helvetica, not embedded, and a square filled
// in DeviceCMYK; with `type3` also a word in a Type 3 font that has no ToUnicode map.
void MakeSource(const fs::path& file, bool type3) {
  const std::string content = std::string("BT /F1 24 Tf 72 700 Td (Hello PDF/A world) Tj ET 0 0 1 0 k 72 500 100 100 re f") +
                              (type3 ? " BT /F2 24 Tf 72 400 Td (aaa) Tj ET" : "");
  const std::string glyph = "1000 0 0 0 1000 1000 d1 0 0 1000 1000 re f";
  tests::pdf::WriteRawPdf(
      file, {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
             "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 5 0 R /F2 6 0 R >> >> "
             "/Contents 4 0 R >>",
             "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
             "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
             "<< /Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000] /FontMatrix [0.001 0 0 0.001 0 0] "
             "/CharProcs << /a 7 0 R >> /Encoding << /Type /Encoding /Differences [97 /a] >> /FirstChar 97 "
             "/LastChar 97 /Widths [1000] /Resources << >> >>",
             "<< /Length " + std::to_string(glyph.size()) + " >>\nstream\n" + glyph + "\nendstream"});
}

std::string StreamText(QPDFObjectHandle stream) {
  std::shared_ptr<Buffer> data = stream.getStreamData(qpdf_dl_generalized);
  return std::string(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
}

std::string XmpValue(const std::string& xmp, const std::string& name) {
  for (const char quote : {'\'', '"'}) {
    const size_t at = xmp.find(name + "=" + quote);
    if (at != std::string::npos) {
      const size_t start = at + name.size() + 2;
      return xmp.substr(start, xmp.find(quote, start) - start);
    }
  }
  const size_t at = xmp.find("<" + name + ">");
  if (at == std::string::npos) return "(none)";
  const size_t start = at + name.size() + 2;
  return xmp.substr(start, xmp.find('<', start) - start);
}

// What a PDF/A reader checks, as one line.
std::string Describe(const fs::path& file) {
  std::ostringstream d;
  const std::string bytes = tests::ReadFileText(file);
  d << bytes.substr(0, 8);
  d << " check=" << (tests::CommandOutput("qpdf --check " + Quoted(file) + " >/dev/null 2>&1; echo $?") == "0\n" ? "ok" : "FAILED");
  QPDF q;
  q.processFile(file.c_str());
  QPDFObjectHandle metadata = q.getRoot().getKey("/Metadata");
  const std::string xmp = metadata.isStream() ? StreamText(metadata) : "";
  d << " part=" << XmpValue(xmp, "pdfaid:part") << " conformance=" << XmpValue(xmp, "pdfaid:conformance")
    << " xmpFilter=" << (metadata.isStream() && metadata.getDict().hasKey("/Filter") ? "yes" : "no");
  QPDFObjectHandle info = q.getTrailer().getKey("/Info");
  d << " producer=" << (info.isDictionary() ? info.getKey("/Producer").getUTF8Value() : "(none)") << '/'
    << XmpValue(xmp, "pdf:Producer");
  QPDFObjectHandle intents = q.getRoot().getKey("/OutputIntents");
  d << " intents=" << (intents.isArray() ? intents.getArrayNItems() : 0);
  if (intents.isArray() && intents.getArrayNItems() == 1) {
    QPDFObjectHandle intent = intents.getArrayItem(0);
    QPDFObjectHandle profile = intent.getKey("/DestOutputProfile");
    d << ' ' << intent.getKey("/S").getName() << " (" << intent.getKey("/OutputConditionIdentifier").getUTF8Value()
      << ")";
    if (profile.isStream()) {
      const std::string icc = StreamText(profile);
      d << " N=" << profile.getDict().getKey("/N").getIntValue() << " icc="
        << (icc == tests::ReadFileText("/usr/share/color/icc/sRGB.icc") ? "sRGB.icc" : "OTHER") << " space="
        << icc.substr(16, 3);  // the colour space signature, "RGB "
    }
  }
  // Object and cross-reference streams are not allowed in PDF/A-1.
  d << " objstm=" << (bytes.find("/ObjStm") != std::string::npos ? "yes" : "no");
  int fonts = 0, embedded = 0;
  std::istringstream rows(tests::CommandOutput("pdffonts " + Quoted(file)));
  std::string row;
  for (int n = 0; std::getline(rows, row); ++n) {
    if (n < 2) continue;  // the column names and the rule
    std::istringstream cells(row);
    std::vector<std::string> c;
    for (std::string cell; cells >> cell;) c.push_back(cell);
    if (c.size() < 6) continue;
    ++fonts;
    embedded += c[c.size() - 5] == "yes";  // emb, sub, uni, object, generation
  }
  d << " fonts=" << embedded << '/' << fonts << " embedded";
  d << " text=" << (tests::CommandOutput("pdftotext " + Quoted(file) + " -").find("Hello PDF/A world") != std::string::npos ? "kept" : "LOST");
  return d.str();
}

struct PdfACase {
  TPDFA_Ver version;
  bool newDocument;
  const char* expected;
};

const char* const kTail =
    " producer=Quillmarsh/Quillmarsh intents=1 /GTS_PDFA1 (sRGB IEC61966-2.1) N=3 icc=sRGB.icc space=RGB";

class PdfAModesTest : public ::testing::TestWithParam<PdfACase> {
 protected:
  tests::TempDir dir;
};

const PdfACase kModes[] = {
    {TPDFA_Ver::pdfa_none, true, "%PDF-1.4 check=ok part=1 conformance=B xmpFilter=no"},
    {TPDFA_Ver::pdfa_1b, false, "%PDF-1.4 check=ok part=1 conformance=B xmpFilter=no"},
    {TPDFA_Ver::pdfa_2b, true, "%PDF-1.7 check=ok part=2 conformance=B xmpFilter=no"},
    {TPDFA_Ver::pdfa_2u, true, "%PDF-1.7 check=ok part=2 conformance=U xmpFilter=no"},
    {TPDFA_Ver::pdfa_3b, true, "%PDF-1.7 check=ok part=3 conformance=B xmpFilter=no"},
    {TPDFA_Ver::pdfa_3b, false, "%PDF-1.7 check=ok part=3 conformance=B xmpFilter=no"},
    {TPDFA_Ver::pdfa_3u, false, "%PDF-1.7 check=ok part=3 conformance=U xmpFilter=no"},
};

TEST_P(PdfAModesTest, SavedDocumentIsPdfA) {
  const PdfACase& c = GetParam();
  MakeSource(dir / "in.pdf", false);
  TxPDF pdf;
  ASSERT_EQ(pdf.LoadFromFile(U16(dir / "in.pdf"), u""), 1);
  // Text drawn by the pack comes with its own embedded subset.
  pdf.AddFont(u"Helvetica");
  pdf.DrawText(72, 300, "drawn by the pack");
  pdf.FixProducer();
  ASSERT_TRUE(pdf.SetPDFAModeEx(c.version, c.newDocument));
  // Names Ghostscript would read as a page pattern, an option or an argument file.
  const fs::path target = dir / "-@out %d.pdf";
  ASSERT_EQ(pdf.SaveToFile(target.string()), 1) << pdf.LastErrorCode();
  EXPECT_EQ(Describe(target), std::string(c.expected) + kTail + " objstm=no fonts=2/2 embedded text=kept");
  EXPECT_NE(tests::CommandOutput("pdftotext " + Quoted(target) + " -").find("drawn by the pack"), std::string::npos);
  EXPECT_EQ(std::vector<fs::path>(fs::directory_iterator(dir.Path()), {}).size(), 2u);  // in.pdf and the target
}

INSTANTIATE_TEST_SUITE_P(Modes, PdfAModesTest, ::testing::ValuesIn(kModes));

TEST(PdfAModes, LevelUNeedsEveryFontMappedToUnicode) {
  tests::TempDir dir;
  MakeSource(dir / "in.pdf", true);
  for (const bool unicode : {true, false}) {
    TxPDF pdf;
    ASSERT_EQ(pdf.LoadFromFile(U16(dir / "in.pdf"), u""), 1);
    ASSERT_TRUE(pdf.SetPDFAModeEx(unicode ? TPDFA_Ver::pdfa_2u : TPDFA_Ver::pdfa_2b, true));
    const fs::path target = dir / (unicode ? "u.pdf" : "b.pdf");
    // The Type 3 font maps its code through a Differences name only: fine for level B,
    // not for level U, which then writes nothing.
    EXPECT_EQ(pdf.SaveToFile(target.string()), unicode ? 0 : 1);
    EXPECT_EQ(fs::exists(target), !unicode);
    if (unicode) {
      EXPECT_EQ(pdf.LastErrorStr(), u"Could not open output file");
    }
  }
}

TEST(PdfAModes, ProducerWithMarkupCharactersKeepsTheXmpWellFormed) {
  tests::TempDir dir;
  MakeSource(dir / "in.pdf", false);
  TxPDF pdf;
  ASSERT_EQ(pdf.LoadFromFile(U16(dir / "in.pdf"), u""), 1);
  pdf.SetInformation(6, "Q&A <'x'>\x01");
  ASSERT_TRUE(pdf.SetPDFAModeEx(TPDFA_Ver::pdfa_2b, true));
  ASSERT_EQ(pdf.SaveToFile((dir / "a.pdf").string()), 1);
  QPDF q;
  q.processFile((dir / "a.pdf").c_str());
  EXPECT_EQ(q.getTrailer().getKey("/Info").getKey("/Producer").getUTF8Value(), "Q&A <'x'>");
  const std::string xmp = StreamText(q.getRoot().getKey("/Metadata"));
  EXPECT_EQ(XmpValue(xmp, "pdf:Producer"), "Q&amp;A &lt;&apos;x&apos;&gt;");
  tests::WriteFileText(dir / "xmp.xml", xmp);
  EXPECT_EQ(tests::CommandOutput("xmllint --noout " + Quoted(dir / "xmp.xml") + " 2>&1; echo $?"), "0\n");
}

TEST(PdfAModes, ModesTheConverterCannotMake) {
  tests::TempDir dir;
  TxPDF pdf;
  pdf.NewDocument();
  for (int mode : {0, 1, 3, 200, 203, 300, 304})
    EXPECT_EQ(pdf.SetPDFAMode(mode), 0) << mode;
  // Without Ghostscript no mode can be made.
  const std::string path = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
  setenv("PATH", dir.Path().c_str(), 1);
  const bool accepted = pdf.SetPDFAModeEx(TPDFA_Ver::pdfa_2b, true);
  setenv("PATH", path.c_str(), 1);
  EXPECT_FALSE(accepted);
  // Nothing accepted: the document is saved as it is.
  ASSERT_EQ(pdf.SaveToFile((dir / "plain.pdf").string()), 1);
  QPDF q;
  q.processFile((dir / "plain.pdf").c_str());
  EXPECT_FALSE(q.getRoot().hasKey("/OutputIntents"));
}

}  // namespace
