/*
 * Turns font bytes into the fields of a font object, either from a binary CFF program or from a
 * PostScript Type 1 program run through an interpreter. The CFF path walks a chain: a cursor reads
 * INDEX tables, their elements are parsed as DICTs, and DICT operands give the offsets of
 * charstrings, private data, encoding and charset. The charset comes after those because naming
 * glyphs needs the charstring count, the string table and the CID flag. Glyph names are decoded
 * during the load or, when DecodeNames is off, on the first lookup, and then cached.
 */
#include "vyk/htfonts/CFFFont.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_set>

#include "vyk/htfonts/GlyphNames.h"
#include "vyk/htfonts/StandardEncodingNames.h"
#include "vyk/htfonts/PSProcessor.h"

namespace vyk {

namespace {

// The standard strings of the Compact Font Format, appendix A.
constexpr const char* kStandardStrings[kCFFStandardStrings] = {
    ".notdef", "space", "exclam", "quotedbl", "numbersign", "dollar", "percent", "ampersand", "quoteright",
    "parenleft", "parenright", "asterisk", "plus", "comma", "hyphen", "period", "slash", "zero", "one", "two",
    "three", "four", "five", "six", "seven", "eight", "nine", "colon", "semicolon", "less", "equal", "greater",
    "question", "at", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S",
    "T", "U", "V", "W", "X", "Y", "Z", "bracketleft", "backslash", "bracketright", "asciicircum", "underscore",
    "quoteleft", "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o", "p", "q", "r", "s", "t",
    "u", "v", "w", "x", "y", "z", "braceleft", "bar", "braceright", "asciitilde", "exclamdown", "cent", "sterling",
    "fraction", "yen", "florin", "section", "currency", "quotesingle", "quotedblleft", "guillemotleft",
    "guilsinglleft", "guilsinglright", "fi", "fl", "endash", "dagger", "daggerdbl", "periodcentered", "paragraph",
    "bullet", "quotesinglbase", "quotedblbase", "quotedblright", "guillemotright", "ellipsis", "perthousand",
    "questiondown", "grave", "acute", "circumflex", "tilde", "macron", "breve", "dotaccent", "dieresis", "ring",
    "cedilla", "hungarumlaut", "ogonek", "caron", "emdash", "AE", "ordfeminine", "Lslash", "Oslash", "OE",
    "ordmasculine", "ae", "dotlessi", "lslash", "oslash", "oe", "germandbls", "onesuperior", "logicalnot", "mu",
    "trademark", "Eth", "onehalf", "plusminus", "Thorn", "onequarter", "divide", "brokenbar", "degree", "thorn",
    "threequarters", "twosuperior", "registered", "minus", "eth", "multiply", "threesuperior", "copyright", "Aacute",
    "Acircumflex", "Adieresis", "Agrave", "Aring", "Atilde", "Ccedilla", "Eacute", "Ecircumflex", "Edieresis",
    "Egrave", "Iacute", "Icircumflex", "Idieresis", "Igrave", "Ntilde", "Oacute", "Ocircumflex", "Odieresis",
    "Ograve", "Otilde", "Scaron", "Uacute", "Ucircumflex", "Udieresis", "Ugrave", "Yacute", "Ydieresis", "Zcaron",
    "aacute", "acircumflex", "adieresis", "agrave", "aring", "atilde", "ccedilla", "eacute", "ecircumflex",
    "edieresis", "egrave", "iacute", "icircumflex", "idieresis", "igrave", "ntilde", "oacute", "ocircumflex",
    "odieresis", "ograve", "otilde", "scaron", "uacute", "ucircumflex", "udieresis", "ugrave", "yacute", "ydieresis",
    "zcaron", "exclamsmall", "Hungarumlautsmall", "dollaroldstyle", "dollarsuperior", "ampersandsmall", "Acutesmall",
    "parenleftsuperior", "parenrightsuperior", "twodotenleader", "onedotenleader", "zerooldstyle", "oneoldstyle",
    "twooldstyle", "threeoldstyle", "fouroldstyle", "fiveoldstyle", "sixoldstyle", "sevenoldstyle", "eightoldstyle",
    "nineoldstyle", "commasuperior", "threequartersemdash", "periodsuperior", "questionsmall", "asuperior",
    "bsuperior", "centsuperior", "dsuperior", "esuperior", "isuperior", "lsuperior", "msuperior", "nsuperior",
    "osuperior", "rsuperior", "ssuperior", "tsuperior", "ff", "ffi", "ffl", "parenleftinferior", "parenrightinferior",
    "Circumflexsmall", "hyphensuperior", "Gravesmall", "Asmall", "Bsmall", "Csmall", "Dsmall", "Esmall", "Fsmall",
    "Gsmall", "Hsmall", "Ismall", "Jsmall", "Ksmall", "Lsmall", "Msmall", "Nsmall", "Osmall", "Psmall", "Qsmall",
    "Rsmall", "Ssmall", "Tsmall", "Usmall", "Vsmall", "Wsmall", "Xsmall", "Ysmall", "Zsmall", "colonmonetary",
    "onefitted", "rupiah", "Tildesmall", "exclamdownsmall", "centoldstyle", "Lslashsmall", "Scaronsmall",
    "Zcaronsmall", "Dieresissmall", "Brevesmall", "Caronsmall", "Dotaccentsmall", "Macronsmall", "figuredash",
    "hypheninferior", "Ogoneksmall", "Ringsmall", "Cedillasmall", "questiondownsmall", "oneeighth", "threeeighths",
    "fiveeighths", "seveneighths", "onethird", "twothirds", "zerosuperior", "foursuperior", "fivesuperior",
    "sixsuperior", "sevensuperior", "eightsuperior", "ninesuperior", "zeroinferior", "oneinferior", "twoinferior",
    "threeinferior", "fourinferior", "fiveinferior", "sixinferior", "seveninferior", "eightinferior", "nineinferior",
    "centinferior", "dollarinferior", "periodinferior", "commainferior", "Agravesmall", "Aacutesmall",
    "Acircumflexsmall", "Atildesmall", "Adieresissmall", "Aringsmall", "AEsmall", "Ccedillasmall", "Egravesmall",
    "Eacutesmall", "Ecircumflexsmall", "Edieresissmall", "Igravesmall", "Iacutesmall", "Icircumflexsmall",
    "Idieresissmall", "Ethsmall", "Ntildesmall", "Ogravesmall", "Oacutesmall", "Ocircumflexsmall", "Otildesmall",
    "Odieresissmall", "OEsmall", "Oslashsmall", "Ugravesmall", "Uacutesmall", "Ucircumflexsmall", "Udieresissmall",
    "Yacutesmall", "Thornsmall", "Ydieresissmall", "001.000", "001.001", "001.002", "001.003", "Black", "Bold",
    "Book", "Light", "Medium", "Regular", "Roman", "Semibold",
};

// One-byte operators keep their byte value, as ParseDict stores them. Two-byte operators go
// through CFFOp and start at 3072, so the two kinds cannot collide in a dictionary.
constexpr int32_t kOpCharset = 15;
constexpr int32_t kOpEncoding = 16;
constexpr int32_t kOpCharStrings = 17;
constexpr int32_t kOpPrivate = 18;
constexpr int32_t kOpSubrs = 19;
constexpr int32_t kOpDefaultWidthX = 20;
constexpr int32_t kOpNominalWidthX = 21;

// Reads big-endian values; past the end of the data every read gives 0, as a short
// read of a stream would, and the position stays at the end.
class TCFFCursor {
 public:
  // The cursor borrows the bytes and does not own them, so they must stay alive while it is in
  // use.
  TCFFCursor(const uint8_t* AData, size_t ASize) : FData(AData), FSize(ASize) {}
  size_t Pos = 0;
  size_t Size() const { return FSize; }
  const uint8_t* Data() const { return FData; }
  // An offset from a DICT operand; one outside the data reads as the end.
  void Seek(double Offset) { Pos = Offset >= 0 && Offset < double(FSize) ? size_t(Offset) : FSize; }
  uint8_t U8() {
    if (Pos >= FSize) {
      Pos = FSize;
      return 0;
    }
    return FData[Pos++];
  }
  // Missing bytes count as zeros at the low end: with a single byte 5 left, a two-byte read gives
  // 0x0500, or 1280. Bytes may be at most 4, since a fifth would shift the first out of the
  // result.
  uint32_t UN(int Bytes) {
    uint32_t v = 0;
    for (int i = 0; i < Bytes; ++i) v = (v << 8) | U8();
    return v;
  }
  uint16_t U16() { return uint16_t(UN(2)); }

