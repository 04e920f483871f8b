// The Word reader's file structures and small helpers: the FIB, the table stream, the
// refusal of encrypted files, the DOP, the property pages (with the checks that keep
// them inside their streams), the Word 2 path, the document CSS and skeleton, and the
// node and look-up helpers.
#include <gtest/gtest.h>

#include <string>

#include "tests/vyk/htoffice/word/WordFileBuilder.h"
#include "vyk/htmlpars/HtmlNode.h"
#include "vyk/htoffice/OfficeErrors.h"
#include "vyk/htoffice/word/WordDocument.h"

namespace tests::word {
namespace {

using vyk::TWordDocument;

std::string Utf8(const platform::String& S) { return platform::StringToUtf8(S); }

std::unique_ptr<TWordDocument> Load(const std::vector<uint8_t>& Bytes, bool TextMode = false) {
  auto doc = std::make_unique<TWordDocument>();
  doc->SetTextMode(TextMode);
  doc->LoadFromBytes(Bytes);
  return doc;
}

std::string LoadError(const std::vector<uint8_t>& Bytes) {
  try {
    Load(Bytes);
  } catch (const std::exception& e) {
    return e.what();
  }
  return "no error";
}

const char* kSkeleton = "<div class=\"part docbody\"></div>";

TEST(WordDocument, TheIdentChoosesThePath) {
  TWordFileBuilder b;
  b.Ident = 0xA5EB;
  b.Flags = 0;
  b.WithTable = false;  // Word 6/95 reads its tables from the WordDocument stream
  auto old = Load(b.Build());
  EXPECT_TRUE(old->IsWord95());
  EXPECT_EQ(old->FCsw, 0);
  EXPECT_EQ(old->FFib95[0], 0xEB);
  // Without a Normal style the plain text takes Word's 10 points.
  EXPECT_EQ(Utf8(old->GetHTML()),
            "<div class=\"part docbody\"><p style=\"white-space: pre-wrap; font-size: 10pt\"></p></div>");
  b.Ident = 0xA5EC;
  b.WithTable = true;
  auto doc = Load(b.Build());
  EXPECT_FALSE(doc->IsWord95());
  EXPECT_EQ(doc->FCsw, 14);
  EXPECT_EQ(Utf8(doc->GetHTML()), kSkeleton);
  EXPECT_EQ(doc->FCodePage, 1252);
}

TEST(WordDocument, TheFibCountsAreBoundedAndSkipped) {
  TWordFileBuilder b;
  b.Csw = 20;
  b.RgLw[3] = 1234;  // ccpText
  b.CbRgFcLcb = 183;
  b.Pairs.resize(183);
  for (size_t i = 0; i < 183; ++i) b.Pairs[i] = {static_cast<uint32_t>(0x10000 + i), static_cast<uint32_t>(i)};
  b.Pairs[31] = {0, 0};  // no DOP
  b.Pairs[12] = b.Pairs[13] = {0, 0};
  auto doc = Load(b.Build());
  EXPECT_EQ(doc->FCsw, 20);
  EXPECT_EQ(doc->FCslw, 22);
  EXPECT_EQ(doc->CcpText(), 1234);
  EXPECT_EQ(doc->FCbRgFcLcb, 183);
  EXPECT_EQ(doc->PairFc(92), 0x10000u + 92);
  EXPECT_EQ(doc->PairLcb(92), 92u);
}

TEST(WordDocument, LanguageIdsGiveCodePages) {
  const std::pair<int32_t, int32_t> cases[] = {{1049, 1251}, {1041, 1252}, {1054, 1252}, {2052, 1252}, {1042, 1252},
                                               {1025, 1256}, {16385, 1256}, {1045, 1250}, {1032, 1253}, {1037, 1255},
                                               {1055, 1254}, {1062, 1257}, {1066, 1258}, {1033, 1252}, {3098, 1251}};
  for (const auto& [lid, cp] : cases) EXPECT_EQ(TWordDocument::FibLidCodePage(lid), cp) << lid;
  TWordFileBuilder b;
  b.Lid = 1049;
  EXPECT_EQ(Load(b.Build())->FCodePage, 1251);
  EXPECT_EQ(TWordDocument::CompressedCodePage(), 1252);
}

TEST(WordDocument, EncryptedFilesAreRefused) {
  TWordFileBuilder b;
  b.Flags = 0x0300;
  b.WithTable = false;  // nothing past the FIB is read
  EXPECT_THROW(Load(b.Build()), vyk::EHtOfficeFileEncrypted);
  EXPECT_EQ(LoadError(b.Build()), "File is encrypted");
}

TEST(WordDocument, TheTableStreamIsChosenByFlagAndName) {
  TWordFileBuilder b;
  b.Flags = 0;
  b.TableName = u"1Table";
  EXPECT_EQ(LoadError(b.Build()), "no error");
  b.WithTable = false;
  EXPECT_EQ(LoadError(b.Build()), "DirEntry 1Table not found");
  b.WithTable = true;
  b.TableName = u"0Table";
  EXPECT_EQ(LoadError(b.Build()), "no error");
  // The flag asks for 1Table, which is not there.
  b.Flags = 0x0200;
  EXPECT_EQ(LoadError(b.Build()), "DirEntry 1Table not found");
}

TEST(WordDocument, DopSettings) {
  struct TCase {
    uint16_t Tab;
    int32_t Kept;
  };
  for (const TCase c : {TCase{720, 720}, TCase{120, 120}, TCase{4000, 4000}, TCase{119, 0}, TCase{4001, 0}}) {
    TWordFileBuilder b;
    std::vector<uint8_t> dop(84, 0);
    dop[0] = 1;     // fFacingPages
    dop[6] = 0x20;  // fMirrorMargins
    PutWord(dop, 10, c.Tab);
    PutWord(dop, 82, 0x8000);
    b.Table.resize(64);
    b.Table.insert(b.Table.end(), dop.begin(), dop.end());
    b.Pairs[31] = {64, 84};
    auto doc = Load(b.Build());
    EXPECT_TRUE(doc->FDopRead);
    EXPECT_TRUE(doc->FFacingPages);
    EXPECT_TRUE(doc->FMirrorMargins);
    EXPECT_TRUE(doc->FGutterAtTop);
    EXPECT_EQ(doc->FDefaultTabTwips, c.Kept) << c.Tab;
  }
  // A DOP that the stream cuts after its first bytes keeps the rest unchanged.
  TWordFileBuilder b;
  b.Table.resize(64);
  b.Table.push_back(1);
  b.Pairs[31] = {64, 84};
  b.TableName = u"1Table";
  auto doc = Load(b.Build());
  // The container rounds the stream to a mini sector; what lies there is zeros.
  EXPECT_TRUE(doc->FDopRead);
  EXPECT_EQ(doc->FDefaultTabTwips, 0);
  EXPECT_FALSE(doc->FGutterAtTop);
}

TEST(WordDocument, RunsOfOnePageShareTheirException) {
  TWordFileBuilder b;
  // Page 3: three runs, the first and third pointing at one grpprl (bold), the second at none.
  const std::vector<uint8_t> bold = {0x35, 0x08, 0x01};
  b.Pages.push_back({3, ChpxPage({0x800, 0x810, 0x820, 0x830}, {0xF0, 0, 0xF0}, {{0xF0, bold}})});
  // Page 4: the same bytes again, and a deletion mark.
  b.Pages.push_back({4, ChpxPage({0x830, 0x840, 0x850}, {0xF0, 0xE0}, {{0xF0, bold}, {0xE0, {0x00, 0x08, 0x01}}})});
  b.AddBte(12, 16, {3, 4});
  auto doc = Load(b.Build());
  ASSERT_EQ(doc->FCharRuns.size(), 4u);
  EXPECT_EQ(doc->FCharRuns[0].FcStart, 0x800);
  EXPECT_EQ(doc->FCharRuns[0].FcLast, 0x80F);
  // The run without an exception has no entry.
  EXPECT_EQ(doc->FCharRuns[1].FcStart, 0x820);
  EXPECT_EQ(doc->FCharRuns[0].Props, doc->FCharRuns[1].Props);
  EXPECT_NE(doc->FCharRuns[2].Props, doc->FCharRuns[0].Props);
  EXPECT_TRUE(doc->FCharRuns[2].Props->DirectProps.IsTrue(0x0835));
  EXPECT_EQ(doc->FPropertySets->Count(), 3);
  EXPECT_TRUE(doc->FHasDeletedRuns);
  EXPECT_TRUE(doc->FCharRuns[3].Props->DirectProps.IsDeleted());
}

// A run that ends at FC 0x80000000 (the first FC past the signed range) ends at the
// largest FC before it: its last FC was that end minus one in a signed int, which overflowed.
TEST(WordDocument, ARunEndingPastTheSignedRangeEndsAtTheLargestFc) {
  TWordFileBuilder b;
  const std::vector<uint8_t> bold = {0x35, 0x08, 0x01};
  b.Pages.push_back({3, ChpxPage({0x7FFFFFF0, 0x80000000}, {0xF0}, {{0xF0, bold}})});
  b.AddBte(12, 16, {3});
  const std::vector<uint8_t> papx = {3, 7, 0, 0x16, 0x24, 0x01, 0};
  b.Pages.push_back({5, PapxPage({0x7FFFFFF0, 0x80000000}, {0xE0}, {{0xE0, papx}})});
  b.AddBte(13, 16, {5});
  auto doc = Load(b.Build());
  ASSERT_EQ(doc->FCharRuns.size(), 1u);
  EXPECT_EQ(doc->FCharRuns[0].FcStart, 0x7FFFFFF0);
  EXPECT_EQ(doc->FCharRuns[0].FcLast, 0x7FFFFFFF);
  ASSERT_EQ(doc->FParaRuns.size(), 1u);
  EXPECT_EQ(doc->FParaRuns[0].FcLast, 0x7FFFFFFF);
}

TEST(WordDocument, ParagraphExceptionsCarryTheirStyle) {
  TWordFileBuilder b;
  // cb 3: istd 7, sprmPFInTable on, one pad byte; the second run: cb 0, then cb' 3.
  const std::vector<uint8_t> papx = {3, 7, 0, 0x16, 0x24, 0x01, 0};
  const std::vector<uint8_t> papx0 = {0, 3, 9, 0, 0x17, 0x24, 0x01, 0};
  b.Pages.push_back({2, PapxPage({0x400, 0x410, 0x420, 0x430}, {0xE0, 0xD0, 0xE0}, {{0xE0, papx}, {0xD0, papx0}})});
  b.Pages.push_back({5, PapxPage({0x430, 0x440}, {0xE0}, {{0xE0, papx}})});
  b.AddBte(13, 16, {2, 5});
  b.RgLw[3] = 100000;
  auto doc = Load(b.Build());
  ASSERT_EQ(doc->FParaRuns.size(), 4u);
  const vyk::TWordParaStyle* first = doc->FParaRuns[0].Props;
  EXPECT_EQ(first, doc->FParaRuns[2].Props);
  EXPECT_NE(first, doc->FParaRuns[3].Props);
  EXPECT_EQ(first->DirectProps.Istd, 7);
  EXPECT_TRUE(first->DirectProps.InTable());
  EXPECT_EQ(first->DirectProps.Props.size(), 1u);
  const vyk::TWordParaStyle* second = doc->FParaRuns[1].Props;
  EXPECT_EQ(second->DirectProps.Istd, 9);
  EXPECT_TRUE(second->DirectProps.IsRowEnd());
  EXPECT_EQ(doc->FParaRuns[3].FcLast, 0x43F);
  EXPECT_EQ(doc->FPropertySets->Count(), 3);
}

// A paragraph whose properties lie in the Data stream (sprmPHugePapx at offset 4).
TEST(WordDocument, HugePapxReadsTheDataStreamAndNeedsIt) {
  TWordFileBuilder b;
  const std::vector<uint8_t> papx = {4, 0, 0, 0x46, 0x66, 4, 0, 0, 0};
  b.Pages.push_back({2, PapxPage({0x400, 0x410}, {0xE0}, {{0xE0, papx}})});
  b.AddBte(13, 16, {2});
  b.RgLw[3] = 100000;
  EXPECT_EQ(LoadError(b.Build()), "DirEntry Data not found");
  tests::office::TCompoundFileBuilder cfb;
  cfb.Add(u"WordDocument", b.WordStream());
  cfb.Add(u"1Table", b.Table);
  cfb.Add(u"Data", {9, 9, 9, 9, 3, 0, 0x03, 0x24, 2});
  auto doc = Load(cfb.Build());
  ASSERT_EQ(doc->FParaRuns.size(), 1u);
  const vyk::TWordPropertyList& merged = doc->FParaRuns[0].Props->MergedProps;
  ASSERT_EQ(merged.Props.size(), 1u);
  EXPECT_EQ(merged.Props[0].Sprm, 0x2403);
  EXPECT_EQ(merged.Props[0].Byte(0), 2);
}

TEST(WordDocument, TablesThatLeaveTheirStreamsAreNotFollowed) {
  TWordFileBuilder b;
  const std::vector<uint8_t> bold = {0x35, 0x08, 0x01};
  b.Pages.push_back({3, ChpxPage({0x800, 0x810}, {0xF0}, {{0xF0, bold}})});
  // Page numbers far outside the WordDocument stream, and a page whose crun is larger than a page holds.
  std::vector<uint8_t> big = ChpxPage({0x800, 0x810}, {0xF0}, {{0xF0, bold}});
  big[511] = 120;
  b.Pages.push_back({6, big});
  // Page 3 named again (also through the high bits the page number ignores) adds no runs.
  b.AddBte(12, 16, {3, 0x3FFFFF, 6, 1000, 3, 0xC0000003});
  // An lcb far beyond the table stream: only the pairs it holds are read.
  b.Pairs[12].second = 0x7FFFFFF0;
  // A paragraph PLC that starts past the stream's end.
  b.Pairs[13] = {0x100000, 64};
  auto doc = Load(b.Build());
  ASSERT_EQ(doc->FCharRuns.size(), 1u);
  EXPECT_TRUE(doc->FCharRuns[0].Props->DirectProps.IsTrue(0x0835));
  EXPECT_TRUE(doc->FParaRuns.empty());
}

TEST(WordDocument, AGrpprlLongerThanItsPageReadsZeros) {
  TWordFileBuilder b;
  std::vector<uint8_t> page = ChpxPage({0x800, 0x810}, {0xFE}, {});
  // At the page's last bytes: cb 200, a variable sprm whose operand runs past the page.
  page[0x1FC] = 200;
  page[0x1FD] = 0x0C;
  page[0x1FE] = 0xC6;
  b.Pages.push_back({3, page});
  b.AddBte(12, 16, {3});
  auto doc = Load(b.Build());
  ASSERT_EQ(doc->FCharRuns.size(), 1u);
  EXPECT_TRUE(doc->FCharRuns[0].Props->DirectProps.Props.empty());
}

TEST(WordDocument, WordTwoTextBecomesParagraphs) {
  auto word2 = [](const std::string& Text, int32_t FcMin, int32_t FcMac) {
    std::vector<uint8_t> bytes(0x80 + Text.size(), 0);
    std::copy(Text.begin(), Text.end(), bytes.begin() + 0x80);
    PutWord(bytes, 0, 0xA5DB);
    PutDWord(bytes, 24, static_cast<uint32_t>(FcMin));
    PutDWord(bytes, 28, static_cast<uint32_t>(FcMac));
    return bytes;
  };
  const std::string text = "A\rB\xAD" "C";
  EXPECT_EQ(Utf8(Load(word2(text, 0x80, 0x85))->GetHTML()), "<p>A<br>B</p><p>C</p>");
  // The page is A4 with 16 px margins: it was "size: 0px 0px".
  const std::string styles = Utf8(Load(word2(text, 0x80, 0x85))->GetStyles());
  EXPECT_NE(styles.find("@page {size: A4 portrait; margin: 16px 16px 16px 16px}"), std::string::npos) << styles;
  EXPECT_EQ(Utf8(Load(word2("A<B\xAD", 0x80, 0x84))->GetHTML()), "<p>A&lt;B</p><p></p>");
  // fcMac past the file is lowered to its size.
  EXPECT_EQ(Utf8(Load(word2("xy", 0x80, 0x7FFFFFFF))->GetHTML()), "<p>xy</p>");
  // fcMin above fcMac: no text (not fcMac bytes from fcMin).
  auto reversed = Load(word2("xyz", 0x82, 0x81), true);
  EXPECT_EQ(Utf8(reversed->AsText(nullptr)), " ");
  auto negative = Load(word2("xyz", -5, 0x82));
  EXPECT_EQ(Utf8(negative->GetHTML()), "<p></p>");
  auto textMode = Load(word2(text, 0x80, 0x85), true);
  EXPECT_EQ(Utf8(textMode->AsText(nullptr)), "A\rB\u00ADC ");
  EXPECT_TRUE(textMode->GetHTML().empty());
}

TEST(WordDocument, TheDocumentCss) {
  const std::string rest =
      " } p {margin: 0px} table {border-collapse: collapse} a:link {text-decoration: none; color: inherit} td {padding: 3px "
      "3px}ol, ul {padding-left:0; margin:0} li {margin-left: 40px} h1,h2,h3,h4,h5 {font-size:initial;} "
      "h1,h2,h3,h4,h5,h6 {font-weight:inherit}";
  EXPECT_EQ(Utf8(TWordDocument::DocumentCss(u"", 24)), ".docbody, .part, div {" + rest);
  const std::pair<int32_t, std::string> sizes[] = {{24, "12pt"}, {21, "10.5pt"}, {1, ".5pt"}, {3287, "1643.5pt"}, {3288, "14px"}, {0, "14px"}};
  for (const auto& [hps, text] : sizes)
    EXPECT_EQ(Utf8(TWordDocument::DocumentCss(u"Arial", hps)), ".docbody, .part, div {font-family:Arial;font-size: " + text + ";" + rest);
  TWordFileBuilder b;
  // After the page rules (WordPageCssTest), with no classes and no lists.
  const std::string styles = Utf8(Load(b.Build())->GetStyles());
  const std::string docCss = " }\r\n.docbody, .part, div {" + rest;
  ASSERT_GE(styles.size(), docCss.size());
  EXPECT_EQ(styles.substr(styles.size() - docCss.size()), docCss);
}

TEST(WordDocument, NumPagesCapture) {
  TWordDocument doc;
  std::unique_ptr<vyk::THtmlNode> node(vyk::THtmlNode::Create(u"span"));
  const std::pair<const char16_t*, const char*> cases[] = {{u"12", "12"}, {u" 7 ", "7"}, {u"123456", ""}, {u"1a", ""}, {u"0", ""}, {u"", ""}};
  for (const auto& [text, attr] : cases) {
    node->SetAttr(u"data-vyk-numpages", u"");
    doc.FNumPagesText = text;
    doc.FNumPagesDepth = 2;
    doc.FlushNumPages(node.get());
    EXPECT_EQ(Utf8(node->GetAttribute(u"data-vyk-numpages")), attr) << Utf8(text);
    EXPECT_TRUE(doc.FNumPagesText.empty());
    EXPECT_EQ(doc.FNumPagesDepth, 0);
  }
  doc.FNumPagesText = u"5";
  doc.FlushNumPages(nullptr);
  EXPECT_TRUE(doc.FNumPagesText.empty());
}

TEST(WordDocument, AsTextStopsWhenTheCallbackSays) {
  TWordDocument doc;
  doc.FText.AddBlock(0, 3, 0, u"one", true, 0, -1);
  doc.FText.AddBlock(10, 13, 3, u"two", true, 0, -1);
  EXPECT_EQ(Utf8(doc.AsText(nullptr)), "one two ");
  int calls = 0;
  EXPECT_EQ(Utf8(doc.AsText([&](vyk::TObject* Sender, vyk::TFastString&) {
              EXPECT_EQ(Sender, &doc);
              ++calls;
              return false;
            })),
            "one ");
  EXPECT_EQ(calls, 1);
}

class TPictureAskingDocument : public TWordDocument {
 public:
  int32_t Asked = -1;
  vyk::THtBytes GetPicture(int32_t Index) override {
    Asked = Index;
    return {1, 2, 3};
  }
};

TEST(WordDocument, ImagesByName) {
  TPictureAskingDocument doc;
  doc.FPictures.resize(3);
  EXPECT_TRUE(doc.GetImage(u"P3").empty());
  EXPECT_TRUE(doc.GetImage(u"PX").empty());
  EXPECT_TRUE(doc.GetImage(u"P-1").empty());
  EXPECT_EQ(doc.Asked, -1);
  EXPECT_EQ(doc.GetImage(u"7").size(), 3u);
  EXPECT_EQ(doc.Asked, 7);
}

TEST(WordDocument, NodeHelpersAndLookUps) {
  TWordFileBuilder b;
  auto doc = Load(b.Build());
  ASSERT_NE(doc->FBodyNode, nullptr);
  EXPECT_EQ(doc->FNode, doc->FBodyNode);
  vyk::THtmlNode* p = doc->AddChild(u"p");
  EXPECT_EQ(doc->FNode, doc->FBodyNode);
  doc->SetNode(p);
  doc->AddText(u"a\x01" u"b\tc\x1f");
  doc->AddText(u"\x02\x03");
  EXPECT_EQ(p->Count(), 1);
  EXPECT_EQ(Utf8(doc->FRoot->InnerHTML()), "<div class=\"part docbody\"><p>ab\tc</p></div>");
  EXPECT_EQ(Utf8(doc->GetFontName(0)), "");
  doc->FFonts.emplace_back().Name = u"Arial";
  EXPECT_EQ(Utf8(doc->GetFontName(0)), "Arial");
  EXPECT_EQ(Utf8(doc->GetFontName(1)), "");
  doc->FFloatPics.resize(2);
  doc->FFloatPics[0].Cp = 5;
  doc->FFloatPics[1].Cp = 9;
  EXPECT_EQ(doc->FindFloatPic(6, 9), 1);
  EXPECT_EQ(doc->FindFloatPic(10, 20), -1);
  EXPECT_EQ(doc->FindFootnote(0, 10), -1);
  doc->FText.AddBlock(100, 109, 0, u"0123456789", true, 0, -1);
  doc->FFootnotes = {{3, {}}, {8, {}}};
  EXPECT_EQ(doc->FindFootnote(104, 108), 1);
  EXPECT_EQ(doc->FindFootnote(100, 101), -1);
  EXPECT_THROW(doc->DataStream(), vyk::EHtOfficeFileCorrupted);
  EXPECT_EQ(vyk::TDOCConverterInt().DocumentClass(), &TWordDocument::ClassInfo);
  EXPECT_TRUE(TWordDocument::ClassInfo.HasTextMode());
  EXPECT_FALSE(TWordDocument::ClassInfo.HasFixedLayout());
}

TEST(WordDocument, TheLastBodyParagraphEndsWithTheMainText) {
  TWordDocument doc;
  EXPECT_EQ(doc.LastBodyParagraph(), -1);
  doc.FText.AddBlock(0, 99, 0, vyk::String(100, u'x'), true, 0, -1);
  doc.FFibRgLw[3] = 50;
  doc.FParaRuns = {{0, 9, nullptr}, {10, 49, nullptr}, {50, 79, nullptr}, {80, 99, nullptr}};
  EXPECT_EQ(doc.LastBodyParagraph(), 1);
  doc.FFibRgLw[3] = 5;
  EXPECT_EQ(doc.LastBodyParagraph(), 0);
}

TEST(WordDocument, TheTitleComesFromTheFirstHeadingOfTheBody) {
  struct TCase {
    const char16_t* Body;
    const char* Title;
  };
  const TCase cases[] = {
      {u"<table><tr><td>x</td></tr></table><div> </div><h2> Heading </h2><h1>Later</h1>", "Heading"},
      {u"<doc-section size=\"1px 1px\"></doc-section><h1>First</h1>", "First"},
      {u"<div>text</div><h1>Heading</h1>", ""},
      {u"<h1>Only child</h1>", ""},
      {u"<div></div><div>x</div><h1>Heading</h1>", ""},
  };
  for (const TCase& c : cases) {
    TWordDocument doc;
    doc.FRoot.reset(vyk::THtmlNode::Create(vyk::String()));
    vyk::THtmlNode* div = vyk::THtmlNode::Create(u"div");
    doc.FRoot->AddNode(div);
    doc.FBodyNode = div;
    div->Parse(c.Body, true);
    doc.TakeTitle();
    EXPECT_EQ(Utf8(doc.Title), c.Title) << Utf8(div->InnerHTML());
  }
  TWordDocument given;
  given.Title = u"Given";
  given.TakeTitle();
  EXPECT_EQ(Utf8(given.Title), "Given");
}

TEST(WordDocument, InputThatIsNoWordFile) {
  EXPECT_THROW(Load(std::vector<uint8_t>(600, 0x41)), vyk::EHtOfficeFileCorrupted);
  tests::office::TCompoundFileBuilder cfb;
  cfb.Add(u"Other", std::vector<uint8_t>(100, 0));
  EXPECT_EQ(LoadError(cfb.Build()), "DirEntry WordDocument not found");
}

}  // namespace
}  // namespace tests::word
