// Metafiles written for the converter's tests: records made by libuemf's writers,
// put together with a header whose sizes and counts match them. Hostile files are
// made by changing bytes of a well-formed one.
#pragma once

#include <uemf.h>
#include <uwmf.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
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

}  // namespace tests::metafile
