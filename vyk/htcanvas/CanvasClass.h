// The canvas family's class reference: the virtual constructor and the class-level
// operations, the ones text measuring and font lookup call on a canvas class without
// an instance. A back end that overrides some of them derives its record type from
// its parent's and names it in HT_CANVAS_CLASS.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "platform/rtl/String.h"
#include "vyk/htcanvas/ClassInfo.h"
#include "vyk/htcanvas/forward.h"
#include "vyk/htutils/ByteConversions.h"

namespace vyk {

using platform::String;
class TObject;

enum THtCanvasFlag : uint8_t {
  hcfNeedBuffer,
  hcfCacheTextWidth,
  hcfScaleCanvasDrawing,
  hcfSupportsTextLayouts,
  hcfSupportsSimpleLayouts,
  hcfFullRepaint,
  hcfSupportsImageRef,
  hcfHasVSync,
  hcfIntCoordinates,
};

// A set of THtCanvasFlag, one bit per member.
class THtCanvasFlags {
 public:
  constexpr THtCanvasFlags() = default;
  constexpr THtCanvasFlags(std::initializer_list<THtCanvasFlag> flags) {
    for (auto f : flags) FBits |= 1u << f;
  }
  constexpr bool Contains(THtCanvasFlag f) const { return (FBits >> f) & 1; }
  constexpr void Include(THtCanvasFlag f) { FBits |= 1u << f; }
  constexpr void Exclude(THtCanvasFlag f) { FBits &= ~(1u << f); }
  constexpr uint32_t Bits() const { return FBits; }
  constexpr bool operator==(const THtCanvasFlags&) const = default;

 private:
  uint32_t FBits = 0;
};

// Slots 3 and 5 to 22, 38 and 39 of the canvas; the others are the instance's.
// The operations marked abstract raise EAbstractError: every back end provides them.
class THtCanvasClassInfo : public THtClassInfo {
 public:
  using THtClassInfo::THtClassInfo;

  // The back end's installed family names, lower-cased; process-wide. Abstract.
  virtual THtStringList* AllFonts() const;
  // The virtual constructor.
  virtual THtCanvas* Create() const = 0;
  virtual THtBrushClass BrushClass() const;
  virtual THtPenClass PenClass() const;
  // THtFont.
  virtual THtFontClass FontClass() const;
  // None until the image classes exist.
  virtual THtImageClass ImageClass() const;
  // The record path.
  virtual THtPathClass PathClass() const;
  virtual THtPageClass PageClass() const;
  // The class itself.
  virtual THtCanvasClass PrintCanvasClass() const;
  // None until the bitmap classes exist.
  virtual THtBitmapClass BitmapClass() const;
  virtual THtFontCollection* SharedFontCollection() const;
  // A new collection of this class, owned by the caller.
  virtual THtFontCollection* CreateFontCollection() const;
  virtual THtCanvasFlags GetFlags() const;
  virtual void GetFonts(TFastStringList& List) const;
  // Whether AllFonts (filled from GetFonts on first use) holds the family, also
  // after weight and style words are cut off its name. Under the canvas lock.
  virtual bool HasFont(std::u16string_view FontName) const;
  virtual THtBytes ImageListItemtoBytes(TObject* ImageList, int32_t Index) const;
  // The advance of ALength characters of s from AFirstChar (1-based). Abstract.
  virtual float MeasureString(const String& s, THtFont* Font, const THtTextStyle& TextStyle, float Scale,
                              int32_t AFirstChar, int32_t ALength) const;
  // Appends the runs of s (words, spaces, breaks, tabs, punctuation, East Asian
  // clusters) with their break hints and direction classes.
  virtual void SplitString(const String& s, THtTextRuns* Runs, THtTextRunClass RunClass, bool AHangulBreak) const;
  // The generic families and a few aliases become the families they stand for.
  virtual void DecodeFontFamily(String& Family) const;
  // DecodeFontFamily; ALast is for back ends.
  virtual void DecodeFontFamilyInChain(String& Family, bool ALast) const;
  virtual bool PointInPath(float X, float Y, THtPath* Path) const;
  virtual bool PointOnPath(float X, float Y, THtPath* Path, float w) const;

  // "Consolas" when the class has it, else "Courier New".
  String MonoFace() const;
};

template <class T, class TInfo = THtCanvasClassInfo>
class THtCanvasClassOf final : public TInfo {
 public:
  using TInfo::TInfo;

  THtCanvas* Create() const override { return new T(); }
};

// In a canvas class derived from THtCanvas (it must offer a constructor without
// arguments). TInfoName is the record type with the class's class-level operations,
// ::vyk::THtCanvasClassInfo when it keeps its parent's; HT_CANVAS_CLASS_IMPL names the
// same type.
#define HT_CANVAS_CLASS(TName, TInfoName)                               \
 public:                                                                \
  static const ::vyk::THtCanvasClassOf<TName, TInfoName> ClassInfo;     \
  ::vyk::THtCanvasClass ClassType() const override { return &ClassInfo; }

#define HT_CANVAS_CLASS_IMPL(TName, TParentName, TInfoName) \
  constinit const ::vyk::THtCanvasClassOf<TName, TInfoName> TName::ClassInfo{#TName, &TParentName::ClassInfo}

}  // namespace vyk
