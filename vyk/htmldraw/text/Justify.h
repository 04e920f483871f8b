// text-align: justify. A justified line is widened to its room by growing its space
// runs. Steps of TFlow::CalcCurrentLine (LineBuilder.cpp).
#pragma once

namespace vyk {

class THtLineBlock;
struct TCurrentLine;

// Widens the space runs from From to L.LastBox so that the line fills its room, the pen
// starting at StartPen at From; writes L.LI's LeftOffset and RightOffset (the floats
// beside the line).
void JustifyLine(TCurrentLine& L, THtLineBlock* From, float StartPen);
// The owner has tab stops or a tab-interval and the line holds an in-flow tab run.
bool LineHasTabs(TCurrentLine& L);

}  // namespace vyk
