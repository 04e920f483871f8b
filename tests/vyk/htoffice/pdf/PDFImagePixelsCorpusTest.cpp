// The real files' pictures pixel by pixel: each grey, RGB, indexed or ICC-based grey or
// RGB image that poppler stores without loss (flate or raw data, fax, JBIG2) or decodes
// as we do (JPEG 2000), without a mask but a soft mask of its own size, alone of its size
// on its page, is compared with pdfimages -png's picture of it. A picture we write as PNG
// must equal it; one we re-encode as JPEG must stay close (PSNR); one with a soft mask
// must be our PNG with poppler's colours and with its mask picture as alpha.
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
    {"bitmap-refine-customat-tpgron.pdf",
     "JBIG2 refinement with typical prediction: ours is the picture the file's siblings without it give, poppler's "
     "adds pixels"},
    {"bitmap-refine-template1-tpgron.pdf",
     "JBIG2 refinement with typical prediction: ours is the picture the file's siblings without it give, poppler's "
     "differs"},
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
  // The number of its soft mask, when pdfimages writes one of the same size apart.
  int Mask = -1;
};

// Codings whose pixels come through without loss, or through the same decoder on both
// sides (JPEG 2000: OpenJPEG).
bool LosslessCoding(const std::string& Enc) {
  return Enc == "image" || Enc == "ccitt" || Enc == "jbig2" || Enc == "jpx";
}

// pdfimages -list: the images, each marked comparable when its colours and coding come
// through without loss and it has no mask but a soft mask of its own size.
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
      if (list.empty()) continue;
      TListed& owner = list.back();
      if (type == "smask" && owner.Mask < 0 && owner.Page == item.Page && owner.Width == item.Width &&
          owner.Height == item.Height && color == "gray" && bpc == "8" && LosslessCoding(enc))
        owner.Mask = item.Num;
      else
        owner.Comparable = false;
      continue;
    }
    // ICC-based grey and RGB samples: poppler writes them as they are stored, as we do.
    const bool colours = color == "gray" || color == "rgb" || color == "index" || (color == "icc" && comp != "4");
    item.Comparable = type == "image" && colours && LosslessCoding(enc) && (bpc == "1" || bpc == "8");
    list.push_back(item);
  }
  return list;
}

// One channel per pixel (0 blue, 1 green, 2 red, 3 alpha: 255 without one), rows packed.
std::vector<uint8_t> Channel(const img::TDecodedPixels& P, int Index) {
  std::vector<uint8_t> out;
  const int step = P.Layout == img::TPixelLayout::Bgr ? 3 : 4;
  out.reserve(static_cast<size_t>(P.Width) * P.Height);
  for (int y = 0; y < P.Height; ++y)
    for (int x = 0; x < P.Width; ++x)
      out.push_back(Index < step ? P.Pixels[static_cast<size_t>(y) * P.Stride + static_cast<size_t>(x) * step + Index]
                                 : uint8_t{255});
  return out;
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

struct TTally {
  int Compared = 0, Equal = 0, Close = 0;
  // Pictures with a soft mask compared, and those whose colour and alpha were equal.
  int Masked = 0, MaskedEqual = 0;
  std::string Wrong, Known;
};

bool ReadPng(const fs::path& File, img::TDecodedPixels& Out) {
  const std::string bytes = ReadFileText(File);
  return !bytes.empty() && img::DecodePngPixels(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), Out);
}

