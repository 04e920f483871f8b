// The @font-face fonts of a document: the signature check and its switch, the sources
// a face is read from (files only inside the document's folder), the private collection
// they go into, and the face names the style engine asks for.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "tests/support/TestSupport.h"
#include "tests/vyk/htcanvas/TestCanvas.h"
#include "platform/rtl/BinaryStream.h"
#include "vyk/htcanvas/FontCollection.h"
#include "vyk/htmldraw/document/HtDocument.h"
#include "vyk/htutils/Digests.h"

namespace vyk::tests {
namespace {

namespace fs = std::filesystem;

// Notes what it is given instead of loading it.
class TNotingFonts : public THtFontCollection {
 public:
  using THtFontCollection::THtFontCollection;
  std::vector<std::string> Added;
  // The entry ends in the style's bits, so a bold face reads "style 1" and a plain one "style 0".
  // The stream is asked for its size but not read.
  void AddFontStream(const String& AFamily, platform::TStream& AStream, THtFontStyles AStyle) override {
    Added.push_back(platform::StringToUtf8(AFamily) + " " + std::to_string(AStream.Size()) + " bytes style " +
                    std::to_string(AStyle.Bits()));
  }
  // The space after the name makes the match whole: "in" does not find the entry "ink 500 bytes
  // style 1". The comparison is case-sensitive, so callers must pass the name in the case it was
  // added in.
  bool HasFamily(const String& AFamily) override {
    for (const std::string& a : Added)
      if (a.starts_with(platform::StringToUtf8(AFamily) + " ")) return true;
    return false;
  }
};

class TFontCanvasClass : public ::tests::TTestCanvasClass {
 public:
  using TTestCanvasClass::TTestCanvasClass;
  // The shared collection is a plain one and a created one is a TNotingFonts, so a test can tell
  // by type which of them a document's faces went into.
  THtFontCollection* SharedFontCollection() const override { return &SharedOne; }
  THtFontCollection* CreateFontCollection() const override { return new TNotingFonts(this, false); }
  static inline THtFontCollection SharedOne{nullptr, true};
};

class TFontCanvas : public ::tests::TTestCanvas {
  HT_CANVAS_CLASS(TFontCanvas, TFontCanvasClass)
};
HT_CANVAS_CLASS_IMPL(TFontCanvas, ::tests::TTestCanvas, TFontCanvasClass);

// ZV_NO_VYKFONTMAGIC set for one scope.
class TMagicSwitch {
 public:
  // The environment belongs to the whole process, so the value must not outlive the scope and
  // reach the other tests.
  explicit TMagicSwitch(const char* Value) { setenv("ZV_NO_VYKFONTMAGIC", Value, 1); }
  ~TMagicSwitch() { unsetenv("ZV_NO_VYKFONTMAGIC"); }
};

// Gives exactly Size bytes, the tag followed by zeros; a tag longer than Size is cut. This builds
// data with the right signature and length but no font in it.
THtBytes Head(std::string_view Tag, size_t Size) {
  THtBytes b(Size, 0);
  for (size_t i = 0; i < Tag.size() && i < Size; ++i) b[i] = uint8_t(Tag[i]);
  return b;
}

TEST(DocFonts, SignatureNeedsSixteenBytes) {
  // The pair of 15 and 16 bytes marks the boundary. The binary tags start with a zero byte, so
  // their views are given the length 4; taken as plain C strings they would be empty.
  struct TCase {
    THtBytes Bytes;
    bool Accepted;
  } cases[] = {
      {Head("wOFF", 15), false},        {Head("wOFF", 16), true}, {Head("wOF2", 16), true},
      {Head("OTTO", 40), true},         {Head("true", 16), true}, {Head("ttcf", 16), true},
      {Head(std::string_view("\0\1\0\0", 4), 16), true}, {Head(std::string_view("\0\1\0\1", 4), 16), false},
      {Head("<html>", 100), false},     {{}, false},
  };
  for (const TCase& c : cases) EXPECT_EQ(THtDocument::IsFontFileMagic(c.Bytes), c.Accepted);
}

TEST(DocFonts, OnlyTheValueOneTurnsTheCheckOff) {
  // Padded to 40 bytes, so that it is refused for its signature and not for being too short.
  const THtBytes text = Head("plain text, not a font", 40);
  ::tests::TempDir dir;
  ::tests::WriteFileText(dir / "f.ttf", "plain text, not a font");
  const String file = platform::Utf8ToString((dir / "f.ttf").string());
  EXPECT_FALSE(THtDocument::FontBytesAcceptable(text));
  EXPECT_FALSE(THtDocument::FontFileAcceptable(file));
  // The value is compared as a whole: " 1" with a leading space leaves the check on, as do words
  // that mean yes.
  for (const char* value : {"true", "yes", "0", " 1"}) {
    TMagicSwitch on(value);
    EXPECT_FALSE(THtDocument::FontBytesAcceptable(text)) << value;
    EXPECT_FALSE(THtDocument::FontFileAcceptable(file)) << value;
  }
  TMagicSwitch off("1");
  EXPECT_TRUE(THtDocument::FontBytesAcceptable(text));
  // The file does not exist and is still accepted, so with the check off it is not even opened.
  // With the check on, the same name raises, as the next test shows.
  EXPECT_TRUE(THtDocument::FontFileAcceptable(u"/no/such/font.ttf"));
}

TEST(DocFonts, MissingFileRaises) {
  EXPECT_THROW(THtDocument::FontFileAcceptable(u"/no/such/font.ttf"), std::exception);
}

class TFontFaces : public ::testing::Test {
 protected:
  // The same font lies inside the document's folder and beside it. Its bytes are acceptable in
  // both places, so a refusal of outside.ttf can only be due to where it lies.
  void SetUp() override {
    fs::create_directories(Dir.Path() / "doc" / "fonts");
    fs::copy_file(::tests::DataDir() / "fonts/TessivoGlyphInk.ttf", Dir.Path() / "doc" / "fonts" / "a.ttf");
    fs::copy_file(::tests::DataDir() / "fonts/TessivoGlyphInk.ttf", Dir.Path() / "outside.ttf");
    ::tests::WriteFileText(Dir.Path() / "doc" / "fonts" / "fake.ttf", "not a font at all, only text");
  }

