// The object model written as PDF text: scalars, strings, names, arrays, dictionaries
// with references, and streams with their filter and encryption.
#include <gtest/gtest.h>
#include <zlib.h>

#include <functional>
#include <string>

#include "platform/rtl/BinaryStream.h"
#include "tarnel/PdfCatalog.h"
#include "tarnel/PdfDocument.h"
#include "tarnel/PdfErrors.h"
#include "tarnel/PdfObjects.h"
#include "tarnel/PdfXref.h"
#include "tests/tarnel/PdfTestSupport.h"
#include "vyk/htutils/BlockHeap.h"

namespace tarnel::tests {
namespace {

// One row of the table. Make runs inside the test body with a fresh table there, so a row that
// registers indirect objects can count on numbers starting at 1.
struct TObjectCase {
  // Becomes the suffix of the test's name, so googletest wants it unique and made of letters,
  // digits and underscores.
  const char* Name;
  std::function<std::unique_ptr<TPdfObject>(TPdfXref&)> Make;
  std::string Text;
};

class PdfObjectText : public ::testing::TestWithParam<TObjectCase> {};

// The table is declared before the object, so it outlives it: arrays and dictionaries are built
// with a pointer to it.
TEST_P(PdfObjectText, WrittenAsAContainerWritesIt) {
  TPdfXref xref;
  std::unique_ptr<TPdfObject> object = GetParam().Make(xref);
  EXPECT_EQ(ObjectText(*object), GetParam().Text);
}

std::unique_ptr<TPdfArray> Numbers(TPdfXref& X) {
  return std::make_unique<TPdfArray>(&X, std::initializer_list<int32_t>{0, 0, 595, 842});
}

// Two indirect objects in the table, numbers 1 and 2.
std::pair<TPdfObject*, TPdfObject*> TwoIndirect(TPdfXref& X) {
  // The elements of a braced list are evaluated left to right, which fixes the numbers: the first
  // dictionary gets 1, the second 2. As plain function arguments their order would be open.
  return {X.Add(std::make_unique<TPdfDictionary>(&X)), X.Add(std::make_unique<TPdfDictionary>(&X))};
}

// Each text is compared byte for byte, spacing included. Names escape a byte as '#' and two hex
// digits: the blank (0x20) becomes #20 and '#' itself (0x23) becomes #23. Text that fits one byte
// per character is written in parentheses, with parentheses and backslashes escaped; other text
// becomes UTF-16BE in hex after the mark FEFF.
const TObjectCase kObjectCases[] = {
    {"Null", [](TPdfXref&) { return std::make_unique<TPdfNull>(); }, "null"},
    {"True", [](TPdfXref&) { return std::make_unique<TPdfBoolean>(true); }, "true"},
    {"False", [](TPdfXref&) { return std::make_unique<TPdfBoolean>(false); }, "false"},
    {"Number", [](TPdfXref&) { return std::make_unique<TPdfNumber>(-42); }, "-42"},
    {"Real", [](TPdfXref&) { return std::make_unique<TPdfReal>(0.10); }, "0.1"},
    {"Name", [](TPdfXref&) { return std::make_unique<TPdfName>("Font Name#1"); }, "/Font#20Name#231"},
    {"Text", [](TPdfXref&) { return std::make_unique<TPdfText>("a(b)\\"); }, "(a\\(b\\)\\\\)"},
    {"RawText", [](TPdfXref&) { return std::make_unique<TPdfRawText>("<ABCD>"); }, "<ABCD>"},
    {"ClearText", [](TPdfXref&) { return std::make_unique<TPdfClearText>("x)\r", 3); }, "(x\\)\\r)"},
    {"Latin1Utf8", [](TPdfXref&) { return std::make_unique<TPdfTextUTF8>("caf\xC3\xA9 (1)"); }, "(caf\xE9 \\(1\\))"},
    // WinAnsi has the euro sign at 0x80 and the no-break space at 0xA0, where
    // PDFDocEncoding has a bullet and the euro sign.
    {"EuroInUtf16", [](TPdfXref&) { return std::make_unique<TPdfTextUTF8>("5 \xE2\x82\xAC"); }, "<FEFF0035002020AC>"},
    {"NoBreakSpaceInUtf16", [](TPdfXref&) { return std::make_unique<TPdfTextUTF8>("a\xC2\xA0"); }, "<FEFF006100A0>"},
    {"OtherUtf8", [](TPdfXref&) { return std::make_unique<TPdfTextUTF8>("\xCE\xA9 \xE2\x82\xAC"); },
     "<FEFF03A9002020AC>"},
    {"TextString", [](TPdfXref&) { return std::make_unique<TPdfTextString>(u"\u65E5\u672C"); }, "<FEFF65E5672C>"},
    {"AsciiTextString", [](TPdfXref&) { return std::make_unique<TPdfTextString>(u"Title (1)"); }, "(Title \\(1\\))"},
    {"EmptyArray", [](TPdfXref& X) { return std::make_unique<TPdfArray>(&X); }, "[]"},
    {"EmptyDictionary", [](TPdfXref& X) { return std::make_unique<TPdfDictionary>(&X); }, "<<>>"},
    {"NumberArray", [](TPdfXref& X) { return Numbers(X); }, "[0 0 595 842]"},
    {"WordArray",
     [](TPdfXref& X) {
       // 65535 shows that words are written unsigned; read as a signed 16-bit value it would come
       // out as -1.
       const uint16_t words[] = {1, 65535};
       return std::make_unique<TPdfArray>(&X, std::span<const uint16_t>(words));
     },
     "[1 65535]"},
    {"NameArray",
     [](TPdfXref& X) {
       const std::string_view names[] = {"PDF", "Text", "ImageC"};
       return TPdfArray::CreateNames(&X, names);
     },
     "[/PDF/Text/ImageC]"},
    {"RealArray",
     [](TPdfXref& X) {
       // Reals drop trailing zeros and a bare decimal point, so 0 is written like an integer.
       const double reals[] = {1.5, 0, -2.25};
       return TPdfArray::CreateReals(&X, reals);
     },
     "[1.5 0 -2.25]"},
    {"References",
     [](TPdfXref& X) {
       auto [a, b] = TwoIndirect(X);
       auto array = std::make_unique<TPdfArray>(&X);
       // Both dictionaries belong to the table. The array takes only references to them, written
       // as number, generation 0 and R.
       array->AddItem(a);
       array->AddItem(b);
       return array;
     },
     "[1 0 R 2 0 R]"},
    {"Mixed",
     [](TPdfXref& X) {
       // Covers the separators. A name, string, array or dictionary follows the previous item
       // directly, since its first character delimits it. Numbers, null and raw text get a blank
       // before them unless they come first, even after a closing bracket, as in "(s) null" and
       // "<<>> <00>".
       auto array = std::make_unique<TPdfArray>(&X);
       array->Add(std::make_unique<TPdfNumber>(1));
       array->Add(std::make_unique<TPdfName>("N"));
       array->Add(std::make_unique<TPdfText>("s"));
       array->Add(std::make_unique<TPdfNull>());
       array->Add(Numbers(X));
       array->Add(std::make_unique<TPdfDictionary>(&X));
       array->Add(std::make_unique<TPdfRawText>("<00>"));
       return array;
     },
     "[1/N(s) null[0 0 595 842]<<>> <00>]"},
    {"Page",
     [](TPdfXref& X) {
       auto [a, b] = TwoIndirect(X);
       auto page = std::make_unique<TPdfDictionary>(&X);
       // A string_view value becomes a name, /Page, while AddItemText below makes a string, (x).
       page->AddItem("Type", std::string_view("Page"));
       page->AddItem("Parent", a);
       // Add takes ownership of a direct object, which is then written in place; AddItem with an
       // indirect object writes a reference.
       page->Add("MediaBox", Numbers(X));
       page->AddItem("Contents", b);
       page->AddItem("Rotate", 90);
       page->AddItemText("T", "x");
       return page;
     },
     "<</Type/Page/Parent 1 0 R/MediaBox[0 0 595 842]/Contents 2 0 R/Rotate 90/T(x)>>"},
    {"ReplacedKeyMovesToTheEnd",
     [](TPdfXref& X) {
       auto dict = std::make_unique<TPdfDictionary>(&X);
       dict->AddItem("Size", 0);
       dict->AddItem("Root", std::string_view("R"));
       // The old Size element is dropped and the new one appended, so Root, once second, is now
       // first.
       dict->AddItem("Size", 11);
       return dict;
     },
     "<</Root/R/Size 11>>"},
    {"InternalElementNotWritten",
     [](TPdfXref& X) {
       auto dict = std::make_unique<TPdfDictionary>(&X);
       dict->AddItem("Type", std::string_view("Font"));
       // The last argument marks the element as internal: neither its key nor its value reaches
       // the text.
       dict->Add("Widths", Numbers(X), true);
       return dict;
     },
     "<</Type/Font>>"},
    {"KeyEscaped",
     [](TPdfXref& X) {
       auto dict = std::make_unique<TPdfDictionary>(&X);
       // Keys go through the same escaping as name values.
       dict->AddItem("A B", 1);
       return dict;
     },
     "<</A#20B 1>>"},
};

INSTANTIATE_TEST_SUITE_P(Table, PdfObjectText, ::testing::ValuesIn(kObjectCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST(PdfObjects, AddingTheSameObjectTwiceKeepsOneEntry) {
  TPdfArray array(nullptr);
  // Add takes ownership and hands back a plain pointer, good for as long as the array holds the
  // object.
  auto* number = array.Add(std::make_unique<TPdfNumber>(3));
  array.Add(std::make_unique<TPdfNumber>(4));
  // The answer is the index of the entry already there, 0; a new entry would have been at 2.
  EXPECT_EQ(array.AddItem(number), 0);
  array.InsertItem(0, number);
  EXPECT_EQ(array.ItemCount(), 2);
  EXPECT_EQ(ObjectText(array), "[3 4]");
}

TEST(PdfObjects, IndirectObjectsAreReferencedAndResolvedThroughTheTable) {
  TPdfXref xref;
  auto* target = xref.Add(std::make_unique<TPdfDictionary>(&xref));
  target->AddItem("Type", std::string_view("Catalog"));
  TPdfArray array(&xref);
  array.AddItem(target);
  TPdfDictionary dict(&xref);
  dict.AddItem("Root", target);
  // The list holds a separate reference object, not the target. GetItems and the lookups by name
  // follow it through the table to the target itself.
  EXPECT_NE(array.List()[0].get(), target);
  EXPECT_EQ(array.GetItems(0), target);
  EXPECT_EQ(dict.ValueByName("Root"), target);
  EXPECT_EQ(dict.PdfDictionaryByName("Root"), target);
  // Written as a container writes it, an indirect object is only its reference; its Type entry
  // does not show.
  EXPECT_EQ(ObjectText(*target), "1 0 R");
  // Without a manager a reference resolves to nothing.
  TPdfDictionary orphan(nullptr);
  orphan.AddItem("Root", target);
  EXPECT_EQ(orphan.ValueByName("Root"), nullptr);
  // Writing needs just the number kept in the reference, so it works without a manager although
  // the lookup does not.
  EXPECT_EQ(ObjectText(orphan), "<</Root 1 0 R>>");
}

TEST(PdfObjects, AReferenceHandedOverIsKeptAsItIs) {
  TPdfXref xref;
  auto* target = xref.Add(std::make_unique<TPdfDictionary>(&xref));
  TPdfDictionary dict(&xref);
  // The caller makes the reference itself from the number. Add must store this very object instead
  // of wrapping it in another reference.
  auto* reference = dict.Add("R", std::make_unique<TPdfVirtualObject>(target->ObjectNumber()));
  EXPECT_EQ(dict.List()[0].Value(), reference);
  EXPECT_EQ(dict.ValueByName("R"), target);
  TPdfArray array(&xref);
  // 1 is the target's number, the first given out by a fresh table.
  array.Add(std::make_unique<TPdfVirtualObject>(1));
  EXPECT_EQ(array.GetItems(0), target);
  EXPECT_EQ(ObjectText(dict) + ObjectText(array), "<</R 1 0 R>>[1 0 R]");
}

TEST(PdfObjects, TypedLookupsAnswerNothingForAnotherType) {
  TPdfDictionary dict(nullptr);
  dict.AddItem("Count", 3);
  // Both entries hold the same two characters: U+00C5 is the byte pair C3 85 in UTF-8. Only the
  // type of the stored object differs.
  dict.AddItemTextString("Title", u"\u00C5r");
  dict.AddItemTextUTF8("Utf8", "\xC3\x85r");
  EXPECT_EQ(dict.PdfNumberByName("Count")->Value(), 3);
  // Lookups that return an object answer null for another type; those that return text, further
  // down, answer an empty string.
  EXPECT_EQ(dict.PdfNameByName("Count"), nullptr);
  EXPECT_EQ(dict.PdfArrayByName("Count"), nullptr);
  EXPECT_EQ(dict.PdfTextStringValueByName("Title"), u"\u00C5r");
  EXPECT_EQ(dict.PdfTextUTF8ValueByName("Title"), "\xC3\x85r");
  // The lookup goes by the stored type and does not convert: UTF-8 text is not found as a text
  // string, though the characters are the same.
  EXPECT_EQ(dict.PdfTextStringValueByName("Utf8"), u"");
  EXPECT_EQ(dict.PdfTextValueByName("Count"), "");
  // Keys are case-sensitive.
  EXPECT_EQ(dict.ValueByName("count"), nullptr);
  EXPECT_EQ(dict.TypeOf(), "");
  dict.RemoveItem("Count");
  EXPECT_EQ(dict.ItemCount(), 2);
}

TEST(PdfObjects, SettingAValueAgainUnderItsKeyKeepsIt) {
  TPdfDictionary dict(nullptr);
  auto* number = dict.Add("N", std::make_unique<TPdfNumber>(7));
  dict.AddItem("M", 1);
  // The dictionary already owns this object under the same key. Replacing the element must not
  // destroy the object with the old entry, or the new one would point to freed memory. The entry
  // still moves to the end.
  dict.AddItem("N", number);
  EXPECT_EQ(ObjectText(dict), "<</M 1/N 7>>");
}

TEST(PdfObjects, MisuseRaisesTheWritersExceptions) {
  TPdfDictionary dict(nullptr);
  try {
    dict.AddItem("Key", static_cast<TPdfObject*>(nullptr));
    // Reached only when nothing was thrown. An exception of another type passes the handler and
    // fails the test too.
    FAIL();
  } catch (const EPdfInvalidValue& e) {
    EXPECT_STREQ(e.what(), "TPdfDictionaryElement");
  }
  TPdfNumber direct(1);
  platform::TMemoryStream stream;
  TPdfWrite writer(nullptr, &stream);
  try {
    // The number was never added to a table, so it has no object number to open the "obj" form
    // with.
    direct.WriteValueTo(writer);
    FAIL();
  } catch (const EPdfInvalidOperation& e) {
    EXPECT_STREQ(e.what(), "WriteValueTo");
  }
  TPdfArray array(nullptr);
  // An index outside the array raises, where a dictionary lookup for a missing key answers null.
  EXPECT_THROW(array.GetItems(0), EPdfInvalidValue);
  EXPECT_THROW(array.AddItem(nullptr), EPdfInvalidValue);
}

TEST(PdfObjects, IndirectFormAndTheCurrentObjectOfTheDocument) {
  TPdfDocument doc;
  auto* dict = doc.Xref()->Add(std::make_unique<TPdfDictionary>(doc.Xref()));
  dict->AddItem("K", 1);
  // WriteValueTo writes the whole indirect object with its obj and endobj lines, unlike
  // ObjectText, which gives the reference. The number is asked of the object because the document
  // may have numbered others before it.
  EXPECT_EQ(WriterText([&](TPdfWrite& W) { dict->WriteValueTo(W); }, &doc),
            std::to_string(dict->ObjectNumber()) + " 0 obj\n<</K 1>>\nendobj\n");
  // Writing an object makes its number the document's current one.
  EXPECT_EQ(doc.CurrentObjectNumber(), dict->ObjectNumber());
}

TEST(PdfObjects, NamesFindAndRemove) {
  TPdfArray array(nullptr);
  const std::string_view names[] = {"A", "B"};
  // The nested array is item 0, so the items after it have indexes 1 to 3.
  array.Add(TPdfArray::CreateNames(nullptr, names));
  array.Add(std::make_unique<TPdfName>("PDF"));
  array.Add(std::make_unique<TPdfText>("Text"));
  array.Add(std::make_unique<TPdfName>("Text"));
  // The string "Text" at index 2 is passed over; only a name object matches, here at index 3.
  EXPECT_EQ(array.FindName("Text"), array.List()[3].get());
  // The search does not go down into nested arrays.
  EXPECT_EQ(array.FindName("A"), nullptr);
  EXPECT_TRUE(array.RemoveName("PDF"));
  EXPECT_FALSE(array.RemoveName("PDF"));
  EXPECT_EQ(ObjectText(array), "[[/A/B](Text)/Text]");
}

TEST(PdfObjects, SubsetPrefixIsSixLettersAToPAndPlus) {
  TPdfName name("Arial");
  // The prefixed name is both returned and stored in the object, as the last check shows.
  const std::string value = name.AppendPrefix();
  // Six letters, the plus and the five of "Arial" make 12. This must be an ASSERT, since the lines
  // below index into the value.
  ASSERT_EQ(value.size(), 12u);
  EXPECT_EQ(value.substr(6), "+Arial");
  for (size_t i = 0; i < 6; ++i) EXPECT_TRUE(value[i] >= 'A' && value[i] <= 'P') << value;
  EXPECT_EQ(name.Value(), value);
}

TEST(PdfObjects, PageKidsAndCount) {
  TPdfXref xref;
  auto* pages = xref.Add(std::make_unique<TPdfDictionary>(&xref));
  // Kids and Count are set up before the first call. The parent is object 1, so the pages become 2
  // and 3, and Count goes from 0 to 2.
  pages->Add("Kids", std::make_unique<TPdfArray>(&xref));
  pages->AddItem("Count", 0);
  AddPageKid(pages, xref.Add(std::make_unique<TPdfDictionary>(&xref)));
  AddPageKid(pages, xref.Add(std::make_unique<TPdfDictionary>(&xref)));
  EXPECT_EQ(ObjectText(*pages->PdfArrayByName("Kids")), "[2 0 R 3 0 R]");
  EXPECT_EQ(pages->PdfNumberByName("Count")->Value(), 2);
}

// Returns a marker text instead of throwing, so a failed comparison shows what went wrong. The
// output may not exceed 64 KiB, well above the 5000 bytes used here.
std::string Inflated(const std::string& Data) {
  std::string out(1 << 16, '\0');
  // Goes in as the room in the buffer and comes back as the number of bytes inflated.
  uLongf size = static_cast<uLongf>(out.size());
  if (uncompress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(Data.data()),
                 static_cast<uLong>(Data.size())) != Z_OK)
    return "<not deflated>";
  out.resize(size);
  return out;
}

struct TStreamCase {
  size_t Length;
  TPdfCompressionMethod Method;
  bool Deflated;
};

class PdfStreamData : public ::testing::TestWithParam<TStreamCase> {};

TEST_P(PdfStreamData, DeflatedFromAHundredBytesOn) {
  const TStreamCase& c = GetParam();
  TPdfDocument doc;
  doc.SetCompressionMethod(c.Method);
  auto* stream = doc.Xref()->Add(std::make_unique<TPdfStream>(&doc));
  std::string data;
  // Seven letters over and over, so that even 100 bytes get shorter when deflated.
  for (size_t i = 0; i < c.Length; ++i) data += static_cast<char>('a' + i % 7);
  stream->Writer().Add(data);
  const std::string text = WriterText([&](TPdfWrite& W) { stream->WriteDirectValue(W); }, &doc);
  // 8 is the length of "\nstream\n", so start is the first data byte. The 10 taken off below is
  // "\nendstream".
  const size_t start = text.find("\nstream\n") + 8;
  const std::string written = text.substr(start, text.size() - start - 10);
  EXPECT_EQ(text.substr(text.size() - 10), "\nendstream");
  if (c.Deflated) {
    // Length counts the bytes as written, after deflating, not those added.
    EXPECT_EQ(text.substr(0, start - 8), "<</Length " + std::to_string(written.size()) + "/Filter/FlateDecode>>");
    EXPECT_LT(written.size(), data.size());
    EXPECT_EQ(Inflated(written), data);
  } else {
    EXPECT_EQ(text.substr(0, start - 8), "<</Length " + std::to_string(c.Length) + ">>");
    EXPECT_EQ(written, data);
  }
  // The data is written once and released.
  EXPECT_EQ(stream->Writer().Position(), 0);
}

// 99 and 100 lie on either side of the threshold. 5000 with cmNone shows that size alone does not
// cause deflating, and 0 that an empty stream still gets its frame.
INSTANTIATE_TEST_SUITE_P(Table, PdfStreamData,
                         ::testing::Values(TStreamCase{99, cmFlateDecode, false}, TStreamCase{100, cmFlateDecode, true},
                                           TStreamCase{5000, cmFlateDecode, true}, TStreamCase{5000, cmNone, false},
                                           TStreamCase{0, cmFlateDecode, false}));

// A stream packed part way (its data deflated early) writes the same bytes as one
// never packed: with nothing after the pack, with data written after it, with too
// little to deflate, undeflated, and with its filter taken away after the pack.
struct TPackCase {
  // Before and After count the bytes added ahead of and behind the call to Pack.
  size_t Before;
  size_t After;
  TPdfCompressionMethod Method;
  bool DropFilter;
};

class PdfStreamPack : public ::testing::TestWithParam<TPackCase> {};

TEST_P(PdfStreamPack, WritesWhatAnUnpackedStreamWrites) {
  const TPackCase& c = GetParam();
  // Builds a new document on each call, so the two runs differ in nothing but the Pack.
  auto written = [&](bool Pack) {
    TPdfDocument doc;
    doc.SetCompressionMethod(c.Method);
    auto* stream = doc.Xref()->Add(std::make_unique<TPdfStream>(&doc));
    std::string data;
    for (size_t i = 0; i < c.Before + c.After; ++i) data += static_cast<char>('a' + (i * i) % 23);
    stream->Writer().Add(std::string_view(data).substr(0, c.Before));
    if (Pack) stream->Pack();
    // With After at 0 this adds an empty view: substr accepts a position equal to the size.
    stream->Writer().Add(std::string_view(data).substr(c.Before));
    // Data deflated by the Pack must then come out plain again, as the result has to match the
    // unpacked run.
    if (c.DropFilter) stream->SetFilter("");
    const std::string text = WriterText([&](TPdfWrite& W) { stream->WriteDirectValue(W); }, &doc);
    EXPECT_EQ(stream->Writer().Position(), 0);
    return text;
  };
  const std::string plain = written(false);
  EXPECT_EQ(written(true), plain);
  // Keeps the comparison above from passing with both runs wrong. The threshold applies to the
  // total: 60 and 60 make 120, so the stream is deflated although neither part reaches 100.
  EXPECT_EQ(plain.find("/FlateDecode") != std::string::npos,
            c.Method == cmFlateDecode && !c.DropFilter && c.Before + c.After >= 100);
}

INSTANTIATE_TEST_SUITE_P(Table, PdfStreamPack,
                         ::testing::Values(TPackCase{5000, 0, cmFlateDecode, false},
                                           TPackCase{5000, 3000, cmFlateDecode, false},
                                           TPackCase{150, 40, cmFlateDecode, false},
                                           TPackCase{60, 60, cmFlateDecode, false},
                                           TPackCase{5000, 0, cmNone, false},
                                           TPackCase{5000, 10, cmFlateDecode, true}));

TEST(PdfObjects, StreamAttributesAndSecondaryAttributesShareOneDictionary) {
  TPdfDocument doc;
  TPdfStream stream(&doc, true);
  // Without a manager, references among these attributes could be written but not looked up.
  EXPECT_EQ(stream.Attributes()->ObjectMgr(), nullptr);
  stream.Attributes()->AddItem("Type", std::string_view("XObject"));
  TPdfDictionary extra(nullptr);
  extra.AddItem("Size", 3);
  // The stream gets a plain pointer to a local dictionary, which must stay alive until the stream
  // is written.
  stream.SetSecondaryAttributes(&extra);
  stream.Writer().Add(std::string_view("q Q"));
  // Length comes first, then the stream's own attributes, then the secondary ones. Three bytes are
  // too few to deflate, so no Filter appears.
  EXPECT_EQ(WriterText([&](TPdfWrite& W) { stream.WriteDirectValue(W); }, &doc),
            "<</Length 3/Type/XObject/Size 3>>\nstream\nq Q\nendstream");
}

TEST(PdfObjects, StringsAndStreamsOfAnObjectAreEncryptedWithItsKeyClearTextNever) {
  auto doc = NewXorDocument();
  // Leaves only the encryption between the data added and the bytes written.
  doc->SetCompressionMethod(cmNone);
  auto* dict = doc->Xref()->Add(std::make_unique<TPdfDictionary>(doc->Xref()));
  dict->AddItemText("S", "secret");
  dict->Add("O", std::make_unique<TPdfClearText>("owner", 5));
  const int32_t n = dict->ObjectNumber();
  // A string inside the dictionary has no number of its own and is encrypted with that of the
  // object holding it.
  EXPECT_EQ(WriterText([&](TPdfWrite& W) { dict->WriteDirectValue(W); }, doc.get()),
            "<</S(" + TXorEncryption::Apply("secret", n) + ")/O(owner)>>");

  auto* stream = doc->Xref()->Add(std::make_unique<TPdfStream>(doc.get()));
  stream->Writer().Add(std::string_view("BT ET"));
  const std::string text = WriterText([&](TPdfWrite& W) { stream->WriteDirectValue(W); }, doc.get());
  // Only the data is encrypted, with the stream's own number; the stream and endstream lines stay
  // readable.
  EXPECT_NE(text.find("stream\n" + TXorEncryption::Apply("BT ET", stream->ObjectNumber()) + "\nendstream"),
            std::string::npos);

  auto* clear = doc->Xref()->Add(std::make_unique<TPdfStream>(doc.get()));
  clear->SetDoNotEncrypt(true);
  clear->Writer().Add(std::string_view("BT ET"));
  EXPECT_NE(WriterText([&](TPdfWrite& W) { clear->WriteDirectValue(W); }, doc.get()).find("stream\nBT ET\n"),
            std::string::npos);
}

// The objects of a document and their element lists are carved from the block heap and
// all go with it, those replaced and those made while saving too: its blocks go back.
TEST(PdfObjects, ObjectsLiveOnTheBlockHeapAndGoWithTheirDocument) {
#if defined(VYK_TREE_OBJECTS_ON_GENERAL_HEAP)
  // The block count would not follow the objects then, and the check that it rises would fail.
  GTEST_SKIP() << "objects come from the general heap under the address sanitizer";
#else
  // A baseline, as blocks may already be in use when this test starts.
  const size_t before = vyk::HtBlockCount();
  {
    TPdfDocument doc;
    doc.AddPage();
    // Enough objects to fill several blocks; i % 40 spreads the links over 40 destination names.
    for (int i = 0; i < 3000; ++i) {
      TPdfDictionary* link = doc.CreateLink({0, 0, 10, float(i)}, "#t" + std::to_string(i % 40));
      link->AddItem("F", i);  // replaces the flags
    }
    doc.CreateBookMark(5, "#t1");
    // Lists too long for the heap's blocks come from the general heap.
    auto* big = doc.Xref()->Add(std::make_unique<TPdfDictionary>(doc.Xref()));
    for (int i = 0; i < 100; ++i) big->AddItem("K" + std::to_string(i), i);
    auto* numbers = big->Add("Numbers", std::make_unique<TPdfArray>(doc.Xref()));
    for (int i = 0; i < 1000; ++i) numbers->Add(std::make_unique<TPdfNumber>(i));
    doc.Root()->Data()->AddItem("Big", big);
    // At least three more blocks must be in use here; otherwise the check after the scope could
    // pass without anything having been given back.
    EXPECT_GT(vyk::HtBlockCount(), before + 2);
    platform::TMemoryStream out;
    doc.SaveToStream(out, 0);
    EXPECT_GT(out.Size(), 100000);
  }
  // The document is gone by now. One block above the baseline may remain.
  EXPECT_LE(vyk::HtBlockCount(), before + 1);
#endif
}

}  // namespace
}  // namespace tarnel::tests
