// Metafile text: EMF and WMF text records as SVG text elements, clip groups, characters
// recovered from glyph indices through the glyph-map cache and the font substitutes,
// right-to-left runs, charsets and code pages. Glyph indices are taken from the pinned
// Liberation Sans file, the face that stands in for Arial here.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <thread>

#include "platform/registry/Registry.h"
#include "platform/text/FontFace.h"
#include "platform/text/FontMatch.h"
#include "tests/support/TestSupport.h"
#include "tests/vyk/htoffice/metafile/MetafileBuilder.h"
#include "tests/vyk/htoffice/metafile/MetafileTestSupport.h"
#include "vyk/htoffice/metafile/MetafileGlyphs.h"

namespace tests::metafile {
namespace {

// Builds EMF and WMF pictures record by record, converts them with Svg and compares the elements
// that come out, mostly as exact strings. The two tables pair a lambda that adds records with the
// expected body, and one parameterized test per format runs its table. The glyph tests go the
// other way round: PinnedGlyphs turns text into indices of the installed face, and the converter
// has to recover the characters. Further tests call the glyph, substitute, reordering and charset
// functions directly. The glyph-map cache outlives a single test, so the tests that depend on its
// contents either reset it or use a font key that no other test here uses.
constexpr const char* kPinnedSans = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";

// The glyph indices of Text in the pinned face, after checking that Arial resolves to it.
std::vector<uint16_t> PinnedGlyphs(std::u16string_view Text) {
  const auto location = platform::text::FindFace(u"Arial", {});
  // This is EXPECT rather than ASSERT because gtest's fatal assertions can only return from a void
  // function. After a mismatch the work goes on with the face that was found, and with no face at
  // all the caller gets an empty vector.
  EXPECT_TRUE(location && location->File == kPinnedSans) << "Arial does not resolve to " << kPinnedSans;
  std::vector<uint16_t> glyphs;
  const auto face = location ? platform::text::TFontFace::OpenInstalled(*location) : nullptr;
  if (!face) return glyphs;
  // Works per UTF-16 unit and keeps 16 bits of each index, the width a glyph has in a text record.
  // A character above U+FFFF would be looked up as two separate halves, so keep the input within
  // the basic plane.
  for (char16_t c : Text) glyphs.push_back(static_cast<uint16_t>(face->GlyphIndex(c)));
  return glyphs;
}

// A record flagged U_ETO_GLYPH_INDEX stores glyph indices where its characters would be. Each
// index therefore becomes a char16_t of the same value, and the result is not readable text.
std::u16string GlyphText(const std::vector<uint16_t>& Glyphs) { return {Glyphs.begin(), Glyphs.end()}; }

std::string Utf8(std::u16string_view S) { return platform::StringToUtf8(S); }

// --- EMF text records ---

struct TTextCase {
  const char* Name;
  // Runs on a fresh picture with bounds of 0, 0, 100, 100. Objects and state that a case needs,
  // such as a selected font or an alignment, have to be added before the text record that uses
  // them.
  std::function<void(TEmf&)> Records;
  std::string Body;
};

// The dy values follow from alignment and font size. Top alignment, which applies when no
// alignment record is given, moves the baseline down by 0.8 of the size, so 20 gives 16. Bottom
// alignment moves it up by 0.2, so 13 gives -2.6. Baseline alignment writes no dy, which is why
// most cases select it.
const TTextCase kTextCases[] = {
    {"FiveLettersTopAligned",
     [](TEmf& e) { e.Font(1, u"Arial", -20).TextW(10, 20, u"Hello"); },
     R"x(<text x="10" y="20" dy="16" font-family="Arial" style="fill:#000000;font-size: 20px">Hello</text>)x"},
    {"PositiveHeightsAreTakenWhole",
     [](TEmf& e) { e.Font(1, u"Arial", 13).Add(U_EMRSETTEXTALIGN_set(U_TA_BOTTOM)).TextW(0, 0, u"a"); },
     R"x(<text x="0" y="0" dy="-2.6" font-family="Arial" style="fill:#000000;font-size: 13px">a</text>)x"},
    {"RotatedAboutTheTextPoint",
     [](TEmf& e) { e.Font(1, u"Arial", -20, 900).Add(U_EMRSETTEXTALIGN_set(U_TA_BASELINE)).TextW(10, 20, u"up"); },
     R"x(<text x="10" y="20" transform="rotate(-90, 10, 20)" font-family="Arial" style="fill:#000000;font-size: 20px">up</text>)x"},
    {"StyleBits",
     [](TEmf& e) {
       // Weight 700 gives the bold style, and the three ones after it are italic, underline and
       // strikeout.
       U_LOGFONT lf = logfont_set(-10, 0, 0, 0, 700, 1, 1, 1, 0, 0, 0, 0, 0, const_cast<uint16_t*>(
                                                                             reinterpret_cast<const uint16_t*>(u"Arial")));
       e.Add(U_EMREXTCREATEFONTINDIRECTW_set(1, reinterpret_cast<const char*>(&lf), nullptr));
       // Creating the font only stores it under index 1. The text uses it once it is selected.
       e.Add(U_EMRSELECTOBJECT_set(1)).Add(U_EMRSETTEXTALIGN_set(U_TA_BASELINE)).TextW(0, 0, u"b");
     },
     R"x(<text x="0" y="0" font-family="Arial" style="font-weight:bold;font-style:italic;text-decoration:underline;text-decoration:line-through;fill:#000000;font-size: 10px">b</text>)x"},
    {"SizeFollowsTheTransformAndExtents",
     [](TEmf& e) {
       // The world transform triples y, then the window and viewport extents halve both axes. The
       // point 20, 20 becomes 10, 30, and the size 10 becomes 10 * 3 / 2 = 15. The size thus
       // follows the vertical scale; the horizontal one would give 5.
       e.Add(U_EMRSETWORLDTRANSFORM_set(xform_set(1, 0, 0, 3, 0, 0)));
       e.Add(U_EMRSETWINDOWEXTEX_set(sizel_set(4, 4))).Add(U_EMRSETVIEWPORTEXTEX_set(sizel_set(2, 2)));
       e.Font(1, u"Arial", -10).Add(U_EMRSETTEXTALIGN_set(U_TA_BASELINE)).TextW(20, 20, u"s");
     },
     R"x(<text x="10" y="30" font-family="Arial" style="fill:#000000;font-size: 15px">s</text>)x"},
    // Deliberately a flipping transform keeps the size whole.
    {"FlippedTransformKeepsThePositiveSize",
     [](TEmf& e) {
       // The matrix maps y to 100 - y, so 20 lands on 80. The vertical scale is -1, and the size
       // has to take its magnitude or the font size would turn negative.
       e.Add(U_EMRSETWORLDTRANSFORM_set(xform_set(1, 0, 0, -1, 0, 100)));
       e.Font(1, u"Arial", -10).Add(U_EMRSETTEXTALIGN_set(U_TA_BASELINE)).TextW(20, 20, u"f");
     },
     R"x(<text x="20" y="80" font-family="Arial" style="fill:#000000;font-size: 10px">f</text>)x"},
    {"OpaqueBackground",
     [](TEmf& e) {
       e.Font(1, u"Arial", -10).Add(U_EMRSETBKCOLOR_set(Rgb(255, 255, 0)));
       // The rectangle's edges 0, 5, 30, 20 become a width of 30 and a height of 15. It is written
       // before the text because SVG paints in document order and a later rectangle would cover
       // the letters.
       e.Add(U_EMRSETTEXTALIGN_set(U_TA_BASELINE)).TextW(5, 15, u"o", U_ETO_OPAQUE, Rectl(0, 5, 30, 20));
     },
     R"x(<rect x="0" y="5" width="30" height="15" style="shape-rendering: crispEdges" fill="#ffff00"/>)x"
     R"x(<text x="5" y="15" font-family="Arial" style="fill:#000000;font-size: 10px">o</text>)x"},
    {"AnsiText",
     [](TEmf& e) {
       e.Font(1, u"Arial", -10).Add(U_EMRSETTEXTALIGN_set(U_TA_BASELINE));
       const char text[] = "caf\xE9 \x80";
       // One advance for each of the six bytes. The last byte, 0x80, is the euro sign in code page
       // 1252 but a control character in Latin-1, so the case tells the two decodings apart.
       std::vector<uint32_t> dx(6, 5);
       char* t = emrtext_set(Pt(1, 2), 6, 1, const_cast<char*>(text), 0, Rectl(0, 0, 0, 0), dx.data());
       e.Add(U_EMREXTTEXTOUTA_set(Rectl(0, 0, 0, 0), U_GM_COMPATIBLE, 1, 1, reinterpret_cast<PU_EMRTEXT>(t)));
       // emrtext_set returns a heap block that belongs to the caller. It can be freed here because
       // the record built from it holds its own copy.
       std::free(t);
     },
     "<text x=\"1\" y=\"2\" font-family=\"Arial\" style=\"fill:#000000;font-size: 10px\">caf\xC3\xA9 \xE2\x82\xAC</text>"},
    // Deliberately XML escaping: no named entities of HTML, no control characters.
    {"EscapedForXml",
     [](TEmf& e) {
       // The no-break space stays a plain character, since XML does not define the name nbsp.
       // U+0001 is not allowed in XML 1.0 and disappears, and the unpaired surrogate becomes
       // U+FFFD. The face name goes into an attribute, so its quote is escaped as well.
       e.Font(1, u"A\"B&<C", -10).Add(U_EMRSETTEXTALIGN_set(U_TA_BASELINE)).TextW(0, 0, u"<a & b>\u00A0\u0001\"\xD800");
     },
     "<text x=\"0\" y=\"0\" font-family=\"A&quot;B&amp;&lt;C\" style=\"fill:#000000;font-size: 10px\">"
     "&lt;a &amp; b&gt;\xC2\xA0&quot;\xEF\xBF\xBD</text>"},
    {"SmallTextOut",
     [](TEmf& e) {
       e.Font(1, u"Arial", -20);
       // The two flags shape the record: U_ETO_NO_RECT leaves the rectangle out and
       // U_ETO_SMALL_CHARS stores one byte per character. The zero byte after "abc" pads the
       // record to a multiple of four.
       e.Raw(U_EMR_SMALLTEXTOUT,
             TRaw().I32(10).I32(20).U32(3).U32(U_ETO_NO_RECT | U_ETO_SMALL_CHARS).U32(U_GM_COMPATIBLE).F32(1).F32(1)
                 .Text("abc").U8(0).B);
       e.Add(U_EMRSETTEXTALIGN_set(U_TA_BOTTOM));
       // Without those flags the rectangle comes before the text and the character takes 16 bits.
       // No background colour was set, so the opaque rectangle shows the default white.
       e.Raw(U_EMR_SMALLTEXTOUT, TRaw().I32(10).I32(20).U32(1).U32(U_ETO_OPAQUE).U32(U_GM_COMPATIBLE).F32(1).F32(1)
                                     .Rect(0, 0, 4, 4).U16(u'\u00E9').U16(0).B);
     },
     R"x(<text x="10" y="20" dy="16" font-family="Arial" style="fill:#000000;font-size: 20px">abc</text>)x"
     R"x(<rect x="0" y="0" width="4" height="4" style="shape-rendering: crispEdges" fill="#ffffff"/>)x"
     "<text x=\"10\" y=\"20\" dy=\"-4\" font-family=\"Arial\" style=\"fill:#000000;font-size: 20px\">\xC3\xA9</text>"},
    // Outside the advanced graphics mode the world transform is not applied to the point.
    {"SmallTextOutGraphicsModes",
     [](TEmf& e) {
       e.Font(1, u"Arial", -10).Add(U_EMRSETTEXTALIGN_set(U_TA_BASELINE));
       e.Add(U_EMRSETWORLDTRANSFORM_set(xform_set(1, 0, 0, 1, 50, 0)));
       // The same record is written twice and differs only in its mode field. The transform moves
       // x by 50, so the compatible one stays at 1 and the advanced one lands on 51.
       for (uint32_t mode : {U_GM_COMPATIBLE, U_GM_ADVANCED})
         e.Raw(U_EMR_SMALLTEXTOUT, TRaw().I32(1).I32(2).U32(1).U32(U_ETO_NO_RECT | U_ETO_SMALL_CHARS).U32(mode).F32(1)
                                       .F32(1).Text("x").U8(0).U16(0).B);
     },
     R"x(<text x="1" y="2" font-family="Arial" style="fill:#000000;font-size: 10px">x</text>)x"
     R"x(<text x="51" y="2" font-family="Arial" style="fill:#000000;font-size: 10px">x</text>)x"},
    // Wingdings in its private-use form and Symbol's Greek show what they mean, in faces
    // that draw them.
    {"SymbolFontsShowWhatTheyMean",
     [](TEmf& e) {
       e.Font(1, u"Wingdings", -10).Add(U_EMRSETTEXTALIGN_set(U_TA_BASELINE)).TextW(0, 0, u"\uF0FC\uF0FC");
       // The letter p becomes Greek pi, while "=3" means the same in both faces and stays. In EMF
       // the text moves to Arial; the WMF table below expects Times New Roman for the same face.
       e.Font(2, u"Symbol", -10).TextW(0, 20, u"p=3");
     },
     "<text x=\"0\" y=\"0\" font-family=\"Segoe UI Symbol\" style=\"fill:#000000;font-size: 10px\">\xE2\x9C\x93\xE2\x9C\x93</text>"
     "<text x=\"0\" y=\"20\" font-family=\"Arial\" style=\"fill:#000000;font-size: 10px\">\xCF\x80=3</text>"},
    {"EmptyTextWritesNothing",
     [](TEmf& e) {
       // The character count is zero and the string offset of 76 is exactly the record's length: 8
       // bytes of header and 68 of fields. The offset points at the end of the data, and nothing
       // may be read from there.
       e.Font(1, u"Arial", -10).Raw(U_EMR_EXTTEXTOUTW, TRaw().Rect(0, 0, 0, 0).U32(1).F32(1).F32(1).I32(5).I32(5)
                                                          .U32(0).U32(76).U32(0).Rect(0, 0, 0, 0).U32(0).B);
     },
     ""},
};

class EmfText : public ::testing::TestWithParam<TTextCase> {};

TEST_P(EmfText, BecomesTheseElements) {
  TEmf e(Rectl(0, 0, 100, 100));
  GetParam().Records(e);
  const std::string svg = Svg(e.Bytes());
  EXPECT_EQ(Body(svg), GetParam().Body);
  // The body comparison covers only part of the output, so the whole document is also checked as
  // XML.
  EXPECT_EQ(XmlProblems(svg), "");
}

// The case name becomes part of the test name. gtest accepts only letters, digits and underscores
// there, and the names within a table must be unique.
INSTANTIATE_TEST_SUITE_P(Cases, EmfText, ::testing::ValuesIn(kTextCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST(MetafileText, OpaqueBackgroundsStayOutOfTextOnlyPictures) {
  TEmf e(Rectl(0, 0, 100, 100));
  // The same record as the OpaqueBackground case. The last argument of Svg asks for the text-only
  // form, in which the text has to come out unchanged and the rectangle has to be missing.
  e.Font(1, u"Arial", -10).Add(U_EMRSETTEXTALIGN_set(U_TA_BASELINE)).TextW(5, 15, u"o", U_ETO_OPAQUE, Rectl(0, 5, 30, 20));
  EXPECT_EQ(Body(Svg(e.Bytes(), {}, u"", true)),
            R"x(<text x="5" y="15" font-family="Arial" style="fill:#000000;font-size: 10px">o</text>)x");
}

TEST(MetafileText, ClippedTextGetsAClipPathOfItsOwn) {
  TEmf e(Rectl(0, 0, 100, 100));
  // A window origin of -5 shifts everything down by 5. The text at y 15 appears at 20 and the
  // clip's top edge moves from 5 to 10, which shows that the clip rectangle passes through the
  // same mapping as the text.
  e.Add(U_EMRSETWINDOWORGEX_set(Pt(0, -5)));
  e.Font(1, u"Arial", -10).Add(U_EMRSETTEXTALIGN_set(U_TA_BASELINE));
  e.TextW(5, 15, u"c", U_ETO_CLIPPED, Rectl(0, 5, 30, 20));
  // No clip for an empty or inverted rectangle, nor with ETO_NO_RECT.
  e.TextW(5, 15, u"d", U_ETO_CLIPPED, Rectl(0, 20, 30, 5));
  e.TextW(5, 15, u"e", U_ETO_CLIPPED | U_ETO_NO_RECT, Rectl(0, 5, 30, 20));
  const std::string first = Svg(e.Bytes()), second = Svg(e.Bytes());
  // Returns the variable part of the id. The 18 is the length of the searched prefix, from
  // clipPath up to and including emftc, and the part ends at the next quote.
  const auto idOf = [](const std::string& Svg) {
    const size_t at = Svg.find("clipPath id=\"emftc");
    return Svg.substr(at + 18, Svg.find('"', at + 18) - at - 18);
  };
  const std::string id = idOf(first);
  // Only the top and bottom of the record's rectangle clip. Its left and right edges, 0 and 30,
  // give way to a span of two million units, so text that is wider than the rectangle is not cut
  // off at the side.
  EXPECT_EQ(Defs(first), "<clipPath id=\"emftc" + id +
                             R"x("><rect x="-1000000" y="10" width="2000000" height="15"/></clipPath>)x");
  EXPECT_EQ(Body(first), "<g clip-path=\"url(#emftc" + id + ")\">" +
                             R"x(<text x="5" y="20" font-family="Arial" style="fill:#000000;font-size: 10px">c</text></g>)x"
                             R"x(<text x="5" y="20" font-family="Arial" style="fill:#000000;font-size: 10px">d</text>)x"
                             R"x(<text x="5" y="20" font-family="Arial" style="fill:#000000;font-size: 10px">e</text>)x");
  // Equal bytes still have to give different ids. An id counts for a whole document, so with two
  // pictures inlined in one page a repeated id could make one use the clip path of the other.
  EXPECT_NE(idOf(second), id);
}

// --- glyph indices ---

TEST(MetafileText, GlyphIndicesBecomeTheirCharacters) {
  TEmf e(Rectl(0, 0, 100, 100));
  e.Font(1, u"Arial", -10).Add(U_EMRSETTEXTALIGN_set(U_TA_BASELINE));
  e.TextW(0, 10, GlyphText(PinnedGlyphs(u"Hello, world")), U_ETO_GLYPH_INDEX);
  // Unlike text stored as characters, recovered text carries an explicit direction and alignment
  // in its style.
  EXPECT_EQ(Body(Svg(e.Bytes())), R"x(<text x="0" y="10" font-family="Arial" style="direction:ltr;text-align:left;)x"
                                  R"x(fill:#000000;font-size: 10px">Hello, world</text>)x");
}

TEST(MetafileText, HebrewGlyphsComeBackInReadingOrder) {
  // Display order: the word's letters right to left, the number as it reads.
  const std::u16string display = u"\u05DD\u05D5\u05DC\u05E9 12.5";
  TEmf e(Rectl(0, 0, 100, 100));
  // Charset 177 is Hebrew. The glyphs are stored left to right as drawn, so the word's last letter
  // comes first in the record.
  e.Font(1, u"Arial", -10, 0, 400, 0, 177).Add(U_EMRSETTEXTALIGN_set(U_TA_BASELINE));
  e.TextW(0, 10, GlyphText(PinnedGlyphs(display)), U_ETO_GLYPH_INDEX);
  const std::string body = Body(Svg(e.Bytes()));
  EXPECT_NE(body.find("direction:ltr;text-align:left;"), std::string::npos) << body;
  // The word is reversed into reading order and the number keeps its digits in place. The mark
  // U+200E before 12.5 matters: without it the bidirectional algorithm would place a number that
  // follows Hebrew to the left of the word.
  EXPECT_NE(body.find(">" + Utf8(u"\u200E\u05E9\u05DC\u05D5\u05DD \u200E12.5") + "</text>"), std::string::npos) << body;
}

// Covers two failures followed by a normal record. The first font does not exist, so its indices
// have no map. The second record claims 50 glyphs but carries only two 16-bit values. Neither may
// stop the conversion, so "after" still has to appear.
TEST(MetafileText, GlyphsWithoutAFontOrRoomAreDropped) {
  TEmf e(Rectl(0, 0, 100, 100));
  e.Font(1, u"No Such Face Here", -10).TextW(0, 10, GlyphText(PinnedGlyphs(u"gone")), U_ETO_GLYPH_INDEX);
  // Glyph indices that reach past the record: no text, and the clip group closes.
  e.Font(2, u"Arial", -10).Raw(U_EMR_EXTTEXTOUTW, TRaw().Rect(0, 0, 0, 0).U32(1).F32(1).F32(1).I32(5).I32(5).U32(50).U32(76)
                               .U32(U_ETO_GLYPH_INDEX | U_ETO_CLIPPED).Rect(0, 0, 40, 20).U32(0).U16(43).U16(0).B);
  e.Add(U_EMRSETTEXTALIGN_set(U_TA_BASELINE)).TextW(0, 0, u"after");
  const std::string svg = Svg(e.Bytes());
  const std::string body = Body(svg);
  EXPECT_EQ(body.find("gone"), std::string::npos) << body;
  // The clip group is the first thing in the body, so the text in the unknown font left no element
  // behind, not even an empty one.
  EXPECT_TRUE(body.starts_with("<g clip-path=\"url(#emftc")) << body;
  EXPECT_NE(body.find(")\"></g><text x=\"0\" y=\"0\""), std::string::npos) << body;
  EXPECT_TRUE(body.ends_with(">after</text>")) << body;
  EXPECT_EQ(XmlProblems(svg), "");
}

// A substitute can be tied to a charset. The same name and glyphs give "Hi" for charset 238 and
// nothing for charset 0. A leading @, which Windows uses for the vertical form of a face, does not
// hinder the lookup.
TEST(MetafileText, SubstitutesMapGlyphsThroughTheFaceTheyName) {
  // Arial CE on the Central European charset is a built-in substitute for Arial.
  const std::vector<uint16_t> glyphs = PinnedGlyphs(u"Hi");
  EXPECT_EQ(Utf8(vyk::GlyphsToText(u"Arial CE", 400, false, 238, glyphs)), "Hi");
  EXPECT_EQ(Utf8(vyk::GlyphsToText(u"Arial CE", 400, false, 0, glyphs)), "");
  EXPECT_EQ(Utf8(vyk::GlyphsToText(u"@Arial", 400, false, 0, glyphs)), "Hi");
}

// The budget is both input and output: building a map takes one from it, and at zero an uncached
// font yields empty text. That refusal must not be cached, or the second call would fail too.
// Weight 300, italic and charset 7 form a key that no other test here uses, so the map is really
// missing at the start.
TEST(MetafileText, GlyphMapBuildsAreBudgeted) {
  const std::vector<uint16_t> glyphs = PinnedGlyphs(u"b");
  int32_t budget = 0;
  EXPECT_EQ(Utf8(vyk::GlyphsToText(u"Arial", 300, true, 7, glyphs, &budget)), "");
  budget = 1;
  EXPECT_EQ(Utf8(vyk::GlyphsToText(u"Arial", 300, true, 7, glyphs, &budget)), "b");
  EXPECT_EQ(budget, 0);
  // A cached map costs nothing.
  EXPECT_EQ(Utf8(vyk::GlyphsToText(u"Arial", 300, true, 7, glyphs, &budget)), "b");
}

TEST(MetafileText, TheNinthFontReplacesTheFirstCachedMap) {
  // A fresh cache.
  vyk::FinalizeMetafiles();
  vyk::InitializeMetafiles();
  const std::vector<uint16_t> glyphs = PinnedGlyphs(u"a");
  // Nine weights from 120 to 920 round down to the keys 100 to 900, one more than the eight slots.
  // The ninth map goes into slot 0 in place of weight 100, while slot 1 still holds 200.
  for (int weight = 100; weight <= 900; weight += 100)
    EXPECT_EQ(Utf8(vyk::GlyphsToText(u"Arial", weight + 20, false, 0, glyphs)), "a") << weight;
  std::vector<std::u16string> keys = vyk::GlyphMapCacheKeys();
  // Fatal, because the next lines index into the list.
  ASSERT_EQ(keys.size(), 8u);
  EXPECT_EQ(Utf8(keys[0]), "arial|900|0|0");
  EXPECT_EQ(Utf8(keys[1]), "arial|200|0|0");
  // A weight of 0 reads as 400, and 449 rounds down to it: no new map.
  EXPECT_EQ(Utf8(vyk::GlyphsToText(u"ARIAL", 0, false, 0, glyphs)), "a");
  EXPECT_EQ(Utf8(vyk::GlyphsToText(u"Arial", 449, false, 0, glyphs)), "a");
  // Hits leave both the contents and the order of the slots alone.
  EXPECT_EQ(vyk::GlyphMapCacheKeys(), keys);
  EXPECT_EQ(Utf8(vyk::GlyphsToText(u"Arial", 400, true, 0, glyphs)), "a");
  // Italic is part of the key, so this needs a new map, and it goes into the next slot, replacing
  // weight 200.
  EXPECT_EQ(Utf8(vyk::GlyphMapCacheKeys()[1]), "arial|400|1|0");
}

// The values sit on both sides of the range edges: 0x200A has rank 1 and 0x200B rank 0, 0xFFEF has
// 1 and 0xFFF0 has 0. Rank 2 covers the private use area from 0xE000 to 0xF8FF.
TEST(MetafileText, GlyphCharRanks) {
  struct {
    char16_t Ch;
    int32_t Rank;
  } const cases[] = {{u'A', 0},      {0x05D0, 0},   {0x00A0, 1},   {0x2000, 1}, {0x200A, 1}, {0x200B, 0},
                     {0x2E80, 1},    {0x2FDF, 1},   {0x3000, 0},   {0x3200, 1}, {0x33FF, 1}, {0xE000, 2},
                     {0xF8FF, 2},    {0xF900, 1},   {0xFB01, 1},   {0xFE30, 1}, {0xFF21, 1}, {0xFFEF, 1},
                     {0xFFF0, 0}};
  for (const auto& c : cases) EXPECT_EQ(vyk::GlyphCharRank(c.Ch), c.Rank) << std::hex << int(c.Ch);
}

TEST(MetafileText, ConversionsOnSeveralThreadsShareTheCacheAndNeverAnId) {
  TEmf e(Rectl(0, 0, 100, 100));
  e.Font(1, u"Arial", -10, 0, 600).Add(U_EMRSETTEXTALIGN_set(U_TA_BASELINE));
  e.TextW(0, 10, GlyphText(PinnedGlyphs(u"shared")), U_ETO_GLYPH_INDEX | U_ETO_CLIPPED, Rectl(0, 0, 50, 50));
  const TBytes picture = e.Bytes();
  constexpr int kThreads = 4, kEach = 8;
  // Sized before the threads start, so the strings never move. Thread t writes only the slots from
  // t * 8 to t * 8 + 7, which is why no lock is needed, and the results are read after all threads
  // have joined.
  std::vector<std::string> results(kThreads * kEach);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) results[t * kEach + i] = Svg(picture);
    });
  for (std::thread& t : threads) t.join();
  std::set<std::string> ids;
  for (const std::string& svg : results) {
    EXPECT_NE(Body(svg).find(">shared</text></g>"), std::string::npos) << svg;
    const size_t at = svg.find("id=\"emftc");
    ASSERT_NE(at, std::string::npos);
    // The offset of 4 skips id=" so that the search finds the closing quote and not the opening
    // one.
    ids.insert(svg.substr(at, svg.find('"', at + 4) - at));
  }
  // All 32 conversions must have drawn different ids; a duplicate would shrink the set.
  EXPECT_EQ(ids.size(), results.size());
}

// --- font substitutes ---

TEST(MetafileText, FontSubstitutesComeFromTheRegistry) {
  ::tests::RegistryFolder folder;
  // These answers come before the test writes any value. Helv and Times are accepted with the
  // charsets given, while Arial CYR counts only with charset 204.
  EXPECT_TRUE(vyk::IsFontSubstitute(u"Helv", 0));
  EXPECT_TRUE(vyk::IsFontSubstitute(u"Times", 204));
  EXPECT_TRUE(vyk::IsFontSubstitute(u"Arial CYR", 204));
  EXPECT_FALSE(vyk::IsFontSubstitute(u"Arial CYR", 0));
  EXPECT_FALSE(vyk::IsFontSubstitute(u"Corporate Sans", 0));
  // A value name without a charset applies to any charset asked for here, 161 and 0 alike. A name
  // ending in ",161" is tied to that charset, but its empty value names no face and so makes no
  // substitute. Corporate Sans was looked up in vain just before, and that miss must not stick.
  platform::registry::WriteString(vyk::kFontSubstitutesKey, u"Corporate Sans", u"Arial");
  platform::registry::WriteString(vyk::kFontSubstitutesKey, u"Corporate Serif,161", u"");
  EXPECT_TRUE(vyk::IsFontSubstitute(u"Corporate Sans", 161));
  EXPECT_FALSE(vyk::IsFontSubstitute(u"Corporate Serif", 161));
  // The substitute's face draws the glyphs.
  EXPECT_EQ(Utf8(vyk::GlyphsToText(u"Corporate Sans", 400, false, 0, PinnedGlyphs(u"ok"))), "ok");
}

// --- right-to-left runs ---

TEST(MetafileText, VisualOrderRtl) {
  // Text without right-to-left letters stays as it is and gets no mark. Otherwise the run is
  // reversed and U+200E put in front. Numbers inside a run keep their digit order, and brackets
  // are mirrored. A separator belongs to the number only between digits: 1,2 stays whole, but in
  // 1- before a Hebrew letter the hyphen is reversed on its own and ends up before the 1. A number
  // that ends the line gets a mark of its own.
  struct {
    const char16_t* Display;
    const char16_t* Reading;
  } const cases[] = {
      {u"plain 12.5", u"plain 12.5"},
      {u"ab \u05D0\u05D1\u05D2 12.5", u"\u200Eab \u05D2\u05D1\u05D0 \u200E12.5"},
      {u"\u05D0 12.5 \u05D1", u"\u200E\u05D1 12.5 \u05D0"},
      {u"\u05D0(\u05D1", u"\u200E\u05D1)\u05D0"},
      {u"\u05D01,2\u05D1 x", u"\u200E\u05D11,2\u05D0 x"},
      {u"\u05D01-\u05D1", u"\u200E\u05D1-1\u05D0"},
      {u"\u05D0 10:30/4", u"\u200E\u05D0 \u200E10:30/4"},
      {u"\u0627\u0628 end", u"\u200E\u0628\u0627 end"},
  };
  for (const auto& c : cases) EXPECT_EQ(Utf8(vyk::VisualOrderRtl(c.Display)), Utf8(c.Reading)) << Utf8(c.Display);
  for (char16_t c : std::u16string_view(u"+,-./:")) EXPECT_TRUE(vyk::IsNumberSeparator(c));
  for (char16_t c : std::u16string_view(u" ;a1")) EXPECT_FALSE(vyk::IsNumberSeparator(c));
}

// --- charsets ---

TEST(MetafileText, CharsetsToCodePages) {
  // Each row is a charset and its code page. Charsets 3 and 200 are unknown and give 0, which the
  // decoder replaces with the ANSI code page, as the next test shows.
  const int32_t table[][2] = {{0, 1252},   {1, 1252},   {2, 2},      {77, 10007}, {128, 932},  {129, 949},
                              {130, 1361}, {134, 936},  {136, 950},  {161, 1253}, {162, 1254}, {163, 1258},
                              {177, 1255}, {178, 1256}, {186, 1257}, {204, 1251}, {222, 874},  {238, 1250},
                              {255, 866},  {3, 0},      {200, 0}};
  for (const auto& row : table) EXPECT_EQ(vyk::CharsetToCodePage(row[0]), row[1]) << row[0];
}

TEST(MetafileText, WmfTextDecodesInItsCharset) {
  const auto decode = [](std::string_view Bytes, int32_t Charset) {
    return Utf8(vyk::DecodeCharsetText(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(Bytes.data()), Bytes.size()), Charset));
  };
  EXPECT_EQ(decode("caf\xE9", 0), "caf\xC3\xA9");
  EXPECT_EQ(decode("\xCF\xF0\xE8", 204), "\xD0\x9F\xD1\x80\xD0\xB8");
  // Two bytes make one character in code page 932, so the length of the result cannot be taken
  // from the number of bytes.
  EXPECT_EQ(decode("\x82\xA0", 128), "\xE3\x81\x82");
  EXPECT_EQ(decode("\xE0", 177), "\xD7\x90");
  // Symbol: byte for byte.
  EXPECT_EQ(decode("a\xB7", 2), "a\xC2\xB7");
  // An unknown charset: the ANSI code page.
  EXPECT_EQ(decode("\x80", 3), "\xE2\x82\xAC");
}

// --- WMF text records ---

struct TWmfTextCase {
  const char* Name;
  std::function<void(TWmf&)> Records;
  std::string Body;
};

// WMF text writes the font size before the fill, the reverse of the EMF order, so expected strings
// cannot be copied between the tables. The vertical offset follows the same rule: top alignment at
// size 40 gives 0.8 * 40 = 32.
const TWmfTextCase kWmfTextCases[] = {
    {"TextOut",
     [](TWmf& w) { w.Font("Arial", -40).Add(U_WMRSETTEXTALIGN_set(U_TA_TOP)).Add(U_WMRTEXTOUT_set(point16_set(20, 30), (char*)"odd")); },
     R"x(<text x="20" y="30" dy="32" font-family="Arial" style="font-size: 40px;fill:#000000">odd</text>)x"},
    // Symbol's letters are Greek: written in Times New Roman as what they show, for every
    // text of the font (the second did not know it was Symbol's).
    {"SymbolBecomesTimesNewRoman",
     [](TWmf& w) {
       w.Font("Symbol", -20, 0, 2).Add(U_WMRSETTEXTALIGN_set(U_TA_BASELINE)).Add(U_WMRSETTEXTCOLOR_set(Rgb(1, 2, 3)));
       w.Add(U_WMRTEXTOUT_set(point16_set(0, 10), (char*)"ab"));
       w.Add(U_WMRTEXTOUT_set(point16_set(0, 30), (char*)"a1"));
     },
     "<text x=\"0\" y=\"10\" font-family=\"Times New Roman\" style=\"font-size: 20px;fill:#010203\">\xCE\xB1\xCE\xB2</text>"
     "<text x=\"0\" y=\"30\" font-family=\"Times New Roman\" style=\"font-size: 20px;fill:#010203\">\xCE\xB1" "1</text>"},
    // A Webdings "n" is a large dot, "!" a spider (above U+FFFF): placed one by one, a
    // character of two UTF-16 units stays one element.
    {"WebdingsShowsWhatItMeans",
     [](TWmf& w) {
       int16_t dx[2] = {10, 10};
       w.Font("Webdings", -20, 0, 2).Add(U_WMRSETTEXTALIGN_set(U_TA_BASELINE));
       w.Add(U_WMRTEXTOUT_set(point16_set(0, 10), (char*)"n n"));
       // With advances each character becomes an element of its own, the first at 0 and the second
       // at 0 + 10. The spider takes two UTF-16 units but comes from one byte, so it uses one
       // advance.
       w.Add(U_WMREXTTEXTOUT_set(point16_set(0, 40), 2, 0, "!n", dx, U_RECT16_set(point16_set(0, 0), point16_set(0, 0))));
     },
     "<text x=\"0\" y=\"10\" font-family=\"Segoe UI Symbol\" style=\"font-size: 20px;fill:#000000\">\xE2\xAC\xA4 \xE2\xAC\xA4</text>"
     "<text x=\"0\" y=\"40\" font-family=\"Segoe UI Symbol\" style=\"font-size: 20px;fill:#000000\">\xF0\x9F\x95\xB7</text>"
     "<text x=\"10\" y=\"40\" font-family=\"Segoe UI Symbol\" style=\"font-size: 20px;fill:#000000\">\xE2\xAC\xA4</text>"},
    // A face without a table keeps its letters.
    {"MarlettKeepsItsLetters",
     [](TWmf& w) {
       // The symbol charset alone does not change the letters; the face has to have a table too.
       w.Font("Marlett", -20, 0, 2).Add(U_WMRSETTEXTALIGN_set(U_TA_BASELINE));
       w.Add(U_WMRTEXTOUT_set(point16_set(0, 10), (char*)"r"));
     },
     R"x(<text x="0" y="10" font-family="Marlett" style="font-size: 20px;fill:#000000">r</text>)x"},
    {"CharsetOfTheFont",
     [](TWmf& w) {
       w.Font("Arial", 12, 0, 204).Add(U_WMRSETTEXTALIGN_set(U_TA_BASELINE));
       w.Add(U_WMRTEXTOUT_set(point16_set(0, 10), (char*)"\xCF\xF0"));
     },
     "<text x=\"0\" y=\"10\" font-family=\"Arial\" style=\"font-size: 12px;fill:#000000\">\xD0\x9F\xD1\x80</text>"},
    {"AdvancesPlaceEachCharacter",
     [](TWmf& w) {
       // Centring uses the sum of all advances, the last one included: 120, so the text starts at
       // 100 - 60 = 40. The characters stand at 40, 70 and 110, and the viewport of half the
       // window's size turns these into 20, 35 and 55. The font size is halved from 40 to 20 as
       // well.
       int16_t dx[3] = {30, 40, 50};
       w.ViewportExt(50, 50).Font("Courier New", -40).Add(U_WMRSETTEXTALIGN_set(U_TA_BASELINE | U_TA_CENTER));
       w.Add(U_WMREXTTEXTOUT_set(point16_set(100, 20), 3, 0, "abc", dx, U_RECT16_set(point16_set(0, 0), point16_set(0, 0))));
     },
     R"x(<text x="20" y="10" font-family="Courier New" style="font-size: 20px;fill:#000000">a</text>)x"
     R"x(<text x="35" y="10" font-family="Courier New" style="font-size: 20px;fill:#000000">b</text>)x"
     R"x(<text x="55" y="10" font-family="Courier New" style="font-size: 20px;fill:#000000">c</text>)x"},
    {"RotatedCharacters",
     [](TWmf& w) {
       // The escapement of 450 is in tenths of a degree. Right alignment goes back the full
       // advance of 10 along the slope, 7.07 on each axis, so "a" starts at 2.93, 27.07. Five
       // units further, 3.54 on each axis, "b" stands at 6.46, 23.54.
       int16_t dx[2] = {5, 5};
       w.Font("Arial", -10, 450).Add(U_WMRSETTEXTALIGN_set(U_TA_BASELINE | U_TA_RIGHT));
       w.Add(U_WMREXTTEXTOUT_set(point16_set(10, 20), 2, 0, "ab", dx, U_RECT16_set(point16_set(0, 0), point16_set(0, 0))));
       // Without advances the text stays whole at its own point, and text-anchor leaves the right
       // alignment to the viewer.
       w.Add(U_WMRTEXTOUT_set(point16_set(10, 20), (char*)"cd"));
     },
     // Along the rotated baseline, ending at the text point.
     R"x(<text x="2.93" y="27.07" transform="rotate(-45, 2.93, 27.07)" font-family="Arial" style="font-size: 10px;fill:#000000">a</text>)x"
     R"x(<text x="6.46" y="23.54" transform="rotate(-45, 6.46, 23.54)" font-family="Arial" style="font-size: 10px;fill:#000000">b</text>)x"
     R"x(<text x="10" y="20" transform="rotate(-45, 10, 20)" text-anchor="end" font-family="Arial" style="font-size: 10px;fill:#000000">cd</text>)x"},
    // A label turned a quarter up (a chart's column heads) reads upwards letter after
    // letter, not one letter per column across the picture.
    {"QuarterTurnedCharactersGoUp",
     [](TWmf& w) {
       // At 90 degrees an advance reduces y and leaves x alone: 60, then 60 - 6 = 54, then 54 - 4
       // = 50. The last advance has no character after it to move.
       int16_t dx[3] = {6, 4, 5};
       w.Font("Arial", -10, 900).Add(U_WMRSETTEXTALIGN_set(U_TA_BASELINE));
       w.Add(U_WMREXTTEXTOUT_set(point16_set(30, 60), 3, 0, "Fun", dx, U_RECT16_set(point16_set(0, 0), point16_set(0, 0))));
     },
     R"x(<text x="30" y="60" transform="rotate(-90, 30, 60)" font-family="Arial" style="font-size: 10px;fill:#000000">F</text>)x"
     R"x(<text x="30" y="54" transform="rotate(-90, 30, 54)" font-family="Arial" style="font-size: 10px;fill:#000000">u</text>)x"
     R"x(<text x="30" y="50" transform="rotate(-90, 30, 50)" font-family="Arial" style="font-size: 10px;fill:#000000">n</text>)x"},
    {"OpaqueAndClipped",
     [](TWmf& w) {
       // The background rectangle is expected before the clip group and outside it, so only the
       // text is clipped.
       w.Font("Arial", -10).Add(U_WMRSETTEXTALIGN_set(U_TA_BASELINE)).Add(U_WMRSETBKCOLOR_set(Rgb(0, 0, 255)));
       // Written by hand: libuemf stores this rectangle bottom first, the format left first.
       w.Raw(0x0A32, TRaw().I16(15).I16(5).I16(1).U16(U_ETO_OPAQUE | U_ETO_CLIPPED).I16(0).I16(5).I16(30).I16(20)
                         .Text("x").B);
     },
     R"x(<rect x="0" y="5" width="30" height="15" style="shape-rendering: crispEdges" fill="#0000ff"/>)x"
     R"x(<g clip-path="url(#emftcN)"><text x="5" y="15" font-family="Arial" style="font-size: 10px;fill:#000000">x</text></g>)x"},
    {"TextAtTheCurrentPosition",
     [](TWmf& w) {
       // With U_TA_UPDATECP the text starts at the current position, 40, 50, set by the move
       // record, and its own point of 1, 2 is ignored.
       w.Font("Arial", -10).Add(U_WMRSETTEXTALIGN_set(U_TA_BASELINE | U_TA_UPDATECP));
       w.Add(U_WMRMOVETO_set(point16_set(40, 50))).Add(U_WMRTEXTOUT_set(point16_set(1, 2), (char*)"cp"));
     },
     R"x(<text x="40" y="50" font-family="Arial" style="font-size: 10px;fill:#000000">cp</text>)x"},
};

class WmfText : public ::testing::TestWithParam<TWmfTextCase> {};

TEST_P(WmfText, BecomesTheseElements) {
  TWmf w;
  // The window comes before the case's records. The cases take its 100 by 100 units for granted: a
  // viewport of 50 by 50 halves the picture only because of it.
  w.Window(100, 100);
  GetParam().Records(w);
  const std::string svg = Svg(w.Bytes());
  std::string body = Body(svg);
  // Clip ids differ from one conversion to the next, so the id is replaced by N before the
  // comparison. The 10 is the length of the searched prefix, and the loop ends when the reference
  // it finds already reads N.
  for (size_t at; (at = body.find("url(#emftc")) != std::string::npos && body[at + 10] != 'N';)
    body.replace(at + 10, body.find(')', at) - at - 10, "N");
  EXPECT_EQ(body, GetParam().Body);
  EXPECT_EQ(XmlProblems(svg), "");
}

INSTANTIATE_TEST_SUITE_P(Cases, WmfText, ::testing::ValuesIn(kWmfTextCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

}  // namespace
}  // namespace tests::metafile
