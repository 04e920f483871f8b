// The colour spaces and functions of real files: every one that the pages' resources
// name (directly, for images, shadings and patterns, and inside forms and patterns) is
// created and converts 256 sample values, and every shading function evaluates them,
// without an exception, so within the calculator's and the sampled functions' budgets.
// The corpus holds no Separation or DeviceN space: Ghostscript's file of them
// (scripts/generate/pdf_colour_space_fixture.sh) is walked with it.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <set>

#include "tests/vyk/htoffice/pdf/PDFCorpusFiles.h"
#include "tests/vyk/htoffice/pdf/PDFTestSupport.h"
#include "vyk/htoffice/OfficeErrors.h"
#include "vyk/htoffice/pdf/PDFArray.h"
#include "vyk/htoffice/pdf/PDFCalRGBColorSpace.h"
#include "vyk/htoffice/pdf/PDFDocument.h"
#include "vyk/htoffice/pdf/PDFPage.h"
#include "vyk/htoffice/pdf/PDFReaderUtils.h"
#include "vyk/htoffice/pdf/PDFStreamObject.h"
#include "vyk/htoffice/pdf/PDFTintColorSpace.h"
#include "vyk/htoffice/pdf/PDFWarnings.h"

namespace tests::pdf {
namespace {

using namespace vyk;
namespace fs = std::filesystem;

// Forms and patterns inside one another are followed this deep.
constexpr int kMaxResourceDepth = 12;

// The casts run in order and the first match wins, so a class derived from another one in the list
// has to be tested before its base. Whatever matches none of them is counted as DeviceRGB.
std::string FamilyName(TPDFColorSpace& Space) {
  if (dynamic_cast<TPDFCalGrayColorSpace*>(&Space)) return "CalGray";
  if (dynamic_cast<TPDFCalRGBColorSpace*>(&Space)) return "CalRGB";
  if (dynamic_cast<TPDFSeparationColorSpace*>(&Space)) return "Separation";
  if (dynamic_cast<TPDFDeviceNColorSpace*>(&Space)) return "DeviceN";
  if (dynamic_cast<TPDFICCColorSpace*>(&Space)) return "ICCBased";
  if (dynamic_cast<TPDFIndexedColorSpace*>(&Space)) return "Indexed";
  if (dynamic_cast<TPDFPatternColorSpace*>(&Space)) return "Pattern";
  if (dynamic_cast<TPDFDeviceGrayColorSpace*>(&Space)) return "DeviceGray";
  if (dynamic_cast<TPDFDeviceCMYKColorSpace*>(&Space)) return "DeviceCMYK";
  return "DeviceRGB";
}

// 256 packed samples with every byte moving differently.
uint32_t Sample(uint32_t I) { return I | ((I * 3) & 0xFF) << 8 | ((I * 7) & 0xFF) << 16 | (255 - I) << 24; }

// Walks the resources of one document and collects the results in its public fields, which the
// test reads once the pages are done. Resources recurses into forms and patterns and hands what it
// finds to Space, Shading and Function. The last two sets keep shared dictionaries from being
// checked twice.
class TResourceWalk {
 public:
  TResourceWalk(TPDFDocument& ADocument, const std::string& AFile) : Document(ADocument), File(AFile) {}

  // Returns at once for a value that is no dictionary, for a depth above the limit and for a
  // dictionary already visited. The dictionary is marked before its contents are followed, so a
  // form whose resources lead back to itself ends. The depth is tested before the marking, so a
  // dictionary refused for its depth can still be walked when a shorter path reaches it.
  void Resources(TPDFObject* Value, int Depth) {
    auto* resources = PdfCast<TPDFDictionary>(PdfResolve(Value));
    if (!resources || Depth > kMaxResourceDepth || !Seen.insert(resources).second) return;
    TPDFDictionary* spaces = PdfCast<TPDFDictionary>(resources->GetObject("ColorSpace"));
    if (spaces)
      for (size_t i = 0; i < spaces->Count(); ++i) Space(spaces->Pairs(i).Value.get());
    ForEach(resources->GetObject("XObject"), [&](TPDFDictionary& x) {
      const std::string type = x.GetString("Subtype");
      if (type == "Image" && x.HasKey("ColorSpace")) {
        TPDFObject* cs = x.GetObject("ColorSpace");
        // A name may stand for an entry of the resources' ColorSpace.
        if (auto* name = PdfCast<TPDFNameObject>(cs); name && spaces && spaces->GetObject(name->Name()))
          cs = spaces->GetObject(name->Name());
        // Either the image's own space or the entry its name stood for; a name without such an
        // entry goes to the factory as it is.
        Space(cs);
      } else if (type == "Form") {
        Resources(x.GetObject("Resources"), Depth + 1);
      }
    });
    ForEach(resources->GetObject("Shading"), [&](TPDFDictionary& s) { Shading(s); });
    ForEach(resources->GetObject("Pattern"), [&](TPDFDictionary& p) {
      // A shading pattern holds its shading directly, so it is not found through the Shading
      // resources; the set in Shading() drops one met both ways.
      if (auto* shading = DictionaryOf(p.GetObject("Shading"))) Shading(*shading);
      Resources(p.GetObject("Resources"), Depth + 1);
    });
  }

  TPDFDocument& Document;
  std::string File;
  std::map<std::string, int> Families;
  int Functions = 0;
  std::vector<std::string> Failures;

