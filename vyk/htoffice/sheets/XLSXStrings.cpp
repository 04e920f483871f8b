// The shared string table of an XLSX workbook and the rich-text runs of its items and
// of inline strings: an item with runs becomes a fragment of span elements, one without
// stays plain text.
#include <algorithm>
#include <string>

#include "platform/rtl/BinaryStream.h"
#include "platform/rtl/ZipArchive.h"
#include "vyk/htmlpars/Attributes.h"
#include "vyk/htmlpars/HtNode.h"
#include "vyk/htmlpars/HtmlOutput.h"
#include "vyk/htoffice/CssEscape.h"
#include "vyk/htoffice/ooxml/OfficeColors.h"
#include "vyk/htoffice/ooxml/ZipEntries.h"
#include "vyk/htoffice/sheets/SheetCss.h"
#include "vyk/htoffice/sheets/XLSXDocument.h"
#include "vyk/htutils/Numbers.h"
#include "vyk/htutils/StringUtils.h"
#include "vyk/htxml/SAXParser.h"

namespace vyk {

namespace {

bool IsHexDigit(char16_t C) {
  return (C >= u'0' && C <= u'9') || (C >= u'a' && C <= u'f') || (C >= u'A' && C <= u'F');
}

// The CSS colour of a run's "color" element, empty for none: an indexed colour of the
// workbook, else six hexadecimal digits of "rgb", else a tinted theme colour.
String RunColorCss(const TXLSXDocument& Document, const THtSAXXMLParser& Parser) {
  if (Parser.Attributes()->Indexof(u"indexed") >= 0) {
    int32_t index;
    if (!HtTryStrToInt(Parser.GetAttr(u"indexed"), index)) index = 64;
    return index == 64 || index < 0 ? String() : Document.IndexedColor(index);
  }
  if (Parser.Attributes()->Indexof(u"rgb") >= 0) {
    const String rgb = Parser.GetAttr(u"rgb");
    if (rgb.size() < 6) return {};
    const std::u16string_view six = std::u16string_view(rgb).substr(rgb.size() - 6);
    if (!std::all_of(six.begin(), six.end(), IsHexDigit)) return {};
    return u"#" + String(six);
  }
  int32_t theme;
  if (Parser.Attributes()->Indexof(u"theme") < 0 || !HtTryStrToInt(Parser.GetAttr(u"theme"), theme) || theme < 0)
    return {};
  String color = Document.ThemeColor(theme);
  if (Parser.Attributes()->Indexof(u"tint") >= 0) color = XlsxTintColor(color, HtStrToFloat(Parser.GetAttr(u"tint")));
  return CssColorOr(color, u"");
}

}  // namespace

void TXLSXDocument::LoadSharedStrings() {
  const int64_t index = Package ? Package->IndexOf("xl/sharedStrings.xml") : -1;
  if (index < 0) return;
  THtBytes bytes = ReadZipEntryTrimmed(*Package, index);
  const int64_t partSize = static_cast<int64_t>(bytes.size());
  platform::TMemoryStream stream(std::move(bytes));
  ReadSharedStrings(stream, partSize);
}

void TXLSXDocument::ReadSharedStrings(platform::TStream& Stream, int64_t PartSize) {
  const std::unique_ptr<THtSAXXMLParser> own = SheetPartParser(Stream);
  THtSAXXMLParser& parser = *own;
  bool found = false;
  while (!found && parser.Next())
    found = parser.EventType() == seTagStart && HtEndsWith(parser.Tag(), u"sst");
  if (!found) return;
  int32_t declared = kDefaultSharedStringCount;
  if (parser.Attributes()->Indexof(u"uniqueCount") >= 0) {
    const String count = parser.GetAttr(u"uniqueCount");
    if (!HtTryStrToInt(count, declared)) throw platform::EConvertError(u"'" + count + u"' is not a valid integer value");
  }
  // An item takes at least 8 bytes ("<si></si>"): a count the part cannot hold is not
  // asked for at once.
  const int64_t room = PartSize / 8 + 1;
  FSharedStrings.assign(
      static_cast<size_t>(std::clamp<int64_t>(declared, 0, std::min<int64_t>(room, kMaxSharedStringPresize))), {});
  const int32_t tableLevel = parser.Level;
  const int32_t itemLevel = tableLevel + 1;
  size_t count = 0;
  while (parser.Next() && parser.Level >= tableLevel) {
    if (parser.EventType() != seTagStart || parser.Level != itemLevel) continue;
    if (count == FSharedStrings.size()) FSharedStrings.resize(count + 16);
    TXlsxSharedString& item = FSharedStrings[count++];
    ReadRichText(parser, item.Text, item.IsHtml);
  }
}

void TXLSXDocument::ReadRichText(THtSAXXMLParser& Parser, String& Text, bool& IsHtml) {
  Text.clear();
  IsHtml = false;
  const int32_t level = Parser.Level;
  // Text is taken only inside a "t" element.
  bool inText = false;
  bool styleOpen = false, bold = false, italic = false, colored = false;
  const auto closeStyle = [&] {
    if (styleOpen) Text += u"\">";
    styleOpen = false;
  };
  while (Parser.Next() && Parser.Level >= level) {
    const String& tag = Parser.TagNS();
    switch (Parser.EventType()) {
      case seTagStart:
        inText = tag == u"t";
        if (tag == u"rPh" || tag == u"phoneticPr") {
          Parser.SkipLevel();
          inText = false;
          break;
        }
        if (TextMode) break;
        if (tag == u"r") {
          // Text before the first run becomes markup with the runs.
          if (!IsHtml) Text = HtEncodeEntities(Text);
          IsHtml = true;
          closeStyle();
          Text += u"<span style=\"";
          styleOpen = true;
          bold = italic = colored = false;
        } else if (!styleOpen) {
          // Run properties only count inside a run's open style.
        } else if (tag == u"sz") {
          const String val = Parser.GetAttr(u"val");
          if (IsCssColorWord(val)) Text += u"font-size:" + val + u"pt;";
        } else if (tag == u"rFont") {
          // Escaped for CSS, then for the attribute it stands in.
          Text += u"font-family:'" + HtEncodeEntities(CssEscapeFontFamily(Parser.GetAttr(u"val"), false)) + u"';";
        } else if (tag == u"b") {
          Text += u"font-weight:bold;";
          bold = true;
        } else if (tag == u"i") {
          Text += u"font-style:italic;";
          italic = true;
        } else if (tag == u"color") {
          const String css = RunColorCss(*this, Parser);
          colored = !css.empty();
          if (colored) Text += u"color:" + css + u";";
        }
        break;
      case seTagEnd:
        inText = false;
        if (TextMode) break;
        if (tag == u"rPr" && styleOpen) {
          if (!colored) Text += u"color:#000000;";
          if (!bold) Text += u"font-weight:normal;";
          if (!italic) Text += u"font-style:normal;";
        } else if (tag == u"r" && IsHtml) {
          closeStyle();
          Text += u"</span>";
        }
        break;
      case seText:
        if (!inText) break;
        if (TextMode || !IsHtml) {
          Text += Parser.Text();
        } else {
          closeStyle();
          Text += HtEncodeEntities(Parser.Text());
        }
        break;
    }
  }
}

}  // namespace vyk
