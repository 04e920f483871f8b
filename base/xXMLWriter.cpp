// The writer of the node model: the settings file's text form.
#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <ostream>

#include "base/xFileUtil.h"
#include "base/xXML.h"
#include "platform/rtl/CodePage.h"

namespace base {

namespace {

bool IsTrimmedEmptyTag(std::string_view line) {
  size_t start = 0, end = line.size();
  while (start < end && static_cast<unsigned char>(line[start]) <= ' ') ++start;
  while (end > start && static_cast<unsigned char>(line[end - 1]) <= ' ') --end;
  return line.substr(start, end - start) == "< />";
}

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

std::string XmlDecodeEntities(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  const size_t n = text.size();
  size_t i = 0;
  while (i < n) {
    char c = text[i];
    if (c != '&' || i + 1 == n) {
      out += c;
      ++i;
      continue;
    }
    std::string_view rest = text.substr(i);
    if (rest.starts_with("&amp;")) {
      out += '&';
      i += 5;
    } else if (rest.starts_with("&lt") || rest.starts_with("&gt")) {
      // These two run to the next semicolon, or to the end.
      out += rest[1] == 'l' ? '<' : '>';
      size_t semi = text.find(';', i);
      i = semi == std::string_view::npos ? n : semi + 1;
    } else if (rest.starts_with("&nbsp;")) {
      out += ' ';
      i += 6;
    } else if (rest.starts_with("&quot;")) {
      out += '"';
      i += 6;
    } else if (rest[1] == '#') {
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
        value = std::min(value * 10 + static_cast<unsigned>(d - '0'), 1000u);  // only "at most 127" matters
      }
      if (numeric && value <= 127) {
        out += static_cast<char>(value);
        i = j < n ? j + 1 : n;
      } else {
        // Left as written: "&#" and the character after it, then decoding goes on.
        out += "&#";
        i += 2;
        if (i < n) out += text[i++];
      }
    } else {
      out += '&';
      out += rest[1];
      i += 2;
    }
  }
  return out;
}

void TxmlNode::WriteNode(std::vector<std::string>& lines, int level, int indentWidth, TWriteXMLOptions options) {
  const std::string value = GetValue();
  if (value == kDefaultComment) return;  // our own comment line read back from an earlier file
  const std::string indent(static_cast<size_t>(indentWidth * level), ' ');
  const bool hasChildren = !FNodes.empty();
  const bool closed = FValid || (options & wxoCloseInvalidTags);

  std::string line = indent + "<" + FName;
  if (FAttr) {
    for (int i = 0; i < FAttr->Count(); ++i) {
      const TAttrRec& rec = FAttr->GetItem(i);
      if (rec.Value.empty() && !(options & wxoWriteEmptyAttributes)) continue;
      line += " " + rec.Name + "=\"" + XmlEscapeText(platform::StringToAnsi(rec.Value)) + "\"";
    }
  }
  if (hasChildren) {
    line += FAttr ? " >" : ">";
  } else if (!value.empty()) {
    if (FNodeType == TxmlNodeType::xnComment) {
      line = indent + "<!--" + value + "-->";
    } else {
      line += ">" + XmlEscapeText(value) + "</" + FName + ">";
    }
  } else {
    line += closed ? " />" : " >";
  }
  if (!IsTrimmedEmptyTag(line)) {
    if (hasChildren && !value.empty()) line += XmlEscapeText(value);
    FLineNumber = static_cast<int32_t>(lines.size());
    lines.push_back(std::move(line));
  }
  for (const auto& child : FNodes) child->WriteNode(lines, level + 1, indentWidth, options);
  if (hasChildren && closed) lines.push_back(indent + "</" + FName + ">");
}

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
  if (const int err = WriteWholeFile(fileName, text, step)) {
    const char16_t* what = step == TFileWriteStep::Create ? u"Cannot create file \"" : u"Cannot write file \"";
    throw platform::EInOutError(what + fileName + u"\". " + SysErrorText(err), err);
  }
}

void TxmlNode::SaveToStrings(std::vector<std::string>& list, int level, TWriteXMLOptions options) {
  FLineNumber = 0;
  std::vector<std::string> lines;
  AddHeaderLines(lines, {}, options);
  const TWriteXMLOptions all = options | wxoWriteEmptyAttributes;
  if (options & wxoWriteSelf) {
    WriteNode(lines, level, 4, all);
  } else {
    for (const auto& child : FNodes) child->WriteNode(lines, level, 4, all);
  }
  list.insert(list.end(), lines.begin(), lines.end());
}

}  // namespace base
