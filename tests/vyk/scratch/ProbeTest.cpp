#include <gtest/gtest.h>
#include <cstdio>
#include <random>
#include <filesystem>
#include "fuzz/MarkupFuzzEntry.h"
#include "tests/support/TestSupport.h"
#include "tests/vyk/htmlparser/TreeDump.h"
#include "vyk/htmlpars/HtmlNode.h"
namespace vyk::testing {
TEST(Probe, Mutate) {
  std::vector<std::string> seeds = {"<a>1<table><a>2", "<table><tr><caption>x", "<p>1<table><div>x</div></table>",
    "<ul><li>a<table><li>b</table>", "<dl><dt>a<table><dd>b</table>", "<b><i>x</b>y</i>", "<table><td>x<p>y</table>"};
  for (auto& e : std::filesystem::directory_iterator(::tests::DataDir() / "fuzz" / "html")) seeds.push_back(::tests::ReadFileText(e.path()).substr(0, 2000));
  const char* dict[] = {"<a>", "</a>", "<table>", "</table>", "<tr>", "</tr>", "<td>", "</td>", "<p>", "</p>", "<div>", "</div>",
    "<b>", "</b>", "<i>", "</i>", "<li>", "<ul>", "</ul>", "<form>", "</form>", "<caption>", "<tbody>", "</tbody>", "<tfoot>",
    "<span>", "</span>", "<select><option>", "<option>", "<dd>", "<dt>", "<dl>", "<body>", "<html>", "</body>", "<head>", "<title>",
    "<script>", "</script>", "<style>", "<!--", "-->", "&#", "&amp", "x", " ", "\n", "<br>", "<img>", "<svg>", "<path>", "<font>",
    "<colgroup>", "<col>", "<th>", "<h1>", "<center>", "<nobr>", "<textarea>", "<template>", "</template>", "<!DOCTYPE html>", "<?x?>",
    "<![CDATA[", "]]>", "<x/ >", "<a b=c>", "\"", "'", "=", "/", "<", ">", "<thead>", "<optgroup>"};
  std::mt19937 rng(12345);
  int fails = 0;
  for (int iter = 0; iter < 200000 && fails < 15; ++iter) {
    std::string s = seeds[rng() % seeds.size()];
    int n = 1 + rng() % 6;
    for (int k = 0; k < n; ++k) {
      size_t at = s.empty() ? 0 : rng() % (s.size() + 1);
      int op = rng() % 3;
      if (op < 2) s.insert(at, dict[rng() % (sizeof(dict) / sizeof(*dict))]);
      else if (!s.empty()) s.erase(at, 1 + rng() % 4);
    }
    if (s.size() > 3000) s.resize(3000);
    std::string f = fuzz::HtmlTreeForFuzzing(reinterpret_cast<const uint8_t*>(s.data()), s.size());
    if (!f.empty()) {
      ++fails;
      // shrink
      bool progress = true;
      while (progress) {
        progress = false;
        for (size_t len : {64, 16, 4, 1})
          for (size_t i = 0; i + len <= s.size(); ++i) {
            std::string t = s; t.erase(i, len);
            if (!fuzz::HtmlTreeForFuzzing(reinterpret_cast<const uint8_t*>(t.data()), t.size()).empty()) { s = t; progress = true; }
          }
      }
      std::string e; for (unsigned char ch : s) { if (ch < 32 || ch >= 127) { char b[8]; std::snprintf(b, 8, "\\x%02X", ch); e += b; } else e += char(ch); } std::printf("FAIL %s: [%s]\n", f.c_str(), e.c_str());
    }
  }
}
}
