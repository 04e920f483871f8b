#include "vyk/htcanvas/FamilySelection.h"

#include <array>

#include "vyk/htcanvas/CanvasClass.h"
#include "vyk/htcanvas/CanvasModule.h"
#include "vyk/htcanvas/Font.h"
#include "vyk/htcanvas/FontHooks.h"
#include "vyk/htcanvas/TextCase.h"
#include "vyk/htdictionary.h"
#include "vyk/htutils/FastStringList.h"

namespace vyk {

namespace {

constexpr int32_t kCursiveKind = 4;
constexpr int32_t kFantasyKind = 5;

// Written by start-up and shut-down only.
String MonoFaceName;

// Cut off, one after the other in this order, before the second lookup.
constexpr std::array<std::u16string_view, 14> kReducedEndings{
    u" narrow", u" black",      u" bold",  u" extrabold",  u" medium",   u" light",     u" extralight",
    u" regular", u" thin", u" ultralight", u" demibold", u" semibold", u" ultrabold", u" heavy",
};

char16_t AsciiLower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }

bool SameAscii(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  return true;
}

// The generic family name, then the hook's stand-in when the name is not installed.
void GenericWithStandIn(const THtCanvasClassInfo& Class, String& Family, std::u16string_view Name, int32_t Kind) {
  Family = String(Name);
  if (!HtGenericFamilyStandIn || Class.HasFont(Name)) return;
  String standIn;
  HtGenericFamilyStandIn(standIn, u"", Kind, 2, nullptr, -1);
  if (!standIn.empty()) Family = std::move(standIn);
}

}  // namespace

void InitializeFamilySelection() { MonoFaceName = u"Consolas"; }

void FinalizeFamilySelection() { MonoFaceName.clear(); }

String THtCanvasClassInfo::MonoFace() const {
  return !MonoFaceName.empty() && HasFont(MonoFaceName) ? MonoFaceName : String(u"Courier New");
}

void THtCanvasClassInfo::DecodeFontFamily(String& Family) const {
  if (SameAscii(Family, u"Helvetica"))
    Family = u"Arial";
  else if (SameAscii(Family, u"monospace"))
    Family = MonoFace();
  else if (SameAscii(Family, u"serif"))
    Family = u"Times New Roman";
  else if (SameAscii(Family, u"sans-serif"))
    Family = u"Arial";
  else if (SameAscii(Family, u"system-ui"))
    Family = u"Segoe UI";
  else if (SameAscii(Family, u"cursive"))
    GenericWithStandIn(*this, Family, u"Lucida Calligraphy", kCursiveKind);
  else if (SameAscii(Family, u"fantasy"))
    GenericWithStandIn(*this, Family, u"Harrington", kFantasyKind);
  else if (SameAscii(Family, u"times"))
    Family = u"Times New Roman";
}

bool THtCanvasClassInfo::HasFont(std::u16string_view FontName) const {
  THtCanvasLock lock;
  THtStringList* fonts = AllFonts();
  if (fonts->Count() == 0) {
    TFastStringList names;
    GetFonts(names);
    for (int32_t i = 0; i < names.Count(); ++i) fonts->AddObject(AnsiLowerCase(names.Get(i)), nullptr);
  }
  String name = AnsiLowerCase(FontName);
  if (fonts->Contains(name)) return true;
  String stripped;
  THtFontStyles style;
  if (THtFont::StripFamilyStyleSuffix(FontName, stripped, style)) name = AnsiLowerCase(stripped);
  for (std::u16string_view ending : kReducedEndings)
    if (name.size() >= ending.size() && std::u16string_view(name).substr(name.size() - ending.size()) == ending)
      name.resize(name.size() - ending.size());
  return fonts->Contains(name);
}

}  // namespace vyk
