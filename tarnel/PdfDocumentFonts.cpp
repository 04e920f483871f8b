// TPdfDocument's fonts: the installed families, the registry of the file's fonts, the
// PDF names of TrueType faces, the fallback lists by script and the East Asian census
// that steers the Han ladder.
#include <zlib.h>

#include <algorithm>

#include "platform/rtl/String.h"
#include "tarnel/PdfDocument.h"
#include "tarnel/PdfEmfReplay.h"
#include "tarnel/PdfFont.h"
#include "tarnel/PdfFontTrueType.h"
#include "tarnel/PdfObjects.h"
#include "tarnel/SfntBytes.h"
#include "tarnel/WriterSupport.h"
#include "vyk/htutils/UnitScan.h"

namespace tarnel {

namespace {

// Only A to Z change; the bytes of UTF-8 characters outside ASCII pass through, so their letter
// case still counts.
char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

// Byte order without regard to ASCII letter case.
bool LessIgnoringCase(std::string_view a, std::string_view b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    // Compared as unsigned bytes, so that bytes from 128 up sort after ASCII whether or not char
    // is signed.
    return static_cast<uint8_t>(AsciiLower(x)) < static_cast<uint8_t>(AsciiLower(y));
  });
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  // Equality is taken from the same order the list is sorted by, so it cannot disagree with the
  // binary search in GetTrueTypeFontIndex.
  return a.size() == b.size() && !LessIgnoringCase(a, b) && !LessIgnoringCase(b, a);
}

// Drops the -1 of a failed look-up and any index already listed. The first place an index gets is
// kept, so the order of the calls is the order of preference.
void AddIndex(std::vector<int32_t>& List, int32_t Index) {
  if (Index >= 0 && std::find(List.begin(), List.end(), Index) == List.end()) List.push_back(Index);
}

// The (3, 1, 1033) PostScript name (name 6) of a format 0 name table, in UTF-8.
std::string PostScriptName(std::span<const uint8_t> Name) {
  if (Name.size() < 6 || Get16(Name, 0) != 0) return {};
  const uint16_t count = Get16(Name, 2);
  const size_t storage = Get16(Name, 4);
  for (size_t i = 0; i < count; ++i) {
    // Records of 12 bytes follow the 6-byte header: record 2 starts at byte 30. A count larger
    // than the table holds ends the loop at the next test.
    const size_t r = 6 + i * 12;
    if (r + 12 > Name.size()) break;
    if (Get16(Name, r) != 3 || Get16(Name, r + 2) != 1 || Get16(Name, r + 4) != 1033 ||
        Get16(Name, r + 6) != 6)
      continue;
    const size_t length = Get16(Name, r + 8), offset = storage + Get16(Name, r + 10);
    // A name reaching past the table gives an empty result, and TrueTypeFontPdfName then falls
    // back to the family name.
    if (offset + length > Name.size()) return {};
    std::u16string text;
    // An odd last byte is left out: a length of 5 yields two code units.
    for (size_t at = offset; at + 1 < offset + length; at += 2) text += static_cast<char16_t>(Get16(Name, at));
    return platform::StringToUtf8(text);
  }
  return {};
}

// FNV-1a over the code units: tells a text counted just before.
uint32_t TextHash(std::u16string_view Text) {
  uint32_t h = 2166136261u;
  for (char16_t c : Text) {
    // Both bytes of a unit go in, low byte first, so characters that differ only in their high
    // byte change the hash too.
    h = (h ^ (c & 0xFF)) * 16777619u;
    h = (h ^ (c >> 8)) * 16777619u;
  }
  return h;
}

uint32_t Read32(std::span<const uint8_t> Bytes, size_t At) {
  // Little-endian, put together byte by byte, so neither alignment nor the host's byte order
  // matters. The caller makes sure that At + 3 lies inside Bytes.
  return uint32_t{Bytes[At]} | uint32_t{Bytes[At + 1]} << 8 | uint32_t{Bytes[At + 2]} << 16 |
         uint32_t{Bytes[At + 3]} << 24;
}

}  // namespace

