#include "vyk/htgif/GIFLZW.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "vyk/htdictionary.h"
#include "vyk/htgif/GIFFrame.h"
#include "vyk/htgif/GifImage.h"

namespace vyk {

namespace {

constexpr int32_t kMaxCodes = 4096;
constexpr int32_t kStackSize = 8192;
constexpr int32_t kMaxCodeSize = 11;  // the largest minimum code size byte
constexpr int32_t kHashCapacity = 8192;

// One decoding: fixed tables, nothing allocated per code.
class TLZWDecoder {
 public:
  TLZWDecoder(platform::TStream& Stream, int32_t InitialSize)
      : FReader(Stream), FInitialSize(InitialSize), FClearCode(1 << InitialSize), FEndCode(FClearCode + 1) {
    FCodeSize = InitialSize + 1;
    FThreshold = 2 * FClearCode;
    FNextFree = FClearCode + 2;
  }

  // Writes up to Count pixels to Out; answers how many, fewer when the data ended.
  // Codes are read only while pixels are still wanted: an error past the frame's last
  // pixel is not raised.
  int64_t Fill(uint8_t* Out, int64_t Count) {
    int64_t n = 0;
    while (n < Count) {
      if (FSP > 0) {
        const int64_t take = std::min<int64_t>(FSP, Count - n);
        for (int64_t k = 0; k < take; ++k) Out[n++] = static_cast<uint8_t>(FStack[--FSP]);
        continue;
      }
      int32_t v;
      if (FClearPending) {
        FClearPending = false;
        v = Expand(FClearCode);
      } else {
        const int32_t code = FReader.ReadBits(FCodeSize);
        const int32_t written = WriteString(code, Out + n, Count - n);
        if (written > 0) {
          n += written;
          continue;
        }
        v = Expand(code);
      }
      if (v < 0) break;
      Out[n++] = static_cast<uint8_t>(v);
    }
    return n;
  }
  TGIFBitReader& Reader() { return FReader; }

 private:
  void Push(int32_t Value) {
    if (FSP >= kStackSize) GIFError("Invalid GIF data");
    FStack[FSP++] = Value;
  }

  // The string of a new entry is known well formed when its prefix is an older entry
  // that is: its chain then ends at a root within its length.
  void AddEntry() {
    if (FNextFree >= kMaxCodes) return;
    FPrefix[FNextFree] = FPrevCode;
    FSuffix[FNextFree] = FFirstChar;
    FLength[FNextFree] = FPrevCode < FNextFree && FLength[FPrevCode] > 0 ? uint16_t(FLength[FPrevCode] + 1) : 0;
    ++FNextFree;
    if (FNextFree >= FThreshold && FThreshold < kMaxCodes) {
      FThreshold *= 2;
      ++FCodeSize;
    }
  }

  // The string of a code with a well-formed entry written straight to Out, when it
  // fits in Room; answers its length, or 0 for a code Expand has to take.
  int32_t WriteString(int32_t Code, uint8_t* Out, int64_t Room) {
    if (Code < 0 || Code == FClearCode || Code == FEndCode) return 0;
    const bool repeat = Code >= FNextFree;
    const int32_t entry = repeat ? FPrevCode : Code;
    const int32_t length = FLength[entry];
    if (length == 0 || length + (repeat ? 1 : 0) > Room) return 0;
    // A code not yet in the table repeats the previous string and the first character.
    if (repeat) Out[length] = static_cast<uint8_t>(FFirstChar);
    int32_t k = entry;
    for (int32_t i = length - 1; i > 0; --i) {
      Out[i] = static_cast<uint8_t>(FSuffix[k]);
      k = FPrefix[k];
    }
    FFirstChar = FSuffix[k];
    Out[0] = static_cast<uint8_t>(FFirstChar);
    AddEntry();
    FPrevCode = Code;
    return length + (repeat ? 1 : 0);
  }

  // One string expansion per call; the string is pushed in reverse and its first
  // character popped.
  int32_t Expand(int32_t code) {
    if (code < 0) return code;
    if (code == FClearCode) {
      std::memset(FPrefix, 0, sizeof(FPrefix));
      for (int32_t i = 0; i < kMaxCodes; ++i) {
        FSuffix[i] = i < FClearCode ? i : 0;
        FLength[i] = i < FClearCode ? 1 : 0;
      }
      FCodeSize = FInitialSize + 1;
      FThreshold = 2 * FClearCode;
      FNextFree = FClearCode + 2;
      FSP = 0;
      do code = FReader.ReadBits(FCodeSize);
      while (code == FClearCode);
      // Deliberately: an end code right after a clear code ends the data instead of
      // being taken for a pixel.
      if (code == FEndCode) return -1;
      FFirstChar = FPrevCode = code;
      return code;
    }
    if (code == FEndCode) return -1;
    const int32_t read = code;
    if (code >= FNextFree) {
      Push(FFirstChar);
      code = FPrevCode;
    }
    while (code >= FClearCode) {
      Push(FSuffix[code]);
      if (FPrefix[code] == code) GIFError("Circular decoder table entry");
      code = FPrefix[code];
    }
    FFirstChar = FSuffix[code];
    Push(FFirstChar);
    AddEntry();
    FPrevCode = read;
    return FStack[--FSP];
  }

