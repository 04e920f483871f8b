// Text widths in installed faces and along CSS family lists, as the binary readers
// measure list labels, tabs and stretched WordArt text.
#include <gtest/gtest.h>

#include <optional>

#include "platform/text/FontMatch.h"
#include "vyk/htoffice/GdiTextWidth.h"

namespace tests::office {
namespace {

std::string FaceFile(std::u16string_view Family, int Weight) {
  platform::text::TFaceRequest request;
  request.Weight = Weight;
  const std::optional<platform::text::TFaceLocation> at = platform::text::FindFace(Family, request);
  return at ? at->File : std::string();
}

bool EndsWith(const std::string& S, const std::string& Tail) {
  return S.size() >= Tail.size() && S.compare(S.size() - Tail.size(), Tail.size(), Tail) == 0;
}

TEST(GdiTextWidth, WidthsScaleWithThePointSizeAt96Dpi) {
  // The widths below are DejaVu Sans's (fonts-dejavu-core): M advances 1767 of 2048 units.
  ASSERT_TRUE(EndsWith(FaceFile(u"DejaVu Sans", 400), "DejaVuSans.ttf")) << FaceFile(u"DejaVu Sans", 400);
  ASSERT_TRUE(EndsWith(FaceFile(u"DejaVu Sans", 700), "DejaVuSans-Bold.ttf"));
  const double w12 = vyk::GdiTextWidthPx(u"DejaVu Sans", 12, false, false, u"M");
  EXPECT_NEAR(w12, 16.0 * 1767 / 2048, 0.01);
  EXPECT_NEAR(vyk::GdiTextWidthPx(u"DejaVu Sans", 24, false, false, u"M"), 2 * w12, 1e-9);
  EXPECT_NEAR(vyk::GdiTextWidthPx(u"DejaVu Sans", 12, false, false, u"MM"), 2 * w12, 1e-9);
  // Bold measures in the bold face, which is wider.
  EXPECT_GT(vyk::GdiTextWidthPx(u"DejaVu Sans", 12, true, false, u"M"), w12);
}

TEST(GdiTextWidth, AFaceNotInstalledMeasuresNothing) {
  EXPECT_EQ(vyk::GdiTextWidthPx(u"No Such Family Anywhere", 12, false, false, u"M"), 0);
  EXPECT_EQ(vyk::GdiTextWidthPx(u"", 12, false, false, u"M"), 0);
  EXPECT_EQ(vyk::GdiTextWidthPx(u"DejaVu Sans", 0, false, false, u"M"), 0);
  EXPECT_EQ(vyk::GdiTextWidthPx(u"DejaVu Sans", 12, false, false, u""), 0);
}

TEST(GdiTextWidth, AFamilyListMeasuresInItsFirstFaceThatMeasures) {
  // Arial measures in its metric-compatible stand-in (fonts-liberation2).
  ASSERT_TRUE(EndsWith(FaceFile(u"Arial", 400), "LiberationSans-Regular.ttf")) << FaceFile(u"Arial", 400);
  const double arial = vyk::GdiTextWidthPx(u"Arial", 11, false, false, u"1.1.");
  ASSERT_GT(arial, 10);
  const double dejaVu = vyk::GdiTextWidthPx(u"DejaVu Sans", 11, false, false, u"1.1.");
  ASSERT_NE(arial, dejaVu);
  struct TCase {
    const char16_t* List;
    double Width;
  };
  const TCase cases[] = {
      {u"Foo, Arial", arial},
      {u"Arial, DejaVu Sans", arial},
      {u" 'No Such Face' , \"DejaVu Sans\", serif", dejaVu},
      {u"No Such Face,  DejaVu Sans  ", dejaVu},
      {u"'Foo, Arial'", 0},  // one quoted name that is not installed
      {u"'Foo, Arial", 0},   // an unclosed quote ends the list
      {u"Foo", 0},
      {u"Foo,", 0},
      {u"", 0},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(vyk::FontListTextWidthPx(c.List, 11, false, false, u"1.1."), c.Width)
        << std::string(c.List, c.List + std::char_traits<char16_t>::length(c.List));
}

}  // namespace
}  // namespace tests::office
