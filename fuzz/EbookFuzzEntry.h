// The fuzz entries of the book readers, shared by the libFuzzer targets and the test
// that replays their corpora. Each answers the first broken invariant, empty when none:
// whatever the bytes, the book converts or raises an input error (the reader's
// refusals, the zip layer's and the package limits' errors, the HTML ceiling); its
// text, and its HTML when an image converter is registered, come out without any other
// error.
//
// Input: an EPUB zip package, or the XML of a FictionBook book.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "platform/rtl/Exception.h"
#include "vyk/htcanvas/DocumentConverter.h"
#include "vyk/htoffice/ebook/EPUBDocument.h"
#include "vyk/htoffice/ebook/FB2Document.h"
#include "vyk/htxml/XMLNode.h"

namespace fuzz {

inline constexpr size_t kEbookFuzzMaxLength = 256 * 1024;

template <class TDocument>
std::string LoadBookForFuzzing(const uint8_t* Data, size_t Size, bool Text) {
  const std::vector<uint8_t> bytes(Data, Data + std::min(Size, kEbookFuzzMaxLength));
  TDocument doc;
  if (Text) doc.SetTextMode(true);
  try {
    doc.LoadFromBytes(bytes);
    doc.AsText(nullptr);
    if (!Text) doc.GetStyledHTML();
  } catch (const platform::EInOutError&) {
  } catch (const vyk::EHtXML&) {
  } catch (const std::exception& e) {
    return std::string(Text ? "text: " : "html: ") + e.what();
  }
  return {};
}

template <class TDocument>
std::string BookForFuzzing(const uint8_t* Data, size_t Size) {
  std::string fault = LoadBookForFuzzing<TDocument>(Data, Size, true);
  if (fault.empty() && vyk::THtDocumentConverter::ImageConverter())
    fault = LoadBookForFuzzing<TDocument>(Data, Size, false);
  return fault;
}

inline std::string EpubForFuzzing(const uint8_t* Data, size_t Size) {
  return BookForFuzzing<vyk::TEPUBDocument>(Data, Size);
}

inline std::string FictionBookForFuzzing(const uint8_t* Data, size_t Size) {
  return BookForFuzzing<vyk::TFB2Document>(Data, Size);
}

}  // namespace fuzz
