#include "vyk/htutils/HtZip.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <limits>
#include <mutex>
#include <string>
#include <utility>

namespace vyk {

namespace {

constexpr std::string_view InvalidOperation = "Invalid ZStream operation!";
constexpr size_t InputBufferSize = 65536;
constexpr size_t SkipBlockSize = 8192;
constexpr size_t ZDecompressBlockSize = 1048576;

std::mutex RegistrationLock;
std::shared_ptr<IHtZipImplementation> Registered;

std::shared_ptr<IHtZipImplementation> RequireImplementation() {
  auto implementation = THtZIP::Implementation();
  if (!implementation) throw EZLibError(std::string_view("No zip implementation is registered"));
  return implementation;
}

// A read-only stream over a byte array that stays alive while it is read.
class TBytesReadStream : public platform::TStream {
 public:
  explicit TBytesReadStream(const THtBytes& Bytes) : FBytes(Bytes) {}

  size_t Read(void* Buffer, size_t Count) override {
    const size_t n = FPosition < FBytes.size() ? std::min(Count, FBytes.size() - FPosition) : 0;
    if (n) std::copy_n(FBytes.data() + FPosition, n, static_cast<uint8_t*>(Buffer));
    FPosition += n;
    return n;
  }
  size_t Write(const void*, size_t) override { return 0; }
  int64_t Seek(int64_t Offset, platform::SeekOrigin Origin) override {
    int64_t base = 0;
    if (Origin == platform::SeekOrigin::Current) base = static_cast<int64_t>(FPosition);
    if (Origin == platform::SeekOrigin::End) base = static_cast<int64_t>(FBytes.size());
    FPosition = static_cast<size_t>(std::max<int64_t>(0, base + Offset));
    return static_cast<int64_t>(FPosition);
  }

 private:
  const THtBytes& FBytes;
  size_t FPosition = 0;
};

void CompressAtLevel(const THtBytes& Src, THtBytes& Dest, int Level) {
  uLongf size = compressBound(static_cast<uLong>(Src.size()));
  Dest.resize(size);
  const int result = compress2(Dest.data(), &size, Src.data(), static_cast<uLong>(Src.size()), Level);
  if (result != Z_OK) {
    Dest.clear();
    throw EZCompressionError(std::string_view(zError(result)));
  }
  Dest.resize(size);
}

// Default-level deflate with a window and hash no larger than Src needs: zlib's own
// sizes take about 268 kB whatever the input, where a font table of a few kB needs a
// tenth of that. A window of at least the input and the lookahead finds the same
// matches; any inflater with the full window reads the stream.
void CompressFitted(const THtBytes& Src, THtBytes& Dest) {
  constexpr size_t kLookahead = 262;
  int windowBits = 9;
  while (windowBits < MAX_WBITS && (size_t{1} << windowBits) < Src.size() + kLookahead) ++windowBits;
  // A smaller hash and symbol buffer than zlib's 8: over the PDF corpus's font tables
  // the output grows by half a per cent, the largest state shrinks by 100 kB.
  const int memLevel = std::clamp(windowBits - 8, 2, 6);
  z_stream z{};
  int result = deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, windowBits, memLevel, Z_DEFAULT_STRATEGY);
  if (result != Z_OK) throw EZCompressionError(std::string_view(zError(result)));
  Dest.resize(deflateBound(&z, static_cast<uLong>(Src.size())));
  z.next_in = const_cast<Bytef*>(Src.data());
  z.avail_in = static_cast<uInt>(Src.size());
  z.next_out = Dest.data();
  z.avail_out = static_cast<uInt>(Dest.size());
  result = deflate(&z, Z_FINISH);
  const size_t written = z.total_out;
  deflateEnd(&z);
  if (result != Z_STREAM_END) {
    Dest.clear();
    throw EZCompressionError(std::string_view(zError(result == Z_OK ? Z_BUF_ERROR : result)));
  }
  Dest.resize(written);
}

}  // namespace

// --- THtZIP ---

void THtZIP::RegisterImplementation(std::shared_ptr<IHtZipImplementation> AImplementation) {
  std::shared_ptr<IHtZipImplementation> previous;
  {
    std::lock_guard lock(RegistrationLock);
    previous = std::exchange(Registered, std::move(AImplementation));
  }
  // previous is released here, outside the lock.
}

