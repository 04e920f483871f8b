// Spreadsheet number format codes rendered as display text: up to four sections chosen
// by sign or condition, each translated into a picture for HtFormatFloat or for the
// date formatter, or into the display text of a text cell. Anything the translator
// does not know renders as a plain number.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/rtl/String.h"

namespace vyk {

using platform::String;

// The sections of one format code.
using TXlsxSections = std::vector<String>;

// One token of a section. Kinds: 'l' literal, '$' currency symbol, 'c' one format
// character, 'e' elapsed unit (Text its letter, Value the letter count), 'g' General,
// 'p' an am/pm marker as written.
struct TXlsxTok {
  char16_t Kind = 0;
  String Text;
  int32_t Value = 0;
};

// What a translated section holds.
struct TXlsxSectionTraits {
  bool Text = false;
  bool DateTime = false;
  bool Percent = false;
  bool General = false;
  bool Empty = false;
  bool Elapsed = false;
  bool Unsupported = false;
  bool Digits = false;
  // The character a fill ("*x") repeats, 0 without one.
  char16_t Fill = 0;
  // Where the fill stands in the display text of a text cell.
  size_t FillAt = 0;
  // The number is divided by this before it is written: each comma after the last digit
  // placeholder of the number (not between two of its integer digits) scales by 1000.
  double Scale = 1;
};

// The classes of a bracket group of a section.
enum class TFormatBracket { Unrecognised, Colour, Condition, Currency, PlainLocale, NumeralSystem, Elapsed };

// Condition operators: 0 none, 1 "<", 2 "<=", 3 ">", 4 ">=", 5 "=", 6 "<>".
inline constexpr int32_t kCondNone = 0;
inline constexpr int32_t kCondLess = 1;
inline constexpr int32_t kCondLessEqual = 2;
inline constexpr int32_t kCondGreater = 3;
inline constexpr int32_t kCondGreaterEqual = 4;
inline constexpr int32_t kCondEqual = 5;
inline constexpr int32_t kCondNotEqual = 6;

// Days from 1899-12-30 to 1904-01-01, the epoch of workbooks in the 1904 date system.
inline constexpr double k1904Shift = 1462;

// The group separator "#,##0" writes: the en-US locale's.
inline constexpr char kSheetGroupSeparator = ',';

// A format code is read up to this many characters (the longest a workbook may store).
inline constexpr size_t kMaxFormatCodeChars = 255;
// Digit placeholders of one section past this many are dropped: HtFormatFloat pads to
// every one of them.
inline constexpr int32_t kMaxSectionPlaceholders = 64;
// Only the first "@" placeholders of a section write the value text.
inline constexpr int32_t kMaxTextPlaceholders = 8;

// A fill ("*x") in the text a format wrote: the text before At stands at the cell's left
// edge, the rest at its right, and Char repeats between them to fill the cell.
// Padded: the text holds pads, each kPadMark followed by the character ("_)" of the
// format) that stands as a blank of its width, drawn without ink.
struct TSheetFill {
  int32_t At = -1;
  char16_t Char = 0;
  bool Padded = false;
};

// Comes before a pad's character in a formatted text; a format's literals never hold it.
inline constexpr char16_t kPadMark = u'\x1C';

// What a "?" placeholder writes for an insignificant digit: a blank as wide as a digit.
inline constexpr char16_t kDigitBlank = u'\u2007';
// And for a group separator between such blanks: a blank as wide as the separator.
inline constexpr char16_t kSeparatorBlank = u'\u2008';

// Text as it reads: its pads (kPadMark and the character after it) left out.
String WithoutPads(std::u16string_view Text);
// The Japanese spelling of General (G/標準) replaced by "General".
String NormalizeGeneralFormat(std::u16string_view Code);
// Blanks and "*x" / "_x" pairs removed, the code is General (any case).
bool IsGeneralFormat(std::u16string_view Code);
// General once colour, plain-locale and numeral-system brackets are removed.
bool IsBracketedGeneral(std::u16string_view Code);
// Ids 38 and 40 without a custom format of their own render their full red-negative code.
String BuiltinFormatOverride(const String& Code, int32_t Id, bool CustomExists);
// At least one section; a trailing ";" gives an empty last one.
TXlsxSections SplitFormatSections(std::u16string_view Code);
TFormatBracket ClassifyFormatBracket(std::u16string_view Content, String& Text, int32_t& Operator,
                                     double& Threshold);
// The operator of the section's first condition (0 with threshold 0 when none).
int32_t SectionCondition(std::u16string_view Section, double& Threshold, bool& HasAt);
// The index of the section for Value, or -1; KeepSign says the number keeps its sign.
int32_t ChooseFormatSection(const TXlsxSections& Sections, double Value, bool& KeepSign);
// The picture of a section for the formatters; Display is the text a text cell shows.
String TranslateFormatSection(std::u16string_view Section, std::u16string_view ValueText, double Value,
                              TXlsxSectionTraits& Traits, String& Display);
// The text quoted so that the formatters write it as it is.
String QuoteFormatLiteral(std::u16string_view Text);
// Fill, when given, says where the text holds the section's fill (At -1 without one).
String FormatNumberBySections(std::u16string_view Code, std::u16string_view ValueText, double Value,
                              TSheetFill* Fill = nullptr);
// Value under Code writes a date or time (the section chosen for it has date parts).
bool FormatShowsDate(std::u16string_view Code, double Value);
String FormatTextBySections(std::u16string_view Code, std::u16string_view ValueText, TSheetFill* Fill = nullptr);

}  // namespace vyk
