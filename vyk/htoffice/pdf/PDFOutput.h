// TPDFOutput: what the content processor draws on one page, held as a list of items
// (text elements, SVG paths, images, the starts and ends of clip groups) until the page
// is finished. Clip paths become shared clipPath definitions, clip groups nest as the
// graphics state saves and restores them and are reopened when the next drawing uses
// the same clip, consecutive paths of one style merge into one element, and the size
// of what the page produces is held to the document's HTML limit as items are added.
// Finish writes the definitions and the items into the SVG and text buffers.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "vyk/htcanvas/MatrixData.h"
#include "vyk/htoffice/pdf/PDFHtmlBuffer.h"
#include "vyk/htutils/FastString.h"
#include "vyk/htutils/Geometry.h"
#include "vyk/htutils/Object.h"

namespace vyk {

class THtCustomPath;
class THtObjectDictionary;
class TPDFFont;
class TPDFArray;
class TPDFDictionary;
class TPDFDocument;
class TPDFOutput;
class TPDFPage;

// Clip groups open at one time: a stream that clips again and again without saving
// the state would otherwise nest groups without end. Further clips are skipped with a
// page warning.
inline constexpr int32_t kPdfMaxClipDepth = 256;
// Items looked back over for the group a clip may continue: a group reopened after more
// than this many items is a new group, so that reopening stays linear in the page.
inline constexpr size_t kPdfMaxReopenWalk = 4096;

enum TPDFOutputItemKind : uint8_t {
  okText = 0,
  okPath = 1,
  okImage = 2,
  okGroupStart = 3,
  okGroupEnd = 4,
};

// How a text run reads: right-to-left letters with nothing but neutrals between them
// (one right-to-left stretch, whatever order the bidi algorithm finds for it), neutrals
// alone, or anything else.
enum class TPDFRunDirection : uint8_t { RightToLeft, Neutral, Other };
// RightToLeft for right-to-left letters among neutrals, Neutral for neutrals alone,
// Other when a left-to-right letter is among them.
TPDFRunDirection RunDirection(std::u16string_view Text);

struct TPDFOutputItem {
  uint8_t Kind = okText;
  // A text element's box in page pixels.
  TRectF ItemBounds;
  // A path's opening text up to and including ` d="`; a group's start tag.
  String Head;
  // "/>" for paths and images.
  String Tail;
  // The element of a text item; the image's text; "</g>"; path data that is not ASCII.
  String Body;
  // A path's data, 8-bit: a page's paths are most of what it holds until it is written.
  std::string PathData;
  // The closing quote of a path's d attribute.
  String BodyEnd;
  // A link target of a text item.
  String Href;
  // The clip a group uses.
  int32_t ClipId = 0;
  // A text item that is HTML (a form field, free text): written after the page's svg,
  // where a browser draws it, not inside it.
  bool Html = false;
};

// The order in which a page's text boxes (page pixels, in drawing order) read: the
// page is cut along the widest gap that crosses it whole, across it or down it (a
// gutter between columns), then each part so, top before bottom and left before right.
// A part no gap crosses keeps its drawing order; so does a page with a box that is not
// finite, or with very many.
std::vector<size_t> TextReadingOrder(const std::vector<TRectF>& Boxes);

class TPDFClip : public TObject {
 public:
  // Page pixels.
  String PathData;
  int32_t Id = 0;
  bool EvenOdd = false;
  // PathData, then "*" for the even-odd rule.
  String Key;
};

// Characters of one text run (the entries of RunDx). A run that fills up is flushed and
// the text goes on in a new run from where its last character ended, so nothing is
// stored past the array.
inline constexpr int32_t kPdfMaxRunChars = 8193;

class TPDFOutput {
 public:
  TPDFOutput(TPDFDocument* ADocument, TPDFPage* APage);
  ~TPDFOutput();
  TPDFOutput(const TPDFOutput&) = delete;
  TPDFOutput& operator=(const TPDFOutput&) = delete;

