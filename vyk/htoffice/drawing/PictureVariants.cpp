#include "vyk/htoffice/drawing/PictureVariants.h"

#include <utility>

#include "vyk/htutils/Digests.h"

namespace vyk {

void TPictureVariants::Add(const String& Name, TMaker Make) {
  FVariants.try_emplace(Name, TEntry{std::move(Make), nullptr, String(), false});
}

const TPictureVariant* TPictureVariants::Find(const String& Name) {
  const auto it = FVariants.find(Name);
  if (it == FVariants.end()) return nullptr;
  TEntry& entry = it->second;
  if (!entry.Made) {
    entry.Made = std::make_unique<TPictureVariant>(entry.Make ? entry.Make() : TPictureVariant());
    // The source pictures the maker holds are not needed again.
    entry.Make = nullptr;
  }
  return entry.Made.get();
}

const String& TPictureVariants::DataUri(const String& Name) {
  static const String kNone;
  const TPictureVariant* variant = Find(Name);
  if (!variant) return kNone;
  TEntry& entry = FVariants.find(Name)->second;
  if (!entry.UriMade) {
    entry.UriMade = true;
    if (!variant->Bytes.empty())
      entry.Uri = u"data:image/" + variant->Kind + u";base64," + HtBase64Encode(variant->Bytes);
  }
  return entry.Uri;
}

String VariantColorName(uint32_t Rgb) {
  static constexpr char16_t kDigits[] = u"0123456789abcdef";
  String name(6, u'0');
  for (int i = 5; i >= 0; --i, Rgb >>= 4) name[size_t(i)] = kDigits[Rgb & 0xF];
  return name;
}

}  // namespace vyk
