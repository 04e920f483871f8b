#include "vyk/htoffice/docx/DOCXTrackChanges.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <span>
#include <string_view>
#include <vector>

#include "vyk/htmlpars/NodeList.h"
#include "vyk/htoffice/docx/DOCXDocument.h"
#include "vyk/htoffice/docx/DOCXNode.h"
#include "vyk/htxml/XMLNode.h"

namespace vyk {

namespace {

// Comment ends compared against their starts at most; more count as unpaired.
constexpr size_t kMaxCommentEnds = 256;
// Inline containers entered below a paragraph when looking for moved-away text.
constexpr int32_t kMaxMoveDepth = 8;

bool IsRangeMark(std::u16string_view Tag) {
  return Tag == u"w:bookmarkStart" || Tag == u"w:bookmarkEnd" || Tag == u"w:commentRangeStart" ||
         Tag == u"w:commentRangeEnd";
}

// w:proofErr and the start and end marks of every kind of range (w:permStart,
// w:moveFromRangeEnd, w:customXmlInsRangeStart ...).
bool IsMarkupElement(std::u16string_view Tag) {
  if (Tag == u"w:proofErr") return true;
  return Tag.size() > 7 && Tag.starts_with(u"w:") && (Tag.ends_with(u"Start") || Tag.ends_with(u"End"));
}

bool IsInlineContainer(std::u16string_view Tag) {
  for (std::u16string_view t : {u"w:hyperlink", u"w:smartTag", u"w:fldSimple", u"w:customXml", u"w:sdt",
                                u"w:sdtContent", u"w:ins", u"w:del", u"w:moveTo", u"w:bdo", u"w:dir"})
    if (Tag == t) return true;
  return false;
}

bool IsElement(const THtNode* Node) { return !Node->Tag().empty(); }

THtNode* FirstChildElement(const THtNode* Node) {
  for (int32_t i = 0; i < Node->Count(); ++i)
    if (IsElement(Node->GetNode(i))) return Node->GetNode(i);
  return nullptr;
}

bool HasChildTag(const THtNode* Node, std::u16string_view Tag) {
  for (int32_t i = 0; i < Node->Count(); ++i)
    if (Node->GetNode(i)->Tag() == Tag) return true;
  return false;
}

// Whether Visit answers true for a node below Root; the walk goes below a node only
// when Enter answers true for it.
template <class TEnter, class TVisit>
bool WalkBelow(const THtNode* Root, TEnter&& Enter, TVisit&& Visit) {
  return DocxFindBelow(Root, [&Visit](THtNode* N) { return Visit(static_cast<const THtNode*>(N)); },
                       [&Enter](const THtNode* N) { return Enter(N); }) != nullptr;
}

bool HasUnpairedCommentEnd(const THtNode* Node);

// Comment ids in document order.
using TDocxTrkDelIds = std::vector<String>;

bool HasRangeMarks(const THtNode* Node) {
  return WalkBelow(Node, [](const THtNode*) { return true; }, [](const THtNode* n) { return IsRangeMark(n->Tag()); });
}

// A text box is a story of its own: its marks count only when it holds the end of a
// comment begun outside it.
bool HasRangeMarksOutsideTextboxes(const THtNode* Node) {
  return WalkBelow(
      Node, [](const THtNode* n) { return n->Tag() != u"w:txbxContent" || HasUnpairedCommentEnd(n); },
      [](const THtNode* n) { return IsRangeMark(n->Tag()); });
}

bool HasUnpairedCommentEnd(const THtNode* Node) {
  TDocxTrkDelIds starts, ends;
  bool tooMany = false;
  WalkBelow(
      Node, [](const THtNode*) { return true; },
      [&](const THtNode* n) {
        if (n->Tag() == u"w:commentRangeStart") {
          starts.push_back(n->GetAttribute(u"w:id"));
        } else if (n->Tag() == u"w:commentRangeEnd") {
          ends.push_back(n->GetAttribute(u"w:id"));
          tooMany = ends.size() > kMaxCommentEnds;
        }
        return tooMany;
      });
  if (tooMany) return true;
  for (const String& end : ends) {
    bool paired = false;
    for (const String& start : starts) paired = paired || start == end;
    if (!paired) return true;
  }
  return false;
}

bool ParagraphMarkDeleted(const THtNode* Para) {
  const THtNode* first = FirstChildElement(Para);
  if (!first || first->Tag() != u"w:pPr") return false;
  for (int32_t i = 0; i < first->Count(); ++i)
    if (const THtNode* props = first->GetNode(i); props->Tag() == u"w:rPr")
      return HasChildTag(props, u"w:del") || HasChildTag(props, u"w:moveFrom");
  return false;
}

bool HasSectionBreak(const THtNode* Para) {
  const THtNode* first = FirstChildElement(Para);
  return first && HasChildTag(first, u"w:sectPr");
}

bool RunHasContent(const THtNode* Run) {
  for (int32_t i = 0; i < Run->Count(); ++i) {
    const String& tag = Run->GetNode(i)->Tag();
    if (!tag.empty() && tag != u"w:rPr" && tag != u"w:lastRenderedPageBreak") return true;
  }
  return false;
}

bool ParagraphHasContent(const THtNode* Para) {
  for (int32_t i = 0; i < Para->Count(); ++i) {
    const THtNode* child = Para->GetNode(i);
    const String& tag = child->Tag();
    if (tag.empty()) continue;
    if (tag == u"w:r") {
      if (RunHasContent(child)) return true;
    } else if (tag != u"w:pPr" && tag != u"w:del" && tag != u"w:moveFrom" && !IsMarkupElement(tag)) {
      return true;
    }
  }
  return false;
}

bool IsDeletedEmptyParagraph(const THtNode* Para) {
  return ParagraphMarkDeleted(Para) && !HasSectionBreak(Para) && !ParagraphHasContent(Para);
}

int32_t NextParagraphIndex(const THtNode* Container, int32_t I) {
  for (int32_t j = I + 1; j < Container->Count(); ++j) {
    const String& tag = Container->GetNode(j)->Tag();
    if (tag.empty()) continue;
    if (tag == u"w:p") return j;
    if (!IsMarkupElement(tag)) return -1;
  }
  return -1;
}

bool CanMergeWithNext(const THtNode* Container, int32_t I) {
  const THtNode* para = Container->GetNode(I);
  return ParagraphMarkDeleted(para) && !HasSectionBreak(para) && ParagraphHasContent(para) &&
         NextParagraphIndex(Container, I) != -1;
}

bool RowDeleted(const THtNode* Row) {
  bool found = false;
  for (int32_t i = 0; i < Row->Count() && !found; ++i) {
    const THtNode* child = Row->GetNode(i);
    if (child->Tag() == u"w:tc") break;
    found = child->Tag() == u"w:trPr" && HasChildTag(child, u"w:del");
  }
  return found && !HasUnpairedCommentEnd(Row);
}

// Begin and end marks pair up in document order, none closing a field not opened.
bool FieldCharsBalanced(const THtNode* Node) {
  int32_t depth = 0;
  const bool broken = WalkBelow(
      Node, [](const THtNode*) { return true; },
      [&depth](const THtNode* n) {
        if (n->Tag() != u"w:fldChar") return false;
        const String type = n->GetAttribute(u"w:fldCharType");
        if (type == u"begin") ++depth;
        else if (type == u"end") --depth;
        return depth < 0;
      });
  return !broken && depth == 0;
}

bool OnlyPropsAndMarks(const THtNode* Container) {
  for (int32_t i = 0; i < Container->Count(); ++i) {
    const String& tag = Container->GetNode(i)->Tag();
    if (tag.empty() || tag == u"w:smartTagPr" || tag == u"w:customXmlPr" || tag == u"w:fldData") continue;
    if (!IsMarkupElement(tag) || IsRangeMark(tag)) return false;
  }
  return true;
}

// A byte per child of one container: 0 keep, 1 remove and free, 2 take out without
// freeing (the node now lives in another paragraph).
class TDocxTrkDelFlags {
 public:
  static constexpr uint8_t kKeep = 0, kFree = 1, kDetach = 2;
  explicit TDocxTrkDelFlags(const THtNode* Container) : FContainer(Container) {}
  void Set(int32_t Index, uint8_t Flag) {
    if (FFlags.empty()) FFlags.assign(size_t(FContainer->Count()), kKeep);
    if (Index >= 0 && size_t(Index) < FFlags.size()) FFlags[size_t(Index)] = Flag;
  }
  uint8_t Get(int32_t Index) const { return Index >= 0 && size_t(Index) < FFlags.size() ? FFlags[size_t(Index)] : kKeep; }
  bool Empty() const { return FFlags.empty(); }
  size_t Size() const { return FFlags.size(); }