 private:
  const uint8_t* FData;
  size_t FSize;
};

// https://adobe-type-tools.github.io/font-tech-notes/pdfs/5176.CFF.pdf, 5 (INDEX data).
// The elements are read in place: the index holds their bounds in the data.
TCFFIndex ReadIndex(TCFFCursor& C) {
  const uint16_t count = C.U16();
  // An INDEX with no elements is just its two count bytes. Reading an offset size here would take
  // a byte from whatever follows.
  if (count == 0) return {};
  const uint8_t offSize = C.U8();
  // With an unusable offset width the bounds cannot be read, but the result still has count
  // elements, each empty, so indexes below count stay valid for callers.
  if (offSize < 1 || offSize > 4) {
    TCFFIndex empty;
    empty.resize(count);
    return empty;
  }
  // There is one bound more than there are elements: element i runs from bounds[i] up to bounds[i
  // + 1].
  std::vector<uint32_t> bounds(size_t{count} + 1);
  const size_t table = bounds.size() * offSize;
  // The position is compared first so that the subtraction cannot wrap around.
  if (C.Pos <= C.Size() && table <= C.Size() - C.Pos) {
    // The whole offset array lies in the data (always so in a sound font: a CJK
    // CharStrings INDEX has 65,000 of them), so it is read and held ascending in one
    // pass without end checks, as the general way below does.
    const uint8_t* p = C.Data() + C.Pos;
    // Offset 1 means the first byte after the offset array, hence the minus one. For an INDEX at
    // position 0 with two elements and one-byte offsets, the array starts at 3 and takes 3 bytes,
    // so base is 5, and offsets 1, 4, 6 become positions 6, 9, 11.
    const size_t base = C.Pos + table - 1, size = C.Size();
    size_t start = 0;
    auto fill = [&](auto Read) {
      for (size_t i = 0; i < bounds.size(); ++i, p += offSize) {
        const uint32_t offset = Read(p);
        // An offset of 0 is treated as 1 and one past the data as its end, so each bound stays
        // within the data and never points back into the offset array.
        const size_t at = std::min(size, base + (offset > 1 ? offset : 1));
        // A bound lower than the one before it takes the earlier value, which makes that element
        // empty instead of giving it a negative length. Offsets 1, 4, 2 give elements of 3 and 0
        // bytes.
        if (i == 0 || at > start) start = at;
        bounds[i] = uint32_t(start);
      }
    };
    // The width is chosen once, outside the loop, so each lambda gets its own copy of the loop
    // with a fixed read.
    switch (offSize) {
      case 1:
        fill([](const uint8_t* b) { return uint32_t{b[0]}; });
        break;
      case 2:
        fill([](const uint8_t* b) { return uint32_t{b[0]} << 8 | b[1]; });
        break;
      case 3:
        fill([](const uint8_t* b) { return uint32_t{b[0]} << 16 | uint32_t{b[1]} << 8 | b[2]; });
        break;
      default:
        fill([](const uint8_t* b) { return uint32_t{b[0]} << 24 | uint32_t{b[1]} << 16 | uint32_t{b[2]} << 8 | b[3]; });
        break;
    }
    // The position moves to the end of the last element. LoadCFFInPlace relies on this to read
    // INDEXes that follow one another.
    C.Pos = start;
    return TCFFIndex::InPlace(C.Data(), std::move(bounds));
  }
  // This path is taken when the offset array runs past the data. Reading it brings the position to
  // the end, so each bound below is clamped to the data size: the result keeps its count, but all
  // its elements are empty.
  for (uint32_t& o : bounds) o = C.UN(offSize);
  // Offsets count from the byte before the data. Deliberately held ascending, so that
  // the elements together never take more than the data holds.
  const size_t base = C.Pos - 1;
  auto clamp = [&](uint32_t Offset) { return std::min(C.Size(), base + std::max<uint32_t>(Offset, 1)); };
  size_t start = clamp(bounds[0]);
  bounds[0] = uint32_t(start);
  for (size_t i = 1; i <= count; ++i) {
    start = std::max(start, clamp(bounds[i]));
    bounds[i] = uint32_t(start);
  }
  C.Pos = start;
  return TCFFIndex::InPlace(C.Data(), std::move(bounds));
}

// DICT reals: nibbles of digits, point (a), exponent (b, c), minus (e), end (f).
double ReadReal(TCFFCursor& C) {
  // The digits are gathered in single precision, so the returned double carries no more than float
  // accuracy.
  float integer = 0, fraction = 0, scale = 0.1f;
  int32_t exponent = 0;
  bool negative = false, inFraction = false, inExponent = false, negativeExponent = false;
  for (;;) {
    // Data that stops before an end nibble finishes the number with the digits seen so far.
    if (C.Pos >= C.Size()) break;
    const uint8_t b = C.U8();
    bool end = false;
    // The high nibble comes first. The bytes 1A 5C 2F read as 1, point, 5, negative exponent, 2,
    // end: 1.5 times 10 to the power -2, or 0.015.
    for (const int nibble : {b >> 4, b & 15}) {
      if (nibble <= 9) {
        // Capping the exponent at 1000 keeps a long run of digits from overflowing the integer.
        if (inExponent)
          exponent = std::min(exponent * 10 + nibble, 1000);
        else if (inFraction)
          fraction += float(nibble) * scale, scale /= 10;
        else
          integer = integer * 10 + float(nibble);
      } else if (nibble == 0xA) {
        inFraction = true;
      } else if (nibble == 0xB || nibble == 0xC) {
        inExponent = true;
        negativeExponent = nibble == 0xC;
      } else if (nibble == 0xE) {
        negative = true;
      } else if (nibble == 0xF) {
        end = true;
        // An end mark in the high nibble leaves the low one unused, and the next value starts at a
        // whole byte.
        break;
      }
    }
    if (end) break;
  }
  float value = integer + fraction;
  if (negative) value = -value;
  value *= std::pow(10.0f, float(negativeExponent ? -exponent : exponent));
  return value;
}

// Converting an out-of-range double to an integer is undefined behaviour, so the limits are tested
// before the cast. The first test is written as a negation to catch NaN too, which gives 0. In the
// default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int32_t RoundedOperand(double V) {
  if (!(V > -2147483648.0)) return std::isnan(V) ? 0 : INT32_MIN;
  if (V >= 2147483647.0) return INT32_MAX;
  return int32_t(std::nearbyint(V));
}

// Offsets and sizes from DICT operands.
double Operand(const TCFFDictValue* E, size_t I) { return E && I < E->Operands.size() ? E->Operands[I] : 0; }

// Each byte is copied as one char without conversion, so a byte of 128 or more stays a single char
// and is not turned into UTF-8.
std::string Latin1(std::span<const uint8_t> Bytes) { return std::string(Bytes.begin(), Bytes.end()); }

}  // namespace

