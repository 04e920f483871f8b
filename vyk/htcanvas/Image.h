// THtImage: the canvas-independent base of every picture the library draws. Back ends
// derive their own image that decodes the bytes; the base keeps no pixels: it detects
// the format, holds the fields back ends and the HTML document share, and offers the
// format tests readers use to recognise picture data. THtImages is a document's named
// image list.
#pragma once

#include <cstdint>

#include "platform/rtl/String.h"
#include "vyk/htcanvas/BaseImageSeam.h"
#include "vyk/htcanvas/ClassInfo.h"
#include "vyk/htcanvas/forward.h"
#include "vyk/htutils/ByteConversions.h"
#include "vyk/htutils/FastStringList.h"

namespace platform {
class TStream;
}  // namespace platform

namespace vyk {

using platform::String;

enum THtImageFormat : uint8_t {
  ifNone,
  ifMetafile,
  ifBMP,
  ifJPEG,
  ifPNG,
  ifGIF,
  // SVG or other XML text.
  ifSVG,
  ifICO,
  ifTIFF,
};

// The image family's class reference: its virtual constructors. The loading ones
// construct first and then load, so that a back end's LoadFromBytes runs.
class THtImageClassInfo : public THtClassInfo {
 public:
  using THtClassInfo::THtClassInfo;

  virtual THtImage* Create() const = 0;
  // LoadFromString when S is not empty.
  THtImage* CreateFromString(const String& S) const;
  // LoadFromBytes when ABytes is not empty.
  THtImage* CreateFromData(const THtBytes& ABytes) const;
};

template <class T>
class THtImageClassOf final : public THtImageClassInfo {
 public:
  using THtImageClassInfo::THtImageClassInfo;

  THtImage* Create() const override { return new T(); }
};

// In an image class derived from THtImage (it must offer a constructor without
// arguments):
#define HT_IMAGE_CLASS(TName)                             \
 public:                                                  \
  static const ::vyk::THtImageClassOf<TName> ClassInfo;   \
  ::vyk::THtImageClass ClassType() const override { return &ClassInfo; }

#define HT_IMAGE_CLASS_IMPL(TName, TParentName) \
  constinit const ::vyk::THtImageClassOf<TName> TName::ClassInfo{#TName, &TParentName::ClassInfo}

class THtImage : public TBaseHtImage {
 public:
  static const THtImageClassOf<THtImage> ClassInfo;
  virtual THtImageClass ClassType() const { return &ClassInfo; }

  THtImage() = default;
  // Frees Recording unless it is shared.
  ~THtImage() override;

  // --- virtual operations, in slot order ---
  // The stream of the encoded bytes; none here.
  virtual platform::TStream* GetStream() { return nullptr; }
  virtual bool IsLoaded() { return Loaded; }
  // A string carrying one byte per character: its Windows-1252 bytes go to LoadFromBytes.
  virtual void LoadFromString(const String& S);
  // Sets ImageFormat, and loads a metafile through HtLoadMetafile; back ends call it
  // first and then decode.
  virtual void LoadFromBytes(const THtBytes& ABytes);
  // Animated back ends: true when Elapsed milliseconds made the next frame current.
  virtual bool AdvanceFrame(int32_t /*Elapsed*/) { return false; }
  virtual void SelectFrame() {}

  // The encoded bytes, empty without a stream.
  THtBytes AsBytes();
  // Sets ImageFormat from the leading bytes; keeps it when nothing matches.
  void DetectFormat(const THtBytes& ABytes);

  // Format tests on a whole array; all false for an empty one.
  static bool IsJPEG(const THtBytes& B);
  static bool IsPNG(const THtBytes& B);
  static bool IsGIF(const THtBytes& B);
  static bool IsBMP(const THtBytes& B);
  static bool IsWEBP(const THtBytes& B);
  static bool IsTIFF(const THtBytes& B);
  static bool IsSVG(const THtBytes& B);
  static bool IsMetafile(const THtBytes& B);
  static bool IsImageData(const THtBytes& B);
  // The media type of PNG, JPEG, GIF, BMP or TIFF bytes; empty for anything else.
  static std::u16string_view RasterMediaType(const THtBytes& B);

  // Decoded content is held; set by the back ends (and the HTML document for SVG).
  bool Loaded = false;
  // Owned elsewhere: THtImages does not free it.
  bool ExternalOwner = false;
  // The content is Recording: canvases play it instead of drawing pixels.
  bool IsVector = false;
  bool RecordingShared = false;
  // The recorded page of an SVG picture; owned unless RecordingShared.
  TObject* Recording = nullptr;
  bool Animated = false;
  // Hundredths of a second, summed over the frames.
  int32_t TotalDelay = 0;
  THtImageFormat ImageFormat = ifNone;

  // Kept for the HTML document; without meaning here except where noted.
  uint8_t LoadState = 0;
  // The packed viewBox and preserveAspectRatio of an SVG picture (ReadSvgSizing).
  uint32_t SvgSizing = 0;
  String SvgSource;
  // Draw the recording without fitting it to its viewBox.
  bool NoAspectFit = false;
};

// Loads metafile bytes (EMF or WMF) into a picture: its recording, size and sizing,
// so that canvases draw it as they draw SVG pictures; false leaves it unloaded. The
// metafile module sets it at start-up; without one metafiles stay undrawn.
using THtMetafileLoadProc = bool (*)(const THtBytes& Bytes, THtImage& Image);
extern THtMetafileLoadProc HtLoadMetafile;

// WebP bytes through the decoder registered for "WEBP", when there is one and it
// gives more than 8 bytes; otherwise the bytes unchanged.
THtBytes DecodeWebPData(const THtBytes& ABytes);

// A document's images by name (URL): sorted, letter case ignored; AddObject of a name
// already there keeps the first image (the caller keeps the one not taken). Frees the
// images it holds unless their owner is elsewhere.
class THtImages : public TFastStringList {
 public:
  THtImages();
  ~THtImages() override;

  THtImage* FindImage(const String& Url) const;
};

}  // namespace vyk
