// Text blocks cut in two where a line ends inside a word.
#include <algorithm>
#include <cmath>

#include "vyk/htcanvas/CanvasClass.h"
#include "vyk/htcanvas/LineBreakSets.h"
#include "vyk/htmldraw/document/HtDocument.h"
#include "vyk/htmldraw/text/LineBlock.h"
#include "vyk/htmldraw/text/TextElement.h"

namespace vyk {

namespace {

// The character at 1-based I continues the cluster before it.
bool ContinuesCluster(const String& S, int32_t I) {
  // Positions outside the text count as cluster starts, so the caller's backward walk stops there.
  if (I < 1 || size_t(I) > S.size()) return false;
  const char16_t c = S[size_t(I - 1)];
  // A low surrogate: a cut before it would tear a surrogate pair apart.
  if (c >= 0xDC00 && c <= 0xDFFF) return true;
  // The zero-width non-joiner and joiner stay with the character before them.
  if (c == 0x200C || c == 0x200D) return true;
  return c > 0x2FF && linebreak::IsMark(c);
}

// The rest of LB from its character A on, with width W, linked after LB.
THtLineBlock* MakeRest(TElement* E, THtLineBlock* LB, int32_t A, float W) {
  // LB keeps its first A characters. With Start 10, Count 8 and A 3, the new block gets Start 13
  // and Count 5, and LB is left with Count 3. LB->Count must be read here before it is cut down
  // below.
  THtLineBlock* n = E->LineBlocks.CreateBlock(E);
  n->Start = LB->Start + A;
  n->Count = LB->Count - A;
  n->LogicalWidth = W;
  n->Flags = LB->Flags;
  n->LogicalHeight = LB->LogicalHeight;
  n->Ascent = LB->Ascent;
  n->VAlign = LB->VAlign;
  n->Bidi = LB->Bidi;
  n->IsoWas = LB->IsoWas;
  n->IsoNow = LB->IsoNow;
  THtLineBlocks* list = &E->LineBlocks;
  // The Move takes the last entry of the list, which relies on CreateBlock having appended the new
  // block. It then stands right after LB.
  const int32_t at = list->IndexOf(LB);
  if (at >= 0) list->Move(list->Count() - 1, at + 1);
  // The old successor is fetched before LB is linked to n, or the rest of the chain would be lost.
  THtLineBlock* next = LB->NextBlock();
  LB->SetNextBlock(n);
  if (next) n->SetNextBlock(next);
  LB->Count = A;
  LB->LogicalWidth -= W;
  return n;
}

}  // namespace

float TTextElement::TextWidth(int32_t AFirstChar, int32_t ALength) {
  if (ALength == 0 || Text().empty()) return 0;
  const float scale = Document && Document->Paged ? float(Document->PrintDPI) / 96
                                                   : (Document ? Document->ScaleFactor() : 1);
  return MeasuringClass()->MeasureString(Text(), Font, TextStyle, scale, AFirstChar, ALength);
}

// A position at either edge would leave one part empty, so LB comes back unsplit. After a split
// the return value is the new second block.
THtLineBlock* TTextElement::SplitBlockAtChar(THtLineBlock* LB, int32_t CharPos) {
  if (!LB || CharPos <= 0 || CharPos >= LB->Count) return LB;
  return MakeRest(this, LB, CharPos, LB->LogicalWidth - TextWidth(LB->Start, CharPos));
}

THtLineBlock* TTextElement::SplitBlock(THtLineBlock* LB, float Offset) {
  if (!LB || LB->Count < 2 || LB->LogicalWidth < 8) return LB;
  const float perChar = LB->LogicalWidth / float(LB->Count);
  // The average character width gives a first guess, which measuring then corrects: width 100 over
  // 10 characters and Offset 34 starts at 3. At least one character is left for the rest.
  int32_t a = int32_t(std::clamp<double>(std::round(Offset / perChar), 1, LB->Count - 1));
  float e = TextWidth(LB->Start, a);
  if (Offset < e) {
    while (a > 0 && e > Offset) e = --a > 0 ? TextWidth(LB->Start, a) : 0;
  } else {
    while (a + 1 < LB->Count - 1 && TextWidth(LB->Start, a + 1) <= Offset) e = TextWidth(LB->Start, ++a);
  }
  if (a > 0) {
    // The character at Start + a would open the rest. While it continues a cluster the cut moves
    // back, and the head is measured again if it moved. Reaching 0 means there is no place to cut,
    // and LB is returned whole.
    const int32_t was = a;
    while (a > 0 && ContinuesCluster(Text(), LB->Start + a)) --a;
    if (a != was && a > 0) e = TextWidth(LB->Start, a);
  }
  if (a <= 0) return LB;
  return MakeRest(this, LB, a, LB->LogicalWidth - e);
}

}  // namespace vyk