  std::unique_ptr<THtDocument> Load(const std::string& Css) {
    auto doc = std::make_unique<THtDocument>(&TFontCanvas::ClassInfo, false);
    // Must be set before Parse, since relative sources are resolved against its folder. The page
    // itself is never written; only its path counts.
    doc->CurrentFile = platform::Utf8ToString((Dir.Path() / "doc" / "page.html").string());
    doc->Parse(platform::Utf8ToString("<html><head><style>" + Css + "</style></head><body>x</body></html>"));
    return doc;
  }

  // The list is also empty when the document has no private collection, so an empty result covers
  // both "nothing added" and "no collection made".
  static std::vector<std::string> Added(THtDocument& Doc) {
    auto* fonts = dynamic_cast<TNotingFonts*>(Doc.FontCollection);
    return fonts ? fonts->Added : std::vector<std::string>{};
  }

  ::tests::TempDir Dir;
};

TEST_F(TFontFaces, FacesGoIntoAPrivateCollection) {
  auto doc = Load(
      "@font-face { font-family: Ink; src: url(fonts/a.ttf) format('truetype'); font-weight: bold }"
      "@font-face { font-family: Fake; src: url(fonts/fake.ttf) format('truetype') }");
  ASSERT_NE(doc->FontCollection, nullptr);
  EXPECT_NE(doc->FontCollection, &TFontCanvasClass::SharedOne);
  EXPECT_FALSE(doc->FontCollection->Shared);
  // outside.ttf is a copy of the file that a.ttf was copied from, so its size is the one expected
  // for the loaded face.
  const auto size = std::to_string(fs::file_size(Dir.Path() / "outside.ttf"));
  // The family is added in lower case, which is why INK and Ink both find it below. Fake is absent
  // because its file fails the signature check.
  EXPECT_EQ(Added(*doc), std::vector<std::string>{"ink " + size + " bytes style 1"});
  EXPECT_TRUE(doc->IsCustomFontFamily(u"INK"));
  EXPECT_EQ(doc->CustomFontFaceName(u"Ink", THtFontStyles{hfsBold}), u"ink");
  // Declared, but no face loaded.
  EXPECT_FALSE(doc->IsCustomFontFamily(u"Fake"));
  // Not declared: the name unchanged.
  EXPECT_EQ(doc->CustomFontFaceName(u"Other Family", {}), u"Other Family");
  EXPECT_FALSE(doc->IsCustomFontFamily(u"Other Family"));
  EXPECT_EQ(doc->FontCollection->CurrentOwner, nullptr);
}

TEST_F(TFontFaces, FilesOutsideTheFolderAreNotRead) {
  const std::string root = Dir.Path().string();
  // The sources reach outside by a relative step, an absolute path and a file address; the last is
  // a web address, and this document has no host hook to fetch it.
  for (const std::string& src : {std::string("../outside.ttf"), root + "/outside.ttf", "file://" + root + "/outside.ttf",
                                 std::string("file:///etc/passwd"), std::string("http://example.invalid/a.ttf")}) {
    SCOPED_TRACE(src);
    auto doc = Load("@font-face { font-family: Ink; src: url('" + src + "') format('truetype') }");
    EXPECT_TRUE(Added(*doc).empty());
    EXPECT_FALSE(doc->IsCustomFontFamily(u"Ink"));
  }
}

TEST_F(TFontFaces, WebAddressesGoToTheHost) {
  auto doc = std::make_unique<THtDocument>(&TFontCanvas::ClassInfo, false);
  std::vector<std::string> asked;
  // Fonts from the web come through the same hook as pictures, but with no element, since a face
  // belongs to the style sheet.
  doc->OnGetImage = [&](THtDocument*, const String& Url, TElement* E) {
    asked.push_back(platform::StringToUtf8(Url));
    EXPECT_EQ(E, nullptr);
    return Url.ends_with(u"good.woff") ? Head("wOFF", 64) : Head("<html>", 64);
  };
  doc->Parse(
      u"<html><head><style>@font-face { font-family: Web; src: url(http://fonts.example/good.woff) format('woff') }"
      u"@font-face { font-family: Page; src: url(https://fonts.example/page.woff) format('woff') }"
      u"</style></head><body>x</body></html>");
  // Both addresses are asked for. The second is turned down only afterwards, when its bytes turn
  // out to begin like a page instead of a font.
  EXPECT_EQ(asked.size(), 2u);
  EXPECT_EQ(Added(*doc), std::vector<std::string>{"web 64 bytes style 0"});
  EXPECT_TRUE(doc->IsCustomFontFamily(u"web"));
  EXPECT_FALSE(doc->IsCustomFontFamily(u"page"));
}

}  // namespace
}  // namespace vyk::tests
