#include "conversion/Placeholders.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <cerrno>
#include <charconv>

#include "base/xFileUtil.h"
#include "platform/rtl/CodePage.h"

namespace conversion {

namespace {

using platform::StringToUtf8;

constexpr std::u16string_view kCrLf = u"\r\n";
constexpr std::string_view kXmlDeclStandalone = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n";
constexpr std::string_view kQpBoundary = "----=_NextPart_000_Notice";
constexpr size_t kQpMaxLine = 75;

bool FileExists(std::u16string_view name) {
  struct stat st;
  return stat(StringToUtf8(name).c_str(), &st) == 0;
}

String Decimal(int64_t value) {
  char buffer[24];
  auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  return platform::AsciiToString(std::string_view(buffer, static_cast<size_t>(end - buffer)));
}

// Nothing cut short is left under the name: a failed write keeps what was there.
bool WriteBytes(const std::string& path, std::string_view bytes) {
  base::TFileWriteStep step;
  return base::WriteWholeFile(platform::Utf8ToString(path), bytes, step) == 0;
}

std::string Encode(std::u16string_view text, TTextEncoding encoding) {
  switch (encoding) {
    case TTextEncoding::Utf8:
      return StringToUtf8(text);
    case TTextEncoding::Utf8Bom:
      return "\xEF\xBB\xBF" + StringToUtf8(text);
    case TTextEncoding::Ansi:
      return platform::StringToAnsi(text);
    case TTextEncoding::Ascii: {
      std::string out;
      out.reserve(text.size());
      for (char16_t c : text) out.push_back(c < 128 ? static_cast<char>(c) : '?');
      return out;
    }
  }
  return {};
}

}  // namespace

std::vector<String> EmptyTextLines(std::u16string_view Msg) {
  std::vector<String> lines;
  size_t start = 0;
  while (start < Msg.size()) {
    size_t end = Msg.find_first_of(u"\r\n", start);
    if (end == std::u16string_view::npos) end = Msg.size();
    lines.emplace_back(Msg.substr(start, end - start));
    if (end < Msg.size() && Msg[end] == u'\r' && end + 1 < Msg.size() && Msg[end + 1] == u'\n') ++end;
    start = end + 1;
  }
  if (lines.empty()) lines.emplace_back(kEmptyFileMessage);
  return lines;
}

String XmlEscapeLine(std::u16string_view Line) {
  String out;
  for (char16_t c : Line) {
    switch (c) {
      case u'\t':
      case u'\n':
      case u'\r':
        out.push_back(u' ');
        break;
      case u'"':
        out += u"&quot;";
        break;
      case u'&':
        out += u"&amp;";
        break;
      case u'<':
        out += u"&lt;";
        break;
      case u'>':
        out += u"&gt;";
        break;
      default:
        if (c >= 32) out.push_back(c);
    }
  }
  return out;
}

String XmlEscapeBasic(std::u16string_view Text) {
  String out;
  for (char16_t c : Text) {
    if (c == u'&')
      out += u"&amp;";
    else if (c == u'<')
      out += u"&lt;";
    else if (c == u'>')
      out += u"&gt;";
    else
      out.push_back(c);
  }
  return out;
}

String RtfEscapeLine(std::u16string_view Line) {
  String out;
  for (char16_t c : Line) {
    if (c == u'\t') {
      out += u"\\tab ";
    } else if (c == u'\\' || c == u'{' || c == u'}') {
      out.push_back(u'\\');
      out.push_back(c);
    } else if (c < 32) {
      out.push_back(u' ');
    } else if (c >= 128) {
      out += u"\\u" + Decimal(static_cast<int16_t>(c)) + u"?";
    } else {
      out.push_back(c);
    }
  }
  return out;
}

String SqlCommentLine(std::u16string_view Line) {
  String out;
  for (char16_t c : Line) {
    if (c == u'\t')
      out.push_back(c);
    else if (c == 0x85 || c == 0x2028 || c == 0x2029)
      out.push_back(u' ');
    else if (c >= 32)
      out.push_back(c);
  }
  return out;
}

String LatexEscapeLine(std::u16string_view Line) {
  String out;
  for (size_t i = 0; i < Line.size(); ++i) {
    const char16_t c = Line[i];
    switch (c) {
      case u'\t':
      case 0x85:
      case 0x2028:
      case 0x2029:
        out.push_back(u' ');
        continue;
      case u'#':
      case u'$':
      case u'%':
      case u'&':
      case u'_':
      case u'{':
      case u'}':
        out.push_back(u'\\');
        out.push_back(c);
        continue;
      case u'<':
        out += u"\\textless{}";
        continue;
      case u'>':
        out += u"\\textgreater{}";
        continue;
      case u'\\':
        out += u"\\textbackslash{}";
        continue;
      case u'^':
        out += u"\\textasciicircum{}";
        continue;
      case u'|':
        out += u"$|$";
        continue;
      case u'~':
        out += u"\\textasciitilde{}";
        continue;
      default:
        break;
    }
    if (c < 32) continue;
    out.push_back(c);
    // TeX ligatures (-- '' `` !` ?`) are broken with an empty group.
    if (i + 1 < Line.size()) {
      const char16_t next = Line[i + 1];
      if ((c == u'-' && next == u'-') || (c == u'\'' && next == u'\'') || (c == u'`' && next == u'`') ||
          (c == u'!' && next == u'`') || (c == u'?' && next == u'`'))
        out += u"{}";
    }
  }
  return out;
}

// RFC 2045, section 6.7.
std::string QuotedPrintable(std::u16string_view Text) {
  const std::string bytes = StringToUtf8(Text);
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  size_t lineLength = 0;
  auto put = [&](std::string_view piece) {
    if (lineLength + piece.size() > kQpMaxLine) {
      out += "=\r\n";
      lineLength = 0;
    }
    out += piece;
    lineLength += piece.size();
  };
  for (size_t i = 0; i < bytes.size(); ++i) {
    const unsigned char b = static_cast<unsigned char>(bytes[i]);
    if (b == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
      out += "\r\n";
      lineLength = 0;
      ++i;
    } else if (b >= 33 && b <= 126 && b != '=') {
      put(std::string_view(&bytes[i], 1));
    } else if ((b == ' ' || b == '\t') && i + 1 < bytes.size() && bytes[i + 1] != '\r') {
      put(std::string_view(&bytes[i], 1));
    } else {
      const char encoded[3] = {'=', kHex[b >> 4], kHex[b & 15]};
      put(std::string_view(encoded, 3));
    }
  }
  return out;
}

String EmptyHtmlText(std::u16string_view Msg) {
  String text = u"<html><head><meta charset=\"utf-8\"></head><body>" + String(kCrLf);
  for (const String& line : EmptyTextLines(Msg)) text += XmlEscapeLine(line) + u"<br>" + String(kCrLf);
  text += u"</body></html>" + String(kCrLf);
  return text;
}

bool WriteEncodedTextFile(std::u16string_view FileName, std::u16string_view Text, TTextEncoding Encoding) {
  try {
    if (FileName.empty()) return false;
    return WriteBytes(StringToUtf8(FileName), Encode(Text, Encoding)) && FileExists(FileName);
  } catch (...) {
    return false;
  }
}

bool WriteZipEntries(std::u16string_view FileName, const std::vector<TZipEntry>& Entries, String* Error) {
  const std::string path = StringToUtf8(FileName);
  auto fail = [&](std::string_view text) {
    if (Error != nullptr) *Error = platform::Utf8ToString(text);
    unlink(path.c_str());
    return false;
  };
  if (path.empty()) return fail("No file name");
  unlink(path.c_str());
  if (Entries.empty()) {
    // libzip writes no file for an archive without entries; an empty archive is
    // its end-of-central-directory record alone (APPNOTE 4.3.16).
    const std::string record = std::string("PK\x05\x06", 4) + std::string(18, '\0');
    if (!WriteBytes(path, record)) return fail("Cannot write the file");
    return FileExists(FileName);
  }
  int code = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  if (archive == nullptr) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return fail(text);
  }
  for (const TZipEntry& entry : Entries) {
    // libzip reads the buffers at zip_close, so they must outlive the loop: the
    // entries are the caller's and stay in place until then.
    zip_source_t* source = zip_source_buffer(archive, entry.Bytes.data(), entry.Bytes.size(), 0);
    const std::string name = StringToUtf8(entry.Name);
    zip_int64_t index = source == nullptr ? -1 : zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
      if (source != nullptr) zip_source_free(source);
      std::string text = zip_strerror(archive);
      zip_discard(archive);
      return fail(text);
    }
    zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), entry.Stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0);
    // A fixed time keeps the archive the same from run to run (1980-01-01 00:00).
    zip_file_set_dostime(archive, static_cast<zip_uint64_t>(index), 0, 0x21, 0);
  }
  if (zip_close(archive) != 0) {
    std::string text = zip_strerror(archive);
    zip_discard(archive);
    return fail(text);
  }
  return FileExists(FileName);
}

