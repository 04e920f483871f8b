// The font collection: cache keys, users, purging, and the custom faces documents bring.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/rtl/BinaryStream.h"
#include "tests/vyk/htcanvas/TestCanvas.h"
#include "vyk/htcanvas/Font.h"
#include "vyk/htcanvas/FontCollection.h"
#include "vyk/htcanvas/KernGap.h"
#include "vyk/htcanvas/LineMetrics.h"

namespace vyk {
namespace {

using tests::TTestCanvas;

// A document: anything the collection can list as an owner.
class TDocument : public TObject {};

// Counts released faces; extra faces on request.
class TCountingCollection : public THtFontCollection {
 public:
  using THtFontCollection::THtFontCollection;

  void ReleaseFace(THtFontFace* AFace) override { Released.push_back(AFace->Key); }
  bool SupportsExtraFaces() override { return Extras; }

  std::vector<String> Released;
  bool Extras = false;
};

platform::TMemoryStream Bytes(std::string_view Text) { return platform::TMemoryStream({Text.begin(), Text.end()}); }

TEST(THtFontCollection, KeysAndCaching) {
  THtFontCollection fonts(&TTestCanvas::ClassInfo, false);
  THtFont* bold = fonts.GetFont(u"Arial", 12, {hfsBold});
  EXPECT_EQ(fonts.GetFont(u"Arial", 12, {hfsBold}), bold);
  EXPECT_EQ(fonts.GetFont(u"ARIAL", 12, {hfsBold, hfsUnderline, hfsStrikeOut}), bold);
  EXPECT_EQ(fonts.GetFont(u"Arial", 12.004f, {hfsBold}), bold);
  EXPECT_NE(fonts.GetFont(u"Arial", 12.01f, {hfsBold}), bold);
  EXPECT_EQ(bold->FontKey(), u"arial|12|1");
  const String ab[] = {u"A", u"B"};
  const String ba[] = {u"B", u"A"};
  EXPECT_NE(fonts.GetFont(u"Arial", 12, {}, ab), fonts.GetFont(u"Arial", 12, {}, ba));
  const String segoe[] = {u"Segoe UI"};
  EXPECT_EQ(fonts.GetFont(u"Arial", 12.5f, {hfsBold, hfsUnderline}, segoe)->FontKey(), u"arial|12.5|1|Segoe UI");
  EXPECT_EQ(fonts.GetFont(u"Arial", 12, {hfsItalic, hfsBlack})->FontKey(), u"arial|12|402");
  EXPECT_EQ(fonts.Count(), 6);
}

TEST(THtFontCollection, ChromeLineBoxModeMakesOtherFonts) {
  THtFontCollection fonts(&TTestCanvas::ClassInfo, false);
  THtFont* plain = fonts.GetFont(u"Arial", 12, {});
  SetThreadChromeLineBox(true);
  THtFont* chrome = fonts.GetFont(u"Arial", 12, {});
  SetThreadChromeLineBox(false);
  EXPECT_NE(plain, chrome);
  EXPECT_EQ(chrome->FontKey(), u"arial|12|0|chromelh");
}

class TLocaleFontClass : public THtFontClassInfo {
 public:
  using THtFontClassInfo::THtFontClassInfo;
  bool LocaleSensitive() const override { return true; }
};

class TLocaleFont : public THtFont {
  HT_FONT_CLASS(TLocaleFont, TLocaleFontClass)
 public:
  TLocaleFont(THtFontCollection* AOwner, const String& AFamily, float AHeight, THtFontStyles AStyle)
      : THtFont(AOwner, AFamily, AHeight, AStyle) {
    if (AFamily == u"Broken") throw std::runtime_error("no such font");
  }
};
HT_FONT_CLASS_IMPL(TLocaleFont, THtFont, TLocaleFontClass);

class TLocaleCanvasClass : public tests::TTestCanvasClass {
 public:
  using TTestCanvasClass::TTestCanvasClass;
  THtFontClass FontClass() const override { return &TLocaleFont::ClassInfo; }
};

class TLocaleCanvas : public TTestCanvas {
  HT_CANVAS_CLASS(TLocaleCanvas, TLocaleCanvasClass)
};
HT_CANVAS_CLASS_IMPL(TLocaleCanvas, TTestCanvas, TLocaleCanvasClass);

TEST(THtFontCollection, FontsForLocales) {
  THtFontCollection plain(&TTestCanvas::ClassInfo, false);
  THtFont* font = plain.GetFont(u"Arial", 12, {});
  EXPECT_EQ(plain.GetFontForLocale(u"Arial", 12, {}, u""), font);
  EXPECT_EQ(plain.GetFontForLocale(u"Arial", 12, {}, u"ja-jp"), font);  // the font class ignores locales
  THtFontCollection local(&TLocaleCanvas::ClassInfo, false);
  THtFont* japanese = local.GetFontForLocale(u"Arial", 12, {}, u"ja-jp");
  EXPECT_EQ(japanese->ClassType(), &TLocaleFont::ClassInfo);
  EXPECT_EQ(japanese->FontKey(), u"arial|12|0|@ja-jp");
  EXPECT_EQ(japanese->Locale(), u"ja-jp");
  EXPECT_EQ(local.GetFontForLocale(u"Arial", 12, {}, u"ja-jp"), japanese);
  EXPECT_NE(local.GetFontForLocale(u"Arial", 12, {}, u""), japanese);
  EXPECT_TRUE(local.Locale.empty());
  EXPECT_THROW(local.GetFontForLocale(u"Broken", 12, {}, u"ko-kr"), std::runtime_error);
  EXPECT_TRUE(local.Locale.empty());
}

// The keys of recent requests are kept: every part of a request, the line-box mode and
// the collection asked still decide the font, in any order of asking.
TEST(THtFontCollection, RecentRequestsFollowEveryInput) {
  THtFontCollection first(&TLocaleCanvas::ClassInfo, false);
  THtFontCollection second(&TLocaleCanvas::ClassInfo, false);
  const struct {
    const char16_t* Name;
    float Size;
    THtFontStyles Style;
    const char16_t* Locale;
    bool Chrome;
  } requests[] = {
      {u"Arial", 12, {}, u"", false},           {u"ARIAL", 12, {}, u"", false},
      {u"Arial", 12.004f, {}, u"", false},      {u"Arial", 12.01f, {}, u"", false},
      {u"Arial", 0.0f, {}, u"", false},         {u"Arial", -0.0f, {}, u"", false},
      {u"Arial", 12, {hfsBold}, u"", false},    {u"Arial", 12, {hfsUnderline}, u"", false},
      {u"Arial", 12, {}, u"ja-jp", false},      {u"Arial", 12, {}, u"ko-kr", false},
      {u"Arial", 12, {}, u"", true},            {u"Arial", 12, {}, u"ja-jp", true},
      {u"Courier New", 12, {}, u"", false},     {u"Courier New", 12, {hfsItalic}, u"ja-jp", false},
  };
  for (int round = 0; round < 3; ++round)
    for (const auto& r : requests) {
      SetThreadChromeLineBox(r.Chrome);
      const String name = r.Name, locale = r.Locale;
      const String key = locale.empty() ? THtFontCollection::FontKeyOf(name, r.Size, r.Style, {})
                                        : THtFontCollection::LocaleFontKeyOf(name, r.Size, r.Style, locale);
      THtFont* a = first.GetFontForLocale(name, r.Size, r.Style, locale);
      THtFont* b = round == 1 ? second.GetFontForLocale(name, r.Size, r.Style, locale) : nullptr;
      THtFont* plain = locale.empty() ? first.GetFont(name, r.Size, r.Style) : a;
      SetThreadChromeLineBox(false);
      EXPECT_EQ(a->FontKey(), key) << round;
      EXPECT_EQ(a->Owner(), &first);
      EXPECT_EQ(plain, a);
      if (b) {
        EXPECT_EQ(b->FontKey(), key);
        EXPECT_EQ(b->Owner(), &second);
      }
    }
  // A retired font is not answered again.
  THtFont* arial = first.GetFont(u"Arial", 12, {});
  first.PurgeFamily(u"arial");
  THtFont* again = first.GetFont(u"Arial", 12, {});
  EXPECT_NE(again, arial);
  EXPECT_EQ(again->FontKey(), u"arial|12|0");
}

TEST(THtFontCollection, UsersNeverGoBelowZero) {
  THtFontCollection fonts(&TTestCanvas::ClassInfo, true);
  EXPECT_EQ(fonts.Acquire(), 0);
  EXPECT_EQ(fonts.Acquire(), 1);
  fonts.Release(false);
  fonts.Release(false);
  fonts.Release(false);
  EXPECT_EQ(fonts.UserCount.load(), 0);
  EXPECT_EQ(fonts.Acquire(), 0);
}

TEST(THtFontCollection, PurgeOnlyWithoutUsers) {
  THtFontCollection fonts(&TTestCanvas::ClassInfo, true);
  fonts.MaxCachedFonts = 256;
  for (int i = 0; i < 300; ++i) fonts.GetFont(u"Arial", static_cast<float>(i + 1), {});
  fonts.Acquire();
  fonts.Acquire();
  fonts.Release(true);  // another user still holds it
  EXPECT_EQ(fonts.Count(), 300);
  fonts.Release(true);
  EXPECT_EQ(fonts.Count(), 0);
  fonts.GetFont(u"Arial", 1, {});
  EXPECT_FALSE(fonts.Purge());  // under the limit
  fonts.MaxCachedFonts = 0;
  for (int i = 0; i < 300; ++i) fonts.GetFont(u"Arial", static_cast<float>(i + 1), {});
  EXPECT_FALSE(fonts.Purge());  // no limit
}

TEST(THtFontCollection, PurgeFamilyRetiresTheFamilyAndItsStyles) {
  THtFontCollection fonts(&TTestCanvas::ClassInfo, false);
  THtFont* arial = fonts.GetFont(u"Arial", 12, {});
  fonts.GetFont(u"Arial Bold", 12, {});
  fonts.GetFont(u"Arial-Black", 12, {});
  THtFont* narrow = fonts.GetFont(u"ArialNarrow", 12, {});
  THtFont* times = fonts.GetFont(u"Times", 12, {});
  fonts.PurgeFamily(u"arial");
  EXPECT_EQ(fonts.RetiredFonts.Count(), 3);
  EXPECT_GE(fonts.RetiredFonts.IndexOf(arial), 0);  // retired fonts stay alive for their users
  EXPECT_EQ(fonts.GetFont(u"ArialNarrow", 12, {}), narrow);
  EXPECT_EQ(fonts.GetFont(u"Times", 12, {}), times);
  EXPECT_NE(fonts.GetFont(u"Arial", 12, {}), arial);
  fonts.PurgeFamily(u"");
  EXPECT_EQ(fonts.RetiredFonts.Count(), 3);
  fonts.ClearRetired();
  EXPECT_EQ(fonts.RetiredFonts.Count(), 0);
}

TEST(THtFontCollection, CustomFacesAreSharedByDigest) {
  TCountingCollection fonts(&TTestCanvas::ClassInfo, false);
  TDocument first, second;
  THtFontFace* face = nullptr;
  THtFontFace* again = nullptr;
  auto data = Bytes("font data one");
  fonts.CurrentOwner = &first;
  EXPECT_EQ(fonts.AddCustomFont(u"Web Font", {hfsBold}, data, face), 1);
  ASSERT_NE(face, nullptr);
  EXPECT_EQ(face->Key, u"web font|1");
  EXPECT_EQ(face->Size, 13);
  EXPECT_EQ(face->Digest, FontDataDigest("font data one", 13));
  fonts.CurrentOwner = &second;
  EXPECT_EQ(fonts.AddCustomFont(u"WEB FONT", {hfsBold}, data, again), 0);
  EXPECT_EQ(again, face);
  EXPECT_EQ(face->Owners.Count(), 2);
  // Other bytes from a document that does not own the face replace it.
  THtFontFace* replaced = nullptr;
  TDocument third;
  fonts.CurrentOwner = &third;
  THtFont* cached = fonts.GetFont(u"Web Font", 12, {});
  auto other = Bytes("font data two");
  EXPECT_EQ(fonts.AddCustomFont(u"Web Font", {hfsBold}, other, replaced), 1);
  EXPECT_EQ(fonts.Released, std::vector<String>{u"web font|1"});
  EXPECT_EQ(replaced->Owners.Count(), 1);
  EXPECT_GE(fonts.RetiredFonts.IndexOf(cached), 0);  // the family's fonts were retired
}

TEST(THtFontCollection, ExtraFacesForTheirOwner) {
  TCountingCollection fonts(&TTestCanvas::ClassInfo, false);
  fonts.Extras = true;
  TDocument doc;
  fonts.CurrentOwner = &doc;
  THtFontFace *a = nullptr, *b = nullptr, *c = nullptr;
  auto one = Bytes("one");
  auto two = Bytes("two");
  EXPECT_EQ(fonts.AddCustomFont(u"F", {}, one, a), 1);
  EXPECT_EQ(fonts.AddCustomFont(u"F", {}, two, b), 1);
  ASSERT_NE(a, b);
  EXPECT_EQ(b->Owners.Count(), 0);
  ASSERT_TRUE(a->Extras);
  EXPECT_EQ(a->Extras->Count(), 1);
  EXPECT_EQ(fonts.AddCustomFont(u"F", {}, two, c), 0);  // found among the extras
  EXPECT_EQ(c, b);
  fonts.RemoveFace(c);
  EXPECT_EQ(c, nullptr);
  EXPECT_EQ(a->Extras->Count(), 0);
  fonts.UnloadFaces();
  EXPECT_EQ(fonts.Released, std::vector<String>{u"f|0"});
}

TEST(THtFontCollection, FacesDieWithTheirLastOwner) {
  TCountingCollection fonts(&TTestCanvas::ClassInfo, false);
  TDocument doc, other;
  THtFontFace *mine = nullptr, *kept = nullptr;
  auto data = Bytes("abc");
  fonts.CurrentOwner = &doc;
  fonts.AddCustomFont(u"Mine", {}, data, mine);
  fonts.CurrentOwner = nullptr;  // registered by nobody: permanent
  fonts.AddCustomFont(u"Kept", {}, data, kept);
  EXPECT_TRUE(kept->Permanent);
  THtFont* cached = fonts.GetFont(u"Mine Bold", 12, {});
  fonts.RemoveOwner(&other);
  EXPECT_EQ(fonts.Faces->Count(), 2);
  fonts.RemoveOwner(&doc);
  EXPECT_EQ(fonts.Faces->Count(), 1);
  EXPECT_EQ(fonts.Released, std::vector<String>{u"mine|0"});
  EXPECT_GE(fonts.RetiredFonts.IndexOf(cached), 0);
  fonts.RemoveOwner(nullptr);
  EXPECT_EQ(fonts.Faces->Count(), 1);
}

// A stream that is not a memory stream, read from the start and left there.
class TSlowStream : public platform::TStream {
 public:
  explicit TSlowStream(std::string AData, int64_t AReportedSize = -1) : FData(std::move(AData)), FSize(AReportedSize) {}
  size_t Read(void* buffer, size_t count) override {
    const size_t n = std::min(count, FData.size() - std::min(FData.size(), FPos));
    std::memcpy(buffer, FData.data() + FPos, n);
    FPos += n;
    return n;
  }
  size_t Write(const void*, size_t) override { return 0; }
  int64_t Seek(int64_t offset, platform::SeekOrigin origin) override {
    const int64_t size = FSize >= 0 ? FSize : static_cast<int64_t>(FData.size());
    if (origin == platform::SeekOrigin::Beginning) FPos = static_cast<size_t>(offset);
    if (origin == platform::SeekOrigin::Current) FPos = static_cast<size_t>(static_cast<int64_t>(FPos) + offset);
    if (origin == platform::SeekOrigin::End) return size + offset;
    return static_cast<int64_t>(FPos);
  }

