/*
 * Builds UTF-16 text in a chain of chunks, and copies, trims or streams it. FFirst lives inside
 * the object and FTail is the chunk being filled; they are the same while the chain has one chunk.
 * FTotal covers the chunks before the tail, so the tail's own Used can change alone, but code that
 * makes another chunk the tail must bring FTotal up to date. Trims and cuts that reach past the
 * tail rebuild the text.
 */
#include "vyk/htutils/FastString.h"

#include <bit>
#include <memory>
#include <ostream>

#include "vyk/htutils/DigitWriter.h"
#include "vyk/htutils/Numbers.h"

namespace vyk {

TFastString& TFastString::AddSpaces(int32_t SpaceCount) {
  if (SpaceCount <= 0) return *this;
  char16_t* d = Reserve(SpaceCount);
  for (int32_t i = 0; i < SpaceCount; ++i) d[i] = u' ';
  Commit(SpaceCount);
  return *this;
}

TFastString& TFastString::Add(int64_t Value) {
  if (Value >= 0 && Value < 10) return AddChar(static_cast<char16_t>(u'0' + Value));
  char16_t buffer[21];
  const int n = detail::WriteInt(buffer, Value);
  Append(buffer, n);
  return *this;
}

TFastString& TFastString::Add(double Value, int64_t Digits, bool Zero) {
  char16_t buffer[HtFormatFixedRoom];
  const int n = HtFormatFixed(buffer, Value, Digits, Zero);
  Append(buffer, n);
  return *this;
}

namespace {

constexpr char16_t kHex[] = u"0123456789ABCDEF";

// Units of a JSON escape for c (0 when c stands for itself), written at Out.
inline int JsonEscape(char16_t c, char16_t* Out) {
  switch (c) {
    case 8: Out[0] = u'\\'; Out[1] = u'b'; return 2;
    case 9: Out[0] = u'\\'; Out[1] = u't'; return 2;
    case 10: Out[0] = u'\\'; Out[1] = u'n'; return 2;
    case 13: Out[0] = u'\\'; Out[1] = u'r'; return 2;
    case u'"': Out[0] = u'\\'; Out[1] = u'"'; return 2;
    case u'/': Out[0] = u'\\'; Out[1] = u'/'; return 2;
    case u'\\': Out[0] = u'\\'; Out[1] = u'\\'; return 2;
    default:
      if (c < 0x20) {
        Out[0] = u'\\';
        Out[1] = u'u';
        Out[2] = u'0';
        Out[3] = u'0';
        Out[4] = kHex[c >> 4];
        Out[5] = kHex[c & 15];
        return 6;
      }
      return 0;
  }
}

// Must name the same characters as JsonEscape: one accepted here that gets length 0 there would
// vanish from the output.
inline bool NeedsJsonEscape(char16_t c) { return c < 0x20 || c == u'"' || c == u'/' || c == u'\\'; }

}  // namespace

TFastString& TFastString::AddJSON(std::u16string_view Value) {
  if (Value.empty()) return *this;
  char16_t* d = Reserve(static_cast<int32_t>(Value.size()));
  // d runs ahead of Used within the chunk, so Used has to be stored before NewChunk and at the
  // end. The room reserved counts one unit a character, so escapes can use it up early.
  char16_t* limit = FTail->Buffer + FTail->Capacity;
  for (char16_t c : Value) {
    if (!NeedsJsonEscape(c)) {
      if (d == limit) {
        FTail->Used = static_cast<int32_t>(d - FTail->Buffer);
        d = NewChunk(1);
        limit = d + FTail->Capacity;
      }
      *d++ = c;
      continue;
    }
    char16_t escape[6];
    const int n = JsonEscape(c, escape);
    // An escape is kept whole in one chunk, and the units left in the old chunk stay unused. 6 is
    // the longest escape.
    if (limit - d < n) {
      FTail->Used = static_cast<int32_t>(d - FTail->Buffer);
      d = NewChunk(6);
      limit = d + FTail->Capacity;
    }
    for (int i = 0; i < n; ++i) *d++ = escape[i];
  }
  FTail->Used = static_cast<int32_t>(d - FTail->Buffer);
  return *this;
}

TFastString& TFastString::Prepend(std::u16string_view s) {
  if (s.empty()) return *this;
  CheckRoom(static_cast<int64_t>(s.size()));
  // The old first chunk moves to a node of its own and FFirst takes the new text, so the text
  // already held is not shifted. If that chunk was also the tail, FTail must follow it.
  Chunk* moved = new Chunk(FFirst);
  if (FTail == &FFirst) FTail = moved;
  FFirst.Next = moved;
  FFirst.Capacity = static_cast<int32_t>(s.size());
  FFirst.Used = FFirst.Capacity;
  FFirst.Buffer = new char16_t[s.size()];
  std::memcpy(FFirst.Buffer, s.data(), s.size() * sizeof(char16_t));
  // FFirst is never the tail at this point, so its units belong in FTotal.
  FTotal += FFirst.Used;
  return *this;
}

TFastString& TFastString::Grab(TFastString& ASource) {
  if (&ASource == this || ASource.TotalLength() == 0) return *this;
  CheckRoom(ASource.TotalLength());
  // A lone chunk less than half full is copied rather than linked, such as 100 units in a room of
  // 1000; the source keeps its text then.
  if (ASource.FTail == &ASource.FFirst && ASource.FFirst.Used < ASource.FFirst.Capacity / 2) {
    Append(ASource.FFirst.Buffer, ASource.FFirst.Used);
    return *this;
  }
  // The source's first chunk lives inside the source: give it a node of its own.
  Chunk* first = new Chunk(ASource.FFirst);
  // FTail is still the old tail here. With 10 + 5 units and a source of 20 + 3, FTotal becomes 10
  // + 5 + 20 = 35, and the 3 stay in the new tail's Used.
  FTotal += FTail->Used + ASource.FTotal;
  FTail->Next = first;
  FTail = ASource.FTail == &ASource.FFirst ? first : ASource.FTail;
  // The source lets go of the chunks now linked here, or both chains would hold them.
  ASource.FFirst = Chunk();
  ASource.FTail = &ASource.FFirst;
  ASource.FTotal = 0;
  CapTail();
  return *this;
}

void TFastString::DeletefromEnd(int32_t ACount) {
  if (ACount <= 0) return;
  if (FTail->Used >= ACount) {
    FTail->Used -= ACount;
    return;
  }
  Rebuild(TotalLength() - ACount);
}

void TFastString::TrimTrailing(bool Blanks) {
  auto trimmable = [Blanks](char16_t c) { return Blanks ? c <= 0x20 : c == 0x20; };
  while (FTail->Used > 0 && trimmable(FTail->Buffer[FTail->Used - 1])) --FTail->Used;
  if (FTail->Used > 0) return;
  // The tail is empty: the trim may reach into earlier chunks.
  const int32_t total = TotalLength();
  if (total == 0) {
    Clear();
    return;
  }
  // The copy is needed because Clear drops the text before the kept part is added again.
  std::unique_ptr<char16_t[]> text(new char16_t[static_cast<size_t>(total)]);
  CopyTo(text.get());
  int32_t n = total;
  while (n > 0 && trimmable(text[n - 1])) --n;
  Clear();
  if (n > 0) Append(text.get(), n);
}

void TFastString::TrimTrailingBlanks() { TrimTrailing(true); }

void TFastString::TrimTrailingSpaces() { TrimTrailing(false); }

void TFastString::ToString(String& s) const {
  s.resize(static_cast<size_t>(TotalLength()));
  CopyTo(s.data());
}

void TFastString::ToStringFrom(String& s, int32_t StartPos) const {
  if (StartPos <= 1) {
    ToString(s);
    return;
  }
  const int32_t total = TotalLength();
  // StartPos counts from 1: 3 on "abcd" copies from offset 2, giving "cd", and 5 gives an empty
  // string.
  const int32_t offset = StartPos - 1;
  if (offset >= total) {
    s.clear();
    return;
  }
  s.resize(static_cast<size_t>(total - offset));
  CopyFrom(s.data(), offset);
}

void TFastString::SavetoStream(std::ostream& AStream) const {
  for (const Chunk* c = &FFirst; c; c = c->Next) {
    if (c->Used == 0) continue;
    if constexpr (std::endian::native == std::endian::little) {
      AStream.write(reinterpret_cast<const char*>(c->Buffer), static_cast<std::streamsize>(c->Used) * 2);
    } else {
      for (int32_t i = 0; i < c->Used; ++i) {
        // Low byte first, so the stream is the same whatever the machine's byte order: U+0416 is
        // written 16 04.
        const char bytes[2] = {static_cast<char>(c->Buffer[i] & 0xFF), static_cast<char>(c->Buffer[i] >> 8)};
        AStream.write(bytes, 2);
      }
    }
  }
}

}  // namespace vyk
