// The file and folder routines of the built-in library. A script names paths; each is
// resolved against its parser's base folder, its links followed, and refused unless it
// lies inside a root the host granted, so that a script reaches no file the host did not
// hand it.
#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <system_error>

#include "platform/rtl/Exception.h"
#include "vyk/htscriptparse/NativeCall.h"
#include "vyk/htscriptparse/ScriptBuiltins.h"
#include "vyk/htscriptparse/ScriptException.h"
#include "vyk/htscriptparse/ScriptParser.h"

namespace vyk {

namespace fs = std::filesystem;

namespace {

fs::path PathOf(const String& S) { return fs::path(platform::StringToUtf8(S)); }

String TextOf(const fs::path& P) { return platform::Utf8ToString(P.string()); }

// The path with its links resolved as far as it exists, then made plain.
fs::path Resolved(const fs::path& P) {
  std::error_code ec;
  fs::path r = fs::weakly_canonical(P, ec);
  return (ec ? P : r).lexically_normal();
}

bool Inside(const fs::path& P, const fs::path& Root) {
  auto p = P.begin();
  for (auto r = Root.begin(); r != Root.end(); ++r, ++p) {
    if (r->empty()) continue;  // the empty last part of "/dir/"
    if (p == P.end() || *p != *r) return false;
  }
  return true;
}

std::optional<fs::path> BaseOf(const THtScriptParser& P) {
  if (P.GrantedRoots.empty()) return std::nullopt;
  return Resolved(PathOf(P.BaseFolder.empty() ? P.GrantedRoots.front() : P.BaseFolder));
}

// The resolved path a script's text names, none when it is outside every granted root.
std::optional<fs::path> Granted(const THtScriptParser& P, const String& Path) {
  const std::optional<fs::path> base = BaseOf(P);
  if (!base || Path.empty() || Path.find(u'\0') != String::npos) return std::nullopt;
  const fs::path named = PathOf(Path);
  const fs::path full = Resolved(named.is_absolute() ? named : *base / named);
  for (const String& root : P.GrantedRoots)
    if (Inside(full, Resolved(PathOf(root)))) return full;
  return std::nullopt;
}

fs::path GrantedOrRaise(const THtScriptParser& P, const String& Path) {
  std::optional<fs::path> p = Granted(P, Path);
  if (!p) throw platform::EInOutError(u"Access to '" + Path + u"' is not granted", EACCES);
  return *p;
}

[[noreturn]] void RaiseIO(const std::error_code& Ec, const String& Path) {
  throw platform::EInOutError(platform::Utf8ToString(Ec.message()) + u": '" + Path + u"'", Ec.value());
}

}  // namespace

THtBuiltinState::~THtBuiltinState() {
  for (const auto& [handle, fd] : Files) ::close(fd);
}

THtScriptParser& HtScriptCaller() {
  THtScriptParser* calling = HtCallingParser();
  if (!calling) throw EHtScriptException(u"A built-in routine was called outside a script");
  return *calling;
}

std::string HtScriptGrantedPath(THtScriptParser& P, const String& Path) { return GrantedOrRaise(P, Path).string(); }

bool HtScriptFileExists(THtScriptParser& P, const String& Path) {
  std::error_code ec;
  const std::optional<fs::path> p = Granted(P, Path);
  return p && fs::is_regular_file(*p, ec);
}

bool HtScriptDirectoryExists(THtScriptParser& P, const String& Path) {
  std::error_code ec;
  const std::optional<fs::path> p = Granted(P, Path);
  return p && fs::is_directory(*p, ec);
}

bool HtScriptDeleteFile(THtScriptParser& P, const String& Path) {
  std::error_code ec;
  const std::optional<fs::path> p = Granted(P, Path);
  return p && !fs::is_directory(*p, ec) && fs::remove(*p, ec) && !ec;
}

bool HtScriptRenameFile(THtScriptParser& P, const String& OldName, const String& NewName) {
  const std::optional<fs::path> from = Granted(P, OldName);
  const std::optional<fs::path> to = Granted(P, NewName);
  std::error_code ec;
  if (!from || !to || !fs::exists(*from, ec) || fs::exists(*to, ec)) return false;
  fs::rename(*from, *to, ec);
  return !ec;
}

void HtScriptMkDir(THtScriptParser& P, const String& Path) {
  std::error_code ec;
  if (!fs::create_directory(GrantedOrRaise(P, Path), ec))
    RaiseIO(ec ? ec : std::make_error_code(std::errc::file_exists), Path);
}

void HtScriptRmDir(THtScriptParser& P, const String& Path) {
  const fs::path p = GrantedOrRaise(P, Path);
  std::error_code ec;
  if (!fs::is_directory(p, ec)) RaiseIO(std::make_error_code(std::errc::not_a_directory), Path);
  // remove takes only an empty folder.
  if (!fs::remove(p, ec)) RaiseIO(ec ? ec : std::make_error_code(std::errc::no_such_file_or_directory), Path);
}

void HtScriptForceDirectories(THtScriptParser& P, const String& Path) {
  std::error_code ec;
  fs::create_directories(GrantedOrRaise(P, Path), ec);
  if (ec) RaiseIO(ec, Path);
}

bool HtScriptSetCurrentDir(THtScriptParser& P, const String& Path) {
  std::error_code ec;
  const std::optional<fs::path> p = Granted(P, Path);
  if (!p || !fs::is_directory(*p, ec)) return false;
  P.BaseFolder = TextOf(*p);
  return true;
}

int32_t HtScriptFileOpen(THtScriptParser& P, const String& Path, int32_t Mode) {
  static constexpr int kAccess[] = {O_RDONLY, O_WRONLY, O_RDWR};
  // The low two bits choose the access, the next four the sharing (which this system's
  // files do not lock); nothing beyond.
  if ((Mode & 3) == 3 || (Mode & ~0xFF) != 0 || ((Mode >> 4) & 0xF) > 4) return -1;
  const std::optional<fs::path> p = Granted(P, Path);
  std::error_code ec;
  if (!p || !fs::is_regular_file(*p, ec)) return -1;
  const int fd = ::open(p->c_str(), kAccess[Mode & 3] | O_CLOEXEC);
  if (fd < 0) return -1;
  THtBuiltinState& state = HtBuiltinStateOf(P);
  const int32_t handle = state.NextFile++;
  state.Files[handle] = fd;
  return handle;
}

void HtScriptFileClose(THtScriptParser& P, int32_t Handle) {
  THtBuiltinState& state = HtBuiltinStateOf(P);
  const auto it = state.Files.find(Handle);
  if (it == state.Files.end()) return;
  ::close(it->second);
  state.Files.erase(it);
}

int64_t HtScriptDiskFree(THtScriptParser& P, int32_t Drive) {
  const std::optional<fs::path> base = BaseOf(P);
  if (Drive != 0 || !base) return -1;
  struct statvfs info {};
  if (::statvfs(base->c_str(), &info) != 0) return -1;
  return static_cast<int64_t>(info.f_bavail) * static_cast<int64_t>(info.f_frsize);
}

}  // namespace vyk
