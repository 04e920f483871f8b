#include "base/xFileUtil.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace base {

namespace {

bool IsDelim(char16_t c) { return c == u'\\' || c == u'/'; }
bool IsAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

}  // namespace

String ExeDir() {
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return String(u"./");
  String dir = platform::Utf8ToString(exe.parent_path().string());
  if (dir.empty() || dir.back() != u'/') dir.push_back(u'/');
  return dir;
}

String AddPathDelim(std::u16string_view path) {
  if (path.empty() || IsDelim(path.back())) return String(path);
  if (path.size() == 1) return String(path) + u":\\";
  return String(path) + (path.find(u'/') != std::u16string_view::npos ? u'/' : u'\\');
}

String DelPathDelim(std::u16string_view path) {
  if (path.size() <= 1 || !IsDelim(path.back())) return String(path);
  if (path.size() == 3 && IsAsciiLetter(path[0]) && path[1] == u':') return String(path);
  return String(path.substr(0, path.size() - 1));
}

String SysErrorText(int code) {
  if (code == 0) code = errno;
  const char* text = strerrordesc_np(code);
  if (text == nullptr) return {};
  return platform::Utf8ToString(text);
}

int ShellOpen(std::u16string_view file, std::u16string_view parameters, std::u16string_view folder, int) {
  std::vector<std::string> args = {"xdg-open", platform::StringToUtf8(file)};
  if (!parameters.empty()) args.push_back(platform::StringToUtf8(parameters));
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  std::string dir = platform::StringToUtf8(folder);
  if (!dir.empty()) posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, "xdg-open", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return 2;  // the handler is missing: "file not found" in the shell's codes
  // The opener exits on its own; reap it without holding up the caller.
  std::thread([pid] {
    int status;
    waitpid(pid, &status, 0);
  }).detach();
  return 42;
}

}  // namespace base
