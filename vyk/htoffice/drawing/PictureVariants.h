// TPictureVariants: the pictures a reader draws with effects applied (a colour made
// transparent, a duotone recolouring), each held under one name. A deck names a
// variant once per use, and its bytes are made once, the first time the layout or
// the embedding writer asks for them: a master's picture shown on every slide is
// recoloured once, not once a slide.
#pragma once

#include <functional>
#include <memory>
#include <unordered_map>

#include "platform/rtl/String.h"
#include "vyk/htutils/ByteConversions.h"

namespace vyk {

using platform::String;

class THtBitmapData;

// A picture's bytes and the name of their kind ("PNG", "JPEG" ...).
struct TPictureVariant {
  THtBytes Bytes;
  String Kind;
};

class TPictureVariants {
 public:
  using TMaker = std::function<TPictureVariant()>;

  // The first maker given for a name stays: the same name stands for the same variant.
  void Add(const String& Name, TMaker Make);
  bool Has(const String& Name) const { return FVariants.contains(Name); }
  // The variant's bytes, made on the first call and kept; none for a name never added.
  const TPictureVariant* Find(const String& Name);
  // "data:image/<kind>;base64,..." of the variant, encoded once; empty for a name never
  // added or a variant without bytes.
  const String& DataUri(const String& Name);
  size_t Count() const { return FVariants.size(); }

 private:
  struct TEntry {
    TMaker Make;
    std::unique_ptr<TPictureVariant> Made;
    String Uri;
    bool UriMade = false;
  };
  std::unordered_map<String, TEntry> FVariants;
};

// 32-bit pixels, all opaque, as an uncompressed 24-bit BMP ("BMP"): pixels that only
// travel inside the process (to the layout and the PDF, which compresses them itself)
// are not deflated on the way. Any other depth gives no bytes.
TPictureVariant OpaqueBitmapVariant(const THtBitmapData& Pixels);

// A colour as RRGGBB, lower-case hexadecimal: the part of a variant's name that tells
// its colours apart.
String VariantColorName(uint32_t Rgb);

}  // namespace vyk