void TPdfDocument::ReadInstalledFamilies() {
  FTrueTypeFonts.clear();
  EnumInstalledFontFamilies(FTrueTypeFonts);
  // The sort and the count after it must come before the first GetTrueTypeFontIndex, which
  // searches that many entries by halves. Being stable, it keeps names that differ only in letter
  // case in the order they were enumerated.
  std::stable_sort(FTrueTypeFonts.begin(), FTrueTypeFonts.end(), LessIgnoringCase);
  FSortedTrueTypeFonts = FTrueTypeFonts.size();
  // The remembered index belongs to the old list; an empty name switches the shortcut off until
  // the next successful look-up.
  FTrueTypeFontLastName.clear();
  FTrueTypeFontLastIndex = -1;
  // The general fallback: Lucida Sans Unicode, else the first other Unicode family.
  fFontFallBackIndex = GetTrueTypeFontIndex("Lucida Sans Unicode");
  if (fFontFallBackIndex < 0) {
    for (size_t i = 0; i < FTrueTypeFonts.size(); ++i) {
      const std::string& name = FTrueTypeFonts[i];
      if (name.find("Unicode") != std::string::npos && !IsArialUnicodeMS(platform::Utf8ToString(name))) {
        fFontFallBackIndex = static_cast<int32_t>(i);
        break;
      }
    }
  }
  fFontFallBackIndices.clear();
  // The order here is the order of trial; families not installed are skipped.
  for (std::string_view name : {"Malgun Gothic", "Leelawadee UI", "Microsoft YaHei", "MS Gothic", "Nirmala UI",
                                "Khmer UI", "Lucida Sans Unicode"}) {
    const int32_t index = GetTrueTypeFontIndex(name);
    if (index >= 0) fFontFallBackIndices.push_back(index);
  }
  // Lucida Sans Unicode, when installed, now stands here twice. AddIndex removes the repeat when
  // the script lists are built from this one.
  if (fFontFallBackIndex >= 0) fFontFallBackIndices.push_back(fFontFallBackIndex);
}

bool TPdfDocument::AddTrueTypeFont(std::string_view TTFName) {
  // The look-up ignores ASCII letter case, so "arial" is refused when "Arial" is listed. A new
  // name goes behind the sorted part, whose size stays as it was.
  if (GetTrueTypeFontIndex(TTFName) >= 0) return false;
  FTrueTypeFonts.emplace_back(TTFName);
  return true;
}

int32_t TPdfDocument::GetTrueTypeFontIndex(std::string_view AName) {
  // Callers tend to pay for one search per name only once in a row: the last name found is kept
  // with its index. Failures are not kept, so a name added after a failed look-up is found.
  if (!FTrueTypeFontLastName.empty() && AName == FTrueTypeFontLastName) return FTrueTypeFontLastIndex;
  const auto sortedEnd = FTrueTypeFonts.begin() + static_cast<ptrdiff_t>(FSortedTrueTypeFonts);
  auto it = std::lower_bound(FTrueTypeFonts.begin(), sortedEnd, AName,
                             [](const std::string& a, std::string_view b) { return LessIgnoringCase(a, b); });
  // lower_bound gives the first name not less than AName, which may be a different name or the
  // end, so the end is tested before the name is read.
  if (it == sortedEnd || !SameIgnoringCase(*it, AName)) {
    // The added families, few, one by one.
    it = std::find_if(sortedEnd, FTrueTypeFonts.end(), [&](const std::string& f) { return SameIgnoringCase(f, AName); });
    if (it == FTrueTypeFonts.end()) return -1;
  }
  FTrueTypeFontLastName = AName;
  FTrueTypeFontLastIndex = static_cast<int32_t>(it - FTrueTypeFonts.begin());
  return FTrueTypeFontLastIndex;
}

TPdfFont* TPdfDocument::RegisterFont(std::unique_ptr<TPdfFont> AFont) {
  TPdfFont* font = AFont.get();
  // The number is the list's size before the font joins it, so the first is "F0". The name must be
  // set before it is copied into the font's dictionary.
  font->SetShortCut("F" + std::to_string(FFontList.size()));
  font->Data()->AddItem("Name", std::string_view(font->ShortCut()));
  // The raw pointer taken above stays valid: the list holds pointers, and its growth moves those,
  // not the fonts.
  FFontList.push_back(std::move(AFont));
  return font;
}

TPdfFont* TPdfDocument::GetRegisteredNotTrueTypeFont(std::string_view AName) const {
  // Index 0 marks a font that is no TrueType face; for faces the family index is stored one
  // higher.
  for (const auto& font : FFontList)
    if (font->TrueTypeFontsIndex() == 0 && font->Name() == AName) return font.get();
  return nullptr;
}

