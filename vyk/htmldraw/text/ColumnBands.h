// Paged column bands: the paged line checks move each line into its band, and the line
// breaker places lines through PlaceColumnLine, which lays block children out band by
// band.
#pragma once

namespace vyk {

struct TLineBreak;

// The flow's distance to the page bottom, unrounded: the column limit.
float ColumnLimit(TLineBreak& K);
// Before a line of a paged multi-column owner is placed: a requested segment opens, the
// line moves into the band it belongs to, and a pending column break moves it to the
// next band or, from the last one, stops the call for the page.
void ColumnBandsBeforeLine(TLineBreak& K);
// The page limit of all the page's bands, from Limit, that of one band in whole pixels.
float ColumnsPageLimit(TLineBreak& K, float Limit);
// Places the line of a paged multi-column owner in its band (false: not such an owner);
// K.PageStop set when a block line has no room on this page.
bool PlaceColumnLine(TLineBreak& K, bool IsLastLine);

}  // namespace vyk
