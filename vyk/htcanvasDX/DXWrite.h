// Stand-ins, over fontconfig, HarfBuzz and FreeType (platform/text), for the font
// objects of the text interface the second canvas family measures and draws through:
// the factory with its registered loaders, font files read through a loader's
// streams, font collections (the installed fonts, or faces read from memory through a
// collection loader), families, fonts with their design metrics, font faces, and font
// fallback with its builder.
//
// They keep that interface's rules: a custom collection is built once from the files
// its loader's enumerator hands over and never changes; a font file's bytes are read
// through its stream's fragments and never reach the installed fonts; a family's
// first matching font is the nearest in stretch, then style, then weight, made bold
// or slanted where the family lacks the face; fallback maps a text's beginning to the
// base family while that family holds it, else to the first family of the first
// mapping whose ranges hold the character and that holds it, else to an installed face.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/ComTypes.h"

namespace platform {
namespace graphics {
class TGraphicsFont;
}
namespace text {
class TFontFace;
}
}  // namespace platform

namespace vyk {

using platform::com::HRESULT;

class TDWriteFactory;
class TDWriteFontCollection;

// Status codes of the interface these objects stand in for.
inline constexpr HRESULT kDWriteFail = static_cast<HRESULT>(0x80004005);
inline constexpr HRESULT kDWriteInvalidArg = static_cast<HRESULT>(0x80070057);
inline constexpr HRESULT kDWriteFileNotFound = static_cast<HRESULT>(0x88985003);
inline constexpr HRESULT kDWriteAlreadyRegistered = static_cast<HRESULT>(0x88985006);

enum class TDWriteFontStyle : uint8_t { Normal = 0, Oblique = 1, Italic = 2 };

// Design units of a face.
struct TDWriteFontMetrics {
  uint16_t designUnitsPerEm = 0;
  uint16_t ascent = 0;
  uint16_t descent = 0;
  int16_t lineGap = 0;
  uint16_t capHeight = 0;
  uint16_t xHeight = 0;
  int16_t underlinePosition = 0;
  uint16_t underlineThickness = 0;
  int16_t strikethroughPosition = 0;
  uint16_t strikethroughThickness = 0;
};

// --- loading fonts from the caller's memory ---

class IDWFontFileStream {
 public:
  virtual ~IDWFontFileStream() = default;
  // The bytes [Offset, Offset + Size) in place; Context is handed back on release.
  virtual HRESULT ReadFileFragment(const void*& FragmentStart, uint64_t Offset, uint64_t Size, void*& Context) = 0;
  virtual void ReleaseFileFragment(void* Context) = 0;
  virtual HRESULT GetFileSize(uint64_t& Size) = 0;
  virtual HRESULT GetLastWriteTime(uint64_t& Time) = 0;
};

class IDWFontFileLoader {
 public:
  virtual ~IDWFontFileLoader() = default;
  virtual HRESULT CreateStreamFromKey(const void* Key, uint32_t KeySize,
                                      std::shared_ptr<IDWFontFileStream>& Stream) = 0;
};

// A font file: a key its loader turns into a stream.
class TDWriteFontFile {
 public:
  TDWriteFontFile(std::vector<uint8_t> AKey, std::shared_ptr<IDWFontFileLoader> ALoader)
      : FKey(std::move(AKey)), FLoader(std::move(ALoader)) {}

  const std::vector<uint8_t>& Key() const { return FKey; }
  const std::shared_ptr<IDWFontFileLoader>& Loader() const { return FLoader; }
  // The whole file through the loader's stream: its size, then one fragment.
  HRESULT ReadAll(std::vector<uint8_t>& Bytes) const;

 private:
  std::vector<uint8_t> FKey;
  std::shared_ptr<IDWFontFileLoader> FLoader;
};

class IDWFontFileEnumerator {
 public:
  virtual ~IDWFontFileEnumerator() = default;
  virtual HRESULT MoveNext(bool& HasCurrentFile) = 0;
  virtual HRESULT GetCurrentFontFile(std::shared_ptr<TDWriteFontFile>& File) = 0;
};

class IDWFontCollectionLoader {
 public:
  virtual ~IDWFontCollectionLoader() = default;
  virtual HRESULT CreateEnumeratorFromKey(TDWriteFactory& Factory, const void* Key, uint32_t KeySize,
                                          std::shared_ptr<IDWFontFileEnumerator>& Enumerator) = 0;
};

// --- fonts ---

// A face to draw glyphs with: the bytes and the style made from them.
class TDWriteFontFace {
 public:
  TDWriteFontFace(std::shared_ptr<const platform::text::TFontFace> AFace, bool ABold, bool AOblique);
  ~TDWriteFontFace();

