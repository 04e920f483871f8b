#include "conversion/xWebCommandLine.h"

#include "base/xWinExec.h"
#include "platform/process/Process.h"
#include "platform/rtl/Exception.h"

namespace conversion {

// The inverse of CommandLineToArgvW's argument rules: 2n backslashes before a quote
// give n backslashes, 2n+1 give n and a literal quote; backslashes elsewhere are
// literal, so only those before a quote (or before the closing quote) are doubled.
String QuoteCommandArg(std::u16string_view Arg) {
  String result(1, u'"');
  size_t backslashes = 0;
  for (char16_t c : Arg) {
    if (c == u'\0') throw platform::Exception(u"A command argument holds a NUL character.");
    if (c == u'\\') {
      ++backslashes;
      continue;
    }
    if (c == u'"') {
      result.append(backslashes * 2 + 1, u'\\');
    } else {
      result.append(backslashes, u'\\');
    }
    backslashes = 0;
    result.push_back(c);
  }
  result.append(backslashes * 2, u'\\');
  result.push_back(u'"');
  return result;
}

String JoinCommandLine(std::u16string_view Program, const std::vector<String>& Args) {
  if (Program.find(u'"') != std::u16string_view::npos || Program.find(u'\0') != std::u16string_view::npos)
    throw platform::Exception(u"The program name holds a double quote: " + String(Program));
  String line = u"\"" + String(Program) + u"\"";
  for (const String& arg : Args) {
    line.push_back(u' ');
    line += QuoteCommandArg(arg);
  }
  return line;
}

std::vector<String> SplitCallerArgs(std::u16string_view Text) {
  // A stand-in program name, so that Text is split by the argument rules.
  std::vector<String> args = platform::process::SplitCommandLine(u"x " + String(Text));
  args.erase(args.begin());
  return args;
}

String MagickFileArg(std::u16string_view FileName) {
  if (!FileName.empty() && FileName[0] == u'/') return String(FileName);
  return u"./" + String(FileName);
}

int32_t RunProgram(std::u16string_view Program, const std::vector<String>& Args, int32_t TimeoutMs,
                   std::vector<String>* Output, std::u16string_view EnvEntry) {
  const String line = JoinCommandLine(Program, Args);
  // App is the quoted program, Params the quoted arguments; the runner joins them
  // with one blank.
  const size_t programEnd = line.find(u'"', 1) + 1;
  return base::xWinExec(std::u16string_view(line).substr(0, programEnd),
                        std::u16string_view(line).substr(programEnd < line.size() ? programEnd + 1 : programEnd),
                        u"", 0, true, TimeoutMs, nullptr, Output, 0, EnvEntry);
}

}  // namespace conversion
