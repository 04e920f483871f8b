// Word 97 files that LibreOffice wrote (scripts/generate/word_doc_fixtures.sh): their
// property pages give the runs and exceptions the documents were written with.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/support/TestSupport.h"
#include "vyk/htimage/ImageConverter.h"
#include "vyk/htoffice/word/WordDocument.h"
#include "vyk/htutils/ObjectList.h"

namespace tests::word {
namespace {

std::unique_ptr<vyk::TWordDocument> LoadFixture(const char* Name) {
  if (!vyk::THtDocumentConverter::ImageConverter()) vyk::InitializeImageConverter();
  auto doc = std::make_unique<vyk::TWordDocument>();
  doc->LoadFromFile(platform::Utf8ToString((DataDir() / "office" / "word" / Name).string()));
  return doc;
}

bool AnyRun(const std::vector<vyk::TWordPara>& Runs, const std::function<bool(const vyk::TWordPropertyList&)>& Test) {
  return std::any_of(Runs.begin(), Runs.end(), [&](const vyk::TWordPara& R) { return Test(R.Props->DirectProps); });
}

TEST(WordFixture, RunsAndTableRowsComeFromThePages) {
  const auto doc = LoadFixture("runs.doc");
  EXPECT_FALSE(doc->IsWord95());
  EXPECT_EQ(doc->FCodePage, 1252);
  EXPECT_TRUE(doc->FDopRead);
  EXPECT_TRUE(AnyRun(doc->FCharRuns, [](const auto& P) { return P.IsTrue(0x0835); }));  // bold
  EXPECT_TRUE(AnyRun(doc->FCharRuns, [](const auto& P) { return P.IsTrue(0x0836); }));  // italic
  EXPECT_TRUE(AnyRun(doc->FCharRuns, [](const auto& P) {
    const vyk::TWordProperty* cv = P.Find(0x6870);  // sprmCCv
    return cv && cv->CvColor() == u"#ff0000";
  }));
  EXPECT_TRUE(AnyRun(doc->FParaRuns, [](const auto& P) { return P.InTable(); }));
  EXPECT_TRUE(AnyRun(doc->FParaRuns, [](const auto& P) { return P.IsRowEnd(); }));
  // The quoted paragraph names a style other than Normal.
  EXPECT_TRUE(AnyRun(doc->FParaRuns, [](const auto& P) { return P.Istd != 0 && !P.InTable(); }));
  // Runs follow each other within the stream.
  for (size_t i = 1; i < doc->FCharRuns.size(); ++i) EXPECT_GT(doc->FCharRuns[i].FcStart, doc->FCharRuns[i - 1].FcLast);
  EXPECT_EQ(doc->FPropertySets->Count(), 11);
}

}  // namespace
}  // namespace tests::word
