// The real files' pictures pixel by pixel: each grey, RGB or indexed image that poppler
// stores without loss (flate or raw data, fax, JBIG2) and without a mask, alone of its
// size on its page, is compared with pdfimages -png's picture of it. A picture we write
// as PNG must equal it; one we re-encode as JPEG must stay close (PSNR).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/imaging/PixelDecoding.h"
#include "tests/support/TestSupport.h"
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
namespace img = platform::imaging;

void IgnoreWarning(const String&) {}

// JPEG re-encodes below this many decibels count as wrong pictures.
constexpr double kMinJpegPsnr = 30;

// Pictures known to differ, by file (a prefix), and why.
struct TKnownDifference {
  const char* File;
  const char* Reason;
};
constexpr TKnownDifference kKnownDifferences[] = {
    {"bitmap-halftone", "its JBIG2 pattern and halftone segments are not decoded: the picture stays white"},
    {"bitmap-composite-or-xor-replace-halftone", "its JBIG2 halftone region is not decoded"},
    {"bug900822.pdf", "a 1-bit line drawing re-encoded as JPEG, as every picture without alpha is: about 26 dB"},
};

const char* KnownDifference(const std::string& File) {
  for (const TKnownDifference& known : kKnownDifferences)
    if (File.starts_with(known.File)) return known.Reason;
  return nullptr;
}

struct TListed {
  int Page = 0, Num = 0, Width = 0, Height = 0;
  bool Comparable = false;
};

// pdfimages -list: the images, each marked comparable when it has no mask and its
// colours and coding come through without loss.
std::vector<TListed> ListImages(const fs::path& File) {
  std::vector<TListed> list;
  const std::string out = CommandOutput("timeout 5 pdfimages -list '" + File.string() + "' 2>/dev/null");
  std::istringstream lines(out);
  std::string line;
  int row = 0;
  while (std::getline(lines, line)) {
    if (++row <= 2) continue;
    std::istringstream in(line);
    TListed item;
    std::string type, color, comp, bpc, enc;
    in >> item.Page >> item.Num >> type >> item.Width >> item.Height >> color >> comp >> bpc >> enc;
    if (!in) continue;
    if (type == "smask" || type == "mask") {
      if (!list.empty()) list.back().Comparable = false;
      continue;
    }
    item.Comparable = type == "image" && (color == "gray" || color == "rgb" || color == "index") &&
                      (enc == "image" || enc == "ccitt" || enc == "jbig2") && (bpc == "1" || bpc == "8");
    list.push_back(item);
  }
  return list;
}

// Grey levels of B, G, R per pixel, rows packed.
std::vector<uint8_t> Rgb(const img::TDecodedPixels& P) {
  std::vector<uint8_t> out;
  const int step = P.Layout == img::TPixelLayout::Bgr ? 3 : 4;
  out.reserve(static_cast<size_t>(P.Width) * P.Height * 3);
  for (int y = 0; y < P.Height; ++y)
    for (int x = 0; x < P.Width; ++x) {
      const uint8_t* p = P.Pixels.data() + static_cast<size_t>(y) * P.Stride + static_cast<size_t>(x) * step;
      out.insert(out.end(), {p[0], p[1], p[2]});
    }
  return out;
}

bool Decode(const THtBytes& B, img::TDecodedPixels& Out, bool& Jpeg) {
  Jpeg = B.size() > 2 && B[0] == 0xFF && B[1] == 0xD8;
  return Jpeg ? img::DecodeJpegPixels(B.data(), B.size(), Out) : img::DecodePngPixels(B.data(), B.size(), Out);
}

// Our pictures of one page, decoded.
std::vector<THtBytes> OurPictures(const std::string& Html) {
  std::vector<THtBytes> pictures;
  const std::string mark = "data:image/bitmap;base64,";
  for (size_t at = Html.find(mark); at != std::string::npos; at = Html.find(mark, at + 1)) {
    const size_t start = at + mark.size(), end = Html.find('"', start);
    if (end == std::string::npos) break;
    pictures.push_back(HtBase64Decode(platform::Utf8ToString(Html.substr(start, end - start))));
  }
  return pictures;
}

