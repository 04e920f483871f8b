#include "vyk/htoffice/OfficeBinaryDocument.h"

#include "platform/rtl/BinaryStream.h"
#include "vyk/htoffice/CDFContainer.h"

namespace vyk {

HT_OFFICE_DOCUMENT_CLASS_IMPL(THtOfficeBinaryDocument, THtOfficeDocument);

THtOfficeBinaryDocument::THtOfficeBinaryDocument() = default;

THtOfficeBinaryDocument::~THtOfficeBinaryDocument() {
  SecondStream.reset();
  Container.reset();
}

void THtOfficeBinaryDocument::ParseDocument() { Container = std::make_unique<TCDFContainer>(Stream); }

}  // namespace vyk
