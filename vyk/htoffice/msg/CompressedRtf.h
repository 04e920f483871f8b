// The compressed RTF of an Outlook message body ([MS-OXRTFCP]): a 16-byte header
// (compressed size, raw size, compression type, CRC) and either the RTF as it is
// ("MELA") or its LZ77 form over a 4096-byte ring dictionary primed with 207 characters.
#pragma once

#include <cstdint>

#include "vyk/htutils/ByteConversions.h"

namespace vyk {

// No body decompresses past this many bytes, whatever its header says.
inline constexpr uint32_t kMaxRtfRawBytes = 64 * 1024 * 1024;

// The RTF bytes of a compressed-RTF stream: never more than the header's raw size.
// Raises EHtOfficeFileCorrupted for a stream shorter than its header and for a raw size
// above kMaxRtfRawBytes. The CRC is not checked.
THtBytes DecompressRtf(const THtBytes& Stream);

}  // namespace vyk
