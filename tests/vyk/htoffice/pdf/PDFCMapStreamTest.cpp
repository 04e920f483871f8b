/*
 * Runs short CMap programs, each wrapped in a PDF stream object, through ParseCMapStream and
 * checks the records it gives. Dump turns a map into one line of text, so a table row can state
 * the whole expected result beside its program. The parameterised test also checks the code width
 * and that a second call on the same stream returns the same map; the last test checks the cluster
 * flag alone.
 */
#include "vyk/htoffice/pdf/PDFCMapStream.h"

#include <gtest/gtest.h>

#include "tests/vyk/htoffice/pdf/PDFTestSupport.h"
#include "vyk/htoffice/pdf/PDFCMap.h"
#include "vyk/htoffice/pdf/PDFStreamObject.h"

namespace tests::pdf {
namespace {

using namespace vyk;

// "lo-hi->value [text]" for every record, in order.
std::string Dump(const THtCMap& Map) {
  std::string out;
  for (const THtCMapRec& r : Map.List()) {
    char line[64];
    // Codes and values are printed in hexadecimal without leading zeros, so the cidrange base
    // written as 100 in its program is expected as 64.
    std::snprintf(line, sizeof line, "%X-%X->%X", r.CStart, r.CEnd, r.CBase);
    out += line;
    if (!r.Ligature.empty()) {
      out += " [";
      for (const char16_t u : r.Ligature) {
        std::snprintf(line, sizeof line, "%s%04X", out.back() == '[' ? "" : " ", unsigned{u});
        out += line;
      }
      out += "]";
    }
    out += "; ";
  }
  return out;
}

struct TCMapCase {
  const char* Program;
  // Stays 1 where no code space range is read, even if the codes have four digits; <0000> <FFFF>
  // gives 2.
  int32_t CodeSpaceBytes;
  const char* Expected;
};

class CMapStreams : public ::testing::TestWithParam<TCMapCase> {};

TEST_P(CMapStreams, ReadTheirSections) {
  const std::string program = GetParam().Program;
  // /Length is taken from the program, so it leaves out the line breaks that this text puts around
  // it.
  TParsed parsed("<< /Length " + std::to_string(program.size()) + " >> stream\n" + program + "\nendstream endobj");
  TPDFCMap* map = ParseCMapStream(parsed.Stream());
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(Dump(*map), GetParam().Expected) << program;
  EXPECT_EQ(map->CodeSpaceBytes, GetParam().CodeSpaceBytes);
  // Made once per stream.
  EXPECT_EQ(ParseCMapStream(parsed.Stream()), map);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CMapStreams,
    ::testing::Values(
        TCMapCase{"1 begincodespacerange <00> <FF> endcodespacerange", 1, ""},
        TCMapCase{"1 begincodespacerange <0000> <FFFF> endcodespacerange", 2, ""},
        // A 4-byte destination gives its last code point and no text.
        TCMapCase{"1 beginbfrange <0010> <0012> <00410042> endbfrange", 1, "10-12->42; "},
        TCMapCase{"1 beginbfrange <01> <03> [<0041> <D83DDE00> <>] endbfrange", 1, "1-1->41; 2-2->1F600; 3-3->0; "},
        TCMapCase{"1 begincidrange <0020> <007E> 100 endcidrange", 1, "20-7E->64; "},
        // A ligature keeps its text; a surrogate pair is one value.
        TCMapCase{"3 beginbfchar <01> <00660069> <02> <D83DDE00> <03> <0041FFFD> endbfchar", 1,
                  "1-1->69 [0066 0069]; 2-2->1F600; 3-3->41; "},
        TCMapCase{"2 beginbfchar <05> <> <06> <FFFD> endbfchar", 1, ""},
        // A section that stops early keeps what it read.
        TCMapCase{"2 beginbfchar <05> <0042> <06>", 1, "5-5->42; "},
        TCMapCase{"1 beginbfrange <05> <03> <0041> endbfrange 1 beginbfchar <0004> <20> endbfchar", 1, "4-4->20; "}));

// Three codes without text beside one that carries six units set the flag; a lone code with five
// units leaves it clear.
TEST(CMapStreams, FlagClusterMaps) {
  const std::string program =
      "5 beginbfchar <01> <> <02> <> <03> <> <04> <0066006600690069006C006C> <05> <0041> endbfchar";
  TParsed parsed("<< /Length " + std::to_string(program.size()) + " >> stream\n" + program + "\nendstream endobj");
  EXPECT_TRUE(ParseCMapStream(parsed.Stream())->FClusterText);

  const std::string plain = "1 beginbfchar <04> <0066006600690069006C> endbfchar";
  TParsed other("<< /Length " + std::to_string(plain.size()) + " >> stream\n" + plain + "\nendstream endobj");
  EXPECT_FALSE(ParseCMapStream(other.Stream())->FClusterText);
}

}  // namespace
}  // namespace tests::pdf
