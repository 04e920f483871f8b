// Hoisting: a floating drawing anchored to its paragraph is written at the start of the
// paragraph's content, so that it stands beside the first line as in the document.
// After the paragraph's opening tag a writing walk over its content writes every
// hoistable drawing and marks it; the drawing's own AsHTML then writes nothing where
// its run stands, and a resetting walk after the paragraph clears the marks. A counting
// walk serves the story placement: the drawings before one that float to its side.
#include "vyk/htoffice/docx/DOCXStoryWalk.h"

#include <vector>

#include "vyk/htoffice/docx/DOCXAlternateNode.h"
#include "vyk/htoffice/docx/DOCXDocument.h"
#include "vyk/htoffice/docx/DOCXDrawingNode.h"
#include "vyk/htoffice/docx/DOCXRNode.h"
#include "vyk/htoffice/docx/DOCXValues.h"
#include "vyk/htxml/XMLNode.h"

namespace vyk {

namespace {

// The state one walk shares across its levels.
struct TWalkState {
  TDOCXDrawingNode::TWalkMode Mode = TDOCXDrawingNode::swCount;
  TDOCXDrawingNode* Stop = nullptr;
  int32_t Side = 0;
  TFastString* Out = nullptr;
  int32_t Count = 0;
  bool PageBreakSeen = false;
  bool Stopped = false;
  // A writing walk's node, and how many drawings met so far float left (1) and right
  // (2): a drawing it writes asks for that instead of walking the paragraph again.
  const THtNode* Root = nullptr;
  bool Band = false;
  int32_t Floats[3] = {0, 0, 0};
  const TWalkState* Outer = nullptr;
};

// The writing walks in progress on this thread, innermost first (a text box inside a
// hoisted drawing walks its own paragraphs).
thread_local const TWalkState* gWritingWalks = nullptr;
// The band paragraphs being written on this thread, innermost first.
thread_local TDOCXDrawingNode::TStoryHoistScope* gStoryScopes = nullptr;

struct TWritingWalk {
  TWalkState& State;
  explicit TWritingWalk(TWalkState& S) : State(S) {
    State.Outer = gWritingWalks;
    gWritingWalks = &State;
  }
  ~TWritingWalk() { gWritingWalks = State.Outer; }
  TWritingWalk(const TWritingWalk&) = delete;
  TWritingWalk& operator=(const TWritingWalk&) = delete;
};

bool IsContainerTag(const String& Tag) {
  for (std::u16string_view tag : {u"w:hyperlink", u"w:ins", u"w:smartTag", u"w:fldSimple", u"w:customXml", u"w:sdt",
                                  u"w:sdtContent"})
    if (Tag == tag) return true;
  return false;
}

void VisitDrawing(TWalkState& S, TDOCXDrawingNode& D) {
  switch (S.Mode) {
    case TDOCXDrawingNode::swCount:
      if (&D == S.Stop)
        S.Stopped = true;
      else if ((D.FStorySide >= 0 ? D.FStorySide : D.StoryFloatSide()) == S.Side)
        ++S.Count;
      return;
    case TDOCXDrawingNode::swReset:
      D.FHoisted = false;
      D.FStorySide = -1;
      return;
    case TDOCXDrawingNode::swWrite: {
      const int32_t side = D.StoryFloatSide();
      // Only a band's paragraph resets its drawings after every write.
      if (S.Band) D.FStorySide = static_cast<int8_t>(side);
      if (S.Out && (D.StoryHoistable() || (D.BodyHoistable() && !S.PageBreakSeen))) {
        D.AsHTML(*S.Out);
        D.FHoisted = true;
        ++S.Count;
      }
      if (side == 1 || side == 2) ++S.Floats[side];
      return;
    }
  }
}

// The node the walk goes on into for Child; none to skip it.
THtNode* EntryOf(const TWalkState& S, THtNode* Child) {
  if (auto* run = dynamic_cast<TDOCXRNode*>(Child))
    return S.Mode == TDOCXDrawingNode::swReset || !RunHidden(run) ? Child : nullptr;
  // Alternate content: only the branch that is written holds drawings that appear.
  if (auto* alternate = dynamic_cast<TDOCXAlternateNode*>(Child)) return alternate->WrittenBranch();
  return IsContainerTag(Child->Tag()) ? Child : nullptr;
}

// Deliberately without recursion and no deeper than the parse nests elements: the
// containers a walk enters may nest as deep as the tree does.
void Walk(TWalkState& S, THtNode* Root) {
  struct TFrame {
    THtNode* Node;
    int32_t Index;
    // The child count before the child being entered was handled.
    int32_t CountBefore;
  };
  std::vector<TFrame> frames;
  frames.push_back({Root, 0, 0});
  while (!frames.empty() && !S.Stopped) {
    TFrame& top = frames.back();
    if (top.Index >= top.Node->Count()) {
      frames.pop_back();
      if (!frames.empty()) {
        TFrame& parent = frames.back();
        parent.Index += (parent.Node->Count() - parent.CountBefore) + 1;
      }
      continue;
    }
    THtNode* child = top.Node->GetNode(top.Index);
    const int32_t before = top.Node->Count();
    if (child->Tag() == u"w:br" && child->GetAttribute(u"w:type") == u"page") S.PageBreakSeen = true;
    if (auto* drawing = dynamic_cast<TDOCXDrawingNode*>(child)) VisitDrawing(S, *drawing);
    THtNode* entry = S.Stopped ? nullptr : EntryOf(S, child);
    if (entry && entry->Count() > 0 && frames.size() < size_t(kHtXMLMaxDepth)) {
      frames.back().CountBefore = before;
      frames.push_back({entry, 0, 0});
      continue;
    }
    TFrame& same = frames.back();
    same.Index += (same.Node->Count() - before) + 1;
  }
}

const TWalkState* WritingWalkOver(const THtNode* Node) {
  for (const TWalkState* walk = gWritingWalks; walk; walk = walk->Outer)
    if (walk->Root == Node) return walk;
  return nullptr;
}

}  // namespace

bool VanishSet(const THtNode* Node) {
  const THtNode* vanish = Node ? Node->NodebyName(u"w:rPr/w:vanish") : nullptr;
  return vanish && !DocxIsOff(vanish->GetAttribute(u"w:val"));
}

bool RunHidden(THtNode* Run) {
  if (VanishSet(Run)) return true;
  auto* run = dynamic_cast<TDOCXNode*>(Run);
  if (!run || run->GetStyleId().empty()) return false;
  TDOCXDocument* doc = run->OwnerDocument();
  const THtXMLNode* style = run->StyleNode();
  for (int32_t n = 0; style && n < kMaxDocxHiddenStyleChain; ++n) {
    if (VanishSet(style)) return true;
    if (const THtXMLNode* link = style->NodebyName(u"w:link"); link && doc)
      if (VanishSet(doc->StyleById(link->GetAttribute(u"w:val")))) return true;
    const THtXMLNode* based = style->NodebyName(u"w:basedOn");
    style = based && doc ? doc->StyleById(based->GetAttribute(u"w:val")) : nullptr;
  }
  return false;
}

namespace {

// The walk behind StoryWalk; the state tells the floats it met.
void RunWalk(TWalkState& State, THtNode* APara) {
  if (auto* node = dynamic_cast<TDOCXNode*>(APara)) State.Band = node->InHeader() || node->InFooter();
  if (State.Mode == TDOCXDrawingNode::swWrite) {
    const TWritingWalk writing(State);
    Walk(State, APara);
  } else {
    Walk(State, APara);
  }
}

}  // namespace

int32_t TDOCXDrawingNode::StoryWalk(THtNode* APara, TWalkMode AMode, TDOCXDrawingNode* ASelf, int32_t ASide,
                                    TFastString* AOut) {
  if (!APara) return 0;
  TWalkState state;
  state.Mode = AMode;
  state.Stop = ASelf;
  state.Side = ASide;
  state.Out = AOut;
  state.Root = APara;
  RunWalk(state, APara);
  return state.Count;
}

TDOCXDrawingNode::TStoryHoistScope::TStoryHoistScope(THtNode* ANode, TFastString& AOut)
    : FNode(ANode), FOut(AOut), FOuter(gStoryScopes) {
  auto* node = dynamic_cast<TDOCXNode*>(ANode);
  if (!node || (!node->InHeader() && !node->InFooter())) {
    FNode = nullptr;
    return;
  }
  // StoryHoist writing, keeping the counts; the drawings it writes find the indents here.
  gStoryScopes = this;
  TWalkState state;
  state.Mode = swWrite;
  state.Out = &AOut;
  state.Root = ANode;
  try {
    RunWalk(state, ANode);
  } catch (...) {
    gStoryScopes = FOuter;
    throw;
  }
  for (int32_t side = 0; side < 3; ++side) FFloats[side] = state.Floats[side];
}

TDOCXDrawingNode::TStoryHoistScope::~TStoryHoistScope() {
  if (!FNode) return;
  gStoryScopes = FOuter;
  StoryHoist(FNode, FOut, false);
}

int32_t TDOCXDrawingNode::StoryFloatsBefore(int32_t ASide) {
  if (ASide <= 0) return 0;
  THtNode* paragraph = UpTo(u"w:p");
  if (!paragraph) return 0;
  // Written by a walk over the same paragraph: the walk has met exactly the drawings
  // before this one, and a second walk from here would start again for every drawing.
  if (const TWalkState* walk = WritingWalkOver(paragraph)) return ASide <= 2 ? walk->Floats[ASide] : 0;
  if (const TStoryHoistScope* scope = StoryScopeOf(paragraph); scope && FStorySide < 0)
    return ASide <= 2 ? scope->FFloats[ASide] : 0;
  return StoryWalk(paragraph, swCount, this, ASide, nullptr);
}

TDOCXDrawingNode::TStoryHoistScope* TDOCXDrawingNode::StoryScopeOf(const THtNode* Paragraph) {
  for (TStoryHoistScope* scope = gStoryScopes; scope; scope = scope->FOuter)
    if (scope->FNode == Paragraph) return scope;
  return nullptr;
}

bool TDOCXDrawingNode::StoryHoistable() {
  return Floating() && VPositionAnchor() == TShapeVPositionAnchor::vaParagraph && StoryAnchored();
}

bool TDOCXDrawingNode::BodyHoistable() {
  return Floating() && VPositionAnchor() == TShapeVPositionAnchor::vaParagraph &&
         WrapMode() == TOOTextWrap::twNone && !InHeader() && !InFooter() && !UpTo(u"w:txbxContent");
}

void TDOCXDrawingNode::StoryHoist(THtNode* ANode, TFastString& AOut, bool AWrite) {
  auto* node = dynamic_cast<TDOCXNode*>(ANode);
  if (!node || (!node->InHeader() && !node->InFooter())) return;
  if (AWrite)
    StoryWalk(ANode, swWrite, nullptr, 0, &AOut);
  else
    StoryWalk(ANode, swReset, nullptr, 0, nullptr);
}

bool TDOCXDrawingNode::BodyHoist(THtNode* ANode, TFastString& AOut, bool AWrite) {
  auto* node = dynamic_cast<TDOCXNode*>(ANode);
  if (!node || node->InHeader() || node->InFooter()) return false;
  if (AWrite) return StoryWalk(ANode, swWrite, nullptr, 0, &AOut) > 0;
  StoryWalk(ANode, swReset, nullptr, 0, nullptr);
  return false;
}

}  // namespace vyk
