// The fuzz entry of the spreadsheet number formats, shared by the libFuzzer target and
// the test that replays its corpus. Bytes up to the first NUL are a format code (UTF-8),
// the rest a cell's value text; the code is the workbook's custom format 164 of an XLSX
// workbook, and the value is rendered through it and through the built-in format whose
// id is the code's first byte, as a number and as a text cell. Rendering raises nothing
// and writes a bounded text. Answers the first broken invariant, empty when none.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

#include "platform/rtl/String.h"
#include "vyk/htoffice/sheets/NumberFormats.h"
#include "vyk/htoffice/sheets/XLSXDocument.h"
#include "vyk/htxml/XMLNode.h"

namespace fuzz {

inline constexpr size_t kNumberFormatFuzzMaxLength = 4096;

// Text as an XML attribute value: markup characters escaped, characters XML cannot
// hold dropped.
inline platform::String XmlAttributeText(const platform::String& Text) {
  platform::String out;
  for (const char16_t c : Text) {
    if (c == u'&') out += u"&amp;";
    else if (c == u'<') out += u"&lt;";
    else if (c == u'>') out += u"&gt;";
    else if (c == u'"') out += u"&quot;";
    else if ((c < 0x20 && c != u'\t') || (c >= 0xD800 && c <= 0xDFFF) || c >= 0xFFFE) continue;
    else out.push_back(c);
  }
  return out;
}

inline std::string NumberFormatForFuzzing(const uint8_t* Data, size_t Size) {
  const std::string bytes(reinterpret_cast<const char*>(Data), std::min(Size, kNumberFormatFuzzMaxLength));
  const size_t nul = bytes.find('\0');
  const platform::String code = platform::Utf8ToString(bytes.substr(0, nul));
  const platform::String value = nul == std::string::npos ? platform::String() : platform::Utf8ToString(bytes.substr(nul + 1));
  vyk::THtXMLNode root;
  try {
    root.LoadXML(u"<numFmts><numFmt numFmtId=\"164\" formatCode=\"" + XmlAttributeText(code) + u"\"/></numFmts>");
  } catch (const std::exception&) {
    return {};
  }
  vyk::TXLSXDocument doc;
  doc.FNumFmts = root.NodebyNameNS(u"numFmts");
  // Each "@" may write the value once; everything else comes from the bounded code.
  const size_t limit = value.size() * (vyk::kMaxTextPlaceholders + 1) + 8 * vyk::kMaxFormatCodeChars + 1024;
  const int32_t builtin = bytes.empty() ? 0 : static_cast<uint8_t>(bytes[0]);
  try {
    for (const int32_t id : {164, builtin}) {
      for (const bool textCell : {false, true}) {
        const platform::String text = doc.FormatCellValue(value, id, textCell);
        if (text.size() > limit)
          return "format " + std::to_string(id) + " wrote " + std::to_string(text.size()) + " characters";
      }
    }
  } catch (const std::exception& e) {
    return std::string("formatting raised: ") + e.what();
  }
  return {};
}

}  // namespace fuzz
