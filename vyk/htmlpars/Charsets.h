// Charset labels of the web and decoding by them: the WHATWG label table, the charset
// of a content-type value, the prescan of a document's first bytes for a meta charset,
// and decoding by code page through ICU.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/rtl/String.h"

namespace vyk {

using platform::String;

// Defined with the parser driver (HtmlParser.h): heDefault, heUTF8, heUTF16, heANSI.
enum THtmlEncoding : uint8_t;

struct THtCharsetEncoding {
  std::u16string_view Name;
  // The Windows code page; 0 for an encoding that has none ("replacement").
  uint32_t CodePage;
  // The ICU converter that decodes it; empty when none.
  const char* IcuName;
};

struct THtCharsetLabel {
  std::u16string_view Label;
  uint16_t Encoding;  // index into HtCharsetEncodings
};

// Generated from the standard's table (scripts/generate/charset_labels.py).
extern const THtCharsetEncoding HtCharsetEncodings[];
extern const THtCharsetLabel HtCharsetLabels[];
extern const size_t HtCharsetEncodingCount;
extern const size_t HtCharsetLabelCount;

// The encoding a label names, after trimming ASCII whitespace and folding ASCII case;
// null when it names none.
const THtCharsetEncoding* HtEncodingForLabel(std::u16string_view Label);
// The encoding a meta element declares, as HTML takes it: a document read as bytes
// that says UTF-16 is UTF-8, and x-user-defined is windows-1252. Null when none.
const THtCharsetEncoding* HtMetaEncoding(std::u16string_view Label);
// The charset a content-type value gives ("text/html; charset=koi8-r" gives
// "koi8-r"); empty when it has none.
std::u16string_view HtCharsetFromContentType(std::u16string_view Value);
// The label of the charset a meta element in the bytes declares, found as HTML's
// prescan finds it: only in a meta element's charset attribute or in the content
// attribute of a meta element with http-equiv="Content-Type"; comments and other
// tags are stepped over. The meta element must start within Reach bytes; its
// attributes are read to the end of the buffer. Empty when none.
std::string HtPrescanMetaCharset(const uint8_t* Bytes, size_t Count, size_t Reach);
// The label one meta tag declares, read from its text ("<meta" up to its '>') by the
// same rules; empty when it declares none.
std::string HtMetaTagCharset(std::u16string_view TagText);
// HtPrescanMetaCharset over text decoded already (code units above 0xFF name nothing).
std::string HtPrescanTextMetaCharset(std::u16string_view Text, size_t Reach);

// Bytes decoded in the encoding of a code page through ICU; false when no converter
// is known for it.
bool HtDecodeCodePage(uint32_t CodePage, std::string_view Bytes, String& Text);
bool HtCanDecodeCodePage(uint32_t CodePage);

// The bytes of an HTML file decoded once, by what they say of themselves: a byte order
// mark (or UTF-16 without one), else a meta charset the prescan finds in them, else
// UTF-8 when they read as UTF-8, else the ANSI code page. A meta that says UTF-8 is
// believed only when the bytes read as UTF-8.
String HtDecodeHtmlBytes(std::string_view Bytes);
// The same, with what the bytes settled for the parser that reads the text (its
// Encoding and Codepage before reading): heUTF8 for a UTF-8 mark or text that is
// UTF-8, heUTF16 for UTF-16, heANSI and the code page for a meta charset the prescan
// found, and heDefault with code page 0 when nothing settled it (text guessed to be in
// the ANSI code page, or ASCII alone that declares nothing), so that a meta charset
// met later still acts as the parser's rules say.
String HtDecodeHtmlBytes(std::string_view Bytes, THtmlEncoding& Encoding, uint32_t& Codepage);

}  // namespace vyk
