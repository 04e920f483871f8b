// The part of a text element the document's selection covers, and words and paragraphs
// made the selection.
#include <algorithm>
#include <array>
#include <string_view>

#include "vyk/htmldraw/document/DocSelection.h"
#include "vyk/htmldraw/document/HtDocument.h"
#include "vyk/htmldraw/text/LineBlock.h"
#include "vyk/htmldraw/text/TextElement.h"

namespace vyk {

namespace {

// SelectPara compares Tag() with these exactly, so a tag spelled in another letter case would not
// match.
constexpr std::array<std::u16string_view, 13> kParagraphTags = {
    u"td", u"th", u"p", u"li", u"h1", u"h2", u"h3", u"h4", u"h5", u"pre", u"dd", u"dt", u"blockquote"};

// E counts as inside itself, and a null E is inside nothing.
bool Inside(TElement* E, TElement* Ancestor) {
  for (TElement* e = E; e; e = e->GetParent())
    if (e == Ancestor) return true;
  return false;
}

// Bounded walks: a document's element count is bounded, this keeps a broken chain finite.
constexpr int32_t kMaxWalk = 1000000;

}  // namespace

// Without a document, with selection disabled or with either end element unset, the flag is
// cleared here so that an earlier selection leaves no mark. Otherwise GetSelectionRange works out
// this element's part.
void TTextElement::UpdatePositions() {
  TDocSelection* sel = Document ? Document->Selection.get() : nullptr;
  if (Document && Document->EnableSelection && sel && sel->StartElement && sel->EndElement)
    GetSelectionRange();
  else
    SetTextFlagBit(tfInSelection, false);
}

String TTextElement::SelectedText() {
  if (Document && Document->EnableSelection) GetSelectionRange();
  if (!HasTextFlag(tfInSelection) || !Document || !Document->Selection) return String();
  String out;
  if (Document->Selection->FullSelected(this)) {
    out = VisibleText();
  } else {
    const String& text = DisplayText();
    // Both ends are 1-based and inclusive: from 3 to 5 becomes substr(2, 3). The clamps keep the
    // cut inside the text, and a range that ends before it starts gives an empty string.
    const int32_t from = std::max(SelStart(), 1), to = std::min(SelEnd(), int32_t(text.size()));
    if (to >= from) out = text.substr(size_t(from - 1), size_t(to - from + 1));
  }
  const bool normal = GetWhiteSpace() == wsNormal;
  // No-break spaces become plain ones in every white-space mode, but line breaks do so only under
  // wsNormal. The other modes keep them in the copied text.
  for (char16_t& c : out)
    if (c == 0xA0 || (normal && (c == u'\r' || c == u'\n'))) c = u' ';
  return out;
}

void TTextElement::SelectWordAt(int32_t CharPos) {
  // The upper bound is applied last, so an element whose LastChar() is 0 gives 0 and the next line
  // returns.
  const int32_t pos = std::min(std::max(CharPos, FirstChar()), LastChar());
  if (pos <= 0 || LineBlocks.Count() == 0) return;
  LineBlocks.GetBlock(CharBlockIndex(CharPos))->SelectWordAt(pos, true, true);
}

String TTextElement::GetWordAt(int32_t CharPos) {
  THtLineBlock* b = CharBlock(CharPos);
  THtWord word;
  return b && b->GetWord(word) ? word.Text() : String();
}

// The word is found by making it the document's selection through SelectWordAt, so whatever was
// selected before is lost.
void TTextElement::ReplaceWordAt(int32_t CharPos, const String& NewWord) {
  TDocSelection* sel = Document ? Document->Selection.get() : nullptr;
  if (!sel) return;
  SelectWordAt(CharPos);
  // The word is replaced when the selection lies in this one element.
  if (sel->StartElement == this && sel->EndElement == this) {
    const String content = FContent;
    // The ends may come in either order, so the smaller becomes a. They are 1-based with b one
    // past the word: in "one two" the ends 5 and 8 keep substr(0, 4), "one ", and substr(7), which
    // is empty. The limit of size + 1 keeps both substr calls in range.
    const int32_t a = std::clamp(std::min(sel->StartPos, sel->EndPos), 1, int32_t(content.size()) + 1);
    const int32_t b = std::clamp(std::max(sel->StartPos, sel->EndPos), a, int32_t(content.size()) + 1);
    SetContent(content.substr(0, size_t(a - 1)) + NewWord + content.substr(size_t(b - 1)));
  }
  // Cleared on the path without a replacement too, since SelectWordAt may have set it.
  sel->Clear();
}

void TTextElement::SelectPara() {
  TDocSelection* sel = Document ? Document->Selection.get() : nullptr;
  if (!sel) return;
  // The search starts at the parent and takes the nearest listed ancestor. Every early return
  // comes before the first write to sel, so a failed call leaves the old selection whole.
  TElement* para = GetParent();
  while (para && std::find(kParagraphTags.begin(), kParagraphTags.end(), std::u16string_view(para->Tag())) ==
                     kParagraphTags.end())
    para = para->GetParent();
  if (!para) return;
  TElement* start = para->NextLineElement();
  if (!start || !Inside(start, para)) return;
  TElement* end = start;
  int32_t steps = 0;
  // Follows line elements until one lies outside para, leaving end on the last one still inside.
  // If start is the only one, it is both ends.
  for (TElement* e = start->NextLineElement(); e && Inside(e, para) && steps < kMaxWalk; e = e->NextLineElement())
    end = e, ++steps;
  sel->StartElement = start;
  sel->StartPos = 1;
  sel->EndElement = end;
  TTextElement* t = HtAsTextElement(end);
  // The end position is one past the last character; an end element that isn't text gets 1.
  sel->EndPos = t ? t->LastChar() + 1 : 1;
}

}  // namespace vyk
