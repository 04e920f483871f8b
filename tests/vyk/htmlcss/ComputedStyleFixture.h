// Computed styles for the CSS engine's tests: an HTML document parsed into styled nodes
// and styled by the document styler, with its computed values read through the style's
// accessors as text, and a readable dump of every element's computed style.
#pragma once

#include <memory>
#include <string>

#include "tests/vyk/htmlcss/CSSDump.h"
#include "vyk/htmlcss/BaseElementStyle.h"
#include "vyk/htmlcss/CSSChars.h"
#include "vyk/htmlcss/CSSValue.h"
#include "vyk/htmlcss/DocumentStyler.h"
#include "vyk/htmlcss/PropertyRegistry.h"
#include "vyk/htmlcss/StyledHTMLNode.h"

namespace vyk::tests {

inline std::string StyleU8(std::u16string_view s) { return platform::StringToUtf8(s); }

// A document parsed under a styled root, styled with the extra sheet Css.
struct TComputedDocument {
  explicit TComputedDocument(const String& Html, const String& Css = u"") {
    Root.Parse(Html, false);
    Styler = std::make_unique<TDocumentStyler>(&Root);
    if (!Css.empty()) Styler->AddSheet(Css);
    Count = Styler->StyleAll();
  }
  TStyledHTMLNode* ById(std::u16string_view Id) {
    for (THtNode* n = &Root; n; n = n->NextNode())
      if (n->Attributes() && n->GetAttribute(u"id") == Id) return HtAsStyledNode(n);
    return nullptr;
  }
  TStyledHTMLNode Root;
  std::unique_ptr<TDocumentStyler> Styler;
  int32_t Count = 0;
};

inline std::string StyleNumber(double v) { return CSSNumberText(v); }

// The computed value of Name on E, read the way layout reads it.
inline std::string ComputedValue(TStyledHTMLNode* E, std::u16string_view Name) {
  TBaseElementStyle* s = E ? E->BaseStyle() : nullptr;
  if (!s) return "(no style)";
  if (Name.starts_with(u"--")) {
    const TCSSTokens* tokens = nullptr;
    const TCSSPropReg* reg = nullptr;
    if (!s->FindVariable(CSSLowerText(Name.substr(2)), tokens, reg) || !tokens) return "(none)";
    std::string out;
    for (const TCSSToken& t : *tokens) out += StyleU8(t.Name);
    return out;
  }
  if (Name == u"display") return StyleU8(TDisplayStyleInfo.MemberName(s->Display()));
  if (Name == u"position") return StyleU8(TElementPositionInfo.MemberName(s->Position()));
  if (Name == u"direction") return StyleU8(TCSSDirectionInfo.MemberName(s->CalculatedDirection));
  if (Name == u"white-space") return StyleU8(TWhiteSpaceInfo.MemberName(s->WhiteSpace));
  if (Name == u"visibility") return StyleU8(TCSSVisibilityInfo.MemberName(s->Visibility));
  if (Name == u"z-index") return std::to_string(s->ZIndex);
  if (Name == u"zoom") return StyleNumber(s->Zoom);
  if (Name == u"font-size") return StyleNumber(s->IntFontSize);
  if (Name == u"font-family") return StyleU8(s->FontFamily());
  if (Name == u"font-style") return s->CalculatedTextStyle.Contains(hfsItalic) ? "italic" : "normal";
  if (Name == u"font-weight") {
    static const std::pair<THtFontStyle, const char*> bits[] = {
        {hfsThin, "thin"},     {hfsUltraLight, "ultralight"}, {hfsLight, "light"},   {hfsMedium, "medium"},
        {hfsSemibold, "semibold"}, {hfsBold, "bold"},         {hfsExtrabold, "extrabold"}, {hfsBlack, "black"}};
    for (const auto& [bit, text] : bits)
      if (s->CalculatedTextStyle.Contains(bit)) return text;
    return "normal";
  }
  if (Name == u"text-decoration") {
    std::string out;
    if (s->CalculatedTextStyle.Contains(hfsUnderline)) out += "underline";
    if (s->CalculatedTextStyle.Contains(hfsStrikeOut)) out += out.empty() ? "line-through" : " line-through";
    return out.empty() ? "none" : out;
  }
  const TCSSPropRec* rec = FindPropRec(Name);
  if (!rec) return "(unknown property)";
  if (rec->PropType == cptColor) {
    uint32_t color = 0;
    return s->GetColorProp(rec->ID, color, rec->Inherited) ? CSSHexColor(color) : "(none)";
  }
  if (rec->PropType == cptLength) {
    TMeasure m;
    s->GetMeasureProp(rec->ID, m, s->GetPropParent(rec), rec->Inherited);
    if (m.Flags.Contains(mfInitial)) return "(initial)";
    if (m.GetAuto()) return "auto";
    if (rec->ID == cspLineHeight && m.FMUnit == muNone && !m.Calc) return StyleNumber(m.FValue * s->IntFontSize);
    return StyleNumber(m.PxF());
  }
  const PCSSValue v = s->FindProp(rec->ID, rec->Inherited);
  if (!v) return "(none)";
  std::string out;
  for (const TCSSToken& t : v->Tokens) out += (out.empty() ? "" : " ") + StyleU8(t.Name);
  return out;
}

}  // namespace vyk::tests
