#include "tests/conversion/pdf/MetafileReader.h"

#include <uemf.h>
#include <uemf_safe.h>
#include <upmf.h>
#include <uwmf.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

namespace tests::metafile {

namespace {

template <typename T>
T Get(const uint8_t* at) {
  T v;
  std::memcpy(&v, at, sizeof v);
  return v;
}

std::string Rect(const U_RECTL& r) {
  std::ostringstream s;
  s << r.left << ',' << r.top << ',' << r.right << ',' << r.bottom;
  return s.str();
}

// A 24-bit DIB (header and pixels inside [base, base + size)) as a top-down bitmap.
bool DecodeDib(const uint8_t* bmi, size_t bmiSize, const uint8_t* bits, size_t bitsSize,
               platform::imaging::TBitmap24& out, std::string& text) {
  if (bmiSize < sizeof(U_BITMAPINFOHEADER)) return false;
  const auto h = Get<U_BITMAPINFOHEADER>(bmi);
  std::ostringstream s;
  s << "dib=" << h.biWidth << 'x' << h.biHeight << 'x' << h.biBitCount;
  text = s.str();
  if (h.biSize != 40 || h.biBitCount != 24 || h.biCompression != U_BI_RGB || h.biWidth <= 0 || h.biHeight == 0 ||
      h.biWidth > 100000 || h.biHeight > 100000 || h.biHeight < -100000)
    return false;
  const int height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
  const size_t row = (static_cast<size_t>(h.biWidth) * 3 + 3) & ~size_t{3};
  if (row * static_cast<size_t>(height) > bitsSize) return false;
  out.SetSize(h.biWidth, height);
  for (int y = 0; y < height; ++y) {
    const int from = h.biHeight > 0 ? height - 1 - y : y;
    std::memcpy(out.ScanLine(y), bits + static_cast<size_t>(from) * row, static_cast<size_t>(h.biWidth) * 3);
  }
  return true;
}

// The EMF+ records of one comment's data.
void ReadEmfPlus(const uint8_t* data, size_t size, TMetafile& m) {
  size_t off = 0;
  while (off < size) {
    if (size - off < sizeof(U_PMF_CMN_HDR)) {
      m.error += "EMF+ record header cut short; ";
      return;
    }
    const auto hdr = Get<U_PMF_CMN_HDR>(data + off);
    if (hdr.Size < sizeof(U_PMF_CMN_HDR) || hdr.Size % 4 != 0 || hdr.Size > size - off ||
        hdr.DataSize > hdr.Size - sizeof(U_PMF_CMN_HDR)) {
      m.error += "EMF+ record size out of range; ";
      return;
    }
    const char* rec = reinterpret_cast<const char*>(data + off);
    U_PMF_CMN_HDR header{};
    std::ostringstream line;
    const int type = hdr.Type & U_PMR_TYPE_MASK;
    line << "  " << U_pmr_names(type);
    if ((hdr.Type & U_PMR_RECFLAG) == 0) m.error += "EMF+ record type without its flag; ";
    bool ok = false;
    switch (type) {
      case U_PMR_HEADER: {
        U_PMF_GRAPHICSVERSION version{};
        int dual = 0, video = 0;
        uint32_t dpiX = 0, dpiY = 0;
        ok = U_PMR_HEADER_get(rec, &header, &version, &dual, &video, &dpiX, &dpiY) != 0;
        line << (dual ? " dual" : "") << (video ? " video" : "") << " dpi=" << dpiX << ',' << dpiY;
        break;
      }
      case U_PMR_GETDC: ok = U_PMR_GETDC_get(rec, &header) != 0; break;
      case U_PMR_ENDOFFILE: ok = U_PMR_ENDOFFILE_get(rec, &header) != 0; break;
      default: line << " (not read)"; ok = true; break;
    }
    if (!ok) m.error += std::string(U_pmr_names(type)) + " refused; ";
    m.dump += line.str() + "\n";
    off += hdr.Size;
  }
}

}  // namespace

std::vector<uint8_t> ReadFileBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TMetafile ReadEmf(const std::vector<uint8_t>& bytes) {
  TMetafile m;
  size_t off = 0;
  uint32_t count = 0, lastType = 0;
  U_EMRHEADER header{};
  while (off < bytes.size()) {
    if (bytes.size() - off < sizeof(U_EMR)) {
      m.error += "record header cut short; ";
      break;
    }
    const auto emr = Get<U_EMR>(bytes.data() + off);
    if (emr.nSize < sizeof(U_EMR) || emr.nSize % 4 != 0 || emr.nSize > bytes.size() - off) {
      m.error += "record size out of range; ";
      break;
    }
    // libuemf's parser reads records in place and wants them aligned.
    std::vector<uint32_t> aligned((emr.nSize + 3) / 4);
    std::memcpy(aligned.data(), bytes.data() + off, emr.nSize);
    const auto* rec = reinterpret_cast<const char*>(aligned.data());
    const auto* recBytes = reinterpret_cast<const uint8_t*>(aligned.data());
    std::ostringstream line;
    line << U_emr_names(emr.iType);
    if (!U_emf_record_safe(rec)) m.error += std::string(U_emr_names(emr.iType)) + " refused by the parser; ";
    if (count == 0) {
      if (emr.iType != U_EMR_HEADER || emr.nSize < sizeof(U_EMRHEADER)) {
        m.error += "no header first; ";
        break;
      }
      header = Get<U_EMRHEADER>(recBytes);
      line << " bounds=" << Rect(header.rclBounds) << " frame=" << Rect(header.rclFrame) << " device="
           << header.szlDevice.cx << 'x' << header.szlDevice.cy << "px/" << header.szlMillimeters.cx << 'x'
           << header.szlMillimeters.cy << "mm";
      if (header.dSignature != U_ENHMETA_SIGNATURE) m.error += "bad signature; ";
    } else if (emr.iType == U_EMR_STRETCHDIBITS) {
      const auto r = Get<U_EMRSTRETCHDIBITS>(recBytes);
      line << " dest=" << r.Dest.x << ',' << r.Dest.y << ' ' << r.cDest.x << 'x' << r.cDest.y << " src=" << r.Src.x
           << ',' << r.Src.y << ' ' << r.cSrc.x << 'x' << r.cSrc.y << " bounds=" << Rect(r.rclBounds);
      std::string dib;
      const bool inside = r.offBmiSrc <= emr.nSize && r.cbBmiSrc <= emr.nSize - r.offBmiSrc &&
                          r.offBitsSrc <= emr.nSize && r.cbBitsSrc <= emr.nSize - r.offBitsSrc;
      if (!inside || !DecodeDib(recBytes + r.offBmiSrc, r.cbBmiSrc, recBytes + r.offBitsSrc, r.cbBitsSrc, m.picture,
                                dib))
        m.error += "bitmap record unreadable; ";
      line << ' ' << dib;
    } else if (emr.iType == U_EMR_COMMENT && emr.nSize >= U_SIZE_EMRCOMMENT_EMFPLUS) {
      const auto cbData = Get<uint32_t>(recBytes + 8);
      const auto ident = Get<uint32_t>(recBytes + 12);
      if (ident == U_EMR_COMMENT_EMFPLUSRECORD && cbData >= 4 && cbData <= emr.nSize - 12) {
        line << " EMF+";
        m.dump += line.str() + "\n";
        line.str("");
        ReadEmfPlus(recBytes + 16, cbData - 4, m);
      }
    }
    if (!line.str().empty()) m.dump += line.str() + "\n";
    lastType = emr.iType;
    ++count;
    off += emr.nSize;
  }
  if (m.error.empty()) {
    if (header.nBytes != bytes.size()) m.error += "header byte count differs; ";
    if (header.nRecords != count) m.error += "header record count differs; ";
    if (lastType != U_EMR_EOF) m.error += "no end record last; ";
  }
  return m;
}

TMetafile ReadWmf(const std::vector<uint8_t>& bytes) {
  TMetafile m;
  if (bytes.size() < 40) {
    m.error = "too short";
    return m;
  }
  U_WMRPLACEABLE placeable{};
  U_WMRHEADER header{};
  const auto* base = reinterpret_cast<const char*>(bytes.data());
  const int headerSize = wmfheader_get(base, base + bytes.size(), &placeable, &header);
  if (headerSize <= 0) {
    m.error = "header refused by the parser";
    return m;
  }
  uint16_t sum = 0;
  for (size_t i = 0; i < 20; i += 2) sum ^= Get<uint16_t>(bytes.data() + i);
  std::ostringstream line;
  line << "placeable dst=" << placeable.Dst.left << ',' << placeable.Dst.top << ',' << placeable.Dst.right << ','
       << placeable.Dst.bottom << " inch=" << placeable.Inch << (sum == placeable.Checksum ? "" : " BAD-CHECKSUM");
  m.dump += line.str() + "\n";
  const uint32_t totalWords = static_cast<uint32_t>(header.Sizew[0]) | (static_cast<uint32_t>(header.Sizew[1]) << 16);
  size_t off = static_cast<size_t>(headerSize);
  uint32_t largest = 0, lastType = 0xFFFF;
  while (off < bytes.size()) {
    if (bytes.size() - off < 6) {
      m.error += "record header cut short; ";
      break;
    }
    const uint32_t words = Get<uint16_t>(bytes.data() + off) | (Get<uint16_t>(bytes.data() + off + 2) << 16);
    if (words < 3 || words > (bytes.size() - off) / 2) {
      m.error += "record size out of range; ";
      break;
    }
    largest = std::max(largest, words);
    std::vector<uint16_t> aligned(words);
    std::memcpy(aligned.data(), bytes.data() + off, words * 2);
    const auto* rec = reinterpret_cast<const char*>(aligned.data());
    const uint8_t type = bytes[off + 4];
    std::ostringstream r;
    r << U_wmr_names(type);
    int got = 0;
    switch (type) {
      case U_WMR_SETWINDOWORG & 0xFF:
      case U_WMR_SETWINDOWEXT & 0xFF: {
        U_POINT16 p{};
        got = type == (U_WMR_SETWINDOWORG & 0xFF) ? U_WMRSETWINDOWORG_get(rec, &p) : U_WMRSETWINDOWEXT_get(rec, &p);
        r << ' ' << p.x << ',' << p.y;
        break;
      }
      case U_WMR_STRETCHDIB & 0xFF: {
        U_POINT16 dst{}, cDst{}, src{}, cSrc{};
        uint16_t usage = 0;
        uint32_t rop = 0;
        const char* dib = nullptr;
        got = U_WMRSTRETCHDIB_get(rec, &dst, &cDst, &src, &cSrc, &usage, &rop, &dib);
        r << " dest=" << dst.x << ',' << dst.y << ' ' << cDst.x << 'x' << cDst.y << " src=" << src.x << ',' << src.y
          << ' ' << cSrc.x << 'x' << cSrc.y;
        std::string text;
        const size_t dibOff = dib != nullptr ? static_cast<size_t>(dib - rec) : 0;
        if (got <= 0 || dibOff < 6 || dibOff > words * 2u ||
            !DecodeDib(reinterpret_cast<const uint8_t*>(dib), words * 2u - dibOff,
                       reinterpret_cast<const uint8_t*>(dib) + sizeof(U_BITMAPINFOHEADER),
                       words * 2u - dibOff - sizeof(U_BITMAPINFOHEADER), m.picture, text))
          m.error += "bitmap record unreadable; ";
        r << ' ' << text;
        break;
      }
      case U_WMR_EOF: got = U_WMREOF_get(rec); break;
      default: r << " (not read)"; got = 1; break;
    }
    if (got <= 0) m.error += std::string(U_wmr_names(type)) + " refused by the parser; ";
    m.dump += r.str() + "\n";
    lastType = type;
    off += words * 2u;
  }
  if (m.error.empty()) {
    if (static_cast<uint64_t>(totalWords) * 2 + 22 != bytes.size()) m.error += "header size differs; ";
    if (header.maxSize != largest) m.error += "header largest record differs; ";
    if (lastType != U_WMR_EOF) m.error += "no end record last; ";
  }
  return m;
}

}  // namespace tests::metafile
