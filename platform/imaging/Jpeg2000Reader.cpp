#include "platform/imaging/Jpeg2000Reader.h"

#include <openjpeg.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "platform/imaging/CodecSupport.h"

namespace platform::imaging {

namespace {

struct TMemorySource {
  const uint8_t* Data;
  size_t Size;
  size_t Pos;
};

OPJ_SIZE_T ReadMemory(void* Buffer, OPJ_SIZE_T Count, void* User) {
  auto* source = static_cast<TMemorySource*>(User);
  if (source->Pos >= source->Size) return static_cast<OPJ_SIZE_T>(-1);
  const size_t n = std::min<size_t>(Count, source->Size - source->Pos);
  std::memcpy(Buffer, source->Data + source->Pos, n);
  source->Pos += n;
  return n;
}

OPJ_OFF_T SkipMemory(OPJ_OFF_T Count, void* User) {
  auto* source = static_cast<TMemorySource*>(User);
  if (Count < 0) {
    const size_t back = std::min<size_t>(static_cast<size_t>(-Count), source->Pos);
    source->Pos -= back;
    return -static_cast<OPJ_OFF_T>(back);
  }
  const size_t n = std::min<size_t>(static_cast<size_t>(Count), source->Size - source->Pos);
  source->Pos += n;
  return static_cast<OPJ_OFF_T>(n);
}

OPJ_BOOL SeekMemory(OPJ_OFF_T At, void* User) {
  auto* source = static_cast<TMemorySource*>(User);
  if (At < 0 || static_cast<uint64_t>(At) > source->Size) return OPJ_FALSE;
  source->Pos = static_cast<size_t>(At);
  return OPJ_TRUE;
}

void Quiet(const char*, void*) {}

// The JP2 signature box; anything else is taken as a raw codestream.
bool IsJp2(const uint8_t* Data, size_t Size) {
  static constexpr uint8_t kSignature[] = {0, 0, 0, 0x0C, 'j', 'P', ' ', ' ', 0x0D, 0x0A, 0x87, 0x0A};
  return Size >= sizeof kSignature && std::memcmp(Data, kSignature, sizeof kSignature) == 0;
}

uint8_t ToByte(int32_t Value, const opj_image_comp_t& Comp) {
  if (Comp.sgnd) Value += 1 << (Comp.prec - 1);
  if (Value < 0) return 0;
  const uint32_t max = (uint32_t{1} << Comp.prec) - 1;
  if (static_cast<uint32_t>(Value) >= max) return 255;
  if (Comp.prec == 8) return static_cast<uint8_t>(Value);
  return static_cast<uint8_t>((static_cast<uint64_t>(Value) * 255 + max / 2) / max);
}

// One plane into every Step-th byte of Out, a subsampled plane repeating its samples.
void CopyPlane(const opj_image_comp_t& Comp, int32_t Width, int32_t Height, uint8_t* Out, size_t Step) {
  for (int32_t y = 0; y < Height; ++y) {
    const OPJ_INT32* row = Comp.data + static_cast<size_t>(y / static_cast<int32_t>(Comp.dy)) * Comp.w;
    for (int32_t x = 0; x < Width; ++x, Out += Step) *Out = ToByte(row[x / static_cast<int32_t>(Comp.dx)], Comp);
  }
}

// sYCC (IEC 61966-2-1, Amendment 1) to sRGB: full-range Y'CbCr with the BT.601
// weights, chroma centred on 128.
void SyccToRgb(std::vector<uint8_t>& Samples) {
  const auto clamp = [](double V) { return static_cast<uint8_t>(std::clamp(std::lround(V), 0L, 255L)); };
  for (size_t i = 0; i + 2 < Samples.size(); i += 3) {
    const double y = Samples[i], cb = Samples[i + 1] - 128.0, cr = Samples[i + 2] - 128.0;
    Samples[i] = clamp(y + 1.402 * cr);
    Samples[i + 1] = clamp(y - 0.344136 * cb - 0.714136 * cr);
    Samples[i + 2] = clamp(y + 1.772 * cb);
  }
}

}  // namespace

bool DecodeJpeg2000(const uint8_t* Data, size_t Size, TJpeg2000Picture& Res) {
  Res = TJpeg2000Picture{};
  if (!Data || Size < 2) return false;
  const bool jp2 = IsJp2(Data, Size);
  // A raw codestream opens with its SOC marker.
  if (!jp2 && !(Data[0] == 0xFF && Data[1] == 0x4F)) return false;
  std::unique_ptr<opj_codec_t, void (*)(opj_codec_t*)> codec(opj_create_decompress(jp2 ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K),
                                                             opj_destroy_codec);
  if (!codec) return false;
  opj_set_info_handler(codec.get(), Quiet, nullptr);
  opj_set_warning_handler(codec.get(), Quiet, nullptr);
  opj_set_error_handler(codec.get(), Quiet, nullptr);
  opj_dparameters_t parameters;
  opj_set_default_decoder_parameters(&parameters);
  if (!opj_setup_decoder(codec.get(), &parameters)) return false;

  TMemorySource source{Data, Size, 0};
  std::unique_ptr<opj_stream_t, void (*)(opj_stream_t*)> stream(opj_stream_create(64 * 1024, OPJ_TRUE),
                                                                 opj_stream_destroy);
  if (!stream) return false;
  opj_stream_set_user_data(stream.get(), &source, nullptr);
  opj_stream_set_user_data_length(stream.get(), Size);
  opj_stream_set_read_function(stream.get(), ReadMemory);
  opj_stream_set_skip_function(stream.get(), SkipMemory);
  opj_stream_set_seek_function(stream.get(), SeekMemory);

  opj_image_t* raw = nullptr;
  if (!opj_read_header(stream.get(), codec.get(), &raw) || !raw) {
    if (raw) opj_image_destroy(raw);
    return false;
  }
  std::unique_ptr<opj_image_t, void (*)(opj_image_t*)> image(raw, opj_image_destroy);
  if (image->numcomps == 0 || image->numcomps > kMaxJpeg2000Colors + 1 || image->x1 <= image->x0 ||
      image->y1 <= image->y0)
    return false;
  const int64_t width = int64_t{image->x1} - image->x0, height = int64_t{image->y1} - image->y0;
  if (!SizeAcceptable(width, height)) return false;
  // The header's sizes are checked before the tiles are decoded, so a lying header
  // allocates nothing.
  if (!opj_decode(codec.get(), stream.get(), image.get()) || !opj_end_decompress(codec.get(), stream.get()))
    return false;

  std::vector<const opj_image_comp_t*> colors;
  const opj_image_comp_t* alpha = nullptr;
  for (OPJ_UINT32 i = 0; i < image->numcomps; ++i) {
    const opj_image_comp_t& comp = image->comps[i];
    // A subsampled plane covers the picture at its own step.
    if (!comp.data || comp.prec < 1 || comp.prec > 31 || comp.dx < 1 || comp.dy < 1 || comp.dx > 255 ||
        comp.dy > 255 || int64_t{comp.w} < (width + comp.dx - 1) / comp.dx ||
        int64_t{comp.h} < (height + comp.dy - 1) / comp.dy)
      return false;
    if (comp.alpha && !alpha)
      alpha = &comp;
    else
      colors.push_back(&comp);
  }
  // A fifth plane without the alpha mark is taken as alpha (RGBA and CMYKA codestreams
  // carry no channel definitions).
  if (!alpha && (colors.size() == 2 || colors.size() == 5)) {
    alpha = colors.back();
    colors.pop_back();
  }
  if (colors.empty() || colors.size() == 2 || colors.size() > static_cast<size_t>(kMaxJpeg2000Colors)) return false;

  Res.Width = static_cast<int32_t>(width);
  Res.Height = static_cast<int32_t>(height);
  Res.Colors = static_cast<int32_t>(colors.size());
  const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
  const size_t step = colors.size();
  Res.Samples.resize(pixels * step);
  for (size_t c = 0; c < step; ++c) CopyPlane(*colors[c], Res.Width, Res.Height, Res.Samples.data() + c, step);
  // OpenJPEG names the colour box's space but leaves sYCC and e-sYCC samples as they
  // are; a palette (pclr and cmap boxes) it has already applied. e-sYCC has the same
  // Y'CbCr weights: its wider range of colours is clipped to sRGB's.
  if ((image->color_space == OPJ_CLRSPC_SYCC || image->color_space == OPJ_CLRSPC_EYCC) && step == 3)
    SyccToRgb(Res.Samples);
  if (alpha) {
    Res.HasAlpha = true;
    Res.Alpha.resize(pixels);
    CopyPlane(*alpha, Res.Width, Res.Height, Res.Alpha.data(), 1);
  }
  return true;
}

}  // namespace platform::imaging
