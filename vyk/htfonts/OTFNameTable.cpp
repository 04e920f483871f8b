#include "vyk/htfonts/OTFNameTable.h"

#include <algorithm>
#include <numeric>
#include <tuple>

#include "platform/rtl/BinaryStream.h"
#include "vyk/htfonts/HtFontException.h"
#include "vyk/htfonts/OTFByteOrder.h"
#include "vyk/htutils/ByteConversions.h"

namespace vyk {

std::vector<uint8_t> OTFSingleByteName(std::u16string_view Text) { return HtStrToBytes(Text); }

std::vector<uint8_t> OTFTwoByteName(std::u16string_view Text) {
  std::vector<uint8_t> bytes;
  bytes.reserve(Text.size() * 2);
  for (char16_t c : Text) {
    bytes.push_back(0);
    bytes.push_back(static_cast<uint8_t>(c & 0xFF));
  }
  return bytes;
}

TOTFNameTable::TOTFNameTable(TOTFFont* AFont) : TOTFTable(AFont, OTFTag("name")) {}

void TOTFNameTable::LoadFromStream(TOTFReader& Stream, int32_t ALength, uint32_t ATag) {
  TOTFTable::LoadFromStream(Stream, ALength, ATag);
  format = Stream.U16();
  count = Stream.U16();
  stringOffset = Stream.U16();
  Stream.Require(size_t{count} * 12, "the name records");
  Records.resize(count);
  for (TOTFNameRec& r : Records) {
    r.platformID = Stream.U16();
    r.encodingID = Stream.U16();
    r.languageID = Stream.U16();
    r.nameID = Stream.U16();
    r.length = Stream.U16();
    r.offset = Stream.U16();
  }
  if (format == 1) {
    langTagCount = Stream.U16();
    Stream.Require(size_t{langTagCount} * 4, "the language tag records");
    LangTags.resize(langTagCount);
    for (TOTFLangTagRec& t : LangTags) {
      t.length = Stream.U16();
      t.offset = Stream.U16();
    }
  }
  Strings.assign(Records.size(), {});
  if (format > 1) return;
  for (size_t i = 0; i < Records.size(); ++i) {
    const TOTFNameRec& r = Records[i];
    TOTFReader text = Stream.Sub(size_t{stringOffset} + r.offset, r.length, "a name string");
    text.ReadBytes(Strings[i], r.length);
  }
}

void TOTFNameTable::SaveToStream(platform::TStream& Stream) {
  // Deliberately refuses instead of letting 16-bit counts and offsets wrap onto other data.
  const size_t headerSize = 6 + 12 * Records.size() + (format == 1 ? 2 + 4 * LangTags.size() : 0);
  if (Records.size() > 0xFFFF || headerSize > 0xFFFF)
    throw EHtFontException(std::string_view("The name table has too many records"));
  count = static_cast<uint16_t>(Records.size());
  stringOffset = static_cast<uint16_t>(headerSize);
  std::vector<size_t> order(Records.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    const TOTFNameRec &x = Records[a], &y = Records[b];
    return std::tie(x.platformID, x.encodingID, x.languageID, x.nameID) <
           std::tie(y.platformID, y.encodingID, y.languageID, y.nameID);
  });
  std::vector<TOTFNameRec> records;
  std::vector<std::vector<uint8_t>> strings;
  for (size_t i : order) {
    records.push_back(Records[i]);
    strings.push_back(std::move(Strings[i]));
  }
  Records = std::move(records);
  Strings = std::move(strings);
  size_t offset = 0;
  for (size_t i = 0; i < Records.size(); ++i) {
    if (offset > 0xFFFF || Strings[i].size() > 0xFFFF)
      throw EHtFontException(std::string_view("The strings of the name table exceed 64 KB"));
    Records[i].offset = static_cast<uint16_t>(offset);
    Records[i].length = static_cast<uint16_t>(Strings[i].size());
    offset += Strings[i].size();
  }
  WriteU16(Stream, format);
  WriteU16(Stream, count);
  WriteU16(Stream, stringOffset);
  for (const TOTFNameRec& r : Records) {
    WriteU16(Stream, r.platformID);
    WriteU16(Stream, r.encodingID);
    WriteU16(Stream, r.languageID);
    WriteU16(Stream, r.nameID);
    WriteU16(Stream, r.length);
    WriteU16(Stream, r.offset);
  }
  if (format == 1) {
    WriteU16(Stream, static_cast<uint16_t>(LangTags.size()));
    for (const TOTFLangTagRec& t : LangTags) {
      WriteU16(Stream, t.length);
      WriteU16(Stream, t.offset);
    }
  }
  for (const auto& s : Strings) WriteBytes(Stream, s.data(), s.size());
}

