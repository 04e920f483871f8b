// The recording canvas of the reference canvas: what it answers through the reference
// canvas, its pages turned into enhanced metafiles once, and a small page laid out and
// recorded on it (text runs placed by its measured widths, boxes, a picture) that
// replays onto the raster canvas as its reference picture and becomes a metafile
// holding what was recorded. With TESSIVO_WRITE_REFERENCES=1 the picture is written
// instead (checked by eye before it is committed).
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/graphics/Surface.h"
#include "tests/platform/graphics/EmfReadBack.h"
#include "tests/support/TestSupport.h"
#include "tests/vyk/htcanvas/MetaDump.h"
#include "tests/vyk/htcanvas/ReplayCanvases.h"
#include "tests/vyk/htcanvasGDI/GDISupport.h"
#include "tests/vyk/htcanvasGDIP/GPSupport.h"
#include "tests/vyk/htcanvasGDIP/Scenes.h"
#include "vyk/htcanvas/Brush.h"
#include "vyk/htcanvas/Image.h"
#include "vyk/htcanvas/MetaRecords.h"
#include "vyk/htcanvas/TextRun.h"
#include "vyk/htcanvasGDI/FontCollectionGDI.h"
#include "vyk/htcanvasGDI/ImageGDI.h"
#include "vyk/htcanvasGDI/MetaCanvasGDI.h"
#include "vyk/htcanvasGDI/PathGDI.h"
#include "vyk/htcanvasGDI/PenGDI.h"
#include "vyk/htcanvasGDIP/BitmapGP.h"

