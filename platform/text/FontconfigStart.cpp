#include "platform/text/FontconfigStart.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>

namespace platform::text {

namespace {

// A template larger than this is not read here: fontconfig's own start-up runs.
constexpr size_t kMaxTemplateBytes = size_t(1) << 20;

// The name fontconfig files a configuration file under: a symbolic link followed one
// step, a relative target taken from the link's folder.
std::string FiledName(const std::string& Name) {
  char target[PATH_MAX];
  const ssize_t length = ::readlink(Name.c_str(), target, sizeof target - 1);
  if (length < 0) return Name;
  const std::string_view link(target, size_t(length));
  if (link.starts_with('/')) return std::string(link);
  return (std::filesystem::path(Name).parent_path() / link).lexically_normal().string();
}

// The names of the files Config loaded, as fontconfig files them.
std::set<std::string> LoadedFiles(FcConfig* Config) {
  std::set<std::string> files;
  FcConfigFileInfoIter iter;
  FcConfigFileInfoIterInit(Config, &iter);
  for (;;) {
    FcChar8* name = nullptr;
    if (!FcConfigFileInfoIterGet(Config, &iter, &name, nullptr, nullptr)) break;
    if (name) files.insert(FiledName(reinterpret_cast<const char*>(name)));
    FcStrFree(name);
    if (!FcConfigFileInfoIterNext(Config, &iter)) break;
  }
  return files;
}

// The bytes of a file, false when it cannot be read whole or is too large.
bool ReadSmallFile(const std::string& Name, std::string& Bytes) {
  const int fd = ::open(Name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  Bytes.clear();
  char buffer[8192];
  bool ok = true;
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 || Bytes.size() + size_t(got) > kMaxTemplateBytes) {
      ok = false;
      break;
    }
    if (got == 0) break;
    Bytes.append(buffer, size_t(got));
  }
  ::close(fd);
  return ok;
}

// Whether fontconfig's scan of the templates in Folder leaves Config as it is. It reads
// the [0-9]*.conf files of the folder that Config did not load and no others; of such
// a file it applies a <rescan> interval and, at an <include>, the rules read so far
// (and it follows the include); nothing else. So each file it would read must hold
// neither element, nor an entity declaration, through which markup could be written
// without those names.
bool TemplateScanLeavesAsIs(FcConfig* Config, const char* Folder) {
  const std::string folder = FiledName(Folder);
  struct stat info;
  // No folder: the scan reads nothing.
  if (::stat(folder.c_str(), &info) != 0) return errno == ENOENT;
  if (!S_ISDIR(info.st_mode)) return false;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return false;
  const std::set<std::string> loaded = LoadedFiles(Config);
  bool same = true;
  std::string bytes;
  while (same) {
    const dirent* entry = ::readdir(dir);
    if (!entry) break;
    const std::string_view file(entry->d_name);
    if (file.size() <= 5 || file[0] < '0' || file[0] > '9' || !file.ends_with(".conf")) continue;
    const std::string path = folder + "/" + std::string(file);
    // One it cannot read, it skips.
    if (::access(path.c_str(), R_OK) != 0) continue;
    const std::string filed = FiledName(path);
    if (loaded.contains(filed)) continue;
    if (::stat(filed.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || !ReadSmallFile(filed, bytes)) {
      same = false;
      break;
    }
    for (std::string_view element : {"<include", "<rescan", "<!ENTITY"})
      if (bytes.find(element) != std::string::npos) same = false;
  }
  ::closedir(dir);
  return same;
}

}  // namespace

// The steps of fontconfig 2.14's own start-up (FcInitLoadOwnConfig, then the fonts),
// the scan of the templates left out.
_FcConfig* LoadFontconfigWithoutTemplateScan(const char* TemplateFolder) {
  // The scan's effects were read from 2.14: another version may differ.
  if (FcGetVersion() / 100 != 214) return nullptr;
  // The debug output is fontconfig's own start-up's to set up.
  if (const char* debug = std::getenv("FC_DEBUG"); debug && *debug) return nullptr;
  FcConfig* config = FcConfigCreate();
  if (!config) return nullptr;
  const auto refuse = [config] {
    FcConfigDestroy(config);
    return nullptr;
  };
  // Under a system root the templates are elsewhere.
  if (FcConfigGetSysRoot(config)) return refuse();
  // A configuration that fails to load is replaced with fontconfig's fallback.
  if (!FcConfigParseAndLoad(config, nullptr, FcTrue)) return refuse();
  // One without a cache folder gets fontconfig's defaults, with a warning.
  FcStrList* caches = FcConfigGetCacheDirs(config);
  const bool cached = caches && FcStrListNext(caches);
  if (caches) FcStrListDone(caches);
  if (!cached) return refuse();
  if (!TemplateScanLeavesAsIs(config, TemplateFolder)) return refuse();
  if (!FcConfigBuildFonts(config)) return refuse();
  return config;
}

}  // namespace platform::text

#if defined(__SANITIZE_ADDRESS__)
// The configuration stays current until the process ends, and fontconfig 2.14 keeps a
// few of the objects its parser makes through references LeakSanitizer cannot follow:
// they are freed with the configuration (FcConfigDestroy), never lost. Frames inside
// fontconfig have no frame pointers, so the reports name only the library. Weak: a
// program with a list of its own (the test main's names fontconfig too) keeps that one.
extern "C" __attribute__((weak)) const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
#endif
