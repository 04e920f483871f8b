// Floats in the line breaker, installed as its float seams.
#pragma once

namespace vyk {

struct TLineBreak;
class THtLineBlock;

// The floats' share of the current line's band in K.FloatLeft and K.FloatRight.
void FloatsBesideLine(TLineBreak& K);
// Places, lays out and enters the float of block B met by the scan.
void PlaceLineFloat(TLineBreak& K, THtLineBlock* B);
// The line moves down to where it fits beside the floats; true when it moved.
bool MoveLineDownBesideFloats(TLineBreak& K);
// The pen moves down to where atomic box B's min-content width fits.
void FitAtomicBoxBesideFloats(TLineBreak& K, THtLineBlock* B);
// The float's block container grows to hold it; its flow's min-content width to its min width.
void GrowContainerForFloat(THtLineBlock* B);
void InstallLineFloats();

}  // namespace vyk
