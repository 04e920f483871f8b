// THtDocument: the @font-face fonts of a document. Each declared face is fetched from a
// virtual source, a data URL, the host (for web addresses) or a file the document may
// read, checked for a font-file signature, and registered with a collection private to
// the document: shared collections refuse document fonts.
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/rtl/BinaryStream.h"
#include "platform/rtl/Exception.h"
#include "vyk/htcanvas/Canvas.h"
#include "vyk/htcanvas/CanvasClass.h"
#include "vyk/htcanvas/Font.h"
#include "vyk/htcanvas/FontCollection.h"
#include "vyk/htcanvas/FontService.h"
#include "vyk/htdictionary.h"
#include "vyk/htmlcss/CSSChars.h"
#include "vyk/htmlcss/CSSCustomFonts.h"
#include "vyk/htmlcss/CSSStyleSheet.h"
#include "vyk/htmldraw/document/DocLocalFiles.h"
#include "vyk/htmldraw/document/HtDocument.h"
#include "vyk/htmldraw/document/HtGlobal.h"
#include "vyk/htutils/Digests.h"

namespace vyk {

namespace {

// Read at every call: the check can be turned off while the process runs.
bool MagicCheckOff() {
  const char* v = std::getenv("ZV_NO_VYKFONTMAGIC");
  return v && std::strcmp(v, "1") == 0;
}

}  // namespace

bool THtDocument::IsFontFileMagic(const THtBytes& Bytes) {
  if (Bytes.size() < 16) return false;
  const uint32_t tag = uint32_t(Bytes[0]) << 24 | uint32_t(Bytes[1]) << 16 | uint32_t(Bytes[2]) << 8 | Bytes[3];
  switch (tag) {
    case 0x00010000u:  // TrueType
    case 0x4F54544Fu:  // "OTTO"
    case 0x74727565u:  // "true"
    case 0x74746366u:  // "ttcf"
    case 0x774F4632u:  // "wOF2"
    case 0x774F4646u:  // "wOFF"
      return true;
    default:
      return false;
  }
}

bool THtDocument::FontBytesAcceptable(const THtBytes& Bytes) { return IsFontFileMagic(Bytes) || MagicCheckOff(); }

bool THtDocument::FontFileAcceptable(const String& FileName) {
  if (MagicCheckOff()) return true;
  platform::TFileStream stream(std::filesystem::path(platform::StringToUtf8(FileName)), platform::FileMode::OpenRead);
  THtBytes head(16, 0);
  head.resize(stream.Read(head.data(), head.size()));
  return IsFontFileMagic(head);
}

void THtDocument::LoadCustomFonts() {
  THtObjectDictionary* families = Styles ? Styles->CustomFonts.get() : nullptr;
  if (!families || families->Count() == 0) return;
  // Text nodes look their fonts up again after the next style pass.
  ++FCustomFontLoads;
  // A document's fonts never go into a collection other documents share.
  THtFontCollection* fonts = GetFontCollection();
  if (!fonts || fonts->Shared) {
    FOwnFontCollection.reset(GetCanvasClass()->CreateFontCollection());
    FontCollection = FOwnFontCollection.get();
    fonts = FontCollection;
  }
  fonts->CurrentOwner = this;
  struct TOwnerReset {
    THtFontCollection* F;
    ~TOwnerReset() { F->CurrentOwner = nullptr; }
  } reset{fonts};
  THtGlobal* global = HtGlobalIfExists();
  int32_t cursor = 0;
  while (TObject* obj = families->Next(cursor)) {
    auto* family = static_cast<TCSSCustomFontFamily*>(obj);
    const auto markAvailable = [&] {
      if (!FAvailableFontFamilies.contains(family->Name) && fonts->HasFamily(family->Name))
        FAvailableFontFamilies.insert(family->Name);
    };
    for (const auto& facePtr : family->Faces) {
      TCSSCustomFont* face = facePtr.get();
      try {
        face->LoadedName = family->Name;
        String plain;
        THtFontStyles style;
        THtFontStretch stretch{};
        THtFont::DecodeFontName(family->Name, plain, style, stretch);
        for (int32_t b = hfsBold; b <= hfsBlack; ++b)
          if (style.Contains(THtFontStyle(b))) face->StyleBits.Include(THtFontStyle(b));
        const auto addBytes = [&](const THtBytes& Bytes) {
          if (!FontBytesAcceptable(Bytes)) return;
          platform::TMemoryStream stream(Bytes);
          fonts->AddFontStream(plain, stream, face->StyleBits);
          markAvailable();
        };
        const String& src = face->URL;
        if (global && global->IsVirtualImage(src)) {
          THtBytes bytes;
          if (global->GetImage(this, src, bytes)) addBytes(bytes);
          continue;
        }
        if (src.starts_with(u"data:")) {
          const std::shared_ptr<IHtFontService> service = THtCanvas::FontService();
          if (!service) continue;
          const size_t comma = src.find(u',');
          const THtBytes raw = HtBase64Decode(comma == String::npos ? String() : src.substr(comma + 1));
          addBytes(service->ConvertToSfnt(raw, face->LoadedName));
          continue;
        }
        if (src.starts_with(u"http") && OnGetImage) {
          addBytes(OnGetImage(this, src, nullptr));
          continue;
        }
        // A local file only inside the folders the document may read.
        const std::optional<std::filesystem::path> file = HtAllowedLocalFile(this, src);
        if (!file) continue;
        const String path = platform::Utf8ToString(file->string());
        if (!FontFileAcceptable(path)) continue;
        // A WOFF file is unpacked first, as a "data:" one is: the collections take sfnt.
        const THtBytes head = HtReadAllowedFile(this, path);
        if (head.size() >= 4 && head[0] == 'w' && head[1] == 'O' && head[2] == 'F' && head[3] == 'F') {
          if (const std::shared_ptr<IHtFontService> service = THtCanvas::FontService())
            addBytes(service->ConvertToSfnt(head, face->LoadedName));
          continue;
        }
        fonts->AddFontFile(plain, path, face->StyleBits);
        markAvailable();
      } catch (const std::exception&) {
        // A face that fails is skipped; the others load.
      }
    }
  }
}

String THtDocument::CustomFontFaceName(String Family, THtFontStyles Style) {
  THtObjectDictionary* table = Styles ? Styles->CustomFonts.get() : nullptr;
  TObject* obj = nullptr;
  if (!table || !table->TryGetValue(CSSLowerText(Family), obj) || !obj) return Family;
  TCSSCustomFont* face = static_cast<TCSSCustomFontFamily*>(obj)->FindFace(Style);
  return face && !face->LoadedName.empty() ? face->LoadedName : Family;
}

bool THtDocument::IsCustomFontFamily(const String& Family) {
  if (!Styles || !Styles->CustomFonts || Family.empty()) return false;
  return FAvailableFontFamilies.contains(CSSLowerText(Family));
}

}  // namespace vyk
