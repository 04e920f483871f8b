#include "vyk/htfonts/UnicodeTables.h"

#include <mutex>

#include "platform/rtl/Resources.h"

namespace vyk {

constexpr std::array<TUnicodeScript, kUnicodeScriptCount> UnicodeScripts = {{
    {"Common", "DFLT", false},      {"Latin", "latn", false},        {"Cyrillic", "cyrl", false},
    {"Greek", "grek", false},       {"Armenian", "armn", false},     {"Hebrew", "hebr", true},
    {"Arabic", "arab", true},       {"Syriac", "syrc", true},        {"Thaana", "thaa", true},
    {"Devanagari", "deva", false},  {"Bengali", "beng", false},      {"Gurmukhi", "guru", false},
    {"Gujarati", "gujr", false},    {"Oriya", "orya", false},        {"Tamil", "taml", false},
    {"Telugu", "telu", false},      {"Kannada", "knda", false},      {"Malayalam", "mlym", false},
    {"Sinhala", "sinh", false},     {"Thai", "thai", false},         {"Lao", "lao ", false},
    {"Tibetan", "tibt", false},     {"Myanmar", "mymr", false},      {"Georgian", "geor", false},
    {"Hangul", "hang", false},      {"Ethiopic", "ethi", false},     {"Cherokee", "cher", false},
    {"Canadian_Aboriginal", "cans", false}, {"Ogham", "ogam", false}, {"Runic", "runr", false},
    {"Khmer", "khmr", false},       {"Mongolian", "mong", false},    {"Hiragana", "kana", false},
    {"Katakana", "kana", false},    {"Bopomofo", "bopo", false},     {"Han", "hani", false},
    {"Yi", "yi  ", false},          {"Tagalog", "tglg", false},      {"Hanunoo", "hano", false},
    {"Buhid", "buhd", false},       {"Tagbanwa", "tagb", false},     {"Limbu", "limb", false},
    {"Tai_Le", "tale", false},      {"Braille", "brai", false},      {"Buginese", "bugi", false},
    {"Coptic", "copt", false},      {"New_Tai_Lue", "talu", false},  {"Glagolitic", "glag", false},
    {"Tifinagh", "tfng", false},    {"Syloti_Nagri", "sylo", false}, {"Balinese", "bali", false},
    {"Phags_Pa", "phag", false},    {"Nko", "nko ", true},           {"Sundanese", "sund", false},
    {"Lepcha", "lepc", false},      {"Ol_Chiki", "olck", false},     {"Vai", "vai ", false},
    {"Saurashtra", "saur", false},  {"Kayah_Li", "kali", false},     {"Rejang", "rjng", false},
    {"Cham", "cham", false},        {"Tai_Tham", "lana", false},     {"Tai_Viet", "tavt", false},
    {"Samaritan", "samr", true},    {"Lisu", "lisu", false},         {"Bamum", "bamu", false},
    {"Javanese", "java", false},    {"Meetei_Mayek", "mtei", false}, {"Batak", "batk", false},
    {"Mandaic", "mand", true},
}};

namespace {

constexpr std::array<uint32_t, kUnicodeScriptCount> MakeScriptTags() {
  std::array<uint32_t, kUnicodeScriptCount> tags{};
  for (size_t i = 0; i < kUnicodeScriptCount; ++i) tags[i] = ScriptTagValue(UnicodeScripts[i].Tag);
  return tags;
}

}  // namespace

constexpr std::array<uint32_t, kUnicodeScriptCount> ScriptTags = MakeScriptTags();
std::array<uint8_t, 65536> ScriptOfChar{};
std::array<char, 65536> JoiningType{};

void LoadUnicodeTables() {
  ScriptOfChar.fill(0);
  // 5-byte records: first code, last code (16-bit little-endian), script number.
  const std::span<const uint8_t> points = platform::LoadResource("UNICODEPOINTS");
  for (size_t p = 0; p + 5 <= points.size(); p += 5) {
    const uint32_t first = points[p] | (points[p + 1] << 8);
    const uint32_t last = points[p + 2] | (points[p + 3] << 8);
    const uint32_t row = points[p + 4] + 1u;
    if (row >= kUnicodeScriptCount) continue;
    for (uint32_t c = first; c <= last; ++c) ScriptOfChar[c] = static_cast<uint8_t>(row);
  }

  JoiningType.fill(0);
  // 3-byte records: code (16-bit little-endian), joining-type letter.
  const std::span<const uint8_t> joins = platform::LoadResource("UNICODEJOIN");
  for (size_t p = 0; p + 3 <= joins.size(); p += 3)
    JoiningType[joins[p] | (joins[p + 1] << 8)] = static_cast<char>(joins[p + 2]);

  // The Arabic marks sit between joining letters without breaking the join.
  static constexpr std::pair<uint16_t, uint16_t> kArabicMarks[] = {
      {0x0610, 0x061A}, {0x064B, 0x065F}, {0x0670, 0x0670}, {0x06D6, 0x06DC},
      {0x06DF, 0x06E4}, {0x06E7, 0x06E8}, {0x06EA, 0x06ED}};
  for (auto [first, last] : kArabicMarks)
    for (uint32_t c = first; c <= last; ++c) JoiningType[c] = 'M';
}

namespace detail {
std::atomic<bool> UnicodeTablesLoaded{false};
}

void EnsureUnicodeTables() {
  static std::once_flag once;
  std::call_once(once, [] {
    LoadUnicodeTables();
    detail::UnicodeTablesLoaded.store(true, std::memory_order_release);
  });
}

}  // namespace vyk
