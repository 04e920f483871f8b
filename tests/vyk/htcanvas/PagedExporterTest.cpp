// Paged export: the exporter registry, the export time budget (also across a wrap of
// the tick), the pages ExportTo hands over and in which order, n-up sheets, link
// anchors, and the "PDF" shortcut.
#include "vyk/htcanvas/PagedExporter.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "platform/rtl/BinaryStream.h"
#include "tests/support/TestSupport.h"
#include "tests/vyk/htcanvas/MetaDump.h"
#include "tests/vyk/htcanvas/ReplayCanvases.h"
#include "vyk/htcanvas/MetaCanvas.h"
#include "vyk/htcanvas/MetaRecords.h"

namespace tests {
namespace {

using namespace vyk;

std::string Utf8(const String& s) { return platform::StringToUtf8(s); }

// Writes what it is given into Log.
class TLogExporter : public THtPagedExporter {
  HT_PAGED_EXPORTER_CLASS(TLogExporter)
 public:
  static String FileFormat() { return u"LOG"; }

  void BeginDocument() override { Log += "begin\n"; }
  void EndDocument() override { Log += "end\n"; }
  bool WantsLinkAnchors() override { return WantAnchors; }
  void SetLinkAnchors(const std::vector<String>& ANames) override {
    Log += "anchors [";
    for (size_t i = 0; i < ANames.size(); ++i) Log += (i ? "|" : "") + Utf8(ANames[i]);
    Log += "]\n";
  }
  bool RenderPage(THtMetaList* AMeta, int32_t W, int32_t H) override {
    if (!THtPagedExporter::RenderPage(AMeta, W, H)) return false;
    Log += "page " + std::to_string(Page()) + ": list " + std::to_string(AMeta->Page) + ", " + std::to_string(W) +
           " x " + std::to_string(H) + ", " + std::to_string(AMeta->Count()) + " records\n";
    if (AfterPage) AfterPage(*this);
    return Page() != StopAt;
  }
  void SavetoStream(platform::TStream& AStream) override { AStream.WriteBuffer("LOG", 3); }

  static inline std::string Log;
  bool WantAnchors = false;
  int32_t StopAt = -1;
  std::function<void(TLogExporter&)> AfterPage;
};
HT_PAGED_EXPORTER_CLASS_IMPL(TLogExporter, THtPagedExporter);

class TOtherExporter : public TLogExporter {
  HT_PAGED_EXPORTER_CLASS(TOtherExporter)
 public:
  static String FileFormat() { return u"OTHER"; }
};
HT_PAGED_EXPORTER_CLASS_IMPL(TOtherExporter, TLogExporter);

class PagedExport : public ::testing::Test {
 protected:
  void SetUp() override {
    FreePagedExporters();
    TLogExporter::Log.clear();
  }
  void TearDown() override {
    FreePagedExporters();
    PagedExportBudgetMS = 0;
  }

  // Count portrait A4 pages at 96 dpi (794 x 1123), each holding a line whose start
  // is its page number.
  void Paginate(THtMetaCanvas& Canvas, int32_t Count) {
    Canvas.BeginPaging(210, 297, 96, coPortrait);
    for (int32_t i = 1; i <= Count; ++i) {
      if (i > 1) Canvas.NewPage(coPortrait);
      Canvas.DrawLine(Canvas.GetPen(0xFF000000, 1), static_cast<float>(i), 0, 0, 0);
    }
  }

