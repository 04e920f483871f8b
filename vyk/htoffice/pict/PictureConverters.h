// Pictures as documents of the converter registry: PICT files through TPictImage and
// TIFF files through THtTiffImage, whose every page becomes one centred PNG picture.
#pragma once

#include <vector>

#include "vyk/htoffice/BaseConverter.h"
#include "vyk/htoffice/OfficeDocument.h"

namespace vyk {

class THtTiffImage : public THtOfficeDocument {
  HT_OFFICE_DOCUMENT_CLASS(THtTiffImage)
 public:
  // The PNG bytes of a page by its index.
  THtBytes GetPicture(int32_t Index) override;
  String GetStyles() override;

 protected:
  void ParseDocument() override;

 private:
  std::vector<THtBytes> FPages;
};

class TPictConverterInt : public TBaseConverterInt {
 public:
  const THtClassInfo* DocumentClass() override;
};

class TTiffConverterInt : public TBaseConverterInt {
 public:
  const THtClassInfo* DocumentClass() override;
};

}  // namespace vyk
