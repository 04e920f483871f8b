/*
 * Turns a Word binary file into HTML, or into bare text when only that is wanted. ParseDocument
 * looks at the first two bytes: a Word 2 file is read directly, while other input is opened as a
 * compound file whose FIB decides which stream holds the tables. The tables fill shared members
 * (text, fonts, styles, runs, sections), and the order of the reads matters because later steps
 * rely on them. The body then grows as nodes under FNode inside the tree FRoot owns, and that tree
 * is serialised at the end, behind the headers and footers. AsText and GetImage answer from what
 * parsing left behind.
 */
#include "vyk/htoffice/word/WordDocument.h"

#include <algorithm>

#include "platform/rtl/BinaryStream.h"
#include "vyk/htmlcss/StyleIndexer.h"
#include "vyk/htmlpars/HtmlNode.h"
#include "vyk/htmlpars/HtmlOutput.h"
#include "vyk/htoffice/BinaryHelpers.h"
#include "vyk/htoffice/CDFContainer.h"
#include "vyk/htoffice/OfficeErrors.h"
#include "vyk/htoffice/OfficeTextHelpers.h"
#include "vyk/htoffice/officeart/OfficeArtShapes.h"
#include "vyk/htutils/Numbers.h"
#include "vyk/htutils/ObjectList.h"
#include "vyk/htutils/StringUtils.h"
#include "vyk/htoffice/word/WordCharCss.h"

