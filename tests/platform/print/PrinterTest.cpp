// The printing layer: a queue's capabilities read from printer attributes, the paper
// and bin tables, the device mode, and documents that become PDF jobs with the device
// mode's options. Jobs go to a sink here, never to a print service.
#include <gtest/gtest.h>

#include <cups/cups.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/graphics/Graphics.h"
#include "platform/graphics/Paint.h"
#include "platform/print/CupsPrinters.h"
#include "platform/print/PaperTables.h"
#include "platform/print/PrintJob.h"
#include "platform/print/Printer.h"
#include "tests/support/TestSupport.h"

namespace platform::print {
namespace {

using tests::CommandOutput;
using tests::WriteFileText;

// Printer attributes as a queue would answer them.
ipp_t* Attributes(std::vector<const char*> Media, std::vector<const char*> Sources, const char* DefaultMedia) {
  // The caller owns the returned message and must free it with ippDelete, as OfficeLaser does once
  // the capabilities are read.
  ipp_t* ipp = ippNew();
  ippAddStrings(ipp, IPP_TAG_PRINTER, IPP_TAG_KEYWORD, "media-supported", static_cast<int>(Media.size()), nullptr,
                Media.data());
  // With no sources the attribute is left out altogether, so the answer looks like that of a queue
  // that doesn't report its trays.
  if (!Sources.empty())
    ippAddStrings(ipp, IPP_TAG_PRINTER, IPP_TAG_KEYWORD, "media-source-supported", static_cast<int>(Sources.size()),
                  nullptr, Sources.data());
  ippAddString(ipp, IPP_TAG_PRINTER, IPP_TAG_KEYWORD, "media-default", nullptr, DefaultMedia);
  return ipp;
}

// A queue chosen to reach each path of the tests: three sizes the paper table knows, one it
// doesn't (oe_photo-l), a custom_min/custom_max pair that stands for a range rather than a paper,
// and a "tray-1" source that has no entry in the bin table.
TPrinterCapabilities OfficeLaser() {
  ipp_t* ipp = Attributes({"iso_a4_210x297mm", "na_letter_8.5x11in", "iso_a5_148x210mm", "oe_photo-l_3.5x5in",
                           "custom_min_76.2x127mm", "custom_max_215.9x355.6mm"},
                          {"auto", "tray-1", "manual"}, "iso_a4_210x297mm");
  TPrinterCapabilities caps = CapabilitiesFromAttributes(ipp);
  ippDelete(ipp);
  return caps;
}

// Collects the jobs that would be sent.
struct TSink {
  std::vector<TPrintJob> Jobs;
  TSink() {
    // The return value acts as the job number. The count after the push is at least 1, so EndDoc
    // succeeds; the refusing sink in RefusedJobsFail returns 0 instead. The lambda holds this
    // object's address, so a TSink must stay where it was built.
    SetJobSink([this](const TPrintJob& Job) {
      Jobs.push_back(Job);
      return static_cast<int32_t>(Jobs.size());
    });
  }
  // The sink is shared by the whole process. Without this reset it would go on pointing at a
  // destroyed object when a later test prints.
  ~TSink() { SetJobSink(nullptr); }
};

TEST(TPrintCapabilities, FromPrinterAttributes) {
  const TPrinterCapabilities caps = OfficeLaser();
  // The custom_min and custom_max keywords are missing here on purpose: they turn into the
  // CustomSizes flag and must not be offered as papers.
  EXPECT_EQ(caps.Media, (std::vector<std::string>{"iso_a4_210x297mm", "na_letter_8.5x11in", "iso_a5_148x210mm",
                                                  "oe_photo-l_3.5x5in"}));
  EXPECT_TRUE(caps.CustomSizes);
  EXPECT_EQ(caps.Sources, (std::vector<std::string>{"auto", "tray-1", "manual"}));
  EXPECT_EQ(caps.DefaultMedia, "iso_a4_210x297mm");
  // A null answer gives empty capabilities rather than a failure.
  EXPECT_TRUE(CapabilitiesFromAttributes(nullptr).Media.empty());
}

TEST(TPaperTables, PapersAndBinsAreData) {
  ASSERT_FALSE(PaperTable().empty());
  ASSERT_NE(PaperById(9), nullptr);
  EXPECT_EQ(PaperById(9)->Media, "iso_a4_210x297mm");
  EXPECT_EQ(PaperById(9)->Name, u"A4");
  EXPECT_EQ(PaperForMedia("na_letter_8.5x11in")->Id, 1);
  // A name the table does not hold is found by the size it carries.
  EXPECT_EQ(PaperForMedia("iso_a4-extra_210x297mm")->Id, 9);
  // 3.5 x 5 inches is 88.9 x 127 mm. Neither the name nor that size is in the table, so the result
  // is null and callers must check before using it.
  EXPECT_EQ(PaperForMedia("oe_photo-l_3.5x5in"), nullptr);
  // Sizes are in tenths of a millimetre, width first. Inch names are converted: 8.5 x 254 = 2159
  // and 11 x 254 = 2794.
  EXPECT_EQ(MediaSize("iso_a4_210x297mm"), std::make_pair(2100, 2970));
  EXPECT_EQ(MediaSize("na_letter_8.5x11in"), std::make_pair(2159, 2794));
  EXPECT_FALSE(MediaSize("nonsense"));
  EXPECT_EQ(BinForKeyword("manual")->Id, 4);
  EXPECT_EQ(BinForKeyword("auto")->Id, 7);
  EXPECT_EQ(BinForKeyword("tray-1"), nullptr);
}

TEST(TPrinter, PapersBinsAndTheDeviceMode) {
  TPrinter& printer = TPrinter::Current();
  printer.Use("office", OfficeLaser());
  const std::vector<TPaperInfo> papers = printer.Papers();
  // Four named media plus one entry for custom sizes, which comes last because the queue reported
  // a custom range.
  ASSERT_EQ(papers.size(), 5u);
  EXPECT_EQ(papers[0].Id, 9);
  EXPECT_EQ(papers[0].Width, 2100);
  // A medium the table lacks still gets an entry: it takes an id from kFirstDriverId on and shows
  // its keyword as its name. Its width comes from the keyword too, 3.5 x 254 = 889.
  EXPECT_EQ(papers[3].Id, kFirstDriverId);
  EXPECT_EQ(papers[3].Name, u"oe_photo-l_3.5x5in");
  EXPECT_EQ(papers[3].Width, 889);
  EXPECT_EQ(papers[4].Id, kCustomPaper);
  const std::vector<TBinInfo> bins = printer.Bins();
  ASSERT_EQ(bins.size(), 3u);
  EXPECT_EQ(bins[0].Id, 7);
  // "tray-1" is unknown to the bin table, so it gets the first driver bin id, while its neighbours
  // keep their table ids. The order is that of the queue's sources.
  EXPECT_EQ(bins[1].Id, kFirstDriverBin);
  EXPECT_EQ(bins[2].Id, 4);
  // The default paper of the queue, portrait.
  EXPECT_EQ(printer.DeviceMode().PaperSize, 9);
  EXPECT_EQ(printer.MediaName(), "iso_a4_210x297mm");
  // Page sizes are in dots, and these figures match 300 per inch: 210 / 25.4 x 300 = 2480.3 and
  // 297 / 25.4 x 300 = 3507.9. The second shows that the result is rounded, not cut off.
  EXPECT_EQ(printer.PageWidth(), 2480);
  EXPECT_EQ(printer.PageHeight(), 3508);
  TDeviceMode* mode = printer.LockDeviceMode();
  ASSERT_NE(mode, nullptr);
  // The changes are made on a copy and take effect through SetDeviceMode.
  TDeviceMode custom = *mode;
  custom.PaperSize = static_cast<int16_t>(kCustomPaper);
  custom.PaperWidth = 2159;
  custom.PaperLength = 2794;
  custom.Orientation = kLandscape;
  printer.SetDeviceMode(custom);
  // The media name keeps the paper's own width and length, 2159 and 2794 tenths, whatever the
  // orientation. Only the page measures below swap for landscape.
  EXPECT_EQ(printer.MediaName(), "custom_215.9x279.4mm");
  EXPECT_DOUBLE_EQ(printer.PageWidthMM(), 279.4);
  EXPECT_DOUBLE_EQ(printer.PageHeightMM(), 215.9);
}

TEST(TPrinter, DocumentsBecomePdfJobs) {
  TSink sink;
  TPrinter& printer = TPrinter::Current();
  // TPrinter::Current is one shared object, so each test starts with Use. It has to put back the
  // queue's default paper: the test above leaves a custom landscape mode behind, and the job below
  // expects A4.
  printer.Use("office", OfficeLaser());
  TDeviceMode mode = printer.DeviceMode();
  mode.Orientation = kLandscape;
  // The field bit marks DefaultSource as set. Bin 4 is the table's entry for "manual", which is
  // the keyword the job must carry.
  mode.Fields |= kDmDefaultSource;
  mode.DefaultSource = 4;
  printer.SetDeviceMode(mode);
  printer.Title = u"Quarterly report";
  ASSERT_TRUE(printer.BeginDoc());
  EXPECT_TRUE(printer.Printing());
  ASSERT_NE(printer.Canvas(), nullptr);
  printer.Canvas()->FillRectangle(platform::graphics::TPaint(0xFF000000), {100, 100, 500, 300});
  printer.NewPage();
  // BeginDoc already opened page 1, so a single NewPage leads to page 2 and the PDF has two pages.
  EXPECT_EQ(printer.PageNumber(), 2);
  ASSERT_TRUE(printer.EndDoc());
  EXPECT_FALSE(printer.Printing());
  // An ASSERT, because the next line takes a reference to the first job.
  ASSERT_EQ(sink.Jobs.size(), 1u);
  const TPrintJob& job = sink.Jobs[0];
  EXPECT_EQ(job.Printer, "office");
  EXPECT_EQ(job.Title, "Quarterly report");
  EXPECT_EQ(job.Format, "application/pdf");
  EXPECT_EQ(job.Option("media"), "iso_a4_210x297mm");
  // 4 is IPP's value for landscape. The turn travels in this option, while "media" still names the
  // upright sheet.
  EXPECT_EQ(job.Option("orientation-requested"), "4");
  EXPECT_EQ(job.Option("media-source"), "manual");
  // Two landscape A4 pages, as pdfinfo reads them.
  tests::TempDir dir;
  const std::string file = (dir / "job.pdf").string();
  WriteFileText(file, std::string_view(reinterpret_cast<const char*>(job.Document.data()), job.Document.size()));
  // pdfinfo reports points, 72 to the inch: 297 mm is 841.89 and 210 mm is 595.276. The long side
  // comes first, so the pages themselves are landscape.
  const std::string info = CommandOutput("pdfinfo " + file);
  EXPECT_NE(info.find("Pages:           2"), std::string::npos) << info;
  EXPECT_NE(info.find("Page size:       841.89 x 595.276 pts (A4)"), std::string::npos) << info;
  // The tool's own output is thrown away and the shell prints its exit status, so "0" means that
  // qpdf found neither errors nor warnings.
  EXPECT_EQ(CommandOutput("qpdf --check " + file + " >/dev/null 2>&1; echo $?"), "0\n");
}

TEST(TPrinter, WithoutAPrinterNothingPrints) {
  TSink sink;
  TPrinter& printer = TPrinter::Current();
  // An empty name with empty capabilities stands for having no printer. It also clears the queue
  // an earlier test may have selected.
  printer.Use("", {});
  EXPECT_FALSE(printer.HasPrinter());
  EXPECT_TRUE(printer.Papers().empty());
  EXPECT_TRUE(printer.Bins().empty());
  EXPECT_EQ(printer.LockDeviceMode(), nullptr);
  EXPECT_FALSE(printer.BeginDoc());
  EXPECT_FALSE(printer.Printing());
  EXPECT_EQ(printer.Canvas(), nullptr);
  // EndDoc without a document begun returns false and sends nothing, so a caller that ignored
  // BeginDoc's result gets no stray job.
  EXPECT_FALSE(printer.EndDoc());
  EXPECT_TRUE(sink.Jobs.empty());
}

TEST(TPrinter, RefusedJobsFail) {
  // A sink result of 0 means the job was refused. BeginDoc can't know this yet, so the failure
  // shows only in EndDoc.
  SetJobSink([](const TPrintJob&) { return 0; });
  TPrinter& printer = TPrinter::Current();
  printer.Use("office", OfficeLaser());
  ASSERT_TRUE(printer.BeginDoc());
  EXPECT_FALSE(printer.EndDoc());
  SetJobSink(nullptr);
}

}  // namespace
}  // namespace platform::print
