// The real files' pictures: every image that poppler's pdfimages -list finds on the
// pages of the corpus PDFs and the installed manuals (a gzipped one unpacked for it
// first) is looked for, by its width and height in pixels, among the pictures of our
// HTML of the same page. Masks and soft masks are not pictures of their own (they become
// the alpha of theirs), and JBIG2 images have their own test (PDFJBIG2Test: many of the
// corpus's use coding the decoder refuses): those rows are left out. The figures are
// printed; the share found is held to a floor so that a picture that goes missing shows.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/vyk/htoffice/pdf/PDFCorpusFiles.h"
#include "tests/vyk/htoffice/pdf/PDFTestSupport.h"
#include "vyk/htoffice/OfficeErrors.h"
#include "vyk/htoffice/pdf/PDFDocument.h"
#include "vyk/htoffice/pdf/PDFPage.h"
#include "vyk/htoffice/pdf/PDFWarnings.h"
#include "vyk/htutils/Digests.h"

namespace tests::pdf {
namespace {

using namespace vyk;
namespace fs = std::filesystem;

void IgnoreWarning(const String&) {}

using TSizes = std::map<std::pair<int, int>, int>;

// The share of listed pictures found, in percent, below which the test fails.
constexpr int kFloorPercent = 95;

// pdfimages -list: per page (1-based), the sizes of the images we decode.
std::map<int, TSizes> PopplerImages(const fs::path& File) {
  std::map<int, TSizes> pages;
  // Bounded in time: some corpus files are built to exhaust their readers.
  const std::string command = "timeout 5 pdfimages -list '" + File.string() + "' 2>/dev/null";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) return pages;
  char line[512];
  int row = 0;
  while (std::fgets(line, sizeof line, pipe.get())) {
    if (++row <= 2) continue;
    std::istringstream in(line);
    int page = 0, num = 0, width = 0, height = 0;
    std::string type, color, comp, bpc, enc;
    in >> page >> num >> type >> width >> height >> color >> comp >> bpc >> enc;
    if (!in || type == "smask" || type == "mask" || enc == "jbig2") continue;
    ++pages[page][{width, height}];
  }
  return pages;
}

// The width and height of a PNG or JPEG picture; 0 when it is neither.
std::pair<int, int> PictureSize(const THtBytes& B) {
  if (B.size() > 24 && B[0] == 0x89 && B[1] == 'P')
    return {B[16] << 24 | B[17] << 16 | B[18] << 8 | B[19], B[20] << 24 | B[21] << 16 | B[22] << 8 | B[23]};
  for (size_t i = 2; i + 9 < B.size();) {
    if (B[i] != 0xFF) return {0, 0};
    const uint8_t marker = B[i + 1];
    const size_t length = static_cast<size_t>(B[i + 2] << 8 | B[i + 3]);
    if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC)
      return {B[i + 7] << 8 | B[i + 8], B[i + 5] << 8 | B[i + 6]};
    i += 2 + length;
  }
  return {0, 0};
}

TSizes OurImages(const std::string& Html) {
  TSizes sizes;
  const std::string mark = "data:image/bitmap;base64,";
  for (size_t at = Html.find(mark); at != std::string::npos; at = Html.find(mark, at + 1)) {
    const size_t start = at + mark.size(), end = Html.find('"', start);
    if (end == std::string::npos) break;
    const auto size = PictureSize(HtBase64Decode(platform::Utf8ToString(Html.substr(start, end - start))));
    ++sizes[size];
  }
  return sizes;
}

TEST(PDFImageCorpus, ThePicturesPopplerListsAppearWithTheirSizes) {
  const std::vector<fs::path> files = RealPdfFiles();
  if (files.empty()) GTEST_SKIP() << "no corpus at " << PdfCorpusDir();
  const TPdfWarningProc saved = PdfPageWarningSink;
  PdfPageWarningSink = IgnoreWarning;
  int listed = 0, found = 0;
  std::string missing;
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.string());
    const TempDir work;
    const fs::path readable = PopplerReadable(file, work.Path());
    if (readable.empty()) continue;
    const std::map<int, TSizes> expected = PopplerImages(readable);
    if (expected.empty()) continue;
    const auto data = ReadPdfFile(file);
    ASSERT_TRUE(data);
    TPDFDocument doc;
    try {
      doc.LoadFromBytes(*data);
    } catch (const EHtOfficeFileCorrupted&) {
    } catch (const EHtOfficeFileEncrypted&) {
    }
    int fileListed = 0, fileFound = 0;
    for (const auto& [page, sizes] : expected) {
      TSizes ours;
      if (page >= 1 && page <= doc.PageCount()) ours = OurImages(platform::StringToUtf8(doc.Pages(page - 1)->GetHTML()));
      for (const auto& [size, count] : sizes) {
        fileListed += count;
        const auto it = ours.find(size);
        fileFound += std::min(count, it == ours.end() ? 0 : it->second);
      }
    }
    listed += fileListed;
    found += fileFound;
    if (fileFound < fileListed)
      missing += "  " + file.filename().string() + ": " + std::to_string(fileFound) + " of " +
                 std::to_string(fileListed) + "\n";
  }
  PdfPageWarningSink = saved;
  std::printf("%d of %d listed pictures found with their sizes; files with pictures missing:\n%s", found, listed,
              missing.c_str());
  EXPECT_GE(found * 100, listed * kFloorPercent);
}

}  // namespace
}  // namespace tests::pdf
