// Number format codes as display text: the sections, their choice by sign and by
// condition, the translation of each section for the number and date formatters, the
// General spellings and the brackets the translator passes over or refuses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vyk/htoffice/sheets/NumberFormats.h"
#include "vyk/htoffice/sheets/SheetNumbers.h"

namespace tests::sheets {
namespace {

using platform::String;

std::string U8(const std::u16string& S) { return platform::StringToUtf8(S); }

struct TNumberCase {
  std::u16string Code;
  double Value;
  std::string Expected;
};

TEST(NumberFormats, NumbersThroughTheirSections) {
  const std::vector<TNumberCase> cases = {
      // The second section takes a negative number, which it writes without sign.
      {u"0.00;-0.00", -5, "-5.00"},
      // One section keeps the sign.
      {u"0.00", -5, "-5.00"},
      {u"0.00;(0.00)", -5, "(5.00)"},
      {u"0.00;(0.00)", 5, "5.00"},
      // The third section is zero's.
      {u"0;-0;\"zero\"", 0, "zero"},
      {u"#,##0", 1234567, "1,234,567"},
      {u"#,##0.00", -1234.5, "-1,234.50"},
      {u"0%", 0.25, "25%"},
      {u"0.00%", 0.1234, "12.34%"},
      {u"0.00E+00", 12345, "1.23E+04"},
      {u"0.0e-0", 0.00125, "1.3e-3"},
      // Conditions choose the section.
      {u"[>=100]\"big\";[<0]\"neg\";\"small\"", 150, "big"},
      {u"[>=100]\"big\";[<0]\"neg\";\"small\"", -3, "neg"},
      {u"[>=100]\"big\";[<0]\"neg\";\"small\"", 7, "small"},
      // Colours and quoted, escaped and padded text.
      {u"[Red]0.0", 2.25, "2.3"},
      {u"0\\ \"kg\"", 12, "12 kg"},
      {u"0_)", 4, "4\x1C)"},
      // A fill after a currency bracket leaves a blank; after quoted text, none.
      {u"_(\"$\"* #,##0.00_)", 1234.5, "\x1C($1,234.50\x1C)"},
      {u"[$€-407]* #,##0.00", 1234.5, "€ 1,234.50"},
      {u"[$€-407] #,##0.00", 1234.5, "€ 1,234.50"},
      {u"#,##0.00 [$€-407]", 3, "3.00 €"},
      {u"[$€-407]", 3, "3€"},
      // A quoted text holding a quote.
      {u"0\\\"", 3, "3\""},
      {u"General", 1.5, "1.5"},
      {u"General;-General", -1.5, "-1.5"},
      // A bracket the translator does not know, and a condition that is no number.
      {u"[Foo]0.00", 1.5, "1.5"},
      {u"[>abc]0.00", 1.5, "1.5"},
      // An empty section shows nothing.
      {u"0;;", 0, ""},
      {u"0.0", 0, "0.0"},
      // Groups of the en-US locale.
      {u"#,##0", -4000000, "-4,000,000"},
      {u"#,###,##0", 1234567, "1,234,567"},
      {u"\"$\"#,##0;[Red]\\-\"$\"#,##0", 53000, "$53,000"},
      {u"\"$\"#,##0;[Red]\\-\"$\"#,##0", -5300, "-$5,300"},
      {u"_(* #,##0_);_(* \\(#,##0\\);_(* \"-\"_);_(@_)", -65535, "\x1C((65,535)"},
      {u"_(* #,##0_);_(* \\(#,##0\\);_(* \"-\"_);_(@_)", 0, "\x1C(-\x1C)"},
      // A comma after the last digit placeholder scales by a thousand; between integer
      // digits it groups them.
      {u"#,##0,", 1234567, "1,235"},
      {u"#,##0.00,", 1234567, "1,234.57"},
      {u"[>999999]#,,\"M\";[>999]#,\"K\";#", 2500000, "3M"},
      {u"[>999999]#,,\"M\";[>999]#,\"K\";#", 25000, "25K"},
      {u"[>999999]#.000,,\"M\";[>999]#.000,\"K\";#.000", 2500000, "2.500M"},
      {u"[>999999]#,,\"M\";[>999]#,\"K\";#", 250, "250"},
      {u"0.0,%", 12345, "1234.5%"},
      // A date writes its comma.
      {u"mmmm d, yyyy", 43845, "January 15, 2020"},
      // Fractions: the nearest with as many denominator digits as the code has, or the
      // code's own denominator; without a whole part the fraction is improper. A "?" the
      // digits leave writes a digit-wide blank, so that the bars line up down a column; a
      // whole number keeps the fraction's place in blanks.
      {u"# ?/?", 0.25, " 1/4"},
      {u"# ?/?", 2.5, "2 1/2"},
      {u"# ?/?", 3, "3 \u2007\u2007\u2007"},
      {u"# ?/?", 0, "0 \u2007\u2007\u2007"},
      {u"# ?/?", -1.75, "-1 3/4"},
      {u"# ?\?/??", 3.14159, "3 14/99"},
      {u"# ?\?/??", 0.333, " \u20071/3\u2007"},
      {u"# ?\?/??", 3.5, "3 \u20071/2\u2007"},
      {u"?/?", 1.5, "3/2"},
      {u"# ?/8", 0.3, " 2/8"},
      {u"# ?/8", 0.375, " 3/8"},
      {u"0 ?/16\" in\"", 1.0625, "1 1/16 in"},
      {u"# ?/?", 0.96, "1 \u2007\u2007\u2007"},
      {u"0 ?/?", 0.5, "0 1/2"},
      {u"0.00 \"km/h\"", 3.5, "3.50 km/h"},
  };
  for (const TNumberCase& c : cases)
    EXPECT_EQ(U8(vyk::FormatNumberBySections(c.Code, u"", c.Value)), c.Expected) << U8(c.Code) << " " << c.Value;
}

// A "?" writes a digit-wide blank where a digit would be no more than padding: left of
// the whole part, right of the decimals and, between blanks, in place of a group
// separator (as LibreOffice and the sheet itself print them).
TEST(NumberFormats, BlankPlaceholdersKeepTheirDigitsWidth) {
  const std::vector<TNumberCase> cases = {
      {u"0.0?", 5, "5.0\u2007"},
      {u"0.0?", 5.25, "5.25"},
      {u"??0.00", 5, "\u2007\u20075.00"},
      {u"??0.00", 12345.678, "12345.68"},
      {u"#,##0.00??", 1234.5, "1,234.50\u2007\u2007"},
      {u"?.??", 0.5, "\u2007.5\u2007"},
      {u"?,??0", 5, "\u2007\u2008\u2007\u20075"},
      {u"?,??0", 12345, "12,345"},
      {u"0.0?;(0.0?)", -1.5, "(1.5\u2007)"},
      {u"0.??", -0.001, "0.\u2007\u2007"},
      {u"0.??%", 0.125, "12.5\u2007%"},
      {u"?\" kg\"", 3, "3 kg"},
      // The zero section of an accounting code: its dash, then two blanks.
      {u"_(* #,##0_);_(* \\(#,##0\\);_(* \"-\"??_);_(@_)", 0, "\x1C(-\u2007\u2007\x1C)"},
      // An exponent is written as "#" would be; a "?" in a date has no digit to pad.
      {u"0.??E+00", 12345, "1.23E+04"},
      {u"0.?\"?\"", 2, "2.\u2007?"},
  };
  for (const TNumberCase& c : cases)
    EXPECT_EQ(U8(vyk::FormatNumberBySections(c.Code, u"", c.Value)), c.Expected) << U8(c.Code) << " " << c.Value;
}

// "_x" leaves a blank as wide as x, so that "#,##0_)" lines up with "(#,##0)": a digit's
// or a space's as "?" writes it, any other character as the pad mark followed by x (the
// sheet draws it without ink). Its text reads as nothing, and the formatter says the
// text holds pads.
TEST(NumberFormats, APadIsABlankAsWideAsItsCharacter) {
  const struct {
    std::u16string Code;
    double Value;
    std::u16string Text;
  } cases[] = {
      {u"#,##0_);(#,##0)", 1234, u"1,234\x1C)"},
      {u"#,##0_);(#,##0)", -1234, u"(1,234)"},
      {u"0_-;-0_-", -5, u"-5\x1C-"},
      {u"_(0.00_)", 2, u"\x1C(2.00\x1C)"},
      {u"0.0_%", 0.5, u"0.5\x1C%"},
      {u"0_0", 7, u"7\u2007"},
      {u"0_ ", 7, u"7\u2007"},
      {u"mm/dd_)", 43845, u"01/15\x1C)"},
      {u"_\U0001F600 0", 3, u"\x1C\U0001F600 3"},
      // A control character, a lone surrogate and a pad at the end pad nothing.
      {u"0_\x01", 4, u"4"},
      {u"0_\xD800", 4, u"4"},
      {u"0_", 4, u"4"},
      // A section of pads alone is empty; a literal keeps no stray mark.
      {u"0;_)", -3, u""},
      {u"0\"\x1C\"", 4, u"4"},
  };
  for (const auto& c : cases) {
    vyk::TSheetFill fill;
    const String text = vyk::FormatNumberBySections(c.Code, u"", c.Value, &fill);
    EXPECT_EQ(U8(text), U8(c.Text)) << U8(c.Code) << " " << c.Value;
    EXPECT_EQ(fill.Padded, c.Text.find(vyk::kPadMark) != std::u16string::npos) << U8(c.Code);
  }
  // A text section pads too; a mark in the value itself is dropped, not taken for a pad.
  vyk::TSheetFill fill;
  EXPECT_EQ(U8(vyk::FormatTextBySections(u"0;0;0;_(@_)", u"a\x1C" u"b", &fill)), "\x1C(ab\x1C)");
  EXPECT_TRUE(fill.Padded);
  EXPECT_EQ(U8(vyk::FormatTextBySections(u"0;0;0;@", u"ab", &fill)), "ab");
  EXPECT_FALSE(fill.Padded);
  // With a fill, its place counts the marks before it.
  EXPECT_EQ(U8(vyk::FormatNumberBySections(u"_(* 0_)", u"", 5, &fill)), "\x1C(5\x1C)");
  EXPECT_EQ(fill.At, 2);
  // What the text reads as.
  EXPECT_EQ(U8(vyk::WithoutPads(u"\x1C(1,234\x1C)")), "1,234");
  EXPECT_EQ(U8(vyk::WithoutPads(u"\x1C\U0001F600 3\x1C")), " 3");
  EXPECT_EQ(U8(vyk::WithoutPads(u"plain")), "plain");
}

// A fill ("*x") repeats its character over the room the cell leaves: the formatter says
// where it stands in the text and which character it repeats; the text itself is what a
// text export shows.
TEST(NumberFormats, AFillSaysWhereItStands) {
  const struct {
    std::u16string Code;
    double Value;
    std::string Text;
    int32_t At;
    char16_t Char;
  } cases[] = {
      // (Each position counts the pad marks before it.)
      {u"_(\"$\"* #,##0.00_);_(\"$\"* \\(#,##0.00\\);_(\"$\"* \"-\"??_);_(@_)", 1234.5, "\x1C($1,234.50\x1C)", 3, u' '},
      {u"_(\"$\"* #,##0.00_);_(\"$\"* \\(#,##0.00\\);_(\"$\"* \"-\"??_);_(@_)", -1234.5, "\x1C($(1,234.50)", 3, u' '},
      {u"_(\"$\"* #,##0.00_);_(\"$\"* \\(#,##0.00\\);_(\"$\"* \"-\"??_);_(@_)", 0, "\x1C($-\u2007\u2007\x1C)", 3, u' '},
      // After a currency bracket the text keeps a blank before the fill.
      {u"[$\u20AC-407]* #,##0.00", 1234.5, "\u20AC 1,234.50", 2, u' '},
      {u"**0.00", 12.5, "12.50", 0, u'*'},
      {u"0*-", 7, "7", 1, u'-'},
      // The first fill of a section counts; a later one is dropped.
      {u"0*-\" \"*.", 7, "7 ", 1, u'-'},
      {u"* 0;-* 0", -3, "-3", 1, u' '},
      {u"mm/dd* ", 43845, "01/15", 5, u' '},
      // Without a fill, none is told.
      {u"#,##0.00", 3, "3.00", -1, 0},
      // A fill alone is an empty section.
      {u"0;* ", -3, "", -1, 0},
  };
  for (const auto& c : cases) {
    vyk::TSheetFill fill{99, u'x'};
    EXPECT_EQ(U8(vyk::FormatNumberBySections(c.Code, u"", c.Value, &fill)), c.Text) << U8(c.Code) << " " << c.Value;
    EXPECT_EQ(fill.At, c.At) << U8(c.Code) << " " << c.Value;
    EXPECT_EQ(fill.Char, c.Char) << U8(c.Code) << " " << c.Value;
  }
  // A text cell's fill, after the text of its "@" or before it.
  vyk::TSheetFill fill;
  EXPECT_EQ(U8(vyk::FormatTextBySections(u"0;0;0;@*.", u"text", &fill)), "text");
  EXPECT_EQ(fill.At, 4);
  EXPECT_EQ(fill.Char, u'.');
  EXPECT_EQ(U8(vyk::FormatTextBySections(u"0;0;0;\"[\"* @", u"ab", &fill)), "[ab");
  EXPECT_EQ(fill.At, 1);
  EXPECT_EQ(U8(vyk::FormatTextBySections(u"0;0;0;@", u"ab", &fill)), "ab");
  EXPECT_EQ(fill.At, -1);
  // A text holding the writer's own fill mark keeps no stray mark.
  EXPECT_EQ(U8(vyk::FormatNumberBySections(u"\"a\x1B\"* 0", u"", 5, &fill)), "a5");
  EXPECT_EQ(fill.At, 1);
}

// General shows as many decimals as eleven characters hold beside the whole part (the
// sign not counted), as a cell of standard width does; tiny numbers in scientific form.
TEST(NumberFormats, GeneralShowsWhatElevenCharactersHold) {
  const std::vector<TNumberCase> cases = {
      {u"", 0, "0"},
      {u"", 1.2345678899999999, "1.23456789"},
      {u"", 1.234567891, "1.234567891"},
      {u"", 1.2345678912, "1.234567891"},
      {u"", -1.2345678919, "-1.234567892"},
      {u"", 123456.789012, "123456.789"},
      {u"", 0.1 + 0.2, "0.3"},
      {u"", 2.0 / 3, "0.666666667"},
      {u"", 0.000000001, "0.000000001"},
      {u"", 1.1e-10, "1.1E-10"},
      {u"", 1.123456e-10, "1.12346E-10"},
      // Whole numbers keep every digit.
      {u"", 12345678901.5, "12345678902"},
      {u"", 123456789012, "123456789012"},
      {u"", -1234, "-1234"},
  };
  for (const TNumberCase& c : cases) {
    EXPECT_EQ(U8(vyk::SheetGeneralText(c.Value)), c.Expected) << c.Value;
    // The General token of a format code and an unknown bracket write the same.
    EXPECT_EQ(U8(vyk::FormatNumberBySections(u"General", u"", c.Value)), c.Expected) << c.Value;
    EXPECT_EQ(U8(vyk::FormatNumberBySections(u"[Foo]0", u"", c.Value)), c.Expected) << c.Value;
  }
  // Beside other parts of a section.
  EXPECT_EQ(U8(vyk::FormatNumberBySections(u"General\\ \\m", u"", 2.0 / 3)), "0.666666667 m");
}

TEST(NumberFormats, DatesTimesAndElapsedTime) {
  // 2020-01-15 13:05:09 as a serial.
  const double when = 43845 + (13 * 3600 + 5 * 60 + 9) / 86400.0;
  const std::vector<TNumberCase> cases = {
      {u"[h]:mm:ss", 1.5, "36:00:00"},
      {u"[h]:mm:ss", -1.5, "-36:00:00"},
      {u"[mm]:ss", 0.5, "720:00"},
      {u"[ss]", 0.01, "864"},
      {u"h:mm", when, "13:05"},
      {u"mm/dd/yy", when, "01/15/20"},
      {u"mmm", when, "Jan"},
      {u"mmmm d, yyyy", when, "January 15, 2020"},
      {u"hh:mm:ss", when, "13:05:09"},
      {u"mm:ss", when, "05:09"},
      {u"h:mm AM/PM", when, "1:05 PM"},
      {u"[$-409]h:mm AM/PM", when, "1:05 PM"},
      {u"h:mm a/p", when, "1:05 p"},
      {u"dd/mm/yyyy", when, "15/01/2020"},
      {u"yyyy-mm-dd\"T\"hh:mm", when, "2020-01-15T13:05"},
      // Past the last date a workbook holds: a plain number.
      {u"mm/dd/yy", 3000000, "3000000"},
      {u"[h]:mm", 2e11, "200000000000"},
  };
  for (const TNumberCase& c : cases)
    EXPECT_EQ(U8(vyk::FormatNumberBySections(c.Code, u"", c.Value)), c.Expected) << U8(c.Code) << " " << c.Value;
}

TEST(NumberFormats, TextSections) {
  EXPECT_EQ(U8(vyk::FormatNumberBySections(u"@", u"12.5", 12.5)), "12.5");
  EXPECT_EQ(U8(vyk::FormatTextBySections(u"0;-0;0;\"x\"@", u"0042")), "x0042");
  EXPECT_EQ(U8(vyk::FormatTextBySections(u"0.00;\"<\"@\">\"", u"7")), "<7>");
  // Without a text section a text stays as it is.
  EXPECT_EQ(U8(vyk::FormatTextBySections(u"0.00", u"7")), "7");
  EXPECT_EQ(U8(vyk::FormatTextBySections(u"0;[Foo]@", u"7")), "7");
  // A trailing text section is no number section.
  EXPECT_EQ(U8(vyk::FormatNumberBySections(u"0.0;@", u"", -2)), "-2.0");
  // Only the first "@" placeholders write the text.
  std::u16string many;
  for (int i = 0; i < 40; ++i) many += u"@";
  EXPECT_EQ(vyk::FormatTextBySections(u"0;0;0;" + many, u"ab").size(), 2u * vyk::kMaxTextPlaceholders);
}

TEST(NumberFormats, GeneralSpellings) {
  EXPECT_TRUE(vyk::IsGeneralFormat(u"General"));
  EXPECT_TRUE(vyk::IsGeneralFormat(u" general _)"));
  EXPECT_FALSE(vyk::IsGeneralFormat(u"General;-General"));
  EXPECT_TRUE(vyk::IsBracketedGeneral(u"[Red]General"));
  EXPECT_TRUE(vyk::IsBracketedGeneral(u"[$-409][DBNum1]General"));
  EXPECT_FALSE(vyk::IsBracketedGeneral(u"[>5]General"));
  EXPECT_FALSE(vyk::IsBracketedGeneral(u"[Red General"));
  EXPECT_FALSE(vyk::IsBracketedGeneral(u"General"));
  EXPECT_EQ(U8(vyk::NormalizeGeneralFormat(u"G/標準")), "General");
  EXPECT_EQ(U8(vyk::NormalizeGeneralFormat(u"G/\"標準\"")), "General");
  EXPECT_EQ(U8(vyk::NormalizeGeneralFormat(u"[Red]G/標準;\"G/標準\"")), "[Red]General;\"G/標準\"");
  // Not preceded by another G, and the quote must close.
  EXPECT_EQ(U8(vyk::NormalizeGeneralFormat(u"GG/標準")), "GG/標準");
  EXPECT_EQ(U8(vyk::NormalizeGeneralFormat(u"G/\"標準")), "G/\"標準");
  EXPECT_EQ(U8(vyk::BuiltinFormatOverride(u"#,##0_);[Red]", 38, false)), "#,##0_);[Red](#,##0)");
  EXPECT_EQ(U8(vyk::BuiltinFormatOverride(u"0.0", 38, true)), "0.0");
}

TEST(NumberFormats, SectionsAndBrackets) {
  const vyk::TXlsxSections sections = vyk::SplitFormatSections(u"0;\"a;b\";[<;]\\;x;");
  ASSERT_EQ(sections.size(), 4u);
  EXPECT_EQ(U8(sections[1]), "\"a;b\"");
  EXPECT_EQ(U8(sections[2]), "[<;]\\;x");
  EXPECT_EQ(U8(sections[3]), "");
  struct TBracketCase {
    std::u16string Content;
    vyk::TFormatBracket Kind;
    int32_t Operator;
    double Threshold;
    std::string Text;
  };
  using B = vyk::TFormatBracket;
  for (const TBracketCase& c : std::vector<TBracketCase>{{u" Red ", B::Colour, 0, 0, ""},
                                                         {u"Color 12", B::Colour, 0, 0, ""},
                                                         {u"<=-1.5", B::Condition, 2, -1.5, ""},
                                                         {u">= 10", B::Condition, 4, 10, ""},
                                                         {u"<>0", B::Condition, 6, 0, ""},
                                                         {u"=3", B::Condition, 5, 3, ""},
                                                         {u"<x", B::Unrecognised, 0, 0, ""},
                                                         {u"$USD-409", B::Currency, 0, 0, "USD"},
                                                         {u"$-409", B::PlainLocale, 0, 0, ""},
                                                         {u"DBNum2", B::NumeralSystem, 0, 0, ""},
                                                         {u"hhh", B::Elapsed, 0, 0, ""},
                                                         {u"hm", B::Unrecognised, 0, 0, ""},
                                                         {u"", B::Unrecognised, 0, 0, ""}}) {
    String text;
    int32_t op = -1;
    double threshold = -1;
    EXPECT_EQ(vyk::ClassifyFormatBracket(c.Content, text, op, threshold), c.Kind) << U8(c.Content);
    EXPECT_EQ(op, c.Operator) << U8(c.Content);
    EXPECT_DOUBLE_EQ(threshold, c.Threshold) << U8(c.Content);
    EXPECT_EQ(U8(text), c.Text) << U8(c.Content);
  }
  EXPECT_EQ(U8(vyk::QuoteFormatLiteral(u"")), "");
  EXPECT_EQ(U8(vyk::QuoteFormatLiteral(u"kg")), "\"kg\"");
  EXPECT_EQ(U8(vyk::QuoteFormatLiteral(u"a\"b")), "'a\"b'");
  EXPECT_EQ(U8(vyk::QuoteFormatLiteral(u"a\"b'c")), "\"ab'c\"");
}

TEST(NumberFormats, MonthsAndMinutes) {
  struct TCase {
    std::u16string Section;
    std::string Format;
  };
  for (const TCase& c : std::vector<TCase>{{u"h:mm", "h:nn"},
                                           {u"mm:ss", "nn:ss"},
                                           {u"mm/dd/yy", "mm/dd/yy"},
                                           {u"h:mmm", "h:mmm"},
                                           {u"[h]:mm", "\"2\":nn"},
                                           {u"yyyy \"h\" mm", "yyyy \"h\" mm"},
                                           {u"General m", "0.######### m"}}) {
    vyk::TXlsxSectionTraits traits;
    String display;
    EXPECT_EQ(U8(vyk::TranslateFormatSection(c.Section, u"1", 0.1, traits, display)), c.Format) << U8(c.Section);
  }
  vyk::TXlsxSectionTraits traits;
  String display;
  vyk::TranslateFormatSection(u"[h]:mm", u"", 1, traits, display);
  EXPECT_TRUE(traits.Elapsed && traits.DateTime && !traits.Digits);
  vyk::TranslateFormatSection(u"\"$\"", u"", 1, traits, display);
  EXPECT_FALSE(traits.Digits);
  EXPECT_EQ(U8(vyk::TranslateFormatSection(u"[$€-407]", u"", 1, traits, display)), "#\"€\"");
  EXPECT_TRUE(traits.Digits);
}

TEST(NumberFormats, LongCodesAreBounded) {
  // Placeholders past the limit are dropped; a code past its length is cut.
  std::u16string code = u"0.";
  for (int i = 0; i < 200; ++i) code += u"0";
  const std::string text = U8(vyk::FormatNumberBySections(code, u"", 1));
  EXPECT_EQ(text.size(), static_cast<size_t>(vyk::kMaxSectionPlaceholders) + 1);
  std::u16string literal = u"0\"";
  for (int i = 0; i < 100000; ++i) literal += u"x";
  EXPECT_LE(vyk::FormatNumberBySections(literal + u"\"", u"", 1).size(), vyk::kMaxFormatCodeChars);
}

TEST(NumberFormats, ChoosingASection) {
  bool keep;
  EXPECT_EQ(vyk::ChooseFormatSection({u"0", u"(0)"}, 0, keep), 0);
  EXPECT_EQ(vyk::ChooseFormatSection({u"0", u"(0)", u"-"}, 0, keep), 2);
  EXPECT_EQ(vyk::ChooseFormatSection({u"0", u"(0)", u"-"}, -1, keep), 1);
  EXPECT_FALSE(keep);
  EXPECT_EQ(vyk::ChooseFormatSection({u"0"}, -1, keep), 0);
  EXPECT_TRUE(keep);
  // A condition less than 0 with one section: the section writes the sign itself.
  EXPECT_EQ(vyk::ChooseFormatSection({u"[<0]\"-\"0", u"0"}, -1, keep), 0);
  EXPECT_FALSE(keep);
  // A value meeting no condition takes the first section.
  EXPECT_EQ(vyk::ChooseFormatSection({u"[>10]0", u"[<-10]0"}, 5, keep), 0);
  EXPECT_EQ(vyk::ChooseFormatSection({u"@"}, 1, keep), -1);
}

}  // namespace
}  // namespace tests::sheets
