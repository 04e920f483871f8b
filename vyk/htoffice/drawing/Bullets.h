// DrawingML bullets (a:buChar, a:buAutoNum, a:buBlip with their font, colour and size),
// the numbers of auto-numbered paragraphs and their labels, and text in symbol fonts
// as Unicode character references or spans that keep the font.
#pragma once

#include <cstdint>

#include "platform/rtl/String.h"

namespace vyk {

using platform::String;

class THtXMLNode;
class TPPTXShape;
struct TLevelStyleChain;

struct TPptxBullet {
  // 0 none, 1 character, 2 auto-number, 3 picture.
  int32_t Kind = 0;
  String Char;
  String AutoNumType;
  int32_t StartAt = 1;
  // Not owned; none when the bullet follows the text.
  const THtXMLNode* FontNode = nullptr;
  const THtXMLNode* ColorNode = nullptr;
  // Thousandths of a percent and hundredths of a point; 0 unset.
  int32_t SizePct = 0;
  int32_t SizePts = 0;
};

// Each group (kind, font, colour, size) from the first element of it in PPr, then in
// the chain entries in order.
void ReadBullet(const THtXMLNode* PPr, const TLevelStyleChain& Chain, TPptxBullet& Bullet);

// Remembers the last number given at each level of one text body, so that the
// paragraphs of a long list are counted once, in order.
struct TAutoNumberCache {
  static constexpr int32_t kLevels = 9;
  const THtXMLNode* Body = nullptr;
  int32_t Position[kLevels] = {};
  int32_t Number[kLevels] = {};
  String Type[kLevels];
  int32_t StartAt[kLevels] = {};
  bool Known[kLevels] = {};
  // The paragraph last looked up and its place among the body's children.
  int32_t LastPosition = -1;
};

// The number of an auto-numbered Paragraph: its start plus the same-level paragraphs
// of the same scheme and start before it, up to a shallower one. Cache may be null.
int32_t AutoNumberIndex(const TPPTXShape* Shape, const THtXMLNode* Paragraph, int32_t Level, const TPptxBullet& Bullet,
                        TAutoNumberCache* Cache = nullptr);
// The label of number N in Scheme ("alphaLcParenR" 3 gives "c)").
String FormatAutoNumber(const String& Scheme, int32_t N);
// Upper-case Roman numerals for 1 to 3999, else the decimal number.
String IntToRoman(int32_t N);
// A paragraph without run or field text and without math text.
bool ParagraphIsEmpty(const THtXMLNode* Paragraph);

bool IsSymbolFont(const THtXMLNode* FontNode);
// Text in a symbol font as numeric character references; Special tells a character
// plain fonts may lack.
String SymbolCharsToEntities(const String& Text, const String& Typeface, bool& Special);
inline bool IsSymbolPUA(char16_t Ch) { return Ch >= 0xF000 && Ch <= 0xF0FF; }
// A run in the a:sym font: its private-use stretches in spans of that font.
String SymbolRunHTML(const String& Text, const THtXMLNode* Symbol);

}  // namespace vyk
