#include "vyk/htfonts/BinaryCMap.h"

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <vector>

#include "platform/rtl/Exception.h"
#include "platform/rtl/Resources.h"
#include "vyk/htcanvas/CMap.h"
#include "vyk/htfonts/FontModule.h"

namespace vyk {

namespace {

// The cache, keyed by the upper-case name.
std::map<std::string, std::unique_ptr<THtCMap>>* gCMapCache = nullptr;
std::vector<uint32_t>* gGB2312CIDTable = nullptr;
// Maps read through to Unicode, keyed by the upper-case CMap and collection names; a
// null entry remembers a pair that gives none.
std::map<std::string, std::unique_ptr<THtCMap>>* gUnicodeCMapCache = nullptr;
// The one-byte codes of mixed-width CMaps by upper-case name; null for the others.
std::map<std::string, std::unique_ptr<std::bitset<256>>>* gSingleByteCache = nullptr;

class TPackedReader {
 public:
  explicit TPackedReader(std::span<const uint8_t> Data) : FData(Data) {}

  bool AtEnd() const { return FPos >= FData.size(); }
  bool Byte(uint8_t& B) {
    if (AtEnd()) return false;
    B = FData[FPos++];
    return true;
  }
  // 7 bits per byte, most significant group first; the high bit marks more bytes.
  bool Number(uint64_t& V) {
    V = 0;
    uint8_t b = 0x80;
    bool any = false;
    while ((b & 0x80) && Byte(b)) {
      V = (V << 7) | (b & 0x7F);
      any = true;
    }
    return any;
  }
  bool Signed(int64_t& V) {
    uint64_t u;
    if (!Number(u)) return false;
    V = (u & 1) ? -static_cast<int64_t>((u + 1) >> 1) : static_cast<int64_t>(u >> 1);
    return true;
  }
  bool Code(int N, uint64_t& V) {
    if (FData.size() - FPos < static_cast<size_t>(N)) {
      FPos = FData.size();
      return false;
    }
    V = 0;
    for (int i = 0; i < N; ++i) V = (V << 8) | FData[FPos++];
    return true;
  }
  bool Bytes(int N, std::array<uint8_t, kMaxCMapValueBytes>& V) {
    if (FData.size() - FPos < static_cast<size_t>(N)) {
      FPos = FData.size();
      return false;
    }
    std::copy_n(FData.begin() + static_cast<std::ptrdiff_t>(FPos), N, V.begin());
    FPos += static_cast<size_t>(N);
    return true;
  }
  void Skip(uint64_t N) { FPos += static_cast<size_t>(std::min<uint64_t>(N, FData.size() - FPos)); }
  std::span<const uint8_t> Take(uint64_t N) {
    const size_t n = static_cast<size_t>(std::min<uint64_t>(N, FData.size() - FPos));
    auto s = FData.subspan(FPos, n);
    FPos += n;
    return s;
  }

 private:
  std::span<const uint8_t> FData;
  size_t FPos = 0;
};

// A Unicode value of N big-endian bytes.
struct TUnicodeValue {
  std::array<uint8_t, kMaxCMapValueBytes> Bytes{};
  int N = 0;