TPdfFontTrueType* TPdfDocument::GetRegisteredTrueTypeFont(int32_t AFontIndex, uint8_t AStyle,
                                                          uint8_t ACharSet) const {
  // A -1 from a failed look-up would otherwise be compared as 0, the mark of fonts that are no
  // TrueType face.
  if (AFontIndex < 0) return nullptr;
  // Family index 4 matches fonts whose stored index is 5.
  for (const auto& font : FFontList)
    if (font->TrueTypeFontsIndex() == AFontIndex + 1 && !font->Unicode())
      if (auto* tt = dynamic_cast<TPdfFontTrueType*>(font.get());
          tt && tt->Style() == AStyle && tt->LogFont().CharSet == ACharSet)
        return tt;
  return nullptr;
}

TPdfFontTrueType* TPdfDocument::GetRegisteredTrueTypeFontByLogFont(const TPdfLogFont& ALogFont) const {
  for (const auto& font : FFontList)
    if (font->TrueTypeFontsIndex() != 0 && !font->Unicode())
      if (auto* tt = dynamic_cast<TPdfFontTrueType*>(font.get())) {
        const TPdfLogFont& lf = tt->LogFont();
        // These six fields decide whether a face is shared; underline and strike-out count too, so
        // fonts differing only there are separate matches.
        if (lf.Weight == ALogFont.Weight && lf.Italic == ALogFont.Italic && lf.Underline == ALogFont.Underline &&
            lf.StrikeOut == ALogFont.StrikeOut && lf.CharSet == ALogFont.CharSet && lf.FaceName == ALogFont.FaceName)
          return tt;
      }
  return nullptr;
}

int32_t TPdfDocument::CharSet() const {
  // The desktop's character sets of its 8-bit code pages.
  switch (FCodePage) {
    case 932: return 128;
    case 936: return 134;
    case 949: return 129;
    case 950: return 136;
    case 874: return 222;
    case 1250: return 238;
    case 1251: return 204;
    case 1253: return 161;
    case 1254: return 162;
    case 1255: return 177;
    case 1256: return 178;
    case 1257: return 186;
    case 1258: return 163;
    // Any code page not listed gives 0 as well, and 0 is what SetStandardFontsReplace requires
    // before it stores true.
    default: return 0;
  }
}

std::string TPdfDocument::PdfFontName(std::string_view Text, bool Bold, bool Italic) {
  std::string out;
  bool high = false;
  for (char c : Text) {
    const auto b = static_cast<uint8_t>(c);
    if (b > 127) high = true;
    // Blanks and control bytes go: "Times New Roman" in bold italic becomes
    // "TimesNewRoman,BoldItalic".
    if (b > 32 && b <= 126) out += c;
  }
  if (high) {
    // Two names may keep the same ASCII letters once their other bytes are gone. The checksum of
    // the whole original text, added as eight hexadecimal digits with leading zeros, tells them
    // apart.
    const auto crc = static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(Text.data()),
                                                 static_cast<uInt>(Text.size())));
    for (int shift = 28; shift >= 0; shift -= 4) out += "0123456789ABCDEF"[(crc >> shift) & 15];
  }
  if (Bold && Italic) out += ",BoldItalic";
  else if (Italic) out += ",Italic";
  else if (Bold) out += ",Bold";
  return out;
}

std::string TPdfDocument::TrueTypeFontPdfName(int32_t AFontIndex, bool Bold, bool Italic,
                                              std::span<const uint8_t> NameTable) const {
  // An index outside the list gives an empty family, and the result is then just the style suffix,
  // if any.
  const std::string family = AFontIndex >= 0 && static_cast<size_t>(AFontIndex) < FTrueTypeFonts.size()
                                 ? FTrueTypeFonts[static_cast<size_t>(AFontIndex)]
                                 : std::string();
  if (std::any_of(family.begin(), family.end(), [](char c) { return static_cast<uint8_t>(c) > 126; })) {
    const std::string postScript = PostScriptName(NameTable);
    if (!postScript.empty()) return PdfFontName(postScript, Bold, Italic);
  }
  return PdfFontName(family, Bold, Italic);
}

bool TPdfDocument::EmbeddedTTFIgnored(std::string_view Family) const {
  // Letter case counts here, unlike in GetTrueTypeFontIndex. The search is linear and does not
  // rely on the list being sorted.
  return std::find(fEmbeddedTTFIgnore.begin(), fEmbeddedTTFIgnore.end(), Family) != fEmbeddedTTFIgnore.end();
}

// ---- Fallback lists ------------------------------------------------------------------

