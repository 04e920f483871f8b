// The image, line, polyline and polygon elements, and the container rules of groups,
// defs, clipPath and foreignObject.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/graphics/Surface.h"
#include "tests/support/TestSupport.h"
#include "tests/vyk/htcanvasGDIP/GPSupport.h"
#include "tests/vyk/htsvg/SvgTestSupport.h"
#include "vyk/htcanvas/CustomPath.h"
#include "vyk/htcanvas/Image.h"
#include "vyk/htcanvasGDI/CanvasGDI.h"
#include "vyk/htcanvasGDIP/CanvasGP.h"
#include "vyk/htsvg/SvgImageLine.h"
#include "vyk/htsvg/SvgText.h"
#include "vyk/htsvg/SvgUse.h"

namespace vyk::tests {
namespace {

namespace fs = std::filesystem;

// Drops the alpha byte, so the tests compare colour only.
uint32_t Rgb(const platform::graphics::TSurface& S, int32_t X, int32_t Y) { return ::tests::StraightPixel(S, X, Y) & 0xFFFFFF; }

// A document folder holding a 200 x 100 picture, and another picture beside the folder.
class SvgImage : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(Dir.Path() / "doc");
    platform::graphics::TSurface picture(200, 100);
    // The blank in the name means that an href has to be decoded before the file can be found.
    picture.WritePng((Dir.Path() / "doc" / "a b.png").string());
    picture.WritePng((Dir.Path() / "outside.png").string());
  }
  // The relative addresses in the markup are resolved against the folder of CurrentFile. That page
  // is not written to disk; only its path matters. The callback captures the path by value, so it
  // does not depend on the local variable.
  std::unique_ptr<TSvgDocument> Document(const std::string& Svg) {
    const String page = platform::Utf8ToString((Dir.Path() / "doc" / "page.html").string());
    return std::make_unique<TSvgDocument>(Svg, [page](THtDocument& D) {
      D.CanvasClass = &THtCanvasGP::ClassInfo;
      D.CurrentFile = page;
    });
  }
  ::tests::TempDir Dir;
};

// The picture is twice as wide as high, and a missing side follows from that: width=50 gives a
// height of 25, and height=50 a width of 100. With both sides given the picture's proportions play
// no part, and with none its own size is used.
TEST_F(SvgImage, SizeFollowsThePictureAndTheGivenSide) {
  const struct {
    const char* Attrs;
    float W, H;
  } cases[] = {
      {"width=50", 50, 25}, {"height=50", 100, 50}, {"", 200, 100}, {"width=30 height=40", 30, 40},
  };
  for (const auto& c : cases) {
    auto d = Document(std::string("<svg><image id=i href='a%20b.png' ") + c.Attrs + "></image></svg>");
    auto* image = dynamic_cast<TSVGImageElement*>(d->ById(u"i"));
    ASSERT_NE(image, nullptr);
    ASSERT_NE(image->HI, nullptr) << c.Attrs;
    image->SizeFromImage();
    EXPECT_FLOAT_EQ(image->ContentWidth, c.W) << c.Attrs;
    EXPECT_FLOAT_EQ(image->ContentHeight, c.H) << c.Attrs;
  }
}

// The file outside the folder exists, so it is refused because of where it lies, whether it is
// reached by a relative path, an absolute one or a file address. Both %20 and + are decoded to the
// blank in "a b.png".
TEST_F(SvgImage, LoadsOnlyThroughTheDocumentsImageRules) {
  const std::string outside = (Dir.Path() / "outside.png").string();
  const struct {
    std::string Href;
    bool Loaded;
  } cases[] = {
      {"a%20b.png", true},        {"a+b.png", true},           {"../outside.png", false},
      {outside, false},           {"file://" + outside, false}, {"file:///etc/passwd", false},
      {"missing.png", false},
  };
  for (const auto& c : cases) {
    auto d = Document("<svg><image id=i width=10 height=10 href='" + c.Href + "'></image></svg>");
    auto* image = dynamic_cast<TSVGImageElement*>(d->ById(u"i"));
    EXPECT_EQ(image->HI != nullptr, c.Loaded) << c.Href;
    // A picture that is not there is not asked for again.
    if (!c.Loaded) { EXPECT_TRUE(image->Url.empty()) << c.Href; }
  }
}

