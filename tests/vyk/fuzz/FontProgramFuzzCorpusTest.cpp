// Replays the Type 1 and CFF program fuzz corpora (see
// scripts/generate/font_program_fuzz_corpus.py) through the fuzz targets' own entries,
// and pins what the seeds load to or which error refuses them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "fuzz/FontProgramFuzzEntry.h"
#include "tests/support/TestSupport.h"
#include "vyk/htfonts/CFFFont.h"
#include "vyk/htfonts/OTFFont.h"
#include "vyk/htfonts/OTFGlyphTable.h"

namespace vyk::tests {
namespace {

// The two corpora are kept apart because each format has its own fuzz entry and its own loader.
const std::filesystem::path kType1Corpus = ::tests::DataDir() / "fuzz" / "type1";
const std::filesystem::path kCFFCorpus = ::tests::DataDir() / "fuzz" / "cff";

TEST(FontProgramFuzzCorpus, EveryFileKeepsTheInvariants) {
  // Each format has its own floor, so a shrunken folder cannot hide behind the other one.
  EXPECT_GE(::tests::ReplayFuzzCorpus(kType1Corpus, fuzz::Type1ForFuzzing), 18);
  EXPECT_GE(::tests::ReplayFuzzCorpus(kCFFCorpus, fuzz::CFFForFuzzing), 15);
}

// "glyphs N" when the program loads and builds, else the error.
std::string Outcome(const std::filesystem::path& File, bool Type1) {
  const std::string bytes = ::tests::ReadFileText(File);
  const std::vector<uint8_t> data(bytes.begin(), bytes.end());
  TCFFFont program;
  try {
    // The caller picks the loader; neither the content nor the extension is looked at here. That
    // is why the plain .ps programs go through LoadType1 as well.
    if (Type1)
      program.LoadType1(data);
    else
      program.LoadCFF(data);
    // Building stays inside the try, so an error raised while loading and one raised while
    // building both become the outcome.
    TOTFFont font;
    font.BuildFromType1(program);
    return "glyphs " + std::to_string(font.glyf->Glyphs.size());
  } catch (const platform::Exception& e) {
    // This catches the platform's base exception, wider than a font error alone, so the expected
    // text is what tells one refusal from another.
    return e.what();
  }
}

TEST(FontProgramFuzzCorpus, SeedsLoadAndHostileOnesAreRefused) {
  struct TCase {
    const char* File;
    const char* Outcome;
  };
  // The limits are pinned through the message text: changing one in the interpreter means changing
  // its row here. A program that runs but defines no glyphs is no error and gives "glyphs 0".
  const TCase type1[] = {
      {"standard-encoding.t1", "glyphs 8"},
      {"array-encoding.t1", "glyphs 6"},
      {"leniv-none.t1", "glyphs 8"},
      {"leniv-zero.t1", "glyphs 8"},
      {"eexec-crlf.t1", "glyphs 8"},
      {"eexec-lf-no-trailer.t1", "glyphs 8"},
      {"recursion.ps", "PS procedures nest deeper than 100"},
      {"long-loop.ps", "PS program runs past 5000000 steps"},
      {"stack-flood.ps", "PS stack holds more than 65536 items"},
      {"huge-array.ps", "PS array size 2000000000 is past the limit"},
      {"memory.ps", "PS program needs more than 128 MiB"},
      {"unbalanced.ps", "Array end without start"},
      {"type1-deep-subrs.t1", "Charstring: subroutines nest deeper than 16"},
      {"operators.ps", "glyphs 0"},
  };
  for (const TCase& c : type1) EXPECT_EQ(Outcome(kType1Corpus / c.File, true), c.Outcome) << c.File;
  // Subroutine operands carry a bias, 107 for fewer than 1240 subroutines, so an operand of -2000
  // becomes index -1893. Data that is empty or points outside itself is not refused here: it gives
  // a font of 0 glyphs.
  const TCase cff[] = {
      {"simple.cff", "glyphs 7"},
      {"cid-two-fds.cff", "glyphs 7"},
      {"isoadobe.cff", "glyphs 7"},
      {"subr-recursion.cff", "Charstring: subroutines nest deeper than 16"},
      {"negative-subr.cff", "Charstring: subroutine index -1893 is negative"},
      {"stack-overflow.cff", "Charstring: more than 1025 operands on the stack"},
      {"unknown-operator.cff", "Charstring: unknown charpath command"},
      // Subroutines that fan out from every glyph: past a glyph's budget, and, less deep,
      // past the font's.
      {"fan-out-subrs.cff", "Charstring: a glyph runs past 50000 steps"},
      {"fan-out-shallow.cff", "Charstring: the font's glyphs run past 2000 steps a glyph"},
      {"offsets-outside.cff", "glyphs 0"},
      {"empty.cff", "glyphs 0"},
  };
  for (const TCase& c : cff) EXPECT_EQ(Outcome(kCFFCorpus / c.File, false), c.Outcome) << c.File;
}

}  // namespace
}  // namespace vyk::tests
