// File, path, process and console utilities.
#pragma once

#include "platform/rtl/String.h"

namespace base {

using platform::String;

// Folder of the running program file, with a trailing delimiter.
String ExeDir();

// Empty paths and paths ending in "\" or "/" stay as they are; a one-letter path is
// a drive and gets ":\"; otherwise "/" when the path already holds one, else "\".
String AddPathDelim(std::u16string_view path);
// Drops one trailing "\" or "/", except from a drive root such as "C:\".
String DelPathDelim(std::u16string_view path);

// The system's message for an errno-style code; 0 means the calling thread's errno.
// Empty for a code the system does not know.
String SysErrorText(int code = 0);

// Opens a file or address with the desktop's default handler (xdg-open, started
// directly, never through a shell). Answers a value above 32 when the handler
// started, 2 when it could not be found or started. Parameters, when given, are
// passed as one further argument; the show command is accepted and not used.
int ShellOpen(std::u16string_view file, std::u16string_view parameters = {}, std::u16string_view folder = {},
              int showCommand = 1);

}  // namespace base
