// The predefined CJK CMaps, read on demand from the program's packed resources
// ("C" + upper-case name) and cached for the life of the process.
#pragma once

#include <bitset>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vyk {

class THtCMap;

// Parent CMaps followed when a CMap names one (a vertical CMap names its horizontal one).
inline constexpr int kMaxCMapParents = 4;
// Codes a CMap may expand to while its CIDs are turned into Unicode values.
inline constexpr uint64_t kMaxCMapExpandedCodes = uint64_t{1} << 20;
// Widest Unicode value of a packed record, in bytes (UTF-16BE text).
inline constexpr int kMaxCMapValueBytes = 16;

// The first and last codes of code-space ranges.
using TCodeRanges = std::vector<std::pair<uint32_t, uint32_t>>;

// Fills Map from one packed CMap; the name of the parent CMap goes to Parent, and its
// one-byte code-space ranges to SingleByteRanges, when they are given. Raises
// platform::Exception on records of an unknown type or width.
void ReadBinaryCMap(std::span<const uint8_t> Data, THtCMap& Map, std::string* Parent = nullptr,
                    TCodeRanges* SingleByteRanges = nullptr);

// The CMap of that name (any case) with its parent's records, or null when the program
// holds none or its data is damaged. The map belongs to the cache.
THtCMap* LoadCMapResource(std::u16string_view Name);

// The CMap of that name with its codes' CIDs, as LoadCMapResource gives it for every
// CMap but the GB ones, whose CIDs it gives in place of their Unicode values. Null as
// there; the map belongs to the cache.
THtCMap* LoadCMapCIDs(std::u16string_view Name);

// The predefined CMap Name read through to Unicode (ISO 32000-1, 9.10.2): each code's
// CID in the character collection Collection ("Adobe-Japan1") mapped by that
// collection's UCS2 CMap. Identity-H and Identity-V give the UCS2 map itself (the code
// is the CID); a GB map already gives Unicode. Null when either map is missing or the
// codes exceed kMaxCMapExpandedCodes. The map belongs to the cache.
THtCMap* LoadCMapToUnicode(std::u16string_view Name, std::u16string_view Collection);
// The one-byte codes of a CMap whose code space mixes one- and two-byte codes (as the
// Shift-JIS and EUC CMaps do: ASCII in one byte, the rest in two), parents included;
// null for a CMap of one code width or none of that name. Owned by the cache.
const std::bitset<256>* CMapSingleByteCodes(std::u16string_view Name);
void FreeCMapCache();

}  // namespace vyk