 private:
  const THtNode* FContainer;
  std::vector<uint8_t> FFlags;
};

using TDocxTrkDelNodes = std::vector<THtNode*>;

// The merge plan of one container: the items to move into the next surviving paragraph,
// in order, and per entry its source paragraph (none for an item standing in the
// container itself), that node's index in the container and where its items begin.
struct TDocxTrkDelPend {
  TDocxTrkDelNodes Items;
  std::vector<THtNode*> Sources;
  std::vector<int32_t> Indexes;
  std::vector<size_t> Starts;

  bool Empty() const { return Sources.empty(); }
  void Reset() {
    Items.clear();
    Sources.clear();
    Indexes.clear();
    Starts.clear();
  }
  void AddEntry(THtNode* Source, int32_t Index) {
    Grow();
    Sources.push_back(Source);
    Indexes.push_back(Index);
    Starts.push_back(Items.size());
  }
  void AddItem(THtNode* Item) {
    if (Items.size() == Items.capacity()) Items.reserve(Items.size() * 2 + 8);
    Items.push_back(Item);
  }

 private:
  void Grow() {
    if (Sources.size() < Sources.capacity()) return;
    const size_t to = Sources.size() * 2 + 8;
    Sources.reserve(to);
    Indexes.reserve(to);
    Starts.reserve(to);
  }
};

// Takes out every node of Container's list at the rising Positions without freeing
// any, and gives the rest their sibling links again.
void ExtractAll(THtNode* Container, std::span<const int32_t> Positions) {
  if (!Positions.empty()) Container->ChildNodeList()->ExtractPositions(Positions);
}

// Gives Node a new child list, in order, all of them already out of every other list.
void AppendChildren(THtNode* Node, const TDocxTrkDelNodes& Children) {
  for (THtNode* child : Children) Node->AddNode(child);
}

class TDocxTrkDelCleaner {
 public:
  explicit TDocxTrkDelCleaner(TDOCXDocument* Document) : FDocument(Document) {}

