// Helpers of the GIF codec's tests: GIF bytes built by hand, LZW codes packed by
// hand, and readable dumps of a loaded image.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/rtl/BinaryStream.h"
#include "vyk/htgif/GIFExtensions.h"
#include "vyk/htgif/GIFLZW.h"
#include "vyk/htgif/GifImage.h"

namespace vyk::giftest {

using TBytes = std::vector<uint8_t>;

// GIF bytes put together piece by piece.
struct TGifBytes {
  TBytes B;

  TGifBytes& Raw(std::initializer_list<int> Bytes) {
    for (int b : Bytes) B.push_back(static_cast<uint8_t>(b));
    return *this;
  }
  TGifBytes& Text(const std::string& S) {
    B.insert(B.end(), S.begin(), S.end());
    return *this;
  }
  TGifBytes& Word(int V) { return Raw({V & 0xFF, (V >> 8) & 0xFF}); }
  // Signature and screen; Colors > 0 adds a global table of grey levels 0, 10, 20 ...
  // (its size field set to hold that many).
  TGifBytes& Header(int Width, int Height, int Colors, const std::string& Signature = "GIF89a") {
    Text(Signature).Word(Width).Word(Height);
    int n = 0;
    while (Colors > 0 && (2 << n) < Colors) ++n;
    Raw({Colors > 0 ? 0x80 | n : 0, 0, 0});
    for (int i = 0; i < (Colors > 0 ? (2 << n) : 0); ++i) Raw({i * 10 & 0xFF, i * 10 & 0xFF, i * 10 & 0xFF});
    return *this;
  }
  TGifBytes& Descriptor(int Left, int Top, int Width, int Height, int Packed = 0) {
    return Raw({0x2C}).Word(Left).Word(Top).Word(Width).Word(Height).Raw({Packed});
  }
  // Pixels LZW-coded by the codec's own encoder (checked against giflib elsewhere).
  TGifBytes& Pixels(int Width, int Height, const TBytes& Values, int Bits = 2) {
    platform::TMemoryStream s;
    TLZWEncoder encoder;
    encoder.Compress(s, Bits, Width, Height, Values.data(), 256);
    B.insert(B.end(), s.Bytes().begin(), s.Bytes().end());
    return *this;
  }
  TGifBytes& Image(int Left, int Top, int Width, int Height, const TBytes& Values, int Bits = 2, int Packed = 0) {
    return Descriptor(Left, Top, Width, Height, Packed).Pixels(Width, Height, Values, Bits);
  }
  TGifBytes& Append(const TBytes& Bytes) {
    B.insert(B.end(), Bytes.begin(), Bytes.end());
    return *this;
  }
  TGifBytes& GCE(int Packed, int Delay, int TransparentIndex) {
    return Raw({0x21, 0xF9, 4, Packed}).Word(Delay).Raw({TransparentIndex, 0});
  }
  TGifBytes& Trailer() { return Raw({0x3B}); }
};

// Codes of the given widths packed least significant bit first into sub-blocks,
// after the minimum code size byte, closed by the terminator.
inline TBytes PackCodes(int MinCodeSize, const std::vector<std::pair<int, int>>& CodesAndWidths, bool Terminate = true) {
  TBytes data;
  uint32_t bucket = 0;
  int bits = 0;
  for (auto [code, width] : CodesAndWidths) {
    bucket |= static_cast<uint32_t>(code) << bits;
    bits += width;
    while (bits >= 8) {
      data.push_back(static_cast<uint8_t>(bucket));
      bucket >>= 8;
      bits -= 8;
    }
  }
  if (bits > 0) data.push_back(static_cast<uint8_t>(bucket));
  TBytes out{static_cast<uint8_t>(MinCodeSize)};
  for (size_t at = 0; at < data.size(); at += 255) {
    const size_t n = std::min<size_t>(255, data.size() - at);
    out.push_back(static_cast<uint8_t>(n));
    out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(at), data.begin() + static_cast<std::ptrdiff_t>(at + n));
  }
  if (Terminate) out.push_back(0);
  return out;
}

inline void Load(THtGifImage& Image, const TBytes& Bytes) {
  platform::TMemoryStream s(Bytes);
  Image.LoadFromStream(s);
}

inline TBytes Save(THtGifImage& Image) {
  platform::TMemoryStream s;
  Image.SaveToStream(s);
  return s.Bytes();
}

template <class F>
std::string ErrorOf(F&& Action) {
  try {
    Action();
  } catch (const EHtGIFException& e) {
    return e.what();
  }
  return "no error";
}

inline std::string Hex(const TBytes& Bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string s;
  for (uint8_t b : Bytes) {
    if (!s.empty()) s += ' ';
    s += digits[b >> 4];
    s += digits[b & 15];
  }
  return s;
}

inline std::string Ascii(const platform::String& S) {
  std::string out;
  for (char16_t c : S) out += c >= 32 && c < 127 ? static_cast<char>(c) : '?';
  return out;
}

inline std::string DumpExtension(TGIFExtension* E) {
  if (auto* g = dynamic_cast<TGIFGraphicControlExtension*>(E))
    return "gce(disposal " + std::to_string(g->Disposal()) + " delay " + std::to_string(g->Delay()) +
           (g->Transparent() ? " transparent " + std::to_string(g->TransparentColorIndex()) : "") + ")";
  if (auto* c = dynamic_cast<TGIFCommentExtension*>(E)) {
    std::string s = "comment(";
    for (size_t i = 0; i < c->Text().size(); ++i) s += (i ? "|" : "") + Ascii(c->Text()[i]);
    return s + ")";
  }
  if (dynamic_cast<TGIFTextExtension*>(E)) return "text";
  if (auto* l = dynamic_cast<TGIFAppExtNSLoop*>(E))
    return "loop(" + Ascii(l->Identifier() + l->Authentication()) + " " + std::to_string(l->Loops()) + ")";
  if (auto* u = dynamic_cast<TGIFUnknownAppExtension*>(E))
    return "app(" + Ascii(u->Identifier() + u->Authentication()) + " blocks " + std::to_string(u->Blocks().Count()) + ")";
  return "?";
}

// One line for the screen, one per frame: bounds, tables, extensions, first pixels.
inline std::string Dump(THtGifImage& Image) {
  std::string s = "screen " + std::to_string(Image.Width()) + "x" + std::to_string(Image.Height()) + " global " +
                  std::to_string(Image.GlobalColorTable()->Count()) + "\n";
  for (int32_t i = 0; i < Image.Frames()->Count(); ++i) {
    THtGIFFrame* f = Image.Frames()->Frames(i);
    s += "frame " + std::to_string(f->Left()) + "," + std::to_string(f->Top()) + " " + std::to_string(f->Width()) + "x" +
         std::to_string(f->Height()) + " local " + std::to_string(f->ColorTable()->Count());
    for (int32_t k = 0; k < f->Extensions()->Count(); ++k) s += " " + DumpExtension(f->Extensions()->Extensions(k));
    if (f->Empty()) {
      s += " no pixels";
    } else {
      s += " pixels";
      for (int64_t k = 0; k < std::min<int64_t>(f->DataSize(), 16); ++k) s += " " + std::to_string(f->Data()[k]);
    }
    s += "\n";
  }
  return s;
}

}  // namespace vyk::giftest
