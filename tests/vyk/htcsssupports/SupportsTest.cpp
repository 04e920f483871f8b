// @supports conditions: the grammar, declaration tests against the property tables,
// selector(), font-tech() and font-format(), and the pinned table sizes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/rtl/String.h"
#include "vyk/htcsssupports/Supports.h"
#include "vyk/htcsssupports/SupportsTables.h"

namespace vyk {
namespace {

using platform::String;

std::string U8(std::u16string_view s) { return platform::StringToUtf8(s); }

struct TSupportsCase {
  const char16_t* Condition;
  bool Expected;
};

const TSupportsCase kCases[] = {
    // gated properties, vendor keywords, keywords of any kind
    {u"(display: grid)", true},
    {u"(display: foo)", false},
    {u"(display: -webkit-box)", true},
    {u"(DISPLAY: GRID)", true},
    {u"(width: foo)", true},
    {u"(width: -webkit-fill-available)", true},
    {u"(width: -webkit-box)", false},
    {u"(font-size: -webkit-xxx-large)", true},
    {u"(margin: 1px -webkit-foo)", false},
    {u"(-webkit-box-shadow: 1px -webkit-foo)", true},
    {u"(transition-property: -webkit-transform)", true},
    {u"(grid-template-columns: masonry)", false},
    {u"(grid-template-rows: 1fr masonry)", false},
    {u"(grid-template-columns: 1fr 2fr)", true},
    // colours
    {u"(color: foo)", false},
    {u"(color: red)", true},
    {u"(color: rebeccapurple)", true},
    {u"(color: currentcolor)", true},
    {u"(color: #abc)", true},
    {u"(color: #abcd)", true},
    {u"(color: #abcde)", false},
    {u"(color: rgb(1 2 3))", true},
    {u"(color: auto)", false},
    {u"(caret-color: auto)", true},
    {u"(width: #abc)", false},
    {u"(quotes: #abc)", true},
    // !important and empty values
    {u"(color: red !important)", true},
    {u"(color: red!IMPORTANT)", true},
    {u"(color: !important)", false},
    {u"(color: )", false},
    {u"(color: red important)", false},
    // custom and unknown properties
    {u"(--anything: x)", true},
    {u"(--x:)", true},
    {u"(--: x)", false},
    {u"(foo-bar: 1)", false},
    // numbers and units
    {u"(transition-duration: 1s)", true},
    {u"(width: 1s)", false},
    {u"(z-index: 1s)", true},
    {u"(width: 10)", false},
    {u"(width: 0)", true},
    {u"(width: -0.0e5)", true},
    {u"(opacity: 0.5)", true},
    {u"(opacity: 50%)", true},
    {u"(width: 10foo)", false},
    {u"(width: 10cqw)", true},
    {u"(width: 10PX)", true},
    {u"(width: 50%)", true},
    {u"(border-width: 50%)", false},
    {u"(rotate: 45deg)", true},
    {u"(width: 45deg)", false},
    {u"(width: 2dppx)", false},
    {u"(z-index: 2dppx)", true},
    {u"(width: 1..2px)", true},
    // functions
    {u"(background-image: url(a.png))", true},
    {u"(width: url(a.png))", false},
    {u"(width: var(--x))", true},
    {u"(width: calc(10px + foo))", true},
    {u"(width: fakefunc(1))", false},
    {u"(width: calc(1px", false},
    {u"(content: \"a\" attr(x))", true},
    {u"(width: \"a\")", false},
    // the grammar
    {u"not (display: foo)", true},
    {u"not (display: grid)", false},
    {u"(display: grid) and (display: foo)", false},
    {u"(display: grid) or (display: foo)", true},
    {u"(display: grid) and (color: red) and (width: 0)", true},
    {u"(a) and (b) or (c)", false},
    {u"not(display: grid)", false},
    {u"(display: grid)and (color: red)", true},
    {u"(display: grid) and(color: red)", false},
    {u"(display: grid) and/**/(color: red)", true},
    {u"not/**/(display: foo)", true},
    {u"((display: grid))", true},
    {u"((display: grid) or (x))", true},
    {u"(foo bar)", false},
    {u"(foo bar) or (display: grid)", true},
    {u"not (foo bar)", true},
    {u"display: grid", false},
    {u"", false},
    {u"   ", false},
    {u"(display: grid) garbage", false},
    {u"(display: grid", false},
    {u"(display: grid) or", false},
    {u"unknown(x) or (display: grid)", true},
    // selector(), font-tech(), font-format()
    {u"selector(a > b:hover::before)", true},
    {u"selector(p:first-line)", true},
    {u"selector(p:selection)", false},
    {u"selector(p::foo)", false},
    {u"selector()", false},
    {u"selector(:nth-child(2n+1))", true},
    {u"selector([data-x=':foo'])", true},
    {u"selector(a:)", false},
    {u"font-tech(color-COLRv1)", true},
    {u"font-tech(incremental)", false},
    {u"font-format(WOFF2)", true},
    {u"font-format( opentype )", true},
    {u"font-format(woff, woff2)", false},
};

TEST(Supports, DecidesTheTable) {
  for (const TSupportsCase& c : kCases) EXPECT_EQ(SupportsCondition(c.Condition), c.Expected) << U8(c.Condition);
}

TEST(Supports, NestingIsLimited) {
  auto nested = [](int Depth) {
    return String(static_cast<size_t>(Depth), u'(') + u"display: grid" + String(static_cast<size_t>(Depth), u')');
  };
  EXPECT_TRUE(SupportsCondition(nested(SupportsMaxNesting)));
  EXPECT_FALSE(SupportsCondition(nested(SupportsMaxNesting + 1)));
  // Too deep is false as a whole, beside a true operand and under "not" too.
  EXPECT_FALSE(SupportsCondition(nested(SupportsMaxNesting + 1) + u" or (color: red)"));
  EXPECT_FALSE(SupportsCondition(u"not (" + nested(SupportsMaxNesting) + u")"));
}

TEST(Supports, DeclarationsAndSelectorsAlone) {
  EXPECT_TRUE(SupportsDeclaration(u"  Color ", u" red "));
  EXPECT_FALSE(SupportsDeclaration(u"", u"red"));
  EXPECT_TRUE(SupportsDeclaration(u"margin", u"1px 2px !important"));
  EXPECT_TRUE(SupportsDeclaration(u"width", u"1px ! important"));
  // An unclosed function ends the check with a yes.
  EXPECT_TRUE(SupportsDeclaration(u"width", u"calc(1px"));
  EXPECT_FALSE(SupportsDeclaration(u"width", u"calc(1px) 1s"));
  EXPECT_FALSE(SupportsSelector(u"   "));
  EXPECT_TRUE(SupportsSelector(u"a\\:b"));
  EXPECT_TRUE(SupportsSelector(u"p::-webkit-scrollbar"));
}

TEST(Supports, TablesHaveTheirPinnedSizesAndOrder) {
  EXPECT_EQ(SupportsPropertyCount, 716);
  EXPECT_EQ(SupportsLengthUnitCount, 49);
  EXPECT_EQ(SupportsOtherUnitCount, 13);
  EXPECT_EQ(SupportsColorKeywordCount, 46);
  EXPECT_EQ(SupportsFunctionCount, 114);
  EXPECT_EQ(SupportsPseudoClassCount, 69);
  EXPECT_EQ(SupportsPseudoElementCount, 53);
  EXPECT_EQ(SupportsFontTechnologyCount, 8);
  EXPECT_EQ(SupportsFontFormatCount, 5);
  EXPECT_EQ(SupportsGatedCount, 9);
  EXPECT_EQ(SupportsVendorKeywordCount, 29);
  EXPECT_TRUE(std::is_sorted(std::begin(SupportsProperties), std::end(SupportsProperties),
                             [](const TSupportsProperty& A, const TSupportsProperty& B) { return A.Name < B.Name; }));
  const std::u16string_view* lists[] = {SupportsLengthUnits, SupportsOtherUnits, SupportsColorKeywords,
                                        SupportsFunctions, SupportsPseudoClasses, SupportsPseudoElements,
                                        SupportsFontTechnologies, SupportsFontFormats};
  const int32_t sizes[] = {SupportsLengthUnitCount,  SupportsOtherUnitCount,     SupportsColorKeywordCount,
                           SupportsFunctionCount,    SupportsPseudoClassCount,   SupportsPseudoElementCount,
                           SupportsFontTechnologyCount, SupportsFontFormatCount};
  for (size_t i = 0; i < std::size(lists); ++i) EXPECT_TRUE(std::is_sorted(lists[i], lists[i] + sizes[i])) << i;
  // A few properties with the value kinds they take.
  auto flags = [](std::u16string_view Name) {
    for (const TSupportsProperty& p : SupportsProperties)
      if (p.Name == Name) return static_cast<int>(p.Flags);
    return -1;
  };
  EXPECT_EQ(flags(u"background"), sfStrict | sfPercent | sfHash | sfUrl);
  EXPECT_EQ(flags(u"caret-color"), sfHash | sfColorKeywords | sfAuto);
  EXPECT_EQ(flags(u"display"), 0);
  EXPECT_EQ(flags(u"animation"), sfNumber | sfTime | sfString | sfVendorKeywords);
}

}  // namespace
}  // namespace vyk