  void Add(int64_t Delta) {
    // Big-endian addition with carry, two's complement for a negative delta.
    uint64_t add = static_cast<uint64_t>(Delta);
    const uint8_t fill = Delta < 0 ? 0xFF : 0;
    unsigned carry = 0;
    for (int i = N - 1, k = 0; i >= 0; --i, ++k) {
      const unsigned b = k < 8 ? static_cast<unsigned>((add >> (8 * k)) & 0xFF) : fill;
      const unsigned sum = Bytes[i] + b + carry;
      Bytes[i] = static_cast<uint8_t>(sum);
      carry = sum >> 8;
    }
  }
};

// Adds the records of one code (or a range of codes) mapped to a Unicode value. Values
// of one or two bytes are code units; wider ones are UTF-16BE text: one code point
// becomes a value, more become a ligature (one record per code).
void AddUnicodeRecord(THtCMap& Map, uint32_t Start, uint32_t End, const TUnicodeValue& Value) {
  if (Value.N <= 2 || Value.N % 2) {
    if (Value.N > 4) return;
    uint32_t v = 0;
    for (int i = 0; i < Value.N; ++i) v = (v << 8) | Value.Bytes[i];
    Map.AddRec(Start, End, static_cast<int32_t>(v));
    return;
  }
  String text;
  for (int i = 0; i < Value.N; i += 2) text.push_back(static_cast<char16_t>((Value.Bytes[i] << 8) | Value.Bytes[i + 1]));
  if (text.size() == 2 && text[0] >= 0xD800 && text[0] <= 0xDBFF && text[1] >= 0xDC00 && text[1] <= 0xDFFF) {
    const uint32_t cp = 0x10000 + ((text[0] - 0xD800u) << 10) + (text[1] - 0xDC00u);
    Map.AddRec(Start, End, static_cast<int32_t>(cp));
    return;
  }
  // A range of texts steps the last code unit; ranges of this kind stay within one byte.
  for (uint64_t c = Start; c <= End && c - Start < 256; ++c) {
    Map.AddRec(static_cast<uint32_t>(c), static_cast<uint32_t>(c), 0, text);
    ++text.back();
  }
}

// Records of Parent whose codes no record of Child covers, added to Child.
void MergeParent(THtCMap& Child, const THtCMap& Parent) {
  // The child's codes as sorted, disjoint intervals.
  std::vector<std::pair<uint64_t, uint64_t>> own;
  for (const THtCMapRec& r : Child.Records()) own.emplace_back(r.CStart, r.CEnd);
  std::sort(own.begin(), own.end());
  std::vector<std::pair<uint64_t, uint64_t>> covered;
  for (const auto& iv : own) {
    if (!covered.empty() && iv.first <= covered.back().second + 1) covered.back().second = std::max(covered.back().second, iv.second);
    else covered.push_back(iv);
  }
  std::vector<THtCMapRec> inherited;
  auto keep = [&](const THtCMapRec& r, uint64_t from, uint64_t to) {
    THtCMapRec piece = r;
    piece.CStart = static_cast<uint32_t>(from);
    piece.CEnd = static_cast<uint32_t>(to);
    piece.CBase = r.CBase + static_cast<uint32_t>(from - r.CStart);
    inherited.push_back(std::move(piece));
  };
  for (const THtCMapRec& r : Parent.List()) {
    uint64_t from = r.CStart;
    const uint64_t to = r.CEnd;
    auto it = std::lower_bound(covered.begin(), covered.end(), from,
                               [](const std::pair<uint64_t, uint64_t>& iv, uint64_t c) { return iv.second < c; });
    while (from <= to) {
      if (it == covered.end() || it->first > to) {
        keep(r, from, to);
        break;
      }
      if (it->first > from) keep(r, from, it->first - 1);
      from = std::max(from, it->second + 1);
      ++it;
    }
  }
  for (THtCMapRec& r : inherited) Child.Records().push_back(std::move(r));
  Child.CodeSpaceBytes = std::max(Child.CodeSpaceBytes, Parent.CodeSpaceBytes);
}

std::string UpperAscii(std::u16string_view Name) {
  std::string key;
  for (char16_t c : Name) key.push_back(static_cast<char>(c >= u'a' && c <= u'z' ? c - 32 : (c < 128 ? c : '?')));
  return key;
}

// The CMap's records with those of its parents, as CIDs or Unicode values as stored.
std::unique_ptr<THtCMap> ParseWithParents(const std::string& Key, int Depth, TCodeRanges* SingleByteRanges = nullptr) {
  std::span<const uint8_t> bytes;
  if (!platform::FindResource("C" + Key, bytes)) return nullptr;
  auto map = std::make_unique<THtCMap>();
  std::string parent;
  ReadBinaryCMap(bytes, *map, &parent, SingleByteRanges);
  if (!parent.empty() && Depth < kMaxCMapParents) {
    if (auto base = ParseWithParents(UpperAscii(platform::AsciiToString(parent)), Depth + 1, SingleByteRanges))
      MergeParent(*map, *base);
  }
  return map;
}

const std::vector<uint32_t>& GB2312CIDTable() {
  {
    std::shared_lock read(FontTablesLock());
    if (gGB2312CIDTable) return *gGB2312CIDTable;
  }
  std::unique_lock write(FontTablesLock());
  if (!gGB2312CIDTable) {
    // Pairs of little-endian 32-bit (CID, Unicode); the table reaches the highest CID.
    const std::span<const uint8_t> pairs = platform::LoadResource("GB2312");
    auto le = [&](size_t p) {
      return uint32_t(pairs[p]) | (uint32_t(pairs[p + 1]) << 8) | (uint32_t(pairs[p + 2]) << 16) |
             (uint32_t(pairs[p + 3]) << 24);
    };
    auto table = std::make_unique<std::vector<uint32_t>>();
    for (size_t p = 0; p + 8 <= pairs.size(); p += 8) {
      const uint32_t cid = le(p);
      if (cid >= kMaxCMapExpandedCodes) continue;
      if (cid >= table->size()) table->resize(cid + 1, 0);
      (*table)[cid] = le(p + 4);
    }
    gGB2312CIDTable = table.release();
  }
  return *gGB2312CIDTable;
}

// The map's CIDs (Adobe-GB1) as Unicode values, runs of consecutive values joined.
std::unique_ptr<THtCMap> GBToUnicode(const THtCMap& Map) {
  const std::vector<uint32_t>& table = GB2312CIDTable();
  auto out = std::make_unique<THtCMap>();
  uint64_t work = 0;
  for (const THtCMapRec& r : Map.List()) {
    for (uint64_t code = r.CStart; code <= r.CEnd; ++code) {
      if (++work > kMaxCMapExpandedCodes) throw platform::Exception(std::string_view("CMap too large to convert"));
      const uint64_t cid = uint64_t{r.CBase} + (code - r.CStart);
      if (cid >= table.size() || table[cid] == 0) continue;
      const uint32_t value = table[cid];
      if (!out->Records().empty()) {
        THtCMapRec& last = out->Records().back();
        if (uint64_t{last.CEnd} + 1 == code && uint64_t{last.CBase} + (last.CEnd - last.CStart) + 1 == value) {
          last.CEnd = static_cast<uint32_t>(code);
          continue;
        }
      }
      out->AddRec(static_cast<uint32_t>(code), static_cast<uint32_t>(code), static_cast<int32_t>(value));
    }
  }
  out->CodeSpaceBytes = Map.CodeSpaceBytes;
  return out;
}

// Map's codes with their CIDs read through Unicode, a CID's value that is a sequence
// kept as the code's ligature text; codes whose CID has no value are left out.
std::unique_ptr<THtCMap> ComposeToUnicode(const THtCMap& Map, const THtCMap& CIDToUnicode) {
  auto out = std::make_unique<THtCMap>();
  uint64_t work = 0;
  for (const THtCMapRec& r : Map.List()) {
    for (uint64_t code = r.CStart; code <= r.CEnd; ++code) {
      if (++work > kMaxCMapExpandedCodes) throw platform::Exception(std::string_view("CMap too large to convert"));
      const uint64_t cid = uint64_t{r.CBase} + (code - r.CStart);
      const THtCMapRec* u = cid <= 0xFFFFFFFFu ? CIDToUnicode.Find(static_cast<uint32_t>(cid)) : nullptr;
      if (!u) continue;
      if (!u->Ligature.empty()) {
        out->AddRec(static_cast<uint32_t>(code), static_cast<uint32_t>(code), 0, u->Ligature);
        continue;
      }
      const uint64_t value = uint64_t{u->CBase} + (cid - u->CStart);
      if (value == 0 || value > 0x10FFFF) continue;
      if (!out->Records().empty()) {
        THtCMapRec& last = out->Records().back();
        if (last.Ligature.empty() && uint64_t{last.CEnd} + 1 == code &&
            uint64_t{last.CBase} + (last.CEnd - last.CStart) + 1 == value) {
          last.CEnd = static_cast<uint32_t>(code);
          continue;
        }
      }
      out->AddRec(static_cast<uint32_t>(code), static_cast<uint32_t>(code), static_cast<int32_t>(value));
    }
  }
  out->CodeSpaceBytes = Map.CodeSpaceBytes;
  out->Sort();
  return out;
}

}  // namespace

void ReadBinaryCMap(std::span<const uint8_t> Data, THtCMap& Map, std::string* Parent, TCodeRanges* SingleByteRanges) {
  TPackedReader in(Data);
  uint8_t b;
  if (!in.Byte(b)) return;  // the header: vertical flag and CMap type
  while (in.Byte(b)) {
    const int type = b >> 5;
    const bool sequence = (b & 0x10) != 0;
    const int n = (b & 15) + 1;
    if (type == 7) {
      uint64_t length;
      if (!in.Number(length)) return;
      const std::span<const uint8_t> text = in.Take(length);
      if (b == 0xE1 && Parent) Parent->assign(text.begin(), text.end());
      continue;
    }
    if (type == 6) throw platform::Exception(std::string_view("Incorrect rectype in BCMap"));
    // Unicode values (types 4 and 5) may be UTF-16 text of up to 16 bytes.
    if (n > (type >= 4 ? kMaxCMapValueBytes : 4)) throw platform::Exception(std::string_view("Wrong datasize in BCMAP"));
    uint64_t count;
    if (!in.Number(count)) return;
    uint64_t start = 0, end = 0, value = 0, num = 0;
    int64_t delta = 0;
    TUnicodeValue uni;
    uni.N = n;
    for (uint64_t i = 0; i < count; ++i) {
      const bool first = i == 0;
      switch (type) {
        case 0:  // code-space ranges
          if (first ? !in.Code(n, start) : !in.Number(num)) return;
          if (!first) start = end + num;
          if (!in.Number(num)) return;
          end = start + num;
          if (n == 1 && SingleByteRanges && start <= 0xFF)
            SingleByteRanges->emplace_back(static_cast<uint32_t>(start), static_cast<uint32_t>(std::min<uint64_t>(end, 0xFF)));
          if (i + 1 == count && end >= 256) Map.CodeSpaceBytes = 2;
          break;
        case 1:  // not-defined ranges: the first code only
          if (first ? !in.Code(n, start) : !in.Number(num)) return;
          if (!first) start = end + num;
          if (!in.Number(num) || !in.Number(value)) return;
          end = start + num;
          Map.AddRec(static_cast<uint32_t>(start), static_cast<uint32_t>(start), static_cast<int32_t>(value));
          break;
        case 2:  // single codes to CIDs
          if (first) {
            if (!in.Code(n, start) || !in.Number(value)) return;
          } else {
            if (sequence) start += 1;
            else if (in.Number(num)) start += num + 1;
            else return;
            if (!in.Signed(delta)) return;
            value += static_cast<uint64_t>(delta) + 1;
          }
          Map.AddRec(static_cast<uint32_t>(start), static_cast<uint32_t>(start), static_cast<int32_t>(value));
          break;
        case 3:  // code ranges to CIDs
          if (first) {
            if (!in.Code(n, start)) return;
          } else if (sequence) {
            start = end + 1;
          } else if (in.Number(num)) {
            start = end + num + 1;
          } else {
            return;
          }
          if (!in.Number(num) || !in.Number(value)) return;
          end = start + num;
          Map.AddRec(static_cast<uint32_t>(start), static_cast<uint32_t>(end), static_cast<int32_t>(value));
          break;
        case 4:  // single codes to Unicode values
          if (first) {
            if (!in.Code(2, start) || !in.Bytes(n, uni.Bytes)) return;
          } else {
            if (sequence) start += 1;
            else if (in.Number(num)) start += num + 1;
            else return;
            if (!in.Signed(delta)) return;
            uni.Add(delta + 1);
          }
          AddUnicodeRecord(Map, static_cast<uint32_t>(start), static_cast<uint32_t>(start), uni);
          break;
        case 5:  // code ranges to Unicode values
          if (first) {
            if (!in.Code(2, start)) return;
          } else if (sequence) {
            start = end + 1;
          } else if (in.Number(num)) {
            start = end + num + 1;
          } else {
            return;
          }
          if (!in.Number(num) || !in.Bytes(n, uni.Bytes)) return;
          end = start + num;
          AddUnicodeRecord(Map, static_cast<uint32_t>(start), static_cast<uint32_t>(end), uni);
          break;
      }
    }
  }
}

namespace {

// The cached CMap parsed under Key (its name, upper case), made with Unicode values in
// place of GB CIDs when GBUnicode; null for none or damaged data, which is not cached.
THtCMap* CachedCMap(const std::string& CacheKey, const std::string& Key, bool GBUnicode) {
  {
    std::shared_lock read(FontTablesLock());
    if (gCMapCache) {
      auto it = gCMapCache->find(CacheKey);
      if (it != gCMapCache->end()) return it->second.get();
    }
  }
  std::unique_ptr<THtCMap> map;
  try {
    map = ParseWithParents(Key, 0);
    if (!map) return nullptr;
    if (GBUnicode && Key.starts_with("GB")) map = GBToUnicode(*map);
    map->Sort();
  } catch (const std::exception&) {
    return nullptr;
  }
  std::unique_lock write(FontTablesLock());
  if (!gCMapCache) gCMapCache = new std::map<std::string, std::unique_ptr<THtCMap>>();
  auto [it, added] = gCMapCache->try_emplace(CacheKey, std::move(map));
  return it->second.get();
}

}  // namespace

THtCMap* LoadCMapResource(std::u16string_view Name) {
  const std::string key = UpperAscii(Name);
  return CachedCMap(key, key, true);
}

THtCMap* LoadCMapCIDs(std::u16string_view Name) {
  const std::string name = UpperAscii(Name);
  if (!name.starts_with("GB")) return LoadCMapResource(Name);
  // Cached beside the maps of LoadCMapResource, under a key no name comes to (theirs
  // are upper case).
  return CachedCMap("cids " + name, name, false);
}

THtCMap* LoadCMapToUnicode(std::u16string_view Name, std::u16string_view Collection) {
  const std::string name = UpperAscii(Name), collection = UpperAscii(Collection);
  if (name.starts_with("GB")) return LoadCMapResource(Name);
  const std::string key = name + " " + collection;
  {
    std::shared_lock read(FontTablesLock());
    if (gUnicodeCMapCache) {
      auto it = gUnicodeCMapCache->find(key);
      if (it != gUnicodeCMapCache->end()) return it->second.get();
    }
  }
  // Only the collections whose UCS2 map the program carries.
  THtCMap* cidToUnicode =
      collection.find(' ') == std::string::npos ? LoadCMapResource(platform::AsciiToString(collection + "-UCS2")) : nullptr;
  if (!cidToUnicode) return nullptr;
  if (name == "IDENTITY-H" || name == "IDENTITY-V") return cidToUnicode;
  const THtCMap* cids = LoadCMapResource(Name);
  if (!cids) return nullptr;
  std::unique_ptr<THtCMap> map;
  try {
    map = ComposeToUnicode(*cids, *cidToUnicode);
  } catch (const std::exception&) {
    map = nullptr;
  }
  std::unique_lock write(FontTablesLock());
  if (!gUnicodeCMapCache) gUnicodeCMapCache = new std::map<std::string, std::unique_ptr<THtCMap>>();
  auto [it, added] = gUnicodeCMapCache->try_emplace(key, std::move(map));
  return it->second.get();
}

const std::bitset<256>* CMapSingleByteCodes(std::u16string_view Name) {
  const std::string key = UpperAscii(Name);
  {
    std::shared_lock read(FontTablesLock());
    if (gSingleByteCache) {
      auto it = gSingleByteCache->find(key);
      if (it != gSingleByteCache->end()) return it->second.get();
    }
  }
  // Only names the program holds are cached.
  if (std::span<const uint8_t> bytes; !platform::FindResource("C" + key, bytes)) return nullptr;
  std::unique_ptr<std::bitset<256>> codes;
  try {
    TCodeRanges ranges;
    if (const auto map = ParseWithParents(key, 0, &ranges); map && map->CodeSpaceBytes == 2 && !ranges.empty()) {
      codes = std::make_unique<std::bitset<256>>();
      for (const auto& [first, last] : ranges)
        for (uint32_t c = first; c <= last; ++c) codes->set(c);
    }
  } catch (const std::exception&) {
    codes = nullptr;
  }
  std::unique_lock write(FontTablesLock());
  if (!gSingleByteCache) gSingleByteCache = new std::map<std::string, std::unique_ptr<std::bitset<256>>>();
  auto [it, added] = gSingleByteCache->try_emplace(key, std::move(codes));
  return it->second.get();
}

void FreeCMapCache() {
  std::unique_lock write(FontTablesLock());
  delete gSingleByteCache;
  gSingleByteCache = nullptr;
  delete gUnicodeCMapCache;
  gUnicodeCMapCache = nullptr;
  delete gCMapCache;
  gCMapCache = nullptr;
  delete gGB2312CIDTable;
  gGB2312CIDTable = nullptr;
}

}  // namespace vyk
