// THtDocument: where the pictures of a document come from. One image object per URL
// (or per data of a data URL) in the document's cache; the routes are tried in order:
// data URLs, virtual sources, background loading, the host's callbacks, local files the
// document may read, and GetURL. Local files and fetched text become pictures only when
// their bytes decode as one, so no other file's content reaches an output.
#include <algorithm>
#include <bit>
#include <cctype>
#include <cmath>
#include <fstream>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/imaging/ImagePack.h"
#include "vyk/htcanvas/BitmapData.h"
#include "vyk/htcanvas/Canvas.h"
#include "vyk/htcanvas/CanvasClass.h"
#include "vyk/htcanvas/Image.h"
#include "vyk/htcanvas/ImageDecoding.h"
#include "vyk/htcanvas/MetaCanvas.h"
#include "vyk/htcanvas/MetaList.h"
#include "vyk/htmlcss/BaseElementStyle.h"
#include "vyk/htmlcss/ElementBackground.h"
#include "vyk/htmldraw/document/DocLocalFiles.h"
#include "vyk/htmldraw/document/HtDocument.h"
#include "vyk/htmldraw/document/HtGlobal.h"
#include "vyk/htmldraw/element/ImageElement.h"
#include "vyk/htmlpars/HtmlNode.h"
#include "vyk/htutils/Digests.h"
#include "vyk/htutils/UrlUtils.h"

