// Two real manuals styled end to end with the sheets they link (and import): the Node.js
// "fs" API manual and the Debian Python policy, a Sphinx manual. Each pins computed
// values worked out by hand from those sheets and our user-agent sheet, as a browser
// computes them for a 1024 x 768 screen in standards mode.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <system_error>

#include "tests/vyk/htmlcss/ComputedStyleFixture.h"

namespace vyk::tests {
namespace {

namespace fs = std::filesystem;

// Where Debian installs them (packages nodejs and python3-dev).
const char kNodeManual[] = "/usr/share/doc/nodejs/api/fs.html";
const char kSphinxManual[] = "/usr/share/doc/python3/python-policy.html";

// The manual loaded by the document, which reads the sheets it links (and what they
// import) and, both manuals having a DOCTYPE, styles it in standards mode.
struct TManual {
  explicit TManual(const fs::path& File) { Root.LoadfromFile(platform::Utf8ToString(File.string())); }
  THtDocument Root;
};

// The first element with Tag (any tag when empty) holding the class Class (any when
// empty), or with the id Id, inside an element holding the class Within (anywhere when
// empty).
struct TWhere {
  const char16_t* Tag;
  const char16_t* Class;
  const char16_t* Within;
  const char16_t* Id;
};

bool HasClassWord(THtNode* N, std::u16string_view Class) {
  const String value = N->GetAttribute(u"class");
  size_t at = 0;
  while (at < value.size()) {
    const size_t end = std::min(value.find(u' ', at), value.size());
    if (std::u16string_view(value).substr(at, end - at) == Class) return true;
    at = end + 1;
  }
  return false;
}

TStyledHTMLNode* Find(TStyledHTMLNode& Root, const TWhere& W) {
  for (THtNode* n = &Root; n; n = n->NextNode()) {
    if (!n->Attributes() && (*W.Class || *W.Id)) continue;
    if (*W.Tag && n->Tag() != W.Tag) continue;
    if (*W.Id && n->GetAttribute(u"id") != W.Id) continue;
    if (*W.Class && !HasClassWord(n, W.Class)) continue;
    bool inside = !*W.Within;
    for (THtNode* a = n->Parent(); a && !inside; a = a->Parent()) inside = a->Attributes() && HasClassWord(a, W.Within);
    if (inside) return HtAsStyledNode(n);
  }
  return nullptr;
}

struct TPinned {
  TWhere Where;
  const char16_t* Property;
  const char* Expected;
};

void CheckPinned(const char* File, std::initializer_list<TPinned> Values) {
  std::error_code ec;
  if (!fs::is_regular_file(File, ec)) GTEST_SKIP() << File << " is not installed (scripts/setup.sh)";
  TManual manual(File);
  for (const TPinned& v : Values) {
    SCOPED_TRACE(StyleU8(v.Where.Tag) + "." + StyleU8(v.Where.Class) + "#" + StyleU8(v.Where.Id) + " in ." +
                 StyleU8(v.Where.Within) + " " + StyleU8(v.Property));
    TStyledHTMLNode* e = Find(manual.Root, v.Where);
    ASSERT_NE(e, nullptr);
    const std::string value = ComputedValue(e, v.Property);
    // Lengths to a thousandth of a pixel: sizes are kept in single precision.
    char* end = nullptr;
    const double expected = std::strtod(v.Expected, &end);
    if (end != v.Expected && *end == 0 && !value.empty() && std::isdigit(static_cast<unsigned char>(value[0])))
      EXPECT_NEAR(std::stod(value), expected, 1e-3) << value;
    else
      EXPECT_EQ(value, v.Expected);
  }
}

TEST(ManualComputedValues, NodeFsManual) {
  CheckPinned(kNodeManual, {
      // html { font-size: 1rem } is the initial 16 px, and the headings count against it.
      {{u"html", u"", u"", u""}, u"font-size", "16"},
      {{u"body", u"", u"", u""}, u"font-size", "16"},
      {{u"h2", u"", u"", u""}, u"font-size", "32"},         // 2rem
      {{u"h2", u"", u"", u""}, u"margin-top", "24"},        // 1.5rem
      // var(--color-text-primary) = var(--gray6); the highlight background var(--white-smoke).
      {{u"body", u"", u"", u""}, u"color", "FF333333"},
      {{u"pre", u"", u"", u""}, u"background-color", "FFF2F2F2"},
      {{u"pre", u"", u"", u""}, u"margin-top", "16"},
      {{u"p", u"", u"", u""}, u"margin-bottom", "18"},      // 1.125rem
      // The checked flavour toggle shows the ES module code and hides the CommonJS code.
      {{u"code", u"cjs", u"", u""}, u"display", "dsNone"},
      {{u"code", u"mjs", u"", u""}, u"display", "dsInline"},
      // The light theme's colours, nested under :not(.dark-mode).
      {{u"span", u"hljs-keyword", u"", u""}, u"color", "FF0000FF"},
      {{u"", u"", u"", u"content"}, u"position", "epRelative"},
  });
}

TEST(ManualComputedValues, SphinxManual) {
  CheckPinned(kSphinxManual, {
      {{u"body", u"", u"", u""}, u"font-size", "16"},       // 100%
      {{u"body", u"", u"", u""}, u"color", "FF555555"},
      // basic.css (imported) says 90%, nature.css after it 0.9em.
      {{u"div", u"related", u"", u""}, u"font-size", "14.4"},
      {{u"div", u"related", u"", u""}, u"background-color", "FF6BA81E"},
      {{u"div", u"bodywrapper", u"", u""}, u"margin-left", "230"},
      {{u"div", u"body", u"", u""}, u"font-size", "14.4"},
      {{u"h1", u"", u"body", u""}, u"font-size", "28.8"},   // 200% of 14.4
      {{u"h1", u"", u"body", u""}, u"margin-top", "0"},
      {{u"h2", u"", u"body", u""}, u"font-size", "21.6"},   // 150%
      {{u"p", u"", u"body", u""}, u"line-height", "21.6"},  // 1.5em
      {{u"span", u"kn", u"highlight", u""}, u"color", "FF204A87"},
      {{u"a", u"headerlink", u"", u""}, u"visibility", "cvHidden"},
      // nature.css says 0.75em (12 px) after its @import of basic.css, which says 90%: the
      // imported sheet comes first, so 0.75em wins, as in a browser.
      {{u"div", u"sphinxsidebar", u"", u""}, u"font-size", "12"},
  });
}

}  // namespace
}  // namespace vyk::tests
