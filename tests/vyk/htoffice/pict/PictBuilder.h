// Writes Apple PICT pictures for the tests, following the public format (Imaging With
// QuickDraw, appendix A): big-endian words, version 2 with an extended header, opcodes
// on word boundaries.
#pragma once

#include <cstdint>
#include <algorithm>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace tests::pict {

// PackBits of one row: literal runs, and repeat runs for three or more equal units.
inline std::vector<uint8_t> PackBits(const std::vector<uint8_t>& Row, size_t Unit = 1) {
  std::vector<uint8_t> out;
  const size_t units = Row.size() / Unit;
  const auto same = [&](size_t A, size_t B) {
    return std::equal(Row.begin() + A * Unit, Row.begin() + (A + 1) * Unit, Row.begin() + B * Unit);
  };
  size_t i = 0;
  while (i < units) {
    size_t run = 1;
    while (i + run < units && run < 128 && same(i, i + run)) ++run;
    if (run >= 3) {
      out.push_back(static_cast<uint8_t>(257 - run));
      out.insert(out.end(), Row.begin() + i * Unit, Row.begin() + (i + 1) * Unit);
      i += run;
      continue;
    }
    size_t lit = 0;
    while (i + lit < units && lit < 128 && !(i + lit + 2 < units && same(i + lit, i + lit + 1) && same(i + lit, i + lit + 2)))
      ++lit;
    out.push_back(static_cast<uint8_t>(lit - 1));
    out.insert(out.end(), Row.begin() + i * Unit, Row.begin() + (i + lit) * Unit);
    i += lit;
  }
  return out;
}

// A QuickTime image: codec, size, source rectangle, matrix terms (16.16) and payload.
struct TQuickTime {
  std::string Codec = "jpeg";
  int16_t Width = 4, Height = 2;
  int16_t Src[4] = {0, 0, 2, 4};  // top, left, bottom, right
  int32_t A = 0x20000, D = 0x10000, Tx = 10 << 16, Ty = 5 << 16;
  int32_t B = 0;
  uint16_t Depth = 24;
  std::vector<uint8_t> Data;
};

class TPictBuilder {
 public:
  // A version-2 picture (extended header at 72 dpi) with the frame top, left, bottom, right.
  TPictBuilder(int16_t Top, int16_t Left, int16_t Bottom, int16_t Right, bool Version2 = true) {
    W16(0);
    Rect(Top, Left, Bottom, Right);
    if (!Version2) return;
    Op(0x0011).W16(0x02FF);
    Op(0x0C00).W16(0xFFFE).W16(0).W32(72 << 16).W32(72 << 16);
    Rect(Top, Left, Bottom, Right).W32(0);
  }

  TPictBuilder& W8(uint8_t V) {
    Bytes.push_back(V);
    return *this;
  }
  TPictBuilder& W16(uint16_t V) { return W8(static_cast<uint8_t>(V >> 8)).W8(static_cast<uint8_t>(V)); }
  TPictBuilder& W32(uint32_t V) { return W16(static_cast<uint16_t>(V >> 16)).W16(static_cast<uint16_t>(V)); }
  TPictBuilder& Raw(const std::vector<uint8_t>& V) {
    Bytes.insert(Bytes.end(), V.begin(), V.end());
    return *this;
  }
  TPictBuilder& Text(std::string_view S) {
    for (char c : S) W8(static_cast<uint8_t>(c));
    return *this;
  }
  // An opcode on a word boundary of the picture.
  TPictBuilder& Op(uint16_t Code) {
    if (Bytes.size() & 1) W8(0);
    return W16(Code);
  }
  TPictBuilder& Point(int16_t V, int16_t H) { return W16(static_cast<uint16_t>(V)).W16(static_cast<uint16_t>(H)); }
  TPictBuilder& Rect(int16_t Top, int16_t Left, int16_t Bottom, int16_t Right) {
    return Point(Top, Left).Point(Bottom, Right);
  }
  TPictBuilder& RGB(uint16_t R, uint16_t G, uint16_t B) { return W16(R).W16(G).W16(B); }

