// What the PDF reader's page and document writers share to turn outside text into
// HTML: PDF text strings (UTF-16 after a byte-order mark, ISO 32000-1 7.9.2.2), the
// XHTML rich text of free-text annotations cleaned into a safe positioned block, link
// targets filtered by scheme, attribute values and identifiers escaped, and the
// per-thread limit on a conversion's HTML. The document's own text-string and picture
// readers are TPDFDocument members (PDFTextStrings.cpp).
#pragma once

#include <cstdint>
#include <span>

#include "platform/rtl/String.h"
#include "vyk/htutils/ByteConversions.h"

namespace vyk {

using platform::String;


// A conversion on this thread stops with EHtOfficeTooLarge once its HTML passes this
// many characters; 0 or less for none. Nothing in the system sets it.
extern thread_local int64_t PdfEarlyStopLimit;

// Rich text keeps no more than these of a style attribute's declarations, values of at
// most this many characters, and elements at most this deep below the body.
inline constexpr int32_t kRichTextMaxDeclarations = 32;
inline constexpr size_t kRichTextMaxValueLength = 200;
inline constexpr int32_t kRichTextMaxDepth = 64;

// Length / 2 characters, each a big-endian pair of bytes.
String UTF16BEToString(std::span<const uint8_t> Bytes);
// A text string of a content stream: UTF-16BE or UTF-8 after their byte-order marks,
// else PDFDocEncoding; NUL becomes a blank, noncharacters U+FFFD.
String DecodePdfTextString(std::span<const uint8_t> Bytes);
// The text is not empty and has only white space, format and filler characters.
bool IsBlankText(const String& Text);
String EscapeAttribute(const String& Text);
// The text when every character is an ASCII letter or digit, "_" or "-"; else empty.
String SafeIdentifier(const String& Text);
// The body of the rich text as a positioned div at (X, Y) pixels keeping only safe
// tags, attributes and style declarations; empty without a body.
String FreeTextRichHTML(const String& RichText, double X, double Y);
// The target escaped for an attribute when it is relative or of the schemes http,
// https, mailto, tel or ftp; else empty.
String SafeHref(const String& Target);

}  // namespace vyk
