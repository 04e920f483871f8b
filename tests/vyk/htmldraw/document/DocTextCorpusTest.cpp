// Real documents: for a sample of the HTML manuals installed under /usr/share/doc, the
// text of the whole laid-out document selected gives the words the markup tree's own
// text extraction gives, in the same order. Compared are the characters of the words,
// letter case folded: the laid-out text shows text-transform, and the two place white
// space apart where boxes leave the line (a floated link after a heading's text is a
// word of its own in the laid-out text, glued to the heading in the markup's).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/rtl/String.h"
#include "tests/vyk/htmldraw/document/InstalledManuals.h"
#include "tests/vyk/htmldraw/document/ManualText.h"
#include "vyk/htcanvas/TextCase.h"
#include "vyk/htmlcss/BaseElementStyle.h"
#include "vyk/htmldraw/document/DocSelection.h"
#include "vyk/htmldraw/document/HtDocument.h"
#include "vyk/htmldraw/text/TextElement.h"

namespace vyk::tests {
namespace {

namespace fs = std::filesystem;

constexpr uintmax_t kMaxFileBytes = 512 * 1024;
constexpr size_t kSample = 24;

std::vector<std::string> WordsOf(const String& S) {
  std::vector<std::string> words;
  String w;
  const auto flush = [&] {
    if (!w.empty()) words.push_back(platform::StringToUtf8(w));
    w.clear();
  };
  for (char16_t c : S)
    if (c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == 0xA0)
      flush();
    else
      w += c;
  flush();
  return words;
}

TEST(DocTextCorpus, SelectedTextHasTheMarkupWords) {
  const std::vector<fs::path> files = InstalledManualSample(kMaxFileBytes, kSample);
  if (files.empty()) GTEST_SKIP() << "no HTML manuals installed under /usr/share/doc";
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.string());
    THtDocument doc;
    ASSERT_NO_THROW(doc.LoadfromFile(platform::Utf8ToString(file.string())));
    ASSERT_NO_THROW(doc.CalcSize(794, 1123));
    ASSERT_NE(doc.Body(), nullptr);
    TTextElement *first = nullptr, *last = nullptr;
    for (TElement* e = doc.Body(); e; e = e->NextElement())
      if (TTextElement* t = HtAsTextElement(e); t && t->Tag().empty() && t->FirstRun()) {
        if (!first) first = t;
        last = t;
      }
    if (!first) continue;
    doc.Selection->StartElement = first;
    doc.Selection->StartPos = 1;
    doc.Selection->EndElement = last;
    doc.Selection->EndPos = int32_t(last->DisplayText().size()) + 1;
    std::string laid, markup;
    for (const std::string& w : WordsOf(AnsiLowerCase(doc.GetSelectedText()))) laid += w;
    for (const std::string& w : WordsOf(AnsiLowerCase(MarkupText(doc)))) markup += w;
    EXPECT_FALSE(laid.empty());
    size_t i = 0;
    while (i < laid.size() && i < markup.size() && laid[i] == markup[i]) ++i;
    const size_t from = i < 100 ? 0 : i - 100;
    EXPECT_EQ(i, std::max(laid.size(), markup.size()))
        << "laid out: " << laid.substr(from, 160) << "\nmarkup:   " << markup.substr(from, 160);
  }
}

}  // namespace
}  // namespace vyk::tests
