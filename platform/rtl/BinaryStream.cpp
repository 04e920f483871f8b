/*
 * Moves bytes to and from memory or a file, and turns them into little-endian numbers and
 * length-prefixed UTF-16 text. A stream's Read and Write may transfer less than asked; ReadBuffer
 * and WriteBuffer repeat them until the count is met or throw. The reader fetches ahead into its
 * buffer and the writer collects small pieces in its own, so the stream's position is in step with
 * them only after destruction or, for the writer, a Flush. Both keep a plain pointer that their
 * destructors use, so the stream must outlive them.
 */
#include "platform/rtl/BinaryStream.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <limits>

namespace platform {

namespace {

String FileErrorText(const char* what, const std::filesystem::path& fileName, int error) {
  return Utf8ToString(std::string(what) + " \"" + fileName.string() + "\": " + std::strerror(error));
}

// Shifting bytes into place gives the same value on any host byte order: 34 12 (hex) becomes
// 0x1234. The work is done in the unsigned type and converted to T at the end.
template <typename T>
T FromLittleEndian(const uint8_t* bytes) {
  using U = std::make_unsigned_t<T>;
  U value = 0;
  for (size_t i = 0; i < sizeof(T); ++i) value |= static_cast<U>(static_cast<U>(bytes[i]) << (8 * i));
  return static_cast<T>(value);
}

// The inverse of FromLittleEndian: an int32_t of -2 is stored as FE FF FF FF.
template <typename T>
void ToLittleEndian(T value, uint8_t* bytes) {
  using U = std::make_unsigned_t<T>;
  U bits = static_cast<U>(value);
  for (size_t i = 0; i < sizeof(T); ++i) bytes[i] = static_cast<uint8_t>(bits >> (8 * i));
}

}  // namespace

// ---- TStream

int64_t TStream::Size() {
  // The size is found by moving to the end and back, so the stream must be able to seek, and
  // nothing else may use its position meanwhile.
  int64_t position = Seek(0, SeekOrigin::Current);
  int64_t size = Seek(0, SeekOrigin::End);
  Seek(position, SeekOrigin::Beginning);
  return size;
}

void TStream::ReadBuffer(void* buffer, size_t count) {
  size_t done = 0;
  while (done < count) {
    size_t got = Read(static_cast<uint8_t*>(buffer) + done, count - done);
    // Zero bytes before the count is reached means the data ended early. The bytes already copied
    // stay consumed.
    if (got == 0) throw EStreamError("Stream read error");
    done += got;
  }
}

void TStream::WriteBuffer(const void* buffer, size_t count) {
  size_t done = 0;
  while (done < count) {
    size_t put = Write(static_cast<const uint8_t*>(buffer) + done, count - done);
    // Without this check a stream that accepts nothing would keep the loop running forever.
    if (put == 0) throw EStreamError("Stream write error");
    done += put;
  }
}

// ---- TMemoryStream

size_t TMemoryStream::Read(void* buffer, size_t count) {
  // A read of nothing may name no buffer (the data of an empty vector): memcpy may not.
  if (count == 0 || FPosition >= FData.size()) return 0;
  // With 10 bytes of data and the position at 6, a request for 8 returns 4, and the next one
  // returns 0.
  size_t n = std::min(count, FData.size() - FPosition);
  std::memcpy(buffer, FData.data() + FPosition, n);
  FPosition += n;
  return n;
}

size_t TMemoryStream::Write(const void* buffer, size_t count) {
  if (count == 0) return 0;
  // The data only grows here: 4 bytes written at position 8 of 10 make the size 12, while a write
  // inside the data leaves the tail as it was.
  if (FPosition + count > FData.size()) FData.resize(FPosition + count);
  std::memcpy(FData.data() + FPosition, buffer, count);
  FPosition += count;
  return count;
}

int64_t TMemoryStream::Seek(int64_t offset, SeekOrigin origin) {
  int64_t base = origin == SeekOrigin::Beginning ? 0
                 : origin == SeekOrigin::Current ? static_cast<int64_t>(FPosition)
                                                 : static_cast<int64_t>(FData.size());
  int64_t target = base + offset;
  // Checked before FPosition changes, so a failed seek leaves the position where it was.
  if (target < 0) throw EStreamError("Stream seek error");
  // Like a file, a memory stream may stand past its end; a write there fills the gap with zeros.
  FPosition = static_cast<size_t>(target);
  return target;
}

// ---- TFileStream

TFileStream::TFileStream(const std::filesystem::path& fileName, FileMode mode) : FFileName(fileName) {
  // Any mode other than OpenRead empties an existing file, and opens it for reading as well as
  // writing.
  int flags = mode == FileMode::OpenRead ? O_RDONLY : (O_RDWR | O_CREAT | O_TRUNC);
  FHandle = ::open(fileName.c_str(), flags | O_CLOEXEC, 0666);
  if (FHandle < 0) {
    // Saved at once, because building the message may itself change errno.
    int error = errno;
    throw EInOutError(FileErrorText(mode == FileMode::OpenRead ? "Cannot open file" : "Cannot create file", fileName, error),
                      error);
  }
}

TFileStream::~TFileStream() {
  if (FHandle >= 0) ::close(FHandle);
}

size_t TFileStream::Read(void* buffer, size_t count) {
  for (;;) {
    ssize_t got = ::read(FHandle, buffer, count);
    // A short count or the 0 at the end of the file is passed on as it is; only an interrupted
    // call is repeated.
    if (got >= 0) return static_cast<size_t>(got);
    if (errno != EINTR) throw EStreamError(FileErrorText("Cannot read file", FFileName, errno), errno);
  }
}

size_t TFileStream::Write(const void* buffer, size_t count) {
  for (;;) {
    ssize_t put = ::write(FHandle, buffer, count);
    if (put >= 0) return static_cast<size_t>(put);
    if (errno != EINTR) throw EStreamError(FileErrorText("Cannot write file", FFileName, errno), errno);
  }
}

int64_t TFileStream::Seek(int64_t offset, SeekOrigin origin) {
  int whence = origin == SeekOrigin::Beginning ? SEEK_SET : origin == SeekOrigin::Current ? SEEK_CUR : SEEK_END;
  off_t result = ::lseek(FHandle, static_cast<off_t>(offset), whence);
  if (result < 0) throw EStreamError(FileErrorText("Cannot seek in file", FFileName, errno), errno);
  return static_cast<int64_t>(result);
}

// ---- TIcBinaryReader

TIcBinaryReader::TIcBinaryReader(TStream* stream, size_t bufferSize)
    : FStream(stream), FBuffer(std::max<size_t>(bufferSize, 16)) {
  // Throwing from the constructor means the destructor never runs with a null stream.
  if (stream == nullptr) throw EStreamError("Stream is nil");
}

TIcBinaryReader::~TIcBinaryReader() {
  // Gives back what was fetched but not used: with 4096 bytes buffered and 100 consumed, the
  // stream moves back by 3996, so its next user continues right after the last value read.
  if (FEnd > FStart) {
    try {
      FStream->Seek(-static_cast<int64_t>(FEnd - FStart), SeekOrigin::Current);
    } catch (...) {
      // A stream that cannot seek back keeps the read-ahead; nothing to report from here.
    }
  }
}

void TIcBinaryReader::Read(void* buffer, size_t count) {
  auto* out = static_cast<uint8_t*>(buffer);
  while (count > 0) {
    if (FStart == FEnd) {
      FStart = FEnd = 0;
      // Large reads bypass the buffer.
      if (count >= FBuffer.size()) {
        // Reached only with an empty buffer, which keeps the bytes in order: with a 16-byte buffer
        // holding 6, a request for 40 first copies those 6 and then reads 34 directly.
        FStream->ReadBuffer(out, count);
        return;
      }
      // One call may fill only part of the buffer; the outer loop comes back for more if the
      // request is not yet met.
      FEnd = FStream->Read(FBuffer.data(), FBuffer.size());
      if (FEnd == 0) throw EStreamError("Stream read error");
    }
    size_t n = std::min(count, FEnd - FStart);
    std::memcpy(out, FBuffer.data() + FStart, n);
    FStart += n;
    out += n;
    count -= n;
  }
}

uint8_t TIcBinaryReader::ReadByte() {
  uint8_t value;
  Read(&value, 1);
  return value;
}

uint32_t TIcBinaryReader::ReadCardinal() {
  uint8_t bytes[4];
  Read(bytes, 4);
  return FromLittleEndian<uint32_t>(bytes);
}

int32_t TIcBinaryReader::ReadInteger() {
  uint8_t bytes[4];
  Read(bytes, 4);
  return FromLittleEndian<int32_t>(bytes);
}

int64_t TIcBinaryReader::ReadInt64() {
  uint8_t bytes[8];
  Read(bytes, 8);
  return FromLittleEndian<int64_t>(bytes);
}

double TIcBinaryReader::ReadDouble() {
  uint8_t bytes[8];
  Read(bytes, 8);
  // The bits are assembled as an integer first, so byte order is settled before they are
  // reinterpreted as a double.
  return std::bit_cast<double>(FromLittleEndian<uint64_t>(bytes));
}

String TIcBinaryReader::ReadString() {
  // The prefix counts 16-bit units, not bytes or whole characters; a surrogate pair counts as two.
  uint32_t length = ReadCardinal();
  String result;
  // Grow with the data actually read, so a bogus length fails at the stream's end
  // instead of reserving gigabytes up front.
  uint8_t chunk[512];
  while (length > 0) {
    // The chunk holds 256 units, so a text of 600 is read as 256, 256 and 88.
    uint32_t units = std::min<uint32_t>(length, sizeof chunk / 2);
    Read(chunk, units * 2);
    for (uint32_t i = 0; i < units; ++i) result.push_back(static_cast<char16_t>(FromLittleEndian<uint16_t>(chunk + 2 * i)));
    length -= units;
  }
  return result;
}

// ---- TIcBinaryWriter

TIcBinaryWriter::TIcBinaryWriter(TStream* stream, size_t bufferSize)
    : FStream(stream), FBuffer(std::max<size_t>(bufferSize, 16)) {
  if (stream == nullptr) throw EStreamError("Stream is nil");
}

TIcBinaryWriter::~TIcBinaryWriter() {
  // An exception leaving a destructor would end the program, so a failed last flush is swallowed
  // here.
  try {
    Flush();
  } catch (...) {
    // Callers that care call Flush themselves.
  }
}

void TIcBinaryWriter::Flush() {
  if (FUsed == 0) return;
  size_t used = FUsed;
  // Cleared before the write, so that if it throws, a later Flush, such as the destructor's, does
  // not send the same bytes again.
  FUsed = 0;
  FStream->WriteBuffer(FBuffer.data(), used);
}

void TIcBinaryWriter::Write(const void* buffer, size_t count) {
  const auto* in = static_cast<const uint8_t*>(buffer);
  // With a 16-byte buffer holding 10, 6 more fit exactly and stay buffered. Another 8 force a
  // flush and are then buffered, while 20 go straight to the stream after the flush, which keeps
  // the order.
  if (FUsed + count > FBuffer.size()) {
    Flush();
    if (count >= FBuffer.size()) {
      FStream->WriteBuffer(in, count);
      return;
    }
  }
  std::memcpy(FBuffer.data() + FUsed, in, count);
  FUsed += count;
}

void TIcBinaryWriter::WriteByte(uint8_t value) { Write(&value, 1); }

void TIcBinaryWriter::WriteCardinal(uint32_t value) {
  uint8_t bytes[4];
  ToLittleEndian(value, bytes);
  Write(bytes, 4);
}

void TIcBinaryWriter::WriteInteger(int32_t value) {
  uint8_t bytes[4];
  ToLittleEndian(value, bytes);
  Write(bytes, 4);
}

void TIcBinaryWriter::WriteInt64(int64_t value) {
  uint8_t bytes[8];
  ToLittleEndian(value, bytes);
  Write(bytes, 8);
}

void TIcBinaryWriter::WriteDouble(double value) {
  uint8_t bytes[8];
  ToLittleEndian(std::bit_cast<uint64_t>(value), bytes);
  Write(bytes, 8);
}

void TIcBinaryWriter::WriteString(std::u16string_view value) {
  // Tested before the prefix is written, so a text too long for a 32-bit count leaves no partial
  // output.
  if (value.size() > std::numeric_limits<uint32_t>::max()) throw EStreamError("Stream write error");
  WriteCardinal(static_cast<uint32_t>(value.size()));
  uint8_t bytes[2];
  for (char16_t unit : value) {
    ToLittleEndian(static_cast<uint16_t>(unit), bytes);
    Write(bytes, 2);
  }
}

}  // namespace platform
