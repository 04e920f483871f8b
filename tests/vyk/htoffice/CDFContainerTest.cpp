#include "vyk/htoffice/CDFContainer.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/rtl/BinaryStream.h"
#include "tests/support/TestSupport.h"
#include "tests/vyk/htoffice/CompoundFileBuilder.h"
#include "vyk/htoffice/BinaryHelpers.h"
#include "vyk/htoffice/OfficeErrors.h"

namespace tests::office {
namespace {

using platform::TMemoryStream;

std::vector<uint8_t> StreamBytes(platform::TMemoryStream& S) { return S.Bytes(); }

// The message of the container's error, or "opened".
std::string Outcome(std::vector<uint8_t> File) {
  TMemoryStream input(std::move(File));
  try {
    vyk::TCDFContainer cdf(&input);
    return "opened";
  } catch (const vyk::EHtOfficeFileCorrupted& e) {
    return e.what();
  }
}

std::string StreamOutcome(std::vector<uint8_t> File, int32_t Index) {
  TMemoryStream input(std::move(File));
  try {
    vyk::TCDFContainer cdf(&input);
    cdf.GetStream(Index);
    return "read";
  } catch (const vyk::EHtOfficeFileCorrupted& e) {
    return e.what();
  }
}

TEST(CDFContainer, ReadsStreamsByNameRegularAndMini) {
  TCompoundFileBuilder b;
  b.Add(u"Big", Bytes(5000, 3));
  b.Add(u"Small", Bytes(100, 9));
  TMemoryStream input(b.Build());
  vyk::TCDFContainer cdf(&input);
  ASSERT_EQ(cdf.Entries().size(), 3u);
  EXPECT_EQ(cdf.Entries()[0].Name, u"Root Entry");
  EXPECT_EQ(cdf.IndexOf(u"Big"), 1);
  auto big = cdf.OpenStream(u"Big");
  EXPECT_EQ(StreamBytes(*big), Bytes(5000, 3));
  EXPECT_EQ(big->Position(), 0);
  auto small = cdf.OpenStream(u"Small");
  // Longer than one mini sector: exactly its size.
  EXPECT_EQ(StreamBytes(*small), Bytes(100, 9));
  EXPECT_EQ(cdf.Entries()[1].Parent(), 0);
  EXPECT_EQ(cdf.Entries()[0].Parent(), -1);
}

// Compound files compare names without letter case (upper-casing each character by the
// simple mapping): a reader asking for "WordDocument" finds "worddocument". This pinned
// the exact comparison before, which refused such files ("DirEntry ... not found").
TEST(CDFContainer, NamesAreFoundInAnyLetterCase) {
  TCompoundFileBuilder b;
  b.Add(u"worddocument", Bytes(10, 1));
  b.Add(u"\u00E9t\u00E9", Bytes(10, 2));  // été, lower case beyond ASCII
  b.Add(u"Stra\u00DFe", Bytes(10, 3));     // ß has no one-character upper case
  const int32_t storage = b.AddStorage(u"OBJECTPOOL");
  const int32_t inner = b.Add(u"Contents", Bytes(10, 4), true, storage);
  b.Add(u"Exact", Bytes(10, 5));
  b.Add(u"EXACT", Bytes(10, 6));
  TMemoryStream input(b.Build());
  vyk::TCDFContainer cdf(&input);
  EXPECT_EQ(cdf.IndexOf(u"WordDocument"), 1);
  EXPECT_EQ(StreamBytes(*cdf.OpenStream(u"WORDDOCUMENT")).front(), 1);
  EXPECT_EQ(cdf.IndexOf(u"\u00C9T\u00C9"), 2);
  EXPECT_EQ(cdf.IndexOf(u"Strasse"), -1);  // lengths differ: another name
  EXPECT_EQ(cdf.IndexOf(u"STRA\u00DFE"), 3);
  EXPECT_EQ(cdf.IndexOf(u"ObjectPool"), storage);
  EXPECT_EQ(cdf.IndexOfChild(u"CONTENTS", storage), inner);
  // An entry of the exact name goes before one that differs in case only.
  EXPECT_EQ(StreamBytes(*cdf.OpenStream(u"EXACT")).front(), 6);
  EXPECT_EQ(StreamBytes(*cdf.OpenStream(u"Exact")).front(), 5);
  EXPECT_EQ(cdf.IndexOf(u"Word"), -1);
  EXPECT_TRUE(vyk::TCDFContainer::SameEntryName(u"\u03C3x", u"\u03A3X"));  // sigma
  EXPECT_FALSE(vyk::TCDFContainer::SameEntryName(u"ab", u"abc"));
}

TEST(CDFContainer, ATenByteMiniStreamComesBackAsOneMiniSector) {
  TCompoundFileBuilder b;
  b.Add(u"Ten", Bytes(10));
  TMemoryStream input(b.Build());
  vyk::TCDFContainer cdf(&input);
  auto s = cdf.OpenStream(u"Ten");
  ASSERT_EQ(s->Bytes().size(), 64u);
  EXPECT_TRUE(std::equal(s->Bytes().begin(), s->Bytes().begin() + 10, Bytes(10).begin()));
}

TEST(CDFContainer, HeaderChecks) {
  const auto withHeader = [](auto Patch) {
    TCompoundFileBuilder b;
    b.Add(u"A", Bytes(10));
    std::vector<uint8_t> file = b.Build();
    Patch(file);
    return Outcome(file);
  };
  const std::string bad = "Office container file is corrupted";
  // 8192-byte sectors are refused, as are sectors below 128 bytes.
  EXPECT_EQ(withHeader([](auto& F) { F[30] = 13; }), bad);
  EXPECT_EQ(withHeader([](auto& F) { F[30] = 6; }), bad);
  EXPECT_EQ(withHeader([](auto& F) { F[30] = 12; }), "opened");
  // The shift counts modulo 32: 41 is 9.
  EXPECT_EQ(withHeader([](auto& F) { F[30] = 41; }), "opened");
  // Mini sectors larger than sectors.
  EXPECT_EQ(withHeader([](auto& F) { F[32] = 10; }), bad);
  EXPECT_EQ(withHeader([](auto& F) { F[0] = 0xD1; }), bad);
  EXPECT_EQ(withHeader([](auto& F) { F.resize(511); }), bad);
  // Only the first byte of the signature is tested.
  EXPECT_EQ(withHeader([](auto& F) { F[1] = 0; }), "opened");
}

TEST(CDFContainer, AFileCutInsideTheLastSectorReadsZeros) {
  TCompoundFileBuilder b;
  b.Add(u"Tail", Bytes(5000, 5));
  std::vector<uint8_t> file = b.Build();
  // The stream's last sector holds 5000 - 9 * 512 = 392 bytes; 300 of them are cut.
  file.resize(file.size() - 512 + 92);
  TMemoryStream input(std::move(file));
  vyk::TCDFContainer cdf(&input);
  const std::vector<uint8_t> got = cdf.OpenStream(u"Tail")->Bytes();
  ASSERT_EQ(got.size(), 5000u);
  const std::vector<uint8_t> whole = Bytes(5000, 5);
  EXPECT_TRUE(std::equal(got.begin(), got.begin() + 4700, whole.begin()));
  EXPECT_TRUE(std::all_of(got.begin() + 4700, got.end(), [](uint8_t c) { return c == 0; }));
}

TEST(CDFContainer, ALateLoopEndsTheStreamAnEarlyOneIsCyclic) {
  TCompoundFileBuilder b;
  const int32_t index = b.Add(u"Loop", Bytes(5000));
  std::vector<uint8_t> file = b.Build();
  const int32_t first = b.Entries[static_cast<size_t>(index - 1)].Start;
  // After the last of its ten sectors the chain goes back to the first: size reached.
  std::vector<uint8_t> late = file;
  b.SetFat(late, first + 9, first);
  EXPECT_EQ(StreamOutcome(late, index), "read");
  // After the third it goes back: size not reached.
  std::vector<uint8_t> early = file;
  b.SetFat(early, first + 2, first);
  EXPECT_EQ(StreamOutcome(early, index), "CDF stream chain is cyclic");
  // A link outside the table.
  std::vector<uint8_t> outside = file;
  b.SetFat(outside, first + 2, 100000);
  EXPECT_EQ(StreamOutcome(outside, index), "CDF SAT index out of SAT range");
}

TEST(CDFContainer, MiniChainErrors) {
  TCompoundFileBuilder b;
  const int32_t index = b.Add(u"Mini", Bytes(300));
  std::vector<uint8_t> file = b.Build();
  std::vector<uint8_t> broken = file;
  // Start the stream at a mini sector outside the mini FAT.
  b.SetEntry32(broken, index, 116, 5000);
  EXPECT_EQ(StreamOutcome(broken, index), "CDF short stream chain is broken");
  // Without a mini stream.
  std::vector<uint8_t> none = file;
  b.SetEntry32(none, 0, 120, 0);
  EXPECT_EQ(StreamOutcome(none, index), "CDF is corrupted: no short stream");
  EXPECT_EQ(StreamOutcome(file, 7), "CDF stream index out of directory range");
  EXPECT_EQ(StreamOutcome(file, -1), "CDF stream index out of directory range");
}

TEST(CDFContainer, AnUnusedThirdEntryHidesTheRest) {
  TCompoundFileBuilder b;
  b.Add(u"First", Bytes(10));
  b.AddUnused();
  b.Add(u"Hidden", Bytes(10));
  TMemoryStream input(b.Build());
  vyk::TCDFContainer cdf(&input);
  EXPECT_EQ(cdf.Entries().size(), 2u);
  EXPECT_EQ(cdf.IndexOf(u"Hidden"), -1);
  try {
    cdf.OpenStream(u"Hidden");
    FAIL();
  } catch (const vyk::EHtOfficeFileCorrupted& e) {
    EXPECT_STREQ(e.what(), "DirEntry Hidden not found");
  }
}

TEST(CDFContainer, EntriesOutsideTheTreeAndInsideStorages) {
  TCompoundFileBuilder b;
  b.Add(u"Linked", Bytes(10));
  const int32_t loose = b.Add(u"Loose", Bytes(20), false);
  const int32_t storage = b.AddStorage(u"ObjectPool");
  const int32_t child = b.Add(u"Inner", Bytes(30), true, storage);
  TMemoryStream input(b.Build());
  vyk::TCDFContainer cdf(&input);
  EXPECT_EQ(cdf.IndexOf(u"Loose"), loose);
  EXPECT_EQ(cdf.Entries()[static_cast<size_t>(loose)].Parent(), -1);
  // An entry under a storage is no top-level entry.
  EXPECT_EQ(cdf.IndexOf(u"Inner"), -1);
  EXPECT_EQ(cdf.IndexOfChild(u"Inner", storage), child);
  EXPECT_EQ(cdf.IndexOfChild(u"Inner", 0), -1);
  EXPECT_EQ(cdf.Entries()[static_cast<size_t>(storage)].Parent(), 0);
  EXPECT_EQ(cdf.GetStream(child)->Bytes().size(), 64u);
}

TEST(CDFContainer, ACyclicTreeEndsAtItsVisitBound) {
  TCompoundFileBuilder b;
  b.Add(u"A", Bytes(10));
  b.Add(u"B", Bytes(10));
  std::vector<uint8_t> file = b.Build();
  // B's right sibling is A again.
  b.SetEntry32(file, 2, 72, 1);
  TMemoryStream input(std::move(file));
  vyk::TCDFContainer cdf(&input);
  EXPECT_EQ(cdf.IndexOf(u"B"), 2);
  EXPECT_EQ(cdf.Entries()[2].Parent(), 0);
}

// A declared size is never believed beyond what the file can hold: nothing that size is
// allocated, the stream is refused.
TEST(CDFContainer, AHugeDeclaredSizeIsRefusedInBoundedMemory) {
  TCompoundFileBuilder b;
  const int32_t index = b.Add(u"Big", Bytes(5000));
  std::vector<uint8_t> file = b.Build();
  std::vector<uint8_t> regular = file;
  regular.resize(2048);
  b.SetEntry32(regular, index, 120, 0x7FFFFFFF);
  EXPECT_EQ(StreamOutcome(regular, index), "Office container file is corrupted");
  // The same through the mini stream, with a cutoff that sends every size there.
  TCompoundFileBuilder m;
  const int32_t mini = m.Add(u"Mini", Bytes(100));
  std::vector<uint8_t> small = m.Build();
  for (int i = 0; i < 4; ++i) small[56 + static_cast<size_t>(i)] = 0xFF;
  m.SetEntry32(small, mini, 120, 0x7FFFFFFF);
  m.SetEntry32(small, 0, 120, 0x7FFFFFFF);  // the root claims as much
  EXPECT_EQ(StreamOutcome(small, mini), "Office container file is corrupted");
}

TEST(CDFContainer, WordFileInformationFlags) {
  std::vector<uint8_t> fib(32, 0);
  fib[0] = 0xEC, fib[1] = 0xA5;
  fib[11] = 0x43;  // bits 8, 9 and 14
  EXPECT_EQ(vyk::FibEncrypted(fib), 1);
  EXPECT_EQ(vyk::FibWhichTableStream(fib), 1);
  EXPECT_EQ(vyk::FibFarEast(fib), 1);
  EXPECT_FALSE(vyk::FibBeforeWord97(fib));
  fib[11] = 0x02, fib[0] = 0xEB;
  EXPECT_EQ(vyk::FibEncrypted(fib), 0);
  EXPECT_EQ(vyk::FibWhichTableStream(fib), 1);
  EXPECT_EQ(vyk::FibFarEast(fib), 0);
  EXPECT_TRUE(vyk::FibBeforeWord97(fib));
}

TEST(CDFContainer, CodePageAndAsciiStrings) {
  TMemoryStream s(std::vector<uint8_t>{0x80, 'a', 0xC0, 0xE9, 'z'});
  EXPECT_EQ(vyk::ReadCodePageString(s, 2, 0), u"\u20ACa");
  EXPECT_EQ(vyk::ReadCodePageString(s, 2, 1251), u"\u0410\u0439");
  // A count past the end reads what there is.
  EXPECT_EQ(vyk::ReadCodePageString(s, 1000000, 1252), u"z");
  EXPECT_EQ(vyk::ReadCodePageString(s, 5, 1252), u"");
  const std::vector<uint8_t> bytes = {'a', 'b', 0xE9, 'c'};
  EXPECT_EQ(vyk::AsciiBytesToString(bytes, 1, 3), u"b?c");
  EXPECT_EQ(vyk::AsciiBytesToString(bytes, 2, 100), u"?c");
  EXPECT_EQ(vyk::AsciiBytesToString(bytes, 4, 1), u"");
}

// The fixtures LibreOffice wrote: each opens and hands out its named streams.
TEST(CDFContainer, ReadsFilesLibreOfficeWrote) {
  const std::pair<const char*, const char16_t*> kFiles[] = {
      {"letter.doc", u"WordDocument"}, {"sheet.xls", u"Workbook"}, {"slides.ppt", u"PowerPoint Document"}};
  for (const auto& [name, stream] : kFiles) {
    const std::string bytes = ReadFileText(DataDir() / "office" / name);
    TMemoryStream input(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    vyk::TCDFContainer cdf(&input);
    const int32_t index = cdf.IndexOf(stream);
    ASSERT_GE(index, 0) << name;
    EXPECT_EQ(static_cast<int64_t>(cdf.GetStream(index)->Bytes().size()),
              std::max<int64_t>(cdf.Entries()[static_cast<size_t>(index)].Size, 64))
        << name;
    EXPECT_GE(cdf.OpenStream(u"\x01" u"CompObj")->Bytes().size(), 20u) << name;
  }
}

}  // namespace
}  // namespace tests::office
