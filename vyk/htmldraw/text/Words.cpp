// Words of an element's own flow for spell checking: a word is a stretch of text runs,
// running on across the start and end marks of inline elements.
#include "vyk/htmldraw/document/HtDocument.h"
#include "vyk/htmldraw/element/Element.h"
#include "vyk/htmldraw/text/Flow.h"
#include "vyk/htmldraw/text/LineBlock.h"
#include "vyk/htutils/CharBidi.h"

namespace vyk {

namespace {

bool IsWordRun(const THtLineBlock* B, bool LettersOnly) {
  return B && B->IsPlainTextRun() && (!LettersOnly || B->IsLetters());
}

}  // namespace

bool TElement::GetNextSiblingWord(THtWord& W, bool LettersOnly) {
  if (!SelfFlow) return false;
  THtLineBlock* b = W.StartBlock ? (W.EndBlock ? W.EndBlock->NextBlock() : nullptr) : SelfFlow->FirstBlock;
  while (b && !IsWordRun(b, LettersOnly)) b = b->NextBlock();
  if (!b) return false;
  W.StartBlock = b;
  W.EndBlock = b;
  for (THtLineBlock* n = b->NextBlock(); n && (IsWordRun(n, LettersOnly) || n->IsInlineMark()); n = n->NextBlock())
    W.EndBlock = n;
  // Marks after the last letters belong to what follows.
  while (W.EndBlock->IsInlineMark()) W.EndBlock = W.EndBlock->PreviousBlock();
  return true;
}

bool TElement::GetFirstWord(THtWord& W) {
  W.StartBlock = nullptr;
  return GetNextSiblingWord(W, true);
}

void TElement::ProcessSpellcheck() {
  SetFlag(efSpellChecked, true);
  THtDocument* doc = Document;
  THtWord w;
  if (!doc || !doc->OnSpellCheck || !doc->SpellChecking || !GetFirstWord(w)) return;
  do {
    const String text = w.Text();
    if (text.empty() || !HtIsLetter(text[0])) continue;
    const bool correct = doc->OnSpellCheck(w.StartBlock->E, text);
    for (THtLineBlock* b = w.StartBlock; b; b = b->NextBlock()) {
      if (b->IsText()) {
        if (correct)
          b->Flags.Exclude(trfSpellIncorrect);
        else
          b->Flags.Include(trfSpellIncorrect);
      }
      if (b == w.EndBlock) break;
    }
  } while (GetNextSiblingWord(w, true));
}

}  // namespace vyk