  // A new zeroed last item; in HTML mode (with a positive limit) every item not yet
  // counted is counted against the limit first. The pointer holds until the next item.
  TPDFOutputItem* AddItem(uint8_t Kind);
  // Null when there are none.
  TPDFOutputItem* LastItem();
  // The characters the item will produce.
  static int64_t ItemSize(const TPDFOutputItem& Item);
  // 0 when there are no items or the last one is counted already.
  int64_t LastItemSize() const;
  // The counted items, the document's HTML so far and Extra against the document's
  // limit: EHtOfficeTooLarge beyond it.
  void CheckSize(int64_t Extra);
  // Path is the clip in page pixels; it becomes the pending clip unless it is the
  // pending one already. Nothing in text mode.
  void SetClipPath(THtCustomPath& Path, bool EvenOdd);
  // The pending clip becomes an open group, or the last group continued when it
  // closed on the same clip.
  void OpenPendingClip();
  // Closes the groups opened since the state that recorded SavedDepth was saved.
  void CloseClipGroups(int32_t SavedDepth);
  // Adds a path item, or extends the last one with the same head unless ForceNew.
  // Path is transformed by Matrix in place when one is given.
  void AddPath(const String& Head, THtCustomPath& Path, const THtMatrixData* Matrix, bool ForceNew);
  // Every text item under Rect links to Href.
  void SetLinkTarget(const TRectF& Rect, const String& Href);
  // The document's gradient counter, then incremented.
  int32_t NextGradientId();
  // Annotations, the definitions and all items into the buffers (HTML mode only).
  void Finish();
  // One page warning per content operator name that is skipped.
  void WarnOnce(const std::string& Key, const std::string& Text);

  // --- annotations (PDFAnnotations.cpp) ---
  // Each annotation under its own guard: a failing one is a page warning.
  void WriteAnnotations(TPDFArray& Annots, const THtMatrixData& PageMatrix);
  void WriteAnnotationRange(TPDFArray& Annots, const THtMatrixData& PageMatrix, int32_t First, int32_t Last);
  // The CSS declarations of a field's default appearance: its font size and fill.
  String ReadDAStyle(std::span<const uint8_t> DA);

  // --- the text run (PDFTextRun.cpp) ---
  // The run as one SVG text item (dropped when it lies wholly outside the rectangle
  // clip it started under); nothing for an empty run.
  void FlushText();
  // The run appended to TextBuffer as plain text, with blanks at its wide gaps.
  void FlushPlainText();
  // Plain text: the line written since the last break, turned from drawing order into
  // reading order (its right-to-left stretches reversed), then a line break when Break.
  void EndPlainLine(bool Break);
  // Appends a character with its extra shift; false when the run is full.
  bool AddRunChar(char16_t Ch, double Dx);
  // A word starts at the next character, drawn from X (device pixels) on: the HTML
  // writes a blank before it and places it there, so that the words a page draws apart
  // copy and search apart whatever the blank's width.
  void AddRunBreak(float X);
  // Puts Chars, without shifts, before the run's characters (a piece drawn at the run's
  // left); false when the run has no room for them.
  bool PrependRunChars(std::u16string_view Chars);
  // The digits of the run's dx values at its scale, and the largest shift its dx list
  // leaves out.
  void RunPrecision(int32_t& Digits, double& Threshold) const;
  // No shift between the run's characters that its dx list would write.
  bool RunWithoutShifts() const;
  // After FlushText added a text item: items of one baseline that read right to left
  // are kept in reading order among themselves.
  void PlaceInReadingOrder(TPDFRunDirection Direction, float Baseline);
  // The run is emptied and starts again at Origin (device space), keeping its class,
  // font, size and kind.
  void RestartRun(const TPointF& Origin);

  TFastString TextBuffer{8192};
  // The HTML items (form fields, free text), for after the page's svg.
  TFastString HtmlBuffer{1024};
  // The annotations whose normal appearance the page drew: no element stands for them.
  std::unordered_set<const TPDFDictionary*> FDrawnAppearances;
  // UTF-8 from the start: a page's drawing is most of what it writes.
  TPDFHtmlBuffer SVGBuffer{8192};
  TFastString ScratchBuffer{1024};
  int64_t CountedSize = 0;
  int32_t CountedItems = 0;
  bool HTMLMode = false;
  TPDFDocument* Document;
  TPDFPage* Page;
  // Clip levels of the current chain of states, opened or pending.
  int32_t ClipDepth = 0;
  std::unique_ptr<THtObjectDictionary> Clips;
  String PendingClip;
  // Definitions the shading writer adds (gradients).
  String ExtraDefs;
  bool PendingClipIsRect = false;
  bool PendingClipEvenOdd = false;
  TRectF PendingClipRect;
  // A deque: a page's items are never moved as they grow, and the list never holds
  // twice its length (or two copies of itself while it grows).
  std::deque<TPDFOutputItem> OutputItems;
  // WriteItems lets each item's texts go once they are written, so that a page's
  // drawing is not held twice while it is written (the page road sets it). In HTML mode
  // the drawing's elements are then also written as soon as nothing can change them
  // any more (WriteSettledShapes), into ShapesBuffer, which Finish puts after the
  // definitions.
  bool ReleaseWrittenItems = false;
  TPDFHtmlBuffer ShapesBuffer{8192};
  // The text items among the first FTextScanned output items, also by the 64-pixel bands
  // their height covers (FWideTexts: too tall or not finite), so that each of a page's
  // thousands of links looks only at the texts beside it.
  std::vector<uint32_t> FTextItems;
  std::unordered_map<int32_t, std::vector<uint32_t>> FTextBands;
  std::vector<uint32_t> FWideTexts;
  size_t FTextScanned = 0;
  void IndexTextItems();
  std::unique_ptr<THtCustomPath> ScratchPath;

