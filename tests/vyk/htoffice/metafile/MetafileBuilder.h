// Metafiles written for the converter's tests: records made by libuemf's writers,
// put together with a header whose sizes and counts match them. Hostile files are
// made by changing bytes of a well-formed one.
#pragma once

#include <uemf.h>
#include <uwmf.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tests::metafile {

using TBytes = std::vector<uint8_t>;

inline void PutU16(TBytes& B, size_t At, uint16_t V) { std::memcpy(B.data() + At, &V, 2); }
inline void PutU32(TBytes& B, size_t At, uint32_t V) { std::memcpy(B.data() + At, &V, 4); }
inline uint32_t GetU32(const TBytes& B, size_t At) {
  uint32_t v;
  std::memcpy(&v, B.data() + At, 4);
  return v;
}

// Little-endian fields one after another, for records written by hand.
struct TRaw {
  TBytes B;
  template <class T>
  TRaw& Put(T V) {
    const auto* p = reinterpret_cast<const uint8_t*>(&V);
    B.insert(B.end(), p, p + sizeof V);
    return *this;
  }
  TRaw& U8(uint8_t V) { return Put(V); }
  TRaw& U16(uint16_t V) { return Put(V); }
  TRaw& I16(int16_t V) { return Put(V); }
  TRaw& U32(uint32_t V) { return Put(V); }
  TRaw& I32(int32_t V) { return Put(V); }
  TRaw& F32(float V) { return Put(V); }
  TRaw& Text(std::string_view S) {
    B.insert(B.end(), S.begin(), S.end());
    return *this;
  }
  TRaw& Rect(int32_t L, int32_t T, int32_t R, int32_t Bo) { return I32(L).I32(T).I32(R).I32(Bo); }
};

inline U_RECTL Rectl(int32_t L, int32_t T, int32_t R, int32_t B) {
  return rectl_set(point32_set(L, T), point32_set(R, B));
}
inline U_POINTL Pt(int32_t X, int32_t Y) { return point32_set(X, Y); }
inline U_COLORREF Rgb(uint8_t R, uint8_t G, uint8_t B) { return colorref3_set(R, G, B); }

// EMF+ records ([MS-EMFPLUS] 2.3) to carry in an EMF comment (TEmf::Plus).
class TEmfPlus {
 public:
  static constexpr uint32_t kVersion = 0xDBC01002;

  // A record: type, flags, its size and data size, then the data.
  TEmfPlus& Record(uint16_t Type, uint16_t Flags, const TBytes& Data) {
    TRaw r;
    r.U16(Type).U16(Flags).U32(static_cast<uint32_t>(12 + Data.size())).U32(static_cast<uint32_t>(Data.size()));
    FRecords.insert(FRecords.end(), r.B.begin(), r.B.end());
    FRecords.insert(FRecords.end(), Data.begin(), Data.end());
    return *this;
  }
  TEmfPlus& Header(bool Dual) { return Record(0x4001, Dual ? 1 : 0, TRaw().U32(kVersion).U32(0).U32(96).U32(96).B); }
  TEmfPlus& Object(uint8_t Id, uint8_t Kind, const TBytes& Data) {
    return Record(0x4008, static_cast<uint16_t>(Kind << 8 | Id), Data);
  }
  // The comment's data: its size, "EMF+", the records.
  TBytes Comment() const {
    TRaw r;
    r.U32(static_cast<uint32_t>(4 + FRecords.size())).U32(0x2B464D45);
    r.B.insert(r.B.end(), FRecords.begin(), FRecords.end());
    return r.B;
  }

