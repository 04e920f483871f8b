// Stand-ins for the text side of the text interface: text formats, typographies (sets
// of OpenType features), text layouts and the renderer a layout draws through.
//
// A layout here is one line: every layout the second canvas family makes turns word
// wrapping off. Its text is split into runs by font fallback (the format's, else the
// installed fonts'), by bidirectional level and by the ranges its attributes were set
// on; each run is shaped by HarfBuzz with the run's features. Glyph runs go to the
// renderer in display order with their glyphs in logical order: a right-to-left run's
// origin is its right end and its glyphs advance leftwards. A line is justified only
// when it is not the paragraph's last, so a one-line layout never is.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/graphics/GraphicsTypes.h"
#include "platform/text/FontFace.h"
#include "vyk/htcanvasDX/DXWrite.h"

namespace platform::graphics {
class TGraphicsPath;
}

namespace vyk {

class TDXBrush;

struct TDWriteTextRange {
  uint32_t startPosition = 0;
  uint32_t length = 0;
};

enum class TDWriteWordWrapping : uint8_t { Wrap, NoWrap };
enum class TDWriteLineSpacingMethod : uint8_t { Default, Uniform };
enum class TDWriteTextAlignment : uint8_t { Leading, Trailing, Center, Justified };
enum class TDWriteMeasuringMode : uint8_t { Natural, GdiClassic };

// A feature tag: its first character in the lowest byte.
constexpr uint32_t DWriteFeatureTag(char A, char B, char C, char D) {
  return static_cast<uint32_t>(static_cast<uint8_t>(A)) | static_cast<uint32_t>(static_cast<uint8_t>(B)) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(C)) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(D)) << 24;
}

struct TDWriteFontFeature {
  uint32_t nameTag = 0;
  uint32_t parameter = 0;
};

class TDWriteTypography {
 public:
  HRESULT AddFontFeature(TDWriteFontFeature Feature);
  uint32_t GetFontFeatureCount() const { return static_cast<uint32_t>(FFeatures.size()); }
  HRESULT GetFontFeature(uint32_t Index, TDWriteFontFeature& Feature) const;
  // The features as the shaper takes them.
  std::vector<platform::text::TFeatureSetting> Settings() const;

 private:
  std::vector<TDWriteFontFeature> FFeatures;
};

class TDWriteTextFormat {
 public:
  TDWriteTextFormat(std::u16string AFamily, std::shared_ptr<const TDWriteFontCollection> ACollection, int32_t AWeight,
                    TDWriteFontStyle AStyle, int32_t AStretch, float ASize, std::u16string ALocale);

  const std::u16string& GetFontFamilyName() const { return FFamily; }
  const std::shared_ptr<const TDWriteFontCollection>& GetFontCollection() const { return FCollection; }
  int32_t GetFontWeight() const { return FWeight; }
  TDWriteFontStyle GetFontStyle() const { return FStyle; }
  int32_t GetFontStretch() const { return FStretch; }
  float GetFontSize() const { return FSize; }
  const std::u16string& GetLocaleName() const { return FLocale; }

  HRESULT SetWordWrapping(TDWriteWordWrapping Value);
  TDWriteWordWrapping GetWordWrapping() const { return FWrapping; }
  HRESULT SetLineSpacing(TDWriteLineSpacingMethod Method, float Spacing, float Baseline);
  HRESULT GetLineSpacing(TDWriteLineSpacingMethod& Method, float& Spacing, float& Baseline) const;
  HRESULT SetFontFallback(std::shared_ptr<const TDWriteFontFallback> Value);
  const std::shared_ptr<const TDWriteFontFallback>& GetFontFallback() const { return FFallback; }

 private:
  std::u16string FFamily;
  std::shared_ptr<const TDWriteFontCollection> FCollection;
  int32_t FWeight;
  TDWriteFontStyle FStyle;
  int32_t FStretch;
  float FSize;
  std::u16string FLocale;
  TDWriteWordWrapping FWrapping = TDWriteWordWrapping::Wrap;
  TDWriteLineSpacingMethod FSpacingMethod = TDWriteLineSpacingMethod::Default;
  float FSpacing = 0;
  float FBaseline = 0;
  std::shared_ptr<const TDWriteFontFallback> FFallback;
};

