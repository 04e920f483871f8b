// ParsePDFObject: the one recursive reader of the object model, over the token stream
// of TPDFTokenizer. It serves objects at file offsets, objects inside object streams
// and trailers alike, and reads leniently: what it cannot read becomes an empty slot.
#pragma once

#include <cstdint>
#include <memory>

namespace vyk {

class IPDFDocument;
class TPDFObject;
class TPDFTokenizer;

// Objects nest no deeper than this (arrays, dictionaries and indirect objects inside
// one another); deeper nesting is damage, not a reason to run out of stack.
inline constexpr int32_t kPdfMaxObjectNesting = 100;

// Reads one object starting at the current token: null for null, for the end of the
// data and for tokens that start no object. Raises EHtOfficeFileCorrupted "Incorrect
// PDF" for the keyword stream where a value belongs and for nesting deeper than
// kPdfMaxObjectNesting, "Incorrect Hex string" for a bad name escape.
std::unique_ptr<TPDFObject> ParsePDFObject(TPDFTokenizer& Tokenizer, IPDFDocument* Document);

}  // namespace vyk