  // --- objects ---
  static TBytes SolidBrush(uint32_t Argb) { return TRaw().U32(kVersion).U32(0).U32(Argb).B; }
  static TBytes HatchBrush(uint32_t Style, uint32_t Fore, uint32_t Back) {
    return TRaw().U32(kVersion).U32(1).U32(Style).U32(Fore).U32(Back).B;
  }
  static TBytes Font(float EmSize, uint32_t Unit, uint32_t Style, std::u16string_view Family) {
    TRaw r;
    r.U32(kVersion).F32(EmSize).U32(Unit).U32(Style).U32(0).U32(static_cast<uint32_t>(Family.size()));
    for (char16_t c : Family) r.U16(c);
    return r.B;
  }
  // A bitmap image holding a picture file.
  static TBytes PictureImage(const TBytes& File) {
    TRaw r;
    r.U32(kVersion).U32(1).I32(0).I32(0).I32(0).U32(0).U32(1);
    r.B.insert(r.B.end(), File.begin(), File.end());
    return r.B;
  }
  // A bitmap image of raw pixels in a pixel format; Palette for indexed formats.
  static TBytes PixelImage(int32_t Width, int32_t Height, int32_t Stride, uint32_t Format, const TBytes& Pixels,
                           const std::vector<uint32_t>& Palette = {}) {
    TRaw r;
    r.U32(kVersion).U32(1).I32(Width).I32(Height).I32(Stride).U32(Format).U32(0);
    if (!Palette.empty()) {
      r.U32(0).U32(static_cast<uint32_t>(Palette.size()));
      for (uint32_t c : Palette) r.U32(c);
    }
    r.B.insert(r.B.end(), Pixels.begin(), Pixels.end());
    return r.B;
  }
  // A metafile image holding an EMF.
  static TBytes MetafileImage(const TBytes& Emf, uint32_t Kind = 3) {
    TRaw r;
    r.U32(kVersion).U32(2).U32(Kind).U32(static_cast<uint32_t>(Emf.size()));
    r.B.insert(r.B.end(), Emf.begin(), Emf.end());
    return r.B;
  }

 private:
  TBytes FRecords;
};

// An enhanced metafile: header, the records added, EOF.
class TEmf {
 public:
  // Bounds in device pixels, frame in 0.01 mm, the reference device in pixels and
  // millimetres.
  explicit TEmf(U_RECTL Bounds = Rectl(0, 0, 99, 99), U_RECTL Frame = Rectl(0, 0, 0, 0),
                U_SIZEL DevicePx = sizel_set(960, 960), U_SIZEL DeviceMm = sizel_set(254, 254)) {
    Add(U_EMRHEADER_set(Bounds, Frame, nullptr, 0, nullptr, DevicePx, DeviceMm, 0));
  }
  // Takes a record made by libuemf (freed here).
  TEmf& Add(char* Record) {
    if (Record) {
      const auto* emr = reinterpret_cast<const U_EMR*>(Record);
      FBytes.insert(FBytes.end(), Record, Record + emr->nSize);
      ++FRecords;
      std::free(Record);
    }
    return *this;
  }
  // A record of raw bytes: type, then the body (the size is computed).
  TEmf& Raw(uint32_t Type, const TBytes& Body) {
    TBytes r(8);
    PutU32(r, 0, Type);
    PutU32(r, 4, static_cast<uint32_t>(8 + Body.size()));
    r.insert(r.end(), Body.begin(), Body.end());
    FBytes.insert(FBytes.end(), r.begin(), r.end());
    ++FRecords;
    return *this;
  }
  TBytes Bytes() const {
    TBytes out = FBytes;
    // EMR_EOF: no palette entries, the palette offset, and the record's own size.
    TBytes eof(20);
    PutU32(eof, 0, U_EMR_EOF);
    PutU32(eof, 4, 20);
    PutU32(eof, 12, 16);
    PutU32(eof, 16, 20);
    out.insert(out.end(), eof.begin(), eof.end());
    PutU32(out, 48, static_cast<uint32_t>(out.size()));  // nBytes
    PutU32(out, 52, FRecords + 1);                         // nRecords
    PutU16(out, 56, 64);                                   // nHandles
    return out;
  }

  // An EMR_COMMENT carrying the EMF+ records.
  TEmf& Plus(const TEmfPlus& P) { return Raw(70, P.Comment()); }

