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
#include "tests/vyk/htmldraw/BoxDump.h"
#include "vyk/htcanvasGDIP/CanvasGP.h"

namespace vyk::tests {
namespace {

namespace fs = std::filesystem;

struct TFixture {
  const char* Name;
  int32_t Width;
};

// Each dump was checked by hand against the rules named beside it (CSS 2.1 sections,
// CSS Flexbox Level 1, CSS Lists 3 and CSS Fragmentation 3 for box-decoration-break).
const TFixture kFixtures[] = {
    // 8.3.1 margin collapsing; 10.3.3 auto margins and percentage widths; 9.5 floats and
    // clearance; 9.4.3 relative offsets; 10.3.7 and 10.6.4 absolute right and top.
    {"blocks", 420},
    // 8.5 border widths and the border box; 9.5 a float beside a block.
    {"borders", 420},
    // 10.8 line pitch; 8.6 inline boxes broken over lines: each piece is its content area
    // plus the vertical border and padding, the left edge on the first piece only.
    {"inline-spans", 260},
    // 12.5 list items nested by their 40 px padding; 10.8 line pitch.
    {"lists", 340},
    // 8.3.1 collapsing p margins; 10.8 line boxes of line-height; 16.1 text-indent on the
    // first line only; 16.2 left, centre (offset in whole pixels) and right alignment.
    {"paragraphs", 794},
    // 8.3.1 margins of the headings (em of their own font size) collapsing with the p
    // margins; 10.8.1 line-height 1.25 of each font size. Collapsing works in whole
    // pixels, so a fractional margin meeting a larger one can land up to 0.5 px short
    // (h3 at 168.42, not 168.88).
    {"headings", 794},
    // 12.5 inside markers: the marker box is the first inline box, so the first line
    // starts after it and later lines at the content edge; outside markers move nothing.
    {"list-positions", 794},
    // 9.5.1 rules 2, 3 and 7 (left floats side by side, a right float at the top);
    // 9.5 line boxes shortened beside floats; 9.5.2 clear: left below the left floats.
    // The body grows round the last float, as a formatting-context root would.
    {"floats", 794},
    // 9.4.3 relative offsets; 10.3.7 and 10.6.4 absolute boxes against the relative box;
    // 10.3.7 and 10.6.4 static position of an absolute box in the middle of a line;
    // 10.1 the containing block of an absolute box is the nearest positioned ancestor,
    // not a box with overflow: hidden; 10.1 fixed boxes against the viewport.
    {"positioned", 794},
    // 10.8.1 baseline of an inline-block: its last line box, the bottom margin edge when
    // it is empty or clips its overflow; vertical-align top and bottom. By design middle
    // centres on half the font's ascent less descent (not half the x-height).
    {"inline-blocks", 794},
    // 10.8.1 a picture stands on its bottom margin edge, as does an inline-block that
    // holds only a picture (as Word documents' inline pictures come), that is empty or
    // that clips; a nested block's last line gives the baseline. A picture aligned
    // text-top hangs from the text's top, text-bottom ends at its bottom, and sub and
    // super shift it by a quarter of its height, the line making room for each (checked
    // beside WeasyPrint's boxes, within its 2 px taller strut).
    {"inline-baselines", 794},
    // Flexbox 9.7 resolving flexible lengths; 8.2 and 8.3 justify-content and
    // align-items / align-self; 9.4 cross size of a column flex item.
    {"flex", 794},
    // 16.2 direction: rtl aligns lines to the right (and text-align: left still left);
    // 9.5 a left float in rtl content; 10.3.3 over-constrained margins in rtl (the left
    // one gives way) and an auto left margin.
    {"rtl", 794},
    // CSS Fragmentation 3, box-decoration-break: slice: rounded pieces are open and
    // square at each break; 10.8 line pitch and 8.6 pieces as in inline-spans.
    {"decoration-break", 794},
    // 10.3.2 and 10.6.2 replaced boxes: natural sizes, one set side scaling the other by
    // the ratio, border and padding outside the picture.
    {"pictures", 420},
    // 10.8.1 and 16.2: atomic inline boxes (pictures, inline-blocks, controls) take their
    // place on the line: aligned by text-align, raised by vertical-align, wrapped to the
    // next line when they do not fit; a button's baseline is its caption's.
    {"inline-atomic", 420},
    // 10.3.7 absolute boxes of auto width shrink to fit (the default legend, a box
    // against the left or the right), with left and right both set they span between;
    // HTML 13.2.6.4.7 an option start tag ends the open option: the select holds two
    // and is as wide as its widest.
    {"form-defaults", 420},
    // CSS Multi-column 3: the columns shorthand (a count, a width), column-count; the
    // lines fill the first column, then the next; the rule sits in the middle of a gap;
    // no column starts with a single widow (the third box: 3, 2, 2 lines).
    {"multicol", 420},
    // CSS Multi-column 6: a column-span: all box ends the column set before it, which is
    // balanced, lies across all the columns and starts a new set after it; the rules
    // stop at the sets. A spanner first or last, two in a row; a float does not span.
    {"multicol-span", 420},
    // CSS Multi-column 7.1: column-fill: auto fills each column to the box's height before
    // the next (the rest overflows into columns beside the box); balance, the default,
    // evens them; auto without a height keeps all in the first column.
    {"multicol-fill", 420},
    // CSS Fragmentation 3, 3.3: widows and orphans at column breaks (2 each unless set):
    // a balanced break they forbid goes earlier or later, where the taller column is the
    // lower; one no break can honour stays; column-fill: auto can only break earlier.
    {"multicol-widows", 420},
    // CSS 2 17.2 column and column-group boxes are not rendered; HTML 4.9.11 rowspan="0"
    // spans to the end of its row group, and not into the next group.
    {"table-display", 420},
    // CSS 2 17.2.1 display values make tables of divs and spans: cells of different rows
    // share column widths and the table shrinks to fit (17.5.2.2); lone cells get an
    // anonymous row and table, rows a table, a table's block content a row and a cell.
    // Selectors look through the anonymous boxes. HTML cells of display block stack in
    // one anonymous cell; a row of display block holds its cells in a table of its own.
    {"anonymous-tables", 420},
    // Flexbox 5.2 wrap-reverse: the first line at cross-end (the right of a column
    // container, the bottom of a row one); column-reverse fills each line upwards.
    {"flex-wrap", 420},
    // 9.2.1.1 a block-level box inside an inline box: the inline is split around the
    // box's own line, so it has pieces on the lines before and after it only (left edge
    // on the first piece, right edge on the last), also when nested or split twice;
    // appendix E: its borders paint over the block's background.
    {"block-in-inline", 420},
    // 10.8.1 the baseline of an inline-table is the baseline of its first row, for a
    // table made of spans as for a table element; 17.2.1 cells in an inline box make an
    // inline-table round them.
    {"inline-tables", 420},
};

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
