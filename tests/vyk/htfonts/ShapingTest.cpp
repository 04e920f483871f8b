// Glyph runs of our layout compared with HarfBuzz's for the features the layout
// applies, on installed fonts pinned by path: glyphs and advances, and where each glyph
// lands (kerning, marks), for Latin, Arabic, Hebrew and real words of the Indic scripts
// (reordered vowel signs, reph, conjuncts). HarfBuzz is told to leave out what our
// layout does not do (cursive attachment) where a case says so.
#include <gtest/gtest.h>

#include <hb.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/String.h"
#include "tests/vyk/htfonts/FreeTypeFixtures.h"
#include "vyk/htfonts/HtLayout.h"
#include "vyk/htfonts/OTFFont.h"

namespace vyk::tests {
namespace {

const std::string kNoto = "/usr/share/fonts/truetype/noto/";

std::vector<uint8_t> ReadFontFile(const std::string& Path) { return ReadBytes(Path); }

struct TGlyphPos {
  uint32_t Glyph;
  int32_t Advance;  // font units
  bool operator==(const TGlyphPos&) const = default;
};

std::string Dump(const std::vector<TGlyphPos>& Run) {
  std::string s;
  for (const auto& g : Run) s += std::to_string(g.Glyph) + "+" + std::to_string(g.Advance) + " ";
  return s;
}

// One font loaded for both sides.
struct TFontPair {
  explicit TFontPair(const std::string& Path) : Bytes(ReadFontFile(Path)) {
    Ours.LoadFromBytes(Bytes);
    hb_blob_t* blob = hb_blob_create(reinterpret_cast<const char*>(Bytes.data()), static_cast<unsigned>(Bytes.size()),
                                     HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    hb_face_t* face = hb_face_create(blob, 0);
    Hb = hb_font_create(face);
    hb_face_destroy(face);
    hb_blob_destroy(blob);
  }
  ~TFontPair() { hb_font_destroy(Hb); }

  std::vector<uint8_t> Bytes;
  TOTFFont Ours;
  hb_font_t* Hb;
};

TFontPair& FontAt(const std::string& Path) {
  static std::map<std::string, std::unique_ptr<TFontPair>> fonts;
  auto& f = fonts[Path];
  if (!f) f = std::make_unique<TFontPair>(Path);
  return *f;
}

TFontPair& Font(const std::string& Name) { return FontAt(Name.starts_with("/") ? Name : kNoto + Name); }

// Our run at a size of one unit per pixel.
std::vector<TGlyphPos> OurRun(TOTFFont& F, const std::u16string& Text) {
  THtLayout layout;
  F.Layout(Text, static_cast<float>(F.UnitsPerEm()), layout);
  F.ApplyFeatures(layout);
  std::vector<TGlyphPos> run;
  for (const auto& g : layout.Glyphs) run.push_back({g.Glyph, static_cast<int32_t>(std::lround(g.Advance))});
  return run;
}

// HarfBuzz's run in logical order.
std::vector<TGlyphPos> HbRun(hb_font_t* F, const std::u16string& Text, const std::string& Features) {
  hb_buffer_t* buf = hb_buffer_create();
  hb_buffer_add_utf16(buf, reinterpret_cast<const uint16_t*>(Text.data()), static_cast<int>(Text.size()), 0, -1);
  hb_buffer_guess_segment_properties(buf);
  std::vector<hb_feature_t> features;
  size_t at = 0;
  while (at < Features.size()) {
    size_t end = Features.find(',', at);
    if (end == std::string::npos) end = Features.size();
    hb_feature_t f;
    if (hb_feature_from_string(Features.c_str() + at, static_cast<int>(end - at), &f)) features.push_back(f);
    at = end + 1;
  }
  hb_shape(F, buf, features.data(), static_cast<unsigned>(features.size()));
  unsigned n = 0;
  hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &n);
  hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &n);
  std::vector<TGlyphPos> run;
  for (unsigned i = 0; i < n; ++i) run.push_back({info[i].codepoint, pos[i].x_advance});
  if (HB_DIRECTION_IS_BACKWARD(hb_buffer_get_direction(buf))) std::reverse(run.begin(), run.end());
  hb_buffer_destroy(buf);
  return run;
}

struct TShapeCase {
  const char* Name;
  const char* FontFile;
  const char16_t* Text;
  const char* HbFeatures;  // HarfBuzz features off (or on) to match what the layout applies
};

class Shaping : public ::testing::TestWithParam<TShapeCase> {};

TEST_P(Shaping, SameGlyphsAndAdvancesAsHarfBuzz) {
  const TShapeCase& c = GetParam();
  TFontPair& f = Font(c.FontFile);
  const std::vector<TGlyphPos> ours = OurRun(f.Ours, c.Text);
  const std::vector<TGlyphPos> theirs = HbRun(f.Hb, c.Text, c.HbFeatures);
  EXPECT_EQ(Dump(ours), Dump(theirs));
}

INSTANTIATE_TEST_SUITE_P(
    Noto, Shaping,
    ::testing::Values(
        TShapeCase{"LatinWords", "NotoSans-Regular.ttf", u"Hello world", ""},
        TShapeCase{"LatinLigatures", "NotoSerif-Regular.ttf", u"office flow fifty", ""},
        TShapeCase{"LatinKerning", "NotoSans-Regular.ttf", u"FA OX EJ DX", ""},
        TShapeCase{"LatinKerningSerif", "NotoSerif-Regular.ttf", u"Av Lv Rv", ""},
        TShapeCase{"ArabicForms", "NotoNaskhArabic-Regular.ttf", u"\u0628\u064A\u062A \u0643\u062A\u0628", "-curs"},
        TShapeCase{"ArabicLamAlef", "NotoNaskhArabic-Regular.ttf", u"\u0644\u0627 \u0633\u0644\u0627\u0645", "-curs"},
        TShapeCase{"ArabicSans", "NotoSansArabic-Regular.ttf", u"\u0628\u0643\u0645 \u0646\u0639\u0645 \u0641\u064A", "-curs"},
        TShapeCase{"Hebrew", "NotoSansHebrew-Regular.ttf", u"\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD", ""},
        TShapeCase{"Devanagari", "NotoSansDevanagari-Regular.ttf", u"\u0928\u092E\u0938\u094D\u0924\u0947", ""},
        // A pre-base vowel sign before its consonant: कि, हिन्दी, विद्यालय.
        TShapeCase{"DevanagariPreBaseVowel", "NotoSansDevanagari-Regular.ttf",
                   u"\u0915\u093F \u0939\u093F\u0928\u094D\u0926\u0940 \u0935\u093F\u0926\u094D\u092F\u093E\u0932\u092F", ""},
        // A reph after its base and its vowel signs: अर्थ, धर्म, कर्म, र्क, पूर्ण, वर्षों.
        TShapeCase{"DevanagariReph", "NotoSansDevanagari-Regular.ttf",
                   u"\u0905\u0930\u094D\u0925 \u0927\u0930\u094D\u092E \u0915\u0930\u094D\u092E \u0930\u094D\u0915 "
                   u"\u092A\u0942\u0930\u094D\u0923 \u0935\u0930\u094D\u0937\u094B\u0902", ""},
        // Ra after a halant as the font's below-base form or conjunct, not a half form:
        // प्र, त्र, श्र, प्रकाश, त्रिकोण, राष्ट्र, श्रीमान्.
        TShapeCase{"DevanagariRakar", "NotoSansDevanagari-Regular.ttf",
                   u"\u092A\u094D\u0930 \u0924\u094D\u0930 \u0936\u094D\u0930 \u092A\u094D\u0930\u0915\u093E\u0936 "
                   u"\u0924\u094D\u0930\u093F\u0915\u094B\u0923 \u0930\u093E\u0937\u094D\u091F\u094D\u0930 "
                   u"\u0936\u094D\u0930\u0940\u092E\u093E\u0928\u094D", ""},
        // Conjuncts and half forms: क्षमा, ज्ञान, द्वार, पुस्तक, कृष्ण, स्त्री, उद्घाटन.
        TShapeCase{"DevanagariConjuncts", "NotoSansDevanagari-Regular.ttf",
                   u"\u0915\u094D\u0937\u092E\u093E \u091C\u094D\u091E\u093E\u0928 \u0926\u094D\u0935\u093E\u0930 "
                   u"\u092A\u0941\u0938\u094D\u0924\u0915 \u0915\u0943\u0937\u094D\u0923 "
                   u"\u0938\u094D\u0924\u094D\u0930\u0940 \u0909\u0926\u094D\u0918\u093E\u091F\u0928", ""},
        // Nukta, candrabindu and visarga, a ZWJ half form and a ZWNJ explicit halant.
        TShapeCase{"DevanagariSigns", "NotoSansDevanagari-Regular.ttf",
                   u"\u095B\u093F\u0902\u0926\u0917\u0940 \u0939\u0901\u0938\u0940 \u0926\u0941\u0903\u0916 "
                   u"\u0915\u094D\u200D\u0937 \u0915\u094D\u200C\u0937", ""},
        // Two-part vowel signs, reph and pre-base signs of other scripts: বাংলা কোথায় র্ক,
        // தமிழ் கொண்டு, ગુજરાતી પ્રકાશ.
        TShapeCase{"Bengali", "NotoSansBengali-Regular.ttf",
                   u"\u09AC\u09BE\u0982\u09B2\u09BE \u0995\u09CB\u09A5\u09BE\u09AF\u09BC \u09B0\u09CD\u0995", ""},
        TShapeCase{"Tamil", "NotoSansTamil-Regular.ttf",
                   u"\u0BA4\u0BAE\u0BBF\u0BB4\u0BCD \u0B95\u0BCA\u0BA3\u0BCD\u0B9F\u0BC1", ""},
        TShapeCase{"Gujarati", "NotoSansGujarati-Regular.ttf",
                   u"\u0A97\u0AC1\u0A9C\u0AB0\u0ABE\u0AA4\u0AC0 \u0AAA\u0ACD\u0AB0\u0A95\u0ABE\u0AB6", ""}),
    [](const ::testing::TestParamInfo<TShapeCase>& i) { return std::string(i.param.Name); });

// Where each glyph is drawn, in logical order: its id and the x and y of its origin
// (pen plus offset, font units), the pen moving in visual order from 0.
struct TPlaced {
  uint32_t Glyph;
  float X, Y;
};

std::vector<TPlaced> OurPlacement(TOTFFont& F, const std::u16string& Text) {
  THtLayout layout;
  F.Layout(Text, static_cast<float>(F.UnitsPerEm()), layout);
  F.ApplyFeatures(layout);
  const size_t n = layout.Glyphs.size();
  std::vector<TPlaced> out(n);
  float pen = 0;
  for (size_t k = 0; k < n; ++k) {
    const size_t i = layout.RightToLeft() ? n - 1 - k : k;
    const THtLayoutGlyph& g = layout.Glyphs[i];
    out[i] = {g.Glyph, pen + g.XOffset, g.YOffset};
    pen += g.Advance;
  }
  return out;
}

std::vector<TPlaced> HbPlacement(hb_font_t* F, const std::u16string& Text, const std::string& Features) {
  hb_buffer_t* buf = hb_buffer_create();
  hb_buffer_add_utf16(buf, reinterpret_cast<const uint16_t*>(Text.data()), static_cast<int>(Text.size()), 0, -1);
  hb_buffer_guess_segment_properties(buf);
  hb_feature_t features[8];
  unsigned count = 0;
  for (size_t at = 0; at < Features.size() && count < 8;) {
    size_t end = Features.find(',', at);
    if (end == std::string::npos) end = Features.size();
    if (hb_feature_from_string(Features.c_str() + at, static_cast<int>(end - at), &features[count])) ++count;
    at = end + 1;
  }
  hb_shape(F, buf, features, count);
  unsigned n = 0;
  hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &n);
  hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &n);
  std::vector<TPlaced> out;
  float pen = 0;
  for (unsigned i = 0; i < n; ++i) {
    out.push_back({info[i].codepoint, pen + float(pos[i].x_offset), float(pos[i].y_offset)});
    pen += float(pos[i].x_advance);
  }
  if (HB_DIRECTION_IS_BACKWARD(hb_buffer_get_direction(buf))) std::reverse(out.begin(), out.end());
  hb_buffer_destroy(buf);
  return out;
}

