// Image and frame elements: the natural size and placeholder, content sizes under page
// caps, the ratio test, shrinking to stay on a page, embedded pictures written back,
// and frames that load a nested document only from the allowed folders.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/support/TestSupport.h"
#include "tests/vyk/htcanvas/TestCanvas.h"
#include "tests/vyk/htcanvasGDIP/GPSupport.h"
#include "tests/vyk/htmldraw/ElementFixture.h"
#include "vyk/htcanvas/Image.h"
#include "vyk/htcanvasGDI/CanvasGDI.h"
#include "vyk/htmlcss/BaseElementStyle.h"
#include "vyk/htmlcss/Measure.h"
#include "vyk/htmldraw/element/ElementPaint.h"
#include "vyk/htmldraw/element/ImageElement.h"
#include "vyk/htutils/Digests.h"

namespace vyk::tests {
namespace {

namespace fs = std::filesystem;

// A document with one img (id "i") styled by Style, its picture W by H pixels.
struct TImageDocument {
  TImageDocument(const String& Style, int32_t W, int32_t H, float CapW = 0, float CapH = 0)
      : T(u"<html><body><img id=i style='" + Style + u"'></body></html>", [&](THtDocument& D) {
          D.ImgPageCapWidth = CapW;
          D.ImgPageCapHeight = CapH;
        }) {
    Img = TImageElement::AsImageElement(T.ById(u"i"));
    if (W > 0) {
      Picture.Width = W;
      Picture.Height = H;
      Picture.Loaded = true;
      Img->HI = &Picture;
    }
  }
  TTestDocument T;
  THtImage Picture;
  TImageElement* Img = nullptr;
};

TEST(ImageElement, ClassesAreRegistered) {
  TTestDocument t(u"<html><body><img id=i><iframe id=f></iframe></body></html>");
  EXPECT_NE(TImageElement::AsImageElement(t.ById(u"i")), nullptr);
  EXPECT_NE(dynamic_cast<TIFrameElement*>(t.ById(u"f")), nullptr);
}

TEST(ImageElement, MissingPictureIsASixteenPixelPlaceholder) {
  TImageDocument d(u"", 0, 0);
  int32_t w = 0, h = 0;
  bool keep = false;
  ASSERT_TRUE(d.Img->GetNaturalSize(w, h, keep));
  EXPECT_EQ(w, 16);
  EXPECT_EQ(h, 16);
  EXPECT_TRUE(keep);
  d.Img->CalcContentSize();
  EXPECT_EQ(d.Img->ContentWidth, 16);
  EXPECT_EQ(d.Img->ContentHeight, 16);
}

TEST(ImageElement, PageCapsShrinkKeepingTheRatio) {
  struct TCase {
    const char16_t* Style;
    float W, H;
  } cases[] = {
      {u"", 600, 300},
      {u"height: 900px", 600, 300},
      {u"width: 300px", 300, 150},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(ElementU8(c.Style));
    TImageDocument d(c.Style, 2000, 1000, 600, 800);
    d.Img->CalcContentSize();
    EXPECT_FLOAT_EQ(d.Img->ContentWidth, c.W);
    EXPECT_FLOAT_EQ(d.Img->ContentHeight, c.H);
  }
  // Without caps the picture keeps its size.
  TImageDocument free(u"", 2000, 1000);
  free.Img->CalcContentSize();
  EXPECT_FLOAT_EQ(free.Img->ContentWidth, 2000);
  EXPECT_FLOAT_EQ(free.Img->ContentHeight, 1000);
  float capW = 1, capH = 1;
  EXPECT_FALSE(free.Img->PageCapActive(capW, capH));
  EXPECT_EQ(capW, 0);
}

TEST(ImageElement, RatioKeptOnlyWithinTwoPercent) {
  float ratio = -1;
  TImageDocument off(u"width: 200px; height: 100px", 400, 210, 600, 800);
  EXPECT_FALSE(off.Img->PageCapKeepsRatio(ratio));
  EXPECT_EQ(ratio, 0);
  TImageDocument near(u"width: 200px; height: 100px", 400, 203, 600, 800);
  EXPECT_TRUE(near.Img->PageCapKeepsRatio(ratio));
  EXPECT_FLOAT_EQ(ratio, 2);
  TImageDocument one(u"width: 200px", 400, 210, 600, 800);
  EXPECT_TRUE(one.Img->PageCapKeepsRatio(ratio));
  EXPECT_FLOAT_EQ(ratio, 400.0f / 210.0f);
  TImageDocument none(u"", 400, 210, 600, 800);
  EXPECT_FALSE(none.Img->PageCapKeepsRatio(ratio));
}

TEST(ImageElement, KeepInRoomShrinksToTheTarget) {
  TImageDocument d(u"", 400, 400, 2000, 2000);
  d.Img->InnerWidth = d.Img->InnerHeight = 400;
  // Target 400 - 250 - 10 = 140 is under half of 400: not shrunk.
  EXPECT_FALSE(d.Img->KeepInRoom(250, 10, 500));
  EXPECT_EQ(d.Img->FRoomHeight, 0);
  ASSERT_TRUE(d.Img->KeepInRoom(150, 10, 500));
  EXPECT_FLOAT_EQ(d.Img->FRoomHeight, 240);
  EXPECT_FLOAT_EQ(d.Img->FRoomOrigHeight, 400);
  EXPECT_NEAR(d.Img->InnerHeight, 240, 1);
  EXPECT_NEAR(d.Img->InnerWidth, 240, 1);
  d.Img->KeepUndo();
  EXPECT_EQ(d.Img->FRoomHeight, 0);
  EXPECT_NEAR(d.Img->InnerHeight, 400, 1);
  // Small pictures move to the next page instead.
  EXPECT_FALSE(d.Img->KeepInRoom(150, 10, 900));
  // Without page caps the override changes nothing, so the size check fails.
  TImageDocument free(u"", 400, 400);
  free.Img->InnerWidth = free.Img->InnerHeight = 400;
  EXPECT_FALSE(free.Img->KeepInRoom(150, 10, 500));
  EXPECT_EQ(free.Img->FRoomHeight, 0);
}

TEST(ImageElement, EmbeddedPicturesAreWrittenBack) {
  std::ifstream in(::tests::DataDir() / "images/rgb.png", std::ios::binary);
  const THtBytes png(std::istreambuf_iterator<char>(in), {});
  const String src = u"data:image/png;base64," + HtBase64Encode(png);
  auto doc = std::make_unique<THtDocument>(&THtCanvasGDI::ClassInfo, false);
  doc->Parse(u"<html><body><img id=i src='" + src + u"'></body></html>");
  TImageElement* img = nullptr;
  for (THtNode* n = doc.get(); n && !img; n = n->NextNode()) img = TImageElement::AsImageElement(n);
  ASSERT_NE(img, nullptr);
  img->LoadResource();
  ASSERT_NE(img->HI, nullptr);
  // The node's internal object is the picture, as the document importers read it.
  TStyledHTMLNode* node = img;
  EXPECT_EQ(node->InternalObject(), static_cast<TObject*>(img->HI));
  EXPECT_TRUE(img->Embedded());
  EXPECT_EQ(img->InlinePrefix, u"data:image/png;base64,");
  EXPECT_FALSE(img->HasAttribute(u"src"));
  const std::string html = ElementU8(doc->GetOuterHTML());
  EXPECT_NE(html.find(ElementU8(u"src=\"" + src + u"\"")), std::string::npos) << html;
  EXPECT_FALSE(img->HasAttribute(u"src"));
}

TEST(ImageElement, FramesLoadOnlyAllowedPages) {
  ::tests::TempDir dir;
  fs::create_directories(dir.Path() / "doc");
  ::tests::WriteFileText(dir / "doc/inner.html", "<html><body><p>inner</p></body></html>");
  ::tests::WriteFileText(dir / "outer.html", "<html><body><p>outside</p></body></html>");
  auto doc = std::make_unique<THtDocument>();
  doc->CurrentFile = platform::Utf8ToString((dir.Path() / "doc/page.html").string());
  doc->Parse(
      u"<html><body><iframe id=a src='inner.html'></iframe><iframe id=b src='../outer.html'></iframe>"
      u"<iframe id=c src='page.html'></iframe></body></html>");
  const auto frame = [&](const char16_t* Id) {
    for (THtNode* n = doc.get(); n; n = n->NextNode())
      if (n->GetAttribute(u"id") == Id) return dynamic_cast<TIFrameElement*>(n);
    return static_cast<TIFrameElement*>(nullptr);
  };
  for (const char16_t* id : {u"a", u"b", u"c"}) frame(id)->LoadResource();
  ASSERT_NE(frame(u"a")->FrameDocument(), nullptr);
  EXPECT_EQ(frame(u"a")->FrameDocument()->GetInnerText(), u"inner");
  EXPECT_EQ(frame(u"a")->FrameDocument()->NestingDepth, 1);
  EXPECT_EQ(frame(u"a")->FrameDocument()->ParentDocument, doc.get());
  EXPECT_EQ(frame(u"b")->FrameDocument(), nullptr);
  // The page itself is not loaded into its own frame.
  EXPECT_EQ(frame(u"c")->FrameDocument(), nullptr);
  int32_t w = 0, h = 0;
  bool keep = true;
  ASSERT_TRUE(frame(u"b")->GetNaturalSize(w, h, keep));
  EXPECT_EQ(w, 300);
  EXPECT_EQ(h, 150);
  EXPECT_FALSE(keep);
}

// A frame given its size loads its page and has no natural size of its own: it is laid
// out at the size given, its page inside.
TEST(ImageElement, AFrameOfAGivenSizeTakesThatSize) {
  ::tests::TempDir dir;
  ::tests::WriteFileText(dir / "inner.html", "<html><body><p>inner</p></body></html>");
  for (const char16_t* sizes : {u"width='120' height='60'", u"style='width: 120px; height: 60px'"}) {
    SCOPED_TRACE(platform::StringToUtf8(sizes));
    auto doc = std::make_unique<THtDocument>();
    doc->CurrentFile = platform::Utf8ToString((dir.Path() / "page.html").string());
    doc->Parse(String(u"<html><body><iframe id=f src='inner.html' ") + sizes + u"></iframe></body></html>");
    auto* frame = dynamic_cast<TIFrameElement*>(doc->GetElementbyId(u"f"));
    ASSERT_NE(frame, nullptr);
    int32_t w = 0, h = 0;
    bool keep = false;
    EXPECT_FALSE(frame->GetNaturalSize(w, h, keep));
    ASSERT_NE(frame->FrameDocument(), nullptr);
    doc->CalcSize(800, 600);
    EXPECT_EQ(frame->InnerWidth, 120);
    EXPECT_EQ(frame->InnerHeight, 60);
  }
}

}  // namespace
}  // namespace vyk::tests