const char* CFFStandardString(int32_t SID) {
  return SID >= 0 && SID < kCFFStandardStrings ? kStandardStrings[SID] : nullptr;
}

// Operands come before their operator, so numbers pile up until an operator byte takes them all.
// Numbers left at the end without an operator are dropped.
TCFFDict TCFFFont::ParseDict(const uint8_t* Data, size_t Size) {
  TCFFDict dict;
  TCFFCursor c(Data, Size);
  std::vector<double> operands;
  while (c.Pos < Size) {
    const uint8_t b0 = c.U8();
    if (b0 == 28) {
      // The cast to a signed type restores the sign: FF FE becomes -2, not 65534.
      operands.push_back(int16_t(c.U16()));
    } else if (b0 == 29 || b0 == 255) {
      operands.push_back(int32_t(c.UN(4)));
    } else if (b0 == 30) {
      operands.push_back(ReadReal(c));
    } else if (b0 >= 32 && b0 <= 246) {
      // One-byte integers cover -107 (byte 32) to 107 (byte 246).
      operands.push_back(int32_t{b0} - 139);
    } else if (b0 >= 247 && b0 <= 250) {
      // Two-byte integers carry on where the one-byte form stops: 247, 0 gives 108 and 250, 255
      // gives 768 + 255 + 108 = 1131. The next branch mirrors this from -108 to -1131.
      operands.push_back((int32_t{b0} - 247) * 256 + c.U8() + 108);
    } else if (b0 >= 251 && b0 <= 254) {
      operands.push_back(-(int32_t{b0} - 251) * 256 - c.U8() - 108);
    } else {
      // Byte 12 announces a second operator byte: 12, 7 is stored as 3079, the value CFFOp(7)
      // gives for lookups.
      const int32_t op = b0 == 12 ? CFFOp(c.U8()) : b0;
      dict.push_back({op, std::move(operands)});
      // A moved-from vector has an unspecified content, so it is cleared before the next operands
      // are gathered.
      operands.clear();
    }
  }
  return dict;
}

