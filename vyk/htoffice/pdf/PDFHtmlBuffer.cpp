/*
 * Collects page markup as UTF-8 while counting its length in UTF-16 units, and can move the bytes
 * gathered so far to a temporary file. Text passes through Count, which enforces the limit, then
 * into the chunks of FBytes, which Spill appends to the file. The content is therefore the first
 * FSpilled bytes of the file, then the chunks, then at most one high surrogate waiting in
 * FPending. Whatever adds other content or reads the result calls Close first, so that this unit
 * keeps its place.
 */
#include "vyk/htoffice/pdf/PDFHtmlBuffer.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/rtl/Exception.h"
#include "vyk/htutils/DigitWriter.h"
#include "vyk/htutils/Numbers.h"

namespace vyk {

namespace {

bool IsHighSurrogate(char16_t C) { return C >= 0xD800 && C <= 0xDBFF; }
bool IsLowSurrogate(char16_t C) { return C >= 0xDC00 && C <= 0xDFFF; }

constexpr char16_t kReplacement = 0xFFFD;

// An unnamed file in the per-user temporary folder ($TMPDIR or /tmp, then
// "tessivo-<uid>", ours and closed to everybody else), else an anonymous memory file;
// -1 when neither can be had. Either is gone once closed, whatever path the
// conversion takes.
int OpenSpillFile() {
  const char* env = std::getenv("TMPDIR");
  // A relative or unset TMPDIR is ignored in favour of /tmp.
  std::string folder = env != nullptr && env[0] == '/' ? env : "/tmp";
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  folder += "/tessivo-" + std::to_string(geteuid());
  if (mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST) {
    struct stat st;
    // lstat does not follow links, so a symbolic link under this name fails the directory test. A
    // folder of another owner, or one with any group or other permission bits, is passed over too,
    // and the memory file is used.
    if (lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 077) == 0) {
      const int fd = open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
      if (fd >= 0) return fd;
    }
  }
  return memfd_create("tessivo-page", MFD_CLOEXEC);
}

// pwrite may be interrupted or write only part of the bytes, so the loop goes on from where it
// stopped. A result of 0 counts as failure, since retrying it could loop forever.
bool WriteAllAt(int Fd, const char* Bytes, size_t Count, int64_t At) {
  while (Count > 0) {
    const ssize_t n = pwrite(Fd, Bytes, Count, At);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    Bytes += n;
    Count -= static_cast<size_t>(n);
    At += n;
  }
  return true;
}

}  // namespace

TPDFHtmlBuffer::~TPDFHtmlBuffer() { DropSpill(); }

// Appends the held chunks to the file and empties them. When no file can be had or a write fails,
// FSpillAt goes to INT32_MAX and the chunks stay as they are.
void TPDFHtmlBuffer::Spill() {
  if (FSpillFd < 0) {
    FSpillFd = OpenSpillFile();
    if (FSpillFd < 0) {
      FSpillAt = INT32_MAX;
      return;
    }
  }
  int64_t at = FSpilled;
  for (const TTextChunk<char>* c = FBytes.FirstChunk(); c; c = c->Next) {
    if (c->Used <= 0) continue;
    if (!WriteAllAt(FSpillFd, c->Buffer, static_cast<size_t>(c->Used), at)) {
      // A full or failing disk: the bytes stay held, after those set aside already.
      FSpillAt = INT32_MAX;
      return;
    }
    at += c->Used;
  }
  // FSpilled moves only after every chunk is written. Bytes of a failed attempt lie beyond it and
  // are not read back, so nothing appears twice.
  FSpilled = at;
  FBytes.ClearandLeaveSpace();
}

void TPDFHtmlBuffer::DropSpill() {
  if (FSpillFd >= 0) close(FSpillFd);
  FSpillFd = -1;
  FSpilled = 0;
}

// Piece needs room for kSpillPiece bytes and At must not exceed FSpilled; at the end the result is
// 0. An early end of file sets no errno, hence EIO.
size_t TPDFHtmlBuffer::ReadSpillPiece(int64_t At, char* Piece) const {
  const size_t want = static_cast<size_t>(std::min<int64_t>(kSpillPiece, FSpilled - At));
  size_t got = 0;
  while (got < want) {
    const ssize_t n = pread(FSpillFd, Piece + got, want - got, At + static_cast<int64_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw platform::EInOutError("The page markup set aside cannot be read back", n < 0 ? errno : EIO);
    got += static_cast<size_t>(n);
  }
  return got;
}

void TPDFHtmlBuffer::Count(int64_t Units) {
  // Reaching the limit exactly is allowed. The callback runs before FUnits changes, so if it
  // throws, the count still matches the content.
  if (FOnLimit && FUnits + Units > FLimit) FOnLimit(static_cast<int32_t>(std::min<int64_t>(FLimit, INT32_MAX)));
  FUnits += Units;
}

void TPDFHtmlBuffer::AddUnits(std::u16string_view Text) {
  // In slices: the conversion reserves three bytes a unit, so that a long piece does not
  // open a chunk three times its size.
  constexpr size_t kSlice = 512;
  while (!Text.empty()) {
    size_t n = std::min(Text.size(), kSlice);
    // A slice must not end between the halves of a surrogate pair: if unit 512 is a high
    // surrogate, the slice takes 511 units and the pair opens the next one.
    if (n < Text.size() && IsHighSurrogate(Text[n - 1])) --n;
    FBytes.AddUTF8(Text.substr(0, n));
    Text.remove_prefix(n);
  }
}

// A pair may arrive split over two calls, so a trailing high surrogate is held back in FPending.
// The next call joins it with a low surrogate or writes U+FFFD in its place. It was counted on
// arrival and either outcome keeps the count right.
TPDFHtmlBuffer& TPDFHtmlBuffer::Add(std::u16string_view Text) {
  if (Text.empty()) return *this;
  Count(static_cast<int64_t>(Text.size()));
  if (FPending) {
    const char16_t pair[2] = {FPending, Text.front()};
    FPending = 0;
    if (IsLowSurrogate(Text.front())) {
      FBytes.AddUTF8(std::u16string_view(pair, 2));
      Text.remove_prefix(1);
    } else {
      FBytes.AddUTF8(std::u16string_view(&kReplacement, 1));
    }
  }
  if (!Text.empty() && IsHighSurrogate(Text.back())) {
    FPending = Text.back();
    Text.remove_suffix(1);
  }
  AddUnits(Text);
  MaybeSpill();
  return *this;
}

TPDFHtmlBuffer& TPDFHtmlBuffer::AddAscii(std::string_view Text) {
  if (Text.empty()) return *this;
  Close();
  Count(static_cast<int64_t>(Text.size()));
  if (std::all_of(Text.begin(), Text.end(), [](char C) { return static_cast<unsigned char>(C) < 0x80; })) {
    FBytes.Add(Text);
    MaybeSpill();
    return *this;
  }
  for (const char c : Text) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x80) {
      FBytes.AddChar(c);
    } else {
      // Bytes from 0x80 up are taken as Latin-1 characters: 0xE9 becomes 0xC3 0xA9. Each still
      // counts as one unit.
      FBytes.Add2Char(static_cast<char>(0xC0 | (b >> 6)), static_cast<char>(0x80 | (b & 0x3F)));
    }
  }
  MaybeSpill();
  return *this;
}