  void CleanBlockContainer(THtNode* Container);

 private:
  void ApplyFlags(THtNode* Container, const TDocxTrkDelFlags& Flags);
  void PlanParagraph(TDocxTrkDelPend& Plan, THtNode* Para, int32_t Index);
  void StripToRangeMarks(THtNode* Para);
  void MergePlan(TDocxTrkDelPend& Plan, THtNode* Target, TDocxTrkDelFlags& Flags);
  bool CleanTable(THtNode* Table, bool LaterParagraph);
  void ResolveMoves(THtNode* Node, int32_t Depth);
  void KeepOnlyRangeMarks(THtNode* Node);
  void DropParagraph(TDocxTrkDelPend& Plan, THtNode* Para, int32_t Index, TDocxTrkDelFlags& Flags);

  TDOCXDocument* FDocument;
  int32_t FRemovedMoves = 0;
};

// One rebuild of the list: the kept children stay in order, the flagged ones leave it
// and those flagged for freeing are freed after, with any open field inside them.
void TDocxTrkDelCleaner::ApplyFlags(THtNode* Container, const TDocxTrkDelFlags& Flags) {
  if (Flags.Empty() || !Container->ChildNodeList()) return;
  std::vector<int32_t> leaving;
  std::vector<THtNode*> freed, moved;
  const int32_t count = std::min<int32_t>(Container->Count(), int32_t(Flags.Size()));
  for (int32_t i = 0; i < count; ++i) {
    const uint8_t flag = Flags.Get(i);
    if (flag == TDocxTrkDelFlags::kKeep) continue;
    leaving.push_back(i);
    (flag == TDocxTrkDelFlags::kFree ? freed : moved).push_back(Container->GetNode(i));
  }
  ExtractAll(Container, leaving);
  for (THtNode* node : freed) {
    if (FDocument) FDocument->ForgetFieldsIn(node);
    delete node;
  }
  // A node already moved into another paragraph lost its earlier sibling when it left
  // this list: the lists it joined link their children again.
  std::vector<THtNode*> relink;
  for (THtNode* node : moved)
    if (THtNode* parent = node->Parent(); parent && parent != Container &&
                                          std::find(relink.begin(), relink.end(), parent) == relink.end())
      relink.push_back(parent);
  for (THtNode* parent : relink) {
    TDocxTrkDelNodes children;
    std::vector<int32_t> all;
    for (int32_t i = 0; i < parent->Count(); ++i) {
      children.push_back(parent->GetNode(i));
      all.push_back(i);
    }
    ExtractAll(parent, all);
    AppendChildren(parent, children);
  }
}

void TDocxTrkDelCleaner::PlanParagraph(TDocxTrkDelPend& Plan, THtNode* Para, int32_t Index) {
  Plan.AddEntry(Para, Index);
  for (int32_t i = 0; i < Para->Count(); ++i)
    if (THtNode* child = Para->GetNode(i); child->Tag() != u"w:pPr") Plan.AddItem(child);
}

void TDocxTrkDelCleaner::StripToRangeMarks(THtNode* Para) {
  TDocxTrkDelFlags flags(Para);
  for (int32_t i = 0; i < Para->Count(); ++i) {
    THtNode* child = Para->GetNode(i);
    const String& tag = child->Tag();
    if (tag == u"w:pPr" || IsRangeMark(tag)) continue;
    if ((tag == u"w:del" || tag == u"w:moveFrom") && HasRangeMarks(child)) {
      TDocxTrkDelFlags inner(child);
      for (int32_t k = 0; k < child->Count(); ++k) {
        const THtNode* grand = child->GetNode(k);
        if (!IsRangeMark(grand->Tag()) && (grand->Count() == 0 || !HasRangeMarks(grand)))
          inner.Set(k, TDocxTrkDelFlags::kFree);
      }
      ApplyFlags(child, inner);
      continue;
    }
    flags.Set(i, TDocxTrkDelFlags::kFree);
  }
  ApplyFlags(Para, flags);
}

void TDocxTrkDelCleaner::MergePlan(TDocxTrkDelPend& Plan, THtNode* Target, TDocxTrkDelFlags& Flags) {
  // 1. where each source's planned items stand in it; nothing moves before all are found
  const size_t entries = Plan.Sources.size();
  std::vector<std::vector<int32_t>> positions(entries);
  for (size_t e = 0; e < entries; ++e) {
    THtNode* source = Plan.Sources[e];
    if (!source) continue;
    size_t expected = Plan.Starts[e];
    const size_t end = e + 1 < entries ? Plan.Starts[e + 1] : Plan.Items.size();
    for (int32_t i = 0; i < source->Count() && expected < end; ++i)
      if (source->GetNode(i) == Plan.Items[expected]) {
        positions[e].push_back(i);
        ++expected;
      }
    if (expected != end) throw EHtXML(std::string_view("DocxTrkDelPlanDetach: a listed node is not a child of its paragraph"));
  }
  // 2. and 3. the sources lose their items; the target gets its properties, the items,
  // then the rest of its own children
  for (size_t e = 0; e < entries; ++e)
    if (Plan.Sources[e]) ExtractAll(Plan.Sources[e], positions[e]);
  TDocxTrkDelNodes props, own;
  std::vector<int32_t> all;
  for (int32_t i = 0; i < Target->Count(); ++i) {
    THtNode* child = Target->GetNode(i);
    (child->Tag() == u"w:pPr" ? props : own).push_back(child);
    all.push_back(i);
  }
  ExtractAll(Target, all);
  AppendChildren(Target, props);
  AppendChildren(Target, Plan.Items);
  AppendChildren(Target, own);
  // 4. an emptied source is freed with the container's flags, a lone item only leaves
  for (size_t e = 0; e < entries; ++e)
    Flags.Set(Plan.Indexes[e], Plan.Sources[e] ? TDocxTrkDelFlags::kFree : TDocxTrkDelFlags::kDetach);
  Plan.Reset();
}

void TDocxTrkDelCleaner::DropParagraph(TDocxTrkDelPend& Plan, THtNode* Para, int32_t Index,
                                       TDocxTrkDelFlags& Flags) {
  if (!HasRangeMarks(Para)) {
    Flags.Set(Index, TDocxTrkDelFlags::kFree);
    return;
  }
  // Its marks go on with the next paragraph.
  StripToRangeMarks(Para);
  PlanParagraph(Plan, Para, Index);
}

void TDocxTrkDelCleaner::CleanBlockContainer(THtNode* Container) {
  if (Container->Count() == 0) return;
  int32_t lastP = -1;
  for (int32_t i = 0; i < Container->Count(); ++i)
    if (Container->GetNode(i)->Tag() == u"w:p") lastP = i;
  TDocxTrkDelPend plan;
  TDocxTrkDelFlags flags(Container);
  // Moved lone items stand in two lists until the flags are applied: they are applied
  // also when the clean-up ends early.
  struct TApplyAtEnd {
    TDocxTrkDelCleaner* Cleaner;
    THtNode* Container;
    TDocxTrkDelFlags& Flags;
    ~TApplyAtEnd() {
      try {
        Cleaner->ApplyFlags(Container, Flags);
      } catch (...) {
      }
    }
  } applyAtEnd{this, Container, flags};
  for (int32_t i = 0; i < Container->Count(); ++i) {
    THtNode* child = Container->GetNode(i);
    const String& tag = child->Tag();
    if (tag == u"w:p") {
      ResolveMoves(child, 0);
      if (IsDeletedEmptyParagraph(child) && i < lastP) {
        if (NextParagraphIndex(Container, i) != -1) {
          DropParagraph(plan, child, i, flags);
        } else if (plan.Empty()) {
          if (!HasRangeMarks(child)) flags.Set(i, TDocxTrkDelFlags::kFree);
        } else {
          MergePlan(plan, child, flags);
        }
      } else if (CanMergeWithNext(Container, i)) {
        PlanParagraph(plan, child, i);
      } else if (!plan.Empty()) {
        MergePlan(plan, child, flags);
      }
    } else if (IsRangeMark(tag)) {
      if (!plan.Empty()) {
        plan.AddEntry(nullptr, i);
        plan.AddItem(child);
      }
    } else if (tag == u"w:tbl" || tag == u"w:sdt" || tag == u"w:customXml") {
      // A table or content control breaks the chain: what was planned stays unmerged.
      plan.Reset();
      if (tag == u"w:tbl") {
        if (CleanTable(child, i < lastP)) flags.Set(i, TDocxTrkDelFlags::kFree);
      } else if (tag == u"w:sdt") {
        if (THtNode* content = child->NodebyName(u"w:sdtContent")) CleanBlockContainer(content);
      } else {
        CleanBlockContainer(child);
      }
    }
  }
  // The last paragraph of a container is never merged away: an open plan is dropped.
}

bool TDocxTrkDelCleaner::CleanTable(THtNode* Table, bool LaterParagraph) {
  int32_t rows = 0, deleted = 0;
  bool other = false;
  for (int32_t i = 0; i < Table->Count(); ++i) {
    const THtNode* child = Table->GetNode(i);
    const String& tag = child->Tag();
    if (tag == u"w:tr") {
      ++rows;
      if (RowDeleted(child)) ++deleted;
    } else if (!tag.empty() && tag != u"w:tblPr" && tag != u"w:tblGrid" && !IsMarkupElement(tag)) {
      other = true;
    }
  }
  if (deleted > 0 && deleted == rows && !other) return LaterParagraph && !HasUnpairedCommentEnd(Table);
  TDocxTrkDelFlags flags(Table);
  for (int32_t i = 0; i < Table->Count(); ++i) {
    THtNode* row = Table->GetNode(i);
    if (row->Tag() != u"w:tr") continue;
    if (deleted > 0 && RowDeleted(row)) {
      flags.Set(i, TDocxTrkDelFlags::kFree);
      continue;
    }
    for (int32_t k = 0; k < row->Count(); ++k)
      if (THtNode* cell = row->GetNode(k); cell->Tag() == u"w:tc") CleanBlockContainer(cell);
  }
  ApplyFlags(Table, flags);
  return false;
}

void TDocxTrkDelCleaner::ResolveMoves(THtNode* Node, int32_t Depth) {
  TDocxTrkDelFlags flags(Node);
  for (int32_t i = 0; i < Node->Count(); ++i) {
    THtNode* child = Node->GetNode(i);
    const String& tag = child->Tag();
    if (tag == u"w:moveFrom") {
      // A move holding half a field stays: taking it away would unbalance the fields.
      if (!FieldCharsBalanced(child)) continue;
      ++FRemovedMoves;
      if (HasRangeMarksOutsideTextboxes(child))
        KeepOnlyRangeMarks(child);
      else
        flags.Set(i, TDocxTrkDelFlags::kFree);
    } else if (IsInlineContainer(tag) && child->Count() > 0 && Depth < kMaxMoveDepth) {
      const int32_t before = FRemovedMoves;
      ResolveMoves(child, Depth + 1);
      if (FRemovedMoves > before && tag != u"w:sdtContent" && OnlyPropsAndMarks(child))
        flags.Set(i, TDocxTrkDelFlags::kFree);
    }
  }
  ApplyFlags(Node, flags);
}

void TDocxTrkDelCleaner::KeepOnlyRangeMarks(THtNode* Node) {
  TDocxTrkDelFlags flags(Node);
  for (int32_t i = 0; i < Node->Count(); ++i) {
    THtNode* child = Node->GetNode(i);
    if (IsRangeMark(child->Tag())) continue;
    if (child->Count() > 0 && HasRangeMarksOutsideTextboxes(child))
      KeepOnlyRangeMarks(child);
    else
      flags.Set(i, TDocxTrkDelFlags::kFree);
  }
  ApplyFlags(Node, flags);
}

}  // namespace

void CleanTrackedChanges(THtXMLNode* Root, TDOCXDocument* Document) {
  if (!Root) return;
  THtNode* container = nullptr;
  if (Root->Tag() == u"w:document")
    container = Root->NodebyName(u"w:body");
  else if (Root->Tag() == u"w:hdr" || Root->Tag() == u"w:ftr")
    container = Root;
  if (!container) return;
  try {
    TDocxTrkDelCleaner(Document).CleanBlockContainer(container);
  } catch (...) {
    // Deliberately every failure: the part is used as far as it was cleaned.
  }
}

}  // namespace vyk
