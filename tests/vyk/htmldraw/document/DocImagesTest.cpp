// Where a document's pictures come from: one object per data URL, markup pictures laid
// out in a nested document, the host's routes, and local files only inside the allowed
// folders (links, "..", "file://" and absolute names resolved first), only when their
// bytes are a picture.
#include <gtest/gtest.h>

#include <filesystem>
#include <condition_variable>
#include <fstream>
#include <mutex>

#include "tests/support/TestSupport.h"
#include "vyk/htcanvas/BitmapData.h"
#include "vyk/htcanvas/ImageDecoding.h"
#include "vyk/htcanvas/Image.h"
#include "vyk/htcanvasGDI/CanvasGDI.h"
#include "vyk/htmldraw/document/DocLocalFiles.h"
#include "vyk/htmldraw/document/HtDocument.h"
#include "vyk/htmldraw/document/HtGlobal.h"
#include "vyk/htmldraw/document/ImageLoader.h"
#include "vyk/htmldraw/element/ImageElement.h"
#include "vyk/htutils/Digests.h"
#include "vyk/htutils/TextFiles.h"
#include "vyk/htutils/UrlUtils.h"

namespace vyk::tests {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// array and no error, so a wrong path shows up only in the checks that follow.
THtBytes FileBytes(const fs::path& P) {
  std::ifstream in(P, std::ios::binary);
  return THtBytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

String U(const std::string& S) { return platform::Utf8ToString(S); }

// The document starts with no host hooks and no file of its own, so a test has to add each route
// by which a picture may come.
std::unique_ptr<THtDocument> RasterDocument() {
  return std::make_unique<THtDocument>(&THtCanvasGDI::ClassInfo, false);
}

constexpr char16_t kSvg[] = u"<svg xmlns='http://www.w3.org/2000/svg' width='20' height='10'>"
                            u"<path d='M0,0 L20,0 L20,10 z' fill='red'/></svg>";

TEST(DocImages, SameDataUrlGivesTheSameObject) {
  auto doc = RasterDocument();
  const String png = HtBase64Encode(FileBytes(::tests::DataDir() / "images/rgb.png"));
  THtImage* a = doc->GetImage(u"data:image/png;base64," + png, nullptr, false);
  ASSERT_NE(a, nullptr);
  // Pointer equality is the point: the second request is answered from the document's cache, not
  // by decoding an equal picture.
  EXPECT_EQ(doc->GetImage(u"data:image/png;base64," + png, nullptr, false), a);
  // Equal data under another media type share the image.
  EXPECT_EQ(doc->GetImage(u"data:image/x-other;base64," + png, nullptr, false), a);
  EXPECT_TRUE(a->Loaded);
  EXPECT_EQ(a->ImageFormat, ifPNG);
  EXPECT_EQ(a->Width, 4);
  EXPECT_EQ(a->Height, 2);
}

TEST(DocImages, MarkupDataUrlsGiveTheSamePicture) {
  // Plain UTF-8 markup whose path data hold commas, percent-encoded markup, and Base64.
  std::string utf8;
  // Narrowing one character at a time gives valid UTF-8 only because kSvg is pure ASCII; markup
  // with other characters would need a real conversion.
  for (char16_t c : String(kSvg)) utf8 += char(c);
  const String cases[] = {
      String(u"data:image/svg+xml;utf8,") + kSvg,
      u"data:image/svg+xml," + HtUrlEncode(kSvg),
      u"data:image/svg+xml;base64," + HtBase64Encode(THtBytes(utf8.begin(), utf8.end())),
  };
  for (const String& url : cases) {
    SCOPED_TRACE(platform::StringToUtf8(url.substr(0, 40)));
    // A new document for each form, so that none of them is answered from a picture cached for
    // another.
    auto doc = RasterDocument();
    THtImage* image = doc->GetImage(url, nullptr, false);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->ImageFormat, ifSVG);
    EXPECT_TRUE(image->IsVector);
    EXPECT_TRUE(image->Loaded);
    // A vector picture has its drawing recorded by the time GetImage returns.
    EXPECT_NE(image->Recording, nullptr);
  }
}

// The picture's size is the nested document's laid-out content: a zero-size svg reports
// 0 x 0 (drawn into the 1000 x 1000 view), a sizeless one the svg default of 300 x 150.
// A fractional svg keeps its own size, to the nearest pixel, where layout counts its
// content upwards; content wider than the svg still counts.
TEST(DocImages, PictureSizeIsTheNestedContentSize) {
  struct TCase {
    const char16_t* Svg;
    int32_t W, H;
  };
  // The width 16.0099 must come out as 16, where counting upwards would give 17, and its 100-pixel
  // rect must not widen it. 20.6 by 10.4 goes to the nearest pixels, 21 by 10.
  const TCase cases[] = {
      {u"<svg xmlns='http://www.w3.org/2000/svg' width='0' height='0'></svg>", 0, 0},
      {u"<svg xmlns='http://www.w3.org/2000/svg'></svg>", 300, 150},
      {u"<svg xmlns='http://www.w3.org/2000/svg' width='40' height='30'></svg>", 40, 30},
      {u"<svg xmlns='http://www.w3.org/2000/svg' width='16.0099' height='16'><rect width='100' height='100'/></svg>",
       16, 16},
      {u"<svg xmlns='http://www.w3.org/2000/svg' width='20.6' height='10.4'></svg>", 21, 10},
      {u"<svg xmlns='http://www.w3.org/2000/svg' width='20' height='10'></svg><p>a wide paragraph of text</p>", 300,
       -1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(platform::StringToUtf8(c.Svg));
    auto doc = RasterDocument();
    THtImage* image = doc->GetImage(String(u"data:image/svg+xml;utf8,") + c.Svg, nullptr, false);
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(image->IsVector);
    EXPECT_EQ(image->Width, c.W);
    // A negative height means unchecked: in the last case it depends on how the paragraph's text
    // is laid out.
    if (c.H >= 0) {
      EXPECT_EQ(image->Height, c.H);
    }
  }
}

// An SVG file that opens with a licence comment or a DOCTYPE is a picture as well, from a
// file and from a data URL.
TEST(DocImages, SvgAfterACommentIsAPicture) {
  // The comment and the DOCTYPE both stand before the svg tag, so a look at the first few
  // characters alone would not find the picture.
  const String svg = u"<!-- Copyright: some licence text -->\n<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" "
                     u"\"http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd\">\n" + String(kSvg);
  const ::tests::TempDir dir;
  ::tests::WriteFileText(dir / "licensed.svg", platform::StringToUtf8(svg));
  auto doc = RasterDocument();
  // Only the folder matters, as it is where licensed.svg is looked for; the page itself is never
  // written.
  doc->CurrentFile = U((dir / "page.html").string());
  for (const String& url : {String(u"licensed.svg"), u"data:image/svg+xml;utf8," + svg}) {
    SCOPED_TRACE(platform::StringToUtf8(url.substr(0, 40)));
    THtImage* image = doc->GetImage(url, nullptr, false);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->ImageFormat, ifSVG);
    EXPECT_TRUE(image->IsVector);
    EXPECT_EQ(image->Width, 20);
    EXPECT_EQ(image->Height, 10);
  }
}

TEST(DocImages, BackgroundLoadingCachesAPlaceholder) {
  auto doc = RasterDocument();
  doc->BackgroundImageLoading = true;
  std::mutex lock;
  std::condition_variable cond;
  bool release = false, loaded = false;
  // Called away from the test's thread, it blocks until release is set. That holds the picture in
  // its unloaded state for as long as the checks need; called on the test's own thread it would
  // never return.
  doc->OnGetImage = [&](THtDocument*, const String&, TElement*) {
    std::unique_lock<std::mutex> l(lock);
    cond.wait(l, [&] { return release; });
    return FileBytes(::tests::DataDir() / "images/rgb.png");
  };
  // The flag is set under the lock before the notification, so the waiting test cannot miss it,
  // even if loading finishes before the wait begins.
  doc->AfterImageLoaded = [&](THtImage*) {
    std::lock_guard<std::mutex> l(lock);
    loaded = true;
    cond.notify_all();
  };
  THtImage* image = doc->GetImage(u"pic.png", nullptr, false);
  ASSERT_NE(image, nullptr);
  // A second request during loading must return the placeholder already handed out, as callers
  // keep that pointer and see it filled in later.
  EXPECT_EQ(doc->GetImage(u"pic.png", nullptr, false), image);
  EXPECT_FALSE(image->Loaded);
  EXPECT_FALSE(doc->AllImagesLoaded());
  {
    std::lock_guard<std::mutex> l(lock);
    release = true;
    cond.notify_all();
  }
  std::unique_lock<std::mutex> l(lock);
  // The predicate covers both a wake-up meant for the other waiter on the same condition and a
  // picture that was already loaded.
  cond.wait(l, [&] { return loaded; });
  EXPECT_TRUE(doc->AllImagesLoaded());
  EXPECT_EQ(image->LoadState, 2);
}

TEST(DocImages, HostRoutesComeFirst) {
  auto doc = RasterDocument();
  int asked = 0;
  doc->OnGetImage = [&](THtDocument*, const String& Url, TElement*) {
    ++asked;
    // The address has no extension, so the JPEG format checked below has to come from the bytes.
    // Empty bytes mean that the host has no such picture.
    return Url == u"good" ? FileBytes(::tests::DataDir() / "images/rgb.jpg") : THtBytes();
  };
  THtImage* image = doc->GetImage(u"good", nullptr, false);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->ImageFormat, ifJPEG);
  // An unresolved URL is remembered as none and not asked again.
  EXPECT_EQ(doc->GetImage(u"bad", nullptr, false), nullptr);
  EXPECT_EQ(doc->GetImage(u"bad", nullptr, false), nullptr);
  // One call for "good" and one for "bad": the second request for "bad" was answered from the
  // cache.
  EXPECT_EQ(asked, 2);
  // Set-URL-only records the address without loading.
  THtImage* ref = doc->GetImage(u"other", nullptr, true);
  ASSERT_NE(ref, nullptr);
  // The object exists and carries the address, but nothing was fetched; the host's counter stays
  // at 2.
  EXPECT_FALSE(ref->Loaded);
  EXPECT_EQ(asked, 2);
}

