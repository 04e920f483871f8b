// TPDFProcessor: interprets one PDF content stream (ISO 32000-1, 7.8.2 and chapter 8)
// into items of a TPDFOutput. Each operator keyword is looked up by its packed id in a
// process-wide table of TCommandRec built once; the tokens read since the previous
// operator are its operands. The processor owns the graphics state and its stack, the
// path under construction and the last clipping path. Saving and restoring the state,
// cm and the table live in PDFProcessor.cpp; paths, painting, clipping, line style and
// colours in PDFProcessorPaths.cpp; text in PDFProcessorText.cpp, the text mode's loop
// in PDFPlainText.cpp, marked content and replacement text in PDFActualText.cpp.
// XObjects and inline images in PDFProcessorImages.cpp; ExtGState, shadings and
// patterns in PDFProcessorGraphics.cpp.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/rtl/String.h"
#include "vyk/htcanvas/MatrixData.h"
#include "vyk/htutils/Geometry.h"
#include "vyk/htutils/Object.h"

namespace vyk {

using platform::String;

class THtCustomPath;
class TPDFColorSpace;
class TPDFDictionary;
class TPDFDocument;
class TPDFFont;
class TPDFLine;
class TPDFObject;
class TPDFOutput;
class TPDFPage;
class TPDFProcessor;
class TPDFState;
class TPDFStateStack;
class TPDFStreamObject;
class TPDFTokenizer;
class TPDFInflater;
struct TPDFToken;
struct TPDFPageDrawing;

// States saved by q at one time; a deeper q is counted, so that its Q still matches,
// but saves nothing.
inline constexpr int32_t kPdfMaxSavedStates = 1024;

// Levels of Type 3 glyphs that show Type 3 text themselves: deeper glyphs draw nothing.
inline constexpr int32_t kPdfMaxType3Depth = 4;
// Type 3 glyph procedures run for one page, nested ones included: a few nested levels
// of long strings would otherwise multiply without end.
inline constexpr int64_t kPdfMaxType3Glyphs = 250000;

// A replacement text of marked content is cut to this many characters.
inline constexpr int32_t kPdfMaxActualTextChars = 16384;

// Forms and tiling patterns drawn inside one another: a deeper one draws nothing, and
// so does one already being drawn further up.
inline constexpr int32_t kPdfMaxFormDepth = 16;

using TPDFCommandHandler = void (TPDFProcessor::*)();

// The RTF reader has a TCommandRec of its own: each reader's lives in its own
// namespace, so that the two classes' virtual tables and destructors stay apart.
namespace pdf {

class TCommandRec : public TObject {
 public:
  TCommandRec(std::string_view AName, TPDFCommandHandler AHandler, int32_t AOperands)
      : Name(AName), Handler(AHandler), Operands(AOperands) {}
  std::string Name;
  // Deliberately called on the running processor rather than through a data pointer
  // stored in the record: the table is shared by the threads.
  TPDFCommandHandler Handler;
  // The operands the handler reads without a check of its own; an operator with fewer
  // is skipped.
  int32_t Operands;
};

}  // namespace pdf

using pdf::TCommandRec;

// The first one to four bytes of a name, the first one lowest.
uint32_t PdfOperatorId(std::string_view Name);
// The table's record of an operator id, or null. Builds the table on first use.
const TCommandRec* FindPdfCommand(uint32_t Id);
// How many operators the table holds.
int32_t PdfCommandCount();
// Frees the table (the office module's shut-down); the next use builds it again.
void FreePdfCommands();

// The content interpreter of TPDFPage: the page's output and processor over Content.
void RunPdfContent(TPDFPage& Page, const std::vector<uint8_t>& Content, TPDFDictionary* Resources,
                   const THtMatrixData& Matrix, TPDFPageDrawing& Drawing);

// A form's content inflated as it is drawn: the form is large (its decoded bytes at
// least kPdfStreamFormFrom), its one filter is Flate in the clear (no predictor, no
// encryption), it decodes whole within its limit and holds no "BI" (no inline image,
// whose data are read past the tokens). Its decoded bytes are then never held whole;
// any other form is inactive here and decoded as before.
inline constexpr size_t kPdfStreamFormFrom = 64 * 1024;

class TPDFStreamedForm {
 public:
  TPDFStreamedForm(TPDFStreamObject& Form, bool Allowed);
  ~TPDFStreamedForm();
  TPDFStreamedForm(const TPDFStreamedForm&) = delete;
  TPDFStreamedForm& operator=(const TPDFStreamedForm&) = delete;
  bool Active() const { return FInflater != nullptr; }
  TPDFInflater& Source() { return *FInflater; }
  size_t Total() const { return FTotal; }

