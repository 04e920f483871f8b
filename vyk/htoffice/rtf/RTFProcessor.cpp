#include "vyk/htoffice/rtf/RTFProcessor.h"

#include <algorithm>

#include "vyk/htmlpars/HtmlOutput.h"
#include "vyk/htoffice/OfficeCssText.h"
#include "vyk/htoffice/SymbolFonts.h"
#include "vyk/htoffice/rtf/RTFCommands.h"
#include "vyk/htoffice/rtf/RTFDocument.h"

namespace vyk {

TRTFProcessor::TRTFProcessor(std::vector<uint8_t> Data, TRTFDocument& Document)
    : FDocument(&Document), FTokenizer(std::make_unique<TRTFTokenizer>(std::move(Data))), FTextMode(Document.TextMode) {
  Init();
}

TRTFProcessor::TRTFProcessor(std::vector<uint8_t> Data, TRTFTextMode Mode)
    : FOwnDocument(std::make_unique<TRTFDocument>()),
      FDocument(FOwnDocument.get()),
      FTokenizer(std::make_unique<TRTFTokenizer>(std::move(Data))),
      FTextMode(Mode == TRTFTextMode::PlainText) {
  FDocument->TextMode = FTextMode;
  Init();
}

void TRTFProcessor::Init() {
  RTFCommandTable();
  FMainDest = std::make_unique<TRTFMainDestination>(this);
  FInfoDest = std::make_unique<TRTFInfoDestination>(this);
  FNoneDest = std::make_unique<TRTFNoneDestination>(this);
  FPnDest = std::make_unique<TRTFListDestination>(this);
  FHTMLDest = std::make_unique<TRTFHTMLDestination>(this);
  FFootnoteDest = std::make_unique<TRTFFootnoteDestination>(this);
  FState = new TRTFState();
  ResetSectionGeometry();
  // [MS-OXRTFEX] 2.1.3.1: \fromhtml1 stands in the header of RTF that wraps HTML.
  const std::string_view data(reinterpret_cast<const char*>(FTokenizer->FData.data()),
                              std::min<size_t>(FTokenizer->FData.size(), 256));
  FFromHtml = data.find("\\fromhtml1") != std::string_view::npos;
}

int32_t TRTFProcessor::Param32() const {
  return static_cast<int32_t>(std::clamp<int64_t>(FTokenizer->FToken.Param, INT32_MIN, INT32_MAX));
}

TRTFProcessor::~TRTFProcessor() { delete FState; }

TRTFProcessor::THandler TRTFProcessor::Lookup() const {
  const TRTFToken& t = FTokenizer->FToken;
  if (t.Kind != rtkControlWord) return nullptr;
  return FindRTFCommand(t.Text);
}

void TRTFProcessor::Parse() {
  FDest = FMainDest.get();
  FTokenizer->Next();
  ProcessGroup();
  FHTMLDest->Flush();
  // A field cut by the end of the input closes its anchor in its own paragraph.
  if (FLinkOpen && FDestDepth > 0 && FStack.Count() > 0) {
    FlushText();
    CurrentPara()->Text += u"</a>";
    FLinkOpen = false;
  }
  if (FDestDepth > 0 && FStack.Count() > 0) EndPara();
  while (FDestDepth > 0 && FStack.Count() > 0) {
    PopGroup();
    PopDestName();
  }
}

void TRTFProcessor::ProcessGroup() {
  const int32_t entry = FDestDepth;
  TRTFTokenizer& tk = *FTokenizer;
  const TRTFToken& t = tk.FToken;
  while (!tk.FEof) {
    switch (t.Kind) {
      case rtkGroupOpen: {
        tk.Next();
        bool starred = false;
        if (t.Kind == rtkControlSymbol && t.Text == u"*") {
          starred = true;
          tk.Next();
        }
        if (FDestDepth >= kRTFMaxDestNames) {
          // Past the last name entry: an ignorable group goes whole, any other one
          // is content of the deepest named group.
          if (starred) {
            SkipGroup();
          } else {
            ++FUnnamedDepth;
          }
          break;
        }
        const THandler handler = Lookup();
        PushDestName();
        if (handler) {
          PushGroup();
          const size_t position = tk.Position();
          const bool wasEof = tk.FEof;
          (this->*handler)();
          if (tk.Position() == position && tk.FEof == wasEof) tk.Next();
        } else if (starred) {
          SkipGroup();
          PopDestName();
        } else {
          PushGroup();
        }
        break;
      }
      case rtkGroupClose:
        if (FUnnamedDepth > 0) {
          --FUnnamedDepth;
          tk.Next();
          break;
        }
        if (FDestDepth == entry) return;
        // Deliberately ended inside the document's group: a last paragraph without
        // \par keeps its paragraph properties.
        if (FStack.Count() == 1) EndPara();
        PopGroup();
        PopDestName();
        tk.Next();
        break;
      case rtkText:
      case rtkChar:
        FDest->AddText(t.Text);
        tk.Next();
        break;
      case rtkControlWord:
        if (const THandler handler = Lookup()) (this->*handler)();
        if (t.Kind == rtkControlWord && t.Text == u"bin" && t.Param > 0) tk.SkipBinary();
        tk.Next();
        break;
      case rtkControlSymbol:
        // Deliberately a paragraph end, as the format has it (its writers end every
        // paragraph so), not a line break within one.
        if (t.Text == u"\n" || t.Text == u"\r")
          DoPar();
        else if (t.Text == u"~")
          FDest->AddText(u"\u00A0");
        tk.Next();
        break;
      case rtkSemicolon:
        // Deliberately kept as text: a ";" after a control word is body text too.
        FDest->AddText(u";");
        tk.Next();
        break;
    }
  }
}

void TRTFProcessor::SkipGroup() {
  TRTFTokenizer& tk = *FTokenizer;
  const TRTFToken& t = tk.FToken;
  int32_t level = 1;
  while (!tk.FEof) {
    if (t.Kind == rtkGroupOpen) {
      ++level;
    } else if (t.Kind == rtkGroupClose) {
      if (--level == 0) break;
    } else if (t.Kind == rtkControlWord && t.Param > 0 && t.Text == u"bin") {
      tk.SkipBinary();
    }
    tk.Next();
  }
  tk.Next();
}

void TRTFProcessor::PushGroup() {
  FState->Dest = FDest;
  FStack.Push(FState);
}

void TRTFProcessor::PopGroup() {
  TRTFState* saved = FStack.Top();
  if (!saved) return;
  TRTFDestination* closing = FDest;
  if (FText.TotalLength() > 0 && FState->CharStyle.AsString() != saved->CharStyle.AsString()) FlushText();
  FDest->Close();
  FStack.Pop(FState);
  if (FDest != FState->Dest) EndPara();
  FDest = FState->Dest ? FState->Dest : FMainDest.get();
  FTokenizer->FUcSkip = FState->UcSkip;
  // A font chosen inside the group decodes no text after it.
  FTokenizer->SetCodePage(FState->CodePage);
  FTokenizer->SetFontCodePage(FState->FontCodePage);
  FTokenizer->SetSymbolFont(FState->SymbolFont);
  // A shape whose instance just closed puts back the context from before it.
  if (auto* shape = dynamic_cast<TRTFShapeDestination*>(closing); shape && shape->Closed) RestoreShapeContext(*shape);
  if (closing == FFootnoteDest.get() && FFootnoteDest->Closed) RestoreFootnoteContext();
}

void TRTFProcessor::PushDestName() {
  if (FDestDepth >= kRTFMaxDestNames) return;
  FDestNames[static_cast<size_t>(FDestDepth)] = std::move(FDestName);
  ++FDestDepth;
  FDestName = FTokenizer->FToken.Text;
}

void TRTFProcessor::PopDestName() {
  if (FDestDepth <= 0) return;
  --FDestDepth;
  FDestName = std::move(FDestNames[static_cast<size_t>(FDestDepth)]);
}

TRTFPara* TRTFProcessor::CurrentPara() {
  if (!FPara) NewPara();
  return FPara;
}

void TRTFProcessor::NewPara() {
  // Deliberately keeps a \pard met before the paragraph's first text: paragraphs
  // begin with their text, and ending the one before already cleared the flag.
  if (FPara) EndPara();
  FPara = new TRTFPara();
  FDest->AddPara(FPara);
}

void TRTFProcessor::SetCharProp(std::u16string_view Name, std::u16string_view Value) {
  if (FState->CharStyle.GetValue(Name) != Value) FlushText();
  FState->CharStyle.SetValue(Name, Value);
}

void TRTFProcessor::SetCodePage(int32_t CodePage) {
  FState->CodePage = CodePage;
  FTokenizer->SetCodePage(CodePage);
}

bool TRTFProcessor::HiddenRun() {
  if (FState->CharStyle.GetValue(u"display") != u"none") return false;
  FText.Clear();
  return true;
}

void TRTFProcessor::FlushText() {
  if (FText.TotalLength() == 0) return;
  if (HiddenRun()) return;
  // Markup an earlier group left open goes before the body's text.
  if (FDest != FHTMLDest.get() && FHTMLDest->HasPending()) FHTMLDest->Flush();
  if (const double x = ParagraphLineHeight(); x != 0) {
    FlushTextLineHeight(x);
    return;
  }
  TRTFPara* para = CurrentPara();
  const String run = FText.AsString();
  FText.Clear();
  if (FTextMode) {
    para->Text += run;
    return;
  }
  para->Text += u"<span";
  para->Text += FState->CharStyle.AsStyleAttr();
  para->Text += u">";
  para->Text += RunHtmlText(run);
  para->Text += u"</span>";
}

String TRTFProcessor::RunHtmlText(const String& Run) const {
  if (FState->SymbolFont || IsSymbolFontName(FirstFontFamily(FState->CharStyle.GetValue(u"font-family"))))
    return HtEncodeEntities(Run);
  return HtEncodeEntities(SymbolPrivateUseToUnicode(Run));
}

void TRTFProcessor::EndPara() {
  FlushText();
  ApplyParagraphLineHeight();
  if (!FPara) return;
  TRTFPara* para = FPara;
  delete para->State;
  para->State = FState;
  para->ListStart = -1;
  para->PnFormat = FPnLevel;
  FState->ParaReset = FParaReset;
  para->LastRow = FState->LastRow;
  // An empty paragraph keeps its line in HTML; plain text takes no entity.
  if (para->Text.empty() && !FState->InTable && !FTextMode) para->Text = u"&nbsp;";
  auto* next = new TRTFState();
  next->Assign(*FState);
  next->CellEnd = false;
  next->RowEnd = false;
  FState = next;
  FPara = nullptr;
  FParaReset = false;
}

// --- the words of the core and its destinations ---

void TRTFProcessor::DoInfo() { FDest = FInfoDest.get(); }

// In plain RTF text before the group belongs to the paragraph it began: it is written
// before the group makes its own (raw) paragraph, which took the text and lost the
// paragraph's element. In RTF that wraps HTML the markup makes the paragraphs.
void TRTFProcessor::DoHtmlTag() {
  if (!FFromHtml && !FTokenizer->FSawHtmlRtf) FlushText();
  FDest = FHTMLDest.get();
}

void TRTFProcessor::DoPn() { FDest = FPnDest.get(); }

void TRTFProcessor::DoSkipDestination() {
  SkipGroup();
  PopGroup();
  PopDestName();
}

void TRTFProcessor::DoPar() {
  if (!FPara) NewPara();
  if (FDest != FHTMLDest.get()) EndPara();
}

void TRTFProcessor::DoUc() {
  const int32_t n = static_cast<int32_t>(FTokenizer->FToken.Param);
  FState->UcSkip = n;
  FTokenizer->FUcSkip = n;
}

void TRTFProcessor::DoBold() { SetCharProp(u"font-weight", FTokenizer->FToken.Param != 0 ? u"bold" : u""); }

void TRTFProcessor::DoAnsiCpg() {
  int64_t n = FTokenizer->FToken.Param;
  if (n == -1)
    n = 0;
  else if (n < 0)
    n = ((n % 65536) + 65536) % 65536;
  const int32_t page = static_cast<int32_t>(n);
  SetCodePage(page);
  FAnsiCodePage = page;
}

}  // namespace vyk
