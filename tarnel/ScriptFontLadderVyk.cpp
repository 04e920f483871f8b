#include "tarnel/ScriptFontLadderVyk.h"

#include <algorithm>

#include "vyk/htcanvas/FontHooks.h"

namespace tarnel {

namespace {

bool SameAsciiName(std::u16string_view a, std::u16string_view b) {
  auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; };
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [&](char16_t x, char16_t y) {
           return lower(x) == lower(y);
         });
}

void AddFamily(TFamilyList& List, std::u16string_view Family) {
  if (Family.empty() || IsArialUnicodeMS(Family)) return;
  if (std::any_of(List.begin(), List.end(), [&](const String& f) { return SameAsciiName(f, Family); })) return;
  List.emplace_back(Family);
}

// A PANOSE classification is ten bytes.
constexpr size_t kPanoseBytes = 10;

void ResolveHook(String& Result, std::u16string_view Family, int32_t GenericKind, int32_t FixedPitch, void* Panose,
                 int32_t CharSet) {
  std::span<const uint8_t> panose;
  if (Panose) panose = {static_cast<const uint8_t*>(Panose), kPanoseBytes};
  Result = ResolveFamilyStandIn(Family, GenericKind, FixedPitch, panose, CharSet);
}

void FontNameResolveHook(String& Substitute, std::u16string_view FontName, int32_t FamilyKind, int32_t Pitch,
                         const uint8_t* Panose, int32_t Charset) {
  std::span<const uint8_t> panose;
  if (Panose) panose = {Panose, kPanoseBytes};
  Substitute = ResolveFamilyStandIn(FontName, FamilyKind, Pitch, panose, Charset);
}

bool InstalledHook(std::u16string_view Family) { return FamilyInstalled(Family); }

std::vector<String> FallbackHook(char32_t Character, std::span<const String> Families) {
  return CodePointFallbackList(Character, Families);
}

std::vector<String> ChineseHook(char32_t Character, std::u16string_view Locale) {
  return ChineseFamilies(Character, Locale);
}

}  // namespace

TFamilyList CodePointFallbackList(uint32_t CodePoint, std::span<const String> Families) {
  TFamilyList out;
  const TZvScript script = ScriptClassOf(CodePoint);
  if (script == zvScArabic || script == zvScHebrew) {
    AddFamily(out, u"Times New Roman");
    AddFamily(out, u"Tahoma");
  }
  for (const String& family : CodePointFamilyLadder(CodePoint, zvHintNone)) AddFamily(out, family);
  for (const String& family : Families) AddFamily(out, family);
  if (IsCurrencySymbol(CodePoint)) AddFamily(out, u"Segoe UI");
  return out;
}

TFamilyList ChineseFamilies(uint32_t CodePoint, std::u16string_view Locale) {
  if (ScriptClassOf(CodePoint) != zvScHan) return {};
  String locale(Locale);
  for (char16_t& c : locale)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
  if (locale == u"zh-tw")
    return {u"Microsoft JhengHei", u"PMingLiU", u"MingLiU", u"Microsoft YaHei", u"SimSun"};
  if (locale.starts_with(u"zh-")) return {u"Microsoft YaHei", u"SimSun"};
  return {};
}

void InitializeScriptFontLadderVyk() {
  vyk::HtGenericFamilyStandIn = ResolveHook;
  vyk::HtFamilyStandIn = CachedFamilyStandIn;
  vyk::HtFamilyKnown = InstalledHook;
  vyk::HtCodePointFallbackHook = FallbackHook;
  vyk::HtCJKLocaleHook = GuessCJKLocale;
  vyk::HtLocaleFamiliesHook = ChineseHook;
  vyk::FontNameHook = FontNameResolveHook;
}

}  // namespace tarnel