// The search runs backwards, so a repeated operator overrides the earlier ones. The result points
// into Dict and is valid only until Dict changes.
const TCFFDictValue* TCFFFont::FindEntry(const TCFFDict& Dict, int32_t Operator) {
  for (size_t i = Dict.size(); i > 0; --i)
    if (Dict[i - 1].Operator == Operator) return &Dict[i - 1];
  return nullptr;
}

int32_t TCFFFont::DictInteger(const TCFFDict& Dict, int32_t Operator, int32_t Default) {
  const TCFFDictValue* e = FindEntry(Dict, Operator);
  if (!e) return Default;
  return e->Operands.empty() ? 0 : RoundedOperand(e->Operands[0]);
}

// Numbers from 391 on count into the font's own string table, so 391 is StringIndex[0]. Negative
// numbers and those beyond the table give an empty string.
std::string TCFFFont::SIDString(int32_t SID) const {
  if (SID >= 0 && SID < kCFFStandardStrings) return kStandardStrings[SID];
  if (SID >= kCFFStandardStrings && size_t(SID - kCFFStandardStrings) < StringIndex.size())
    return Latin1(StringIndex[size_t(SID - kCFFStandardStrings)]);
  return {};
}

namespace {

void AddTo(std::vector<TCFFGlyph>& Out, std::unordered_map<std::string, int32_t>& Names, uint16_t Unicode,
           uint16_t Code, std::string Name, std::u16string Text) {
  // This must come before the push, while the size of Out is still the new glyph's index and Name
  // has not been moved away. A repeated name then points at its last glyph; unnamed glyphs are not
  // indexed.
  if (!Name.empty()) Names.insert_or_assign(Name, int32_t(Out.size()));
  Out.push_back({Unicode, Code, std::move(Name), std::move(Text)});
}

// A glyph named by the Adobe Glyph List's rules (the glyph tables are loaded).
void AddNamedTo(std::vector<TCFFGlyph>& Out, std::unordered_map<std::string, int32_t>& Names, uint16_t Code,
                std::string Name) {
  int32_t unicode = 0;
  String text;
  AdobeGlyphList->DecodeGlyphName(platform::AsciiToString(Name), unicode, text);
  // A name that decodes to text keeps Unicode at 0, so GlyphOfUnicode does not find a ligature
  // under the code of one character.
  const uint16_t single = text.empty() ? uint16_t(unicode) : 0;
  AddTo(Out, Names, single, Code, std::move(Name), std::move(text));
}

}  // namespace

int32_t TCFFFont::GlyphIndex(std::string_view Name) const {
  // Unlike a list that stores indexes as object references, glyph 0's name gives 0.
  const auto& names = DecodeNames ? GlyphNames : NamedIndex();
  const auto it = names.find(std::string(Name));
  return it == names.end() ? -1 : it->second;
}