TEST_F(SvgImage, AnimatedPicturesMarkTheDocument) {
  // The pictures have to be copied into the document's folder, since files outside it are not
  // loaded.
  fs::copy_file(::tests::DataDir() / "gif" / "anim-none.gif", Dir.Path() / "doc" / "anim.gif");
  fs::copy_file(::tests::DataDir() / "gif" / "two-colours.gif", Dir.Path() / "doc" / "still.gif");
  for (const auto& [file, animated] : {std::pair{"anim.gif", true}, std::pair{"still.gif", false}}) {
    auto d = Document(std::string("<svg><image id=i width=10 height=10 href='") + file + "'></image></svg>");
    auto* image = dynamic_cast<TSVGImageElement*>(d->ById(u"i"));
    ASSERT_NE(image->HI, nullptr) << file;
    // The answer is kept twice, as a field and as a flag, and the two have to agree.
    EXPECT_EQ(d->Doc->HasAnimatedImages, animated) << file;
    EXPECT_EQ(d->Doc->HasFlag(efHasAnimatedImages), animated) << file;
  }
}

// A document that loads pictures lazily leaves the picture to the first drawing, which
// loads, sizes and draws it; one that does not loads it with the boxes (and for a use).
TEST_F(SvgImage, LazyLoadingWaitsForTheFirstDrawing) {
  platform::graphics::TSurface blue(200, 100);
  for (int32_t y = 0; y < blue.Height(); ++y) {
    // The stride is in bytes and can be larger than four times the width, so each row's address is
    // worked out from it, and the cast to a pixel pointer comes last.
    auto* row = reinterpret_cast<uint32_t*>(blue.Rows() + size_t(y) * size_t(blue.Stride()));
    for (int32_t x = 0; x < blue.Width(); ++x) row[x] = 0xFF0000FFu;
  }
  // The pixels were written directly into memory, so the surface is told of the change before it
  // is encoded.
  blue.MarkDirty();
  ASSERT_TRUE(blue.WritePng((Dir.Path() / "doc" / "blue.png").string()));
  for (const bool lazy : {false, true}) {
    SCOPED_TRACE(lazy);
    const String page = platform::Utf8ToString((Dir.Path() / "doc" / "page.html").string());
    TTestDocument d(u"<svg width=220 height=120><image id=i x=5 y=5 href='blue.png'></image></svg>",
                    [&](THtDocument& D) {
                      D.CanvasClass = &THtCanvasGP::ClassInfo;
                      D.CurrentFile = page;
                      D.LazyImageLoading = lazy;
                    });
    auto* root = static_cast<TSVGElement*>(d.ByTag(u"svg"));
    auto* image = dynamic_cast<TSVGImageElement*>(d.ById(u"i"));
    ASSERT_NE(image, nullptr);
    // Making the boxes and boxing for a use are the two steps that load the picture when loading
    // is not lazy. Both run here, so a lazy document has to hold back in both.
    root->EnsureChildBoxes(nullptr);
    image->BoxForUse();
    EXPECT_EQ(image->HI != nullptr, !lazy);
    ::tests::TGPScene scene(220, 120);
    // Red fills the scene, so blue can come only from the picture and red shows where nothing was
    // drawn.
    scene.Canvas.Clear(0xFFFF0000u);
    // The document only borrows the canvas. It is handed back right after the drawing, because the
    // scene is declared after the document and so is destroyed first, which would leave the
    // document with a dangling pointer.
    d.Doc->Surface = &scene.Canvas;
    // The rectangle is empty, so the drawn size has to come from the picture: with 200 by 100 from
    // the point 5, 5 the box ends at 205, 105. The pixel at 100, 50 lies inside it and the one at
    // 210, 110 outside.
    image->DrawImage(TRectF{5, 5, 5, 5});
    d.Doc->Surface = nullptr;
    scene.End();
    ASSERT_NE(image->HI, nullptr);
    EXPECT_FLOAT_EQ(image->ContentWidth, 200);
    EXPECT_FLOAT_EQ(image->ContentHeight, 100);
    // The picture covers its box, and only its box.
    EXPECT_EQ(::tests::StraightPixel(scene.Surface, 100, 50), 0xFF0000FFu);
    EXPECT_EQ(::tests::StraightPixel(scene.Surface, 210, 110), 0xFFFF0000u);
  }
}

