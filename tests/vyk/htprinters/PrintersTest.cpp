// The printer's papers, bins and orientation through THtPrinter, and paged documents
// printed through it: print order and ranges, disabled pages, the paper chosen from
// the page set-up (A4 turned for landscape pages, sizes of the user's own), a new job
// when a page's orientation changes. Jobs go to a sink and are read back with pdfinfo
// and pdftotext.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/print/CupsPrinters.h"
#include "platform/print/PrintJob.h"
#include "platform/print/Printer.h"
#include "tests/support/TestSupport.h"
#include "tests/vyk/htprinters/PrintSupport.h"
#include "vyk/htcanvas/Canvas.h"
#include "vyk/htcanvas/FontCollection.h"
#include "vyk/htcanvas/Page.h"
#include "vyk/htcanvas/TextRun.h"
#include "vyk/htcanvasGDI/CanvasGDI.h"
#include "vyk/htcanvasGDI/MetaCanvasGDI.h"
#include "vyk/htcanvasGDIP/CanvasGP.h"
#include "vyk/htprinters/Printers.h"
#include "vyk/htprinters/PrintPages.h"

namespace tests {
namespace {

using namespace vyk;
using platform::print::TPrinter;
using platform::print::TPrintJob;

// A document of pages that draw "Page <index>".
class TTestSource : public THtPrintSource {
 public:
  TTestSource(int32_t Count, float WidthMM, float HeightMM) : FWidthMM(WidthMM), FHeightMM(HeightMM) {
    for (int32_t i = 0; i < Count; ++i) FPages.push_back(std::make_unique<THtPage>(WidthMM, HeightMM, i + 1, 96));
  }
  int32_t PageCount() const override { return static_cast<int32_t>(FPages.size()); }
  std::vector<int32_t> PrintOrder() const override { return Order; }
  THtPage* Page(int32_t Index) const override { return FPages[static_cast<size_t>(Index)].get(); }
  int32_t PageWidthPixels() const override { return HtPagePixels(FWidthMM, 96); }
  int32_t PageHeightPixels() const override { return HtPagePixels(FHeightMM, 96); }
  float PageWidthMM() const override { return FWidthMM; }
  float PageHeightMM() const override { return FHeightMM; }
  void PlayPage(int32_t Index, THtCanvas& Canvas) override {
    THtFont* font = Canvas.ClassType()->SharedFontCollection()->GetFont(u"Arial", 24, {});
    THtTextStyle style;
    style.Color = 0xFF000000;
    Canvas.DrawString(u"Page " + platform::AsciiToString(std::to_string(Index)), {40, 40, 400, 80}, font, style, 1, -1);
    Played.push_back(Index);
    if (auto* gdi = dynamic_cast<THtCanvasGDI*>(&Canvas)) ReadyForPrinter.push_back(gdi->PrintMode && !gdi->FAllowGDIP);
    if (auto* gp = dynamic_cast<THtCanvasGP*>(&Canvas)) ReadyForPrinter.push_back(gp->Printing());
  }

  std::vector<int32_t> Order;
  std::vector<int32_t> Played;
  // Per played page: whether the canvas had been readied for a printer.
  std::vector<bool> ReadyForPrinter;

