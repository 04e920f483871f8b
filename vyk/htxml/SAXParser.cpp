#include "vyk/htxml/SAXParser.h"

#include <cstring>

#include "platform/rtl/BinaryStream.h"
#include "platform/rtl/CodePage.h"
#include "vyk/htmlpars/Attributes.h"
#include "vyk/htmlpars/Entities.h"
#include "vyk/htutils/FastString.h"
#include "vyk/htxml/XMLNode.h"

namespace vyk {

namespace {

// Before a reference is read, at least this many bytes are brought into the window
// (when the stream has them), so that the 25-byte scan for its end is not cut short
// by the window's end.
constexpr int32_t kEntityLookahead = 32;
constexpr int32_t kEntityScanLimit = 25;
// A text step refills a window holding fewer bytes than this.
constexpr int32_t kTextRefill = 128;

bool IsBlank(uint8_t b) { return b <= 0x20; }

bool IsNameStop(uint8_t b) { return b <= 0x20 || b == '"' || b == '/' || b == '>'; }

void AppendCodePoint(String& s, uint32_t cp) {
  if (cp <= 0xFFFF) {
    s.push_back(static_cast<char16_t>(cp));
  } else if (cp <= 0x10FFFF) {
    cp -= 0x10000;
    s.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
    s.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
  } else {
    s.append(u"  ");
  }
}

bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

bool IsDocumentTypeName(std::string_view name) {
  constexpr std::string_view kDoctype = "!DOCTYPE";
  if (name.size() != kDoctype.size()) return false;
  for (size_t i = 0; i < name.size(); ++i) {
    char c = name[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    if (c != kDoctype[i]) return false;
  }
  return true;
}

String TagWithoutPrefix(const String& tag) {
  const size_t colon = tag.find(u':');
  return colon == String::npos ? tag : tag.substr(colon + 1);
}

// Code pages the byte scanner can use: known to the platform and not UTF-16/32.
bool UsableCodePage(uint32_t cp) {
  if (cp == 1200 || cp == 1201 || cp == 12000 || cp == 12001) return false;
  try {
    platform::DecodeCodePage(static_cast<int>(cp), "a");
    return true;
  } catch (const platform::Exception&) {
    return false;
  }
}

}  // namespace

THtSAXXMLParser::THtSAXXMLParser(platform::TStream* ASourceStream, THtmlEncoding AEncoding)
    : FStream(ASourceStream),
      FEncoding(AEncoding),
      FAttributes(std::make_unique<THtAttributes>(false)),
      FBuf(std::make_unique<uint8_t[]>(kWindowSize)) {
  FillBuffer();
  if (FBufEnd > 5) {
    if (FBuf[0] == 0xEF && FBuf[1] == 0xBB && FBuf[2] == 0xBF) {
      FEncoding = heUTF8;
      FBufStart = 3;
    } else if (FBuf[0] == 0xFE && FBuf[1] == 0xFF) {
      FEncoding = heUTF16;
      FBufStart = 2;
    }
  }
  // Deliberately refused rather than misread: every scan below looks at single bytes.
  if (FEncoding == heUTF16) throw EHtXML(u"The SAX XML parser cannot read UTF-16 input");
}

std::unique_ptr<THtSAXXMLParser> THtSAXXMLParser::CreateFromFile(const String& AFileName, THtmlEncoding AEncoding) {
  auto stream = std::make_unique<platform::TFileStream>(std::filesystem::path(platform::StringToUtf8(AFileName)),
                                                        platform::FileMode::OpenRead);
  auto parser = std::make_unique<THtSAXXMLParser>(stream.get(), AEncoding);
  parser->FOwnStream = std::move(stream);
  return parser;
}

THtSAXXMLParser::~THtSAXXMLParser() = default;

int32_t THtSAXXMLParser::FillBuffer() {
  const int32_t unread = FBufEnd - FBufStart;
  if (FBufStart > 0) {
    if (unread > 0) std::memmove(FBuf.get(), FBuf.get() + FBufStart, static_cast<size_t>(unread));
    FBufPosition += FBufStart;
    FBufStart = 0;
    FBufEnd = unread;
  }
  if (FBufEnd >= kWindowSize) return 0;
  const size_t got = FStream->Read(FBuf.get() + FBufEnd, static_cast<size_t>(kWindowSize - FBufEnd));
  FBufEnd += static_cast<int32_t>(got);
  return static_cast<int32_t>(got);
}

bool THtSAXXMLParser::HasByte(int32_t Offset) {
  while (FBufStart + Offset >= FBufEnd)
    if (FillBuffer() == 0) return false;
  return true;
}

template <class Stop>
bool THtSAXXMLParser::Collect(std::string& Out, Stop&& StopAt) {
  for (;;) {
    if (FBufStart >= FBufEnd && FillBuffer() == 0) return false;
    const uint8_t* buf = FBuf.get();
    int32_t i = FBufStart;
    while (i < FBufEnd && !StopAt(buf[i])) ++i;
    Out.append(reinterpret_cast<const char*>(buf + FBufStart), static_cast<size_t>(i - FBufStart));
    FBufStart = i;
    if (i < FBufEnd) return true;
  }
}

void THtSAXXMLParser::SkipBlanks() {
  while (HasByte() && IsBlank(ByteAt())) ++FBufStart;
}

std::string THtSAXXMLParser::ReadNameBytes() {
  std::string name;
  Collect(name, IsNameStop);
  return name;
}

void THtSAXXMLParser::Decode(std::string_view Bytes, String& Out) const {
  if (Bytes.empty()) return;
  bool ascii = true;
  for (char c : Bytes)
    if (static_cast<uint8_t>(c) >= 0x80) {
      ascii = false;
      break;
    }
  if (ascii) {
    const size_t at = Out.size();
    Out.resize(at + Bytes.size());
    for (size_t i = 0; i < Bytes.size(); ++i) Out[at + i] = static_cast<uint8_t>(Bytes[i]);
    return;
  }
  switch (FEncoding) {
    case heUTF8:
      Out += platform::Utf8ToString(Bytes);
      break;
    case heANSI:
      Out +=
          FCodePage == 0 ? platform::AnsiToString(Bytes) : platform::DecodeCodePage(static_cast<int>(FCodePage), Bytes);
      break;
    default:
      Out += platform::AnsiToString(Bytes);
      break;
  }
}

// The bytes of a run are collected whole across refills and decoded between
// references: a multi-byte sequence cut by the window's end is never decoded in two
// pieces.
template <class Stop>
bool THtSAXXMLParser::ReadDecoded(String& Out, Stop&& StopAt) {
  std::string run;
  for (;;) {
    const bool stopped = Collect(run, [&](uint8_t b) { return b == '&' || StopAt(b); });
    if (!stopped) break;
    if (ByteAt() != '&') {
      Decode(run, Out);
      return true;
    }
    Decode(run, Out);
    run.clear();
    ++FBufStart;
    AppendCodePoint(Out, ReadEntity());
  }
  Decode(run, Out);
  return false;
}

uint32_t THtSAXXMLParser::ReadEntity() {
  if (FBufEnd - FBufStart < kEntityLookahead) FillBuffer();
  const int32_t remaining = FBufEnd - FBufStart;
  const uint8_t* p = FBuf.get() + FBufStart;
  auto consume = [&](int32_t n) { FBufStart += n < remaining ? n : remaining; };

  if (remaining >= 3 && p[0] != '#') {
    if (std::memcmp(p, "lt;", 3) == 0) return consume(3), u'<';
    if (std::memcmp(p, "gt;", 3) == 0) return consume(3), u'>';
    if (std::memcmp(p, "quo", 3) == 0) return consume(5), u'"';
    if (std::memcmp(p, "amp", 3) == 0) return consume(4), u'&';
    if (std::memcmp(p, "nbs", 3) == 0) return consume(remaining > 4 && p[4] == ';' ? 5 : 4), 0xA0;
  }

  int32_t end = 0;
  while (end < remaining && end < kEntityScanLimit && p[end] != ';' && p[end] != ' ') ++end;
  if (end >= remaining) return u'&';
  const bool numeric = remaining > 0 && p[0] == '#';
  if (p[end] != ';' && !numeric) return u'&';

  uint64_t value = 0;
  int32_t digits = 0;
  if (numeric && end > 1 && p[1] == 'x') {
    for (int32_t i = 2; i < end; ++i, ++digits) {
      const uint8_t c = p[i];
      uint32_t digit;
      if (c >= '0' && c <= '9')
        digit = c - '0';
      else if (c >= 'A' && c <= 'F')
        digit = c - 'A' + 10;
      else if (c >= 'a' && c <= 'f')
        digit = c - 'a' + 10;
      else
        break;
      // Anything past U+10FFFF answers the same; keep the sum from overflowing.
      if (value <= 0x10FFFF) value = value * 16 + digit;
    }
  } else if (numeric) {
    for (int32_t i = 1; i < end && p[i] >= '0' && p[i] <= '9'; ++i, ++digits) {
      value = value * 10 + (p[i] - '0');
      if (value >= 429496730) break;
    }
  } else {
    String name;
    name.reserve(static_cast<size_t>(end));
    for (int32_t i = 0; i < end; ++i) name.push_back(p[i]);
    const THtEntityDictionary* entities = HtEntities();
    value = entities ? entities->FindEntity(name) : 0;
    // Deliberately an unknown name stays as written (read on as text) rather than
    // being dropped: a document's own entities are not expanded, but not lost either.
    if (value == 0) return u'&';
  }
  // Deliberately a number without digits ("&#;", "&#x;") stays as written, rather
  // than reading as U+0000.
  if (numeric && digits == 0) return u'&';
  consume(end + 1);
  return value > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(value);
}

void THtSAXXMLParser::ReadAttribute(bool AStore) {
  std::string name;
  const bool more = Collect(name, [](uint8_t b) { return b <= 0x20 || b == '"' || b == '/' || b == '=' || b == '>'; });
  FAttrname.clear();
  if (AStore) Decode(name, FAttrname);
  if (!more) return;
  SkipBlanks();
  if (!HasByte()) return;
  if (ByteAt() != '=' && !name.empty()) return;  // a name without a value is not stored
  ++FBufStart;                                   // the '=', or the delimiter that ended an empty name
  SkipBlanks();
  FAttrvalue.clear();
  if (HasByte() && ByteAt() == '"') {
    ++FBufStart;
    if (ReadDecoded(FAttrvalue, [](uint8_t b) { return b == '"'; })) ++FBufStart;
  } else {
    ReadDecoded(FAttrvalue, [](uint8_t b) { return (b >= 0x08 && b <= 0x20) || b == '"' || b == '>'; });
  }
  // Past the limit an attribute is read and dropped, as in the markup parser.
  if (AStore && !name.empty() && FReadAttributes.size() < static_cast<size_t>(kHtMaxAttributesPerElement))
    FReadAttributes.push_back({FAttrname, FAttrvalue, false});
}

void THtSAXXMLParser::ApplyDeclaration() {
  FEncodingProcessed = true;
  String encoding = FAttributes->GetAttribute(u"encoding");
  for (char16_t& c : encoding)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
  const uint32_t cp = THtmlParser::CharsettoCodepage(encoding);
  if (cp == 65001) {
    FEncoding = heUTF8;
  } else if (cp != 0 && UsableCodePage(cp)) {
    // Deliberately skipped for code pages the byte scanner cannot use (a UTF-16
    // declaration on 8-bit bytes is wrong anyway).
    FEncoding = heANSI;
    FCodePage = cp;
  }
}

bool THtSAXXMLParser::Next() {
  if (!HasByte()) return false;
  const uint8_t b = ByteAt();
  if ((b == '/' || b == '?') && FLastEvent == seTagStart && HasByte(1) && ByteAt(1) == '>') {
    FBufStart += 2;
    FLastEvent = seTagEnd;
    --Level;
    return true;
  }
  if (b == '<') {
    if (HasByte(1) && ByteAt(1) == '/') {
      FBufStart += 2;
      const std::string name = ReadNameBytes();
      FTag.clear();
      Decode(name, FTag);
      FTagNS = TagWithoutPrefix(FTag);
      if (HasByte()) ++FBufStart;  // the '>'
      FLastEvent = seTagEnd;
      --Level;
      return true;
    }
    ++FBufStart;
    const std::string name = ReadNameBytes();
    FTag.clear();
    Decode(name, FTag);
    FTagNS = TagWithoutPrefix(FTag);
    ++Level;
    FAttributes->Clear();
    FReadAttributes.clear();
    if (IsDocumentTypeName(name)) {
      // Its internal subset is markup, not attributes and text.
      SkipDocumentType();
      FLastEvent = seTagStart;
      return true;
    }
    for (;;) {
      SkipBlanks();
      if (!HasByte()) break;
      const uint8_t c = ByteAt();
      if (c == '/' || c == '>' || c == '?') break;
      ReadAttribute(true);
    }
    FAttributes->AssignRead(FReadAttributes, THtRepeatedNames::KeepAll);
    // A '/' or '?' stays to make the end event of the next call.
    if (HasByte() && ByteAt() == '>') ++FBufStart;
    if (!FEncodingProcessed && FTag == u"?xml") ApplyDeclaration();
    FLastEvent = seTagStart;
    return true;
  }
  FLastEvent = seText;
  FText.clear();
  ReadDecoded(FText, [](uint8_t c) { return c == '<'; });
  return true;
}

void THtSAXXMLParser::SkipLevel() {
  const int32_t level = Level;
  while (Level >= level && Next()) {
  }
}

String THtSAXXMLParser::GetAttr(std::u16string_view AttrName) const { return FAttributes->GetAttribute(AttrName); }

void THtSAXXMLParser::TextStep(TFastString& FS, bool InHead) {
  if (FBufEnd - FBufStart < kTextRefill) FillBuffer();
  if (HasByte() && IsBlank(ByteAt())) {
    while (HasByte(1) && IsBlank(ByteAt(1))) ++FBufStart;
    if (FS.LastChar() <= u' ') ++FBufStart;
  }
  String text;
  std::string run;
  bool firstRun = true;
  auto flush = [&] {
    if (firstRun && !run.empty()) {
      bool blanks = true;
      for (char c : run) blanks = blanks && IsBlank(static_cast<uint8_t>(c));
      // A whitespace-only run stands as one space, in the head too.
      if (blanks)
        FS.AddChar(u' ');
      else
        Decode(run, text);
    } else {
      Decode(run, text);
    }
    firstRun = false;
    run.clear();
  };
  for (;;) {
    const bool stopped = Collect(run, [](uint8_t c) { return c == '<' || c == '&'; });
    flush();
    if (!stopped || ByteAt() == '<') break;
    ++FBufStart;
    AppendCodePoint(text, ReadEntity());
  }
  if (!InHead) FS.Add(text);
}

void THtSAXXMLParser::SkipDocumentType() {
  // Up to the '>' outside quotes and outside the bracketed subset; comments and
  // processing instructions inside the subset may hold quotes and brackets of their own.
  uint8_t quote = 0;
  int32_t depth = 0;
  auto skipPast = [this](std::string_view close) {
    while (HasByte(static_cast<int32_t>(close.size()) - 1)) {
      bool at = true;
      for (size_t i = 0; i < close.size() && at; ++i) at = ByteAt(static_cast<int32_t>(i)) == close[i];
      if (at) {
        FBufStart += static_cast<int32_t>(close.size());
        return;
      }
      ++FBufStart;
    }
    FBufStart = FBufEnd;  // cut by the end of the data
  };
  while (HasByte()) {
    const uint8_t c = ByteAt();
    if (quote) {
      ++FBufStart;
      if (c == quote) quote = 0;
      continue;
    }
    if (depth > 0 && c == '<' && HasByte(3) && ByteAt(1) == '!' && ByteAt(2) == '-' && ByteAt(3) == '-') {
      FBufStart += 4;
      skipPast("-->");
      continue;
    }
    if (depth > 0 && c == '<' && HasByte(1) && ByteAt(1) == '?') {
      FBufStart += 2;
      skipPast("?>");
      continue;
    }
    ++FBufStart;
    if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '[') {
      ++depth;
    } else if (c == ']') {
      if (depth > 0) --depth;
    } else if (c == '>' && depth == 0) {
      return;
    }
  }
}

void THtSAXXMLParser::ExtractText(TFastString& FS, const THtTextCallback& AOnText) {
  bool inHead = false;
  auto breakLine = [&](const std::string& name) {
    if (FS.LastChar() != u'\r' &&
        (StartsWith(name, "p") || StartsWith(name, "td") || StartsWith(name, "div") || StartsWith(name, "li")))
      FS.AddChar(u'\r');
  };
  while (HasByte()) {
    const uint8_t b = ByteAt();
    if ((b == '/' || b == '?') && FLastEvent == seTagStart && HasByte(1) && ByteAt(1) == '>') {
      FBufStart += 2;
      FLastEvent = seTagEnd;
      --Level;
      continue;
    }
    if (b == '<') {
      if (HasByte(1) && ByteAt(1) == '/') {
        FBufStart += 2;
        const std::string name = ReadNameBytes();
        breakLine(name);
        if (StartsWith(name, "head")) inHead = false;
        if (HasByte()) ++FBufStart;
        FLastEvent = seTagEnd;
        --Level;
        continue;
      }
      ++FBufStart;
      const std::string name = ReadNameBytes();
      breakLine(name);
      if (StartsWith(name, "head")) inHead = true;
      ++Level;
      if (IsDocumentTypeName(name)) {
        // Its internal subset is markup, not text.
        SkipDocumentType();
        FLastEvent = seTagStart;
        continue;
      }
      // Deliberately the declaration met here is applied too, so that a document read
      // only through this call is still decoded by its declared encoding.
      const bool declaration = !FEncodingProcessed && name == "?xml";
      if (declaration) FAttributes->Clear();
      FReadAttributes.clear();
      for (;;) {
        SkipBlanks();
        if (!HasByte()) break;
        const uint8_t c = ByteAt();
        if (c == '/' || c == '>' || c == '?') break;
        ReadAttribute(declaration);
      }
      if (declaration) FAttributes->AssignRead(FReadAttributes, THtRepeatedNames::KeepAll);
      if (HasByte() && ByteAt() == '>') ++FBufStart;
      if (declaration) ApplyDeclaration();
      FLastEvent = seTagStart;
      continue;
    }
    FLastEvent = seText;
    TextStep(FS, inHead);
    if (AOnText && !AOnText(this, FS)) return;
  }
}

}  // namespace vyk