int32_t TCFFFont::GlyphOfUnicode(uint32_t Unicode) const {
  const std::vector<TCFFGlyph>& glyphs = DecodeNames ? Glyphs : NamedGlyphs();
  // A linear search in glyph order. Glyphs without a single character carry 0, so asking for 0
  // finds the first of those.
  for (size_t i = 0; i < glyphs.size(); ++i)
    if (glyphs[i].Unicode == Unicode) return int32_t(i);
  return -1;
}

const std::vector<TCFFGlyph>& TCFFFont::NamedGlyphs() const {
  // The names are built from the charset, the string table and the CID flag as they stand at the
  // first call, so lookups belong after the load. Both results are filled as locals and stored
  // together, so an exception while naming leaves neither pointer set.
  if (!FNamedGlyphs) {
    auto glyphs = std::make_unique<std::vector<TCFFGlyph>>();
    auto index = std::make_unique<std::unordered_map<std::string, int32_t>>();
    NameGlyphs(*glyphs, *index);
    FNamedGlyphs = std::move(glyphs);
    FNamedIndex = std::move(index);
  }
  return *FNamedGlyphs;
}

const std::unordered_map<std::string, int32_t>& TCFFFont::NamedIndex() const {
  // Called for its side effect: it fills FNamedIndex along with the glyph list, so the pointer
  // below is not null.
  NamedGlyphs();
  return *FNamedIndex;
}

void TCFFFont::AddGlyph(uint16_t Unicode, uint16_t Code, std::string Name, std::u16string Text) {
  AddTo(Glyphs, GlyphNames, Unicode, Code, std::move(Name), std::move(Text));
}

void TCFFFont::AddNamedGlyph(uint16_t Code, std::string Name) {
  // AddNamedTo uses AdobeGlyphList, so the tables have to be there first.
  EnsureGlyphTables();
  AddNamedTo(Glyphs, GlyphNames, Code, std::move(Name));
}

// The sum is 64-bit and the division drops the fraction: widths 500 and 501 average 500. Without
// widths the result is 0 and no division takes place.
int32_t TCFFFont::AverageWidth() const {
  int64_t sum = 0;
  for (uint16_t w : Widths) sum += w;
  return Widths.empty() ? int32_t(sum) : int32_t(sum / int64_t(Widths.size()));
}

// A record holds from its first glyph up to the next record's. With records starting at 0 and 10,
// glyph 5 uses the first and glyph 12 the second; a glyph below the first start gives -1. The
// backward scan gives the same answer as the binary search on sorted records, and also serves
// unsorted ones.
int32_t TCFFFont::FontDictFor(int32_t Gid) const {
  if (FFDSelectSorted) {
    auto it = std::upper_bound(FDSelect.begin(), FDSelect.end(), Gid,
                               [](int32_t G, const TCFFFDSelect& R) { return G < int32_t{R.FirstGlyph}; });
    return it == FDSelect.begin() ? -1 : std::prev(it)->FontDict;
  }
  for (size_t i = FDSelect.size(); i > 0; --i)
    if (int32_t{FDSelect[i - 1].FirstGlyph} <= Gid) return FDSelect[i - 1].FontDict;
  return -1;
}

// A glyph with no FDSelect match uses slot 0. One whose Font DICT number has no slot gets null
// instead of another dictionary's subroutines.
const TPSSubroutines* TCFFFont::LocalSubrsFor(int32_t Gid) const {
  const int32_t fd = FontDictFor(Gid);
  if (fd >= 0) return size_t(fd) < LocalSubrs.size() ? &LocalSubrs[size_t(fd)] : nullptr;
  return LocalSubrs.empty() ? nullptr : &LocalSubrs[0];
}

TCFFWidths TCFFFont::WidthsFor(int32_t Gid) const {
  const int32_t fd = FontDictFor(Gid);
  if (fd >= 0 && size_t(fd) < FontDictWidths.size()) return FontDictWidths[size_t(fd)];
  // These are the widths of the first Private DICT read, or zeros when there is none.
  return {DefaultWidthX, NominalWidthX};
}

void TCFFFont::LoadCFF(const uint8_t* Data, size_t Size) {
  // The INDEXes will point into FProgram, so it must not be changed after loading. Moving the font
  // is fine, because a moved vector hands over its buffer and the addresses stay the same.
  FProgram.assign(Data, Data + Size);
  LoadCFFInPlace(FProgram.data(), FProgram.size());
}

