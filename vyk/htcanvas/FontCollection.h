// THtFontCollection: every canvas makes its fonts through one. It caches fonts under
// keys that hold everything making two requests equal, counts the documents using a
// shared collection, and registers the custom faces documents bring (web and
// embedded fonts), recognising equal font data by size and digest. Back ends derive
// their own collection and do the platform work in the virtual operations.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "platform/rtl/String.h"
#include "vyk/htcanvas/forward.h"
#include "vyk/htdictionary.h"
#include "vyk/htutils/FontStyles.h"
#include "vyk/htutils/ObjectList.h"

namespace platform {
class TStream;
}  // namespace platform

namespace vyk {

using platform::String;

// One custom face.
class THtFontFace : public TObject {
 public:
  THtFontFace();
  ~THtFontFace() override;

  String Key;     // lower-cased family "|" style number
  String Family;  // lower-cased
  int64_t Size = 0;
  uint64_t Digest = 0;
  // Registered while no document was current: RemoveOwner leaves it.
  bool Permanent = false;
  // The documents using the face; not owned.
  THtObjectList Owners{false};
  uint64_t Handle = 0;
  String FileName;
  bool AddedToAllFonts = false;
  // Further faces under the same key with other data; owning, made on first use.
  std::unique_ptr<THtObjectList> Extras;
};

// One private font of a back end.
class THtCustomFont : public TObject {
 public:
  String FontNameLower;  // lower-cased name "|" style number: the key
  String FontName;
  String FileName;
  std::vector<uint8_t> FontData;
  THtFontStyles FontStyle;
};

class THtFontCollection : public THtObjectDictionary {
 public:
  // Custom font data larger than this is refused.
  static constexpr int64_t kMaxCustomFontBytes = int64_t{64} << 20;

  THtFontCollection(THtCanvasClass ACanvasClass, bool AShared);
  virtual ~THtFontCollection();

  // --- virtual operations, in slot order ---
  // The cached font, created by the canvas class's font class on a miss.
  virtual THtFont* GetFont(const String& AName, float ASize, THtFontStyles AStyle,
                           std::span<const String> AFallbacks = {});
  // Reads an existing file and hands its bytes to AddFontStream; the platform never
  // opens a document's font file by its path.
  virtual void AddFontFile(const String& AFamily, const String& AFileName, THtFontStyles AStyle);
  // Nothing in the base.
  virtual void AddFontStream(const String& AFamily, platform::TStream& AStream, THtFontStyles AStyle);
  // Nothing in the base; a back end copies the private fonts of ASource it lacks.
  virtual void ImportFonts(THtFontCollection* ASource);
  virtual std::vector<uint8_t> GetFontData();
  // True in the base.
  virtual bool HasFamily(const String& AFamily);
  // False in the base.
  virtual bool SupportsExtraFaces();
  // Nothing in the base; a back end frees the platform font.
  virtual void ReleaseFace(THtFontFace* AFace);
  // True in the base.
  virtual bool FaceAvailable(THtFontFace* AFace, int64_t ASize, uint64_t ADigest);
  virtual void FreeRetiredFonts();
  // Empties the process-wide kern-gap cache.
  virtual void TrimCache();

  // --- users ---
  // Answers the count before.
  int32_t Acquire();
  // The count never goes below 0. With APurge: Purge, and ClearRetired when nobody
  // uses the collection any more.
  void Release(bool APurge);
  // Empties the cache when nobody uses the collection and it holds more than
  // MaxCachedFonts fonts.
  bool Purge();

  THtFont* GetFontForLocale(const String& AName, float ASize, THtFontStyles AStyle, const String& ALocale);

  // --- custom faces ---
  // 1 when a face was made (the caller loads the data), 0 when an existing one serves,
  // -1 when the collection refuses the data (too large, or a document's font in a
  // shared collection). AFace is the face, none on -1.
  int32_t AddCustomFont(const String& AFamily, THtFontStyles AStyle, platform::TStream& AStream,
                        THtFontFace*& AFace);
  void RemoveFace(THtFontFace*& AFace);
  void RemoveOwner(TObject* ADocument);
  void UnloadFaces();
  void ReleaseFaceAll(THtFontFace* AFace);
  void ClearRetired();
  // Retires the cached fonts of a lower-cased family (and its styled names).
  void PurgeFamily(const String& AFamily);

  // The cache key of GetFont, and of GetFontForLocale with a locale.
  static String FontKeyOf(std::u16string_view AName, float ASize, THtFontStyles AStyle,
                          std::span<const String> AFallbacks);
  static String LocaleFontKeyOf(std::u16string_view AName, float ASize, THtFontStyles AStyle,
                                std::u16string_view ALocale);

  // --- fields ---
  bool KeepFontData = false;
  THtCanvasClass CanvasClass;
  bool Shared;
  std::atomic<int32_t> UserCount{0};
  int32_t MaxCachedFonts = 0;
  String Locale;
  // Private fonts of the back end by FontNameLower; owning.
  THtObjectDictionary CustomFonts;
  // Custom faces by Key; owning, made by the first AddCustomFont.
  std::unique_ptr<THtObjectDictionary> Faces;
  // Fonts taken out by PurgeFamily, alive until ClearRetired; owning.
  THtObjectList RetiredFonts{true};
  // The document registering its fonts right now; not owned.
  TObject* CurrentOwner = nullptr;

 private:
  THtFont* CreateCached(const String& AKey, const String& AName, float ASize, THtFontStyles AStyle);
  void AddCurrentOwner(THtFontFace* AFace);
};

}  // namespace vyk
