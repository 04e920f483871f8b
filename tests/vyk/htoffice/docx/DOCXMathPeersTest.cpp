// Equations of real packages beside pandoc's MathML: the characters of our math runs,
// equation by equation, against the identifiers, numbers and operators pandoc writes
// (tests/data/office/docx/math, written by scripts/generate/docx_math_peers.sh).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"
#include "vyk/htmlpars/Entities.h"
#include "vyk/htoffice/docx/DOCXDocument.h"

namespace tests::office {
namespace {

namespace fs = std::filesystem;

// Characters without blanks (the spaces of \, and \qquad among them, which pandoc
// writes as mspace) and without the invisible operators (U+2061 to U+2064) pandoc
// inserts where it reads a function application or a product.
std::u16string Significant(std::u16string_view Text) {
  std::u16string out;
  for (char16_t c : Text) {
    const bool space = c <= u' ' || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200B) || c == 0x202F ||
                       c == 0x205F || c == 0x3000;
    if (!space && !(c >= 0x2061 && c <= 0x2064)) out += c;
  }
  return out;
}

// Equations whose characters come in another order than pandoc's, and why.
struct TKnownOrder {
  const char* File;
  size_t Equation;
  const char* Reason;
};
constexpr TKnownOrder kKnownOrder[] = {
    {"roots-sums-fences", 1, "a root's degree comes before its radicand in OMML, after it in mroot"},
};

// The characters pandoc writes from the properties of OMML elements, which have no
// class of ours: fences (m:d), n-ary signs (m:nary), accents, bars and the default
// integral.
constexpr std::u16string_view kPropertyCharacters = u"()[]{}|\u2016\u27E8\u27E9\u2211\u220F\u222B\u222C\u222D\u222E"
                                                    u"\u0302\u0303\u0307\u0308\u203E\u00AF\u20D7\u02C6";

bool IsKnownOrder(const std::string& File, size_t Equation) {
  for (const TKnownOrder& k : kKnownOrder)
    if (File == k.File && Equation == k.Equation) return true;
  return false;
}

// Every character of Part is in Whole as often.
bool IsSubMultiset(std::u16string Part, std::u16string Whole) {
  std::sort(Part.begin(), Part.end());
  std::sort(Whole.begin(), Whole.end());
  return std::includes(Whole.begin(), Whole.end(), Part.begin(), Part.end());
}

// Text with its character references and named entities decoded.
std::u16string Decoded(std::u16string_view Text) {
  static const vyk::THtEntityDictionary entities;
  std::u16string out;
  for (size_t i = 0; i < Text.size(); ++i) {
    const size_t end = Text[i] == u'&' ? Text.find(u';', i) : std::u16string_view::npos;
    if (end == std::u16string_view::npos) {
      out += Text[i];
      continue;
    }
    const std::u16string_view name = Text.substr(i + 1, end - i - 1);
    uint32_t code = 0;
    if (name.starts_with(u"#x"))
      code = uint32_t(std::stoul(platform::StringToUtf8(std::u16string(name.substr(2))), nullptr, 16));
    else if (name.starts_with(u"#"))
      code = uint32_t(std::stoul(platform::StringToUtf8(std::u16string(name.substr(1)))));
    else
      code = entities.FindEntity(name);
    if (code < 0x10000) {
      out += char16_t(code);
    } else {
      out += char16_t(0xD800 + ((code - 0x10000) >> 10));
      out += char16_t(0xDC00 + ((code - 0x10000) & 0x3FF));
    }
    i = end;
  }
  return out;
}

// Per math element of Html: the texts of its mi elements, entities decoded.
std::vector<std::u16string> OurEquations(const std::u16string& Html) {
  std::vector<std::u16string> out;
  for (size_t at = Html.find(u"<math>"); at != std::u16string::npos; at = Html.find(u"<math>", at + 1)) {
    const size_t end = Html.find(u"</math>", at);
    std::u16string text;
    for (size_t mi = Html.find(u"<mi", at); mi < end; mi = Html.find(u"<mi", mi + 1)) {
      const size_t from = Html.find(u'>', mi) + 1;
      text += Decoded(Html.substr(from, Html.find(u"</mi>", from) - from));
    }
    out.push_back(Significant(text));
  }
  return out;
}

bool IsSubsequence(const std::u16string& Part, const std::u16string& Whole) {
  size_t at = 0;
  for (char16_t c : Part) {
    at = Whole.find(c, at);
    if (at == std::u16string::npos) return false;
    ++at;
  }
  return true;
}

TEST(DOCXMathPeers, TheCharactersOfEachEquationAreThoseOfPandoc) {
  const fs::path dir = DataDir() / "office" / "docx" / "math";
  int files = 0;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string file = entry.path().filename().string();
    if (!file.ends_with(".math.txt")) continue;
    const std::string name = file.substr(0, file.size() - 9);
    fs::path docx = dir / (name + ".docx");
    if (!fs::exists(docx)) docx = CorpusDir() / "docx" / (name + ".docx");
    if (!fs::exists(docx)) continue;
    ++files;
    vyk::TDOCXDocument doc;
    doc.LoadFromFile(platform::Utf8ToString(docx.string()));
    const std::vector<std::u16string> ours = OurEquations(doc.GetHTML());
    std::vector<std::u16string> theirs;
    std::istringstream lines(ReadFileText(entry.path()));
    for (std::string line; std::getline(lines, line);) theirs.push_back(Significant(platform::Utf8ToString(line)));
    ASSERT_EQ(ours.size(), theirs.size()) << name;
    for (size_t i = 0; i < ours.size(); ++i) {
      // Ours lacks what pandoc makes of the properties: fences, n-ary signs, accents.
      EXPECT_TRUE(IsKnownOrder(name, i) ? IsSubMultiset(ours[i], theirs[i]) : IsSubsequence(ours[i], theirs[i]))
          << name << " equation " << i << ": " << platform::StringToUtf8(ours[i]) << " | "
          << platform::StringToUtf8(theirs[i]);
      // What only pandoc has is what it makes of the properties.
      std::u16string mine = ours[i], missing;
      std::sort(mine.begin(), mine.end());
      std::u16string all = theirs[i];
      std::sort(all.begin(), all.end());
      std::set_difference(all.begin(), all.end(), mine.begin(), mine.end(), std::back_inserter(missing));
      for (char16_t c : missing)
        EXPECT_NE(kPropertyCharacters.find(c), std::u16string_view::npos)
            << name << " equation " << i << " lacks U+" << std::hex << int(c) << std::dec;
    }
  }
  EXPECT_GE(files, 3);
}

}  // namespace
}  // namespace tests::office
