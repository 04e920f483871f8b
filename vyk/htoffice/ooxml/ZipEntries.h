// Reading the entries of a package's zip archive robustly: a stored entry whose data
// run on into their trailing data descriptor (a writer that counted the descriptor into
// the entry's compressed size) is cut back to its declared size, and every entry
// inflates under a size limit and a ratio limit, so that a small crafted package cannot
// take all memory. Entries are only ever read into memory, never written out.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/rtl/ZipArchive.h"
#include "vyk/htutils/ByteConversions.h"

namespace platform {
class TStream;
}  // namespace platform

namespace vyk {

// An entry never inflates past this many bytes (512 MiB).
inline constexpr uint64_t kMaxZipEntrySize = uint64_t{512} << 20;
// Nor past this many times its stored size, once it is larger than the grace size:
// deflate's best case is about 1032 to 1, which only crafted data reach.
inline constexpr uint64_t kMaxZipInflateRatio = 500;
inline constexpr uint64_t kZipRatioGraceSize = uint64_t{4} << 20;

// True when Bytes, past Size bytes of data, holds the data descriptor's signature
// 0x08074B50 followed by Crc, or Crc straight away (the signature is optional).
bool HasTrailingDescriptor(const THtBytes& Bytes, uint64_t Size, uint32_t Crc);

// The entry's bytes; a stored entry that reads longer than its declared size and ends
// in its data descriptor is cut to the declared size. Raises EHtOfficeFileCorrupted
// for an entry past the limits above, and the zip layer's EZipError for one that does
// not read.
THtBytes ReadZipEntryTrimmed(const platform::TZipArchive& Zip, int64_t Index);
// ReadZipEntryTrimmed of the entry of exactly that name; EZipError when there is none.
THtBytes ReadZipPart(const platform::TZipArchive& Zip, std::string_view Name);

// The entry as a new stream (at position 0) and its header. A stored entry whose sizes
// follow in a data descriptor (flag bit 3) is read into at most its declared size plus
// 8 bytes and cut back when the descriptor follows; any other entry is read whole.
void ReadZipStreamTrimmed(const platform::TZipArchive& Zip, int64_t Index, std::unique_ptr<platform::TStream>& Stream,
                          platform::TZipEntryInfo& Header);
// The same by exact name; EZipError when there is none.
void OpenZipPartStream(const platform::TZipArchive& Zip, std::string_view Name,
                       std::unique_ptr<platform::TStream>& Stream, platform::TZipEntryInfo& Header);

}  // namespace vyk
