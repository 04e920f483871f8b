// PowerPoint 97-2003 text styles ([MS-PPT] 2.9): the paragraph and character
// exceptions (masks followed by the values they announce) read into CSS declarations
// and bullet markup, tab stops, the environment's fonts, master text styles and default
// character style, and the style levels per text type and indentation level.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "platform/rtl/String.h"
#include "vyk/htmlcss/CSSStyleSet.h"
#include "vyk/htoffice/OfficeText.h"

namespace platform {
class TStream;
}  // namespace platform

namespace vyk {

using platform::String;

// Indexed by text type, then by indentation level; a level uses its text, style,
// colour, font and level.
using TStyleTypeLevelArray = std::vector<TOfficeTextRuns>;

// Text types ([MS-PPT] 2.13.33 TextTypeEnum) run 0 to 8, with five indentation levels.
constexpr int32_t kPptMaxTextType = 8;
constexpr int32_t kPptMaxLevels = 5;

// Master units (576 to the inch) to whole pixels, halves to even.
int32_t MasterToPx(int32_t Value);
// The code page of RT_TextBytesAtom text.
constexpr int32_t PptTextBytesCodePage() { return 1252; }

// How a paragraph exception turns its indent into text-indent: master styles count it
// from the left margin of the same exception, shape text takes it as it stands.
enum class TPptIndentRule { irFromLeftMargin, irAsStored };
// The face name of a font index.
using TPptFontNameFunc = std::function<String(int32_t)>;

// A bullet colour that names a scheme colour (index 1 to 7) is written as this mark and
// the index digit; the slide that draws the text puts its colour there.
inline constexpr char16_t kPptSchemeBulletColorMark = u'\u0001';

// Bullet markup that marks a list item: its text outside the tags is the marker "li"
// (a has-bullet flag without a character, in any spans of its font, size or colour), or
// it holds an li element. Deliberately not any "li" in it: the name of the bullet's font
// ("Calibri") made its character a list item and dropped it.
bool IsListItemMarkup(std::u16string_view Markup);

// TextPFException ([MS-PPT] 2.9.18): Style is empty on entry; Bullet gets the markup,
// HasBullet (when given) the has-bullet flag as stored: -1 when the exception leaves it out.
void ReadPptParagraphException(platform::TStream& Stream, const TPptFontNameFunc& FontName, TPptIndentRule Rule,
                               String& Bullet, TCSSStyleSet& Style, int8_t* HasBullet = nullptr);
// TextCFException ([MS-PPT] 2.9.14): Color gets the colour (a stored 0 becomes -1) and
// Font the font index when present.
void ReadTextCFException(platform::TStream& Stream, int32_t& Color, int32_t& Font, TCSSStyleSet& Style);
// Count TabStop entries ([MS-PPT] 2.9.23) as a tab-stops value; stops at a short read.
String PptTabStopsCss(platform::TStream& Stream, int32_t Count);

void CopyStyleLevels(const TStyleTypeLevelArray& Source, TStyleTypeLevelArray& Destination);
// Level by level, type To receives what type From has and it lacks.
void InheritStyleLevels(TStyleTypeLevelArray& Levels, int32_t From, int32_t To);
// The font of a character run or style level that names none. A slide's run keeps it
// until its styles are resolved: it takes the font of the first style level of its
// chain that names one (font 0 included), else font 0. Stored as 0, the run wrote the
// document's first font (Arial) over the master's Times New Roman.
inline constexpr int32_t kPptRunFontNotGiven = -1;
// Run receives From's missing declarations, its colour and text when it has none, and
// From's font when it names none (kPptRunFontNotGiven).
void MergeCharRunStyle(TOfficeTextRun& Run, const TOfficeTextRun& From);
// The level (Type, Level) of an array, none when it does not exist.
const TOfficeTextRun* StyleLevel(const TStyleTypeLevelArray& Levels, int32_t Type, int32_t Level);

// The text styles and fonts of a PowerPoint environment (DocumentTextInfoContainer,
// [MS-PPT] 2.4.4).
class TPPTTextInfoContainer {
 public:
  // Each font entity is kept as its first 68 bytes (LOGFONT-like FontEntityAtom).
  static constexpr int32_t kFontEntrySize = 68;

  std::vector<std::vector<uint8_t>> Fonts;
  TStyleTypeLevelArray ParagraphLevels;
  TStyleTypeLevelArray CharacterLevels;
  TCSSStyleSet DefaultCharStyle;

  // The body of RT_Environment. A font collection child other than font entities and
  // their embedding data raises the platform's assertion error.
  void ReadEnvironment(platform::TStream& Stream, int64_t Length);
  // The body of RT_TextMasterStyleAtom for text type Type; a type or level count past
  // the format's is skipped.
  void ReadTextMasterStyle(platform::TStream& Stream, int64_t Length, int32_t Type, bool LevelsCarryNumber);
  // The body of RT_TextCharFormatExceptionAtom.
  void ReadDefaultCharStyle(platform::TStream& Stream, int64_t Length);
  // The face name of a font entity, "Arial" for an index outside the table.
  String FontName(int32_t Index) const;
};

// A paragraph exception of a master style, fonts from the text info's table.
void ReadTextPFException(platform::TStream& Stream, const TPPTTextInfoContainer& TextInfo, String& Bullet,
                         TCSSStyleSet& Style, int8_t* HasBullet = nullptr);

}  // namespace vyk
