// Cross-reference tables, trailers, cross-reference streams and object streams, read
// back from the bytes written and checked with qpdf and poppler.
#include <gtest/gtest.h>

#include <string>

#include "tarnel/PdfCatalog.h"
#include "tarnel/PdfDocument.h"
#include "tarnel/PdfErrors.h"
#include "tarnel/PdfObjects.h"
#include "tarnel/PdfXref.h"
#include "tests/support/TestSupport.h"
#include "tests/tarnel/PdfTestSupport.h"

namespace tarnel::tests {
namespace {

// The empty document's catalog, information and page tree, a page, and Extra more
// dictionaries hanging off the catalog.
std::unique_ptr<TPdfDocument> DocumentWith(int Extra, TPdfFileFormat Format,
                                           std::unique_ptr<TPdfDocument> Doc = nullptr) {
  // A caller may hand in its own document, as the encrypted test does; without one a fresh
  // document is built. The same steps then run on either, so object numbers follow one order.
  if (!Doc) Doc = std::make_unique<TPdfDocument>();
  Doc->SetFileFormat(Format);
  AddTestPage(*Doc);
  auto* list = Doc->Xref()->Add(std::make_unique<TPdfArray>(Doc->Xref()));
  Doc->Root()->Data()->AddItem("Extra", list);
  // The list counts as one of the Extra objects, so the loop starts at 1: with Extra at 6 it adds
  // five dictionaries, Index 1 to 5, and the list makes six.
  for (int i = 1; i < Extra; ++i) {
    auto* dict = Doc->Xref()->Add(std::make_unique<TPdfDictionary>(Doc->Xref()));
    dict->AddItem("Index", i);
    dict->AddItemTextString("Label", u"item " + platform::AsciiToString(std::to_string(i)));
    list->AddItem(dict);
  }
  return Doc;
}

// The offset of "N 0 obj" at the start of a line.
size_t ObjectOffset(const std::string& File, int32_t Number) {
  // The leading line break keeps object 1 from matching inside "11 0 obj".
  const std::string head = "\n" + std::to_string(Number) + " 0 obj\n";
  const size_t at = File.find(head);
  // The match begins at the line break, one byte before the number, hence the 1 added. A missing
  // object stays npos, since npos + 1 would wrap to offset 0.
  return at == std::string::npos ? std::string::npos : at + 1;
}

// Pads with zeros on the left: 1234 in 10 digits becomes 0000001234. Value must fit in Digits,
// because the unsigned subtraction would wrap and the string constructor throw.
std::string Padded(size_t Value, size_t Digits) {
  std::string text = std::to_string(Value);
  return std::string(Digits - text.size(), '0') + text;
}

// The expected end of the file is rebuilt from the offsets at which the objects are found, then
// compared byte for byte with what was written.
TEST(PdfXref, TenObjectFileOfVersion14EndsInTheTableAndTrailer) {
  // Catalog, information, page tree, page, the list and five dictionaries.
  auto doc = DocumentWith(6, pdf14);
  ASSERT_EQ(doc->Xref()->ItemCount(), 11);
  const std::string file = SaveText(*doc);
  ASSERT_EQ(file.substr(0, 15), "%PDF-1.4\n%\xE4\xE5\xE6\xF0\n");
  std::string tail = "xref\n0 11\n0000000000 65535 f \n";
  for (int32_t n = 1; n <= 10; ++n) {
    const size_t offset = ObjectOffset(file, n);
    ASSERT_NE(offset, std::string::npos) << n;
    tail += Padded(offset, 10) + " 00000 n \n";
  }
  // The closing startxref line also contains "xref", but an offset follows it there, so the search
  // with "0 11" lands on the table.
  const size_t xref = file.rfind("xref\n0 11\n");
  // The identifier is made from the content: 32 hexadecimal digits, twice the same.
  const size_t id = file.find("/ID[<", xref);
  ASSERT_NE(id, std::string::npos);
  const std::string hex = file.substr(id + 5, 32);
  EXPECT_EQ(hex.find_first_not_of("0123456789ABCDEF"), std::string::npos) << hex;
  // Size is the highest object number plus one, here 10 + 1, as entry 0 counts too.
  tail += "trailer\n<</Root 1 0 R/Info 2 0 R/ID[<" + hex + "> <" + hex + ">]/Size 11>>\nstartxref\n" +
          std::to_string(xref) + "\n%%EOF\n";
  // The substring runs to the end of the file, so a stray byte after %%EOF fails as well.
  EXPECT_EQ(file.substr(xref), tail);
  EXPECT_EQ(file.find("/Type/XRef"), std::string::npos);
}

TEST(PdfXref, TableLinesAreTwentyBytes) {
  TPdfXrefEntry entry(std::make_unique<TPdfNull>());
  entry.SetByteOffset(1234);
  EXPECT_EQ(WriterText([&](TPdfWrite& W) { entry.SaveToPdfWrite(W); }), "0000001234 00000 n \n");
  // An entry whose offset was never set is written with zeros and keeps the line length.
  TPdfXrefEntry unwritten(std::make_unique<TPdfNull>());
  EXPECT_EQ(WriterText([&](TPdfWrite& W) { unwritten.SaveToPdfWrite(W); }), "0000000000 00000 n \n");
}

TEST(PdfXref, ObjectsAreNumberedInOrderAndOnlyDirectOnesAccepted) {
  TPdfXref xref;
  // A new table already holds entry 0, the head of the free list, so the first object added gets
  // number 1.
  EXPECT_EQ(xref.ItemCount(), 1);
  EXPECT_EQ(xref.GetItem(0).EntryType(), 'f');
  EXPECT_EQ(xref.GetItem(0).GenerationNumber(), 65535);
  auto* first = xref.Add(std::make_unique<TPdfNumber>(1));
  auto* second = xref.Add(std::make_unique<TPdfDictionary>(&xref));
  EXPECT_EQ(first->ObjectNumber(), 1);
  EXPECT_EQ(second->ObjectNumber(), 2);
  EXPECT_EQ(second->ObjectType(), otIndirectObject);
  EXPECT_EQ(xref.GetObject(2), second);
  EXPECT_EQ(xref.GetObject(3), nullptr);
  EXPECT_EQ(xref.GetObject(-1), nullptr);
  EXPECT_THROW(xref.AddObject(nullptr), EPdfInvalidOperation);
  // This object has been in the table since Add made it indirect; a second entry would give it two
  // numbers.
  EXPECT_THROW(xref.AddObject(second), EPdfInvalidOperation);
  TPdfVirtualObject reference(2);
  EXPECT_THROW(xref.AddObject(&reference), EPdfInvalidOperation);
  // The three refused calls left no entry behind: the free one and two objects remain.
  EXPECT_EQ(xref.ItemCount(), 3);
}

TEST(PdfXref, Version15PacksTheDictionariesIntoOneObjectStream) {
  auto doc = DocumentWith(6, pdf15);
  const std::string file = SaveText(*doc);
  ASSERT_EQ(file.substr(0, 15), "%PDF-1.5\n%\xF1\xF2\xF3\xF4\n");
  EXPECT_EQ(file.find("\nxref\n"), std::string::npos);
  EXPECT_EQ(file.find("trailer"), std::string::npos);

  int offsetWidth = 0, indexWidth = 0;
  const auto entries = ReadXrefStream(file, offsetWidth, indexWidth);
  // The file is longer than 255 bytes but shorter than 65536, so offsets take two bytes; indexes
  // up to 8 fit in one.
  EXPECT_EQ(offsetWidth, 2);
  EXPECT_EQ(indexWidth, 1);
  ASSERT_EQ(entries.size(), static_cast<size_t>(doc->Xref()->ItemCount()));
  // The free entry: type 0, offset 0, all ones in the index width.
  EXPECT_EQ(entries[0].Type, 0u);
  EXPECT_EQ(entries[0].Field2, 0u);
  EXPECT_EQ(entries[0].Field3, 0xFFu);

  const int32_t objectStream = doc->Trailer()->ObjectStream()->ObjectNumber();
  const std::string dictionary = ObjectDictionary(file, objectStream);
  EXPECT_NE(dictionary.find("/Type/ObjStm"), std::string::npos);
  const std::string data = StreamData(file, objectStream);
  // Header pairs: number and offset, each followed by a blank; First is their length.
  const size_t first = static_cast<size_t>(std::stoi(dictionary.substr(dictionary.find("/First ") + 7)));
  EXPECT_EQ(dictionary.find("/N 9"), dictionary.find("/N ")) << dictionary;  // the nine dictionaries
  std::string header;
  int packed = 0;
  for (size_t n = 1; n < entries.size(); ++n) {
    // A type 2 entry holds the number of the object stream and the index within it. The indexes
    // rise with the object numbers, so a running count predicts each. The list is an array, not a
    // dictionary, and stays outside as type 1.
    if (entries[n].Type == 2) {
      EXPECT_EQ(entries[n].Field2, static_cast<uint64_t>(objectStream));
      EXPECT_EQ(entries[n].Field3, static_cast<uint64_t>(packed));
      ++packed;
    } else {
      ASSERT_EQ(entries[n].Type, 1u);
      EXPECT_EQ(entries[n].Field2, ObjectOffset(file, static_cast<int32_t>(n))) << n;
    }
  }
  EXPECT_EQ(packed, 9);
  EXPECT_EQ(data.substr(0, 2), "1 ");
  // Searching from first - 1 finds that very position only if the header's last byte is a blank.
  EXPECT_EQ(data.find(' ', first - 1), first - 1);
  EXPECT_EQ(data.substr(first, 16), "<</Type/Catalog/");
  // With no table in the file, startxref gives the offset of the cross-reference stream's own
  // object.
  EXPECT_EQ(file.substr(file.rfind("startxref\n")),
            "startxref\n" + std::to_string(ObjectOffset(file, doc->Trailer()->CrossReference()->ObjectNumber())) +
                "\n%%EOF\n");
}

// A reader needs the cross-reference stream to find the encryption data, so it must be legible
// without a key. With no object stream, every entry after the free one is type 1.
TEST(PdfXref, EncryptedVersion15FileHasAnUnencryptedCrossReferenceStreamAndNoObjectStream) {
  auto doc = DocumentWith(3, pdf15, NewXorDocument());
  const std::string file = SaveText(*doc);
  EXPECT_EQ(doc->Trailer()->ObjectStream(), nullptr);
  EXPECT_EQ(file.find("/ObjStm"), std::string::npos);
  int offsetWidth = 0, indexWidth = 0;
  const auto entries = ReadXrefStream(file, offsetWidth, indexWidth);
  ASSERT_EQ(entries.size(), static_cast<size_t>(doc->Xref()->ItemCount()));
  for (size_t n = 1; n < entries.size(); ++n) {
    EXPECT_EQ(entries[n].Type, 1u);
    EXPECT_EQ(entries[n].Field2, ObjectOffset(file, static_cast<int32_t>(n))) << n;
  }
}

TEST(PdfXref, WidthsGrowWithThePackedObjects) {
  // 299 dictionaries join the catalog, information, page tree and page: 303 packed objects, whose
  // last index, 302, no longer fits in one byte.
  auto doc = DocumentWith(300, pdf15);
  const std::string file = SaveText(*doc);
  int offsetWidth = 0, indexWidth = 0;
  const auto entries = ReadXrefStream(file, offsetWidth, indexWidth);
  EXPECT_EQ(indexWidth, 2);
  EXPECT_EQ(entries[0].Field3, 0xFFFFu);
  EXPECT_EQ(entries.size(), static_cast<size_t>(doc->Xref()->ItemCount()));
}

// A file that starts at Base bytes into its stream, as the end of a file of that size.
std::string SaveAt(TPdfDocument& Doc, int64_t Base) {
  // Positions reported by the stream start at Base, while Text gives the file alone; offsets found
  // in the text therefore lack Base.
  TOffsetStream stream(Base);
  Doc.Info()->SetCreationDate(kFixedDate);
  Doc.SaveToStream(stream, kFixedDate);
  return stream.Text();
}

TEST(PdfXref, OffsetsPastFourGigabytesKeepAllTheirDigits) {
  // 5368709120 lies above 2^32 and still has ten digits, so it fits a table line without padding
  // and needs five bytes in a stream. The shift is done in 64 bits because it would overflow an
  // int.
  const int64_t base = int64_t{5} << 30;
  auto table = DocumentWith(3, pdf14);
  const std::string file = SaveAt(*table, base);
  const size_t catalog = ObjectOffset(file, 1);
  EXPECT_NE(file.find("\n" + std::to_string(base + static_cast<int64_t>(catalog)) + " 00000 n \n"), std::string::npos);

  auto stream = DocumentWith(3, pdf15);
  const std::string packed = SaveAt(*stream, base);
  int offsetWidth = 0, indexWidth = 0;
  const auto entries = ReadXrefStream(packed, offsetWidth, indexWidth, base);
  EXPECT_EQ(offsetWidth, 5);
  for (size_t n = 1; n < entries.size(); ++n) {
    // Packed objects are skipped: their second field is a stream number, to which the base does
    // not apply.
    if (entries[n].Type == 1) {
      EXPECT_EQ(entries[n].Field2, static_cast<uint64_t>(base) + ObjectOffset(packed, static_cast<int32_t>(n))) << n;
    }
  }
}

TEST(PdfXref, ATableCannotHoldOffsetsOfElevenDigits) {
  auto doc = DocumentWith(3, pdf14);
  try {
    // The base alone has eleven digits, one more than the offset column of a table line, so no
    // object can be recorded.
    SaveAt(*doc, 10'000'000'000);
    // Reached only if saving did not throw; FAIL returns from the test and is not caught below.
    FAIL();
  } catch (const EPdfInvalidOperation& e) {
    EXPECT_NE(std::string(e.what()).find("version 1.5"), std::string::npos) << e.what();
  }
}

// One run of the file test: Version is the text pdfinfo must report for Format.
struct TFileCase {
  const char* Name;
  TPdfFileFormat Format;
  TPdfCompressionMethod Compression;
  const char* Version;
};

class PdfXrefFile : public ::testing::TestWithParam<TFileCase> {};

TEST_P(PdfXrefFile, QpdfFindsNothingWrongAndPopplerReadsIt) {
  const TFileCase& c = GetParam();
  auto doc = DocumentWith(40, c.Format);
  doc->SetCompressionMethod(c.Compression);
  auto* content = doc->Xref()->Add(std::make_unique<TPdfStream>(doc.get()));
  // The content is thirty copies of an 18-byte line, 540 bytes in all, repetitive enough for Flate
  // to shrink.
  for (int i = 0; i < 30; ++i) content->Writer().Add(std::string_view("0 0 m 100 100 l S\n"));
  doc->CurrentPage()->AddItem("Contents", content);
  // The dash lies outside ASCII, so the title also checks the text encoding; pdfinfo returns it as
  // three UTF-8 bytes.
  doc->Info()->SetTitle(u"Cross-reference \u2014 test");
  const std::string bytes = SaveText(*doc);
  ::tests::TempDir dir;
  const auto file = dir / "file.pdf";
  ::tests::WriteFileText(file, bytes);
  EXPECT_EQ(QpdfProblems(file), "");
  EXPECT_EQ(PdfInfoField(file, "PDF version"), c.Version);
  EXPECT_EQ(PdfInfoField(file, "Pages"), "1");
  EXPECT_EQ(PdfInfoField(file, "Title"), "Cross-reference \xE2\x80\x94 test");
  EXPECT_EQ(PdfInfoField(file, "Producer"), "Brindlewick PDF engine 1.18.7650");
  EXPECT_EQ(PdfInfoField(file, "ModDate"), "2024-03-05T14:07:09Z");
}

// Tables and cross-reference streams are both run with and without Flate. Name becomes part of the
// test's name, so it must be unique and free of blanks.
INSTANTIATE_TEST_SUITE_P(Table, PdfXrefFile,
                         ::testing::Values(TFileCase{"Table13", pdf13, cmNone, "1.3"},
                                           TFileCase{"Table14", pdf14, cmFlateDecode, "1.4"},
                                           TFileCase{"Stream15", pdf15, cmFlateDecode, "1.5"},
                                           TFileCase{"Stream15Plain", pdf15, cmNone, "1.5"},
                                           TFileCase{"Stream16", pdf16, cmFlateDecode, "1.6"}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

}  // namespace
}  // namespace tarnel::tests
