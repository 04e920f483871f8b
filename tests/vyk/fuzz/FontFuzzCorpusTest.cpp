// Replays the font reader's fuzz corpus (small fonts of every kind and damaged forms of
// them, see scripts/generate/font_fuzz_corpus.py) through the fuzz target's own entry,
// and pins which seeds load and which are refused with the font error.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "fuzz/FontFuzzEntry.h"
#include "tests/support/TestSupport.h"

namespace vyk::tests {
namespace {

// Shared by the replay and by LoadResult, so the seeds pinned by name below come from the folder
// that is replayed.
const std::filesystem::path kCorpus = ::tests::DataDir() / "fuzz" / "fonts";

TEST(FontFuzzCorpus, EveryFileKeepsTheInvariants) {
  // The floor of 30 makes the test fail when the corpus folder yields too little, instead of
  // passing on next to nothing.
  EXPECT_GE(::tests::ReplayFuzzCorpus(kCorpus, fuzz::FontForFuzzing), 30);
}

// "" when the file loads, else the font error.
std::string LoadResult(const std::string& Name, uint32_t Face) {
  const std::string bytes = ::tests::ReadFileText(kCorpus / Name);
  try {
    // A new font for each call, so nothing read from one file can affect the next.
    TOTFFont font;
    platform::TMemoryStream in(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    font.LoadFromStreamOrWOFF(in, Face);
  } catch (const EHtFontException& e) {
    // Only the font error becomes text. Another exception type leaves this function and fails the
    // test, so a refusal of the wrong kind cannot pass for the expected one.
    return e.what();
  }
  return "";
}

TEST(FontFuzzCorpus, SeedsLoadAndDamagedFilesAreRefused) {
  struct TCase {
    const char* File;
    const char* Error;
    // Handed to the loader as the face to read; rows that leave it out ask for face 0.
    uint32_t Face = 0;
  };
  // The sizes in the messages follow from the format: 1048560 bytes are 65535 directory records of
  // 16 bytes after the 12-byte header, and 262138 bytes are 32767 segments of 8 bytes plus 2 bytes
  // of padding.
  const TCase cases[] = {
      {"truetype-format4.ttf", ""},
      {"truetype-short-loca.ttf", ""},
      {"truetype-format12-14.ttf", ""},
      {"truetype-every-format.ttf", ""},
      {"woff-compressed.woff", ""},
      {"woff-raw.woff", ""},
      {"collection-three.ttc", ""},
      {"opentype-cff.otf", ""},
      {"bitmap-only.ttf", ""},
      {"composite-cycle.ttf", ""},
      {"composite-past-end.ttf", ""},
      {"many-tables.ttf", "Font file: no room for the table directory (1048560 bytes) at offset 12"},
      {"table-outside.ttf", "Font table 'OS/2' lies outside the font file"},
      {"format12-huge-count.ttf", "Font table 'cmap': a format 12 subtable of 268435455 groups, past its limit of 4096 at offset 28"},
      {"format12-ten-million-groups.ttf", "Font table 'cmap': a format 12 subtable of 10000000 groups, past its limit of 4096 at offset 36"},
      {"format4-huge-segments.ttf", "Font table 'cmap': no room for the format 4 segments (262138 bytes) at offset 26"},
      {"format14-short.ttf", "Font table 'cmap': a format 14 length shorter than its records at offset 30"},
      {"loca-backwards.ttf", "Font table 'glyf': the offsets of glyph 1 are out of order at offset 0"},
      {"name-string-outside.ttf", "Font table 'name': a name string of 8 bytes lies outside its data at offset 65538"},
      {"woff-wrong-length.woff", "Incorrect WOFF file"},
      {"cut-woff.woff", "Incorrect WOFF file"},
      {"cut-11.ttf", "Font file: no room for a value (2 bytes) at offset 10"},
      {"cut-200.ttf", "Font table 'OS/2' lies outside the font file"},
      {"regression-container-tag-as-version.bin", "Font file: 'ttcf' is not the version of a font", 1},
      {"empty.bin", "Font file: no room for a value (4 bytes) at offset 0"},
  };
  // The result is a std::string, so this compares the text and not the pointers.
  for (const TCase& c : cases) EXPECT_EQ(LoadResult(c.File, c.Face), c.Error) << c.File;
}

}  // namespace
}  // namespace vyk::tests
