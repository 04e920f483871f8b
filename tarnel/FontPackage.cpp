#include "tarnel/FontPackage.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string_view>

#include "platform/rtl/BinaryStream.h"
#include "platform/rtl/Exception.h"
#include "tarnel/SfntBytes.h"
#include "vyk/htfonts/OTFFont.h"

namespace tarnel {

namespace {

void Put16(std::vector<uint8_t>& b, uint16_t v) {
  b.push_back(static_cast<uint8_t>(v >> 8));
  b.push_back(static_cast<uint8_t>(v));
}
void Put32(std::vector<uint8_t>& b, uint32_t v) {
  Put16(b, static_cast<uint16_t>(v >> 16));
  Put16(b, static_cast<uint16_t>(v));
}
void Set16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
  b[at] = static_cast<uint8_t>(v >> 8);
  b[at + 1] = static_cast<uint8_t>(v);
}
void Set32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  Set16(b, at, static_cast<uint16_t>(v >> 16));
  Set16(b, at + 2, static_cast<uint16_t>(v));
}

uint32_t Tag(std::string_view t) {
  return uint32_t(uint8_t(t[0])) << 24 | uint32_t(uint8_t(t[1])) << 16 | uint32_t(uint8_t(t[2])) << 8 | uint8_t(t[3]);
}

// OpenType, "Calculating checksums": the sum of the big-endian words, the last padded.
uint32_t CheckSum(std::span<const uint8_t> Data) {
  uint32_t sum = 0;
  for (size_t i = 0; i < Data.size(); i += 4) {
    uint32_t word = 0;
    for (size_t k = 0; k < 4; ++k) word = word << 8 | (i + k < Data.size() ? Data[i + k] : 0);
    sum += word;
  }
  return sum;
}

// The tables of one face, by tag.
using TTables = std::map<uint32_t, std::span<const uint8_t>>;

bool ReadFace(std::span<const uint8_t> Data, uint16_t FaceIndex, bool Collection, TTables& Tables) {
  size_t offset = 0;
  if (Get32(Data, 0) == Tag("ttcf")) {
    const uint32_t count = Get32(Data, 8);
    if (!Collection && FaceIndex != 0) return false;
    if (FaceIndex >= count) return false;
    offset = Get32(Data, 12 + 4 * size_t{FaceIndex});
  }
  const uint16_t numTables = Get16(Data, offset + 4);
  if (offset + 12 + 16 * size_t{numTables} > Data.size()) return false;
  for (size_t i = 0; i < numTables; ++i) {
    const size_t rec = offset + 12 + 16 * i;
    const uint32_t tag = Get32(Data, rec), at = Get32(Data, rec + 8), length = Get32(Data, rec + 12);
    if (at > Data.size() || length > Data.size() - at) return false;
    Tables.emplace(tag, Data.subspan(at, length));
  }
  return true;
}

std::span<const uint8_t> TableOf(const TTables& Tables, std::string_view Name) {
  auto it = Tables.find(Tag(Name));
  return it == Tables.end() ? std::span<const uint8_t>() : it->second;
}

// The glyph of a character in the (3,1) format 4 map, or in the (3,0) symbol map at
// U+F000 on; 0 when none.
uint16_t GlyphOfChar(std::span<const uint8_t> Cmap, uint16_t Char) {
  size_t sub = 0;
  bool symbol = false;
  const uint16_t count = Get16(Cmap, 2);
  for (size_t i = 0; i < count; ++i) {
    const size_t rec = 4 + 8 * i;
    if (Get16(Cmap, rec) != 3) continue;
    const uint16_t encoding = Get16(Cmap, rec + 2);
    if (encoding == 1 || (encoding == 0 && !sub)) {
      sub = Get32(Cmap, rec + 4);
      symbol = encoding == 0;
      if (encoding == 1) break;
    }
  }
  if (!sub || Get16(Cmap, sub) != 4) return 0;
  auto lookup = [&](uint16_t c) -> uint16_t {
    const size_t segX2 = Get16(Cmap, sub + 6);
    const size_t ends = sub + 14, starts = ends + segX2 + 2, deltas = starts + segX2, ranges = deltas + segX2;
    for (size_t s = 0; s < segX2; s += 2) {
      if (Get16(Cmap, ends + s) < c) continue;
      const uint16_t start = Get16(Cmap, starts + s);
      if (start > c) return 0;
      const uint16_t delta = Get16(Cmap, deltas + s), range = Get16(Cmap, ranges + s);
      if (!range) return static_cast<uint16_t>(c + delta);
      const uint16_t g = Get16(Cmap, ranges + s + range + 2 * size_t(c - start));
      return g ? static_cast<uint16_t>(g + delta) : 0;
    }
    return 0;
  };
  uint16_t g = lookup(Char);
  if (!g && symbol && Char < 0x100) g = lookup(static_cast<uint16_t>(0xF000 + Char));
  return g;
}

