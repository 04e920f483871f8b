// Font links of the reference canvas: link lists from fontconfig's fallback order, the
// face pieces of a text, map faces and their refusals, the painter drawing through a
// plan, the linked-drawing verdict and its cache, and the Han slot rules.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/text/FontFace.h"
#include "tests/vyk/htcanvasGDI/GDISupport.h"
#include "tests/vyk/htcanvasGDIP/GPSupport.h"
#include "vyk/htcanvas/FallbackMap.h"
#include "vyk/htcanvas/FontHooks.h"
#include "vyk/htcanvas/TextRun.h"
#include "vyk/htcanvasGDI/FontLinksGDI.h"
#include "vyk/htcanvasGDI/MapPainterGDI.h"
#include "vyk/htdictionary.h"

namespace tests {
namespace {

using namespace vyk;
using TRecordingScene = TGPSceneOf<TRecordingCanvasGDI>;

bool Holds(const String& Family, char32_t C) {
  const auto location = platform::text::FindFace(Family, {});
  if (!location) return false;
  const auto face = platform::text::TFontFace::OpenInstalled(*location);
  return face && face->HasChar(C);
}

TEST(THtGdiFontLinks, LinkListsFollowFontconfig) {
  const auto links = ReadFontLinks(u"Arial");
  ASSERT_FALSE(links.empty());
  bool cjk = false;
  for (size_t i = 0; i < links.size(); ++i) {
    EXPECT_FALSE(platform::SameText(links[i].Face, u"Arial"));
    EXPECT_FALSE(platform::SameText(links[i].Face, u"Liberation Sans"));
    EXPECT_EQ(links[i].Factor, 1);
    for (size_t k = 0; k < i; ++k) EXPECT_FALSE(platform::SameText(links[i].Face, links[k].Face));
    cjk = cjk || Holds(links[i].Face, 0x6F22);
  }
  // Something in the list draws ideographs.
  EXPECT_TRUE(cjk);
  EXPECT_LE(links.size(), platform::text::kMaxFontLinks);
  EXPECT_TRUE(ReadFontLinks(u"").empty());
}

TEST(THtGdiFontLinks, PiecesOfAMixedText) {
  TGdiFonts fonts;
  THtFontGDI* font = fonts.Get(u"Arial", 20);
  bool linked = true;
  // Every glyph in the font: no pieces.
  EXPECT_TRUE(FontLinkPieces(*font, u"plain text", linked).empty());
  EXPECT_FALSE(linked);
  const THtGdiMapPieces pieces = FontLinkPieces(*font, u"ab漢字cd", linked);
  ASSERT_EQ(pieces.size(), 3u);
  EXPECT_EQ(pieces[0].Offs, 0);
  EXPECT_EQ(pieces[0].Count, 2);
  EXPECT_TRUE(pieces[0].Family.empty());
  EXPECT_EQ(pieces[1].Offs, 2);
  EXPECT_EQ(pieces[1].Count, 2);
  EXPECT_FALSE(pieces[1].Family.empty());
  EXPECT_TRUE(Holds(pieces[1].Family, 0x6F22));
  EXPECT_EQ(pieces[1].Scale, 1);
  EXPECT_EQ(pieces[1].W, 2000);
  EXPECT_EQ(pieces[1].X, pieces[0].W);
  EXPECT_EQ(pieces[2].X, pieces[1].X + 2000);
  // The run faces handed to the fallback map are the same pieces.
  const THtRunFaces faces = font->FallbackRunFaces(u"ab漢字cd", 1, 6, nullptr);
  ASSERT_EQ(faces.size(), 3u);
  EXPECT_EQ(faces[1].Family, pieces[1].Family);
  EXPECT_EQ(faces[1].W, 2000);
  // Control characters: no analysis.
  EXPECT_TRUE(FontLinkPieces(*font, u"a\u0001漢", linked).empty());
}

// Each emoji of a run, one after another, takes the colour face: also those DejaVu Sans
// (Times New Roman's first link with them) has a plain glyph for. Before, only the
// emoji no plain face held kept it, the others fell back to the font's own face.
TEST(THtGdiFontLinks, EveryEmojiOfARunTakesTheColourFace) {
  const auto emoji = platform::text::FindFallbackFace(0x1F60F, {}, true);
  ASSERT_TRUE(emoji);
  ASSERT_EQ(emoji->File, "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf");
  ASSERT_TRUE(Holds(u"DejaVu Sans", 0x1F60F));
  TGdiFonts fonts;
  THtFontGDI* font = fonts.Get(u"Times New Roman", 16);
  const String text = u"A:\U0001F60F\U0001F4D6\U0001F44C end \U0001F612";
  bool linked = true;
  const THtGdiMapPieces pieces = FontLinkPieces(*font, text, linked);
  String colour;
  for (const THtGdiMapPiece& p : pieces) {
    EXPECT_FALSE(p.Slot) << p.Offs;
    if (p.Color) {
      EXPECT_EQ(p.Family, u"Noto Color Emoji");
      colour += text.substr(size_t(p.Offs), size_t(p.Count));
    }
  }
  EXPECT_EQ(colour, u"\U0001F60F\U0001F4D6\U0001F44C\U0001F612");
  // The map of the whole text, word by word, gives every emoji the face.
  THtFallbackMap map;
  ASSERT_TRUE(font->MeasureFallbackMap(text, map));
  String mapped;
  for (const THtFallbackSeg& seg : map)
    if (seg.ColorFace) mapped += text.substr(size_t(seg.Start - 1), size_t(seg.Count));
  EXPECT_EQ(mapped, colour);
}

TEST(THtGdiFontLinks, MapFacesAndTheirRefusals) {
  TGdiFonts fonts;
  THtFontGDI* font = fonts.Get(u"Arial", 20);
  EXPECT_EQ(FindOrAddMapFace(*font, u"DejaVu Sans", 12), -1);
  EXPECT_EQ(FindOrAddMapFace(*font, u"DejaVu Sans", 0), -1);
  EXPECT_EQ(FindOrAddMapFace(*font, String(32, u'x'), 1), -1);
  EXPECT_TRUE(font->FMapFaces.empty());
  const int32_t dejavu = FindOrAddMapFace(*font, u"DejaVu Sans", 1);
  ASSERT_GE(dejavu, 0);
  EXPECT_EQ(FindOrAddMapFace(*font, u"dejavu sans", 1), dejavu);
  EXPECT_EQ(FindOrAddMapFace(*font, u"DejaVu Sans", 0.5f), dejavu + 1);
  EXPECT_EQ(font->FMapFaces[static_cast<size_t>(dejavu + 1)].Handle->Em(), 500);
  // A face nothing has is remembered as failed.
  EXPECT_EQ(FindOrAddMapFace(*font, u"No Such Face", 1), -1);
  const size_t entries = font->FMapFaces.size();
  EXPECT_EQ(FindOrAddMapFace(*font, u"No Such Face", 1), -1);
  EXPECT_EQ(font->FMapFaces.size(), entries);
  // The same family for a bold font is an entry of its own.
  THtFontStyles bold;
  bold.Include(hfsBold);
  THtFontGDI* heavy = fonts.Get(u"Arial", 20, bold);
  EXPECT_EQ(FindOrAddMapFace(*heavy, u"DejaVu Sans", 1), 0);
  EXPECT_EQ(heavy->FMapFaces[0].Weight, 700);
  // Colour tables: the emoji face has them.
  const int32_t emoji = FindOrAddMapFace(*font, u"Noto Color Emoji", 1);
  ASSERT_GE(emoji, 0);
  font->FFontDC.Select(font->FMapFaces[static_cast<size_t>(emoji)].Handle);
  EXPECT_TRUE(MapFaceIsColor(*font, emoji));
  font->ReselectFont();
  EXPECT_FALSE(FontHasColorTables(*font));
}

TEST(THtGdiFontLinks, PainterDrawsThroughThePlan) {
  TGdiFonts fonts;
  THtFontGDI* font = fonts.Get(u"Arial", 20);
  TRecordingScene s(400, 40);
  s.Canvas.SelectTextFont(font->Font);
  THtCharPlacement p;
  // No meter, or right-to-left text: no plan.
  EXPECT_FALSE(TryPainterDraw(s.Canvas, *font, nullptr, u"ab漢", 3, 0, false, p, 0));
  EXPECT_FALSE(DrawWithPainter(s.Canvas, *font, font, u"ab\u05D0", 3, 0, false, p, 0));
  ASSERT_TRUE(DrawWithPainter(s.Canvas, *font, font, u"ab漢字cd", 6, 0, false, p, 0));
  s.End();
  ASSERT_EQ(s.Canvas.Runs.size(), 3u);
  EXPECT_EQ(s.Canvas.Runs[0].Face, font->Font->Face());
  EXPECT_NE(s.Canvas.Runs[1].Face, font->Font->Face());
  for (const TGlyphRun& run : s.Canvas.Runs)
    for (uint32_t g : run.Glyphs) EXPECT_NE(g, 0u);
  // The pieces stand where the plan puts them: the ideographs after "ab".
  EXPECT_EQ(s.Canvas.Runs[1].X, s.Canvas.Runs[0].Advances[0] + s.Canvas.Runs[0].Advances[1]);
}

TEST(THtGdiFontLinks, PlainDrawingWinsWhenThePlanStraysFromTheBox) {
  TGdiFonts fonts;
  THtFontGDI* font = fonts.Get(u"Arial", 20);
  // Measured with another font, the plan ends where that font ends.
  THtFontGDI* meter = fonts.Get(u"Times New Roman", 20);
  const String text = u"abcdefgh 漢字 mnopqrstuvw";
  const float plain = THtCanvasGDI::ClassInfo.MeasureString(text, font, THtTextStyle{}, 1, 1, -1);
  const float planned = THtCanvasGDI::ClassInfo.MeasureString(text, meter, THtTextStyle{}, 1, 1, -1);
  ASSERT_GT(std::fabs(plain - planned), 10);
  TRecordingScene s(600, 40);
  THtCharPlacement p;
  const int32_t n = static_cast<int32_t>(text.size());
  EXPECT_FALSE(DrawWithPainter(s.Canvas, *font, meter, text, n, plain, false, p, 0));
  EXPECT_TRUE(s.Canvas.Runs.empty());
  EXPECT_TRUE(DrawWithPainter(s.Canvas, *font, meter, text, n, planned, false, p, 0));
  EXPECT_FALSE(s.Canvas.Runs.empty());
}

TEST(THtGdiFontLinks, LinkedVerdictsAreCached) {
  TGdiFonts fonts;
  THtFontStyles italic;
  italic.Include(hfsItalic);
  THtFontGDI* font = fonts.Get(u"Arial", 20, italic);
  EXPECT_FALSE(RunIsLinked(*font, u"ab"));
  ASSERT_TRUE(font->FLinkedRuns);
  EXPECT_NE(font->FLinkedRuns->GetObject(u"1400|ab"), nullptr);
  // Kana and ideographs alone are never linked, and are not cached.
  EXPECT_FALSE(RunIsLinked(*font, u"かな漢字"));
  EXPECT_EQ(font->FLinkedRuns->GetObject(u"1400|かな漢字"), nullptr);
  EXPECT_TRUE(AllCJK(u"かな漢字"));
  EXPECT_FALSE(AllCJK(u""));
  EXPECT_FALSE(IsCJKChar(0x30FB));
  EXPECT_TRUE(IsCJKChar(0xAC00));
  // Only CJK characters missing: no link check; anything else missing: a check.
  EXPECT_FALSE(NeedsLinkCheck(*font, u"ab漢字"));
  EXPECT_TRUE(NeedsLinkCheck(*font, u"ab\u0915"));
  EXPECT_FALSE(NeedsLinkCheck(*font, u""));
}

TEST(THtGdiFontLinks, HanSlotRules) {
  EXPECT_EQ(HanIndex(0x3400), 0);
  EXPECT_EQ(HanIndex(0x4DBF), 6591);
  EXPECT_EQ(HanIndex(0x4E00), 6592);
  EXPECT_EQ(HanIndex(0x9FFF), 27583);
  EXPECT_EQ(HanIndex(0xF900), 27584);
  EXPECT_EQ(HanIndex(0xFAFF), 28095);
  EXPECT_EQ(HanIndex(u'A'), -1);
  // An ideograph before a variation selector or a combining mark keeps its own face.
  EXPECT_FALSE(HanSlotUsable(u"漢\uFE00", 0));
  EXPECT_FALSE(HanSlotUsable(u"漢\u0301", 0));
  EXPECT_TRUE(HanSlotUsable(u"漢a", 0));
  EXPECT_TRUE(HanSlotUsable(u"漢字", 0));
  EXPECT_TRUE(HanSlotUsable(u"漢", 0));
  TGdiFonts fonts;
  THtFontGDI* font = fonts.Get(u"Arial", 20);
  // Without a locale and the hook, no slot and no extra width.
  EXPECT_EQ(HanExtraWidth(*font, u"漢字", 2), 0);
  EXPECT_FALSE(HasHanSlot(*font, u"漢字"));
  // With both: a font whose ideographs are full width gives none, and remembers that.
  const auto saved = HtLocaleFamiliesHook;
  HtLocaleFamiliesHook = [](char32_t, std::u16string_view) { return std::vector<String>{u"Noto Sans CJK JP"}; };
  THtFontGDI* ja = static_cast<THtFontGDI*>(fonts.Collection->GetFontForLocale(u"Arial", 20, {}, u"ja"));
  ASSERT_EQ(ja->Locale(), u"ja");
  THtGdiHanSlot slot;
  EXPECT_FALSE(HanSlotFor(*ja, 0x6F22, slot));
  THtGdiHanCache& cache = HanCacheFor(*ja);
  EXPECT_EQ(cache.Ref, 1000);
  const int32_t index = HanIndex(0x6F22);
  ASSERT_TRUE(cache.Pages[static_cast<size_t>(index / 256)]);
  EXPECT_EQ((*cache.Pages[static_cast<size_t>(index / 256)])[static_cast<size_t>(index % 256)], 1);
  HtLocaleFamiliesHook = saved;
}

}  // namespace
}  // namespace tests