// The allowed-folder rule: a document folder with a picture, a text file, a link to a
// picture outside and a subfolder; a picture and a secret beside the folder.
class TAllowedFolders : public ::testing::Test {
 protected:
  // The two links differ only in where they lead: link.gif points out of the folder and
  // inner-link.png to a picture inside it. The test can thus tell a rule about targets from a ban
  // on links.
  void SetUp() override {
    fs::create_directories(Dir.Path() / "doc" / "sub");
    fs::copy_file(::tests::DataDir() / "images/rgb.png", Dir.Path() / "doc" / "sub" / "a.png");
    fs::copy_file(::tests::DataDir() / "images/rgba.gif", Dir.Path() / "outside.gif");
    ::tests::WriteFileText(Dir.Path() / "doc" / "notes.txt", "private notes, not a picture");
    ::tests::WriteFileText(Dir.Path() / "secret.txt", "secret");
    fs::create_symlink(Dir.Path() / "outside.gif", Dir.Path() / "doc" / "link.gif");
    fs::create_symlink(Dir.Path() / "doc" / "sub" / "a.png", Dir.Path() / "doc" / "inner-link.png");
    Doc = RasterDocument();
    // This makes doc the allowed folder. The page need not exist.
    Doc->CurrentFile = U((Dir.Path() / "doc" / "page.html").string());
  }