  // Selecting, creating and writing in a few common steps.
  TEmf& Brush(uint32_t Slot, U_COLORREF Color, uint32_t Style = U_BS_SOLID, int32_t Hatch = 0) {
    Add(U_EMRCREATEBRUSHINDIRECT_set(Slot, logbrush_set(Style, Color, Hatch)));
    return Add(U_EMRSELECTOBJECT_set(Slot));
  }
  TEmf& Pen(uint32_t Slot, U_COLORREF Color, int32_t Width = 1, uint32_t Style = U_PS_SOLID) {
    Add(U_EMRCREATEPEN_set(Slot, logpen_set(Style, point_set(Width, 0), Color)));
    return Add(U_EMRSELECTOBJECT_set(Slot));
  }
  TEmf& Font(uint32_t Slot, std::u16string_view Face, int32_t Height, int32_t Orientation = 0, int32_t Weight = 400,
             uint8_t Italic = 0, uint8_t Charset = 0) {
    U_LOGFONT lf{};
    lf.lfHeight = Height;
    lf.lfOrientation = Orientation;
    lf.lfEscapement = Orientation;
    lf.lfWeight = Weight;
    lf.lfItalic = Italic;
    lf.lfCharSet = Charset;
    for (size_t i = 0; i < Face.size() && i < 31; ++i) lf.lfFaceName[i] = Face[i];
    Add(U_EMREXTCREATEFONTINDIRECTW_set(Slot, reinterpret_cast<const char*>(&lf), nullptr));
    return Add(U_EMRSELECTOBJECT_set(Slot));
  }
  TEmf& Polygon(std::vector<U_POINTL> Points) {
    return Add(U_EMRPOLYGON_set(Rectl(0, 0, 0, 0), static_cast<uint32_t>(Points.size()), Points.data()));
  }
  // EXTTEXTOUTW of UTF-16 text, or of glyph indices with ETO_GLYPH_INDEX in Options.
  TEmf& TextW(int32_t X, int32_t Y, std::u16string_view Text, uint32_t Options = 0,
              U_RECTL Rect = Rectl(0, 0, 0, 0)) {
    std::vector<uint16_t> units(Text.begin(), Text.end());
    std::vector<uint32_t> dx(units.size(), 10);
    char* t = emrtext_set(Pt(X, Y), static_cast<uint32_t>(units.size()), 2, units.data(), Options, Rect, dx.data());
    Add(U_EMREXTTEXTOUTW_set(Rectl(0, 0, 0, 0), U_GM_COMPATIBLE, 1, 1, reinterpret_cast<PU_EMRTEXT>(t)));
    std::free(t);
    return *this;
  }

 private:
  TBytes FBytes;
  uint32_t FRecords = 0;
};

// A Windows metafile: optional placeable header, METAHEADER, the records, EOF.
class TWmf {
 public:
  TWmf& Add(char* Record) {
    if (Record) {
      uint32_t words;
      std::memcpy(&words, Record, 4);
      FRecords.insert(FRecords.end(), Record, Record + size_t{words} * 2);
      FMaxRecord = std::max(FMaxRecord, words);
      std::free(Record);
    }
    return *this;
  }
  // A record of raw bytes: function, then the parameters (the size is computed).
  TWmf& Raw(uint16_t Function, const TBytes& Params) {
    TBytes r(6);
    const auto words = static_cast<uint32_t>((6 + Params.size() + 1) / 2);
    PutU32(r, 0, words);
    PutU16(r, 4, Function);
    r.insert(r.end(), Params.begin(), Params.end());
    r.resize(size_t{words} * 2);
    FRecords.insert(FRecords.end(), r.begin(), r.end());
    FMaxRecord = std::max(FMaxRecord, words);
    return *this;
  }
  TWmf& Placeable(int16_t L, int16_t T, int16_t R, int16_t B, uint16_t Inch) {
    FPlaceable = true;
    FBox[0] = L;
    FBox[1] = T;
    FBox[2] = R;
    FBox[3] = B;
    FInch = Inch;
    return *this;
  }
  TBytes Bytes() const {
    TBytes out;
    if (FPlaceable) {
      out.resize(22);
      PutU32(out, 0, 0x9AC6CDD7);
      for (int i = 0; i < 4; ++i) PutU16(out, 6 + 2 * i, static_cast<uint16_t>(FBox[i]));
      PutU16(out, 14, FInch);
      uint16_t sum = 0;
      for (size_t i = 0; i < 20; i += 2) sum ^= static_cast<uint16_t>(out[i] | (out[i + 1] << 8));
      PutU16(out, 20, sum);
    }
    const size_t head = out.size();
    out.resize(head + 18);
    const size_t words = (18 + FRecords.size() + 6) / 2;
    PutU16(out, head, 1);            // mtType: memory
    PutU16(out, head + 2, 9);        // mtHeaderSize
    PutU16(out, head + 4, 0x0300);   // mtVersion
    PutU32(out, head + 6, static_cast<uint32_t>(words));
    PutU16(out, head + 10, 64);      // mtNoObjects
    PutU32(out, head + 12, FMaxRecord);
    out.insert(out.end(), FRecords.begin(), FRecords.end());
    const uint8_t eof[6] = {3, 0, 0, 0, 0, 0};
    out.insert(out.end(), eof, eof + 6);
    return out;
  }

