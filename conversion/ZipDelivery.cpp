#include "conversion/ZipDelivery.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "base/Tokens.h"

namespace conversion {

namespace {

constexpr std::u16string_view kPartSuffix = u".part";

// APPNOTE.TXT 4.3.16: end of central directory record, 22 bytes before its comment.
constexpr uint32_t kEndRecordSignature = 0x06054B50;
constexpr int64_t kEndRecordSize = 22;
constexpr int64_t kLongestTail = kEndRecordSize + 0xFFFF;

std::string NativeName(std::u16string_view name) { return platform::StringToUtf8(name); }

bool IsRegularFile(const std::string& name) {
  struct stat st;
  return stat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Names that differ only in case are two files here, so "the same name" means the
// same text, or two names that reach one file (as on a case-folding volume).
bool SameFile(std::u16string_view a, std::u16string_view b) {
  if (a == b) return true;
  if (!base::TextEquals(a, b)) return false;
  struct stat sa, sb;
  return stat(NativeName(a).c_str(), &sa) == 0 && stat(NativeName(b).c_str(), &sb) == 0 &&
         sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

class FileCloser {
 public:
  explicit FileCloser(int fd) : FFd(fd) {}
  ~FileCloser() {
    if (FFd >= 0) close(FFd);
  }
  FileCloser(const FileCloser&) = delete;
  FileCloser& operator=(const FileCloser&) = delete;

 private:
  int FFd;
};

bool ReadFully(int fd, uint8_t* buffer, int64_t count) {
  while (count > 0) {
    ssize_t got = read(fd, buffer, static_cast<size_t>(count));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    buffer += got;
    count -= got;
  }
  return true;
}

}  // namespace

bool PartFilesEnabled() { return true; }

String PartFileName(std::u16string_view FinalName) {
  if (FinalName.empty()) return {};
  return String(FinalName) + String(kPartSuffix);
}

bool CommitPartFile(std::u16string_view PartName, std::u16string_view FinalName) {
  if (PartName.empty() || SameFile(PartName, FinalName)) {
    // Nothing to move; the answer still has to be about the file, not the name.
    return !FinalName.empty() && IsRegularFile(NativeName(FinalName));
  }
  const std::string part = NativeName(PartName);
  if (!IsRegularFile(part)) return false;
  if (FinalName.empty() || std::rename(part.c_str(), NativeName(FinalName).c_str()) != 0) {
    unlink(part.c_str());
    return false;
  }
  return true;
}

void DropPartFile(std::u16string_view FileName) {
  if (FileName.size() <= kPartSuffix.size()) return;
  if (!base::TextEquals(FileName.substr(FileName.size() - kPartSuffix.size()), kPartSuffix)) return;
  const std::string name = NativeName(FileName);
  if (IsRegularFile(name)) unlink(name.c_str());
}

bool ZipHasEndRecord(std::u16string_view FileName) {
  if (FileName.empty()) return false;
  const int fd = open(NativeName(FileName).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  FileCloser closer(fd);

  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  const int64_t size = st.st_size;
  if (size < kEndRecordSize) return false;
  const int64_t tailLength = size <= kLongestTail ? size : kLongestTail;
  if (lseek(fd, static_cast<off_t>(size - tailLength), SEEK_SET) < 0) return false;
  std::vector<uint8_t> tail(static_cast<size_t>(tailLength));
  if (!ReadFully(fd, tail.data(), tailLength)) return false;

  // The comment is free text and may hold the signature itself, so only a record
  // whose comment length reaches exactly to the end counts.
  for (int64_t pos = tailLength - kEndRecordSize; pos >= 0; --pos) {
    const uint8_t* p = tail.data() + pos;
    const uint32_t signature = uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
    if (signature != kEndRecordSignature) continue;
    const int64_t commentLength = int64_t{p[20]} | int64_t{p[21]} << 8;
    if (pos + kEndRecordSize + commentLength == tailLength) return true;
  }
  return false;
}

}  // namespace conversion