// A format 4 Unicode map of one segment a character.
std::vector<uint8_t> BuildCmap(const std::map<uint16_t, uint16_t>& Map) {
  std::vector<uint8_t> sub;
  const auto segments = static_cast<uint16_t>(Map.size() + 1);
  uint16_t entrySelector = 0;
  while ((2u << entrySelector) <= segments) ++entrySelector;
  const auto searchRange = static_cast<uint16_t>(2u << entrySelector);
  Put16(sub, 4), Put16(sub, static_cast<uint16_t>(16 + 8 * segments)), Put16(sub, 0);
  Put16(sub, static_cast<uint16_t>(2 * segments)), Put16(sub, searchRange), Put16(sub, entrySelector);
  Put16(sub, static_cast<uint16_t>(2 * segments - searchRange));
  for (const auto& [c, g] : Map) Put16(sub, c);
  Put16(sub, 0xFFFF), Put16(sub, 0);
  for (const auto& [c, g] : Map) Put16(sub, c);
  Put16(sub, 0xFFFF);
  for (const auto& [c, g] : Map) Put16(sub, static_cast<uint16_t>(g - c));
  Put16(sub, 1);
  for (size_t i = 0; i < segments; ++i) Put16(sub, 0);
  std::vector<uint8_t> cmap;
  Put16(cmap, 0), Put16(cmap, 1), Put16(cmap, 3), Put16(cmap, 1), Put32(cmap, 12);
  cmap.insert(cmap.end(), sub.begin(), sub.end());
  return cmap;
}

struct TTableBytes {
  uint32_t Tag;
  std::span<const uint8_t> Bytes;
};

// An sfnt of the tables in the order given, each padded to 4 bytes, with checksums and
// head's checkSumAdjustment (OpenType "head": 0xB1B0AFBA less the whole font's sum).
std::vector<uint8_t> WriteSfnt(uint32_t Version, const std::vector<TTableBytes>& Tables, uint16_t SearchRange,
                               uint16_t EntrySelector, uint16_t RangeShift) {
  std::vector<uint8_t> out;
  Put32(out, Version), Put16(out, static_cast<uint16_t>(Tables.size())), Put16(out, SearchRange),
      Put16(out, EntrySelector), Put16(out, RangeShift);
  uint32_t at = static_cast<uint32_t>(12 + 16 * Tables.size());
  for (const TTableBytes& t : Tables) {
    Put32(out, t.Tag), Put32(out, 0), Put32(out, at), Put32(out, static_cast<uint32_t>(t.Bytes.size()));
    at += static_cast<uint32_t>((t.Bytes.size() + 3) & ~size_t{3});
  }
  // Sized once: a CJK face's outline table alone is megabytes.
  out.reserve(at);
  const size_t directoryEnd = out.size();
  size_t headAt = 0;
  for (size_t i = 0; i < Tables.size(); ++i) {
    const TTableBytes& t = Tables[i];
    const size_t start = out.size();
    out.insert(out.end(), t.Bytes.begin(), t.Bytes.end());
    while (out.size() % 4) out.push_back(0);
    if (t.Tag == Tag("head") && t.Bytes.size() >= 12) {
      headAt = start;
      Set32(out, start + 8, 0);
    }
    Set32(out, 12 + 16 * i + 4, CheckSum(std::span(out).subspan(start, t.Bytes.size())));
  }
  if (headAt) {
    uint32_t sum = CheckSum(std::span(out).first(directoryEnd));
    for (size_t i = 0; i < Tables.size(); ++i) sum += Get32(out, 12 + 16 * i + 4);
    Set32(out, headAt + 8, 0xB1B0AFBAu - sum);
  }
  return out;
}

