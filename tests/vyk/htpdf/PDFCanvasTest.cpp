// The PDF canvas's content streams, compared as the operators written: shapes, fills
// with colours, conversions and shadings, paths, state and transforms, text objects
// with their glyphs and positions, links, and the font collection behind them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "platform/rtl/Exception.h"
#include "tests/vyk/htpdf/PDFTestFonts.h"
#include "vyk/htcanvas/Brush.h"
#include "vyk/htcanvas/CustomPath.h"
#include "vyk/htcanvas/Pen.h"
#include "vyk/htcanvas/TextRun.h"
#include "vyk/htfonts/HtLayout.h"
#include "vyk/htfonts/OTFCMAPTable.h"
#include "vyk/htfonts/OTFFont.h"
#include "vyk/htfonts/OTFGlyphTable.h"
#include "vyk/htfonts/OTFNameTable.h"
#include "vyk/htpdf/PDFAnnotation.h"
#include "vyk/htpdf/PDFCanvas.h"
#include "vyk/htpdf/PDFFontProgram.h"
#include "vyk/htpdf/PDFWriter.h"

namespace vyk::tests {
namespace {

class PDFCanvas : public ::testing::Test {
 protected:
  PDFCanvas() : Fonts(&THtPDFCanvas::ClassInfo, false), Canvas(&Fonts, &Images) {
    Fonts.FontFileSource = PinnedFontFile;
  }

  // What the canvas wrote since the last call.
  std::string Content() {
    const std::vector<uint8_t> data = Canvas.Data();
    std::string s(data.begin() + static_cast<std::ptrdiff_t>(FSeen), data.end());
    FSeen = data.size();
    return s;
  }

  void Begin(int32_t Width = 800, int32_t Height = 1000) {
    THtCanvasScene scene;
    scene.Init(TRect{0, 0, Width, Height}, nullptr);
    scene.Scale = 1;
    Canvas.BeginScene(scene);
  }

  THtFontPDF* Font(const char16_t* Name, float Size, THtFontStyles Style = {}) {
    return static_cast<THtFontPDF*>(Fonts.GetFont(Name, Size, Style));
  }

  // The glyphs of a text in the font, as the hex string the canvas writes.
  static std::string GlyphHex(THtFontPDF* F, std::u16string_view Text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string s = "<";
    for (char16_t c : Text) {
      const uint16_t g = F->FontData->OTFFont->cmap->CharToGlyph(c);
      for (int k = 12; k >= 0; k -= 4) s += kHex[(g >> k) & 15];
    }
    return s + ">";
  }

  static std::string Num(double V) {
    platform::TMemoryStream s;
    THtPDFWriter(s).Float(V);
    return std::string(s.Bytes().begin(), s.Bytes().end());
  }

  THtPDFFontCollection Fonts;
  THtObjectList Images{true};
  THtPDFCanvas Canvas;

