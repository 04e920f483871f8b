// Zip results that appear under their final name only when complete: the writer
// builds "<final>.part", then commits it onto the final name or drops it.
#pragma once

#include "platform/rtl/String.h"

namespace conversion {

using platform::String;

// Delivery through a ".part" file is always on.
bool PartFilesEnabled();
// The final name + ".part"; an empty name stays empty.
String PartFileName(std::u16string_view FinalName);
// Moves the part file onto the final name, replacing what is there. True when the
// final file is in place; a failed move deletes the part file.
bool CommitPartFile(std::u16string_view PartName, std::u16string_view FinalName);
// Deletes the file when its name ends in ".part" (any case) and it exists.
void DropPartFile(std::u16string_view FileName);
// True when the file ends with a complete zip end-of-central-directory record,
// comment included.
bool ZipHasEndRecord(std::u16string_view FileName);

}  // namespace conversion
