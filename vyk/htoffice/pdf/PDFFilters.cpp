#include "vyk/htoffice/pdf/PDFFilters.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstring>

namespace vyk {

size_t PdfStreamDataLimit(size_t RawLength) {
  const size_t byRatio = RawLength > kPdfMaxStreamData / kPdfMaxStreamRatio ? kPdfMaxStreamData
                                                                             : RawLength * kPdfMaxStreamRatio;
  return std::min(kPdfMaxStreamData, std::max(kPdfStreamDataFloor, byRatio));
}

namespace {

constexpr uint8_t kNoDigit = 0xFF;

uint8_t HexValue(uint8_t c) {
  if (c >= '0' && c <= '9') return static_cast<uint8_t>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<uint8_t>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<uint8_t>(c - 'A' + 10);
  return kNoDigit;
}

// Output is cut to what was written; a buffer that kept much more room than it uses
// gives it back.
void Settle(THtBytes& Output, size_t Written) {
  Output.resize(Written);
  if (Output.capacity() - Written > Written / 4 + 4096) Output.shrink_to_fit();
}

}  // namespace

TPDFFilterResult ASCIIHexDecode(std::span<const uint8_t> Input, THtBytes& Output, size_t Limit) {
  THtBytes out;
  out.reserve(Input.size() / 2 + 1);
  int high = -1;
  for (const uint8_t c : Input) {
    if (c == '>') break;
    const uint8_t v = HexValue(c);
    if (v == kNoDigit) continue;
    if (high < 0) {
      high = v;
    } else {
      out.push_back(static_cast<uint8_t>(high << 4 | v));
      high = -1;
    }
  }
  if (high >= 0) out.push_back(static_cast<uint8_t>(high << 4));
  if (out.size() > Limit) return TPDFFilterResult::TooLarge;
  Output = std::move(out);
  return TPDFFilterResult::Done;
}

// ISO 32000-1, 7.4.3. A final group of n characters (2 to 4) adds 85^(5 - n) and gives
// its n - 1 high bytes; one leftover character gives nothing.
TPDFFilterResult ASCII85Decode(std::span<const uint8_t> Input, THtBytes& Output, size_t Limit) {
  static constexpr uint32_t kPow85[] = {1, 85, 85 * 85, 85 * 85 * 85, 85u * 85 * 85 * 85};
  // Five characters give four bytes; only "z" gives more, and the buffer grows for it.
  THtBytes out;
  out.reserve(std::min(Input.size(), Limit));
  uint32_t group = 0;
  int count = 0;
  auto emit = [&](uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (24 - 8 * i)));
    return out.size() <= Limit;
  };
  for (const uint8_t c : Input) {
    if (c == 0 || c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ') continue;
    if (c >= '!' && c <= 'u') {
      group += static_cast<uint32_t>(c - '!') * kPow85[4 - count];
      if (++count == 5) {
        if (!emit(group, 4)) return TPDFFilterResult::TooLarge;
        group = 0;
        count = 0;
      }
    } else if (c == 'z') {
      // Also inside a group, which then goes on.
      if (!emit(0, 4)) return TPDFFilterResult::TooLarge;
    } else {
      break;
    }
  }
  if (count >= 2 && !emit(group + kPow85[5 - count], count - 1)) return TPDFFilterResult::TooLarge;
  Output = std::move(out);
  return TPDFFilterResult::Done;
}

TPDFFilterResult FlateDecode(std::span<const uint8_t> Input, THtBytes& Output, size_t Limit) {
  TPDFInflater inflater(Input);
  if (inflater.Failed()) return TPDFFilterResult::Failed;
  THtBytes out(std::min(Limit + 1, std::max<size_t>(4096, Input.size() * 4)));
  size_t written = 0;
  while (!inflater.Ended()) {
    if (written == out.size()) {
      // One byte past the limit tells a bomb from data that end exactly there.
      if (out.size() > Limit) return TPDFFilterResult::TooLarge;
      out.resize(std::min(Limit + 1, out.size() * 2));
    }
    written += inflater.Read(out.data() + written, out.size() - written);
  }
  // Deliberately what decoded before the damage is kept, as viewers keep it: a font or
  // page whose data break off still shows its start.
  if (inflater.Failed() && written == 0) return TPDFFilterResult::Failed;
  if (written > Limit) return TPDFFilterResult::TooLarge;
  Settle(out, written);
  Output = std::move(out);
  return inflater.Failed() ? TPDFFilterResult::Damaged : TPDFFilterResult::Done;
}