bool WriteZipParts(std::u16string_view FileName, const std::vector<String>& Names, const std::vector<String>& Texts) {
  if (Names.size() != Texts.size()) return false;
  try {
    std::vector<TZipEntry> entries;
    for (size_t i = 0; i < Names.size(); ++i) entries.push_back({Names[i], StringToUtf8(Texts[i]), false});
    return WriteZipEntries(FileName, entries);
  } catch (...) {
    return false;
  }
}

bool WriteEmptyHtml(std::u16string_view Target, std::u16string_view Msg) {
  return WriteEncodedTextFile(Target, EmptyHtmlText(Msg), TTextEncoding::Utf8) && FileExists(Target);
}

bool WriteEmptyXhtml(std::u16string_view Target, std::u16string_view Msg) {
  const String br(kCrLf);
  String text = u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + br +
                u"<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
                u"\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">" +
                br +
                u"<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><meta http-equiv=\"Content-Type\" "
                u"content=\"text/html; charset=utf-8\" /><title></title></head><body>" +
                br;
  for (const String& line : EmptyTextLines(Msg)) text += XmlEscapeLine(line) + u"<br />" + br;
  text += u"</body></html>" + br;
  return WriteEncodedTextFile(Target, text, TTextEncoding::Utf8) && FileExists(Target);
}

