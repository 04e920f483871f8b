// Lists of the body: level definitions under their overrides, the label text built from
// a level's number text ([MS-DOC] LVL xst) and the override's counters, and the ol and
// ul elements that numbered paragraphs go into, nested by level.
#include <algorithm>
#include <climits>
#include <string>

#include "vyk/htmlpars/HtmlNode.h"
#include "vyk/htmlpars/NodeList.h"
#include "vyk/htoffice/word/ListNumberFormats.h"
#include "vyk/htoffice/word/WordDocument.h"

namespace vyk {

namespace {

// Only the first characters of a number text are read.
constexpr size_t kMaxNumberTextChars = 64;

}  // namespace

const TLVLF* TWordDocument::ListLevel(const TWordListOverrideData& Lfo, int32_t Ilvl) const {
  if (Ilvl < 0 || Ilvl > 8) return nullptr;
  // Only the first entry for the level counts, with or without its own formatting.
  for (const TWordLfoLevel& level : Lfo.Levels)
    if (level.Level == Ilvl) {
      if (level.Formatting) return &level.Lvl;
      break;
    }
  // Deliberately none, not another list's level, when the list's levels are missing.
  return FindLevelOfList(Lfo.List, Ilvl);
}

String TWordDocument::ListNumberText(const TWordListOverrideData& Lfo, const TLVLF* Level, int32_t Ilvl) const {
  String out;
  const size_t count = std::min(Level ? Level->Text.size() : 0, kMaxNumberTextChars);
  for (size_t i = 0; i < count; ++i) {
    const char16_t c = Level->Text[i];
    if (c > 8) {
      out.push_back(c);
      continue;
    }
    // A placeholder for a deeper level than the item's counts as the item's own.
    const int32_t m = std::min<int32_t>(c, Ilvl);
    if (m < 0) continue;
    const TLVLF* def = m == Ilvl ? Level : ListLevel(Lfo, m);
    const int32_t counter = static_cast<size_t>(m) < Lfo.Counters.size() ? Lfo.Counters[static_cast<size_t>(m)] : 0;
    const int64_t n = counter > 0 ? counter : 1;
    if (def) out += FormatListNumber(def->Nfc(), n + def->StartAt() - 1);
    else out += FormatListNumber(0, n);
  }
  return out;
}

}  // namespace vyk