// A reset of the accumulated transforms lets the picture go: the document's cache may
// free it (a change of canvas class clears the cache and then resets), so the element
// must ask again. It kept the freed picture.
TEST_F(SvgImage, AResetLetsThePictureGoAndTheNextLayoutAsksAgain) {
  auto d = Document("<svg width=220 height=120><image id=i href='a%20b.png'></image></svg>");
  auto* image = dynamic_cast<TSVGImageElement*>(d->ById(u"i"));
  ASSERT_NE(image->HI, nullptr);
  d->Doc->ResetJointMatrix();
  EXPECT_EQ(image->HI, nullptr);
  // The address is kept, unlike after a failed load, which clears it. CalcBoxes needs it to ask
  // for the picture again.
  EXPECT_FALSE(image->Url.empty());
  image->CalcBoxes(nullptr);
  EXPECT_NE(image->HI, nullptr);
  // Changing the canvas class has to let the picture go as well, with no separate reset by the
  // caller.
  d->Doc->SetCanvasClass(&THtCanvasGDI::ClassInfo);
  EXPECT_EQ(image->HI, nullptr);
}

// href wins whichever attribute is written first. Both are decoded, except for a data address,
// where % and + belong to the content and have to stay as they are. src is taken without decoding.
TEST(SvgImageAttrs, HrefBeatsXlinkHrefAndIsDecoded) {
  const struct {
    const char* Attrs;
    const char16_t* Url;
  } cases[] = {
      {"href='a.png' xlink:href='b.png'", u"a.png"},
      {"xlink:href='b.png' href='a.png'", u"a.png"},
      {"xlink:href='a%20b.png'", u"a b.png"},
      {"xlink:href='data:image/png;base64,a%20b+c'", u"data:image/png;base64,a%20b+c"},
      {"src='a%20b.png'", u"a%20b.png"},
  };
  for (const auto& c : cases) {
    TTestDocument d(String(platform::Utf8ToString(std::string("<svg><image id=i ") + c.Attrs + "></image></svg>")));
    auto* image = dynamic_cast<TSVGImageElement*>(d.ById(u"i"));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(ElementU8(image->Url), ElementU8(c.Url)) << c.Attrs;
  }
}

// The band around the segment is max(stroke width, 4) wide: half of it on each side.
TEST(SvgLine, HitsWithinHalfTheLargerOfStrokeAndFour) {
  // Width 1 is raised to 4, so the band reaches 2 to each side: 1.5 hits and 2.5 misses. Width 10
  // reaches 5, so 4.5 hits and 5.5 misses. Without a stroke colour the width does not count and
  // the band is 4 again, so 4.5 misses.
  const struct {
    const char* Stroke;
    float Off;
    bool Hit;
  } cases[] = {
      {"stroke='#000' stroke-width=1", 1.5f, true},  {"stroke='#000' stroke-width=1", 2.5f, false},
      {"stroke='#000' stroke-width=10", 4.5f, true}, {"stroke='#000' stroke-width=10", 5.5f, false},
      {"stroke-width=10", 1.5f, true},               {"stroke-width=10", 4.5f, false},
  };
  for (const auto& c : cases) {
    TSvgDocument d(std::string("<svg><line id=l x1=10 y1=50 x2=90 y2=50 ") + c.Stroke + "></line></svg>");
    auto* line = dynamic_cast<TSVGLineElement*>(d.ById(u"l"));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->ContainsPoint(50, 50 + c.Off, 0, 0, false, false), c.Hit) << c.Stroke << " " << c.Off;
    // With the fifth argument true the line gives no hit, even for a point right on it.
    EXPECT_FALSE(line->ContainsPoint(50, 50, 0, 0, true, false));
  }
}

// The first line covers y from 8 to 12, so the sample at y=10 lies in its middle. The second must
// leave the white background untouched.
TEST(SvgLine, PaintsItsSegmentUnlessHidden) {
  auto s = PaintSvgMarkup(u"<svg width=100 height=40><line x1=10 y1=10 x2=90 y2=10 stroke='#ff0000' stroke-width=4></line>"
                          u"<line x1=10 y1=30 x2=90 y2=30 stroke='#0000ff' stroke-width=4 visibility=hidden></line></svg>");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(Rgb(*s, 50, 10), 0xFF0000u);
  EXPECT_EQ(Rgb(*s, 50, 30), 0xFFFFFFu);
}

