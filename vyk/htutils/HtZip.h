// zlib-format (RFC 1950) compression of byte arrays through a replaceable implementation,
// and a decompression stream that hands back what it could decode from cut data.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/rtl/BinaryStream.h"
#include "platform/rtl/Exception.h"
#include "vyk/htutils/ByteConversions.h"

typedef struct z_stream_s z_stream;

namespace vyk {

class EZLibError : public platform::Exception {
 public:
  using platform::Exception::Exception;
};
class EZCompressionError : public EZLibError {
 public:
  using EZLibError::EZLibError;
};
class EZDecompressionError : public EZLibError {
 public:
  using EZLibError::EZLibError;
};

// Inflating stops with EZDecompressionError past this many bytes, so that a small
// crafted input cannot take all memory (1 GiB).
inline constexpr int64_t HtMaxInflatedSize = int64_t{1} << 30;

class IHtZipImplementation {
 public:
  virtual ~IHtZipImplementation() = default;
  // Default-level compression; BestSpeed may be ignored.
  virtual void Compress(const THtBytes& Src, THtBytes& Dest, bool BestSpeed) = 0;
  // Into Dest, whose length the caller has set to the decompressed size.
  virtual void Decompress(const THtBytes& Src, THtBytes& Dest) = 0;
  // Level 1 with BestSpeed, else level 9.
  virtual void ZCompress(const THtBytes& Src, THtBytes& Dest, bool BestSpeed) = 0;
  // Dest becomes everything that decodes, also from cut or damaged data.
  virtual void ZDecompress(const THtBytes& Src, THtBytes& Dest) = 0;
};

// The library's one entry point for deflate: forwards to the registered implementation.
class THtZIP {
 public:
  THtZIP() = delete;
  // Replaces the registered implementation (null unregisters it).
  static void RegisterImplementation(std::shared_ptr<IHtZipImplementation> AImplementation);
  static std::shared_ptr<IHtZipImplementation> Implementation();

  // Each raises EZLibError when nothing is registered.
  static void Compress(const THtBytes& Src, THtBytes& Dest, bool BestSpeed);
  static void Decompress(const THtBytes& Src, THtBytes& Dest);
  static void ZCompress(const THtBytes& Src, THtBytes& Dest, bool BestSpeed);
  static void ZDecompress(const THtBytes& Src, THtBytes& Dest);
};

// The implementation registered at start-up, over zlib.
class TDefZipImplementation : public IHtZipImplementation {
 public:
  explicit TDefZipImplementation(int64_t MaxInflated = HtMaxInflatedSize) : FMaxInflated(MaxInflated) {}

  void Compress(const THtBytes& Src, THtBytes& Dest, bool BestSpeed) override;
  void Decompress(const THtBytes& Src, THtBytes& Dest) override;
  void ZCompress(const THtBytes& Src, THtBytes& Dest, bool BestSpeed) override;
  void ZDecompress(const THtBytes& Src, THtBytes& Dest) override;

 private:
  int64_t FMaxInflated;
};

// Reads inflated bytes from a zlib (or, by WindowBits, raw or gzip) source stream. Cut or
// damaged input ends the data instead of failing; after the end of the compressed data
// the source stands right after it. The position counts the bytes inflated so far.
class TFixedZDecompressionStream : public platform::TStream {
 public:
  // Starts at the source's current position. Raises EZDecompressionError when zlib
  // cannot be set up.
  explicit TFixedZDecompressionStream(platform::TStream* Source, int WindowBits = 15, bool OwnsStream = false,
                                      int64_t MaxOutput = HtMaxInflatedSize);
  ~TFixedZDecompressionStream() override;
  TFixedZDecompressionStream(const TFixedZDecompressionStream&) = delete;
  TFixedZDecompressionStream& operator=(const TFixedZDecompressionStream&) = delete;

  // Fewer bytes than asked when the data ends (or was cut short). Raises
  // EZDecompressionError for damaged data that zlib rejects and past MaxOutput bytes.
  size_t Read(void* Buffer, size_t Count) override;
  size_t Read(THtBytes& Buffer, size_t Offset, size_t Count);
  // Always raise EZDecompressionError "Invalid ZStream operation!".
  size_t Write(const void* Buffer, size_t Count) override;
  size_t Write(const THtBytes& Buffer, size_t Offset, size_t Count);
  // Forward from anywhere, back by restarting from the beginning, and to the end with
  // offset 0; anything else raises "Invalid ZStream operation!".
  int64_t Seek(int64_t Offset, platform::SeekOrigin Origin) override;
  // The inflated size (inflates everything once), cached.
  int64_t Size();

 private:
  void Restart();
  void Skip(int64_t Count);

  platform::TStream* FSource;
  std::unique_ptr<platform::TStream> FOwnedSource;
  int64_t FStartPos;
  int64_t FReadPos;
  std::unique_ptr<z_stream> FZStream;
  std::vector<uint8_t> FInput;
  int FLastResult = 0;
  int64_t FPosition = 0;
  int64_t FMaxOutput;
  int64_t FSize = -1;
};

// Module start-up: registers a TDefZipImplementation; shut-down releases it.
void InitializeHtZip();
void FinalizeHtZip();

}  // namespace vyk
