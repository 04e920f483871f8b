/*
 * Checks which colour space class the factory makes from a PDF object, and which ARGB value each
 * class gives for packed samples, component lists and palette indices. Most tests read a space
 * from its PDF text through TSpace and compare its answers with fixed values or with CMYKtoARGB.
 * Packed samples hold the first component in the lowest byte, while results hold alpha in the top
 * byte and red below it. Tint functions and palettes come from streams put into a test document,
 * which must be there before the space that refers to them is built.
 */
#include "vyk/htoffice/pdf/PDFColorSpace.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/vyk/htoffice/pdf/PDFTestSupport.h"
#include "vyk/htcanvas/CanvasErrors.h"
#include "vyk/htfonts/HtFontException.h"
#include "vyk/htfonts/PSProcessor.h"
#include "vyk/htoffice/pdf/PDFArray.h"
#include "vyk/htoffice/pdf/PDFCalRGBColorSpace.h"
#include "vyk/htoffice/pdf/PDFReaderUtils.h"
#include "vyk/htoffice/pdf/PDFTintColorSpace.h"

namespace tests::pdf {
namespace {

using namespace vyk;

// The family a space was made as.
std::string FamilyOf(TPDFColorSpace* Space) {
  // Null and an unknown class get names of their own, so neither can pass for a real family. The
  // first matching cast wins, so a derived class has to be tested before its base.
  if (!Space) return "nil";
  if (dynamic_cast<TPDFCalGrayColorSpace*>(Space)) return "CalGray";
  if (dynamic_cast<TPDFCalRGBColorSpace*>(Space)) return "CalRGB";
  if (dynamic_cast<TPDFSeparationColorSpace*>(Space)) return "Separation";
  if (dynamic_cast<TPDFDeviceNColorSpace*>(Space)) return "DeviceN";
  if (dynamic_cast<TPDFICCColorSpace*>(Space)) return "ICCBased";
  if (dynamic_cast<TPDFIndexedColorSpace*>(Space)) return "Indexed";
  if (dynamic_cast<TPDFPatternColorSpace*>(Space)) return "Pattern";
  if (dynamic_cast<TPDFDeviceGrayColorSpace*>(Space)) return "DeviceGray";
  if (dynamic_cast<TPDFDeviceCMYKColorSpace*>(Space)) return "DeviceCMYK";
  if (dynamic_cast<TPDFDeviceRGBColorSpace*>(Space)) return "DeviceRGB";
  return "other";
}

// A colour space read from its text, with the objects it names registered in Doc.
struct TSpace {
  // The factory gets no document and the default kind 0; references inside the text are resolved
  // through Doc, given to the parser.
  explicit TSpace(std::string_view Source, TTestPDFDocument* Doc = nullptr)
      : Parsed(Source, Doc), Space(CreateColorSpace(nullptr, Parsed.Object.get(), 0)) {}
  // Lets a test call the space directly. It does not check for null, so a test that expects no
  // space has to look at the Space field instead.
  TPDFColorSpace* operator->() const { return Space.get(); }
  // Must stay declared before Space: members are initialised in this order, and Space is created
  // from the parsed object. Destruction runs the other way, so the object also outlives the space.
  TParsed Parsed;
  std::unique_ptr<TPDFColorSpace> Space;
};

// A function stream as object Number: its dictionary entries and its data.
void AddFunction(TTestPDFDocument& Doc, int Number, std::string_view Entries, std::string_view Data) {
  // The length comes from Data.size(), so data may hold zero bytes. Such data must be passed as a
  // std::string with an explicit length, because a bare literal would end at its first zero. The
  // same helper also makes ICC streams and palettes, which are no functions.
  Doc.AddParsed(std::to_string(Number) + " 0 obj << " + std::string(Entries) + " /Length " +
                std::to_string(Data.size()) + " >> stream\n" + std::string(Data) + "\nendstream endobj");
}

// Each channel of two ARGB values within one unit.
bool Near(uint32_t A, uint32_t B) {
  // Compares byte by byte, alpha included, so a carry cannot blur channels: 0x00FF and 0x0100 are
  // one apart as numbers but 255 apart in the lowest byte. The casts to int keep the difference
  // signed.
  for (int shift = 0; shift < 32; shift += 8)
    if (std::abs(int(A >> shift & 0xFF) - int(B >> shift & 0xFF)) > 1) return false;
  return true;
}

// One row of the factory table: the text to parse, the kind asked for when there is no object, and
// the expected name from FamilyOf.
struct TFactoryCase {
  const char* Input;  // null: no object
  // The table shows 1 as RGB, 2 as grey, 3 as CMYK and 4 as Pattern, with 0 and 9 giving RGB. It
  // matters only without an object: /Lab with kind 2 still gives DeviceRGB.
  int32_t DefaultKind;
  const char* Family;
};

class ColorSpaceFactory : public ::testing::TestWithParam<TFactoryCase> {};

TEST_P(ColorSpaceFactory, MakesTheFamily) {
  const TFactoryCase& c = GetParam();
  // A null Input stands for no object at all, so it must not reach the parser, which needs text.
  if (!c.Input) {
    EXPECT_EQ(FamilyOf(CreateColorSpace(nullptr, nullptr, c.DefaultKind).get()), c.Family);
    return;
  }
  TParsed p(c.Input);
  EXPECT_EQ(FamilyOf(CreateColorSpace(nullptr, p.Object.get(), c.DefaultKind).get()), c.Family);
}

// The form of the object matters as well as the name. Device names count when they stand alone,
// while [/DeviceGray] in an array falls back to RGB; CalRGB needs the array, and ICCBased is taken
// either way. DeviceN must have an array of colourants. Unknown names, Lab, an empty array and a
// number all give DeviceRGB rather than null.
INSTANTIATE_TEST_SUITE_P(
    Table, ColorSpaceFactory,
    ::testing::Values(TFactoryCase{nullptr, 1, "DeviceRGB"}, TFactoryCase{nullptr, 2, "DeviceGray"},
                      TFactoryCase{nullptr, 3, "DeviceCMYK"}, TFactoryCase{nullptr, 4, "Pattern"},
                      TFactoryCase{nullptr, 0, "DeviceRGB"}, TFactoryCase{nullptr, 9, "DeviceRGB"},
                      TFactoryCase{"/DeviceGray", 3, "DeviceGray"}, TFactoryCase{"/DeviceRGB", 0, "DeviceRGB"},
                      TFactoryCase{"/DeviceCMYK", 0, "DeviceCMYK"}, TFactoryCase{"/Pattern", 0, "Pattern"},
                      TFactoryCase{"/ICCBased", 0, "ICCBased"}, TFactoryCase{"/CalRGB", 0, "DeviceRGB"},
                      TFactoryCase{"/G", 0, "DeviceRGB"}, TFactoryCase{"/Lab", 2, "DeviceRGB"},
                      TFactoryCase{"[/ICCBased]", 0, "ICCBased"}, TFactoryCase{"[/DeviceGray]", 0, "DeviceRGB"},
                      TFactoryCase{"[/CalRGB << /WhitePoint [0.9505 1 1.089] >>]", 0, "CalRGB"},
                      TFactoryCase{"[/CalGray << /WhitePoint [0.9505 1 1.089] >>]", 0, "CalGray"},
                      TFactoryCase{"[/Lab << /WhitePoint [0.9505 1 1.089] >>]", 0, "DeviceRGB"},
                      TFactoryCase{"[/Indexed /DeviceRGB 0 <FF0000>]", 0, "Indexed"},
                      TFactoryCase{"[/Pattern /DeviceRGB]", 0, "Pattern"},
                      TFactoryCase{"[/Separation /Spot /DeviceGray null]", 0, "Separation"},
                      TFactoryCase{"[/DeviceN [/Spot] /DeviceGray null]", 0, "DeviceN"},
                      TFactoryCase{"[/DeviceN /Spot /DeviceGray null]", 0, "DeviceRGB"},
                      TFactoryCase{"[]", 2, "DeviceRGB"}, TFactoryCase{"12", 2, "DeviceRGB"}));

TEST(PDFColorSpace, DeviceGrayTakesByteZeroAsAnOpaqueGrey) {
  TSpace gray("/DeviceGray");
  EXPECT_EQ(gray->ConvertColor(0x80), 0xFF808080u);
  // The upper three bytes are ignored: only the low 0x80 is read, so both samples give the same
  // grey.
  EXPECT_EQ(gray->ConvertColor(0xFF808080u), 0xFF808080u);
  EXPECT_EQ(gray->InComponentCount(), 1);
  EXPECT_EQ(gray->OutComponentCount(), 1);
  EXPECT_TRUE(gray->IsIdentity());
}

TEST(PDFColorSpace, DeviceRGBSwapsTheOuterBytesAndKeepsTheTop) {
  TSpace rgb("/DeviceRGB");
  EXPECT_EQ(rgb->ConvertColor(0xFF0000FFu), 0xFFFF0000u);
  // The low byte 0x11 becomes red, 0x22 stays green, 0x33 becomes blue and the top 0x40 is kept as
  // alpha.
  EXPECT_EQ(rgb->ConvertColor(0x40332211u), 0x40112233u);
  const double red[4] = {255, 0, 0, 0};
  EXPECT_EQ(rgb->ColorFromComponents(red), 0xFFFF0000u);
  // The fourth component stands for alpha: 128 comes back as 0x80, while the 0 in the case above
  // gave an opaque colour.
  const double half[4] = {0, 0, 255, 128};
  EXPECT_EQ(rgb->ColorFromComponents(half), 0x800000FFu);
}

TEST(PDFColorSpace, DeviceCMYKConvertsThroughTheInkTable) {
  TSpace cmyk("/DeviceCMYK");
  // 0x80402010 comes twice in a row, so a repeated value must give the same answer as the first
  // time. The expected values come from CMYKtoARGB itself, so this checks the routing to it, not
  // its numbers.
  for (const uint32_t v : {0u, 0xFFu, 0xFF000000u, 0x80402010u, 0x80402010u, 0xFFFFFFFFu})
    EXPECT_EQ(cmyk->ConvertColor(v), CMYKtoARGB(v)) << std::hex << v;
  EXPECT_EQ(cmyk->InComponentCount(), 4);
  EXPECT_FALSE(cmyk->IsIdentity());
}

TEST(PDFColorSpace, ColorFromArrayPacksTheFirstComponentLowest) {
  TParsed red("[1 0 0]"), gray("[0.5]"), black("[0 0 0 1]"), short2("[1 0]");
  // Borrowed from red, which has to live as long as this pointer is used.
  auto* redItems = PdfCast<TPDFArray>(red.Object.get());
  EXPECT_EQ(TSpace("/DeviceRGB")->ColorFromArray(redItems), 0xFFFF0000u);
  EXPECT_TRUE(Near(TSpace("[/CalRGB << /WhitePoint [0.9505 1 1.089] >>]")->ColorFromArray(redItems), 0xFFFF0000u));
  // Array items run from 0 to 1 and are scaled to bytes: 0.5 x 255 is 127.5, rounded to 128, or
  // 0x80.
  EXPECT_EQ(TSpace("/DeviceGray")->ColorFromArray(PdfCast<TPDFArray>(gray.Object.get())), 0xFF808080u);
  // The fourth item lands in the top byte, so black ink alone is the sample 0xFF000000.
  EXPECT_EQ(TSpace("/DeviceCMYK")->ColorFromArray(PdfCast<TPDFArray>(black.Object.get())), CMYKtoARGB(0xFF000000u));
  // Two items are too few for RGB. The answer 0 has zero alpha, so it differs from opaque black,
  // 0xFF000000.
  EXPECT_EQ(TSpace("/DeviceRGB")->ColorFromArray(PdfCast<TPDFArray>(short2.Object.get())), 0u);
  EXPECT_EQ(TSpace("/DeviceRGB")->ColorFromArray(nullptr), 0u);
}

TEST(PDFColorSpace, TheDefaultSpaceFollowsTheComponentCount) {
  EXPECT_EQ(FamilyOf(TSpace("/DeviceGray")->GetDefaultSpace()), "DeviceGray");
  EXPECT_EQ(FamilyOf(TSpace("/DeviceCMYK")->GetDefaultSpace()), "DeviceCMYK");
  // Pattern counts as one component and so gets grey; the two colourants of the next case match no
  // device space and get RGB.
  EXPECT_EQ(FamilyOf(TSpace("/Pattern")->GetDefaultSpace()), "DeviceGray");
  EXPECT_EQ(FamilyOf(TSpace("[/DeviceN [/a /b] /DeviceRGB null]")->GetDefaultSpace()), "DeviceRGB");
  TSpace rgb("/DeviceRGB");
  // Both calls must return the same pointer: the default space is kept, not made anew for each
  // call.
  EXPECT_EQ(rgb->GetDefaultSpace(), rgb->GetDefaultSpace());
}

TEST(PDFColorSpace, ICCBasedActsAsTheDeviceSpaceOfItsComponentCount) {
  TTestPDFDocument doc;
  // The streams carry no profile data, so the behaviour can only come from /N.
  AddFunction(doc, 3, "/N 3", "");
  AddFunction(doc, 4, "/N 4", "");
  AddFunction(doc, 1, "/N 1", "");
  AddFunction(doc, 5, "", "");
  TSpace three("[/ICCBased 3 0 R]", &doc), four("[/ICCBased 4 0 R]", &doc), one("[/ICCBased 1 0 R]", &doc),
      none("[/ICCBased 5 0 R]", &doc), bare("[/ICCBased]");
  EXPECT_EQ(three->ConvertColor(0xFF0000FFu), 0xFFFF0000u);
  EXPECT_TRUE(three->IsIdentity());
  EXPECT_EQ(four->InComponentCount(), 4);
  EXPECT_FALSE(four->IsIdentity());
  for (const uint32_t v : {0u, 0xFF000000u, 0x10FF8000u}) EXPECT_EQ(four->ConvertColor(v), CMYKtoARGB(v));
  EXPECT_EQ(one->InComponentCount(), 1);
  EXPECT_EQ(one->ConvertColor(0x80), 0xFF808080u);
  // Three components are assumed both when the stream has no /N and when the array has no stream.
  EXPECT_EQ(none->InComponentCount(), 3);
  EXPECT_EQ(bare->InComponentCount(), 3);
  AddFunction(doc, 6, "/N /Three", "");
  // An /N of the wrong type is not treated as missing: the cast error leaves the constructor, so
  // no space is made.
  EXPECT_THROW(TSpace("[/ICCBased 6 0 R]", &doc), EInvalidCast);
}

TEST(PDFColorSpace, CalRGBWithoutMatrixTreatsItsComponentsAsSRGB) {
  TSpace d65("[/CalRGB << /WhitePoint [0.9505 1 1.089] /Gamma [1 1 1] >>]");
  // Near is used because the path through XYZ works in floating point and may round a channel one
  // off.
  EXPECT_TRUE(Near(d65->ConvertColor(0xFF), 0xFFFF0000u)) << std::hex << d65->ConvertColor(0xFF);
  // Normalised to the white point, white comes out a little warm.
  EXPECT_TRUE(Near(d65->ConvertColor(0xFFFFFF), 0xFFFFF9F4u)) << std::hex << d65->ConvertColor(0xFFFFFF);
  // The sample's top byte is 0, yet the colour is opaque: alpha is not taken from the sample here.
  EXPECT_EQ(d65->ConvertColor(0), 0xFF000000u);
  // A D50 white takes the adapted matrix: red comes out a little darker, with blue.
  TSpace d50("[/CalRGB << /WhitePoint [0.9642 1 0.8249] >>]");
  EXPECT_TRUE(Near(d50->ConvertColor(0xFF), 0xFFFD0021u)) << std::hex << d50->ConvertColor(0xFF);
}

TEST(PDFColorSpace, CalRGBGammaRaisesEachComponent) {
  TSpace gamma("[/CalRGB << /WhitePoint [0.9505 1 1.089] /Gamma [2.2 2.2 2.2] >>]");
  TSpace linear("[/CalRGB << /WhitePoint [0.9505 1 1.089] >>]");
  // (128 / 255)^2.2 x 255 is 55.98: byte 128 under gamma 2.2 is byte 56 under gamma 1.
  EXPECT_TRUE(Near(gamma->ConvertColor(128), linear->ConvertColor(56)));
  // Guards the check above, which would mean little if both spaces gave nearly the same colour for
  // every byte.
  EXPECT_NE(gamma->ConvertColor(128), linear->ConvertColor(128));
  // The cast is unchecked, which holds because the factory makes this class for a CalRGB array
  // with a dictionary.
  auto* cal = static_cast<TPDFCalRGBColorSpace*>(gamma.Space.get());
  EXPECT_DOUBLE_EQ(cal->Gamma[1], 2.2);
  // A single number in place of the array sets only the first gamma; the others stay at 1.
  TSpace single("[/CalRGB << /WhitePoint [0.9505 1 1.089] /Gamma 2 >>]");
  auto* one = static_cast<TPDFCalRGBColorSpace*>(single.Space.get());
  EXPECT_EQ(one->Gamma[0], 2);
  EXPECT_EQ(one->Gamma[1], 1);
}

TEST(PDFColorSpace, CalRGBWithAMatrixMapsToXYZDirectly) {
  // The sRGB primaries as the matrix: the same as no matrix for linear components.
  TSpace m(
      "[/CalRGB << /WhitePoint [0.9505 1 1.089] /Matrix [0.4124 0.2126 0.0193 0.3576 0.7152 0.1192 0.1805 "
      "0.0722 0.9505] >>]");
  // The matrix lists X, Y and Z for red, then green, then blue. White sums them: X is 0.4124 +
  // 0.3576 + 0.1805 = 0.9505, Y is 1 and Z is 1.089, which is exactly the white point, so the
  // result is pure white.
  EXPECT_TRUE(Near(m->ConvertColor(0xFFFFFF), 0xFFFFFFFFu)) << std::hex << m->ConvertColor(0xFFFFFF);
  EXPECT_TRUE(Near(m->ConvertColor(0x00FF00), 0xFF00FF00u)) << std::hex << m->ConvertColor(0x00FF00);
  // A name among the nine items raises the cast error while the space is created, before any
  // conversion.
  EXPECT_THROW(TSpace("[/CalRGB << /Matrix [1 0 0 0 1 0 0 0 /One] >>]"), EInvalidCast);
  // Fewer than nine items leave the identity.
  TSpace short8("[/CalRGB << /WhitePoint [0.9505 1 1.089] /Matrix [2 0 0 0 2 0 0 0] >>]");
  // Had the eight items been applied, the factors of 2 would have changed the colour, so exact
  // equality shows that the short list is dropped whole.
  EXPECT_EQ(short8->ConvertColor(0x123456),
            TSpace("[/CalRGB << /WhitePoint [0.9505 1 1.089] >>]")->ConvertColor(0x123456));
}

TEST(PDFColorSpace, ACalibrationWithoutAUsableWhitePointTakesD65) {
  // The reference has the same white point written out, so the comparisons below can be exact.
  // They cover a missing entry, an X of 0 and a missing dictionary.
  const uint32_t d65 = TSpace("[/CalRGB << /WhitePoint [0.9505 1 1.089] >>]")->ConvertColor(0x4080C0);
  EXPECT_EQ(TSpace("[/CalRGB << >>]")->ConvertColor(0x4080C0), d65);
  EXPECT_EQ(TSpace("[/CalRGB << /WhitePoint [0 1 1] >>]")->ConvertColor(0x4080C0), d65);
  EXPECT_EQ(TSpace("[/CalRGB]")->ConvertColor(0x4080C0), d65);
  EXPECT_EQ(TSpace("[/CalGray << /Gamma 1 >>]")->ConvertColor(255), 0xFFFFFFFFu);
}

TEST(PDFColorSpace, CalGrayWhiteIsWhite) {
  TSpace gray("[/CalGray << /WhitePoint [0.9505 1 1.089] /BlackPoint [0 0 0] /Gamma 1 >>]");
  EXPECT_EQ(gray->InComponentCount(), 1);
  EXPECT_EQ(gray->ConvertColor(255), 0xFFFFFFFFu);
  EXPECT_EQ(gray->ConvertColor(0), 0xFF000000u);
  // Y 0.502: L = 116 x 0.502^(1/3) - 16 = 76.19, grey 194.
  EXPECT_EQ(gray->ConvertColor(0xFF000000u | 128), 0xFFC2C2C2u);
  // A white above Y 1 is held to white.
  EXPECT_EQ(TSpace("[/CalGray << /WhitePoint [0.9505 2 1.089] >>]")->ConvertColor(255), 0xFFFFFFFFu);
}

TEST(PDFColorSpace, IndexedOverRGBUsesTheBytesAndPadsWithEntryZero) {
  TSpace indexed("[/Indexed /DeviceRGB 0 <FF0000>]");
  EXPECT_EQ(indexed->ConvertColor(0), 0xFFFF0000u);
  // The palette has one entry, as the highest index is 0. Indices past it, up to 255, must still
  // give a defined colour.
  EXPECT_EQ(indexed->ConvertColor(7), 0xFFFF0000u);
  EXPECT_EQ(indexed->ConvertColor(255), 0xFFFF0000u);
  EXPECT_EQ(indexed->InComponentCount(), 1);
  EXPECT_EQ(indexed->OutComponentCount(), 3);
  EXPECT_FALSE(indexed->IsIdentity());
  auto* space = static_cast<TPDFIndexedColorSpace*>(indexed.Space.get());
  EXPECT_EQ(space->BaseName, "DeviceRGB");
  EXPECT_EQ(space->HiVal, 0);
  // A lookup that is no string or stream gives an all-zero palette.
  EXPECT_EQ(TSpace("[/Indexed /DeviceRGB 1 12]")->ConvertColor(1), 0u);
}

TEST(PDFColorSpace, IndexedOverCMYKConvertsEachEntryOnceAtCreation) {
  TSpace indexed("[/Indexed /DeviceCMYK 1 <00000000 FF000080>]");
  // The second entry is the bytes FF 00 00 80, which is full cyan and half black, packed as
  // 0x800000FF.
  auto* space = static_cast<TPDFIndexedColorSpace*>(indexed.Space.get());
  EXPECT_EQ(space->Palette[0], CMYKtoARGB(0));
  EXPECT_EQ(space->Palette[1], CMYKtoARGB(0x800000FFu));
  // Index 2 lies past the highest index 1 and is filled from entry 0.
  EXPECT_EQ(space->Palette[2], space->Palette[0]);
  EXPECT_EQ(indexed->ConvertColor(1), CMYKtoARGB(0x800000FFu));
  // Three, not four: the palette already holds converted colours, so the four inks of the base no
  // longer show.
  EXPECT_EQ(indexed->OutComponentCount(), 3);
}

TEST(PDFColorSpace, IndexedOverGrayAndFromAStream) {
  TTestPDFDocument doc;
  AddFunction(doc, 8, "", "\x10\x80");
  TSpace indexed("[/Indexed /DeviceGray 1 8 0 R]", &doc);
  EXPECT_EQ(indexed->ConvertColor(1), 0xFF808080u);
  // A grey base keeps one output component, unlike the RGB and CMYK palettes with three.
  EXPECT_EQ(indexed->OutComponentCount(), 1);
  const uint8_t pixels[] = {0, 1, 9, 1, 0, 9};  // two rows of two, stride 3
  uint32_t out[4] = {};
  // The third byte of each row is padding. If the stride were ignored, the second row would start
  // at the 9, which gives entry 0, and out[2] would be 0x10 grey instead of 0x80.
  EXPECT_TRUE(indexed->Convert8to32(pixels, out, 2, 2, 3));
  EXPECT_EQ(out[0], 0xFF101010u);
  EXPECT_EQ(out[1], 0xFF808080u);
  EXPECT_EQ(out[2], 0xFF808080u);
  EXPECT_EQ(out[3], 0xFF101010u);
}

TEST(PDFColorSpace, IndexedInsideItselfStopsAtTheDepthLimit) {
  TTestPDFDocument doc;
  // The base of the space is the space itself, so creation would recurse without end if nothing
  // limited the depth. The test passes when creation returns and the outermost space is still
  // Indexed.
  doc.AddParsed("5 0 obj [/Indexed 5 0 R 0 <40>] endobj");
  TSpace indexed("5 0 R", &doc);
  EXPECT_EQ(FamilyOf(indexed.Space.get()), "Indexed");
}

TEST(PDFColorSpace, PatternIsOneComponentOfNoColour) {
  TSpace pattern("[/Pattern /DeviceRGB]");
  // The answer is 0 even for a sample with all bits set: a pattern has no colour of its own, and
  // zero alpha says so.
  EXPECT_EQ(pattern->ConvertColor(0xFFFFFFFFu), 0u);
  EXPECT_EQ(pattern->InComponentCount(), 1);
  EXPECT_TRUE(pattern->IsIdentity());
}

TEST(PDFColorSpace, DeviceNOverProcessColourantsWithoutATransformActsAsCMYK) {
  // The array stops after the alternate space, without even a null in the transform's place.
  TSpace process("[/DeviceN [/Cyan /Magenta /Yellow /Black] /DeviceCMYK]");
  EXPECT_EQ(process->InComponentCount(), 4);
  for (const uint32_t v : {0u, 0xFFu, 0x80402010u, 0xFF000000u}) EXPECT_EQ(process->ConvertColor(v), CMYKtoARGB(v));
  // In hexadecimal these are 10, 20, 40 and 80, the same sample as 0x80402010 when packed.
  const double c[4] = {16, 32, 64, 128};
  EXPECT_EQ(process->ColorFromComponents(c), CMYKtoARGB(0x80402010u));
  TSpace black("[/DeviceN [/Black] /DeviceCMYK]");
  EXPECT_EQ(black->InComponentCount(), 1);
  // The single component sits in byte 0 but is black ink, so it moves to the top byte: colourants
  // are matched by name, not by position.
  EXPECT_EQ(black->ConvertColor(0x80), CMYKtoARGB(0x80000000u));
  auto* n = static_cast<TPDFDeviceNColorSpace*>(black.Space.get());
  // The names are kept in lower case.
  EXPECT_EQ(n->Colorants, std::vector<std::string>{"black"});
  // Other colourants count as cyan; a fifth colourant reads byte 0 again.
  TSpace six("[/DeviceN [/Spot /Black /Cyan /Magenta /Yellow /Extra] /DeviceCMYK]");
  EXPECT_EQ(six->InComponentCount(), 6);
  // Spot takes byte 0 as cyan, 0x40, and Yellow, the fifth, reads byte 0 again, also 0x40. Cyan
  // itself reads a zero byte and does not wipe out what Spot gave.
  EXPECT_EQ(six->ConvertColor(0x00000040u), CMYKtoARGB(0x00400040u));
  const double many[4] = {0, 255, 0, 0};
  // Black, the second colourant, takes the 255. Extra, the sixth, wraps round to that same
  // component and counts as cyan, so both the black and the cyan byte are FF.
  EXPECT_EQ(six->ColorFromComponents(many), CMYKtoARGB(0xFF0000FFu));
}

TEST(PDFColorSpace, SeparationRunsItsTransformOncePerValue) {
  TTestPDFDocument doc;
  // For an input of 1 the program leaves 1, 0.5 and 0, which become FF, 80 and 00.
  AddFunction(doc, 7, "/FunctionType 4 /Domain [0 1] /Range [0 1 0 1 0 1]", "{ dup 0.5 mul 0 }");
  TSpace spot("[/Separation /Spot /DeviceRGB 7 0 R]", &doc);
  auto* separation = static_cast<TPDFSeparationColorSpace*>(spot.Space.get());
  EXPECT_EQ(separation->Colorant, "Spot");
  EXPECT_EQ(spot->InComponentCount(), 1);
  // r g b: red is the first result.
  EXPECT_EQ(spot->ConvertColor(255), 0xFFFF8000u);
  EXPECT_EQ(spot->ConvertColor(255), 0xFFFF8000u);
  // Two calls with the same value, one run of the program: the second answer comes from a stored
  // result. A new value below raises the count.
  EXPECT_EQ(separation->EvaluationCount, 1);
  EXPECT_EQ(spot->ConvertColor(0), 0xFF000000u);
  EXPECT_EQ(separation->EvaluationCount, 2);
}

TEST(PDFColorSpace, SeparationWithoutATransformReturnsItsInput) {
  // The packed input comes back unchanged, not as a colour of the alternate space, so even its
  // alpha is whatever the input had.
  EXPECT_EQ(TSpace("[/Separation /Spot /DeviceRGB null]")->ConvertColor(0x1234u), 0x1234u);
  EXPECT_EQ(TSpace("[/Separation /Spot /DeviceRGB]")->ConvertColor(0x1234u), 0x1234u);
  EXPECT_EQ(TSpace("[/Separation]")->ConvertColor(0x42u), 0x42u);
}

TEST(PDFTintColorSpace, CalculatorResultsBecomeGreyRGBOrCMYK) {
  TTestPDFDocument doc;
  // The number of results picks the colour type: one is a grey, three are RGB and four are inks.
  // This program inverts its input, so 0 gives white.
  AddFunction(doc, 1, "/FunctionType 4 /Domain [0 1] /Range [0 1]", "{ 1 exch sub }");
  // The roll moves the input from the bottom of four values to the top, giving 0 0 0 x, so the
  // tint ends up as black ink.
  AddFunction(doc, 4, "/FunctionType 4 /Domain [0 1] /Range [0 1 0 1 0 1 0 1]", "{ 0 0 0 4 -1 roll }");
  AddFunction(doc, 2, "/FunctionType 4 /Domain [0 1 0 1] /Range [0 1 0 1 0 1]", "{ exch 0 }");
  TSpace grey("[/Separation /S /DeviceGray 1 0 R]", &doc), cmyk("[/Separation /S /DeviceCMYK 4 0 R]", &doc),
      two("[/DeviceN [/A /B] /DeviceRGB 2 0 R]", &doc);
  EXPECT_EQ(grey->ConvertColor(0), 0xFFFFFFFFu);
  EXPECT_EQ(grey->ConvertColor(255), 0xFF000000u);
  EXPECT_EQ(cmyk->ConvertColor(255), CMYKtoARGB(0xFF000000u));
  // Two inputs swapped: the second input is red.
  EXPECT_EQ(two->ConvertColor(0x0000FF00u), 0xFFFF0000u);
  const double c[4] = {255, 0, 0, 0};
  // Here the first input is full and the swap puts it second, so it shows as green.
  EXPECT_EQ(two->ColorFromComponents(c), 0xFF00FF00u);
}

TEST(PDFTintColorSpace, CalculatorErrorsAndBudgetsRaiseTheInterpretersException) {
  TTestPDFDocument doc;
  AddFunction(doc, 1, "/FunctionType 4 /Domain [0 1] /Range [0 1]", "{ frobnicate }");
  AddFunction(doc, 2, "/FunctionType 4 /Domain [0 1] /Range [0 1 0 1]", "{ pop 0 0 }");
  // The body pops the loop counter, so the stack never grows and only a limit on the steps can
  // stop the loop.
  AddFunction(doc, 3, "/FunctionType 4 /Domain [0 1] /Range [0 1]", "{ 0 1 100000000 { pop } for }");
  // The spaces are built outside the throw checks: a broken program must not fail at creation,
  // only when a colour is converted.
  TSpace unknown("[/Separation /S /DeviceGray 1 0 R]", &doc), two("[/Separation /S /DeviceRGB 2 0 R]", &doc),
      endless("[/Separation /S /DeviceGray 3 0 R]", &doc);
  EXPECT_THROW(unknown->ConvertColor(1), EPSException);
  // Two results are too few for CMYK.
  EXPECT_THROW(two->ConvertColor(1), EHtFontException);
  EXPECT_THROW(endless->ConvertColor(1), EPSException);
}

TEST(PDFTintColorSpace, TheSameTintTwiceEvaluatesOnce) {
  TTestPDFDocument doc;
  // An empty program leaves its input as the result: 51 / 255 is 0.2, which comes back as the grey
  // 0x33.
  AddFunction(doc, 1, "/FunctionType 4 /Domain [0 1] /Range [0 1]", "{ }");
  TPDFTintColorSpace tint;
  tint.LoadFunction(doc.Content(1));
  EXPECT_EQ(tint.InputCount, 1);
  ASSERT_EQ(tint.Ranges.size(), 1u);
  const double inputs[4] = {51, 0, 0, 0};
  EXPECT_EQ(tint.Evaluate(inputs), 0xFF333333u);
  EXPECT_EQ(tint.Evaluate(inputs), 0xFF333333u);
  EXPECT_EQ(tint.EvaluationCount, 1);
  // Only the second value differs, and the function takes one input, so the colour cannot change.
  // It is evaluated again all the same, because the stored result is matched against more than the
  // inputs the function uses.
  const double other[4] = {51, 1, 0, 0};
  tint.Evaluate(other);
  EXPECT_EQ(tint.EvaluationCount, 2);
}

TEST(PDFTintColorSpace, SampledFunctionsInterpolateBetweenSamples) {
  TTestPDFDocument doc;
  AddFunction(doc, 1, "/FunctionType 0 /Domain [0 1] /Range [0 1 0 1 0 1] /Size [2] /BitsPerSample 8",
              std::string("\0\0\0\xFF\x80\x40", 6));
  TSpace spot("[/Separation /S /DeviceRGB 1 0 R]", &doc);
  // The data holds two samples of three bytes, 00 00 00 and FF 80 40; the inputs 0 and 255 hit
  // them exactly.
  EXPECT_EQ(spot->ConvertColor(0), 0xFF000000u);
  EXPECT_EQ(spot->ConvertColor(255), 0xFFFF8040u);
  // 0.2 of the way: 51, 25.6 and 12.8.
  EXPECT_EQ(spot->ConvertColor(51), 0xFF331A0Du);
  // Two inputs over a 2 x 2 grid of one output each: a grey.
  AddFunction(doc, 2, "/FunctionType 0 /Domain [0 1 0 1] /Range [0 1] /Size [2 2] /BitsPerSample 8",
              std::string("\0\x40\x80\xFF", 4));
  TSpace two("[/DeviceN [/A /B] /DeviceGray 2 0 R]", &doc);
  // The first input varies fastest in the data. A is 0 and B is 1, so the sample index is 0 + 1 x
  // 2 = 2, the byte 0x80; the other order would give 0x40.
  EXPECT_EQ(two->ConvertColor(0xFF00), 0xFF808080u);
  EXPECT_EQ(two->ConvertColor(0xFFFF), 0xFFFFFFFFu);
  // Four outputs are inks.
  AddFunction(doc, 3, "/FunctionType 0 /Domain [0 1] /Range [0 1 0 1 0 1 0 1] /Size [2]",
              std::string("\0\0\0\0\0\0\0\xFF", 8));
  // The function has no /BitsPerSample and is read with 8 bits. Its second sample is 0 0 0 FF,
  // which is black ink alone.
  EXPECT_EQ(TSpace("[/Separation /S /DeviceCMYK 3 0 R]", &doc)->ConvertColor(255), CMYKtoARGB(0xFF000000u));
}

TEST(PDFTintColorSpace, ASampledFunctionLargerThanItsDataIsRefused) {
  TTestPDFDocument doc;
  // Three samples of three outputs need 9 bytes and only 3 are there.
  AddFunction(doc, 1, "/FunctionType 0 /Domain [0 1] /Range [0 1 0 1 0 1] /Size [3]", std::string("\xFF\xFF\xFF", 3));
  // The product of the sizes is 2 to the 64th, which wraps to 0 in 64-bit arithmetic and would
  // then seem to fit into one byte.
  AddFunction(doc, 2, "/FunctionType 0 /Domain [0 1 0 1 0 1 0 1] /Range [0 1] /Size [65536 65536 65536 65536]",
              std::string("\xFF", 1));
  AddFunction(doc, 3, "/FunctionType 0 /Domain [0 1] /Range [0 1] /Size [-2]", std::string("\xFF\xFF", 2));
  // At 16 bits the table needs 2 x 3 x 2 = 12 bytes. The 6 given would be enough only at 8 bits,
  // so the sample width has to enter the check.
  AddFunction(doc, 4, "/FunctionType 0 /Domain [0 1] /Range [0 1 0 1 0 1] /Size [2] /BitsPerSample 16",
              std::string(6, '\xFF'));
  for (int n = 1; n <= 4; ++n) {
    SCOPED_TRACE(n);
    TSpace spot("[/Separation /S /DeviceRGB " + std::to_string(n) + " 0 R]", &doc);
    // Refusal is quiet: the conversion answers 0 and throws nothing, unlike a calculator program
    // that fails.
    EXPECT_EQ(spot->ConvertColor(255), 0u);
  }
}

TEST(PDFTintColorSpace, ExponentialFunctionsRunLinearlyToC1) {
  // An input of 255 is the end of the domain, so the result is C1 itself: 1, 0 and 0.5 become FF,
  // 00 and 80. Four values, as in the next case, are taken as inks.
  EXPECT_EQ(
      TSpace("[/Separation /S /DeviceRGB << /FunctionType 2 /Domain [0 1] /C1 [1 0 0.5] /N 1 >>]")->ConvertColor(255),
      0xFFFF0080u);
  EXPECT_EQ(
      TSpace("[/Separation /S /DeviceCMYK << /FunctionType 2 /Domain [0 1] /C1 [0 0 0 1] /N 1 >>]")->ConvertColor(255),
      CMYKtoARGB(0xFF000000u));
  // A C1 with a single value gives 0, not the grey that calculator and sampled functions make of
  // one result.
  EXPECT_EQ(TSpace("[/Separation /S /DeviceGray << /FunctionType 2 /Domain [0 1] /C1 [1] /N 1 >>]")->ConvertColor(255),
            0u);
  // Anything else answers 0.
  EXPECT_EQ(TSpace("[/Separation /S /DeviceGray << /FunctionType 3 >>]")->ConvertColor(255), 0u);
}

}  // namespace
}  // namespace tests::pdf