TEST(SvgPolyline, PolygonsCloseAndPolylinesStayOpen) {
  for (const auto& [tag, closed] : {std::pair{"polygon", true}, std::pair{"polyline", false}}) {
    TSvgDocument d(std::string("<svg><") + tag + " id=p points='0,0 10,0 10,10'></" + tag + "></svg>",
                   [](THtDocument& D) { D.CanvasClass = &THtCanvasGP::ClassInfo; });
    auto* p = dynamic_cast<TSVGPolyLineElement*>(d.ById(u"p"));
    ASSERT_NE(p, nullptr);
    // The path is built on demand, so BasePath may be read only after this call.
    p->EnsurePath();
    ASSERT_NE(p->BasePath, nullptr);
    const THtCustomPath* record = p->BasePath->CustomPath();
    ASSERT_NE(record, nullptr);
    bool hasClose = false;
    // The path's records are searched for a close command, because the difference cannot be seen
    // in the bounds: the closing edge runs between two points that are already part of the path.
    for (int32_t i = 0; i < record->Count(); ++i) hasClose |= record->GetRec(i)->Kind == prCloseFigure;
    EXPECT_EQ(hasClose, closed) << tag;
    TRectF bounds;
    p->BasePath->GetBounds(bounds, nullptr);
    EXPECT_FLOAT_EQ(bounds.Right, 10) << tag;
    EXPECT_FLOAT_EQ(bounds.Bottom, 10) << tag;
  }
}

// The first rect spans x from 0 to 20 and the second from 10 to 30. The point at 15 lies in both,
// the one at 5 only in the first, and the one at 40 in neither.
TEST(SvgGroup, TheLaterOverlappingChildIsHit) {
  TSvgDocument d("<svg><g id=g><rect id=a width=20 height=20></rect><rect id=b x=10 width=20 height=20></rect></g></svg>");
  THtDrawInfo di;
  ::tests::TGPScene scene(50, 50);
  // The canvas is lent for this one drawing and taken back before the scene, which is destroyed
  // ahead of the document, goes away. The hit tests come after the drawing.
  d.Doc->Surface = &scene.Canvas;
  d.Root->Draw(nullptr, di);
  d.Doc->Surface = nullptr;
  auto* g = dynamic_cast<TSVGGElement*>(d.ById(u"g"));
  ASSERT_NE(g, nullptr);
  EXPECT_TRUE(g->ContainsPoint(15, 5, 0, 0, false, false));
  EXPECT_TRUE(g->ContainsPoint(5, 5, 0, 0, false, false));
  EXPECT_FALSE(g->ContainsPoint(40, 5, 0, 0, false, false));
  // As with a line, a true fifth argument gives no hit for a point that is otherwise inside.
  EXPECT_FALSE(g->ContainsPoint(15, 5, 0, 0, true, false));
}

// The computed display of a defs ends as none whatever the style sheet says. FCascadeNone is true
// only when the sheet itself asked for none. With no rule it is false, so the two cases can still
// be told apart after the display has been overridden.
TEST(SvgDefs, NeverPaintedAndRemembersWhatTheCascadeSaid) {
  const struct {
    const char* Css;
    bool CascadeNone;
  } cases[] = {{"defs { display: inline }", false}, {"defs { display: none }", true}, {"", false}};
  for (const auto& c : cases) {
    const std::string html = std::string("<style>") + c.Css + "</style><svg width=40 height=40><defs id=d>"
                             "<rect width=40 height=40 fill='#ff0000'></rect></defs></svg>";
    TSvgDocument d(html);
    auto* defs = dynamic_cast<TSVGDefsElement*>(d.ById(u"d"));
    ASSERT_NE(defs, nullptr);
    EXPECT_EQ(defs->FCascadeNone, c.CascadeNone) << c.Css;
    EXPECT_EQ(defs->BaseStyle()->Display(), dsNone) << c.Css;
    auto s = PaintSvgMarkup(String(platform::Utf8ToString(html)));
    EXPECT_EQ(Rgb(*s, 20, 20), 0xFFFFFFu) << c.Css;
  }
}