// E_INVALIDARG for an empty family name or a size that is not above 0.
HRESULT DWriteCreateTextFormat(std::u16string_view Family, std::shared_ptr<const TDWriteFontCollection> Collection,
                               int32_t Weight, TDWriteFontStyle Style, int32_t Stretch, float Size,
                               std::u16string_view Locale, std::shared_ptr<TDWriteTextFormat>& Format);

struct TDWriteGlyphOffset {
  float advanceOffset = 0;   // to the right
  float ascenderOffset = 0;  // up
};

struct TDWriteGlyphRun {
  std::shared_ptr<const TDWriteFontFace> fontFace;
  float fontEmSize = 0;
  std::vector<uint16_t> glyphIndices;
  std::vector<float> glyphAdvances;
  std::vector<TDWriteGlyphOffset> glyphOffsets;
  bool isSideways = false;
  uint32_t bidiLevel = 0;
};

struct TDWriteGlyphRunDescription {
  const char16_t* string = nullptr;  // the run's characters
  uint32_t stringLength = 0;
  const uint16_t* clusterMap = nullptr;  // per character: its cluster's first glyph
  uint32_t textPosition = 0;             // of the run's first character in the layout's text
};

struct TDWriteStrikethrough {
  float width = 0;
  float thickness = 0;
  float offset = 0;  // from the baseline, negative above it
  bool rightToLeft = false;
};

// Where a layout's glyph runs go. Context is the caller's, handed through.
class IDWTextRenderer {
 public:
  virtual ~IDWTextRenderer() = default;
  virtual bool IsPixelSnappingDisabled(void* Context) = 0;
  virtual platform::graphics::TAffine GetCurrentTransform(void* Context) = 0;
  virtual float GetPixelsPerDip(void* Context) = 0;
  virtual HRESULT DrawGlyphRun(void* Context, float BaselineOriginX, float BaselineOriginY, TDWriteMeasuringMode Mode,
                               const TDWriteGlyphRun& Run, const TDWriteGlyphRunDescription& Description,
                               const std::shared_ptr<TDXBrush>& Effect) = 0;
  virtual HRESULT DrawUnderline(void* Context, float BaselineOriginX, float BaselineOriginY, float Width,
                                const std::shared_ptr<TDXBrush>& Effect) = 0;
  virtual HRESULT DrawStrikethrough(void* Context, float BaselineOriginX, float BaselineOriginY,
                                    const TDWriteStrikethrough& Strikethrough, const std::shared_ptr<TDXBrush>& Effect) = 0;
  virtual HRESULT DrawInlineObject(void* Context, float OriginX, float OriginY) = 0;
};

struct TDWriteTextMetrics {
  float left = 0;
  float top = 0;
  float width = 0;
  float widthIncludingTrailingWhitespace = 0;
  float height = 0;
  float layoutWidth = 0;
  float layoutHeight = 0;
  uint32_t lineCount = 0;
};

struct TDWriteLineMetrics {
  uint32_t length = 0;
  float height = 0;
  float baseline = 0;
};

struct TDWriteHitTestMetrics {
  uint32_t textPosition = 0;
  uint32_t length = 0;
  float left = 0;
  float top = 0;
  float width = 0;
  float height = 0;
};

class TDWriteTextLayout {
 public:
  TDWriteTextLayout(std::u16string_view Text, std::shared_ptr<const TDWriteTextFormat> Format, float MaxWidth,
                    float MaxHeight);
  ~TDWriteTextLayout();
  TDWriteTextLayout(const TDWriteTextLayout&) = delete;
  TDWriteTextLayout& operator=(const TDWriteTextLayout&) = delete;