bool WriteEmptyRtf(std::u16string_view Target, std::u16string_view Msg) {
  const String br(kCrLf);
  String text = u"{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}" + br +
                u"\\viewkind4\\uc1\\pard\\f0\\fs20 ";
  const std::vector<String> lines = EmptyTextLines(Msg);
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) text += u"\\par" + br;
    text += RtfEscapeLine(lines[i]);
  }
  text += u"\\par" + br + u"}";
  return WriteEncodedTextFile(Target, text, TTextEncoding::Ansi) && FileExists(Target);
}

bool WriteEmptySql(std::u16string_view Target, std::u16string_view Msg) {
  String text;
  for (const String& line : EmptyTextLines(Msg)) text += u"-- " + SqlCommentLine(line) + String(kCrLf);
  return WriteEncodedTextFile(Target, text, TTextEncoding::Utf8) && FileExists(Target);
}

bool WriteEmptyLatex(std::u16string_view Target, std::u16string_view Msg) {
  const String br(kCrLf);
  String text = u"\\documentclass[a4paper]{article}" + br + u"\\usepackage[utf8]{inputenc}" + br +
                u"\\setlength{\\parindent}{0pt}" + br + u"\\begin{document}" + br;
  for (const String& line : EmptyTextLines(Msg)) text += br + LatexEscapeLine(line) + br;
  text += br + u"\\end{document}" + br;
  return WriteEncodedTextFile(Target, text, TTextEncoding::Utf8) && FileExists(Target);
}

bool WriteEmptyMht(std::u16string_view Target, std::u16string_view Msg) {
  std::string text;
  auto line = [&text](std::string_view s) {
    text += s;
    text += "\r\n";
  };
  line("MIME-Version: 1.0");
  line("Content-Type: multipart/related;");
  line("\ttype=\"text/html\";");
  line("\tboundary=\"" + std::string(kQpBoundary) + "\"");
  line("");
  line("This is a multi-part message in MIME format.");
  line("");
  line("--" + std::string(kQpBoundary));
  line("Content-Type: text/html; charset=utf-8");
  line("Content-Transfer-Encoding: quoted-printable");
  line("Content-Location: file:///C:/notice.htm");
  line("");
  text += QuotedPrintable(EmptyHtmlText(Msg));
  text += "\r\n--" + std::string(kQpBoundary) + "--\r\n";
  return WriteEncodedTextFile(Target, platform::AsciiToString(text), TTextEncoding::Ascii) && FileExists(Target);
}

