// The run model of office text: a text with its paragraph runs and character runs, each
// run carrying its CSS declarations.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/rtl/String.h"
#include "vyk/htmlcss/CSSStyleSet.h"

namespace vyk {

using platform::String;

struct TOfficeTextRun {
  // 1-based position of the run's first character in its text.
  int32_t Start = 0;
  int32_t Length = 0;
  // Indentation level of a paragraph run; 0 for character runs.
  int32_t Level = 0;
  // A paragraph run's bullet markup.
  String Text;
  // A paragraph run's has-bullet flag as stored: -1 when not given, else 0 or 1.
  int8_t HasBullet = -1;
  TCSSStyleSet Style;
  // A character run's colour value; 0 for none.
  int32_t Color = 0;
  // A character run's font index; 0 when none was given.
  int32_t Font = 0;
};
using TOfficeTextRuns = std::vector<TOfficeTextRun>;

struct TOfficeText {
  String Text;
  TOfficeTextRuns ParagraphRuns;
  TOfficeTextRuns CharacterRuns;
  // The text type the owner stores with the text ([MS-PPT] 2.13.33); -1 for none.
  int32_t TextType = -1;
};

}  // namespace vyk
