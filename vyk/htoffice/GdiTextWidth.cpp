#include "vyk/htoffice/GdiTextWidth.h"

#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>

#include "platform/text/TextDevice.h"
#include "vyk/htutils/StringUtils.h"

namespace vyk {

// The fonts made, by face name, weight and slant; none where the face is not installed.
struct TTextWidths::TFonts {
  std::map<std::tuple<std::u16string, bool, bool>, std::shared_ptr<platform::text::TDeviceFont>> ByFace;
};

TTextWidths::TTextWidths() : FFonts(std::make_unique<TFonts>()) {}
TTextWidths::~TTextWidths() = default;

double TTextWidths::Px(std::u16string_view Face, double SizePt, bool Bold, bool Italic, std::u16string_view Text) {
  if (Face.empty() || Text.empty() || !(SizePt > 0) || !std::isfinite(SizePt)) return 0;
  auto [at, made] = FFonts->ByFace.try_emplace({std::u16string(Face), Bold, Italic});
  if (made) {
    // The extent of the text in a face of a 1000-pixel em, unkerned, as a memory device
    // context measures it.
    platform::text::TLogFont logFont;
    logFont.FaceName = std::u16string(Face);
    logFont.Height = -1000;
    logFont.Weight = Bold ? 700 : 400;
    logFont.Italic = Italic;
    at->second = platform::text::TDeviceFont::Create(logFont);
  }
  if (!at->second) return 0;
  platform::text::TTextDevice device;
  device.Select(at->second);
  int32_t width = 0;
  // A stand-in answers to the family asked for; any other name is some other face.
  if (!platform::SameText(device.TextFace(), Face) || !device.TextExtent(Text, width)) return 0;
  return width / 1000.0 * SizePt * 96 / 72;
}

double TTextWidths::ListPx(std::u16string_view List, double SizePt, bool Bold, bool Italic, std::u16string_view Text) {
  return FirstFamilyWidth(List, [&](std::u16string_view Face) { return Px(Face, SizePt, Bold, Italic, Text); });
}

double GdiTextWidthPx(std::u16string_view Face, double SizePt, bool Bold, bool Italic, std::u16string_view Text) {
  return TTextWidths().Px(Face, SizePt, Bold, Italic, Text);
}

double FirstFamilyWidth(std::u16string_view List, const std::function<double(std::u16string_view)>& Measure) {
  size_t i = 0;
  while (i < List.size()) {
    while (i < List.size() && (List[i] == u' ' || List[i] == u'\t')) ++i;
    if (i >= List.size()) break;
    String face;
    size_t next = 0;
    if (List[i] == u'"' || List[i] == u'\'') {
      const size_t close = List.find(List[i], i + 1);
      if (close == std::u16string_view::npos) break;
      face = String(List.substr(i + 1, close - i - 1));
      next = List.find(u',', close + 1);
    } else {
      next = List.find(u',', i);
      face = HtTrim(List.substr(i, next == std::u16string_view::npos ? std::u16string_view::npos : next - i));
    }
    if (const double w = Measure(face); w != 0) return w;
    if (next == std::u16string_view::npos) break;
    i = next + 1;
  }
  return 0;
}

double FontListTextWidthPx(std::u16string_view List, double SizePt, bool Bold, bool Italic, std::u16string_view Text) {
  return FirstFamilyWidth(List, [&](std::u16string_view Face) { return GdiTextWidthPx(Face, SizePt, Bold, Italic, Text); });
}

}  // namespace vyk