std::shared_ptr<IHtZipImplementation> THtZIP::Implementation() {
  std::lock_guard lock(RegistrationLock);
  return Registered;
}

void THtZIP::Compress(const THtBytes& Src, THtBytes& Dest, bool BestSpeed) {
  RequireImplementation()->Compress(Src, Dest, BestSpeed);
}

void THtZIP::Decompress(const THtBytes& Src, THtBytes& Dest) { RequireImplementation()->Decompress(Src, Dest); }

void THtZIP::ZCompress(const THtBytes& Src, THtBytes& Dest, bool BestSpeed) {
  RequireImplementation()->ZCompress(Src, Dest, BestSpeed);
}

void THtZIP::ZDecompress(const THtBytes& Src, THtBytes& Dest) { RequireImplementation()->ZDecompress(Src, Dest); }

// --- TDefZipImplementation ---

void TDefZipImplementation::Compress(const THtBytes& Src, THtBytes& Dest, bool) {
  if (Src.size() > std::numeric_limits<uInt>::max() / 2) return CompressAtLevel(Src, Dest, Z_DEFAULT_COMPRESSION);
  CompressFitted(Src, Dest);
}

void TDefZipImplementation::Decompress(const THtBytes& Src, THtBytes& Dest) {
  // The caller sized Dest; zlib stops there, and what was decoded stays.
  uLongf size = static_cast<uLongf>(Dest.size());
  uLong srcLen = static_cast<uLong>(Src.size());
  uint8_t spare = 0;
  uncompress2(Dest.empty() ? &spare : Dest.data(), &size, Src.data(), &srcLen);
}

void TDefZipImplementation::ZCompress(const THtBytes& Src, THtBytes& Dest, bool BestSpeed) {
  Dest.clear();
  CompressAtLevel(Src, Dest, BestSpeed ? Z_BEST_SPEED : Z_BEST_COMPRESSION);
}

void TDefZipImplementation::ZDecompress(const THtBytes& Src, THtBytes& Dest) {
  Dest = THtBytes();
  TBytesReadStream source(Src);
  TFixedZDecompressionStream stream(&source, 15, false, FMaxInflated);
  // Deliberately blocks joined once at the end rather than one growing array: every
  // regrowth copies the array while the old one is still held, so the peak would be
  // twice the output (and twice the limit when the limit is then refused).
  struct Block {
    std::unique_ptr<uint8_t[]> Data;
    size_t Size;
  };
  std::vector<Block> blocks;
  size_t total = 0;
  for (;;) {
    Block block{std::make_unique_for_overwrite<uint8_t[]>(ZDecompressBlockSize), 0};
    block.Size = stream.Read(block.Data.get(), ZDecompressBlockSize);
    total += block.Size;
    const bool last = block.Size < ZDecompressBlockSize;
    if (block.Size > 0) blocks.push_back(std::move(block));
    if (last) break;
  }
  // Each block is freed as soon as it is copied: the output and one block at most.
  THtBytes out;
  out.reserve(total);
  for (Block& block : blocks) {
    out.insert(out.end(), block.Data.get(), block.Data.get() + block.Size);
    block.Data.reset();
  }
  Dest = std::move(out);
}

// --- TFixedZDecompressionStream ---

TFixedZDecompressionStream::TFixedZDecompressionStream(platform::TStream* Source, int WindowBits, bool OwnsStream,
                                                       int64_t MaxOutput)
    : FSource(Source), FZStream(std::make_unique<z_stream>()), FInput(InputBufferSize), FMaxOutput(MaxOutput) {
  if (!Source) throw EZDecompressionError(InvalidOperation);
  if (OwnsStream) FOwnedSource.reset(Source);
  FStartPos = FSource->Position();
  FReadPos = FStartPos;
  const int result = inflateInit2(FZStream.get(), WindowBits);
  if (result != Z_OK) throw EZDecompressionError(std::string_view(zError(result)));
}

TFixedZDecompressionStream::~TFixedZDecompressionStream() { inflateEnd(FZStream.get()); }

