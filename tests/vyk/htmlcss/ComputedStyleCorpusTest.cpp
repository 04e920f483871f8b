// Real documents: every HTML manual Debian packages install under /usr/share/doc (capped
// for test time), loaded by the document with its <style> elements and the local style
// sheets it links, gets a computed style on every element, and every style holds sane
// values.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <set>
#include <system_error>
#include <vector>

#include "tests/vyk/htmlcss/ComputedStyleFixture.h"
#include "tests/vyk/htmldraw/document/InstalledManuals.h"

namespace vyk::tests {
namespace {

namespace fs = std::filesystem;

constexpr size_t kMaxFiles = 200;
constexpr uintmax_t kMaxFileBytes = 512 * 1024;
constexpr uintmax_t kMaxTotalBytes = 6 * 1024 * 1024;

// The installed manuals up to kMaxFileBytes, in path order, while their sum stays under
// kMaxTotalBytes.
std::vector<fs::path> Manuals() {
  std::vector<fs::path> chosen;
  std::error_code ec;
  uintmax_t total = 0;
  for (const fs::path& p : InstalledManuals(kMaxFileBytes)) {
    const uintmax_t size = fs::file_size(p, ec);
    if (ec || total + size > kMaxTotalBytes) continue;
    chosen.push_back(p);
    total += size;
    if (chosen.size() >= kMaxFiles) break;
  }
  return chosen;
}

void CheckStyled(const fs::path& File) {
  SCOPED_TRACE(File.string());
  THtDocument doc;
  ASSERT_NO_THROW(doc.LoadfromFile(platform::Utf8ToString(File.string())));
  // Rows a table moves into the row group it makes during the pass are left for the next
  // pass: run one, as any restyle does.
  ASSERT_NO_THROW(doc.CalcStyle(doc.Styles.get()));
  int32_t elements = 0;
  for (THtNode* n = &doc; n; n = n->NextNode()) {
    ASSERT_NE(HtAsStyledNode(n), nullptr) << StyleU8(n->Tag());
    if (!IsStyledElement(n)) continue;
    ++elements;
    TStyledHTMLNode* e = HtAsStyledNode(n);
    // The content of an svg picture is styled when the picture is first laid out.
    if (!n->HasParentTag(u"svg")) {
      EXPECT_TRUE(e->HasFlag(efStyleCalculated)) << StyleU8(n->Tag());
    }
    const TBaseElementStyle* s = e->BaseStyle();
    EXPECT_LT(int(s->Display()), TDisplayStyleInfo.Count());
    EXPECT_TRUE(std::isfinite(s->IntFontSize) && s->IntFontSize >= 0) << StyleU8(n->Tag());
    // After a full cascade each property has at most one entry.
    std::set<int> ids;
    for (const PCSSValue v : s->FProps) {
      ASSERT_NE(v, nullptr);
      if (v->Prop && v->Prop->ID != cspUnknown) {
        EXPECT_TRUE(ids.insert(v->Prop->ID).second) << StyleU8(v->Name);
      }
    }
  }
  EXPECT_GT(elements, 0);
}

TEST(ComputedStyleCorpus, InstalledManualsAreStyled) {
  const std::vector<fs::path> files = Manuals();
  if (files.empty()) GTEST_SKIP() << "no HTML manuals installed under /usr/share/doc";
  for (const fs::path& file : files) CheckStyled(file);
}

}  // namespace
}  // namespace vyk::tests