// A font with CFF outlines: the font toolkit builds TrueType outlines for the kept
// glyphs alone and subsets the font to them, numbered again in their order; the Unicode
// map of the characters is added here.
bool SubsetCffFont(std::span<const uint8_t> Data, uint16_t FaceIndex, const std::set<uint16_t>& Keep,
                   const std::map<uint16_t, uint16_t>& CharGlyphs, std::vector<uint8_t>& Package,
                   std::vector<uint16_t>& Kept) {
  std::vector<uint8_t> sfnt;
  std::vector<uint16_t> kept;
  try {
    // Only the tables outlines and metrics come from: the layout tables and maps of a
    // CJK face are large and not needed, nor is its hmtx, as the outlines built come
    // with metrics of their own. The CFF program is read where it lies in Data.
    vyk::TOTFFont font;
    font.DeferOutlines = true;
    font.RawLayoutTables = true;
    font.BorrowBytes = true;
    for (std::string_view name : {"CFF ", "OS/2", "head", "hhea", "maxp", "post"})
      font.OnlyTables.push_back(Tag(name));
    font.LoadFromBytes(Data, Get32(Data, 0) == Tag("ttcf") ? FaceIndex : 0);
    const std::vector<uint16_t> glyphs(Keep.begin(), Keep.end());
    font.EnsureOutlinesFor(glyphs);
    kept = font.SubsetForPdf(glyphs);
    if (kept.empty()) return false;
    platform::TMemoryStream out;
    font.SaveToStream(out);
    sfnt = out.Bytes();
  } catch (const platform::Exception&) {
    return false;
  }
  TTables tables;
  if (!ReadFace(sfnt, 0, false, tables) || TableOf(tables, "glyf").empty()) return false;
  std::map<uint16_t, uint16_t> map;
  for (const auto& [c, g] : CharGlyphs) {
    auto it = std::lower_bound(kept.begin(), kept.end(), g);
    if (it != kept.end() && *it == g) map.emplace(c, static_cast<uint16_t>(it - kept.begin()));
  }
  std::vector<uint8_t> cmap;
  if (!map.empty()) cmap = BuildCmap(map);
  std::vector<TTableBytes> entries;
  for (const auto& [tag, bytes] : tables) {
    if (tag > Tag("cmap") && !cmap.empty()) {
      entries.push_back({Tag("cmap"), cmap});
      cmap.clear();
    }
    if (tag != Tag("cmap")) entries.push_back({tag, bytes});
  }
  if (!cmap.empty()) entries.push_back({Tag("cmap"), cmap});
  uint16_t selector = 0;
  while ((2u << selector) <= entries.size()) ++selector;
  const auto range = static_cast<uint16_t>(16u << selector);
  Package = WriteSfnt(0x00010000, entries, range, selector, static_cast<uint16_t>(16 * entries.size() - range));
  Kept = std::move(kept);
  return true;
}

}  // namespace

