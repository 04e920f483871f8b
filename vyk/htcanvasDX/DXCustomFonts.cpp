/*
 * Keeps fonts supplied as streams in memory and serves them to the text interface as private font
 * collections. Adding a font only stores its bytes and marks the set as changed; the next HasFont
 * gathers the fonts that have no collection yet into a new one. While the factory builds that
 * collection it calls back through the collection loader, the file enumerator and the file loader,
 * which read the stored bytes in place. Fonts and collections refer to each other by plain
 * pointers, so a removed font is first retired and is freed only once its whole collection can go.
 */
#include "vyk/htcanvasDX/DXCustomFonts.h"

#include <algorithm>
#include <cstring>

#include "platform/com/ComError.h"
#include "platform/rtl/BinaryStream.h"
#include "vyk/htcanvas/Font.h"
#include "vyk/htcanvas/TextCase.h"
#include "vyk/htcanvasDX/CanvasDX.h"
#include "vyk/htcanvasDX/CanvasDXModule.h"
#include "vyk/htcanvasDX/TextDX.h"

namespace vyk {

namespace {

constexpr int64_t kFontListCapacity = 32;
// Both codes are negative as HRESULT, which is what the hr < 0 tests look for.
constexpr HRESULT kFail = static_cast<HRESULT>(0x80004005);
constexpr HRESULT kInvalidArg = static_cast<HRESULT>(0x80070057);

// The key is a view into the font's own string, so FontNameLower must not change while the font is
// in the list. Despite its name, that field holds the style as well.
std::u16string_view CustomFontKey(const TObject* Obj) { return static_cast<const TDXCustomFont*>(Obj)->FontNameLower; }

// Name and style together make the key, so the styles of one family are separate entries: "Open
// Sans" with style bits 0 gives "open sans|0".
String StyleKey(const String& Name, THtFontStyles Style) {
  return AnsiLowerCase(Name) + u'|' + platform::AsciiToString(std::to_string(Style.Bits()));
}

// The stream's bytes: a memory stream's own, any other read whole from the start.
std::vector<uint8_t> StreamBytes(platform::TStream& Stream) {
  if (auto* memory = dynamic_cast<platform::TMemoryStream*>(&Stream))
    return std::vector<uint8_t>(memory->Bytes().begin(), memory->Bytes().begin() + memory->Size());
  // A negative size counts as empty.
  std::vector<uint8_t> bytes(static_cast<size_t>(std::max<int64_t>(Stream.Size(), 0)));
  Stream.Seek(0, platform::SeekOrigin::Beginning);
  // Cut to what was really read, so a short read leaves no tail of zeros.
  bytes.resize(Stream.Read(bytes.data(), bytes.size()));
  return bytes;
}

}  // namespace

// --- the loaders ---

HRESULT TDWriteFontResource::ReadFileFragment(const void*& FragmentStart, uint64_t Offset, uint64_t Size,
                                              void*& Context) {
  FragmentStart = nullptr;
  Context = nullptr;
  if (!Res || !Res->Data) return kFail;
  const uint64_t length = Res->Data->size();
  // Written as a subtraction because Offset + Size could wrap around. With 100 bytes, offset 90
  // and size 20, 20 exceeds the 10 left and the call fails.
  if (Offset >= length || Size > length - Offset) return kFail;
  FragmentStart = Res->Data->data() + Offset;
  // Nothing is copied: the fragment points into the font's buffer, which must outlive its readers.
  Context = const_cast<void*>(FragmentStart);
  return 0;
}

// A font without data reports size 0 and succeeds, whereas reading a fragment of it fails.
HRESULT TDWriteFontResource::GetFileSize(uint64_t& Size) {
  Size = 0;
  if (!Res) return kFail;
  Size = Res->Data ? Res->Data->size() : 0;
  return 0;
}

HRESULT TDWriteFontResource::GetLastWriteTime(uint64_t& Time) {
  Time = 0;
  return 0;
}

// The key is the bytes of a TDXCustomFont pointer, as MoveNext passes them, so the font must still
// be alive when its stream is asked for.
HRESULT TDWriteFontFileLoader::CreateStreamFromKey(const void* Key, uint32_t KeySize,
                                                   std::shared_ptr<IDWFontFileStream>& Stream) {
  Stream.reset();
  if (!Key || KeySize != sizeof(TDXCustomFont*)) return kInvalidArg;
  TDXCustomFont* font = nullptr;
  std::memcpy(&font, Key, sizeof(font));
  Stream = std::make_shared<TDWriteFontResource>(font);
  return 0;
}

// The end of the list is a success with HasCurrentFile false. The index moves on only after a
// reference was made, so a failed call leaves it at the same font.
HRESULT TDWriteFontFileEnumerator::MoveNext(bool& HasCurrentFile) {
  HasCurrentFile = false;
  if (!FCollection || FIndex >= static_cast<int32_t>(FCollection->FontList.size())) return 0;
  FCurrentfile.reset();
  TDXCustomFont* font = FCollection->FontList[static_cast<size_t>(FIndex)];
  const HRESULT hr =
      FFactory.CreateCustomFontFileReference(&font, sizeof(font), FCollection->Loader, FCurrentfile);
  if (hr < 0) return hr;
  HasCurrentFile = FCurrentfile != nullptr;
  ++FIndex;
  return 0;
}

HRESULT TDWriteFontFileEnumerator::GetCurrentFontFile(std::shared_ptr<TDWriteFontFile>& File) {
  File = FCurrentfile;
  return 0;
}

// The key is ignored, since each loader is already bound to its own collection.
HRESULT TDWriteFontCollectionLoader::CreateEnumeratorFromKey(TDWriteFactory& Factory, const void*, uint32_t,
                                                             std::shared_ptr<IDWFontFileEnumerator>& Enumerator) {
  Enumerator = std::make_shared<TDWriteFontFileEnumerator>(Factory, FCollection);
  return 0;
}

// --- collections ---

TDXCustomFontCollection::TDXCustomFontCollection()
    : Loader(std::make_shared<TDWriteFontFileLoader>()),
      ColLoader(std::make_shared<TDWriteFontCollectionLoader>(this)) {
  TDWriteFactory& factory = DWriteFactory();
  platform::com::OleCheck(factory.RegisterFontFileLoader(Loader));
  // A constructor that raises gets no destructor call, so a failure here has to take back the
  // first registration itself.
  const HRESULT hr = factory.RegisterFontCollectionLoader(ColLoader);
  if (hr < 0) {
    factory.UnregisterFontFileLoader(Loader.get());
    platform::com::OleCheck(hr);
  }
}

TDXCustomFontCollection::~TDXCustomFontCollection() {
  // Deliberately not raised from here: both loaders were registered by the
  // constructor, so only a factory already gone can refuse, and then nothing is left
  // to unregister from.
  TDWriteFactory& factory = DWriteFactory();
  factory.UnregisterFontCollectionLoader(ColLoader.get());
  factory.UnregisterFontFileLoader(Loader.get());
}

// --- the custom fonts ---

TDXCustomFonts::TDXCustomFonts() : FontList(kFontListCapacity, true, CustomFontKey) {}

TDXCustomFonts::~TDXCustomFonts() {
  // Fonts go before the collections that read them.
  FontList.Clear();
  FRetired.clear();
  CollectionList.clear();
}

void TDXCustomFonts::AddFontStream(const String& FontName, platform::TStream& Stream, THtFontStyles Style) {
  auto bytes = std::make_shared<const std::vector<uint8_t>>(StreamBytes(Stream));
  int32_t cursor = 0;
  while (TObject* obj = FontList.Next(cursor)) {
    auto* font = static_cast<TDXCustomFont*>(obj);
    if (!font->Data || *font->Data != *bytes) continue;
    if (font->FontName == FontName) return;
    // The same bytes under another name share one buffer.
    bytes = font->Data;
    break;
  }
  auto font = std::make_unique<TDXCustomFont>();
  font->FontName = FontName;
  font->FontStyle = Style;
  font->FontNameLower = StyleKey(FontName, Style);
  font->Data = std::move(bytes);
  if (auto* file = dynamic_cast<platform::TFileStream*>(&Stream)) font->FontFileName = platform::Utf8ToString(file->FileName().string());
  FontList.AddObject(font.release());
  // Building is put off until HasFont, so several fonts added in a row end up in one collection.
  FUpdated = true;
}

bool TDXCustomFonts::HasFont(const String& FontName, THtFontStyles Style,
                             std::shared_ptr<TDWriteFontCollection>& Collection) {
  Collection.reset();
  // Collections already built are left as they are. If A and B are added before the first call,
  // they share a collection; a C added later gets a second one holding only C.
  if (FUpdated) {
    auto collection = std::make_unique<TDXCustomFontCollection>();
    int32_t cursor = 0;
    while (TObject* obj = FontList.Next(cursor)) {
      auto* font = static_cast<TDXCustomFont*>(obj);
      if (font->Collection) continue;
      font->Collection = collection.get();
      collection->FontList.push_back(font);
    }
    TDXCustomFontCollection* made = collection.get();
    CollectionList.push_back(std::move(collection));
    TDWriteFactory& factory = DWriteFactory();
    platform::com::OleCheck(factory.CreateCustomFontCollection(made->ColLoader, &made, sizeof(made), made->FFontCollection));
    FUpdated = false;
  }
  TObject* found = nullptr;
  if (!FontList.TryGetValue(StyleKey(FontName, Style), found)) {
    String family;
    THtFontStyles decodedStyle;
    THtFontStretch stretch;
    THtFont::DecodeFontName(FontName, family, decodedStyle, stretch);
    // The requested style is kept here, not the one decoded from the name.
    if (!FontList.TryGetValue(StyleKey(family, Style), found)) {
      // Last resort: the first font of that name in any style, so asking for bold still finds a
      // family added only as regular.
      int32_t cursor = 0;
      while (TObject* obj = FontList.Next(cursor)) {
        auto* font = static_cast<TDXCustomFont*>(obj);
        if (platform::SameText(font->FontName, FontName) || platform::SameText(font->FontName, family)) {
          found = font;
          break;
        }
      }
    }
  }
  auto* font = static_cast<TDXCustomFont*>(found);
  if (!font || !font->Collection) return false;
  Collection = font->Collection->FFontCollection;
  return Collection != nullptr;
}

// Lookups stop finding the font at once, but it stays alive because its collection still points to
// it.
void TDXCustomFonts::RetireFont(const String& Key) {
  auto* font = static_cast<TDXCustomFont*>(FontList.Extract(Key));
  if (!font) return;
  font->Retired = true;
  FRetired.emplace_back(font);
}

void TDXCustomFonts::FreeRetired() {
  if (FRetired.empty()) return;
  // Walks backwards so that erasing does not shift entries still to be visited. If A and B share a
  // collection and only A is retired, both stay until B is retired too.
  for (size_t i = CollectionList.size(); i-- > 0;) {
    TDXCustomFontCollection* collection = CollectionList[i].get();
    const bool allRetired = std::all_of(collection->FontList.begin(), collection->FontList.end(),
                                        [](const TDXCustomFont* F) { return F->Retired; });
    if (!allRetired) continue;
    std::erase_if(FRetired, [&](const std::unique_ptr<TDXCustomFont>& F) { return F->Collection == collection; });
    // The built collection is let go while its loaders are still registered; the erase that
    // follows unregisters them.
    collection->FFontCollection.reset();
    CollectionList.erase(CollectionList.begin() + static_cast<ptrdiff_t>(i));
  }
  // Fonts retired before any HasFont call belong to no collection and can go straight away.
  std::erase_if(FRetired, [](const std::unique_ptr<TDXCustomFont>& F) { return F->Collection == nullptr; });
}

// --- the family's font collection ---

THtDXFontCollection::THtDXFontCollection(THtCanvasClass ACanvasClass, bool AShared)
    : THtFontCollection(ACanvasClass, AShared) {}

THtDXFontCollection::~THtDXFontCollection() = default;

void THtDXFontCollection::AddFontStream(const String& AFamily, platform::TStream& AStream, THtFontStyles AStyle) {
  THtFontFace* face = nullptr;
  if (AddCustomFont(AFamily, AStyle, AStream, face) != 1 || !face) return;
  try {
    if (!FCustomFonts) FCustomFonts = std::make_unique<TDXCustomFonts>();
    FCustomFonts->AddFontStream(AFamily, AStream, AStyle);
  } catch (...) {
    // Without this the base would keep a face whose bytes were never stored.
    RemoveFace(face);
    throw;
  }
  if (THtStringList* families = HtDXInstalledFamiliesIfMade()) {
    THtCanvasDX::ClassInfo.HasFont(AFamily);
    const String lower = AnsiLowerCase(AFamily);
    if (!families->Contains(lower)) {
      families->AddObject(lower, nullptr);
      // Set only when the name was added here, so ReleaseFace leaves a family that was already
      // listed.
      face->AddedToAllFonts = true;
    }
  }
}

// Only retires the font; FreeRetiredFonts does the freeing. AFace->Key has to match the form
// StyleKey makes.
void THtDXFontCollection::ReleaseFace(THtFontFace* AFace) {
  if (!AFace) return;
  if (FCustomFonts) FCustomFonts->RetireFont(AFace->Key);
  if (AFace->AddedToAllFonts) {
    AFace->AddedToAllFonts = false;
    if (THtStringList* families = HtDXInstalledFamiliesIfMade()) families->Delete(AFace->Family);
  }
}

bool THtDXFontCollection::FaceAvailable(THtFontFace* AFace, int64_t, uint64_t) {
  TObject* found = nullptr;
  return FCustomFonts && AFace && FCustomFonts->FontList.TryGetValue(AFace->Key, found);
}

void THtDXFontCollection::FreeRetiredFonts() {
  if (FCustomFonts) FCustomFonts->FreeRetired();
}

void THtDXFontCollection::TrimCache() {
  THtFontCollection::TrimCache();
  HtDXClearWidthCache();
}

}  // namespace vyk
