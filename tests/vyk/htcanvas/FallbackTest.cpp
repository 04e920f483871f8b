// Font fallback planning: the fallback map of a text and the painter's plan, first with
// scripted faces and widths, then with the installed faces on a text of many scripts.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <functional>
#include <map>
#include <string>

#include "platform/text/Coverage.h"
#include "tests/vyk/htcanvas/FaceCanvas.h"
#include "vyk/htcanvas/Canvas.h"
#include "vyk/htcanvas/Font.h"
#include "vyk/htcanvas/FontCollection.h"
#include "vyk/htcanvas/MapPainter.h"

namespace vyk {
namespace {

// Every character 10 meter units wide.
class TMapMeterClass : public THtCanvasClassInfo {
 public:
  using THtCanvasClassInfo::THtCanvasClassInfo;
  float MeasureString(const String& s, THtFont*, const THtTextStyle&, float Scale, int32_t AFirstChar,
                      int32_t ALength) const override {
    const int64_t available = static_cast<int64_t>(s.size()) - (AFirstChar - 1);
    return 10.0f * static_cast<float>(std::min<int64_t>(ALength, available)) * Scale;
  }
};

class TMapMeter : public THtCanvas {
  HT_CANVAS_CLASS(TMapMeter, TMapMeterClass)
};
HT_CANVAS_CLASS_IMPL(TMapMeter, THtCanvas, TMapMeterClass);

class TMapFontClass : public THtFontClassInfo {
 public:
  using THtFontClassInfo::THtFontClassInfo;
  THtCanvasClass CanvasClass() const override { return &TMapMeter::ClassInfo; }
};

// A font whose run faces are scripted per run text.
class TMapFont : public THtFont {
  HT_FONT_CLASS(TMapFont, TMapFontClass)
 public:
  TMapFont() : THtFont(nullptr, u"Meter", 10, {}) {}
  TMapFont(THtFontCollection* AOwner, const String& AFamily, float AHeight, THtFontStyles AStyle)
      : THtFont(AOwner, AFamily, AHeight, AStyle) {}

  THtRunFaces FallbackRunFaces(const String& s, int32_t Start, int32_t Count, TObject*) override {
    ++FaceCalls;
    auto hit = Faces.find(s.substr(static_cast<size_t>(Start - 1), static_cast<size_t>(Count)));
    return hit == Faces.end() ? THtRunFaces{} : hit->second;
  }
  bool CachesMeterRuns() const override { return Caches; }

  std::map<String, THtRunFaces> Faces;
  bool Caches = false;
  int FaceCalls = 0;
};
HT_FONT_CLASS_IMPL(TMapFont, THtFont, TMapFontClass);

THtRunFace Face(int32_t Offs, int32_t Count, const char16_t* Family, float X = 0, float W = -1, bool Slot = false,
                bool Color = false) {
  THtRunFace f;
  f.Offs = Offs;
  f.Count = Count;
  f.Family = Family;
  f.X = X;
  f.W = W;
  f.Slot = Slot;
  f.Color = Color;
  return f;
}

// Widths per text, a fallback font for any family, and optional re-measuring.
class TScriptPainter : public THtMapPainter {
 public:
  THtFont* FallbackFont(const THtFallbackSeg& Seg, const String&, int32_t& Face) override {
    Face = 7;
    Asked.push_back(Seg.Family);
    return Seg.Family == u"Missing" ? nullptr : &Fallback;
  }
  float MeasurePiece(THtFont*, int32_t, bool, const String& Text) override {
    auto hit = Widths.find(Text);
    return hit != Widths.end() ? hit->second : 10.0f * static_cast<float>(Text.size());
  }
  float RemeasureMapped(THtFont*, int32_t, const String& Text) override {
    auto hit = Remeasured.find(Text);
    return hit != Remeasured.end() ? hit->second : -1;
  }
  bool FitToMeter() override { return Fit; }

