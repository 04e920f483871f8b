// TStyledHTMLNode: the node's own declarations (style attribute, declarations added by
// code, presentational hints), its private sheet, presentational attributes, and the tag
// fixes after parsing.
#include <memory>
#include <string>
#include <vector>

#include "vyk/htmlcss/BaseElementStyle.h"
#include "vyk/htmlcss/CSSChars.h"
#include "vyk/htmlcss/CSSSection.h"
#include "vyk/htmlcss/CSSStyleSheet.h"
#include "vyk/htmlcss/CSSValue.h"
#include "vyk/htmlcss/PresentationalAttrs.h"
#include "vyk/htmlcss/StyledHTMLNode.h"
#include "vyk/htmlpars/Attributes.h"
#include "vyk/htmlpars/TokenType.h"
#include "vyk/htutils/Numbers.h"
#include "vyk/htutils/StringUtils.h"

namespace vyk {

namespace {

// The css is appended as it stands, with nothing put in front of it. The closing semicolon lets
// the next call start a new declaration: an empty Text plus "color:red" becomes "color:red;".
void AppendDeclarations(String& Text, const String& css) {
  Text += css;
  if (Text.empty() || Text.back() != u';') Text.push_back(u';');
}

// Text without the properties that css declares, so that css replaces them. False (Text
// unchanged) when css declares nothing.
bool DropRedeclared(String& Text, const String& css) {
  // Both texts go through the real parser, so names are compared as declarations and not as pieces
  // of text. The second sheet only serves to list the names that css declares.
  TCSSStyleSheet a, b;
  a.ParseValues(Text, -1);
  b.ParseValues(css, -1);
  if (b.Sections().Count() == 0) return false;
  const auto* first = static_cast<const TCSSSection*>(b.Sections().Get(0));
  if (first->Values.empty()) return false;
  for (const TCSSValue& v : first->Values) a.RemoveProperty(v.Name);
  // The text is written anew from the parsed sheet, not cut in place, so its layout may differ
  // from what was appended earlier.
  Text = a.AsInlineString();
  return true;
}

bool IsTextNode(const THtNode* N) { return N->Tag().empty() || N->TagType == htString || N->TagType == htSpace; }

// Looks at ancestors only, never at N itself. An empty B means there is no second name; without
// that test an ancestor with an empty tag would match it.
bool HasAncestorTagged(const THtNode* N, std::u16string_view A, std::u16string_view B) {
  for (const THtNode* p = N->Parent(); p; p = p->Parent())
    if (p->Tag() == A || (!B.empty() && p->Tag() == B)) return true;
  return false;
}

}  // namespace

// Merges the node's three sources in a fixed order: hints, then the style attribute, then the
// declarations added by code. The result is never null, even when all three are empty, and the
// caller takes ownership of it; the callers here hand it to SetSelfStyleSheet.
TCSSStyleSheet* TStyledHTMLNode::BuildSelfStyleSheet() {
  auto sheet = std::make_unique<TCSSStyleSheet>();
  const TStyledNodeRareData& rare = NodeRareData();
  if (!rare.FHintSelfStyle.empty()) sheet->ParseHint(rare.FHintSelfStyle, true);
  const String style = GetAttribute(u"style");
  if (!style.empty()) sheet->ParseValues(style, CSSStyleAttributeWeight);
  if (!rare.FVirtualSelfStyle.empty()) sheet->ParseValues(rare.FVirtualSelfStyle, CSSStyleAttributeWeight);
  return sheet.release();
}

// Changes the sheet, not the texts it is built from. AddVirtualCSS, AddVirtualCSS2 and AddHintCSS
// therefore record css in their own text before they come here; for a direct AddCSS call, only
// UpdateStyleAttr writes the result back to a source.
void TStyledHTMLNode::InternalAddCSS(const String& css, bool UpdateStyleAttr, int32_t AWeight, bool AsHint) {
  // Must run before the reset at the end empties FProps. It is skipped while a snapshot is held,
  // so a series of edits keeps the first one.
  if (FStyle && FStyle->FLastProps.empty()) FStyle->SaveLastProps();
  if (SelfStyleSheet()) {
    UniqueSelfStyle();
  } else {
    // Starting from the node's sources rather than from an empty sheet keeps the declarations it
    // already has next to the new css.
    SetSelfStyleSheet(BuildSelfStyleSheet());
    SetFlag(efSelfStyleProcessed, true);
  }
  // Declarations only: a stray brace in the text cannot open rules of its own.
  if (AsHint) SelfStyleSheet()->ParseHint(css, true);
  else SelfStyleSheet()->ParseValues(css, AWeight ? AWeight : CSSStyleAttributeWeight);
  // The attribute is rewritten from the whole sheet, not just from the css passed in.
  if (UpdateStyleAttr) SetAttr(u"style", SelfStyleSheet()->AsInlineString());
  StyleChanged(true);
  if (FStyle) {
    // The values and the set of declared properties are dropped together. CalcSizeFlags asks
    // PropertySet first, so a set left over from before would send it after properties that are no
    // longer current.
    FStyle->FProps.clear();
    FStyle->PropertySet = TCSSproperties();
  }
}

void TStyledHTMLNode::AddCSS(const String& css, bool UpdateStyleAttr, int32_t AWeight) {
  InternalAddCSS(css, UpdateStyleAttr, AWeight, false);
}

// Copy on write: a RefCounter of 0 means that no other node uses the sheet, and it can be edited
// in place. Otherwise this node gets its own sheet, built from its texts rather than cloned, and
// the shared count falls by one, for example from 2 to 1.
void TStyledHTMLNode::UniqueSelfStyle() {
  if (!SelfStyleSheet() || SelfStyleSheet()->RefCounter == 0) return;
  TCSSStyleSheet* own = BuildSelfStyleSheet();
  --SelfStyleSheet()->RefCounter;
  SetSelfStyleSheet(own);
}

// Called before the hint or virtual text changes, because UniqueSelfStyle rebuilds from those
// texts and should see the old state. A shared sheet that also involves a style attribute or
// virtual declarations is left to InternalAddCSS, which separates it before editing.
void TStyledHTMLNode::UnshareHintSheet() {
  if (SelfStyleSheet() && SelfStyleSheet()->RefCounter > 0 && NodeRareData().FVirtualSelfStyle.empty() &&
      GetAttribute(u"style").empty())
    UniqueSelfStyle();
}

void TStyledHTMLNode::AddVirtualCSS(const String& css) {
  // ParseAttributeAsHint raises this counter, so what an attribute handler declares lands in the
  // hint text instead of the virtual one.
  if (FHintMode > 0) {
    AddHintCSS(css, {});
    return;
  }
  if (HtIsBlank(css)) return;
  UnshareHintSheet();
  String& virtualStyle = EnsureNodeRareData().FVirtualSelfStyle;
  // With earlier text present, css that declares nothing ends the call with no change. With no
  // earlier text, css is stored without this check.
  if (!virtualStyle.empty() && !DropRedeclared(virtualStyle, css)) return;
  AppendDeclarations(virtualStyle, css);
  if (SelfStyleSheet()) {
    AddCSS(css, false, 0);
  } else {
    // No sheet exists yet, so there is nothing to edit: the flag is cleared and the stored text
    // waits for BuildSelfStyleSheet.
    SetFlag(efSelfStyleProcessed, false);
    StyleChanged(true);
  }
}

void TStyledHTMLNode::AddVirtualCSS2(const String& CSSName, const String& CSSValue) {
  // A blank value is ignored; it does not remove an earlier declaration of the same name.
  if (HtIsBlank(CSSValue)) return;
  String decl = CSSName;
  decl.push_back(u':');
  decl += CSSValue;
  decl.push_back(u';');
  if (FHintMode > 0) {
    AddHintCSS(decl, CSSName);
    return;
  }
  UnshareHintSheet();
  String& virtualStyle = EnsureNodeRareData().FVirtualSelfStyle;
  // A cheap text search decides whether parsing is worth it. It may hit too often: adding "color"
  // to "background-color:red;" finds a match, but RemoveProperty then goes by the property name.
  if (!virtualStyle.empty() && virtualStyle.find(CSSName) != String::npos) {
    TCSSStyleSheet sheet;
    sheet.ParseValues(virtualStyle, -1);
    sheet.RemoveProperty(CSSName);
    virtualStyle = sheet.AsInlineString();
  }
  AppendDeclarations(virtualStyle, decl);
  if (SelfStyleSheet()) {
    AddCSS(decl, false, CSSStyleAttributeWeight);
  } else {
    SetFlag(efSelfStyleProcessed, false);
    StyleChanged(true);
  }
}

void TStyledHTMLNode::AddHintCSS(const String& css, std::u16string_view PropName) {
  if (HtIsBlank(css)) return;
  UnshareHintSheet();
  String& hintStyle = EnsureNodeRareData().FHintSelfStyle;
  // An empty PropName means that css may declare anything, so it is always compared with the
  // earlier text. With a name given, the comparison is skipped when the name does not occur there.
  if (!hintStyle.empty() && (PropName.empty() || hintStyle.find(PropName) != String::npos) &&
      !DropRedeclared(hintStyle, css))
    return;
  AppendDeclarations(hintStyle, css);
  if (SelfStyleSheet()) {
    // The weight of 0 has no effect here, since the hint branch calls ParseHint, which takes none.
    InternalAddCSS(css, false, 0, true);
  } else {
    SetFlag(efSelfStyleProcessed, false);
    StyleChanged(true);
  }
}

void TStyledHTMLNode::ClearCSS(std::u16string_view PropName, bool UpdateStyleAttr) {
  // Works on the built sheet only: without one, or without a value under this name, nothing is
  // marked as changed.
  if (!SelfStyleSheet() || SelfStyleSheet()->ValuebyName(PropName).empty()) return;
  if (FStyle && FStyle->FLastProps.empty()) FStyle->SaveLastProps();
  // Must come before the removal, or every node sharing the sheet would lose the property.
  UniqueSelfStyle();
  SelfStyleSheet()->RemoveProperty(PropName);
  if (UpdateStyleAttr) SetAttr(u"style", SelfStyleSheet()->AsInlineString());
  StyleChanged(true);
  if (FStyle) {
    FStyle->FProps.clear();
    FStyle->PropertySet = TCSSproperties();
  }
}

void TStyledHTMLNode::ClearCSSRecursive(std::u16string_view PropName, bool UpdateStyleAttr) {
  std::vector<THtNode*> stack{this};
  while (!stack.empty()) {
    THtNode* n = stack.back();
    stack.pop_back();
    if (TStyledHTMLNode* s = HtAsStyledNode(n)) s->ClearCSS(PropName, UpdateStyleAttr);
    // Children are pushed last to first, so they are popped in document order. Nodes that are not
    // styled are passed over, but their children are still visited.
    for (int32_t i = n->Count() - 1; i >= 0; --i) stack.push_back(n->ChildNodes(i));
  }
}

void TStyledHTMLNode::AddCSSRecursive(const String& css, bool UpdateStyleAttr) {
  std::vector<THtNode*> stack{this};
  while (!stack.empty()) {
    THtNode* n = stack.back();
    stack.pop_back();
    TStyledHTMLNode* s = HtAsStyledNode(n);
    // Skipping a node here skips its whole subtree, because its children are pushed only further
    // down. A node that has no FStyle yet is not taken for inline.
    if (!s || IsTextNode(s) || (s->FStyle && s->FStyle->Display() == dsInline)) continue;
    s->AddCSS(css, UpdateStyleAttr, 0);
    for (int32_t i = n->Count() - 1; i >= 0; --i) stack.push_back(n->ChildNodes(i));
  }
}

// The mode is a counter, so a nested call goes from 1 to 2 and back to 1 and leaves the outer one
// in hint mode. The destructor lowers it on every way out, exceptions included.
void TStyledHTMLNode::ParseAttributeAsHint(std::u16string_view Param, std::u16string_view Value) {
  struct THintScope {
    int32_t& Mode;
    explicit THintScope(int32_t& M) : Mode(M) { ++Mode; }
    ~THintScope() { --Mode; }
  } scope(FHintMode);
  ParseAttribute(Param, Value);
}

bool TStyledHTMLNode::SetAttribute(std::u16string_view Name, std::u16string_view Value) {
  // The base class goes first, and its answer decides the rest: with no change reported, no
  // handler runs and no style is marked as changed.
  const bool changed = THtmlNode::SetAttribute(Name, Value);
  if (changed) {
    ParseAttributeAsHint(Name, Value);
    UpdatePseudoClasses();
    StyleChanged(false);
  }
  return changed;
}

void TStyledHTMLNode::ParseAttributes(THtmlParser* HP) {
  THtmlNode::ParseAttributes(HP);
  THtAttributes* attrs = Attributes();
  if (!attrs) return;
  // Copies: an attribute handler may write attributes (id).
  std::vector<std::pair<String, String>> list;
  list.reserve(static_cast<size_t>(attrs->Count()));
  for (int32_t i = 0; i < attrs->Count(); ++i) list.emplace_back(attrs->GetItem(i)->Name, attrs->GetItem(i)->Value);
  for (const auto& [name, value] : list) ParseAttributeAsHint(name, value);
}

// Turns one attribute into declarations. Names and tags are compared exactly, in lower case.
// Whether the result is a hint or a virtual declaration depends on FHintMode, which the caller
// sets.
void TStyledHTMLNode::ParseAttribute(std::u16string_view Param, std::u16string_view Value) {
  if (Param.empty()) return;
  const std::u16string_view tag = Tag();
  const bool body = tag == u"body";
  // Attribute text goes into CSS only when it cannot change the structure of the text
  // around it (bgcolor="red;background:url(x)" must not add a declaration).
  auto put = [this](std::u16string_view Name, std::u16string_view V) {
    if (CSSAttrValueIsInert(V)) AddVirtualCSS2(String(Name), String(V));
  };
  auto putPx = [&](std::u16string_view Name, std::u16string_view V) {
    // The blank test has to come before the unit is added: a blank value would otherwise become
    // "px" and get past the blank check in AddVirtualCSS2. "10" becomes "10px".
    if (!HtIsBlank(V) && CSSAttrValueIsInert(V)) AddVirtualCSS2(String(Name), String(V) + u"px");
  };
  switch (Param[0]) {
    case u'a':
      if (Param == u"align" && tag != u"table" && !Value.empty())
        put(u"text-align", AlignAttrKind(Value) == thCenter ? std::u16string_view(u"xcenter") : Value);
      break;
    case u'b':
      if (Param == u"background" && !Value.empty())
        AddVirtualCSS2(u"background-image", CSSAttrURL(Value));
      else if (Param == u"bgcolor" && !Value.empty()) put(u"background-color", Value);
      else if (Param == u"bottommargin" && body) putPx(u"margin-bottom", Value);
      break;
    case u'c':
      if (Param == u"class") {
        if (Value.find(u' ') != std::u16string_view::npos) SetFlag(efMultiClass, true);
        ParseClassNames();
        StyleChanged(true);
      } else if (Param == u"color" && !Value.empty()) {
        put(u"color", Value);
      } else if (Param == u"contenteditable") {
        put(u"contenteditable", Value);
      }
      break;
    case u'd':
      if (Param == u"dir" && !Value.empty()) put(u"direction", CSSLowerText(Value));
      break;
    case u'f':
      if (Param == u"face" || Param == u"family") AddVirtualCSS2(u"font-family", FontFamilyFromFace(Value));
      break;
    case u'h':
      if (Param == u"height") {
        const String css = PresentationalLengthToCSS(Value, tag, false);
        if (!css.empty()) put(u"height", css);
      }
      break;
    case u'i':
      // The comparison keeps SetId from running for an id the node already has.
      if (Param == u"id" && GetAttribute(u"id") != Value) SetId(Value);
      break;
    case u'l':
      if (Param == u"leftmargin" && body) putPx(u"margin-left", Value);
      break;
    case u'm':
      if (Param == u"marginwidth" && body) {
        putPx(u"margin-left", Value);
        putPx(u"margin-right", Value);
      } else if (Param == u"marginheight" && body) {
        putPx(u"margin-top", Value);
        putPx(u"margin-bottom", Value);
      }
      break;
    case u'n':
      if (Param == u"nowrap") AddVirtualCSS2(u"white-space", u"nowrap");
      break;
    case u'r':
      if (Param == u"rightmargin" && body) putPx(u"margin-right", Value);
      break;
    case u's':
      if (Param == u"size" && tag == u"font") {
        const String keyword = FontSizeAttrToKeyword(Value);
        if (!keyword.empty()) AddVirtualCSS2(u"font-size", keyword);
      } else if (Param == u"style") {
        // The text is not parsed here. Clearing the flag marks the sheet as out of date, and
        // BuildSelfStyleSheet reads the attribute itself.
        StyleChanged(true);
        SetFlag(efSelfStyleProcessed, false);
      }
      break;
    case u't':
      if (Param == u"text" && body) put(u"color", Value);
      else if (Param == u"topmargin" && body) putPx(u"margin-top", Value);
      break;
    case u'v': {
      int32_t index = -1;
      // Only a value found among the known names yields a declaration; anything else is dropped.
      if (Param == u"valign" && HtStrToEnum(u"va", Value, TVAlignNames, index) && index >= 0)
        put(u"vertical-align", CSSLowerText(Value));
      break;
    }
    case u'w':
      if (Param == u"width") {
        const String css = PresentationalLengthToCSS(Value, tag, true);
        if (!css.empty()) put(u"width", css);
      } else if (Param == u"wrap" && Value == u"soft") {
        AddVirtualCSS2(u"white-space", u"pre-wrap");
      }
      break;
    default:
      break;
  }
}

THtmlNode* TStyledHTMLNode::InternalParse(THtmlParser* HP) {
  THtmlNode* answer = THtmlNode::InternalParse(HP);
  // A copy, because SetTag below replaces the tag while parts of this text are still in use.
  const String tag(Tag());
  if (!Parent()) return answer;
  // A body nested in another body, as in body > div > body, gets another tag, so rules and checks
  // for "body" no longer match it. One directly inside foreignobject keeps its name.
  if (tag == u"body" && Parent()->Tag() != u"foreignobject" && HasAncestorTagged(this, u"body", {})) {
    SetTag(u"xbody");
  } else if (tag == u"html" && HasAncestorTagged(this, u"html", u"body")) {
    SetTag(u"xhtml");
  } else if (tag.starts_with(u"c:")) {
    // The part after "c:" is the colour: "c:red" becomes a span with color red. This calls
    // ParseAttribute directly, so outside hint mode the colour is a virtual declaration with the
    // weight of a style attribute.
    ParseAttribute(u"color", std::u16string_view(tag).substr(2));
    SetTag(u"span");
  }
  return answer;
}

}  // namespace vyk
