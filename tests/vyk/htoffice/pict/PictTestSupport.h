// What the PICT tests share: a picture converted to UTF-8 text and the parts of its
// svg element.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/String.h"
#include "vyk/htcanvas/DocumentConverter.h"
#include "vyk/htimage/ImageConverter.h"
#include "vyk/htoffice/pict/PictImage.h"

namespace tests::pict {

inline std::string Pict(const std::vector<uint8_t>& Bytes, bool Images = true, vyk::TRectF R = {},
                        const platform::String& Style = {}) {
  return platform::StringToUtf8(vyk::TPictImage::PictToHTML(Bytes, R, Style, !Images));
}

// The drawing: between the svg start tag and the defs block (or the end tag).
inline std::string Body(const std::string& Svg) {
  const size_t start = Svg.find('>') + 1;
  size_t end = Svg.rfind("<defs>");
  if (end == std::string::npos) end = Svg.rfind("</svg>");
  return end == std::string::npos || end < start ? std::string() : Svg.substr(start, end - start);
}

// The library's image converter for the life of the object (other tests may have
// taken the registered one away).
class TConverterScope {
 public:
  TConverterScope() : FSaved(vyk::THtDocumentConverter::ImageConverter()) {
    vyk::THtDocumentConverter::RegisterImageConverter(std::make_shared<vyk::THtImageConverter>());
  }
  ~TConverterScope() {
    if (FSaved) vyk::THtDocumentConverter::RegisterImageConverter(FSaved);
    else vyk::THtDocumentConverter::UnRegisterImageConverter();
  }

 private:
  std::shared_ptr<vyk::IHtImageConverter> FSaved;
};

inline std::string Head(const std::string& Svg) { return Svg.substr(0, Svg.find('>') + 1); }

}  // namespace tests::pict