 private:
  std::vector<uint8_t> FRaw;
  // Reads the raw bytes from the input instead (FReaderLength of them).
  std::function<void(uint64_t, size_t, std::vector<uint8_t>&)> FReader;
  size_t FReaderLength = 0;
  std::unique_ptr<TPDFInflater> FInflater;
  size_t FTotal = 0;
};

class TPDFProcessor : public TObject {
 public:
  // Content is borrowed and must outlive the processor.
  TPDFProcessor(std::span<const uint8_t> Content, TPDFPage* APage, TPDFDictionary* AResources,
                TPDFOutput* AOutput);
  ~TPDFProcessor() override;

  // Runs the whole stream with Matrix as the initial CTM.
  void Execute(const THtMatrixData& Matrix);
  // Execute then reads the content from Source as it inflates (Total bytes, measured
  // before), through a window, in place of the bytes given: a large form is never held
  // whole. The content must hold no inline image (its data are read past the tokens).
  void StreamFrom(TPDFInflater& Source, size_t Total);

  // --- 15.201: the state and the operator table ---
  void q();
  void Q();
  void cm();
  void BT();
  void Nothing() {}

  // --- XObjects and inline images (PDFProcessorImages.cpp) ---
  void Do();
  void BI();
  // Runs the form's content in a nested processor over a copy of the state, with the
  // form's matrix before the CTM; also the cell of a tiling pattern.
  void RunForm(TPDFStreamObject& Form);
  // The normal appearance (ISO 32000-1, 12.5.5) of each annotation of the page that is
  // not hidden, drawn as a form over the page's content; PageMatrix is the page's CTM.
  void DrawAnnotationAppearances(const THtMatrixData& PageMatrix);
  // The text mode's BI: the image is passed over undecoded.
  void SkipInlineImage();

  // --- ExtGState, shadings and patterns (PDFProcessorGraphics.cpp) ---
  void gs();
  void sh();
  // The shading painted over Area (transformed by Matrix when one is given); Space maps
  // the shading's coordinates to page pixels; Data is the stream of a mesh shading.
  void ShadingToGradient(TPDFDictionary* Shading, THtCustomPath& Area, const THtMatrixData* Matrix,
                         const THtMatrixData& Space, TPDFStreamObject* Data);

  // --- paths, painting, clipping, line style and colours ---
  void m();
  void l();
  void c();
  void v();
  void y();
  void h();
  void re();
  void n();
  void W() { Clip(false); }
  void WStar() { Clip(true); }
  void S() { Stroke(false); }
  void s() { Stroke(true); }
  void f() { Fill(false); }
  void fStar() { Fill(true); }
  void B() { FillStroke(false); }
  void BStar() { FillStroke(true); }
  void b() { CloseFillStroke(false); }
  void bStar() { CloseFillStroke(true); }
  void w();
  void J();
  void j();
  void d();
  void RG();
  void G();
  void K();
  void rg();
  void g();
  void k();
  void CS();
  void cs();
  void SC();
  void sc();
  void BX();
  void EX();

  // --- text (PDFProcessorText.cpp) ---
  void Tc();
  void Tw();
  void Tz();
  void TL();
  void Ts();
  void Tr();
  void Tf();
  void Td();
  void TD();
  void Tm();
  void TStar();
  void Tj();
  void Quote();
  void DoubleQuote();
  void d0();
  void d1();
  // Line's text into the run at the text matrix (HTML mode).
  void ShowText();
  // Line's codes drawn by the Type 3 font's glyph procedures.
  void ShowType3Text();
  // The style class of the state's font, size and fill at Unit device pixels per text
  // space unit.
  String BuildTextClass(double Unit);
  // --- the text mode (PDFPlainText.cpp) ---
  // Line's text into the run as plain text.
  void ShowPlainText();
  // --- marked content and replacement text (PDFActualText.cpp) ---
  void BMC();
  void BDC();
  void EMC();
  // The replacement text of the BDC operator current, Text; answers whether it takes
  // the span's place (an empty text does: it suppresses the span).
  bool ReadActualText(String& Text);
  // Line shown inside a span with a replacement text: the replacement once, with the
  // advance of the glyphs.
  void ShowActualText();
  // The advance of Line in text space units.
  double TextWidth() const;
  // The replacement into Line, with an adjustment that keeps the shown text's advance.
  void ReplaceLineText(const String& Text);
  void AdvanceText(double Advance);

  bool PathVisible();
  // The stroke attributes and declarations of the state's colour, width and dashes.
  String StrokeAttributes();
  String StrokeCSS();
  uint32_t StrokeColorFromOperands();
  uint32_t FillColorFromOperands();
  void StrokeColorSpaceName(std::string Name);
  void FillColorSpaceName(std::string Name);

  // Operand Index counted back from the operator (1 is the last one).
  const TPDFToken& Operand(int32_t Index) const;
  double Number(int32_t Index) const;
  int32_t OperandCount() const;