bool CreateFontPackage(std::span<const uint8_t> Data, uint16_t Flags, uint16_t FaceIndex,
                       std::span<const uint16_t> KeepList, std::span<const uint16_t> CmapChars,
                       std::vector<uint8_t>& Package, std::vector<uint16_t>& Kept) {
  TTables tables;
  if (!ReadFace(Data, FaceIndex, Flags & kPackageCollection, tables)) return false;
  const std::span<const uint8_t> cmap = TableOf(tables, "cmap");
  if (CmapChars.size() > kMaxPackageMapChars) return false;
  std::map<uint16_t, uint16_t> charGlyphs;
  for (uint16_t c : CmapChars)
    if (const uint16_t g = GlyphOfChar(cmap, c)) charGlyphs.emplace(c, g);
  std::set<uint16_t> keep{0};
  if (Flags & kPackageGlyphList) {
    keep.insert(KeepList.begin(), KeepList.end());
  } else {
    for (uint16_t c : KeepList) keep.insert(GlyphOfChar(cmap, c));
  }
  for (const auto& [c, g] : charGlyphs) keep.insert(g);

  if (TableOf(tables, "glyf").empty() && !TableOf(tables, "CFF ").empty())
    return SubsetCffFont(Data, FaceIndex, keep, charGlyphs, Package, Kept);

  const auto head = TableOf(tables, "head"), hhea = TableOf(tables, "hhea"), maxp = TableOf(tables, "maxp");
  const auto hmtx = TableOf(tables, "hmtx"), loca = TableOf(tables, "loca"), glyf = TableOf(tables, "glyf");
  if (head.size() < 54 || hhea.size() < 36 || maxp.size() < 6 || loca.empty() || glyf.empty()) return false;
  const uint16_t numGlyphs = Get16(maxp, 4);
  const bool longLoca = Get16(head, 50) != 0;
  auto glyphRange = [&](uint32_t g, size_t& from, size_t& to) {
    if (g >= numGlyphs) return false;
    from = longLoca ? Get32(loca, 4 * g) : 2 * size_t{Get16(loca, 2 * g)};
    to = longLoca ? Get32(loca, 4 * g + 4) : 2 * size_t{Get16(loca, 2 * g + 2)};
    return from <= to && to <= glyf.size() && (longLoca ? 4 * g + 8 : 2 * g + 4) <= loca.size();
  };
  // Components of composite glyphs (OpenType glyf, "Composite glyph description").
  std::vector<uint16_t> pending(keep.begin(), keep.end());
  while (!pending.empty()) {
    const uint16_t g = pending.back();
    pending.pop_back();
    size_t from, to;
    if (!glyphRange(g, from, to) || to - from < 10 || static_cast<int16_t>(Get16(glyf, from)) >= 0) continue;
    size_t at = from + 10;
    for (int guard = 0; guard < 1000 && at + 4 <= to; ++guard) {
      const uint16_t flags = Get16(glyf, at), component = Get16(glyf, at + 2);
      if (keep.insert(component).second) pending.push_back(component);
      at += 4 + ((flags & 1) ? 4 : 2);
      if (flags & 8) at += 2;
      else if (flags & 0x40) at += 4;
      else if (flags & 0x80) at += 8;
      if (!(flags & 0x20)) break;
    }
  }
  std::erase_if(keep, [&](uint16_t g) { return g >= numGlyphs; });
  // The kept glyphs are numbered again in their order; glyph 0 stays 0.
  const std::vector<uint16_t> order(keep.begin(), keep.end());
  std::vector<uint16_t> newId(numGlyphs, 0);
  for (size_t i = 0; i < order.size(); ++i) newId[order[i]] = static_cast<uint16_t>(i);
  const auto count = static_cast<uint32_t>(order.size());

  // glyf and loca, composites pointing at their components' new numbers.
  std::vector<uint8_t> newGlyf;
  std::vector<uint32_t> offsets(count + 1, 0);
  for (uint32_t i = 0; i < count; ++i) {
    offsets[i] = static_cast<uint32_t>(newGlyf.size());
    size_t from, to;
    if (!glyphRange(order[i], from, to) || from == to) continue;
    const size_t start = newGlyf.size();
    newGlyf.insert(newGlyf.end(), glyf.begin() + static_cast<ptrdiff_t>(from), glyf.begin() + static_cast<ptrdiff_t>(to));
    if (to - from >= 10 && static_cast<int16_t>(Get16(glyf, from)) < 0) {
      size_t at = 10;
      for (int guard = 0; guard < 1000 && at + 4 <= to - from; ++guard) {
        const uint16_t flags = Get16(glyf, from + at), component = Get16(glyf, from + at + 2);
        Set16(newGlyf, start + at + 2, component < numGlyphs ? newId[component] : 0);
        at += 4 + ((flags & 1) ? 4 : 2);
        if (flags & 8) at += 2;
        else if (flags & 0x40) at += 4;
        else if (flags & 0x80) at += 8;
        if (!(flags & 0x20)) break;
      }
    }
    while (newGlyf.size() % 4) newGlyf.push_back(0);
  }
  offsets[count] = static_cast<uint32_t>(newGlyf.size());
  const bool shortLoca = newGlyf.size() < 0x20000;
  std::vector<uint8_t> newLoca;
  for (uint32_t o : offsets) shortLoca ? Put16(newLoca, static_cast<uint16_t>(o / 2)) : Put32(newLoca, o);

  // hmtx: a long metric for every kept glyph.
  const uint16_t numberOfHMetrics = std::min<uint16_t>(Get16(hhea, 34), numGlyphs);
  if (numberOfHMetrics == 0 || hmtx.size() < 4 * size_t{numberOfHMetrics}) return false;
  std::vector<uint8_t> newHmtx;
  for (uint16_t g : order) {
    const bool own = g < numberOfHMetrics;
    Put16(newHmtx, Get16(hmtx, 4 * size_t(own ? g : numberOfHMetrics - 1)));
    Put16(newHmtx, own ? Get16(hmtx, 4 * size_t{g} + 2) : Get16(hmtx, 4 * size_t{numberOfHMetrics} + 2 * size_t(g - numberOfHMetrics)));
  }

  std::vector<uint8_t> newHead(head.begin(), head.end()), newHhea(hhea.begin(), hhea.end());
  std::vector<uint8_t> newMaxp(maxp.begin(), maxp.end());
  Set32(newHead, 8, 0);
  Set16(newHead, 50, shortLoca ? 0 : 1);
  Set16(newHhea, 34, static_cast<uint16_t>(count));
  Set16(newMaxp, 4, static_cast<uint16_t>(count));
  std::vector<uint8_t> newCmap;
  if (!charGlyphs.empty()) {
    std::map<uint16_t, uint16_t> map;
    for (const auto& [c, g] : charGlyphs)
      if (keep.count(g)) map.emplace(c, newId[g]);
    newCmap = BuildCmap(map);
  }
  Kept = order;

  // Written in tag order; StripFontTables makes the final directory.
  std::vector<std::pair<uint32_t, std::vector<uint8_t>>> out;
  auto add = [&](std::string_view name, std::vector<uint8_t> bytes) {
    if (!bytes.empty()) out.emplace_back(Tag(name), std::move(bytes));
  };
  auto copy = [&](std::string_view name) {
    const auto t = TableOf(tables, name);
    return std::vector<uint8_t>(t.begin(), t.end());
  };
  add("cmap", std::move(newCmap));
  add("cvt ", copy("cvt "));
  add("fpgm", copy("fpgm"));
  add("glyf", std::move(newGlyf));
  add("head", std::move(newHead));
  add("hhea", std::move(newHhea));
  add("hmtx", std::move(newHmtx));
  add("loca", std::move(newLoca));
  add("maxp", std::move(newMaxp));
  add("prep", copy("prep"));
  std::vector<TTableBytes> entries;
  for (const auto& [tag, bytes] : out) entries.push_back({tag, bytes});
  uint16_t selector = 0;
  while ((2u << selector) <= entries.size()) ++selector;
  const auto range = static_cast<uint16_t>(16u << selector);
  std::vector<uint8_t> sfnt =
      WriteSfnt(0x00010000, entries, range, selector, static_cast<uint16_t>(16 * entries.size() - range));
  Package = std::move(sfnt);
  return true;
}

