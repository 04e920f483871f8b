// Tab stops of paragraphs and list labels. Positions are twips as the document writes
// them; the properties carry pixels (15 twips each).
#include "vyk/htoffice/docx/DOCXTabStops.h"

#include <algorithm>

#include "vyk/htmlcss/CSSStyleSet.h"
#include "vyk/htoffice/OfficeUnits.h"
#include "vyk/htoffice/docx/DOCXDocument.h"
#include "vyk/htoffice/docx/DOCXPNode.h"
#include "vyk/htoffice/docx/DOCXValues.h"
#include "vyk/htutils/Numbers.h"
#include "vyk/htutils/StringUtils.h"

namespace vyk {

namespace {

String Px(double Pixels) { return HtFloatToStr(Pixels, 2) + u"px"; }

// The keyword the line builder reads for a w:val: the four kinds it knows, "start" and
// "num" as left, "end" as right, any other text as left; empty for a bar, which stops
// no text.
std::u16string_view KindKeyword(std::u16string_view Kind) {
  // For the four known kinds the returned view points into the caller's own text, so that text
  // must outlive it: ApplyTabStops reads it while the entry stands in FTabs, and DocxLabelTabsAdd
  // copies it at once.
  if (Kind == u"left" || Kind == u"center" || Kind == u"right" || Kind == u"decimal") return Kind;
  if (Kind == u"end") return u"right";
  if (Kind == u"bar") return {};
  return u"left";
}

// Passes a null node through as null, so a lookup can be chained on a part or element that may be
// absent.
const THtNode* ChildNamed(const THtNode* Node, std::u16string_view Path) {
  return Node ? Node->NodebyName(Path) : nullptr;
}

String Interval(TDOCXDocument* Document) { return Px(DocxDefaultTabStop(Document) / 15.0); }

}  // namespace

void TDocxTabState::SetStop(int32_t Position, int32_t Kind, bool Remove) {
  // The binary search relies on Stops being sorted by position. The same iterator then serves as
  // the match to change and as the place to insert, which keeps the order.
  auto it = std::lower_bound(Stops.begin(), Stops.end(), Position,
                             [](const TDocxTabStop& S, int32_t P) { return S.Position < P; });
  if (it != Stops.end() && it->Position == Position) {
    if (Remove)
      Stops.erase(it);
    else
      it->Kind = Kind;
    return;
  }
  // At the limit a new position is dropped, while stops already held can still change kind or be
  // removed.
  if (!Remove && Stops.size() < kMaxDocxTabStops) Stops.insert(it, TDocxTabStop{Position, Kind});
}

bool DocxHasTabContent(const THtNode* Node, int32_t Depth) {
  if (!Node) return false;
  for (int32_t i = 0; i < Node->Count(); ++i) {
    const THtNode* child = Node->GetNode(i);
    const String& tag = child->Tag();
    if (tag == u"w:tab" || tag == u"w:ptab") return true;
    if (tag == u"w:t") {
      // A tab may also stand as a raw character inside the text. The text element is settled here
      // and not searched further down.
      if (const auto* text = dynamic_cast<const THtXMLNode*>(child); text && text->GetValue().find(u'\t') != String::npos)
        return true;
      continue;
    }
    // The w:tab elements inside w:pPr define stops and are not typed tabs; without this skip a
    // paragraph that merely defines stops would count as holding one. A text box has paragraphs of
    // its own.
    if (tag == u"w:pPr" || tag == u"w:rPr" || tag == u"w:txbxContent") continue;
    if (Depth < kMaxDocxTabContentDepth && child->Count() > 0 && DocxHasTabContent(child, Depth + 1)) return true;
  }
  return false;
}

// Lays one set of properties over what State already holds: an attribute that is absent leaves the
// inherited value alone. Callers must therefore go from the most general source to the paragraph
// itself.
void DocxApplyTabState(const THtNode* PPr, TDocxTabState& State) {
  if (!PPr) return;
  if (const THtNode* ind = PPr->NodebyName(u"w:ind")) {
    if (ind->HasAttribute(u"w:left"))
      State.LeftIndent = DocxWholeNumber(ind->GetAttribute(u"w:left"));
    else if (ind->HasAttribute(u"w:start"))
      State.LeftIndent = DocxWholeNumber(ind->GetAttribute(u"w:start"));
    if (ind->HasAttribute(u"w:hanging")) {
      State.HangingIndent = DocxWholeNumber(ind->GetAttribute(u"w:hanging"));
      State.FirstLineIndent = 0;
    } else if (ind->HasAttribute(u"w:firstLine")) {
      State.FirstLineIndent = DocxWholeNumber(ind->GetAttribute(u"w:firstLine"));
      State.HangingIndent = 0;
    }
  }
  // The element's presence turns the direction on unless its value is an off word, so a nearer
  // source can switch off what a style switched on.
  if (const THtNode* bidi = PPr->NodebyName(u"w:bidi")) {
    const String val = bidi->GetAttribute(u"w:val");
    State.Bidi = val != u"0" && val != u"false" && val != u"off";
  }
  const THtNode* tabs = PPr->NodebyName(u"w:tabs");
  if (!tabs) return;
  // Each entry edits the inherited list. With 720 and 1440 inherited, "clear" at 720 and "right"
  // at 9360 leave 1440 and 9360. A bar is passed over and leaves an inherited stop at its position
  // as it was.
  for (int32_t i = 0; i < tabs->Count(); ++i) {
    const THtNode* tab = tabs->GetNode(i);
    if (tab->Tag() != u"w:tab") continue;
    const String val = tab->GetAttribute(u"w:val");
    const int32_t position = DocxWholeNumber(tab->GetAttribute(u"w:pos"));
    if (val == u"clear")
      State.SetStop(position, dtkLeft, true);
    else if (val == u"bar")
      continue;
    else if (val == u"center")
      State.SetStop(position, dtkCenter, false);
    else if (val == u"right" || val == u"end")
      State.SetStop(position, dtkRight, false);
    else if (val == u"decimal")
      State.SetStop(position, dtkDecimal, false);
    else
      State.SetStop(position, dtkLeft, false);
  }
}

THtXMLNode* DocxDefaultParagraphStyle(const THtNode* StylesRoot) {
  if (!StylesRoot) return nullptr;
  for (int32_t i = 0; i < StylesRoot->Count(); ++i) {
    auto* style = dynamic_cast<THtXMLNode*>(StylesRoot->GetNode(i));
    // The default flag also occurs on styles of other types, such as character or table styles, so
    // the type is checked first. The first flagged paragraph style in document order is taken.
    if (!style || style->Tag() != u"w:style" || style->GetAttribute(u"w:type") != u"paragraph") continue;
    const String isDefault = style->GetAttribute(u"w:default");
    if (isDefault == u"1" || isDefault == u"true" || isDefault == u"on") return style;
  }
  return nullptr;
}

int32_t DocxDefaultTabStop(TDOCXDocument* Document) {
  const THtNode* stop = Document ? ChildNamed(Document->SettingsXml.get(), u"w:defaultTabStop") : nullptr;
  const String val = stop ? stop->GetAttribute(u"w:val") : String();
  if (val.empty()) return kDocxDefaultTabStop;
  const int32_t twips = DocxWholeNumber(val);
  // A zero or negative interval is replaced too, so callers can count on at least 1 twip.
  return twips < 1 ? kDocxDefaultTabStop : twips;
}

// --- the list label's tab list

void DocxLabelTabsAdd(const THtNode* Tabs, TDocxLiInts& Positions, TDocxLiStrs& Kinds) {
  if (!Tabs) return;
  for (int32_t i = 0; i < Tabs->Count(); ++i) {
    const THtNode* tab = Tabs->GetNode(i);
    if (tab->Tag() != u"w:tab") continue;
    const String val = tab->GetAttribute(u"w:val");
    // Let through, a bar would enter the list with an empty kind, because KindKeyword has no
    // keyword for it.
    if (val == u"bar") continue;
    // Deliberately only the kinds the line builder knows (and "clear"): the kind is
    // written into the paragraph's CSS, and any other text of the document counts as
    // left.
    const String kind = val == u"clear" ? val : String(KindKeyword(val));
    DocxLabelTabSet(Positions, Kinds, kind, DocxTwips(tab->GetAttribute(u"w:pos")));
  }
}

void DocxLabelTabSet(TDocxLiInts& Positions, TDocxLiStrs& Kinds, const String& Kind, int32_t Position) {
  const auto it = std::lower_bound(Positions.begin(), Positions.end(), Position);
  // The index is taken before either list changes, since an insert or erase invalidates the
  // iterator. Positions and Kinds are parallel: both must change at the same index, or later kinds
  // would belong to the wrong positions.
  const auto index = it - Positions.begin();
  if (it != Positions.end() && *it == Position) {
    if (Kind == u"clear") {
      Positions.erase(it);
      Kinds.erase(Kinds.begin() + index);
    } else {
      Kinds[size_t(index)] = Kind;
    }
    return;
  }
  // Clearing a position that has no tab is no error, and a full list takes no new one.
  if (Kind == u"clear" || Positions.size() >= kMaxDocxTabStops) return;
  Positions.insert(it, Position);
  Kinds.insert(Kinds.begin() + index, Kind);
}

void DocxLabelTabDeclarations(const TDocxLiInts& Positions, const TDocxLiStrs& Kinds, TDOCXDocument* Document,
                              TCSSStyleSet& Style) {
  String text;
  // Positions 720 and 1440 with kinds left and decimal become a left stop at 48 pixels and a
  // decimal one at 96, and the whole then gets the "word" prefix. An empty list still yields one
  // stop at 0.
  for (size_t i = 0; i < Positions.size() && i < Kinds.size(); ++i)
    text += Kinds[i] + u" " + Px(Positions[i] / 15.0) + u" ";
  if (text.empty()) text = u"left 0px ";
  // Decimal stops align as Word's, as the paragraph's own stops do.
  if (text.find(u"decimal ") != String::npos) text = u"word " + text;
  Style.SetValue(u"tab-stops", text);
  Style.SetValue(u"tab-origin", u"0px");
  Style.SetValue(u"tab-wrap", u"0px");
  Style.SetValue(u"tab-interval", Interval(Document));
}

TDocxParagraphBox DocxParagraphBoxPx(const THtNode* Paragraph) {
  TDocxParagraphBox box;
  // Deliberately the properties are only read: a w:pPr created here would shift the
  // children of a paragraph that is being written.
  const THtNode* props = ChildNamed(Paragraph, u"w:pPr");
  // Leaves the value at its default of 0 when the attribute is missing. At 1440 twips and 96
  // pixels to the inch, 720 twips give 48 pixels.
  const auto px = [](const THtNode* E, std::u16string_view Name, float& Value) {
    if (E->HasAttribute(Name)) Value = float(DocxTwips(E->GetAttribute(Name)) * 96.0 / 1440.0);
  };
  if (const THtNode* ind = ChildNamed(props, u"w:ind")) {
    // The order decides: w:left and w:right are read second, so they win over w:start and w:end
    // when both are written.
    px(ind, u"w:start", box.Start);
    px(ind, u"w:left", box.Start);
    px(ind, u"w:end", box.End);
    px(ind, u"w:right", box.End);
  }
  if (const THtNode* spacing = ChildNamed(props, u"w:spacing")) {
    px(spacing, u"w:before", box.Before);
    px(spacing, u"w:after", box.After);
  }
  return box;
}

// --- the paragraph's members

void TDOCXPNode::AddTabStop(const String& Kind, int32_t Position, bool Clear) {
  // Unlike TDocxTabState::SetStop, an equal position is not replaced: the new entry goes in front
  // of the older one.
  auto it = std::lower_bound(FTabs.begin(), FTabs.end(), Position,
                             [](const TDocxTabEntry& E, int32_t P) { return E.Position < P; });
  if (Clear) {
    // The entry is marked and stays in the list; the loops that write and count stops pass over
    // it. A clear acts on what was added before it, so inherited stops must be added first.
    if (it != FTabs.end() && it->Position == Position) it->Cleared = 1;
    return;
  }
  if (FTabs.size() < kMaxDocxTabStops) FTabs.insert(it, TDocxTabEntry{Kind, Position, 0});
}

void TDOCXPNode::AddTabStops(const THtNode* Tabs) {
  if (!Tabs) return;
  for (int32_t i = 0; i < Tabs->Count(); ++i) {
    const THtNode* tab = Tabs->GetNode(i);
    if (tab->Tag().empty()) continue;
    const String val = tab->GetAttribute(u"w:val");
    // The kind is kept as the document writes it, bars included; KindKeyword sorts them out when
    // the text is built.
    AddTabStop(val, DocxWholeNumber(tab->GetAttribute(u"w:pos")), val == u"clear");
  }
}

// Rebuilds FTabs and turns it into a first "tab-stops" text. If the paragraph holds a tab,
// WordTabCss replaces that text with the full cascade, except for the cell form, which takes
// precedence.
void TDOCXPNode::ApplyTabStops(TCSSStyleSet& Style) {
  // 1. to 4. the indent's left entry, the style's (and its base's) stops, our own
  FTabs.clear();
  const THtXMLNode* ownInd = NodebyName(u"w:pPr/w:ind");
  if (ownInd) AddTabStop(u"left", DocxWholeNumber(ownInd->GetAttribute(u"w:left")), false);
  THtXMLNode* style = StyleNode();
  const THtXMLNode* styleInd = style ? style->NodebyName(u"w:pPr/w:ind") : nullptr;
  if (style) {
    // The style's indent counts just when the paragraph has no w:ind of its own, so one indent
    // entry at most is added.
    if (!ownInd && styleInd) AddTabStop(u"left", DocxWholeNumber(styleInd->GetAttribute(u"w:left")), false);
    TDOCXDocument* doc = OwnerDocument();
    if (const THtXMLNode* basedOn = style->NodebyName(u"w:basedOn"); basedOn && doc)
      if (const THtXMLNode* base = doc->StyleById(basedOn->GetAttribute(u"w:val")))
        AddTabStops(base->NodebyName(u"w:pPr/w:tabs"));
    AddTabStops(style->NodebyName(u"w:pPr/w:tabs"));
  }
  AddTabStops(NodebyName(u"w:pPr/w:tabs"));
  // 5. the text; only kinds the line builder knows are written
  String text;
  for (const TDocxTabEntry& entry : FTabs) {
    const std::u16string_view keyword = KindKeyword(entry.Kind);
    if (entry.Cleared || keyword.empty()) continue;
    text.append(keyword).append(u" ").append(Px(TwipsToPx(entry.Position))).append(u" ");
  }
  // 6. a single decimal stop in a table cell aligns the cell's numbers
  if (!text.empty() && UpTo(u"w:tc")) {
    const THtXMLNode* ind = ownInd ? ownInd : styleInd;
    // -1 means there is no indent entry left to pass over in the count below.
    int32_t indent = ind ? DocxWholeNumber(ind->GetAttribute(u"w:left")) : -1;
    int32_t counted = 0;
    const TDocxTabEntry* decimal = nullptr;
    for (const TDocxTabEntry& entry : FTabs) {
      const std::u16string_view keyword = KindKeyword(entry.Kind);
      if (entry.Cleared || keyword.empty()) continue;
      // The indent's own left entry is not a stop the author of the cell's numbers set, so one
      // such entry is left out. Indent 360 with a decimal stop at 1440 counts one stop and gives
      // the cell form; a further left stop at 360 would make it two.
      if (indent >= 0 && keyword == u"left" && entry.Position == indent) {
        indent = -1;
        continue;
      }
      ++counted;
      if (keyword == u"decimal") decimal = &entry;
    }
    if (counted == 1 && decimal) text = u"cell decimal " + Px(TwipsToPx(decimal->Position)) + u" ";
  }
  // 7. and 8. the whole cascade when the paragraph holds a tab; else the text
  const bool cell = text.starts_with(u"cell decimal ");
  // A true result means all four tab properties are already in Style, and writing the text below
  // would overwrite the cascade's stops.
  if (!cell && WordTabCss(Style)) return;
  if (!cell && text.find(u"decimal ") != String::npos) text = u"word " + text;
  if (!text.empty()) Style.SetValue(u"tab-stops", text);
}

bool TDOCXPNode::WordTabCss(TCSSStyleSet& Style) {
  // Leaves Style untouched when there is no tab, so the caller can fall back on its own text.
  if (!DocxHasTabContent(this, 0)) return false;
  TDocxTabState state;
  TDOCXDocument* doc = OwnerDocument();
  if (const THtXMLNode* styles = doc ? doc->StylesXml.get() : nullptr) {
    DocxApplyTabState(styles->NodebyName(u"w:docDefaults/w:pPrDefault/w:pPr"), state);
    const String id = GetStyleId();
    THtXMLNode* style = id.empty() ? nullptr : StyleNode();
    // A paragraph without a style, or with an id that finds none, takes the default paragraph
    // style.
    if (!style) style = DocxDefaultParagraphStyle(styles);
    std::vector<const THtXMLNode*> chain;
    // The limit also ends a chain that loops, such as two styles each based on the other.
    while (style && int32_t(chain.size()) < kMaxDocxTabStyleChain) {
      chain.push_back(style);
      const THtXMLNode* basedOn = style->NodebyName(u"w:basedOn");
      style = basedOn ? doc->StyleById(basedOn->GetAttribute(u"w:val")) : nullptr;
    }
    // The chain was gathered from the nearest style outward, so it is applied backwards: the
    // farthest base first, each nearer style over it.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) DocxApplyTabState((*it)->NodebyName(u"w:pPr"), state);
  }
  // The list level stands between the styles and the paragraph's own properties, which are applied
  // next and win. A number id of 0 means no list.
  if (IsNumbered() && DocxNumId(this) != 0) DocxApplyTabState(ListProps(), state);
  // A right-to-left paragraph's stops too are measured from its start margin, on the
  // right; the layout measures from the edge the paragraph's direction starts at.
  DocxApplyTabState(NodebyName(u"w:pPr"), state);
  // A hanging line starts its text at the left indent: Word stops there.
  if (state.HangingIndent > 0 || state.FirstLineIndent < 0) {
    // Checked first because SetStop would turn a centre, right or decimal stop at the indent into
    // a left one.
    const bool there = std::any_of(state.Stops.begin(), state.Stops.end(),
                                   [&](const TDocxTabStop& S) { return S.Position == state.LeftIndent; });
    if (!there) state.SetStop(state.LeftIndent, dtkLeft, false);
  }
  String text;
  int32_t previous = dtkLeft;
  for (const TDocxTabStop& stop : state.Stops) {
    // Indexed by the stop's kind, so the order must match TDocxTabKind.
    static constexpr std::u16string_view kKeywords[] = {u"left ", u"center ", u"right ", u"decimal "};
    // A left stop that opens the list or follows another left one is written as a bare length:
    // left 720, left 1440 and right 9360 give lengths 48, 96 and, after "right", 624 pixels. After
    // another kind, "left" must be spelled out.
    if (stop.Kind != dtkLeft || previous != dtkLeft) text.append(kKeywords[stop.Kind]);
    text.append(Px(stop.Position / 15.0)).append(u" ");
    previous = stop.Kind;
  }
  if (text.find(u"decimal ") != String::npos) text = u"word " + text;
  Style.SetValue(u"tab-origin", u"0px");
  Style.SetValue(u"tab-wrap", u"0px");
  Style.SetValue(u"tab-interval", Interval(doc));
  Style.SetValue(u"tab-stops", HtTrim(text));
  return true;
}

// Gives the zero-based Index-th stop as pixels from the paragraph's start indent. With stops at
// 720 and 1440 and an indent of 360 (24 pixels), Index 1 gives 96 - 24 = 72. Index 3 uses up both
// stops, is 1 after the loop, and gives 96 - 24 + 2 * 48 = 168.
int32_t TDOCXPNode::TabOffset(int32_t Index) {
  int32_t result = 0;
  if (const THtXMLNode* tabs = NodebyName(u"w:pPr/w:tabs"))
    for (int32_t i = 0; i < tabs->Count() && Index >= 0; ++i) {
      const THtNode* tab = tabs->GetNode(i);
      const String val = tab->GetAttribute(u"w:val");
      const int32_t position = DocxWholeNumber(tab->GetAttribute(u"w:pos"));
      // Entries passed over here do not use up an index.
      if (tab->Tag() != u"w:tab" || val == u"clear" || position < 0) continue;
      if (val != u"right") result = TwipsToPx(position);
      --Index;
    }
  const auto indent = int32_t(HtRound(DocxParagraphBoxPx(this).Start));
  // Past the stops defined, the default stops continue every 48 pixels.
  return Index < 0 ? result - indent : result - indent + (Index + 1) * 48;
}

}  // namespace vyk