size_t TFixedZDecompressionStream::Read(void* Buffer, size_t Count) {
  z_stream& z = *FZStream;
  auto* out = static_cast<uint8_t*>(Buffer);
  size_t produced = 0;
  while (produced < Count) {
    if (FLastResult == Z_STREAM_END || FLastResult == Z_NEED_DICT || FLastResult == Z_BUF_ERROR) break;
    bool sourceDry = false;
    if (z.avail_in == 0) {
      // Someone else may have moved the source since the last block.
      if (FSource->Position() != FReadPos) FSource->Seek(FReadPos, platform::SeekOrigin::Beginning);
      const size_t got = FSource->Read(FInput.data(), FInput.size());
      if (got == 0) {
        // Deliberately not stopping yet: zlib may still hold output of input it has
        // already taken (the rest of a long match), which a small read left behind.
        sourceDry = true;
      } else {
        FReadPos += static_cast<int64_t>(got);
        z.next_in = FInput.data();
        z.avail_in = static_cast<uInt>(got);
      }
    }
    // One byte past the limit is let through so that reaching it exactly is not an error.
    const uint64_t allowed = static_cast<uint64_t>(std::max<int64_t>(FMaxOutput - FPosition, 0)) + 1;
    const size_t room = static_cast<size_t>(std::min<uint64_t>({Count - produced, UINT_MAX, allowed}));
    z.next_out = out + produced;
    z.avail_out = static_cast<uInt>(room);
    const int result = inflate(&z, Z_NO_FLUSH);
    const size_t made = room - z.avail_out;
    produced += made;
    FPosition += static_cast<int64_t>(made);
    if (result < 0 && result != Z_BUF_ERROR) throw EZDecompressionError(std::string_view(zError(result)));
    if (sourceDry && made == 0 && result != Z_STREAM_END) break;  // the data was cut short
    FLastResult = result;
    if (FPosition > FMaxOutput)
      throw EZDecompressionError("Inflated data exceeds the limit of " + std::to_string(FMaxOutput) + " bytes");
  }
  if (FLastResult == Z_STREAM_END && z.avail_in > 0) {
    // Hand the bytes after the compressed data back to the source.
    FReadPos -= z.avail_in;
    FSource->Seek(FReadPos, platform::SeekOrigin::Beginning);
    z.avail_in = 0;
  }
  return produced;
}

size_t TFixedZDecompressionStream::Read(THtBytes& Buffer, size_t Offset, size_t Count) {
  if (Offset > Buffer.size() || Count > Buffer.size() - Offset) throw EZDecompressionError(InvalidOperation);
  return Read(Buffer.data() + Offset, Count);
}

size_t TFixedZDecompressionStream::Write(const void*, size_t) { throw EZDecompressionError(InvalidOperation); }

size_t TFixedZDecompressionStream::Write(const THtBytes&, size_t, size_t) {
  throw EZDecompressionError(InvalidOperation);
}

void TFixedZDecompressionStream::Restart() {
  inflateReset(FZStream.get());
  FZStream->avail_in = 0;
  FSource->Seek(FStartPos, platform::SeekOrigin::Beginning);
  FReadPos = FStartPos;
  FPosition = 0;
  FLastResult = Z_OK;
}

void TFixedZDecompressionStream::Skip(int64_t Count) {
  uint8_t buffer[SkipBlockSize];
  while (Count > 0) {
    const size_t want = static_cast<size_t>(std::min<int64_t>(Count, SkipBlockSize));
    const size_t got = Read(buffer, want);
    Count -= static_cast<int64_t>(got);
    if (got < want) break;
  }
}

int64_t TFixedZDecompressionStream::Seek(int64_t Offset, platform::SeekOrigin Origin) {
  if (Origin == platform::SeekOrigin::Beginning && Offset >= 0) {
    if (Offset < FPosition) Restart();
    Skip(Offset - FPosition);
  } else if (Origin == platform::SeekOrigin::Current && Offset >= 0) {
    Skip(Offset);
  } else if (Origin == platform::SeekOrigin::End && Offset == 0) {
    Skip(std::numeric_limits<int64_t>::max());
  } else {
    throw EZDecompressionError(InvalidOperation);
  }
  return FPosition;
}

int64_t TFixedZDecompressionStream::Size() {
  if (FSize < 0) {
    const int64_t position = FPosition;
    FSize = Seek(0, platform::SeekOrigin::End);
    Seek(position, platform::SeekOrigin::Beginning);
  }
  return FSize;
}

// --- start-up ---

void InitializeHtZip() { THtZIP::RegisterImplementation(std::make_shared<TDefZipImplementation>()); }

void FinalizeHtZip() { THtZIP::RegisterImplementation(nullptr); }

}  // namespace vyk