namespace vyk {

namespace {

constexpr uint16_t kSprmPIlfo = 0x460B;
constexpr uint16_t kSprmPIlvl = 0x260A;
constexpr uint16_t kSprmPOutLvl = 0x2640;
// ilfo values that are no list: none, and the Word 6/95 numbering marker.
constexpr uint16_t kIlfoNone = 0;
constexpr uint16_t kIlfoWord6 = 0xF801;
// sprmPIlvl 12 marks a paragraph that keeps its ilfo but is no item.
constexpr uint8_t kIlvlNoItem = 12;

bool IsTag(const THtNode* Node, std::u16string_view Tag) { return Node && Node->Tag() == Tag; }

String IntText(int64_t V) { return platform::AsciiToString(std::to_string(V)); }

// Takes Node out of its parent and appends it to NewParent.
void MoveTo(THtNode* Node, THtNode* NewParent) {
  if (THtNode* parent = Node->Parent()) parent->Nodes()->RemoveItem(Node);
  NewParent->AddNode(Node);
}

// Node lies below Ancestor (HasAsParent answers true for no ancestor).
bool LiesIn(const THtNode* Node, const THtNode* Ancestor) { return Ancestor && Node->HasAsParent(Ancestor); }

}  // namespace

THtNode* TWordDocument::NearestCell(const THtNode* Node) { return Node ? Node->UpTo(u"td") : nullptr; }

void TWordDocument::TrimListStack() {
  while (!FListStack.empty()) {
    const THtNode* cell = NearestCell(FListStack.back().Node);
    if (!cell || cell == FNode || LiesIn(FNode, cell)) break;
    FListStack.pop_back();
  }
}

void TWordDocument::OpenListItem(TWordWalk& Walk, int32_t Para) {
  if (!FNode || Para < 0 || static_cast<size_t>(Para) >= FParaRuns.size()) return;
  const TWordParaStyle* style = FParaRuns[static_cast<size_t>(Para)].Props;
  if (!style) return;
  const TWordPropertyList& props = style->MergedProps;
  // The built-in heading styles are never items, nor paragraphs with an outline level.
  if (style->DirectProps.Istd >= 1 && style->DirectProps.Istd <= 9) return;
  if (const TWordProperty* outline = props.Find(kSprmPOutLvl); outline && outline->Byte(0) < 6) return;
  const TWordProperty* ilfoProp = props.Find(kSprmPIlfo);
  if (!ilfoProp) return;
  const uint16_t raw = ilfoProp->AsWord();
  if (raw == kIlfoNone || raw == kIlfoWord6) return;
  // Above 0xF801 the value is a negated override number.
  const int32_t ilfo = raw > kIlfoWord6 ? 0x10000 - raw : static_cast<int16_t>(raw);
  if (ilfo < 1 || static_cast<size_t>(ilfo) > FListOverrides.size()) return;
  TWordListOverrideData& lfo = FListOverrides[static_cast<size_t>(ilfo) - 1];
  if (!lfo.List) return;
  const TWordProperty* ilvlProp = props.Find(kSprmPIlvl);
  if (!ilvlProp || ilvlProp->Byte(0) == kIlvlNoItem) return;
  const int32_t ilvl = ilvlProp->Byte(0);
  // Levels 9 to 255 find no definition, and count no counter beyond level 10.
  const TLVLF* levelRec = ListLevel(lfo, ilvl);
  const bool numbered = levelRec && levelRec->Nfc() != TLVLF::kNfcBullet;

  // 1.-2. The item and its level's paragraph CSS.
  if (IsTag(FNode, u"div")) FNode->SetTag(u"li");
  else FNode = AddChild(u"li");
  THtNode* const item = FNode;
  if (levelRec) item->SetAttr(u"style", WordParaPropsToCss(levelRec->Props, false, true, false));
  // 3. Counters: outer levels count at least once, this one grows, deeper ones restart.
  const size_t level = static_cast<size_t>(ilvl);
  for (size_t i = 0; i < std::min(level, lfo.Counters.size()); ++i)
    if (lfo.Counters[i] == 0) lfo.Counters[i] = 1;
  if (level < lfo.Counters.size()) {
    if (lfo.Counters[level] < INT32_MAX) ++lfo.Counters[level];
    for (size_t i = level + 1; i < lfo.Counters.size(); ++i) lfo.Counters[i] = 0;
  }
  const int32_t counter = level < lfo.Counters.size() ? lfo.Counters[level] : 0;
  // 4. The label.
  if (numbered) {
    item->SetAttr(u"num", ListNumberText(lfo, levelRec, ilvl));
    Walk.ItemLevel = levelRec;
  }

  // 5. Nesting.
  TrimListStack();
  THtNode* const cell = NearestCell(item);
  if (!FListStack.empty() && FListStack.back().ListId == ilfo && FListStack.back().Level == ilvl) return;
  THtNode* target = nullptr;
  THtNode* parent = item->Parent();
  while (!FListStack.empty()) {
    const TWordListStackItem& top = FListStack.back();
    if (NearestCell(top.Node) != cell) {
      if (top.ListId == ilfo && top.Level == ilvl && LiesIn(item, top.Node)) {
        if (parent && item->Parent() != parent) MoveTo(item, parent);
        return;
      }
      break;
    }
    if (top.ListId == ilfo && top.Level <= ilvl) {
      if (top.Level == ilvl) target = top.Node;
      else parent = top.Node;
      break;
    }
    parent = top.Node->Parent();
    FListStack.pop_back();
  }
  // 6. Back into the open list of this level.
  if (target) {
    MoveTo(item, target);
    return;
  }
  // 7. A new list element.
  if (!parent || !LiesIn(item, parent)) parent = item->Parent();
  if (!parent) return;
  THtmlNode* list = THtmlNode::Create(numbered ? u"ol" : u"ul");
  parent->AddNode(list);
  if (levelRec) {
    if (levelRec->StartAt() != 1) list->SetAttr(u"start", IntText(levelRec->StartAt()));
    if (numbered) list->SetAttr(u"style", u"list-style-type:" + ListNfcToCss(levelRec->Nfc()) + u";");
    list->SetAttr(u"class", u"lfm" + IntText(ilfo) + u"_" + IntText(ilvl));
  }
  // A resumed list starts where its numbering stands.
  if (counter > 1)
    list->SetAttr(u"start", IntText(levelRec ? int64_t{counter} + levelRec->StartAt() - 1 : int64_t{counter}));
  list->SetAttrI(u"id", ilfo);
  list->SetAttrI(u"level", ilvl);
  FListStack.push_back({list, ilfo, ilvl});
  MoveTo(item, list);
}

void TWordDocument::CloseListsForParagraph(TWordWalk& /*Walk*/) {
  if (!FNode) return;
  TrimListStack();
  THtNode* const cell = NearestCell(FNode);
  size_t c = FListStack.size();
  while (c > 0 && NearestCell(FListStack[c - 1].Node) == cell) --c;
  if (c == FListStack.size()) return;
  // Out into the container of this cell's outermost list.
  if (THtNode* container = FListStack[c].Node->Parent()) MoveTo(FNode, container);
  FListStack.resize(c);
}

}  // namespace vyk
