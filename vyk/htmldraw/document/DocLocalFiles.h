// Which local files a document may read. A document is untrusted input: it reads files
// only inside the folder of the file it was loaded from (and its subfolders) and in the
// folders its caller added, after "file://", "..", and symbolic links are resolved.
// Nothing is fetched from a network here; addresses with a scheme are refused.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

#include "platform/rtl/String.h"
#include "vyk/htmldraw/forward.h"
#include "vyk/htutils/ByteConversions.h"

namespace vyk {

using platform::String;

// Local files larger than this are not read for a document.
inline constexpr uint64_t kMaxDocumentFileBytes = uint64_t{64} << 20;

// The real path of the regular file Name stands for, when Doc may read it: a leading
// "file://" is dropped, "\" reads as "/", a relative name is taken against the folder of
// Doc's CurrentFile (or its first allowed folder). Empty for names with a scheme or
// drive (":"), network paths, missing files and files outside every allowed folder.
std::optional<std::filesystem::path> HtAllowedLocalFile(const THtDocument* Doc, const String& Name);

// Local files that exist but lie outside every allowed folder, refused by
// HtAllowedLocalFile on any thread since the last take; the driver turns them into a
// notice.
int32_t TakeRefusedLocalFileCount();

// The bytes of an allowed file (HtAllowedLocalFile), at most kMaxDocumentFileBytes;
// empty when it is not allowed or cannot be read.
THtBytes HtReadAllowedFile(const THtDocument* Doc, const String& Name);

// The bytes are a picture a canvas can decode: a raster format, a metafile, WebP, or
// SVG markup (an XML text must hold an svg element).
bool HtBytesArePicture(const THtBytes& Bytes);

}  // namespace vyk