// Glyphs and their places, the places rounded to whole units.
std::string PlacementText(const std::vector<TPlaced>& Run) {
  std::string s;
  for (const TPlaced& p : Run)
    s += std::to_string(p.Glyph) + "@" + std::to_string(std::lround(p.X)) + "," + std::to_string(std::lround(p.Y)) + " ";
  return s;
}

class Placement : public ::testing::TestWithParam<TShapeCase> {};

// Same glyphs as HarfBuzz, each drawn within one font unit of where HarfBuzz draws it.
TEST_P(Placement, GlyphsLandWhereHarfBuzzPutsThem) {
  const TShapeCase& c = GetParam();
  TFontPair& f = Font(c.FontFile);
  const std::vector<TPlaced> ours = OurPlacement(f.Ours, c.Text);
  const std::vector<TPlaced> theirs = HbPlacement(f.Hb, c.Text, c.HbFeatures);
  ASSERT_EQ(ours.size(), theirs.size()) << PlacementText(ours) << "\n" << PlacementText(theirs);
  bool same = true;
  for (size_t i = 0; i < ours.size(); ++i)
    same &= ours[i].Glyph == theirs[i].Glyph && std::fabs(ours[i].X - theirs[i].X) <= 1 &&
            std::fabs(ours[i].Y - theirs[i].Y) <= 1;
  EXPECT_TRUE(same) << "ours:   " << PlacementText(ours) << "\ntheirs: " << PlacementText(theirs);
}

