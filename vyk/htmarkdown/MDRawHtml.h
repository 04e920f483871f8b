// Raw HTML and link attributes of Markdown text, read as CommonMark reads them
// (https://spec.commonmark.org/0.31.2/, 6.3 Links and 6.6 Raw HTML) and written so that
// nothing in them can run script: a tag is passed through rebuilt from its parts (its
// attribute values escaped, event handlers and script addresses left out), a script
// element goes with its content, anything that is no tag is text.
#pragma once

#include <string_view>

#include "platform/rtl/String.h"

namespace vyk {

using platform::String;

// Backslash escapes of ASCII punctuation and character references (named, decimal and
// hexadecimal, each ended by ";") read as the characters they stand for.
String MDUnescaped(std::u16string_view S);

// A link's destination and title inside its parentheses: the destination up to the
// title (a "<...>" destination without its brackets), the title between its quotes,
// its apostrophes or its parentheses (one left open runs to the end). Both unescaped.
struct TMDLinkParts {
  String Destination;
  String Title;
  bool HasTitle = false;
};
TMDLinkParts MDReadLinkParts(std::u16string_view Inner);

// What one "<...>" of raw HTML is (Inner the text between "<" and ">").
enum class TMDRawTag {
  Text,         // no tag of the grammar: its "<" is text
  Tag,          // an open or closing tag, rebuilt into Out
  Dropped,      // a comment, processing instruction, declaration or CDATA section: shows nothing
  ScriptOpen,   // a script element starts (its content is dropped up to its end tag)
  ScriptClose,  // a script element's end tag
};
TMDRawTag MDReadRawTag(std::u16string_view Inner, String& Out);

// A line of a raw HTML block cleaned into Out: its tags rebuilt, text kept, a "<" that
// starts no tag written as "&lt;". InScript carries an open script element from line to
// line; its content is dropped.
void MDCleanRawLine(std::u16string_view Line, bool& InScript, String& Out);

}  // namespace vyk