  const std::u16string& Text() const { return FText; }
  const TDWriteTextFormat& Format() const { return *FFormat; }
  float MaxWidth() const { return FMaxWidth; }
  float MaxHeight() const { return FMaxHeight; }

  // --- attributes over ranges (clipped to the text) ---
  HRESULT SetTypography(std::shared_ptr<const TDWriteTypography> Typography, TDWriteTextRange Range);
  HRESULT SetDrawingEffect(std::shared_ptr<TDXBrush> Effect, TDWriteTextRange Range);
  HRESULT SetStrikethrough(bool Value, TDWriteTextRange Range);
  HRESULT SetFontWeight(int32_t Weight, TDWriteTextRange Range);
  HRESULT SetFontStyle(TDWriteFontStyle Style, TDWriteTextRange Range);
  // --- the whole layout ---
  HRESULT SetReadingDirection(bool RightToLeft);
  HRESULT SetWordWrapping(TDWriteWordWrapping Value);
  HRESULT SetTextAlignment(TDWriteTextAlignment Value);
  TDWriteTextAlignment GetTextAlignment() const { return FAlignment; }
  HRESULT SetLineSpacing(TDWriteLineSpacingMethod Method, float Spacing, float Baseline);
  // Characters are cut from the end until the rest and an ellipsis fit the width.
  HRESULT SetEllipsisTrimming(bool Value);

  const std::shared_ptr<const TDWriteTypography>& TypographyAt(uint32_t Position) const;
  bool StrikethroughAt(uint32_t Position) const;
  const std::shared_ptr<TDXBrush>& DrawingEffectAt(uint32_t Position) const;

  HRESULT GetMetrics(TDWriteTextMetrics& Metrics);
  HRESULT GetLineMetrics(TDWriteLineMetrics* Metrics, uint32_t MaxCount, uint32_t& Count);
  // The one line's box of the characters, at the origin.
  HRESULT HitTestTextRange(uint32_t Position, uint32_t Length, float OriginX, float OriginY,
                           TDWriteHitTestMetrics& Metrics, uint32_t& Count);
  HRESULT Draw(void* Context, IDWTextRenderer& Renderer, float OriginX, float OriginY);

  // How many times the runs were built.
  int32_t BuildCount() const { return FBuildCount; }

 private:
  struct TRun;
  struct TAttributes;

  void Invalidate();
  void Build();
  // The runs of the first Length characters, unplaced.
  std::vector<TRun> MakeRuns(uint32_t Length) const;
  void Place();

  std::u16string FText;
  std::shared_ptr<const TDWriteTextFormat> FFormat;
  float FMaxWidth;
  float FMaxHeight;
  std::unique_ptr<TAttributes> FAttributes;
  bool FRTL = false;
  TDWriteTextAlignment FAlignment = TDWriteTextAlignment::Leading;
  TDWriteLineSpacingMethod FSpacingMethod = TDWriteLineSpacingMethod::Default;
  float FSpacing = 0;
  float FBaseline = 0;
  bool FEllipsis = false;
  bool FBuilt = false;
  int32_t FBuildCount = 0;
  std::vector<TRun> FRuns;  // in display order
  float FLineLeft = 0;
  float FLineWidth = 0;
  float FTrailingWhitespace = 0;
  float FAscent = 0;
  float FDescent = 0;
};

HRESULT DWriteCreateTextLayout(std::u16string_view Text, const std::shared_ptr<const TDWriteTextFormat>& Format,
                               float MaxWidth, float MaxHeight, std::unique_ptr<TDWriteTextLayout>& Layout);

// Where each glyph of the run is drawn when the run's origin is (X, Y).
std::vector<platform::graphics::TPointD> DWriteGlyphOrigins(const TDWriteGlyphRun& Run, double X, double Y);

// The glyphs' outlines, each glyph placed as the run places it from (0, 0), into Path.
HRESULT DWriteGlyphRunOutline(const TDWriteGlyphRun& Run, platform::graphics::TGraphicsPath& Path);

}  // namespace vyk