namespace vyk {

HT_OFFICE_DOCUMENT_CLASS_IMPL(TWordDocument, THtOfficeBinaryDocument);

namespace {

// AsText's builder starts with room for this many characters.
constexpr int32_t kTextChunk = 65535;
// The mark that ends a table cell (and a row).
constexpr char16_t kCellMark = 7;
// NUMPAGES results longer than this are not page counts.
constexpr size_t kMaxNumPagesDigits = 5;
constexpr int32_t kMaxNumPages = 99999;
// The font size code of Word 6/95 property lists, and Word's size where none is given.
constexpr uint16_t kWord6CHps = 99;
// In half-points, so 20 is 10 points.
constexpr int32_t kWord6DefaultSizeHps = 20;

// Little-endian, so the bytes 60 01 00 00 give 0x160, or 352. Each byte is widened to unsigned
// before its shift, which keeps a high byte of 0x80 or more out of the sign bit. Four readable
// bytes must lie at P.
uint32_t DWordAt(const uint8_t* P) {
  return static_cast<uint32_t>(P[0]) | static_cast<uint32_t>(P[1]) << 8 | static_cast<uint32_t>(P[2]) << 16 |
         static_cast<uint32_t>(P[3]) << 24;
}

// A stream may deliver fewer bytes than asked for, so reading goes on until Count is reached or a
// read gives nothing. A short stream raises no error here: the caller gets the smaller count and
// the rest of its buffer stays as it was.
size_t ReadFully(platform::TStream& Stream, uint8_t* Buffer, size_t Count) {
  size_t got = 0;
  while (got < Count) {
    const size_t n = Stream.Read(Buffer + got, Count - got);
    if (n == 0) break;
    got += n;
  }
  return got;
}

// Encoded text with every CR written as a line break.
String ParagraphText(std::u16string_view Piece) {
  String out;
  size_t start = 0;
  for (;;) {
    const size_t cr = Piece.find(u'\r', start);
    // Each stretch is encoded before the break is added, since encoding the joined text would turn
    // the tag itself into visible characters. Without a further CR the count is npos, which takes
    // the rest of the piece.
    out += HtEncodeEntities(String(Piece.substr(start, cr == std::u16string_view::npos ? cr : cr - start)));
    if (cr == std::u16string_view::npos) break;
    out += u"<br>";
    start = cr + 1;
  }
  return out;
}

// The stream of that name, cut to its directory size.
std::unique_ptr<platform::TMemoryStream> OpenWordStream(TCDFContainer& Container, const String& Name) {
  const int32_t index = Container.IndexOf(Name);
  if (index < 0) return Container.OpenStream(Name);  // raises "DirEntry %s not found"
  std::vector<uint8_t> bytes = Container.GetStream(index)->Bytes();
  // The container rounds a small stream up to its sector; the tables end with the stream.
  const int32_t size = Container.Entries()[static_cast<size_t>(index)].Size;
  // Only ever shortens: a negative directory size, or one beyond the bytes held, leaves the stream
  // as the container gave it.
  if (size >= 0 && static_cast<size_t>(size) < bytes.size()) bytes.resize(static_cast<size_t>(size));
  return std::make_unique<platform::TMemoryStream>(std::move(bytes));
}

}  // namespace

TWordDocument::TWordDocument() = default;

// FNode and FBodyNode are plain pointers into the tree of FRoot, so they must not be used once it
// is reset.
TWordDocument::~TWordDocument() {
  FTableStream.reset();
  FDataStream.reset();
  FRoot.reset();
  FShapes.reset();
  FStyleIndexer.reset();
  FPropertySets.reset();
  FText.DisposeBlocks();
  FWordStream.reset();
}

// The vyk:: prefix is needed in these three: without it the name would find the member itself,
// which hides the free function of the same name.
bool TWordDocument::FibEncrypted() const { return vyk::FibEncrypted(FFib) != 0; }
bool TWordDocument::FibWhichTableStream() const { return vyk::FibWhichTableStream(FFib) != 0; }
bool TWordDocument::FibFarEast() const { return vyk::FibFarEast(FFib) != 0; }

void TWordDocument::ParseDocument() {
  if (!Stream) throw EHtOfficeException(std::string_view("No input stream"));
  const int64_t start = Stream->Position();
  uint8_t magic[2] = {};
  const size_t got = ReadFully(*Stream, magic, 2);
  // Both ways of reading start from this position, so the two bytes looked at are given back
  // first.
  Stream->Seek(start, platform::SeekOrigin::Beginning);
  // The identifier is stored low byte first: DB A5 reads as 0xA5DB. Input shorter than two bytes
  // falls through to the compound file reader.
  if (got == 2 && (magic[0] | magic[1] << 8) == kWord2Ident) {
    ParseWord2();
    return;
  }
  THtOfficeBinaryDocument::ParseDocument();
  FWordStream = OpenWordStream(*Container, u"WordDocument");
  // The FIB comes before everything else, because the encryption flag, the choice of table stream
  // and the table offsets are all taken from it.
  ReadFib();
  if (FibEncrypted()) throw EHtOfficeFileEncrypted(std::string_view("File is encrypted"));
  ChooseTableStream();
  ReadText();
  // AsText needs nothing but the text blocks, so text mode ends before the formatting tables and
  // leaves Html and the node tree unfilled.
  if (TextMode) return;
  FShapes = std::make_unique<TOfficeArtShapes>(true);
  FStyleIndexer = std::make_unique<TStyleIndexer>();
  ReadFontTable();
  ReadDop();
  ReadFootnotes();
  ReadEndnotes();
  ReadListTables();
  ReadTextBoxes();
  ReadOfficeArtContent();
  // A Word 6/95 FIB has its offset and length pairs at fixed bytes, the length four bytes behind
  // its offset (0x60 and 0x64). Later files address them by pair number.
  if (IsWord95()) {
    ReadStyleSheet(DWordAt(&FFib95[0x60]), DWordAt(&FFib95[0x64]));
    ReadSections(DWordAt(&FFib95[0x88]), DWordAt(&FFib95[0x8C]));
  } else {
    ReadStyleSheet(PairFc(wfib::kStshf), PairLcb(wfib::kStshf));
    ReadParagraphPages(PairFc(wfib::kPlcfBtePapx), PairLcb(wfib::kPlcfBtePapx));
    ReadSections(PairFc(wfib::kPlcfSed), PairLcb(wfib::kPlcfSed));
  }
  ReadCharacterPages();
  // Both steps rework paragraph and character runs together, so they have to wait until both kinds
  // of page are read.
  if (!IsWord95()) {
    PutPiecesInTextOrder();
    MapRunsOntoText();
  }
  ReadHeadersFooters();
  WriteDocumentCss();
  MakeSkeleton();
  WriteSectionGeometry();
  if (IsWord95()) {
    WriteWord95Text();
    return;
  }
  const int32_t last = LastBodyParagraph();
  FListsActive = true;
  // LastBodyParagraph gives -1 for a document without runs, and then no paragraph is converted.
  if (last >= 0) ConvertParagraphs(0, std::min(MaxRows, last));
  WriteEndnotes();
  GroupColumns();
  ApplyExtLeading(FRoot.get());
  TakeTitle();
  // The running boxes before the body, headers first.
  for (const THtHeaderFooterList* list : {&FHeaders, &FFooters})
    for (int32_t i = 0; i < list->Count(); ++i) Html.Add(list->Items(i)->GetHTML());
  // The tree becomes text only here. Whatever changes nodes, such as column grouping or line
  // heights, must run earlier or it would not reach the output.
  Html.Add(FRoot->InnerHTML());
}

void TWordDocument::ParseWord2() {
  const int64_t start = Stream->Position();
  int64_t size = Stream->Size() - start;
  uint8_t head[32] = {};
  ReadFully(*Stream, head, sizeof head);
  // Both offsets count from the start of the document, and are taken as signed so that one with
  // its top bit set turns negative and is rejected below. The end is held to the bytes present:
  // with fcMin 384, fcMac 1000 and 900 bytes, 516 bytes are read.
  const int64_t fcMin = static_cast<int32_t>(DWordAt(head + 24));
  const int64_t fcMac = std::min<int64_t>(static_cast<int32_t>(DWordAt(head + 28)), size);
  // Only the bytes between the two that the file holds; a reversed range is no text.
  const int64_t length = fcMin >= 0 && fcMin < fcMac ? fcMac - fcMin : 0;
  String text;
  if (length > 0) {
    Stream->Seek(start + fcMin, platform::SeekOrigin::Beginning);
    text = ReadCodePageString(*Stream, static_cast<int32_t>(length), FCodePage);
  }
  FText.AddBlock(0, static_cast<int32_t>(length), 0, text, true, 0, static_cast<int32_t>(text.size()));
  if (TextMode) return;
  // No section table is read: the default page with 16 px margins.
  SetDefaultPageSize();
  std::u16string_view rest(text);
  for (;;) {
    // U+00AD separates paragraphs in this text, while a CR inside one becomes a line break. Empty
    // text still gives one empty paragraph, since the loop writes before it tests for the end.
    const size_t cut = rest.find(u'\u00AD');
    Html.Add(u"<p>").Add(ParagraphText(rest.substr(0, cut))).Add(u"</p>");
    if (cut == std::u16string_view::npos) break;
    rest = rest.substr(cut + 1);
  }
}

// Word 6/95 keeps its tables in the main stream itself. For later files the FIB flag selects
// 1Table; with the flag clear 0Table is preferred, and 1Table stands in when it is not found. A
// chosen stream that does not exist raises an error in OpenWordStream.
void TWordDocument::ChooseTableStream() {
  String name;
  if (IsWord95())
    name = u"WordDocument";
  else if (FibWhichTableStream())
    name = u"1Table";
  else
    name = Container->IndexOf(u"0Table") > 0 ? u"0Table" : u"1Table";
  FTableStream = OpenWordStream(*Container, name);
}

String TWordDocument::DocumentCss(const String& FontFamily, int32_t DefaultSizeHps) {
  String css(u".docbody, .part, div {");
  if (!FontFamily.empty()) {
    String size(u"14px");
    // The size is in half-points: 21 gives 10.5pt. Zero, negative or unbelievably large sizes keep
    // 14px. Without a font family no size is written either.
    if (DefaultSizeHps > 0 && DefaultSizeHps < kMaxDefaultFontHps) {
      size = HtFloatToStr(DefaultSizeHps / 2.0, 1) + u"pt";
    }
    css += u"font-family:" + FontFamily + u";font-size: " + size + u";";
  }
  css += u" } p {margin: 0px} table {border-collapse: collapse} a:link {text-decoration: none; color: inherit} td "
         u"{padding: 3px 3px}";
  css += u"ol, ul {padding-left:0; margin:0} li {margin-left: 40px} ";
  css += u"h1,h2,h3,h4,h5 {font-size:initial;}";
  css += u" h1,h2,h3,h4,h5,h6 {font-weight:inherit}";
  return css;
}

void TWordDocument::WriteDocumentCss() {
  // Fonts and style sheet must have been read by now. An index outside the font table leaves the
  // family empty, so DocumentCss names no font.
  const int32_t index = FibFarEast() ? FStyleSheet.DefaultFontFarEast : FStyleSheet.DefaultFontAscii;
  String family;
  if (index >= 0 && static_cast<size_t>(index) < FFonts.size()) family = vyk::FontFamilyCss(FFonts[static_cast<size_t>(index)]);
  FDocCss = DocumentCss(family, DefaultFontSizeHps());
}

void TWordDocument::MakeSkeleton() {
  FRoot.reset(THtmlNode::Create(String()));
  FRoot->Parse(u"<div class=\"part docbody\"></div>", true);
  // FNode moves as content is added, while FBodyNode stays on this div for the steps that later go
  // over the finished body. Should the div not be found, the root serves as both.
  FNode = FRoot->FindNode(u"div") ? static_cast<THtmlNode*>(FRoot->FindNode(u"div")) : FRoot.get();
  FBodyNode = FNode;
}

void TWordDocument::WriteWord95Text() {
  THtmlNode* p = AddChild(u"p");
  FNode = p;
  // The Normal style's size (Word 6 sprmCHps, code 99), else Word's 10 points: the
  // plain text keeps the lines of the page its margins give.
  int32_t hps = kWord6DefaultSizeHps;
  // When the property list holds several usable sizes, the last one wins. The operand length is
  // tested before its word is read.
  if (const TWordStyleItem* normal = DefaultSizeStyle())
    for (const TWordProperty& prop : normal->Props.Props) {
      if (prop.Sprm == kWord6CHps && prop.Operand.size() >= 2 && prop.AsWord() > 0 && prop.AsWord() < kMaxDefaultFontHps)
        hps = prop.AsWord();
    }
  p->SetAttr(u"style", u"white-space: pre-wrap; font-size: " + HtFloatToStr(hps / 2.0, 1) + u"pt");
  // AddText drops the cell marks, which ran the words of neighbouring cells together:
  // each run of them (a cell's end, empty cells, a row's end) becomes one blank.
  bool inMarks = false;
  // The flag lives outside the loop, so marks that run on from one block into the next still give
  // a single blank: "a", two marks, "b" becomes "a b".
  for (TWordTextBlock* b = FText.First; b; b = b->Next) {
    String text;
    text.reserve(b->Text.size());
    for (char16_t c : b->Text) {
      if (c != kCellMark)
        text.push_back(c);
      else if (!inMarks)
        text.push_back(u' ');
      inMarks = c == kCellMark;
    }
    AddText(text);
  }
  Html.Add(FRoot->InnerHTML());
}

int32_t TWordDocument::LastBodyParagraph() const {
  // The loop's unsigned index would wrap round on an empty list, so that case leaves first. The
  // search goes backwards because runs of other stories can follow the main text, and run 0 is the
  // answer without being tested.
  if (FParaRuns.empty()) return -1;
  for (size_t i = FParaRuns.size() - 1; i >= 1; --i)
    if (FText.FcToCp(FParaRuns[i].FcLast) <= CcpText()) return static_cast<int32_t>(i);
  return 0;
}

void TWordDocument::TakeTitle() {
  // A title already set is kept, and a body with fewer than two children gives none. Tables and
  // untagged nodes are passed over, as are blank paragraphs; the first ordinary paragraph with
  // text ends the search, so a heading further down is not taken.
  if (!Title.empty() || !FBodyNode || FBodyNode->Count() <= 1) return;
  for (int32_t i = 0; i < FBodyNode->Count(); ++i) {
    THtNode* child = FBodyNode->GetNode(i);
    if (child->Tag().empty() || child->Tag() == u"table") continue;
    // The paragraph mark's no-break space is no part of a title.
    String content = child->TextContent();
    std::replace(content.begin(), content.end(), u'\u00A0', u' ');
    const String text = HtTrim(content);
    if (child->Tag()[0] == u'h') {
      Title = text;
      return;
    }
    if (!text.empty()) return;
  }
}

String TWordDocument::GetFontName(int32_t Index) {
  if (Index < 0 || static_cast<size_t>(Index) >= FFonts.size()) return {};
  return FFonts[static_cast<size_t>(Index)].Name;
}

String TWordDocument::AsText(const THtTextCallback& OnText) {
  TFastString builder(kTextChunk);
  // In CP order: a fast-saved file keeps later edits in pieces at higher FCs.
  for (const TWordTextBlock* block = FText.First; block; block = block->Next) {
    builder.Add(block->Text).AddChar(u' ');
    // The callback sees all text gathered so far, and its false stops the walk; the text up to
    // that point is still returned.
    if (OnText && !OnText(this, builder)) break;
  }
  return builder.AsString();
}

THtBytes TWordDocument::GetImage(const String& Name) {
  if (Name.empty() || Name[0] != u'P') return THtOfficeBinaryDocument::GetImage(Name);
  const String rest = Name.substr(1);
  // "P0" is the first picture written. At most nine digits are accepted, so the conversion cannot
  // overflow, and names such as "P" or "P1x" give no bytes. The list fills while the body is
  // converted, so a name means nothing before that.
  if (rest.empty() || rest.size() > 9 || !std::all_of(rest.begin(), rest.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; }))
    return {};
  const int64_t n = std::stoll(platform::StringToUtf8(rest));
  if (n >= static_cast<int64_t>(FPictures.size())) return {};
  return ReadPictureBlip(FPictures[static_cast<size_t>(n)]);
}