// https://adobe-type-tools.github.io/font-tech-notes/pdfs/5176.CFF.pdf, 8 to 19.
void TCFFFont::LoadCFFInPlace(const uint8_t* Data, size_t Size) {
  IsType2 = true;
  const float matrix[6] = {0.001f, 0, 0, 0.001f, 0, 0};
  std::copy(std::begin(matrix), std::end(matrix), FontMatrix);
  TCFFCursor c(Data, Size);
  c.Seek(4);  // the header's size field is not used
  // The four INDEXes lie back to back with no offsets to find them by, so they must be read in
  // this order, each starting where the last one ended.
  NameIndex = ReadIndex(c);
  TopDictIndex = ReadIndex(c);
  if (!TopDictIndex.empty()) TopDict = ParseDict(TopDictIndex[0].data(), TopDictIndex[0].size());
  StringIndex = ReadIndex(c);
  GlobalSubrs = ReadIndex(c);

  if (const TCFFDictValue* e = FindEntry(TopDict, kOpCharStrings)) {
    c.Seek(Operand(e, 0));
    CharStrings = ReadIndex(c);
  }
  if (const TCFFDictValue* e = FindEntry(TopDict, CFFOp(36))) {
    c.Seek(Operand(e, 0));
    FDArray = ReadIndex(c);
    for (const auto& fd : FDArray) FDDicts.push_back(ParseDict(fd.data(), fd.size()));
  }
  // The matrix is replaced only when all six operands are present; otherwise the default of 1/1000
  // set above stays.
  if (const TCFFDictValue* e = FindEntry(TopDict, CFFOp(7)); e && e->Operands.size() > 5)
    for (int i = 0; i < 6; ++i) FontMatrix[i] = float(e->Operands[size_t(i)]);

  // A Private DICT (operands size, offset) with its local subroutines.
  auto readPrivate = [&](const TCFFDict& Owner, size_t Slot) {
    const TCFFDictValue* e = FindEntry(Owner, kOpPrivate);
    if (!e) return;
    // The length is cut to what the data holds: in 1000 bytes, a size of 200 at offset 900 gives
    // 100. An offset outside the data skips the DICT and leaves its slot as it was.
    const double size = Operand(e, 0), offset = Operand(e, 1);
    if (!(offset >= 0 && offset <= double(Size))) return;
    const size_t at = size_t(offset);
    const size_t length = size >= 0 ? size_t(std::min(size, double(Size - at))) : 0;
    PrivateDicts.push_back(ParseDict(Data + at, length));
    const TCFFDict& priv = PrivateDicts.back();
    if (LocalSubrs.size() <= Slot) LocalSubrs.resize(Slot + 1);
    if (FontDictWidths.size() <= Slot) FontDictWidths.resize(Slot + 1);
    FontDictWidths[Slot] = {int16_t(DictInteger(priv, kOpDefaultWidthX, 0)),
                            int16_t(DictInteger(priv, kOpNominalWidthX, 0))};
    if (const TCFFDictValue* subrs = FindEntry(priv, kOpSubrs)) {
      // The Subrs operand counts from the start of its Private DICT, not of the data: a DICT at
      // 900 with operand 40 has its subroutines at 940.
      c.Seek(offset + Operand(subrs, 0));
      LocalSubrs[Slot] = ReadIndex(c);
    }
  };
  // The Top DICT goes first into slot 0, which Font DICT 0 shares and may then overwrite.
  readPrivate(TopDict, 0);
  // Gives each Font DICT a slot even when it has no Private DICT, so LocalSubrsFor returns an
  // empty set for it, not null.
  if (LocalSubrs.size() < FDDicts.size()) LocalSubrs.resize(FDDicts.size());
  for (size_t i = 0; i < FDDicts.size(); ++i) readPrivate(FDDicts[i], i);

  if (const TCFFDictValue* e = FindEntry(TopDict, CFFOp(37))) {
    c.Seek(Operand(e, 0));
    const uint8_t format = c.U8();
    if (format == 0) {
      // Format 0 stores one byte for each glyph, so each glyph becomes a record of its own. Format
      // 3 stores only the first glyph of each range.
      for (size_t g = 0; g < CharStrings.size() && c.Pos < Size; ++g) FDSelect.push_back({uint16_t(g), c.U8()});
    } else if (format == 3) {
      const uint16_t ranges = c.U16();
      for (uint16_t r = 0; r < ranges && c.Pos < Size; ++r) {
        const uint16_t first = c.U16();
        FDSelect.push_back({first, c.U8()});
      }
    }
    // FontDictFor may use its binary search only on ascending records, so the order is checked
    // once here.
    FFDSelectSorted = std::is_sorted(FDSelect.begin(), FDSelect.end(), [](const TCFFFDSelect& a, const TCFFFDSelect& b) {
      return a.FirstGlyph < b.FirstGlyph;
    });
  }
  if (!PrivateDicts.empty()) {
    DefaultWidthX = int16_t(DictInteger(PrivateDicts[0], kOpDefaultWidthX, 0));
    NominalWidthX = int16_t(DictInteger(PrivateDicts[0], kOpNominalWidthX, 0));
  }
  // Must be set before ReadCharset, since NameGlyphs uses it to tell CIDs from string numbers.
  IsCID = FindEntry(TopDict, CFFOp(34)) != nullptr;

  if (const TCFFDictValue* e = FindEntry(TopDict, kOpEncoding); e && Operand(e, 0) > 2) {
    c.Seek(Operand(e, 0));
    const uint8_t format = c.U8();
    const uint8_t count = c.U8();
    // The table has no entry for glyph 0, so a 0 is put in front and Codes[1] is the code of glyph
    // 1.
    AddCode(0);
    if (format == 0) {
      for (int i = 0; i < count; ++i) AddCode(c.U8());
    } else if (format == 1) {
      for (int i = 0; i < count; ++i) {
        const uint8_t first = c.U8(), left = c.U8();
        // The second byte counts the codes after the first: 65 with 2 left gives 65, 66 and 67.
        for (int k = 0; k <= left; ++k) AddCode(uint16_t(first + k));
      }
    }
  }

  CharsetOffset = DictInteger(TopDict, kOpCharset, 0);
  ReadCharset(Data, Size, CharsetOffset);

  CharstringType = DictInteger(TopDict, CFFOp(6), 2);
  ItalicAngle = DictInteger(TopDict, CFFOp(2), 0);
  UnderlinePosition = DictInteger(TopDict, CFFOp(3), -100);
  UnderlineThickness = DictInteger(TopDict, CFFOp(4), 50);
  FontName = NameIndex.empty() ? std::string() : Latin1(NameIndex[0]);
  auto sid = [this](int32_t Op) {
    const TCFFDictValue* e = FindEntry(TopDict, Op);
    // The presence test matters: with the default of 0 alone, a missing entry would read as string
    // 0 and yield the text ".notdef".
    return e ? SIDString(DictInteger(TopDict, Op, 0)) : std::string();
  };
  Version = sid(0);
  Notice = sid(1);
  FullName = sid(2);
  FamilyName = sid(3);
  Copyright = sid(CFFOp(0));
  Weight = sid(4);
  IsFixedPitch = DictInteger(TopDict, CFFOp(1), 0) != 0;
}