TEST(PDFImagePixelsCorpus, LosslessPicturesKeepPopplersPixels) {
  const std::vector<fs::path> files = RealPdfFiles();
  if (files.empty()) GTEST_SKIP() << "no corpus at " << PdfCorpusDir();
  const TPdfWarningProc saved = PdfPageWarningSink;
  PdfPageWarningSink = IgnoreWarning;
  int compared = 0, equal = 0, close = 0;
  std::string wrong, known;
  for (const fs::path& file : files) {
    if (file.extension() == ".gz") continue;
    SCOPED_TRACE(file.string());
    const std::vector<TListed> listed = ListImages(file);
    // Sizes met once on their page, among all its images.
    std::map<std::tuple<int, int, int>, int> seen;
    for (const TListed& item : listed) ++seen[{item.Page, item.Width, item.Height}];
    std::vector<TListed> chosen;
    for (const TListed& item : listed)
      if (item.Comparable && seen[{item.Page, item.Width, item.Height}] == 1) chosen.push_back(item);
    if (chosen.empty()) continue;
    const auto data = ReadPdfFile(file);
    ASSERT_TRUE(data);
    TPDFDocument doc;
    try {
      doc.LoadFromBytes(*data);
    } catch (const EHtOfficeFileCorrupted&) {
      continue;
    } catch (const EHtOfficeFileEncrypted&) {
      continue;
    }
    const TempDir work;
    CommandOutput("timeout 10 pdfimages -png '" + file.string() + "' '" + (work / "img").string() + "' 2>/dev/null");
    std::map<int, std::vector<THtBytes>> pages;
    for (const TListed& item : chosen) {
      if (item.Page < 1 || item.Page > doc.PageCount()) continue;
      char name[32];
      std::snprintf(name, sizeof name, "img-%03d.png", item.Num);
      const std::string theirBytes = ReadFileText(work / name);
      img::TDecodedPixels theirs;
      if (theirBytes.empty() ||
          !img::DecodePngPixels(reinterpret_cast<const uint8_t*>(theirBytes.data()), theirBytes.size(), theirs))
        continue;
      if (!pages.count(item.Page)) pages[item.Page] = OurPictures(platform::StringToUtf8(doc.Pages(item.Page - 1)->GetHTML()));
      for (const THtBytes& picture : pages[item.Page]) {
        img::TDecodedPixels ours;
        bool jpeg = false;
        if (!Decode(picture, ours, jpeg) || ours.Width != theirs.Width || ours.Height != theirs.Height) continue;
        ++compared;
        const std::vector<uint8_t> a = Rgb(ours), b = Rgb(theirs);
        double squares = 0;
        for (size_t i = 0; i < a.size(); ++i) squares += double(a[i] - b[i]) * double(a[i] - b[i]);
        const double mse = squares / double(a.size());
        const double psnr = mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
        const std::string where = file.filename().string() + " page " + std::to_string(item.Page) + " image " +
                                  std::to_string(item.Num) + " (" + std::to_string(item.Width) + "x" +
                                  std::to_string(item.Height) + (jpeg ? ", our JPEG" : ", our PNG") + ")";
        if (!jpeg && mse == 0)
          ++equal;
        else if (jpeg && psnr >= kMinJpegPsnr)
          ++close;
        else if (const char* reason = KnownDifference(file.filename().string()))
          known += "  " + where + ": PSNR " + std::to_string(psnr) + " dB; known: " + reason + "\n";
        else
          wrong += "  " + where + ": PSNR " + std::to_string(psnr) + " dB\n";
        break;
      }
    }
  }
  PdfPageWarningSink = saved;
  std::printf("%d pictures compared: %d PNG equal to pdfimages', %d JPEG within %.0f dB; known differences:\n%s",
              compared, equal, close, kMinJpegPsnr, known.c_str());
  EXPECT_GT(compared, 20);
  EXPECT_TRUE(wrong.empty()) << wrong;
}

}  // namespace
}  // namespace tests::pdf
