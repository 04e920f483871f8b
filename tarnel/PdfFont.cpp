#include "tarnel/PdfFont.h"

#include <memory>

#include "tarnel/PdfObjects.h"
#include "tarnel/PdfXref.h"

namespace tarnel {

TPdfFont::TPdfFont(TPdfXref* AXref, std::string_view AName) : fName(AName) {
  SetData(AXref->Add(std::make_unique<TPdfDictionary>(AXref)));
}

uint16_t TPdfFont::GetAnsiCharWidth(std::string_view, int32_t) const { return 0; }

}  // namespace tarnel
