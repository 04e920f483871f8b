#include "vyk/htoffice/pdf/PDFProcessor.h"

#include <atomic>
#include <cmath>
#include <mutex>

#include "platform/rtl/Exception.h"
#include "vyk/htcanvas/CustomMatrix.h"
#include "vyk/htcanvas/CustomPath.h"
#include "vyk/htdictionary.h"
#include "vyk/htoffice/pdf/PDFDictionary.h"
#include "vyk/htoffice/pdf/PDFDocument.h"
#include "vyk/htoffice/pdf/PDFFilters.h"
#include "vyk/htoffice/pdf/PDFLine.h"
#include "vyk/htoffice/pdf/PDFOutput.h"
#include "vyk/htoffice/pdf/PDFPage.h"
#include "vyk/htoffice/pdf/PDFState.h"
#include "vyk/htoffice/pdf/PDFStreamObject.h"
#include "vyk/htoffice/pdf/PDFTokenizer.h"
#include "vyk/htoffice/pdf/PDFWarnings.h"

namespace vyk {

namespace {

// Built on first use under the lock, read without it afterwards.
std::atomic<THtIdObjectDictionary*> Commands{nullptr};
std::mutex CommandsLock;

struct TCommandRow {
  const char* Name;
  TPDFCommandHandler Handler;
  int32_t Operands;
};

using P = TPDFProcessor;

// The operators of ISO 32000-1, Annex A, with the operands their handlers read unchecked.
// Text, XObjects, ExtGState, shadings and marked content have handlers in files of their own.
const TCommandRow kCommandRows[] = {
    {"q", &P::q, 0},          {"Q", &P::Q, 0},          {"cm", &P::cm, 6},        {"m", &P::m, 0},
    {"l", &P::l, 0},          {"c", &P::c, 0},          {"v", &P::v, 4},          {"y", &P::y, 4},
    {"h", &P::h, 0},          {"re", &P::re, 4},        {"n", &P::n, 0},          {"W", &P::W, 0},
    {"W*", &P::WStar, 0},     {"S", &P::S, 0},          {"s", &P::s, 0},          {"f", &P::f, 0},
    {"F", &P::f, 0},          {"f*", &P::fStar, 0},     {"B", &P::B, 0},          {"B*", &P::BStar, 0},
    {"b", &P::b, 0},          {"b*", &P::bStar, 0},     {"sh", &P::sh, 1},        {"w", &P::w, 1},
    {"J", &P::J, 1},          {"j", &P::j, 1},          {"d", &P::d, 0},          {"gs", &P::gs, 1},
    {"RG", &P::RG, 3},        {"G", &P::G, 1},          {"K", &P::K, 4},          {"rg", &P::rg, 3},
    {"g", &P::g, 1},          {"k", &P::k, 4},          {"CS", &P::CS, 1},        {"cs", &P::cs, 1},
    {"SC", &P::SC, 0},        {"SCN", &P::SC, 0},       {"sc", &P::sc, 0},        {"scn", &P::sc, 0},
    {"BT", &P::BT, 0},        {"ET", &P::Nothing, 0},   {"Tc", &P::Tc, 1},        {"Tw", &P::Tw, 1},
    {"Tz", &P::Tz, 1},        {"TL", &P::TL, 1},        {"Ts", &P::Ts, 1},        {"Tr", &P::Tr, 1},
    {"Tf", &P::Tf, 2},        {"Td", &P::Td, 2},        {"TD", &P::TD, 2},        {"Tm", &P::Tm, 6},
    {"T*", &P::TStar, 0},     {"Tj", &P::Tj, 1},        {"TJ", &P::Tj, 1},        {"'", &P::Quote, 1},
    {"\"", &P::DoubleQuote, 1}, {"d0", &P::d0, 2},     {"d1", &P::d1, 6},        {"BMC", &P::BMC, 0},
    {"BDC", &P::BDC, 0},      {"EMC", &P::EMC, 0},  {"Do", &P::Do, 1},   {"BI", &P::BI, 0},
    {"M", &P::Nothing, 0},    {"i", &P::Nothing, 0},    {"ri", &P::Nothing, 0},   {"MP", &P::Nothing, 0},
    {"DP", &P::Nothing, 0},   {"BX", &P::BX, 0},        {"EX", &P::EX, 0},        {"Lang", &P::Nothing, 0},
    {"ActualText", &P::Nothing, 0},
};

THtIdObjectDictionary* CommandTable() {
  if (THtIdObjectDictionary* table = Commands.load(std::memory_order_acquire)) return table;
  std::lock_guard<std::mutex> guard(CommandsLock);
  if (THtIdObjectDictionary* table = Commands.load(std::memory_order_relaxed)) return table;
  auto* table = new THtIdObjectDictionary(511, true);
  for (const TCommandRow& row : kCommandRows)
    table->Put(static_cast<int32_t>(PdfOperatorId(row.Name)), new TCommandRec(row.Name, row.Handler, row.Operands));
  Commands.store(table, std::memory_order_release);
  return table;
}

// A keyword as a warning names it: printable ASCII, at most 32 characters.
std::string PrintableKeyword(std::string_view Text) {
  std::string out;
  for (const char ch : Text.substr(0, 32)) out += ch > ' ' && ch < 127 ? ch : '?';
  return out;
}

}  // namespace

uint32_t PdfOperatorId(std::string_view Name) {
  uint32_t id = 0;
  for (size_t i = 0; i < Name.size() && i < 4; ++i)
    id |= static_cast<uint32_t>(static_cast<uint8_t>(Name[i])) << (8 * i);
  return id;
}

const TCommandRec* FindPdfCommand(uint32_t Id) {
  TObject* found = nullptr;
  return CommandTable()->TryGetValue(static_cast<int32_t>(Id), found) ? static_cast<TCommandRec*>(found) : nullptr;
}

int32_t PdfCommandCount() { return CommandTable()->Count(); }

void FreePdfCommands() {
  std::lock_guard<std::mutex> guard(CommandsLock);
  delete Commands.exchange(nullptr, std::memory_order_acq_rel);
}

void RunPdfContent(TPDFPage& Page, const std::vector<uint8_t>& Content, TPDFDictionary* Resources,
                   const THtMatrixData& Matrix, TPDFPageDrawing& Drawing) {
  TPDFOutput output(Page.Document, &Page);
  output.HTMLMode = Drawing.HtmlMode;
  output.ReleaseWrittenItems = true;
  // The page's markup spills as the drawing it goes into does.
  output.ShapesBuffer.SpillPast(Drawing.Svg.SpillThreshold());
  output.SVGBuffer.SpillPast(Drawing.Svg.SpillThreshold());
  {
    TPDFProcessor processor(Content, &Page, Resources, &output);
    processor.Execute(Matrix);
    processor.DrawAnnotationAppearances(Matrix);
  }
  // A large form's bytes would otherwise be held beside the page's markup as it is
  // written.
  Page.ReleaseDecodedForms();
  Page.ReleaseMadeImages();
  if (Drawing.HtmlMode) output.Finish();
  Drawing.Svg.Grab(output.SVGBuffer);
  Drawing.Text.Grab(output.TextBuffer);
  Drawing.Html.Grab(output.HtmlBuffer);
}

TPDFProcessor::TPDFProcessor(std::span<const uint8_t> Content, TPDFPage* APage, TPDFDictionary* AResources,
                             TPDFOutput* AOutput)
    : CurvePoints(3),
      Document(APage ? APage->Document : (AOutput ? AOutput->Document : nullptr)),
      Page(APage),
      Resources(AResources),
      Output(AOutput) {
  CommandTable();
  Tokenizer = std::make_unique<TPDFTokenizer>(Content);
  StateStack = std::make_unique<TPDFStateStack>(Document);
  Path = std::make_unique<THtCustomPath>(false);
  ClipPath = std::make_unique<THtCustomPath>(false);
  State = std::make_unique<TPDFState>(Document);
  Line = std::make_unique<TPDFLine>();
}

TPDFProcessor::~TPDFProcessor() = default;

bool TPDFProcessor::ImagesOn() const { return !Document || Document->ReadsImages(); }

const TPDFToken& TPDFProcessor::Operand(int32_t Index) const { return Tokenizer->Token(-Index); }

int32_t TPDFProcessor::OperandCount() const { return Tokenizer->Count() - 1; }

// Deliberately 0 for a value that is no finite number: it would poison every matrix
// and path it reaches.
double TPDFProcessor::Number(int32_t Index) const {
  const double value = Operand(Index).FloatValue;
  return std::isfinite(value) ? value : 0;
}

TPDFStreamedForm::TPDFStreamedForm(TPDFStreamObject& Form, bool Allowed) {
  TPDFDictionary* dict = Form.Dictionary();
  if (!Allowed || Form.Decoded() || !dict || dict->HasKey("DecodeParms")) return;
  const std::string filter = dict->GetString("Filter");
  if (filter != "FlateDecode" && filter != "Fl") return;
  if (Form.FDocument && Form.FDocument->HasSecurity()) return;
  // A stream that can read its raw bytes again from the input is inflated from the
  // input a block at a time, and lets its bytes go once it streams; another's bytes are
  // the inflater's own copy, since a nested use of the stream (as a font program, say)
  // may decode it in place.
  if (Form.FSourceLength > 0 && Form.FDocument) {
    FRaw = std::move(Form.FData);
    IPDFDocument* document = Form.FDocument;
    const auto start = static_cast<uint64_t>(Form.FSourceOffset);
    FReader = [document, start](uint64_t Offset, size_t Length, std::vector<uint8_t>& Bytes) {
      document->ReadInput(start + Offset, Length, Bytes);
    };
    FReaderLength = Form.FSourceLength;
  } else if (!Form.FData.empty()) {
    FRaw = Form.FData;
  }
  const auto inflater = [&] {
    return FReader ? std::make_unique<TPDFInflater>(FReader, FReaderLength) : std::make_unique<TPDFInflater>(FRaw);
  };
  // An inactive form is left as it was found.
  const auto giveBack = [&] {
    if (Form.FData.empty()) Form.FData = std::move(FRaw);
    std::vector<uint8_t>().swap(FRaw);
  };
  if (FReader ? FReaderLength == 0 : FRaw.empty()) return;
  // Measured first, so that a form that fails or passes its limit is decoded as before
  // and fails there in the same way, with the same warning.
  const size_t limit = PdfStreamDataLimit(FReader ? FReaderLength : FRaw.size());
  const std::unique_ptr<TPDFInflater> measuring = inflater();
  TPDFInflater& measure = *measuring;
  std::vector<uint8_t> scratch(16384);
  size_t total = 0;
  uint8_t last = 0;
  bool inlineImage = false;
  while (!measure.Ended() && total <= limit) {
    const size_t got = measure.Read(scratch.data(), scratch.size());
    for (size_t i = 0; i < got && !inlineImage; ++i) {
      inlineImage = last == 'B' && scratch[i] == 'I';
      last = scratch[i];
    }
    total += got;
    if (inlineImage) break;
  }
  if (measure.Failed() || inlineImage || total > limit || total < kPdfStreamFormFrom) {
    giveBack();
    return;
  }
  FTotal = total;
  if (FReader) std::vector<uint8_t>().swap(FRaw);
  FInflater = inflater();
}

TPDFStreamedForm::~TPDFStreamedForm() = default;

void TPDFProcessor::StreamFrom(TPDFInflater& Source, size_t Total) {
  FSource = &Source;
  FSourceTotal = Total;
  FSourceTaken = 0;
  FWindow.clear();
  Refill(0);
}

bool TPDFProcessor::WindowCut() const {
  // Two bytes past the read position are the furthest the tokenizer looks.
  return FSource && FSourceTaken < FSourceTotal && Tokenizer->Reach() + 3 >= FWindow.size();
}

void TPDFProcessor::Refill(size_t Keep) {
  constexpr size_t kStep = 16384;
  FWindow.erase(FWindow.begin(), FWindow.begin() + static_cast<std::ptrdiff_t>(std::min(Keep, FWindow.size())));
  // At least doubled: operands that never end cost linear time, not quadratic.
  const size_t want = std::min(std::max(kStep, FWindow.size()), FSourceTotal - FSourceTaken);
  const size_t at = FWindow.size();
  FWindow.resize(at + want);
  const size_t got = FSource->Read(FWindow.data() + at, want);
  FWindow.resize(at + got);
  // Fewer bytes than measured: the rest never comes.
  FSourceTaken = got < want ? FSourceTotal : FSourceTaken + got;
  Tokenizer = std::make_unique<TPDFTokenizer>(std::span<const uint8_t>(FWindow));
}

void TPDFProcessor::Execute(const THtMatrixData& Matrix) {
  if (Tokenizer->Size() == 0) return;
  if (Resources) Fonts = PdfCast<TPDFDictionary>(Resources->GetObject("Font"));
  State->CTM = Matrix;
  InitialMatrix = Matrix;
  Tokenizer->ResetHistory();
  // Where the tokens of the operator being read begin, for a window read again.
  size_t start = 0;
  const auto next = [&] {
    if (!FSource) {
      Tokenizer->NextToken();
      return;
    }
    try {
      Tokenizer->NextToken();
    } catch (const platform::Exception& e) {
      if (IsFatalException(e) || !WindowCut()) throw;
    }
  };
  next();
  if (TextMode()) {
    ExecuteText();
    return;
  }
  for (;;) {
    // A window that ends inside an operator's tokens is read again with more content.
    if (WindowCut()) {
      Refill(start);
      start = 0;
      Tokenizer->ResetHistory();
      next();
      continue;
    }
    if (Tokenizer->FEof) break;
    if (Tokenizer->Current().Kind != tkKeyword) {
      next();
      continue;
    }
    Dispatch();
    Tokenizer->ResetHistory();
    start = Tokenizer->Position();
    next();
  }
}

// Unlike the reader this one replaces, an operator it does not know, or one with too
// few operands, is skipped with its operands and the stream goes on, as ISO 32000-1,
// 7.8.2 has readers do; inside BX and EX the unknown ones are skipped silently.
void TPDFProcessor::Dispatch() {
  const TPDFToken& token = Tokenizer->Current();
  const TCommandRec* command = FindPdfCommand(token.Packed);
  if (!command) {
    if (CompatibilityDepth == 0) SkipOperator(PrintableKeyword(token.Text()), "is unknown");
    return;
  }
  if (OperandCount() < command->Operands) {
    SkipOperator(command->Name, "has too few operands");
    return;
  }
  (this->*command->Handler)();
}

void TPDFProcessor::SkipOperator(const std::string& Name, const char* Why) {
  if (!Output) return;
  Output->WarnOnce(std::string(Why) + " " + Name,
                   "the content operator \"" + Name + "\" " + Why + ": it is skipped with its operands");
}

bool TPDFProcessor::OperandsMissing(int32_t Count) {
  if (OperandCount() >= Count) return false;
  SkipOperator(std::string(Tokenizer->Current().Text()), "has too few operands");
  return true;
}

void TPDFProcessor::q() {
  if (static_cast<int32_t>(StateStack->Count()) >= kPdfMaxSavedStates) {
    if (ExcessSaves == 0 && Output)
      Output->WarnOnce("saved states", "its content saves more than " + std::to_string(kPdfMaxSavedStates) +
                                           " graphics states at once: the deeper saves are not kept");
    ++ExcessSaves;
    return;
  }
  State->SavedClipDepth = Output ? Output->ClipDepth : 0;
  auto copy = std::make_unique<TPDFState>(Document);
  copy->Assign(*State);
  copy->TextLineMatrix = State->TextLineMatrix;
  copy->ClipPath = State->ClipPath;
  StateStack->Push(std::move(State));
  State = std::move(copy);
}

void TPDFProcessor::Q() {
  if (ExcessSaves > 0) {
    --ExcessSaves;
    return;
  }
  const bool wasSaved = StateStack->Count() > 0;
  std::unique_ptr<TPDFState> restored = StateStack->Pop();
  // Deliberately a Q without its q keeps the stream's own starting matrix: the bare
  // default state would draw the rest of the page in points, upside down.
  if (!wasSaved) restored->CTM = InitialMatrix;
  const double a = restored->FontSize, b = State->FontSize;
  const bool sameSize = a == b || std::fabs(a - b) <= 1e-12 * std::max(std::fabs(a), std::fabs(b));
  StyleChanged = StyleChanged || restored->Font != State->Font || !sameSize ||
                 restored->FillColor != State->FillColor || restored->RenderMode != State->RenderMode;
  if (StyleChanged) FontResourceName.clear();
  State = std::move(restored);
  if (Output) Output->CloseClipGroups(State->SavedClipDepth);
}

void TPDFProcessor::cm() {
  THtMatrixData m;
  m.Init(static_cast<float>(Number(6)), static_cast<float>(Number(5)), static_cast<float>(Number(4)),
         static_cast<float>(Number(3)), static_cast<float>(Number(2)), static_cast<float>(Number(1)));
  if (m.Flags == mfIdentity) return;
  State->CTM.Multiply(m);
}

void TPDFProcessor::BT() {
  State->TextMatrix->Reset();
  State->TextLineMatrix.Reset();
}

void TPDFProcessor::BX() { ++CompatibilityDepth; }

void TPDFProcessor::EX() {
  if (CompatibilityDepth > 0) --CompatibilityDepth;
}

}  // namespace vyk
