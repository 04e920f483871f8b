#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/syscall.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <thread>
#include <sstream>
#include <stdexcept>

namespace tests {

std::filesystem::path DataDir() {
  if (const char* dir = std::getenv("TESSIVO_TEST_DATA")) return dir;
  return std::filesystem::path(TESSIVO_SOURCE_DIR) / "tests" / "data";
}

std::filesystem::path CorpusDir() {
  if (const char* dir = std::getenv("TESSIVO_CORPUS")) return dir;
  return std::filesystem::path(TESSIVO_SOURCE_DIR).parent_path() / "shared" / "corpus";
}

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "tessivo-test-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed for " + pattern + ": " + std::strerror(errno));
  FPath = pattern;
}

ScopedEnv::ScopedEnv(const char* name, const char* value) : FName(name) {
  if (const char* old = std::getenv(name)) FOld = old;
  if (value)
    setenv(name, value, 1);
  else
    unsetenv(name);
}

ScopedEnv::~ScopedEnv() {
  if (FOld)
    setenv(FName.c_str(), FOld->c_str(), 1);
  else
    unsetenv(FName.c_str());
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(FPath, ec);
}

std::string ReadFileText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

std::string CommandOutput(const std::string& command) {
  std::string out;
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) return out;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe.get())) > 0) out.append(buffer, n);
  return out;
}

size_t CommonWordCount(const std::vector<std::string>& A, const std::vector<std::string>& B) {
  std::vector<size_t> row(B.size() + 1, 0), next(B.size() + 1, 0);
  for (size_t i = 0; i < A.size(); ++i) {
    for (size_t j = 0; j < B.size(); ++j) next[j + 1] = A[i] == B[j] ? row[j] + 1 : std::max(row[j + 1], next[j]);
    std::swap(row, next);
  }
  return row[B.size()];
}

std::string FoldedText(const std::string& Utf8Text) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfkc = icu::Normalizer2::getNFKCInstance(status);
  icu::UnicodeString u = nfkc->normalize(icu::UnicodeString::fromUTF8(Utf8Text), status);
  icu::UnicodeString kept;
  for (int32_t i = 0; i < u.length(); i = u.moveIndex32(i, 1)) {
    const UChar32 c = u.char32At(i);
    const int8_t type = u_charType(c);
    if (type != U_NON_SPACING_MARK && type != U_FORMAT_CHAR) kept.append(c);
  }
  std::string out;
  kept.toUTF8String(out);
  out.erase(std::remove_if(out.begin(), out.end(), [](char c) { return c == ' ' || c == '\n' || c == '\f'; }),
            out.end());
  return out;
}

int ReplayFuzzCorpus(const std::filesystem::path& folder, const TFuzzEntry& entry) {
  int files = 0;
  for (const auto& item : std::filesystem::directory_iterator(folder)) {
    if (!item.is_regular_file()) continue;
    const std::string bytes = ReadFileText(item.path());
    EXPECT_EQ(entry(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), "") << item.path().filename();
    ++files;
  }
  return files;
}

void WriteFileText(const std::filesystem::path& file, std::string_view text) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

std::vector<uint8_t> PpmPixels(const std::filesystem::path& file, int width, int height) {
  const std::string s = ReadFileText(file);
  const std::string header = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
  if (s.compare(0, header.size(), header) != 0 || s.size() != header.size() + size_t(width) * height * 3) return {};
  return std::vector<uint8_t>(s.begin() + static_cast<std::ptrdiff_t>(header.size()), s.end());
}

size_t DifferingPixels(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int width, int height,
                       int tolerance) {
  auto close = [&](size_t i, size_t j) {
    for (size_t c = 0; c < 3; ++c)
      if (std::abs(int(a[i + c]) - int(b[j + c])) > tolerance) return false;
    return true;
  };
  size_t differing = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const size_t i = (size_t(y) * width + x) * 3;
      bool matched = false;
      for (int dy = -1; dy <= 1 && !matched; ++dy)
        for (int dx = -1; dx <= 1 && !matched; ++dx) {
          const int nx = x + dx, ny = y + dy;
          if (nx >= 0 && ny >= 0 && nx < width && ny < height) matched = close(i, (size_t(ny) * width + nx) * 3);
        }
      differing += !matched;
    }
  return differing;
}

namespace {

bool WriteProcFile(const char* path, const std::string& text) {
  int fd = open(path, O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  close(fd);
  return ok;
}

// In the child: a mount namespace of its own (and a user namespace when we are not
// root), then the tmpfs over the folder.
bool MountSmallFileSystem(const std::filesystem::path& folder, size_t bytes) {
  const uid_t uid = geteuid();
  const gid_t gid = getegid();
  if (uid != 0) {
    if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
    WriteProcFile("/proc/self/setgroups", "deny");
    if (!WriteProcFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
        !WriteProcFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))
      return false;
  } else if (unshare(CLONE_NEWNS) != 0) {
    return false;
  }
  // Nothing mounted here may travel back to the system's own mounts.
  if (mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
  const std::string options = "size=" + std::to_string(bytes) + ",mode=0700";
  return mount("tessivo-test", folder.c_str(), "tmpfs", 0, options.c_str()) == 0;
}

}  // namespace

void WaitUntil(const std::function<bool()>& ready) {
  while (!ready()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

bool ProcessRuns(int pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  const std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const size_t close = text.rfind(')');
  return close != std::string::npos && close + 2 < text.size() && text[close + 2] != 'Z';
}

void WaitUntilGone(int pid) {
  // A pidfd turns readable when the process ends, whoever its parent is.
  const int fd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  if (fd < 0) {
    if (errno != ESRCH) WaitUntil([pid] { return !ProcessRuns(pid); });
    return;
  }
  pollfd ended{fd, POLLIN, 0};
  while (poll(&ended, 1, -1) < 0 && errno == EINTR) {
  }
  close(fd);
}

std::optional<std::string> RunOnSmallFileSystem(size_t bytes,
                                                const std::function<std::string(const std::filesystem::path&)>& check) {
  TempDir folder;
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) return std::nullopt;
  const pid_t pid = fork();
  if (pid == 0) {
    close(pipeFds[0]);
    constexpr int kNoFileSystem = 77;
    if (!MountSmallFileSystem(folder.Path(), bytes)) _exit(kNoFileSystem);
    std::string answer;
    try {
      answer = check(folder.Path());
    } catch (const std::exception& e) {
      answer = std::string("exception: ") + e.what();
    }
    (void)!write(pipeFds[1], answer.data(), answer.size());
    // No exit handlers: they belong to the test program, not to this copy of it.
    _exit(0);
  }
  close(pipeFds[1]);
  if (pid < 0) {
    close(pipeFds[0]);
    return std::nullopt;
  }
  std::string answer;
  char buffer[4096];
  for (;;) {
    ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    answer.append(buffer, static_cast<size_t>(n));
  }
  close(pipeFds[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status)) return "the check's process ended by signal " + std::to_string(WTERMSIG(status));
  if (WEXITSTATUS(status) != 0) return std::nullopt;
  return answer;
}

}  // namespace tests
