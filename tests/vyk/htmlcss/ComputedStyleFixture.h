// Computed styles for the CSS engine's tests: an HTML document parsed into styled nodes
// and styled by the document styler, with its computed values read through the style's
// accessors as text, and a readable dump of every element's computed style.
#pragma once

#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/vyk/htmlcss/CSSDump.h"
#include "vyk/htmlcss/BaseElementStyle.h"
#include "vyk/htmlcss/CSSChars.h"
#include "vyk/htmlcss/CSSValue.h"
#include "vyk/htmlcss/DocumentStyler.h"
#include "vyk/htmlcss/InitialValues.h"
#include "vyk/htmlcss/PropertyRegistry.h"
#include "vyk/htmlcss/CSSStyleSheet.h"
#include "vyk/htmlcss/StyledHTMLNode.h"
#include "vyk/htmlpars/Charsets.h"
#include "vyk/htutils/TextFiles.h"

namespace vyk::tests {

inline std::string StyleU8(std::u16string_view s) { return platform::StringToUtf8(s); }

// A styled tree in standards mode (the plain styled node answers quirks mode).
class TStandardsNode : public TStyledHTMLNode {
  HT_NODE_CLASS(TStandardsNode)
 public:
  bool ClassNamesIgnoreCase() override { return false; }
};

// Adds the local style sheet File to Styler, after the sheets it imports (each file once,
// imports at most a few deep, none larger than MaxBytes).
inline void AddLocalSheet(const std::filesystem::path& File, TDocumentStyler& Styler,
                          std::set<std::filesystem::path>& Seen, int Depth = 0) {
  constexpr uintmax_t kMaxSheetBytes = 256 * 1024;
  std::error_code ec;
  const std::filesystem::path sheet = std::filesystem::weakly_canonical(File, ec);
  if (ec || Depth > 4 || !Seen.insert(sheet).second || !std::filesystem::is_regular_file(sheet, ec)) return;
  if (std::filesystem::file_size(sheet, ec) > kMaxSheetBytes || ec) return;
  const String text = HtDecodeHtmlBytes(HtFileToRaw(platform::Utf8ToString(sheet.string())));
  TCSSStyleSheet imports;
  imports.Parse(text);
  for (const String& url : imports.Imports()) {
    const std::string href = StyleU8(url);
    if (!href.empty() && href.find(':') == std::string::npos)
      AddLocalSheet(sheet.parent_path() / href, Styler, Seen, Depth + 1);
  }
  Styler.AddSheet(text);
}

// The local sheets the document File links, in document order, with what they import.
inline void AddLinkedSheets(TStyledHTMLNode& Root, const std::filesystem::path& File, TDocumentStyler& Styler) {
  std::set<std::filesystem::path> seen;
  for (THtNode* n = &Root; n; n = n->NextNode()) {
    if (n->Tag() != u"link" || CSSLowerText(n->GetAttribute(u"rel")) != u"stylesheet") continue;
    const std::string href = StyleU8(n->GetAttribute(u"href"));
    if (href.empty() || href.find(':') != std::string::npos) continue;
    AddLocalSheet(File.parent_path() / href, Styler, seen);
  }
}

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

// One line per element in document order, indented by depth: the tag with id and
// classes, then the eager fields that differ from their initial state, the font size,
// and every declared property whose value is not its initial value (lengths also in
// px), sorted by name; then the element's custom properties.
inline std::string DumpComputedStyles(THtNode* Root) {
  std::string out;
  std::vector<std::pair<THtNode*, int>> stack{{Root, -1}};
  while (!stack.empty()) {
    auto [node, depth] = stack.back();
    stack.pop_back();
    for (int32_t i = node->Count() - 1; i >= 0; --i) stack.push_back({node->ChildNodes(i), depth + 1});
    TStyledHTMLNode* e = HtAsStyledNode(node);
    TBaseElementStyle* s = e ? e->BaseStyle() : nullptr;
    if (!s || depth < 0) continue;
    std::string line(static_cast<size_t>(depth) * 2, ' ');
    line += StyleU8(node->Tag());
    if (node->HasAttribute(u"id")) line += "#" + StyleU8(node->GetAttribute(u"id"));
    for (const TCSSClassRec& c : e->FClassHashes) line += "." + StyleU8(c.o);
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
    for (const TCSSCustomProp& c : s->FCustomProps) {
      std::string text = "--" + StyleU8(c.Name) + ":";
      if (!c.Tokens) text += "(invalid)";
      else
        for (const TCSSToken& t : *c.Tokens) text += StyleU8(t.Name);
      parts.push_back(text);
    }
    for (const TCSSCounter& c : e->Counters) parts.push_back("counter " + StyleU8(c.Name) + "=" + std::to_string(c.Value));
    for (const std::string& p : parts) line += " " + p;
    out += line + "\n";
  }
  return out;
}

}  // namespace vyk::tests
