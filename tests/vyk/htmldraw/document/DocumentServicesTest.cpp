// The process's document services: one THtGlobal, host style lines, URLs of local files,
// virtual image sources, and the background image loader (waited on through events).
#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "tests/vyk/htmldraw/ElementFixture.h"
#include "vyk/htcanvas/Image.h"
#include "vyk/htmlcss/CSSStyleSheet.h"
#include "vyk/htmldraw/document/HtGlobal.h"
#include "vyk/htmldraw/document/ImageLoader.h"

namespace vyk::tests {
namespace {

// A one-shot event a test waits on.
class TEvent {
 public:
  void Set() {
    std::lock_guard<std::mutex> guard(FLock);
    FSet = true;
    FCond.notify_all();
  }
  // A Set that comes before Wait is not lost: the predicate reads FSet under the lock, so Wait
  // then returns at once. It also sends a spurious wakeup back to sleep.
  void Wait() {
    std::unique_lock<std::mutex> lock(FLock);
    FCond.wait(lock, [this] { return FSet; });
  }

 private:
  std::mutex FLock;
  std::condition_variable FCond;
  // Goes from false to true once and is not reset, so one Set lets through later waits as well as
  // current ones.
  bool FSet = false;
};

TEST(DocumentServices, OneInstancePerProcess) {
  THtGlobal* g = HtGlobal();
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(HtGlobal(), g);
  try {
    THtGlobal second;
    ADD_FAILURE() << "a second service was made";
  } catch (const platform::Exception& e) {
    EXPECT_EQ(e.Message(), u"Only single instance of THtGlobal is allowed");
  }
  // The failed construction must leave the registered instance in place.
  EXPECT_EQ(HtGlobal(), g);
}

TEST(DocumentServices, StyleLinesAreParsedOnce) {
  THtGlobal* g = HtGlobal();
  // A copy, because the service is shared by the whole process; the last line of the test puts
  // these lines back for the tests that follow.
  const std::vector<String> saved = g->Styles();
  g->SetStyles({u"p { color: red }"});
  TCSSStyleSheet* sheet = g->StyleSheet();
  const uint32_t before = sheet->SelectorCounter;
  g->Styles().push_back(u"em { color: blue }");
  // This call parses the line just appended. The sheet object stays the same and its counter grows
  // by one, for em; parsing both lines again would add two. The call after it finds nothing new
  // and adds nothing.
  EXPECT_EQ(g->StyleSheet(), sheet);
  EXPECT_EQ(sheet->SelectorCounter, before + 1);
  EXPECT_EQ(g->StyleSheet()->SelectorCounter, before + 1);
  g->SetStyles(saved);
}

TEST(DocumentServices, GetUrlReadsFilesBesideTheDocumentOnly) {
  const auto dir = std::filesystem::temp_directory_path() / "tessivo-doc-url";
  std::filesystem::create_directories(dir / "sub");
  std::ofstream(dir / "sub" / "page.html") << "<p>x</p>";
  std::ofstream(dir / "sub" / "a b.css") << "p{}";
  // Lies one level above the document's folder. It has to exist, so that the empty results below
  // come from a refusal and not from a missing file.
  std::ofstream(dir / "secret.txt") << "secret";
  THtDocument doc;
  doc.CurrentFile = platform::Utf8ToString((dir / "sub" / "page.html").string());
  THtGlobal* g = HtGlobal();
  // Both + and %20 stand for the space in "a b.css".
  EXPECT_EQ(g->GetURL(&doc, u"a+b.css", nullptr), u"p{}");
  EXPECT_EQ(g->GetURL(&doc, u"a%20b.css", nullptr), u"p{}");
  EXPECT_EQ(g->GetURL(&doc, u"missing.css", nullptr), u"");
  EXPECT_EQ(g->GetURL(&doc, u"//server/share/a.css", nullptr), u"");
  EXPECT_EQ(g->GetURL(&doc, u"../secret.txt", nullptr), u"");
  EXPECT_EQ(g->GetURL(&doc, platform::Utf8ToString((dir / "secret.txt").string()), nullptr), u"");
  EXPECT_EQ(g->GetURL(&doc, u"file:///etc/hostname", nullptr), u"");
  std::filesystem::remove_all(dir);
}

class TRecordingSource : public THtVirtualImageRes {
 public:
  String Name, Type;