  const std::shared_ptr<const platform::text::TFontFace>& Face() const { return FFace; }
  bool SimulateBold() const { return FSimulateBold; }
  bool SimulateOblique() const { return FSimulateOblique; }
  TDWriteFontMetrics GetMetrics() const;
  // The character map's glyph, 0 when there is none.
  uint16_t GlyphIndex(char32_t CodePoint) const;
  // The glyph's advance in design units.
  int32_t DesignAdvance(uint16_t Glyph) const;
  // The face as the graphics layer draws it (its em size is not used), made once.
  const platform::graphics::TGraphicsFont& DrawFont() const;

 private:
  std::shared_ptr<const platform::text::TFontFace> FFace;
  bool FSimulateBold;
  bool FSimulateOblique;
  mutable std::unique_ptr<platform::graphics::TGraphicsFont> FDrawFont;
};

class TDWriteFont {
 public:
  TDWriteFont(std::shared_ptr<const platform::text::TFontFace> AFace, std::u16string AFamily, int32_t AWeight,
              TDWriteFontStyle AStyle, int32_t AStretch, bool ABold, bool AOblique);

  const std::shared_ptr<const platform::text::TFontFace>& Face() const { return FFace; }
  // The family's name in English.
  const std::u16string& FamilyName() const { return FFamily; }
  int32_t Weight() const { return FWeight; }
  TDWriteFontStyle Style() const { return FStyle; }
  int32_t Stretch() const { return FStretch; }
  bool SimulateBold() const { return FSimulateBold; }
  bool SimulateOblique() const { return FSimulateOblique; }
  TDWriteFontMetrics GetMetrics() const;
  bool IsColorFont() const;
  bool HasCharacter(char32_t CodePoint) const;
  // The same face object on every call.
  std::shared_ptr<TDWriteFontFace> CreateFontFace() const;

 private:
  std::shared_ptr<const platform::text::TFontFace> FFace;
  std::u16string FFamily;
  int32_t FWeight;
  TDWriteFontStyle FStyle;
  int32_t FStretch;
  bool FSimulateBold;
  bool FSimulateOblique;
  mutable std::shared_ptr<TDWriteFontFace> FFontFace;
};

// A family's name in one locale.
struct TDWriteLocalizedName {
  std::u16string Locale;
  std::u16string Name;
};

class TDWriteFontFamily {
 public:
  virtual ~TDWriteFontFamily() = default;
  virtual const std::vector<TDWriteLocalizedName>& GetFamilyNames() const = 0;
  // The nearest font in stretch, then style, then weight; none when the family has
  // no font. Bold is made from a face 200 lighter than asked when 600 or more is
  // asked, a slant from an upright face when italic or oblique is asked.
  virtual std::shared_ptr<TDWriteFont> GetFirstMatchingFont(int32_t Weight, int32_t Stretch,
                                                            TDWriteFontStyle Style) const = 0;
  // The English name ("en-us"), else the first.
  std::u16string EnglishName() const;
};

class TDWriteFontCollection {
 public:
  virtual ~TDWriteFontCollection() = default;
  virtual uint32_t GetFontFamilyCount() const = 0;
  // None for an index beyond the count.
  virtual std::shared_ptr<TDWriteFontFamily> GetFontFamily(uint32_t Index) const = 0;
  // Letter case ignored.
  virtual HRESULT FindFamilyName(std::u16string_view Name, uint32_t& Index, bool& Exists) const = 0;
};

// --- fallback ---

// The text fallback asks about, position by position.
class IDWTextAnalysisSource {
 public:
  virtual ~IDWTextAnalysisSource() = default;
  virtual HRESULT GetTextAtPosition(uint32_t Position, const char16_t*& Text, uint32_t& Length) = 0;
  virtual HRESULT GetTextBeforePosition(uint32_t Position, const char16_t*& Text, uint32_t& Length) = 0;
  // True: right to left.
  virtual bool GetParagraphReadingDirection() = 0;
  virtual HRESULT GetLocaleName(uint32_t Position, uint32_t& Length, const char16_t*& Locale) = 0;
  virtual HRESULT GetNumberSubstitution(uint32_t Position, uint32_t& Length, const void*& Substitution) = 0;
};

// A whole text as fallback reads it: from its start, in one reading direction and one
// locale, without number substitution.
class TDWTextSource : public IDWTextAnalysisSource {
 public:
  TDWTextSource(std::u16string AText, bool ARTL, std::u16string ALocale)
      : FText(std::move(AText)), FRTL(ARTL), FLocale(std::move(ALocale)) {}

  HRESULT GetTextAtPosition(uint32_t Position, const char16_t*& Text, uint32_t& Length) override;
  HRESULT GetTextBeforePosition(uint32_t Position, const char16_t*& Text, uint32_t& Length) override;
  bool GetParagraphReadingDirection() override { return FRTL; }
  HRESULT GetLocaleName(uint32_t Position, uint32_t& Length, const char16_t*& Locale) override;
  HRESULT GetNumberSubstitution(uint32_t Position, uint32_t& Length, const void*& Substitution) override;