void TOTFNameTable::AddName(uint16_t PlatformID, uint16_t EncodingID, uint16_t LanguageID, uint16_t NameID,
                            std::vector<uint8_t> Bytes) {
  Records.push_back({PlatformID, EncodingID, LanguageID, NameID, static_cast<uint16_t>(Bytes.size()), 0});
  Strings.push_back(std::move(Bytes));
}

bool TOTFNameTable::HasName(uint16_t PlatformID, uint16_t NameID) const {
  return std::any_of(Records.begin(), Records.end(),
                     [&](const TOTFNameRec& r) { return r.platformID == PlatformID && r.nameID == NameID; });
}

std::u16string TOTFNameTable::NameText(uint16_t NameID) const {
  int best = -1, bestRank = 0;
  for (size_t i = 0; i < Records.size() && i < Strings.size(); ++i) {
    const TOTFNameRec& r = Records[i];
    if (r.nameID != NameID || Strings[i].empty()) continue;
    int rank = 0;
    if (r.platformID == 3 && (r.encodingID == 1 || r.encodingID == 10)) rank = r.languageID == 0x409 ? 4 : 3;
    else if (r.platformID == 0) rank = 2;
    else if (r.platformID == 1 && r.encodingID == 0) rank = 1;
    if (rank > bestRank) best = static_cast<int>(i), bestRank = rank;
  }
  std::u16string text;
  if (best < 0) return text;
  const std::vector<uint8_t>& b = Strings[static_cast<size_t>(best)];
  if (bestRank == 1) {
    text.assign(b.begin(), b.end());
  } else {
    for (size_t i = 0; i + 1 < b.size(); i += 2) text += static_cast<char16_t>((b[i] << 8) | b[i + 1]);
  }
  return text;
}

void TOTFNameTable::SetNameText(size_t Index, std::u16string_view Text) {
  if (Index >= Records.size()) return;
  TOTFNameRec& r = Records[Index];
  switch (r.platformID) {
    case 0:
    case 2:
    case 3:
      Strings[Index] = OTFTwoByteName(Text);
      break;
    case 1:
      Strings[Index] = r.encodingID == 0 ? OTFSingleByteName(Text) : OTFTwoByteName(Text);
      break;
    default:
      return;
  }
  r.length = static_cast<uint16_t>(Strings[Index].size());
}

void TOTFNameTable::ClearNames() {
  Records.clear();
  Strings.clear();
}

void TOTFNameTable::SetFamilyNames(std::u16string_view FamilyName) {
  for (size_t i = 0; i < Records.size(); ++i) {
    switch (Records[i].nameID) {
      case 1:
      case 3:
      case 4:
      case 6:
      case 16:
      case 21:
        SetNameText(i, FamilyName);
        break;
      case 2:
      case 17:
      case 22:
        SetNameText(i, u"Regular");
        break;
      case 0:
        SetNameText(i, u"(c)");
        break;
      default:
        break;
    }
    if (Records[i].platformID == 3 && Records[i].encodingID == 0) Records[i].encodingID = 1;
  }
  struct TStandardName {
    uint16_t NameID;
    std::u16string_view Mac, Windows;
  };
  const TStandardName names[] = {{0, u"(c)", u"(c)"},         {1, FamilyName, FamilyName},
                                 {2, u"Regular", u"Regular"}, {3, u"Vyk", u"Vyk"},
                                 {4, FamilyName, FamilyName}, {5, u"1.0", u"1.0"},
                                 {6, FamilyName, FamilyName}};
  for (const TStandardName& n : names)
    if (!HasName(1, n.NameID)) AddName(1, 0, 0, n.NameID, OTFSingleByteName(n.Mac));
  for (const TStandardName& n : names)
    if (!HasName(3, n.NameID)) AddName(3, 1, 0x409, n.NameID, OTFTwoByteName(n.Windows));
}

}  // namespace vyk
