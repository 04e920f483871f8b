// The fonts documents bring to the second canvas family (web fonts, embedded fonts),
// handed to the text interface from memory and never installed: each font's bytes
// stay in the process, and fonts added since the last lookup are grouped into a new
// custom collection, built by a collection loader whose enumerator hands over one
// font file per font; a file's key is the address of its font, whose stream serves
// fragments straight out of the font's bytes. A built collection never changes; it
// goes when every font in it has been retired and the retired fonts are freed.
//
// THtDXFontCollection is the family's font collection: it puts these fonts under the
// face bookkeeping of the base collection.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "vyk/htcanvas/FontCollection.h"
#include "vyk/htcanvasDX/DXWrite.h"
#include "vyk/htdictionary.h"

namespace vyk {

class TDXCustomFontCollection;

class TDXCustomFont : public THtCustomFont {
 public:
  // The bytes served; fonts of equal bytes share them (FontData stays empty).
  std::shared_ptr<const std::vector<uint8_t>> Data;
  String FontFileName;
  // The collection it was loaded into; none until then.
  TDXCustomFontCollection* Collection = nullptr;
  bool Retired = false;
};

// Serves the bytes of one font.
class TDWriteFontResource : public IDWFontFileStream {
 public:
  explicit TDWriteFontResource(TDXCustomFont* ARes) : Res(ARes) {}

  // E_FAIL unless [Offset, Offset + Size) lies inside the bytes, Offset below their
  // length.
  HRESULT ReadFileFragment(const void*& FragmentStart, uint64_t Offset, uint64_t Size, void*& Context) override;
  void ReleaseFileFragment(void*) override {}
  // E_FAIL without a font.
  HRESULT GetFileSize(uint64_t& Size) override;
  HRESULT GetLastWriteTime(uint64_t& Time) override;

  TDXCustomFont* Res;
};

// Streams for keys holding a font's address.
class TDWriteFontFileLoader : public IDWFontFileLoader {
 public:
  HRESULT CreateStreamFromKey(const void* Key, uint32_t KeySize, std::shared_ptr<IDWFontFileStream>& Stream) override;
};

// One font file per font of its collection, each keyed by the font's address.
class TDWriteFontFileEnumerator : public IDWFontFileEnumerator {
 public:
  TDWriteFontFileEnumerator(TDWriteFactory& AFactory, TDXCustomFontCollection* ACollection)
      : FFactory(AFactory), FCollection(ACollection) {}

  HRESULT MoveNext(bool& HasCurrentFile) override;
  HRESULT GetCurrentFontFile(std::shared_ptr<TDWriteFontFile>& File) override;

 private:
  TDWriteFactory& FFactory;
  int32_t FIndex = 0;
  std::shared_ptr<TDWriteFontFile> FCurrentfile;
  TDXCustomFontCollection* FCollection;
};

// Bound to one collection; the key is not read.
class TDWriteFontCollectionLoader : public IDWFontCollectionLoader {
 public:
  explicit TDWriteFontCollectionLoader(TDXCustomFontCollection* ACollection) : FCollection(ACollection) {}

  HRESULT CreateEnumeratorFromKey(TDWriteFactory& Factory, const void* Key, uint32_t KeySize,
                                  std::shared_ptr<IDWFontFileEnumerator>& Enumerator) override;

 private:
  TDXCustomFontCollection* FCollection;
};

class TDXCustomFontCollection {
 public:
  // Registers its two loaders with the factory; raises platform::com::EOleSysError
  // when the factory refuses one.
  TDXCustomFontCollection();
  // Unregisters them; the fonts are not freed.
  ~TDXCustomFontCollection();
  TDXCustomFontCollection(const TDXCustomFontCollection&) = delete;
  TDXCustomFontCollection& operator=(const TDXCustomFontCollection&) = delete;

  std::shared_ptr<TDWriteFontCollection> FFontCollection;
  std::shared_ptr<TDWriteFontFileLoader> Loader;
  std::shared_ptr<TDWriteFontCollectionLoader> ColLoader;
  // Not owned.
  std::vector<TDXCustomFont*> FontList;
};

class TDXCustomFonts {
 public:
  TDXCustomFonts();
  ~TDXCustomFonts();
  TDXCustomFonts(const TDXCustomFonts&) = delete;
  TDXCustomFonts& operator=(const TDXCustomFonts&) = delete;

  // Nothing is added for bytes already added under that name; bytes added under
  // another name are shared.
  void AddFontStream(const String& FontName, platform::TStream& Stream, THtFontStyles Style);
  // Builds a collection of the fonts added since the last build (raising
  // platform::com::EOleSysError when the factory refuses), then finds the font by
  // name and style, by the name's family and style, or by name or family alone.
  bool HasFont(const String& FontName, THtFontStyles Style, std::shared_ptr<TDWriteFontCollection>& Collection);
  // The font is no longer found; it is freed by FreeRetired.
  void RetireFont(const String& Key);
  // Frees each collection all of whose fonts are retired, with those fonts, and the
  // retired fonts that never got a collection.
  void FreeRetired();

  bool FUpdated = false;
  // Owning.
  std::vector<std::unique_ptr<TDXCustomFont>> FRetired;
  // Owning, by FontNameLower.
  THtObjectDictionary FontList;
  // Owning.
  std::vector<std::unique_ptr<TDXCustomFontCollection>> CollectionList;
};

class THtDXFontCollection : public THtFontCollection {
 public:
  THtDXFontCollection(THtCanvasClass ACanvasClass, bool AShared);
  ~THtDXFontCollection() override;

  // A new face's font goes to the custom fonts (a failure forgets the face and passes
  // on); a family the installed-family list lacks joins it while the face lives.
  void AddFontStream(const String& AFamily, platform::TStream& AStream, THtFontStyles AStyle) override;
  void ReleaseFace(THtFontFace* AFace) override;
  // While the face's font is not retired.
  bool FaceAvailable(THtFontFace* AFace, int64_t ASize, uint64_t ADigest) override;
  void FreeRetiredFonts() override;
  // Also empties the family's width cache.
  void TrimCache() override;

  TDXCustomFonts* CustomFontsIfMade() const { return FCustomFonts.get(); }

 private:
  std::unique_ptr<TDXCustomFonts> FCustomFonts;
};

}  // namespace vyk
