// Document information, catalog entries, destinations and the outline tree.
#include <gtest/gtest.h>
#include <pthread.h>

#include <string>

#include "tarnel/PdfCatalog.h"
#include "tarnel/PdfDateTime.h"
#include "tarnel/PdfDocument.h"
#include "tarnel/PdfErrors.h"
#include "tarnel/PdfObjects.h"
#include "tarnel/PdfOutlines.h"
#include "tarnel/PdfXref.h"
#include "tests/support/TestSupport.h"
#include "tests/tarnel/PdfTestSupport.h"

namespace tarnel::tests {
namespace {

TEST(PdfInfo, DatesAreWrittenToTheSecondAndReadBack) {
  TPdfDocument doc;
  TPdfInfo* info = doc.Info();
  info->SetCreationDate(kFixedDate + 0.9 / 86400);
  EXPECT_EQ(info->Data()->PdfTextValueByName("CreationDate"), "D:20240305140709Z");
  EXPECT_DOUBLE_EQ(info->CreationDate(), kFixedDate);
  TDateTimeParts parts;
  ASSERT_TRUE(DecodeDateTime(info->CreationDate(), parts));
  EXPECT_EQ(parts.Hour * 10000 + parts.Minute * 100 + parts.Second, 140709);
  // Days before 30 December 1899 count back, their time forward.
  info->SetModDate(-1.25);
  EXPECT_EQ(info->Data()->PdfTextValueByName("ModDate"), "D:18991229060000Z");
  EXPECT_DOUBLE_EQ(info->ModDate(), -1.25);
  EXPECT_THROW(info->SetModDate(1e9), EPdfInvalidValue);
}

class PdfInfoBadDate : public ::testing::TestWithParam<const char*> {};

TEST_P(PdfInfoBadDate, ReadsAsZero) {
  TPdfDocument doc;
  doc.Info()->Data()->AddItemText("ModDate", GetParam());
  EXPECT_EQ(doc.Info()->ModDate(), 0);
}

INSTANTIATE_TEST_SUITE_P(Table, PdfInfoBadDate,
                         ::testing::Values("D:2024030514070", "D:20241305140709Z", "D:20240230140709Z",
                                           "D:20240305240709Z", "D:20240305146009Z", "D:20240305140760Z",
                                           "D:2024O305140709Z", "", "D:00000305140709Z"));

TEST(PdfInfo, TextsAreTextStringsAndAbsentOnesReadEmpty) {
  TPdfDocument doc;
  TPdfInfo* info = doc.Info();
  EXPECT_EQ(info->Author(), u"");
  info->SetTitle(u"\u041E\u0442\u0447\u0451\u0442");
  info->SetAuthor(u"Ann");
  info->SetAuthor(u"Bea");
  info->SetSubject(u"S");
  info->SetKeywords(u"K");
  info->SetCreator(u"C");
  EXPECT_EQ(info->Title(), u"\u041E\u0442\u0447\u0451\u0442");
  EXPECT_EQ(info->Author(), u"Bea");
  info->Data()->RemoveItem("CreationDate");
  EXPECT_EQ(ValueText(*info->Data(), &doc),
            "<</Producer(Brindlewick PDF engine 1.18.7650)/Title<FEFF041E0442044704510442>/Author(Bea)/Subject(S)"
            "/Keywords(K)/Creator(C)>>");
}

TEST(PdfCatalog, LayoutAndModesKeepOneEntryEach) {
  TPdfDocument doc;
  TPdfCatalog* root = doc.Root();
  EXPECT_EQ(root->PageLayout(), plSinglePage);
  EXPECT_EQ(root->PageMode(), pmUseNone);
  root->SetPageMode(pmUseOutlines);
  root->SetPageMode(pmFullScreen);
  root->SetPageLayout(plTwoColumnRight);
  EXPECT_EQ(root->PageMode(), pmFullScreen);
  EXPECT_EQ(root->PageLayout(), plTwoColumnRight);
  root->Data()->AddItem("PageMode", std::string_view("UseAttachments"));
  EXPECT_EQ(root->PageMode(), pmUseNone);
  root->Data()->RemoveItem("PageMode");
  root->Data()->RemoveItem("Pages");
  EXPECT_EQ(ValueText(*root->Data()), "<</Type/Catalog/PageLayout/TwoColumnRight>>");
}

TEST(PdfCatalog, NonFullScreenModeLivesInTheViewerPreferences) {
  TPdfDocument doc;
  TPdfCatalog* root = doc.Root();
  root->SetNonFullScreenPageMode(pmUseThumbs);
  EXPECT_EQ(root->NonFullScreenPageMode(), pmUseThumbs);
  EXPECT_EQ(ObjectText(*root->Data()->PdfDictionaryByName("ViewerPreferences")),
            "<</NonFullScreenPageMode/UseThumbs>>");
  root->SetNonFullScreenPageMode(pmFullScreen);
  EXPECT_EQ(root->NonFullScreenPageMode(), pmUseNone);
  EXPECT_EQ(ObjectText(*root->Data()->PdfDictionaryByName("ViewerPreferences")), "<<>>");
}

TEST(PdfCatalog, ViewerPreferencesAndEnforcedPrintScaling) {
  TPdfDocument doc;
  TPdfCatalog* root = doc.Root();
  root->SetViewerPreference({});
  EXPECT_EQ(root->Data()->ValueByName("ViewerPreferences"), nullptr);
  TPdfViewerPreferences preferences;
  preferences.set(vpFitWindow).set(vpEnforcePrintScaling);
  root->SetViewerPreference(preferences);
  EXPECT_EQ(ObjectText(*root->Data()->PdfDictionaryByName("ViewerPreferences")),
            "<</FitWindow true/PrintScaling/None/Enforce[/PrintScaling]>>");
  EXPECT_EQ(root->ViewerPreference(), preferences);
  EXPECT_EQ(doc.FileFormat(), pdf16);
  preferences.reset().set(vpHideToolbar).set(vpCenterWindow);
  root->SetViewerPreference(preferences);
  EXPECT_EQ(ObjectText(*root->Data()->PdfDictionaryByName("ViewerPreferences")),
            "<</HideToolbar true/CenterWindow true>>");
  root->SetViewerPreference({});
  EXPECT_EQ(ObjectText(*root->Data()->PdfDictionaryByName("ViewerPreferences")), "<<>>");
  EXPECT_EQ(root->ViewerPreference(), TPdfViewerPreferences());
}

TEST(PdfCatalog, PagesAreOnlyAPageTreeAndOpenActionFollowsItsDestination) {
  TPdfDocument doc;
  TPdfCatalog* root = doc.Root();
  EXPECT_EQ(root->Pages(), doc.CurrentPages());
  TPdfDictionary notPages(nullptr);
  root->SetPages(&notPages);
  EXPECT_EQ(root->Pages(), doc.CurrentPages());
  root->Data()->RemoveItem("Pages");
  try {
    root->Pages();
    FAIL();
  } catch (const EPdfInvalidOperation& e) {
    EXPECT_STREQ(e.what(), "GetPages");
  }
  AddTestPage(doc);
  root->SetOpenAction(doc.CreateDestination());
  root->SaveOpenAction();
  EXPECT_EQ(ObjectText(*root->Data()->ValueByName("OpenAction")), "[4 0 R/XYZ 0 0 1]");
  root->SetOpenAction(nullptr);
  root->SaveOpenAction();
  EXPECT_EQ(root->Data()->ValueByName("OpenAction"), nullptr);
}

struct TDestinationCase {
  TPdfDestinationType Type;
  int32_t Left, Top, Right, Bottom;
  const char* Text;
};

class PdfDestinationValue : public ::testing::TestWithParam<TDestinationCase> {};

TEST_P(PdfDestinationValue, PageTypeAndParameters) {
  const TDestinationCase& c = GetParam();
  TPdfDocument doc;
  AddTestPage(doc);
  TPdfDestination* dest = doc.CreateDestination();
  dest->SetDestinationType(c.Type);
  dest->SetLeft(c.Left);
  dest->SetTop(c.Top);
  dest->SetRight(c.Right);
  dest->SetBottom(c.Bottom);
  EXPECT_EQ(ObjectText(*dest->GetValue()), c.Text);
}

INSTANTIATE_TEST_SUITE_P(Table, PdfDestinationValue,
                         ::testing::Values(TDestinationCase{dtXYZ, 10, 800, 0, 0, "[4 0 R/XYZ 10 800 1]"},
                                           TDestinationCase{dtXYZ, -5, 800, 0, 0, "[4 0 R/XYZ -1 800 1]"},
                                           TDestinationCase{dtFit, 1, 2, 3, 4, "[4 0 R/Fit]"},
                                           TDestinationCase{dtFitB, 1, 2, 3, 4, "[4 0 R/FitB]"},
                                           TDestinationCase{dtFitH, 1, 2, 3, 4, "[4 0 R/FitH 2]"},
                                           TDestinationCase{dtFitBH, 1, 2, 3, 4, "[4 0 R/FitBH 2]"},
                                           TDestinationCase{dtFitV, 1, 2, 3, 4, "[4 0 R/FitV 1]"},
                                           TDestinationCase{dtFitBV, 1, 2, 3, 4, "[4 0 R/FitBV 1]"},
                                           TDestinationCase{dtFitR, 10, 700, 300, 20, "[4 0 R/FitR 10 20 300 700]"},
                                           TDestinationCase{dtFitR, 10, 700, -3, 20, "[4 0 R/FitR 10 20 null 700]"}));

TEST(PdfDestination, ZoomRangeAndPageSize) {
  TPdfDocument doc;
  EXPECT_THROW(TPdfDestination{nullptr}, EPdfInvalidOperation);
  try {
    TPdfDestination dest(&doc);
    FAIL();
  } catch (const EPdfInvalidOperation& e) {
    EXPECT_STREQ(e.what(), "GetPage");
  }
  doc.SetDefaultPageWidth(612);
  doc.SetDefaultPageHeight(792);
  TPdfDictionary* page = AddTestPage(doc);
  TPdfDestination* dest = doc.CreateDestination();
  EXPECT_EQ(dest->PageWidth(), 612);
  page->RemoveItem("MediaBox");
  doc.SetDefaultPageHeight(1000);
  EXPECT_EQ(dest->PageHeight(), 1000);
  dest->SetZoom(10);
  EXPECT_EQ(dest->Zoom(), 10);
  try {
    dest->SetZoom(10.5f);
    FAIL();
  } catch (const EPdfInvalidValue& e) {
    EXPECT_STREQ(e.what(), "Zoom>10");
  }
  try {
    dest->SetZoom(-0.5f);
    FAIL();
  } catch (const EPdfInvalidValue& e) {
    EXPECT_STREQ(e.what(), "Zoom<0");
  }
  dest->SetZoom(2.5f);
  EXPECT_EQ(ObjectText(*dest->GetValue()), "[4 0 R/XYZ 0 0 2.5]");
}

// Root; "One" (top 700) with child "One.1" (top 650); "Two" without a destination.
struct TOutlineTree {
  TPdfDocument Doc{true};
  TPdfOutlineEntry* One;
  TPdfOutlineEntry* Child;
  TPdfOutlineEntry* Two;

