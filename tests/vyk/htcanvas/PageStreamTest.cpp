// The recorded page stream: the bytes each record kind writes, field by field; what
// reading gives back; write, read and write again giving the same bytes; and streams
// that end early or hold nonsense raising a clear error.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/BinaryStream.h"
#include "tests/vyk/htcanvas/MetaDump.h"
#include "tests/vyk/htcanvas/TestCanvas.h"
#include "vyk/htcanvas/Brush.h"
#include "vyk/htcanvas/CustomPath.h"
#include "vyk/htcanvas/Font.h"
#include "vyk/htcanvas/FontCollection.h"
#include "vyk/htcanvas/MetaImageRecords.h"
#include "vyk/htcanvas/MetaRecords.h"
#include "vyk/htcanvas/PageStream.h"
#include "vyk/htcanvas/Pen.h"

namespace tests {
namespace {

using namespace vyk;

std::vector<uint8_t> Written(THtMetaList& List) {
  platform::TMemoryStream stream;
  List.SavetoStream(stream);
  return stream.Bytes();
}

class PageStream : public ::testing::Test {
 protected:
  // Reads Bytes into a new owning list.
  std::unique_ptr<THtMetaList> Read(const std::vector<uint8_t>& Bytes) {
    auto list = std::make_unique<THtMetaList>(true);
    platform::TMemoryStream stream(Bytes);
    list->LoadfromStream(stream, &THtCanvas::ClassInfo, &Fonts);
    return list;
  }

  // The bytes of a list holding only ARec.
  std::vector<uint8_t> WrittenAlone(THtMetaCanvasRec* ARec) {
    THtMetaList list(true);
    list.Add(ARec);
    return Written(list);
  }

  static std::unique_ptr<THtPen> DashedPen() {
    auto pen = std::make_unique<THtPen>(0xFF000000, 2);
    const float dashes[] = {6, 2};
    pen->SetDashes(dashes);
    pen->SetStyle(hpsDash);
    pen->SetLineJoin(ljRound);
    return pen;
  }

  static std::unique_ptr<THtBrush> Gradient() {
    auto brush = std::make_unique<THtBrush>(TRectF{0, 0, 10, 0}, 0, 0, 90, TRectF{0, 0, 10, 20});
    brush->SetGradientColors({0, 1}, {0xFFFF0000, 0xFF0000FF});
    return brush;
  }

  static std::unique_ptr<THtCustomPath> Box() {
    auto path = std::make_unique<THtCustomPath>(false);
    path->AddRectangle(0, 0, 10, 5);
    path->CloseFigure();
    return path;
  }

  THtTextStyle Style() const {
    THtTextStyle style;
    style.Color = 0xFF112233;
    style.DecorationColor = 0xFF445566;
    style.Opacity = 0.5f;
    return style;
  }