 private:
  float FWidthMM, FHeightMM;
  std::vector<std::unique_ptr<THtPage>> FPages;
};

TEST(THtPrinter, PapersAndBins) {
  UseOfficePrinter();
  const THtPapers papers = THtPrinter::ListPapers();
  ASSERT_EQ(papers.size(), 4u);
  EXPECT_EQ(papers[0].ID, 9);
  EXPECT_EQ(papers[0].Name, u"A4");
  EXPECT_FLOAT_EQ(papers[0].SizeMM.X, 210);
  EXPECT_FLOAT_EQ(papers[0].SizeMM.Y, 297);
  EXPECT_EQ(papers[1].Name, u"Letter");
  EXPECT_FLOAT_EQ(papers[1].SizeMM.X, 215.9f);
  EXPECT_EQ(papers[3].ID, kHtCustomPaper);
  EXPECT_TRUE(THtPrinter::SupportsCustomPaperSize());
  std::vector<THtBin> bins{{u"old", 99}};
  THtPrinter::ListBins(bins);
  ASSERT_EQ(bins.size(), 2u);
  EXPECT_EQ(bins[0].ID, 7);
  EXPECT_EQ(bins[1].Name, u"Manual feed");
  EXPECT_EQ(bins[1].ID, 4);
}

TEST(THtPrinter, FindsPapersBySize) {
  UseOfficePrinter();
  uint16_t id = 0;
  float w = 0, h = 0;
  EXPECT_TRUE(THtPrinter::HasPaperSize(210.5f, 297.4f, id, w, h, 1));
  EXPECT_EQ(id, 9);
  EXPECT_FLOAT_EQ(w, 210);
  EXPECT_FALSE(THtPrinter::HasPaperSize(211.2f, 297, id, w, h, 1));
  // Sizes are matched in their own order only.
  EXPECT_FALSE(THtPrinter::HasPaperSize(297, 210, id, w, h, 1));
}

TEST(THtPrinter, SettersEditTheDeviceMode) {
  UseOfficePrinter();
  TPrinter& printer = TPrinter::Current();
  THtPrinter::SetCustomPaperSize(215.9f, 279.4f);
  EXPECT_EQ(printer.DeviceMode().PaperSize, 256);
  EXPECT_EQ(printer.DeviceMode().PaperWidth, 2159);
  EXPECT_EQ(printer.DeviceMode().PaperLength, 2794);
  EXPECT_EQ(printer.DeviceMode().Fields & 0xE, 0xEu);
  THtPrinter::SetPaperSize(11);
  EXPECT_EQ(printer.DeviceMode().PaperSize, 11);
  EXPECT_EQ(printer.MediaName(), "iso_a5_148x210mm");
  THtPrinter::SetOrientation(poLandscape);
  EXPECT_EQ(printer.DeviceMode().Orientation, platform::print::kLandscape);
  THtPrinter::SelectBin(4);
  EXPECT_EQ(printer.DeviceMode().DefaultSource, 4);
  EXPECT_EQ(printer.DeviceMode().Fields & 0x200, 0x200u);
}

TEST(THtPrinter, WithoutAPrinter) {
  TPrinter::Current().Use("", {});
  EXPECT_TRUE(THtPrinter::ListPapers().empty());
  std::vector<THtBin> bins{{u"kept", 1}};
  THtPrinter::ListBins(bins);
  ASSERT_EQ(bins.size(), 1u);
  EXPECT_EQ(bins[0].Name, u"kept");
  THtPrinter::SetOrientation(poLandscape);
  EXPECT_EQ(TPrinter::Current().DeviceMode().Orientation, platform::print::kPortrait);
  TTestSource source(2, 210, 297);
  TJobSink sink;
  EXPECT_FALSE(HtPrintMeta(nullptr, source, u"x", &THtCanvasGDI::ClassInfo));
  EXPECT_TRUE(sink.Jobs.empty());
  EXPECT_TRUE(source.Played.empty());
}

TEST(HtPrintMeta, PrintOrderAndRange) {
  UseOfficePrinter();
  TJobSink sink;
  TTestSource source(3, 210, 297);
  source.Order = {2, 0, 1};
  THtPrintDialog dialog;
  dialog.Execute = [](THtPrintDialog& D) {
    EXPECT_EQ(D.MinPage, 1);
    EXPECT_EQ(D.MaxPage, 3);
    D.PageRange = true;
    D.FromPage = 2;
    D.ToPage = 3;
    return true;
  };
  ASSERT_TRUE(HtPrintMeta(&dialog, source, u"", &THtCanvasGDI::ClassInfo));
  // Entries 2 and 3 of the order: the pages of index 0 and 1, in that order.
  EXPECT_EQ(source.Played, (std::vector<int32_t>{0, 1}));
  ASSERT_EQ(sink.Jobs.size(), 1u);
  EXPECT_EQ(sink.Jobs[0].Title, "Unnamed");
  EXPECT_EQ(sink.Jobs[0].Option("media"), "iso_a4_210x297mm");
  EXPECT_EQ(sink.Jobs[0].Option("orientation-requested"), "3");
  EXPECT_EQ(PageTexts(sink.Jobs[0]), (std::vector<std::string>{"Page 0", "Page 1"}));
}

TEST(HtPrintMeta, LandscapePagesOnA4) {
  UseOfficePrinter();
  TJobSink sink;
  TTestSource source(2, 297, 210);
  ASSERT_TRUE(HtPrintMeta(nullptr, source, u"Wide", &THtCanvasGP::ClassInfo));
  ASSERT_EQ(sink.Jobs.size(), 1u);
  EXPECT_EQ(sink.Jobs[0].Title, "Wide");
  EXPECT_EQ(sink.Jobs[0].Option("media"), "iso_a4_210x297mm");
  EXPECT_EQ(sink.Jobs[0].Option("orientation-requested"), "4");
  EXPECT_EQ(PageTexts(sink.Jobs[0]), (std::vector<std::string>{"Page 0", "Page 1"}));
}

TEST(HtPrintMeta, CustomPaperSizes) {
  UseOfficePrinter();
  TJobSink sink;
  TTestSource source(1, 100, 150);
  ASSERT_TRUE(HtPrintMeta(nullptr, source, u"Card", &THtCanvasGDI::ClassInfo));
  ASSERT_EQ(sink.Jobs.size(), 1u);
  EXPECT_EQ(sink.Jobs[0].Option("media"), "custom_100x150mm");
  // Without sizes of the user's own the printer keeps its paper.
  TPrinter::Current().Use("plain", PrinterCapabilities({"iso_a4_210x297mm"}, {}));
  ASSERT_TRUE(HtPrintMeta(nullptr, source, u"Card", &THtCanvasGDI::ClassInfo));
  ASSERT_EQ(sink.Jobs.size(), 2u);
  EXPECT_EQ(sink.Jobs[1].Option("media"), "iso_a4_210x297mm");
}

TEST(HtPrintMeta, DisabledPagesAndOrientationChanges) {
  UseOfficePrinter();
  TJobSink sink;
  TTestSource source(4, 210, 297);
  source.Page(1)->Disabled = true;
  source.Page(2)->Orientation = coLandscape;
  source.Page(3)->Orientation = coDefault;
  ASSERT_TRUE(HtPrintMeta(nullptr, source, u"Mixed", &THtCanvasGDI::ClassInfo));
  EXPECT_EQ(source.Played, (std::vector<int32_t>{0, 2, 3}));
  // The landscape page ends the first job and starts one in its orientation.
  ASSERT_EQ(sink.Jobs.size(), 2u);
  EXPECT_EQ(sink.Jobs[0].Option("orientation-requested"), "3");
  EXPECT_EQ(PageTexts(sink.Jobs[0]), (std::vector<std::string>{"Page 0"}));
  EXPECT_EQ(sink.Jobs[1].Option("orientation-requested"), "4");
  EXPECT_EQ(PageTexts(sink.Jobs[1]), (std::vector<std::string>{"Page 2", "Page 3"}));
}

TEST(HtPrintMeta, NothingPrintedIsNoSuccess) {
  UseOfficePrinter();
  TJobSink sink;
  TTestSource none(0, 210, 297);
  EXPECT_FALSE(HtPrintMeta(nullptr, none, u"Empty", &THtCanvasGDI::ClassInfo));
  EXPECT_TRUE(sink.Jobs.empty());
  // Every page disabled prints nothing either.
  TTestSource disabled(2, 210, 297);
  disabled.Page(0)->Disabled = disabled.Page(1)->Disabled = true;
  EXPECT_FALSE(HtPrintMeta(nullptr, disabled, u"Off", &THtCanvasGDI::ClassInfo));
  EXPECT_TRUE(sink.Jobs.empty());
}

TEST(HtPrintMeta, RefusedJobsAreNoSuccess) {
  UseOfficePrinter();
  platform::print::SetJobSink([](const platform::print::TPrintJob&) { return 0; });
  TTestSource source(2, 210, 297);
  EXPECT_FALSE(HtPrintMeta(nullptr, source, u"Refused", &THtCanvasGDI::ClassInfo));
  EXPECT_EQ(source.Played, (std::vector<int32_t>{0, 1}));
  platform::print::SetJobSink(nullptr);
}

TEST(HtPrintMeta, CancelledDialog) {
  UseOfficePrinter();
  TJobSink sink;
  TTestSource source(2, 210, 297);
  THtPrintDialog dialog;
  dialog.Execute = [](THtPrintDialog&) { return false; };
  EXPECT_FALSE(HtPrintMeta(&dialog, source, u"x", &THtCanvasGDI::ClassInfo));
  EXPECT_TRUE(sink.Jobs.empty());
}

TEST(HtPrintMeta, AJobPerCopy) {
  UseOfficePrinter();
  TJobSink sink;
  TTestSource source(2, 210, 297);
  source.Page(1)->Orientation = coLandscape;
  THtPrintDialog dialog;
  dialog.Execute = [](THtPrintDialog& D) {
    D.Copies = 2;
    return true;
  };
  ASSERT_TRUE(HtPrintMeta(&dialog, source, u"Twice", &THtCanvasGDI::ClassInfo));
  EXPECT_EQ(source.Played, (std::vector<int32_t>{0, 1, 0, 1}));
  // Each copy begins portrait again; its landscape page is a job of its own.
  ASSERT_EQ(sink.Jobs.size(), 4u);
  for (size_t copy = 0; copy < 2; ++copy) {
    EXPECT_EQ(sink.Jobs[2 * copy].Option("orientation-requested"), "3") << copy;
    EXPECT_EQ(PageTexts(sink.Jobs[2 * copy]), (std::vector<std::string>{"Page 0"})) << copy;
    EXPECT_EQ(sink.Jobs[2 * copy + 1].Option("orientation-requested"), "4") << copy;
    EXPECT_EQ(PageTexts(sink.Jobs[2 * copy + 1]), (std::vector<std::string>{"Page 1"})) << copy;
  }
}

// The reference recording canvas prints the pages it recorded through the reference
// canvas; with no page it has printed nothing.
TEST(THtMetaCanvasGDI, PrintsItsRecordedPages) {
  UseOfficePrinter();
  TJobSink sink;
  THtMetaCanvasGDI empty;
  THtPrintDialog dialog;
  dialog.Execute = [](THtPrintDialog&) { return true; };
  EXPECT_FALSE(empty.Print(&dialog, u"Empty"));
  EXPECT_FALSE(empty.Print(nullptr, u"Empty"));
  EXPECT_TRUE(sink.Jobs.empty());

  THtMetaCanvasGDI canvas;
  canvas.BeginPaging(210, 297, 96, coPortrait);
  THtFont* font = canvas.ClassType()->SharedFontCollection()->GetFont(u"Arial", 24, {});
  THtTextStyle style;
  style.Color = 0xFF000000;
  for (int page = 1; page <= 3; ++page) {
    if (page > 1) canvas.NewPage(coPortrait);
    canvas.DrawString(u"Recorded " + platform::AsciiToString(std::to_string(page)), {40, 40, 400, 80}, font, style, 1,
                      -1);
  }
  canvas.EndPaging();
  dialog.Execute = [](THtPrintDialog& D) {
    EXPECT_EQ(D.MaxPage, 3);
    D.PageRange = true;
    D.FromPage = 2;
    D.ToPage = 3;
    return true;
  };
  ASSERT_TRUE(canvas.Print(&dialog, u"Recorded"));
  ASSERT_EQ(sink.Jobs.size(), 1u);
  EXPECT_EQ(sink.Jobs[0].Title, "Recorded");
  EXPECT_EQ(sink.Jobs[0].Option("media"), "iso_a4_210x297mm");
  EXPECT_EQ(PageTexts(sink.Jobs[0]), (std::vector<std::string>{"Recorded 2", "Recorded 3"}));
}

TEST(HtPrintMeta, EachBackEndReadiesItsCanvas) {
  UseOfficePrinter();
  TJobSink sink;
  struct TCase {
    THtCanvasClass Class;
    THtPrintPreparation Prepare;
    bool Ready;
  };
  const TCase cases[] = {{&THtCanvasGDI::ClassInfo, &THtCanvasGDI::PrepareForPrinter, true},
                         {&THtCanvasGP::ClassInfo, &THtCanvasGP::PrepareForPrinter, true},
                         {&THtCanvasGDI::ClassInfo, nullptr, false},
                         {&THtCanvasGP::ClassInfo, nullptr, false}};
  for (const TCase& c : cases) {
    TTestSource source(2, 210, 297);
    ASSERT_TRUE(HtPrintMeta(nullptr, source, u"Ready", c.Class, c.Prepare)) << c.Class->ClassName;
    EXPECT_EQ(source.ReadyForPrinter, (std::vector<bool>{c.Ready, c.Ready})) << c.Class->ClassName;
  }
  // One back end's preparation leaves another's canvas alone.
  TTestSource source(1, 210, 297);
  ASSERT_TRUE(HtPrintMeta(nullptr, source, u"Other", &THtCanvasGP::ClassInfo, &THtCanvasGDI::PrepareForPrinter));
  EXPECT_EQ(source.ReadyForPrinter, (std::vector<bool>{false}));
}

}  // namespace
}  // namespace tests