  ::tests::TempDir Dir;
  std::unique_ptr<THtDocument> Doc;
};

TEST_F(TAllowedFolders, OnlyPicturesInsideTheFolderAreRead) {
  const std::string root = Dir.Path().string();
  // The names are judged after resolving. "./sub/../sub/a.png" ends at doc/sub/a.png and is read,
  // while "sub/../../outside.gif" starts inside but ends beside doc and is not. notes.txt is in
  // the right place and fails for its content.
  struct TCase {
    std::string Url;
    bool Read;
  } cases[] = {
      {"sub/a.png", true},
      {"sub\\a.png", true},
      {"./sub/../sub/a.png", true},
      {"file://" + root + "/doc/sub/a.png", true},
      {root + "/doc/sub/a.png", true},
      {"inner-link.png", true},
      {"../outside.gif", false},
      {"sub/../../outside.gif", false},
      {root + "/outside.gif", false},
      {"file://" + root + "/outside.gif", false},
      {"file:///etc/passwd", false},
      {"/etc/passwd", false},
      {"link.gif", false},
      {"notes.txt", false},
      {"missing.png", false},
      {"//server/share/a.png", false},
      {"http://example.invalid/a.png", false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Url);
    THtImage* image = Doc->GetImage(U(c.Url), nullptr, false);
    EXPECT_EQ(image != nullptr, c.Read);
    if (image) { EXPECT_TRUE(image->Loaded); }
  }
  // The same names through the document services' text reader.
  THtGlobal* g = HtGlobal();
  // The text reader follows the same folder rule but does not ask for a picture, so it returns the
  // file that GetImage has just refused.
  EXPECT_EQ(g->GetURL(Doc.get(), u"notes.txt", nullptr), u"private notes, not a picture");
  EXPECT_EQ(g->GetURL(Doc.get(), u"../secret.txt", nullptr), u"");
  EXPECT_EQ(g->GetURL(Doc.get(), U("file://" + root + "/secret.txt"), nullptr), u"");
  // The counterpart of link.gif for text: the link lies inside the folder, its target does not,
  // and the reader gives an empty string.
  fs::create_symlink(Dir.Path() / "secret.txt", Dir.Path() / "doc" / "secret-link.txt");
  EXPECT_EQ(g->GetURL(Doc.get(), u"secret-link.txt", nullptr), u"");
}

