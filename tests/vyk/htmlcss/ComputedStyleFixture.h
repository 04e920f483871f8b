// Computed styles for the CSS engine's tests: an HTML document loaded into the document
// object, which styles it, with its computed values read through the style's accessors
// as text, and a readable dump of every element's computed style.
#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tests/vyk/htmlcss/CSSDump.h"
#include "vyk/htmlcss/BaseElementStyle.h"
#include "vyk/htmlcss/CSSChars.h"
#include "vyk/htmlcss/CSSValue.h"
#include "vyk/htmlcss/InitialValues.h"
#include "vyk/htmlcss/PropertyRegistry.h"
#include "vyk/htmlcss/CSSStyleSheet.h"
#include "vyk/htmlcss/StyledHTMLNode.h"
#include "vyk/htmldraw/document/HtDocument.h"
#include "vyk/htmldraw/text/TextElement.h"
#include "vyk/htmlpars/TokenType.h"

namespace vyk::tests {

inline std::string StyleU8(std::u16string_view s) { return platform::StringToUtf8(s); }

// How a test document renders: quirks mode whatever its DOCTYPE (as a host that forces
// quirks has it), or standards mode.
enum class TRenderMode { Quirks, Standards };

// Whether N is an element the style pass gives a computed style of its own (text,
// comments and declarations are not).
inline bool IsStyledElement(THtNode* N) {
  const THTMLTokenType t = N->TagType;
  return HtAsStyledNode(N) && HtAsStyledNode(N)->BaseStyle() && !HtAsTextElement(N) && t != htComment &&
         t != htDirective && t != htCData;
}

// Markup parsed into a document, which styles it as it parses. Css is a host's sheet:
// it is parsed into the document's sheet before the markup, as the one-call conversions
// hand their style over.
struct TComputedDocument {
  explicit TComputedDocument(const String& Html, const String& Css = u"", TRenderMode Mode = TRenderMode::Quirks)
      : Doc(std::make_unique<THtDocument>()) {
    Doc->SetQuirksModeSelector(Mode == TRenderMode::Quirks ? qmQuirks : qmDocType);
    if (!Css.empty()) Doc->Styles->Parse(Css, -1);
    Doc->Parse(Html);
    Count = CountStyled();
  }
  THtDocument& Root() const { return *Doc; }
  TStyledHTMLNode* ById(std::u16string_view Id) const {
    for (THtNode* n = Doc.get(); n; n = n->NextNode())
      if (n->Attributes() && n->GetAttribute(u"id") == Id) return HtAsStyledNode(n);
    return nullptr;
  }
  // Styles E and its subtree again through the document's style pass, as the document
  // does after a change to E; answers whether a style changed (the document's
  // NeedRecalc and NeedRepaint tell what the change needs).
  bool Restyle(TStyledHTMLNode* E) const {
    E->SetFlag(efStyleCalculated, false);
    return Doc->CalcStyle(Doc->Styles.get());
  }
  // The whole style pass again; answers the number of elements styled.
  int32_t RestyleAll() const {
    Doc->RecalcStyles();
    return CountStyled();
  }
  // Elements with a computed style, the document itself included.
  int32_t CountStyled() const {
    int32_t n = 0;
    for (THtNode* node = Doc.get(); node; node = node->NextNode())
      if (IsStyledElement(node) && HtAsStyledNode(node)->HasFlag(efStyleCalculated)) ++n;
    return n;
  }
  std::unique_ptr<THtDocument> Doc;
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
  // Border sides as layout reads them: from the longhand or whichever shorthand won.
  for (int32_t kind = 0; kind < 3; ++kind) {
    static constexpr TCSSProperty firsts[3] = {cspBorderTopWidth, cspBorderTopStyle, cspBorderTopColor};
    const int32_t side = rec->ID - firsts[kind];
    if (side < 0 || side > 3) continue;
    TMeasure m;
    const TCSSToken t = TBaseElementStyle::BorderSideToken(s, side, kind, m, E->DefaultBorderColor());
    if (kind == 0) return StyleNumber(t.AsFloat);
    if (kind == 1) return StyleU8(t.Name);
    return CSSHexColor(t.Color);
  }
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

// The declared value as text, tokens joined by spaces.
inline std::string DumpValueText(const TCSSValue& V) {
  std::string out;
  for (const TCSSToken& t : V.Tokens) {
    const std::string text = t.CType == ctString ? "'" + StyleU8(t.Name) + "'" : StyleU8(t.Name);
    const bool glue = out.empty() || t.CType == ctComma || t.CType == ctClosePar || t.CType == ctOpenPar ||
                      (!out.empty() && (out.back() == '(' || out.back() == ','));
    if (t.CType == ctHash) out += (glue ? "#" : " #") + text;
    else out += (glue ? "" : " ") + text;
    if (t.CType == ctFunction) out += "";
  }
  return out;
}

// One line per element in document order (text, comments and declarations left out),
// indented by depth: the tag with id and classes, then the eager fields that differ from
// their initial state, the font size, and every declared property whose value is not
// its initial value (lengths also in px), sorted by name; then the element's custom
// properties.
inline std::string DumpComputedStyles(THtNode* Root) {
  std::string out;
  // A document root is the html element and has a line; a tagless root has none.
  std::vector<std::pair<THtNode*, int>> stack{{Root, Root->Tag().empty() ? -1 : 0}};
  while (!stack.empty()) {
    auto [node, depth] = stack.back();
    stack.pop_back();
    for (int32_t i = node->Count() - 1; i >= 0; --i) stack.push_back({node->ChildNodes(i), depth + 1});
    if (!IsStyledElement(node) || depth < 0) continue;
    TStyledHTMLNode* e = HtAsStyledNode(node);
    TBaseElementStyle* s = e->BaseStyle();
    std::string line(static_cast<size_t>(depth) * 2, ' ');
    line += StyleU8(node->Tag());
    if (node->HasAttribute(u"id")) line += "#" + StyleU8(node->GetAttribute(u"id"));
    for (const TCSSClassRec& c : e->ClassHashes()) line += "." + StyleU8(c.o);
    std::vector<std::string> parts;
    if (s->Display() != dsInline) parts.push_back("display=" + StyleU8(TDisplayStyleInfo.MemberName(s->Display())).substr(2));
    if (s->Position() != epStatic) parts.push_back("position=" + StyleU8(TElementPositionInfo.MemberName(s->Position())).substr(2));
    if (s->ZIndex) parts.push_back("z=" + std::to_string(s->ZIndex));
    if (s->Zoom != 1.0f) parts.push_back("zoom=" + StyleNumber(s->Zoom));
    if (s->WhiteSpace != wsNormal) parts.push_back("ws=" + StyleU8(TWhiteSpaceInfo.MemberName(s->WhiteSpace)).substr(2));
    if (s->CalculatedWordBreak != wbNormal)
      parts.push_back("wb=" + StyleU8(TCSSWordBreakInfo.MemberName(s->CalculatedWordBreak)).substr(2));
    if (s->CalculatedOw != wwNormal) parts.push_back("ow=" + StyleU8(TCSSWordWrapInfo.MemberName(s->CalculatedOw)).substr(2));
    if (s->CalculatedDirection != cdLTR) parts.push_back("rtl");
    if (s->Visibility != cvVisible) parts.push_back("hidden");
    const std::string weight = ComputedValue(e, u"font-weight");
    if (weight != "normal") parts.push_back("weight=" + weight);
    if (s->CalculatedTextStyle.Contains(hfsItalic)) parts.push_back("italic");
    const std::string deco = ComputedValue(e, u"text-decoration");
    if (deco != "none") parts.push_back("deco=" + deco);
    if (s->IntFontSize != 16) parts.push_back("size=" + StyleNumber(s->IntFontSize));
    std::vector<std::string> props;
    for (const PCSSValue v : s->FProps) {
      if (!v->Prop || v->Prop->ID == cspUnknown) continue;
      const TCSSTokens initial = InitialValueTokens(v->Name);
      bool same = initial.size() == v->Tokens.size();
      for (size_t k = 0; same && k < initial.size(); ++k) same = initial[k].Name == v->Tokens[k].Name;
      if (same) continue;
      std::string text = StyleU8(v->Name) + ":" + DumpValueText(*v);
      if (v->Prop->PropType == cptLength && s->PropertySet.Contains(v->Prop->ID) &&
          v->Measure.Flags.Contains(mfNotAuto) && v->Measure.FMUnit != muPX) {
        TMeasure m = v->Measure;
        m.Style = s;
        m.Parent = s->GetPropParent(v->Prop);
        if (v->Prop->ID != cspLineHeight && v->Prop->ID != cspFontSize) text += "(" + StyleNumber(m.PxF()) + "px)";
      }
      props.push_back(text);
    }
    std::sort(props.begin(), props.end());
    parts.insert(parts.end(), props.begin(), props.end());
    for (const TCSSCustomProp& c : s->CustomProps()) {
      std::string text = "--" + StyleU8(c.Name) + ":";
      if (!c.Tokens) text += "(invalid)";
      else
        for (const TCSSToken& t : *c.Tokens) text += StyleU8(t.Name);
      parts.push_back(text);
    }
    for (const TCSSCounter& c : e->NodeRareData().Counters)
      parts.push_back("counter " + StyleU8(c.Name) + "=" + std::to_string(c.Value));
    for (const std::string& p : parts) line += " " + p;
    out += line + "\n";
  }
  return out;
}

}  // namespace vyk::tests
