// Fixture documents paged onto the recording canvas, text measured 8 px a character and
// 20 px a line: the page count and the first line of every page, against a checked-in
// dump. Set VYK_UPDATE_DUMPS=1 to write the dump afresh after a deliberate change.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"
#include "tests/vyk/htmldraw/document/PagingFixture.h"

namespace vyk::tests {
namespace {

// The texts of a page's first row: the text records before the first one that starts
// below the first record's bottom.
std::string FirstLine(THtMetaCanvas& Canvas, int32_t Page) {
  auto* page = dynamic_cast<THtPageMeta*>(Canvas.GetPage(Page));
  std::string line;
  float bottom = 0;
  bool first = true;
  for (int32_t j = 0; page && j < page->Meta->Count(); ++j) {
    auto* t = dynamic_cast<THtMetaTextRec*>(page->Meta->GetRec(j));
    if (!t) continue;
    if (!first && t->R.Top >= bottom) break;
    if (first) bottom = t->R.Bottom;
    first = false;
    line += platform::StringToUtf8(t->Text);
  }
  return line;
}

TEST(PagingDump, FixtureDocumentsPageOntoRecordedPages) {
  const std::filesystem::path dir = ::tests::DataDir() / "htmldraw";
  const std::string all = ::tests::ReadFileText(dir / "paging.html");
  std::string dump;
  const int32_t documents = ForEachFixtureDocument(all, [&](const std::string& name, const std::string& html) {
    TFixedPitchPages d(platform::Utf8ToString(html));
    d.Doc.Doc->GeneratePagesForPrint(kSheetW, kSheetH, false, 0);
    const int32_t pages = d.Doc.Canvas.PageCount();
    dump += name + ": " + std::to_string(pages) + " pages\n";
    for (int32_t p = 0; p < pages; ++p) dump += "  " + std::to_string(p + 1) + ": " + FirstLine(d.Doc.Canvas, p) + "\n";
  });
  EXPECT_EQ(documents, 9);
  const std::filesystem::path expected = dir / "paging.dump";
  if (const char* update = std::getenv("VYK_UPDATE_DUMPS"); update && *update == '1')
    ::tests::WriteFileText(expected, dump);
  EXPECT_EQ(dump, ::tests::ReadFileText(expected));
}

}  // namespace
}  // namespace vyk::tests
