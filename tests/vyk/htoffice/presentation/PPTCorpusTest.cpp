// The PowerPoint 97-2003 files of the real-document corpus (../shared/corpus/ppt) and the
// fixture of tests/data/office/ppt (scripts/generate/ppt_fixtures.sh): each
// opens, or refuses with the reader's damaged-file or encrypted-file error. What each
// gave (slides and masters read, shapes, texts, slide size and HTML length, its metafile
// pictures' numbered ids counted as one digit, or the refusal) is pinned in
// tests/data/office/ppt/corpus-outcomes.txt.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>

#include "tests/support/TestSupport.h"
#include "vyk/htoffice/OfficeErrors.h"
#include "vyk/htoffice/officeart/OfficeArtShapes.h"
#include "vyk/htoffice/presentation/PowerPointDocument.h"
#include "vyk/htoffice/presentation/PowerPointSlide.h"

namespace tests::office {
namespace {

namespace fs = std::filesystem;

std::string Outcome(const fs::path& File) {
  vyk::TPowerPointDocument doc;
  doc.SetTextMode(true);
  try {
    doc.LoadFromFile(platform::Utf8ToString(File.string()));
  } catch (const vyk::EHtOfficeFileEncrypted& e) {
    return std::string("encrypted: ") + e.what();
  } catch (const vyk::EHtOfficeFileCorrupted& e) {
    return std::string("refused: ") + e.what();
  }
  int shapes = 0, texts = 0;
  for (int32_t i = 0; i < doc.SlideCount(); ++i) {
    shapes += doc.GetSlide(i)->Shapes->Count();
    texts += static_cast<int>(doc.GetSlide(i)->Texts.size());
  }
  // Every slide writes its div, and the HTML is that of the slides.
  const std::u16string html = doc.GetHTML();
  int divs = 0;
  for (size_t at = html.find(u"<div class=\"slide part\""); at != std::u16string::npos;
       at = html.find(u"<div class=\"slide part\"", at + 1))
    ++divs;
  EXPECT_EQ(divs, doc.SlideCount()) << File;
  // The ids of a metafile picture's clips and gradients come from process-wide counters
  // (no two conversions share one), so their digits depend on what the process converted
  // before: counted as one digit each.
  static const std::wregex kCountedIds(L"(emftc|grad)[0-9]+");
  const std::wstring wide(html.begin(), html.end());
  const size_t length = std::regex_replace(wide, kCountedIds, L"$01#").size();
  std::ostringstream out;
  size_t pictures = 0;
  for (const vyk::TOfficeArtPicture& picture : doc.Pictures) pictures += picture.Data.empty() ? 0 : 1;
  out << doc.SlideCount() << " slides, " << doc.Masters.size() << " masters, " << shapes << " shapes, " << texts
      << " texts, " << pictures << " of " << doc.Pictures.size() << " pictures, " << doc.SlideWidthPx() << "x"
      << doc.SlideHeightPx() << ", "
      << length << " characters of HTML";
  return out.str();
}

// One row a presentation of the folder, in name order.
std::string FolderOutcomes(const fs::path& Folder) {
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(Folder))
    if (e.is_regular_file() && e.path().extension() == ".ppt") files.push_back(e.path());
  std::sort(files.begin(), files.end());
  std::string dump;
  for (const fs::path& f : files) dump += f.filename().string() + ": " + Outcome(f) + "\n";
  return dump;
}

TEST(PPTCorpus, EveryPresentationOpensOrRefuses) {
  // The corpus, then the fixture LibreOffice saved from our generated PPTX deck.
  const std::string dump = FolderOutcomes(CorpusDir() / "ppt") + FolderOutcomes(DataDir() / "office" / "ppt");
  ASSERT_GT(std::count(dump.begin(), dump.end(), '\n'), 50);
  const fs::path expected = DataDir() / "office" / "ppt" / "corpus-outcomes.txt";
  if (std::getenv("TESSIVO_WRITE_DUMPS")) WriteFileText(expected, dump);
  EXPECT_EQ(dump, ReadFileText(expected));
}

}  // namespace
}  // namespace tests::office
