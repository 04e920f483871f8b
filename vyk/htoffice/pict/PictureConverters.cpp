#include "vyk/htoffice/pict/PictureConverters.h"

#include <memory>

#include "vyk/htcanvas/DocumentConverter.h"
#include "vyk/htoffice/pict/PictImage.h"
#include "vyk/htutils/Digests.h"

namespace vyk {

HT_OFFICE_DOCUMENT_CLASS_IMPL(THtTiffImage, THtOfficeDocument);

void THtTiffImage::ParseDocument() {
  const std::shared_ptr<IHtImageConverter> converter = THtDocumentConverter::ImageConverter();
  if (!GetImages() || !converter || !FStream) return;
  if (!converter->DecodeTiff(*FStream, FPages)) {
    FPages.clear();
    return;
  }
  for (size_t i = 0; i < FPages.size(); ++i) {
    if (InlineImages) {
      FHTML.Add(u"<img alt=\"\" class=\"tiffimage\" src=\"data:image/png;base64,").Add(HtBase64Encode(FPages[i]));
    } else {
      FHTML.Add(u"<img alt=\"\" class=\"tiffimage\" src=\"").Add(ImagePrefix).Add(static_cast<int64_t>(i));
    }
    FHTML.Add(u"\"/>\r\n");
  }
}

THtBytes THtTiffImage::GetImage(const String& Name) {
  if (Name.empty() || Name.size() > 9) return {};
  size_t index = 0;
  for (char16_t c : Name) {
    if (c < u'0' || c > u'9') return {};
    index = index * 10 + (c - u'0');
  }
  return index < FPages.size() ? FPages[index] : THtBytes{};
}

String THtTiffImage::GetStyles() {
  return u"body {text-align: center;} .tiffimage {max-width: 95%; max-height: 95%; display: inline-block} ";
}

const THtClassInfo* TPictConverterInt::DocumentClass() { return &TPictImage::ClassInfo; }
const THtClassInfo* TTiffConverterInt::DocumentClass() { return &THtTiffImage::ClassInfo; }

void InitializePictureConverters() {
  THtDocumentConverter::RegisterConverter(u"PICT", u"*.pict", u"PICT", std::make_shared<TPictConverterInt>());
  THtDocumentConverter::RegisterConverter(u"PCT", u"*.pct", u"PICT", std::make_shared<TPictConverterInt>());
  THtDocumentConverter::RegisterConverter(u"TIFF", u"*.tiff", u"TIFF", std::make_shared<TTiffConverterInt>());
  THtDocumentConverter::RegisterConverter(u"TIF", u"*.tif", u"TIF", std::make_shared<TTiffConverterInt>());
}

}  // namespace vyk