namespace vyk::tests {
namespace {

TEST(ImageElement, BrokenPicturesShowTheirAlternativeText) {
  struct TCase {
    const char16_t* Img;
    bool AltMode, Collapsed;
  } cases[] = {
      {u"<img id=i alt='' src='missing.png'>", false, true},
      {u"<img id=i alt=' ' src='missing.png'>", false, false},
      {u"<img id=i alt='' style='width: 30px; height: 30px' src='missing.png'>", false, false},
      {u"<img id=i alt='words' style='display: block; width: 20px' src='missing.png'>", false, false},
      {u"<img id=i alt='words' style='display: block; width: 40px' src='missing.png'>", true, false},
      {u"<img id=i alt='words' src='missing.png'>", true, false},
      {u"<img id=i src='missing.png'>", false, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(ElementU8(c.Img));
    TTestDocument t(String(u"<!DOCTYPE html><html><body>") + c.Img + u"</body></html>", [](THtDocument& D) {
      D.BrokenImageAlt = true;
      D.BrokenImageAltEmpty = true;
    });
    TImageElement* img = TImageElement::AsImageElement(t.ById(u"i"));
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->AltMode, c.AltMode);
    EXPECT_EQ(img->AltCollapsed, c.Collapsed);
    EXPECT_EQ(img->BaseStyle()->Display() == dsNone, c.Collapsed);
    TTextElement* text = TTestDocument::TextIn(img);
    EXPECT_EQ(text != nullptr, c.AltMode);
    if (text) { EXPECT_EQ(text->Content(), u"words"); }
  }
  // Without the document's setting a broken picture stays a picture.
  TTestDocument plain(u"<!DOCTYPE html><html><body><img id=i alt='' src='missing.png'></body></html>");
  EXPECT_FALSE(TImageElement::AsImageElement(plain.ById(u"i"))->AltCollapsed);
}

// In text mode a broken inline picture drops its CSS sizes (the text takes its room) and,
// with nothing else asking for one, its stacking context; a block keeps its sizes.
TEST(ImageElement, AlternativeTextDropsTheBoxSizes) {
  struct TCase {
    const char16_t* Img;
    bool SizesKept, Stacking;
  } cases[] = {
      {u"<img id=i alt='words' style='width: 40px; height: 30px' src='missing.png'>", false, false},
      {u"<img id=i alt='words' style='width: 40px; height: 30px; opacity: .5' src='missing.png'>", false, true},
      {u"<img id=i alt='words' style='display: block; width: 40px; height: 30px' src='missing.png'>", true, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(ElementU8(c.Img));
    TTestDocument t(String(u"<!DOCTYPE html><html><body>") + c.Img + u"</body></html>",
                    [](THtDocument& D) { D.BrokenImageAlt = true; });
    TImageElement* img = TImageElement::AsImageElement(t.ById(u"i"));
    ASSERT_TRUE(img && img->AltMode);
    TMeasure w, h;
    img->BaseStyle()->Width(w);
    img->BaseStyle()->Height(h);
    EXPECT_EQ(!w.GetAuto(), c.SizesKept);
    EXPECT_EQ(!h.GetAuto(), c.SizesKept);
    if (!c.Stacking) { EXPECT_FALSE(img->HasFlag(efStackingContext)); }
  }
}

// Broken pictures of documents that show alternative text: a frame too small to tell
// anything is left out.
TEST(ImageElement, TinyPlaceholdersAreLeftOut) {
  struct TCase {
    const char16_t* Img;
    bool Drawn;
  } cases[] = {
      {u"<img id=i src='missing.png' style='display:block; width:17px; height:40px'>", false},
      {u"<img id=i src='missing.png' style='display:block; width:18px; height:40px'>", true},
      {u"<img id=i src='missing.png' width=12 style='display:block; height:40px'>", false},
      {u"<img id=i src='missing.png' width=40 height=40 style='display:block'>", true},
      {u"<img id=i src='missing.png' alt='' style='display:block'>", false},
      {u"<img id=i src='missing.png' style='display:block'>", true},
  };
  for (const TCase& c : cases) {
    for (const bool altDocument : {true, false}) {
      SCOPED_TRACE(ElementU8(c.Img) + (altDocument ? " alt document" : ""));
      TTestDocument t(String(u"<!DOCTYPE html><html><body>") + c.Img + u"</body></html>",
                      [&](THtDocument& D) { D.BrokenImageAlt = altDocument; });
      TImageElement* img = TImageElement::AsImageElement(t.ById(u"i"));
      ASSERT_NE(img, nullptr);
      t.Doc->CalcSize(300, 200);
      ::tests::TTestCanvas canvas;
      t.Doc->Draw(&canvas, TRect{0, 0, 300, 200});
      const std::string log = canvas.TakeLog();
      // Without the setting every placeholder is drawn.
      EXPECT_EQ(log.find("DrawRectangle(") != std::string::npos, c.Drawn || !altDocument) << log;
    }
  }
}

// The border is painted over the picture, after it.
TEST(ImageElement, TheBorderComesAfterThePicture) {
  TImageDocument d(u"display:block; width:40px; height:20px; border:3px solid red", 4, 2);
  d.T.Doc->CalcSize(200, 100);
  d.Img->HI = &d.Picture;
  ::tests::TTestCanvas canvas;
  d.T.Doc->Draw(&canvas, TRect{0, 0, 200, 100});
  const std::string log = canvas.TakeLog();
  const size_t image = log.find("DrawImage(");
  ASSERT_NE(image, std::string::npos) << log;
  // Border painting draws lines, rectangles or paths; one of them after the picture.
  const size_t border = std::min({log.find("FillPath(", image), log.find("DrawLine(", image),
                                  log.find("FillRectangle(", image), log.find("DrawPath(", image)});
  EXPECT_NE(border, std::string::npos) << log;
}

// Under LazyImageLoading a picture is not asked for while its size is worked out, except
// in paged output when its container alone sizes it; painting asks for it.
TEST(ImageElement, LazyPicturesLoadWhenPainted) {
  struct TCase {
    const char* Name;
    const char16_t* Style;
    bool Paged;
    int32_t AskedBySize;
  } cases[] = {{"screen", u"width:40px;height:20px", false, 0},
               {"paged with sizes", u"width:40px;height:20px", true, 0},
               {"paged sized by the container", u"", true, 1}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    int32_t asked = 0;
    THtImage* given = nullptr;
    TTestDocument t(u"<html><body><img id=i src='p.png' style='" + String(c.Style) + u"'></body></html>",
                    [&](THtDocument& D) {
                      D.LazyImageLoading = true;
                      D.Paged = c.Paged;
                      // The document's cache keeps the pictures it is given.
                      D.OnGetImageObject = [&](THtDocument*, const String&, TElement*) {
                        ++asked;
                        given = new THtImage;
                        given->Width = 4;
                        given->Height = 2;
                        given->Loaded = true;
                        return given;
                      };
                    });
    TImageElement* img = TImageElement::AsImageElement(t.ById(u"i"));
    int32_t w = 0, h = 0;
    bool keep = false;
    img->GetNaturalSize(w, h, keep);
    EXPECT_EQ(asked, c.AskedBySize);
    if (c.Paged) continue;
    t.Doc->CalcSize(200, 100);
    EXPECT_EQ(asked, 0);
    ::tests::TTestCanvas canvas;
    t.Doc->Draw(&canvas, TRect{0, 0, 200, 100});
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(img->HI, given);
    EXPECT_TRUE(t.Doc->NeedRecalc);
  }
}

TEST(ImageElement, AnEmptyFrameSaysWhatItIs) {
  TTestDocument t(u"<html><body><iframe id=f></iframe></body></html>");
  t.Doc->CalcSize(500, 300);
  ::tests::TTestCanvas canvas;
  t.Doc->Draw(&canvas, TRect{0, 0, 500, 300});
  const std::string log = canvas.TakeLog();
  EXPECT_NE(log.find("DrawString(\"IFRAME 300x150\""), std::string::npos) << log;
}

// The end of a user resize: the size is written into the style and the attributes; in
// crop mode the picture is cut to the sizing rectangle and embedded as PNG.
TEST(ImageElement, UserSizesAreKeptOrCropped) {
  TTestDocument t(u"<html><body><img id=i style='display:block; resize:both' src='" +
                      String(u"data:image/png;base64,") +
                      HtBase64Encode(::tests::FileBytes((::tests::DataDir() / "images/rgba.png").string())) + u"'></body></html>",
                  [](THtDocument& D) { D.CanvasClass = &THtCanvasGDI::ClassInfo; });
  TImageElement* img = TImageElement::AsImageElement(t.ById(u"i"));
  ASSERT_NE(img, nullptr);
  t.Doc->CalcSize(300, 200);
  if (!img->HI) img->LoadResource();
  ASSERT_TRUE(img->Loaded());
  t.Doc->SizingElement = img;
  img->SetUserWidth(40);
  img->ApplyUserSize();
  EXPECT_EQ(img->GetAttribute(u"width"), u"40");
  EXPECT_EQ(img->GetAttribute(u"height"), u"2");
  EXPECT_EQ(img->GetUserWidth(), 0);
  // Crop mode: the sizing rectangle keeps the left half of the box.
  t.Doc->CropSizing = true;
  t.Doc->SizingHandle = 5;
  t.Doc->CalcSize(300, 200);
  const TRectF o = img->OuterRect;
  t.Doc->SizingElement = img;
  img->SetUserWidth(int32_t((o.Right - o.Left) / 2));
  const TRectF sizing = SizingRect(img);
  ASSERT_LT(sizing.Right - sizing.Left, o.Right - o.Left - 1);
  img->ApplyUserSize();
  ASSERT_NE(img->HI, nullptr);
  EXPECT_EQ(img->HI->Width, 2);
  EXPECT_EQ(img->HI->Height, 2);
  EXPECT_EQ(img->InlinePrefix, u"data:image/png;base64,");
  EXPECT_EQ(img->GetUserWidth(), 0);
}

}  // namespace
}  // namespace vyk::tests
