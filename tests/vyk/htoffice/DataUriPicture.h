// The pixels of the first embedded PNG picture (a data: URI src) of a reader's HTML.
#pragma once

#include <memory>
#include <string>

#include "platform/rtl/String.h"
#include "vyk/htcanvas/BitmapData.h"
#include "vyk/htcanvas/DocumentConverter.h"
#include "vyk/htutils/Digests.h"

namespace tests::office {

// None when there is no such picture or it does not decode.
inline std::unique_ptr<vyk::THtBitmapData> FirstDataUriPng(const std::string& Html) {
  const std::string head = "src=\"data:image/PNG;base64,";
  const size_t at = Html.find(head);
  if (at == std::string::npos) return nullptr;
  const size_t from = at + head.size();
  const vyk::THtBytes bytes =
      vyk::HtBase64Decode(platform::Utf8ToString(Html.substr(from, Html.find('"', from) - from)));
  std::unique_ptr<vyk::THtBitmapData> pixels;
  const auto converter = vyk::THtDocumentConverter::ImageConverter();
  if (!converter || !converter->DecodePNG(bytes, pixels)) return nullptr;
  return pixels;
}

}  // namespace tests::office