namespace vyk {

namespace {

// The keys of the markup pictures being laid out on this thread, outermost first: a
// picture that refers to one of them (itself included) is not laid out again.
thread_local std::vector<String> PicturesInProgress;

bool InProgress(const String& Key) {
  return std::find(PicturesInProgress.begin(), PicturesInProgress.end(), Key) != PicturesInProgress.end();
}

bool IsBlankChar(char16_t C) { return C == u' ' || C == u'\t' || C == u'\r' || C == u'\n' || C == u'\f'; }

String TrimLeft(std::u16string_view S) {
  while (!S.empty() && IsBlankChar(S.front())) S.remove_prefix(1);
  return String(S);
}

// One byte per character, as the canvases read picture strings.
THtBytes CharBytes(std::u16string_view S) {
  THtBytes bytes(S.size());
  for (size_t i = 0; i < S.size(); ++i) bytes[i] = uint8_t(S[i]);
  return bytes;
}

// Markup that opens with a comment or a DOCTYPE counts when an svg element follows
// (the picture test reads no further than its prolog limit).
bool IsMarkupStart(std::u16string_view S) {
  constexpr size_t kPrologChars = 64 * 1024 + 16;
  return S.starts_with(u"<svg") || S.starts_with(u"<?xml") ||
         (S.starts_with(u"<!") && THtImage::IsSVG(CharBytes(S.substr(0, kPrologChars))));
}

String HexOf(const THtMD5Digest& D) {
  static constexpr char16_t kHex[] = u"0123456789abcdef";
  String s;
  for (uint8_t b : D) {
    s += kHex[b >> 4];
    s += kHex[b & 15];
  }
  return s;
}

// The digest of the code units in little-endian order; data URIs can be megabytes, so a
// little-endian machine hashes them where they lie.
String DataKey(std::u16string_view Data) {
  if constexpr (std::endian::native == std::endian::little)
    return HexOf(HtMD5(reinterpret_cast<const uint8_t*>(Data.data()), Data.size() * 2));
  THtBytes bytes(Data.size() * 2);
  for (size_t i = 0; i < Data.size(); ++i) {
    bytes[2 * i] = uint8_t(Data[i]);
    bytes[2 * i + 1] = uint8_t(Data[i] >> 8);
  }
  return HexOf(HtMD5(bytes));
}

// The content size of a markup picture is counted in whole pixels upwards; the picture's
// own viewport (its first svg root) keeps its fractional size where the two are within a
// pixel, so that 16.01 px stays 16 px instead of 17.
void PictureOwnSize(THtDocument* Doc, float& W, float& H) {
  for (THtNode* n = Doc->NextNode(); n; n = n->NextNode()) {
    TElement* e = TElement::From(n);
    if (!e || !e->OwnsViewport()) continue;
    const float right = e->RealLeft() + e->OuterRect.Right, bottom = e->RealTop() + e->OuterRect.Bottom;
    if (right > 0 && right <= W && W - right < 1) W = right;
    if (bottom > 0 && bottom <= H && H - bottom < 1) H = bottom;
    return;
  }
}

}  // namespace

// --- the cache

THtImage* THtDocument::GetImage(const String& Url, TElement* E, bool SetURLOnly) {
  THtImages* images = Images();
  THtImageClass imageClass = GetCanvasClass()->ImageClass();
  if (!imageClass) imageClass = &THtImage::ClassInfo;
  const auto add = [&](const String& Key, THtImage* Image) {
    images->AddObject(Key, Image);
    return Image;
  };
  // A new picture from bytes (Text, when given, is the markup they came from).
  const auto fromBytes = [&](const String& Key, const THtBytes& Bytes, const String& Text) {
    std::unique_ptr<THtImage> image(imageClass->CreateFromData(Bytes));
    if (image->ImageFormat == ifSVG) {
      PicturesInProgress.push_back(Key);
      try {
        RenderMarkupImage(image.get(), Bytes, Text);
      } catch (...) {
        PicturesInProgress.pop_back();
        throw;
      }
      PicturesInProgress.pop_back();
    }
    image->LoadState = 2;
    return add(Key, image.release());
  };

  if (Url.starts_with(u"data:")) {
    const size_t comma = Url.find(u',');
    // A view while the data stays as written: most data URIs are base64 pictures, decoded
    // once and then found by their digest.
    std::u16string_view data = std::u16string_view(Url).substr(comma == String::npos ? 0 : comma + 1);
    String decodedForm;
    const size_t semi = Url.find(u';');
    if (semi != String::npos && semi < comma && Url.compare(semi + 1, 2, u"ut") == 0) {
      // utf8 and utf-8 mark plain markup; a later base64 parameter wins.
      const std::u16string_view params = std::u16string_view(Url).substr(semi, comma - semi);
      if (params.find(u";bas") == std::u16string_view::npos) {
        decodedForm = HtUrlDecodeForm(data);
        data = decodedForm;
      }
    }
    const String key = DataKey(data);
    if (THtImage* cached = images->FindImage(key)) return cached;
    if (InProgress(key)) return nullptr;
    const bool escaped = data.find(u'%') != std::u16string_view::npos;
    String markup;
    if (IsMarkupStart(data)) {
      markup = String(data);
    } else if (escaped && IsMarkupStart(TrimLeft(HtUrlDecode(data.substr(0, 48))))) {
      markup = TrimLeft(HtUrlDecode(data));
    }
    if (!markup.empty()) return fromBytes(key, CharBytes(markup), markup);
    if (escaped) return fromBytes(key, HtBase64Decode(HtUrlDecode(data)), String());
    return fromBytes(key, HtBase64Decode(data), String());
  }

  if (const int32_t i = images->IndexOf(Url); i >= 0) return static_cast<THtImage*>(images->Objects(i));
  if (InProgress(Url)) return nullptr;
  THtGlobal* global = HtGlobalIfExists();
  if (global && global->IsVirtualImage(Url)) {
    THtBytes bytes;
    if (global->GetImage(this, Url, bytes)) return fromBytes(Url, bytes, String());
  }
  if (BackgroundImageLoading && global) {
    THtImage* image = add(Url, imageClass->Create());
    global->LoadImage(this, Url, image, false);
    return image;
  }
  if (OnGetImageObject)
    if (THtImage* image = OnGetImageObject(this, Url, E)) {
      image->LoadState = 2;
      return add(Url, image);
    }
  if (SetURLOnly) return add(Url, imageClass->Create());
  if (OnGetImage) {
    const THtBytes bytes = OnGetImage(this, Url, E);
    if (!bytes.empty()) return fromBytes(Url, bytes, String());
  }
  if (!OnGetImage && !OnGetUrl) {
    // Only a file inside the allowed folders, and only when it is a picture.
    const THtBytes bytes = HtReadAllowedFile(this, Url);
    if (HtBytesArePicture(bytes)) return fromBytes(Url, bytes, String());
  }
  const String text = GetURL(Url, E);
  if (!text.empty()) {
    const THtBytes bytes = CharBytes(text);
    // Fetched text that is no picture is not kept.
    if (HtBytesArePicture(bytes)) return fromBytes(Url, bytes, text);
  }
  images->AddObject(Url, nullptr);
  return nullptr;
}

void THtDocument::RenderMarkupImage(THtImage* Image, const THtBytes& Bytes, const String& Markup) {
  if (!Image) return;
  // The nested document has the limits of this one: depth, size and the time left.
  if (NestingDepth + 1 >= kMaxNestingDepth) return;
  const size_t size = Markup.empty() ? Bytes.size() : Markup.size();
  if (size == 0 || size > kMaxDocumentFileBytes) return;
  if (LayoutBudgetSpent()) return;
  String text = Markup;
  if (text.empty()) {
    text.resize(Bytes.size());
    for (size_t i = 0; i < Bytes.size(); ++i) text[i] = char16_t(Bytes[i]);
  }
  auto nested = std::make_unique<THtDocument>(&THtMetaCanvas::ClassInfo, false);
  nested->NestingDepth = NestingDepth + 1;
  nested->CurrentFile = CurrentFile;
  nested->AllowedFolders = AllowedFolders;
  nested->LayoutBudgetMS = LayoutBudgetMS;
  nested->FLayoutBudgetStart = FLayoutBudgetStart;
  nested->Parse(text);
  nested->DoubleBuffered = false;
  nested->Transparent = true;
  nested->CalcSize(TRectF{0, 0, 300, 150});
  float cw = nested->ContentWidth, ch = nested->ContentHeight;
  PictureOwnSize(nested.get(), cw, ch);
  const int32_t w = int32_t(std::lround(cw));
  const int32_t h = int32_t(std::lround(ch));
  // A picture without a size of its own is drawn into a 1000 by 1000 view.
  const TRect view{0, 0, w == 0 ? 1000 : w, h == 0 ? 1000 : h};
  nested->DefaultBackgroundColor = 0;
  THtMetaCanvas canvas;
  auto list = std::make_unique<THtMetaList>(true);
  canvas.SetMeta(list.get());
  nested->Draw(&canvas, view, view, 0, 0, 0);
  canvas.SetMeta(nullptr);
  list->Unify();
  if (!Image->RecordingShared) delete Image->Recording;
  Image->Recording = list.release();
  Image->RecordingShared = false;
  Image->IsVector = true;
  Image->Width = w;
  Image->Height = h;
  Image->Loaded = true;
}

void THtDocument::EmbedAllImages() {
  for (THtNode* n = NextNode(); n; n = n->NextNode()) {
    if (n->Tag() != u"img") continue;
    auto* img = TImageElement::AsImageElement(n);
    if (!img || !img->InlinePrefix.empty() || !img->HI || !img->HI->Loaded) continue;
    const THtBytes bytes = img->HI->AsBytes();
    if (bytes.empty()) continue;
    String type = u"bitmap";
    switch (img->HI->ImageFormat) {
      case ifJPEG: type = u"jpeg"; break;
      case ifPNG: type = u"png"; break;
      case ifGIF: type = u"gif"; break;
      case ifSVG: type = u"svg"; break;
      default: break;
    }
    img->InlinePrefix = u"data:image/" + type + u";base64,";
    img->SetAttribute(u"src", img->InlinePrefix + HtBase64Encode(bytes));
  }
}

namespace {

// A bitmap file saved again at 24 bits a pixel (palettes resolved, alpha dropped); none
// when it does not decode.
THtBytes BitmapAt24Bits(const THtBytes& Bytes) {
  const std::unique_ptr<THtBitmapData> bitmap = DecodeBitmapData(Bytes);
  if (!bitmap || bitmap->Width() <= 0 || bitmap->Height() <= 0 ||
      (bitmap->PixelBits() != 24 && bitmap->PixelBits() != 32))
    return {};
  const platform::imaging::TPixelView view{bitmap->Data().data(), bitmap->Stride(), bitmap->Width(),
                                           bitmap->Height(), bitmap->PixelBytes()};
  platform::imaging::TImageIO io(view, platform::imaging::TPixelUse::Keep);
  std::vector<uint8_t> out;
  io.SaveToStreamBMP(out);
  return io.Aborted ? THtBytes() : THtBytes(out.begin(), out.end());
}

}  // namespace

THtBytes THtDocument::ImageFiletoBytes(const String& FileName) {
  if (TrimLeft(FileName).empty()) return {};
  try {
    const std::filesystem::path path(platform::StringToUtf8(FileName));
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    THtBytes bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>{});
    std::string ext = path.extension().string();
    for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".bmp" ? BitmapAt24Bits(bytes) : bytes;
  } catch (...) {
    return {};
  }
}