 private:
  // Forms, images and some shadings are streams, others are plain dictionaries; taking the
  // stream's dictionary lets the callers treat both alike. Null means neither, and the entry is
  // passed over.
  static TPDFDictionary* DictionaryOf(TPDFObject* Value) {
    TPDFObject* v = PdfResolve(Value);
    if (auto* stream = PdfCast<TPDFStreamObject>(v)) return stream->Dictionary();
    return PdfCast<TPDFDictionary>(v);
  }

  template <class F>
  void ForEach(TPDFObject* Value, F Each) {
    auto* dict = PdfCast<TPDFDictionary>(PdfResolve(Value));
    if (!dict) return;
    for (size_t i = 0; i < dict->Count(); ++i)
      if (TPDFDictionary* d = DictionaryOf(dict->Pairs(i).Value.get())) Each(*d);
  }

  void Shading(TPDFDictionary& S) {
    // Keyed by the dictionary's address, so a shading shared by several pages is checked and
    // counted once.
    if (!Shadings.insert(&S).second) return;
    Space(S.GetObject("ColorSpace"));
    TPDFObject* function = S.GetObject("Function");
    // An array of functions is taken apart and each one is loaded and evaluated on its own, not as
    // one combined transform.
    if (auto* list = PdfCast<TPDFArray>(function)) {
      for (size_t i = 0; i < list->Count(); ++i) Function(list->Items(i));
    } else if (function) {
      Function(function);
    }
  }

  // Records the failure instead of throwing, so one bad space does not hide the ones after it.
  void Failed(const std::string& What, const std::exception& E) {
    Failures.push_back(File + ": " + What + ": " + DescribeException(E));
  }

  void Space(TPDFObject* Value) {
    if (!Value) return;
    try {
      std::unique_ptr<TPDFColorSpace> space = CreateColorSpace(&Document, Value, 0);
      // Counted after creation but before conversion: a space that cannot be created is missing
      // from the count, one that fails to convert is in it.
      ++Families[FamilyName(*space)];
      for (uint32_t i = 0; i < 256; ++i) {
        // The results are dropped, as only an exception counts as a failure. Sample(1) is
        // 0xFE070301; indices must stay below 256 for the bytes not to run into each other.
        space->ConvertColor(Sample(i));
        // Components are on the byte scale 0 to 255, not 0 to 1: for i = 100 they are 100, 155, 50
        // and 44.
        const double c[4] = {double(i), double(255 - i), double(i / 2), double(i * 3 % 256)};
        space->ColorFromComponents(c);
      }
    } catch (const std::exception& e) {
      Failed("colour space", e);
    }
  }

  void Function(TPDFObject* Value) {
    if (!Value) return;
    try {
      TPDFTintColorSpace tint;
      tint.LoadFunction(PdfResolve(Value));
      ++Functions;
      for (uint32_t i = 0; i < 256; ++i) {
        // Four inputs are passed whatever number the function takes.
        const double inputs[4] = {double(i), double(255 - i), double(i / 2), double(i * 3 % 256)};
        tint.Evaluate(inputs);
      }
    } catch (const std::exception& e) {
      Failed("function", e);
    }
  }

  std::set<const TPDFDictionary*> Seen;
  std::set<const TPDFDictionary*> Shadings;
};

TEST(PDFColorSpaceCorpus, EverySpaceAndFunctionOfThePagesConverts) {
  std::vector<fs::path> files = RealPdfFiles();
  files.push_back(DataDir() / "pdf" / "colour-spaces.pdf");
  TWarningLog log;
  std::map<std::string, int> families;
  int functions = 0, documents = 0;
  std::vector<std::string> failures;
  for (const fs::path& file : files) {
    const auto data = ReadPdfFile(file);
    // A file that cannot be read ends the whole test here, while one that cannot be parsed is only
    // skipped below.
    ASSERT_TRUE(data) << file;
    TPDFDocument doc;
    doc.TextMode = true;
    try {
      doc.LoadFromBytes(*data);
    } catch (const EHtOfficeFileCorrupted&) {
      continue;
    } catch (const EHtOfficeFileEncrypted&) {
      continue;
    }
    ++documents;
    TResourceWalk walk(doc, file.filename().string());
    try {
      // The try encloses the loop over the pages, so a damaged object also skips the pages after
      // it. What the walk gathered before that is still added below.
      for (int32_t i = 0; i < doc.PageCount(); ++i) walk.Resources(doc.Pages(i)->GetResources(), 0);
    } catch (const EHtOfficeFileCorrupted&) {
      // A damaged object met on the way ends the walk of that file, not the test.
    }
    for (const auto& [family, count] : walk.Families) families[family] += count;
    functions += walk.Functions;
    failures.insert(failures.end(), walk.Failures.begin(), walk.Failures.end());
  }
  // Failures are reported together at the end, so one run lists those of all the files.
  for (const std::string& f : failures) ADD_FAILURE() << f;
  std::string summary;
  for (const auto& [family, count] : families) summary += " " + family + " " + std::to_string(count);
  std::printf("%d documents: colour spaces%s; %d shading functions\n", documents, summary.c_str(), functions);
  // The folder holds files of each of these families.
  for (const char* family : {"CalGray", "CalRGB", "ICCBased", "Indexed", "Separation", "DeviceN"})
    EXPECT_GT(families[family], 0) << family;
  // Without the counts above zero, a walk that found nothing would pass.
  EXPECT_GT(functions, 0);
}

}  // namespace
}  // namespace tests::pdf