  TWmf& Window(int16_t W, int16_t H) { return Add(U_WMRSETWINDOWEXT_set(point16_set(W, H))); }
  // Written by hand: libuemf's SETVIEWPORTEXT writer gives the record the window's
  // function number.
  TWmf& ViewportExt(int16_t W, int16_t H) { return Raw(0x020E, TRaw().I16(H).I16(W).B); }
  TWmf& Pen(U_COLORREF Color, uint16_t Width = 1, uint16_t Style = U_PS_SOLID) {
    Add(U_WMRCREATEPENINDIRECT_set(U_PEN_set(Style, Width, Color)));
    return Add(U_WMRSELECTOBJECT_set(FNextSlot++));
  }
  TWmf& Brush(U_COLORREF Color, uint16_t Style = U_BS_SOLID) {
    Add(U_WMRCREATEBRUSHINDIRECT_set(U_WLOGBRUSH_set(Style, Color, 0)));
    return Add(U_WMRSELECTOBJECT_set(FNextSlot++));
  }
  TWmf& Font(const char* Face, int16_t Height, int16_t Orientation = 0, uint8_t Charset = 0) {
    U_FONT* f = U_FONT_set(Height, 0, Orientation, Orientation, 400, 0, 0, 0, Charset, 0, 0, 0, 0,
                           const_cast<char*>(Face));
    Add(U_WMRCREATEFONTINDIRECT_set(f));
    std::free(f);
    return Add(U_WMRSELECTOBJECT_set(FNextSlot++));
  }

 private:
  TBytes FRecords;
  uint32_t FMaxRecord = 3;
  bool FPlaceable = false;
  int16_t FBox[4] = {};
  uint16_t FInch = 0;
  uint16_t FNextSlot = 0;
};

// A device-independent bitmap: information header and colour table, and its pixels.
struct TDib {
  TBytes Info;
  TBytes Bits;
};

// A DIB of W x H pixels of Bits bits, rows bottom-up (top-down with a negative height)
// from Rows given top row first, each row padded to 32 bits; Palette colours 0xRRGGBB.
inline TDib MakeDib(int32_t W, int32_t H, uint16_t Bits, const std::vector<TBytes>& Rows,
                    const std::vector<uint32_t>& Palette = {}, uint32_t Compression = 0) {
  TDib d;
  TRaw info;
  const size_t stride = (static_cast<size_t>(W) * Bits + 31) / 32 * 4;
  info.U32(40).I32(W).I32(H).U16(1).U16(Bits).U32(Compression).U32(static_cast<uint32_t>(stride * std::abs(H)));
  info.I32(3780).I32(3780).U32(static_cast<uint32_t>(Palette.size())).U32(0);
  for (uint32_t c : Palette) info.U8(c & 0xFF).U8((c >> 8) & 0xFF).U8((c >> 16) & 0xFF).U8(0);
  d.Info = info.B;
  for (int32_t r = 0; r < std::abs(H); ++r) {
    TBytes row = Rows[static_cast<size_t>(H > 0 ? std::abs(H) - 1 - r : r)];
    row.resize(stride);
    d.Bits.insert(d.Bits.end(), row.begin(), row.end());
  }
  return d;
}

// A 24-bit DIB from colours 0xRRGGBB, top row first.
inline TDib Dib24(int32_t W, int32_t H, const std::vector<uint32_t>& Colors, bool TopDown = false) {
  std::vector<TBytes> rows;
  for (int32_t y = 0; y < H; ++y) {
    TRaw r;
    for (int32_t x = 0; x < W; ++x) {
      const uint32_t c = Colors[static_cast<size_t>(y * W + x)];
      r.U8(c & 0xFF).U8((c >> 8) & 0xFF).U8((c >> 16) & 0xFF);
    }
    rows.push_back(r.B);
  }
  return MakeDib(W, TopDown ? -H : H, 24, rows);
}

// A whole picture file (JPEG 4, PNG 5) in a DIB's pixels.
inline TDib EmbeddedDib(uint32_t Compression, const TBytes& File) {
  TDib d;
  TRaw info;
  info.U32(40).I32(1).I32(1).U16(1).U16(0).U32(Compression).U32(static_cast<uint32_t>(File.size()));
  info.I32(0).I32(0).U32(0).U32(0);
  d.Info = info.B;
  d.Bits = File;
  return d;
}

