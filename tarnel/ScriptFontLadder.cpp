#include "tarnel/ScriptFontLadder.h"

#include <unicode/uchar.h>
#include <unicode/ucnv.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/text/FontMatch.h"

namespace tarnel {

namespace {

// ---- Names and their comparison ----------------------------------------------------

String LowerCase(std::u16string_view Text) {
  String out(Text);
  for (char16_t& c : out) {
    if (c < 0x80) {
      if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
    } else if (c < 0xD800 || c > 0xDFFF) {
      c = static_cast<char16_t>(u_tolower(c));
    }
  }
  return out;
}

bool SameName(std::u16string_view a, std::u16string_view b) {
  return a.size() == b.size() && LowerCase(a) == LowerCase(b);
}

// As the desktop trims: every character up to the space goes at both ends.
std::u16string_view Trimmed(std::u16string_view Text) {
  while (!Text.empty() && Text.front() <= u' ') Text.remove_prefix(1);
  while (!Text.empty() && Text.back() <= u' ') Text.remove_suffix(1);
  return Text;
}

bool HasCharAbove(std::u16string_view Text, char16_t Limit) {
  return std::any_of(Text.begin(), Text.end(), [Limit](char16_t c) { return c > Limit; });
}

bool ContainsAny(std::u16string_view Lower, std::initializer_list<std::u16string_view> Words) {
  for (std::u16string_view word : Words)
    if (Lower.find(word) != std::u16string_view::npos) return true;
  return false;
}

bool IsSymbolLikeName(std::u16string_view Lower) {
  return ContainsAny(Lower, {u"ding", u"symbol", u"icon", u"awesome", u"emoji"});
}

// ---- The ladders ---------------------------------------------------------------------

struct TScriptRange {
  uint32_t First, Last;
  TZvScript Script;
};

// Sorted by first code point; the ranges do not overlap.
constexpr auto kScriptRanges = std::to_array<TScriptRange>({
    {0x0041, 0x024F, zvScLatin},       {0x0370, 0x052F, zvScLatin},       {0x0530, 0x058F, zvScArmenian},
    {0x0590, 0x05FF, zvScHebrew},      {0x0600, 0x06FF, zvScArabic},      {0x0700, 0x074F, zvScSyriac},
    {0x0750, 0x077F, zvScArabic},      {0x0780, 0x07BF, zvScThaana},      {0x07C0, 0x07FF, zvScAfrican},
    {0x08A0, 0x08FF, zvScArabic},      {0x0900, 0x0DFF, zvScIndic},       {0x0E00, 0x0E7F, zvScThai},
    {0x0E80, 0x0EFF, zvScLao},         {0x0F00, 0x0FFF, zvScTibetan},     {0x1000, 0x109F, zvScMyanmar},
    {0x10A0, 0x10FF, zvScGeorgian},    {0x1100, 0x11FF, zvScHangul},      {0x1200, 0x139F, zvScEthiopic},
    {0x13A0, 0x167F, zvScCherokee},    {0x1780, 0x17FF, zvScKhmer},       {0x1800, 0x18AF, zvScMongolian},
    {0x18B0, 0x18FF, zvScCherokee},    {0x1950, 0x197F, zvScTaiLe},       {0x1980, 0x19DF, zvScNewTaiLue},
    {0x19E0, 0x19FF, zvScKhmer},       {0x1C90, 0x1CBF, zvScGeorgian},    {0x1D00, 0x1FFF, zvScLatin},
    {0x2010, 0x205E, zvScSymbol},      {0x2100, 0x214F, zvScSymbol},      {0x2190, 0x2BFF, zvScSymbol},
    {0x2C60, 0x2C7F, zvScLatin},       {0x2D00, 0x2D2F, zvScGeorgian},    {0x2D30, 0x2D7F, zvScAfrican},
    {0x2D80, 0x2DDF, zvScEthiopic},    {0x3000, 0x303F, zvScHan},         {0x3040, 0x30FF, zvScKana},
    {0x3100, 0x312F, zvScBopomofo},    {0x3130, 0x318F, zvScHangul},      {0x31A0, 0x31BF, zvScBopomofo},
    {0x3400, 0x4DBF, zvScHan},         {0x4E00, 0x9FFF, zvScHan},         {0xA000, 0xA4CF, zvScYi},
    {0xA500, 0xA63F, zvScAfrican},     {0xA720, 0xA7FF, zvScLatin},       {0xA840, 0xA87F, zvScPhagsPa},
    {0xA960, 0xA97F, zvScHangul},      {0xA980, 0xA9DF, zvScJavanese},    {0xA9E0, 0xA9FF, zvScMyanmar},
    {0xAA60, 0xAA7F, zvScMyanmar},     {0xAB00, 0xAB2F, zvScEthiopic},    {0xAB70, 0xABBF, zvScCherokee},
    {0xAC00, 0xD7FF, zvScHangul},      {0xE000, 0xF8FF, zvScPUA},         {0xF900, 0xFAFF, zvScHan},
    {0xFB00, 0xFB06, zvScLatin},       {0xFB13, 0xFB17, zvScArmenian},    {0xFB1D, 0xFB4F, zvScHebrew},
    {0xFB50, 0xFDFF, zvScArabic},      {0xFE70, 0xFEFF, zvScArabic},      {0xFF00, 0xFF64, zvScHan},
    {0xFFA0, 0xFFDF, zvScHangul},      {0xFFE0, 0xFFEF, zvScHan},         {0x1F300, 0x1FAFF, zvScEmoji},
    {0x20000, 0x3134F, zvScHanSMP},    {0xF0000, 0xFFFFD, zvScSPUA},
});

struct TLadder {
  std::initializer_list<std::u16string_view> Primary;
  bool Tail;
};

constexpr std::array<std::u16string_view, 8> kCommonTail = {
    u"Microsoft YaHei", u"SimSun", u"MS Gothic", u"Malgun Gothic", u"Gulim", u"Batang", u"Yu Gothic", u"Segoe UI Symbol"};

// One row per TZvScript value, in its order. The Han row stands for the hint-free case.
const TLadder& LadderOf(TZvScript Script) {
  static const TLadder kLatin{{u"Segoe UI", u"Arial", u"Tahoma", u"Times New Roman", u"Microsoft Sans Serif",
                               u"Lucida Sans Unicode"},
                              true};
  static const TLadder kRightToLeft{
      {u"Segoe UI", u"Arial", u"Tahoma", u"Times New Roman", u"Microsoft Sans Serif", u"Courier New"}, true};
  static const std::array<TLadder, 32> kLadders = {{
      {{}, true},                                                  // other
      kLatin,                                                      //
      {{u"Segoe UI", u"Sylfaen", u"Arial", u"Tahoma"}, true},      // Armenian
      kRightToLeft,                                                // Hebrew
      kRightToLeft,                                                // Arabic
      {{u"Segoe UI Historic", u"Estrangelo Edessa"}, true},        // Syriac
      {{u"MV Boli"}, true},                                        // Thaana
      {{u"Ebrima"}, true},                                         // N'Ko, Tifinagh, Vai
      {{u"Nirmala UI", u"Mangal", u"Segoe UI Symbol"}, false},     // Indic
      {{u"Leelawadee UI", u"Tahoma", u"Segoe UI Symbol"}, false},  // Thai
      {{u"Leelawadee UI", u"Lao UI", u"DokChampa"}, true},         // Lao
      {{u"Microsoft Himalaya", u"Segoe UI Symbol"}, false},        // Tibetan
      {{u"Myanmar Text", u"Pyidaungsu", u"Padauk"}, false},        // Myanmar
      {{u"Segoe UI", u"Sylfaen", u"Calibri"}, true},               // Georgian
      {{u"Malgun Gothic", u"Gulim", u"Batang", u"Dotum", u"Microsoft YaHei", u"SimSun", u"MS Gothic",
        u"Segoe UI Symbol"},
       false},                                                                // Hangul
      {{u"Ebrima", u"Nyala", u"Segoe UI Symbol"}, false},                     // Ethiopic
      {{u"Gadugi", u"Plantagenet Cherokee", u"Euphemia"}, true},              // Cherokee, syllabics
      {{u"Leelawadee UI", u"Khmer UI", u"DaunPenh"}, true},                   // Khmer
      {{u"Mongolian Baiti"}, true},                                           //
      {{u"Microsoft Tai Le"}, true},                                          //
      {{u"Microsoft New Tai Lue"}, true},                                     //
      {{u"Microsoft Yi Baiti"}, true},                                        //
      {{u"Javanese Text"}, true},                                             //
      {{u"Microsoft PhagsPa"}, true},                                         //
      {{u"MS Gothic", u"Yu Gothic", u"Meiryo", u"Microsoft YaHei", u"SimSun", u"Malgun Gothic",
        u"Segoe UI Symbol"},
       false},                                                                // kana
      {{u"Microsoft JhengHei", u"Microsoft YaHei", u"SimSun"}, true},         // Bopomofo
      {{}, true},                                                             // Han, no hint
      {{u"SimSun-ExtB", u"MingLiU-ExtB", u"SimSun-ExtG"}, true},              // Han extensions
      {{u"Segoe UI Symbol", u"Segoe UI Emoji"}, false},                       // emoji
      {{u"HCR Batang", u"HCR Dotum"}, true},                                  // supplementary private use
      {{}, false},                                                            // private use
      {{u"Segoe UI Symbol"}, true},                                           // symbols
  }};
  return kLadders[Script];
}

TFamilyList ToList(std::initializer_list<std::u16string_view> Names) {
  TFamilyList out;
  out.reserve(Names.size());
  for (std::u16string_view name : Names) out.emplace_back(name);
  return out;
}

TFamilyList WithTail(std::initializer_list<std::u16string_view> Primary) {
  TFamilyList primary = ToList(Primary);
  TFamilyList tail(kCommonTail.begin(), kCommonTail.end());
  return MergeFamilyLists(primary, tail);
}

// ---- Installed families --------------------------------------------------------------

// Lower-cased, sorted, each once; the installed spelling beside each.
struct TInstalledList {
  std::vector<std::pair<String, String>> Names;
};

std::mutex gInstalledLock;
std::atomic<const TInstalledList*> gInstalled{nullptr};

const TInstalledList& InstalledList() {
  const TInstalledList* list = gInstalled.load(std::memory_order_acquire);
  if (list) return *list;
  std::lock_guard lock(gInstalledLock);
  list = gInstalled.load(std::memory_order_relaxed);
  if (!list) {
    auto built = std::make_unique<TInstalledList>();
    for (const String& family : platform::text::InstalledFamilies()) {
      // The desktop's enumeration leaves out the vertical faces.
      if (family.empty() || family[0] == u'@') continue;
      built->Names.emplace_back(LowerCase(family), family);
    }
    std::sort(built->Names.begin(), built->Names.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    built->Names.erase(std::unique(built->Names.begin(), built->Names.end(),
                                   [](const auto& a, const auto& b) { return a.first == b.first; }),
                       built->Names.end());
    list = built.release();
    gInstalled.store(list, std::memory_order_release);
  }
  return *list;
}

// The installed spelling of Family, empty when it is not installed.
const String* InstalledSpelling(std::u16string_view Family) {
  if (Family.empty()) return nullptr;
  const auto& names = InstalledList().Names;
  const String lower = LowerCase(Family);
  auto it = std::lower_bound(names.begin(), names.end(), lower,
                             [](const auto& entry, const String& key) { return entry.first < key; });
  return it != names.end() && it->first == lower ? &it->second : nullptr;
}

// ---- Caches --------------------------------------------------------------------------

std::mutex gCacheLock;
std::unordered_map<String, String> gFaceSubstitutes;
std::unordered_map<String, String> gStandIns;
bool gSentinelDone = false;
String gSentinelFace;

// ---- Code pages ----------------------------------------------------------------------

struct TConverterClose {
  void operator()(UConverter* c) const { ucnv_close(c); }
};

// The lead byte of c's two-byte form in the code page (no substitute, no best-fit
// look-alike); 0 when it has none, or the code page is unknown.
uint8_t DbcsLead(const char* CodePage, char16_t c) {
  thread_local std::unordered_map<std::string, std::unique_ptr<UConverter, TConverterClose>> converters;
  auto& slot = converters[CodePage];
  if (!slot) {
    UErrorCode status = U_ZERO_ERROR;
    slot.reset(ucnv_open(CodePage, &status));
    if (U_FAILURE(status)) slot.reset();
    if (!slot) return 0;
    status = U_ZERO_ERROR;
    ucnv_setFromUCallBack(slot.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    ucnv_setFallback(slot.get(), false);
  }
  char out[8];
  UErrorCode status = U_ZERO_ERROR;
  ucnv_resetFromUnicode(slot.get());
  const int32_t n = ucnv_fromUChars(slot.get(), out, sizeof out, &c, 1, &status);
  if (U_FAILURE(status) || n != 2) return 0;
  return static_cast<uint8_t>(out[0]);
}

// The answers of DbcsLead, kept per code page in blocks of 256 characters made as they
// are first asked about: a census converts every Han character of a long text, most
// of them many times.
class TDbcsLeads {
 public:
  uint8_t Of(const char* CodePage, char16_t c) {
    auto& block = Blocks(CodePage)[c >> 8];
    if (!block) block = std::make_unique<std::array<uint16_t, 256>>();
    uint16_t& kept = (*block)[c & 0xFF];
    if (kept == 0) kept = static_cast<uint16_t>(kKnown | DbcsLead(CodePage, c));
    return static_cast<uint8_t>(kept);
  }

 private:
  using TBlocks = std::array<std::unique_ptr<std::array<uint16_t, 256>>, 256>;

  // Only a few code pages are ever asked about, most often in turn: a short list read
  // by name is quicker than a map keyed by a string made for every character.
  TBlocks& Blocks(const char* CodePage) {
    for (auto& [name, blocks] : FCodePages)
      if (name == CodePage) return *blocks;
    return *FCodePages.emplace_back(CodePage, std::make_unique<TBlocks>()).second;
  }

  static constexpr uint16_t kKnown = 0x100;
  std::vector<std::pair<std::string, std::unique_ptr<TBlocks>>> FCodePages;
};

// Whether c is one character of two bytes in the code page, lead byte within bounds,
// with no substitute and no best-fit look-alike.
bool HasDbcsForm(const char* CodePage, char16_t c, uint8_t LowLead, uint8_t HighLead) {
  thread_local TDbcsLeads leads;
  const uint8_t lead = leads.Of(CodePage, c);
  return lead != 0 && lead >= LowLead && lead <= HighLead;
}

template <class Visit>
void ForEachCodePoint(std::u16string_view Text, int32_t Length, Visit&& visit) {
  const size_t end = Length < 0 ? Text.size() : std::min(Text.size(), static_cast<size_t>(Length));
  for (size_t i = 0; i < end; ++i) {
    uint32_t c = Text[i];
    if (c == 0) break;
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < end && Text[i + 1] >= 0xDC00 && Text[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (Text[i + 1] - 0xDC00);
      ++i;
    }
    visit(c);
  }
}

// The code points from Least (below the surrogates) on, up to the first U+0000, in
// order: the units below Least are passed over in blocks.
template <class Visit>
void ForEachCodePointFrom(char16_t Least, std::u16string_view Text, Visit&& visit) {
  const char16_t* p = Text.data();
  const char16_t* const end = p + Text.size();
  for (;;) {
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i top = _mm_set1_epi16(static_cast<short>(Least - 1));
    for (; end - p >= 8; p += 8) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      // Units from 1 to Least - 1 are passed over.
      const __m128i over = _mm_andnot_si128(_mm_cmpeq_epi16(v, zero), _mm_cmpeq_epi16(_mm_subs_epu16(v, top), zero));
      const int mask = _mm_movemask_epi8(over);
      if (mask != 0xFFFF) {
        p += __builtin_ctz(~static_cast<unsigned>(mask)) / 2;
        break;
      }
    }
#endif
    while (p < end && *p != 0 && *p < Least) ++p;
    if (p >= end || *p == 0) return;
    uint32_t c = *p;
    if (c >= 0xD800 && c <= 0xDBFF && end - p > 1 && p[1] >= 0xDC00 && p[1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (p[1] - 0xDC00);
      ++p;
    }
    visit(c);
    ++p;
  }
}

// ---- Stand-ins -----------------------------------------------------------------------

bool CharsetAllowsStandIn(int32_t CharSet) {
  switch (CharSet) {
    case -1: case 0: case 1: case 77: case 161: case 162: case 163: case 186: case 204: case 238: case 255:
      return true;
    default:
      return false;
  }
}

struct TKeyword {
  std::u16string_view Word;
  bool Whole;
  std::u16string_view Family;
};

constexpr auto kNameKeywords = std::to_array<TKeyword>({
    {u"courier", false, u"Courier New"},
    {u"mono", true, u"Courier New"},
    {u"typewriter", false, u"Courier New"},
    {u"consol", false, u"Courier New"},
    {u"helvetica", false, u"Arial"},
    {u"arial", false, u"Arial"},
    {u"univers", false, u"Arial"},
    {u"frutiger", false, u"Arial"},
    {u"book antiqua", false, u"Palatino Linotype"},
    {u"palatino", false, u"Palatino Linotype"},
    {u"times", false, u"Times New Roman"},
    {u"garamond", false, u"Times New Roman"},
    {u"script", false, u"Segoe Script"},
    {u"corsiva", false, u"Segoe Script"},
    {u"chancery", false, u"Segoe Script"},
    {u"calligraph", false, u"Segoe Script"},
});

// The web's system and design families.
constexpr auto kWebKeywords = std::to_array<TKeyword>({
    {u"apple-system", true, u"Segoe UI"},
    {u"blinkmacsystemfont", true, u"Segoe UI"},
    {u"ui-sans-serif", true, u"Segoe UI"},
    {u"sfns", false, u"Segoe UI"},
    {u"sf pro", false, u"Segoe UI"},
    {u"san francisco", false, u"Segoe UI"},
    {u"segoe", false, u"Segoe UI"},
    {u"baskerville", false, u"Times New Roman"},
    {u"caslon", false, u"Times New Roman"},
    {u"bodoni", false, u"Times New Roman"},
    {u"didot", false, u"Times New Roman"},
    {u"bookman", false, u"Times New Roman"},
    {u"century schoolbook", false, u"Times New Roman"},
    {u"merriweather", false, u"Times New Roman"},
    {u"playfair", false, u"Times New Roman"},
    {u"code", true, u"Courier New"},
    {u"menlo", true, u"Courier New"},
    {u"monaco", true, u"Courier New"},
    {u"inconsolata", true, u"Courier New"},
    {u"aptos", false, u"Calibri"},
    {u"din", true, u"Bahnschrift"},
    {u"brush", true, u"Segoe Script"},
    {u"hand", true, u"Segoe Script"},
    {u"handwrit", false, u"Segoe Script"},
});

std::u16string_view FirstKeywordFamily(std::span<const TKeyword> Table, std::u16string_view Lower) {
  for (const TKeyword& k : Table)
    if (HasWord(Lower, k.Word, k.Whole)) return k.Family;
  return {};
}

// The answer when it names another family that is installed, in its installed spelling.
String InstalledOtherThan(std::u16string_view Answer, std::u16string_view Given) {
  if (Answer.empty() || SameName(Answer, Given)) return {};
  const String* spelling = InstalledSpelling(Answer);
  return spelling ? *spelling : String();
}

bool IsLatinNonSymbolName(std::u16string_view Name, std::u16string_view Lower) {
  return !Name.empty() && !HasCharAbove(Name, 0x024F) && !IsSymbolLikeName(Lower);
}

bool IsCondensedName(std::u16string_view Lower) {
  for (std::u16string_view word : {u"narrow", u"condensed", u"semicondensed", u"extracondensed", u"compressed", u"cond"})
    if (HasWord(Lower, word, true)) return true;
  return false;
}

String CondensedStandIn() {
  const String* spelling = InstalledSpelling(u"Bahnschrift SemiCondensed");
  return spelling ? *spelling : String();
}

// The localised names a desktop's font mapper knows for its East Asian families.
struct TLocalName {
  std::u16string_view Local;
  std::u16string_view Family;
};
constexpr auto kLocalNames = std::to_array<TLocalName>({
    {u"微软雅黑", u"Microsoft YaHei"},    {u"宋体", u"SimSun"},
    {u"新宋体", u"NSimSun"},               {u"黑体", u"SimHei"},
    {u"微軟正黑體", u"Microsoft JhengHei"}, {u"新細明體", u"PMingLiU"},
    {u"細明體", u"MingLiU"},               {u"ＭＳ ゴシック", u"MS Gothic"},
    {u"ＭＳ Ｐゴシック", u"MS PGothic"},   {u"ＭＳ 明朝", u"MS Mincho"},
    {u"ＭＳ Ｐ明朝", u"MS PMincho"},       {u"メイリオ", u"Meiryo"},
    {u"游ゴシック", u"Yu Gothic"},         {u"游明朝", u"Yu Mincho"},
    {u"맑은 고딕", u"Malgun Gothic"},      {u"굴림", u"Gulim"},
    {u"돋움", u"Dotum"},                   {u"바탕", u"Batang"},
    {u"궁서", u"Gungsuh"},
});

// The face a font request for Family resolves to: a localised name gives its family,
// any other name the installed family of that name. The platform's font layer answers
// nothing for an unknown name, where a desktop would give its default face.
String GdiFaceName(std::u16string_view Family) {
  for (const TLocalName& entry : kLocalNames)
    if (entry.Local == Family) return String(entry.Family);
  return platform::text::InstalledFamilyName(Family);
}

}  // namespace

// ---- Classes and ladders ---------------------------------------------------------------

namespace {

// The class of every BMP code point, read from the ranges when the program is built: a
// character's class is one load instead of a search.
constexpr std::array<TZvScript, 0x10000> BmpScriptTable() {
  std::array<TZvScript, 0x10000> table{};
  for (const TScriptRange& r : kScriptRanges)
    for (uint32_t c = r.First; c <= r.Last && c < 0x10000; ++c) table[c] = r.Script;
  return table;
}
constexpr std::array<TZvScript, 0x10000> kBmpScripts = BmpScriptTable();

}  // namespace

TZvScript ScriptClassOf(uint32_t CodePoint) {
  if (CodePoint < kBmpScripts.size()) return kBmpScripts[CodePoint];
  auto it = std::upper_bound(kScriptRanges.begin(), kScriptRanges.end(), CodePoint,
                             [](uint32_t c, const TScriptRange& r) { return c < r.First; });
  if (it == kScriptRanges.begin()) return zvScOther;
  --it;
  return CodePoint <= it->Last ? it->Script : zvScOther;
}

TFamilyList MergeFamilyLists(std::span<const String> Primary, std::span<const String> Tail) {
  TFamilyList out(Primary.begin(), Primary.end());
  for (const String& name : Tail)
    if (std::none_of(Primary.begin(), Primary.end(), [&](const String& p) { return SameName(p, name); }))
      out.push_back(name);
  return out;
}

TFamilyList ScriptFamilyLadder(TZvScript Script, TZvCJKHint Hint) {
  if (static_cast<uint32_t>(Script) > zvScSymbol) return WithTail({});
  if (Script == zvScHan) {
    if (Hint == zvHintJapanese) return WithTail({u"MS Gothic", u"Yu Gothic", u"Meiryo"});
    if (Hint == zvHintKorean) return WithTail({u"Malgun Gothic", u"Gulim", u"Batang", u"Dotum"});
  }
  const TLadder& ladder = LadderOf(Script);
  return ladder.Tail ? WithTail(ladder.Primary) : ToList(ladder.Primary);
}

TFamilyList CodePointFamilyLadder(uint32_t CodePoint, TZvCJKHint Hint) {
  return ScriptFamilyLadder(ScriptClassOf(CodePoint), Hint);
}

bool IsCurrencySymbol(uint32_t CodePoint) { return CodePoint >= 0x20A0 && CodePoint <= 0x20CF; }

TFamilyList CurrencyFamilyLadder() {
  return ToList({u"Segoe UI", u"Arial", u"Tahoma", u"Times New Roman", u"Microsoft Sans Serif"});
}

bool IsMathAlphanumeric(uint32_t CodePoint) { return CodePoint >= 0x1D400 && CodePoint <= 0x1D7FF; }

TFamilyList MathFamilyLadder() { return ToList({u"Segoe UI Symbol", u"Cambria Math"}); }

bool IsArialUnicodeMS(std::u16string_view Family) { return SameName(Trimmed(Family), u"Arial Unicode MS"); }

bool FamilyInstalled(std::u16string_view Family) { return InstalledSpelling(Family) != nullptr; }

// ---- East Asian text -------------------------------------------------------------------

// The first East Asian range (Hangul Jamo): below it is the Latin text of most documents.
constexpr char16_t kFirstEastAsian = 0x1100;

int32_t CJKClassOf(uint32_t c) {
  if (c < kFirstEastAsian) return 0;
  if ((c >= 0x3041 && c <= 0x3096) || (c >= 0x309D && c <= 0x309F) || (c >= 0x30A1 && c <= 0x30FA) ||
      (c >= 0x30FD && c <= 0x30FF) || (c >= 0x31F0 && c <= 0x31FF) || (c >= 0xFF66 && c <= 0xFF9D))
    return 1;
  if ((c >= 0x1100 && c <= 0x11FF) || (c >= 0x3131 && c <= 0x318E) || (c >= 0xA960 && c <= 0xA97F) ||
      (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xD7B0 && c <= 0xD7FB) || (c >= 0xFFA0 && c <= 0xFFDC))
    return 2;
  if ((c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) ||
      (c >= 0x20000 && c <= 0x3134F))
    return 3;
  if ((c >= 0x3105 && c <= 0x312F) || (c >= 0x31A0 && c <= 0x31BF)) return 4;
  return 0;
}

bool TZvCJKCensus::Count(std::u16string_view Text, int32_t Length) {
  bool counted = false;
  ForEachCodePoint(Text, Length, [&](uint32_t c) {
    switch (CJKClassOf(c)) {
      case 1: ++Kana; counted = true; break;
      case 2: ++Hangul; counted = true; break;
      case 3: ++Han; counted = true; break;
      default: break;
    }
  });
  return counted;
}

TZvCJKHint TZvCJKCensus::Verdict() const {
  const int64_t total = int64_t{Kana} + Hangul + Han;
  if (Kana > 2 && 20 * int64_t{Kana} >= total) return zvHintJapanese;
  if (Hangul < 3 || Hangul < Han) return Han > 0 ? zvHintChinese : zvHintNone;
  return zvHintKorean;
}

String GuessCJKLocale(std::u16string_view Text, std::u16string_view Locale, uint32_t CodePage) {
  // Two-byte forms in the simplified (GBK) and traditional (Big5) code pages tell the
  // two apart; only so many characters are converted.
  constexpr int32_t kMaxHanTests = 20000;
  TZvCJKCensus census;
  int32_t simplified = 0, traditional = 0, tested = 0;
  // Code points of no East Asian class count nothing.
  ForEachCodePointFrom(kFirstEastAsian, Text, [&](uint32_t c) {
    switch (CJKClassOf(c)) {
      case 1: ++census.Kana; break;
      case 2: ++census.Hangul; break;
      case 3:
        ++census.Han;
        if (c <= 0xFFFF && tested < kMaxHanTests) {
          ++tested;
          const bool s = HasDbcsForm("windows-936", static_cast<char16_t>(c), 0xB0, 0xF7);
          const bool t = HasDbcsForm("windows-950", static_cast<char16_t>(c), 0xA4, 0xF9);
          if (s && !t) ++simplified;
          if (t && !s) ++traditional;
        }
        break;
      case 4: ++traditional; break;
      default: break;
    }
  });
  switch (census.Verdict()) {
    case zvHintNone: return {};
    case zvHintJapanese: return u"ja-jp";
    case zvHintKorean: return u"ko-kr";
    case zvHintChinese: break;
  }
  if (simplified > traditional) return u"zh-cn";
  if (traditional > simplified) return u"zh-tw";
  if (CodePage == 936 || CodePage == 20936 || CodePage == 54936) return u"zh-cn";
  if (CodePage == 950) return u"zh-tw";
  const String locale = LowerCase(Trimmed(Locale));
  for (std::u16string_view prefix : {u"zh-tw", u"zh-hk", u"zh-mo", u"zh-hant"})
    if (locale.starts_with(prefix)) return u"zh-tw";
  return u"zh-cn";
}

TZvCJKHint CJKHintOfText(std::u16string_view Text) {
  const String locale = GuessCJKLocale(Text, {}, 0);
  if (locale.empty()) return zvHintNone;
  if (locale == u"ja-jp") return zvHintJapanese;
  if (locale == u"ko-kr") return zvHintKorean;
  return zvHintChinese;
}

// ---- Stand-ins -------------------------------------------------------------------------

bool HasWord(std::u16string_view Text, std::u16string_view Word, bool Whole) {
  if (Word.empty()) return false;
  auto isLetter = [](char16_t c) { return c >= u'a' && c <= u'z'; };
  for (size_t at = Text.find(Word); at != std::u16string_view::npos; at = Text.find(Word, at + 1)) {
    if (at > 0 && isLetter(Text[at - 1])) continue;
    const size_t after = at + Word.size();
    if (Whole && after < Text.size() && isLetter(Text[after])) continue;
    return true;
  }
  return false;
}

String StripStyleSuffix(std::u16string_view Name) {
  const String lower = LowerCase(Name);
  for (std::u16string_view suffix : {u" bold italic", u" bolditalic", u"-bolditalic", u" bold", u"-bold", u" italic",
                                     u"-italic", u" oblique", u" regular", u"-regular", u" psmt", u" mt"}) {
    if (lower.size() > suffix.size() && lower.ends_with(suffix)) {
      std::u16string_view rest(lower.data(), lower.size() - suffix.size());
      while (!rest.empty() && rest.back() <= u' ') rest.remove_suffix(1);
      return String(rest);
    }
  }
  return {};
}

String ResolveFamilyStandIn(std::u16string_view Family, int32_t GenericKind, int32_t FixedPitch,
                            std::span<const uint8_t> Panose, int32_t CharSet) {
  const int panoseKind = Panose.empty() ? -1 : Panose[0];
  auto panoseByte = [&](size_t i) { return i < Panose.size() ? Panose[i] : 0; };
  if (!CharsetAllowsStandIn(CharSet) || HasCharAbove(Family, 0x024F) || panoseKind == 5) return {};

  String n(Family);
  bool tagRemoved = false;
  const size_t plus = n.find(u'+');
  if (plus != String::npos && plus >= 4 && plus <= 7 &&
      std::all_of(n.begin(), n.begin() + static_cast<ptrdiff_t>(plus), [](char16_t c) { return c >= u'A' && c <= u'Z'; })) {
    n.erase(0, plus + 1);
    tagRemoved = true;
  }
  if (IsSymbolLikeName(LowerCase(n))) return {};

  String s;
  if (tagRemoved && FamilyInstalled(n)) {
    s = n;
  } else {
    for (int i = 0; i < 3; ++i) {
      String stripped = StripStyleSuffix(n);
      if (stripped.empty()) break;
      n = std::move(stripped);
      if (FamilyInstalled(n)) {
        s = n;
        break;
      }
    }
  }
  if (s.empty()) s = FirstKeywordFamily(kNameKeywords, LowerCase(n));
  if (s.empty()) {
    if (FixedPitch == 1 || (panoseKind == 2 && panoseByte(3) == 9)) {
      s = u"Courier New";
    } else if (GenericKind == zvGenericCursive || panoseKind == 3) {
      s = panoseKind == 3 && panoseByte(6) >= 2 && panoseByte(6) <= 4 ? u"Comic Sans MS" : u"Segoe Script";
    } else if (GenericKind == zvGenericFantasy || panoseKind == 4) {
      s = u"Gabriola";
    } else if (GenericKind == zvGenericSerif) {
      s = u"Times New Roman";
    } else if (GenericKind == zvGenericSans) {
      s = u"Arial";
    } else if (GenericKind == zvGenericMono) {
      s = u"Courier New";
    } else if (panoseKind == 2) {
      const uint8_t serif = panoseByte(1);
      if (serif >= 11 && serif <= 13) s = u"Arial";
      else if (serif > 1) s = u"Times New Roman";
    }
  }
  return InstalledOtherThan(s, Family);
}

String FamilyStandIn(std::u16string_view Family) {
  const std::u16string_view t = Trimmed(Family);
  const String l = LowerCase(t);
  if (!IsLatinNonSymbolName(Family, l)) return {};
  if (IsCondensedName(l)) {
    String condensed = CondensedStandIn();
    if (!condensed.empty()) return condensed;
  }
  String r = ResolveFamilyStandIn(t, zvGenericNone, 0, {}, -1);
  if (!r.empty()) return r;
  std::u16string_view pick;
  if (HasWord(l, u"serif", true) && !HasWord(l, u"sans", true)) pick = u"Times New Roman";
  else pick = FirstKeywordFamily(kWebKeywords, l);
  return InstalledOtherThan(pick, t);
}

String GdiFaceSubstitute(std::u16string_view Family) {
  if (!HasCharAbove(Family, 0x7F)) return {};
  const String key = LowerCase(Family);
  bool sentinelDone;
  String sentinel;
  {
    std::lock_guard lock(gCacheLock);
    if (auto it = gFaceSubstitutes.find(key); it != gFaceSubstitutes.end()) return it->second;
    sentinelDone = gSentinelDone;
    sentinel = gSentinelFace;
  }
  if (!sentinelDone) sentinel = GdiFaceName(u"__zv_no_such_family__");
  const String face = GdiFaceName(Family);
  String answer;
  if (!face.empty() && !SameName(face, Family) && !SameName(face, sentinel) && FamilyInstalled(face)) answer = face;
  std::lock_guard lock(gCacheLock);
  if (!gSentinelDone) {
    gSentinelFace = sentinel;
    gSentinelDone = true;
  }
  gFaceSubstitutes[key] = answer;
  return answer;
}

String CachedFamilyStandIn(std::span<const String> Names, int32_t Last, int32_t Mode) {
  if (Last < 0 || Names.empty()) return {};
  const size_t count = std::min(Names.size(), static_cast<size_t>(Last) + 1);
  String key = platform::AsciiToString(std::to_string(Mode));
  for (size_t i = 0; i < count; ++i) {
    key += u'\x01';
    key += LowerCase(Names[i]);
  }
  {
    std::lock_guard lock(gCacheLock);
    if (auto it = gStandIns.find(key); it != gStandIns.end()) return it->second;
  }
  String answer;
  if (Mode == 0) {
    for (size_t i = 0; i < count && answer.empty(); ++i) answer = FamilyStandIn(Names[i]);
  } else if (Mode == 1) {
    const std::u16string_view t = Trimmed(Names[0]);
    String b = StripStyleSuffix(t);
    if (b.empty()) b = String(t);
    const std::u16string_view rest = t.substr(std::min(b.size(), t.size()));
    String condensed = CondensedStandIn();
    if (!FamilyInstalled(b) && !condensed.empty()) answer = condensed + String(rest);
  } else if (Mode == 2) {
    const std::u16string_view t = Trimmed(Names[count - 1]);
    if (!FamilyInstalled(t)) {
      answer = GdiFaceSubstitute(t);
      if (answer.empty() && FamilyInstalled(u"Arial")) answer = u"Arial";
    }
  }
  std::lock_guard lock(gCacheLock);
  gStandIns[key] = answer;
  return answer;
}

void ResetScriptFontLadder() {
  {
    std::lock_guard lock(gCacheLock);
    gFaceSubstitutes.clear();
    gStandIns.clear();
    gSentinelDone = false;
    gSentinelFace.clear();
  }
  std::lock_guard lock(gInstalledLock);
  delete gInstalled.exchange(nullptr, std::memory_order_acq_rel);
}

}  // namespace tarnel
