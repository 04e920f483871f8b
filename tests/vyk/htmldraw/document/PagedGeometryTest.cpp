// Fixture documents paged onto the recording canvas, text measured 8 px a character and
// 20 px a line: per page, what was drawn where (filled and stroked boxes, lines, box
// shadows, ellipses, texts) in sheet pixels, against a checked-in dump. Set VYK_UPDATE_DUMPS=1 to
// write the dump afresh after a deliberate change (and read it before committing).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"
#include "tests/vyk/htmldraw/BoxDump.h"
#include "tests/vyk/htmldraw/document/PagingFixture.h"
#include "vyk/htcanvas/MetaImageRecords.h"

namespace vyk::tests {
namespace {

std::string Hex(uint32_t Color) {
  char text[8];
  std::snprintf(text, sizeof text, "#%06x", unsigned(Color & 0xFFFFFF));
  return text;
}

// The records of one page in drawing order, moved by the recorded translations.
std::string DumpPage(THtPageMeta* Page) {
  std::string out;
  struct TOffset {
    float X = 0, Y = 0;
  } at;
  std::vector<TOffset> saved;
  for (int32_t j = 0; Page && j < Page->Meta->Count(); ++j) {
    THtMetaCanvasRec* rec = Page->Meta->GetRec(j);
    if (auto* m = dynamic_cast<THtMetaMatrixRec*>(rec)) {
      at.X += m->M.a31();
      at.Y += m->M.a32();
    } else if (auto* st = dynamic_cast<THtMetaStateRec*>(rec)) {
      if (st->Save) {
        saved.push_back(at);
      } else if (!saved.empty()) {
        at = saved.back();
        saved.pop_back();
      }
    } else if (auto* r = dynamic_cast<THtMetaRectRec*>(rec)) {
      const std::string box = BoxText(r->X + at.X, r->Y + at.Y, r->w, r->h);
      if (r->Fill) out += "    fill " + Hex(r->BrushColor) + " " + box + "\n";
      if (r->Stroke) out += "    frame " + Hex(r->PenColor) + " " + box + "\n";
    } else if (auto* e = dynamic_cast<THtMetaEllipseRec*>(rec)) {
      out += std::string("    ellipse ") + (e->Brush ? "filled " : "") + BoxText(e->X + at.X, e->Y + at.Y, e->w, e->h) +
             "\n";
    } else if (auto* l = dynamic_cast<THtMetaLineRec*>(rec)) {
      out += "    line " + BoxPx(l->x1 + at.X) + "," + BoxPx(l->y1 + at.Y) + " " + BoxPx(l->x2 + at.X) + "," +
             BoxPx(l->y2 + at.Y) + "\n";
    } else if (auto* s = dynamic_cast<THtMetaShadowRec*>(rec)) {
      const TRectF& b = s->FProps.R;
      out += "    shadow " + Hex(s->FProps.Color) + " " + BoxText(b.Left + at.X, b.Top + at.Y, b.Right - b.Left,
                                                                   b.Bottom - b.Top) + "\n";
    } else if (auto* t = dynamic_cast<THtMetaTextRec*>(rec)) {
      out += "    text \"" + platform::StringToUtf8(t->Text) + "\" " + BoxPx(t->R.Left + at.X) + " " +
             BoxPx(t->R.Top + at.Y) + "\n";
    }
  }
  return out;
}

TEST(PagedGeometry, FixtureDocumentsDrawTheirPages) {
  const std::filesystem::path dir = ::tests::DataDir() / "htmldraw";
  const std::string all = ::tests::ReadFileText(dir / "paged-geometry.html");
  std::string dump;
  const int32_t documents = ForEachFixtureDocument(all, [&](const std::string& name, const std::string& html) {
    TFixedPitchPages d(platform::Utf8ToString(html));
    d.Doc.Doc->GeneratePagesForPrint(kSheetW, kSheetH, false, 0);
    const int32_t pages = d.Doc.Canvas.PageCount();
    dump += name + ": " + std::to_string(pages) + " pages\n";
    for (int32_t p = 0; p < pages; ++p)
      dump += "  page " + std::to_string(p + 1) + "\n" +
              DumpPage(dynamic_cast<THtPageMeta*>(d.Doc.Canvas.GetPage(p)));
  });
  EXPECT_GT(documents, 0);
  const std::filesystem::path expected = dir / "paged-geometry.dump";
  if (const char* update = std::getenv("VYK_UPDATE_DUMPS"); update && *update == '1')
    ::tests::WriteFileText(expected, dump);
  EXPECT_EQ(dump, ::tests::ReadFileText(expected));
}

}  // namespace
}  // namespace vyk::tests
