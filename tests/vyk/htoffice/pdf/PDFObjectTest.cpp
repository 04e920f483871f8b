/*
 * Checks PDF objects from text to tree and back: parsing, dictionary lookups and changes, text
 * forms, writing, string decryption and casts. Most tests parse a snippet with TParsed and compare
 * the tree through Describe, which shows references as numbers and does not follow them. Where
 * references or encryption matter, a TTestPDFDocument is passed to TParsed, and target objects are
 * first added to it with AddParsed. Reading a string can change state, since it is decrypted on
 * first use, so that test reads twice and counts the document's decryptions.
 */
#include "vyk/htoffice/pdf/PDFObject.h"

#include <gtest/gtest.h>

#include "platform/rtl/Exception.h"
#include "tests/vyk/htoffice/pdf/PDFTestSupport.h"
#include "vyk/htcanvas/MatrixData.h"
#include "vyk/htoffice/OfficeErrors.h"
#include "vyk/htoffice/pdf/PDFArray.h"
#include "vyk/htoffice/pdf/PDFDictionary.h"
#include "vyk/htoffice/pdf/PDFObjectParser.h"
#include "vyk/htoffice/pdf/PDFStreamObject.h"
#include "vyk/htutils/Geometry.h"

namespace tests::pdf {
namespace {

using namespace vyk;

// How an object reads back: its class and what it holds.
std::string Describe(TPDFObject* O) {
  // A null keyword, a missing value and an empty array slot are all null pointers and read alike.
  if (!O) return "nil";
  switch (O->Kind()) {
    case TPDFKind::String: return "string(" + O->AsString() + ")";
    case TPDFKind::HexString: return "hex(" + Text(O->AsBytes()) + ")";
    case TPDFKind::Number: return "number " + O->AsString();
    case TPDFKind::Name: return "/" + O->AsString();
    case TPDFKind::Boolean: return O->AsString();
    // Only the numbers are shown, so an object that refers to itself cannot send Describe round in
    // circles.
    case TPDFKind::Ref: return "ref " + std::to_string(O->FObjNum) + " " + std::to_string(O->FGenNum);
    case TPDFKind::Array: {
      auto* a = PdfCast<TPDFArray>(O);
      std::string out = "[";
      // Raw gives the slot as stored; Items would resolve a reference and hide it from the
      // comparison.
      for (size_t i = 0; i < a->Count(); ++i) out += (i ? " " : "") + Describe(a->Raw(i));
      return out + "]";
    }
    case TPDFKind::Dictionary: {
      auto* d = PdfCast<TPDFDictionary>(O);
      std::string out = "<<";
      // Walks the pairs by index rather than by key, so that duplicate keys and the order of the
      // pairs stay visible.
      for (size_t i = 0; i < d->Count(); ++i) out += " " + d->Pairs(i).Key + "=" + Describe(d->Pairs(i).Value.get());
      return out + " >>";
    }
    case TPDFKind::Indirect: {
      auto* i = PdfCast<TPDFIndirectObject>(O);
      return "obj " + std::to_string(O->FObjNum) + " " + std::to_string(O->FGenNum) + " {" + Describe(i->Content()) + "}";
    }
    // Only the dictionary is shown; the stream's data is not compared.
    case TPDFKind::Stream: return "stream" + Describe(PdfCast<TPDFStreamObject>(O)->Dictionary());
    default: return "object";
  }
}

// Name ends up in the test's name, so it must be unique and made of letters, digits or
// underscores. Object is the text expected from Describe.
struct TParseCase {
  const char* Name;
  const char* Input;
  const char* Object;
};

class ObjectParse : public ::testing::TestWithParam<TParseCase> {};

TEST_P(ObjectParse, ReadsTheObject) {
  TParsed p(GetParam().Input);
  EXPECT_EQ(Describe(p.Object.get()), GetParam().Object);
}

// Damaged input is mostly read, not refused. In "<< Type /X 5 6 >>" the bare word Type serves as a
// key, while 5 cannot be one and gives an empty key with the value 6. In "[1 R obj >> endobj 2]"
// each of the four stray tokens takes a slot as nil, so the 2 lands at index 5.
const TParseCase kParseCases[] = {
    {"Dictionary", "<< /A 1 /B 2 0 R /C [1 2 3] >>", "<< A=number 1 B=ref 2 0 C=[number 1 number 2 number 3] >>"},
    {"IndirectObject", "7 0 obj (x) endobj", "obj 7 0 {string(x)}"},
    {"KeyWithoutValue", "<< /Key >>", "<< Key=nil >>"},
    {"DuplicateKeysStay", "<< /A 1 /A 2 >>", "<< A=number 1 A=number 2 >>"},
    {"NumbersThenReference", "[1 2 3 0 R 4]", "[number 1 number 2 ref 3 0 number 4]"},
    {"BooleansNullAndNames", "[true false null /N#20x]", "[true false nil /N x]"},
    {"StrayTokensInsideAnArray", "[1 R obj >> endobj 2]", "[number 1 nil nil nil nil number 2]"},
    {"KeywordKeysAndEmptyKeys", "<< Type /X 5 6 >>", "<< Type=/X =number 6 >>"},
    {"CommentsAreSkipped", "%c\n%d\n[%e\n1]", "[number 1]"},
    {"HexAndNesting", "<< /K [<41> << /L (y) >>] >>", "<< K=[hex(A) << L=string(y) >>] >>"},
    {"ArrayCutByTheEnd", "[1 2", "[number 1 number 2]"},
    {"DictionaryCutByTheEnd", "<< /A 1 /B", "<< A=number 1 B=nil >>"},
    {"OtherKeywordsAreNil", "Tj", "nil"},
    // The content takes the number of the object that holds it, an inner object too.
    {"ObjectInsideAnObject", "1 0 obj 2 0 obj 5 endobj endobj", "obj 1 0 {obj 1 0 {number 5}}"},
    {"StreamWithItsDictionary", "<< /Length 1 >> stream\nx\nendstream", "stream<< Length=number 1 >>"},
};

INSTANTIATE_TEST_SUITE_P(PDFObjects, ObjectParse, ::testing::ValuesIn(kParseCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST(PDFObjectParser, StringsCarryTheirIndirectObjectsNumber) {
  // The strings sit at two depths, in the dictionary and in an array inside it; both need the
  // number 7 because decryption depends on it.
  TParsed p("7 0 obj << /S (x) /A [(y)] /N 3 >> endobj");
  auto* indirect = PdfCast<TPDFIndirectObject>(p.Object.get());
  ASSERT_TRUE(indirect);
  EXPECT_EQ(indirect->FObjNum, 7u);
  auto* d = PdfCast<TPDFDictionary>(indirect->Content());
  EXPECT_EQ(d->FObjNum, 7u);
  EXPECT_EQ(d->GetRaw("S")->FObjNum, 7u);
  EXPECT_EQ(PdfCast<TPDFArray>(d->GetRaw("A"))->Raw(0)->FObjNum, 7u);
  // A plain number is not given the object's number and keeps 0.
  EXPECT_EQ(d->GetRaw("N")->FObjNum, 0u);
  // Past endobj.
  EXPECT_TRUE(p.Tokenizer->FEof || p.Tokenizer->Current().Kind == tkEndObj);
}

// After a number the parser has to look ahead for a reference such as "1 2 R". Here /X follows
// instead, so the 2 must be handed back: neither lost nor read twice.
TEST(PDFObjectParser, TwoNumbersLeaveTheSecondAsTheCurrentToken) {
  TParsed p("1 2 /X");
  EXPECT_EQ(Describe(p.Object.get()), "number 1");
  EXPECT_EQ(p.Tokenizer->Current().Kind, tkNumber);
  EXPECT_EQ(p.Tokenizer->Current().IntValue, 2);
  ASSERT_TRUE(p.Tokenizer->NextToken());
  EXPECT_EQ(p.Tokenizer->Current().Name, "X");
}

TEST(PDFObjectParser, AStreamKeywordWhereAValueBelongsIsDamage) {
  // The keyword is tried at the top level, as a dictionary value and as an array item.
  for (const char* input : {"stream", "<< /A stream >>", "[1 stream]"}) {
    try {
      TParsed p(input);
      ADD_FAILURE() << input;
    } catch (const EHtOfficeFileCorrupted& e) {
      EXPECT_STREQ(e.what(), "Incorrect PDF") << input;
    }
  }
}

TEST(PDFObjectParser, NestingIsBoundedWithTheOffset) {
  // The limit guards the recursive descent: without it, input of nothing but opening brackets
  // could use up the stack.
  const int depth = kPdfMaxObjectNesting;
  // Exactly at the limit reads; one more level is damage.
  TParsed fits(std::string(depth, '[') + std::string(depth, ']'));
  EXPECT_TRUE(PdfCast<TPDFArray>(fits.Object.get()));
  std::string dictionaries;
  for (int i = 0; i < depth; ++i) dictionaries += "<</A ";
  // The second input has exactly the allowed number of arrays, but the 1 inside the innermost
  // counts as one level more. The third mixes 50 arrays with 100 dictionaries, neither over the
  // limit alone, to show that they share one count.
  for (const std::string& deep : {std::string(100000, '['), "%PDF\n" + std::string(depth, '[') + "1",
                                  std::string(depth / 2, '[') + dictionaries}) {
    try {
      TParsed p(deep);
      ADD_FAILURE() << deep.size();
    } catch (const EHtOfficeFileCorrupted& e) {
      // The offset differs from input to input, so only the beginning of the message is compared.
      EXPECT_EQ(std::string(e.what()).rfind("Incorrect PDF (objects nested deeper than 100 levels at offset ", 0), 0u)
          << e.what();
    }
  }
  try {
    TParsed p(std::string(depth + 5, '['));
  } catch (const EHtOfficeFileCorrupted& e) {
    // With 105 brackets the 101st is one too many, and 101 is the count of bytes up to and
    // including it.
    EXPECT_STREQ(e.what(), "Incorrect PDF (objects nested deeper than 100 levels at offset 101)");
  }
  // Nested indirect objects count too.
  std::string objects;
  // The loop includes depth itself, which makes 101 nested objects.
  for (int i = 0; i <= depth; ++i) objects += "1 0 obj ";
  // The braces matter: TParsed(objects) as a statement would declare a new variable called objects
  // instead of parsing the string.
  EXPECT_THROW(TParsed{objects}, EHtOfficeFileCorrupted);
}

TEST(PDFDictionary, LookupsResolveOneLevelThroughTheDocument) {
  TTestPDFDocument doc;
  // References resolve through the document, so the targets are added before the lookups; object 9
  // is left out on purpose.
  doc.AddParsed("2 0 obj 42 endobj");
  doc.AddParsed("3 0 obj 2 0 R endobj");
  doc.AddParsed("4 0 obj [/A /B] endobj");
  TParsed p("<< /Len 2 0 R /Chain 3 0 R /Missing 9 0 R /Names 4 0 R /Empty [] /Gen 2 5 R >>", &doc);
  TPDFDictionary& d = p.Dictionary();
  EXPECT_EQ(Describe(d.GetObject("Len")), "number 42");
  // The generation is not compared.
  EXPECT_EQ(Describe(d.GetObject("Gen")), "number 42");
  // One level only: the target that is itself a reference stays one.
  EXPECT_EQ(Describe(d.GetObject("Chain")), "ref 2 0");
  // A reference to an absent object gives null, yet the key still counts as present and a typed
  // read falls back to its default.
  EXPECT_EQ(d.GetObject("Missing"), nullptr);
  EXPECT_TRUE(d.HasKey("Missing"));
  EXPECT_EQ(d.GetInt("Missing", -7), -7);
  EXPECT_EQ(d.GetInt("Len", 0), 42);
  // An array reads as its items joined by commas, without the brackets that AsString adds. An
  // empty one therefore gives an empty text, and GetInt returns the default.
  EXPECT_EQ(d.GetString("Names"), "A,B");
  EXPECT_EQ(d.GetString("Empty"), "");
  EXPECT_EQ(d.GetInt("Empty", 5), 5);
  EXPECT_EQ(d.GetString("Absent"), "");
  EXPECT_FALSE(d.HasKey("absent"));
}

TEST(PDFDictionary, TypedReads) {
  TParsed p(
      "<< /Half 2.5 /Odd 3.5 /Neg -2.5 /Arr [7.5 1] /Str (12) /HexS ($1F) /Name /True /T true /F false /Comma (1,5) "
      "/Pair [1 2] /Bytes [<4142>] /Two [<41> <42>] /Word /abc /Blank () >>");
  TPDFDictionary& d = p.Dictionary();
  // Halves round to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2.
  EXPECT_EQ(d.GetInt("Half", 0), 2);
  EXPECT_EQ(d.GetInt("Odd", 0), 4);
  EXPECT_EQ(d.GetInt("Neg", 0), -2);
  // An array gives its first item, 7.5, rounded to 8.
  EXPECT_EQ(d.GetInt("Arr", 0), 8);
  EXPECT_EQ(d.GetInt("Str", 0), 12);
  // A string in the $ notation is read as hexadecimal: $1F is 31.
  EXPECT_EQ(d.GetInt("HexS", 0), 31);
  EXPECT_EQ(d.GetInt("Blank", 9), 9);
  // The default covers absent and blank values only; text that is no number throws.
  try {
    d.GetInt("Word", 0);
    FAIL() << "no exception";
  } catch (const platform::EConvertError& e) {
    EXPECT_STREQ(e.what(), "'abc' is not a valid integer value");
  }
  EXPECT_THROW(d.GetInt("T", 0), platform::EConvertError);
  // The name /True is not the boolean true. As the key is present, the answer is false and not the
  // default.
  EXPECT_FALSE(d.GetBool("Name", true));
  EXPECT_TRUE(d.GetBool("T", false));
  EXPECT_FALSE(d.GetBool("F", true));
  EXPECT_TRUE(d.GetBool("Absent", true));
  // The comma is taken as a decimal mark, so (1,5) is 1.5. By the same rule [1 2], whose text is
  // "1,2", reads as 1.2 below.
  EXPECT_DOUBLE_EQ(d.GetFloat("Comma", 0), 1.5);
  EXPECT_DOUBLE_EQ(d.GetFloat("Pair", 0), 1.2);
  EXPECT_DOUBLE_EQ(d.GetFloat("Half", 0), 2.5);
  EXPECT_DOUBLE_EQ(d.GetFloat("Absent", -1), -1);
  // An array holding a single string stands for that string; with two, as in Two, no bytes come
  // back.
  EXPECT_EQ(Text(d.GetBytes("Bytes")), "AB");
  EXPECT_EQ(Text(d.GetBytes("Str")), "12");
  EXPECT_EQ(Text(d.GetBytes("Two")), "");
  EXPECT_EQ(d.GetString("Half"), "2.5");
  EXPECT_EQ(d.GetString("Pair"), "1,2");
}

TEST(PDFDictionary, SettersChangeTheFirstPairOrAddOne) {
  TTestPDFDocument doc;
  doc.AddParsed("5 0 obj 1 endobj");
  TParsed p("<< /A 1 /A 2 /R 5 0 R /Lost 9 0 R /Nil null /Name /X >>", &doc);
  TPDFDictionary& d = p.Dictionary();
  // The dictionary takes ownership of the new object. Only the first A changes; the second keeps
  // its 2.
  d.SetObject("A", std::make_unique<TPDFNameObject>(nullptr, "Z"));
  // R keeps its reference and the number in object 5 changes, so anything else that refers to
  // object 5 sees the 6 as well.
  d.SetInt("R", 6);
  d.SetFloat("New", 0.25);
  d.SetName("Name", "Y");
  d.SetTextString("Text", "hi");
  // A pair whose value is missing takes the new value in its place.
  d.SetInt("Lost", 3);
  d.SetInt("Nil", 4);
  EXPECT_EQ(Describe(&d), "<< A=/Z A=number 2 R=ref 5 0 Lost=number 3 Nil=number 4 Name=/Y New=number 0.25 "
                          "Text=string(hi) >>");
  // Through the reference: the target changed.
  EXPECT_EQ(Describe(doc.Content(5)), "number 6");
  EXPECT_EQ(d.GetInt("Lost", 0), 3);
}

TEST(PDFDictionary, SetRefAndSetRect) {
  TTestPDFDocument doc;
  TPDFObject* target = doc.AddParsed("8 2 obj null endobj");
  TParsed p("<< /P 1 0 R /Q 5 /Box 7 >>", &doc);
  TPDFDictionary& d = p.Dictionary();
  // The reference takes both numbers from the target, 8 and 2. An existing reference such as P is
  // redirected in place, but Q holds a number, so it stays and a second Q is added at the end.
  d.SetRef("P", target);
  d.SetRef("Q", target);
  d.SetRef("S", target);
  d.SetRect("Rect", TRectF{1, 2.5f, 3, 4});
  // Box holds a number and not an array, so its value is replaced where it stands, while the new
  // Rect goes to the end.
  d.SetRect("Box", TRectF{0, 0, 10, 20});
  EXPECT_EQ(Describe(&d), "<< P=ref 8 2 Q=number 5 Box=[number 0 number 0 number 10 number 20] Q=ref 8 2 S=ref 8 2 "
                          "Rect=[number 1 number 2.5 number 3 number 4] >>");
}

TEST(PDFDictionary, AddArrayTakesConstants) {
  TPDFDictionary d(nullptr);
  d.AddArray("K", {int64_t{1}, 2.5, std::string_view("N"), true, false});
  // Numbers, names and booleans each write a space after themselves, hence the one before the
  // closing bracket.
  EXPECT_EQ(Written(&d), "<</K [1 2.5 /N true false ]>>\r\n");
}

TEST(PDFArray, GrowsWhereAValueIsSet) {
  TPDFArray a(nullptr);
  // Setting index 2 of an empty array makes three slots, the first two nil; index 4 then extends
  // it to five.
  a.SetNumberAt(2, 7);
  a.SetNameAt(4, "X");
  a.SetNumberAt(0, 1);
  a.SetNameAt(2, "ignored");
  // Inside the array an empty slot takes nothing; a slot of another class neither.
  EXPECT_EQ(Describe(&a), "[nil nil number 7 nil /X]");
  // An empty slot leaves nothing between the commas in the text form, but is written to the file
  // as null so that later items keep their positions.
  EXPECT_EQ(a.AsString(), "[,,7,,X]");
  EXPECT_EQ(Written(&a), "[null null 7 null /X ]");
  // An index past the end gives null and does not throw.
  EXPECT_EQ(a.Items(99), nullptr);
  TPDFArray empty(nullptr);
  EXPECT_EQ(empty.AsString(), "[]");
}

TEST(PDFObjects, TextForms) {
  TParsed p("<< /N 3.0 /F -0.25 /S (ab) /A [1 /B (c)] /D << /E 1 >> /Big 100000000000000 /T true >>");
  TPDFDictionary& d = p.Dictionary();
  // A whole number loses its decimals. Names lose their slash and strings their parentheses in
  // this form, which is for reading and not for writing a file.
  EXPECT_EQ(d.GetRaw("N")->AsString(), "3");
  EXPECT_EQ(d.GetRaw("F")->AsString(), "-0.25");
  EXPECT_EQ(d.GetRaw("S")->AsString(), "ab");
  EXPECT_EQ(d.GetRaw("A")->AsString(), "[1,B,c]");
  EXPECT_EQ(d.GetRaw("D")->AsString(), "E: 1\r\n");
  EXPECT_EQ(d.GetRaw("Big")->AsString(), "100000000000000");
  EXPECT_EQ(d.GetRaw("T")->AsString(), "true");
  // Numbers are shown with up to 15 significant digits, so 0.1 + 0.2 comes out as 0.3. From 1E15
  // upwards the exponent form takes over, while 100000000000000 above still shows all its digits.
  for (const auto& [value, text] : std::initializer_list<std::pair<double, const char*>>{
           {1e15, "1E15"}, {1.5e-7, "1.5E-7"}, {0.00001, "0.00001"}, {123456.789, "123456.789"},
           {-1e20, "-1E20"}, {0.1 + 0.2, "0.3"}, {2.0 / 3, "0.666666666666667"}})
    EXPECT_EQ(PdfFloatToStr(value), text);
}

// A text form never follows a reference: an object that holds a reference to itself
// still has a text.
TEST(PDFObjects, TextFormsEndAtReferences) {
  TTestPDFDocument doc;
  // The array refers to itself twice: directly as its first item and again from inside a
  // dictionary.
  TPDFObject* self = doc.AddParsed("1 0 obj [1 0 R << /Again [1 0 R] >> 5] endobj");
  auto* array = PdfCast<TPDFArray>(PdfCast<TPDFIndirectObject>(self)->Content());
  // Each reference becomes an empty text, which is why the result starts with a comma and Again
  // shows empty brackets.
  EXPECT_EQ(array->AsString(), "[,Again: []\r\n,5]");
  EXPECT_EQ(array->Items(0), array);
  // GetString resolves K to the array and joins three items: the first reference, resolved once,
  // gives the array's whole text, then come the dictionary's text and 5.
  TParsed p("<< /K 1 0 R >>", &doc);
  // One level, as every lookup: the array's items, their own references not followed.
  EXPECT_EQ(p.Dictionary().GetString("K"), "[,Again: []\r\n,5],Again: []\r\n,5");
}

TEST(PDFObjects, WrittenBack) {
  TParsed p("<< /Key >>");
  // A key without a value is written with null, so reading the output again gives the same pairs.
  EXPECT_EQ(Written(p.Object.get()), "<</Key null\r\n>>\r\n");
  TParsed q("<< /I 3.0 /F 0.25 /T 0.123456 /S (a\\)b) /H <4142> /R 12 3 R /B false /A [1 [2] /N] /Neg -7 >>");
  // Reals are cut after five decimals, not rounded: 0.123456 becomes 0.12345 and not 0.12346. The
  // parenthesis in S is escaped again, and H stays in hexadecimal.
  EXPECT_EQ(Written(q.Object.get()),
            "<</I 3 /F 0.25 /T 0.12345 /S (a\\)b)/H <4142>/R 12 3 R /B false /A [1 [2 ]/N ]/Neg -7 >>\r\n");
  TParsed r("9 0 obj /X endobj");
  // An indirect object writes its content alone, without the "9 0 obj" line around it.
  EXPECT_EQ(Written(r.Object.get()), "/X ");
}

TEST(PDFObjects, AsMatrixNeedsSixItems) {
  TParsed six("[2 0 0 2 10 20]");
  THtMatrixData m;
  six.Object->AsMatrix(m);
  EXPECT_EQ(m.Data[0], 2);
  EXPECT_EQ(m.Data[5], 20);
  EXPECT_EQ(m.Flags, mfScale);
  TParsed five("[2 0 0 2 10]");
  // The same matrix is used again on purpose: with five items it must be reset to identity, so
  // Data[0] goes from 2 back to 1 and nothing of the earlier matrix remains.
  five.Object->AsMatrix(m);
  EXPECT_EQ(m.Flags, mfIdentity);
  EXPECT_EQ(m.Data[0], 1);
  TParsed number("5");
  number.Object->AsMatrix(m);
  EXPECT_EQ(m.Flags, mfIdentity);
}

TEST(PDFObjects, StringsDecryptOnceThroughTheDocument) {
  TTestPDFDocument doc;
  // Switches on the test document's cipher, which combines each byte with the object number plus
  // the generation. The bytes 0x47 0x46 ("GF") under object 7 become 0x40 0x41, "@A".
  doc.Security = true;
  TParsed p("7 0 obj [(\x47\x46) <4746>] endobj", &doc);
  auto* array = PdfCast<TPDFArray>(PdfCast<TPDFIndirectObject>(p.Object.get())->Content());
  auto* text = PdfCast<TPDFStringObject>(array->Raw(0));
  // Each byte XOR 7.
  EXPECT_EQ(text->AsString(), "@A");
  // The second read must give the decrypted text as kept; running the cipher again would turn it
  // back into "GF".
  EXPECT_EQ(text->AsString(), "@A");
  EXPECT_EQ(doc.Decryptions, 1);
  // A hex string decrypts as a literal one, once; a direct string (no object number)
  // never.
  EXPECT_EQ(Text(array->Raw(1)->AsBytes()), "@A");
  EXPECT_EQ(Text(array->Raw(1)->AsBytes()), "@A");
  EXPECT_EQ(doc.Decryptions, 2);
  TParsed direct("(GF)", &doc);
  EXPECT_EQ(direct.Object->AsString(), "GF");
  TParsed directHex("<4746>", &doc);
  EXPECT_EQ(Text(directHex.Object->AsBytes()), "GF");
  // The two direct strings have no object number, so they added nothing to the count.
  EXPECT_EQ(doc.Decryptions, 2);
  // The generation is part of the key: each byte XOR 7 + 2.
  TParsed generation("7 2 obj <4746> endobj", &doc);
  // With 7 + 2 = 9 the bytes become 0x4E 0x4F, "NO".
  EXPECT_EQ(Text(PdfCast<TPDFIndirectObject>(generation.Object.get())->Content()->AsBytes()), "NO");
  // A text set by the program is never decrypted afterwards.
  TPDFStringObject set(&doc);
  // The number is set by hand so that the string would qualify for decryption; combined with 3,
  // "ok" would read "lh".
  set.FObjNum = 3;
  set.SetString("ok");
  EXPECT_EQ(set.AsString(), "ok");
}

TEST(PDFObjects, CastsFollowTheClassTree) {
  TPDFBooleanObject yes(nullptr, true);
  // The boolean class derives from the name class, so a boolean also passes wherever a name is
  // asked for.
  EXPECT_TRUE(PdfCast<TPDFNameObject>(&yes));
  EXPECT_TRUE(PdfCast<TPDFBooleanObject>(&yes));
  EXPECT_TRUE(PdfCast<TPDFObject>(&yes));
  TPDFNameObject name(nullptr, "true");
  // The class decides, not the text: a name that spells true is still no boolean.
  EXPECT_FALSE(PdfCast<TPDFBooleanObject>(&name));
  EXPECT_FALSE(PdfCast<TPDFDictionary>(&name));
  // Null goes through the cast as null, so a lookup's result can be cast before it is tested.
  EXPECT_EQ(PdfCast<TPDFNameObject>(nullptr), nullptr);
}

}  // namespace
}  // namespace tests::pdf
