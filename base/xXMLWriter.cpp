// The writer of the node model: the settings file's text form.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>

#include "base/xFileUtil.h"
#include "base/xXML.h"
#include "platform/rtl/CodePage.h"

namespace base {

namespace {

// WriteNode produces "< />" for a closed node with an empty name, no written attributes, no value
// and no children; this test lets it drop that line. Control characters count as blanks in the
// trimming, like spaces.
bool IsTrimmedEmptyTag(std::string_view line) {
  size_t start = 0, end = line.size();
  while (start < end && static_cast<unsigned char>(line[start]) <= ' ') ++start;
  while (end > start && static_cast<unsigned char>(line[end - 1]) <= ' ') --end;
  return line.substr(start, end - start) == "< />";
}

// The encoding is only named in the declaration here and converts nothing. An empty one leaves the
// attribute out, which is how SaveToStrings calls this.
void AddHeaderLines(std::vector<std::string>& lines, std::string_view encoding, TWriteXMLOptions options) {
  if (options & wxoWriteXMLHeader) {
    std::string header = "<?xml version=\"1.0\"";
    if (!encoding.empty()) header += " encoding=\"" + std::string(encoding) + "\"";
    header += "?>";
    lines.push_back(std::move(header));
  }
  if (options & wxoUseDefComment) lines.push_back("<!-- " + std::string(kDefaultComment) + " -->");
}

}  // namespace

// Works in one pass, so the ampersands it adds are not escaped again: "a<b&c" becomes
// "a&lt;b&amp;c". Apostrophes pass unchanged, which suffices because WriteNode puts attribute
// values in double quotes.
std::string XmlEscapeText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '"': out += "&quot;"; break;
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      default: out += c; break;
    }
  }
  return out;
}

namespace {

// Where decoded text goes: bytes of the code page, and (for values only) characters
// named by a hexadecimal reference.
struct ByteSink {
  std::string out;
  void Byte(char c) { out += c; }
  void Bytes(std::string_view bytes) { out += bytes; }
};

struct ValueSink {
  std::string pending;  // code-page bytes not yet converted
  String out;
  void Byte(char c) { pending += c; }
  void Bytes(std::string_view bytes) { pending += bytes; }
  void CodePoint(char32_t c) {
    // The bytes collected so far come before this character, so they must be converted first or
    // the order of the text would change.
    Flush();
    if (c >= 0x10000) {
      // UTF-16 needs two units above U+FFFF. For U+1F600 the offset is 0xF600: its upper bits 0x3D
      // give 0xD83D and its lower ten bits 0x200 give 0xDE00.
      out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      out += static_cast<char16_t>(c);
    }
  }
  void Flush() {
    out += platform::AnsiToString(pending);
    pending.clear();
  }
};

// A reference "&#x" + hex digits + ";" at the start of text, naming a character an
// XML file may hold; its length in length. The writer writes the semicolon, so a
// reference without one is taken as text.
std::optional<char32_t> HexCharReference(std::string_view text, size_t& length) {
  constexpr size_t kMaxDigits = 6;  // U+10FFFF
  if (!text.starts_with("&#x")) return std::nullopt;
  char32_t value = 0;
  size_t i = 3;
  // The loop reads up to one digit more than allowed, so that a seventh digit is noticed and
  // refused below instead of being mistaken for the end of the number. Seven hex digits still fit
  // in value.
  for (; i < text.size() && i - 3 <= kMaxDigits; ++i) {
    const char d = text[i];
    int digit;
    if (d >= '0' && d <= '9') digit = d - '0';
    else if (d >= 'a' && d <= 'f') digit = d - 'a' + 10;
    else if (d >= 'A' && d <= 'F') digit = d - 'A' + 10;
    else break;
    value = value * 16 + static_cast<char32_t>(digit);
  }
  const size_t digits = i - 3;
  if (digits == 0 || digits > kMaxDigits || i >= text.size() || text[i] != ';') return std::nullopt;
  // Zero, numbers past the Unicode range and lone surrogate halves name no character XML allows,
  // so the caller treats them as ordinary text.
  if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return std::nullopt;
  // Set only on success. For "&#x41;" i stands on the semicolon at 5, so the length is 6 and the
  // value 65.
  length = i + 1;
  return value;
}

// One pass from left to right; what is decoded is not read again, so "&amp;lt;" gives the text
// "&lt;". A sink must offer Byte and Bytes, while CodePoint is optional and switches on
// hexadecimal references.
template <class Sink>
void DecodeEntitiesInto(std::string_view text, Sink& sink) {
  const size_t n = text.size();
  size_t i = 0;
  while (i < n) {
    char c = text[i];
    // An ampersand at the very end is plain text. Handling it here also guarantees that rest[1]
    // exists in the branches below.
    if (c != '&' || i + 1 == n) {
      sink.Byte(c);
      ++i;
      continue;
    }
    std::string_view rest = text.substr(i);
    if (rest.starts_with("&amp;")) {
      sink.Byte('&');
      i += 5;
    } else if (rest.starts_with("&lt") || rest.starts_with("&gt")) {
      // These two run to the next semicolon, or to the end.
      sink.Byte(rest[1] == 'l' ? '<' : '>');
      size_t semi = text.find(';', i);
      i = semi == std::string_view::npos ? n : semi + 1;
    } else if (rest.starts_with("&nbsp;")) {
      sink.Byte(' ');
      i += 6;
    } else if (rest.starts_with("&quot;")) {
      sink.Byte('"');
      i += 6;
    } else if (rest[1] == '#') {
      // ByteSink has no CodePoint, so for it this block is not compiled, and "&#x41;" falls
      // through to the decimal branch, where the x makes it non-numeric and it stays as written.
      if constexpr (requires { sink.CodePoint(U'x'); }) {
        size_t length = 0;
        if (auto code = HexCharReference(rest, length)) {
          sink.CodePoint(*code);
          i += length;
          continue;
        }
      }
      size_t j = i + 2;
      while (j < n && text[j] != ';') ++j;
      std::string_view digits = text.substr(i + 2, j - i - 2);
      bool numeric = !digits.empty();
      unsigned value = 0;
      for (char d : digits) {
        if (d < '0' || d > '9') {
          numeric = false;
          break;
        }
        // Without the cap a long number could wrap round: "&#4294967361;" would come out as 65 in
        // 32 bits and decode to "A".
        value = std::min(value * 10 + static_cast<unsigned>(d - '0'), 1000u);  // only "at most 127" matters
      }
      // The end of the text also ends a number, so a final "&#65" gives "A". Larger numbers such
      // as "&#233;" are not decoded and keep their written form.
      if (numeric && value <= 127) {
        sink.Byte(static_cast<char>(value));
        i = j < n ? j + 1 : n;
      } else {
        // Left as written: "&#" and the character after it, then decoding goes on.
        sink.Bytes("&#");
        i += 2;
        if (i < n) sink.Byte(text[i++]);
      }
    } else {
      sink.Byte('&');
      sink.Byte(rest[1]);
      i += 2;
    }
  }
}

}  // namespace