// The body of an EMR_STRETCHDIBITS record drawing D into X, Y, W, H (the source's
// height signed like SourceHeightSign).
inline TBytes StretchDibBits(int32_t X, int32_t Y, int32_t W, int32_t H, uint32_t Rop, const TDib& D,
                             int32_t SourceHeightSign = 1) {
  const int32_t height = std::abs(static_cast<int32_t>(GetU32(D.Info, 8)));
  const auto offBmi = static_cast<uint32_t>(80), offBits = static_cast<uint32_t>(80 + D.Info.size());
  TRaw r;
  r.Rect(0, 0, 0, 0).I32(X).I32(Y).I32(0).I32(0).I32(static_cast<int32_t>(GetU32(D.Info, 4)));
  r.I32(SourceHeightSign * height).U32(offBmi).U32(static_cast<uint32_t>(D.Info.size())).U32(offBits);
  r.U32(static_cast<uint32_t>(D.Bits.size())).U32(0).U32(Rop).I32(W).I32(H);
  r.B.insert(r.B.end(), D.Info.begin(), D.Info.end());
  r.B.insert(r.B.end(), D.Bits.begin(), D.Bits.end());
  return r.B;
}

// The body of an EMR_BITBLT (or, with Stretch, EMR_STRETCHBLT) record; without a DIB
// the raster operation fills the box.
inline TBytes BitBlt(bool Stretch, int32_t X, int32_t Y, int32_t W, int32_t H, uint32_t Rop, const TDib* D) {
  const uint32_t fixed = Stretch ? 108 : 100;
  TRaw r;
  r.Rect(0, 0, 0, 0).I32(X).I32(Y).I32(W).I32(H).U32(Rop).I32(0).I32(0);
  r.F32(1).F32(0).F32(0).F32(1).F32(0).F32(0).U32(0).U32(0);
  r.U32(D ? fixed : 0).U32(D ? static_cast<uint32_t>(D->Info.size()) : 0);
  r.U32(D ? fixed + static_cast<uint32_t>(D->Info.size()) : 0).U32(D ? static_cast<uint32_t>(D->Bits.size()) : 0);
  if (Stretch) r.I32(W).I32(H);
  if (D) {
    r.B.insert(r.B.end(), D->Info.begin(), D->Info.end());
    r.B.insert(r.B.end(), D->Bits.begin(), D->Bits.end());
  }
  return r.B;
}

// The body of an EMR_ALPHABLEND record: the blend function's constant alpha and
// whether the pixels carry premultiplied alpha of their own.
inline TBytes AlphaBlend(int32_t X, int32_t Y, int32_t W, int32_t H, uint8_t ConstantAlpha, bool PixelAlpha,
                         const TDib& D, int32_t XSrc = 0, int32_t YSrc = 0, int32_t CxSrc = 0, int32_t CySrc = 0) {
  TRaw r;
  r.Rect(0, 0, 0, 0).I32(X).I32(Y).I32(W).I32(H).U32(uint32_t{ConstantAlpha} << 16 | (PixelAlpha ? 1u << 24 : 0));
  r.I32(XSrc).I32(YSrc).F32(1).F32(0).F32(0).F32(1).F32(0).F32(0).U32(0).U32(0);
  r.U32(108).U32(static_cast<uint32_t>(D.Info.size())).U32(108 + static_cast<uint32_t>(D.Info.size()));
  r.U32(static_cast<uint32_t>(D.Bits.size())).I32(CxSrc).I32(CySrc);
  r.B.insert(r.B.end(), D.Info.begin(), D.Info.end());
  r.B.insert(r.B.end(), D.Bits.begin(), D.Bits.end());
  return r.B;
}

// The parameters of a WMF DIB record after its raster operation: the 16-bit values
// Before (stored order), then the DIB.
inline TBytes WmfDibParams(uint32_t Rop, std::initializer_list<int16_t> Before, const TDib& D) {
  TRaw r;
  r.U32(Rop);
  for (int16_t v : Before) r.I16(v);
  r.B.insert(r.B.end(), D.Info.begin(), D.Info.end());
  r.B.insert(r.B.end(), D.Bits.begin(), D.Bits.end());
  return r.B;
}

// An EMF of 100 x 100 pixels, and a WMF of a 100 x 100 window, with the records the
// test adds.
inline TBytes Emf(const std::function<void(TEmf&)>& Records) {
  TEmf e(Rectl(0, 0, 100, 100));
  Records(e);
  return e.Bytes();
}

inline TBytes Wmf(const std::function<void(TWmf&)>& Records) {
  TWmf w;
  w.Window(100, 100);
  Records(w);
  return w.Bytes();
}

}  // namespace tests::metafile
