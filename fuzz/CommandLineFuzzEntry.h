// Fuzz entry of the command-line splitter and the quoting helper that builds command
// lines for it. Header-only, shared by the libFuzzer target and the test that replays
// the corpus.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "conversion/xWebCommandLine.h"
#include "fuzz/BaseFuzzInput.h"
#include "platform/process/Process.h"

namespace fuzz {

namespace detail {

inline std::string JoinSplitsBack(const std::vector<platform::String>& args) {
  for (const platform::String& arg : args) {
    if (arg.find(u'\0') != platform::String::npos) return {};  // the quoting helper refuses these
  }
  const platform::String line = conversion::JoinCommandLine(u"prog", args);
  std::vector<platform::String> back = platform::process::SplitCommandLine(line);
  if (back.empty() || back.front() != u"prog") return "program name does not split back";
  back.erase(back.begin());
  if (back != args) return "quoted arguments do not split back";
  return {};
}

}  // namespace detail

// Answers the first broken rule, empty when none.
inline std::string CommandLineForFuzzing(const uint8_t* Data, size_t Size) {
  const platform::String text = BaseFuzzText(Data, Size);
  // The text as a whole command line, and as the options of a caller.
  const std::vector<platform::String> args = platform::process::SplitCommandLine(text);
  for (const platform::String& arg : args) {
    if (arg.find(u'\0') != platform::String::npos) return "an argument holds a NUL";
  }
  if (args.size() > text.size() + 1) return "more arguments than characters";
  const std::vector<platform::String> callerArgs = conversion::SplitCallerArgs(text);
  for (const platform::String& arg : callerArgs) {
    if (arg.find(u'\0') != platform::String::npos) return "a caller argument holds a NUL";
  }
  // What the splitter gave, quoted and joined, splits back the same.
  std::vector<platform::String> tail(args.size() > 1 ? args.begin() + 1 : args.end(), args.end());
  std::string fault = detail::JoinSplitsBack(tail);
  if (fault.empty()) fault = detail::JoinSplitsBack(callerArgs);
  // The text cut into arguments at every control character below a blank other than
  // NUL: any such list survives quoting.
  if (fault.empty()) {
    std::vector<platform::String> pieces(1);
    for (char16_t c : text) {
      if (c != 0 && c < 0x09) {
        pieces.emplace_back();
      } else {
        pieces.back() += c;
      }
    }
    fault = detail::JoinSplitsBack(pieces);
  }
  return fault;
}

}  // namespace fuzz
