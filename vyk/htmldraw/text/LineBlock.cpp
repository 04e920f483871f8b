/*
 * Blocks form a doubly linked chain within a flow, and a box on that chain may own a flow with a
 * chain of its own; the code here walks, compares and measures across both levels. Next and
 * Previous step in and out of nested flows, the visible walks filter their steps, and the line and
 * selection functions build on those. Character positions are 1-based offsets into the element's
 * content. The tests for hanging white space stay on one chain and work from the flags, styles and
 * LogicalWidth of its blocks, so these must be set before they are asked.
 */
#include "vyk/htmldraw/text/LineBlock.h"

#include <cmath>

#include "platform/rtl/Exception.h"
#include "vyk/htmlcss/BaseElementStyle.h"
#include "vyk/htmlcss/CSSSizeFlags.h"
#include "vyk/htmldraw/document/DocSelection.h"
#include "vyk/htmldraw/document/HtDocument.h"
#include "vyk/htmldraw/element/BidiRuns.h"
#include "vyk/htmldraw/element/Element.h"
#include "vyk/htmldraw/text/Flow.h"
#include "vyk/htmldraw/text/TextElement.h"
#include "vyk/htutils/CharBidi.h"

namespace vyk {

HT_TEXT_RUN_CLASS_IMPL(THtLineBlock, THtTextRun);
// Every block is one heap object; a field added in the wrong place costs 16 bytes each.
static_assert(sizeof(void*) != 8 || sizeof(THtLineBlock) <= 72, "THtLineBlock outgrew its 72 bytes");
// The bit fields hold every value of their enumerations.
static_assert(bdRTL < 4, "a direction class does not fit IsoWas and IsoNow");
static_assert(vaTextBottom < 8, "a vertical alignment does not fit VAlign");
// The bounds -4 to 3 are the range of a signed three-bit number.
static_assert(bsUnknown >= -4 && bsOverrideRTL <= 3, "a bidi scope does not fit BidiScope");

namespace {

// A table cell is in neither this list nor InlineLevel, so callers that ask for one of them get
// false for it.
bool BlockLevel(TDisplayStyle D) {
  return D == dsBlock || D == dsTable || D == dsTableRow || D == dsTableRowGroup || D == dsListItem || D == dsFlex;
}

bool InlineLevel(TDisplayStyle D) {
  return D == dsInline || D == dsInlineBlock || D == dsInlineFlex || D == dsInlineTable;
}

// A missing element or style counts as inline, which makes it inline-level in the tests below.
TDisplayStyle DisplayOf(const TElement* E) {
  const TBaseElementStyle* s = E ? E->BaseStyle() : nullptr;
  return s ? s->Display() : dsInline;
}

// The element's own flow when it holds a chain.
TFlow* OwnFlow(const TElement* E) { return E && E->SelfFlow ? E->SelfFlow.get() : nullptr; }

// Character Pos (1-based) of S, 0 outside it.
char16_t CharAt(const String& S, int32_t Pos) { return Pos >= 1 && size_t(Pos) <= S.size() ? S[size_t(Pos) - 1] : 0; }

// From is 1-based, so From 3 and Count 2 of "abcdef" give "cd". A Count that reaches past the end
// is cut there, and a From outside the string gives an empty one.
String Slice(const String& S, int32_t From, int32_t Count) {
  if (From < 1 || Count <= 0 || size_t(From) > S.size()) return String();
  return S.substr(size_t(From) - 1, size_t(Count));
}

bool IsBlankChar(char16_t C) { return C == u'\t' || C == u' ' || C == 0x00A0; }

// The apostrophe and the underscore are not listed, so "don't" is selected as one word.
bool IsWordSeparator(char16_t C) {
  switch (C) {
    case u'\t': case u'\n': case u'\r': case u' ': case 0x00A0: case u'"': case 0x2026:
    case u'+': case u'-': case u',': case u'.': case u':': case u';': case u'/': case u'\\':
    case u'=': case u'[': case u']': case u'(': case u')': case u'!': case u'~': case u'<':
    case u'>': case u'|': case u'?': case u'*':
      return true;
    default:
      return false;
  }
}

TDocSelection* SelectionOf(const TElement* E) {
  return E && E->Document && E->Document->Selection ? E->Document->Selection.get() : nullptr;
}

}  // namespace

// Unlinking writes to both neighbours. It is left out while the container is being destroyed, when
// those neighbours may be going away as well.
THtLineBlock::~THtLineBlock() {
  // Counted before RemoveFromFlow, which clears both links.
  if (FPreviousBlock || FNextBlock) ++HtLinkedBlockFrees;
  const TElement* container = E ? TElement::From(E->Container) : nullptr;
  if (!container || !container->HasFlag(efDestroying)) RemoveFromFlow();
  ForgetTabSkipAside();
}

void THtLineBlock::RaiseSelfLink() { throw platform::EAssertionFailed(); }

// A neighbour is changed only if it still points back here, so a second call does nothing. Only
// links between blocks change; the FirstBlock and LastBlock of a flow are not touched.
void THtLineBlock::RemoveFromFlow() {
  if (FPreviousBlock && FPreviousBlock->FNextBlock == this) FPreviousBlock->FNextBlock = FNextBlock;
  if (FNextBlock && FNextBlock->FPreviousBlock == this) FNextBlock->FPreviousBlock = FPreviousBlock;
  FPreviousBlock = nullptr;
  FNextBlock = nullptr;
}

// Of the five flags looked at, trfText must be the only one set. Other flags, such as trfTab, do
// not affect the answer.
bool THtLineBlock::IsPlainTextRun() const {
  THtTextRunFlags masked;
  for (THtTextRunFlag f : {trfText, trfSpace, trfBlank, trfLineBreak, trfHidden})
    if (Flags.Contains(f)) masked.Include(f);
  return masked == THtTextRunFlags{trfText};
}

bool THtLineBlock::IsLineElement() const { return IsText() || (E && E->IsLineElement()); }

// Only the first character is looked at, so the answer holds for the whole block only if its
// characters are of one kind.
bool THtLineBlock::IsLetters() const {
  return IsText() && E && Start >= 1 && HtIsLetter(CharAt(E->Content(), Start));
}

bool THtLineBlock::IsNumbers() const {
  if (!IsText() || !E) return false;
  const char16_t c = CharAt(E->Content(), Start);
  return c >= u'0' && c <= u'9';
}

// A replaced element counts as one character even when its block is hidden, because it is tested
// first.
int32_t THtLineBlock::VisibleLength() const {
  if (E && E->IsReplacedElement()) return 1;
  return Flags.Contains(trfHidden) ? 0 : Count;
}

String THtLineBlock::Text() const { return E ? Slice(E->Content(), Start, Count) : String(); }

// Start and Count are applied to the display text just as to the content, so the two strings must
// match position by position.
String THtLineBlock::DisplayText() const {
  if (IsLineBreak() || !E) return String();
  TTextElement* t = HtAsTextElement(E);
  if (!t) return Text();
  const String& text = t->DisplayText();
  if (Start == 1 && size_t(Count) == text.size()) return text;
  return Slice(text, Start, Count);
}

// Walks with Next and not with NextVisible, so the text of hidden blocks between the two ends is
// included.
String THtLineBlock::FullLineText() const {
  THtLineBlock* self = const_cast<THtLineBlock*>(this);
  THtLineBlock* first = self->LineStart();
  THtLineBlock* last = self->LineEnd();
  String out;
  for (const THtLineBlock* b = first; b; b = b->Next()) {
    out += b->Text();
    if (b == last) break;
  }
  return out;
}

// The order of the cases matters: a line break element gives pre-line whatever its style says, and
// a block that is neither text nor inline-level gives nowrap before its style is read.
TWhiteSpace THtLineBlock::WhiteSpace() const {
  if (!E) return wsNormal;
  if (E->HasFlag(efLineBreak)) return wsPreLine;
  if (!IsText() && !InlineLevel(DisplayOf(E))) return wsNowrap;
  const TBaseElementStyle* s = E->BaseStyle();
  return s ? s->WhiteSpace : wsNormal;
}

float THtLineBlock::WordSpacing() const {
  const TTextElement* t = HtAsTextElement(E);
  return t ? static_cast<const THtTextStyle&>(t->TextStyle).WordSpacing : 0;
}

// X is first made relative to the element, and the search then starts at the first block of E on
// the chain. If no block matches, the last block of the chain is returned, even if it belongs to
// another element.
THtLineBlock* THtLineBlock::Nearestto(float X) {
  if (E) X -= E->RealLeft();
  THtLineBlock* b = this;
  while (b->PreviousBlock()) b = b->PreviousBlock();
  while (b->E != E && b->NextBlock()) b = b->NextBlock();
  const TBaseElementStyle* s = E ? E->BaseStyle() : nullptr;
  const bool rtl = s && s->CalculatedDirection == cdRTL;
  // Before the first block means left of it, or right of it when the direction is right to left.
  if ((!rtl && X < b->Left) || (rtl && X > b->Left + b->LogicalWidth)) return b;
  // Rounding outwards closes gaps of less than a pixel. A block at 10.4 with a width of 20.3 takes
  // any X from 10 to 31.
  for (; b->NextBlock(); b = b->NextBlock())
    if (b->E == E && std::trunc(b->Left) <= X && X <= std::ceil(b->Left + b->LogicalWidth)) return b;
  return b;
}

// The flag is required even for a line break element; after that the element may break regardless
// of white-space.
bool THtLineBlock::CanBreak(THtTextRunFlag Flag) const {
  if (!Flags.Contains(Flag)) return false;
  if (E && E->HasFlag(efLineBreak)) return true;
  if (!IsText() && !InlineLevel(DisplayOf(E))) return false;
  return WhiteSpace() != wsNowrap;
}

// Goes into the block's own flow first, then along the chain, then out to whatever follows the
// nearest container that has a successor.
THtLineBlock* THtLineBlock::Next() const {
  if (TFlow* own = OwnFlow(E); own && own->FirstBlock) return own->FirstBlock;
  if (FNextBlock) return FNextBlock;
  for (TStyledHTMLNode* c = E ? E->Container : nullptr; c && c->Container != c; c = c->Container) {
    const TElement* ce = TElement::From(c);
    // A container without blocks has no place on a chain, so the climb passes over it.
    if (!ce || ce->LineBlocks.Count() == 0) continue;
    if (THtLineBlock* after = ce->LineBlocks.GetBlock(ce->LineBlocks.Count() - 1)->NextBlock()) return after;
  }
  return nullptr;
}

// Runs backwards through nested flows, but passes over the block of a box that has content. With
// A, a box B holding x and y, then C, Next gives A, B, x, y, C, while Previous gives C, y, x, A.
THtLineBlock* THtLineBlock::Previous() const {
  if (FPreviousBlock) return OwnFlow(FPreviousBlock->E) ? FPreviousBlock->Last() : FPreviousBlock;
  TElement* c = E ? TElement::From(E->Container) : nullptr;
  while (c && c->Container != c && (!c->FirstRun() || !c->FirstRun()->PreviousBlock()))
    c = TElement::From(c->Container);
  if (!c || !c->FirstRun() || !c->FirstRun()->PreviousBlock()) return nullptr;
  return c->FirstRun()->PreviousBlock()->Last();
}

// Descends through the last blocks of nested flows to the innermost one. A block without an own
// flow, or with an empty one, returns itself.
THtLineBlock* THtLineBlock::Last() {
  THtLineBlock* b = this;
  for (TFlow* own = OwnFlow(b->E); own && own->LastBlock; own = OwnFlow(b->E)) {
    const TElement* owner = b->E;
    b = own->LastBlock;
    while (b->FNextBlock) b = b->FNextBlock;
    // A flow holding its owner's own block would never end.
    if (b->E == owner) break;
  }
  return b;
}

namespace {

// Whether the walk of NextVisible and PreviousVisible passes over Candidate.
bool SkippedByVisibleWalk(const THtLineBlock* Candidate, const THtLineBlock* From) {
  // An out-of-flow element is passed over unless the walk began in that same element. Empty text
  // runs are skipped too, but an empty line break is not, since the line walks must stop at it.
  if (Candidate->Flags.Contains(trfHidden) || !Candidate->IsLineElement()) return true;
  if (Candidate->E && Candidate->E != From->E && Candidate->E->IsOutOfFlow()) return true;
  return Candidate->IsText() && !Candidate->IsLineBreak() && Candidate->Count == 0;
}

}  // namespace

THtLineBlock* THtLineBlock::NextVisible() const {
  THtLineBlock* b = Next();
  while (b && SkippedByVisibleWalk(b, this)) b = b->Next();
  return b;
}

THtLineBlock* THtLineBlock::PreviousVisible() const {
  THtLineBlock* b = Previous();
  while (b && SkippedByVisibleWalk(b, this)) b = b->Previous();
  return b;
}

// Stops short of a line break, which belongs to the line before.
THtLineBlock* THtLineBlock::LineStart() {
  THtLineBlock* reached = this;
  for (THtLineBlock* b = PreviousVisible(); b && !b->IsLineBreak() && SameLine(b); b = b->PreviousVisible()) reached = b;
  return reached;
}

// Tests SameBlock where LineStart tests SameLine, so it goes back over automatic wraps to the last
// forced break or to the edge of the container.
THtLineBlock* THtLineBlock::WrappedLineStart() {
  THtLineBlock* reached = this;
  for (THtLineBlock* b = PreviousVisible(); b && !b->IsLineBreak() && SameBlock(b); b = b->PreviousVisible()) reached = b;
  return reached;
}

// A closing line break is returned only when the block before it is not text. For a text followed
// by a break the result is the text; for a picture followed by a break it is the break.
THtLineBlock* THtLineBlock::LineEnd() {
  THtLineBlock* remembered = this;
  THtLineBlock* stopped = this;
  if (!IsLineBreak()) {
    for (THtLineBlock* b = NextVisible(); b && SameLine(b); b = b->NextVisible()) {
      stopped = b;
      if (b->IsLineBreak()) break;
      remembered = b;
    }
  }
  return !remembered->IsText() && stopped->IsLineBreak() ? stopped : remembered;
}

namespace {

// Inner's line in the numbering of the flow of OuterContainer, walking up from Inner's
// element; false when a block-level box lies between (another paragraph).
bool TranslateLine(const THtLineBlock* Inner, const TStyledHTMLNode* OuterContainer, int32_t& Line) {
  Line = Inner->Line;
  TStyledHTMLNode* e = Inner->E;
  while (e && e->Container != OuterContainer) {
    TStyledHTMLNode* below = e;
    e = e->StyledParent();
    if (!e) return false;
    TElement* el = TElement::From(e);
    if (el && !el->IsText() && BlockLevel(DisplayOf(el)) && e != OuterContainer) return false;
    if (below->Container == e) Line += e->StartLine();
  }
  return e != nullptr;
}

}  // namespace

// Line numbers compare directly only within one container. Otherwise one block must lie inside the
// container of the other, and its line is translated outwards first. Blocks in two separate
// containers are never on the same line by this test.
bool THtLineBlock::SameLine(const THtLineBlock* Block) const {
  if (!Block || !E || !Block->E) return false;
  TStyledHTMLNode* mine = E->Container;
  TStyledHTMLNode* theirs = Block->E->Container;
  if (mine == theirs) return Line == Block->Line;
  int32_t line = 0;
  if (mine && Block->E->HasAsParent(mine)) return TranslateLine(Block, mine, line) && line == Line;
  if (theirs && E->HasAsParent(theirs)) return TranslateLine(this, theirs, line) && line == Block->Line;
  return false;
}

bool THtLineBlock::SameBlock(const THtLineBlock* Block) const {
  return Block && E && Block->E && E->Container == Block->E->Container;
}

// Stays on one chain and passes over inline markers, so a word may span several inline elements.
// Returns false and leaves Word alone unless this is a plain text run.
bool THtLineBlock::GetWord(THtWord& Word) {
  if (!IsPlainTextRun()) return false;
  // Numbers extend a word forwards but not backwards. Starting from the letters of "123abc" as two
  // blocks, the word is "abc"; starting from the digits it is both.
  const auto extendsBack = [](const THtLineBlock* b) {
    return b && ((b->IsPlainTextRun() && b->IsLetters()) || b->IsInlineMarker());
  };
  const auto extendsForward = [](const THtLineBlock* b) {
    return b && ((b->IsPlainTextRun() && (b->IsLetters() || b->IsNumbers())) || b->IsInlineMarker());
  };
  Word.StartBlock = this;
  while (extendsBack(Word.StartBlock->PreviousBlock())) Word.StartBlock = Word.StartBlock->PreviousBlock();
  Word.EndBlock = Word.StartBlock;
  while (extendsForward(Word.EndBlock->NextBlock())) Word.EndBlock = Word.EndBlock->NextBlock();
  return true;
}

namespace {

// An inline box that is not text ends the word, as does a wrap to another line.
bool ContinuesWord(const THtLineBlock* From, const THtLineBlock* To) {
  return To && From->SameLine(To) && !To->IsLineBreak() && To->IsText();
}

// Moves the selection's start back from CharPos of B to the start of its word, across
// the text blocks of the line.
void MoveStartToWord(THtLineBlock* B, int32_t CharPos, TDocSelection* Sel) {
  // Each round handles one block and moves on only if no separator was found in it. In "foo bar"
  // from position 6 the search stops at the space at 4, and StartPos becomes 5.
  for (;;) {
    const String& text = B->E->Content();
    int32_t pos = std::min(CharPos, B->LastChar());
    while (pos >= B->Start && !IsWordSeparator(CharAt(text, pos))) --pos;
    if (pos < B->Start) {
      THtLineBlock* prev = B->Previous();
      // An empty block has no last character to go on from, so it ends the search.
      if (ContinuesWord(B, prev) && prev->Count > 0) {
        B = prev;
        CharPos = prev->LastChar();
        continue;
      }
    }
    Sel->StartElement = B->E;
    Sel->StartPos = pos < B->Start ? B->Start : pos + 1;
    return;
  }
}

// EndPos lies one past the last character of the word. In "foo bar" from position 2 the search
// stops at the space, and EndPos is 4.
void MoveEndToWord(THtLineBlock* B, int32_t CharPos, TDocSelection* Sel) {
  for (;;) {
    const String& text = B->E->Content();
    int32_t pos = std::max(CharPos, B->Start);
    while (pos <= B->LastChar() && !IsWordSeparator(CharAt(text, pos))) ++pos;
    if (pos > B->LastChar()) {
      THtLineBlock* next = B->Next();
      if (ContinuesWord(B, next) && next->Count > 0) {
        B = next;
        CharPos = next->Start;
        continue;
      }
    }
    Sel->EndElement = B->E;
    Sel->EndPos = pos > B->LastChar() ? B->Start + B->Count : pos;
    // Called after EndElement and EndPos are set, so that it sees the new end.
    if (TTextElement* t = HtAsTextElement(B->E)) t->GetSelectionRange();
    return;
  }
}

}  // namespace

// Left and Right choose which ends of the selection move. The start is handled before the end, and
// both searches begin at the same block and position.
void THtLineBlock::SelectWordAt(int32_t CharPos, bool Left, bool Right) {
  TDocSelection* sel = SelectionOf(E);
  if (!sel) return;
  THtLineBlock* b = this;
  // Past the block, or an empty one: the whole word starts in a later block.
  while (CharPos > b->LastChar() || b->Count <= 0) {
    // Moving on to a later block is meant for whole words; with one side asked for, the selection
    // stays unchanged.
    if (!(Left && Right)) return;
    THtLineBlock* next = b->Next();
    if (!next || next->IsLineBreak() || !b->SameBlock(next)) return;
    b = next;
    CharPos = next->Start;
  }
  const String& text = b->E->Content();
  if (Left && Right) {
    // A position on a blank selects no word.
    if (IsBlankChar(CharAt(text, CharPos))) return;
    // The word begins right here, so its start needs no search and the selection keeps the start
    // it has.
    if (CharPos > b->Start && IsBlankChar(CharAt(text, CharPos - 1))) Left = false;
    if (CharPos == b->Start) {
      THtLineBlock* prev = b->Previous();
      // Nothing in this container comes before the block on its line, so its first character is
      // the start of the word.
      if (!prev || prev->IsLineBreak() || !b->SameBlock(prev)) {
        sel->StartPos = b->Start;
        sel->StartElement = b->E;
        Left = false;
      }
    }
  }
  if (Left) MoveStartToWord(b, CharPos, sel);
  if (Right) MoveEndToWord(b, CharPos, sel);
}

// Clears all flags first, so anything set by other code is lost and has to be set after this call.
// A text block ends up with no flags at all.
void THtLineBlock::UpdateFlags() {
  Flags = THtTextRunFlags();
  if (!E || E->IsText()) return;
  if (BlockLevel(DisplayOf(E))) {
    Flags.Include(trfBlock);
    if (E->IsOutOfFlow()) Flags.Include(trfOutofFlow);
  } else if (E->IsOutOfFlow()) {
    Flags.Include(trfOutofFlow);
  }
}

// Kerning is stored per run index, so the block's run has to be found before its entry can be
// read. The amount is added to LogicalWidth, and a second call would add it again.
void THtLineBlock::AddSpaceKerning() {
  TTextElement* t = HtAsTextElement(E);
  if (!t || t->RunKerning().empty() || !t->Runs) return;
  // The runs are in text order: the first one starting at the block is found by halving.
  int32_t lo = 0;
  int32_t hi = t->Runs->Count();
  while (lo < hi) {
    const int32_t mid = (lo + hi) / 2;
    if (t->Runs->GetRun(mid)->Start < Start)
      lo = mid + 1;
    else
      hi = mid;
  }
  // Several runs may start at the same position; the first space run among them is used and ends
  // the search.
  for (int32_t i = lo; i < t->Runs->Count() && t->Runs->GetRun(i)->Start == Start; ++i) {
    if (!t->Runs->GetRun(i)->Flags.Contains(trfSpace)) continue;
    const std::vector<float>& kerning = t->RunKerning();
    if (size_t(i) < kerning.size()) LogicalWidth += kerning[size_t(i)];
    return;
  }
}

bool THtLineBlock::IsWbrElement() const { return E && E->Tag() == u"wbr"; }

// Markers, out-of-flow blocks and empty wbr elements show nothing and are passed over. The start
// of the chain counts as nothing shown, and so does a line break, a block box or a collapsible
// run.
bool THtLineBlock::NothingShownBefore() const {
  const THtLineBlock* b = FPreviousBlock;
  while (b && (b->IsInlineMarker() || !b->InFlow() || b->IsEmptyWbr())) b = b->FPreviousBlock;
  return !b || b->Flags.Contains(trfLineBreak) || b->Flags.Contains(trfBlock) || b->Flags.Contains(trfCollapsible);
}

// True when nothing between From and this block takes up width. Reaching the start of the chain
// without meeting From also counts.
bool THtLineBlock::WbrLeadsFrom(const THtLineBlock* From) const {
  if (!IsEmptyWbr()) return false;
  for (const THtLineBlock* b = this;;) {
    if (b == From) return true;
    b = b->FPreviousBlock;
    if (!b) return true;
    if (b == From) return true;
    if (!(b->Flags.Contains(trfHidden) || !b->InFlow() || b->LogicalWidth <= 0)) return false;
  }
}

// E has to be set before UpdateFlags, which reads the element's display and flow.
THtLineBlock* THtLineBlocks::CreateBlock(TElement* Element) {
  auto* block = new THtLineBlock();
  block->E = Element;
  Add(block);
  block->UpdateFlags();
  return block;
}

THtLineBlock* THtLineBlocks::GetLineBlock(int32_t Line) const {
  for (int32_t i = 0; i < Count(); ++i)
    if (GetBlock(i)->Line == Line) return GetBlock(i);
  return nullptr;
}

String THtWord::Text() const {
  String out;
  for (const THtLineBlock* b = StartBlock; b; b = b->NextBlock()) {
    out += b->Text();
    if (b == EndBlock) break;
  }
  return out;
}

// Asks about whole elements: one block whose element is in the selection is enough, even if the
// selected characters lie outside the word.
bool THtWord::InSelection() const {
  TDocSelection* sel = StartBlock ? SelectionOf(StartBlock->E) : nullptr;
  if (!sel || sel->Empty()) return false;
  for (const THtLineBlock* b = StartBlock; b; b = b->NextBlock()) {
    if (b->E && sel->InSelection(b->E)) return true;
    if (b == EndBlock) break;
  }
  return false;
}

// Sets EndPos one past the last character, the same convention as MoveEndToWord.
void THtWord::Select() const {
  TDocSelection* sel = StartBlock ? SelectionOf(StartBlock->E) : nullptr;
  if (!sel || !EndBlock) return;
  sel->StartElement = StartBlock->E;
  sel->StartPos = StartBlock->Start;
  sel->EndElement = EndBlock->E;
  sel->EndPos = EndBlock->LastChar() + 1;
}

}  // namespace vyk

