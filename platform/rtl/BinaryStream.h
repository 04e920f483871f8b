// Byte streams (memory and file) and a buffered binary reader and writer over them.
// Numbers are little-endian whatever the machine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <utility>
#include <vector>

#include "platform/rtl/Exception.h"
#include "platform/rtl/String.h"

namespace platform {

// Reads past the end, failed writes and seeks, and a missing stream.
class EStreamError : public EInOutError {
 public:
  using EInOutError::EInOutError;
};

enum class SeekOrigin { Beginning, Current, End };

class TStream {
 public:
  virtual ~TStream() = default;
  // Answer the number of bytes moved; fewer than asked only at the end of a stream.
  virtual size_t Read(void* buffer, size_t count) = 0;
  virtual size_t Write(const void* buffer, size_t count) = 0;
  // Answers the new position.
  virtual int64_t Seek(int64_t offset, SeekOrigin origin) = 0;

  int64_t Position() { return Seek(0, SeekOrigin::Current); }
  int64_t Size();
  // All or nothing: "Stream read error" / "Stream write error" when short.
  void ReadBuffer(void* buffer, size_t count);
  void WriteBuffer(const void* buffer, size_t count);
};

class TMemoryStream : public TStream {
 public:
  TMemoryStream() = default;
  explicit TMemoryStream(std::vector<uint8_t> bytes) : FData(std::move(bytes)) {}

  size_t Read(void* buffer, size_t count) override;
  size_t Write(const void* buffer, size_t count) override;
  int64_t Seek(int64_t offset, SeekOrigin origin) override;

  const std::vector<uint8_t>& Bytes() const { return FData; }
  // The bytes handed over without a copy; the stream is left empty.
  std::vector<uint8_t> TakeBytes() {
    FPosition = 0;
    return std::exchange(FData, {});
  }

 private:
  std::vector<uint8_t> FData;
  size_t FPosition = 0;
};

enum class FileMode {
  OpenRead,  // an existing file, read only
  Create,    // a new or emptied file, read and write
};

// Deliberately without share modes: Linux has no mandatory locks to keep other
// writers out while a file is read.
class TFileStream : public TStream {
 public:
  // Throws EInOutError with the system's errno when the file cannot be opened.
  TFileStream(const std::filesystem::path& fileName, FileMode mode);
  ~TFileStream() override;
  TFileStream(const TFileStream&) = delete;
  TFileStream& operator=(const TFileStream&) = delete;

  size_t Read(void* buffer, size_t count) override;
  size_t Write(const void* buffer, size_t count) override;
  int64_t Seek(int64_t offset, SeekOrigin origin) override;
  const std::filesystem::path& FileName() const { return FFileName; }

 private:
  int FHandle = -1;
  std::filesystem::path FFileName;
};

// Reads ahead through a buffer; on destruction it seeks the stream back over the
// bytes it took but did not hand out, so the stream stands right after the last
// value read.
class TIcBinaryReader {
 public:
  // Throws EStreamError "Stream is nil" without a stream.
  explicit TIcBinaryReader(TStream* stream, size_t bufferSize = 4096);
  ~TIcBinaryReader();
  TIcBinaryReader(const TIcBinaryReader&) = delete;
  TIcBinaryReader& operator=(const TIcBinaryReader&) = delete;

  // "Stream read error" when the stream ends first.
  void Read(void* buffer, size_t count);
  uint8_t ReadByte();
  uint32_t ReadCardinal();
  int32_t ReadInteger();
  int64_t ReadInt64();
  double ReadDouble();
  // A Cardinal count of UTF-16 code units, then the units.
  String ReadString();

 private:
  TStream* FStream;
  std::vector<uint8_t> FBuffer;
  size_t FStart = 0;  // next unread byte in FBuffer
  size_t FEnd = 0;    // end of the bytes held
};

// Collects bytes in a buffer and hands them to the stream when it is full, on
// Flush and on destruction. Call Flush to see write failures: the destructor
// cannot report them.
class TIcBinaryWriter {
 public:
  explicit TIcBinaryWriter(TStream* stream, size_t bufferSize = 4096);
  ~TIcBinaryWriter();
  TIcBinaryWriter(const TIcBinaryWriter&) = delete;
  TIcBinaryWriter& operator=(const TIcBinaryWriter&) = delete;

  void Flush();
  void Write(const void* buffer, size_t count);
  void WriteByte(uint8_t value);
  void WriteCardinal(uint32_t value);
  void WriteInteger(int32_t value);
  void WriteInt64(int64_t value);
  void WriteDouble(double value);
  void WriteString(std::u16string_view value);

 private:
  TStream* FStream;
  std::vector<uint8_t> FBuffer;
  size_t FUsed = 0;
};

}  // namespace platform