  // --- whole opcodes ---
  TPictBuilder& Fore(uint8_t R, uint8_t G, uint8_t B) { return Op(0x001A).RGB(R * 257, G * 257, B * 257); }
  TPictBuilder& Back(uint8_t R, uint8_t G, uint8_t B) { return Op(0x001B).RGB(R * 257, G * 257, B * 257); }
  TPictBuilder& PenSize(int16_t V, int16_t H) { return Op(0x0007).Point(V, H); }
  TPictBuilder& Line(int16_t V1, int16_t H1, int16_t V2, int16_t H2) { return Op(0x0020).Point(V1, H1).Point(V2, H2); }
  TPictBuilder& Shape(uint16_t Code, int16_t Top, int16_t Left, int16_t Bottom, int16_t Right) {
    return Op(Code).Rect(Top, Left, Bottom, Right);
  }
  // A polygon opcode with its size word, bounding box and vertices (v, h pairs).
  TPictBuilder& Poly(uint16_t Code, std::initializer_list<std::pair<int16_t, int16_t>> Vertices) {
    int16_t top = 32767, left = 32767, bottom = -32768, right = -32768;
    for (const auto& [v, h] : Vertices) {
      top = std::min(top, v), bottom = std::max(bottom, v);
      left = std::min(left, h), right = std::max(right, h);
    }
    Op(Code).W16(static_cast<uint16_t>(10 + 4 * Vertices.size())).Rect(top, left, bottom, right);
    for (const auto& [v, h] : Vertices) Point(v, h);
    return *this;
  }
  TPictBuilder& Clip(int16_t Top, int16_t Left, int16_t Bottom, int16_t Right) {
    return Op(0x0001).W16(10).Rect(Top, Left, Bottom, Right);
  }
  TPictBuilder& LongText(int16_t V, int16_t H, std::string_view S) {
    return Op(0x0028).Point(V, H).W8(static_cast<uint8_t>(S.size())).Text(S);
  }
  TPictBuilder& FontName(uint16_t Number, std::string_view Name) {
    return Op(0x002C).W16(static_cast<uint16_t>(3 + Name.size())).W16(Number).W8(static_cast<uint8_t>(Name.size())).Text(Name);
  }
  TPictBuilder& End() { return Op(0x00FF); }

  // A CompressedQuickTime opcode: the image at (Tx, Ty) scaled by A and D.
  TPictBuilder& QuickTime(const TQuickTime& Q) {
    Op(0x8200).W32(static_cast<uint32_t>(68 + 86 + Q.Data.size()));
    W16(0).W32(static_cast<uint32_t>(Q.A)).W32(static_cast<uint32_t>(Q.B)).W32(0).W32(0).W32(static_cast<uint32_t>(Q.D));
    W32(0).W32(static_cast<uint32_t>(Q.Tx)).W32(static_cast<uint32_t>(Q.Ty)).W32(0x40000000);
    W32(0).Rect(0, 0, 0, 0).W16(0).Rect(Q.Src[0], Q.Src[1], Q.Src[2], Q.Src[3]).W32(0).W32(0);
    // The image description.
    W32(86).Text(Q.Codec).W32(0).W16(0).W16(1).W16(0).W16(0).W32(0).W32(0).W32(0);
    W16(static_cast<uint16_t>(Q.Width)).W16(static_cast<uint16_t>(Q.Height)).W32(72 << 16).W32(72 << 16);
    W32(static_cast<uint32_t>(Q.Data.size())).W16(1);
    for (int i = 0; i < 32; ++i) W8(0);
    return W16(Q.Depth).W16(0xFFFF).Raw(Q.Data);
  }

  // A bitmap opcode (0x0090, 0x0098, 0x009A ...): its header, colour table, rectangles
  // and rows, each row given unpacked and packed as the reader expects.
  struct TPixMap {
    uint16_t Code = 0x0098;
    int16_t Width = 0, Height = 0;
    uint16_t RowBytes = 0;
    uint16_t PixelSize = 8;
    uint16_t PackType = 0;
    uint16_t Components = 1;
    bool PixMap = true;
    std::vector<uint32_t> Palette;  // 0xRRGGBB
    std::vector<std::vector<uint8_t>> Rows;
    int16_t Top = 0, Left = 0;  // where it is drawn
  };
  TPictBuilder& Bitmap(const TPixMap& P) {
    Op(P.Code);
    const bool direct = P.Code == 0x009A || P.Code == 0x009B;
    if (direct) W32(0xFF);
    W16(static_cast<uint16_t>(P.RowBytes | (P.PixMap ? 0x8000 : 0))).Rect(0, 0, P.Height, P.Width);
    if (P.PixMap) {
      W16(0).W16(P.PackType).W32(0).W32(72 << 16).W32(72 << 16).W16(direct ? 16 : 0).W16(P.PixelSize);
      W16(P.Components).W16(P.PixelSize >= 16 ? (P.PixelSize == 16 ? 5 : 8) : P.PixelSize).W32(0).W32(0).W32(0);
      if (!direct) {
        W32(0).W16(0).W16(static_cast<uint16_t>(P.Palette.size() - 1));
        for (size_t i = 0; i < P.Palette.size(); ++i)
          W16(static_cast<uint16_t>(i)).RGB((P.Palette[i] >> 16 & 0xFF) * 257, (P.Palette[i] >> 8 & 0xFF) * 257,
                                            (P.Palette[i] & 0xFF) * 257);
      }
    }
    Rect(0, 0, P.Height, P.Width).Rect(P.Top, P.Left, P.Top + P.Height, P.Left + P.Width).W16(0);
    const size_t rb = P.RowBytes & 0x3FFF;
    const bool packed = !(rb < 8 || P.PackType == 1 || (P.PixelSize == 32 && P.PackType == 2));
    for (const std::vector<uint8_t>& row : P.Rows) {
      if (!packed) {
        Raw(row);
        continue;
      }
      const std::vector<uint8_t> data = PackBits(row, packed && P.PixelSize == 16 ? 2 : 1);
      if (rb > 250) W16(static_cast<uint16_t>(data.size()));
      else W8(static_cast<uint8_t>(data.size()));
      Raw(data);
    }
    return *this;
  }

  std::vector<uint8_t> Bytes;
};

}  // namespace tests::pict
