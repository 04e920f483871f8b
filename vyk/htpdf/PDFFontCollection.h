// The PDF canvas's fonts: THtPDFFontCollection makes THtFontPDF objects, loads the font
// file of each name and style once into a TOTFFont kept for embedding, and shares one
// TPDFFontData per face, where the canvas records which codes and glyphs pages used.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/rtl/String.h"
#include "vyk/htcanvas/Font.h"
#include "vyk/htcanvas/FontCollection.h"
#include "vyk/htfonts/FontManager.h"
#include "vyk/htfonts/forward.h"

namespace vyk {

using platform::String;

// One face's font file and what pages drew with it.
class TPDFFontData : public TObject {
 public:
  // The smallest and largest UTF-16 unit drawn; CIDMin stays 0 until first use.
  int32_t CIDMin = 0;
  int32_t CIDMax = 0;
  // The smallest and largest glyph id drawn.
  int32_t GIDMin = 0;
  int32_t GIDMax = 0;
  // Owned by the collection.
  TOTFFont* OTFFont = nullptr;
  // Every glyph drawn with the text it stands for: the characters of its cluster in the
  // shaped run (a ligature's several, a contextual form's one; empty for the further
  // glyphs a character became, and for glyph 0). The first text recorded stays. The
  // file's ToUnicode map is written from it.
  std::map<uint16_t, String> Glyphs;

  // Records a shaped run of Text: every glyph, with its text. A run the page shows
  // under an ActualText span (Spanned) gives no text to the glyphs of a cluster of
  // several: which of them stands for which character is not known, and the span gives
  // the run's text.
  void RecordGlyphs(const THtLayout& Layout, std::u16string_view Text, bool Spanned = false);
};

class THtFontPDF : public THtFont {
  HT_FONT_CLASS(THtFontPDF, THtFontClassInfo)
 public:
  using THtFont::THtFont;

  // The face's family becomes the one its file was taken from.
  void SetFamily(const String& Value) { FFamily = Value; }

  // Set on the first font of a face. Deliberately the collection, not this font, frees
  // the face's data: fonts may be purged from the cache while other sizes share it.
  bool FOwnsData = false;
  // Shared by every size of the face.
  TPDFFontData* FontData = nullptr;
  // The font resource name: "F" and the face number.
  String ID;
};

// The installed font file for a family and style, with the face in it; no bytes when
// there is none.
using THtFontFileSource = std::function<THtFontFile(std::u16string_view Family, THtFontStyles Style)>;

class THtPDFFontCollection : public THtFontCollection {
 public:
  // ACanvasClass is the PDF canvas class, whose font class is THtFontPDF.
  THtPDFFontCollection(THtCanvasClass ACanvasClass, bool AShared);
  ~THtPDFFontCollection() override;

  // A font per name, size and style without decorations; its style is that of the
  // latest request. The fallback list is not used.
  THtFont* GetFont(const String& AName, float ASize, THtFontStyles AStyle,
                   std::span<const String> AFallbacks = {}) override;

  // One face: what it was asked for and its data. A face's position is its number.
  struct TFace {
    String Key;  // lower-case name "|" style number
    String Name;
    THtFontStyles Style;
    std::unique_ptr<TOTFFont> FontFile;
    std::unique_ptr<TPDFFontData> Data;
  };

  int32_t FaceCount() const { return static_cast<int32_t>(FFaces.size()); }
  const TFace& Face(int32_t Index) const { return *FFaces[static_cast<size_t>(Index)]; }

  // Where font files come from: the installed fonts unless replaced (tests pin files).
  THtFontFileSource FontFileSource;

 private:
  std::vector<std::unique_ptr<TFace>> FFaces;
  std::unordered_map<String, int32_t> FFaceIndex;
};

}  // namespace vyk
