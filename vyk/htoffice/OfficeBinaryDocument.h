// THtOfficeBinaryDocument: the base of the readers whose input is a compound file. Its
// ParseDocument opens the input as the container; a reader calls it first, then reads
// its streams.
#pragma once

#include <memory>

#include "vyk/htoffice/OfficeDocument.h"

namespace vyk {

class TCDFContainer;

class THtOfficeBinaryDocument : public THtOfficeDocument {
  HT_OFFICE_DOCUMENT_CLASS(THtOfficeBinaryDocument)
 public:
  THtOfficeBinaryDocument();
  // The container and the second stream go before the input they read.
  ~THtOfficeBinaryDocument() override;

  // The container of the input, once ParseDocument opened it.
  std::unique_ptr<TCDFContainer> Container;
  // A second stream a reader may keep (a table stream, for example); freed with the document.
  std::unique_ptr<platform::TStream> SecondStream;

 protected:
  // Opens Stream as the container.
  void ParseDocument() override;
};

}  // namespace vyk