TEST_F(TAllowedFolders, CallersCanWidenTheFolders) {
  EXPECT_EQ(Doc->GetImage(u"../outside.gif", nullptr, false), nullptr);
  // A second document is needed because the first has already remembered this address as giving no
  // picture, and would not look again after its folders were widened.
  auto wider = RasterDocument();
  wider->CurrentFile = Doc->CurrentFile;
  // The document's own folder stays allowed; this entry adds its parent, which holds outside.gif.
  wider->AllowedFolders.push_back(U(Dir.Path().string()));
  THtImage* image = wider->GetImage(u"../outside.gif", nullptr, false);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->ImageFormat, ifGIF);
  // Without a file of its own a document reads nothing local unless allowed.
  auto loose = RasterDocument();
  // The file exists and is a picture that the fixture's document may read. Here there is neither a
  // current file nor an allowed folder, so even its full path is refused.
  EXPECT_EQ(loose->GetImage(U((Dir.Path() / "doc/sub/a.png").string()), nullptr, false), nullptr);
}

// A document loaded by a bare file name ("page.html" on a command line) lies in the
// working folder: its pictures are read from there, and the rule still holds.
TEST_F(TAllowedFolders, ABareFileNameLiesInTheWorkingFolder) {
  ::tests::KeepCurrentDir keep;
  // The file names below have no folder part, so the working folder alone decides where the pages
  // lie. It belongs to the whole process and must not stay changed after the test.
  fs::current_path(Dir.Path() / "doc");
  // The first and last rows ask for the same picture and differ only in the current file, which
  // shows that the refusal for about:blank comes from the document's address.
  struct TCase {
    const char16_t* CurrentFile;
    const char16_t* Url;
    bool Read;
  } cases[] = {
      {u"page.html", u"sub/a.png", true},
      {u"page.html", u"inner-link.png", true},
      {u"page.html", u"../outside.gif", false},
      {u"page.html", u"link.gif", false},
      {u"page.html", u"notes.txt", false},
      // An address with a scheme has no local folder.
      {u"about:blank", u"sub/a.png", false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(platform::StringToUtf8(String(c.CurrentFile) + u" " + c.Url));
    auto doc = RasterDocument();
    doc->CurrentFile = c.CurrentFile;
    THtImage* image = doc->GetImage(c.Url, nullptr, false);
    EXPECT_EQ(image != nullptr, c.Read);
    if (image) { EXPECT_TRUE(image->Loaded); }
  }
  auto doc = RasterDocument();
  doc->CurrentFile = u"page.html";
  // The text reader has to place a bare file name in the same folder as GetImage does, and stop at
  // the same border.
  EXPECT_EQ(HtGlobal()->GetURL(doc.get(), u"notes.txt", nullptr), u"private notes, not a picture");
  EXPECT_EQ(HtGlobal()->GetURL(doc.get(), u"../secret.txt", nullptr), u"");
}

TEST_F(TAllowedFolders, HostTextThatIsNoPictureIsDropped) {
  Doc->OnGetUrl = [](THtDocument*, const String& Url, TElement*) {
    // The host does answer this address, with text that is not empty, so the null below is due to
    // the content and not to a missing answer.
    return Url == u"text" ? String(u"just some text") : String();
  };
  EXPECT_EQ(Doc->GetImage(u"text", nullptr, false), nullptr);
}

TEST(DocImages, SelfReferringPictureEnds) {
  ::tests::TempDir dir;
  ::tests::WriteFileText(dir / "self.svg",
                         "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' "
                         "width='10' height='10'><image href='self.svg' width='10' height='10'/>"
                         "<img src='self.svg'></svg>");
  auto doc = RasterDocument();
  doc->CurrentFile = U((dir.Path() / "page.html").string());
  // Loading the picture lays out a nested document, which asks for the same file twice more,
  // through image and through img. The call returns only if that chain is cut, and the outermost
  // picture must still come out drawn.
  THtImage* image = doc->GetImage(u"self.svg", nullptr, false);
  ASSERT_NE(image, nullptr);
  EXPECT_TRUE(image->IsVector);
}

TEST(DocImages, NestingStopsAtTheLimit) {
  auto doc = RasterDocument();
  // One level below the limit, so the nested document that the svg needs may not be laid out. The
  // caller still gets an image object, but not a vector picture.
  doc->NestingDepth = THtDocument::kMaxNestingDepth - 1;
  THtImage* image = doc->GetImage(String(u"data:image/svg+xml;utf8,") + kSvg, nullptr, false);
  ASSERT_NE(image, nullptr);
  EXPECT_FALSE(image->IsVector);
}

TEST(DocImages, EmbedAllImagesWritesDataUrls) {
  ::tests::TempDir dir;
  fs::copy_file(::tests::DataDir() / "images/rgb.png", dir / "a.png");
  fs::copy_file(::tests::DataDir() / "images/rgb24.bmp", dir / "b.bmp");
  auto doc = RasterDocument();
  doc->CurrentFile = U((dir.Path() / "page.html").string());
  const String inlined = u"data:image/gif;base64," + HtBase64Encode(FileBytes(::tests::DataDir() / "images/rgba.gif"));
  doc->Parse(u"<html><body><img id=a src='a.png'><img id=b src='b.bmp'><img id=c src='" + inlined +
             u"'><img id=d src='none.png'></body></html>");
  // The pictures are loaded by hand because nothing in this test lays the document out, and
  // embedding works from what the elements hold.
  for (THtNode* n = doc.get(); n; n = n->NextNode())
    if (auto* img = TImageElement::AsImageElement(n)) img->LoadResource();
  doc->EmbedAllImages();
  // Finds the first node with the id by walking the document, and gives an empty string when there
  // is none.
  const auto src = [&](const char16_t* Id) {
    for (THtNode* n = doc.get(); n; n = n->NextNode())
      if (n->GetAttribute(u"id") == Id) return n->GetAttribute(u"src");
    return String();
  };
  // iVBOR is how the PNG signature begins in Base64, and Qk is how the letters BM of a bitmap
  // begin. The prefixes therefore check the data itself as well as the media type.
  EXPECT_TRUE(src(u"a").starts_with(u"data:image/png;base64,iVBOR")) << platform::StringToUtf8(src(u"a"));
  EXPECT_TRUE(src(u"b").starts_with(u"data:image/bitmap;base64,Qk")) << platform::StringToUtf8(src(u"b"));
  // Already inline: its source stays in the picture, written back only when serialising.
  EXPECT_EQ(src(u"c"), u"");
  // There is no such file, so there is nothing to embed and the address must survive unchanged.
  EXPECT_EQ(src(u"d"), u"none.png");
}

TEST(DocImages, ClearingTheCacheForgetsElementPictures) {
  auto doc = RasterDocument();
  const String png = u"data:image/png;base64," + HtBase64Encode(FileBytes(::tests::DataDir() / "images/rgb.png"));
  doc->Parse(u"<html><body><img src='" + png + u"'></body></html>");
  TImageElement* img = nullptr;
  // Stops at the first image element, since the loop also ends once img is set.
  for (THtNode* n = doc.get(); n && !img; n = n->NextNode()) img = TImageElement::AsImageElement(n);
  ASSERT_NE(img, nullptr);
  img->LoadResource();
  ASSERT_NE(img->HI, nullptr);
  doc->ResetImageCache();
  // The element's pointer has to go together with the cache, otherwise it would still refer to a
  // picture that the document has given up.
  EXPECT_EQ(img->HI, nullptr);
  EXPECT_EQ(doc->Images()->Count(), 0);
}

TEST(DocImages, ImageFileHelpers) {
  EXPECT_TRUE(THtDocument::ImageFiletoBytes(u"").empty());
  EXPECT_TRUE(THtDocument::ImageFiletoBytes(u"   ").empty());
  EXPECT_TRUE(THtDocument::ImageFiletoBytes(u"/no/such/file.png").empty());
  const fs::path png = ::tests::DataDir() / "images/rgb.png";
  EXPECT_EQ(THtDocument::ImageFiletoBytes(U(png.string())), FileBytes(png));
  const String s = THtDocument::ImageFiletoString(U(png.string()));
  // The string holds one character for each byte, so its length is the file's size. The first
  // byte, 0x89, stays a single character and is not taken for part of a UTF-8 sequence.
  ASSERT_EQ(s.size(), FileBytes(png).size());
  EXPECT_EQ(s[1], u'P');
  EXPECT_EQ(s[0], char16_t(0x89));
}

// Bitmap files come back at 24 bits a pixel with the same colours; anything that is no
// bitmap gives nothing.
TEST(DocImages, BitmapFilesAreSavedAgainAtTwentyFourBits) {
  ::tests::TempDir dir;
  // The copy differs only in the case of its name, so that the handling of bitmaps does not hang
  // on a lower-case extension.
  fs::copy_file(::tests::DataDir() / "images/palette4.bmp", dir.Path() / "UPPER.BMP");
  ::tests::WriteFileText(dir.Path() / "broken.bmp", "BM not really a bitmap");
  const fs::path files[] = {::tests::DataDir() / "images/palette4.bmp", ::tests::DataDir() / "images/argb32.bmp",
                            ::tests::DataDir() / "images/rgb24.bmp", dir.Path() / "UPPER.BMP"};
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.string());
    const THtBytes bytes = THtDocument::ImageFiletoBytes(U(file.string()));
    // The file header takes 14 bytes and the info header 40, so anything above 54 means that
    // pixels follow.
    ASSERT_GT(bytes.size(), 54u);
    EXPECT_EQ(bytes[0], 'B');
    EXPECT_EQ(bytes[1], 'M');
    // The bit count is a little-endian 16-bit field at offset 28: 14 bytes of file header and then
    // 14 into the info header.
    EXPECT_EQ(bytes[28] | (bytes[29] << 8), 24);
    // The bytes may differ from the source file, so both are decoded and compared pixel by pixel.
    // The mask drops the top byte, since 24 bits have no room for alpha.
    const auto before = DecodeBitmapData(FileBytes(file));
    const auto after = DecodeBitmapData(bytes);
    ASSERT_TRUE(before && after);
    // The sizes must agree before the loops run, because they read both bitmaps at the coordinates
    // of the first.
    ASSERT_EQ(after->Width(), before->Width());
    ASSERT_EQ(after->Height(), before->Height());
    for (int32_t y = 0; y < before->Height(); ++y)
      for (int32_t x = 0; x < before->Width(); ++x)
        EXPECT_EQ(after->GetPixel(x, y) & 0xFFFFFFu, before->GetPixel(x, y) & 0xFFFFFFu) << x << "," << y;
  }
  // The file starts with BM like a real bitmap, so it is the failed decoding that gives the empty
  // result; its raw bytes are not passed on.
  EXPECT_TRUE(THtDocument::ImageFiletoBytes(U((dir.Path() / "broken.bmp").string())).empty());
}

}  // namespace
}  // namespace vyk::tests
