#include "vyk/htoffice/docx/DOCXAltChunk.h"

#include <exception>
#include <memory>

#include "platform/rtl/BinaryStream.h"
#include "vyk/htcanvas/DocumentConverter.h"
#include "vyk/htutils/StringUtils.h"

namespace vyk {

namespace {

// Per thread: conversions on other threads are documents of their own.
thread_local int32_t gAltChunkDepth = 0;

}  // namespace

TAltChunkConverter AltChunkConverter;

int32_t DocxAltChunkDepth() { return gAltChunkDepth; }

TDocxAltChunkScope::TDocxAltChunkScope() { ++gAltChunkDepth; }

TDocxAltChunkScope::~TDocxAltChunkScope() { --gAltChunkDepth; }

namespace {

// The registered formats a chunk may be read as.
constexpr std::u16string_view kChunkFormats[] = {u"HTML", u"HTM", u"RTF", u"TXT", u"DOCX"};

String ChunkFormat(const String& PartName, const THtBytes& Data) {
  const size_t dot = PartName.rfind(u'.');
  const String ext = dot == String::npos ? String() : platform::LowerCase(std::u16string_view(PartName).substr(dot + 1));
  if (ext == u"htm" || ext == u"html" || ext == u"xhtml" || ext == u"xht") return u"HTML";
  if (ext == u"rtf") return u"RTF";
  if (ext == u"txt") return u"TXT";
  if (ext == u"docx" || ext == u"docm" || ext == u"dotx" || ext == u"dotm") return u"DOCX";
  platform::TMemoryStream stream(Data);
  const String sniffed = THtDocumentConverter::GetStreamFormat(stream);
  for (std::u16string_view format : kChunkFormats)
    if (platform::SameText(sniffed, format)) return String(format);
  return {};
}

// Where Tag (lower case, "<body") starts in Text at or after From, in any case.
size_t FindTag(const String& Text, std::u16string_view Tag, size_t From = 0) {
  for (size_t at = Text.find(u'<', From); at != String::npos; at = Text.find(u'<', at + 1)) {
    if (at + Tag.size() > Text.size()) return String::npos;
    if (!platform::SameText(std::u16string_view(Text).substr(at, Tag.size()), Tag)) continue;
    // The name ends there (not "<bodyx").
    const char16_t next = at + Tag.size() < Text.size() ? Text[at + Tag.size()] : u'>';
    if (next == u'>' || next == u' ' || next == u'\t' || next == u'\r' || next == u'\n' || next == u'/') return at;
  }
  return String::npos;
}

// Text without the elements named Name ("style"), their content included.
String WithoutElements(String Text, std::u16string_view Name) {
  const String open = u"<" + String(Name), close = u"</" + String(Name);
  for (size_t at = FindTag(Text, open); at != String::npos; at = FindTag(Text, open, at)) {
    const size_t end = FindTag(Text, close, at);
    const size_t stop = end == String::npos ? String::npos : Text.find(u'>', end);
    Text.erase(at, stop == String::npos ? String::npos : stop + 1 - at);
  }
  return Text;
}

// What a reader's HTML brings into the document: its body's content, or the whole text
// when it has no body element.
String ChunkBody(const String& Html) {
  String body = Html;
  if (const size_t start = FindTag(Html, u"<body"); start != String::npos) {
    const size_t open = Html.find(u'>', start);
    const size_t end = open == String::npos ? String::npos : FindTag(Html, u"</body", open);
    body = open == String::npos ? String() : Html.substr(open + 1, end == String::npos ? String::npos : end - open - 1);
  }
  for (std::u16string_view name : {u"head", u"style", u"script", u"title"}) body = WithoutElements(std::move(body), name);
  return body;
}

}  // namespace

bool DocxReadersAltChunkConverter(const String& PartName, const THtBytes& Data, String& Html) {
  Html.clear();
  if (Data.empty() || DocxAltChunkDepth() > kDocxMaxAltChunkDepth) return false;
  const String format = ChunkFormat(PartName, Data);
  const std::shared_ptr<IHtDocumentConverter> converter =
      format.empty() ? nullptr : THtDocumentConverter::GetConverter(format);
  if (!converter) return false;
  try {
    platform::TMemoryStream stream(Data);
    Html = ChunkBody(converter->StreamtoHTML(stream, nullptr));
  } catch (const std::exception&) {
    Html.clear();
    return false;
  }
  return !Html.empty();
}

void InstallDocxAltChunkConverter() {
  if (!AltChunkConverter) AltChunkConverter = DocxReadersAltChunkConverter;
}

}  // namespace vyk