 protected:
  bool ReadResource(const String& AName, const String& AType, THtBytes& ImageData) override {
    Name = AName;
    Type = AType;
    ImageData = {1, 2, 3};
    return true;
  }
};

TEST(DocumentServices, VirtualImagesByPrefix) {
  THtGlobal* g = HtGlobal();
  EXPECT_TRUE(g->IsVirtualImage(u"_resource/logo"));
  EXPECT_TRUE(g->IsVirtualImage(u"_RESOURCE/logo"));
  EXPECT_FALSE(g->IsVirtualImage(u"images/logo.png"));
  THtBytes bytes;
  THtDocument doc;
  // The prefix alone makes an image virtual; whether the resource exists shows only when it is
  // fetched.
  EXPECT_FALSE(g->GetImage(&doc, u"_resource/no-such-resource", bytes));

  auto source = std::make_unique<TRecordingSource>();
  // Taken before the move, which leaves source empty; the service owns the object from then on.
  TRecordingSource* s = source.get();
  g->RegisterVirtualImageSource(u"_Test", std::move(source));
  // The prefix matches in either case, while the name keeps its own: "_test/Logo:10" gives name
  // "Logo" and type "10". Without a colon the type is "2".
  EXPECT_TRUE(g->GetImage(&doc, u"_test/Logo:10", bytes));
  EXPECT_EQ(s->Name, u"Logo");
  EXPECT_EQ(s->Type, u"10");
  EXPECT_TRUE(g->GetImage(&doc, u"_TEST/Picture", bytes));
  EXPECT_EQ(s->Name, u"Picture");
  EXPECT_EQ(s->Type, u"2");
  EXPECT_EQ(bytes, (THtBytes{1, 2, 3}));
}

// A loader of its own for each test; the documents hand bytes from a table.
struct TLoaderFixture : ::testing::Test {
  THtImageLoader Loader{nullptr};
};

const THtBytes kSvg = {'<', 's', 'v', 'g', ' ', 'x', '/', '>'};

TEST_F(TLoaderFixture, LoadsInOrderAndTellsTheDocument) {
  THtDocument doc;
  THtImage good, empty;
  TEvent go, done;
  std::vector<THtImage*> loaded, failed;
  // The first fetch waits until the test has seen the queued state.
  doc.OnGetImage = [&](THtDocument*, const String& Url, TElement*) {
    // Runs on the loader's thread. The event stays set, so the fetch of "empty" passes straight
    // through.
    go.Wait();
    return Url == u"good" ? kSvg : THtBytes();
  };
  doc.AfterImageLoaded = [&](THtImage* I) { loaded.push_back(I); };
  doc.OnImageLoadedFailed = [&](THtImage* I) {
    failed.push_back(I);
    // Loads finish in order, so the failure of the second image means that the first has been
    // reported too. Set comes after push_back, so the test reads complete lists.
    done.Set();
  };
  Loader.LoadImage(u"good", &doc, &good, false);
  EXPECT_EQ(good.LoadState, 1);
  Loader.LoadImage(u"empty", &doc, &empty, false);
  go.Set();
  done.Wait();
  EXPECT_EQ(good.LoadState, 2);
  EXPECT_EQ(empty.LoadState, 3);
  EXPECT_EQ(loaded, std::vector<THtImage*>{&good});
  EXPECT_EQ(failed, std::vector<THtImage*>{&empty});
  EXPECT_TRUE(doc.NeedRepaint);
}

TEST_F(TLoaderFixture, UnsubscribingDropsQueuedAndFetchingLoads) {
  THtDocument blocked, queued, witness;
  THtImage a, b, c;
  TEvent fetching, release, witnessed;
  bool called = false;
  blocked.OnGetImage = [&](THtDocument*, const String&, TElement*) {
    // Once this is set the worker is held inside the fetch of a, which keeps b and c in the queue.
    fetching.Set();
    release.Wait();
    return kSvg;
  };
  blocked.AfterImageLoaded = [&](THtImage*) { called = true; };
  queued.OnGetImage = [&](THtDocument*, const String&, TElement*) {
    called = true;
    return kSvg;
  };
  witness.OnGetImage = [](THtDocument*, const String&, TElement*) { return kSvg; };
  // A dropped load reports nothing that could be waited on. As c is queued last, its arrival shows
  // that the worker is past a and b.
  witness.AfterImageLoaded = [&](THtImage*) { witnessed.Set(); };
  Loader.LoadImage(u"a", &blocked, &a, false);
  fetching.Wait();
  Loader.LoadImage(u"b", &queued, &b, false);
  Loader.LoadImage(u"c", &witness, &c, false);
  // Before the worker takes it, and while its bytes are fetched.
  Loader.Unsubscribe(&queued);
  EXPECT_EQ(b.LoadState, 0);
  // Must return while the fetch is still blocked, since release is set only afterwards. The state
  // falls back to 0 at once, and the bytes that arrive later are discarded.
  Loader.Unsubscribe(&blocked);
  EXPECT_EQ(a.LoadState, 0);
  release.Set();
  witnessed.Wait();
  EXPECT_EQ(a.LoadState, 0);
  EXPECT_EQ(b.LoadState, 0);
  EXPECT_EQ(c.LoadState, 2);
  EXPECT_FALSE(called);
}

TEST_F(TLoaderFixture, InlineImagesDecodeBase64) {
  THtDocument doc;
  THtImage image;
  TEvent done;
  THtBytes seen;
  // Returns no bytes, so a successful load can only come from the inline data.
  doc.OnGetImage = [](THtDocument*, const String&, TElement*) { return THtBytes(); };
  doc.AfterImageLoaded = [&](THtImage*) { done.Set(); };
  // Failure sets the event too, so a bad decode ends in a failed check instead of a hang.
  doc.OnImageLoadedFailed = [&](THtImage*) { done.Set(); };
  Loader.LoadImage(u"PHN2ZyB4Lz4=", &doc, &image, true);  // "<svg x/>"
  done.Wait();
  EXPECT_EQ(image.LoadState, 2);
  EXPECT_EQ(image.ImageFormat, ifSVG);
}

TEST(DocumentServices, LoaderIgnoresRequestsAfterTermination) {
  THtImageLoader loader(nullptr);
  loader.WaitFor();
  THtImage image;
  THtDocument doc;
  loader.LoadImage(u"x", &doc, &image, false);
  // A request made after WaitFor is not queued: the state stays 0 instead of going to 1.
  EXPECT_EQ(image.LoadState, 0);
  EXPECT_TRUE(IsMarkupImageData(kSvg));
  // The bare four letters are not enough, and the next case has six bytes but the wrong tag.
  EXPECT_FALSE(IsMarkupImageData(THtBytes{'<', 's', 'v', 'g'}));
  EXPECT_FALSE(IsMarkupImageData(THtBytes{'<', 'p', 'v', 'g', 'x', 'y'}));
}

}  // namespace
}  // namespace vyk::tests