 private:
  size_t FSeen = 0;
};

TEST_F(PDFCanvas, PageTransformMapsPixelsToPoints) {
  Begin(800, 1001);  // 750.75 points: rounded to 751
  EXPECT_EQ(Content(), "0.75 0 0 -0.75 0 751 cm ");
}

TEST_F(PDFCanvas, ShapesAndStrokes) {
  Begin();
  Content();
  THtBrush red(0xFFFF0000);
  THtPen blue(0xFF0000FF, 2);
  Canvas.FillRectangle(&red, 10, 20, 30, 40);
  EXPECT_EQ(Content(), "10 20 30 40 re 1 0 0 rg f ");
  Canvas.DrawRectangle(&blue, 10, 20, 30, 40);
  EXPECT_EQ(Content(), "11 21 28 38 re 0 0 1 RG 2 w S ");
  Canvas.DrawLine(&blue, 1, 2, 3, 4);
  EXPECT_EQ(Content(), "0 0 1 RG 2  w 1 2 m 3 4 l S ");
  Canvas.FillEllipse(&red, 0, 0, 20, 10);
  EXPECT_EQ(Content(),
            "0 5 m 0 2.23857 4.47715 0 10 0 c 15.52284 0 20 2.23857 20 5 c 20 7.76142 15.52284 10 10 10 c "
            "4.47715 10 0 7.76142 0 5 c h 1 0 0 rg f ");
  Canvas.DrawEllipse(&blue, 0, 0, 20, 10);
  EXPECT_NE(Content().find("c h 0 0 1 RG 2 w S "), std::string::npos);
}

TEST_F(PDFCanvas, ColourConversionReplacesRGB) {
  Begin();
  Content();
  Canvas.SetColorConversion([](uint32_t Color, String& Out) {
    if (Color != 0xFF000000) return false;
    Out = u"0 0 0 1";
    return true;
  });
  THtBrush black(0xFF000000), red(0xFFFF0000);
  THtPen pen(0xFF000000, 1);
  Canvas.FillRectangle(&black, 0, 0, 1, 1);
  Canvas.FillRectangle(&red, 0, 0, 1, 1);
  Canvas.DrawRectangle(&pen, 0, 0, 3, 3);
  // The line form never converts.
  Canvas.DrawLine(&pen, 0, 0, 1, 1);
  EXPECT_EQ(Content(),
            "0 0 1 1 re 0 0 0 1 k f 0 0 1 1 re 1 0 0 rg f 0.5 0.5 2 2 re 0 0 0 1 K 1 w S 0 0 0 RG 1  w 0 0 m 1 1 l S ");
}

TEST_F(PDFCanvas, GradientFillsBecomeShadings) {
  Begin();
  Content();
  THtBrush gradient(TRectF{0, 0, 100, 0}, 0, 0, 90, TRectF{0, 0, 100, 50});
  gradient.SetGradientColors({0, 1}, {0xFFFF0000, 0xFF0000FF});
  Canvas.FillRectangle(&gradient, 0, 0, 100, 50);
  Canvas.FillRectangle(&gradient, 0, 50, 100, 50);
  EXPECT_EQ(Content(), "0 0 100 50 re q W n /B0  sh Q 0 50 100 50 re q W n /B1  sh Q ");
  ASSERT_EQ(Canvas.Brushes.Count(), 2);
  const auto* clone = static_cast<THtBrush*>(Canvas.Brushes[0]);
  EXPECT_NE(clone, &gradient);
  EXPECT_EQ(clone->Kind, hbGradient);
  EXPECT_EQ(clone->GradientColors.back(), 0xFF0000FFu);
}

TEST_F(PDFCanvas, PathRecords) {
  Begin();
  Content();
  THtCustomPath path(false);
  path.MoveTo(0, 0);
  path.LineTo(10, 0);
  path.AddBeziers(std::vector<TPointF>{{10, 5}, {5, 10}, {0, 10}});
  path.CloseFigure();
  THtBrush black(0xFF000000);
  Canvas.FillPath(&black, &path);
  EXPECT_EQ(Content(), "0 0 m 10 0 l 10 5 5 10 0 10 c h 0 0 0 rg f ");

  // A quadratic curve is drawn as the cubic of the same shape; a polyline as lines.
  THtCustomPath curves(false);
  curves.MoveTo(0, 0);
  THtPathRec* q = curves.Add();
  q->Kind = prQCurveto;
  q->Points = {{30, 0}, {30, 30}};
  THtPathRec* poly = curves.Add();
  poly->Kind = prPolyline;
  poly->Points = {{0, 30}, {0, 15}};
  THtPen pen(0xFF000000, 1);
  Canvas.DrawPath(&pen, &curves);
  EXPECT_EQ(Content(), "0 0 m 20 0 30 10 30 30 c 0 30 l 0 15 l 0 0 0 RG 1 w S ");

  // A circle arc: a line to its start, then one quarter.
  THtCustomPath arc(false);
  arc.AddArc(0, 0, 20, 20, 0, 90, 1);
  Canvas.DrawPath(&pen, &arc);
  const std::string arcText = Content();
  EXPECT_EQ(arcText.substr(0, 8), "20 10 m ");
  EXPECT_EQ(arcText.substr(arcText.size() - 24), " 10 20 c 0 0 0 RG 1 w S ");

  // Only a start-figure record: nothing.
  THtCustomPath empty(false);
  empty.StartFigure();
  Canvas.IntersectClip(&empty);
  EXPECT_EQ(Content(), "W n ");
}

TEST_F(PDFCanvas, StateAndTransforms) {
  Begin();
  Content();
  Canvas.RestoreState();  // nothing saved: no Q
  Canvas.SaveState();
  THtMatrixData m;
  m.Init(2, 0, 0, 2, 5, 6);
  Canvas.MatrixTransform(m, true);
  Canvas.RestoreState();
  EXPECT_EQ(Content(), "q 2 0 0 2 5 6 cm Q ");
  // Replacing the transform concatenates what turns the current one into M.
  THtMatrixData t;
  t.Init(1, 0, 0, 1, 10, 10);
  Canvas.MatrixTransform(t, true);
  THtMatrixData r;
  r.Init(1, 0, 0, 1, 3, 4);
  Canvas.MatrixTransform(r, false);
  EXPECT_EQ(Content(), "1 0 0 1 10 10 cm 1 0 0 1 -7 -6 cm ");
  EXPECT_EQ(Canvas.CurrentMatrix()->a31(), 3);
}

TEST_F(PDFCanvas, TextObjectsContinueAlongALine) {
  Begin();
  Content();
  THtFontPDF* font = Font(u"Arial", 16);
  THtTextStyle style;
  style.Color = 0xFF000000;
  // Continuing: the same line, font and size; only the colour change and the move.
  Canvas.DrawString(u"Hello", TRectF{10, 20, 50, 38}, font, style, 1, -1);
  Canvas.DrawString(u"xxhello", TRectF{60, 20, 100, 38}, font, style, 3, 5);
  style.Color = 0xFFFF0000;
  Canvas.DrawString(u"!", TRectF{100, 20, 110, 38}, font, style, 1, 1);
  const std::string first = "q 1 0 0 -1 0 20 cm 0 0 0 rg BT /F0 16 Tf 10 " + Num(-font->Ascent) + "Td " +
                            GlyphHex(font, u"Hello") + "Tj ";
  EXPECT_EQ(Content(), first + "50 0 Td " + GlyphHex(font, u"hello") + "Tj 1 0 0 rg 40 0 Td " + GlyphHex(font, u"!") +
                           "Tj ");
  // Another line closes the object and opens one.
  Canvas.DrawString(u"x", TRectF{10, 40, 20, 58}, font, style, 1, -1);
  EXPECT_EQ(Content().substr(0, 25), "ET Q\rq 1 0 0 -1 0 40 cm 1");
  // Another size too.
  Canvas.DrawString(u"x", TRectF{20, 40, 30, 58}, Font(u"Arial", 12), style, 1, -1);
  EXPECT_EQ(Content().substr(0, 5), "ET Q\r");
  // Any other drawing closes it; so does the end of the scene, once.
  Canvas.EndScene();
  EXPECT_EQ(Content(), "ET Q\r");
  Canvas.EndScene();
  EXPECT_EQ(Content(), "");
}

TEST_F(PDFCanvas, UnderlineIsALineAlongTheBottom) {
  Begin();
  Content();
  THtFontPDF* font = Font(u"Arial", 16, {hfsUnderline});
  THtTextStyle style;
  style.DecorationColor = 0xFF00FF00;
  Canvas.DrawString(u"a", TRectF{10, 20, 30, 40}, font, style, 1, -1);
  const std::string c = Content();
  EXPECT_EQ(c.substr(c.find("Tj ")), "Tj ET Q\r0 1 0 RG 1  w 10 40 m 30 40 l S ");
}

TEST_F(PDFCanvas, KerningMovesGlyphs) {
  Begin();
  Content();
  THtFontPDF* font = Font(u"Arial", 100);
  THtTextStyle style;
  Canvas.DrawString(u"AVA", TRectF{0, 0, 300, 120}, font, style, 1, -1);
  const std::string c = Content();
  // The layout's moves between glyphs, in thousandths of an em against the widths.
  TOTFFont& file = *font->FontData->OTFFont;
  THtLayout layout;
  file.Layout(u"AVA", 100, layout);
  file.ApplyFeatures(layout);
  ASSERT_EQ(layout.Glyphs.size(), 3u);
  const float own = file.GetAdvance(layout.Glyphs[0].Glyph) * 100.0f / file.UnitsPerEm();
  const float moved = layout.Glyphs[0].Advance + layout.Glyphs[1].XOffset - own;
  ASSERT_GT(std::abs(moved), 1) << "Liberation Sans kerns A and V";
  EXPECT_NE(c.find("[<" + GlyphHex(font, u"A").substr(1, 4) + ">" + std::to_string(-std::lround(moved * 10)) + " "),
            std::string::npos)
      << c;
  EXPECT_NE(c.find("] TJ "), std::string::npos);
}

TEST_F(PDFCanvas, FontDataRecordsCodesAndGlyphs) {
  Begin();
  THtFontPDF* font = Font(u"Arial", 16);
  TPDFFontData& data = *font->FontData;
  EXPECT_EQ(data.CIDMin, 0);
  THtTextStyle style;
  Canvas.DrawString(u"Hello", TRectF{0, 0, 50, 20}, font, style, 2, 3);  // "ell"
  EXPECT_EQ(data.CIDMin, u'H');  // the whole string counts
  EXPECT_EQ(data.CIDMax, u'o');
  const TOTFCMAPTable& cmap = *data.OTFFont->cmap;
  EXPECT_EQ(data.GIDMin, std::min(cmap.CharToGlyph(u'e'), cmap.CharToGlyph(u'l')));
  EXPECT_EQ(data.GIDMax, std::max(cmap.CharToGlyph(u'e'), cmap.CharToGlyph(u'l')));
  EXPECT_TRUE(data.OTFFont->glyf->IsUsed(cmap.CharToGlyph(u'e')));
  EXPECT_FALSE(data.OTFFont->glyf->IsUsed(cmap.CharToGlyph(u'H')));
}

// Each glyph drawn keeps the text it stands for: the characters of its cluster up to
// the next cluster. A ligature gets all of its characters; the further glyphs one
// character became get none; glyph 0 gets none; the first text recorded stays.
TEST(PDFFontData, GlyphsKeepTheTextTheyStandFor) {
  struct TGlyph {
    uint16_t Glyph;
    uint32_t Cluster;
  };
  struct TCase {
    const char* Name;
    std::u16string Text;
    std::vector<TGlyph> Glyphs;
    std::string Expected;  // glyph=text ...
  };
  auto dump = [](const TPDFFontData& D) {
    std::string s;
    for (const auto& [g, text] : D.Glyphs) s += std::to_string(g) + "=" + platform::StringToUtf8(text) + " ";
    return s;
  };
  const TCase table[] = {
      {"one to one", u"ab", {{5, 0}, {6, 1}}, "5=a 6=b "},
      {"ligature", u"ffix", {{9, 0}, {7, 3}}, "7=x 9=ffi "},
      {"one character, two glyphs", u"\u00E9z", {{3, 0}, {4, 0}, {8, 1}}, "3=\u00E9 4= 8=z "},
      {"missing glyph", u"a\u4E00", {{5, 0}, {0, 1}}, "0= 5=a "},
      {"surrogate pair", u"\U0001F600!", {{11, 0}, {12, 2}}, "11=\U0001F600 12=! "},
  };
  for (const TCase& c : table) {
    TPDFFontData data;
    THtLayout layout;
    for (const TGlyph& g : c.Glyphs) {
      THtLayoutGlyph lg;
      lg.Glyph = g.Glyph;
      lg.Cluster = g.Cluster;
      layout.Glyphs.push_back(lg);
    }
    data.RecordGlyphs(layout, c.Text);
    EXPECT_EQ(dump(data), c.Expected) << c.Name;
  }
  // The first text stays; a glyph first drawn without text takes a later one.
  TPDFFontData data;
  THtLayout two;
  two.Glyphs.resize(2);
  two.Glyphs[0].Glyph = 4, two.Glyphs[1].Glyph = 4;  // one cluster: the second has no text
  data.RecordGlyphs(two, u"q");
  THtLayout again;
  again.Glyphs.resize(1);
  again.Glyphs[0].Glyph = 4;
  data.RecordGlyphs(again, u"r");
  data.RecordGlyphs(again, u"s");
  EXPECT_EQ(dump(data), "4=q ");
}

// The ToUnicode program: bfchar entries of at most 100, UTF-16BE (surrogates for
// characters past the BMP, several characters for a ligature), glyphs without text
// left out.
TEST(PDFFontData, ToUnicodeMapsEachGlyphToItsText) {
  std::map<uint16_t, String> glyphs = {{0, u""}, {3, u"A"}, {0x1234, u"ffi"}, {7, u"\U0001F600"}, {8, u""}};
  const std::string cmap = PdfToUnicodeCMap(glyphs);
  const std::string entries = cmap.substr(cmap.find("endcodespacerange\n") + 18);
  EXPECT_EQ(entries.substr(0, entries.find("endcmap")),
            "3 beginbfchar\n<0003> <0041>\n<0007> <D83DDE00>\n<1234> <006600660069>\nendbfchar\n");
  std::map<uint16_t, String> many;
  for (uint16_t g = 1; g <= 250; ++g) many[g] = u"x";
  const std::string big = PdfToUnicodeCMap(many);
  size_t blocks = 0;
  for (size_t at = big.find("beginbfchar"); at != std::string::npos; at = big.find("beginbfchar", at + 1)) ++blocks;
  EXPECT_EQ(blocks, 3u);
  EXPECT_NE(big.find("50 beginbfchar"), std::string::npos);
}

// Faces load from every installed format: sfnt, Type 1 as PFB and as PFA (binary or
// hexadecimal eexec section). A file that cannot be read never raises out of GetFont:
// the face falls back to "Arial", or, when that fails too, draws nothing.
TEST(PDFFontCollectionFiles, EveryFormatLoadsAndNoneRaises) {
  const std::string t1 = "/usr/share/fonts/type1/urw-base35/NimbusRoman-Regular.t1";
  const std::string pfb = "/usr/share/fonts/X11/Type1/NimbusRoman-Regular.pfb";
  // The .t1 program with its eexec section written out in hexadecimal.
  std::vector<uint8_t> hexPfa = ReadFontFile(t1);
  {
    const std::string eexec = "eexec\r";
    auto at = std::search(hexPfa.begin(), hexPfa.end(), eexec.begin(), eexec.end());
    ASSERT_NE(at, hexPfa.end());
    const size_t start = static_cast<size_t>(at - hexPfa.begin()) + eexec.size();
    std::vector<uint8_t> out(hexPfa.begin(), hexPfa.begin() + static_cast<std::ptrdiff_t>(start));
    static constexpr char kHex[] = "0123456789abcdef";
    for (size_t i = start; i < hexPfa.size(); ++i) {
      out.push_back(uint8_t(kHex[hexPfa[i] >> 4]));
      out.push_back(uint8_t(kHex[hexPfa[i] & 15]));
      if ((i - start) % 32 == 31) out.push_back('\n');
    }
    hexPfa = std::move(out);
  }
  const std::vector<uint8_t> garbage = {'%', '!', 'P', 'S', '-', 'A', 'd', 'o', 'b', 'e', 'F', 'o', 'n', 't', 1, 2, 3};
  struct TCase {
    const char* Name;
    std::vector<uint8_t> Requested, Arial;
    bool Draws;     // the face maps "Hello" (its glyphs H, e, l, o are recorded)
    bool FellBack;  // its family became "Arial"
  };
  const TCase cases[] = {
      {"sfnt", ReadFontFile(kSerifFont), {}, true, false},
      {"PFB", ReadFontFile(pfb), {}, true, false},
      {"PFA, binary eexec", ReadFontFile(t1), {}, true, false},
      {"PFA, hexadecimal eexec", hexPfa, {}, true, false},
      {"unreadable, Arial there", garbage, ReadFontFile(kLatinFont), true, true},
      {"unreadable sfnt, Arial unreadable", {0, 1, 0, 0, 0, 9}, garbage, false, true},
      {"nothing at all", {}, {}, false, true},
  };
  for (const TCase& c : cases) {
    THtPDFFontCollection fonts(&THtPDFCanvas::ClassInfo, false);
    fonts.FontFileSource = [&c](std::u16string_view Family, THtFontStyles) {
      return THtFontFile(Family == u"Arial" ? c.Arial : c.Requested);
    };
    THtFontPDF* font = nullptr;
    ASSERT_NO_THROW(font = static_cast<THtFontPDF*>(fonts.GetFont(u"Wanted", 12, {}))) << c.Name;
    EXPECT_EQ(fonts.Face(0).Name == u"Arial", c.FellBack) << c.Name;
    THtLayout layout;
    const bool mapped = font->FontData->OTFFont->Layout(u"Hello", 12, layout);
    EXPECT_EQ(mapped, c.Draws) << c.Name;
    THtPDFCanvas canvas(&fonts, nullptr);
    THtTextStyle style;
    ASSERT_NO_THROW(canvas.DrawString(u"Hello", TRectF{0, 0, 100, 20}, font, style, 1, -1)) << c.Name;
    // A face without a font records nothing.
    EXPECT_EQ(font->FontData->Glyphs.size(), c.Draws ? 4u : 0u) << c.Name;
  }
}

// Through the installed fonts: the face fontconfig chose inside a collection is the
// one embedded (the Simplified Chinese face, not the collection's first, Japanese one).
TEST(PDFFontCollectionFiles, InstalledCollectionFaceIsTheOneAskedFor) {
  THtPDFFontCollection fonts(&THtPDFCanvas::ClassInfo, false);
  auto* font = static_cast<THtFontPDF*>(fonts.GetFont(u"Noto Sans CJK SC", 12, {}));
  const TOTFFont& file = *font->FontData->OTFFont;
  ASSERT_NE(file.name, nullptr);
  EXPECT_EQ(file.name->NameText(1), u"Noto Sans CJK SC");
  EXPECT_TRUE(file.OutlinesPending());  // CFF outlines wait until the file is written
}

TEST_F(PDFCanvas, FontCollectionSharesFaces) {
  THtFontPDF* ten = Font(u"Arial", 10);
  THtFontPDF* twelve = Font(u"ARIAL", 12);
  EXPECT_NE(ten, twelve);
  EXPECT_EQ(ten->ID, u"F0");
  EXPECT_EQ(twelve->ID, u"F0");
  EXPECT_EQ(ten->FontData, twelve->FontData);
  EXPECT_TRUE(ten->FOwnsData);
  EXPECT_FALSE(twelve->FOwnsData);
  // Decorations do not make another font; the object takes the latest style.
  THtFontPDF* underlined = Font(u"Arial", 10, {hfsUnderline});
  EXPECT_EQ(underlined, ten);
  EXPECT_TRUE(ten->Style().Contains(hfsUnderline));
  EXPECT_EQ(Font(u"Arial", 10), ten);
  EXPECT_FALSE(ten->Style().Contains(hfsUnderline));
  // Bold is another face.
  THtFontPDF* bold = Font(u"Arial", 10, {hfsBold});
  EXPECT_EQ(bold->ID, u"F1");
  EXPECT_EQ(Fonts.FaceCount(), 2);
  // Metrics from the font file.
  const TOTFFont& file = *ten->FontData->OTFFont;
  EXPECT_FLOAT_EQ(ten->Ascent, file.Ascent(10));
  EXPECT_FLOAT_EQ(ten->Descent, file.Descent(10));
  EXPECT_GT(ten->LineHeight, ten->Ascent + ten->Descent - 0.001f);
  // A long name is cut for the font object; the key keeps it whole.
  const String longName = u"Abcdefghijklmnopqrstuvwxyz0123456789";
  THtFontPDF* cut = Font(longName.c_str(), 10);
  EXPECT_EQ(cut->Name().size(), 31u);
  EXPECT_EQ(cut->FontKey().substr(0, longName.size()), u"abcdefghijklmnopqrstuvwxyz0123456789");
  // A face without a file falls back to Arial.
  THtFontPDF* missing = Font(u"Missing", 10);
  EXPECT_EQ(missing->Family(), u"Arial");
  EXPECT_EQ(Fonts.Face(Fonts.FaceCount() - 1).Name, u"Arial");
  EXPECT_GT(missing->FontData->OTFFont->GlyphCount(), 100u);
}

TEST_F(PDFCanvas, LinksBecomeAnnotationsInPageSpace) {
  Begin(800, 1000);
  Content();
  Canvas.DrawLink(TRectF{10, 20, 110, 40}, u"https://example.org/a", false);
  Canvas.DrawLink(TRectF{0, 0, 10, 10}, u"#top", true);  // an anchor: nothing
  Canvas.DrawLink(TRectF{0, 0, 10, 10}, u"  JavaScript:alert(1)", false);
  Canvas.DrawLink(TRectF{0, 0, 10, 10}, u"java\tscript:alert(1)", false);
  Canvas.TranslateTransform(100, 0);
  Canvas.DrawLink(TRectF{0, 0, 40, 40}, u"#chapter2", false);
  EXPECT_EQ(Content(), "1 0 0 1 100 0 cm ");  // links write nothing into the content
  ASSERT_EQ(Canvas.Annotations.Count(), 2);
  const auto* a = static_cast<THtPDFAnnotaion*>(Canvas.Annotations[0]);
  EXPECT_FLOAT_EQ(std::min(a->R.Left, a->R.Right), 7.5f);
  EXPECT_FLOAT_EQ(std::max(a->R.Left, a->R.Right), 82.5f);
  EXPECT_FLOAT_EQ(std::min(a->R.Top, a->R.Bottom), 720);
  EXPECT_FLOAT_EQ(std::max(a->R.Top, a->R.Bottom), 735);
  const auto* b = static_cast<THtPDFAnnotaion*>(Canvas.Annotations[1]);
  EXPECT_FLOAT_EQ(std::min(b->R.Left, b->R.Right), 75);
  EXPECT_EQ(b->Destination, u"#chapter2");
}

struct TActionCase {
  const char16_t* Href;
  const char* Action;  // what WriteAction writes; empty when none
};

class PDFLinkAction : public ::testing::TestWithParam<TActionCase> {};

TEST_P(PDFLinkAction, OnlyURIAndGoTo) {
  platform::TMemoryStream s;
  THtPDFWriter w(s);
  THtPDFAnnotaion link(TRectF{}, GetParam().Href);
  const bool written = link.WriteAction(w);
  EXPECT_EQ(std::string(s.Bytes().begin(), s.Bytes().end()), GetParam().Action);
  EXPECT_EQ(written, *GetParam().Action != 0);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PDFLinkAction,
    ::testing::Values(TActionCase{u"https://example.org/?q=(1)", "<</Type /Action /S /URI /URI (https://example.org/?q=\\(1\\))>> "},
                      TActionCase{u"mailto:a@b.c", "<</Type /Action /S /URI /URI (mailto:a@b.c)>> "},
                      TActionCase{u"page2.html", "<</Type /Action /S /URI /URI (page2.html)>> "},
                      TActionCase{u"http://x/\u00E9 y", "<</Type /Action /S /URI /URI (http://x/%C3%A9%20y)>> "},
                      TActionCase{u"#intro", "<</Type /Action /S /GoTo /D (intro)>> "},
                      TActionCase{u"#", ""}, TActionCase{u"javascript:alert(1)", ""},
                      TActionCase{u" JAVASCRIPT:alert(1)", ""}, TActionCase{u"java\nscript:x", ""},
                      TActionCase{u"vbscript:x", ""}, TActionCase{u"data:text/html,x", ""},
                      TActionCase{u"file:///etc/passwd", ""}, TActionCase{u"", ""}));

TEST_F(PDFCanvas, WriteOnlySurface) {
  try {
    THtPDFCanvas::ClassInfo.AllFonts();
    FAIL() << "AllFonts answered";
  } catch (const platform::Exception& e) {
    EXPECT_EQ(e.Message(), u"PDF canvas should be not used for UI");
  }
  EXPECT_EQ(THtPDFCanvas::ClassInfo.MeasureString(u"abc", nullptr, THtTextStyle{}, 1, 1, -1), 0);
  EXPECT_EQ(THtPDFCanvas::ClassInfo.FontClass(), &THtFontPDF::ClassInfo);
  EXPECT_EQ(THtPDFCanvas::ClassInfo.PathClass(), &THtCustomPath::ClassInfo);
}

}  // namespace
}  // namespace vyk::tests

namespace vyk::tests {
namespace {

TEST_F(PDFCanvas, MarksRiseAndMissingGlyphsStayGlyphZero) {
  Begin();
  Content();
  THtTextStyle style;
  // A mark placed above its base: the text rise carries its vertical offset.
  Canvas.DrawString(u"\u0628\u064E", TRectF{0, 0, 100, 40}, Font(u"DejaVu Sans", 32), style, 1, -1);
  const std::string marks = Content();
  EXPECT_NE(marks.find(" Ts "), std::string::npos) << marks;
  EXPECT_NE(marks.find("0 Ts "), std::string::npos) << marks;
  // A character the face lacks: no other font is offered, glyph 0 is written.
  Canvas.DrawString(u"a\u4E2D", TRectF{0, 50, 100, 90}, Font(u"Arial", 16), style, 1, -1);
  const std::string missing = Content();
  EXPECT_NE(missing.find("0000>Tj "), std::string::npos) << missing;
}

}  // namespace
}  // namespace vyk::tests
