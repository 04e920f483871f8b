// Command lines for outside programs. The process runner takes one command text and
// splits it by the Windows rules, so every argument is quoted for that splitter:
// no file name or caller text can end its argument early or add another.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "platform/rtl/String.h"

namespace conversion {

using platform::String;

// The argument in double quotes, with backslashes and quotes escaped so that the
// splitter gives back exactly the argument. Raises platform::Exception for a NUL.
String QuoteCommandArg(std::u16string_view Arg);
// The program in double quotes (the splitter takes a program name verbatim up to
// the next quote), then each argument quoted, separated by single blanks. Raises
// platform::Exception when the program name holds a double quote.
String JoinCommandLine(std::u16string_view Program, const std::vector<String>& Args);
// Splits option text of a caller into arguments, by the same rules the runner
// applies to a whole command line.
std::vector<String> SplitCallerArgs(std::u16string_view Text);
// A file name as ImageMagick must see it: a relative name gets "./" in front, so
// that neither "coder:" nor "@list" can be read from it.
String MagickFileArg(std::u16string_view FileName);

// Runs the program with the arguments through the process runner (hidden, waiting).
int32_t RunProgram(std::u16string_view Program, const std::vector<String>& Args, int32_t TimeoutMs,
                   std::vector<String>* Output, std::u16string_view EnvEntry);

}  // namespace conversion
