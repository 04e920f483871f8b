#include "tarnel/WriterSupport.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/print/CupsPrinters.h"
#include "platform/print/Printer.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/String.h"
#include "platform/text/FontMatch.h"
#include "platform/text/TextDevice.h"

namespace tarnel {

namespace {

constexpr int32_t kFallbackPrinterResolution = 300;

struct TLocaleCodePage {
  uint32_t Locale;  // a whole identifier, or a primary language alone
  uint16_t CodePage;
};

// Default ANSI code pages of the Windows locales that have one other than 1252. Whole
// identifiers where the script or country decides, then primary languages.
constexpr TLocaleCodePage kLocaleCodePages[] = {
    // Chinese
    {0x0004, 936},
    {0x0404, 950},
    {0x0804, 936},
    {0x0C04, 950},
    {0x1004, 936},
    {0x1404, 950},
    {0x7C04, 950},
    // Croatian, Bosnian and Serbian in Latin and Cyrillic script
    {0x041A, 1250},
    {0x081A, 1250},
    {0x0C1A, 1251},
    {0x101A, 1250},
    {0x141A, 1250},
    {0x181A, 1250},
    {0x1C1A, 1251},
    {0x201A, 1251},
    {0x241A, 1250},
    {0x281A, 1251},
    {0x2C1A, 1250},
    {0x301A, 1251},
    // Azerbaijani, Uzbek and Mongolian by script
    {0x042C, 1254},
    {0x082C, 1251},
    {0x0443, 1254},
    {0x0843, 1251},
    {0x0450, 1251},
    {0x0850, 1252},
};

constexpr TLocaleCodePage kLanguageCodePages[] = {
    {0x01, 1256}, {0x02, 1251}, {0x04, 936},  {0x05, 1250}, {0x08, 1253}, {0x0D, 1255}, {0x0E, 1250}, {0x11, 932},
    {0x12, 949},  {0x15, 1250}, {0x18, 1250}, {0x19, 1251}, {0x1A, 1250}, {0x1B, 1250}, {0x1C, 1250}, {0x1E, 874},
    {0x1F, 1254}, {0x20, 1256}, {0x22, 1251}, {0x23, 1251}, {0x24, 1250}, {0x25, 1257}, {0x26, 1257}, {0x27, 1257},
    {0x28, 1251}, {0x29, 1256}, {0x2A, 1258}, {0x2C, 1254}, {0x2F, 1251}, {0x3F, 1251}, {0x40, 1251}, {0x42, 1250},
    {0x43, 1254}, {0x44, 1251}, {0x50, 1251}, {0x6D, 1251}, {0x80, 1256}, {0x85, 1251}, {0x8C, 1256},
};

struct TCollectionFace {
  std::u16string_view Name;  // ASCII letters in lower case
  uint16_t Index;
};

// Families that share one collection file with their siblings, by face.
constexpr TCollectionFace kCollectionFaces[] = {
    {u"batang", 0},
    {u"바탕", 0},
    {u"gulim", 0},
    {u"굴림", 0},
    {u"mingliu", 0},
    {u"細明體", 0},
    {u"mingliu-extb", 0},
    {u"細明體-extb", 0},
    {u"ms gothic", 0},
    {u"ｍｓ ゴシック", 0},
    {u"ms mincho", 0},
    {u"ｍｓ 明朝", 0},
    {u"simsun", 0},
    {u"宋体", 0},
    {u"cambria", 0},
    {u"batangche", 1},
    {u"바탕체", 1},
    {u"gulimche", 1},
    {u"굴림체", 1},
    {u"pmingliu", 1},
    {u"新細明體", 1},
    {u"pmingliu-extb", 1},
    {u"新細明體-extb", 1},
    {u"ms pgothic", 1},
    {u"ｍｓ Ｐゴシック", 1},
    {u"ms pmincho", 1},
    {u"ｍｓ Ｐ明朝", 1},
    {u"nsimsun", 1},
    {u"新宋体", 1},
    {u"cambria math", 1},
    {u"gungsuh", 2},
    {u"궁서", 2},
    {u"dotum", 2},
    {u"돋움", 2},
    {u"mingliu_hkscs", 2},
    {u"細明體_hkscs", 2},
    {u"mingliu_hkscs-extb", 2},
    {u"細明體-extb_hkscs", 2},
    {u"ms ui gothic", 2},
    {u"gungsuhche", 3},
    {u"궁서체", 3},
    {u"dotumche", 3},
    {u"돋움체", 3},
};

}  // namespace

void CombineTransform(TXForm& Out, const TXForm& First, const TXForm& Second) {
  const double a11 = First.eM11, a12 = First.eM12, a21 = First.eM21, a22 = First.eM22;
  const double dx1 = First.eDx, dy1 = First.eDy;
  const double b11 = Second.eM11, b12 = Second.eM12, b21 = Second.eM21, b22 = Second.eM22;
  TXForm result;
  result.eM11 = static_cast<float>(a11 * b11 + a12 * b21);
  result.eM12 = static_cast<float>(a11 * b12 + a12 * b22);
  result.eM21 = static_cast<float>(a21 * b11 + a22 * b21);
  result.eM22 = static_cast<float>(a21 * b12 + a22 * b22);
  result.eDx = static_cast<float>(dx1 * b11 + dy1 * b21 + Second.eDx);
  result.eDy = static_cast<float>(dx1 * b12 + dy1 * b22 + Second.eDy);
  // Out may be First or Second.
  Out = result;
}

void IdentityTransform(TXForm& Out) { Out = TXForm(); }

void TransformScaleOffset(const TXForm* Transform, float& ScaleX, float& ScaleY, float& OffsetX, float& OffsetY) {
  const TXForm identity;
  const TXForm& t = Transform ? *Transform : identity;
  ScaleX = t.eM11;
  ScaleY = t.eM22;
  OffsetX = t.eDx;
  OffsetY = t.eDy;
}

vyk::TPoint DefaultPrinterResolution() {
  vyk::TPoint resolution{kFallbackPrinterResolution, kFallbackPrinterResolution};
  // The print service lists its default queue first; every queue prints at the
  // printing layer's one resolution.
  const std::vector<std::string> printers = platform::print::PrinterNames();
  if (!printers.empty() && !printers.front().empty())
    resolution = {platform::print::TPrinter::kResolution, platform::print::TPrinter::kResolution};
  return resolution;
}

uint32_t LocaleAnsiCodePage(uint32_t Locale) {
  for (const TLocaleCodePage& entry : kLocaleCodePages)
    if (entry.Locale == (Locale & 0xFFFF)) return entry.CodePage;
  const uint32_t language = Locale & 0x3FF;
  for (const TLocaleCodePage& entry : kLanguageCodePages)
    if (entry.Locale == language) return entry.CodePage;
  return platform::kAnsiCodePage;
}

int32_t FontFamilyEnumCallback(std::u16string_view FaceName, int32_t FontType, std::vector<std::string>& List) {
  if ((FontType == kDeviceFontType || FontType == kTrueTypeFontType) && !FaceName.starts_with(u'@')) {
    std::string name = platform::StringToUtf8(FaceName);
    if (List.empty() || List.back() != name) List.push_back(std::move(name));
  }
  return 1;
}

void EnumInstalledFontFamilies(std::vector<std::string>& List) {
  for (const std::u16string& family : platform::text::InstalledFamilies())
    FontFamilyEnumCallback(family, kTrueTypeFontType, List);
}

std::vector<uint16_t> ReadFontTableWords(const platform::text::TTextDevice& DC, std::string_view Tag) {
  const std::span<const uint8_t> table = DC.FontData(Tag);
  if (table.empty()) return {};
  std::vector<uint16_t> words(table.size() / 2 + 1, 0);
  std::memcpy(words.data(), table.data(), table.size());
  if constexpr (std::endian::native == std::endian::little) SwapWordsInPlace(words.data(), table.size() / 2);
  return words;
}

void SwapWordsInPlace(uint16_t* Words, size_t Count) {
  for (size_t i = 0; i < Count; ++i) Words[i] = static_cast<uint16_t>((Words[i] >> 8) | (Words[i] << 8));
}

bool CollectionFaceIndex(std::string_view FamilyName, uint16_t& Index, int32_t FaceCount) {
  std::u16string name = platform::Utf8ToString(FamilyName);
  for (char16_t& c : name)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
  for (const TCollectionFace& face : kCollectionFaces)
    if (face.Name == name) {
      if (face.Index >= FaceCount) return false;
      Index = face.Index;
      return true;
    }
  return false;
}

}  // namespace tarnel
