// The EMF replay: what the records write on the page, the state stack's limits, the
// clip rectangle, private comments, bitmaps, and metafiles that lie about their sizes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fuzz/EmfReplayFuzzEntry.h"
#include "platform/rtl/BinaryStream.h"
#include "platform/rtl/Exception.h"
#include "tarnel/PdfCanvas.h"
#include "tarnel/PdfDocument.h"
#include "tarnel/PdfEmfReplay.h"
#include "tarnel/PdfErrors.h"
#include "tarnel/PdfObjects.h"
#include "tarnel/PdfWrite.h"
#include "tests/support/TestSupport.h"
#include "tests/tarnel/PdfTestSupport.h"
#include "tests/vyk/htoffice/metafile/MetafileBuilder.h"

namespace tarnel::tests {
namespace {

using ::tests::metafile::Pt;
using ::tests::metafile::Rectl;
using ::tests::metafile::Rgb;
using ::tests::metafile::TBytes;
using ::tests::metafile::TEmf;
using ::tests::metafile::TRaw;

// Both handles have the top bit set, as stock objects do in a metafile, so the tests select them
// without a record that creates them.
constexpr uint32_t kNullPen = 0x80000008, kNullBrush = 0x80000005;

struct TReplayed {
  TPdfDocument Doc;
  std::string Content;
};

// The metafile replayed onto a new A4 page; the page's content.
std::string Replay(const TEmf& Emf, TPdfMetaFileReplayArgs Args = {}) {
  // Compression is off so that the operators can be searched as plain text. The document ends with
  // this call, so a test that looks at the page after a failed replay has to hold a document of
  // its own.
  TPdfDocument doc;
  doc.SetCompressionMethod(cmNone);
  doc.AddPage();
  const TBytes bytes = Emf.Bytes();
  PdfEmfReplay(*doc.Canvas(), bytes, Args);
  return doc.Canvas()->Contents()->Writer().ToPDFString();
}

// The search moves on by one character, so overlapping matches count too. Part must not be empty:
// an empty one matches at every position. A short part also matches the tail of a longer token,
// which is why many callers include the blank or newline before the operator.
size_t Count(const std::string& Text, const std::string& Part) {
  size_t n = 0;
  for (size_t at = Text.find(Part); at != std::string::npos; at = Text.find(Part, at + 1)) ++n;
  return n;
}

TEST(PdfEmfReplay, NullPenRectangleOnlyFills) {
  TEmf emf;
  emf.Add(U_EMRSELECTOBJECT_set(kNullPen)).Brush(1, Rgb(255, 0, 0));
  // Left 10 becomes 7.5 pt. The width is (50 - 10 - 1) x 0.75 = 29.25 and the height (40 - 20 - 1)
  // x 0.75 = 14.25. PDF counts y upwards, so the lower edge is 842 - 39 x 0.75 = 812.75.
  emf.Add(U_EMRRECTANGLE_set(Rectl(10, 20, 50, 40)));
  const std::string c = Replay(emf);
  // 0.75 pt a pixel on a page 842 pt high; the last pixel is inside.
  EXPECT_NE(c.find("1 0 0 rg\n7.5 812.75 29.25 14.25 re\nf\n"), std::string::npos) << c;
  // S strokes, and B fills and strokes. The newlines on both sides match the operator only when it
  // stands alone on its line.
  EXPECT_EQ(c.find("\nS\n"), std::string::npos) << c;
  EXPECT_EQ(c.find("\nB\n"), std::string::npos) << c;
  // The replay is enclosed in q and Q, so its changes to the graphics state don't reach what is
  // drawn on the page afterwards.
  EXPECT_EQ(c.substr(0, 2), "q\n");
  EXPECT_EQ(c.substr(c.size() - 2), "Q\n");
}

TEST(PdfEmfReplay, PolyPolylineStaysOpenAndPolyPolygonCloses) {
  const U_POINTL points[] = {Pt(0, 0), Pt(10, 0), Pt(10, 10), Pt(20, 20), Pt(30, 20), Pt(30, 30)};
  // The counts split the six points into two figures of three, points 0 to 2 and 3 to 5.
  const uint32_t counts[] = {3, 3};
  TEmf lines, shapes;
  lines.Pen(1, Rgb(0, 0, 255)).Add(U_EMRPOLYPOLYLINE_set(Rectl(0, 0, 0, 0), 2, counts, 6, points));
  shapes.Pen(1, Rgb(0, 0, 255)).Brush(2, Rgb(0, 255, 0));
  shapes.Add(U_EMRPOLYPOLYGON_set(Rectl(0, 0, 0, 0), 2, counts, 6, points));
  const std::string open = Replay(lines), closed = Replay(shapes);
  EXPECT_EQ(Count(open, " m\n"), 2u) << open;
  // An open figure of three points takes one move and two lines, so two figures give 2 moves and 4
  // lines. Closing each adds a line, hence the 6 below.
  EXPECT_EQ(Count(open, " l\n"), 4u) << open;
  EXPECT_NE(open.find("S\n"), std::string::npos) << open;
  EXPECT_EQ(open.find("\nf"), std::string::npos) << open;
  // Each figure goes back to its first point, and the default fill mode is alternate.
  EXPECT_EQ(Count(closed, " l\n"), 6u) << closed;
  EXPECT_NE(closed.find("0 1 0 rg\n"), std::string::npos) << closed;
  // B* fills by the even-odd rule, PDF's counterpart of the alternate mode. A plain B would fill
  // by the nonzero winding rule.
  EXPECT_NE(closed.find("B*\n"), std::string::npos) << closed;
}

TEST(PdfEmfReplay, LineRecordsStrokeOutsideAPathBracket) {
  TEmf emf;
  emf.Pen(1, Rgb(0, 0, 0)).Add(U_EMRMOVETOEX_set(Pt(0, 0)));
  emf.Add(U_EMRLINETO_set(Pt(10, 0))).Add(U_EMRLINETO_set(Pt(10, 10)));
  const std::string c = Replay(emf);
  // With no path begun, each line-to is painted at once as a stroke of its own, so two records
  // give two S operators.
  EXPECT_EQ(Count(c, "S\n"), 2u) << c;

  // A poly-line-to after a poly-polyline is painted too: neither leaves a path open.
  const U_POINTL points[] = {Pt(0, 0), Pt(10, 0), Pt(20, 0), Pt(30, 0)};
  const uint32_t counts[] = {2, 2};
  TEmf after;
  after.Pen(1, Rgb(0, 0, 0)).Add(U_EMRPOLYPOLYLINE_set(Rectl(0, 0, 0, 0), 2, counts, 4, points));
  // Only the first two of the points go into this record. The expected three strokes are one for
  // the poly-polyline, one for this record and one for the line-to after it.
  after.Add(U_EMRPOLYLINETO_set(Rectl(0, 0, 0, 0), 2, points));
  after.Add(U_EMRLINETO_set(Pt(50, 50)));
  EXPECT_EQ(Count(Replay(after), "S\n"), 3u) << Replay(after);
}

TEST(PdfEmfReplay, PathBracketPaintsOnce) {
  TEmf emf;
  emf.Pen(1, Rgb(0, 0, 0)).Brush(2, Rgb(0, 0, 255));
  // From here until the path ends, the line records only add segments. Painting waits for the
  // stroke-and-fill record, so no S may appear and B* must appear exactly once.
  emf.Add(U_EMRBEGINPATH_set()).Add(U_EMRMOVETOEX_set(Pt(0, 0)));
  emf.Add(U_EMRLINETO_set(Pt(10, 0))).Add(U_EMRLINETO_set(Pt(10, 10)));
  emf.Add(U_EMRCLOSEFIGURE_set()).Add(U_EMRENDPATH_set());
  emf.Add(U_EMRSTROKEANDFILLPATH_set(Rectl(0, 0, 10, 10)));
  const std::string c = Replay(emf);
  EXPECT_EQ(Count(c, "S\n"), 0u) << c;
  EXPECT_EQ(Count(c, "B*\n"), 1u) << c;
  EXPECT_NE(c.find("h\n"), std::string::npos) << c;
}

TEST(PdfEmfReplay, SetPixelIsATinySquare) {
  TEmf emf;
  // Pixel (4, 8) lands at 4 x 0.75 = 3 and 842 - 8 x 0.75 = 836. No pen is selected, so the red
  // stroke colour can only come from the record itself.
  emf.Add(U_EMRSETPIXELV_set(Pt(4, 8), Rgb(255, 0, 0)));
  const std::string c = Replay(emf);
  EXPECT_NE(c.find("3 836 0.01 0.01 re\nS\n"), std::string::npos) << c;
  EXPECT_NE(c.find("1 0 0 RG\n"), std::string::npos) << c;
}

TEST(PdfEmfReplay, PenStyles) {
  // An extended pen keeps the style and cap bits only: dash-dot with a flat cap.
  U_EXTLOGPEN* elp = extlogpen_set(0x10203, 2, U_BS_SOLID, Rgb(0, 0, 0), 0, 0, nullptr);
  TEmf emf;
  // The pen is freed right after this line while the metafile is used further on, so the record
  // has to carry its own copy of it.
  emf.Add(U_EMREXTCREATEPEN_set(1, nullptr, 0, nullptr, elp)).Add(U_EMRSELECTOBJECT_set(1));
  std::free(elp);
  emf.Add(U_EMRMOVETOEX_set(Pt(0, 0))).Add(U_EMRLINETO_set(Pt(10, 0)));
  const std::string c = Replay(emf);
  EXPECT_NE(c.find("[4 1 1 1 ] 0 d\n"), std::string::npos) << c;
  EXPECT_NE(c.find("0 J\n"), std::string::npos) << c;

  // The second half feeds the records to the enumerator by hand, because the stored pen style
  // can't be read from the page content. A pen from a plain create record keeps all its style
  // bits, unlike the extended one above.
  TPdfDocument doc;
  doc.AddPage();
  TPdfEnum e(doc.Canvas());
  TEmf plain;
  plain.Pen(1, Rgb(0, 0, 0), 1, 0x10203);
  const TBytes bytes = plain.Bytes();
  // Header, create, select.
  size_t at = 0;
  // Every record starts with a 4-byte type and a 4-byte size. The size covers the whole record,
  // these 8 bytes included, so adding it leads to the next record.
  for (int i = 0; i < 3; ++i) {
    uint32_t type, size;
    std::memcpy(&type, bytes.data() + at, 4);
    std::memcpy(&size, bytes.data() + at + 4, 4);
    e.HandleEmfRecord(type, std::span(bytes).subspan(at, size));
    at += size;
  }
  EXPECT_EQ(e.State().PenStyle, 0x10203u);
}

TEST(PdfEmfReplay, ClipRectangles) {
  struct TCase {
    TPdfBox Clip, Current, Expected;
  };
  // Boxes are left, top, width and height. The first clip spans 50 to 150 and the current box 0 to
  // 100, which leaves 50 to 100, a width of 50. An empty current box gives an empty result at the
  // clip's corner, an empty clip leaves the current box as it is, and boxes that don't meet give a
  // size of zero, not the negative 100 - 200.
  const TCase cases[] = {
      {{50, 50, 100, 100}, {0, 0, 100, 100}, {50, 50, 50, 50}},
      {{50, 50, 100, 100}, {0, 0, 0, 0}, {50, 50, 0, 0}},
      {{0, 0, 0, 0}, {10, 10, 5, 5}, {10, 10, 5, 5}},
      {{200, 200, 10, 10}, {0, 0, 100, 100}, {200, 200, 0, 0}},
  };
  for (const TCase& c : cases) {
    const TPdfBox r = TPdfEnum::IntersectClipRect(c.Clip, c.Current);
    EXPECT_EQ(r.Left, c.Expected.Left);
    EXPECT_EQ(r.Top, c.Expected.Top);
    EXPECT_EQ(r.Width, c.Expected.Width);
    EXPECT_EQ(r.Height, c.Expected.Height);
  }
  TPdfDocument doc;
  doc.AddPage();
  TPdfEnum e(doc.Canvas());
  e.InitMetaRgn({0, 0, 100, 100});
  const TPdfBox meta = e.GetClipRect();
  e.ExtSelectClipRgn(1);  // only a copy is honoured
  EXPECT_TRUE(e.State().ClipRgnNull);
  // Mode 5 is the copy. It puts a clip region in force, and the clip rectangle is then as wide as
  // the one the meta region gave.
  e.ExtSelectClipRgn(5);
  EXPECT_FALSE(e.State().ClipRgnNull);
  EXPECT_EQ(e.GetClipRect().Width, meta.Width);
}

TEST(PdfEmfReplay, StateStackHasThirtyTwoLevels) {
  TEmf deep;
  // The initial state takes one level, so 31 saves fill all 32, and as many restores unwind them.
  for (int i = 0; i < 31; ++i) deep.Add(U_EMRSAVEDC_set());
  for (int i = 0; i < 31; ++i) deep.Add(U_EMRRESTOREDC_set(-1));
  EXPECT_NO_THROW(Replay(deep));

  TEmf tooDeep;
  // The rectangle comes before the saves so that there is something on the page to look for after
  // the 32nd save fails.
  tooDeep.Pen(1, Rgb(0, 0, 0)).Add(U_EMRRECTANGLE_set(Rectl(0, 0, 5, 5)));
  for (int i = 0; i < 32; ++i) tooDeep.Add(U_EMRSAVEDC_set());
  TPdfDocument doc;
  doc.SetCompressionMethod(cmNone);
  doc.AddPage();
  const TBytes bytes = tooDeep.Bytes();
  EXPECT_THROW(PdfEmfReplay(*doc.Canvas(), bytes, {}), platform::EAssertionFailed);
  // What was drawn stays, and the graphics state is back where it was.
  const std::string c = doc.Canvas()->Contents()->Writer().ToPDFString();
  EXPECT_NE(c.find("re\n"), std::string::npos);
  EXPECT_EQ(c.substr(c.size() - 2), "Q\n");

  TEmf tooShallow;
  // With nothing saved there is no level to go back to, so a single restore must be refused.
  tooShallow.Add(U_EMRRESTOREDC_set(-1));
  EXPECT_THROW(Replay(tooShallow), platform::EAssertionFailed);
}

TEST(PdfEmfReplay, LyingRecordsEndTheReplay) {
  TEmf emf;
  emf.Pen(1, Rgb(0, 0, 0)).Add(U_EMRRECTANGLE_set(Rectl(0, 0, 5, 5)));
  TBytes bytes = emf.Bytes();
  // A polyline claiming a million points in a record of a few bytes.
  TRaw poly;
  // The stated size of 36 is honest: 8 bytes of type and size, 16 of bounds, 4 of count and 8 for
  // one point. Only the count lies, as a million points would need 8 bytes each in a 32-bit
  // polyline.
  poly.U32(U_EMR_POLYLINE).U32(36).Rect(0, 0, 0, 0).U32(1000000).I32(1).I32(2);
  TBytes lying = bytes;
  // The last 20 bytes are the end-of-file record, so the lying record goes in after the rectangle
  // and before the end.
  lying.insert(lying.end() - 20, poly.B.begin(), poly.B.end());
  TPdfDocument doc;
  doc.SetCompressionMethod(cmNone);
  doc.AddPage();
  EXPECT_THROW(PdfEmfReplay(*doc.Canvas(), lying, {}), EPdfInvalidValue);
  const std::string c = doc.Canvas()->Contents()->Writer().ToPDFString();
  EXPECT_NE(c.find("re\n"), std::string::npos);
  platform::TMemoryStream out;
  // A replay that stops halfway must still leave a document that can be saved.
  EXPECT_NO_THROW(doc.SaveToStream(out, kFixedDate));

  // A record longer than the file.
  TBytes cut = bytes;
  // This leaves 12 bytes of the final 20-byte record: its size field is still there and points
  // past the end of the data.
  cut.resize(cut.size() - 8);
  EXPECT_THROW(PdfEmfReplay(*doc.Canvas(), cut, {}), EPdfInvalidValue);
  // Not a metafile at all.
  const uint8_t text[] = "%PDF-1.4 not a metafile at all, only some text long enough";
  EXPECT_THROW(PdfEmfReplay(*doc.Canvas(), std::span(text), {}), EPdfInvalidValue);
}

TEST(PdfEmfReplay, MappingModesScaleCoordinates) {
  TEmf emf;
  // In Windows the extents count only in the isotropic and anisotropic modes, so the mode is set
  // before them.
  emf.Add(U_EMRSETMAPMODE_set(U_MM_ANISOTROPIC));
  emf.Add(U_EMRSETWINDOWEXTEX_set(sizel_set(200, 200)));
  emf.Add(U_EMRSETVIEWPORTEXTEX_set(sizel_set(100, 100)));
  emf.Add(U_EMRSELECTOBJECT_set(kNullPen)).Brush(1, Rgb(0, 0, 0));
  // The sides are 201 because the last unit is dropped, leaving 200. The lower edge is then 842 -
  // 75 = 767.
  emf.Add(U_EMRRECTANGLE_set(Rectl(0, 0, 201, 201)));
  const std::string c = Replay(emf);
  // 200 logical units are 100 pixels, 75 points.
  EXPECT_NE(c.find("0 767 75 75 re\n"), std::string::npos) << c;
}

TEST(PdfEmfReplay, BitmapsBecomeImages) {
  using ::tests::metafile::Dib24;
  using ::tests::metafile::StretchDibBits;
  TEmf emf;
  emf.Raw(U_EMR_STRETCHDIBITS, StretchDibBits(10, 10, 20, 20, 0xCC0020, Dib24(2, 2, {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF})));
  // The same pixels as in the record before, at another destination, so only the placement
  // differs.
  emf.Raw(U_EMR_STRETCHDIBITS, StretchDibBits(40, 10, 20, 20, 0xCC0020, Dib24(2, 2, {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF})));
  TPdfDocument doc;
  doc.SetCompressionMethod(cmNone);
  doc.AddPage();
  const TBytes bytes = emf.Bytes();
  PdfEmfReplay(*doc.Canvas(), bytes, {});
  const std::string c = doc.Canvas()->Contents()->Writer().ToPDFString();
  // Equal bitmaps are stored once and drawn twice, clipped to the picture's bounds.
  EXPECT_EQ(Count(c, " Do\n"), 2u) << c;
  // Both drawings use the same name, and the saved file below must hold just one image object.
  EXPECT_EQ(Count(c, "/TarnelImg0 Do"), 2u) << c;
  EXPECT_EQ(Count(c, " re\nW\nn\n"), 2u) << c;
  platform::TMemoryStream out;
  doc.SaveToStream(out, kFixedDate);
  const std::string file(out.Bytes().begin(), out.Bytes().end());
  EXPECT_EQ(Count(file, "/Subtype/Image"), 1u);
}

TEST(PdfEmfReplay, ASourceLargerThanItsBitmapDrawsOnlyTheBitmapsPixels) {
  using ::tests::metafile::Dib24;
  using ::tests::metafile::PutU32;
  using ::tests::metafile::StretchDibBits;
  // A 2 x 2 bitmap whose record claims a source 13 million pixels wide.
  TBytes body = StretchDibBits(10, 10, 40, 40, 0xCC0020, Dib24(2, 2, {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF}));
  // The body starts after the type and size. The bounds take 16 bytes, the destination origin 8
  // and the source origin 8, which puts the source width at 32.
  PutU32(body, 32, 13107202);  // cxSrc, after the bounds and the destination origin
  TEmf emf;
  emf.Raw(U_EMR_STRETCHDIBITS, body);
  TPdfDocument doc;
  doc.SetCompressionMethod(cmNone);
  doc.AddPage();
  const TBytes bytes = emf.Bytes();
  PdfEmfReplay(*doc.Canvas(), bytes, {});
  // Drawn, into the part of the destination that the existing pixels map to.
  const std::string c = doc.Canvas()->Contents()->Writer().ToPDFString();
  EXPECT_NE(c.find(" Do\n"), std::string::npos) << c;
  platform::TMemoryStream out;
  doc.SaveToStream(out, kFixedDate);
  const std::string file(out.Bytes().begin(), out.Bytes().end());
  // The stored image keeps the bitmap's own 2 x 2 size, whatever width the record claims.
  EXPECT_NE(file.find("/Width 2/Height 2"), std::string::npos);
}

TEST(PdfEmfReplay, JpegCommentsNeedARecordedMetafile) {
  ::tests::TempDir dir;
  const std::string path = (dir / "picture.jpg").string();
  // A row is 8 pixels of 3 components, hence the 24 bytes filled.
  const std::vector<uint8_t> jpeg = JpegBytes(3, 8, 8, [](int, uint8_t* Row) { std::fill(Row, Row + 24, 0x80); });
  ::tests::WriteFileText(dir / "picture.jpg", std::string(jpeg.begin(), jpeg.end()));
  TRaw data;
  data.U8(pgcJpegDirect).Rect(0, 0, 20, 20).Text(path);
  TEmf emf;
  TRaw comment;
  // The length counts the data alone. The zeros added next, which bring the record to a multiple
  // of 4, are not part of it.
  comment.U32(static_cast<uint32_t>(data.B.size())).Text(std::string(data.B.begin(), data.B.end()));
  while (comment.B.size() % 4) comment.U8(0);
  emf.Raw(U_EMR_COMMENT, comment.B).Raw(U_EMR_COMMENT, comment.B);
  TPdfMetaFileReplayArgs recorded;
  // Reading files named by a metafile has to be asked for. The last check replays the same records
  // with default arguments and expects no image.
  recorded.AllowJpegFiles = true;
  TPdfDocument doc;
  doc.SetCompressionMethod(cmNone);
  doc.AddPage();
  const TBytes bytes = emf.Bytes();
  PdfEmfReplay(*doc.Canvas(), bytes, recorded);
  const std::string c = doc.Canvas()->Contents()->Writer().ToPDFString();
  char name[32];
  // The image's name ends in the checksum of its path as 8 hex digits, so both comments, which
  // name the same path, draw one shared object.
  std::snprintf(name, sizeof name, "/TarnelImgJpg%08X Do", PdfCrc32C({reinterpret_cast<const uint8_t*>(path.data()), path.size()}));
  EXPECT_EQ(Count(c, name), 2u) << c;
  // The object is looked up without the slash and the operator: 12 letters of prefix and 8 digits
  // make 20 characters.
  EXPECT_NE(doc.GetXObject(std::string(name + 1, 20)), nullptr);
  // A metafile from outside never makes the writer read a file.
  EXPECT_EQ(Count(Replay(emf), "Do"), 0u);
}

TEST(PdfEmfReplay, Crc32C) {
  // RFC 3720, B.4: 32 bytes of zeros.
  const std::vector<uint8_t> zeros(32, 0);
  EXPECT_EQ(PdfCrc32C(zeros), 0x8A9136AAu);
  const std::string digits = "123456789";
  // This is the usual check value of CRC-32C, taken over the nine ASCII digits.
  EXPECT_EQ(PdfCrc32C({reinterpret_cast<const uint8_t*>(digits.data()), digits.size()}), 0xE3069283u);
}

TEST(EmfReplayFuzzCorpus, EveryFileKeepsTheInvariants) {
  // The lower bound keeps the test from passing on a missing or nearly empty corpus.
  EXPECT_GE(::tests::ReplayFuzzCorpus(::tests::DataDir() / "fuzz" / "emfreplay", fuzz::EmfReplayForFuzzing), 50);
}

}  // namespace
}  // namespace tarnel::tests