  TRefCanvasScope Ref{&TTestCanvas::ClassInfo};
};

TEST_F(PagedExport, LastRegistrationUnderANameWins) {
  EXPECT_EQ(THtPagedExporter::FindExporter(u"PDF"), nullptr);
  THtPagedExporter::RegisterExporter(u"PDF", &TLogExporter::ClassInfo);
  THtPagedExporter::RegisterExporter(u"SVG", &TLogExporter::ClassInfo);
  THtPagedExporter::RegisterExporter(u"PDF", &TOtherExporter::ClassInfo);
  EXPECT_EQ(THtPagedExporter::FindExporter(u"PDF"), &TOtherExporter::ClassInfo);
  EXPECT_EQ(THtPagedExporter::FindExporter(u"SVG"), &TLogExporter::ClassInfo);
  EXPECT_EQ(THtPagedExporter::FindExporter(u"pdf"), nullptr);
  EXPECT_EQ(Utf8(THtPagedExporter::FindExporter(u"PDF")->FileFormat()), "OTHER");
  std::unique_ptr<THtPagedExporter> made(THtPagedExporter::FindExporter(u"PDF")->Create());
  EXPECT_EQ(made->ClassType(), &TOtherExporter::ClassInfo);
  EXPECT_EQ(made->Page(), -1);
}

TEST_F(PagedExport, RenderPageRefusesOnceTheBudgetIsSpent) {
  TLogExporter exporter;
  THtMetaList list(true);
  PagedExportStartTick = HtExportTickCount() - 1500;
  PagedExportBudgetMS = 1000;
  EXPECT_FALSE(exporter.RenderPage(&list, 10, 20));
  EXPECT_EQ(exporter.Page(), -1);
  EXPECT_TRUE(exporter.OutOfTime());
  PagedExportBudgetMS = 60000;
  EXPECT_TRUE(exporter.RenderPage(&list, 10, 20));
  PagedExportBudgetMS = 0;
  EXPECT_TRUE(exporter.RenderPage(&list, 30, 40));
  EXPECT_EQ(exporter.Page(), 1);
  EXPECT_EQ(exporter.PageWidthPixels(), 30);
  EXPECT_EQ(exporter.PageHeightPixels(), 40);
}

TEST_F(PagedExport, BudgetCountsAcrossAWrapOfTheTick) {
  PagedExportStartTick = 0xFFFFFF00u;  // 256 ms before the wrap
  PagedExportBudgetMS = 1000;
  EXPECT_FALSE(HtExportBudgetSpent(0x50));  // 336 ms later
  EXPECT_TRUE(HtExportBudgetSpent(0x400));  // 1280 ms later
  PagedExportBudgetMS = 300;
  EXPECT_TRUE(HtExportBudgetSpent(0x50));
  PagedExportBudgetMS = 0;
  EXPECT_FALSE(HtExportBudgetSpent(0x7FFFFFFF));
}

TEST_F(PagedExport, PagesInOrderWithoutDisabledOnes) {
  THtMetaCanvas canvas;
  Paginate(canvas, 4);
  canvas.GetPage(1)->Disabled = true;
  TLogExporter exporter;
  EXPECT_EQ(canvas.ExportTo(&exporter), THtExportResult::Complete);
  EXPECT_EQ(exporter.Page(), 2);
  EXPECT_EQ(TLogExporter::Log,
            "begin\n"
            "page 0: list 0, 794 x 1123, 1 records\n"
            "page 1: list 2, 794 x 1123, 1 records\n"
            "page 2: list 3, 794 x 1123, 1 records\n"
            "end\n");
}

TEST_F(PagedExport, PrintOrderChoosesThePages) {
  THtMetaCanvas canvas;
  Paginate(canvas, 3);
  canvas.PrintOrder = {2, 0};
  TLogExporter exporter;
  canvas.ExportTo(&exporter);
  EXPECT_EQ(TLogExporter::Log,
            "begin\n"
            "page 0: list 2, 794 x 1123, 1 records\n"
            "page 1: list 0, 794 x 1123, 1 records\n"
            "end\n");
}

TEST_F(PagedExport, ABudgetRunningOutKeepsThePagesSoFarAndSaysSo) {
  THtMetaCanvas canvas;
  Paginate(canvas, 3);
  TLogExporter exporter;
  exporter.AfterPage = [](TLogExporter&) {
    PagedExportStartTick = HtExportTickCount() - 100;
    PagedExportBudgetMS = 1;
  };
  EXPECT_EQ(canvas.ExportTo(&exporter), THtExportResult::OutOfTime);
  EXPECT_EQ(exporter.Page(), 0);
  EXPECT_EQ(TLogExporter::Log, "begin\npage 0: list 0, 794 x 1123, 1 records\nend\n");
}

TEST_F(PagedExport, AnExporterThatStopsIsNoTimeout) {
  THtMetaCanvas canvas;
  Paginate(canvas, 3);
  TLogExporter exporter;
  exporter.StopAt = 1;
  EXPECT_EQ(canvas.ExportTo(&exporter), THtExportResult::Stopped);
  EXPECT_EQ(exporter.Page(), 1);
  EXPECT_FALSE(exporter.OutOfTime());
}

TEST_F(PagedExport, EndDocumentRunsWhenAPageRaises) {
  THtMetaCanvas canvas;
  Paginate(canvas, 2);
  TLogExporter exporter;
  exporter.AfterPage = [](TLogExporter&) { throw std::runtime_error("disk full"); };
  EXPECT_THROW(canvas.ExportTo(&exporter), std::runtime_error);
  EXPECT_EQ(TLogExporter::Log, "begin\npage 0: list 0, 794 x 1123, 1 records\nend\n");
}

struct TSheetCase {
  const char* Name;
  int32_t Across, Down;
  TCSSOrientation Orientation;
  int32_t Pages;
  const char* Log;
  // The matrix of each page, in page order.
  std::vector<std::string> Matrices;
};

TEST_F(PagedExport, SheetsPlacePagesInTheirRowsAndColumnsScaledToFit) {
  const std::vector<TSheetCase> cases = {
      {"2 x 2 portrait", 2, 2, coPortrait, 6,
       "page 0: list 0, 794 x 1123, 16 records\npage 1: list 0, 794 x 1123, 8 records\n",
       {"(.5,0,0,.5,0,0)", "(.5,0,0,.5,397,0)", "(.5,0,0,.5,0,561.5)", "(.5,0,0,.5,397,561.5)", "(.5,0,0,.5,0,0)",
        "(.5,0,0,.5,397,0)"}},
      {"2 x 1 landscape", 2, 1, coLandscape, 3,
       "page 0: list 0, 1123 x 794, 8 records\npage 1: list 0, 1123 x 794, 4 records\n",
       {"(.707,0,0,.707,0,0)", "(.707,0,0,.707,561.5,0)", "(.707,0,0,.707,0,0)"}},
      {"3 x 3 portrait", 3, 3, coPortrait, 9, "page 0: list 0, 794 x 1123, 36 records\n",
       {"(.3333,0,0,.3333,0,0)", "(.3333,0,0,.3333,264.6667,0)", "(.3333,0,0,.3333,529.3333,0)",
        "(.3333,0,0,.3333,0,374.3333)", "(.3333,0,0,.3333,264.6667,374.3333)", "(.3333,0,0,.3333,529.3333,374.3333)",
        "(.3333,0,0,.3333,0,748.6667)", "(.3333,0,0,.3333,264.6667,748.6667)", "(.3333,0,0,.3333,529.3333,748.6667)"}},
      {"2 x 2 landscape sheets of portrait pages", 2, 2, coLandscape, 4, "page 0: list 0, 1123 x 794, 16 records\n",
       {"(.3535,0,0,.3535,0,0)", "(.3535,0,0,.3535,561.5,0)", "(.3535,0,0,.3535,0,397)",
        "(.3535,0,0,.3535,561.5,397)"}},
  };
  for (const TSheetCase& c : cases) {
    TLogExporter::Log.clear();
    THtMetaCanvas canvas;
    Paginate(canvas, c.Pages);
    canvas.GetPage(1)->Disabled = true;  // sheets take every page
    canvas.SetHPages(c.Across);
    canvas.SetVPages(c.Down);
    canvas.SetMultipageOrientation(c.Orientation);
    TLogExporter exporter;
    EXPECT_EQ(canvas.ExportTo(&exporter), THtExportResult::Complete) << c.Name;
    EXPECT_EQ(TLogExporter::Log, std::string("begin\n") + c.Log + "end\n") << c.Name;
    std::vector<std::string> matrices;
    int32_t page = 0;
    for (auto& sheet : canvas.Multipages) {
      EXPECT_FALSE(sheet->OwnsObjects());
      for (int32_t i = 0; i < sheet->Count(); ++i) {
        if (auto* m = dynamic_cast<THtMetaMatrixRec*>(sheet->GetRec(i))) {
          matrices.push_back(MatrixText(m->M));
          // Save, matrix, the page's own record (the same object), restore.
          EXPECT_EQ(MetaRecText(sheet->GetRec(i - 1)), "save") << c.Name;
          EXPECT_EQ(sheet->GetRec(i + 1), static_cast<THtPageMeta*>(canvas.GetPage(page))->Meta->GetRec(0)) << c.Name;
          EXPECT_EQ(MetaRecText(sheet->GetRec(i + 2)), "restore") << c.Name;
          ++page;
        }
      }
    }
    EXPECT_EQ(matrices, c.Matrices) << c.Name;
  }
}

TEST_F(PagedExport, SheetsAreRebuiltAndFreedWithTheirPages) {
  auto canvas = std::make_unique<THtMetaCanvas>();
  Paginate(*canvas, 5);
  canvas->SetHPages(2);
  canvas->SetVPages(2);
  canvas->SetMultipageOrientation(coPortrait);
  TLogExporter exporter;
  canvas->ExportTo(&exporter);
  canvas->ExportTo(&exporter);
  EXPECT_EQ(canvas->Multipages.size(), 2u);
  // Sheets share the pages' records: a new paging drops both (checked under the
  // address sanitizer), as does the canvas going.
  canvas->BeginPaging(210, 297, 96, coPortrait);
  EXPECT_TRUE(canvas->Multipages.empty());
  Paginate(*canvas, 2);
  canvas->ExportTo(&exporter);
  canvas.reset();
}

TEST_F(PagedExport, AnchorsThatSomeLinkPointsAt) {
  THtMetaCanvas canvas;
  Paginate(canvas, 3);
  auto onPage = [&](int32_t Index, const String& Href, bool IsAnchor) {
    static_cast<THtPageMeta*>(canvas.GetPage(Index))->Meta->Add(new THtMetaLinkRec({}, Href, IsAnchor));
  };
  onPage(0, u"#Intro", false);
  onPage(0, u"Intro", true);
  onPage(0, u"Orphan", true);
  onPage(0, u"#", false);
  onPage(0, u"#", true);
  onPage(2, u"#a%20b", false);
  onPage(2, u"a b", true);
  onPage(2, u"a%20b", true);
  onPage(2, u"#bad%2", false);
  onPage(2, u"bad%2", true);
  onPage(2, u"#x%FF", false);
  onPage(2, u"x%FF", true);
  onPage(2, u"\u00FF", true);
  onPage(2, u"#%C3%A9t%C3%A9", false);
  onPage(2, u"\u00E9t\u00E9", true);
  onPage(2, u"Intro", true);
  onPage(1, u"Hidden", true);
  onPage(2, u"#Hidden", false);
  canvas.GetPage(1)->Disabled = true;

  TLogExporter exporter;
  exporter.WantAnchors = true;
  canvas.ExportTo(&exporter);
  EXPECT_EQ(TLogExporter::Log,
            "begin\n"
            "anchors [Intro|a b|a%20b|bad%2|x%FF|\u00E9t\u00E9]\n"
            "page 0: list 0, 794 x 1123, 6 records\n"
            "page 1: list 2, 794 x 1123, 13 records\n"
            "end\n");

  TLogExporter::Log.clear();
  TLogExporter plain;
  canvas.ExportTo(&plain);
  EXPECT_EQ(TLogExporter::Log.find("anchors"), std::string::npos);
}

TEST_F(PagedExport, NoLinksNoAnchors) {
  THtMetaCanvas canvas;
  Paginate(canvas, 1);
  static_cast<THtPageMeta*>(canvas.GetPage(0))->Meta->Add(new THtMetaLinkRec({}, u"Top", true));
  TLogExporter exporter;
  exporter.WantAnchors = true;
  canvas.ExportTo(&exporter);
  EXPECT_EQ(TLogExporter::Log, "begin\nanchors []\npage 0: list 0, 794 x 1123, 2 records\nend\n");
}

TEST_F(PagedExport, PdfShortcutNeedsARegisteredExporter) {
  THtMetaCanvas canvas;
  Paginate(canvas, 2);
  platform::TMemoryStream stream;
  try {
    canvas.SavetoPDFStream(stream);
    ADD_FAILURE() << "no error";
  } catch (const platform::Exception& e) {
    EXPECT_STREQ(e.what(), "PDF exporter not registered (add httarnel unit into project)");
  }
  THtPagedExporter::RegisterExporter(u"PDF", &TLogExporter::ClassInfo);
  canvas.SavetoPDFStream(stream);
  EXPECT_EQ(std::string(stream.Bytes().begin(), stream.Bytes().end()), "LOG");
  EXPECT_EQ(TLogExporter::Log,
            "begin\npage 0: list 0, 794 x 1123, 1 records\npage 1: list 1, 794 x 1123, 1 records\nend\n");

  TempDir dir;
  canvas.SavetoPDF(platform::Utf8ToString((dir / "out.pdf").string()));
  EXPECT_EQ(ReadFileText(dir / "out.pdf"), "LOG");
  TLogExporter exporter;
  exporter.SavetoFile(platform::Utf8ToString((dir / "again.log").string()));
  EXPECT_EQ(ReadFileText(dir / "again.log"), "LOG");
}

}  // namespace
}  // namespace tests