TPDFHtmlBuffer& TPDFHtmlBuffer::Add(int64_t Value) {
  // The longest value, -9223372036854775808, has 20 characters.
  char buffer[21];
  const int n = detail::WriteInt(buffer, Value);
  return AddAscii(std::string_view(buffer, static_cast<size_t>(n)));
}

TPDFHtmlBuffer& TPDFHtmlBuffer::Add(double Value, int64_t Digits, bool Zero) {
  char buffer[HtFormatFixedRoom];
  const int n = HtFormatFixed(buffer, Value, Digits, Zero);
  return AddAscii(std::string_view(buffer, static_cast<size_t>(n)));
}

TPDFHtmlBuffer& TPDFHtmlBuffer::Grab(TPDFHtmlBuffer& Source) {
  if (&Source == this) return *this;
  // Closing Source first turns a waiting surrogate into bytes, so it travels along; a pair split
  // between the two buffers is not joined.
  Source.Close();
  if (Source.FUnits == 0) return *this;
  Close();
  Count(Source.FUnits);
  // Into an empty buffer that spills too, the file Source set its bytes aside in is
  // taken over rather than copied.
  if (Source.FSpillFd >= 0 && FSpillFd < 0 && FBytes.TotalLength() == 0 && FSpillAt != INT32_MAX) {
    FSpillFd = Source.FSpillFd;
    FSpilled = Source.FSpilled;
    // Source must forget the descriptor, or its destructor would close the file now in use here.
    // Its remaining chunks follow below, after the file's bytes.
    Source.FSpillFd = -1;
    Source.FSpilled = 0;
  }
  Source.TakeChunks([&](const char* Bytes, int32_t Count) {
    FBytes.Add(Bytes, Count);
    MaybeSpill();
  });
  return *this;
}

TPDFHtmlBuffer& TPDFHtmlBuffer::Grab(TFastString& Source) {
  Source.TakeChunks([&](const char16_t* Units, int32_t Count) {
    Add(std::u16string_view(Units, static_cast<size_t>(Count)));
  });
  return *this;
}

void TPDFHtmlBuffer::Clear() {
  DropSpill();
  FBytes.Clear();
  FUnits = 0;
  FPending = 0;
}

void TPDFHtmlBuffer::Close() {
  if (!FPending) return;
  FPending = 0;
  FBytes.AddUTF8(std::u16string_view(&kReplacement, 1));
}

// Leaves the content in place, unlike MoveTo, but still closes a waiting surrogate, so a low half
// added afterwards no longer joins it.
String TPDFHtmlBuffer::AsString() {
  Close();
  if (FSpillFd < 0) return platform::Utf8ToString(FBytes.AsString());
  std::string bytes;
  ReadSpilled([&](const char* Bytes, int32_t Count) { bytes.append(Bytes, static_cast<size_t>(Count)); });
  bytes += FBytes.AsString();
  return platform::Utf8ToString(bytes);
}

void TPDFHtmlBuffer::MoveTo(TFastString& Out) {
  Close();
  // A character cut between two chunks waits for the rest of its bytes.
  std::string carry;
  TakeChunks([&](const char* Bytes, int32_t Count) {
    std::string_view text(Bytes, static_cast<size_t>(Count));
    size_t whole = text.size();
    // Back to the start of the last character, kept when it is incomplete.
    size_t start = whole;
    while (start > 0 && whole - start < 4 && (static_cast<unsigned char>(text[start - 1]) & 0xC0) == 0x80) --start;
    if (start > 0) {
      const auto lead = static_cast<unsigned char>(text[start - 1]);
      const size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
      // The lead byte tells how long the last character should be. If a chunk ends in E2 82, the
      // first two bytes of the euro sign, the length is 3 but only 2 are there, so both move to
      // carry and AC from the next chunk completes them.
      if (whole - (start - 1) < length) whole = start - 1;
    }
    carry.append(text.substr(0, whole));
    Out.Add(platform::Utf8ToString(carry));
    carry.assign(text.substr(whole));
  });
  if (!carry.empty()) Out.Add(platform::Utf8ToString(carry));
  FUnits = 0;
}

}  // namespace vyk
