// Label measuring: the eight-face cache (keys, turns of replacement, faces that are not
// installed), the path without the lock, widths against HarfBuzz's for the pinned
// Liberation Serif, and measuring from several threads at once.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/text/FontMatch.h"
#include "vyk/htoffice/GdiTextWidth.h"
#include "vyk/htoffice/docx/DOCXLabelFonts.h"

namespace tests::office {
namespace {

using platform::StringToUtf8;

// The stand-in of Times New Roman the widths below were taken from.
const std::string kLiberationSerif = "/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf";

std::string Keys() {
  std::string out;
  for (const platform::String& key : vyk::DocxLabelFontCacheKeys()) out += "[" + StringToUtf8(key) + "]";
  return out;
}

std::u16string MissingFace(int N) { return u"No Such Face " + platform::Utf8ToString(std::to_string(N)); }

TEST(DOCXLabelFonts, TheCacheReplacesInTurn) {
  vyk::ClearDocxLabelFontCache();
  for (int i = 0; i < 8; ++i) EXPECT_EQ(vyk::DocxLabelTextWidth(MissingFace(i), 10, false, false, u"1."), 0);
  EXPECT_EQ(vyk::DocxLabelFontCacheKeys().size(), vyk::kDocxLabelFontSlots);
  // A face asked for again keeps its slot; a ninth replaces the first, a tenth the second.
  vyk::DocxLabelTextWidth(MissingFace(3), 10, false, false, u"1.");
  vyk::DocxLabelTextWidth(MissingFace(8), 10, false, false, u"1.");
  vyk::DocxLabelTextWidth(MissingFace(9), 10, false, false, u"1.");
  EXPECT_EQ(Keys(),
            "[no such face 8|00][no such face 9|00][no such face 2|00][no such face 3|00][no such face 4|00]"
            "[no such face 5|00][no such face 6|00][no such face 7|00]");
  vyk::ClearDocxLabelFontCache();
  EXPECT_EQ(Keys(), "");
}

TEST(DOCXLabelFonts, BoldItalicAndMissingFaces) {
  vyk::ClearDocxLabelFontCache();
  const double regular = vyk::DocxLabelTextWidth(u"Times New Roman", 11, false, false, u"WM");
  const double bold = vyk::DocxLabelTextWidth(u"Times New Roman", 11, true, false, u"WM");
  vyk::DocxLabelTextWidth(u"Times New Roman", 11, false, true, u"WM");
  EXPECT_GT(regular, 0);
  EXPECT_GT(bold, regular);
  EXPECT_EQ(vyk::DocxLabelTextWidth(u"No Such Face", 11, false, false, u"WM"), 0);
  EXPECT_EQ(Keys(), "[times new roman|00][times new roman|10][times new roman|01][no such face|00]");
  // The fallback family of the cell fit is drawn by its look-alike.
  EXPECT_GT(vyk::DocxLabelTextWidth(u"Segoe UI", 11, false, false, u"1."), 0);
  // A missing family is passed over for the next one.
  EXPECT_DOUBLE_EQ(vyk::DocxLabelTextWidthInFamilies(u"No Such Face, Times New Roman", 11, false, false, u"WM"),
                   regular);
  vyk::ClearDocxLabelFontCache();
}

TEST(DOCXLabelFonts, WidthsMatchHarfBuzz) {
  platform::text::TFaceRequest request;
  const auto location = platform::text::FindFace(u"Times New Roman", request);
  ASSERT_TRUE(location);
  ASSERT_EQ(location->File, kLiberationSerif) << "the widths below are of that file";
  // hb-shape --features=-kern of each text in that file: the advances' sum in font
  // units over 2048, at 11 pt and 96 dpi.
  struct TCase {
    std::u16string Text;
    double Px;
  };
  for (const TCase& c : {TCase{u"12.10.11.  ", 8704 / 2048.0 * 11 * 96 / 72}, {u"1.1.  ", 4096 / 2048.0 * 11 * 96 / 72},
                         {u"IV.  ", 3697 / 2048.0 * 11 * 96 / 72}}) {
    EXPECT_NEAR(vyk::DocxLabelTextWidth(u"Times New Roman", 11, false, false, c.Text), c.Px, 0.5)
        << StringToUtf8(platform::String(c.Text));
  }
  vyk::FreeDocxLabelFontLock();
  // "IV" and "11" are kerned pairs of the face: a label measures without kerning, with
  // the cache and without it, where the shared text-width helper measures.
  for (const TCase& c : {TCase{u"12.10.11.  ", 8704 / 2048.0 * 11 * 96 / 72}, {u"IV.  ", 3697 / 2048.0 * 11 * 96 / 72}}) {
    EXPECT_NEAR(vyk::DocxLabelTextWidth(u"Times New Roman", 11, false, false, c.Text), c.Px, 0.5) << "uncached";
    EXPECT_NEAR(vyk::GdiTextWidthPx(u"Times New Roman", 11, false, false, c.Text), c.Px, 0.5) << "GdiTextWidthPx";
  }
  vyk::CreateDocxLabelFontLock();
  vyk::ClearDocxLabelFontCache();
}

TEST(DOCXLabelFonts, WithoutTheLockNothingIsCached) {
  vyk::ClearDocxLabelFontCache();
  const double cached = vyk::DocxLabelTextWidth(u"Times New Roman", 11, false, false, u"12.10.11.  ");
  vyk::FreeDocxLabelFontLock();
  const double uncached = vyk::DocxLabelTextWidth(u"Arial", 11, false, false, u"12.10.11.  ");
  const double again = vyk::DocxLabelTextWidth(u"Times New Roman", 11, false, false, u"12.10.11.  ");
  const std::string keys = Keys();
  vyk::CreateDocxLabelFontLock();
  EXPECT_GT(uncached, 0);
  EXPECT_NEAR(again, cached, 0.05);
  EXPECT_EQ(keys, "[times new roman|00]");
  vyk::ClearDocxLabelFontCache();
}

TEST(DOCXLabelFonts, ThreadsMeasureAsOneDoes) {
  vyk::ClearDocxLabelFontCache();
  // Twelve faces for eight slots, so the threads replace each other's entries.
  const std::vector<std::u16string> faces = {u"Times New Roman", u"Arial",      u"Courier New", u"Segoe UI",
                                             MissingFace(1),     MissingFace(2), MissingFace(3), u"Georgia",
                                             u"Verdana",         u"Calibri",     u"Cambria",     u"Tahoma"};
  const std::u16string text = u"12.10.11.  ";
  std::vector<double> expected;
  for (const std::u16string& face : faces) expected.push_back(vyk::DocxLabelTextWidth(face, 11, false, false, text));
  std::vector<std::vector<double>> seen(8);
  std::vector<std::thread> threads;
  for (size_t t = 0; t < seen.size(); ++t)
    threads.emplace_back([&, t] {
      for (int round = 0; round < 20; ++round)
        for (size_t i = 0; i < faces.size(); ++i) {
          const size_t f = (i + t) % faces.size();
          const double w = vyk::DocxLabelTextWidth(faces[f], 11, false, false, text);
          if (w != expected[f]) seen[t].push_back(w);
        }
    });
  for (std::thread& thread : threads) thread.join();
  for (size_t t = 0; t < seen.size(); ++t) EXPECT_TRUE(seen[t].empty()) << "thread " << t;
  vyk::ClearDocxLabelFontCache();
}

}  // namespace
}  // namespace tests::office
