/*
 * Checks colour conversion, mixing and packing against reference numbers, in colour spaces chosen
 * by their CSS names. Table rows go through Space and Value to become colour values, which are
 * converted or mixed and then compared either component by component or, after ColorToARGB, as
 * packed bytes. NearARGB absorbs one step of rounding per channel where references are
 * approximate, while cases with exact answers compare the hex text. The tests share no state, so
 * they can run in any order.
 */
#include "vyk/htmlcss/ColorSpace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/vyk/htmlcss/CSSDump.h"

namespace vyk::tests {
namespace {

// The name is widened char by char, which is enough for ASCII names. An unknown name records a
// failure and yields csSRGB, so the calling test carries on and may report follow-on mismatches
// for the same row.
TCSSColorSpace Space(const char* Name) {
  const std::string n(Name);
  TCSSColorSpace s = csSRGB;
  EXPECT_TRUE(ColorSpaceFromName(std::u16string(n.begin(), n.end()), s)) << Name;
  return s;
}

// Components are stored as given, in the scale of the named space: hsl takes degrees and 0 to 100,
// srgb takes 0 to 1. Nothing is clamped here, which lets tests pass out-of-range or NaN
// components.
TCSSColorValue Value(const char* Name, double A, double B, double C, double Alpha = 1) {
  TCSSColorValue v;
  v.Space = Space(Name);
  v.C = {A, B, C};
  v.Alpha = Alpha;
  return v;
}

// Within one unit of 255 per channel.
::testing::AssertionResult NearARGB(uint32_t Actual, uint32_t Expected) {
  // Shifts 0, 8, 16 and 24 visit blue, green, red and alpha, so alpha gets the same tolerance as
  // the colours. The bytes become signed ints so that a difference below zero does not wrap.
  for (int shift = 0; shift < 32; shift += 8) {
    const int a = static_cast<int>((Actual >> shift) & 0xFF), e = static_cast<int>((Expected >> shift) & 0xFF);
    if (std::abs(a - e) > 1)
      return ::testing::AssertionFailure() << CSSHexColor(Actual) << " is not near " << CSSHexColor(Expected);
  }
  return ::testing::AssertionSuccess();
}

// The reference values below come from scripts/generate/css_color_reference.py, which
// converts with the matrices CSS Color 4 publishes in its sample code (the engine
// derives its own from the primaries) and mixes as CSS Color 5's color-mix() does.

TEST(ColorSpace, EverySpaceToARGB) {
  struct Case {
    const char* Space;
    double C[3];
    uint32_t ARGB;
  };
  // The second hwb row has whiteness and blackness adding up to 120, over the limit of 100. They
  // are scaled to their sum, 60 / 120 = 0.5, which gives a grey whatever the hue.
  const Case cases[] = {
      {"srgb", {0.2, 0.4, 0.6}, 0xFF336699},          {"srgb-linear", {0.5, 0.2, 0.1}, 0xFFBC7C59},
      {"display-p3", {0.8, 0.4, 0.2}, 0xFFDB5E1F},    {"display-p3", {1, 0, 0}, 0xFFFF0000},
      {"a98-rgb", {0.5, 0.6, 0.3}, 0xFF749A45},       {"prophoto-rgb", {0.5, 0.4, 0.3}, 0xFFAB735A},
      {"rec2020", {0.4, 0.5, 0.6}, 0xFF5C8EA6},       {"xyz-d50", {0.3, 0.25, 0.2}, 0xFFB17988},
      {"xyz-d65", {0.3, 0.25, 0.35}, 0xFFAC799D},     {"xyz", {0.3, 0.25, 0.35}, 0xFFAC799D},
      {"hsl", {120, 50, 40}, 0xFF339933},             {"hsl", {200, 80, 70}, 0xFF75C7F0},
      {"hwb", {30, 20, 10}, 0xFFE68C33},              {"hwb", {0, 60, 60}, 0xFF7F8080},
      {"lab", {50, 20, -30}, 0xFF856CAA},             {"lab", {50, 0, 0}, 0xFF777777},
      {"lch", {60, 40, 120}, 0xFF7D9A51},             {"oklab", {0.6, 0.1, -0.05}, 0xFFA8669C},
      {"oklch", {0.7, 0.1, 200}, 0xFF40B1B7},
  };
  for (const Case& c : cases)
    EXPECT_TRUE(NearARGB(ColorToARGB(Value(c.Space, c.C[0], c.C[1], c.C[2])), c.ARGB)) << c.Space;
}

TEST(ColorSpace, SRGBIntoEverySpace) {
  struct Case {
    const char* Space;
    double C[3];
    // An absolute tolerance in the units of the space, so lab and lch, whose components run to
    // tens, allow more than the spaces that run from 0 to 1.
    double Tolerance;
  };
  const Case cases[] = {
      {"srgb", {0.800000, 0.300000, 0.100000}, 1e-6},      {"srgb-linear", {0.603827, 0.073239, 0.010023}, 1e-5},
      {"display-p3", {0.741663, 0.333351, 0.170870}, 1e-3}, {"a98-rgb", {0.697404, 0.304642, 0.136967}, 1e-3},
      {"prophoto-rgb", {0.553808, 0.313086, 0.135769}, 1e-3}, {"rec2020", {0.631326, 0.306477, 0.110923}, 1e-3},
      {"xyz-d50", {0.292951, 0.187459, 0.022675}, 1e-3},   {"xyz-d65", {0.277011, 0.181499, 0.029929}, 1e-3},
      {"hsl", {17.142857, 77.777778, 45.000000}, 1e-3},    {"hwb", {17.142857, 10.000000, 20.000000}, 1e-3},
      {"lab", {50.388598, 49.965104, 54.108568}, 0.05},    {"lch", {50.388598, 73.649499, 47.279901}, 0.05},
      {"oklab", {0.584503, 0.133285, 0.109340}, 5e-4},     {"oklch", {0.584503, 0.172396, 39.363730}, 0.02},
  };
  // The alpha is not 1 so that a conversion dropping it would show: 0.25 * 255 = 63.75 packs to
  // the 0x40 expected on the way back.
  const TCSSColorValue orange = Value("srgb", 0.8, 0.3, 0.1, 0.25);
  for (const Case& c : cases) {
    const TCSSColorValue v = ConvertColor(orange, Space(c.Space));
    EXPECT_EQ(v.Space, Space(c.Space));
    EXPECT_EQ(v.Alpha, 0.25) << c.Space;
    for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(v.C[i], c.C[i], c.Tolerance) << c.Space << " component " << i;
    // And back: the same bytes, but for rounding at the halves (0.3 is 76.5 / 255).
    EXPECT_TRUE(NearARGB(ColorToARGB(v), 0x40CC4D1A)) << c.Space;
  }
}

TEST(ColorSpace, MixInEverySpace) {
  struct Case {
    const char* Space;
    uint32_t ARGB;
  };
  const Case cases[] = {
      {"srgb", 0xFFB26C39},    {"srgb-linear", 0xFFDA716E}, {"display-p3", 0xFFB96D56}, {"a98-rgb", 0xFFBE6D4A},
      {"prophoto-rgb", 0xFFD16E5E}, {"rec2020", 0xFFC56E58}, {"xyz-d50", 0xFFDA716E},  {"xyz-d65", 0xFFDA716E},
      {"hsl", 0xFFEC0053},     {"hwb", 0xFFEC0053},         {"lab", 0xFFCF6A56},        {"lch", 0xFFFF245D},
      {"oklab", 0xFFB97A6E},   {"oklch", 0xFFE74C77},
  };
  // The weight 0.3 is the share of the second colour. In srgb, red is 0.7 * 1 + 0.3 * 0 = 0.7, or
  // 0xB2, and blue is 0.3 * 0.75 = 0.225, or 0x39.
  const TCSSColorValue a = Value("srgb", 1, 0.5, 0), b = Value("srgb", 0, 0.25, 0.75);
  for (const Case& c : cases)
    EXPECT_TRUE(NearARGB(ColorToARGB(MixColors(a, b, Space(c.Space), hmShorter, 0.3, 1)), c.ARGB)) << c.Space;
}

TEST(ColorSpace, MixesPremultiplyAndScaleAlpha) {
  const TCSSColorValue red = ColorFromARGB(0xFFFF0000), blue = ColorFromARGB(0xFF0000FF);
  EXPECT_EQ(CSSHexColor(ColorToARGB(MixColors(red, blue, csSRGB, hmShorter, 0.5, 1))), "FF800080");
  // The last argument multiplies only the resulting alpha: 0.4 * 255 = 102 = 0x66, with the colour
  // bytes as in the mix above.
  EXPECT_EQ(CSSHexColor(ColorToARGB(MixColors(red, blue, csSRGB, hmShorter, 0.5, 0.4))), "66800080");
  // A transparent colour takes no part in the colour, only in the alpha.
  const TCSSColorValue clear = ColorFromARGB(0x000000FF);
  // Premultiplied red is 0.5 * 1 and the mixed alpha is 0.5; dividing gives full red again, where
  // a plain average would darken it and let in blue.
  EXPECT_EQ(CSSHexColor(ColorToARGB(MixColors(red, clear, csSRGB, hmShorter, 0.5, 1))), "80FF0000");
  // With a mixed alpha of 0 there is nothing to divide by, and the result must still be zeros.
  EXPECT_EQ(CSSHexColor(ColorToARGB(MixColors(clear, clear, csSRGB, hmShorter, 0.5, 1))), "00000000");
}

TEST(ColorSpace, HueMethods) {
  const TCSSColorValue a = Value("hsl", 350, 100, 50), b = Value("hsl", 10, 100, 50);
  const struct {
    TCSSHueMethod Method;
    double Hue;
  } cases[] = {{hmShorter, 0}, {hmIncreasing, 0}, {hmLonger, 180}, {hmDecreasing, 180}};
  // Shorter and increasing go from 350 to 370, whose middle 360 must wrap to 0; longer and
  // decreasing go from 350 down to 10, through 180.
  for (const auto& c : cases) EXPECT_NEAR(MixColors(a, b, csHSL, c.Method, 0.5, 1).C[0], c.Hue, 1e-9) << c.Method;
  // Both directions of the fix-ups: 10 to 350 the other way round.
  EXPECT_NEAR(MixColors(b, a, csHSL, hmShorter, 0.25, 1).C[0], 5, 1e-9);
  // The long way from 10 to 350 covers 340 degrees, a quarter of which is 85, hence 95.
  EXPECT_NEAR(MixColors(b, a, csHSL, hmLonger, 0.25, 1).C[0], 95, 1e-9);
  // In lch the hue is the third component, not the first: 350 - 0.25 * 340 = 265.
  EXPECT_NEAR(MixColors(Value("lch", 50, 30, 350), Value("lch", 50, 30, 10), csLCH, hmDecreasing, 0.25, 1).C[2], 265,
              1e-9);
}

TEST(ColorSpace, MissingHues) {
  // A grey has no hue in hsl; mixed with red it takes red's.
  const TCSSColorValue grey = ConvertColor(Value("srgb", 0.5, 0.5, 0.5), csHSL);
  // A missing hue is held as NaN, so it needs isnan; an equality check would fail even against
  // NaN.
  EXPECT_TRUE(std::isnan(grey.C[0]));
  EXPECT_EQ(grey.C[1], 0);
  EXPECT_NEAR(grey.C[2], 50, 1e-9);
  const TCSSColorValue mixed = MixColors(grey, ColorFromARGB(0xFFFF0000), csHSL, hmShorter, 0.5, 1);
  EXPECT_NEAR(mixed.C[0], 0, 1e-9);
  EXPECT_EQ(CSSHexColor(ColorToARGB(grey)), "FF808080");  // packing a hue-less hsl keeps the grey
  // Two greys: both hues become 0.
  EXPECT_EQ(MixColors(grey, grey, csOklch, hmShorter, 0.5, 1).C[2], 0);
  // Small chroma: no hue.
  const TCSSColorValue flat = ConvertColor(Value("oklab", 0.5, 0.01, 0.01), csOklch);
  // The chroma is the length of (0.01, 0.01), about 0.0141. It is kept although the hue is
  // dropped.
  EXPECT_NEAR(flat.C[1], 0.0141421, 1e-6);
  EXPECT_TRUE(std::isnan(flat.C[2]));
  EXPECT_NEAR(ConvertColor(Value("oklab", 0.5, 0, -0.1), csOklch).C[2], -90, 1e-9);  // directly, atan2's range
  EXPECT_NEAR(ConvertColor(Value("lab", 50, 0, -30), csLCH).C[2], 270, 1e-6);        // through sRGB, 0..360
  EXPECT_TRUE(std::isnan(ConvertColor(Value("srgb", 1, 1, 1), csHWB).C[0]));
}

TEST(ColorSpace, PackingClipsChannels) {
  // Each channel is clipped on its own: 1.5 becomes 255, -0.2 and NaN become 0, and an alpha of 2
  // becomes opaque.
  EXPECT_EQ(CSSHexColor(ColorToARGB(Value("srgb", 1.5, -0.2, std::nan(""), 2))), "FFFF0000");
  EXPECT_EQ(CSSHexColor(ColorToARGB(Value("srgb", 0.5, 0.5, 0.5, 0.5))), "80808080");
  const TLinearRGB p3Red = ColorToLinearSRGB(Value("display-p3", 1, 0, 0));
  // Conversion leaves out-of-gamut values alone; only packing to bytes clips them.
  EXPECT_GT(p3Red[0], 1);
  EXPECT_LT(p3Red[1], 0);
  EXPECT_EQ(CSSHexColor(ColorToARGB(Value("display-p3", 1, 0, 0))), "FFFF0000");
  const TCSSColorValue back = ColorFromARGB(0x80FF8000);
  EXPECT_EQ(back.Space, csSRGB);
  EXPECT_NEAR(back.Alpha, 128 / 255.0, 1e-12);
  EXPECT_NEAR(back.C[1], 128 / 255.0, 1e-12);
  // Negative channels keep their sign through the transfer functions.
  for (const char* name : {"srgb", "a98-rgb", "prophoto-rgb", "rec2020"}) {
    // Linear input carries no alpha, so the result is opaque. Raising a negative number to a
    // fractional power gives NaN, so the sign has to be handled apart from the magnitude.
    const TCSSColorValue v = ColorFromLinearSRGB({-0.25, 0.5, 1.5}, Space(name));
    const TLinearRGB again = ColorToLinearSRGB(v);
    EXPECT_NEAR(again[0], -0.25, 1e-9) << name;
    EXPECT_NEAR(again[2], 1.5, 1e-9) << name;
    EXPECT_EQ(v.Alpha, 1);
  }
}

TEST(ColorSpace, NamesAndAngles) {
  TCSSColorSpace s;
  EXPECT_TRUE(ColorSpaceFromName(u"Display-P3", s));
  EXPECT_EQ(s, csDisplayP3);
  EXPECT_TRUE(ColorSpaceFromName(u"XYZ", s));
  // The plain xyz name is an alias and comes back as the D65 space.
  EXPECT_EQ(s, csXYZD65);
  EXPECT_FALSE(ColorSpaceFromName(u"rgb", s));
  EXPECT_FALSE(ColorSpaceFromName(u"", s));
  for (TCSSColorSpace p : {csHSL, csHWB, csLCH, csOklch}) EXPECT_TRUE(IsPolarSpace(p));
  for (TCSSColorSpace p : {csSRGB, csLab, csOklab, csXYZD50}) EXPECT_FALSE(IsPolarSpace(p));
  double d = 0;
  EXPECT_TRUE(AngleToDegrees(u"DEG", 30, d));
  EXPECT_EQ(d, 30);
  EXPECT_TRUE(AngleToDegrees(u"grad", 100, d));
  EXPECT_NEAR(d, 90, 1e-12);
  EXPECT_TRUE(AngleToDegrees(u"rad", 3.14159265358979, d));
  EXPECT_NEAR(d, 180, 1e-9);
  EXPECT_TRUE(AngleToDegrees(u"Turn", 0.5, d));
  // Half a turn is exact in floating point, so equality works here, while grad and rad need a
  // tolerance.
  EXPECT_EQ(d, 180);
  EXPECT_FALSE(AngleToDegrees(u"px", 1, d));
}

}  // namespace
}  // namespace vyk::tests