const std::string kDejaVuSerif = "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf";
const std::string kLiberationSerif = "/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf";

INSTANTIATE_TEST_SUITE_P(
    Kerning, Placement,
    ::testing::Values(
        // DejaVu Serif kerns through GPOS (and a kern table it must not add to it).
        TShapeCase{"DejaVuSerifAvatar", kDejaVuSerif.c_str(), u"AVATAR To Ty", ""},
        TShapeCase{"LiberationSerifAvatar", kLiberationSerif.c_str(), u"AVATAR To Ty", ""},
        TShapeCase{"NotoSerifAvatar", "NotoSerif-Regular.ttf", u"AVATAR To Ty", ""},
        TShapeCase{"NotoSansWaves", "NotoSans-Regular.ttf", u"WAVE Yo P. T, LT 'A' V\u00E4", ""},
        // Marks on their bases (mark to base), stacked (mark to mark), past a mark.
        TShapeCase{"LatinMarks", "NotoSans-Regular.ttf", u"x\u0301 q\u0308\u0301 x\u0323\u0302", ""},
        TShapeCase{"ArabicHarakat", "NotoNaskhArabic-Regular.ttf", u"\u0643\u064E\u062A\u064E\u0628\u064E \u0644\u0651\u0627", "-curs"},
        TShapeCase{"HebrewPoints", "NotoSansHebrew-Regular.ttf", u"\u05E9\u05C1\u05B8\u05DC\u05D5\u05B9\u05DD", ""},
        TShapeCase{"DevanagariNukta", "NotoSansDevanagari-Regular.ttf", u"\u0915\u093C\u093E \u0928\u092E\u0938\u094D\u0924\u0947", ""},
        // The reordered signs and the reph land where HarfBuzz puts them, their marks too.
        TShapeCase{"DevanagariWords", "NotoSansDevanagari-Regular.ttf",
                   u"\u0915\u093F \u0905\u0930\u094D\u0925 \u0915\u0930\u094D\u092E\u094B\u0902 \u092A\u094D\u0930\u0915\u093E\u0936 "
                   u"\u0939\u093F\u0928\u094D\u0926\u0940 \u0915\u094D\u0937\u092E\u093E", ""},
        // Marks on a ligature's own component: shadda and superscript alef on the second
        // lam of the Allah ligature, kasra on its heh.
        TShapeCase{"ArabicLigatureMarks", "NotoNaskhArabic-Regular.ttf",
                   u"\u0671\u0644\u0644\u064E\u0651\u0670\u0647\u0650", "-curs"},
        // A letter and a combining accent the face composes: the precomposed glyph.
        TShapeCase{"ComposedAccents", kLiberationSerif.c_str(), u"cafe\u0301 re\u0301sume\u0301 nai\u0308ve", ""},
        // Full-width punctuation keeps its full advance: halt and palt stay off.
        TShapeCase{"CJKPunctuation", "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
                   u"\u4E2D\u6587\uFF1A\u6D4B\u8BD5\u3002\u300C\u6587\u300D\uFF0C", ""}),
    [](const ::testing::TestParamInfo<TShapeCase>& i) { return std::string(i.param.Name); });

}  // namespace
}  // namespace vyk::tests