  // The text shown last in HTML, its device start, font, size, fill and render mode:
  // the same text struck again over it is left out (Overstrikes). Anything else drawn
  // ends it.
  String StrikeText;
  TPointF StrikeStart;
  const void* StrikeFont = nullptr;
  double StrikeSize = 0;
  uint32_t StrikeColor = 0;
  int32_t StrikeMode = -1;
  // How far apart the strikes of that text lie (device pixels, 0 for one strike): the
  // text is written with an outline that wide in their stead.
  double StrikeSpread = 0;

  // The run's characters; RunCount of them are in use.
  String RunText;
  int32_t RunCount = 0;
  // Per character, the extra shift after it beyond its advance: device pixels for an
  // upright run, text space units for one written with a transform.
  std::vector<double> RunDx;
  // The run's word starts that AddRunBreak set: the index of the word's first character
  // and its x; upright HTML runs only.
  std::vector<std::pair<int32_t, float>> RunBreaks;
  // A leading TJ adjustment of the run's first text, in text space units.
  double RunStartOffset = 0;
  // Device pixels.
  double RunFontSize = 0;
  // Text space units.
  double RunAdvance = 0;
  // Plain text: a blank goes before the run's text.
  bool RunGapSpace = false;
  // The first and last items of the current right-to-left line group, and its baseline.
  static constexpr size_t kNoGroup = static_cast<size_t>(-1);
  size_t FRightToLeftGroup = kNoGroup;
  size_t FRightToLeftGroupEnd = 0;
  float FRightToLeftBaseline = 0;
  // Plain text: where the current line starts in TextBuffer, and whether it holds
  // right-to-left characters.
  int32_t PlainLineStart = 0;
  bool PlainLineRtl = false;
  // Plain text: the run goes before the line's text so far (right-to-left words drawn
  // from the right; the line is kept in drawing order until EndPlainLine).
  bool RunBeforeLine = false;
  // Written with a transform attribute.
  bool RunFlipped = false;
  THtMatrixData RunMatrix = HtIdentityMatrix();
  TPDFFont* RunFont = nullptr;
  String RunClass;
  // Where the run's last glyph ends, device space.
  TPointF RunEnd;
  // The text matrix's translation after the last text.
  TPointF TextPos;
  bool TextClipOn = false;
  TRectF TextClipRect;
  // Glyph procedures of Type 3 fonts run for the page so far, nested ones included.
  int64_t Type3Glyphs = 0;

 private:
  bool CountsSize() const;
  void WriteAnnotations();
  void WriteLink(TPDFDictionary& Annot, const TRectF& R);
  // A text item whose body is HTML, for after the page's svg.
  void AddHtmlItem(const String& Html);
  void WriteWidget(TPDFDictionary& Widget, const TRectF& R, const THtMatrixData& PageMatrix);
  void WriteDefinitions();
  void WriteItems();
  // The drawing's items (all but text) from FShapesWritten up to End into Out.
  void WriteShapes(size_t End, TPDFHtmlBuffer& Out);
  // Before an item that can never be taken back (a path, a picture, a group's start) is
  // added: every item two or more before it is settled. Paths merge only into the last
  // drawn item, and only a group end at the end of the list is ever taken back.
  void WriteSettledShapes();

  size_t FShapesWritten = 0;
  // Groups opened and not yet closed among the items written.
  int32_t FOpenGroups = 0;

  std::unordered_set<std::string> FWarned;
};

}  // namespace vyk
