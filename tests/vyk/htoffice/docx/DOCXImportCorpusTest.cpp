// Real documents: the HTML manuals installed under /usr/share/doc that hold pictures in
// table cells, laid out at 794 pixels. The width the import computes for each such
// picture from the page down lies within its cell's laid-out content box, and the
// picture's extent capped by it never passes it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/rtl/String.h"
#include "tests/vyk/htmldraw/document/InstalledManuals.h"
#include "vyk/htmlcss/StyledHTMLNode.h"
#include "vyk/htmldraw/document/HtDocument.h"
#include "vyk/htmldraw/element/Element.h"
#include "vyk/htoffice/docx/DOCXImportPicture.h"
#include "vyk/htoffice/docx/DOCXImportWidth.h"

namespace tests::office {
namespace {

namespace fs = std::filesystem;

constexpr uintmax_t kMaxFileBytes = 512 * 1024;

// The manuals whose text holds both a table cell and a picture.
std::vector<fs::path> ManualsWithCellPictures() {
  std::vector<fs::path> out;
  for (const fs::path& file : vyk::tests::InstalledManuals(kMaxFileBytes)) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    std::string text = s.str();
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    if (text.find("<td") != std::string::npos && text.find("<img") != std::string::npos) out.push_back(file);
  }
  return out;
}

vyk::TStyledHTMLNode* EnclosingCell(vyk::TStyledHTMLNode* E) {
  for (vyk::TStyledHTMLNode* n = E->StyledParent(); n; n = n->StyledParent())
    if (n->Tag() == u"td" || n->Tag() == u"th") return n;
  return nullptr;
}

// Known differences: navigation bars of full width whose picture cells the layout keeps
// at their picture's width, while the import shares the surplus over every auto column
// by its maximum width (CSS 2.1's automatic table layout), picture cells too.
bool KnownWider(const fs::path& File) {
  const std::string name = File.filename().string();
  return File.string().find("/libxslt1-dev/") != std::string::npos &&
         (name == "libxslt-xsltInternals.html" || name == "libxslt-xsltutils.html");
}

TEST(DOCXImportCorpus, CellWidthsLieWithinTheLaidOutCells) {
  const std::vector<fs::path> files = ManualsWithCellPictures();
  if (files.empty()) GTEST_SKIP() << "no HTML manuals with pictures in table cells under /usr/share/doc";
  size_t pictures = 0, answered = 0, known = 0;
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.string());
    vyk::THtDocument doc;
    ASSERT_NO_THROW(doc.LoadfromFile(platform::Utf8ToString(file.string())));
    ASSERT_NO_THROW(doc.CalcSize(794, 1123));
    if (!doc.Body()) continue;
    // The page's content width is the body's in this layout.
    const double page = doc.Body()->InnerWidth;
    for (vyk::TElement* e = doc.Body(); e; e = e->NextElement()) {
      if (e->Tag() != u"img") continue;
      vyk::TStyledHTMLNode* cell = EnclosingCell(e);
      if (!cell) continue;
      ++pictures;
      const double available = vyk::CellAvailableWidth(e, page);
      EXPECT_GE(available, 0);
      if (available <= 0) continue;
      ++answered;
      if (available > cell->InnerWidth + 1 && KnownWider(file)) {
        ++known;
      } else {
        EXPECT_LE(available, cell->InnerWidth + 1) << platform::StringToUtf8(e->GetAttribute(u"src"));
      }
      // A picture capped by that width never passes it (rounded to whole pixels).
      int32_t w = 0, h = 0;
      vyk::PictureExtent(w, h, 0, 0, double(e->OuterRect.Right) - e->OuterRect.Left,
                         double(e->OuterRect.Bottom) - e->OuterRect.Top, 0, 0, available, 0, false, false);
      EXPECT_LE(w, std::floor(available + 0.5)) << available;
    }
  }
  EXPECT_GT(answered, 0u);
  RecordProperty("pictures_in_cells", int(pictures));
  RecordProperty("answered", int(answered));
  RecordProperty("known_wider", int(known));
}

}  // namespace
}  // namespace tests::office
