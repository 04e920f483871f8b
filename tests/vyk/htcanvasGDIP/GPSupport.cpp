#include "tests/vyk/htcanvasGDIP/GPSupport.h"

#include <gtest/gtest.h>
#include <hb.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "vyk/htcanvas/MetaCanvas.h"
#include "vyk/htcanvas/MetaList.h"

namespace tests {

bool WritingReferences() {
  const char* v = std::getenv("TESSIVO_WRITE_REFERENCES");
  return v && std::string(v) == "1";
}

int64_t Outliers(const platform::graphics::TSurface& A, const platform::graphics::TSurface& B, int Tolerance) {
  if (A.Width() != B.Width() || A.Height() != B.Height()) return int64_t{A.Width()} * A.Height() + 1;
  int64_t out = 0;
  for (int y = 0; y < A.Height(); ++y)
    for (int x = 0; x < A.Width(); ++x) {
      const uint32_t p = A.Pixel(x, y), q = B.Pixel(x, y);
      for (int shift = 0; shift < 32; shift += 8)
        if (std::abs(static_cast<int>((p >> shift) & 0xFF) - static_cast<int>((q >> shift) & 0xFF)) > Tolerance) {
          ++out;
          break;
        }
    }
  return out;
}

void ExpectSceneMatchesReference(const char* Name, const std::filesystem::path& Reference,
                                 const std::function<std::unique_ptr<platform::graphics::TSurface>()>& Draw) {
  constexpr int kChannelTolerance = 24;
  constexpr double kOutlierShare = 0.002;
  auto drawn = Draw();
  if (WritingReferences()) {
    std::filesystem::create_directories(Reference.parent_path());
    ASSERT_TRUE(drawn->WritePng(Reference.string()));
    GTEST_SKIP() << "written " << Reference;
  }
  auto reference = platform::graphics::TSurface::ReadPng(Reference.string());
  ASSERT_TRUE(reference) << Reference;
  EXPECT_LE(Outliers(*drawn, *reference, kChannelTolerance),
            static_cast<int64_t>(kOutlierShare * drawn->Width() * drawn->Height()))
      << Name;
  // Drawing twice gives the same pixels.
  EXPECT_EQ(Outliers(*drawn, *Draw(), kChannelTolerance), 0);
}

std::unique_ptr<platform::graphics::TSurface> PagesSideBySide(vyk::THtMetaCanvas& Pages, int32_t Count, int32_t PageW,
                                                              int32_t PageH) {
  TGPScene scene(PageW * Count + 10 * (Count - 1), PageH);
  scene.Canvas.Clear(0xFF808080);
  for (int32_t i = 0; i < Pages.PageCount() && i < Count; ++i) {
    auto* page = dynamic_cast<vyk::THtPageMeta*>(Pages.GetPage(i));
    if (!page) continue;
    scene.Canvas.SaveState();
    scene.Canvas.TranslateTransform(float(i * (PageW + 10)), 0);
    scene.Canvas.FillRectangle(scene.Canvas.GetBrush(0xFFFFFFFF), 0, 0, PageW, PageH);
    page->Meta->Play(&scene.Canvas, 1);
    scene.Canvas.RestoreState();
  }
  scene.End();
  return scene.Surface.Copy();
}

int64_t HarfBuzzUnits(const std::string& File, std::u16string_view Text, unsigned Index) {
  hb_blob_t* blob = hb_blob_create_from_file(File.c_str());
  hb_face_t* face = hb_face_create(blob, Index);
  hb_font_t* font = hb_font_create(face);
  hb_font_set_scale(font, 1000, 1000);
  hb_buffer_t* buffer = hb_buffer_create();
  hb_buffer_add_utf16(buffer, reinterpret_cast<const uint16_t*>(Text.data()), static_cast<int>(Text.size()), 0, -1);
  hb_buffer_guess_segment_properties(buffer);
  hb_shape(font, buffer, nullptr, 0);
  unsigned int count = 0;
  const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &count);
  int64_t units = 0;
  for (unsigned int i = 0; i < count; ++i) units += pos[i].x_advance;
  hb_buffer_destroy(buffer);
  hb_font_destroy(font);
  hb_face_destroy(face);
  hb_blob_destroy(blob);
  return units;
}

std::string AlphaRow(const platform::graphics::TSurface& S, int32_t Y, uint8_t Level) {
  std::string out;
  for (int32_t x = 0; x < S.Width(); ++x) out += (S.Pixel(x, Y) >> 24) >= Level ? '#' : '.';
  return out;
}

uint32_t StraightPixel(const platform::graphics::TSurface& S, int32_t X, int32_t Y) {
  const uint32_t p = S.Pixel(X, Y);
  const uint32_t a = p >> 24;
  if (a == 0) return 0;
  const auto straight = [&](int shift) { return std::min<uint32_t>(255, (((p >> shift) & 0xFF) * 255 + a / 2) / a); };
  return a << 24 | straight(16) << 16 | straight(8) << 8 | straight(0);
}

std::vector<uint8_t> FileBytes(const std::string& File) {
  std::ifstream in(File, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<uint8_t> RenamedLiberationFont(const std::string& File) {
  std::vector<uint8_t> bytes = FileBytes(File);
  const std::string ascii = "Liberation";
  std::string wide;
  for (char c : ascii) wide += {'\0', c};
  for (const std::string& from : {ascii, wide}) {
    std::string to = from;
    to[from.size() == ascii.size() ? 0 : 1] = 'X';
    for (auto it = bytes.begin(); (it = std::search(it, bytes.end(), from.begin(), from.end())) != bytes.end();)
      it = std::copy(to.begin(), to.end(), it);
  }
  return bytes;
}

}  // namespace tests
