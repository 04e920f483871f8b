// Media query lists: parsing and three-valued evaluation against rendering environments.
#include <gtest/gtest.h>

#include <string>

#include "platform/rtl/String.h"
#include "vyk/htcssmedia/HtMediaQuery.h"

namespace vyk {
namespace {

std::string U8(std::u16string_view s) { return platform::StringToUtf8(s); }

// The environments of the table, by a short name.
THtMediaEnv Env(std::string_view Name) {
  if (Name == "screen800") return {hmmScreen, 800, 600, 0, 0, 0};
  if (Name == "screen600") return {hmmScreen, 600, 0, 0, 0, 0};
  if (Name == "print") return {hmmPrint, 794, 0, 0, 0, 0};
  if (Name == "square") return {hmmScreen, 500, 500, 0, 0, 0};
  if (Name == "hidpi") return {hmmScreen, 800, 600, 1920, 1080, 2};
  if (Name == "wide") return {hmmScreen, 1600, 900, 0, 0, 0};
  if (Name == "zero") return {hmmScreen, 0, 0, 0, 0, 0};
  if (Name == "w132") return {hmmScreen, 132, 100, 0, 0, 0};
  if (Name == "w900") return {hmmScreen, 900, 100, 0, 0, 0};
  if (Name == "w96") return {hmmScreen, 96, 100, 0, 0, 0};
  ADD_FAILURE() << "no environment " << Name;
  return {};
}

struct TMediaCase {
  const char16_t* Prelude;
  const char* Env;
  bool Expected;
};

const TMediaCase kMediaCases[] = {
    // lists and media types
    {u"", "screen800", true},
    {u"  /* only a comment */ ", "print", true},
    {u"screen", "screen800", true},
    {u"screen", "print", false},
    {u"print", "print", true},
    {u"ALL", "print", true},
    {u"tv", "screen800", false},
    {u"not tv", "screen800", true},
    {u"only", "screen800", false},
    {u"and (color)", "screen800", false},
    {u"layer", "screen800", false},
    {u"only screen and (color)", "screen800", true},
    {u"not screen and (color)", "screen800", false},
    {u"not screen and (color)", "print", true},
    {u"screen,", "screen800", true},
    {u"print,", "screen800", false},
    {u"<!-- screen", "screen800", false},
    {u"screen, <!--", "screen800", true},
    {u"screen -->, print", "print", true},
    {u"url(x)", "screen800", false},
    {u"screen, url(a b)", "screen800", true},
    {u"(color) and (hover) or (pointer)", "screen800", false},
    {u"(color) and (hover) and (pointer)", "screen800", true},
    {u"not (color)", "screen800", false},
    {u"not (grid)", "screen800", true},
    {u"screen and not (color)", "screen800", false},
    // widths, with the 1/64 px tolerance
    {u"(min-width: 600px)", "screen600", true},
    {u"(width > 600px)", "screen600", false},
    {u"(width >= 600px)", "screen600", true},
    {u"(max-width: 599.99px)", "screen600", true},
    {u"(max-width: 599.98px)", "screen600", false},
    {u"(min-width: 600px) and (max-width: 900px)", "screen800", true},
    {u"(width: 1in)", "w96", true},
    {u"(width: 6pc)", "w96", true},
    {u"(width: 72pt)", "w96", true},
    {u"(width: 6em)", "w96", true},
    {u"(width: 0.5px)", "zero", false},
    {u"(width: 0)", "zero", true},
    {u"(width: -0)", "zero", true},
    {u"(width: 10)", "w96", false},
    {u"(width: 1e2px)", "w96", false},
    {u"(width: 9.6e1px)", "w96", true},
    {u"(width)", "zero", false},
    {u"(width)", "w96", true},
    {u"(height: 1123px)", "screen600", true},
    {u"(device-width: 1920px)", "hidpi", true},
    {u"(device-width: 800px)", "screen800", true},
    {u"(device-height: 1123px)", "print", true},
    // unknown features and values
    {u"(min-width)", "screen800", false},
    {u"not (min-width)", "screen800", false},
    {u"(width: 50%)", "screen800", false},
    {u"not (width: 50%)", "screen800", false},
    {u"(width: 50%) or (color)", "screen800", true},
    {u"(unknown-feature)", "screen800", false},
    {u"not (unknown-feature: 1)", "screen800", false},
    {u"()", "screen800", false},
    {u"(width:)", "screen800", false},
    {u"(min-width > 5px)", "screen800", false},
    // calc() and its relatives
    {u"(width: calc(100px + 2em))", "w132", true},
    {u"(width: calc(100px+2em))", "w132", false},
    {u"(width: calc(100px +2em))", "w132", false},
    {u"(width: calc( (50px + 16px) * 2 ))", "w132", true},
    {u"(width: calc(264px / 2))", "w132", true},
    {u"(width: calc(1px / 0))", "w132", false},
    {u"(width: calc(1px * 2px))", "w132", false},
    {u"(width: calc(1px + 2))", "w132", false},
    {u"(width: calc(0))", "zero", true},
    {u"(width: calc(1))", "zero", false},
    {u"(width: calc(100vw))", "screen800", true},
    {u"(width: calc(50vw + 50dvw))", "screen800", true},
    {u"(max-width: 50vh)", "screen800", false},
    {u"(width: min(200px, 2in, 10vw))", "w96", false},
    {u"(width: max(1in, 10px))", "w96", true},
    {u"(width: clamp(900px, 100px, 500px))", "w900", true},
    {u"(width: clamp(1px, 2px))", "w96", false},
    {u"(width: foo(1px))", "w96", false},
    // ratios and resolutions
    {u"(aspect-ratio: 16/9)", "wide", true},
    {u"(aspect-ratio: 16 / 9)", "wide", true},
    {u"(min-aspect-ratio: 1)", "wide", true},
    {u"(aspect-ratio: 16/0)", "wide", false},
    {u"(aspect-ratio < 16/0)", "wide", true},
    {u"(aspect-ratio <= 16/0)", "wide", true},
    {u"(aspect-ratio: -16/9)", "wide", false},
    {u"(device-aspect-ratio: 16/9)", "hidpi", true},
    {u"(resolution: 2dppx)", "hidpi", true},
    {u"(resolution: 2dppx)", "screen800", false},
    {u"(resolution: 192dpi)", "hidpi", true},
    {u"(min-resolution: 1x)", "screen800", true},
    {u"(resolution: 3.125dppx)", "print", true},
    {u"(resolution: 300dpi)", "print", true},
    {u"(resolution: 118dpcm)", "print", true},
    {u"(resolution: 2)", "hidpi", false},
    {u"(device-pixel-ratio: 2)", "hidpi", false},
    {u"(min-device-pixel-ratio: 2)", "hidpi", false},
    {u"(-webkit-min-device-pixel-ratio: 2)", "hidpi", true},
    {u"(-webkit-max-device-pixel-ratio: 1.5)", "hidpi", false},
    {u"(-webkit-device-pixel-ratio > 1)", "hidpi", true},
    {u"(-webkit-min-device-pixel-ratio > 1)", "hidpi", false},
    // integers and fixed features
    {u"(color)", "screen800", true},
    {u"(color: 8)", "screen800", true},
    {u"(color: 8.0)", "screen800", false},
    {u"(min-color: 1)", "screen800", true},
    {u"(color-index)", "screen800", false},
    {u"(monochrome: 0)", "screen800", true},
    {u"(grid: 2)", "screen800", false},
    {u"not (grid: 2)", "screen800", false},
    {u"(grid: 0)", "screen800", true},
    {u"(grid)", "screen800", false},
    {u"(horizontal-viewport-segments: 1)", "screen800", true},
    {u"(-webkit-transform-3d)", "screen800", true},
    {u"(min-grid: 0)", "screen800", false},
    // keyword features
    {u"(orientation: landscape)", "square", false},
    {u"(orientation: portrait)", "square", true},
    {u"(orientation: portrait)", "print", true},
    {u"(orientation: landscape)", "screen800", true},
    {u"(orientation)", "screen800", true},
    {u"(scan)", "screen800", false},
    {u"(scan: progressive)", "screen800", false},
    {u"(update)", "screen800", true},
    {u"(update)", "print", false},
    {u"(update: fast)", "screen800", true},
    {u"(prefers-color-scheme)", "print", true},
    {u"(prefers-color-scheme: dark)", "screen800", false},
    {u"(prefers-reduced-motion)", "screen800", false},
    {u"(prefers-reduced-motion: no-preference)", "screen800", true},
    {u"(hover: hover) and (pointer: fine)", "screen800", true},
    {u"(pointer: coarse)", "screen800", false},
    {u"(any-hover: none)", "screen800", false},
    {u"(overflow-block: paged)", "print", true},
    {u"(overflow-block: paged)", "screen800", false},
    {u"(overflow-inline)", "print", false},
    {u"(display-mode: browser)", "screen800", true},
    {u"(color-gamut: p3)", "screen800", false},
    {u"(forced-colors)", "screen800", false},
    {u"(forced-colors: none)", "screen800", true},
    {u"(device-posture: folded)", "screen800", false},
    {u"(scripting: enabled)", "screen800", true},
    {u"(orientation: sideways)", "screen800", false},
    {u"(orientation = landscape)", "screen800", false},
    // range syntax
    {u"(400px < width < 800px)", "screen600", true},
    {u"(400px < width < 800px)", "screen800", false},
    {u"(800px > width >= 600px)", "screen600", true},
    {u"(400px < width > 800px)", "screen600", false},
    {u"(400px = width < 800px)", "screen600", false},
    {u"(width < = 600px)", "screen600", false},
    {u"(width <= 600px)", "screen600", true},
    {u"(width </**/= 600px)", "screen600", true},
    {u"(600px >= width)", "screen600", true},
    {u"(600px = width)", "screen600", true},
    {u"(width = width)", "screen600", false},
    {u"(5px < 6px)", "screen600", false},
};

TEST(HtMediaQuery, EvaluatesTheTable) {
  for (const TMediaCase& c : kMediaCases) {
    SCOPED_TRACE(U8(c.Prelude) + " in " + c.Env);
    EXPECT_EQ(ParseMediaQuery(c.Prelude)->Matches(Env(c.Env)), c.Expected);
  }
}

TEST(HtMediaQuery, NestingDeeperThanTheLimitMatchesNothing) {
  auto nested = [](int Depth) {
    return String(static_cast<size_t>(Depth), u'(') + u"color" + String(static_cast<size_t>(Depth), u')');
  };
  EXPECT_TRUE(ParseMediaQuery(nested(100))->Matches(Env("screen800")));
  EXPECT_FALSE(ParseMediaQuery(nested(101))->Matches(Env("screen800")));
  // The whole list, even a query before the deep one.
  EXPECT_FALSE(ParseMediaQuery(u"screen, " + nested(101))->Matches(Env("screen800")));
  EXPECT_TRUE(ParseMediaQuery(u"screen, " + nested(100))->Matches(Env("screen800")));
}

TEST(HtMediaQuery, ListsKeepOneEntryPerQuery) {
  auto list = ParseMediaQuery(u"screen, (color) and (hover) or (pointer), print,");
  EXPECT_FALSE(list->FEmptyList);
  ASSERT_EQ(list->FQueries.size(), 4u);
  EXPECT_NE(list->FQueries[0], nullptr);
  EXPECT_EQ(list->FQueries[1], nullptr);
  EXPECT_NE(list->FQueries[2], nullptr);
  EXPECT_EQ(list->FQueries[3], nullptr);
  EXPECT_TRUE(ParseMediaQuery(u" ")->FEmptyList);
  EXPECT_TRUE(ParseMediaQuery(u"")->FQueries.empty());
}

TEST(HtMediaQuery, UsesSizeOnlyForSizeFeaturesAndViewUnits) {
  struct {
    const char16_t* Prelude;
    bool UsesSize;
  } cases[] = {
      {u"screen", false},           {u"(color)", false},         {u"(resolution: 2x)", false},
      {u"(width > 0)", true},       {u"(width)", true},          {u"(aspect-ratio: 1)", true},
      {u"(orientation: portrait)", true}, {u"(device-height)", true}, {u"(hover) or (min-width: 1px)", true},
      {u"(prefers-color-scheme: dark)", false},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseMediaQuery(c.Prelude)->UsesSize(), c.UsesSize) << U8(c.Prelude);
}

TEST(HtMediaQuery, EffectiveDevicePixelRatio) {
  EXPECT_EQ((THtMediaEnv{hmmPrint, 1, 1, 0, 0, 0}).EffectiveDppx(), 3.125);
  EXPECT_EQ((THtMediaEnv{hmmScreen, 1, 1, 0, 0, 0}).EffectiveDppx(), 1.0);
  EXPECT_EQ((THtMediaEnv{hmmPrint, 1, 1, 0, 0, 1.5}).EffectiveDppx(), 1.5);
}

TEST(HtMediaQuery, LongExpressionsAreUnknown) {
  String terms;
  for (int i = 0; i < 400; ++i) terms += i ? u" + 1px" : u"1px";
  EXPECT_TRUE(ParseMediaQuery(u"(width: calc(" + terms + u"))")->Matches({hmmScreen, 400, 1, 0, 0, 0}));
  for (int i = 0; i < 800; ++i) terms += u" + 1px";
  EXPECT_FALSE(ParseMediaQuery(u"(width: calc(" + terms + u"))")->Matches({hmmScreen, 1200, 1, 0, 0, 0}));
}

}  // namespace
}  // namespace vyk
