// Placeholder results: small valid files of a requested type that carry a short
// message in place of content a conversion did not produce. Here the HTML, XHTML,
// RTF, DOCX, XLSX, SQL, LaTeX and MHT writers and the routines all writers share.
#pragma once

#include <string>
#include <vector>

#include "platform/rtl/String.h"

namespace conversion {

using platform::String;

// The text of a placeholder that was given no message.
inline constexpr std::u16string_view kEmptyFileMessage = u"This is empty file";

enum class TTextEncoding { Utf8, Utf8Bom, Ansi, Ascii };

// The message's lines, split at CR, LF or CRLF; the default line when there is none.
std::vector<String> EmptyTextLines(std::u16string_view Msg);

// Line escapes of the writers.
String XmlEscapeLine(std::u16string_view Line);
String XmlEscapeBasic(std::u16string_view Text);
String RtfEscapeLine(std::u16string_view Line);
String SqlCommentLine(std::u16string_view Line);
String LatexEscapeLine(std::u16string_view Line);
// Quoted-printable (RFC 2045, section 6.7) of the text's UTF-8 bytes, lines of at
// most 76 characters with the soft break.
std::string QuotedPrintable(std::u16string_view Text);
// The HTML placeholder text.
String EmptyHtmlText(std::u16string_view Msg);

// Writes the text as the file's whole content; false on any error, which leaves
// nothing cut short under the name.
bool WriteEncodedTextFile(std::u16string_view FileName, std::u16string_view Text, TTextEncoding Encoding);

struct TZipEntry {
  String Name;
  std::string Bytes;
  bool Stored = false;  // true: no compression
};
// Writes a zip with the entries in order (Deflate unless Stored); an existing file
// is replaced. False with the error text on failure; a partial file is removed.
bool WriteZipEntries(std::u16string_view FileName, const std::vector<TZipEntry>& Entries, String* Error = nullptr);
// Texts stored as UTF-8 under their names, Deflate; only for lists of equal length.
bool WriteZipParts(std::u16string_view FileName, const std::vector<String>& Names, const std::vector<String>& Texts);

// Each answers true when the file was written completely and exists afterwards.
bool WriteEmptyHtml(std::u16string_view Target, std::u16string_view Msg);
bool WriteEmptyXhtml(std::u16string_view Target, std::u16string_view Msg);
bool WriteEmptyRtf(std::u16string_view Target, std::u16string_view Msg);
bool WriteEmptyDocx(std::u16string_view Target, std::u16string_view Msg);
bool WriteEmptyXlsx(std::u16string_view Target, std::u16string_view Msg);
bool WriteEmptySql(std::u16string_view Target, std::u16string_view Msg);
bool WriteEmptyLatex(std::u16string_view Target, std::u16string_view Msg);
bool WriteEmptyMht(std::u16string_view Target, std::u16string_view Msg);

}  // namespace conversion