  TGIFBitReader FReader;
  const int32_t FInitialSize;
  const int32_t FClearCode;
  const int32_t FEndCode;
  int32_t FCodeSize;
  int32_t FNextFree;
  int32_t FThreshold;
  int32_t FPrevCode = 0;
  int32_t FFirstChar = 0;
  bool FClearPending = true;
  int32_t FSP = 0;
  int32_t FPrefix[kMaxCodes] = {};
  int32_t FSuffix[kMaxCodes] = {};
  // The length of each entry's string; 0 for codes without an entry and entries whose
  // chain is not known to end well.
  uint16_t FLength[kMaxCodes] = {};
  int32_t FStack[kStackSize];
};

}  // namespace

// ---- TGIFBitReader

TGIFBitReader::TGIFBitReader(platform::TStream& Stream) : FStream(&Stream, 4096) {}

int32_t TGIFBitReader::ReadBits(int32_t Bits) {
  if (FLastBit - FStartBit <= Bits) {
    if (FEOF) return -1;
    FBuffer[0] = FBuffer[FLastByte - 2];
    FBuffer[1] = FBuffer[FLastByte - 1];
    const size_t got = FStream.Read(FBuffer + 2, 254);
    FLastByte = static_cast<int32_t>(got) + 2;
    FStartBit = FStartBit - FLastBit + 16;
    FLastBit = 8 * FLastByte;
    if (FLastBit - FStartBit <= Bits) return -1;
    FEOF = FStream.Eof();
  }
  const uint8_t* p = FBuffer + (FStartBit >> 3);
  const uint32_t value = static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16);
  const int32_t code = static_cast<int32_t>((value >> (FStartBit & 7)) & ((1u << Bits) - 1));
  FStartBit += Bits;
  return code;
}

void TGIFBitReader::SkipData() {
  FStream.SkipData();
  FEOF = true;
}

// ---- decoding a frame

void DecodeGIFImageData(platform::TStream& Stream, THtGIFFrame& Frame) {
  uint8_t initialSize = 0;
  if (!ReadGIFByte(Stream, initialSize) || initialSize > kMaxCodeSize) return;
  CheckGIFPixelCount(Frame.Width(), Frame.Height());
  Frame.Image()->ReservePixels(static_cast<int64_t>(Frame.Width()) * Frame.Height());
  Frame.NewImage();
  Frame.ClearImage();
  uint8_t* data = Frame.Data();
  const int32_t width = Frame.Width();
  const int32_t height = Frame.Height();
  auto decoder = std::make_unique<TLZWDecoder>(Stream, initialSize);
  if (data) {
    if (!Frame.Interlaced()) {
      decoder->Fill(data, static_cast<int64_t>(width) * height);
    } else {
      // Rows 0, 8, 16 ...; then 4, 12 ...; then 2, 6, 10 ...; then 1, 3, 5 ...
      int32_t row = 0;
      int32_t step = 8;
      int32_t pass = 1;
      bool ended = false;
      for (int32_t done = 0; done < height && !ended; ++done) {
        uint8_t* line = data + static_cast<int64_t>(row) * width;
        ended = decoder->Fill(line, width) < width;
        row += step;
        while (row >= height && pass < 4) {
          ++pass;
          if (pass > 2) step /= 2;
          row = step / 2;
        }
      }
    }
  }
  decoder->Reader().SkipData();
}

// ---- encoding a frame

// Interlaced frames are written with their rows in interlaced order, so that the
// written file shows the frame's picture with the flag kept.
void EncodeGIFImageData(platform::TStream& Stream, THtGIFFrame& Frame) {
  int32_t bits;
  int32_t colors;
  if (Frame.ColorTable()->Count() > 0) {
    bits = Frame.ColorTable()->BitsPerPixel();
    colors = Frame.ColorTable()->Count();
  } else {
    bits = Frame.Image()->BitsPerPixel();
    colors = 1 << bits;
  }
  const int32_t width = Frame.Width();
  const int32_t height = Frame.Height();
  const uint8_t* data = Frame.Data();
  std::vector<uint8_t> interlaced;
  if (data && Frame.Interlaced() && height > 1) {
    interlaced.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    size_t at = 0;
    static constexpr int32_t starts[4] = {0, 4, 2, 1};
    static constexpr int32_t steps[4] = {8, 8, 4, 2};
    for (int32_t pass = 0; pass < 4; ++pass)
      for (int32_t row = starts[pass]; row < height; row += steps[pass]) {
        std::memcpy(interlaced.data() + at, data + static_cast<size_t>(row) * static_cast<size_t>(width), static_cast<size_t>(width));
        at += static_cast<size_t>(width);
      }
    data = interlaced.data();
  }
  TLZWEncoder encoder;
  encoder.Compress(Stream, bits, width, height, data, colors);
}

