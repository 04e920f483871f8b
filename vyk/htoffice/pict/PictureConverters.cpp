/*
 * Decodes a TIFF stream into PNG pages and writes one img element per page, holding either the PNG
 * bytes or a link ending in the page's zero-based index, the same index GetPicture takes. The
 * converter classes only name the document class to be created.
 */
#include "vyk/htoffice/pict/PictureConverters.h"

#include <memory>

#include "vyk/htcanvas/DocumentConverter.h"
#include "vyk/htoffice/pict/PictImage.h"
#include "vyk/htutils/Digests.h"

namespace vyk {

HT_OFFICE_DOCUMENT_CLASS_IMPL(THtTiffImage, THtOfficeDocument);

void THtTiffImage::ParseDocument() {
  const std::shared_ptr<IHtImageConverter> converter = THtDocumentConverter::ImageConverter();
  if (!GetImages() || !converter || !Stream) return;
  // A decode that fails may have stored some pages already; clearing them keeps GetPicture from
  // serving pages the HTML does not show.
  if (!converter->DecodeTiff(*Stream, FPages)) {
    FPages.clear();
    return;
  }
  for (size_t i = 0; i < FPages.size(); ++i) {
    if (EmbedImages) {
      Html.Add(u"<img alt=\"\" class=\"tiffimage\" src=\"data:image/png;base64,").Add(HtBase64Encode(FPages[i]));
    } else {
      Html.Add(u"<img alt=\"\" class=\"tiffimage\" src=\"").Add(ImageUrlPrefix).Add(static_cast<int64_t>(i));
    }
    Html.Add(u"\"/>\r\n");
  }
}

THtBytes THtTiffImage::GetPicture(int32_t Index) {
  return Index >= 0 && static_cast<size_t>(Index) < FPages.size() ? FPages[static_cast<size_t>(Index)] : THtBytes{};
}

String THtTiffImage::GetStyles() {
  return u"body {text-align: center;} .tiffimage {max-width: 95%; max-height: 95%; display: inline-block} ";
}

const THtClassInfo* TPictConverterInt::DocumentClass() { return &TPictImage::ClassInfo; }
const THtClassInfo* TTiffConverterInt::DocumentClass() { return &THtTiffImage::ClassInfo; }

}  // namespace vyk
