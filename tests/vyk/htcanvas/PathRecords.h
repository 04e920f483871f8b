// Readable text of record paths for path tests: one piece per record, "M x y", "L x y",
// "C x y x y x y ...", "A x y w h start sweep", "E x y w h", "Q ...", "P ...", "S" for a
// start of figure and "Z" for a close, numbers with at most four decimals.
#pragma once

#include <string>

#include "vyk/htcanvas/CustomPath.h"

namespace tests {

std::string RecordsText(const vyk::THtCustomPath& Path);
// The record path Parse builds from the data.
std::string ParsedRecords(const char16_t* Data);

}  // namespace tests
