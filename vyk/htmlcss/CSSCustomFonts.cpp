#include "vyk/htmlcss/CSSCustomFonts.h"

#include <algorithm>
#include <mutex>

#include "vyk/htdictionary.h"
#include "vyk/htmlcss/CSSChars.h"
#include "vyk/htmlcss/CSSStyleSheet.h"
#include "vyk/htutils/Errors.h"

namespace vyk {

namespace {

// A whole decimal number, else 0.
int32_t WholeNumber(std::u16string_view S) {
  if (S.empty() || S.size() > 9) return 0;
  int32_t v = 0;
  for (char16_t c : S) {
    if (c < u'0' || c > u'9') return 0;
    v = v * 10 + (c - u'0');
  }
  return v;
}

struct TWeightStep {
  int32_t Weight;
  TCSSFontWeight FontWeight;
  THtFontStyle Bit;
};
constexpr TWeightStep kWeightSteps[] = {
    {100, fw100, hfsThin},     {200, fw200, hfsUltraLight}, {300, fw300, hfsLight},
    {500, fw500, hfsMedium},   {600, fw600, hfsSemibold},   {700, fwBold, hfsBold},
    {800, fw800, hfsExtrabold}, {900, fw900, hfsBlack},
};

THtFontStyles Without(THtFontStyles S, std::initializer_list<THtFontStyle> Members) {
  for (THtFontStyle m : Members) S.Exclude(m);
  return S;
}

bool HoldsAny(THtFontStyles S, std::initializer_list<THtFontStyle> Members) {
  for (THtFontStyle m : Members)
    if (S.Contains(m)) return true;
  return false;
}

// Registrations may come while other threads style documents.
std::mutex ExtensionLock;
std::vector<std::unique_ptr<TCSSExtension>>* Extensions = nullptr;

}  // namespace

TCSSCustomFont::TCSSCustomFont(std::u16string_view AFamily, const String& AURL, const String& ALoadedName,
                               std::u16string_view AStyleText, std::u16string_view AWeightText)
    : Family(CSSLowerText(AFamily)), URL(AURL), LoadedName(ALoadedName) {
  StyleText = AStyleText.empty() ? String(u"normal") : CSSLowerText(AStyleText);
  if (StyleText == u"italic") {
    FontStyle = cfsItalic;
    StyleBits.Include(hfsItalic);
  } else if (StyleText.starts_with(u"oblique")) {
    FontStyle = cfsOblique;
  }
  WeightText = AWeightText.empty() ? String(u"400") : CSSLowerText(AWeightText);
  if (WeightText == u"normal") WeightText = u"400";
  else if (WeightText == u"bold") WeightText = u"700";
  Weight = std::clamp(WholeNumber(WeightText), 0, 1000);
  if (Weight == 0) Weight = 400;
  for (const TWeightStep& step : kWeightSteps)
    if (step.Weight == Weight) {
      FontWeight = step.FontWeight;
      StyleBits.Include(step.Bit);
    }
}

TCSSCustomFontFamily::TCSSCustomFontFamily(std::u16string_view AName) : Name(CSSLowerText(AName)) {}

void TCSSCustomFontFamily::AddFace(TCSSCustomFont* Face) { Faces.emplace_back(Face); }

void TCSSCustomFontFamily::Assign(const TCSSCustomFontFamily& Source) {
  Name = Source.Name;
  for (const auto& face : Source.Faces) {
    auto copy = std::make_unique<TCSSCustomFont>(face->Family, face->URL, face->LoadedName, face->StyleText,
                                                 face->WeightText);
    copy->LocalNames = face->LocalNames;
    copy->StyleBits = face->StyleBits;
    copy->FontStyle = face->FontStyle;
    copy->FontWeight = face->FontWeight;
    copy->Weight = face->Weight;
    Faces.push_back(std::move(copy));
  }
}

TCSSCustomFont* TCSSCustomFontFamily::GetFont(int32_t Index) const {
  if (Index < 0 || Index >= Count()) throw ERangeError("Font index out of range");
  return Faces[static_cast<size_t>(Index)].get();
}

TCSSCustomFont* TCSSCustomFontFamily::FindFace(THtFontStyles Style) const {
  if (Faces.empty()) return nullptr;
  THtFontStyles s = Without(Style, {hfsUnderline, hfsStrikeOut});
  for (const auto& f : Faces)
    if (f->StyleBits == s) return f.get();
  if (HoldsAny(s, {hfsUltraLight, hfsLight})) {
    s = Without(s, {hfsUltraLight, hfsLight});
    for (const auto& f : Faces)
      if (Without(f->StyleBits, {hfsUltraLight, hfsLight}) == s && HoldsAny(f->StyleBits, {hfsUltraLight, hfsLight}))
        return f.get();
  }
  if (HoldsAny(s, {hfsBold, hfsExtrabold, hfsBlack})) {
    s = Without(s, {hfsBold, hfsExtrabold, hfsBlack});
    for (const auto& f : Faces)
      if (Without(f->StyleBits, {hfsBold, hfsExtrabold, hfsBlack}) == s &&
          HoldsAny(f->StyleBits, {hfsBold, hfsExtrabold, hfsBlack}))
        return f.get();
  }
  if (s.Contains(hfsItalic))
    for (const auto& f : Faces)
      if (f->StyleBits.Contains(hfsItalic)) return f.get();
  return Faces.front().get();
}

TCSSExtension::TCSSExtension() = default;

TCSSExtension::~TCSSExtension() = default;

void TCSSExtension::RegisterExtension(const std::vector<String>& AKeyClasses, const String& ACSS) {
  auto extension = std::make_unique<TCSSExtension>();
  extension->KeyClasses = AKeyClasses;
  extension->CSS = std::make_unique<TCSSStyleSheet>();
  extension->CSS->Parse(ACSS, -1);
  std::lock_guard<std::mutex> guard(ExtensionLock);
  if (!Extensions) Extensions = new std::vector<std::unique_ptr<TCSSExtension>>();
  Extensions->push_back(std::move(extension));
}

void TCSSExtension::AddExtensions(const THtStringList& ClassList, TCSSStyleSheet& StyleSheet) {
  std::lock_guard<std::mutex> guard(ExtensionLock);
  if (!Extensions) return;
  for (const auto& extension : *Extensions)
    for (const String& key : extension->KeyClasses)
      if (ClassList.Contains(key)) {
        StyleSheet.Assign(*extension->CSS);
        break;
      }
}

void TCSSExtension::FreeExtensions() {
  std::lock_guard<std::mutex> guard(ExtensionLock);
  delete Extensions;
  Extensions = nullptr;
}

}  // namespace vyk