// The result stays in the code page's bytes. No replacement is longer than its source, so the
// reserved size is enough.
std::string XmlDecodeEntities(std::string_view text) {
  ByteSink sink;
  sink.out.reserve(text.size());
  DecodeEntitiesInto(text, sink);
  return std::move(sink.out);
}

String XmlDecodeValue(std::string_view text) {
  ValueSink sink;
  DecodeEntitiesInto(text, sink);
  // Bytes after the last hexadecimal reference, or the whole text when there is none, are still
  // pending here and would be lost without this call.
  sink.Flush();
  return std::move(sink.out);
}

namespace {

// Text in the code page, each character it lacks as a hexadecimal reference; the
// code page's own characters go through escapeBytes.
template <class EscapeBytes>
std::string CodePageWithReferences(std::u16string_view value, EscapeBytes&& escapeBytes) {
  std::string out;
  out.reserve(value.size());
  for (size_t i = 0; i < value.size(); ++i) {
    const char16_t c = value[i];
    const std::string byte = platform::StringToAnsi(value.substr(i, 1));
    // A "?" from the conversion is taken to mean that the code page lacks the character, unless
    // the source character is itself a question mark.
    if (c == u'?' || byte != "?") {
      out += escapeBytes(byte);
      continue;
    }
    char32_t code = c;
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < value.size() && value[i + 1] >= 0xDC00 && value[i + 1] <= 0xDFFF) {
      // The reverse of ValueSink::CodePoint: 0xD83D and 0xDE00 give 0x1F600, written as
      // "&#x1F600;". The low half is then skipped, since it has been used.
      code = 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (value[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      out += '?';  // half a pair names no character
      continue;
    }
    char digits[8];
    const auto end = std::to_chars(digits, digits + sizeof digits, static_cast<uint32_t>(code), 16).ptr;
    // Added after escapeBytes has done its work, so the reference's own ampersand is not escaped.
    out += "&#x";
    for (const char* d = digits; d != end; ++d) out += static_cast<char>(std::toupper(static_cast<unsigned char>(*d)));
    out += ';';
  }
  return out;
}

}  // namespace

std::string XmlEscapeValue(std::u16string_view value) { return CodePageWithReferences(value, XmlEscapeText); }

// For comments, where markup characters need no escaping; characters the code page lacks still
// become references.
std::string XmlCodePageText(std::u16string_view value) {
  return CodePageWithReferences(value, [](const std::string& bytes) { return bytes; });
}

// Appends this node's opening line, then its children one level deeper, then its end tag. The
// product of indentWidth and level must not be negative, because the cast to size_t would turn it
// into a huge length.
void TxmlNode::WriteNode(std::vector<std::string>& lines, int level, int indentWidth, TWriteXMLOptions options) {
  const String value = GetValue();
  if (value == platform::AsciiToString(kDefaultComment)) return;  // our own comment line read back from an earlier file
  const std::string indent(static_cast<size_t>(indentWidth * level), ' ');
  const bool hasChildren = !FNodes.empty();
  // A node that is not FValid keeps its unclosed form, "<a >" or a start tag with no end tag after
  // its children, unless the options ask for closing.
  const bool closed = FValid || (options & wxoCloseInvalidTags);

  std::string line = indent + "<" + FName;
  if (FAttr) {
    for (int i = 0; i < FAttr->Count(); ++i) {
      const TAttrRec& rec = FAttr->GetItem(i);
      if (rec.Value.empty() && !(options & wxoWriteEmptyAttributes)) continue;
      line += " " + rec.Name + "=\"" + XmlEscapeValue(rec.Value) + "\"";
    }
  }
  // The space before ">" depends on FAttr being present, not on whether an attribute was actually
  // written.
  if (hasChildren) {
    line += FAttr ? " >" : ">";
  } else if (!value.empty()) {
    if (FNodeType == TxmlNodeType::xnComment) {
      // Replaces the line built so far, so a comment's name and attributes are not written.
      line = indent + "<!--" + XmlCodePageText(value) + "-->";
    } else {
      line += ">" + XmlEscapeValue(value) + "</" + FName + ">";
    }
  } else {
    line += closed ? " />" : " >";
  }
  if (!IsTrimmedEmptyTag(line)) {
    // A node with both value and children has its value on the start tag's line, ahead of the
    // children.
    if (hasChildren && !value.empty()) line += XmlEscapeValue(value);
    // Zero-based position in this output, header lines included, so it must be taken before the
    // line is added. A dropped empty tag leaves the number as it was.
    FLineNumber = static_cast<int32_t>(lines.size());
    lines.push_back(std::move(line));
  }
  for (const auto& child : FNodes) child->WriteNode(lines, level + 1, indentWidth, options);
  if (hasChildren && closed) lines.push_back(indent + "</" + FName + ">");
}

// Each line, the last one too, ends in CR LF. The top nodes start at level 1, so they are indented
// by two spaces, whether this node or its children come first.
std::string TxmlNode::SaveToText(std::string_view encoding, TWriteXMLOptions options) {
  FLineNumber = 0;
  std::vector<std::string> lines;
  AddHeaderLines(lines, encoding, options);
  if (options & wxoWriteSelf) {
    WriteNode(lines, 1, 2, options);
  } else {
    for (const auto& child : FNodes) child->WriteNode(lines, 1, 2, options);
  }
  std::string text;
  for (const std::string& line : lines) {
    text += line;
    text += "\r\n";
  }
  return text;
}

void TxmlNode::SaveToStream(std::ostream& stream, std::string_view encoding, TWriteXMLOptions options) {
  const std::string text = SaveToText(encoding, options);
  stream.write(text.data(), static_cast<std::streamsize>(text.size()));
  if (!stream) throw platform::EInOutError("Stream write error");
}

void TxmlNode::SaveToFile(const String& fileName, std::string_view encoding, TWriteXMLOptions options) {
  const std::string text = SaveToText(encoding, options);
  // Replaced only when complete: a failed save keeps the old file.
  TFileWriteStep step;
  // Zero means success; step is read only after a failure, to choose the message.
  if (const int err = WriteWholeFile(fileName, text, step)) {
    const char16_t* what = step == TFileWriteStep::Create ? u"Cannot create file \"" : u"Cannot write file \"";
    throw platform::EInOutError(what + fileName + u"\". " + SysErrorText(err), err);
  }
}

// Differs from SaveToText in its indent of four, the caller's starting level and lines without
// line ends. The lines are appended to list, but line numbers count from the start of this output,
// not of list.
void TxmlNode::SaveToStrings(std::vector<std::string>& list, int level, TWriteXMLOptions options) {
  FLineNumber = 0;
  std::vector<std::string> lines;
  AddHeaderLines(lines, {}, options);
  // Attributes with empty values are kept here whatever the caller passed.
  const TWriteXMLOptions all = options | wxoWriteEmptyAttributes;
  if (options & wxoWriteSelf) {
    WriteNode(lines, level, 4, all);
  } else {
    for (const auto& child : FNodes) child->WriteNode(lines, level, 4, all);
  }
  list.insert(list.end(), lines.begin(), lines.end());
}

}  // namespace base