THtmlNode* TWordDocument::AddChild(const String& Tag) {
  THtmlNode* node = THtmlNode::Create(Tag);
  FNode->AddNode(node);
  return node;
}

void TWordDocument::AddText(const String& Text) {
  String kept;
  kept.reserve(Text.size());
  for (char16_t c : Text)
    if (c >= 32 || c == 9 || c == 10 || c == 13) kept.push_back(c);
  // Text made up only of dropped control characters adds no node, so no empty text node appears in
  // the tree.
  if (kept.empty()) return;
  THtmlNode* node = THtmlNode::Create(String());
  node->SetContent(kept);
  FNode->AddNode(node);
}

platform::TMemoryStream& TWordDocument::DataStream() {
  // The stream is kept after the first call. When the file has none, OpenWordStream raises and
  // nothing is stored, so a later call tries again.
  if (!FDataStream) FDataStream = OpenWordStream(*Container, u"Data");
  return *FDataStream;
}

int32_t TWordDocument::FindFloatPic(int32_t CpFrom, int32_t CpTo) const {
  // Both ends count as inside, and the first match in table order wins, which need not be the one
  // with the lowest CP.
  for (size_t i = 0; i < FFloatPics.size(); ++i)
    if (FFloatPics[i].Cp >= CpFrom && FFloatPics[i].Cp <= CpTo) return static_cast<int32_t>(i);
  return -1;
}