  TOutlineTree() {
    AddTestPage(Doc);
    One = Doc.OutlineRoot()->AddChild(700);
    One->SetTitle(u"One");
    Child = One->AddChild(650);
    Child->SetTitle(u"One.1");
    Two = Doc.OutlineRoot()->AddChild(-1);
    Two->SetTitle(u"Two \u2192");
  }
};

TEST(PdfOutlines, CountsCoverEveryDescendantAndClosedEntriesAreNegative) {
  TOutlineTree tree;
  tree.One->SetOpened(true);
  tree.Doc.OutlineRoot()->Save();
  TPdfDictionary* root = tree.Doc.OutlineRoot()->Data();
  EXPECT_EQ(ValueText(*root), "<</Type/Outlines/Count 3/First 6 0 R/Last 8 0 R>>");
  const int32_t rootNumber = root->ObjectNumber();
  EXPECT_EQ(ValueText(*tree.One->Data()),
            "<</Parent " + std::to_string(rootNumber) +
                " 0 R/Count 1/Title(One)/Dest[5 0 R/XYZ 0 700 0]/First 7 0 R/Last 7 0 R/Next 8 0 R>>");
  EXPECT_EQ(ValueText(*tree.Child->Data()), "<</Parent 6 0 R/Count 0/Title(One.1)/Dest[5 0 R/XYZ 0 650 0]>>");
  EXPECT_EQ(ValueText(*tree.Two->Data()),
            "<</Parent " + std::to_string(rootNumber) + " 0 R/Count 0/Title<FEFF00540077006F00202192>/Prev 6 0 R>>");
  tree.One->SetOpened(false);
  tree.Doc.OutlineRoot()->Save();
  EXPECT_EQ(tree.One->Data()->PdfNumberByName("Count")->Value(), -1);
}

TEST(PdfOutlines, AnEntryNeedsAParentAndAPageForItsDestination) {
  TPdfDocument doc(true);
  try {
    TPdfOutlineEntry entry(nullptr, 0);
    FAIL();
  } catch (const EPdfInvalidValue& e) {
    EXPECT_STREQ(e.what(), "CreateEntry");
  }
  const int32_t objects = doc.Xref()->ItemCount();
  try {
    doc.OutlineRoot()->AddChild(100);
    FAIL();
  } catch (const EPdfInvalidOperation& e) {
    EXPECT_STREQ(e.what(), "TPdfDocument.Document is null");
  }
  // Nothing of the failed entry stays behind: no count, no dictionary.
  EXPECT_EQ(doc.OutlineRoot()->Count(), 0);
  EXPECT_EQ(doc.Xref()->ItemCount(), objects);
  EXPECT_NE(doc.OutlineRoot()->AddChild(-1), nullptr);
  EXPECT_EQ(doc.OutlineRoot()->Count(), 1);
  TPdfDocument plain;
  EXPECT_THROW(plain.OutlineRoot(), EPdfInvalidOperation);
}

// Saving many bookmarks side by side needs no deeper stack than one.
void* SaveOutlines(void* Doc) {
  static_cast<TPdfDocument*>(Doc)->OutlineRoot()->Save();
  return nullptr;
}

TEST(PdfOutlines, ThousandsOfSiblingsSaveOnASmallStack) {
  TPdfDocument doc(true);
  for (int i = 0; i < 20000; ++i) doc.OutlineRoot()->AddChild(-1);
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, 128 * 1024);
  pthread_t thread;
  ASSERT_EQ(pthread_create(&thread, &attributes, SaveOutlines, &doc), 0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attributes);
  EXPECT_EQ(doc.OutlineRoot()->Data()->PdfNumberByName("Count")->Value(), 20000);
  EXPECT_NE(doc.OutlineRoot()->Last()->Data()->ValueByName("Prev"), nullptr);
}

TEST(PdfOutlines, AFileWithOutlinesReadsBackInQpdf) {
  TOutlineTree tree;
  tree.One->SetOpened(true);
  ::tests::TempDir dir;
  const auto file = dir / "outlines.pdf";
  ::tests::WriteFileText(file, SaveText(tree.Doc));
  EXPECT_EQ(QpdfProblems(file), "");
  std::string json = RunTool("qpdf --json --json-key=outlines '" + file.string() + "'");
  // Lines joined without their indentation.
  std::string joined;
  for (size_t i = 0; i < json.size(); ++i) {
    if (json[i] != '\n') {
      joined += json[i];
      continue;
    }
    while (i + 1 < json.size() && json[i + 1] == ' ') ++i;
  }
  json = joined;
  EXPECT_NE(json.find("\"outlines\": [{\"dest\": [\"5 0 R\",\"/XYZ\",0,700,0],\"destpageposfrom1\": 1,"
                      "\"kids\": [{\"dest\": [\"5 0 R\",\"/XYZ\",0,650,0],\"destpageposfrom1\": 1,\"kids\": [],"
                      "\"object\": \"7 0 R\",\"open\": true,\"title\": \"One.1\"}],\"object\": \"6 0 R\","
                      "\"open\": true,\"title\": \"One\"},{\"dest\": null,\"destpageposfrom1\": null,\"kids\": [],"
                      "\"object\": \"8 0 R\",\"open\": true,\"title\": \"Two \xE2\x86\x92\"}]"),
            std::string::npos)
      << json;
}

}  // namespace
}  // namespace tarnel::tests
