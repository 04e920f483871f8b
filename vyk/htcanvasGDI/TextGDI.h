// The reference canvas's text machinery: preparing a text for the font space, letter
// spacing spread in whole font units, runs drawn with the system's placement, the
// replay of the records the system's string-drawing call leaves, and the substitute
// faces of tall-cell fonts. Widths are in font units (thousandths of the em) unless
// said otherwise.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "platform/rtl/String.h"
#include "vyk/htcanvas/TextRun.h"

namespace platform::text {
class TTextDevice;
struct TTextOutRecord;
}  // namespace platform::text

namespace vyk {

using platform::String;

class THtCanvasGDI;
class THtFont;
class THtFontGDI;
struct THtCharPlacement;

// Probe recordings the replay accepts: up to 4 MiB in the desktop's record sizes, at
// most this many fonts.
constexpr int64_t kMaxProbeBytes = 0x400000;
constexpr int32_t kMaxProbeFonts = 256;
// A font's cmap table is read only within these sizes.
constexpr int64_t kMinCmapBytes = 4;
constexpr int64_t kMaxCmapBytes = 0x4000000;

struct THtGdiTallRun {
  int32_t Start = 0;  // 0-based
  int32_t Count = 0;
  uint8_t Level = 0;
  bool Subst = false;   // missing from the font: a substitute face draws it
  bool Chrome = false;  // substituted right-to-left letters
};
using THtGdiTallRuns = std::vector<THtGdiTallRun>;

// --- text preparation ---

// The length (1 or 2) of the variation selector at Index, 0 when there is none.
int32_t VariationSelectorLen(std::u16string_view Text, int32_t Index);
// Per code unit: it belongs to a variation selector.
std::vector<bool> SelectorMask(std::u16string_view Text);
// The runs of variation selectors the font would draw visibly, taken out; Map holds,
// for each kept code unit, its index in the text. Font is selected in FFontDC.
void StripVisibleSelectors(THtFontGDI& Font, String& Text, std::vector<int32_t>& Map);
// A copy of Count units of Text with the visible selectors taken out; false (Out the
// copy, Map empty) when the range holds no selector.
bool StripSelectors(THtFontGDI& Font, std::u16string_view Text, int32_t Count, String& Out, std::vector<int32_t>& Map);
// The controls U+0000..U+0009, U+000B, U+000E..U+001F and U+007F become U+FFFF;
// true when any did.
bool MarkControlChars(String& Text);
// A right-to-left or Arabic-number character in the first Count units.
bool HasRtlText(std::u16string_view Text, int32_t Count);
// A substituted character of Hebrew or Arabic script.
bool NeedsChromeFace(bool Substituted, char16_t C);

// --- letter spacing ---

// LetterSpacing * 1000 / FHeight; 0 without spacing or height.
float LetterSpacingUnits(const THtTextStyle& Style, const THtFont& Font);
// Round(x * (a + c)) - Round(x * a): the whole share of c characters after a others.
int32_t SpreadShare(double X, int64_t A, int64_t C);
// The spacing added to the placement's advances cluster by cluster; Lead takes the
// first share of a right-to-left text.
void AddLetterSpacing(THtCharPlacement& P, int32_t GlyphCount, int32_t CharCount, float Spacing, bool RTL,
                      int32_t& Lead);

// --- fonts and runs ---

// The meter when the font draws shifted and a meter is given, else the font.
THtFont* FontForShift(THtFontGDI& Font, THtFont* Meter);
float DrawShiftFor(THtFontGDI& Font, THtFont* Meter);
// The placed width, or the text extent when the face cannot place the text.
int32_t RunWidth(platform::text::TTextDevice& DC, std::u16string_view Text, int32_t Count, bool RTL,
                 THtCharPlacement& P);
// Count units of Text drawn at (X, Y) with the fonts the devices have selected; the
// width drawn.
int32_t DrawRun(THtCanvasGDI& DC, platform::text::TTextDevice& FontDC, std::u16string_view Text, int32_t Count,
                bool RTL, bool Editor, int32_t X, int32_t Y, bool RTLReading, THtCharPlacement& P, float Spacing);
// The text drawn as the records of the system's string-drawing call, letter spacing
// spread over them in display order; false when the recording is not one to replay.
bool DrawTextViaMetafile(THtCanvasGDI& DC, platform::text::TTextDevice& FontDC, std::u16string_view Text, int32_t X,
                         int32_t Y, bool RTL, float Spacing);
// The records' places and advances with Spacing spread over Length characters.
void ApplyEmfLetterSpacing(std::vector<platform::text::TTextOutRecord>& Records, float Spacing, int32_t Length);
// The system's string-drawing call itself.
void SystemDrawText(THtCanvasGDI& DC, platform::text::TTextDevice& FontDC, std::u16string_view Text, int32_t X,
                    int32_t Y, bool RTL);

// --- tall-cell fonts (TallCellsGDI.cpp) ---

void LoadAstralRanges(THtFontGDI& Font);
bool HasAstralGlyph(THtFontGDI& Font, char32_t CodePoint);
bool BuildTallRuns(THtFontGDI& Font, std::u16string_view Text, int32_t Count, bool RTL, THtGdiTallRuns& Runs);
bool TallMeasure(THtFontGDI& Font, std::u16string_view Text, int32_t Count, bool RTL, THtCharPlacement& P,
                 int32_t& Width);
bool TallDraw(THtCanvasGDI& DC, THtFontGDI& Font, std::u16string_view Text, int32_t Count, bool RTL, bool Editor,
              THtCharPlacement& P, float Spacing);

}  // namespace vyk
