// The style sheet ([MS-DOC] 2.9.271 STSH) and the list tables (2.9.147 PlfLst, 2.9.146
// PlfLfo) of the table stream into the document's records.
#include <algorithm>

#include "platform/rtl/BinaryStream.h"
#include "vyk/htoffice/OfficeTextHelpers.h"
#include "vyk/htoffice/word/WordDocument.h"

namespace vyk {

namespace {

// A read that passes the end gives 0, which the callers cannot tell from a stored 0; the size
// checks are theirs to make.
uint32_t U16(std::span<const uint8_t> B, size_t At) { return At + 2 <= B.size() ? B[At] | B[At + 1] << 8 : 0; }
uint32_t U32(std::span<const uint8_t> B, size_t At) { return At + 4 <= B.size() ? U16(B, At) | U16(B, At + 2) << 16 : 0; }

// The bytes of [Fc, Fc + Lcb) that the stream holds.
std::span<const uint8_t> TableBytes(const platform::TMemoryStream* Stream, uint32_t Fc, uint32_t Lcb) {
  if (!Stream || Lcb == 0) return {};
  const std::vector<uint8_t>& all = Stream->Bytes();
  if (Fc >= all.size()) return {};
  // The subtraction cannot wrap, as Fc lies inside the stream here.
  return std::span<const uint8_t>(all).subspan(Fc, std::min<size_t>(Lcb, all.size() - Fc));
}

// Copies up to N bytes of Source from At into Target (the rest stays zero).
template <size_t N>
void CopyBytes(std::span<const uint8_t> Source, size_t At, std::array<uint8_t, N>& Target) {
  Target.fill(0);
  if (At >= Source.size()) return;
  const size_t n = std::min(N, Source.size() - At);
  std::copy_n(Source.begin() + static_cast<std::ptrdiff_t>(At), n, Target.begin());
}

// A memory stream gives all it holds in one read.
size_t ReadFully(platform::TMemoryStream& Stream, uint8_t* Buffer, size_t Count) { return Stream.Read(Buffer, Count); }

}  // namespace

void TWordDocument::ReadStyleSheet(uint32_t Fc, uint32_t Lcb) {
  const std::span<const uint8_t> data = TableBytes(FTableStream.get(), Fc, Lcb);
  if (data.empty()) return;
  const size_t size = data.size();
  const bool word95 = IsWord95();
  const size_t cbStshi = U16(data, 0);
  CopyBytes(data, 2, FStyleSheet.Stshif);
  // Reading fixed positions is fine for a short sheet, since CopyBytes leaves the bytes it did not
  // get at zero.
  FStyleSheet.DefaultFontAscii = static_cast<int32_t>(FStyleSheet.Stshif[12] | FStyleSheet.Stshif[13] << 8);
  FStyleSheet.DefaultFontFarEast = static_cast<int32_t>(FStyleSheet.Stshif[14] | FStyleSheet.Stshif[15] << 8);
  const uint32_t cbStdBase = FStyleSheet.Stshif[2] | FStyleSheet.Stshif[3] << 8;
  // The styles follow the header and its 2-byte length: a header of 18 bytes puts the first one at
  // 20.
  size_t pos = cbStshi + 2;
  while (pos + 1 < size && FStyleSheet.Styles.size() < kMaxStyles) {
    const size_t cbStd = U16(data, pos);
    // An STD longer than the sheet ends the walk: what it claims is not there.
    if (pos + 2 + cbStd > size) break;
    // The entry is added even for an empty style, so that a style's place in the list stays its
    // number in the file.
    TWordStyleItem& style = FStyleSheet.Styles.emplace_back();
    pos += 2;
    if (cbStd == 0) continue;
    const size_t stdEnd = pos + cbStd;
    CopyBytes(data, pos, style.Base);
    size_t p = pos;
    bool intact = true;
    if (word95) {
      // The Word 6/95 form has 8 bytes of base data, a length byte, the name in the document's
      // code page and a closing byte.
      const size_t count = p + 8 < size ? data[p + 8] : 0;
      if (p + 9 + count > size) break;
      style.Name = DecodeCodePage(data, FCodePage, static_cast<int32_t>(p + 9), static_cast<int32_t>(count));
      p += 9 + count + 1;
      // The property data starts at an even offset from the start of the sheet.
      if (p % 2) ++p;
    } else {
      p += 10;
      // A base of 18 bytes is the 10 read above plus 8 more; otherwise the name follows the 10
      // directly.
      if (cbStdBase == 18) {
        CopyBytes(data, p, style.Post2000);
        p += 8;
      }
      const size_t count = U16(data, p);
      // Checked before the name is reserved and read, as the count comes from the file.
      if (p + 2 + 2 * count > size) break;
      style.Name.reserve(count);
      for (size_t i = 0; i < count; ++i) style.Name.push_back(static_cast<char16_t>(U16(data, p + 2 + 2 * i)));
      // The length word, the characters and a closing zero character: a name of 6 characters takes
      // 2 + 12 + 2 = 16 bytes.
      p += 2 + 2 * count + 2;
    }
    const int32_t group = style.StyleGroup();
    // Styles of other groups keep their name and base but get no properties.
    const int32_t upxCount = group == 0 || group == 1 ? style.Cupx() : 0;
    for (int32_t u = 0; u < upxCount; ++u) {
      const size_t cbUpx = U16(data, p);
      if (p + 2 + cbUpx > size) {
        intact = false;
        break;
      }
      const std::span<const uint8_t> upx = data.subspan(p + 2, cbUpx);
      size_t at = 0;
      // Only the first property block of a group 0 style begins with a style number, which the
      // reader has to take off before the properties.
      const bool withIstd = group == 0 && u == 0;
      if (word95)
        style.Props.ReadGrpprl6(upx, at, static_cast<int32_t>(cbUpx), withIstd);
      else
        style.Props.ReadGrpprl(upx, at, static_cast<int32_t>(cbUpx), withIstd);
      // Blocks are padded to an even length: one of 5 bytes takes 2 + 5 + 1 = 8.
      p += 2 + cbUpx + (cbUpx % 2);
    }
    // A block that passes the end of the sheet stops the whole walk; the properties read before it
    // stay.
    if (!intact) break;
    // The next style is found from the declared length, not from where the parsing stopped, so
    // bytes left unread in one style do not displace the next.
    pos = stdEnd + (cbStd % 2);
  }
}

// Reads from the stream's current position and leaves it behind the level, so the caller has to
// seek first and read levels in file order.
void TWordDocument::ReadListLevel(TLVLF& Lvl) {
  Lvl = TLVLF();
  if (!FTableStream) return;
  platform::TMemoryStream& s = *FTableStream;
  ReadFully(s, Lvl.Lvlf.data(), TLVLF::kSize);
  // The paragraph properties are stored before the character ones, and both go into the same list;
  // reading them the other way round would split the bytes wrongly.
  for (const uint8_t cb : {Lvl.CbGrpprlPapx(), Lvl.CbGrpprlChpx()}) {
    std::vector<uint8_t> grpprl(cb);
    // Cut to what was read, so a stream that ends early adds no zero bytes as properties.
    grpprl.resize(ReadFully(s, grpprl.data(), cb));
    size_t at = 0;
    Lvl.Props.ReadGrpprl(grpprl, at, static_cast<int32_t>(grpprl.size()), false);
  }
  uint8_t head[2] = {};
  if (ReadFully(s, head, 2) < 2) return;
  const size_t count = head[0] | head[1] << 8;
  std::vector<uint8_t> chars(2 * count);
  // Only the characters the stream holds.
  chars.resize(ReadFully(s, chars.data(), chars.size()) & ~size_t{1});
  Lvl.Text.reserve(chars.size() / 2);
  for (size_t i = 0; i + 1 < chars.size(); i += 2) Lvl.Text.push_back(static_cast<char16_t>(chars[i] | chars[i + 1] << 8));
}

void TWordDocument::ReadListTables() {
  FLists.clear();
  FListLevels.clear();
  FListOverrides.clear();
  if (!FTableStream) return;
  platform::TMemoryStream& table = *FTableStream;
  const int64_t tableSize = table.Size();
  const uint32_t fcLst = PairFc(wfib::kPlfLst);
  const uint32_t lcbLst = PairLcb(wfib::kPlfLst);
  const std::span<const uint8_t> lst = TableBytes(FTableStream.get(), fcLst, lcbLst);
  if (fcLst != 0 && lcbLst != 0 && lst.size() >= 2) {
    // No more lists than the table's bytes hold.
    const size_t cLst = std::min<size_t>(U16(lst, 0), (lst.size() - 2) / TWordListFormat::kSize);
    // The overrides keep pointers into this vector, so it must not grow or be replaced while they
    // are in use.
    FLists.resize(cLst);
    size_t levels = 0;
    for (size_t i = 0; i < cLst; ++i) {
      CopyBytes(lst, 2 + i * TWordListFormat::kSize, FLists[i].Lstf);
      // The levels of all lists lie in one run behind the list records, so their total is needed
      // before any is read.
      levels += static_cast<size_t>(FLists[i].LevelCount());
    }
    table.Seek(static_cast<int64_t>(fcLst) + 2 + static_cast<int64_t>(cLst * TWordListFormat::kSize),
               platform::SeekOrigin::Beginning);
    // Deliberately fewer levels than the lists count when the stream ends first: the
    // missing ones would be empty, and a level past the end is none.
    for (size_t i = 0; i < levels && table.Position() < tableSize; ++i) ReadListLevel(FListLevels.emplace_back());
  }
  const uint32_t fcLfo = PairFc(wfib::kPlfLfo);
  const uint32_t lcbLfo = PairLcb(wfib::kPlfLfo);
  const std::span<const uint8_t> lfo = TableBytes(FTableStream.get(), fcLfo, lcbLfo);
  if (fcLfo == 0 || lcbLfo == 0 || lfo.size() < 4) return;
  const size_t lfoMac = std::min<size_t>(U32(lfo, 0), (lfo.size() - 4) / TWordListOverrideData::kSize);
  FListOverrides.resize(lfoMac);
  const int64_t tableEnd = static_cast<int64_t>(fcLfo) + static_cast<int64_t>(lfo.size());
  // The data of the overrides starts behind the fixed records and has a varying length, so it is
  // read in sequence by the stream's position.
  table.Seek(static_cast<int64_t>(fcLfo) + 4 + static_cast<int64_t>(lfoMac * TWordListOverrideData::kSize),
             platform::SeekOrigin::Beginning);
  for (size_t i = 0; i < lfoMac; ++i) {
    const size_t at = 4 + i * TWordListOverrideData::kSize;
    TWordListOverrideData& o = FListOverrides[i];
    o.Lsid = U32(lfo, at);
    o.AutoNumStyle = lfo[at + 13];
    uint8_t cp[4] = {};
    // Four bytes stand before the level overrides; reading them moves the stream on, and their
    // value is not used.
    ReadFully(table, cp, sizeof cp);
    // No more level overrides than the rest of the table holds.
    const int64_t left = std::max<int64_t>(0, tableEnd - table.Position());
    const size_t clfolvl = std::min<size_t>(lfo[at + 12], static_cast<size_t>(left) / TWordLfoLevel::kSize);
    o.Levels.resize(clfolvl);
    for (TWordLfoLevel& level : o.Levels) {
      ReadFully(table, level.Lfolvl.data(), TWordLfoLevel::kSize);
      // One byte holds both: 0x23 means level 3 with its own formatting.
      level.Formatting = (level.Lfolvl[4] & 0x20) != 0;
      level.Level = level.Lfolvl[4] & 0x0F;
      // A full level follows in the stream only when the flag is set; reading one without it would
      // displace everything after.
      if (level.Formatting) ReadListLevel(level.Lvl);
    }
    for (const TWordListFormat& list : FLists)
      if (list.Lsid() == o.Lsid) {
        o.List = &list;
        break;
      }
    // An override whose list is not found keeps its levels but gets no start value and shares no
    // counter.
    if (!o.List) continue;
    for (TWordLfoLevel& level : o.Levels) {
      // A level that brings its own formatting but does not override the start takes the start
      // value from the list's level; bullets have no number to start.
      if (!level.Formatting || level.StartAt() || level.Lvl.Nfc() == TLVLF::kNfcBullet) continue;
      if (const TLVLF* own = FindLevelOfList(o.List, level.Level)) level.Lvl.SetStartAt(own->StartAt());
    }
    // An override that restarts a level does not share the count of an earlier one.
    if (o.RestartsALevel()) continue;
    for (size_t j = 0; j < i; ++j) {
      const TWordListOverrideData& other = FListOverrides[j];
      // Only an override that has no owner itself can become one, so there are no chains: if
      // overrides 0, 2 and 5 use one list and none restarts, 2 and 5 both point to 0.
      if (other.List == o.List && other.CounterOwner < 0 && !other.RestartsALevel()) {
        o.CounterOwner = static_cast<int32_t>(j);
        break;
      }
    }
  }
}

// The levels of all lists lie in one vector, list after list. With lists of 9, 1 and 9 levels,
// level 2 of the third is at 9 + 1 + 2 = 12.
const TLVLF* TWordDocument::FindLevelOfList(const TWordListFormat* List, int32_t Ilvl) const {
  if (!List || Ilvl < 0 || Ilvl > 8) return nullptr;
  size_t first = 0;
  bool found = false;
  for (const TWordListFormat& list : FLists) {
    // Compares addresses, so List has to point into FLists; a copy of a record is not found.
    if (&list == List) {
      found = true;
      break;
    }
    first += static_cast<size_t>(list.LevelCount());
  }
  // A simple list has level 0 only; a higher index would land in the levels of the next list.
  if (!found || (List->SimpleList() && Ilvl != 0)) return nullptr;
  const size_t index = first + static_cast<size_t>(Ilvl);
  // The vector can be shorter than the lists count, because ReadListTables stops at the end of the
  // stream.
  return index < FListLevels.size() ? &FListLevels[index] : nullptr;
}

}  // namespace vyk