const std::vector<int32_t>& TPdfDocument::ScriptFallBackIndices(uint32_t CodePoint) {
  // Lists are built on first request and rebuilt in place after a setting or the Han hint changes,
  // so the contents behind a returned reference can change later.
  const TZvScript script = ScriptClassOf(CodePoint);
  auto build = [this](TZvScript s) -> std::vector<int32_t>& {
    std::vector<int32_t>& list = fScriptFallBack[s];
    // One bit for each script tells that its list is current; an empty list could not tell, since
    // it may be the true result.
    if (fScriptFallBackBuilt & (1u << s)) return list;
    list.clear();
    // A fallback font chosen by name goes ahead of the script's own families.
    if (fFontFallBackForced) AddIndex(list, fFontFallBackIndex);
    if (s != zvScOther && s != zvScSPUA && s != zvScPUA) {
      for (const String& family : ScriptFamilyLadder(s, fCJKHint))
        if (!IsArialUnicodeMS(family)) AddIndex(list, GetTrueTypeFontIndex(platform::StringToUtf8(family)));
    }
    // The general list follows the script's families; those already present keep their earlier
    // place.
    for (int32_t index : fFontFallBackIndices) AddIndex(list, index);
    fScriptFallBackBuilt |= 1u << s;
    return list;
  };
  std::vector<int32_t>& list = build(script);
  if (script != zvScOther || !IsCurrencySymbol(CodePoint)) return list;
  if (!fCurrencyFallBackBuilt) {
    // The currency families come after a copy of the general list. With a general list of 3, 7 and
    // a currency family 9 the result is 3, 7, 9, 7: the last index is pushed directly because
    // AddIndex would drop it as a repeat.
    fCurrencyFallBack = list;
    for (const String& family : CurrencyFamilyLadder())
      if (!IsArialUnicodeMS(family)) AddIndex(fCurrencyFallBack, GetTrueTypeFontIndex(platform::StringToUtf8(family)));
    // The general list's last family stays the last resort.
    if (!fCurrencyFallBack.empty() && !list.empty() && fCurrencyFallBack.back() != list.back())
      fCurrencyFallBack.push_back(list.back());
    fCurrencyFallBackBuilt = true;
  }
  return fCurrencyFallBack;
}

bool TPdfDocument::IsMathAlnumFallBack(uint32_t CodePoint) const {
  return fUseFontFallBack && IsMathAlphanumeric(CodePoint);
}

const std::vector<int32_t>& TPdfDocument::MathAlnumFallBackIndices() {
  if (!fMathAlnumFallBackBuilt) {
    fMathAlnumFallBack.clear();
    for (const String& family : MathFamilyLadder())
      if (!IsArialUnicodeMS(family)) AddIndex(fMathAlnumFallBack, GetTrueTypeFontIndex(platform::StringToUtf8(family)));
    // The emoji font comes last, and -1 is ignored when none is set. This is why
    // SetEmojiFallBackName has the list built again.
    AddIndex(fMathAlnumFallBack, fEmojiFallBackIndex);
    fMathAlnumFallBackBuilt = true;
  }
  return fMathAlnumFallBack;
}

bool TPdfDocument::HasMathAlnumFallBack() { return fUseFontFallBack && !MathAlnumFallBackIndices().empty(); }

bool TPdfDocument::AstralFallBackAvailable(uint32_t CodePoint, bool Emoji) {
  // Mathematical letters are decided by their own list alone, whatever Emoji says.
  if (IsMathAlphanumeric(CodePoint)) return HasMathAlnumFallBack();
  return Emoji && fEmojiFallBackIndex >= 0;
}

std::string TPdfDocument::FontFallBackName() const {
  return fFontFallBackIndex >= 0 ? FTrueTypeFonts[static_cast<size_t>(fFontFallBackIndex)] : std::string();
}

void TPdfDocument::SetFontFallBackName(std::string_view Value) {
  fFontFallBackIndex = GetTrueTypeFontIndex(Value);
  fFontFallBackForced = fFontFallBackIndex >= 0;
  // The forced font heads every script list and the currency list starts from one of them, so all
  // are built again. An unknown name ends the forcing and needs the same.
  fScriptFallBackBuilt = 0;
  fCurrencyFallBackBuilt = false;
  // Names set earlier stay behind the new one; an index that repeats is dropped when the script
  // lists are built.
  if (fFontFallBackIndex >= 0) fFontFallBackIndices.insert(fFontFallBackIndices.begin(), fFontFallBackIndex);
}

std::string TPdfDocument::EmojiFallBackName() const {
  return fEmojiFallBackIndex >= 0 ? FTrueTypeFonts[static_cast<size_t>(fEmojiFallBackIndex)] : std::string();
}

