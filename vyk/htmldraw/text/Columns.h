// Columns and vertical writing, installed as the line breaker's step that rearranges
// finished lines (the TFlow members live in Columns.cpp).
#pragma once

namespace vyk {

struct TLineBreak;

// Distributes the lines over the owner's columns, then turns them for a vertical
// writing mode.
void ArrangeFinishedLines(TLineBreak& K);
void InstallColumns();

}  // namespace vyk
