// A metafile (EMF or WMF) given as the document: its picture through THtEMFImage on a
// page of the picture's own size, without margins.
#pragma once

#include "vyk/htoffice/BaseConverter.h"
#include "vyk/htoffice/OfficeDocument.h"

namespace vyk {

class TMetafileDocument : public THtOfficeDocument {
  HT_OFFICE_DOCUMENT_CLASS(TMetafileDocument)
 public:
  // A side longer than this (150 inches) scales the picture down to it: a page may not
  // be larger.
  static constexpr int32_t kMaxPageSidePx = 14400;

  String GetStyles() override;

 protected:
  void ParseDocument() override;
};

class TMetafileConverterInt : public TBaseConverterInt {
 public:
  const THtClassInfo* DocumentClass() override;
};

}  // namespace vyk
