// TPdfForm: a form XObject (ISO 32000-1, 8.10) whose content is an enhanced metafile
// replayed onto the document's canvas. The fonts its content uses are kept in its own
// font list, which pages that draw the form take over.
#pragma once

#include <cstdint>
#include <span>

#include "tarnel/PdfObjects.h"

namespace tarnel {

class TPdfForm : public TPdfXObject {
 public:
  // The metafile's content in a box of its size. The canvas draws into the form while
  // the metafile is replayed and is given back what it drew on before, also when the
  // replay fails (which raises what it raised).
  TPdfForm(TPdfDocument* aDoc, std::span<const uint8_t> aMetaFile);

  TPdfDictionary* FontList() const { return FFontList; }

 private:
  TPdfDictionary* FFontList = nullptr;
};

// The picture size in pixels of an enhanced metafile: its frame (hundredths of a
// millimetre) at the resolution of its reference device. False for data without an
// enhanced-metafile header.
bool MetaFileSize(std::span<const uint8_t> MetaFile, int32_t& Width, int32_t& Height);

}  // namespace tarnel