 private:
  uint32_t LengthFrom(uint32_t Position) const {
    return Position < FText.size() ? static_cast<uint32_t>(FText.size() - Position) : 0;
  }

  std::u16string FText;
  bool FRTL;
  std::u16string FLocale;
};

struct TDWriteUnicodeRange {
  char32_t First = 0;
  char32_t Last = 0;
};

// Characters of the ranges go to the first of the families that holds them.
struct TDWriteFallbackMapping {
  std::vector<TDWriteUnicodeRange> Ranges;
  std::vector<std::u16string> Families;
  // None: the installed fonts.
  std::shared_ptr<const TDWriteFontCollection> Collection;
  float Scale = 1;
};

class TDWriteFontFallback {
 public:
  // The mappings in order; the installed faces of fontconfig's choice follow them.
  explicit TDWriteFontFallback(std::vector<TDWriteFallbackMapping> AMappings);
  ~TDWriteFontFallback();

  const std::vector<TDWriteFallbackMapping>& Mappings() const { return FMappings; }
  // The font for the text from Position (Length characters): MappedLength characters
  // go to MappedFont at Scale; no font (and the characters none holds) when nothing
  // holds the first character.
  HRESULT MapCharacters(IDWTextAnalysisSource& Source, uint32_t Position, uint32_t Length,
                        const std::shared_ptr<const TDWriteFontCollection>& BaseCollection,
                        std::u16string_view BaseFamily, int32_t Weight, TDWriteFontStyle Style, int32_t Stretch,
                        uint32_t& MappedLength, std::shared_ptr<TDWriteFont>& MappedFont, float& Scale) const;

 private:
  struct TCache;

  std::vector<TDWriteFallbackMapping> FMappings;
  std::unique_ptr<TCache> FCache;
};

class TDWriteFontFallbackBuilder {
 public:
  HRESULT AddMapping(std::span<const TDWriteUnicodeRange> Ranges, std::span<const std::u16string> Families,
                     std::shared_ptr<const TDWriteFontCollection> Collection, float Scale);
  // Every mapping of the fallback after those added so far.
  HRESULT AddMappings(const TDWriteFontFallback& Fallback);
  HRESULT CreateFontFallback(std::shared_ptr<TDWriteFontFallback>& Fallback) const;

 private:
  std::vector<TDWriteFallbackMapping> FMappings;
};

// --- the factory ---

class TDWriteFactory {
 public:
  TDWriteFactory();
  ~TDWriteFactory();
  TDWriteFactory(const TDWriteFactory&) = delete;
  TDWriteFactory& operator=(const TDWriteFactory&) = delete;

  HRESULT RegisterFontFileLoader(const std::shared_ptr<IDWFontFileLoader>& Loader);
  HRESULT UnregisterFontFileLoader(const IDWFontFileLoader* Loader);
  HRESULT RegisterFontCollectionLoader(const std::shared_ptr<IDWFontCollectionLoader>& Loader);
  HRESULT UnregisterFontCollectionLoader(const IDWFontCollectionLoader* Loader);
  size_t RegisteredLoaderCount() const { return FFileLoaders.size() + FCollectionLoaders.size(); }

  // A file of a registered loader.
  HRESULT CreateCustomFontFileReference(const void* Key, uint32_t KeySize,
                                        const std::shared_ptr<IDWFontFileLoader>& Loader,
                                        std::shared_ptr<TDWriteFontFile>& File);
  // The files the registered loader's enumerator hands over, each read whole; a file
  // holding no readable face adds no family.
  HRESULT CreateCustomFontCollection(const std::shared_ptr<IDWFontCollectionLoader>& Loader, const void* Key,
                                     uint32_t KeySize, std::shared_ptr<TDWriteFontCollection>& Collection);
  // The installed fonts, made once.
  std::shared_ptr<TDWriteFontCollection> GetSystemFontCollection();
  // Fontconfig's fallback alone.
  std::shared_ptr<TDWriteFontFallback> GetSystemFontFallback();
  std::unique_ptr<TDWriteFontFallbackBuilder> CreateFontFallbackBuilder() { return std::make_unique<TDWriteFontFallbackBuilder>(); }

 private:
  std::vector<std::shared_ptr<IDWFontFileLoader>> FFileLoaders;
  std::vector<std::shared_ptr<IDWFontCollectionLoader>> FCollectionLoaders;
  std::shared_ptr<TDWriteFontCollection> FSystemCollection;
  std::shared_ptr<TDWriteFontFallback> FSystemFallback;
};

// The process's factory, made on first use; FreeDWriteFactory lets it go.
TDWriteFactory& DWriteFactory();
void FreeDWriteFactory();

}  // namespace vyk