  TMapFont Fallback;
  std::map<String, float> Widths;
  std::map<String, float> Remeasured;
  std::vector<String> Asked;
  bool Fit = false;
};

std::string PiecesText(const THtMapPainter& P, const THtFont* Primary) {
  std::string out;
  for (const THtPaintPiece& piece : P.Pieces) {
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, "%s[%d+%d %s face%d x%g..%g w%g]", out.empty() ? "" : " ", piece.Start,
                  piece.Count, piece.Font == Primary ? "primary" : "fallback", piece.Face, piece.X, piece.XEnd,
                  piece.Width);
    out += buffer;
    if (piece.Mapped) out.insert(out.size() - 1, " mapped");
    if (piece.Slot) out.insert(out.size() - 1, " slot");
  }
  return out;
}

TEST(TFallbackMap, PlainFacesGiveNoMap) {
  TMapFont font;
  font.Faces[u"abc"] = {Face(0, 3, u"")};
  THtFallbackMap map;
  EXPECT_FALSE(font.MeasureFallbackMapEx(u"abc def", map, false));
  EXPECT_TRUE(map.empty());
  TScriptPainter painter;
  EXPECT_FALSE(painter.Plan(u"abc def", &font, &font, 1));
  EXPECT_TRUE(painter.Pieces.empty());
}

TEST(TFallbackMap, SegmentsAnchoredWordByWord) {
  TMapFont font;
  font.Faces[u"ab\u0436"] = {Face(0, 2, u""), Face(2, 1, u"Cyrillic")};
  font.Faces[u"cd"] = {Face(0, 1, u"", 0, 12), Face(1, 1, u"Other", 12, 9)};
  THtFallbackMap map;
  ASSERT_TRUE(font.MeasureFallbackMapEx(u"ab\u0436 cd", map, false));
  ASSERT_EQ(map.size(), 5u);
  // A first face without a width stands for its whole run; the next continues it.
  EXPECT_EQ(map[0].Anchor, 0);
  EXPECT_EQ(map[0].RunWidth, 30);
  EXPECT_EQ(map[1].Start, 3);
  EXPECT_EQ(map[1].Family, u"Cyrillic");
  EXPECT_EQ(map[1].Anchor, -1);
  // The space run has no faces: one plain segment.
  EXPECT_EQ(map[2].Start, 4);
  EXPECT_EQ(map[2].Anchor, 30);
  EXPECT_EQ(map[2].RunWidth, 10);
  // Faces with widths are anchored where they stand inside the run.
  EXPECT_EQ(map[3].Anchor, 40);
  EXPECT_EQ(map[3].RunWidth, 12);
  EXPECT_EQ(map[4].Anchor, 52);
  EXPECT_EQ(map[4].RunWidth, 9);
}

TEST(TFallbackMap, SlotsMergeUnlessKept) {
  TMapFont font;
  font.Faces[u"abcd"] = {Face(0, 1, u"", 0, 10, true), Face(1, 2, u"", 10, 20), Face(3, 1, u"F", 30, 10)};
  THtFallbackMap map;
  ASSERT_TRUE(font.MeasureFallbackMapEx(u"abcd", map, false));
  ASSERT_EQ(map.size(), 2u);
  EXPECT_EQ(map[0].Count, 3);
  EXPECT_EQ(map[0].RunWidth, 30);
  EXPECT_FALSE(map[0].Slot);
  ASSERT_TRUE(font.MeasureFallbackMapEx(u"abcd", map, true));
  ASSERT_EQ(map.size(), 3u);
  EXPECT_TRUE(map[0].Slot);
}

TEST(TFallbackMap, CachedRunsAreMeasuredOnce) {
  TMapFont font;
  font.Caches = true;
  font.Faces[u"ab"] = {Face(0, 2, u"F")};
  THtFallbackMap map;
  ASSERT_TRUE(font.MeasureFallbackMapEx(u"ab ab", map, false));
  EXPECT_EQ(font.FaceCalls, 2);  // "ab" and the space
  ASSERT_TRUE(font.MeasureFallbackMapEx(u"ab", map, false));
  EXPECT_EQ(font.FaceCalls, 2);
  font.SetStyle({hfsItalic});  // another key
  ASSERT_TRUE(font.MeasureFallbackMapEx(u"ab", map, false));
  EXPECT_EQ(font.FaceCalls, 3);
}

struct TPlanCase {
  const char* Name;
  float Painted;       // width the fallback font paints the 100-unit word with
  bool Fit;
  float Remeasured;    // -1: none
  bool Planned;
};

class TPlanTolerance : public ::testing::TestWithParam<TPlanCase> {};

TEST_P(TPlanTolerance, GroupAgainstMeter) {
  const TPlanCase& c = GetParam();
  TMapFont font;
  font.Faces[u"abcdefghij"] = {Face(0, 10, u"F")};
  TScriptPainter painter;
  painter.Widths[u"abcdefghij"] = c.Painted;
  if (c.Remeasured >= 0) painter.Remeasured[u"abcdefghij"] = c.Remeasured;
  painter.Fit = c.Fit;
  EXPECT_EQ(painter.Plan(u"abcdefghij", &font, &font, 1), c.Planned) << c.Name;
}

INSTANTIATE_TEST_SUITE_P(Cases, TPlanTolerance,
                         ::testing::Values(TPlanCase{"within 3 percent", 102, false, -1, true},
                                           TPlanCase{"beyond", 110, false, -1, false},
                                           TPlanCase{"beyond, no better width", 110, true, -1, false},
                                           TPlanCase{"re-measured", 110, true, 101, true},
                                           TPlanCase{"re-measured, still off", 110, true, 105, false}));

TEST(TMapPainter, PiecesMergeWhenTheyMeet) {
  for (const auto& [gap, merged] : {std::pair{0.04f, true}, std::pair{0.06f, false}}) {
    TMapFont font;
    font.Faces[u"abcd\u0436"] = {Face(0, 2, u"", 0, 20), Face(2, 2, u"", 20 + gap, 20), Face(4, 1, u"F", 40 + gap, 10)};
    TScriptPainter painter;
    ASSERT_TRUE(painter.Plan(u"abcd\u0436", &font, &font, 1));
    if (merged)
      EXPECT_EQ(PiecesText(painter, &font),
                "[1+4 primary face-1 x0..40 w40] [5+1 fallback face7 x40.04..50.04 w10 mapped]");
    else
      EXPECT_EQ(PiecesText(painter, &font),
                "[1+2 primary face-1 x0..20 w20] [3+2 primary face-1 x20.06..40.06 w20] "
                "[5+1 fallback face7 x40.06..50.06 w10 mapped]");
  }
}

TEST(TMapPainter, UnmappedAndColourSegments) {
  TMapFont font;
  font.Faces[u"ab"] = {Face(0, 1, u"Missing"), Face(1, 1, u"Emoji", 0, -1, false, true)};
  TScriptPainter painter;
  painter.Fit = true;
  ASSERT_TRUE(painter.Plan(u"ab", &font, &font, 2));
  // Neither segment gets its family's font (the colour face is not asked for without
  // UseColorFace): both fall back to the font itself and keep the meter's slot, each
  // measured by the meter (10 units, 5 painter units).
  EXPECT_EQ(painter.Asked, std::vector<String>{u"Missing"});
  EXPECT_EQ(PiecesText(painter, &font), "[1+1 primary face-1 x0..5 w10 slot] [2+1 primary face-1 x5..10 w10 slot]");
  painter.Fit = false;
  ASSERT_TRUE(painter.Plan(u"ab", &font, &font, 2));
  EXPECT_EQ(PiecesText(painter, &font), "[1+2 primary face-1 x0..20 w20]");
}

TEST(TMapPainter, RefusesInconsistentInput) {
  TMapFont font;
  font.Faces[u"ab"] = {Face(0, 3, u"F")};  // past the end of the text
  TScriptPainter painter;
  EXPECT_FALSE(painter.Plan(u"ab", &font, &font, 1));
  font.Faces[u"ab"] = {Face(0, 2, u"F")};
  EXPECT_TRUE(painter.Plan(u"ab", &font, &font, 1));
  EXPECT_FALSE(painter.Plan(u"ab", &font, &font, 0));
  EXPECT_FALSE(painter.Plan(u"ab", nullptr, &font, 1));
  EXPECT_FALSE(painter.Plan(u"ab", &font, nullptr, 1));
  EXPECT_FALSE(painter.Plan(u"", &font, &font, 1));
}

// A text of many scripts planned with the installed faces: every piece's face holds
// each of its characters, by the face's own character map.
TEST(TMapPainter, MixedScriptsPlanIntoFacesThatHoldThem) {
  THtFontCollection fonts(&tests::TFaceCanvas::ClassInfo, false);
  auto* font = static_cast<tests::TFaceFont*>(fonts.GetFont(u"Arial", 16, {}));
  ASSERT_TRUE(font->Face);
  ASSERT_EQ(font->Face->File(), "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf");
  const String text =
      u"Latin \u00E9t\u00E9, \u0420\u0443\u0441\u0441\u043A\u0438\u0439 \u0395\u03BB\u03BB\u03B7\u03BD\u03B9\u03BA\u03AC "
      u"\u05E2\u05D1\u05E8\u05D9\u05EA \u0627\u0644\u0639\u0631\u0628\u064A\u0629 \u4E2D\u6587\u6F22\u5B57 "
      u"\uD55C\uAD6D\uC5B4 \U0001F600\U0001F44D\U0001F3FD!";
  tests::TFacePainter painter;
  ASSERT_TRUE(painter.Plan(text, font, font, 1));
  int32_t next = 1;
  int fallbacks = 0;
  for (const THtPaintPiece& piece : painter.Pieces) {
    EXPECT_EQ(piece.Start, next);
    next = piece.Start + piece.Count;
    EXPECT_LE(piece.X, piece.XEnd);
    auto* pieceFont = static_cast<tests::TFaceFont*>(piece.Font);
    ASSERT_TRUE(pieceFont->Face);
    if (piece.Mapped) ++fallbacks;
    platform::text::TFreeTypeFace ft = pieceFont->Face->NewFreeTypeFace();
    ASSERT_TRUE(ft);
    const std::u16string_view chars(text.data() + piece.Start - 1, static_cast<size_t>(piece.Count));
    for (size_t i = 0; i < chars.size(); ++i) {
      char32_t c = chars[i];
      if (c >= 0xD800 && c <= 0xDBFF && i + 1 < chars.size()) c = 0x10000 + ((c - 0xD800) << 10) + (chars[++i] - 0xDC00);
      if (c == u' ') continue;  // spaces are drawn by whatever face stands there
      EXPECT_NE(FT_Get_Char_Index(ft.Handle(), c), 0u)
          << "U+" << std::hex << static_cast<uint32_t>(c) << " in " << pieceFont->Face->FamilyName();
    }
  }
  EXPECT_EQ(next, static_cast<int32_t>(text.size()) + 1);
  EXPECT_GE(fallbacks, 3);  // Arabic, CJK, Hangul and emoji come from other faces
}

}  // namespace
}  // namespace vyk
