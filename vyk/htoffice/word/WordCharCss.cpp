/*
 * Walks a list of character properties in order and writes each one into a style set, so later
 * entries build on or override earlier ones. A reference to a character style is followed on the
 * spot by walking that style's list into the same set. Bold, italic, shadow, caps and hidden
 * entries first pass through ResolveToggle, which compares the set and the inherited flags in the
 * document to see whether the entry must switch something off. InheritedToggles reads those same
 * states out of a finished set, and the FontFamilyCss functions build the font lists.
 */
#include "vyk/htoffice/word/WordCharCss.h"

#include <algorithm>
#include <vector>

#include "vyk/htmlcss/CSSStyleSet.h"
#include "vyk/htoffice/CssEscape.h"
#include "vyk/htoffice/word/WordBorders.h"
#include "vyk/htoffice/word/WordCssText.h"
#include "vyk/htoffice/word/WordDocument.h"
#include "vyk/htoffice/word/WordProperty.h"
#include "vyk/htutils/Numbers.h"
#include "vyk/htutils/StringUtils.h"

namespace vyk {

namespace {

namespace sprm {
constexpr uint16_t kCFFldVanish = 0x0802;
constexpr uint16_t kCFBold = 0x0835;
constexpr uint16_t kCFItalic = 0x0836;
constexpr uint16_t kCFStrike = 0x0837;
constexpr uint16_t kCFShadow = 0x0839;
constexpr uint16_t kCFSmallCaps = 0x083A;
constexpr uint16_t kCFCaps = 0x083B;
constexpr uint16_t kCFVanish = 0x083C;
constexpr uint16_t kCFImprint = 0x0854;
constexpr uint16_t kCFEmboss = 0x0858;
constexpr uint16_t kCFBiDi = 0x085A;
constexpr uint16_t kCHighlight = 0x2A0C;
constexpr uint16_t kCKul = 0x2A3E;
constexpr uint16_t kCIco = 0x2A42;
constexpr uint16_t kCIss = 0x2A48;
constexpr uint16_t kCFDStrike = 0x2A53;
constexpr uint16_t kCHps = 0x4A43;
constexpr uint16_t kCRgFtc0 = 0x4A4F;
constexpr uint16_t kCBrc80 = 0x6865;
constexpr uint16_t kCCv = 0x6870;
constexpr uint16_t kCCvUl = 0x6877;
constexpr uint16_t kCSymbol = 0x6A09;
constexpr uint16_t kCDxaSpace = 0x8840;
constexpr uint16_t kCShd = 0xCA71;
constexpr uint16_t kCBrc = 0xCA72;
}  // namespace sprm

// Character styles apply each other through sprmCIstd at most this many levels below the
// list converted, as the style look-ups of the property model do.
constexpr size_t kMaxCharStyleDepth = 8;

bool SameIgnoringCase(std::u16string_view A, std::u16string_view B) {
  return platform::LowerCase(A) == platform::LowerCase(B);
}

// Uppercase counts as full capitals only without the small-caps variant, because SmallCaps writes
// uppercase as well.
bool CapsOn(const TCSSStyleSet& Css) {
  return Css.GetValue(u"text-transform") == u"uppercase" && Css.GetValue(u"font-variant") != u"small-caps";
}

void SetOrRemove(TCSSStyleSet& Css, std::u16string_view Name, const String& Value) {
  if (Value.empty())
    RemoveCssValue(Css, Name);
  else
    Css.SetValue(Name, Value);
}

void RemoveBorder(TCSSStyleSet& Css) {
  RemoveCssValue(Css, u"border");
  RemoveCssValue(Css, u"box-shadow");
  RemoveCssValue(Css, u"padding");
}

void CharBorder80(const TWordProperty& P, TCSSStyleSet& Css) {
  // A nil or short operand is an explicit "no border", so it clears what an earlier style left,
  // padding included.
  if (Brc80IsNil(P.Operand) || P.Operand.size() < 4) {
    RemoveBorder(Css);
    return;
  }
  const String color = IcoColor(P.Byte(2));
  Css.SetValue(u"border", u"solid " + color + u" " + HtFloatToStr(std::max<int32_t>(P.Byte(0), 2) / 8.0, 1) + u"pt");
  // Bit 0x20 of byte 3 asks for a shadow; the low five bits of that byte are the spacing that
  // Brc80Space reads.
  if (P.Byte(3) & 0x20) Css.SetValue(u"box-shadow", u"2px 2px 2px " + color);
}

void CharBorder(const TWordProperty& P, TCSSStyleSet& Css) {
  const bool allFF = P.Byte(4) == 0xFF && P.Byte(5) == 0xFF && P.Byte(6) == 0xFF && P.Byte(7) == 0xFF;
  if (P.Operand.size() < 8 || P.Byte(5) == 0 || allFF) {
    RemoveBorder(Css);
    return;
  }
  const uint8_t width = P.Byte(4);
  // A nonzero byte 3 overrides the stored colour with black; otherwise the mask keeps only the
  // three colour bytes.
  const String color = P.Byte(3) != 0 ? String(u"black") : RgbColorText(P.AsDWord() & 0xFFFFFF);
  Css.SetValue(u"border", u"solid " + color + u" " + HtFloatToStr(std::max<int32_t>(width, 2) / 8.0, 1) + u"pt");
  if (P.Byte(6) & 0x20) {
    // The shadow offset is worked out in twentieths of a point from a width in eighths: width 8
    // gives 160 >> 3 = 20, so 1pt. Widths up to 6 use a fixed 16, which is 0.8pt.
    const int32_t s = width > 6 ? (width * 20) >> 3 : 16;
    const String w = HtFloatToStr(s / 20.0, 2) + u"pt";
    Css.SetValue(u"box-shadow", w + u" " + w + u" 0 black");
  } else {
    RemoveCssValue(Css, u"box-shadow");
  }
}

void SmallCaps(const TWordDocument& Doc, TCSSStyleSet& Css) {
  // Both values must be read before the lines below overwrite text-transform and font-size.
  const bool capsBefore = CapsOn(Css);
  const String size = Css.GetValue(u"font-size");
  Css.SetValue(u"text-transform", u"uppercase");
  Css.SetValue(u"font-size", u"smaller");
  if (!Doc.FParaLevelChars) return;
  // At paragraph level the size stays and the variant says small capitals.
  SetOrRemove(Css, u"font-size", size);
  // With full capitals already on, adding the variant would make CapsOn report them as off.
  if (!capsBefore) Css.SetValue(u"font-variant", u"small-caps");
}

// The toggle resolution: true when the entry switched its property off.
bool ResolveToggle(const TWordPropertyList& Props, const TWordProperty& P, const TWordDocument& Doc, TCSSStyleSet& Css) {
  // Only operands 0 and 0x81 can switch a property off here; all others go straight to the
  // caller's switch. Characters of an empty cell are never resolved.
  if (Doc.FEmptyCellChars || P.Operand.empty() || (P.Byte(0) != 0 && P.Byte(0) != 0x81)) return false;
  // While the same list also hides its text through kCFFldVanish, a hidden entry must not make
  // that text visible again.
  if (P.Sprm == sprm::kCFVanish) {
    const TWordProperty* field = Props.Find(sprm::kCFFldVanish);
    if (field && field->IsOn()) return false;
  }
  std::u16string_view name;
  std::u16string_view off;
  bool inherited = false;
  bool on = false;
  switch (P.Sprm) {
    case sprm::kCFBold:
      name = u"font-weight", off = u"normal", inherited = Doc.FInheritedBold;
      on = SameIgnoringCase(Css.GetValue(name), u"bold");
      break;
    case sprm::kCFItalic:
      name = u"font-style", off = u"normal", inherited = Doc.FInheritedItalic;
      on = SameIgnoringCase(Css.GetValue(name), u"italic");
      break;
    case sprm::kCFShadow:
      name = u"text-shadow", off = u"none", inherited = Doc.FInheritedShadow;
      on = Css.GetValue(name) == u"2px 2px";
      break;
    case sprm::kCFCaps:
      name = u"text-transform", off = u"none", inherited = Doc.FInheritedCaps;
      on = CapsOn(Css);
      break;
    case sprm::kCFVanish:
      name = u"visibility", off = u"visible", inherited = Doc.FInheritedHidden;
      on = Css.GetValue(name) == u"hidden";
      break;
    default:
      return false;
  }
  // A value present in the set decides by itself. The inherited flag counts only when the set has
  // none and run-level characters are being converted. For example, a run with bold operand 0, no
  // font-weight and FInheritedBold true ends with on = true and gets font-weight normal.
  if (Css.GetValue(name).empty()) on = Doc.FRunLevelChars && inherited;
  if (!on) return false;
  // The off value is written out instead of removing the entry, since a missing value would let
  // the paragraph's setting show through by CSS inheritance.
  Css.SetValue(name, off);
  return true;
}

// Applying is the list chain being walked through sprmCIstd, outermost first.
void WalkCharProps(const TWordPropertyList& Props, TWordDocument& Doc, TCSSStyleSet& Css,
                   std::vector<const TWordPropertyList*>& Applying) {
  // The chain holds list addresses and is popped at the end, so a style may be applied twice in
  // succession but not inside itself.
  Applying.push_back(&Props);
  for (const TWordProperty& p : Props.Props) {
    if (p.Group() != 1) continue;
    // An entry that was switched off skips the switch below, so its case cannot write the on value
    // over the result. Strike and small capitals also lie in this range, but ResolveToggle returns
    // false for them.
    if (p.Sprm >= sprm::kCFBold && p.Sprm <= sprm::kCFVanish && ResolveToggle(Props, p, Doc, Css)) continue;
    switch (p.Sprm) {
      case wsprm::kCFRMarkDel:
        // The search keeps the class from being added twice when a style and the text using it
        // both carry the mark.
        if (p.IsOn() && Css.GetValue(u"class").find(u"_deleted") == String::npos)
          Css.SetValue(u"class", Css.GetValue(u"class") + u" _deleted");
        break;
      case sprm::kCFFldVanish:
      case sprm::kCFVanish:
        if (p.IsOn()) Css.SetValue(u"visibility", u"hidden");
        break;
      case sprm::kCFBold:
        if (p.IsOn()) Css.SetValue(u"font-weight", u"bold");
        break;
      case sprm::kCFItalic:
        if (p.IsOn()) Css.SetValue(u"font-style", u"italic");
        break;
      case sprm::kCFStrike:
        if (p.IsOn())
          Css.SetValue(u"text-decoration", HtTrim(Css.GetValue(u"text-decoration") + u" line-through"));
        else
          RemoveCssValue(Css, u"text-decoration");
        break;
      case sprm::kCFShadow:
        if (p.IsOn()) Css.SetValue(u"text-shadow", u"2px 2px");
        break;
      case sprm::kCFSmallCaps:
        if (p.IsOn()) SmallCaps(Doc, Css);
        break;
      case sprm::kCFCaps:
        if (p.IsOn()) {
          Css.SetValue(u"text-transform", u"uppercase");
          // A small-caps variant left by an earlier entry would keep CapsOn false although full
          // capitals now apply.
          RemoveCssValue(Css, u"font-variant");
        }
        break;
      case sprm::kCFImprint:
        if (p.IsOn()) Css.SetValue(u"text-shadow", u"-1px -1px");
        break;
      case sprm::kCFEmboss:
        if (p.IsOn()) Css.SetValue(u"text-shadow", u"1px 1px");
        break;
      case sprm::kCFBiDi:
        if (p.IsOn()) Css.SetValue(u"direction", u"rtl");
        break;
      case sprm::kCHighlight:
        // No colour leaves the background as it is, whereas the shading case below removes it.
        if (const String color = p.IcoColor(); !color.empty()) Css.SetValue(u"background-color", color);
        break;
      case sprm::kCKul:
        if (p.Byte(0) != 0)
          Css.SetValue(u"text-decoration", Css.GetValue(u"text-decoration") + u" underline");
        else
          RemoveCssValue(Css, u"text-decoration");
        break;
      case sprm::kCIco:
        SetOrRemove(Css, u"color", p.IcoColor());
        break;
      case sprm::kCIss:
        if (p.Byte(0) == 1)
          Css.SetValue(u"vertical-align", u"super");
        else if (p.Byte(0) == 2)
          Css.SetValue(u"vertical-align", u"sub");
        break;
      case sprm::kCFDStrike:
        if (p.IsOn()) Css.SetValue(u"text-decoration", Css.GetValue(u"text-decoration") + u" line-through");
        break;
      case wsprm::kCIstd: {
        // Deliberately: a style already being applied (a cycle) is not entered again.
        const int32_t istd = Doc.FStyleSheet.ValidIndex(p.AsWord());
        // The starting list makes the size 1, so sizes 1 to 8 may go one level deeper; the eighth
        // nested style brings it to 9, and a style reference inside that one is ignored.
        if (istd < 0 || Applying.size() > kMaxCharStyleDepth) break;
        const TWordPropertyList& style = Doc.FStyleSheet.Styles[static_cast<size_t>(istd)].Props;
        // The style's entries land at this point of the walk, so entries after the reference
        // override them. Cycles are found by comparing addresses, which is why style is bound as a
        // reference and not copied.
        if (std::find(Applying.begin(), Applying.end(), &style) == Applying.end())
          WalkCharProps(style, Doc, Css, Applying);
        break;
      }
      case sprm::kCHps:
        // The operand counts half points: 24 gives 12pt.
        Css.SetValue(u"font-size", platform::AsciiToString(std::to_string(p.AsWord() / 2)) + u"pt");
        break;
      case sprm::kCRgFtc0: {
        const uint16_t font = p.AsWord();
        // A symbol entry anywhere in this list keeps its own font, even when it comes before this
        // entry and would otherwise be overwritten.
        if (font < Doc.FFonts.size() && !Props.Find(sprm::kCSymbol))
          Css.SetValue(u"font-family", FontFamilyCss(Doc.FFonts[font]));
        break;
      }
      case sprm::kCBrc80:
        CharBorder80(p, Css);
        break;
      case sprm::kCCv:
        SetOrRemove(Css, u"color", p.CvColor());
        break;
      case sprm::kCCvUl:
        SetOrRemove(Css, u"text-decoration-color", p.CvColor());
        break;
      case sprm::kCSymbol:
        Css.SetValue(u"font-family", CssEscapeFontFamily(Doc.GetFontName(p.Byte(0)), true));
        break;
      case sprm::kCDxaSpace:
        Css.SetValue(u"letter-spacing", LetterSpacingCss(p, Css.GetValue(u"letter-spacing")));
        break;
      case sprm::kCShd:
        // Taking more bytes than the span holds is undefined, so the count is capped at the
        // operand's size. An empty colour clears shading set earlier.
        SetOrRemove(Css, u"background-color",
                    ShdColor(std::span<const uint8_t>(p.Operand).first(std::min<size_t>(p.Operand.size(), 10))));
        break;
      case sprm::kCBrc:
        CharBorder(p, Css);
        break;
      default:
        break;
    }
  }
  Applying.pop_back();
}

}  // namespace

void WordCharPropsToCss(const TWordPropertyList& Props, TWordDocument& Doc, TCSSStyleSet& Css) {
  std::vector<const TWordPropertyList*> applying;
  WalkCharProps(Props, Doc, Css, applying);
}

// These tests must match those in ResolveToggle, including the exact shadow text; otherwise a run
// would misjudge what its paragraph has switched on.
void InheritedToggles(const TCSSStyleSet& Css, bool& Bold, bool& Italic, bool& Shadow, bool& Caps, bool& Hidden) {
  Bold = SameIgnoringCase(Css.GetValue(u"font-weight"), u"bold");
  Italic = SameIgnoringCase(Css.GetValue(u"font-style"), u"italic");
  Shadow = Css.GetValue(u"text-shadow") == u"2px 2px";
  Caps = CapsOn(Css);
  Hidden = Css.GetValue(u"visibility") == u"hidden";
}

String FontFamilyCss(const TWordFont& Font) {
  String css = u"'" + CssEscapeFontFamily(Font.Name, false) + u"'";
  // A symbol font has no stand-in.
  if (Font.Charset() == 2) return css;
  // An alternative name differing only in case is left out, as it would name the same font twice.
  if (!Font.AltName.empty() && !SameIgnoringCase(Font.AltName, Font.Name))
    css += u", '" + CssEscapeFontFamily(Font.AltName, false) + u"'";
  // Families 1 to 3 end with a generic fallback and return at once, so ResolvedName is used only
  // for other families. A font named Foo with family 2 and no alternative name gives 'Foo', Arial,
  // sans-serif.
  switch (Font.Family) {
    case 1:
      return css + u", 'Times New Roman', serif";
    case 2:
      return css + u", Arial, sans-serif";
    case 3:
      return css + u", 'Courier New', monospace";
    default:
      break;
  }
  // Deliberately escaped like the other names: a substitute's name is outside text too.
  if (!Font.ResolvedName.empty()) css += u", '" + CssEscapeFontFamily(Font.ResolvedName, false) + u"'";
  return css;
}

String FontFamilyCss(const TWordDocument& Doc, int32_t FontIndex) {
  if (FontIndex < 0 || static_cast<size_t>(FontIndex) >= Doc.FFonts.size()) return {};
  return FontFamilyCss(Doc.FFonts[static_cast<size_t>(FontIndex)]);
}

}  // namespace vyk
