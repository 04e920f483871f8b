// The pieces of a page's annotations that stand alone: text strings of form fields,
// the tests of an annotation's rectangle and flags, and the block filler of AES.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "platform/rtl/String.h"
#include "vyk/htoffice/pdf/PDFObject.h"

namespace vyk {

using platform::String;

class TPDFDictionary;
class TPDFDocument;
class TPDFOutput;
struct TRectF;
struct THtMatrixData;

// Text of a PDF text string: UTF-8, UTF-16LE or UTF-16BE after their byte-order mark,
// else PDFDocEncoding; bytes that are no valid UTF-8 give nothing; NUL becomes a blank.
String DecodeTextString(std::span<const uint8_t> Bytes);
// /Rect is an array whose first four items resolve to objects.
bool HasValidRect(const TPDFDictionary& Annot);
// /F is a whole number with the Hidden or NoView flag.
bool IsHiddenWidget(const TPDFDictionary& Annot);
// The key is present and its value resolves to an object.
bool HasNonNullKey(const TPDFDictionary& Dict, std::string_view Key);
// The bytes of the value. Strings, literal and hexadecimal, arrive decrypted through the
// security handler of the document that owns them.
THtBytes GetFieldBytes(TPDFDocument* Document, const TPDFDictionary& Dict, std::string_view Key);
// Without the last n bytes when they all are n (1 to 16).
THtBytes StripAESPadding(std::span<const uint8_t> Bytes);

// The form-field hook of the document: asked first for each widget, with its
// rectangle in page pixels; true with the element's HTML in Html.
using TPDFFormFieldHook = bool (*)(TPDFDocument& Document, TPDFDictionary& Widget, const TRectF& Rect,
                                   const THtMatrixData& PageMatrix, String& Html);

}  // namespace vyk
