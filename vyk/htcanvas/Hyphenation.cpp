#include "vyk/htcanvas/Hyphenation.h"

#include <string_view>

#include "platform/rtl/BinaryStream.h"
#include "platform/rtl/CodePage.h"
#include "vyk/htcanvas/CanvasModule.h"
#include "vyk/htcanvas/TextCase.h"
#include "vyk/htdictionary.h"

namespace vyk {

namespace {

constexpr int64_t kLanguagesCapacity = 16;
constexpr int64_t kDictionaryCapacity = 32001;

std::u16string_view LanguageKey(const TObject* Obj) { return static_cast<const THtLanguage*>(Obj)->Name; }
std::u16string_view ItemKey(const TObject* Obj) { return static_cast<const THtHyphenItem*>(Obj)->Word; }

std::unique_ptr<THtObjectDictionary>& Languages() {
  static std::unique_ptr<THtObjectDictionary> languages;
  return languages;
}

// Й counts as a vowel here.
bool IsRussianVowel(char16_t c) {
  switch (c) {
    case u'Ё': case u'А': case u'Е': case u'И': case u'Й': case u'О':
    case u'У': case u'Ы': case u'Э': case u'Ю': case u'Я':
      return true;
    default:
      return false;
  }
}

// The runtime's text loading: the encoding from a byte-order mark, else the ANSI code
// page.
String DecodeLines(std::string_view Bytes) {
  if (Bytes.starts_with("\xEF\xBB\xBF")) return platform::DecodeCodePage(65001, Bytes.substr(3));
  if (Bytes.starts_with("\xFF\xFE")) return platform::DecodeCodePage(1200, Bytes.substr(2));
  if (Bytes.starts_with("\xFE\xFF")) return platform::DecodeCodePage(1201, Bytes.substr(2));
  return platform::AnsiToString(Bytes);
}

}  // namespace

THtLanguage::THtLanguage(String AName) : Name(std::move(AName)) {}

THtLanguage::~THtLanguage() = default;

THtLanguage* THtLanguage::GetLanguage(const String& LangCode) {
  // Deliberately under the canvas lock: conversions on several threads may ask for
  // their languages at once, and a table filled by two threads breaks.
  THtCanvasLock lock;
  auto& languages = Languages();
  if (!languages) languages = std::make_unique<THtObjectDictionary>(kLanguagesCapacity, true, LanguageKey);
  TObject* found = nullptr;
  if (languages->TryGetValue(LangCode, found)) return static_cast<THtLanguage*>(found);
  return static_cast<THtLanguage*>(languages->AddObject(new THtLanguage(LangCode)));
}

void THtLanguage::FreeLanguages() {
  THtCanvasLock lock;
  Languages().reset();
}

TCardinalArray THtLanguage::GetHyphenationPositions(const String& Word) const {
  if (Word.size() < 4) return {};
  if (Hyphen) {
    TObject* item = nullptr;
    if (Hyphen->TryGetValue(AnsiUpperCase(Word), item)) return static_cast<THtHyphenItem*>(item)->Positions;
  }
  if (Name == u"ru") return HtRussianHyphenation(Word);
  return {};
}

void THtLanguage::AddHyphenation(const String& Word, const TCardinalArray& APositions) {
  if (!Hyphen) Hyphen = std::make_unique<THtObjectDictionary>(kDictionaryCapacity, true, ItemKey);
  auto* item = new THtHyphenItem();
  item->Word = AnsiUpperCase(Word);
  item->Positions = APositions;
  Hyphen->AddObject(item);
}

void THtLanguage::LoadHyphenationfromStream(platform::TStream& ST) {
  const int64_t size = ST.Size() - ST.Position();
  if (size > kMaxDictionaryBytes) throw platform::EStreamError("Hyphenation dictionary too large");
  std::string bytes(static_cast<size_t>(std::max<int64_t>(size, 0)), '\0');
  bytes.resize(ST.Read(bytes.data(), bytes.size()));
  const String text = DecodeLines(bytes);
  size_t begin = 0;
  while (begin < text.size()) {
    size_t end = text.find_first_of(u"\r\n", begin);
    if (end == String::npos) end = text.size();
    const std::u16string_view line(text.data() + begin, end - begin);
    const size_t space = line.find(u' ');
    const size_t s = space == std::u16string_view::npos ? 0 : space + 1;  // 1-based, 0 for none
    TCardinalArray positions;
    uint32_t n = 0;
    for (size_t j = s + 1; j <= line.size(); ++j)
      if (line[j - 1] == u'-') {
        ++n;
        positions.push_back(static_cast<uint32_t>(j - s - n + 1));
      }
    AddHyphenation(String(line.substr(0, s > 0 ? s - 1 : 0)), positions);
    begin = end;
    if (begin < text.size() && text[begin] == u'\r') ++begin;
    if (begin < text.size() && text[begin] == u'\n') ++begin;
  }
}

TCardinalArray HtRussianHyphenation(const String& Word) {
  const String u = AnsiUpperCase(Word);
  const int32_t length = static_cast<int32_t>(u.size());
  // U(i) is 1-based.
  const auto U = [&](int32_t i) { return u[static_cast<size_t>(i - 1)]; };
  int32_t vowels = 0;
  for (char16_t c : u) vowels += IsRussianVowel(c);
  if (vowels < 2) return {};
  int32_t k = length;
  while (k > 1 && !IsRussianVowel(U(k))) --k;
  if (k > length - 1) k = length - 1;
  TCardinalArray positions;
  int32_t b = 1;
  while (b < k) {
    const bool vowel = IsRussianVowel(U(b));
    while (b <= k && IsRussianVowel(U(b)) == vowel) ++b;
    ++b;
    if (vowel && b <= k && IsRussianVowel(U(b)))
      while (b <= k && IsRussianVowel(U(b))) ++b;
    if (b <= k && U(b) == u'Й' && IsRussianVowel(U(b - 1))) ++b;
    if (b <= k) positions.push_back(static_cast<uint32_t>(b));
  }
  return positions;
}

}  // namespace vyk
