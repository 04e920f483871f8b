// Documents for the element layer's tests: markup parsed into a document (styled as it
// parses), lookups by id and tag, and a readable dump of every element's computed style
// with its generated boxes and content.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/vyk/htmlcss/CSSDump.h"
#include "vyk/htmlcss/BaseElementStyle.h"
#include "vyk/htmlcss/CSSChars.h"
#include "vyk/htmldraw/document/HtDocument.h"
#include "vyk/htmldraw/element/Element.h"
#include "vyk/htmldraw/text/TextElement.h"
#include "vyk/htutils/StringUtils.h"

namespace vyk::tests {

inline std::string ElementU8(std::u16string_view s) { return platform::StringToUtf8(s); }

// Markup parsed into a document; Setup runs on the document before it parses.
struct TTestDocument {
  explicit TTestDocument(const String& Html, const std::function<void(THtDocument&)>& Setup = {})
      : Doc(std::make_unique<THtDocument>()) {
    if (Setup) Setup(*Doc);
    Doc->Parse(Html);
  }

  TElement* ById(std::u16string_view Id) const {
    for (THtNode* n = Doc.get(); n; n = n->NextNode())
      if (n->Attributes() && n->GetAttribute(u"id") == Id) return TElement::From(n);
    return nullptr;
  }

  // The Nth element tagged Tag in document order.
  TElement* ByTag(std::u16string_view Tag, int32_t N = 0) const {
    for (THtNode* n = Doc.get(); n; n = n->NextNode())
      if (n->Tag() == Tag && N-- == 0) return TElement::From(n);
    return nullptr;
  }

  // The first text child of E.
  static TTextElement* TextIn(TElement* E) {
    for (int32_t i = 0; E && i < E->Count(); ++i)
      if (TTextElement* t = HtAsTextElement(E->ChildNodes(i)); t && t->Tag().empty()) return t;
    return nullptr;
  }

  // Re-runs the document's style pass over every element.
  bool Restyle() const {
    Doc->SetFlag(efStyleCalculated, false, false, true, nullptr);
    return Doc->CalcStyle(Doc->Styles.get());
  }

  std::unique_ptr<THtDocument> Doc;
};

// Counts the box builds of the document layout driver while it lives; the layout goes
// on as it would.
struct TCountedBoxBuilds {
  int32_t Builds = 0;
  TCountedBoxBuilds() {
    DocumentLayoutSeams().LayoutTree = [this](THtDocument* D, TFlow* Flow) {
      ++Builds;
      D->CalcBoxes(Flow);
      D->BeforeCalcLayout();
      D->CalcLayout();
    };
  }
  ~TCountedBoxBuilds() { DocumentLayoutSeams() = {}; }
  TCountedBoxBuilds(const TCountedBoxBuilds&) = delete;
  TCountedBoxBuilds& operator=(const TCountedBoxBuilds&) = delete;
};

// The generated text of a ::before or ::after box, "(none)" without the box.
inline std::string BoxContent(TStyledHTMLNode* Box) { return Box ? ElementU8(Box->Content()) : std::string("(none)"); }

inline std::string DisplayName(TDisplayStyle D) {
  static const char* const names[] = {"inline",    "block",     "inline-block",    "none",
                                      "table",     "table-row", "table-row-group", "table-cell",
                                      "list-item", "flex",      "inline-flex",     "inline-table"};
  return names[D];
}

// One line per element (and generated box) in document order, indented by depth: the tag
// with id and classes, then the computed display and the element layer's own results.
// Blank text is left out; a subtree that is not displayed shows its root only.
inline std::string DumpElementStyles(THtDocument* Doc) {
  std::string out;
  std::function<void(TElement*, int)> visit;
  const auto line = [&](int Depth, const std::string& Text) {
    out += std::string(size_t(Depth) * 2, ' ') + Text + "\n";
  };
  const auto describe = [&](TElement* E, const std::string& Label) {
    TBaseElementStyle* s = E->BaseStyle();
    std::string text = Label + " " + DisplayName(s->Display());
    if (s->Position() != epStatic)
      text += " position=" + ElementU8(CSSLowerText(TElementPositionInfo.MemberName(s->Position()).substr(2)));
    if (s->ZIndex) text += " z=" + std::to_string(s->ZIndex);
    if (E->HasFlag(efStackingContext)) {
      text += " layers=";
      const std::vector<int32_t>& zLayers = E->ElementRareData().FZLayers;
      for (size_t i = 0; i < zLayers.size(); ++i) text += (i ? "," : "") + std::to_string(zLayers[i]);
    }
    if (E->HasFlag(efVisible)) text += " visible";
    if (E->FHiddenByVisibility) text += " hidden";
    if (E->FHasVisibleDescendant) text += " shows-descendant";
    if (s->CalculatedOpacity != 1) text += " opacity=" + CSSNumberText(s->CalculatedOpacity);
    if (s->IntFontSize != 16) text += " size=" + CSSNumberText(s->IntFontSize);
    for (const TCSSCounter& c : E->NodeRareData().Counters)
      text += " counter:" + ElementU8(c.Name) + "=" + std::to_string(c.Value);
    if (!E->Content().empty()) text += " content=\"" + CSSDumpText(E->Content()) + "\"";
    return text;
  };
  visit = [&](TElement* E, int Depth) {
    if (TTextElement* t = HtAsTextElement(E)) {
      if (t->HasFlag(efLineBreak))
        line(Depth, "<br>");
      else if (!HtIsBlank(t->Content()))
        line(Depth, "\"" + CSSDumpText(HtTrim(t->Content())) + "\"");
      return;
    }
    std::string label = ElementU8(E->Tag());
    if (E->HasAttribute(u"id")) label += "#" + ElementU8(E->GetAttribute(u"id"));
    for (const TCSSClassRec& c : E->ClassHashes()) label += "." + ElementU8(c.o);
    line(Depth, describe(E, label));
    if (E->BaseStyle()->Display() == dsNone) return;
    if (TElement* b = TElement::From(E->Before())) line(Depth + 1, describe(b, "::before"));
    for (int32_t i = 0; i < E->Count(); ++i)
      if (TElement* c = TElement::From(E->ChildNodes(i))) visit(c, Depth + 1);
    if (TElement* a = TElement::From(E->After())) line(Depth + 1, describe(a, "::after"));
  };
  visit(Doc, 0);
  return out;
}

}  // namespace vyk::tests
