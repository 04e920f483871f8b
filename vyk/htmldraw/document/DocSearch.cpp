// What hosts ask a laid-out document: elements by id, attribute, tag count, point and
// text position; text found forwards or backwards; words walked and replaced; the
// selection as plain text; and two reports written as markup, a table of contents and
// a list of search hits.
#include <algorithm>
#include <array>
#include <string>

#include "vyk/htcanvas/TextCase.h"
#include "vyk/htmlcss/BaseElementStyle.h"
#include "vyk/htmldraw/document/DocSelection.h"
#include "vyk/htmldraw/document/HtDocument.h"
#include "vyk/htmldraw/element/ElementPaint.h"
#include "vyk/htmldraw/text/Flow.h"
#include "vyk/htmldraw/text/LineBlock.h"
#include "vyk/htmldraw/text/TextElement.h"
#include "vyk/htmlpars/HtmlOutput.h"
#include "vyk/htutils/Numbers.h"

namespace vyk {

namespace {

// A broken block chain must not make a walk endless.
constexpr int32_t kMaxBlockWalk = 10000000;

// A text node proper: neither br nor wbr.
TTextElement* TextNode(TElement* E) {
  TTextElement* t = HtAsTextElement(E);
  return t && t->Tag().empty() ? t : nullptr;
}

// Matches found in the lowered copy are used as positions in the original text, so lowering has to
// keep the length.
String Lowered(const String& S, bool CaseSensitive) { return CaseSensitive ? S : String(AnsiLowerCase(S)); }

// Text for markup: the entities of the markup writer, and double quotes, which would
// end an attribute value early.
String EncodeText(const String& S) {
  // Quotes are replaced after the entity pass, which therefore never sees the ampersand of &quot;
  // and cannot encode it a second time.
  const String encoded = HtEncodeEntities(S);
  if (encoded.find(u'"') == String::npos) return encoded;
  String out;
  out.reserve(encoded.size() + 16);
  for (char16_t c : encoded)
    if (c == u'"')
      out += u"&quot;";
    else
      out += c;
  return out;
}

// The inner text without the line breaks that block elements start with.
String HeadingText(TElement* E) {
  const String text = E->GetInnerText();
  // Trims both ends. In a text of blanks alone, a runs up to b and the result is empty.
  size_t a = 0, b = text.size();
  const auto blank = [](char16_t c) { return c == u' ' || c == u'\r' || c == u'\n' || c == u'\t'; };
  while (a < b && blank(text[a])) ++a;
  while (b > a && blank(text[b - 1])) --b;
  return text.substr(a, b - a);
}

String Num(int32_t N) { return platform::Utf8ToString(std::to_string(N)); }

bool IsSearchSeparator(char16_t C) {
  static constexpr std::u16string_view kSeparators = u"\t\n\r \u00A0+-,.:;/\\=[]()!~<>\"|?\u2026*";
  return kSeparators.find(C) != std::u16string_view::npos;
}

// A run counts only while its element exists and is visible; LettersOnly also leaves out runs that
// are not letters.
bool IsWordRun(const THtLineBlock* B, bool LettersOnly) {
  return B->IsPlainTextRun() && B->E && B->E->Visible() && (!LettersOnly || B->IsLetters());
}

// Puts Text in place of the selection when it lies in one text element, and lays the
// document out again.
void ReplaceSelectedText(THtDocument* Doc, const String& Text) {
  TDocSelection* sel = Doc->Selection.get();
  if (!sel || sel->Empty() || sel->StartElement != sel->EndElement) return;
  TTextElement* t = TextNode(sel->StartElement);
  if (!t) return;
  const String content = t->Content();
  const int32_t n = int32_t(content.size());
  // Positions are 1-based and the end is exclusive; min and max allow for a selection made
  // backwards, and the clamps keep both inside the text. In "hello world" with 7 and 12, a is 7
  // and b is 12, so "world" is replaced.
  const int32_t a = std::clamp(std::min(sel->StartPos, sel->EndPos), 1, n + 1);
  const int32_t b = std::clamp(std::max(sel->StartPos, sel->EndPos), a, n + 1);
  t->SetContent(content.substr(0, size_t(a - 1)) + Text + content.substr(size_t(b - 1)));
  // The selection is set to cover the new text: putting "all" at 7 leaves it from 7 to 10. An
  // empty Text collapses it to a.
  sel->EndPos = a + int32_t(Text.size());
  sel->StartPos = a;
  Doc->Refresh();
}

}  // namespace

// The position in the whole document: the element's own position plus the block's offset within
// it. A word without a block gives 0.
int32_t THtWord::AbsoluteStart() const {
  return StartBlock && StartBlock->E ? StartBlock->E->AbsoluteLinePosition() + StartBlock->Start : 0;
}

// The last character itself, not the place after it, hence the minus 1: a block with Start 5 and
// Count 4 ends at offset 8 of its element.
int32_t THtWord::AbsoluteEnd() const {
  return EndBlock && EndBlock->E ? EndBlock->E->AbsoluteLinePosition() + EndBlock->Start + EndBlock->Count - 1 : 0;
}

// --- lookups

TElement* THtDocument::GetElementbyId(const String& Id) {
  // An empty id finds nothing. The walk starts after the document, so the document itself is never
  // the answer, and where ids are repeated the first in tree order wins.
  if (Id.empty()) return nullptr;
  for (TElement* e = NextElement(); e; e = e->NextElement())
    if (e->Attributes() && e->GetAttribute(u"id") == Id) return e;
  return nullptr;
}

// Matches are appended in tree order; what the list already holds stays.
void THtDocument::GetElementsbyID(const String& Id, std::vector<TElement*>& List) {
  if (Id.empty()) return;
  for (TElement* e = NextElement(); e; e = e->NextElement())
    if (e->Attributes() && e->GetAttribute(u"id") == Id) List.push_back(e);
}

void THtDocument::GetElementsbyAttr(const String& Name, const String& Value, std::vector<TElement*>& List) {
  for (TElement* e = NextElement(); e; e = e->NextElement())
    if (!e->Tag().empty() && e->GetAttribute(Name) == Value) List.push_back(e);
}

// Only elements with a tag are counted, so text nodes do not shift the index. 0 or less is the
// document, 1 the first tagged element after it, and an index past the end gives null.
TElement* THtDocument::ElementbyAbsoluteTagIndex(int32_t Index) {
  if (Index <= 0) return this;
  int32_t passed = 0;
  for (TElement* e = NextElement(); e; e = e->NextElement())
    if (!e->Tag().empty() && ++passed == Index) return e;
  return nullptr;
}

std::vector<TElement*> THtDocument::ElementsFromPoint(float X, float Y) {
  const float scale = ScaleFactor() > 0 ? ScaleFactor() : 1;
  // From view to document coordinates: undo the scale, then the offset, then round halves to even.
  // With scale 2 and offset 10, an X of 101 gives 40.5 and so 40. A scale of 0 or less counts as
  // 1, which keeps the division valid.
  const float x = float(HtRoundHalfEven(X / scale - FDocOffsetX)), y = float(HtRoundHalfEven(Y / scale - FDocOffsetY));
  const std::vector<int32_t>& zLayers = ElementRareData().FZLayers;
  std::vector<int32_t> layers = zLayers.empty() ? std::vector<int32_t>{0} : zLayers;
  std::vector<TElement*> out;
  // Layers are visited from the last to the first, so elements on higher layers come earlier in
  // the result. Without recorded layers, layer 0 alone is searched.
  for (size_t i = layers.size(); i-- > 0;) {
    std::vector<TElement*> found;
    CollectElementsAtPoint(x, y, layers[i], false, found, THtDrawInfo{});
    // Each layer keeps its own: the higher ones took theirs already.
    for (TElement* e : found)
      if (std::find(out.begin(), out.end(), e) == out.end()) out.push_back(e);
  }
  return out;
}

void THtDocument::GetLineBlockAt(float X, float Y, std::u16string_view Tag, std::u16string_view StyleClass,
                                 THtLineBlock*& Block) {
  Block = nullptr;
  GetLineBlockAt(X, Y, Tag, StyleClass, Block, THtDrawInfo{}, false);
}

// Takes view coordinates and converts them, because GetLineBlockAt expects document coordinates.
// Unlike ElementsFromPoint it does not round them.
TElement* THtDocument::GetElementAt(float X, float Y, std::u16string_view Tag, std::u16string_view StyleClass) {
  const float scale = ScaleFactor() > 0 ? ScaleFactor() : 1;
  THtLineBlock* b = nullptr;
  GetLineBlockAt(X / scale - FDocOffsetX, Y / scale - FDocOffsetY, Tag, StyleClass, b);
  return b ? b->E : nullptr;
}

// --- text positions

TElement* THtDocument::GetElementbyAbsolutePosition(int32_t Position, bool SelectRight) {
  // Adds up the position deltas in tree order until the sum reaches Position; -1 stands for no
  // position. With two text elements of 5 and 3, positions up to 5 fall in the first and 6 to 8 in
  // the second. A position past the end gives the last text element.
  if (Position == -1) return nullptr;
  int32_t sum = 0;
  TElement* candidate = nullptr;
  for (TElement* e = this; e; e = e->NextElement()) {
    sum += e->AbsolutePositionDelta();
    const bool text = e->IsText();
    if (text && (!candidate || Position < sum)) candidate = e;
    if (Position < sum || (Position == sum && text)) {
      if (e->IsLineElement()) candidate = e;
      break;
    }
    if (text) candidate = e;
  }
  if (!candidate) return nullptr;
  // On the border between two elements the position belongs to both: in the example above, 5 gives
  // the first element, or with SelectRight the line element after it, if there is one.
  if (SelectRight && Position == sum)
    if (TElement* next = candidate->NextLineElement()) return next;
  return candidate;
}

// Position goes in as a document position and comes back as a character index in the element
// found. When no text node is there, the result is null and Position keeps its value.
THtLineBlock* THtDocument::GetLineBlockbyAbsoluteCharPosition(int32_t& Position) {
  TTextElement* t = TextNode(GetElementbyAbsolutePosition(Position, true));
  if (!t) return nullptr;
  Position = t->CharIndexFromVisible(Position - t->AbsoluteLinePosition() + 1);
  return t->CharBlock(Position);
}

// Takes document coordinates. A null E means nothing suitable was found, and CharPos stays 0
// unless the element is text.
void THtDocument::GetNearestElement(float X, float Y, TElement*& E, int32_t& CharPos) {
  E = nullptr;
  CharPos = 0;
  THtLineBlock* b = nullptr;
  GetLineBlockAt(X, Y, u"", u"", b);
  // A point that hits no block falls back to the start of the document, so a click in empty space
  // can still find an element.
  if (!b) b = FirstRun() ? FirstRun() : (FRootFlow ? FRootFlow->FirstBlock : nullptr);
  if (!b || !b->E) return;
  // A hit on the html element is treated as one on the body, whose blocks are then searched for
  // the nearest.
  TElement* owner = b->E->Tag() == u"html" && BodyElement ? BodyElement : b->E;
  if (!b->IsLineElement()) {
    b = owner->GetNearestLineBlockAt(X, Y);
    if (!b || !b->E) return;
  }
  if (b->E->Count() == 0) {
    // An empty table cell gives no element. Other childless elements that sit in a line without
    // being text are themselves the answer.
    if (b->E->Tag() == u"td" || b->E->Tag() == u"th") return;
    if (!b->IsText() && b->IsLineElement()) {
      E = b->E;
      return;
    }
  }
  // Boxes that are not line elements cannot hold a position, so the walk goes on to the next
  // visible one that can.
  for (int32_t guard = 0; b && !b->IsLineElement() && guard < kMaxBlockWalk; ++guard) b = b->NextVisible();
  if (!b || !b->E) return;
  if (b->IsText())
    if (TTextElement* t = HtAsTextElement(b->E)) CharPos = t->NearestSpace(X, Y, b);
  E = b->E;
}

// --- finding text

TElement* THtDocument::FindText(const String& Text, int32_t& Position, TElement* Start, bool Down,
                                bool CaseSensitive) {
  // Position is 1-based on both ways: where to begin going in, where the match starts coming out,
  // and 0 when there is none. A match must lie within one text element.
  const int32_t start = Position;
  Position = 0;
  if (!Start || Text.empty()) return nullptr;
  String needle = Lowered(Text, CaseSensitive);
  if (!Down) std::reverse(needle.begin(), needle.end());
  int32_t offset = start;
  // Searching backwards is a forward search in reversed strings, so the start is mirrored too. For
  // "bc" in "abcabc" from 6, the offset is 6 - 6 + 1 = 1; from 4 it is 3.
  if (!Down)
    if (TTextElement* t = TextNode(Start)) offset = int32_t(t->DisplayText().size()) - start + 1;
  // The given offset applies to the starting element only; each later one is searched from its
  // beginning, or from its end when going up.
  for (TElement* e = Start; e; e = Down ? e->NextElement() : e->PreviousElement(), offset = 1) {
    TTextElement* t = TextNode(e);
    if (!t) continue;
    String text = Lowered(t->DisplayText(), CaseSensitive);
    if (!Down) std::reverse(text.begin(), text.end());
    const size_t at = text.find(needle, size_t(std::max(offset, 1) - 1));
    if (at == String::npos) continue;
    const int32_t found = int32_t(at) + 1;
    // Mirrors the reversed hit back to the match's first character. For "bc" in "abcabc", a hit at
    // 1 gives 6 - 1 - 2 + 2 = 5, and one at 4 gives 2.
    Position = Down ? found : int32_t(text.size()) - found - int32_t(needle.size()) + 2;
    return e;
  }
  return nullptr;
}

// --- words

bool THtDocument::GetFirstWord(THtWord& W) {
  // An empty word makes GetNextWord begin at the first run.
  W = THtWord{};
  return GetNextWord(W, false);
}

bool THtDocument::GetNextWord(THtWord& W, bool LettersOnly) {
  // Goes on after the end of the previous word, so W must still point at blocks of the current
  // layout.
  THtLineBlock* b = W.StartBlock && W.EndBlock ? W.EndBlock->NextVisible()
                                               : (FirstRun() ? FirstRun() : (FRootFlow ? FRootFlow->FirstBlock : nullptr));
  int32_t guard = 0;
  while (b && !IsWordRun(b, LettersOnly) && ++guard < kMaxBlockWalk) b = b->NextVisible();
  if (!b || !IsWordRun(b, LettersOnly)) return false;
  W.StartBlock = W.EndBlock = b;
  // A word may be split over several blocks, as when part of it is bold; neighbouring runs and the
  // inline marks between them are joined until another kind of block comes.
  for (THtLineBlock* n = b->Next(); n && ++guard < kMaxBlockWalk; n = n->Next()) {
    if (!(n->IsPlainTextRun() && (!LettersOnly || n->IsLetters())) && !n->IsInlineMark()) break;
    W.EndBlock = n;
  }
  // Marks after the last letters belong to what follows.
  while (W.EndBlock != W.StartBlock && W.EndBlock->IsInlineMark()) W.EndBlock = W.EndBlock->Previous();
  return true;
}

bool THtDocument::ReplaceWord(THtWord& W, const String& NewText) {
  // Taken before the replacement, because the new layout makes the blocks in W unusable. The word
  // is then found again by walking from the first one to the first that starts at or after this
  // position, which is the following word if NewText is empty.
  const int32_t start = W.AbsoluteStart();
  W.Select();
  ReplaceSelectedText(this, NewText);
  THtWord w;
  if (!GetFirstWord(w)) {
    W = THtWord{};
    return false;
  }
  do {
    if (w.AbsoluteStart() >= start) {
      W = w;
      return true;
    }
  } while (GetNextWord(w, false));
  return false;
}

// --- the selection as text

String THtDocument::GetSelectedText() {
  TDocSelection* sel = Selection.get();
  if (!sel || sel->Empty()) return String();
  String out;
  // A block only notes that a break is due, and the next text writes it. Nested blocks thus give a
  // single break and a block at the end gives none: paragraphs "a" and "b" become "a", one line
  // break, "b".
  bool lineBreak = false;
  for (TElement* e = sel->RealStartElement(); e; e = e->NextElement()) {
    if (e->HasFlag(efLineBreak)) {
      if (sel->InSelection(e)) {
        // An explicit line break is written at once and also settles any break still due from a
        // block.
        out += u"\r\n";
        lineBreak = false;
      }
    } else if (TTextElement* t = HtAsTextElement(e)) {
      const String text = t->SelectedText();
      // Text outside the selection (after its end) leaves the mark as it is.
      if (text.empty() && !sel->InSelection(e)) continue;
      if (lineBreak) out += u"\r\n";
      out += text;
      lineBreak = false;
    } else if (sel->InSelection(e)) {
      // An element without a base style counts as inline and adds nothing.
      switch (e->BaseStyle() ? e->BaseStyle()->Display() : dsInline) {
        case dsBlock:
        case dsTable:
        case dsTableRow:
        case dsListItem:
        case dsFlex:
          lineBreak = true;
          break;
        case dsTableCell:
          out += u' ';
          break;
        default:
          break;
      }
    }
  }
  return out;
}

// --- reports

String THtDocument::CreateTableofContents() {
  static constexpr std::array<std::u16string_view, 5> kHeadings = {u"h1", u"h2", u"h3", u"h4", u"h5"};
  String out;
  for (TElement* e = this; e; e = e->NextElement()) {
    const String& tag = e->Tag();
    if (std::find(kHeadings.begin(), kHeadings.end(), std::u16string_view(tag)) == kHeadings.end()) continue;
    const String text = EncodeText(HeadingText(e));
    // The text appears twice, as an attribute value and as content, which is why its quotes have
    // to be encoded. Headings come out flat, in document order.
    out += u"<" + tag + u" content=\"" + text + u"\">" + text + u"</" + tag + u">";
  }
  return out;
}

String THtDocument::CreateSearchResult(const String& Query, bool /*AllWords*/) {
  // The words of the query; runs of spaces give no empty words.
  std::vector<String> words;
  for (size_t i = 0, n = Query.size(); i < n;) {
    while (i < n && Query[i] == u' ') ++i;
    size_t j = i;
    while (j < n && Query[j] != u' ') ++j;
    // Words are lowered here and compared with lowered text below, so case does not matter.
    if (j > i) words.push_back(AnsiLowerCase(std::u16string_view(Query).substr(i, j - i)));
    i = j;
  }
  String out, heading;
  int32_t hits = 0;
  for (TElement* e = NextElement(); e; e = e->NextElement()) {
    if (e->Tag() == u"h2") {
      // The heading is held back until the first hit below it, so sections without hits leave no
      // heading. The walk still reaches the heading's own text nodes and searches them.
      heading = u"<h2>" + EncodeText(HeadingText(e)) + u"</h2>";
      continue;
    }
    TTextElement* t = TextNode(e);
    if (!t || words.empty()) continue;
    const String& text = t->DisplayText();
    const String lower = AnsiLowerCase(text);
    int32_t pos = -1;
    for (const String& word : words) {
      // Each word is searched separately, so hits within one text are grouped by word rather than
      // by place. Stepping by the word's length keeps hits from overlapping: "aa" is found twice
      // in "aaaa".
      for (size_t at = lower.find(word); at != String::npos; at = lower.find(word, at + word.size())) {
        if (!heading.empty()) {
          out += heading;
          heading.clear();
        }
        // Worked out at the first hit only and reused for the other hits in the same text.
        if (pos < 0) pos = e->AbsoluteLinePosition();
        // Positions are 1-based from here on: the hit is at a, the context starts at k.
        const int32_t a = int32_t(at) + 1;
        // The context starts 30 characters before the hit and moves further left to a separator,
        // at most 60 in all. For a hit at 100, k starts at 70 and stops at 65 if a space stands
        // there, or at 40 if no separator comes.
        int32_t k = std::max(1, a - 30);
        while (k > 1 && a - k < 60 && !IsSearchSeparator(text[size_t(k - 1)])) --k;
        const String prefix = text.substr(size_t(k - 1), size_t(a - k));
        // The visible number counts from 1 and the href from 0. After the hit come up to 50
        // characters; the min keeps substr from throwing on a start past the end.
        out += u"<p>" + Num(hits + 1) + u". <a href=\"" + Num(hits) + u"\" pos=\"" + Num(pos) +
               u"\" charpos=\"" + Num(a) + u"\">" + EncodeText(prefix) + u"<span>" +
               EncodeText(text.substr(at, word.size())) + u"</span>" +
               EncodeText(text.substr(std::min(text.size(), at + word.size()), 50)) + u"</a></p>";
        ++hits;
      }
    }
  }
  // An empty query has no words and so ends here as well, with the placeholder heading.
  return hits == 0 ? String(u"<h3>-</h3>") : out;
}

// The length two intervals share: 0 to 10 and 6 to 15 give 4. Intervals that are apart would give
// a negative difference, which becomes 0.
float THtDocument::IntervalOverlap(float Start1, float End1, float Start2, float End2) {
  return std::max(0.0f, std::min(End1, End2) - std::max(Start1, Start2));
}

}  // namespace vyk
