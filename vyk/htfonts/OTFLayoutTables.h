// The kern, GPOS and GSUB tables, kept as their bytes and written back unchanged.
#pragma once

#include "vyk/htfonts/OTFTable.h"

namespace vyk {

class TOTFKerningTable : public TOTFUnknownTable {
 public:
  using TOTFUnknownTable::TOTFUnknownTable;
};

class TOTFGPOSTable : public TOTFUnknownTable {
 public:
  using TOTFUnknownTable::TOTFUnknownTable;
};

class TOTFGSUBTable : public TOTFUnknownTable {
 public:
  using TOTFUnknownTable::TOTFUnknownTable;
};

}  // namespace vyk
