// Generic families and aliases, the installed-family test with its reductions, and the
// generic families resolved to the faces installed on this machine.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/text/FontMatch.h"
#include "tests/vyk/htcanvas/FaceCanvas.h"
#include "tests/vyk/htcanvas/FontTestSupport.h"
#include "tests/vyk/htcanvas/TestCanvas.h"
#include "vyk/htcanvas/Canvas.h"
#include "vyk/htcanvas/FontHooks.h"
#include "vyk/htdictionary.h"
#include "vyk/htutils/FastStringList.h"

namespace vyk {
namespace {

// A canvas class listing a fixed set of families and counting how often it lists them.
class TListCanvasClass : public THtCanvasClassInfo {
 public:
  using THtCanvasClassInfo::THtCanvasClassInfo;

  THtStringList* AllFonts() const override {
    static THtStringList fonts(16, false);
    return &fonts;
  }
  void GetFonts(TFastStringList& List) const override {
    ++Listings();
    for (const char16_t* name : {u"Consolas", u"Arial", u"Segoe UI", u"DejaVu Sans Light", u"Lucida Calligraphy"})
      List.Add(name);
  }

  static int& Listings() {
    static int count = 0;
    return count;
  }
};

class TListCanvas : public THtCanvas {
  HT_CANVAS_CLASS(TListCanvas, TListCanvasClass)
};
HT_CANVAS_CLASS_IMPL(TListCanvas, THtCanvas, TListCanvasClass);

// The same families in a list of its own.
class TFreshCanvasClass : public TListCanvasClass {
 public:
  using TListCanvasClass::TListCanvasClass;
  THtStringList* AllFonts() const override {
    static THtStringList fonts(16, false);
    return &fonts;
  }
};

const THtCanvasClassInfo& Installed() { return tests::TFaceCanvas::ClassInfo; }

String Decoded(const THtCanvasClassInfo& Class, String Family) {
  Class.DecodeFontFamily(Family);
  return Family;
}

TEST(TDecodeFontFamily, GenericsAndAliases) {
  const std::pair<const char16_t*, const char16_t*> cases[] = {
      {u"Helvetica", u"Arial"},         {u"HELVETICA", u"Arial"},
      {u"monospace", u"Courier New"},   {u"MonoSpace", u"Courier New"},
      {u"serif", u"Times New Roman"},   {u"sans-serif", u"Arial"},
      {u"system-ui", u"Segoe UI"},      {u"cursive", u"Lucida Calligraphy"},
      {u"fantasy", u"Harrington"},      {u"times", u"Times New Roman"},
      {u"Helvetica Neue", u"Helvetica Neue"}, {u"", u""},
  };
  // Consolas is not installed here: monospace falls back to Courier New.
  for (const auto& [name, family] : cases) EXPECT_EQ(Decoded(Installed(), name), family) << platform::StringToUtf8(name);
  EXPECT_EQ(Decoded(TListCanvas::ClassInfo, u"MONOSPACE"), u"Consolas");
}

String CursiveStandIn;
void GenericStandIn(String& Result, std::u16string_view Family, int32_t Kind, int32_t Mode, void* Extra, int32_t Limit) {
  EXPECT_TRUE(Family.empty());
  EXPECT_EQ(Mode, 2);
  EXPECT_EQ(Extra, nullptr);
  EXPECT_EQ(Limit, -1);
  Result = Kind == 4 ? CursiveStandIn : String(u"Fantasy Stand-in");
}

TEST(TDecodeFontFamily, GenericStandInHook) {
  // The test canvas knows only Arial and Times New Roman.
  const THtCanvasClassInfo& few = tests::TTestCanvas::ClassInfo;
  EXPECT_EQ(Decoded(few, u"cursive"), u"Lucida Calligraphy");  // no hook: the name even when missing
  HtGenericFamilyStandIn = GenericStandIn;
  CursiveStandIn = u"Z003";
  EXPECT_EQ(Decoded(few, u"cursive"), u"Z003");
  EXPECT_EQ(Decoded(few, u"fantasy"), u"Fantasy Stand-in");
  CursiveStandIn.clear();  // an empty answer keeps the name
  EXPECT_EQ(Decoded(few, u"cursive"), u"Lucida Calligraphy");
  // Classes that have the family keep it without asking.
  CursiveStandIn = u"Z003";
  EXPECT_EQ(Decoded(TListCanvas::ClassInfo, u"cursive"), u"Lucida Calligraphy");
  EXPECT_EQ(Decoded(Installed(), u"cursive"), u"Lucida Calligraphy");
  HtGenericFamilyStandIn = nullptr;
  EXPECT_FALSE(FamilyStandInEnabled());
  EXPECT_FALSE(StyleSuffixEnabled());
}

TEST(THasFont, ReducesWeightAndStyleWords) {
  const THtCanvasClassInfo& c = TListCanvas::ClassInfo;
  // Another test may have listed the class's fonts already, or made it list them anew.
  const int32_t listed = TListCanvasClass::Listings();
  EXPECT_TRUE(c.HasFont(u"Arial"));
  EXPECT_TRUE(c.HasFont(u"ARIAL BOLD"));
  EXPECT_TRUE(c.HasFont(u"Segoe UI Semibold Narrow"));  // " narrow", then " semibold"
  EXPECT_TRUE(c.HasFont(u"Segoe UI Black"));
  EXPECT_TRUE(c.HasFont(u"DejaVu Sans Light"));         // installed under that very name
  EXPECT_FALSE(c.HasFont(u"Segoe UI Narrow Semibold"));  // endings are cut in their order only
  EXPECT_FALSE(c.HasFont(u"Arial Italic"));              // style words need the hook
  {
    tests::TKnownFamilies known({u"Arial"});
    EXPECT_TRUE(c.HasFont(u"Arial Italic"));
    EXPECT_TRUE(c.HasFont(u"Arial Bold Italic"));
  }
  EXPECT_FALSE(c.HasFont(u"Times"));
  EXPECT_LE(TListCanvasClass::Listings() - listed, 1);  // listed once at most
  EXPECT_EQ(c.MonoFace(), u"Consolas");
  EXPECT_EQ(Installed().MonoFace(), u"Courier New");
}

// A class that nobody asked yet, asked from several threads at once: the families
// are listed once and every answer is right.
class TFreshCanvas : public TListCanvas {
  HT_CANVAS_CLASS(TFreshCanvas, TFreshCanvasClass)
};

TEST(THasFont, FromSeveralThreads) {
  const int before = TListCanvasClass::Listings();
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 6; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 200; ++i)
        if (!TFreshCanvas::ClassInfo.HasFont(u"Arial Bold") || TFreshCanvas::ClassInfo.HasFont(u"Times")) ++wrong;
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_EQ(TListCanvasClass::Listings() - before, 1);
}

HT_CANVAS_CLASS_IMPL(TFreshCanvas, TListCanvas, TFreshCanvasClass);

// Each generic family decodes to a family installed here, whose face is the file of
// the Debian package standing in for it.
TEST(TDecodeFontFamily, GenericFamiliesResolveToInstalledFaces) {
  const std::pair<const char16_t*, const char*> cases[] = {
      {u"serif", "/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf"},
      {u"sans-serif", "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf"},
      {u"monospace", "/usr/share/fonts/truetype/liberation2/LiberationMono-Regular.ttf"},
      {u"system-ui", "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf"},
      {u"cursive", "/usr/share/fonts/opentype/urw-base35/Z003-MediumItalic.otf"},
      {u"fantasy", "/usr/share/fonts/opentype/urw-base35/URWBookman-Light.otf"},
  };
  for (const auto& [generic, file] : cases) {
    const String family = Decoded(Installed(), generic);
    EXPECT_TRUE(Installed().HasFont(family)) << platform::StringToUtf8(family);
    const auto face = platform::text::FindFace(family, {});
    ASSERT_TRUE(face) << platform::StringToUtf8(family);
    EXPECT_EQ(face->File, file);
  }
}

}  // namespace
}  // namespace vyk
