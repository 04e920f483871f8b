// Placeholder results of the XML family (XML, SVG, ODF, JSON), the zipped note,
// and the dispatcher that picks a writer by the target's extension.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>

#include "base/Tokens.h"
#include "base/xFileUtil.h"
#include "conversion/Placeholders.h"
#include "conversion/ZipDelivery.h"
#include "conversion/xPDF7.h"
#include "conversion/xWeb.h"
#include "conversion/xWebInternal.h"
#include "conversion/xWebNotices.h"
#include "platform/rtl/Exception.h"

namespace conversion {

namespace {

using platform::StringToUtf8;

// Writing placeholders by the target's extension is switched off in this program;
// the writers stay complete behind the switch.
constexpr bool kWriteByExtension = false;

constexpr size_t kSvgLineWidth = 58;

String Decimal(int64_t value) {
  char buffer[24];
  auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  return platform::AsciiToString(std::string_view(buffer, static_cast<size_t>(end - buffer)));
}

String OrDefault(std::u16string_view msg) { return msg.empty() ? String(kEmptyFileMessage) : String(msg); }

String ChangeExt(std::u16string_view fileName, std::u16string_view ext) {
  return base::FileNameNoExt(fileName, true) + String(ext);
}

void DeleteFile(std::u16string_view fileName) { unlink(StringToUtf8(fileName).c_str()); }

String JsonEscape(std::u16string_view text) {
  static constexpr char16_t kHex[] = u"0123456789ABCDEF";
  String out;
  for (char16_t c : text) {
    switch (c) {
      case u'\b':
        out += u"\\b";
        break;
      case u'\t':
        out += u"\\t";
        break;
      case u'\n':
        out += u"\\n";
        break;
      case u'\f':
        out += u"\\f";
        break;
      case u'\r':
        out += u"\\r";
        break;
      case u'"':
        out += u"\\\"";
        break;
      case u'\\':
        out += u"\\\\";
        break;
      default:
        if (c < 32) {
          out += u"\\u00";
          out.push_back(kHex[c >> 4]);
          out.push_back(kHex[c & 15]);
        } else {
          out.push_back(c);
        }
    }
  }
  return out;
}

bool IsBlank(std::u16string_view line) { return detail::TrimBlanks(line).empty(); }

constexpr std::u16string_view kOdfNamespaces =
    u"xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
    u"xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
    u"xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
    u"xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
    u"xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\"";

}  // namespace

namespace detail {

// The by-extension table behind the switch.
void WriteEmptyByExtension(std::u16string_view Target, std::u16string_view Msg) {
  const String ext = base::FileExtLower(Target);
  auto is = [&ext](std::initializer_list<std::u16string_view> list) {
    return std::find(list.begin(), list.end(), std::u16string_view(ext)) != list.end();
  };
  if (is({u"pdf"})) {
    WritePlaceholderPdf(String(Target), String(Msg), false, String());
  } else if (is({u"txt", u"csv", u"vcf", u"md", u"tsv", u"tab", u"xls"})) {
    base::SaveTextFile(Msg, Target, false);
  } else if (is({u"xlsx"})) {
    WriteEmptyXlsx(Target, Msg);
  } else if (is({u"xml"})) {
    MakeEmptyXML(Target, Msg);
  } else if (is({u"svg"})) {
    MakeEmptySVG(Target, Msg);
  } else if (is({u"xhtml", u"xhtm"})) {
    WriteEmptyXhtml(Target, Msg);
  } else if (is({u"htm", u"html"})) {
    WriteEmptyHtml(Target, Msg);
  } else if (is({u"docx"})) {
    WriteEmptyDocx(Target, Msg);
  } else if (is({u"doc", u"rtf"})) {
    WriteEmptyRtf(Target, Msg);
  } else if (is({u"odt"})) {
    MakeEmptyODT(Target, Msg);
  } else if (is({u"ods"})) {
    MakeEmptyODS(Target, Msg);
  } else if (is({u"json"})) {
    MakeEmptyJSON(Target, Msg);
  } else if (is({u"sql"})) {
    WriteEmptySql(Target, Msg);
  } else if (is({u"tex", u"latex"})) {
    WriteEmptyLatex(Target, Msg);
  } else if (is({u"mht"})) {
    WriteEmptyMht(Target, Msg);
  } else if (is({u"jpg", u"png", u"bmp", u"tif", u"tiff", u"gif", u"webp", u"ico", u"jpeg", u"jpe", u"jfif", u"jp2",
                 u"j2k", u"tga", u"pxm"})) {
    // The conversion deletes the intermediate PDF (its third argument).
    const String pdf = String(Target) + u"_.pdf";
    WritePlaceholderPdf(pdf, String(Msg), false, String());
    Convert_PDF_to_Image(pdf, String(Target), true, -1, 96);
  } else if (is({u"mp3", u"dxf", u"dwg", u"hpgl", u"plt", u"cgm", u"eps", u"ps", u"emf", u"wmf", u"stl"})) {
    DeleteFile(Target);
    MakeEmptyZipNote(Target, Msg);
  }
}

}  // namespace detail

bool WriteEmptyResult(std::u16string_view Target, std::u16string_view Msg) {
  const String message = OrDefault(Msg);
  if constexpr (kWriteByExtension) detail::WriteEmptyByExtension(Target, message);
  return false;
}

void MakeEmptyXML(std::u16string_view Target, std::u16string_view Msg) {
  const String text = u"<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<Info>\r\n" +
                      XmlEscapeBasic(OrDefault(Msg)) + u"\r\n</Info>\r\n";
  WriteEncodedTextFile(Target, text, TTextEncoding::Utf8);
}

bool MakeEmptySVG(std::u16string_view Target, std::u16string_view Msg) {
  std::vector<String> display;
  bool wrapped = false;
  for (const String& line : EmptyTextLines(Msg)) {
    String current;
    size_t produced = 0;
    size_t pos = 0;
    while (pos < line.size()) {
      const size_t start = line.find_first_not_of(u' ', pos);
      if (start == String::npos) break;
      size_t end = line.find(u' ', start);
      if (end == String::npos) end = line.size();
      const std::u16string_view word = std::u16string_view(line).substr(start, end - start);
      if (current.empty()) {
        current = String(word);
      } else if (current.size() + 1 + word.size() <= kSvgLineWidth) {
        current += u" " + String(word);
      } else {
        display.push_back(std::move(current));
        ++produced;
        current = String(word);
      }
      pos = end;
    }
    display.push_back(std::move(current));
    if (++produced > 1) wrapped = true;
  }
  if (display.empty()) display.emplace_back();
  size_t longest = 1;
  for (const String& d : display) longest = std::max(longest, d.size());
  const int64_t width = std::max<int64_t>(300, 9 * static_cast<int64_t>(longest) + 36);
  const int64_t height = std::max<int64_t>(100, 22 * static_cast<int64_t>(display.size()) + 40);
  const String br = u"\r\n";
  String text = u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + br + u"<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
                Decimal(width) + u"\" height=\"" + Decimal(height) + u"\" viewBox=\"0 0 " + Decimal(width) + u" " +
                Decimal(height) + u"\">" + br;
  if (wrapped) text += u"<desc>" + XmlEscapeBasic(OrDefault(Msg)) + u"</desc>" + br;
  for (size_t k = 0; k < display.size(); ++k)
    text += u"<text x=\"18\" y=\"" + Decimal(32 + 22 * static_cast<int64_t>(k)) +
            u"\" font-family=\"Verdana\" font-size=\"16\">" + XmlEscapeBasic(display[k]) + u"</text>" + br;
  text += u"</svg>" + br;
  return WriteEncodedTextFile(Target, text, TTextEncoding::Utf8Bom) && detail::FileBytes(Target) >= 0;
}

bool MakeEmptyODF(std::u16string_view Target, std::u16string_view MediaType, std::u16string_view OfficeBody) {
  DeleteFile(Target);
  const String media(MediaType);
  const String decl = u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  const String manifest =
      decl +
      u"<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\" "
      u"manifest:version=\"1.2\">\n"
      u" <manifest:file-entry manifest:full-path=\"/\" manifest:version=\"1.2\" manifest:media-type=\"" +
      media +
      u"\"/>\n"
      u" <manifest:file-entry manifest:full-path=\"content.xml\" manifest:media-type=\"text/xml\"/>\n"
      u" <manifest:file-entry manifest:full-path=\"styles.xml\" manifest:media-type=\"text/xml\"/>\n"
      u"</manifest:manifest>\n";
  const String styles =
      decl + u"<office:document-styles " + String(kOdfNamespaces) +
      u" xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\" office:version=\"1.2\">\n"
      u"  <office:font-face-decls>\n"
      u"    <style:font-face style:name=\"Liberation Serif\" svg:font-family=\"'Liberation Serif'\"/>\n"
      u"  </office:font-face-decls>\n"
      u"  <office:styles>\n"
      u"    <style:default-style style:family=\"paragraph\">\n"
      u"      <style:text-properties style:font-name=\"Liberation Serif\" fo:font-size=\"12pt\"/>\n"
      u"    </style:default-style>\n"
      u"    <style:style style:name=\"Standard\" style:family=\"paragraph\" style:class=\"text\"/>\n"
      u"  </office:styles>\n"
      u"  <office:automatic-styles>\n"
      u"    <style:page-layout style:name=\"PL1\">\n"
      u"      <style:page-layout-properties fo:page-width=\"8.27in\" fo:page-height=\"11.69in\" "
      u"style:print-orientation=\"portrait\" fo:margin-top=\"0.79in\" fo:margin-bottom=\"0.79in\" "
      u"fo:margin-left=\"0.79in\" fo:margin-right=\"0.79in\"/>\n"
      u"    </style:page-layout>\n"
      u"  </office:automatic-styles>\n"
      u"  <office:master-styles>\n"
      u"    <style:master-page style:name=\"Standard\" style:page-layout-name=\"PL1\"/>\n"
      u"  </office:master-styles>\n"
      u"</office:document-styles>\n";
  const String content = decl + u"<office:document-content " + String(kOdfNamespaces) +
                         u" office:version=\"1.2\">\n  <office:body>\n" + String(OfficeBody) +
                         u"  </office:body>\n</office:document-content>\n";
  try {
    String error;
    const std::vector<TZipEntry> entries = {
        {u"mimetype", StringToUtf8(media), true},
        {u"META-INF/manifest.xml", StringToUtf8(manifest), false},
        {u"styles.xml", StringToUtf8(styles), false},
        {u"content.xml", StringToUtf8(content), false},
    };
    if (!WriteZipEntries(Target, entries, &error)) throw platform::Exception(error);
  } catch (const std::exception& e) {
    DeliverAppInfo(u"MakeEmptyODF failed: " + platform::Utf8ToString(e.what()), Target);
  }
  if (detail::FileBytes(Target) > 0) return true;
  DeleteFile(Target);
  return false;
}

bool MakeEmptyODT(std::u16string_view Target, std::u16string_view Msg) {
  String body = u"    <office:text>\n";
  for (const String& line : EmptyTextLines(Msg)) {
    if (IsBlank(line))
      body += u"      <text:p text:style-name=\"Standard\"/>\n";
    else
      body += u"      <text:p text:style-name=\"Standard\">" + XmlEscapeBasic(line) + u"</text:p>\n";
  }
  body += u"    </office:text>\n";
  return MakeEmptyODF(Target, u"application/vnd.oasis.opendocument.text", body);
}

bool MakeEmptyODS(std::u16string_view Target, std::u16string_view Msg) {
  String body = u"    <office:spreadsheet>\n      <table:table table:name=\"Info\">\n        <table:table-column/>\n";
  for (const String& line : EmptyTextLines(Msg)) {
    if (IsBlank(line))
      body += u"        <table:table-row><table:table-cell/></table:table-row>\n";
    else
      body += u"        <table:table-row><table:table-cell office:value-type=\"string\"><text:p>" +
              XmlEscapeBasic(line) + u"</text:p></table:table-cell></table:table-row>\n";
  }
  body += u"      </table:table>\n    </office:spreadsheet>\n";
  return MakeEmptyODF(Target, u"application/vnd.oasis.opendocument.spreadsheet", body);
}

bool MakeEmptyJSON(std::u16string_view Target, std::u16string_view Msg) {
  DeleteFile(Target);
  try {
    const String text = u"{\n  \"Info\": \"" + JsonEscape(OrDefault(Msg)) + u"\"\n}\n";
    if (!WriteEncodedTextFile(Target, text, TTextEncoding::Utf8))
      throw platform::Exception(u"Cannot create file \"" + String(Target) + u"\"");
  } catch (const std::exception& e) {
    DeliverAppInfo(u"MakeEmptyJSON failed: " + platform::Utf8ToString(e.what()), Target);
  }
  return detail::FileBytes(Target) > 0;
}

void MakeEmptyZipNote(std::u16string_view Target, std::u16string_view Msg) {
  const String textFile = ChangeExt(Target, u".txt");
  base::SaveTextFile(OrDefault(Msg), textFile, false);
  const String zipFile = ChangeExt(Target, u".zip");
  DeleteFile(zipFile);
  const String part = PartFileName(zipFile);
  const std::vector<uint8_t> bytes = base::ReadFileBytes(textFile);
  const std::vector<TZipEntry> entries = {
      {base::ExtractFileNameAny(textFile), std::string(bytes.begin(), bytes.end()), false}};
  if (WriteZipEntries(part, entries))
    CommitPartFile(part, zipFile);
  else
    DropPartFile(part);
}

}  // namespace conversion