bool WriteEmptyDocx(std::u16string_view Target, std::u16string_view Msg) {
  const String decl = platform::AsciiToString(kXmlDeclStandalone);
  String document =
      decl + u"<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>";
  for (const String& line : EmptyTextLines(Msg))
    document += u"<w:p><w:r><w:t xml:space=\"preserve\">" + XmlEscapeLine(line) + u"</w:t></w:r></w:p>";
  document +=
      u"<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/>"
      u"<w:pgMar w:top=\"1134\" w:right=\"1134\" w:bottom=\"1134\" w:left=\"1134\" w:header=\"0\" w:footer=\"0\" "
      u"w:gutter=\"0\"/></w:sectPr></w:body></w:document>";
  const std::vector<String> names = {u"[Content_Types].xml", u"_rels/.rels", u"word/document.xml"};
  const std::vector<String> texts = {
      decl + u"<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
             u"<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
             u"<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
             u"<Override PartName=\"/word/document.xml\" "
             u"ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
             u"</Types>",
      decl + u"<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
             u"<Relationship Id=\"rId1\" "
             u"Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
             u"Target=\"word/document.xml\"/></Relationships>",
      document};
  return WriteZipParts(Target, names, texts) && FileExists(Target);
}

bool WriteEmptyXlsx(std::u16string_view Target, std::u16string_view Msg) {
  const String decl = platform::AsciiToString(kXmlDeclStandalone);
  const String main = u"http://schemas.openxmlformats.org/spreadsheetml/2006/main";
  const String rels = u"http://schemas.openxmlformats.org/officeDocument/2006/relationships";
  String sheet = decl + u"<worksheet xmlns=\"" + main +
                 u"\"><cols><col min=\"1\" max=\"1\" width=\"80\" customWidth=\"1\"/></cols><sheetData>";
  const std::vector<String> lines = EmptyTextLines(Msg);
  for (size_t i = 0; i < lines.size(); ++i) {
    const String row = Decimal(static_cast<int64_t>(i + 1));
    sheet += u"<row r=\"" + row + u"\"><c r=\"A" + row + u"\" t=\"inlineStr\"><is><t xml:space=\"preserve\">" +
             XmlEscapeLine(lines[i]) + u"</t></is></c></row>";
  }
  sheet += u"</sheetData></worksheet>";
  const std::vector<String> names = {u"[Content_Types].xml",        u"_rels/.rels",
                                     u"xl/workbook.xml",            u"xl/_rels/workbook.xml.rels",
                                     u"xl/worksheets/sheet1.xml",   u"xl/styles.xml"};
  const std::vector<String> texts = {
      decl + u"<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
             u"<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
             u"<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
             u"<Override PartName=\"/xl/workbook.xml\" "
             u"ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
             u"<Override PartName=\"/xl/worksheets/sheet1.xml\" "
             u"ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
             u"<Override PartName=\"/xl/styles.xml\" "
             u"ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
             u"</Types>",
      decl + u"<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
             u"<Relationship Id=\"rId1\" Type=\"" + rels + u"/officeDocument\" Target=\"xl/workbook.xml\"/>"
             u"</Relationships>",
      decl + u"<workbook xmlns=\"" + main + u"\" xmlns:r=\"" + rels +
          u"\"><sheets><sheet name=\"Info\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>",
      decl + u"<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
             u"<Relationship Id=\"rId1\" Type=\"" + rels + u"/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
             u"<Relationship Id=\"rId2\" Type=\"" + rels + u"/styles\" Target=\"styles.xml\"/>"
             u"</Relationships>",
      sheet,
      decl + u"<styleSheet xmlns=\"" + main +
          u"\"><fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font></fonts>"
          u"<fills count=\"1\"><fill><patternFill patternType=\"none\"/></fill></fills>"
          u"<borders count=\"1\"><border/></borders>"
          u"<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>"
          u"<cellXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/></cellXfs>"
          u"</styleSheet>"};
  return WriteZipParts(Target, names, texts) && FileExists(Target);
}

}  // namespace conversion
