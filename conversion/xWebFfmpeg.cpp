// ffmpeg decoding of JPEG files with more than 8 bits per sample.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "base/xFileUtil.h"
#include "conversion/NeutralNameFolder.h"
#include "conversion/xWeb.h"
#include "conversion/xWebCommandLine.h"
#include "conversion/xWebInternal.h"
#include "platform/process/Process.h"
#include "platform/rtl/IniFile.h"

namespace conversion {

namespace {

using platform::StringToUtf8;
using platform::Utf8ToString;

constexpr int64_t kMaxSide = 30000;
constexpr size_t kBmpHeaderSize = 54;

// ffmpeg reads "proto:" prefixes from file names; "file:" is the explicit choice.
String FfmpegFileArg(std::u16string_view fileName) { return u"file:" + MagickFileArg(fileName); }

void PutLE(std::vector<uint8_t>& out, size_t at, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
}

// A PPM header number: blanks and "#" comment lines skipped first; -1 when missing.
int64_t ReadPpmNumber(const std::vector<uint8_t>& data, size_t& pos) {
  while (pos < data.size()) {
    const uint8_t c = data[pos];
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      ++pos;
    } else if (c == '#') {
      while (pos < data.size() && data[pos] != '\n') ++pos;
    } else {
      break;
    }
  }
  if (pos >= data.size() || data[pos] < '0' || data[pos] > '9') return -1;
  int64_t value = 0;
  while (pos < data.size() && data[pos] >= '0' && data[pos] <= '9') {
    if (value < 1000000000) value = value * 10 + (data[pos] - '0');
    ++pos;
  }
  return value;
}

}  // namespace

int JpegSamplePrecision(std::u16string_view FileName) {
  FILE* f = fopen(StringToUtf8(FileName).c_str(), "rbe");
  if (f == nullptr) return 0;
  struct Closer {
    FILE* f;
    ~Closer() { fclose(f); }
  } closer{f};
  if (fgetc(f) != 0xFF || fgetc(f) != 0xD8) return 0;
  for (;;) {
    int c = fgetc(f);
    if (c != 0xFF) return 0;
    do c = fgetc(f);
    while (c == 0xFF);
    if (c == EOF || c == 0xD9 || c == 0xDA) return 0;
    if (c == 0x01 || (c >= 0xD0 && c <= 0xD7)) continue;
    const int hi = fgetc(f);
    const int lo = fgetc(f);
    if (hi == EOF || lo == EOF) return 0;
    const int length = (hi << 8) | lo;
    if (length < 2) return 0;
    if (c < 0xC0 || c > 0xCF || c == 0xC4 || c == 0xC8 || c == 0xCC) {
      if (fseek(f, length - 2, SEEK_CUR) != 0) return 0;
      continue;
    }
    const int precision = fgetc(f);
    return precision == EOF ? 0 : precision;
  }
}

String FindFfmpegExe() {
  const String beside = base::ExeDir() + u"ffmpeg";
  if (detail::IsExecutableFile(beside)) return beside;
  // The fixed fallback location became this setting.
  platform::IniFile ini;
  try {
    ini = platform::IniFile(std::filesystem::path(StringToUtf8(detail::ProgramIniFileName())));
  } catch (...) {
  }
  const String configured = ini.ReadString(u"Ffmpeg", u"App");
  if (!configured.empty()) return detail::IsExecutableFile(configured) ? configured : String();
  return Utf8ToString(platform::process::FindProgram("ffmpeg"));
}

std::vector<uint8_t> PpmToBmp(const std::vector<uint8_t>& Ppm) {
  if (Ppm.size() < 16 || Ppm[0] != 'P' || Ppm[1] != '6') return {};
  size_t pos = 2;
  const int64_t width = ReadPpmNumber(Ppm, pos);
  const int64_t height = ReadPpmNumber(Ppm, pos);
  const int64_t maxValue = ReadPpmNumber(Ppm, pos);
  if (width < 1 || width > kMaxSide || height < 1 || height > kMaxSide || maxValue < 256) return {};
  ++pos;  // the one whitespace byte before the samples
  const uint64_t samples = static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 3;
  if (pos > Ppm.size() || Ppm.size() - pos < samples * 2) return {};
  const uint8_t* data = Ppm.data() + pos;
  uint32_t lowest = 65535, highest = 0;
  for (uint64_t i = 0; i < samples; ++i) {
    const uint32_t s = (static_cast<uint32_t>(data[2 * i]) << 8) | data[2 * i + 1];
    lowest = std::min(lowest, s);
    highest = std::max(highest, s);
  }
  if (lowest == highest) return {};
  const size_t stride = (3 * static_cast<size_t>(width) + 3) & ~static_cast<size_t>(3);
  const size_t imageSize = stride * static_cast<size_t>(height);
  std::vector<uint8_t> bmp(kBmpHeaderSize + imageSize, 0);
  bmp[0] = 'B';
  bmp[1] = 'M';
  PutLE(bmp, 2, static_cast<uint32_t>(bmp.size()), 4);
  PutLE(bmp, 10, kBmpHeaderSize, 4);
  PutLE(bmp, 14, 40, 4);
  PutLE(bmp, 18, static_cast<uint32_t>(width), 4);
  PutLE(bmp, 22, static_cast<uint32_t>(height), 4);
  PutLE(bmp, 26, 1, 2);
  PutLE(bmp, 28, 24, 2);
  const uint32_t range = highest - lowest;
  for (int64_t r = 0; r < height; ++r) {
    uint8_t* row = bmp.data() + kBmpHeaderSize + static_cast<size_t>(height - 1 - r) * stride;
    const uint8_t* in = data + static_cast<size_t>(r) * static_cast<size_t>(width) * 6;
    for (int64_t x = 0; x < width; ++x) {
      uint8_t rgb[3];
      for (int ch = 0; ch < 3; ++ch) {
        const uint32_t s = (static_cast<uint32_t>(in[x * 6 + ch * 2]) << 8) | in[x * 6 + ch * 2 + 1];
        rgb[ch] = static_cast<uint8_t>((s - lowest) * 255 / range);
      }
      row[x * 3] = rgb[2];
      row[x * 3 + 1] = rgb[1];
      row[x * 3 + 2] = rgb[0];
    }
  }
  return bmp;
}

bool FfmpegToBmp(std::u16string_view Src, std::u16string_view BmpFile, int32_t TimeLimitMs) {
  const String ffmpeg = FindFfmpegExe();
  if (ffmpeg.empty()) return false;
  // ffmpeg reads "%d" in an input name as a numbered sequence: it gets a name of ours.
  NeutralNameFolder work(u"");
  const String input = work.Bring(Src, u"source");
  if (input.empty()) return false;
  const String ppm = base::TempFileWithExt(u"ppm");
  try {
    RunProgram(ffmpeg,
               {u"-v", u"error", u"-y", u"-i", FfmpegFileArg(input), u"-frames:v", u"1", u"-pix_fmt", u"rgb48be",
                FfmpegFileArg(ppm)},
               TimeLimitMs, nullptr, u"");
    const std::vector<uint8_t> bmp = PpmToBmp(base::ReadFileBytes(ppm));
    bool result = false;
    if (!bmp.empty()) {
      base::WriteFileBytes(bmp, BmpFile);
      result = detail::FileBytes(BmpFile) > static_cast<int64_t>(kBmpHeaderSize);
    }
    base::detail::DeleteTempFile(ppm);
    return result;
  } catch (...) {
    base::detail::DeleteTempFile(ppm);
    throw;
  }
}

}  // namespace conversion