void TCFFFont::ReadCharset(const uint8_t* Data, size_t Size, int32_t Offset) {
  FCharset.clear();
  FCharsetStandard = Offset == 0;
  if (Offset == 0) {
    for (int32_t s = 0; s < kCFFStandardStrings; ++s) FCharset.push_back(uint16_t(s));
  } else if (Offset > 2) {
    FCharset.push_back(0);  // .notdef
    TCFFCursor c(Data, Size);
    c.Seek(Offset);
    const uint8_t format = c.U8();
    // The charset leaves out glyph 0, so one code fewer than there are charstrings is wanted. The
    // empty case is kept apart because 0 - 1 would wrap to a huge count.
    const size_t wanted = CharStrings.empty() ? 0 : CharStrings.size() - 1;
    if (format == 0) {
      for (size_t i = 0; i < wanted; ++i) FCharset.push_back(c.U16());
    } else if (format == 1 || format == 2) {
      // Each round adds at least one code, even past the end of the data where reads give 0, so
      // the loop ends. A range that runs too far is cut off at the wanted count.
      while (FCharset.size() - 1 < wanted) {
        const uint16_t first = c.U16();
        const uint32_t left = format == 1 ? c.U8() : c.U16();
        for (uint32_t k = 0; k <= left && FCharset.size() - 1 < wanted; ++k) FCharset.push_back(uint16_t(first + k));
      }
    }
  }
  if (DecodeNames) {
    NameGlyphs(Glyphs, GlyphNames);
    return;
  }
  if (!ListGlyphs) return;
  Glyphs.reserve(Glyphs.size() + FCharset.size());
  for (uint16_t s : FCharset) Glyphs.push_back({0, s, {}, {}});
}

void TCFFFont::NameGlyphs(std::vector<TCFFGlyph>& Out, std::unordered_map<std::string, int32_t>& Names) const {
  EnsureGlyphTables();
  Out.reserve(Out.size() + FCharset.size());
  for (size_t i = 0; i < FCharset.size(); ++i) {
    const uint16_t s = FCharset[i];
    if (FCharsetStandard) {
      // The standard charset holds only numbers 0 to 390, so the array index needs no check here.
      AddNamedTo(Out, Names, s, kStandardStrings[s]);
    } else if (i == 0) {
      AddTo(Out, Names, 0, 0, ".notdef", {});
    } else if (IsCID) {
      // In a CID font the charset values are CIDs, not string numbers, so the glyph gets no name
      // and its Unicode field just repeats the CID.
      AddTo(Out, Names, s, s, {}, {});
    } else if (s < kCFFStandardStrings) {
      AddNamedTo(Out, Names, s, kStandardStrings[s]);
    } else if (size_t(s - kCFFStandardStrings) < StringIndex.size()) {
      AddNamedTo(Out, Names, s, Latin1(StringIndex[size_t(s - kCFFStandardStrings)]));
    } else {
      // A number beyond the string table has no name to decode, so its value is derived: with 5
      // own strings, 400 is past the last (400 - 391 = 9) and gets 431.
      AddTo(Out, Names, uint16_t(s + 31), s, {}, {});
    }
  }
}

