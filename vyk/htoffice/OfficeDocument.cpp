#include "vyk/htoffice/OfficeDocument.h"

#include <algorithm>
#include <filesystem>

#include "platform/rtl/BinaryStream.h"
#include "platform/rtl/Exception.h"

namespace vyk {

constinit const THtOfficeDocumentClassInfo THtOfficeDocument::ClassInfo{"THtOfficeDocument", nullptr};

THtOfficeDocument::THtOfficeDocument() = default;
THtOfficeDocument::~THtOfficeDocument() = default;

void THtOfficeDocument::LoadFromFile(const String& AFileName) {
  const std::filesystem::path path(platform::StringToUtf8(AFileName));
  FileName = AFileName;
  ShortFileName = platform::Utf8ToString(path.filename().string());
  platform::TFileStream stream(path, platform::FileMode::OpenRead);
  LoadFromStream(&stream);
  FStream = nullptr;
}

void THtOfficeDocument::LoadFromStream(platform::TStream* AStream) {
  if (!AStream) throw platform::Exception(std::string_view("Input stream is null"));
  FStream = AStream;
  FStreamEnd = AStream->Size();
  ParseDocument();
}

THtBytes THtOfficeDocument::ReadRest() {
  THtBytes bytes;
  if (!FStream) return bytes;
  const int64_t left = FStreamEnd - FStream->Position();
  if (left <= 0) return bytes;
  bytes.resize(static_cast<size_t>(left));
  bytes.resize(FStream->Read(bytes.data(), bytes.size()));
  return bytes;
}

String THtOfficeDocument::GetStyledHTML() {
  const String styles = GetStyles();
  if (styles.empty()) return GetHTML();
  return u"<style>" + styles + u"</style>" + GetHTML();
}

String THtOfficeDocument::AsText() const {
  const String html = GetHTML();
  String out;
  bool inTag = false;
  for (size_t i = 0; i < html.size(); ++i) {
    const char16_t c = html[i];
    if (inTag) {
      inTag = c != u'>';
      continue;
    }
    if (c == u'<') {
      inTag = true;
      continue;
    }
    if (c == u'&') {
      static constexpr std::pair<std::u16string_view, char16_t> kNamed[] = {
          {u"&amp;", u'&'}, {u"&lt;", u'<'}, {u"&gt;", u'>'}, {u"&quot;", u'"'}, {u"&apos;", u'\''}};
      const std::u16string_view rest = std::u16string_view(html).substr(i);
      bool named = false;
      for (const auto& [name, ch] : kNamed)
        if (rest.starts_with(name)) {
          out.push_back(ch);
          i += name.size() - 1;
          named = true;
          break;
        }
      if (named) continue;
      if (rest.starts_with(u"&#")) {
        const size_t end = rest.find(u';');
        uint32_t value = 0;
        bool digits = end != std::u16string_view::npos && end > 2 && end < 10;
        for (size_t k = 2; digits && k < end; ++k) {
          if (rest[k] < u'0' || rest[k] > u'9') digits = false;
          else value = value * 10 + (rest[k] - u'0');
        }
        if (digits && value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF)) {
          if (value >= 0x10000) {
            out.push_back(static_cast<char16_t>(0xD800 + ((value - 0x10000) >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + ((value - 0x10000) & 0x3FF)));
          } else {
            out.push_back(static_cast<char16_t>(value));
          }
          i += end;
          continue;
        }
      }
    }
    out.push_back(c);
  }
  // The line breaks writers put between elements are no text.
  const size_t first = out.find_first_not_of(u" \r\n\t");
  if (first == String::npos) return {};
  return out.substr(first, out.find_last_not_of(u" \r\n\t") - first + 1);
}

// --- the converter object ---

std::unique_ptr<THtOfficeDocument> TBaseConverterInt::NewDocument() {
  const THtClassInfo* c = DocumentClass();
  if (!c || !c->InheritsFrom(&THtOfficeDocument::ClassInfo))
    throw platform::Exception(std::string_view("The converter names no office document class"));
  std::unique_ptr<THtOfficeDocument> doc = static_cast<const THtOfficeDocumentClassInfo*>(c)->Create();
  if (!doc) throw platform::Exception(std::string_view("The converter's document class cannot be created"));
  return doc;
}

String TBaseConverterInt::FiletoHTML(const String& AFileName, const THtPasswordEvent&) {
  const std::unique_ptr<THtOfficeDocument> doc = NewDocument();
  doc->LoadFromFile(AFileName);
  return doc->GetStyledHTML();
}

String TBaseConverterInt::StreamtoHTML(platform::TStream& AStream, const THtPasswordEvent&) {
  const std::unique_ptr<THtOfficeDocument> doc = NewDocument();
  doc->LoadFromStream(&AStream);
  return doc->GetStyledHTML();
}

String TBaseConverterInt::StreamtoText(platform::TStream& AStream, const THtPasswordEvent&,
                                       const THtTextCallback& AOnText) {
  const std::unique_ptr<THtOfficeDocument> doc = NewDocument();
  doc->SetTextMode(true);
  doc->LoadFromStream(&AStream);
  const String text = doc->AsText();
  if (AOnText && !text.empty()) {
    TFastString piece;
    piece.Add(text);
    AOnText(nullptr, piece);
  }
  return text;
}

bool IsSymbolFontName(std::u16string_view Name) {
  static constexpr std::u16string_view kNames[] = {u"symbol",    u"symbolmt",       u"wingdings",
                                                   u"wingdings 2", u"wingdings 3",  u"webdings",
                                                   u"marlett",   u"monotype sorts", u"zapfdingbats",
                                                   u"ms outlook"};
  for (std::u16string_view n : kNames) {
    if (n.size() != Name.size()) continue;
    bool same = true;
    for (size_t i = 0; i < n.size() && same; ++i) {
      char16_t c = Name[i];
      if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
      same = c == n[i];
    }
    if (same) return true;
  }
  return false;
}

}  // namespace vyk