  std::unique_ptr<TPDFStateStack> StateStack;
  std::vector<TPointF> CurvePoints;
  std::string FontResourceName;
  int32_t MarkedDepth = 0;
  int32_t ActualTextDepth = 0;
  String ActualText;
  bool ActualTextShown = false;
  bool AfterActualText = false;
  float Type3Advance = 0;
  bool StyleChanged = false;
  // The glyph buffer of the string shown last.
  std::unique_ptr<TPDFLine> Line;
  // Type 3 glyph procedures this processor runs inside.
  int32_t Type3Depth = 0;
  bool InPattern = false;
  // The forms and pattern cells this processor runs inside, outermost first.
  std::vector<const TPDFStreamObject*> FormPath;
  std::unique_ptr<TPDFTokenizer> Tokenizer;
  std::unique_ptr<TPDFState> State;
  TPDFDocument* Document;
  TPDFPage* Page;
  TPDFDictionary* Resources;
  TPDFDictionary* Fonts = nullptr;
  TPDFOutput* Output;
  std::unique_ptr<THtCustomPath> Path;
  std::unique_ptr<THtCustomPath> ClipPath;
  // q operators beyond kPdfMaxSavedStates not yet matched by their Q.
  int32_t ExcessSaves = 0;
  // Open BX sections: unknown operators inside them are skipped silently.
  int32_t CompatibilityDepth = 0;
  // The last colour operator had fewer operands than its space has components.
  bool ShortOperands = false;
  // The CTM Execute started with.
  THtMatrixData InitialMatrix = HtIdentityMatrix();

 private:
  // The inflating content (StreamFrom), the bytes taken from it so far of its total,
  // and the window the tokenizer reads.
  TPDFInflater* FSource = nullptr;
  size_t FSourceTotal = 0;
  size_t FSourceTaken = 0;
  std::vector<uint8_t> FWindow;
  // More content is to come and the tokens read since the last operator came near the
  // window's end: they may be cut.
  bool WindowCut() const;
  // The window from Keep on, then more content; the tokens are read again from there.
  void Refill(size_t Keep);
  bool ImagesOn() const;
  bool TextMode() const;
  void MoveLine(double X, double Y);
  // Shows the last Count operands (strings and TJ adjustments).
  void ShowOperands(int32_t Count);
  // M := the text matrix followed by the CTM (and the horizontal scale); answers
  // whether the run is written with a transform, with Unit the device pixels of a text
  // space unit for an upright one.
  bool TextSpace(THtMatrixData& M, double& Unit) const;
  // Whether text at M continues the run, and the gap to its end in text space units;
  // false when M is degenerate on the run's line (nothing is shown).
  bool RunGap(const THtMatrixData& M, bool& SameRun, double& Gap) const;
  void AdvanceTextMatrix(double Advance);
  void AppendLine(const THtMatrixData& M, double Unit, double S, double& Advance);
  // The advance of Line in text space units, with its spacing and adjustments, as
  // AppendLine sums it.
  double LineAdvance(double S) const;
  // Line drawn again over the text shown last, in its style, from about where that
  // started (a bold faked by striking each glyph or word several times): true when so,
  // the text then being left out of the HTML and the strikes' spread outlining it.
  // Otherwise Line becomes the text shown last.
  bool Overstrikes(const THtMatrixData& M, double Unit);
  // Right-to-left text shown piece by piece from the right: the line goes before the
  // run's characters when it ends where the run starts; true when it did.
  bool PrependRightToLeft(const THtMatrixData& M, bool Flipped);
  // The loop of the text mode: only the text operators act.
  void ExecuteText();
  // Td, TD and Tm in the text mode: a line break when the text moved to another line.
  void PlainLineTest();
  void PlainLineBreak();
  void Dispatch();
  void SkipOperator(const std::string& Name, const char* Why);
  void Clip(bool EvenOdd);
  void Stroke(bool Close);
  void Fill(bool EvenOdd);
  void FillStroke(bool EvenOdd);
  void CloseFillStroke(bool EvenOdd);
  enum TFillKind : uint8_t { fkNone, fkColor, fkPattern };
  // Whether the fill is written in Color, left out, or painted by the pattern.
  TFillKind FillWritten(uint32_t& Color);
  String BlendPart() const;
  void PaintPattern();
  float StrokeWidth() const;
  void SetFillColor(uint32_t Color);
  // The operands packed for a space of Components components (Fill: the fill side's
  // packing of two and of unhandled counts; Index: the operand is a palette index).
  uint32_t PackedOperands(int32_t Components, bool Fill, bool Index);
  std::string SpaceName(const std::string& Name, TPDFObject*& Space);
  bool OperandsMissing(int32_t Count);
};

}  // namespace vyk