  THtFontCollection Fonts{&TTestCanvas::ClassInfo, false};
};

// The text style block of Style(): 48 bytes.
TStreamBytes& StyleBlock(TStreamBytes& B) {
  return B.F32s({0, 0, 0.5f}).U8(0).U8(0).U8(0).U8(0).U32(0xFF112233).U32(0).U32(0xFF445566).U8(0).Zeros(3).F32s(
      {0, 0, 0}).U8(0).U8(0).Zeros(2);
}

TEST_F(PageStream, EmptyListIsItsCountAlone) {
  THtMetaList list(true);
  EXPECT_EQ(HexBytes(Written(list)), "00 00 00 00");
  EXPECT_EQ(Read({0, 0, 0, 0})->Count(), 0);
  EXPECT_EQ(Read({0xFF, 0xFF, 0xFF, 0xFF})->Count(), 0);
}

TEST_F(PageStream, EachRecordKindWritesItsFields) {
  struct TCase {
    const char* Name;
    std::function<THtMetaCanvasRec*()> Make;
    std::function<void(TStreamBytes&)> Body;
  };
  const String boxText = Box()->AsString();
  ASSERT_EQ(platform::StringToUtf8(boxText), "M0 0h10 v5 h-10 z  ");
  auto penBlock = [](TStreamBytes& b) {
    b.U8(ljRound).U8(lcFlat).U32(0xFF000000).F32(2).U8(hpsDash).F32(0).U8(ldmCopy).I32(2).F32s({3, 1});
  };
  auto gradientBlock = [](TStreamBytes& b) {
    b.U8(hbGradient).U32(0).Zeros(28).Identity().F32(90).F32s({0, 0, 10, 0}).F32s({0, 0, 10, 20}).U8(0);
    b.I32(2).U32(0xFFFF0000).U32(0xFF0000FF).I32(2).F32s({0, 1});
  };
  const std::vector<TCase> cases = {
      {"save", [] { return new THtMetaStateRec(true); }, [](TStreamBytes& b) { b.U16(6).U8(1); }},
      {"restore", [] { return new THtMetaStateRec(false); }, [](TStreamBytes& b) { b.U16(6).U8(0); }},
      {"matrix", [] { return new THtMetaMatrixRec(M(2, 0, 0, 3, 10, 20)); },
       [](TStreamBytes& b) { b.U16(5).F32s({2, 0, 0, 3, 10, 20}).U8(mfScale).Zeros(3); }},
      {"line with a dashed pen: dashes in widths", [] { return new THtMetaLineRec(DashedPen().get(), 1, 2, 3, 4); },
       [&](TStreamBytes& b) {
         b.U16(3).F32s({1, 2, 3, 4});
         penBlock(b);
       }},
      {"solid rectangle fill: the colour alone",
       [] {
         THtBrush red(0xFFFF0000);
         return new THtMetaRectRec(10, 20, 100, 50, &red, nullptr);
       },
       [](TStreamBytes& b) { b.U16(9).F32s({10, 20, 100, 50, 0, 0}).U8(0).U8(1).U8(0).U32(0xFFFF0000); }},
      {"rounded outline of colour and width",
       [] {
         THtPen green(0xFF00FF00, 1.5f);
         auto* rec = new THtMetaRectRec(10, 20, 100, 50, nullptr, &green);
         rec->Rx = 5;
         rec->Ry = 6;
         rec->Rounded = true;
         return rec;
       },
       [](TStreamBytes& b) { b.U16(9).F32s({10, 20, 100, 50, 5, 6}).U8(1).U8(0).U8(0).U32(0xFF00FF00).F32(1.5f); }},
      {"dashed rectangle outline: the whole pen", [] { return new THtMetaRectRec(1, 2, 3, 4, nullptr, DashedPen().get()); },
       [&](TStreamBytes& b) {
         b.U16(9).F32s({1, 2, 3, 4, 0, 0}).U8(0).U8(0).U8(1);
         penBlock(b);
       }},
      {"gradient rectangle fill: the whole brush",
       [] { return new THtMetaRectRec(1, 2, 3, 4, Gradient().get(), nullptr); },
       [&](TStreamBytes& b) {
         b.U16(9).F32s({1, 2, 3, 4, 0, 0}).U8(0).U8(1).U8(1);
         gradientBlock(b);
       }},
      {"filled ellipse",
       [] {
         THtBrush blue(0xFF0000FF);
         return new THtMetaEllipseRec(1, 2, 3, 4, &blue, nullptr);
       },
       [](TStreamBytes& b) { b.U16(8).F32s({1, 2, 3, 4}).U8(1).SolidBrush(0xFF0000FF); }},
      {"outlined ellipse", [] { return new THtMetaEllipseRec(1, 2, 3, 4, nullptr, DashedPen().get()); },
       [&](TStreamBytes& b) {
         b.U16(8).F32s({1, 2, 3, 4}).U8(0);
         penBlock(b);
       }},
      {"rectangle clip", [] { return new THtMetaClipRec({0, 0, 50, 60}, nullptr); },
       [](TStreamBytes& b) { b.U16(7).F32s({0, 0, 50, 60}).U8(0); }},
      {"path clip",
       [] {
         THtCustomPath clip(true);
         clip.AddRectangle(0, 0, 10, 5);
         clip.CloseFigure();
         clip.SetFillModeWinding(true);
         return new THtMetaClipRec({}, &clip);
       },
       // The record keeps a clone, which keeps the clip and fill-mode flags.
       [&](TStreamBytes& b) { b.U16(7).Zeros(16).U8(1).Str(boxText).U8(1).U8(1); }},
      {"path fill with a gradient", [] { return new THtMetaPathRec(Box().get(), Gradient().get(), nullptr, true); },
       [&](TStreamBytes& b) {
         b.U16(2).Str(boxText).U8(0).U8(0).U8(1);
         gradientBlock(b);
       }},
      {"path stroke with a pen and a brush",
       [] {
         THtBrush blue(0xFF0000FF);
         return new THtMetaPathRec(Box().get(), &blue, DashedPen().get(), false);
       },
       [&](TStreamBytes& b) {
         b.U16(2).Str(boxText).U8(0).U8(0).U8(0);
         penBlock(b);
         b.U8(1).SolidBrush(0xFF0000FF);
       }},
      {"path stroke without a brush", [] { return new THtMetaPathRec(Box().get(), nullptr, DashedPen().get(), false); },
       [&](TStreamBytes& b) {
         b.U16(2).Str(boxText).U8(0).U8(0).U8(0);
         penBlock(b);
         b.U8(0);
       }},
      {"text: no-break space and line ends become spaces",
       [&] {
         return new THtMetaTextRec(u"a\u00A0b\r\n", {1, 2, 30, 14}, Fonts.GetFont(u"Arial", 12, {hfsBold}), Style());
       },
       [&](TStreamBytes& b) {
         b.U16(1).Str(u"a b  ").Str(u"Arial").F32(12).U16(1).U8(0).U8(0).F32s({1, 2, 30, 14}).U32(0xFF445566).F32(0.5f);
         StyleBlock(b);
       }},
      {"text with fill, stroke and spacing: written as text",
       [&] {
         const float spacing[] = {1, 2};
         THtPen stroke(0xFF000000, 1);
         return new THtMetaTextExRec(u"ab", {1, 2, 30, 14}, Fonts.GetFont(u"Arial", 12, {}), Style(), spacing,
                                     Gradient().get(), &stroke);
       },
       [&](TStreamBytes& b) {
         b.U16(1).Str(u"ab").Str(u"Arial").F32(12).U16(0).U8(0).U8(0).F32s({1, 2, 30, 14}).U32(0xFF445566).F32(0.5f);
         StyleBlock(b);
       }},
      {"link: the tag alone", [] { return new THtMetaLinkRec({1, 2, 3, 4}, u"#top", false); },
       [](TStreamBytes& b) { b.U16(0); }},
      {"picture bytes",
       [] {
         auto* rec = new THtMetaImageRec(nullptr, {0, 0, 8, 8}, {1, 2, 9, 10}, 0.75f);
         rec->ImageData = {0x89, 'P', 'N'};
         return rec;
       },
       [](TStreamBytes& b) { b.U16(4).F32s({0, 0, 8, 8}).F32s({1, 2, 9, 10}).F32(0.75f).I32(3).U8(0x89).U8('P').U8('N'); }},
  };
  for (const TCase& c : cases) {
    TStreamBytes expected;
    expected.I32(1);
    c.Body(expected);
    EXPECT_EQ(HexBytes(WrittenAlone(c.Make())), HexBytes(expected.Bytes)) << c.Name;
  }
}

TEST_F(PageStream, SolidBrushBlockIs106Bytes) {
  THtPageStreamWriter writer;
  THtBrush brush(0xFF123456);
  HtWriteBrushBlock(writer, &brush);
  EXPECT_EQ(writer.Data().size(), 106u);
  TStreamBytes expected;
  expected.SolidBrush(0xFF123456);
  EXPECT_EQ(HexBytes(writer.Data()), HexBytes(expected.Bytes));
}

TEST_F(PageStream, TextStyleFieldsSitAtTheirOffsets) {
  THtTextStyle s;
  s.WordSpacing = 1;
  s.LetterSpacing = 2;
  s.Opacity = 0.25f;
  s.Overflow = toEllipsis;
  s.Shadow = true;
  s.RTL = true;
  s.EditorMode = true;
  s.Color = 0x01020304;
  s.ShadowColor = 0x05060708;
  s.DecorationColor = 0x090A0B0C;
  s.DecorationStyle = tsWavy;
  s.ShadowX = 3;
  s.ShadowY = 4;
  s.ShadowBlur = 5;
  s.WritingMode = wmSidewaysLR;
  s.UnicodeBidi = ubPlainText;
  s.FontFeatures = u"liga";
  THtPageStreamWriter writer;
  HtWriteTextStyleBlock(writer, s);
  const std::vector<uint8_t>& b = writer.Data();
  ASSERT_EQ(b.size(), 48u);
  auto f32At = [&](size_t o) { return std::bit_cast<float>(b[o] | b[o + 1] << 8 | b[o + 2] << 16 | b[o + 3] << 24); };
  auto u32At = [&](size_t o) { return static_cast<uint32_t>(b[o] | b[o + 1] << 8 | b[o + 2] << 16 | b[o + 3] << 24); };
  EXPECT_EQ(f32At(0), 1);
  EXPECT_EQ(f32At(4), 2);
  EXPECT_EQ(f32At(8), 0.25f);
  EXPECT_EQ(b[12], 1);
  EXPECT_EQ(b[13], 1);
  EXPECT_EQ(b[14], 1);
  EXPECT_EQ(b[15], 1);
  EXPECT_EQ(u32At(16), 0x01020304u);
  EXPECT_EQ(u32At(20), 0x05060708u);
  EXPECT_EQ(u32At(24), 0x090A0B0Cu);
  EXPECT_EQ(b[28], 4);
  EXPECT_EQ(HexBytes({b.begin() + 29, b.begin() + 32}), "00 00 00");
  EXPECT_EQ(f32At(32), 3);
  EXPECT_EQ(f32At(36), 4);
  EXPECT_EQ(f32At(40), 5);
  EXPECT_EQ(b[44], 4);
  EXPECT_EQ(b[45], 5);
  EXPECT_EQ(HexBytes({b.begin() + 46, b.end()}), "00 00");

  platform::TMemoryStream stream(b);
  THtPageStreamReader reader(stream);
  const THtTextStyle back = HtReadTextStyleBlock(reader);
  EXPECT_EQ(back.Overflow, toEllipsis);
  EXPECT_EQ(back.DecorationStyle, tsWavy);
  EXPECT_EQ(back.WritingMode, wmSidewaysLR);
  EXPECT_EQ(back.UnicodeBidi, ubPlainText);
  EXPECT_EQ(back.ShadowBlur, 5);
  EXPECT_TRUE(back.EditorMode);
  EXPECT_TRUE(back.FontFeatures.empty());
}

// A list with one record of each kind, as the tests read and write it.
std::unique_ptr<THtMetaList> EveryKind(THtFontCollection& Fonts) {
  auto list = std::make_unique<THtMetaList>(true);
  THtBrush red(0xFFFF0000);
  THtPen green(0xFF00FF00, 1.5f);
  auto dashed = std::make_unique<THtPen>(0xFF000000, 2);
  const float dashes[] = {6, 2};
  dashed->SetDashes(dashes);
  auto gradient = std::make_unique<THtBrush>(TRectF{0, 0, 10, 0}, 0, 0, 90, TRectF{0, 0, 10, 20});
  gradient->SetGradientColors({0, 1}, {0xFFFF0000, 0xFF0000FF});
  THtMatrixData radialMatrix = M(1, 0, 0, 2, 0, 0);
  THtBrush radial(1, 2, 5, 5, 4, 4, 3, radialMatrix);
  radial.SetGradientColors({0, 0.5f, 1}, {0xFFFFFFFF, 0x80808080, 0xFF000000});
  THtCustomPath box(false);
  box.AddRectangle(0, 0, 10, 5);
  THtTextStyle style;
  style.Color = 0xFF000000;
  style.DecorationStyle = tsDotted;
  THtFont* font = Fonts.GetFont(u"Times New Roman", 16, {hfsItalic});
  const float spacing[] = {0.5f};

  list->Add(new THtMetaStateRec(true));
  list->Add(new THtMetaMatrixRec(M(0, 1, -1, 0, 5, 6)));
  list->Add(new THtMetaClipRec({0, 0, 100, 100}, nullptr));
  list->Add(new THtMetaClipRec({}, &box));
  list->Add(new THtMetaTextRec(u"Hello\u00A0world", {0, 0, 80, 16}, font, style));
  list->Add(new THtMetaTextExRec(u"Ex", {0, 20, 20, 36}, font, style, spacing, gradient.get(), dashed.get()));
  list->Add(new THtMetaPathRec(&box, gradient.get(), nullptr, true));
  list->Add(new THtMetaPathRec(&box, &radial, nullptr, true));
  list->Add(new THtMetaPathRec(&box, &red, &green, false));
  list->Add(new THtMetaLineRec(dashed.get(), 0, 0, 50, 50));
  list->Add(new THtMetaEllipseRec(5, 5, 10, 10, &red, nullptr));
  list->Add(new THtMetaEllipseRec(5, 5, 10, 10, nullptr, &green));
  list->Add(new THtMetaRectRec(0, 0, 10, 10, &red, nullptr));
  list->Add(new THtMetaRectRec(0, 0, 10, 10, nullptr, dashed.get()));
  auto* picture = new THtMetaImageRec(nullptr, {0, 0, 2, 2}, {10, 10, 20, 20}, 1);
  picture->ImageData = {1, 2, 3, 4, 5};
  list->Add(picture);
  list->Add(new THtMetaStateRec(false));
  return list;
}

TEST_F(PageStream, WriteReadWriteGivesTheSameBytes) {
  auto list = EveryKind(Fonts);
  const std::vector<uint8_t> first = Written(*list);
  auto back = Read(first);
  EXPECT_EQ(back->Count(), list->Count());
  EXPECT_EQ(HexBytes(Written(*back)), HexBytes(first));
  EXPECT_EQ(MetaListText(*back),
            "save\n"
            "matrix (0,1,-1,0,5,6) kind 4\n"
            "clip (0,0,100,100)\n"
            "clip path {M0 0h10 v5 h-10 z }\n"
            "text \"Hello world\" (0,0,80,16) Times New Roman/16/2 style 2 opacity 1 underline #00000000\n"
            "text \"Ex\" (0,20,20,36) Times New Roman/16/2 style 2 opacity 1 underline #00000000\n"
            "path fill {M0 0h10 v5 h-10 z } gradient 90 over (0,0,10,20) stops [0 #ffff0000, 1 #ff0000ff] bounds "
            "(0,0,10,5)\n"
            "path fill {M0 0h10 v5 h-10 z } radial 5 5 3 stops [0 #ffffffff, .5 #80808080, 1 #ff000000] bounds "
            "(0,0,10,5)\n"
            "path stroke {M0 0h10 v5 h-10 z } pen #ff00ff00 w1.5 brush #ffff0000 bounds (0,0,10,5)\n"
            "line 0 0 50 50 pen #ff000000 w2 dashes [3 1]\n"
            "ellipse 5 5 10 10 brush #ffff0000\n"
            "ellipse 5 5 10 10 pen #ff00ff00 w1.5\n"
            "rect 0 0 10 10 fill #ffff0000\n"
            "rect 0 0 10 10 stroke pen #ff000000 w2 dashes [3 1]\n"
            "image (0,0,2,2) (10,10,20,20) opacity 1 image 5 bytes\n"
            "restore\n");
}

TEST_F(PageStream, ReadingLeavesTheStreamAfterTheList) {
  auto list = EveryKind(Fonts);
  platform::TMemoryStream stream;
  list->SavetoStream(stream);
  THtMetaList second(true);
  second.Add(new THtMetaStateRec(true));
  second.SavetoStream(stream);
  stream.Seek(0, platform::SeekOrigin::Beginning);
  THtMetaList a(true), b(true);
  a.LoadfromStream(stream, &THtCanvas::ClassInfo, &Fonts);
  b.LoadfromStream(stream, &THtCanvas::ClassInfo, &Fonts);
  EXPECT_EQ(a.Count(), list->Count());
  EXPECT_EQ(MetaListText(b), "save\n");
  // Loading appends.
  b.Add(new THtMetaStateRec(false));
  stream.Seek(-7, platform::SeekOrigin::End);
  b.LoadfromStream(stream, &THtCanvas::ClassInfo, &Fonts);
  EXPECT_EQ(MetaListText(b), "save\nrestore\nsave\n");
}

TEST_F(PageStream, WithoutFontCollectionTextKeepsItsStyleAndNoFont) {
  THtMetaList list(true);
  list.Add(new THtMetaTextRec(u"x", {0, 0, 1, 1}, Fonts.GetFont(u"Arial", 10, {hfsBold, hfsItalic}), Style()));
  platform::TMemoryStream stream(Written(list));
  THtMetaList back(true);
  back.LoadfromStream(stream, &THtCanvas::ClassInfo, nullptr);
  ASSERT_EQ(back.Count(), 1);
  EXPECT_EQ(MetaRecText(back.GetRec(0)), "text \"x\" (0,0,1,1) no font style 3 opacity .5 underline #ff445566");
}

TEST_F(PageStream, EveryShortenedStreamRaises) {
  const std::vector<uint8_t> whole = Written(*EveryKind(Fonts));
  for (size_t length = 0; length < whole.size(); ++length) {
    const std::vector<uint8_t> part(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
    EXPECT_THROW(Read(part), EHtPageStreamError) << "cut at " << length;
  }
}

TEST_F(PageStream, CorruptStreamsRaiseSayingWhere) {
  struct TCase {
    const char* Name;
    std::vector<uint8_t> Bytes;
    const char* Message;
  };
  const std::vector<TCase> cases = {
      {"unknown kind", TStreamBytes().I32(1).U16(10).Bytes, "Page stream: unknown record kind 10 at offset 4"},
      {"unknown kind after a good record", TStreamBytes().I32(2).U16(6).U8(1).U16(0xFFFF).Bytes,
       "Page stream: unknown record kind 65535 at offset 7"},
      {"more records than bytes", TStreamBytes().I32(1000000).U16(6).U8(1).Bytes,
       "Page stream: record count 1000000 larger than the bytes left allow at offset 0"},
      {"text longer than the stream", TStreamBytes().I32(1).U16(1).I32(0x7FFFFFFF).Zeros(8).Bytes,
       "Page stream: string count 2147483647 larger than the bytes left at offset 6 (text record)"},
      {"negative string count", TStreamBytes().I32(1).U16(2).I32(-2).Zeros(8).Bytes,
       "Page stream: negative string count -2 at offset 6 (path record)"},
      {"line join out of range", TStreamBytes().I32(1).U16(3).F32s({0, 0, 1, 1}).U8(7).Zeros(30).Bytes,
       "Page stream: line join 7 out of range at offset 22 (line record)"},
      {"matrix kind out of range", TStreamBytes().I32(1).U16(5).Zeros(24).U8(9).Zeros(3).Bytes,
       "Page stream: matrix kind 9 out of range at offset 30 (matrix record)"},
      {"gradient colours beyond the end",
       TStreamBytes().I32(1).U16(8).Zeros(16).U8(1).U8(1).U32(0).Zeros(28).Identity().Zeros(36).U8(0).I32(1 << 28).Bytes,
       "Page stream: gradient colour count 268435456 larger than the bytes left at offset 121 (ellipse record)"},
      {"picture bytes beyond the end", TStreamBytes().I32(1).U16(4).Zeros(36).I32(100).Zeros(10).Bytes,
       "Page stream: picture byte count 100 larger than the bytes left at offset 42 (image record)"},
  };
  for (const TCase& c : cases) {
    try {
      Read(c.Bytes);
      ADD_FAILURE() << c.Name << ": no error";
    } catch (const EHtPageStreamError& e) {
      EXPECT_STREQ(e.what(), c.Message) << c.Name;
    }
  }
}

TEST_F(PageStream, PathsTakeTheirFlagsAndBoundsFromTheStream) {
  const std::vector<uint8_t> bytes = TStreamBytes()
                                         .I32(2)
                                         .U16(7).Zeros(16).U8(1).Str(u"M1 2L5 9").U8(1).U8(1)
                                         .U16(2).Str(u"M0 0L4 3").U8(0).U8(1).U8(1).SolidBrush(0xFF000000)
                                         .Bytes;
  auto list = Read(bytes);
  ASSERT_EQ(list->Count(), 2);
  auto* clip = static_cast<THtMetaClipRec*>(list->GetRec(0));
  EXPECT_TRUE(clip->Path->ForClip());
  EXPECT_TRUE(clip->Path->FillModeWinding());
  auto* path = static_cast<THtMetaPathRec*>(list->GetRec(1));
  EXPECT_FALSE(path->Path->ForClip());
  EXPECT_TRUE(path->Path->FillModeWinding());
  EXPECT_FALSE(path->EvenOdd);
  EXPECT_EQ(RectText(path->Bounds), "(0,0,4,3)");
}

TEST_F(PageStream, FieldsLargerThanTheReadBufferReadWhole) {
  THtMetaList list(true);
  String text(40000, u'x');
  text[39999] = u'y';
  list.Add(new THtMetaTextRec(text, {0, 0, 1, 1}, Fonts.GetFont(u"Arial", 10, {}), Style()));
  auto* picture = new THtMetaImageRec(nullptr, {}, {}, 1);
  picture->ImageData.resize(150000);
  for (size_t i = 0; i < picture->ImageData.size(); ++i) picture->ImageData[i] = static_cast<uint8_t>(i * 7);
  list.Add(picture);
  list.Add(new THtMetaStateRec(true));
  const std::vector<uint8_t> bytes = Written(list);
  auto back = Read(bytes);
  ASSERT_EQ(back->Count(), 3);
  EXPECT_EQ(static_cast<THtMetaTextRec*>(back->GetRec(0))->Text, text);
  EXPECT_EQ(static_cast<THtMetaImageRec*>(back->GetRec(1))->ImageData, picture->ImageData);
  EXPECT_EQ(Written(*back), bytes);
}

TEST_F(PageStream, LinksAreLeftOutWhenRead) {
  THtMetaList list(true);
  list.Add(new THtMetaLinkRec({0, 0, 80, 16}, u"#Intro", false));
  list.Add(new THtMetaTextRec(u"x", {0, 0, 1, 1}, Fonts.GetFont(u"Arial", 10, {}), Style()));
  const std::vector<uint8_t> bytes = Written(list);
  EXPECT_EQ(HexBytes({bytes.begin(), bytes.begin() + 8}), "02 00 00 00 00 00 01 00");
  auto back = Read(bytes);
  EXPECT_EQ(back->Count(), 1);
  EXPECT_EQ(MetaListText(*back), "text \"x\" (0,0,1,1) Arial/10/0 style 0 opacity .5 underline #ff445566\n");
}

TEST_F(PageStream, RecordsBeforeAFaultStay) {
  THtMetaList list(true);
  platform::TMemoryStream stream(TStreamBytes().I32(3).U16(6).U8(1).U16(0).U16(42).Bytes);
  EXPECT_THROW(list.LoadfromStream(stream, &THtCanvas::ClassInfo, &Fonts), EHtPageStreamError);
  EXPECT_EQ(MetaListText(list), "save\n");
}

TEST_F(PageStream, ImageBrushReadsBackSolidOfItsColour) {
  THtBrush image(0xFF00FF00);
  image.Kind = hbImage;
  THtMetaList list(true);
  list.Add(new THtMetaEllipseRec(0, 0, 1, 1, &image, nullptr));
  EXPECT_EQ(MetaListText(*Read(Written(list))), "ellipse 0 0 1 1 brush #ff00ff00\n");
}

}  // namespace
}  // namespace tests