// ---- TGIFEncoder

void TGIFEncoder::Compress(platform::TStream& AStream, int32_t ABitsPerPixel, int32_t AWidth, int32_t AHeight,
                           const uint8_t* AData, int32_t AMaxColor) {
  Stream = &AStream;
  Width = AWidth;
  Height = AHeight;
  Data = AData;
  MaxColor = AMaxColor;
  BitsPerPixel = static_cast<uint8_t>(ABitsPerPixel < 2 ? 2 : ABitsPerPixel);
  InitialBitsPerCode = BitsPerPixel + 1;
  WriteGIFByte(AStream, BitsPerPixel);
  BitsPerCode = InitialBitsPerCode;
  MaxCode = static_cast<int16_t>((1 << BitsPerCode) - 1);
  ClearCode = static_cast<int16_t>(1 << (InitialBitsPerCode - 1));
  EOFCode = static_cast<int16_t>(ClearCode + 1);
  BaseCode = static_cast<int16_t>(ClearCode + 2);
  OutputBucket = 0;
  OutputBits = 0;
  Pixel = Data;
  cX = static_cast<int64_t>(Width) * Height;
  Y = 0;
  Pass = 0;
  {
    TGIFWriter writer(&AStream);
    GIFStream = &writer;
    try {
      if (Data && Width > 0 && Height > 0) DoCompress();
      Output(EOFCode);
    } catch (...) {
      GIFStream = nullptr;
      throw;
    }
    writer.FlushBuffer();
    GIFStream = nullptr;
  }
  WriteGIFByte(AStream, 0);
}

void TGIFEncoder::Output(int32_t Code) {
  OutputBucket = OutputBits > 0 ? (OutputBucket | (Code << OutputBits)) : Code;
  OutputBits += BitsPerCode;
  while (OutputBits >= 8) {
    GIFStream->WriteByte(static_cast<uint8_t>(OutputBucket));
    OutputBucket >>= 8;
    OutputBits -= 8;
  }
  if (Code == EOFCode && OutputBits > 0) {
    GIFStream->WriteByte(static_cast<uint8_t>(OutputBucket));
    OutputBucket = 0;
    OutputBits = 0;
  }
}

// ---- TLZWEncoder

TLZWEncoder::TLZWEncoder() = default;
TLZWEncoder::~TLZWEncoder() = default;

void TLZWEncoder::Output(int32_t Code) {
  TGIFEncoder::Output(Code);
  if (ClearFlag) {
    BitsPerCode = InitialBitsPerCode;
    MaxCode = static_cast<int16_t>((1 << BitsPerCode) - 1);
    ClearFlag = false;
  } else if (FreeEntry > MaxCode) {
    ++BitsPerCode;
    MaxCode = static_cast<int16_t>(BitsPerCode == 12 ? 4096 : (1 << BitsPerCode) - 1);
  }
}

void TLZWEncoder::Clear() {
  ClearFlag = true;
  Output(ClearCode);
  HashTable->Clear(TableCapacity);
  FreeEntry = static_cast<int16_t>(ClearCode + 2);
}

// Strings are found by (prefix code << 8) or pixel in a hash table; no code above
// 4094 is assigned: where 4095 would be, a clear code starts a new table.
void TLZWEncoder::DoCompress() {
  // A frame of n pixels adds fewer than n strings: small frames get small tables,
  // so that a file of many tiny frames is not spent clearing 8,192 slots for each.
  TableCapacity = std::min<int64_t>(kHashCapacity, cX);
  HashTable = std::make_unique<THtIdPointerDictionary>(TableCapacity);
  Clear();
  if (*Pixel >= MaxColor) GIFError("Color not in color table");
  int32_t prefix = *Pixel++;
  --cX;
  while (cX > 0) {
    const int32_t c = *Pixel++;
    --cX;
    if (c >= MaxColor) GIFError("Color not in color table");
    const int32_t key = (prefix << 8) | c;
    void* found = nullptr;
    if (HashTable->TryGetValue(key, found)) {
      prefix = static_cast<int32_t>(reinterpret_cast<intptr_t>(found));
      continue;
    }
    Output(prefix);
    prefix = c;
    if (FreeEntry < 4095) {
      HashTable->Add(key, reinterpret_cast<void*>(static_cast<intptr_t>(FreeEntry)));
      ++FreeEntry;
    } else {
      Clear();
    }
  }
  Output(prefix);
  HashTable.reset();
}

}  // namespace vyk
