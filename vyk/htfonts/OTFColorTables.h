// The COLR and CPAL colour tables, kept as their bytes and written back unchanged.
#pragma once

#include "vyk/htfonts/OTFTable.h"

namespace vyk {

class TOTFCOLRTable : public TOTFUnknownTable {
 public:
  using TOTFUnknownTable::TOTFUnknownTable;
};

class TOTFCPALTable : public TOTFUnknownTable {
 public:
  using TOTFUnknownTable::TOTFUnknownTable;
};

}  // namespace vyk