namespace tests {
namespace {

using namespace vyk;
using platform::graphics::TSurface;

constexpr int kChannelTolerance = 24;
constexpr double kOutlierShare = 0.002;

const THtCanvasClassInfo& Meta() { return THtMetaCanvasGDI::ClassInfo; }
const THtCanvasClassInfo& Gdi() { return THtCanvasGDI::ClassInfo; }

TEST(THtMetaCanvasGDI, AnswersThroughTheReferenceCanvas) {
  // Whatever reference canvas the process has chosen.
  TRefCanvasScope ref(&THtCanvasGP::ClassInfo);
  struct TClassCase {
    const char* Service;
    const THtClassInfo* Got;
    const THtClassInfo* Want;
  };
  for (const TClassCase& c : {
           TClassCase{"BrushClass", Meta().BrushClass(), &THtBrush::ClassInfo},
           TClassCase{"PenClass", Meta().PenClass(), &THtPenGDI::ClassInfo},
           TClassCase{"FontClass", Meta().FontClass(), &THtFontGDI::ClassInfo},
           TClassCase{"ImageClass", Meta().ImageClass(), &THtImageGDI::ClassInfo},
           TClassCase{"PathClass", Meta().PathClass(), &THtPathGDI::ClassInfo},
           TClassCase{"BitmapClass", Meta().BitmapClass(), &THtBitmapGP::ClassInfo},
           TClassCase{"PageClass", Meta().PageClass(), &THtPageGDI::ClassInfo},
           TClassCase{"PrintCanvasClass of the reference canvas", Gdi().PrintCanvasClass(), &Meta()},
       })
    EXPECT_EQ(c.Got, c.Want) << c.Service;

  EXPECT_EQ(Meta().SharedFontCollection(), Gdi().SharedFontCollection());
  EXPECT_NE(dynamic_cast<THtFontCollectionGDI*>(Meta().SharedFontCollection()), nullptr);
  std::unique_ptr<THtFontCollection> own(Meta().CreateFontCollection());
  EXPECT_NE(dynamic_cast<THtFontCollectionGDI*>(own.get()), nullptr);
  EXPECT_NE(own.get(), Meta().SharedFontCollection());

  const THtCanvasFlags flags = Meta().GetFlags();
  EXPECT_EQ(flags, (THtCanvasFlags{hcfCacheTextWidth, hcfScaleCanvasDrawing, hcfSupportsSimpleLayouts, hcfFullRepaint,
                                   hcfIntCoordinates}));
  EXPECT_TRUE(Gdi().GetFlags().Contains(hcfNeedBuffer));

  TFastStringList metaFonts, gdiFonts;
  Meta().GetFonts(metaFonts);
  Gdi().GetFonts(gdiFonts);
  ASSERT_GT(gdiFonts.Count(), 0);
  ASSERT_EQ(metaFonts.Count(), gdiFonts.Count());
  for (int32_t i = 0; i < gdiFonts.Count(); ++i) EXPECT_EQ(metaFonts.Get(i), gdiFonts.Get(i));
  for (const char16_t* name : {u"Arial", u"Liberation Serif Bold", u"No Such Face"})
    EXPECT_EQ(Meta().HasFont(name), Gdi().HasFont(name)) << platform::StringToUtf8(name);

  TGdiFonts fonts;
  THtFontGDI* arial = fonts.Get(u"Arial", 15);
  THtTextStyle style;
  for (const char16_t* text : {u"AVAWAY To", u"office 0123", u"שלום"})
    EXPECT_EQ(Meta().MeasureString(text, arial, style, 1, 1, -1), Gdi().MeasureString(text, arial, style, 1, 1, -1));

  // Font families are decoded as every canvas does, not as the reference canvas does.
  struct TFamilyCase {
    const char16_t* Family;
    String Meta, Gdi;
  };
  for (const TFamilyCase& c : {TFamilyCase{u"Font Awesome 5 Free", u"Font Awesome 5 Free", u"Font Awesome 5 Free Solid"},
                               TFamilyCase{u"sans-serif", u"Arial", u"Arial"},
                               TFamilyCase{u"monospace", Gdi().MonoFace(), Gdi().MonoFace()}}) {
    String meta = c.Family, gdi = c.Family;
    Meta().DecodeFontFamily(meta);
    Gdi().DecodeFontFamily(gdi);
    EXPECT_EQ(meta, c.Meta) << platform::StringToUtf8(c.Family);
    EXPECT_EQ(gdi, c.Gdi) << platform::StringToUtf8(c.Family);
  }
}

// Records of a page: a filled box, a dashed frame, a line, a dashed ellipse and a
// dashed zigzag.
void DrawPageShapes(THtCanvas& C) {
  C.FillRectangle(C.GetBrush(0xFF3070B0), 100, 100, 300, 80);
  std::unique_ptr<THtPen> dashed(C.ClassType()->PenClass()->Create(0xFF000000, 2));
  dashed->SetStyle(hpsDash);
  C.DrawRectangle(dashed.get(), 90, 90, 320, 100);
  C.DrawLine(C.GetPen(0xFFC00000, 3), 100, 250, 500, 250);
  C.DrawEllipse(dashed.get(), 100, 300, 200, 100);
  std::unique_ptr<THtPath> zigzag(C.ClassType()->PathClass()->Create(false));
  zigzag->MoveTo(100, 500);
  zigzag->LineTo(200, 450);
  zigzag->LineTo(300, 500);
  C.DrawPath(dashed.get(), zigzag.get());
}

TEST(THtPageGDI, TheMetafileIsBuiltOnceAtThePageSize) {
  THtMetaCanvasGDI canvas;
  canvas.BeginPaging(210, 297, 96, coPortrait);
  DrawPageShapes(canvas);
  auto* page = dynamic_cast<THtPageGDI*>(canvas.GetPage(0));
  ASSERT_NE(page, nullptr);
  int played = 0;
  page->Meta->SetOnDrawRecord([&](THtMetaCanvasRec*, THtCanvas*, float, int32_t) { ++played; });
  const std::string before = MetaListText(*page->Meta);

  auto* metafile = dynamic_cast<THtPageMetafile*>(page->AsMetaFile());
  ASSERT_NE(metafile, nullptr);
  EXPECT_EQ(metafile->Width, 794);
  EXPECT_EQ(metafile->Height, 1123);
  EXPECT_EQ(played, page->Meta->Count());
  EXPECT_EQ(page->AsMetaFile(), metafile);
  const THtBytes bytes = page->AsMetaFileBytes();
  EXPECT_EQ(page->AsMetaFileBytes(), bytes);
  EXPECT_EQ(bytes, metafile->Bytes);
  EXPECT_EQ(played, page->Meta->Count());
  // Building leaves the recording as it was.
  EXPECT_EQ(MetaListText(*page->Meta), before);
  const emf::TReadBack r = emf::ReadBack(bytes);
  EXPECT_EQ(r.Error, "");
  EXPECT_EQ(emf::Rect(r.Header.rclFrame), "0,0,21007,29712");

  // The dashed pens the records keep drew the page, then let their device pens go.
  int dashedPens = 0;
  for (int32_t i = 0; i < page->Meta->Count(); ++i) {
    THtPen* pen = nullptr;
    if (auto* rect = dynamic_cast<THtMetaRectRec*>(page->Meta->GetRec(i))) pen = rect->Pen.get();
    if (auto* ellipse = dynamic_cast<THtMetaEllipseRec*>(page->Meta->GetRec(i))) pen = ellipse->Pen.get();
    if (auto* path = dynamic_cast<THtMetaPathRec*>(page->Meta->GetRec(i))) pen = path->Pen.get();
    if (auto* gdi = dynamic_cast<THtPenGDI*>(pen)) {
      ++dashedPens;
      EXPECT_FALSE(gdi->HoldsHandle()) << i;
      EXPECT_NE(gdi->PenHandle(), nullptr);
      EXPECT_TRUE(gdi->HoldsHandle()) << i;
    }
  }
  EXPECT_EQ(dashedPens, 3);
}

TEST(THtPageGDI, AFailedBuildKeepsNoMetafile) {
  THtMetaCanvasGDI canvas;
  canvas.BeginPaging(100, 100, 96, coPortrait);
  DrawPageShapes(canvas);
  auto* page = static_cast<THtPageGDI*>(canvas.GetPage(0));
  bool fail = true;
  page->Meta->SetOnDrawRecord([&](THtMetaCanvasRec*, THtCanvas*, float, int32_t) {
    if (fail) throw std::runtime_error("replay failed");
  });
  EXPECT_THROW(page->AsMetaFile(), std::runtime_error);
  EXPECT_EQ(page->MetaFile, nullptr);
  fail = false;
  EXPECT_EQ(emf::ReadBack(page->AsMetaFileBytes()).Error, "");
}

// --- a small page laid out and recorded on the canvas ---

// One text run: placed by the width the recording canvas measured.
struct TPlacedRun {
  String Text;
  THtFont* Font;
  float X, Y, Width;
};

struct TLaidOutPage {
  static constexpr int kWidth = 300, kHeight = 200;
  std::vector<TPlacedRun> Runs;
  std::unique_ptr<THtImage> Picture;
};

constexpr float kPageWidthMM = TLaidOutPage::kWidth * 25.4f / 96;
constexpr float kPageHeightMM = TLaidOutPage::kHeight * 25.4f / 96;

// A heading box, a paragraph of runs in two fonts laid one after another on a line,
// a rounded note box with a frame, and a picture.
TLaidOutPage RecordPage(THtMetaCanvasGDI& C, THtFontCollection& Fonts) {
  TLaidOutPage page;
  C.BeginPaging(kPageWidthMM, kPageHeightMM, 96, coPortrait);
  C.FillRectangle(C.GetBrush(0xFFFFFFFF), 0, 0, TLaidOutPage::kWidth, TLaidOutPage::kHeight);
  C.FillRectangle(C.GetBrush(0xFF1F4E79), 0, 0, TLaidOutPage::kWidth, 36);
  THtFontStyles bold;
  bold.Include(hfsBold);
  THtTextStyle white;
  white.Color = 0xFFFFFFFF;
  THtTextStyle black;
  black.Color = 0xFF000000;
  THtFont* heading = Fonts.GetFont(u"Arial", 20, bold);
  THtFont* sans = Fonts.GetFont(u"Arial", 14, {});
  THtFont* serif = Fonts.GetFont(u"Times New Roman", 14, {});
  const auto run = [&](const String& Text, THtFont* Font, const THtTextStyle& Style, float X, float Y) {
    const float w = C.ClassType()->MeasureString(Text, Font, Style, 1, 1, -1);
    C.DrawString(Text, {X, Y, X + w, Y + Font->Size() * 1.25f}, Font, Style, 1, -1);
    page.Runs.push_back({Text, Font, X, Y, w});
    return X + w;
  };
  run(u"Quarterly report", heading, white, 12, 6);
  float x = run(u"Sales rose ", sans, black, 12, 48);
  x = run(u"AVAWAY ", serif, black, x, 48);
  run(u"by 12%.", sans, black, x, 48);
  C.FillRoundRect(C.GetBrush(0xFFFFF2CC), {12, 80, 170, 130}, 8, 8);
  C.RoundRect(C.GetPen(0xFFBF9000, 2), {12, 80, 170, 130}, 8, 8);
  run(u"Note: office hours", serif, black, 20, 96);
  page.Picture.reset(C.ClassType()->ImageClass()->CreateFromData(RampBmp(48, 32)));
  C.DrawImage(page.Picture.get(), {200, 80, 296, 144}, 1);
  C.DrawLine(C.GetPen(0xFF808080, 1), 12, 170, 288, 170);
  C.EndPaging();
  return page;
}

std::filesystem::path ReferenceFile() { return DataDir() / "canvasgdi" / "meta_page.png"; }

TEST(THtMetaCanvasGDI, ARecordedPageReplaysOntoTheRasterCanvas) {
  std::unique_ptr<THtFontCollection> fonts(Meta().CreateFontCollection());
  THtMetaCanvasGDI canvas;
  const TLaidOutPage laid = RecordPage(canvas, *fonts);
  ASSERT_EQ(canvas.PageCount(), 1);
  auto* page = static_cast<THtPageGDI*>(canvas.GetPage(0));
  EXPECT_EQ(page->WidthPx, TLaidOutPage::kWidth);
  EXPECT_EQ(page->HeightPx, TLaidOutPage::kHeight);

  // The pinned faces, and every run as wide as the reference canvas measures it.
  EXPECT_EQ(static_cast<THtFontGDI*>(laid.Runs[1].Font)->Font->Face()->File(), kLiberationSans);
  EXPECT_EQ(static_cast<THtFontGDI*>(laid.Runs[2].Font)->Font->Face()->File(), kLiberationSerif);
  THtTextStyle style;
  for (const TPlacedRun& r : laid.Runs)
    EXPECT_EQ(r.Width, Gdi().MeasureString(r.Text, r.Font, style, 1, 1, -1)) << platform::StringToUtf8(r.Text);
  // The runs of the line follow each other by those widths.
  EXPECT_EQ(laid.Runs[2].X, laid.Runs[1].X + laid.Runs[1].Width);
  EXPECT_EQ(laid.Runs[3].X, laid.Runs[2].X + laid.Runs[2].Width);

  // The raster canvas draws the text in fonts of its own collection like the recorded
  // ones, placed by the recorded widths.
  std::unique_ptr<THtFontCollection> rasterFonts(THtCanvasGP::ClassInfo.CreateFontCollection());
  TGPScene raster(TLaidOutPage::kWidth, TLaidOutPage::kHeight);
  raster.Canvas.SetFontCollection(rasterFonts.get());
  page->Meta->Play(&raster.Canvas, 1);
  raster.End();
  if (WritingReferences()) {
    std::filesystem::create_directories(ReferenceFile().parent_path());
    ASSERT_TRUE(raster.Surface.WritePng(ReferenceFile().string()));
    GTEST_SKIP() << "written " << ReferenceFile();
  }
  auto reference = TSurface::ReadPng(ReferenceFile().string());
  ASSERT_TRUE(reference) << ReferenceFile();
  EXPECT_LE(Outliers(raster.Surface, *reference, kChannelTolerance),
            static_cast<int64_t>(kOutlierShare * TLaidOutPage::kWidth * TLaidOutPage::kHeight));
}

// A raster canvas without a collection of its own draws the recorded text from its
// class's shared collection, as one with a collection does.
TEST(THtMetaCanvasGDI, ARasterCanvasWithoutACollectionStillDrawsTheText) {
  std::unique_ptr<THtFontCollection> fonts(Meta().CreateFontCollection());
  THtMetaCanvasGDI canvas;
  const TLaidOutPage laid = RecordPage(canvas, *fonts);  // holds the recorded picture
  ASSERT_EQ(canvas.PageCount(), 1);
  auto* page = static_cast<THtPageGDI*>(canvas.GetPage(0));
  std::unique_ptr<THtFontCollection> rasterFonts(THtCanvasGP::ClassInfo.CreateFontCollection());
  TGPScene withOwn(TLaidOutPage::kWidth, TLaidOutPage::kHeight);
  withOwn.Canvas.SetFontCollection(rasterFonts.get());
  page->Meta->Play(&withOwn.Canvas, 1);
  withOwn.End();
  TGPScene withShared(TLaidOutPage::kWidth, TLaidOutPage::kHeight);
  page->Meta->Play(&withShared.Canvas, 1);
  withShared.End();
  EXPECT_EQ(Outliers(withShared.Surface, withOwn.Surface, 0), 0);
}

TEST(THtPageGDI, TheMetafileHoldsWhatThePageRecorded) {
  std::unique_ptr<THtFontCollection> fonts(Meta().CreateFontCollection());
  THtMetaCanvasGDI canvas;
  const TLaidOutPage laid = RecordPage(canvas, *fonts);
  auto* page = static_cast<THtPageGDI*>(canvas.GetPage(0));
  const emf::TReadBack r = emf::ReadBack(page->AsMetaFileBytes());
  ASSERT_EQ(r.Error, "");
  EXPECT_EQ(emf::Rect(r.Header.rclFrame), "0,0,7937,5291");

  // The boxes as fills in their colours.
  for (const char* brush : {"#1f4e79", "#fff2cc"})
    EXPECT_TRUE(emf::Has(r.Dump, std::string("U_EMR_CREATEBRUSHINDIRECT ") + brush)) << brush << "\n" << r.Dump;
  // A text record per run, in the run's face and size, with the run's glyphs, its
  // first advance the canvas's width of the first character.
  size_t texts = 0;
  for (size_t at = r.Dump.find("U_EMR_EXTTEXTOUTW"); at != std::string::npos;
       at = r.Dump.find("U_EMR_EXTTEXTOUTW", at + 1))
    ++texts;
  EXPECT_EQ(texts, laid.Runs.size()) << r.Dump;
  THtTextStyle style;
  for (const TPlacedRun& run : laid.Runs) {
    auto* font = static_cast<THtFontGDI*>(run.Font);
    std::string glyphs;
    for (char16_t c : run.Text)
      glyphs += (glyphs.empty() ? "" : ",") + std::to_string(font->Font->Face()->GlyphIndex(c));
    // The first advance: the first pair's width less the second character's, so a
    // kerned pair counts.
    const float first =
        Gdi().MeasureString(run.Text, font, style, 1, 1, 2) - Gdi().MeasureString(run.Text, font, style, 1, 2, 1);
    const size_t at = r.Dump.find(" glyphs=" + glyphs + " dx0=");
    ASSERT_NE(at, std::string::npos) << platform::StringToUtf8(run.Text) << "\n" << r.Dump;
    const int dx0 = std::stoi(r.Dump.substr(at + glyphs.size() + 13));
    EXPECT_NEAR(dx0, first, 1) << platform::StringToUtf8(run.Text);
  }
  EXPECT_NE(r.Dump.find("U_EMR_EXTCREATEFONTINDIRECTW Liberation Serif -14 400"), std::string::npos) << r.Dump;
  EXPECT_NE(r.Dump.find("U_EMR_EXTCREATEFONTINDIRECTW Liberation Sans -20 700"), std::string::npos) << r.Dump;
  // The picture over its box.
  EXPECT_NE(r.Dump.find("U_EMR_STRETCHDIBITS dest=200,80 96x64"), std::string::npos) << r.Dump;
}

}  // namespace
}  // namespace tests
