// The section table ([MS-DOC] PlcfSed): each section's page size, margins with the
// gutter, break kind, page numbering and columns; and the column markers the body
// conversion leaves at section changes, later grouped into CSS column blocks or blocks
// whose side margins shift.
#include <algorithm>
#include <cstdlib>

#include "platform/rtl/BinaryStream.h"
#include "vyk/htmlpars/HtmlNode.h"
#include "vyk/htmlpars/NodeList.h"
#include "vyk/htoffice/OfficeUnits.h"
#include "vyk/htoffice/word/WordDocument.h"
#include "vyk/htoffice/word/WordSections.h"
#include "vyk/htutils/Numbers.h"

namespace vyk {

namespace {

namespace sprm {
constexpr uint16_t kSFEvenlySpaced = 0x3005;
constexpr uint16_t kSBkc = 0x3009;
constexpr uint16_t kSFTitlePage = 0x300A;
constexpr uint16_t kSCcolumns = 0x500B;
constexpr uint16_t kSDxaColumns = 0x900C;
constexpr uint16_t kSFPgnRestart = 0x3011;
constexpr uint16_t kSDyaHdrTop = 0xB017;
constexpr uint16_t kSDyaHdrBottom = 0xB018;
constexpr uint16_t kSLBetween = 0x3019;
constexpr uint16_t kSPgnStart97 = 0x501C;
constexpr uint16_t kSXaPage = 0xB01F;
constexpr uint16_t kSYaPage = 0xB020;
constexpr uint16_t kSDxaLeft = 0xB021;
constexpr uint16_t kSDxaRight = 0xB022;
constexpr uint16_t kSDyaTop = 0x9023;
constexpr uint16_t kSDyaBottom = 0x9024;
constexpr uint16_t kSDzaGutter = 0xB025;
constexpr uint16_t kSFRTLGutter = 0x322A;
constexpr uint16_t kSPgnStart = 0x7044;
constexpr uint16_t kSDxaColWidth = 0xF203;
constexpr uint16_t kSDxaColSpacing = 0xF204;
}  // namespace sprm

// A4 in twips, the page of a section that gives none.
constexpr int32_t kDefaultPageWidthTw = 11910;
constexpr int32_t kDefaultPageHeightTw = 16845;
constexpr int32_t kDefaultHeaderDistTw = 720;
constexpr int32_t kDefaultColumnSpacingTw = 720;
// This cap also bounds the vectors that ColumnValues sizes from the column count.
constexpr int32_t kMaxColumns = 45;
// A PlcfSed holds n + 1 CPs and n 12-byte SEDs.
constexpr uint32_t kSedSize = 12;
// One 4-byte CP plus one SED, so a table of 36 bytes describes (36 - 4) / 16 = 2 sections.
constexpr uint32_t kSedEntrySize = 16;
// The margins of a document without a section table.
constexpr int32_t kNoSectionMarginPx = 16;

// Reads low byte first and without a bounds check; ReadSections cuts its count to what the table
// holds before it passes an offset.
uint32_t DWordAt(std::span<const uint8_t> B, size_t At) {
  return static_cast<uint32_t>(B[At]) | static_cast<uint32_t>(B[At + 1]) << 8 | static_cast<uint32_t>(B[At + 2]) << 16 |
         static_cast<uint32_t>(B[At + 3]) << 24;
}

// The default serves only a missing property: a stored 0 stays 0.
int32_t Unsigned(const TWordPropertyList& List, uint16_t Sprm, int32_t Default) {
  const TWordProperty* p = List.Find(Sprm);
  return p ? p->AsWord() : Default;
}

// Top and bottom margins may be stored negative, and only their size counts here: 0xFA60 is -1440
// and gives 1440.
int32_t Absolute(const TWordPropertyList& List, uint16_t Sprm) {
  const TWordProperty* p = List.Find(Sprm);
  return p ? std::abs(static_cast<int32_t>(static_cast<int16_t>(p->AsWord()))) : 0;
}

// A missing property and an empty operand both count as off.
bool ByteSet(const TWordPropertyList& List, uint16_t Sprm) {
  const TWordProperty* p = List.Find(Sprm);
  return p && !p->Operand.empty() && p->Operand[0] != 0;
}

// The per-column values of an indexed sprm (column byte, then 16 bits); -1 where none.
std::vector<int32_t> ColumnValues(const TWordPropertyList& List, uint16_t Sprm, int32_t Count) {
  // -1 cannot collide with a stored value, which lies between 0 and 65535, so a given 0 stays
  // distinct from a missing entry.
  std::vector<int32_t> values(static_cast<size_t>(Count), -1);
  for (const TWordProperty& p : List.Props) {
    // The column byte comes from the file; this test keeps it inside the vector.
    if (p.Sprm != Sprm || p.Operand.size() < 3 || p.Operand[0] >= Count) continue;
    // For a column given twice the later entry wins. The operand 01 D0 02 sets column 1 to 720.
    values[p.Operand[0]] = p.Operand[1] | p.Operand[2] << 8;
  }
  return values;
}

// Uneven columns that are nearly even: every width given, the widths within 2% of the
// text width of each other, and widths plus spacings within 3% of the text width.
void TestNearlyEvenColumns(const TWordPropertyList& List, TWordSection& S) {
  // Needs a column count of at least 1, as the first spacing and the extremes of the widths are
  // read, and the side margins, gutter and default spacing already set in S.
  const std::vector<int32_t> widths = ColumnValues(List, sprm::kSDxaColWidth, S.ColumnCount);
  const std::vector<int32_t> spacings = ColumnValues(List, sprm::kSDxaColSpacing, S.ColumnCount);
  const int64_t textWidth =
      static_cast<int64_t>(Unsigned(List, sprm::kSXaPage, kDefaultPageWidthTw)) - S.LeftTw - S.RightTw - S.GutterTw;
  // With one width missing the columns stay uneven.
  if (textWidth <= 0 || std::find(widths.begin(), widths.end(), -1) != widths.end()) return;
  const auto [narrowest, widest] = std::minmax_element(widths.begin(), widths.end());
  int64_t sum = 0;
  for (size_t i = 0; i < widths.size(); ++i) {
    sum += widths[i];
    // No spacing follows the last column; a column without its own takes the section's.
    if (i + 1 < widths.size()) sum += spacings[i] >= 0 ? spacings[i] : S.ColumnSpacingTw;
  }
  // Both limits are kept in whole numbers. For a text width of 9000 twips the widths may differ by
  // up to 180 and the sum may miss the text width by up to 270.
  if (textWidth >= 50 * static_cast<int64_t>(*widest - *narrowest) && 3 * textWidth >= 100 * std::abs(sum - textWidth)) {
    S.EvenColumns = true;
    // Even columns have a single gap, so the first column's spacing stands for all of them.
    if (spacings[0] >= 0) S.ColumnSpacingTw = spacings[0];
  }
}

bool IsColumnMarker(const THtNode* Node, std::u16string_view Tag) { return Node && Node->Tag() == Tag; }

// The Word 6/95 section codes and the Word 97 sprms of the same properties, the operands
// alike ([MS-DOC] 2.6.4 names the Word 97 ones).
struct TWord6SectionCode {
  uint8_t Code;
  uint16_t Sprm;
};
// A code that is not listed is dropped. There is no entry for kSFRTLGutter or kSPgnStart, so a
// Word 6/95 section has no right-to-left gutter and takes its first page number from kSPgnStart97.
constexpr TWord6SectionCode kWord6SectionCodes[] = {
    {136, sprm::kSDxaColWidth}, {137, sprm::kSDxaColSpacing}, {138, sprm::kSFEvenlySpaced},
    {142, sprm::kSBkc},         {143, sprm::kSFTitlePage},    {144, sprm::kSCcolumns},
    {145, sprm::kSDxaColumns},  {150, sprm::kSFPgnRestart},   {156, sprm::kSDyaHdrTop},
    {157, sprm::kSDyaHdrBottom}, {158, sprm::kSLBetween},     {161, sprm::kSPgnStart97},
    {164, sprm::kSXaPage},      {165, sprm::kSYaPage},        {166, sprm::kSDxaLeft},
    {167, sprm::kSDxaRight},    {168, sprm::kSDyaTop},        {169, sprm::kSDyaBottom},
    {170, sprm::kSDzaGutter},
};
constexpr int32_t kWord6SideMarginTw = 1800;
constexpr int32_t kWord6TopMarginTw = 1440;

}  // namespace

void Word6SectionToWord97(const TWordPropertyList& Word6, TWordPropertyList& Word97) {
  // The two lists must be distinct objects, because the target is emptied before the source is
  // read.
  Word97.Clear();
  const auto put = [&](uint16_t Sprm, int32_t Twips) {
    // Operands are stored low byte first: 1800 is 0x0708 and becomes 08 07.
    Word97.Props.push_back({Sprm, {static_cast<uint8_t>(Twips), static_cast<uint8_t>(Twips >> 8)}});
  };
  // The default margins go in ahead of the section's own. A margin the section sets is then in the
  // list twice, and the lookup has to let the later entry win.
  put(sprm::kSDxaLeft, kWord6SideMarginTw);
  put(sprm::kSDxaRight, kWord6SideMarginTw);
  put(sprm::kSDyaTop, kWord6TopMarginTw);
  put(sprm::kSDyaBottom, kWord6TopMarginTw);
  for (const TWordProperty& p : Word6.Props)
    for (const TWord6SectionCode& c : kWord6SectionCodes)
      if (p.Sprm == c.Code) Word97.Props.push_back({c.Sprm, p.Operand});
}

void SectionFromSepx(TWordSection& S, const TWordPropertyList& List) {
  // This also resets the CP range, so the caller has to set CpStart and CpEnd after this call.
  S = TWordSection();
  S.PageWidthPx = TwipsToPx(Unsigned(List, sprm::kSXaPage, kDefaultPageWidthTw));
  S.PageHeightPx = TwipsToPx(Unsigned(List, sprm::kSYaPage, kDefaultPageHeightTw));
  S.LeftTw = Unsigned(List, sprm::kSDxaLeft, 0);
  S.RightTw = Unsigned(List, sprm::kSDxaRight, 0);
  // The margins are kept in twips beside the pixels because ApplyGutter adds the gutter before it
  // converts.
  S.TopTw = Absolute(List, sprm::kSDyaTop);
  S.LeftPx = TwipsToPx(S.LeftTw);
  S.RightPx = TwipsToPx(S.RightTw);
  S.TopPx = TwipsToPx(S.TopTw);
  S.BottomPx = TwipsToPx(Absolute(List, sprm::kSDyaBottom));
  if (const TWordProperty* gutter = List.Find(sprm::kSDzaGutter); gutter && gutter->Operand.size() >= 2)
    S.GutterTw = gutter->AsWord();
  S.RtlGutter = ByteSet(List, sprm::kSFRTLGutter);
  const TWordProperty* title = List.Find(sprm::kSFTitlePage);
  // Only the value 1 turns the title page on; other non-zero bytes do not.
  S.TitlePage = title && title->Byte(0) == 1;
  S.HeaderDistPx = TwipsToPx(Unsigned(List, sprm::kSDyaHdrTop, kDefaultHeaderDistTw));
  S.FooterDistPx = TwipsToPx(Unsigned(List, sprm::kSDyaHdrBottom, kDefaultHeaderDistTw));
  const TWordProperty* bkc = List.Find(sprm::kSBkc);
  // A section without a break code starts a new page (2). The codes 0 and 1, continuous and new
  // column, are the ones the other methods treat as staying on the page.
  S.BreakCode = bkc ? bkc->Byte(0) : 2;
  const TWordProperty* restart = List.Find(sprm::kSFPgnRestart);
  S.RestartPageNumbers = restart && restart->Byte(0) == 1;
  if (S.RestartPageNumbers) {
    const TWordProperty* start = List.Find(sprm::kSPgnStart);
    const TWordProperty* start97 = List.Find(sprm::kSPgnStart97);
    // The 4-byte start number has precedence over the 2-byte one; an operand that is too short is
    // passed over.
    if (start && start->Operand.size() >= 4)
      S.StartPageNumber = start->AsLong();
    else if (start97 && start97->Operand.size() >= 2)
      S.StartPageNumber = start97->AsWord();
  }
  const TWordProperty* columns = List.Find(sprm::kSCcolumns);
  // The property holds the number of columns less one: 0 means one column, 1 means two.
  if (columns && columns->Operand.size() >= 2) S.ColumnCount = std::min(columns->AsWord() + 1, kMaxColumns);
  // The column fields below keep their initial values in a section of one column.
  if (S.ColumnCount <= 1) return;
  S.ColumnSpacingTw = kDefaultColumnSpacingTw;
  if (const TWordProperty* spacing = List.Find(sprm::kSDxaColumns); spacing && spacing->Operand.size() >= 2)
    S.ColumnSpacingTw = std::max(0, static_cast<int32_t>(static_cast<int16_t>(spacing->AsWord())));
  const TWordProperty* even = List.Find(sprm::kSFEvenlySpaced);
  // Columns are even unless the property is there and zero.
  S.EvenColumns = !even || even->Byte(0) != 0;
  S.LineBetween = ByteSet(List, sprm::kSLBetween);
  // Comes last because the test reads the margins, gutter, column count and spacing set above.
  if (!S.EvenColumns) TestNearlyEvenColumns(List, S);
}

int32_t ColumnBreakKind(std::u16string_view Text) {
  size_t end = Text.size();
  while (end > 0 && (Text[end - 1] == 13 || Text[end - 1] == 7 || Text[end - 1] == 12)) --end;
  if (end == 0) return 0;
  // The end is tested first, so a paragraph that holds nothing but a column break gives 2, not 1.
  // The text "abc", 14, 13 gives 2 as well, since the 13 is trimmed.
  if (Text[end - 1] == 14) return 2;
  return Text[0] == 14 ? 1 : 0;
}

void TWordDocument::ReadSections(uint32_t Fc, uint32_t Lcb) {
  uint32_t n = Lcb >= 4 ? (Lcb - 4) / kSedEntrySize : 0;
  std::span<const uint8_t> table;
  if (FTableStream) table = FTableStream->Bytes();
  // The count from lcb, cut to the SEDs the table stream holds.
  const uint64_t have = Fc < table.size() ? table.size() - Fc : 0;
  // The test for 4 bytes keeps the unsigned subtraction from wrapping when the table ends inside
  // the first CP.
  n = static_cast<uint32_t>(std::min<uint64_t>(n, have >= 4 ? (have - 4) / kSedEntrySize : 0));
  // Without a usable table no section is added; the document gets fixed margins and a default page
  // size instead.
  if (Fc == 0 || Lcb == 0 || n == 0) {
    FMarginsPx = {kNoSectionMarginPx, kNoSectionMarginPx, kNoSectionMarginPx, kNoSectionMarginPx};
    SetDefaultPageSize();
    return;
  }
  // The SEDs begin behind all n + 1 CPs: 12 bytes after Fc when n is 2.
  const size_t sedBase = Fc + 4 * (static_cast<size_t>(n) + 1);
  const int64_t wordSize = FWordStream ? FWordStream->Size() : 0;
  FSections.clear();
  FSections.reserve(n);
  TWordPropertyList sepx;
  TWordPropertyList word6;
  for (uint32_t i = 0; i < n; ++i) {
    // The offset of the SEPX lies 2 bytes into the SED.
    const uint32_t fcSepx = DWordAt(table, sedBase + kSedSize * i + 2);
    // Both lists are reused for each section; without clearing, a section whose SEPX is not loaded
    // would take over the properties of the one before it.
    sepx.Clear();
    word6.Clear();
    // A SEPX outside the WordDocument stream (also fcSepx -1) gives the defaults.
    const bool inStream = FWordStream && static_cast<int64_t>(fcSepx) < wordSize;
    if (IsWord95()) {
      // Word 6/95 codes are a byte each; read as Word 97 sprms they set no margin.
      if (inStream) word6.LoadFromStream(fcSepx, *FWordStream, TWordPropertyList::TGrpprlForm::Word6);
      Word6SectionToWord97(word6, sepx);
    } else if (inStream) {
      sepx.LoadFromStream(fcSepx, *FWordStream);
    }
    TWordSection& section = FSections.emplace_back();
    SectionFromSepx(section, sepx);
    // Neighbouring sections share a CP: the end of section i is the start of section i + 1.
    section.CpStart = static_cast<int32_t>(DWordAt(table, Fc + 4 * static_cast<size_t>(i)));
    section.CpEnd = static_cast<int32_t>(DWordAt(table, Fc + 4 * (static_cast<size_t>(i) + 1)));
  }
  if (!IsWord95()) {
    // A first section that restarts at 1 numbers its pages as they would be anyway, so it does not
    // set the flag.
    for (size_t i = 0; i < FSections.size(); ++i)
      if (FSections[i].RestartPageNumbers && (i > 0 || FSections[i].StartPageNumber != 1)) FRestartsPageNumbers = true;
  }
  // Has to run before the first section's margins are copied below, or the document's margins
  // would lack the gutter.
  ApplyGutter();
  const TWordSection& first = FSections.front();
  FPageWidthPx = static_cast<float>(first.PageWidthPx);
  FPageHeightPx = static_cast<float>(first.PageHeightPx);
  FMarginsPx = {first.LeftPx, first.TopPx, first.RightPx, first.BottomPx};
}

void TWordDocument::SetDefaultPageSize() {
  // The page of a section that gives none, not a page of no size ("@page {size: 0px 0px}").
  if (FPageWidthPx <= 0) FPageWidthPx = static_cast<float>(TwipsToPx(kDefaultPageWidthTw));
  if (FPageHeightPx <= 0) FPageHeightPx = static_cast<float>(TwipsToPx(kDefaultPageHeightTw));
}

// Works from the twips, not from the pixel margins already set, so a sum is converted once and a
// second call would not add the gutter again.
void TWordDocument::ApplyGutter() {
  if (IsWord95()) return;
  for (TWordSection& s : FSections) {
    if (s.GutterTw <= 0) continue;
    // A gutter at the top takes precedence over a right-to-left one, and only a left gutter can
    // lead to separate even-page margins.
    if (FGutterAtTop) {
      s.TopPx = TwipsToPx(s.GutterTw + s.TopTw);
    } else if (s.RtlGutter) {
      s.RightPx = TwipsToPx(s.GutterTw + s.RightTw);
    } else {
      s.LeftPx = TwipsToPx(s.GutterTw + s.LeftTw);
      if (FMirrorMargins || (FDopRead && FFacingPages)) {
        // The gutter goes to the inner edge: the right one on even pages.
        const int32_t evenLeft = TwipsToPx(FMirrorMargins ? s.RightTw : s.LeftTw);
        const int32_t evenRight = TwipsToPx(s.GutterTw + (FMirrorMargins ? s.LeftTw : s.RightTw));
        // Even pages can come out the same: mirrored margins of 1440 and 1800 with a gutter of 360
        // give 1800 on both sides of every page.
        if (evenLeft != s.LeftPx || evenRight != s.RightPx) {
          s.EvenLeftPx = evenLeft;
          s.EvenRightPx = evenRight;
          s.EvenTopPx = s.TopPx;
          s.EvenBottomPx = s.BottomPx;
          s.HasEvenMargins = true;
          FAnyEvenMargins = true;
        }
      }
    }
  }
}

// An index outside the table is allowed and gives false; WriteSectionGeometry passes -1 for "no
// section before".
bool TWordDocument::IsColumnSection(int32_t Section) {
  if (Section < 0 || static_cast<size_t>(Section) >= FSections.size() || IsWord95()) return false;
  const TWordSection& s = FSections[static_cast<size_t>(Section)];
  // Uneven columns get no marker, as a CSS column block has one width for all its columns. A
  // section of three characters or fewer gets none either.
  return s.ColumnCount > 1 && s.EvenColumns && static_cast<int64_t>(s.CpEnd) - s.CpStart > 3;
}

// Walks back to the section that started the page on which this one begins. With the break codes
// 2, 0, 1, section 2 leads to section 0.
int32_t TWordDocument::PrevPageSection(int32_t Section) {
  while (Section > 0 && static_cast<size_t>(Section) < FSections.size() &&
         (FSections[static_cast<size_t>(Section)].BreakCode == 0 || FSections[static_cast<size_t>(Section)].BreakCode == 1))
    --Section;
  return Section;
}

bool TWordDocument::SectionSideShift(int32_t Section, int32_t& ShiftLeft, int32_t& ShiftRight) {
  // Both shifts are 0 whenever the result is false.
  ShiftLeft = ShiftRight = 0;
  if (Section < 1 || static_cast<size_t>(Section) >= FSections.size() || IsWord95()) return false;
  const TWordSection& s = FSections[static_cast<size_t>(Section)];
  if (s.BreakCode != 0 && s.BreakCode != 1) return false;
  const TWordSection& page = FSections[static_cast<size_t>(PrevPageSection(Section))];
  // Where odd and even pages have different margins, no single shift would fit both.
  if (s.HasEvenMargins || page.HasEvenMargins || s.PageWidthPx - s.LeftPx - s.RightPx <= 0) return false;
  if (s.LeftPx == page.LeftPx && s.RightPx == page.RightPx) return false;
  // Relative to the margins of the page's section: 144 px on a page with 96 gives 48, and a
  // negative value means the section reaches further out.
  ShiftLeft = s.LeftPx - page.LeftPx;
  ShiftRight = s.RightPx - page.RightPx;
  return true;
}

// The qualifier is needed: the bare name would find this member and call it again.
int32_t TWordDocument::ColumnBreakKind(const String& Text) { return vyk::ColumnBreakKind(Text); }

void TWordDocument::WriteColumnMarkers(int32_t From, int32_t To) {
  if (!FBodyNode) return;
  int32_t left = 0;
  int32_t right = 0;
  // The end marker of the old section has to come before the begin marker of the new one, because
  // GroupColumns closes a group at the next end marker.
  if (IsColumnSection(From) || SectionSideShift(From, left, right)) FBodyNode->AddNode(THtmlNode::Create(u"doc-colend"));
  const bool columns = IsColumnSection(To);
  const bool shifted = SectionSideShift(To, left, right);
  if (!columns && !shifted) return;
  THtmlNode* begin = THtmlNode::Create(u"doc-colbegin");
  FBodyNode->AddNode(begin);
  if (columns) {
    const TWordSection& s = FSections[static_cast<size_t>(To)];
    begin->SetAttr(u"cols", platform::AsciiToString(std::to_string(s.ColumnCount)));
    // There are 15 twips to a pixel, so a spacing of 720 is a gap of 48 px.
    begin->SetAttr(u"gap", HtFloatToStr(s.ColumnSpacingTw / 15.0, 2) + u"px");
    if (s.LineBetween) begin->SetAttr(u"rule", u"1");
  }
  // A section can have columns and a shift at once; one marker then carries both sets of
  // attributes.
  if (shifted) {
    begin->SetAttr(u"sl", platform::AsciiToString(std::to_string(left)));
    begin->SetAttr(u"sr", platform::AsciiToString(std::to_string(right)));
  }
}

void TWordDocument::GroupColumns() {
  if (!FBodyNode || FBodyNode->Count() == 0) return;
  bool any = false;
  for (int32_t i = 0; i < FBodyNode->Count() && !any; ++i) {
    const THtNode* child = FBodyNode->GetNode(i);
    any = IsColumnMarker(child, u"doc-colbegin") || IsColumnMarker(child, u"doc-colend");
  }
  // A body without markers is left as it is.
  if (!any) return;
  std::vector<THtNode*> children;
  std::vector<int32_t> positions;
  for (int32_t i = 0; i < FBodyNode->Count(); ++i) {
    children.push_back(FBodyNode->GetNode(i));
    positions.push_back(i);
  }
  // All children are taken out and then added again in their old order, directly, inside a new div
  // or into the holder of dropped markers. The pointers in children have to stay valid across this
  // call.
  FBodyNode->Nodes()->ExtractPositions(positions);
  // Dropped markers end with this holder.
  std::unique_ptr<THtmlNode> dropped(THtmlNode::Create(u"div"));
  size_t i = 0;
  while (i < children.size()) {
    THtNode* child = children[i];
    // An end marker met here closes no group.
    if (IsColumnMarker(child, u"doc-colend")) {
      dropped->AddNode(child);
      ++i;
      continue;
    }
    if (!IsColumnMarker(child, u"doc-colbegin")) {
      FBodyNode->AddNode(child);
      ++i;
      continue;
    }
    dropped->AddNode(child);
    size_t end = i + 1;
    while (end < children.size() && !IsColumnMarker(children[end], u"doc-colend")) ++end;
    // Markers with nothing between them leave no empty div behind.
    if (end > i + 1) {
      String style;
      const String cols = child->GetAttribute(u"cols");
      if (!cols.empty()) {
        style += u"column-count:" + cols + u";column-gap:" + child->GetAttribute(u"gap") + u";";
        if (!child->GetAttribute(u"rule").empty()) style += u"column-rule:0.5pt solid #000000;";
      }
      const String sl = child->GetAttribute(u"sl");
      // A shift of 0 on the left is the text "0", not an empty one, so a shift on the right side
      // alone is written too.
      if (!sl.empty()) style += u"margin-left:" + sl + u"px;margin-right:" + child->GetAttribute(u"sr") + u"px;";
      THtmlNode* div = THtmlNode::Create(u"div");
      FBodyNode->AddNode(div);
      if (!style.empty()) div->SetAttr(u"style", style);
      for (size_t k = i + 1; k < end; ++k) div->AddNode(children[k]);
    }
    // The closing marker goes with its group.
    if (end < children.size()) dropped->AddNode(children[end]);
    // When no end marker follows, the group runs to the last child; i then passes the size by one
    // and the loop ends.
    i = end + 1;
  }
}

bool TWordDocument::SectionEndIsContinuous(int32_t Cp) const {
  if (!FListsActive) return false;
  // The last section has no successor, so its end gives false; writing the bound as i + 1 also
  // covers an empty table.
  for (size_t i = 0; i + 1 < FSections.size(); ++i) {
    if (FSections[i].CpEnd != Cp) continue;
    // A break code tells how its own section begins, so the one after the boundary decides.
    return FSections[i + 1].BreakCode == 0 || FSections[i + 1].BreakCode == 1;
  }
  return false;
}

}  // namespace vyk
