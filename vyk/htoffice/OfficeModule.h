// The office module's start-up and shut-down: the readers reached by file type. One
// ordered table holds the 28 file types with their file-dialog masks, display names and
// converter classes; a row registers once its reader class exists, in the table's
// order, so the registry's order is the table's. The format qualifier follows.
#pragma once

#include <memory>
#include <span>

#include "vyk/htcanvas/DocumentConverter.h"

namespace vyk {

using TOfficeConverterMaker = std::shared_ptr<IHtDocumentConverter> (*)();

struct TOfficeConverterRow {
  const char16_t* FileType;
  const char16_t* FileExt;
  const char16_t* Name;
  // The converter class of the row, by name.
  const char* ConverterClass;
  // Makes a new converter object; none until the row's reader exists.
  TOfficeConverterMaker Make;
};

// The 28 rows in registration order.
std::span<const TOfficeConverterRow> OfficeConverterTable();

// Registers a new converter object for every row whose reader exists (and, with
// AStandIn, the stand-in's for the others), then one format qualifier.
void RegisterOfficeConverters(TOfficeConverterMaker AStandIn = nullptr);

// Runs once; a second call does nothing until the shut-down. The registry frees the
// converters when it is freed.
void InitializeOffice();
void FinalizeOffice();

}  // namespace vyk
