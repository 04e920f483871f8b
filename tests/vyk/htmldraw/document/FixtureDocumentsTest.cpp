// Fixture documents (blocks, lists, borders of every style, rounded boxes, inline spans
// broken over lines, raster and SVG pictures from files and data URLs with an
// @font-face font) laid out at a fixed width with the raster canvas measuring: every
// element's border box against a checked-in dump, and the painted page against a
// reference picture. Set VYK_UPDATE_DUMPS=1 to write the dumps afresh and
// TESSIVO_WRITE_REFERENCES=1 the pictures (both are checked by hand before committing).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/graphics/Surface.h"
#include "tests/support/TestSupport.h"
#include "tests/vyk/htcanvasGDIP/GPSupport.h"
#include "tests/vyk/htmldraw/FlowDump.h"
#include "vyk/htcanvasGDIP/CanvasGP.h"
#include "vyk/htmldraw/element/ElementPaint.h"

namespace vyk::tests {
namespace {

namespace fs = std::filesystem;

struct TFixture {
  const char* Name;
  int32_t Width;
};

const TFixture kFixtures[] = {{"blocks", 420}, {"borders", 420}, {"inline-spans", 260}, {"lists", 340},
                              {"pictures", 420}};

fs::path FixtureDir() { return ::tests::DataDir() / "htmldraw" / "documents"; }

// The fixture laid out on a viewport Width px wide and 100 px high (the page grows
// to the content). Pictures and fonts come from the shared test data folders, which the
// documents may read besides their own.
std::unique_ptr<THtDocument> LayOut(const TFixture& F) {
  auto doc = std::make_unique<THtDocument>(&THtCanvasGP::ClassInfo, false);
  const fs::path file = FixtureDir() / (std::string(F.Name) + ".html");
  doc->CurrentFile = platform::Utf8ToString(file.string());
  doc->AllowedFolders = {platform::Utf8ToString(::tests::DataDir().string())};
  doc->Parse(platform::Utf8ToString(::tests::ReadFileText(file)));
  doc->CalcSize(F.Width, 100);
  return doc;
}

// Two decimals at most, no trailing zeros.
std::string Px(float V) {
  std::string s = std::to_string(std::round(double(V) * 100) / 100);
  s.erase(s.find_last_not_of('0') + 1);
  if (s.back() == '.') s.pop_back();
  return s == "-0" ? "0" : s;
}

std::string BoxText(float X, float Y, float W, float H) {
  return Px(X) + " " + Px(Y) + " " + Px(W) + "x" + Px(H);
}

// One line per element in tree order, indented by depth: tag, id and classes, then the
// border box in document pixels (x y wxh). A plain inline element gives its rectangle
// on each line instead ("|" between lines).
std::string DumpBoxes(THtDocument* Doc) {
  std::string out;
  std::function<void(TElement*, TElement*, int)> visit;
  visit = [&](TElement* E, TElement* FlowOwner, int Depth) {
    if (E->IsText()) return;
    TBaseElementStyle* s = E->BaseStyle();
    if (!s || s->Display() == dsNone || E->Tag() == u"head") return;
    std::string line = std::string(size_t(Depth) * 2, ' ') + RunOwnerLabel(E) + " ";
    if (s->Display() == dsInline && !E->IsReplacedElement()) {
      int32_t start = 0;
      const TRectF inner = FlowOwner ? FlowOwner->InnerRect() : TRectF{};
      const float ox = FlowOwner ? FlowOwner->RealLeft() + inner.Left : 0;
      const float oy = FlowOwner ? FlowOwner->RealTop() + inner.Top : 0;
      std::string pieces;
      for (const TRectF& r : InlineLineRects(E, start))
        pieces += (pieces.empty() ? "" : " | ") + BoxText(ox + r.Left, oy + r.Top, r.Right - r.Left, r.Bottom - r.Top);
      line += "inline " + pieces;
    } else {
      const TRectF b = E->BorderRect();
      line += BoxText(E->RealLeft() + b.Left, E->RealTop() + b.Top, b.Right - b.Left, b.Bottom - b.Top);
    }
    out += line + "\n";
    TElement* owner = E->SelfFlow ? E : FlowOwner;
    for (int32_t i = 0; i < E->Count(); ++i)
      if (TElement* c = TElement::From(E->ChildNodes(i))) visit(c, owner, Depth + 1);
  };
  visit(Doc, nullptr, 0);
  return out;
}

class TFixtureDocument : public testing::TestWithParam<TFixture> {};

TEST_P(TFixtureDocument, BoxesMatchTheDump) {
  const TFixture& f = GetParam();
  const std::string dump = DumpBoxes(LayOut(f).get());
  const fs::path expected = FixtureDir() / (std::string(f.Name) + ".boxes");
  if (const char* update = std::getenv("VYK_UPDATE_DUMPS"); update && *update == '1')
    ::tests::WriteFileText(expected, dump);
  EXPECT_EQ(dump, ::tests::ReadFileText(expected));
}

TEST_P(TFixtureDocument, PaintsItsReferencePicture) {
  const TFixture& f = GetParam();
  ::tests::ExpectSceneMatchesReference(f.Name, FixtureDir() / (std::string(f.Name) + ".png"), [&] {
    const std::unique_ptr<THtDocument> doc = LayOut(f);
    const int32_t height = int32_t(std::ceil(doc->CalcHeight()));
    ::tests::TGPScene scene(f.Width, height);
    doc->RawPaint(&scene.Canvas, TRect{0, 0, f.Width, height}, TRect{0, 0, f.Width, height});
    scene.End();
    return scene.Surface.Copy();
  });
}

INSTANTIATE_TEST_SUITE_P(Documents, TFixtureDocument, testing::ValuesIn(kFixtures),
                         [](const testing::TestParamInfo<TFixture>& Info) {
                           std::string n = Info.param.Name;
                           for (char& c : n)
                             if (c == '-') c = '_';
                           return n;
                         });

}  // namespace
}  // namespace vyk::tests
