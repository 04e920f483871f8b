// The runs a text splits into before it is laid out (words, numbers, spaces, tabs,
// line breaks, punctuation, single East Asian or emoji clusters) with their break
// hints and direction classes, and the small text records every canvas shares.
#pragma once

#include <cstdint>
#include <span>

#include "platform/rtl/String.h"
#include "vyk/htcanvas/ClassInfo.h"
#include "vyk/htcanvas/CssSeams.h"
#include "vyk/htcanvas/forward.h"
#include "vyk/htutils/BlockHeap.h"
#include "vyk/htutils/CharBidi.h"
#include "vyk/htutils/FontStyles.h"
#include "vyk/htutils/Object.h"
#include "vyk/htutils/ObjectList.h"

namespace vyk {

using platform::String;

enum THtTextRunFlag : uint8_t {
  trfSpace,
  trfBlank,
  trfRTL,
  trfBreakBefore,
  trfBreakAfter,
  trfLineBreak,
  trfProhibitRightBreak,
  trfProhibitLeftBreak,
  trfHidden,
  trfProcessed,
  trfBlock,
  trfOutofFlow,
  trfInlineStart,
  trfInlineEnd,
  trfCollapsible,
  trfText,
  trfSpellIncorrect,
  trfHyphen,
  trfTab,
};

// A set of THtTextRunFlag, one bit per member. The members fit in three bytes, kept
// byte by byte: a run then packs its flags and its direction class into one word.
class THtTextRunFlags {
 public:
  constexpr THtTextRunFlags() = default;
  constexpr THtTextRunFlags(std::initializer_list<THtTextRunFlag> flags) {
    for (auto f : flags) Include(f);
  }
  constexpr bool Contains(THtTextRunFlag f) const { return (FBytes[f >> 3] >> (f & 7)) & 1; }
  constexpr void Include(THtTextRunFlag f) { FBytes[f >> 3] = uint8_t(FBytes[f >> 3] | (1u << (f & 7))); }
  constexpr void Exclude(THtTextRunFlag f) { FBytes[f >> 3] = uint8_t(FBytes[f >> 3] & ~(1u << (f & 7))); }
  constexpr void Set(THtTextRunFlag f, bool On) { On ? Include(f) : Exclude(f); }
  constexpr uint32_t Bits() const { return FBytes[0] | uint32_t(FBytes[1]) << 8 | uint32_t(FBytes[2]) << 16; }
  constexpr bool operator==(const THtTextRunFlags&) const = default;

 private:
  static constexpr int kBytes = 3;
  uint8_t FBytes[kBytes] = {};
};
static_assert(trfTab < 8 * 3, "the run flags outgrew their three bytes");

// The text run family's class reference: its virtual constructor.
class THtTextRunClassInfo : public THtClassInfo {
 public:
  using THtClassInfo::THtClassInfo;

  virtual THtTextRun* Create() const = 0;
};

template <class T>
class THtTextRunClassOf final : public THtTextRunClassInfo {
 public:
  using THtTextRunClassInfo::THtTextRunClassInfo;

  THtTextRun* Create() const override { return new T(); }
};

// In a run class derived from THtTextRun (layout's line blocks).
#define HT_TEXT_RUN_CLASS(TName)                                \
 public:                                                        \
  static const ::vyk::THtTextRunClassOf<TName> ClassInfo;       \
  ::vyk::THtTextRunClass ClassType() const override { return &ClassInfo; }

#define HT_TEXT_RUN_CLASS_IMPL(TName, TParentName) \
  constinit const ::vyk::THtTextRunClassOf<TName> TName::ClassInfo{#TName, &TParentName::ClassInfo}

class THtTextRun : public TObject {
 public:
  static const THtTextRunClassOf<THtTextRun> ClassInfo;
  virtual THtTextRunClass ClassType() const { return &ClassInfo; }

  // Runs and line blocks come in their tens of thousands, one per word or East Asian
  // character: they are carved from the tree's block heap, without a header each.
  static void* operator new(size_t Size) { return HtTreeObjectNew(Size); }
  static void operator delete(void* P, size_t Size) noexcept { HtTreeObjectDelete(P, Size); }

  int32_t Start = 0;  // 1-based
  int32_t Count = 0;  // UTF-16 code units
  float LogicalWidth = 0;
  THtTextRunFlags Flags;
  THtTextRunBidi Bidi = bdNeutral;
  // The line number layout fills lives with the line blocks (THtLineBlock::Line): a
  // run as the splitter makes it never has one, and a long text makes ninety thousand.
};

// Owns its runs.
class THtTextRuns : public THtObjectList {
 public:
  THtTextRuns() : THtObjectList(true) {}

  // One per text element: carved from the tree's block heap like the runs.
  static void* operator new(size_t Size) { return HtTreeObjectNew(Size); }
  static void operator delete(void* P, size_t Size) noexcept { HtTreeObjectDelete(P, Size); }

  float FontScale = 1;
  THtTextRun* GetRun(int32_t Index) const { return static_cast<THtTextRun*>(Get(Index)); }
};

struct THtTextStyle {
  float WordSpacing = 0;
  float LetterSpacing = 0;
  float Opacity = 1;
  TCSSTextOverflow Overflow = toClip;
  bool Shadow = false;
  bool RTL = false;
  bool EditorMode = false;
  uint32_t Color = 0;
  uint32_t ShadowColor = 0;
  uint32_t DecorationColor = 0;
  TCSSTextDecorationStyle DecorationStyle = tsSolid;
  float ShadowX = 0;
  float ShadowY = 0;
  float ShadowBlur = 0;
  TCSSWritingMode WritingMode = wmHorizontalTB;
  TCSSUnicodeBidi UnicodeBidi = ubNormal;
  String FontFeatures;

  // Every field zero, Opacity 1.
  void Reset() { *this = THtTextStyle{}; }
  static THtTextStyle Default() { return THtTextStyle{}; }
  void Assign(const THtTextStyle& Source) { *this = Source; }
};

// The process-wide reset style for measurements that need no style; it exists from
// start-up to shut-down.
const THtTextStyle& HtDefaultTextStyle();
void ResetDefaultTextStyle();
void FinalizeDefaultTextStyle();

// A prepared text layout of back ends that make them.
class THtTextObject : public TObject {
 public:
  virtual void SetColor(uint32_t Color, int32_t FirstChar, int32_t Length) = 0;
  virtual void SetStyle(THtFontStyles Style, int32_t FirstChar, int32_t Length, uint32_t AUnderlineColor,
                        TCSSTextDecorationStyle AUnderlineStyle) = 0;
  virtual void SetAlignment(THAlign Align) = 0;

  bool Ellipsis = false;
  bool Shadow = false;
  float ShadowX = 0;
  float ShadowY = 0;
  uint32_t ShadowColor = 0;
};

// Every value with an index in [First, First + Count - 1], clipped to the array, is
// exactly 0; an empty range is.
bool SinglesAllZero(std::span<const float> Values, int32_t First, int32_t Count);

// The characters of s from AFirstChar (1-based) for ALength (negative: to the end),
// clipped to s: the range the canvases' text operations take.
std::u16string_view HtTextRange(const String& s, int32_t AFirstChar, int32_t ALength);

}  // namespace vyk