void TPdfDocument::SetEmojiFallBackName(std::string_view Value) {
  fEmojiFallBackIndex = Value.empty() ? -1 : GetTrueTypeFontIndex(Value);
  fMathAlnumFallBackBuilt = false;
}

// ---- The census ------------------------------------------------------------------------

void TPdfDocument::SetCJKHint(TZvCJKHint Value) {
  fCJKHint = Value;
  // zvHintNone unlocks the hint and hands the choice back to the census; any other value holds
  // until the next call.
  fCJKHintLocked = Value != zvHintNone;
  // The counts and the memory of the last text are cleared together, so that the next text counts
  // even if it equals the last one fed.
  fCJKCensus = {};
  fCJKCensusLastLen = 0;
  fCJKCensusLastHash = 0;
  fCJKCensusFrozen = false;
  fScriptFallBackBuilt &= ~(1u << zvScHan);
}

void TPdfDocument::CJKCensusFeed(std::u16string_view Text) {
  if (!CJKCensusActive() || Text.empty()) return;
  // Text below the first counted range (Hangul Jamo), most documents' text, counts
  // nothing: one quick look instead of hashing and classing each character. It ends a
  // repeat all the same (no text fed has length 0).
  if (vyk::HtFirstUnitAbove(Text, 0x10FF) == Text.size()) {
    fCJKCensusLastLen = 0;
    return;
  }
  const auto length = static_cast<int32_t>(Text.size());
  const uint32_t hash = TextHash(Text);
  // Only an immediate repeat is skipped: of East Asian texts fed as A, A, B, A, the second A is
  // left out and the last one counts.
  if (length == fCJKCensusLastLen && hash == fCJKCensusLastHash) return;
  fCJKCensusLastLen = length;
  fCJKCensusLastHash = hash;
  if (!fCJKCensus.Count(Text)) return;
  // Enough is known after a million characters.
  if (int64_t{fCJKCensus.Kana} + fCJKCensus.Hangul + fCJKCensus.Han > 999999) fCJKCensusFrozen = true;
  // The text that brings the census to its limit still takes part in this verdict; later texts are
  // turned away at the top.
  const TZvCJKHint hint = fCJKCensus.Verdict();
  if (hint != fCJKHint) {
    fCJKHint = hint;
    // Only the Han list is marked for rebuilding, and only when the verdict changes, so steady
    // text costs no new font look-ups.
    fScriptFallBackBuilt &= ~(1u << zvScHan);
  }
}

void TPdfDocument::CJKCensusFromMetafile(std::span<const uint8_t> Metafile) {
  // MS-EMF 2.3.5.8 EMR_EXTTEXTOUTW (type 84): the header of 8 bytes, bounds (16),
  // graphics mode and scales (12), then the text object: reference point (8), nChars,
  // offString (from the record's start), fOptions; ETO_GLYPH_INDEX (0x10) means the
  // string holds glyph indexes, not text.
  constexpr uint32_t kExtTextOutW = 84;
  constexpr uint32_t kGlyphIndex = 0x10;
  if (!CJKCensusActive()) return;
  ForEachEmfRecord(Metafile, [&](uint32_t Type, std::span<const uint8_t> Record) {
    const size_t size = Record.size();
    if (size % 4 != 0) return false;
    if (Type == kExtTextOutW && size >= 76) {
      // The fields before the text object's counts take 8 + 16 + 12 + 8 = 44 bytes, which places
      // nChars at 44, offString at 48 and fOptions at 52, all inside the 76 bytes just required.
      const uint32_t chars = Read32(Record, 44), offset = Read32(Record, 48), options = Read32(Record, 52);
      // The offset is tested before the subtraction, which would wrap otherwise, and halving the
      // room avoids doubling a huge count. A record of 100 bytes with its string at 76 has room
      // for 12 characters. The string is allocated only after this.
      if (chars != 0 && !(options & kGlyphIndex) && offset <= size && (size - offset) / 2 >= chars) {
        std::u16string text(chars, u'\0');
        for (uint32_t i = 0; i < chars; ++i)
          text[i] = static_cast<char16_t>(Record[offset + 2 * i] | Record[offset + 2 * i + 1] << 8);
        // Each record is fed as a text of its own, so a string drawn twice in succession is
        // counted once.
        CJKCensusFeed(text);
      }
    }
    // The feed just made may have frozen the census, after which further records could add
    // nothing.
    return CJKCensusActive();
  });
}

}  // namespace tarnel