String THtDocument::ImageFiletoString(const String& FileName) {
  const THtBytes bytes = ImageFiletoBytes(FileName);
  String s(bytes.size(), u'\0');
  for (size_t i = 0; i < bytes.size(); ++i) s[i] = char16_t(bytes[i]);
  return s;
}

THtBytes THtDocument::ImageListItemtoBytes(TObject* ImageList, int32_t Index) {
  return GetCanvasClass()->ImageListItemtoBytes(ImageList, Index);
}

void THtDocument::ResetImageCache() {
  if (FImages) ClearSharedImages();
}

void THtDocument::ClearSharedImages() {
  const auto forget = [](TElement* E) {
    if (!E) return;
    if (TBaseElementStyle* s = E->BaseStyle(); s && s->Background()) s->GetBackground()->Image = nullptr;
    if (auto* img = TImageElement::AsImageElement(E)) img->HI = nullptr;
  };
  for (THtNode* n = this; n; n = n->NextNode()) {
    TElement* e = TElement::From(n);
    if (!e) continue;
    forget(e);
    forget(From(e->Before()));
    forget(From(e->After()));
  }
  if (!FImages) return;
  // The loader must not fill an image that is about to go.
  if (THtGlobal* global = HtGlobalIfExists()) global->UnsubscribeLoads(this);
  std::lock_guard<std::mutex> guard(FAnimationLock);
  for (const TStringItem& item : FImages->List())
    if (auto* image = static_cast<THtImage*>(item.FObject); image && !image->ExternalOwner) delete image;
  FImages->Clear();
}

bool THtDocument::AllImagesLoaded() {
  THtGlobal* global = HtGlobalIfExists();
  if (!FImages || !global || !global->Loader()) return true;
  for (int32_t i = 0; i < FImages->Count(); ++i)
    if (auto* image = static_cast<THtImage*>(FImages->Objects(i)); image && image->LoadState == 1) return false;
  return true;
}

}  // namespace vyk