// The chosen pictures of one file beside pdfimages -png's.
void ComparePictures(const fs::path& File, TTally& Tally) {
  const TempDir work;
  const fs::path readable = PopplerReadable(File, work.Path());
  if (readable.empty()) return;
  const std::vector<TListed> listed = ListImages(readable);
  // Sizes met once on their page, among all its images.
  std::map<std::tuple<int, int, int>, int> seen;
  for (const TListed& item : listed) ++seen[{item.Page, item.Width, item.Height}];
  std::vector<TListed> chosen;
  for (const TListed& item : listed)
    if (item.Comparable && seen[{item.Page, item.Width, item.Height}] == 1) chosen.push_back(item);
  if (chosen.empty()) return;
  const auto data = ReadPdfFile(File);
  ASSERT_TRUE(data);
  TPDFDocument doc;
  try {
    doc.LoadFromBytes(*data);
  } catch (const EHtOfficeFileCorrupted&) {
    return;
  } catch (const EHtOfficeFileEncrypted&) {
    return;
  }
  CommandOutput("timeout 10 pdfimages -png '" + readable.string() + "' '" + (work / "img").string() + "' 2>/dev/null");
  const auto picturePath = [&](int Num) {
    char name[32];
    std::snprintf(name, sizeof name, "img-%03d.png", Num);
    return work / name;
  };
  std::map<int, std::vector<THtBytes>> pages;
  for (const TListed& item : chosen) {
    if (item.Page < 1 || item.Page > doc.PageCount()) continue;
    img::TDecodedPixels theirs, theirMask;
    if (!ReadPng(picturePath(item.Num), theirs)) continue;
    const bool masked = item.Mask >= 0;
    if (masked && (!ReadPng(picturePath(item.Mask), theirMask) || theirMask.Width != theirs.Width ||
                   theirMask.Height != theirs.Height))
      continue;
    if (!pages.count(item.Page)) pages[item.Page] = OurPictures(platform::StringToUtf8(doc.Pages(item.Page - 1)->GetHTML()));
    for (const THtBytes& picture : pages[item.Page]) {
      img::TDecodedPixels ours;
      bool jpeg = false;
      if (!Decode(picture, ours, jpeg) || ours.Width != theirs.Width || ours.Height != theirs.Height) continue;
      ++Tally.Compared;
      const std::vector<uint8_t> a = Rgb(ours), b = Rgb(theirs);
      double squares = 0;
      for (size_t i = 0; i < a.size(); ++i) squares += double(a[i] - b[i]) * double(a[i] - b[i]);
      const double mse = squares / double(a.size());
      const double psnr = mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
      // The soft mask: our alpha against poppler's grey mask picture, pixel for pixel.
      size_t alphaDiffers = 0;
      if (masked) {
        ++Tally.Masked;
        const std::vector<uint8_t> alpha = Channel(ours, 3), mask = Channel(theirMask, 0);
        for (size_t i = 0; i < alpha.size(); ++i) alphaDiffers += alpha[i] != mask[i];
      }
      const std::string where = File.filename().string() + " page " + std::to_string(item.Page) + " image " +
                                std::to_string(item.Num) + " (" + std::to_string(item.Width) + "x" +
                                std::to_string(item.Height) + (jpeg ? ", our JPEG" : ", our PNG") +
                                (masked ? ", soft mask " + std::to_string(item.Mask) : std::string()) + ")";
      const bool ok = masked ? !jpeg && mse == 0 && alphaDiffers == 0 : jpeg ? psnr >= kMinJpegPsnr : mse == 0;
      const std::string what = ": PSNR " + std::to_string(psnr) + " dB" +
                               (masked ? ", " + std::to_string(alphaDiffers) + " alpha values differ" : std::string());
      if (ok) {
        ++(masked ? Tally.MaskedEqual : jpeg ? Tally.Close : Tally.Equal);
      } else if (const char* reason = KnownDifference(File.filename().string())) {
        Tally.Known += "  " + where + what + "; known: " + reason + "\n";
      } else {
        Tally.Wrong += "  " + where + what + "\n";
      }
      break;
    }
  }
}

TEST(PDFImagePixelsCorpus, LosslessPicturesKeepPopplersPixels) {
  const std::vector<fs::path> files = RealPdfFiles();
  if (files.empty()) GTEST_SKIP() << "no corpus at " << PdfCorpusDir();
  const TPdfWarningProc saved = PdfPageWarningSink;
  PdfPageWarningSink = IgnoreWarning;
  TTally tally;
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.string());
    ComparePictures(file, tally);
  }
  PdfPageWarningSink = saved;
  std::printf(
      "%d pictures compared: %d PNG equal to pdfimages', %d JPEG within %.0f dB, %d of %d with a soft mask equal in "
      "colour and alpha; known differences:\n%s",
      tally.Compared, tally.Equal, tally.Close, kMinJpegPsnr, tally.MaskedEqual, tally.Masked, tally.Known.c_str());
  EXPECT_GT(tally.Compared, 20);
  EXPECT_GT(tally.Masked, 20);
  EXPECT_TRUE(tally.Wrong.empty()) << tally.Wrong;
}

// S2.pdf's six JPEG 2000 pictures with JPEG 2000 soft masks, and an indexed picture with
// one: each PNG of ours holds poppler's colours and its mask as alpha, pixel for pixel.
TEST(PDFImagePixelsCorpus, TheJpxPicturesOfS2KeepPopplersColourAndAlpha) {
  const fs::path file = PdfCorpusDir() / "S2.pdf";
  if (!fs::exists(file)) GTEST_SKIP() << "no corpus at " << PdfCorpusDir();
  const TPdfWarningProc saved = PdfPageWarningSink;
  PdfPageWarningSink = IgnoreWarning;
  TTally tally;
  ComparePictures(file, tally);
  PdfPageWarningSink = saved;
  EXPECT_EQ(tally.Masked, 7);
  EXPECT_EQ(tally.MaskedEqual, 7);
  EXPECT_TRUE(tally.Wrong.empty()) << tally.Wrong;
}

}  // namespace
}  // namespace tests::pdf
