// Reads an enhanced metafile back for tests: every record through libuemf's own
// parser, the header's sizes and counts against the records, and a readable line per
// record with what it holds.
#pragma once

#include <uemf.h>
#include <uemf_safe.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace tests::emf {

template <typename T>
T Get(const uint8_t* At) {
  T v;
  std::memcpy(&v, At, sizeof v);
  return v;
}

inline std::string Rect(const U_RECTL& r) {
  std::ostringstream s;
  s << r.left << ',' << r.top << ',' << r.right << ',' << r.bottom;
  return s.str();
}

// The records as text, one a line, with what the checks found wrong in Error.
struct TReadBack {
  std::string Dump;
  std::string Error;
  U_EMRHEADER Header{};
};

inline TReadBack ReadBack(const std::vector<uint8_t>& Bytes) {
  TReadBack r;
  size_t off = 0;
  uint32_t count = 0, last = 0;
  while (off < Bytes.size()) {
    if (Bytes.size() - off < sizeof(U_EMR)) {
      r.Error += "cut short; ";
      break;
    }
    const auto emr = Get<U_EMR>(Bytes.data() + off);
    if (emr.nSize < sizeof(U_EMR) || emr.nSize % 4 != 0 || emr.nSize > Bytes.size() - off) {
      r.Error += "size out of range; ";
      break;
    }
    // Zero padding past the record: a record may be shorter than the struct read from it
    // (a font record holding a bare LOGFONTW).
    std::vector<uint32_t> aligned(std::max<size_t>(emr.nSize, 512) / 4);
    std::memcpy(aligned.data(), Bytes.data() + off, emr.nSize);
    const auto* rec = reinterpret_cast<const char*>(aligned.data());
    const auto* at = reinterpret_cast<const uint8_t*>(aligned.data());
    if (!U_emf_record_safe(rec)) r.Error += std::string(U_emr_names(emr.iType)) + " refused; ";
    std::ostringstream line;
    line << U_emr_names(emr.iType);
    if (count == 0) {
      if (emr.iType != U_EMR_HEADER) r.Error += "no header first; ";
      r.Header = Get<U_EMRHEADER>(at);
    } else if (emr.iType == U_EMR_RECTANGLE || emr.iType == U_EMR_ELLIPSE) {
      line << ' ' << Rect(Get<U_EMRRECTANGLE>(at).rclBox);
    } else if (emr.iType == U_EMR_CREATEBRUSHINDIRECT) {
      const auto b = Get<U_EMRCREATEBRUSHINDIRECT>(at);
      line << " #" << std::hex << int(b.lb.lbColor.Red) * 65536 + int(b.lb.lbColor.Green) * 256 + b.lb.lbColor.Blue;
    } else if (emr.iType == U_EMR_EXTTEXTOUTW) {
      const auto t = Get<U_EMREXTTEXTOUTW>(at);
      line << " at=" << t.emrtext.ptlReference.x << ',' << t.emrtext.ptlReference.y;
      if (t.emrtext.fOptions & U_ETO_GLYPH_INDEX) {
        line << " glyphs=";
        for (uint32_t i = 0; i < t.emrtext.nChars; ++i) line << (i ? "," : "") << Get<uint16_t>(at + t.emrtext.offString + 2 * i);
      } else {
        std::string text;
        for (uint32_t i = 0; i < t.emrtext.nChars; ++i) text += static_cast<char>(Get<uint16_t>(at + t.emrtext.offString + 2 * i));
        line << " text=" << text;
      }
      // The text's bounding rectangle, then the offset of the advances.
      constexpr size_t kOffDx = offsetof(U_EMREXTTEXTOUTW, emrtext) + sizeof(U_EMRTEXT) + sizeof(U_RECTL);
      const auto dxOff = Get<uint32_t>(at + kOffDx);
      line << " dx0=" << Get<uint32_t>(at + dxOff);
    } else if (emr.iType == U_EMR_EXTCREATEFONTINDIRECTW) {
      const auto f = Get<U_EMREXTCREATEFONTINDIRECTW>(at);
      std::string face;
      for (int i = 0; i < 32 && f.elfw.elfLogFont.lfFaceName[i]; ++i) face += static_cast<char>(f.elfw.elfLogFont.lfFaceName[i]);
      line << ' ' << face << ' ' << f.elfw.elfLogFont.lfHeight << ' ' << f.elfw.elfLogFont.lfWeight;
    } else if (emr.iType == U_EMR_STRETCHDIBITS) {
      const auto s = Get<U_EMRSTRETCHDIBITS>(at);
      const auto h = Get<U_BITMAPINFOHEADER>(at + s.offBmiSrc);
      line << " dest=" << s.Dest.x << ',' << s.Dest.y << ' ' << s.cDest.x << 'x' << s.cDest.y << " dib=" << h.biWidth
           << 'x' << h.biHeight << 'x' << h.biBitCount << " first=" << std::hex << Get<uint32_t>(at + s.offBitsSrc);
    } else if (emr.iType == U_EMR_POLYBEZIERTO) {
      line << ' ' << Get<U_EMRPOLYBEZIERTO>(at).cptl;
    }
    r.Dump += line.str() + "\n";
    last = emr.iType;
    off += emr.nSize;
    ++count;
  }
  if (last != U_EMR_EOF) r.Error += "no end record; ";
  if (r.Header.nBytes != Bytes.size()) r.Error += "header bytes differ; ";
  if (r.Header.nRecords != count) r.Error += "header record count differs; ";
  return r;
}

inline bool Has(const std::string& Dump, const std::string& Line) { return Dump.find(Line + "\n") != std::string::npos; }

}  // namespace tests::emf