struct TPDFInflater::TState {
  z_stream Z{};
  const uint8_t* In = nullptr;
  size_t InLeft = 0;
  bool Open = false;
  // A reader's input: the block in use, where the next one starts and what is left.
  TReader Reader;
  std::vector<uint8_t> Block;
  uint64_t NextOffset = 0;
  size_t SourceLeft = 0;

  void NextBlock() {
    constexpr size_t kBlock = 16384;
    const size_t want = std::min(kBlock, SourceLeft);
    Reader(NextOffset, want, Block);
    const size_t got = std::min(Block.size(), want);
    // A short block is where the input ends.
    SourceLeft = got < want ? 0 : SourceLeft - got;
    NextOffset += got;
    In = Block.data();
    InLeft = got;
  }
};

TPDFInflater::TPDFInflater(TReader Reader, size_t Length) : FState(std::make_unique<TState>()) {
  FState->Reader = std::move(Reader);
  FState->SourceLeft = FState->Reader ? Length : 0;
  FState->Open = inflateInit(&FState->Z) == Z_OK;
  if (!FState->Open) FEnded = FFailed = true;
}

TPDFInflater::TPDFInflater(std::span<const uint8_t> Input) : FState(std::make_unique<TState>()) {
  FState->In = Input.data();
  FState->InLeft = Input.size();
  FState->Open = inflateInit(&FState->Z) == Z_OK;
  if (!FState->Open) FEnded = FFailed = true;
}

TPDFInflater::~TPDFInflater() {
  if (FState->Open) inflateEnd(&FState->Z);
}

// Inflates into the room until it is full or the data end: FlateDecode grows its buffer
// between the calls, a streamed form takes the bytes.
size_t TPDFInflater::Read(uint8_t* Out, size_t Room) {
  TState& st = *FState;
  size_t written = 0;
  while (!FEnded && written < Room) {
    if (st.InLeft == 0 && st.SourceLeft > 0) st.NextBlock();
    const uInt inChunk = static_cast<uInt>(std::min<size_t>(st.InLeft, UINT_MAX));
    const uInt outChunk = static_cast<uInt>(std::min<size_t>(Room - written, UINT_MAX));
    st.Z.next_in = const_cast<Bytef*>(st.In);
    st.Z.avail_in = inChunk;
    st.Z.next_out = Out + written;
    st.Z.avail_out = outChunk;
    const int status = inflate(&st.Z, Z_NO_FLUSH);
    st.In += inChunk - st.Z.avail_in;
    st.InLeft -= inChunk - st.Z.avail_in;
    written += outChunk - st.Z.avail_out;
    if (status == Z_STREAM_END || status == Z_NEED_DICT) {
      FEnded = true;
    } else if (status != Z_OK && status != Z_BUF_ERROR) {
      FEnded = FFailed = true;
    } else if (st.InLeft == 0 && st.SourceLeft == 0 && st.Z.avail_out > 0) {
      FEnded = true;
    }
  }
  return written;
}

// ISO 32000-1, 7.4.5. A run cut off by the end of the data gives what it has.
TPDFFilterResult RunLengthDecodeBytes(std::span<const uint8_t> Input, THtBytes& Output, size_t Limit) {
  THtBytes out;
  out.reserve(std::min(Input.size(), Limit));
  const uint8_t* p = Input.data();
  const uint8_t* end = p + Input.size();
  while (p < end) {
    const uint8_t length = *p++;
    if (length == 128) break;
    if (length < 128) {
      const size_t count = std::min<size_t>(length + 1u, static_cast<size_t>(end - p));
      if (out.size() + count > Limit) return TPDFFilterResult::TooLarge;
      out.insert(out.end(), p, p + count);
      p += count;
    } else {
      if (p >= end) break;
      const size_t count = 257u - length;
      if (out.size() + count > Limit) return TPDFFilterResult::TooLarge;
      out.insert(out.end(), count, *p++);
    }
  }
  Settle(out, out.size());
  Output = std::move(out);
  return TPDFFilterResult::Done;
}

}  // namespace vyk
