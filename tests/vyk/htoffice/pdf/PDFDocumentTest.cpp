// The document as a container: the header behind junk, the cross-reference tables and
// streams of every revision, lookups by number and their guards, the refusal of
// encrypted files, and the information dictionary.
#include <gtest/gtest.h>

#include "tests/vyk/htoffice/pdf/PDFFileBuilder.h"
#include "tests/vyk/htoffice/pdf/PDFTestSupport.h"
#include "vyk/htoffice/OfficeErrors.h"
#include "vyk/htoffice/pdf/PDFDictionary.h"
#include "vyk/htoffice/pdf/PDFPage.h"
#include "vyk/htoffice/pdf/PDFStreamObject.h"

namespace tests::pdf {
namespace {

using namespace vyk;

// The written content of the object registered under Number, or "<none>".
std::string ContentOf(TPDFDocument& Document, uint32_t Number) {
  TPDFObject* object = Document.GetObjectByNumber(Number);
  auto* indirect = PdfCast<TPDFIndirectObject>(object);
  return Written(indirect ? indirect->Content() : object);
}

void AddPageTree(TPdfFileBuilder& B) {
  B.Obj(1, "<< /Type /Catalog /Pages 2 0 R >>");
  B.Obj(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  B.Obj(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
}

// Three bytes of a cross-reference stream entry with W [1 2 1].
std::string StreamEntry(int Type, size_t Second, int Third = 0) {
  return std::string{static_cast<char>(Type), static_cast<char>(Second >> 8 & 0xFF), static_cast<char>(Second & 0xFF),
                     static_cast<char>(Third)};
}

TEST(PDFDocument, JunkBeforeTheHeaderIsPassedOver) {
  TPdfFileBuilder b(std::string(100, 'j'));
  AddPageTree(b);
  const auto doc = OpenPdf(b.Finish());
  ASSERT_EQ(doc->PageCount(), 1);
  EXPECT_EQ(doc->FTokenizer->FBase, 100u);
  EXPECT_FLOAT_EQ(doc->Pages(0)->Width, 816);
  EXPECT_EQ(ContentOf(*doc, 1), "<</Type /Catalog /Pages 2 0 R >>\r\n");
}

TEST(PDFDocument, ASubsectionNumberedFromOneThatStartsWithTheFreeHeadCountsFromZero) {
  TPdfFileBuilder b;
  AddPageTree(b);
  const size_t at = b.Here();
  b.Data += "xref\n1 4\n" + TPdfFileBuilder::Entry(0, false);
  for (int n = 1; n <= 3; ++n) b.Data += TPdfFileBuilder::Entry(b.Offsets[n], true);
  b.Data += "trailer\n<< /Size 4 /Root 1 0 R >>\n";
  b.StartXRef(at);
  const auto doc = OpenPdf(b.Data);
  for (int n = 1; n <= 3; ++n) EXPECT_EQ(doc->Location(n), static_cast<int64_t>(b.Offsets[n])) << n;
  EXPECT_EQ(doc->Location(4), 0);
  EXPECT_EQ(doc->PageCount(), 1);
}

TEST(PDFDocument, NineteenByteEntriesAreReadEntryForEntry) {
  TPdfFileBuilder b;
  AddPageTree(b);
  b.Obj(4, "(four)");
  b.StartXRef(b.XRef(5, "/Root 1 0 R", true));
  const auto doc = OpenPdf(b.Data);
  for (int n = 1; n <= 4; ++n) EXPECT_EQ(doc->Location(n), static_cast<int64_t>(b.Offsets[n])) << n;
  EXPECT_EQ(ContentOf(*doc, 4), "(four)");
  EXPECT_EQ(doc->PageCount(), 1);
}

TEST(PDFDocument, TheNewerRevisionWinsAndAFreedObjectStaysFreed) {
  TPdfFileBuilder b;
  AddPageTree(b);
  b.Obj(4, "(old)").Obj(5, "(five)");
  const size_t first = b.XRef(6, "/Root 1 0 R /ID [<FF>]");
  b.StartXRef(first);
  b.Obj(4, "(new)");
  const size_t second = b.Here();
  b.Data += "xref\n0 1\n" + TPdfFileBuilder::Entry(0, false) + "4 2\n" + TPdfFileBuilder::Entry(b.Offsets[4], true) +
            TPdfFileBuilder::Entry(0, false) + "trailer\n<< /Size 6 /Root 1 0 R /ID [<0102> (ab)] /Prev " +
            std::to_string(first) + " >>\n";
  b.StartXRef(second);
  const auto doc = OpenPdf(b.Data);
  // The newer trailer's ID, its items joined; the older one's is not read.
  EXPECT_EQ(Text(doc->FDocumentID), "\x01\x02" "ab");
  EXPECT_EQ(ContentOf(*doc, 4), "(new)");
  EXPECT_TRUE(doc->IsFree(5));
  EXPECT_EQ(doc->GetObjectByNumber(5), nullptr);
  EXPECT_EQ(doc->PageCount(), 1);
}

TEST(PDFDocument, AStreamIndexRegistersItsRangesAndThenCountsOn) {
  TPdfFileBuilder b;
  AddPageTree(b);
  b.Obj(4, "(four)").Obj(10, "(ten)").Obj(11, "(eleven)").Obj(12, "(twelve)");
  std::string entries = StreamEntry(0, 0, 255);
  for (int n : {1, 2, 3, 4, 10, 11, 12}) entries += StreamEntry(1, b.Offsets[n]);
  const size_t at = b.Here();
  b.Stream(13, "/Type /XRef /W [1 2 1] /Index [0 5 10 2] /Size 14 /Root 1 0 R", entries);
  b.StartXRef(at);
  const auto doc = OpenPdf(b.Data);
  for (int n : {1, 2, 3, 4, 10, 11, 12}) EXPECT_EQ(doc->Location(n), static_cast<int64_t>(b.Offsets[n])) << n;
  for (int n : {5, 6, 9, 13, 14}) EXPECT_EQ(doc->Location(n), 0) << n;
  EXPECT_TRUE(doc->IsFree(0));
  EXPECT_EQ(ContentOf(*doc, 12), "(twelve)");
  EXPECT_EQ(doc->PageCount(), 1);
}

TEST(PDFDocument, AnObjectInAnObjectStreamDecodesThatStreamFirst) {
  TPdfFileBuilder b;
  AddPageTree(b);
  b.Stream(12, "/Type /ObjStm /N 2 /First 10", "7 0 8 8   (seven) (eight)");
  std::string entries;
  for (int n : {1, 2, 3}) entries += StreamEntry(1, b.Offsets[n]);
  entries += StreamEntry(2, 12, 0) + StreamEntry(2, 12, 1) + StreamEntry(1, b.Offsets[12]);
  const size_t at = b.Here();
  b.Stream(13, "/Type /XRef /W [1 2 1] /Index [1 3 7 2 12 1] /Size 14 /Root 1 0 R", entries);
  b.StartXRef(at);
  const auto doc = OpenPdf(b.Data);
  EXPECT_EQ(doc->Location(7), -12);
  EXPECT_EQ(ContentOf(*doc, 7), "(seven)");
  auto* holder = PdfCast<TPDFStreamObject>(PdfCast<TPDFIndirectObject>(doc->GetObjectByNumber(12))->Content());
  ASSERT_TRUE(holder);
  EXPECT_TRUE(holder->Decoded());
  EXPECT_EQ(ContentOf(*doc, 8), "(eight)");
}

TEST(PDFDocument, AStartXRefPastTheEndFallsBackToTheLastTable) {
  TPdfFileBuilder b;
  AddPageTree(b);
  b.XRef(4, "/Root 1 0 R");
  b.StartXRef(999999);
  const auto doc = OpenPdf(b.Data);
  EXPECT_EQ(doc->PageCount(), 1);
  EXPECT_EQ(doc->Location(3), static_cast<int64_t>(b.Offsets[3]));
}

TEST(PDFDocument, DamagedCrossReferenceDataAreRebuiltFromTheObjectsHeaders) {
  struct TCase {
    const char* Name;
    std::string File;
    int Pages;
  };
  // No table, no trailer: the catalog is found among the objects.
  TPdfFileBuilder bare;
  AddPageTree(bare);
  // A table that places the catalog and the page at each other's offsets, behind a right
  // startxref.
  TPdfFileBuilder missed;
  AddPageTree(missed);
  std::swap(missed.Offsets[1], missed.Offsets[3]);
  missed.Finish();
  // The catalog lost: the page objects are the pages, in the file's order; "9 0 objects"
  // in a string is no header.
  TPdfFileBuilder loose;
  loose.Obj(4, "<< /Type /Page /MediaBox [0 0 100 100] /Contents 6 0 R >>");
  loose.Obj(5, "(9 0 objects)");
  loose.Obj(3, "<< /Type /Page /MediaBox [0 0 200 200] >>");
  loose.Obj(6, "<< /Length 0 >>\nstream\n\nendstream");
  loose.Data += "trailer\n<< /Root 1 0 R >>\n";
  const TCase cases[] = {{"bare", bare.Data, 1}, {"missed", missed.Data, 1}, {"loose", loose.Data, 2}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TWarningLog log;
    const auto doc = OpenPdf(c.File);
    ASSERT_EQ(doc->PageCount(), c.Pages);
    EXPECT_NE(log.Text().find("the objects are found by their headers"), std::string::npos) << log.Text();
  }
  const auto doc = OpenPdf(loose.Data);
  EXPECT_NEAR(doc->Pages(0)->Width, 133.33f, 0.01f);
  EXPECT_NEAR(doc->Pages(1)->Width, 266.67f, 0.01f);
  EXPECT_EQ(doc->Location(9), 0);
  // Sound data are not searched.
  TWarningLog log;
  TPdfFileBuilder sound;
  AddPageTree(sound);
  EXPECT_EQ(OpenPdf(sound.Finish())->PageCount(), 1);
  EXPECT_EQ(log.Text(), "");
}

TEST(PDFDocument, APrevChainThatComesBackEndsWithAWarning) {
  TWarningLog log;
  TPdfFileBuilder b;
  AddPageTree(b);
  // The first table names the second as its Prev, and the second the first.
  const size_t first = b.Here();
  const std::string prevSecond = "/Prev 0000000000";
  b.XRef(4, "/Root 1 0 R " + prevSecond);
  const size_t second = b.XRef(4, "/Root 1 0 R /Prev " + std::to_string(first));
  const std::string digits = std::to_string(second);
  b.Data.replace(b.Data.find(prevSecond) + 6, 10, std::string(10 - digits.size(), '0') + digits);
  b.StartXRef(first);
  const auto doc = OpenPdf(b.Data);
  EXPECT_EQ(doc->PageCount(), 1);
  EXPECT_EQ(log.Text(), "the cross-reference chain comes back to offset " + std::to_string(first) + ": it ends there\n");
}

TEST(PDFDocument, AnEncryptedFileWhosePasswordFailsIsRefused) {
  TPdfFileBuilder b;
  AddPageTree(b);
  b.Obj(4, "<< /Filter /Standard /V 2 /R 3 >>");
  try {
    OpenPdf(b.Finish("/Encrypt 4 0 R"));
    ADD_FAILURE() << "opened";
  } catch (const EHtOfficeFileEncrypted& e) {
    EXPECT_STREQ(e.what(), "Incorrect password");
  }
}

TEST(PDFDocument, LookupsThatLeadBackToThemselvesAnswerNothing) {
  // A Length naming its own stream, and two object streams that each hold the other.
  TPdfFileBuilder b;
  AddPageTree(b);
  b.Obj(4, "<< /Length 4 0 R >>\nstream\nabc\nendstream");
  std::string entries;
  for (int n : {1, 2, 3, 4}) entries += StreamEntry(1, b.Offsets[n]);
  entries += StreamEntry(2, 21) + StreamEntry(2, 20);
  const size_t at = b.Here();
  b.Stream(22, "/Type /XRef /W [1 2 1] /Index [1 4 20 2] /Size 23 /Root 1 0 R", entries);
  b.StartXRef(at);
  const auto doc = OpenPdf(b.Data);
  auto* stream = PdfCast<TPDFStreamObject>(PdfCast<TPDFIndirectObject>(doc->GetObjectByNumber(4))->Content());
  ASSERT_TRUE(stream);
  // Without a usable Length the data run to the endstream keyword.
  EXPECT_EQ(Text(stream->GetDecodedBytes()), "abc\n");
  EXPECT_EQ(doc->GetObjectByNumber(20), nullptr);
  EXPECT_EQ(doc->GetObjectByNumber(21), nullptr);
  EXPECT_EQ(doc->PageCount(), 1);
}

TEST(PDFDocument, ADamagedObjectFailsTheLookupUnlessOnErrorSkipsIt) {
  TPdfFileBuilder b;
  AddPageTree(b);
  b.Obj(4, "<< /A stream >>");
  const auto doc = OpenPdf(b.Finish());
  EXPECT_THROW(doc->GetObjectByNumber(4), EHtOfficeFileCorrupted);
  int offered = 0;
  doc->OnError = [&](THtOfficeDocument*, const std::exception&) { return ++offered > 0; };
  EXPECT_EQ(doc->GetObjectByNumber(4), nullptr);
  EXPECT_EQ(offered, 1);
}

TEST(PDFDocument, TheTitleIsATextString) {
  for (const auto& [title, expected] : std::vector<std::pair<std::string, std::u16string>>{
           {"(Annual report)", u"Annual report"}, {"<FEFF00480069>", u"Hi"}, {"(caf\\351)", u"caf\u00e9"}}) {
    TPdfFileBuilder b;
    AddPageTree(b);
    b.Obj(5, "<< /Title " + title + " >>");
    const auto doc = OpenPdf(b.Finish("/Info 5 0 R"));
    EXPECT_EQ(doc->Title, expected) << title;
    ASSERT_TRUE(doc->FInfo);
    EXPECT_EQ(doc->FInfo->FObjNum, 5u);
  }
}

TEST(PDFDocument, AnInformationDictionaryThatCannotBeReadLeavesNoTitle) {
  TWarningLog log;
  TPdfFileBuilder b;
  AddPageTree(b);
  b.Obj(5, "<< /A stream >>");
  const auto doc = OpenPdf(b.Finish("/Info 5 0 R"));
  EXPECT_EQ(doc->Title, u"");
  EXPECT_EQ(log.Text(),
            "the document information dictionary cannot be read (EHtOfficeFileCorrupted: Incorrect PDF): the "
            "document has no title\n");
  EXPECT_EQ(doc->PageCount(), 1);
}

TEST(PDFDocument, EmptyInputHasNoPages) {
  const auto doc = OpenPdf("");
  EXPECT_EQ(doc->PageCount(), 0);
  EXPECT_EQ(doc->GetPartCount(), 0);
  EXPECT_THROW(doc->Pages(0), platform::Exception);
}

}  // namespace
}  // namespace tests::pdf