 private:
  std::string FData;
  int64_t FSize;
  size_t FPos = 5;
};

TEST(THtFontCollection, RefusedCustomFonts) {
  THtFontCollection shared(&TTestCanvas::ClassInfo, true);
  TDocument doc;
  THtFontFace* face = reinterpret_cast<THtFontFace*>(&doc);
  auto data = Bytes("abc");
  // A document's face would serve every document of a shared collection.
  shared.CurrentOwner = &doc;
  EXPECT_EQ(shared.AddCustomFont(u"Arial", {}, data, face), -1);
  EXPECT_EQ(face, nullptr);
  shared.CurrentOwner = nullptr;
  EXPECT_EQ(shared.AddCustomFont(u"Arial", {}, data, face), 1);
  EXPECT_TRUE(face->Permanent);
  THtFontCollection own(&TTestCanvas::ClassInfo, false);
  TSlowStream huge("x", THtFontCollection::kMaxCustomFontBytes + 1);
  EXPECT_EQ(own.AddCustomFont(u"Big", {}, huge, face), -1);
  TSlowStream slow("0123456789");
  EXPECT_EQ(own.AddCustomFont(u"Slow", {}, slow, face), 1);
  EXPECT_EQ(face->Size, 10);
  EXPECT_EQ(face->Digest, FontDataDigest("0123456789", 10));
  EXPECT_EQ(slow.Position(), 0);
}

TEST(THtFontCollection, CanvasClassMakesCollections) {
  std::unique_ptr<THtFontCollection> fonts(TTestCanvas::ClassInfo.CreateFontCollection());
  ASSERT_TRUE(fonts);
  EXPECT_EQ(fonts->CanvasClass, &TTestCanvas::ClassInfo);
  EXPECT_FALSE(fonts->Shared);
  EXPECT_EQ(TTestCanvas::ClassInfo.FontClass(), &THtFont::ClassInfo);
}

// Documents on several threads take and give back the shared collection.
TEST(THtFontCollection, UserCountAcrossThreads) {
  THtFontCollection fonts(&TTestCanvas::ClassInfo, true);
  fonts.Acquire();
  std::atomic<bool> belowOne{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < 6; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 2000; ++i) {
        fonts.Acquire();
        if (fonts.UserCount.load() < 1) belowOne = true;
        fonts.Release(false);
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_FALSE(belowOne.load());
  EXPECT_EQ(fonts.UserCount.load(), 1);
  // Releases beyond the acquisitions, at once, stop at zero.
  std::atomic<bool> negative{false};
  threads.clear();
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 2000; ++i) {
        fonts.Release(false);
        if (fonts.UserCount.load() < 0) negative = true;
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_FALSE(negative.load());
  EXPECT_EQ(fonts.UserCount.load(), 0);
}

}  // namespace
}  // namespace vyk