void StripFontTables(std::vector<uint8_t>& Package) {
  static constexpr std::string_view kKept[] = {"head", "cvt ", "fpgm", "prep", "hhea",
                                               "maxp", "hmtx", "cmap", "loca", "glyf"};
  const std::span<const uint8_t> p(Package);
  const uint16_t numTables = Get16(p, 4);
  if (12 + 16 * size_t{numTables} > p.size()) return;
  struct TEntry {
    uint32_t Tag, Offset, Length;
  };
  std::vector<TEntry> kept;
  for (size_t i = 0; i < numTables; ++i) {
    const size_t rec = 12 + 16 * i;
    const uint32_t tag = Get32(p, rec), offset = Get32(p, rec + 8), length = Get32(p, rec + 12);
    if (std::none_of(std::begin(kKept), std::end(kKept), [&](std::string_view k) { return Tag(k) == tag; })) continue;
    if (offset > p.size() || length > p.size() - offset) return;
    kept.push_back({tag, offset, length});
  }
  if (kept.size() < 8) return;
  std::vector<TTableBytes> entries;
  for (const TEntry& e : kept) entries.push_back({e.Tag, p.subspan(e.Offset, e.Length)});
  const auto n = static_cast<uint16_t>(kept.size());
  // A package has 8 to 15 tables, for which these are the search fields.
  std::vector<uint8_t> out = WriteSfnt(Get32(p, 0), entries, 128, 3, static_cast<uint16_t>(16 * n - 128));
  Package = std::move(out);
}

}  // namespace tarnel
