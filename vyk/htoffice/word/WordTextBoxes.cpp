// The text boxes and floating-shape anchors of a Word 97 file: PlcftxbxTxt and
// PlcfHdrtxbxTxt ([MS-DOC] 2.8.32, 2.8.24: a CP per box story and an FTXBXS whose lid is
// the box's shape id) into FTextBoxes, PlcSpaMom and PlcSpaHdr (2.8.27, 2.8.26: a CP and
// an FSPA per anchor) into FFloatPics, each box taking the rectangle and wrapping of the
// first anchor of its shape. What the shapes' text boxes read of the document
// (IWordTextBoxDocument, GetText) is answered here too.
#include <algorithm>
#include <limits>
#include <unordered_map>

#include "platform/rtl/BinaryStream.h"
#include "vyk/htmlcss/CSSStyleSet.h"
#include "vyk/htoffice/OfficeTextHelpers.h"
#include "vyk/htoffice/word/FspaFields.h"
#include "vyk/htoffice/word/WordDocument.h"

namespace vyk {

namespace {

constexpr size_t kFtxbxsSize = 22;
constexpr size_t kFtxbxsLid = 14;

// The FibRgLw97 counts.
constexpr size_t kCcpText = 3;
constexpr size_t kCcpFtn = 4;
constexpr size_t kCcpHdd = 5;
constexpr size_t kCcpAtn = 7;
constexpr size_t kCcpEdn = 8;
constexpr size_t kCcpTxbx = 9;
constexpr size_t kCcpHdrTxbx = 10;

uint32_t LE32(const std::vector<uint8_t>& B, size_t At) {
  return uint32_t{B[At]} | uint32_t{B[At + 1]} << 8 | uint32_t{B[At + 2]} << 16 | uint32_t{B[At + 3]} << 24;
}

int32_t ClampToInt(int64_t V) {
  return static_cast<int32_t>(std::clamp<int64_t>(V, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// A PLC of n + 1 CPs and n entries of Size bytes at the pair's place, cut to the bytes
// the table holds; n is 0 for a table of 4 bytes or less or at fc 0.
struct TPlc {
  std::vector<int32_t> Cps;
  size_t Count = 0;
  size_t DataAt = 0;
};

TPlc ReadPlc(const std::vector<uint8_t>& Table, uint32_t Fc, uint32_t Lcb, size_t Size) {
  TPlc plc;
  if (Fc == 0 || Lcb <= 4 || Fc >= Table.size()) return plc;
  const size_t n = (static_cast<size_t>(Lcb) - 4) / (4 + Size);
  const size_t end = std::min<size_t>(static_cast<size_t>(Fc) + Lcb, Table.size());
  plc.DataAt = Fc + 4 * (n + 1);
  // Only the entries whose CPs and data the stream holds.
  while (plc.Count < n && Fc + 4 * (plc.Count + 2) <= end && plc.DataAt + Size * (plc.Count + 1) <= end) ++plc.Count;
  if (plc.Count == 0) return plc;
  plc.Cps.reserve(plc.Count + 1);
  for (size_t i = 0; i <= plc.Count; ++i) plc.Cps.push_back(static_cast<int32_t>(LE32(Table, Fc + 4 * i)));
  return plc;
}

}  // namespace

int64_t TWordDocument::TextBoxStoryStart(const std::array<int32_t, kMaxFibRgLw>& RgLw, bool ForHeader) {
  int64_t s = 0;
  for (size_t i : {kCcpText, kCcpFtn, kCcpHdd, kCcpAtn, kCcpEdn}) s += RgLw[i];
  if (ForHeader) s += RgLw[kCcpTxbx];
  return s;
}

void TWordDocument::ReadTextBoxes() {
  FTextBoxes.clear();
  FFloatPics.clear();
  FMainTextBoxCount = 0;
  if (!FTableStream || IsWord95()) return;
  const std::vector<uint8_t>& table = FTableStream->Bytes();

  const auto readStories = [&](int32_t Pair, bool ForHeader) {
    const TPlc plc = ReadPlc(table, PairFc(Pair), PairLcb(Pair), kFtxbxsSize);
    const int64_t start = TextBoxStoryStart(FFibRgLw, ForHeader);
    // Every box stays within its story, and a CP that goes back is no earlier than the
    // one before: a lying table gives empty boxes, never text outside the story.
    const int64_t length = std::max(0, FFibRgLw[ForHeader ? kCcpHdrTxbx : kCcpTxbx]);
    const auto cpAt = [&](size_t I, int64_t Floor) { return std::clamp<int64_t>(plc.Cps[I], Floor, std::max(Floor, length)); };
    int64_t from = plc.Count > 0 ? cpAt(0, 0) : 0;
    for (size_t i = 0; i < plc.Count; ++i) {
      const int64_t to = cpAt(i + 1, from);
      TWordTextBox& box = FTextBoxes.emplace_back();
      box.ShapeId = LE32(table, plc.DataAt + kFtxbxsSize * i + kFtxbxsLid);
      box.TextFirst = ClampToInt(start + from + 1);
      box.TextLast = ClampToInt(start + to);
      box.Text = FText.TextByCp(box.TextFirst, box.TextLast);
      from = to;
    }
  };
  readStories(wfib::kPlcftxbxTxt, false);
  FMainTextBoxCount = static_cast<int32_t>(FTextBoxes.size());
  readStories(wfib::kPlcfHdrtxbxTxt, true);

  // The first box of each shape id.
  std::unordered_map<uint32_t, size_t> boxOfShape;
  for (size_t i = FTextBoxes.size(); i-- > 0;) boxOfShape[FTextBoxes[i].ShapeId] = i;
  const auto readAnchors = [&](int32_t Pair, int64_t CpBase) {
    const TPlc plc = ReadPlc(table, PairFc(Pair), PairLcb(Pair), TFspa::kSize);
    for (size_t i = 0; i < plc.Count; ++i) {
      TFspa fspa;
      if (!ReadFspa(table.data() + plc.DataAt + TFspa::kSize * i, TFspa::kSize, fspa)) break;
      TWordFloatPic& f = FFloatPics.emplace_back();
      f.Cp = ClampToInt(CpBase + plc.Cps[i]);
      f.ShapeId = static_cast<uint32_t>(fspa.Spid);
      f.WrapType = static_cast<uint8_t>(FspaWrapType(fspa));
      f.WrapSide = static_cast<uint8_t>(FspaWrapSide(fspa));
      f.XaLeft = fspa.XaLeft;
      f.YaTop = fspa.YaTop;
      f.XaRight = fspa.XaRight;
      f.YaBottom = fspa.YaBottom;
      f.BelowText = FspaBelowText(fspa) ? 1 : 0;
      f.HorzRelation = static_cast<uint8_t>(FspaHorzRelation(fspa));
      f.VertRelation = static_cast<uint8_t>(FspaVertRelation(fspa));
      const auto box = boxOfShape.find(f.ShapeId);
      if (box == boxOfShape.end()) continue;
      TWordTextBox& b = FTextBoxes[box->second];
      b.AnchorCp = f.Cp;
      b.XaLeft = f.XaLeft;
      b.YaTop = f.YaTop;
      b.XaRight = f.XaRight;
      b.YaBottom = f.YaBottom;
      b.WrapType = f.WrapType;
      b.WrapSide = f.WrapSide;
      b.BelowText = f.BelowText;
      b.HorzRelation = f.HorzRelation;
      b.VertRelation = f.VertRelation;
    }
  };
  readAnchors(wfib::kPlcSpaMom, 0);
  readAnchors(wfib::kPlcSpaHdr, static_cast<int64_t>(FFibRgLw[kCcpText]) + FFibRgLw[kCcpFtn]);
}

int32_t TWordDocument::FindTextBoxAt(int32_t Cp) const {
  if (Cp <= 0) return -1;
  for (size_t i = 0; i < FTextBoxes.size(); ++i)
    if (FTextBoxes[i].AnchorCp == Cp) return static_cast<int32_t>(i);
  return -1;
}

TOfficeText TWordDocument::GetText(int32_t TextId) {
  TOfficeText result;
  FCurrentTextBox = -1;
  int64_t n = static_cast<uint32_t>(TextId) >> 16;
  // Header text boxes follow the main ones.
  if (FReadingHeaderDrawing && n > 0) n += FMainTextBoxCount;
  if (n >= 1 && n <= static_cast<int64_t>(FTextBoxes.size())) {
    result.Text = StripTextBoxText(FTextBoxes[static_cast<size_t>(n - 1)].Text);
    FCurrentTextBox = static_cast<int32_t>(n - 1);
  }
  return result;
}

int64_t TWordDocument::TextBoxFirstCp(int32_t Number) const {
  if (Number < 1 || Number > TextBoxCount()) return 0;
  return FTextBoxes[static_cast<size_t>(Number - 1)].TextFirst;
}

String TWordDocument::TextBoxRawText(int32_t Number) const {
  if (Number < 1 || Number > TextBoxCount()) return {};
  return FTextBoxes[static_cast<size_t>(Number - 1)].Text;
}

void TWordDocument::MakeFcTables() const {
  if (FFcTablesMade) return;
  FFcTablesMade = true;
  // The pieces in CP order, as the text keeps its blocks.
  for (const TWordTextBlock* b = FText.First; b; b = b->Next) FPieceTable.push_back({b->FcStart, b->Length, b->Shift});
  for (const TWordPara& p : FParaRuns) FParaFcTable.push_back({p.FcStart, p.FcLast});
  for (const TWordPara& c : FCharRuns) FCharFcTable.push_back({c.FcStart, c.FcLast});
}

const std::vector<TWordPiece>* TWordDocument::Pieces() const {
  MakeFcTables();
  return FPieceTable.empty() ? nullptr : &FPieceTable;
}

const std::vector<TWordFcRange>* TWordDocument::ParagraphTable() const {
  MakeFcTables();
  return FParaFcTable.empty() ? nullptr : &FParaFcTable;
}

const std::vector<TWordFcRange>* TWordDocument::CharacterTable() const {
  MakeFcTables();
  return &FCharFcTable;
}

String TWordDocument::StripFieldCodes(const String& Raw, std::vector<int32_t>& Positions) {
  Positions.clear();
  return StripWordFieldCodes(Raw, true, &Positions);
}

String TWordDocument::ParagraphPropsCss(int32_t Index) {
  if (Index < 0 || static_cast<size_t>(Index) >= FParaRuns.size() || !FParaRuns[static_cast<size_t>(Index)].Props) return {};
  return WordParaPropsToCss(FParaRuns[static_cast<size_t>(Index)].Props->MergedProps, false, false, false);
}

void TWordDocument::CharacterPropsToStyle(int32_t Index, bool Paragraph, TCSSStyleSet& Style) {
  const std::vector<TWordPara>& runs = Paragraph ? FParaRuns : FCharRuns;
  if (Index < 0 || static_cast<size_t>(Index) >= runs.size() || !runs[static_cast<size_t>(Index)].Props) return;
  const TWordParaStyle& props = *runs[static_cast<size_t>(Index)].Props;
  FParaLevelChars = true;
  FRunLevelChars = !Paragraph;
  WordCharPropsToCss(Paragraph ? props.MergedProps : props.DirectProps, Style);
  FParaLevelChars = FRunLevelChars = false;
}

}  // namespace vyk