// https://adobe-type-tools.github.io/font-tech-notes/pdfs/T1_SPEC.pdf
void TCFFFont::LoadType1(const std::vector<uint8_t>& Data) {
  GlyphNames.clear();
  IsType2 = false;
  const float matrix[6] = {0.001f, 0, 0, 0.001f, 0, 0};
  std::copy(std::begin(matrix), std::end(matrix), FontMatrix);
  auto processor = std::make_unique<TPSProcessor>(Data);
  TPSProcessor& ps = *processor;
  ps.LoadFont();

  // Gives an item's string bytes, whether they are held by its object or by the item itself. A
  // null item or one of another kind gives no bytes.
  auto bytesOf = [](const IPSStackItem& Item) -> std::vector<uint8_t> {
    if (!Item) return {};
    if (auto* s = dynamic_cast<TPSString*>(Item->Object)) return s->Data;
    return Item->Kind == pkString ? Item->Data : std::vector<uint8_t>();
  };
  // Adds one charstring and one glyph per call, which keeps the two lists in step. Setting Index
  // also marks the entry as taken, and the loops below test for that.
  auto take = [&](TPSDictionaryItem& Entry, uint16_t Code) {
    Entry.Index = int32_t(CharStrings.size());
    CharStrings.push_back(bytesOf(Entry.Value));
    AddNamedGlyph(Code, Entry.Name);
  };
  // An encoding array takes precedence: the name counts only when there is no array.
  const bool named = !ps.EncodingArray && !ps.EncodingName.empty();
  if (ps.CharStringsDict && (ps.EncodingArray || named)) {
    EnsureGlyphTables();
    TPSDictionary& chars = *ps.CharStringsDict;
    if (ps.EncodingArray) {
      for (size_t code = 0; code < ps.EncodingArray->Count(); ++code) {
        const IPSStackItem& name = ps.EncodingArray->Items[code];
        if (!name || name->Text.empty()) continue;
        TPSDictionaryItem* entry = chars.FindItem(name->Text);
        // A charstring is taken once, under the first code that names it: if codes 32 and 160 both
        // say "space", the glyph gets 32.
        if (entry && entry->Index < 0) take(*entry, uint16_t(code));
      }
    } else {
      // Unlike taking no glyph at all, an encoding given by name takes every charstring:
      // .notdef first, then in the order the program defines them, each with its
      // StandardEncoding code (0 when it has none).
      std::unordered_map<std::string_view, uint16_t> standard;
      // Counting down lets the lowest code win when a name occurs more than once, since later
      // assignments replace earlier ones.
      for (int32_t code = 255; code >= 0; --code)
        if (const char* n = StandardEncodingName(code)) standard[n] = uint16_t(code);
      if (TPSDictionaryItem* notdef = chars.FindItem(".notdef")) take(*notdef, 0);
      for (size_t i = 0; i < chars.Count(); ++i) {
        TPSDictionaryItem& entry = chars.Entry(i);
        if (entry.Index >= 0) continue;
        const auto it = standard.find(entry.Name);
        take(entry, it == standard.end() ? 0 : it->second);
      }
    }
    LocalSubrs.resize(1);
    if (ps.SubrsArray)
      for (const IPSStackItem& s : ps.SubrsArray->Items) LocalSubrs[0].push_back(bytesOf(s));
    if (ps.OtherSubrsArray) {
      GlobalSubrs = {};
      for (size_t i = 0; i < ps.OtherSubrsArray->Count(); ++i) {
        const IPSStackItem& s = ps.OtherSubrsArray->Items[i];
        // An entry that is not a string still takes a place, as an empty one, so the entries after
        // it keep their numbers.
        GlobalSubrs.push_back(s && dynamic_cast<TPSString*>(s->Object) ? bytesOf(s) : std::vector<uint8_t>());
      }
    }
  }
  if (TPSDictionary* info = ps.FontInfoDict) {
    ItalicAngle = RoundedOperand(info->GetNumber("ItalicAngle", 0));
    UnderlinePosition = RoundedOperand(info->GetNumber("UnderlinePosition", -100));
    UnderlineThickness = RoundedOperand(info->GetNumber("UnderlineThickness", 50));
    auto text = [info](const char* Key) {
      IPSStackItem v = info->Find(Key);
      return v ? v->AsString() : std::string();
    };
    Version = text("version");
    Notice = text("Notice");
    Copyright = text("Copyright");
    FullName = text("FullName");
    FamilyName = text("FamilyName");
    Weight = text("Weight");
    IsFixedPitch = text("isFixedPitch") == "true";
  }
  if (ps.FontDict) {
    if (IPSStackItem name = ps.FontDict->Find("FontName")) FontName = name->AsString();
    if (IPSStackItem box = ps.FontDict->Find("FontBBox")) {
      // Written as a procedure ({...}) or an array ([...]).
      const TPSStackItemArray* items = &box->Items;
      if (auto* array = dynamic_cast<TPSArray*>(box->Object)) items = &array->Items;
      if (items->size() == 4)
        for (size_t i = 0; i < 4; ++i)
          FontBBox[i] = (*items)[i] && (*items)[i]->Kind == pkNumber ? static_cast<float>((*items)[i]->Number) : 0;
    }
  }
  if (named || Codes.empty()) EncodingName = ps.EncodingName;
}

}  // namespace vyk