namespace {

int32_t FindNote(const TWordText& Text, const std::vector<TWordFootnote>& Notes, int32_t FcFrom, int32_t FcTo,
                 int32_t From) {
  int32_t cpFrom = 0;
  int32_t cpTo = 0;
  // Runs carry FCs but references are stored as CPs, so the range is converted first; one that
  // cannot be converted finds nothing. From lets a caller step through several notes: with
  // references at CP 5 and 9 and a range of 4 to 10, From 0 gives 0, From 1 gives 1 and From 2
  // gives -1.
  if (Notes.empty() || From < 0 || !Text.FcRangeToCp(FcFrom, FcTo, cpFrom, cpTo)) return -1;
  for (size_t i = static_cast<size_t>(From); i < Notes.size(); ++i)
    if (Notes[i].RefCp >= cpFrom && Notes[i].RefCp <= cpTo) return static_cast<int32_t>(i);
  return -1;
}

}  // namespace

int32_t TWordDocument::FindFootnote(int32_t FcFrom, int32_t FcTo, int32_t From) const {
  return FindNote(FText, FFootnotes, FcFrom, FcTo, From);
}

int32_t TWordDocument::FindEndnote(int32_t FcFrom, int32_t FcTo, int32_t From) const {
  return FindNote(FText, FEndnotes, FcFrom, FcTo, From);
}

void TWordDocument::FlushNumPages(THtmlNode* Node) {
  const String text = HtTrim(FNumPagesText);
  int32_t number = 0;
  // Only plain digits count: "12" is written as 12, while "1,024" or "xii" leaves the number at 0
  // and sets no attribute. The length limit also keeps the sum within an int32_t.
  if (!text.empty() && text.size() <= kMaxNumPagesDigits &&
      std::all_of(text.begin(), text.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; }))
    for (char16_t c : text) number = number * 10 + (c - u'0');
  if (number >= 1 && number <= kMaxNumPages && Node) Node->SetAttr(u"data-vyk-numpages", platform::AsciiToString(std::to_string(number)));
  // The capture is cleared even when its text was refused or Node is null, so that it cannot run
  // into the next field's result.
  FNumPagesDepth = 0;
  FNumPagesText.clear();
}

const THtClassInfo* TDOCConverterInt::DocumentClass() { return &TWordDocument::ClassInfo; }

}  // namespace vyk
