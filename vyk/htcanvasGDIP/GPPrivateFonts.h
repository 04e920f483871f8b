// The fonts documents bring (web fonts, embedded fonts), loaded for one font
// collection: TGPPrivateFonts keeps each under the lower-cased name it was registered
// with, and finds a family by that name among the families its faces carry.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "platform/graphics/PrivateFontCollection.h"
#include "platform/rtl/String.h"
#include "vyk/htutils/FontStyles.h"
#include "vyk/htutils/Object.h"

namespace platform {
class TStream;
namespace text {
class TFontFace;
}
}  // namespace platform

namespace vyk {

using platform::String;

class TGPPrivateFonts;

// One loaded private font.
class TGPPrivateFontData : public TObject {
 public:
  explicit TGPPrivateFontData(TGPPrivateFonts* AOwner);
  TGPPrivateFontData(TGPPrivateFonts* AOwner, const void* AData, int64_t ADataSize);
  // Reads the font file's bytes (a regular file of at most the font size limit).
  TGPPrivateFontData(TGPPrivateFonts* AOwner, const String& AFontUrl);
  ~TGPPrivateFontData() override;

  // Empties every field.
  void Release();
  // Copies Len bytes, opens them as a face and adds it to the owner's collection.
  void LoadData(const void* Source, int64_t Len);

  TGPPrivateFonts* FOwner = nullptr;
  std::vector<uint8_t> FFontData;
  int64_t FFontDataSize = 0;
  // The face made from the bytes.
  std::shared_ptr<const platform::text::TFontFace> FFontHandle;
  String FFontFile;
  // The style it was registered for.
  THtFontStyles FStyle;
};

class TGPFonts : public TObject {
 public:
  ~TGPFonts() override;

  // The family registered under AFontName (letter case ignored) that offers the
  // style: the faces registered under the name, each as the style it was registered
  // for (the face of exactly the style alone when there is one); else a family of the
  // faces whose name equals the first 31 characters of AFontName ignoring case, or
  // holds them in its lower-cased name. None otherwise.
  std::unique_ptr<platform::graphics::TFontFamily> GetFont(const String& AFontName, THtFontStyles AStyle);
  // The family registered under AFontName whose name equals it, ignoring case.
  bool GetFontFamily(const String& AFontName, std::unique_ptr<platform::graphics::TFontFamily>& FontFamily);
  std::vector<String> GetFamilyNames();
  bool HasName(const String& ALowerName) const;

  // Lower-cased registration names, each with its font, in order; owning.
  std::vector<std::pair<String, std::unique_ptr<TGPPrivateFontData>>> FontNames;
  // The collection searched; set by a derived class's constructor.
  platform::graphics::TPrivateFontCollection* Fonts = nullptr;

 protected:
  virtual platform::graphics::TPrivateFontCollection* CreateCollection() = 0;
};

class TGPPrivateFonts : public TGPFonts {
 public:
  TGPPrivateFonts();
  ~TGPPrivateFonts() override;

  // The font of a file, registered under FontName; none when it cannot be loaded.
  TGPPrivateFontData* AddFont(const String& FontName, THtFontStyles AStyle, const String& FontUrl);
  // The font in a stream's bytes (a memory stream's own, any other read from the
  // start); none when it is empty or cannot be loaded. Nothing raises.
  TGPPrivateFontData* AddFontData(const String& FontName, THtFontStyles AStyle, platform::TStream& FontData);

 protected:
  platform::graphics::TPrivateFontCollection* CreateCollection() override;

 private:
  std::unique_ptr<platform::graphics::TPrivateFontCollection> FCollection;
};

// Bold for a desktop graphics font: bold, semibold or black.
bool HtGPBold(THtFontStyles AStyle);

}  // namespace vyk