namespace vyk {

namespace {

// Walks for hanging white space give up after this many blocks.
constexpr int32_t kHangingWalkLimit = 64;

bool Collapses(TWhiteSpace Ws) { return Ws == wsNormal || Ws == wsNowrap || Ws == wsPreLine; }

}  // namespace

// A marker that has a width, from padding for example, takes up room and is not transparent.
bool THtLineBlock::IsTransparent() const {
  return Flags.Contains(trfOutofFlow) || (IsInlineMarker() && LogicalWidth == 0);
}

// The flags alone are not enough: the white-space value must collapse too, so a space kept by pre
// does not count.
bool THtLineBlock::IsCollapsibleSpace() const {
  return Flags.Contains(trfSpace) && Flags.Contains(trfBlank) && Flags.Contains(trfCollapsible) &&
         !Flags.Contains(trfTab) && !Flags.Contains(trfLineBreak) && Collapses(WhiteSpace());
}

bool THtLineBlock::IsSkippableInTrail() const {
  if (IsEmptyWbr()) return true;
  if (!IsTransparent()) return false;
  // A float stops the walk: the space before it does not hang at the break.
  const TBaseElementStyle* s = E && Flags.Contains(trfOutofFlow) ? E->BaseStyle() : nullptr;
  return !(s && s->Float() != fNone);
}

// The style comes from this block, but the width comes from the spaces that end at the block
// before it.
float THtLineBlock::TrailingSpaceBeforeBreak() const {
  const TBaseElementStyle* s = E ? E->BaseStyle() : nullptr;
  if (!s || !Collapses(s->WhiteSpace)) return 0;
  return FPreviousBlock ? FPreviousBlock->CollapsibleSpaceRun() : 0;
}

// Looks behind a final empty wbr for the space. The width counts only when Chunk is larger, so a
// chunk of 54 with a space of 4 gives 4, while a chunk that is just the space gives 0.
float THtLineBlock::HangingSpaceBefore(const THtLineBlock* Last, float Chunk) const {
  const THtLineBlock* b = Last;
  if (Last && Last->IsEmptyWbr()) {
    b = Last->FPreviousBlock;
    for (int32_t steps = 0; b && b->IsSkippableInTrail() && steps < kHangingWalkLimit; ++steps) b = b->FPreviousBlock;
  }
  return b && b->IsCollapsibleSpace() && Chunk > b->LogicalWidth ? b->LogicalWidth : 0;
}

// Searches back from this block for a collapsible space, then forward from this block for the
// break. Any visible content on either way makes it false.
bool THtLineBlock::SpaceBeforeForcedBreak() const {
  const THtLineBlock* b = this;
  int32_t steps = 0;
  while (b && steps++ < kHangingWalkLimit && b->IsSkippableInTrail() && !b->IsCollapsibleSpace())
    b = b->FPreviousBlock;
  if (!b || !b->IsCollapsibleSpace()) return false;
  b = FNextBlock;
  for (steps = 0; b && steps < kHangingWalkLimit && (b->IsSkippableInTrail() || b->IsCollapsibleSpace()); ++steps)
    b = b->FNextBlock;
  return b && b->Flags.Contains(trfLineBreak);
}

// Adds up the spaces ending at this block. Skippable blocks in between add nothing but do not stop
// the sum, so 4, an empty marker and 4 give 8.
float THtLineBlock::CollapsibleSpaceRun() const {
  float sum = 0;
  const THtLineBlock* b = this;
  for (int32_t steps = 0; b && steps < kHangingWalkLimit; ++steps, b = b->FPreviousBlock) {
    if (b->IsCollapsibleSpace())
      sum += b->LogicalWidth;
    else if (!b->IsSkippableInTrail())
      break;
  }
  return sum;
}

// Tests a lower bound only. With a Room of 100 and a space run of 4, a Used of 95.5 or more passes
// and 95 does not.
bool THtLineBlock::FitsWithHangingSpace(float Room, float Used) const {
  return SpaceBeforeForcedBreak() && Used >= Room - CollapsibleSpaceRun() - 0.5f;
}

// False only for a line break with no collapsible space before it, found after passing over
// transparent blocks. Running off the start of the chain gives true.
bool THtLineBlock::NotBareBreak() const {
  const THtLineBlock* b = this;
  for (int32_t steps = 0; b && b->IsTransparent() && steps < kHangingWalkLimit; ++steps) b = b->FPreviousBlock;
  return !b || !b->Flags.Contains(trfLineBreak) || b->TrailingSpaceBeforeBreak() > 0;
}

// Without a definite width the answer is true, and with a fixed one false. Any other definite
// width depends on the first ancestor that is not a plain inline, block or list item in normal
// flow, which has to be a table cell whose HangContentTable agrees.
bool HangsInTableCell(TElement* E) {
  if (!E) return false;
  if (!(E->SizeFlags & SizeFlagBit(sfDefiniteWidth))) return true;
  if (E->SizeFlags & SizeFlagBit(sfFixedWidth)) return false;
  TElement* e = E;
  for (int32_t steps = 0; steps < kHangingWalkLimit; ++steps) {
    const TBaseElementStyle* s = e->BaseStyle();
    if (!s) break;
    const TDisplayStyle d = s->Display();
    const TElementPosition p = s->Position();
    if ((d != dsInline && d != dsBlock && d != dsListItem) || s->Float() != fNone || (p != epStatic && p != epRelative))
      break;
    TElement* parent = e->GetParent();
    if (!parent) break;
    e = parent;
  }
  return DisplayOf(e) == dsTableCell && e->HangContentTable();
}

bool TElement::KeepsHangingSpace(THtLineBlock* LastBox) {
  return HangsInTableCell(this) && LastBox && !LastBox->NotBareBreak();
}

// No-break spaces count as blank here, but an empty run does not.
bool IsBlankTextRun(const THtLineBlock* Run) {
  if (!Run || !Run->IsText() || Run->Flags.Contains(trfTab)) return false;
  const String text = Run->Text();
  if (text.empty()) return false;
  for (char16_t c : text)
    if (c != u' ' && c != 0x00A0) return false;
  return true;
}

// True when a tab comes before the run and only blanks and marks follow it to the end of the
// chain. For a tab and then a space it holds; with a letter after the space it does not.
bool IsBlankAfterTab(const THtLineBlock* Run) {
  const THtLineBlock* r = Run;
  // A mark has no text of its own, so the next block that is not a mark stands in for it, or the
  // previous one if none follows.
  if (r && r->IsInlineMark()) {
    r = Run->NextBlock();
    while (r && r->IsInlineMark()) r = r->NextBlock();
    if (!r) {
      r = Run->PreviousBlock();
      while (r && r->IsInlineMark()) r = r->PreviousBlock();
    }
  }
  if (!IsBlankTextRun(r)) return false;
  for (const THtLineBlock* b = r->NextBlock(); b; b = b->NextBlock())
    if (!b->IsInlineMark() && !IsBlankTextRun(b)) return false;
  const THtLineBlock* before = r->PreviousBlock();
  while (before && (before->IsInlineMark() || IsBlankTextRun(before))) before = before->PreviousBlock();
  return before && before->Flags.Contains(trfTab);
}

}  // namespace vyk
