/*
 * Maps RTF control words to member functions of TRTFProcessor and implements the handlers that
 * build table rows. A static list of words is loaded once into a dictionary, and lookups go
 * through that dictionary. The row handlers share FRowPara, the paragraph that holds the
 * definitions of the row's cells, and FCellIndex, the cell being described. \trowd or \intbl
 * provides the holder, the cell words fill the current cell, and \cellx completes it and moves to
 * the next. \cell ends the paragraph of a cell's text, and \row marks the end of the row and lets
 * the holder go.
 */
#include "vyk/htoffice/rtf/RTFCommands.h"

#include <array>
#include <memory>
#include <mutex>
#include <utility>

#include "vyk/htdictionary.h"
#include "vyk/htoffice/OfficeUnits.h"
#include "vyk/htoffice/rtf/RTFProcessor.h"
#include "vyk/htutils/Colors.h"

namespace vyk {

namespace {

using P = TRTFProcessor;

// Names view string literals, so the views RTFCommandWords hands out stay valid for the whole run
// of the process, also after the dictionary is freed.
struct TCommandEntry {
  std::u16string_view Name;
  TRTFCommandHandler Handler;
};

// Every honoured word.
const TCommandEntry kCommands[] = {
    {u"pard", &P::DoPard},        {u"par", &P::DoPar},
    {u"plain", &P::DoPlain},       {u"pntext", &P::DoSkipDestination},
    {u"fonttbl", &P::DoFontTable},      {u"colortbl", &P::DoColorTable},
    {u"listtable", &P::ReadListTable},   {u"listoverridetable", &P::ReadListOverrideTable},
    {u"uc", &P::DoUc},                  {u"stylesheet", &P::ReadStyleSheet},
    {u"info", &P::DoInfo},              {u"b", &P::DoBold},
    {u"cf", &P::DoColor},               {u"caps", &P::DoCaps},
    {u"dn", &P::DoDn},                  {u"embo", &P::DoEmbo},
    {u"fs", &P::DoFontSize},            {u"f", &P::DoFont},
    {u"highlight", &P::DoHighlight},    {u"i", &P::DoItalic},
    {u"ltrch", &P::DoLtrch},            {u"rtlch", &P::DoRtlch},
    {u"sub", &P::DoSub},         {u"super", &P::DoSuper},
    {u"strike", &P::DoStrike},      {u"ul", &P::DoUl},
    {u"ulnone", &P::DoUlNone},      {u"up", &P::DoUp},
    {u"nosupersub", &P::DoNoSuperSub},  {u"brdrs", &P::DoBorderSingle},
    {u"brdrdot", &P::DoBorderDotted},   {u"brdrdash", &P::DoBorderDashed},
    {u"brdrdashsm", &P::DoBorderDashed}, {u"brdrdashd", &P::DoBorderDashed},
    {u"brdrdashdd", &P::DoBorderDashed}, {u"brdrth", &P::DoBorderDouble},
    {u"brdrtbl", &P::DoBorderNone},     {u"brdrnone", &P::DoBorderNone},
    {u"brdrnil", &P::DoBorderNone},     {u"brdrdb", &P::DoBorderDoubleLine},
    {u"brdrw", &P::DoBorderWidth},      {u"brdrcf", &P::DoBorderColor},
    {u"brdrt", &P::DoBorderTop},        {u"brdrr", &P::DoBorderRight},
    {u"brdrb", &P::DoBorderBottom},     {u"brdrl", &P::DoBorderLeft},
    {u"cbpat", &P::DoCbpat},            {u"clbrdrt", &P::DoBorderTop},
    {u"clbrdrr", &P::DoBorderRight},    {u"clbrdrb", &P::DoBorderBottom},
    {u"clbrdrl", &P::DoBorderLeft},     {u"clcbpat", &P::DoClcbpat},
    {u"clcfpat", &P::DoClcfpat},        {u"fi", &P::DoFi},
    {u"li", &P::DoLi},          {u"line", &P::DoLine},
    {u"qr", &P::DoQr},          {u"qc", &P::DoQc},
    {u"qj", &P::DoQj},          {u"ql", &P::DoQl},
    {u"sl", &P::DoSl},          {u"slmult", &P::DoSlMult},
    {u"sp", &P::ReadShapeSp},          {u"sb", &P::DoSb},
    {u"sa", &P::DoSa},          {u"trqc", &P::DoTrqc},
    {u"trql", &P::DoTrql},        {u"trqr", &P::DoTrqr},
    {u"ansicpg", &P::DoAnsiCpg},        {u"bullet", &P::DoBullet},
    {u"cell", &P::DoCell},              {u"nestcell", &P::DoCell},
    {u"cellx", &P::DoCellx},            {u"clwWidth", &P::DoCellWidth},
    {u"clftsWidth", &P::DoCellWidthType}, {u"clvmrg", &P::DoCellVMerge},
    {u"deff", &P::DoDeff},              {u"deleted", &P::NoEffect},
    {u"emdash", &P::DoEmDash},          {u"endash", &P::DoEnDash},
    {u"fldinst", &P::ReadFieldInstruction},     {u"intbl", &P::DoIntbl},
    {u"trowd", &P::DoTrowd},       {u"ilvl", &P::DoIlvl},
    {u"itap", &P::DoItap},              {u"lastrow", &P::DoLastRow},
    {u"lang", &P::DoLang},              {u"ls", &P::DoLs},
    {u"lquote", &P::DoLQuote},          {u"ldblquote", &P::DoLDblQuote},
    {u"margl", &P::DoMargL},            {u"margt", &P::DoMargT},
    {u"margr", &P::DoMargR},            {u"margb", &P::DoMargB},
    {u"paperw", &P::DoPaperW},          {u"paperh", &P::DoPaperH},
    {u"sectd", &P::DoSectd},            {u"sect", &P::DoSect},
    {u"pgwsxn", &P::DoPgwsxn},          {u"pghsxn", &P::DoPghsxn},
    {u"marglsxn", &P::DoMarglsxn},      {u"margrsxn", &P::DoMargrsxn},
    {u"margtsxn", &P::DoMargtsxn},      {u"margbsxn", &P::DoMargbsxn},
    {u"sbkpage", &P::DoSbkPage},        {u"sbknone", &P::DoSbkNone},
    {u"sbkcol", &P::DoSbkCol},          {u"sbkeven", &P::DoSbkEven},
    {u"sbkodd", &P::DoSbkOdd},          {u"objattph", &P::DoObjattph},
    {u"row", &P::DoRow},                {u"nestrow", &P::DoRow},
    {u"nesttableprops", &P::NoEffect},  {u"rquote", &P::DoRQuote},
    {u"rdblquote", &P::DoRDblQuote},    {u"s", &P::ApplyStyle},
    {u"tab", &P::DoTab},         {u"shppict", &P::DoPicture},
    {u"pict", &P::DoPicture},        {u"header", &P::DoHeader},
    {u"headerr", &P::DoHeader},     {u"headerl", &P::DoHeader},
    {u"headerf", &P::DoHeader},     {u"footer", &P::DoFooter},
    {u"footerr", &P::DoFooter},     {u"footerl", &P::DoFooter},
    {u"footerf", &P::DoFooter},     {u"background", &P::DoBackground},
    {u"htmltag", &P::DoHtmlTag},        {u"pn", &P::DoPn},
    {u"pnlvlblt", &P::DoPnLvlBlt},    {u"tx", &P::DoTx},
    {u"shpinst", &P::BeginRtfShape},     {u"shpleft", &P::DoShpLeft},
    {u"shptop", &P::DoShpTop},      {u"shpright", &P::DoShpRight},
    {u"shpbottom", &P::DoShpBottom},   {u"shpwr", &P::DoShpWr},
    {u"shpbxpage", &P::DoShpAnchor},   {u"shpbxmargin", &P::DoShpAnchor},
    {u"shpbxcolumn", &P::DoShpAnchor}, {u"shpbxignore", &P::DoShpAnchor},
    {u"shpbypage", &P::DoShpAnchor},   {u"shpbymargin", &P::DoShpAnchor},
    {u"shpbypara", &P::DoShpAnchor},   {u"shpbyignore", &P::DoShpAnchor},
    {u"page", &P::DoPage},        {u"fldrslt", &P::SkipFieldResult},
    {u"cs", &P::NoEffect},              {u"listtext", &P::DoSkipDestination},
    // Deliberately beyond the format's usual list: the stand-ins for readers without
    // shapes would repeat what \shppict and \shp already gave.
    {u"nonshppict", &P::DoSkipDestination}, {u"shprslt", &P::DoSkipDestination},
    // Deliberately honoured too: skipped, a footnote's text would be lost.
    {u"footnote", &P::DoFootnote},
    // Deliberately beyond the format's usual list too: hidden text and small capitals
    // are drawn as the format says, and the text for readers without nested tables
    // would stand beside the nested table it replaces.
    {u"v", &P::DoHidden}, {u"scaps", &P::DoSmallCaps}, {u"nonesttables", &P::DoSkipDestination},
};

// The dictionary gets each key from its record. The cast is unchecked, so only TCommandRec objects
// may be added, and the returned view lives no longer than the record.
std::u16string_view CommandKey(const TObject* Obj) { return static_cast<const TCommandRec*>(Obj)->Name; }

std::once_flag gTableOnce;
std::unique_ptr<THtObjectDictionary> gTable;

}  // namespace

void RegisterCommand(THtObjectDictionary& Table, std::u16string_view Name, TRTFCommandHandler Handler) {
  Table.AddObject(new TCommandRec(Name, Handler));
}

void BuildCommandTable(THtObjectDictionary& Table) {
  for (const TCommandEntry& entry : kCommands) RegisterCommand(Table, entry.Name, entry.Handler);
}

const THtObjectDictionary& RTFCommandTable() {
  std::call_once(gTableOnce, [] {
    auto table = std::make_unique<THtObjectDictionary>(511, true, CommandKey);
    BuildCommandTable(*table);
    // Published only once it is full: if filling throws, gTable stays empty and std::call_once
    // lets the next caller try again.
    gTable = std::move(table);
  });
  return *gTable;
}

TRTFCommandHandler FindRTFCommand(std::u16string_view Word) {
  RTFCommandTable();
  TObject* found = nullptr;
  // After shut-down the table is gone and no word is honoured.
  if (!gTable || !gTable->TryGetValue(Word, found)) return nullptr;
  return static_cast<const TCommandRec*>(found)->Handler;
}

std::span<const std::u16string_view> RTFCommandWords() {
  static const auto words = [] {
    std::array<std::u16string_view, std::size(kCommands)> list{};
    for (size_t i = 0; i < list.size(); ++i) list[i] = kCommands[i].Name;
    return list;
  }();
  return words;
}

void FinalizeRTFCommands() { gTable.reset(); }

// --- the table and cell words ---

TRTFCellProp& TRTFProcessor::RowCell() {
  // Callers must have checked FRowPara. The list grows on demand: index 2 in an empty row adds
  // cells 0 to 2, the skipped ones with default values.
  auto& cells = FRowPara->Cells;
  // Cells past the limit all land on the last one.
  if (FCellIndex >= kRTFMaxRowCells) FCellIndex = kRTFMaxRowCells - 1;
  if (cells.size() < static_cast<size_t>(FCellIndex) + 1) cells.resize(static_cast<size_t>(FCellIndex) + 1);
  return cells[static_cast<size_t>(FCellIndex)];
}

// FInRowDef stays set until \row and makes \cellx collect the cell's style. Cells are counted from
// 0 again; a holder that \intbl made first is kept.
void TRTFProcessor::DoTrowd() {
  FInRowDef = true;
  FCellIndex = 0;
  if (!FRowPara) NewRowHolder();
}

void TRTFProcessor::DoTrqc() {
  if (FRowPara) FRowPara->RowAlign = u"center";
}

void TRTFProcessor::DoTrql() {
  if (FRowPara) FRowPara->RowAlign = u"left";
}

void TRTFProcessor::DoTrqr() {
  if (FRowPara) FRowPara->RowAlign = u"right";
}

void TRTFProcessor::DoLastRow() {
  FState->LastRow = true;
  // With no paragraph open, the last one in the destination is already finished, so the flag is
  // put on it directly.
  if (!FPara && FDest->Paras.Count() > 0) FDest->Paras.Para(FDest->Paras.Count() - 1)->LastRow = true;
}

// The holder is a paragraph that carries cell definitions and stands in the list ahead of the
// paragraphs read after it. The list keeps it; FRowPara only points to it and is dropped at \row.
// Its own state marks it as part of a table.
void TRTFProcessor::NewRowHolder() {
  auto* holder = new TRTFPara();
  holder->IsRowDef = true;
  holder->State = new TRTFState();
  holder->State->InTable = true;
  FDest->Paras.Add(holder);
  FRowPara = holder;
}

void TRTFProcessor::DoIntbl() {
  FState->InTable = true;
  // A row whose text comes before its \trowd still needs a holder ahead of its cells.
  if (!FRowPara) NewRowHolder();
}

void TRTFProcessor::DoCellx() {
  if (!FRowPara) return;
  TRTFCellProp& cell = RowCell();
  cell.Right = TwipsToPx(static_cast<int32_t>(FTokenizer->FToken.Param));
  // Inside a row definition the border and shading words have written into the current state, as
  // they do for a paragraph. The cell takes both over here; then the paragraph style, shading
  // included, and the line spacing are cleared, or the next cell and the row's text would inherit
  // them.
  if (FInRowDef) {
    cell.Style.Assign(FState->ParaStyle);
    CopyRtfBorder(FState->Border, cell.Border);
    FState->ParaStyle.Clear();
    FState->LineSpacing = 0;
    FState->LineMultiple = 0;
  }
  // The width and merge words come before their cell's \cellx, so the index moves on last:
  // \clwWidth900\cellx900\clwWidth600\cellx1500 gives cells 0 and 1 the widths 900 and 600.
  ++FCellIndex;
}

void TRTFProcessor::DoCellWidth() {
  if (FRowPara) RowCell().Width = static_cast<int32_t>(FTokenizer->FToken.Param);
}

void TRTFProcessor::DoCellWidthType() {
  if (FRowPara) RowCell().WidthType = static_cast<int32_t>(FTokenizer->FToken.Param);
}

void TRTFProcessor::DoCellVMerge() {
  if (FRowPara) RowCell().VMerge = true;
}

void TRTFProcessor::DoClcbpat() {
  const int64_t n = FTokenizer->FToken.Param;
  if (n <= 0 || n >= static_cast<int64_t>(FColors.size())) return;
  // A background already set stays, while DoClcfpat overwrites it. The \clcfpat colour therefore
  // wins in either order of the two words.
  if (!FState->ParaStyle.GetValue(u"background-color").empty()) return;
  FState->ParaStyle.SetValue(u"background-color", HtColorToHTML(static_cast<uint32_t>(FColors[static_cast<size_t>(n)]) | 0xFF000000u));
}

void TRTFProcessor::DoClcfpat() {
  const int64_t n = FTokenizer->FToken.Param;
  if (n <= 0 || n >= static_cast<int64_t>(FColors.size())) return;
  FState->ParaStyle.SetValue(u"background-color", HtColorToHTML(static_cast<uint32_t>(FColors[static_cast<size_t>(n)]) | 0xFF000000u));
}

void TRTFProcessor::DoCell() {
  // Set before EndPara, so that the mark is in force when the paragraph ends. CurrentPara() is
  // called for its effect: an empty cell also needs a paragraph to end.
  FState->CellEnd = true;
  CurrentPara();
  EndPara();
}

void TRTFProcessor::DoRow() {
  // The next \trowd or \intbl makes a new holder; this row's stays in the list.
  FRowPara = nullptr;
  FState->RowEnd = true;
  if (FPara) {
    EndPara();
  } else if (const int32_t count = FDest->Paras.Count(); count > 0) {
    int32_t found = 0;
    // When \cell has already ended the last paragraph, the mark goes to the last one that has a
    // state. Of four paragraphs with no state at index 3, index 2 is marked; index 0 is tried when
    // 3 to 1 have none.
    for (int32_t i = count - 1; i >= 1; --i)
      if (FDest->Paras.Para(i)->State) {
        found = i;
        break;
      }
    if (TRTFState* state = FDest->Paras.Para(found)->State) state->RowEnd = true;
  }
  // Cleared at once, or paragraphs after the row would also count as row ends.
  FState->RowEnd = false;
  // Inside a nested table the text goes on in the outer cell, so it is still in a table.
  if (FItap == 0) FState->InTable = false;
  FInRowDef = false;
}

void TRTFProcessor::DoItap() { FItap = static_cast<int32_t>(FTokenizer->FToken.Param); }

}  // namespace vyk