// The page's own position and z-index are overridden: static and relative both become absolute,
// and z-index 5 becomes 0. x and y turn into the left and top offsets, measured from the svg root
// as the container.
TEST(SvgForeignObject, PlacedAbsolutelyAtItsXAndY) {
  for (const char* css : {"", "style='position: static'", "style='position: relative; z-index: 5'"}) {
    TSvgDocument d(std::string("<svg width=100 height=100><foreignObject id=f x=10 y=20 width=50 height=30 ") + css +
                   "><div>hi</div></foreignObject></svg>");
    auto* f = dynamic_cast<TSVGForeignObject*>(d.ById(u"f"));
    ASSERT_NE(f, nullptr) << css;
    EXPECT_EQ(f->BaseStyle()->Position(), epAbsolute) << css;
    EXPECT_EQ(f->BaseStyle()->ZIndex, 0) << css;
    EXPECT_EQ(f->Container, d.Root) << css;
    TMeasure left, top;
    f->BaseStyle()->LeftOffset(left);
    f->BaseStyle()->TopOffset(top);
    EXPECT_FLOAT_EQ(left.PxF(), 10) << css;
    EXPECT_FLOAT_EQ(top.PxF(), 20) << css;
  }
}

// Any display but none draws an SVG element; a stroke without width draws nothing.
TEST(SvgPainting, DisplayValuesAndStrokesWithoutWidth) {
  // The last row has a stroke width above 0 but far too small to see. It has to count as no width,
  // so comparing with 0 alone would not be enough.
  const struct {
    const char* Attrs;
    bool Ink;
  } cases[] = {
      {"fill='#ff0000'", true},
      {"fill='#ff0000' display=block", true},
      {"fill='#ff0000' style='display: table'", true},
      {"fill='#ff0000' display=none", false},
      {"fill=none stroke='#ff0000' stroke-width=4", true},
      {"fill=none stroke='#ff0000' stroke-width=0", false},
      {"fill=none stroke='#ff0000' style='stroke-width: 2.35e-37'", false},
  };
  for (const auto& c : cases) {
    auto s = PaintSvgMarkup(String(platform::Utf8ToString(
        std::string("<svg width=60 height=60><path d='M10 10 H50 V50 H10 Z' ") + c.Attrs + "></path></svg>")));
    ASSERT_NE(s, nullptr);
    // Counts the pixels that are not white. Only whether there are any matters, so the check does
    // not depend on how edges are smoothed.
    int64_t ink = 0;
    for (int32_t y = 0; y < 60; ++y)
      for (int32_t x = 0; x < 60; ++x) ink += Rgb(*s, x, y) != 0xFFFFFFu;
    EXPECT_EQ(ink > 0, c.Ink) << c.Attrs;
  }
}

// Gradients, pattern and mask share the defs class, and polyline shares its class with polygon.
// The addresses of the class records are compared, so a base or derived class in place of the
// expected one fails.
TEST(SvgRegistration, TagsMapToTheirClasses) {
  TSvgDocument d("<svg><linearGradient id=a></linearGradient><radialGradient id=b></radialGradient>"
                 "<clipPath id=c></clipPath><foreignObject id=d></foreignObject><symbol id=e></symbol>"
                 "<use id=f></use><text id=g>t</text><image id=h></image><line id=i></line>"
                 "<polyline id=j></polyline><polygon id=k></polygon><pattern id=l></pattern><mask id=m></mask></svg>");
  const struct {
    const char16_t* Id;
    const THtNodeClassInfo* Class;
  } cases[] = {
      {u"a", &TSVGDefsElement::ClassInfo},     {u"b", &TSVGDefsElement::ClassInfo},
      {u"c", &TSVGClipPathElement::ClassInfo}, {u"d", &TSVGForeignObject::ClassInfo},
      {u"e", &TSVGSymbolElement::ClassInfo},   {u"f", &TSVGUseElement::ClassInfo},
      {u"g", &TSVGTextElement::ClassInfo},     {u"h", &TSVGImageElement::ClassInfo},
      {u"i", &TSVGLineElement::ClassInfo},     {u"j", &TSVGPolyLineElement::ClassInfo},
      {u"k", &TSVGPolyLineElement::ClassInfo}, {u"l", &TSVGDefsElement::ClassInfo},
      {u"m", &TSVGDefsElement::ClassInfo},
  };
  for (const auto& c : cases) {
    THtNode* n = d.ById(c.Id);
    ASSERT_NE(n, nullptr) << ElementU8(c.Id);
    EXPECT_EQ(n->ClassType(), c.Class) << ElementU8(c.Id);
  }
}

}  // namespace
}  // namespace vyk::tests
