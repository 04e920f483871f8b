// Enhanced metafiles written record by record: every record passes libuemf's own
// parser, the header agrees with the records, and shapes, text and pictures read back
// as they were drawn.
#include <gtest/gtest.h>

#include <uemf.h>
#include <uemf_safe.h>

#include <cstddef>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "platform/graphics/EmfWriter.h"
#include "platform/graphics/Surface.h"
#include "tests/platform/graphics/EmfReadBack.h"

namespace platform::graphics {
namespace {

using tests::emf::Has;
using tests::emf::ReadBack;
using tests::emf::Rect;
using tests::emf::TReadBack;

TEST(TEmfWriter, ShapesTextAndPicturesReadBack) {
  // A4 at 96 dpi.
  TEmfWriter emf(794, 1123, 96);
  emf.SaveDC();
  emf.IntersectClip({10, 10, 700, 1000});
  emf.FillRectangle({20, 30, 120, 80}, 0xFF336699);
  emf.FillEllipse({200, 200, 260, 240}, 0xFFFF0000);
  TGraphicsPath path;
  path.AddLines(std::vector<TPointD>{{300, 300}, {400, 300}, {350, 380.4}});
  path.CloseFigure();
  path.AddBeziers(std::vector<TPointD>{{500, 500}, {520, 480}, {560, 480}, {580, 500}});
  emf.FillPath(path, 0xFF00FF00);
  emf.StrokePath(path, 0xFF000000, 2);
  emf.Line(10, 900, 300, 900, 0xFF000000, 1);
  emf.ResetClip();
  emf.IntersectClip(path);
  const int32_t advances[] = {11, 12, 6, 6, 12};
  emf.Text(40, 600, u"Hello", {u"Liberation Sans", 20, 700}, 0xFF000000, advances);
  emf.RestoreDC();
  TSurface picture(4, 3);
  picture.Flush();
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) std::memcpy(picture.Rows() + y * picture.Stride() + x * 4, "\x10\x20\x30\xFF", 4);
  picture.MarkDirty();
  emf.Picture({600, 700, 640, 730}, picture);
  ASSERT_TRUE(emf.Ok());
  const std::vector<uint8_t> bytes = emf.Finish();
  const TReadBack r = ReadBack(bytes);
  EXPECT_EQ(r.Error, "");
  // The frame is the page in hundredths of a millimetre, the bounds what was drawn.
  EXPECT_EQ(Rect(r.Header.rclFrame), "0,0,21007,29712");
  EXPECT_EQ(Rect(r.Header.rclBounds), "9,30,639,901");
  EXPECT_EQ(r.Header.nHandles, 4u);
  EXPECT_TRUE(Has(r.Dump, "U_EMR_CREATEBRUSHINDIRECT #336699")) << r.Dump;
  EXPECT_TRUE(Has(r.Dump, "U_EMR_RECTANGLE 20,30,121,81")) << r.Dump;
  EXPECT_TRUE(Has(r.Dump, "U_EMR_ELLIPSE 200,200,261,241")) << r.Dump;
  EXPECT_TRUE(Has(r.Dump, "U_EMR_POLYBEZIERTO 3")) << r.Dump;
  EXPECT_TRUE(Has(r.Dump, "U_EMR_EXTCREATEFONTINDIRECTW Liberation Sans -20 700")) << r.Dump;
  EXPECT_TRUE(Has(r.Dump, "U_EMR_EXTTEXTOUTW at=40,600 text=Hello dx0=11")) << r.Dump;
  EXPECT_TRUE(Has(r.Dump, "U_EMR_STRETCHDIBITS dest=600,700 40x30 dib=4x3x32 first=ff302010")) << r.Dump;
  EXPECT_NE(r.Dump.find("U_EMR_FILLPATH"), std::string::npos);
  EXPECT_NE(r.Dump.find("U_EMR_STROKEPATH"), std::string::npos);
  EXPECT_NE(r.Dump.find("U_EMR_EXTSELECTCLIPRGN\n"), std::string::npos);
  EXPECT_NE(r.Dump.find("U_EMR_SELECTCLIPPATH\n"), std::string::npos);
  // The writer is spent.
  EXPECT_FALSE(emf.Ok());
  EXPECT_TRUE(emf.Finish().empty());
}

TEST(TEmfWriter, RefusesWhatItCannotHold) {
  EXPECT_FALSE(TEmfWriter(0, 10, 96).Ok());
  EXPECT_FALSE(TEmfWriter(10, kMaxEmfSide + 1, 96).Ok());
  EXPECT_FALSE(TEmfWriter(10, 10, 0).Ok());
  EXPECT_TRUE(TEmfWriter(10, 10, 96).Finish().empty() == false);
  TEmfWriter emf(10, 10, 96);
  const int32_t two[] = {1, 2};
  emf.Text(0, 5, u"abc", {u"X", 10}, 0xFF000000, two);
  EXPECT_FALSE(emf.Ok());
  // An empty page: header, modes and end only; no bounds.
  TEmfWriter blank(10, 10, 96);
  const TReadBack r = ReadBack(blank.Finish());
  EXPECT_EQ(r.Error, "");
  EXPECT_EQ(r.Header.nRecords, 4u);
  EXPECT_EQ(Rect(r.Header.rclBounds), "0,0,-1,-1");
}

}  // namespace
}  // namespace platform::graphics
