// TTextElement: the element of a text node, of a br element and of a wbr element. It
// has no style of its own: it reads its parent's. It prepares its text (template text,
// text-transform), splits it into runs, measures them with its font and hands one line
// block per run to the flow of its container (TextRuns.cpp); it writes itself as markup,
// whole or as far as the document's selection covers it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/rtl/String.h"
#include "vyk/htcanvas/SharedTextStyle.h"
#include "vyk/htcanvas/TextRun.h"
#include "vyk/htcanvas/forward.h"
#include "vyk/htmldraw/element/Element.h"

namespace vyk {

class TTextElement : public TElement {
  HT_NODE_CLASS(TTextElement)

 public:
  TTextElement();
  // Lets go of the parent's style before the element goes.
  ~TTextElement() override;

  // THtTextFlag members; bit n is member n.
  uint16_t TextFlags = 0;
  // The element produces nothing on the lines.
  bool Empty = true;
  // The first and last run that become line blocks (Last -1: none).
  int32_t FirstRunIndex = 0;
  int32_t LastRunIndex = -1;
  // First and last selected character (1-based) while tfInSelection is set; in the rare
  // data, as only a document with a selection sets them.
  int32_t SelStart() const { return ElementRareData().SelStart; }
  int32_t SelEnd() const { return ElementRareData().SelEnd; }
  void SetSelection(int32_t Start, int32_t End);
  // The runs the text splits into; owned, made on first use.
  std::unique_ptr<THtTextRuns> Runs;
  // The font the element measures and draws with; owned by the font collection.
  THtFont* Font = nullptr;
  // What the canvas draws the text with; most elements of a document share a handful
  // of records.
  THtSharedTextStyle TextStyle;
  // The display text: the content after text-transform. Most texts show their content
  // as it is, so the content is read then (tfTextIsContent) and only a text that differs
  // is kept apart; none of either is the empty text.
  const String& Text() const {
    if (FOwnText) return *FOwnText;
    return HasTextFlag(tfTextIsContent) ? FContent : kNoText;
  }
  void SetText(const String& Value);
  // The template text (Template) and the run kerning (RunKerning) live in the rare data.
  const String& Template() const { return ElementRareData().Template; }
  const std::vector<float>& RunKerning() const { return ElementRareData().RunKerning; }

  bool HasTextFlag(THtTextFlag Flag) const { return (TextFlags >> Flag) & 1u; }
  void SetTextFlagBit(THtTextFlag Flag, bool Value) {
    TextFlags = Value ? uint16_t(TextFlags | (1u << Flag)) : uint16_t(TextFlags & ~(1u << Flag));
  }

  // The parent's setter, then the parent's style is read as this element's.
  void SetParent(THtNode* Value) override;
  void SetContent(const String& Value) override;
  void CreateStyle() override {}
  // The container, and the content of br and wbr; answers false.
  bool CalcStyle(TCSSStyleSheet* Sheet) override;
  // CalcStyle for a node of exactly this class whose style object a sibling of the same
  // class read in this pass, with nothing restyled since but elements that are no
  // ancestor of either: Style, the text style the sibling took, is not read again.
  void CalcStyleLike(const THtSharedTextStyle& Style);
  // Template text from the document, Text from the content under text-transform, the
  // runs, and their widths when the font is known.
  void PrepareTextContent();
  // Content typed by a user or an editor: outside pre and pre-wrap its spaces are kept
  // visible with no-break spaces.
  void SetAndPrepareContent(const String& S);
  // Finds the font (again when it changed) and, with ApplyColor, sets the colours; true
  // when a font was looked up.
  bool ApplyFont(float COpacity, bool ApplyColor);
  // Empties Runs and has the canvas class split Text into them.
  virtual void BuildTextRuns();
  // The text element's box pass: prepares and measures the text and adds one line block
  // per shown run to Flow, its container's flow.
  void CalcBoxes(TFlow* Flow) override;
  // The widths of the runs other than spaces, and the kerning across runs.
  void MeasureRuns();
  void KernRuns();
  // The widths of the space runs; collapsing white space folds into its first run.
  void MeasureSpaceRuns();
  // The runs from FirstRunIndex to LastRunIndex as line blocks added to Flow, the
  // element's blocks reused in order.
  void AddRunBlocks(TFlow* Flow);
  // New content in the blocks the flow already holds (a page number made again for
  // each page): each block takes its run's new place and width, when the shown runs
  // are as many as the blocks; answers whether they were.
  bool RefitRunBlocks();
  // The computed line height in px, at least the font's.
  float LineHeight();
  // pre-line for a br element, else the style's.
  TWhiteSpace GetWhiteSpace() const;
  // "\r\n" for br, empty for wbr, else the template or the text; under white-space
  // normal line breaks read as spaces.
  String InnerText();
  String RawInnerText();
  // The node's text getters answer the element's own text: the style it shares with
  // its parent must not make it a list item with a marker of its own.
  String GetInnerText() override { return InnerText(); }
  String GetRawInnerText() override { return RawInnerText(); }
  // The element has a first run.
  bool CalcLayout() { return FirstRun() != nullptr; }
  // Inside svg text (the nearest svg or foreignObject ancestor is svg).
  bool InSvgText() const;
  // E's direction comes from its text: unicode-bidi plaintext, or dir="auto" on E or an
  // ancestor below the document.
  static bool HasAutoDirection(TElement* E);
  // Template, "<br/>", "<wbr/>" or the encoded content; in selected-markup mode only a
  // partly selected element writes, its selected text.
  void FastInnerHTML(TFastString& FS) override;
  bool IsText() override { return true; }

  // --- positions and selection
  // The first and last character index on the lines; without line blocks the whole text.
  int32_t FirstChar();
  int32_t LastChar();
  // tfInSelection with SelStart and SelEnd from the document's selection.
  void GetSelectionRange();
  // The selected characters for markup: the whole content when wholly selected.
  String SelectedHTMLText();

  // The element's parent's style is read through FStyle.
  void ShareParentStyle();
  // Text once prepared, else the content.
  const String& DisplayText() const { return HasTextFlag(tfTextPrepared) ? Text() : FContent; }

  // The document's canvas class (the base canvas without a document).
  THtCanvasClass MeasuringClass() const;

  // --- splitting blocks for the line breaker (TextSplit.cpp)
  // The width of ALength characters of Text from AFirstChar (1-based).
  float TextWidth(int32_t AFirstChar, int32_t ALength);
  // Cuts LB after CharPos of its characters; the rest, a new block linked after LB, is
  // the answer. CharPos <= 0 answers LB unchanged.
  THtLineBlock* SplitBlockAtChar(THtLineBlock* LB, int32_t CharPos);
  // Cuts LB so that its first part fits in Offset px, never inside a character cluster;
  // the answer is the rest, or LB when it cannot be cut.
  THtLineBlock* SplitBlock(THtLineBlock* LB, float Offset);

  // --- characters and points (CharPositions.cpp); indexes are 1-based, a caret
  // position P stands before character P; points are document pixels
  float TotalTextWidth();
  // The last block starting at or before CharIndex (the first when it lies before it);
  // nil without blocks. Its index, stepped back over hidden blocks; 0 without blocks.
  THtLineBlock* CharBlock(int32_t CharIndex);
  int32_t CharBlockIndex(int32_t CharIndex);
  int32_t FirstVisibleChar();
  int32_t LastVisibleChar();
  THtLineBlock* LastRun();
  THtLineBlock* LastVisibleRun();
  // Counts and text of the shown blocks.
  int32_t VisibleLength();
  String VisibleText();
  // Between character indexes and positions among the shown characters.
  int32_t VisibleCharIndex(int32_t ACharIndex);
  int32_t CharIndexFromVisible(int32_t AVisible);
  int32_t CharIndex(int32_t AVisibleIndex);
  // A block's rectangle in document pixels.
  TRectF RealRect(const THtLineBlock* LB);
  // The caret before a character, at the top of its line; with AfterPrevious a caret at
  // the start of a block belongs to the end of the block before.
  TPointF CharPoint(int32_t CharIndex, bool AfterPrevious) override;
  // The caret position in LB nearest to a document point; never inside a surrogate pair.
  int32_t NearestSpace(float X, float Y, THtLineBlock* LB);
  // The character at a point of the flow; 0 when no line holds it.
  int32_t CharAtPoint(int32_t X, int32_t Y);
  // The rectangle of the element's line Line (counted from its first line) in its flow;
  // empty when it has no such line. The line of a point, -1 when none.
  TRectF LineRect(int32_t Line);
  int32_t LineAt(int32_t X, int32_t Y);

  // --- painting (TextPaint.cpp)
  void Draw(TFlow* Flow, const THtDrawInfo& DI) override;
  void DrawRun(TFlow* Flow, THtLineBlock* Run, const THtDrawInfo& DI) override;
  // One block into the document rectangle R, with its highlights and marks.
  void DT(THtLineBlock* LB, TFlow* Flow, const TRectF& R, const THtDrawInfo& DI);
  void DrawSearchHighlight(THtLineBlock* LB, const TRectF& R, TFlow* Flow);
  void DrawHighlight(THtLineBlock* LB, TFlow* Flow, const TRectF& R);
  void DrawSpellMark(THtLineBlock* LB, const TRectF& R, float Height);

  // --- selection and words (TextSelection.cpp)
  // GetSelectionRange while the document's selection is on and has both ends.
  void UpdatePositions() override;
  // The selected characters as plain text.
  String SelectedText();
  void SelectWordAt(int32_t CharPos);
  String GetWordAt(int32_t CharPos);
  void ReplaceWordAt(int32_t CharPos, const String& NewWord);
  void IgnoreWordAt(int32_t) {}
  void SelectPara();

  // --- where the text is (TextGeometry.cpp): the inner corner of the block whose flow
  // holds its runs, whatever its parent's position
  float RealLeft() override;
  float RealTop() override;
  float SurfaceLeft() override;
  float SurfaceTop() override;
  // The rectangle of its line Line, counted from its first line; Rects (0).
  TRectF Rects(int32_t Line) override;
  TRectF InnerRect() override;
  // Not when empty next to a block, under a hidden parent or as a single hidden run.
  bool Visible() override;
  // The point (less the origin) is on one of its runs; never on a clipped or undrawn text.
  bool ContainsPoint(float X, float Y, float OriginX, float OriginY, bool SelfOnly, bool Clipped) override;
  // The document's text position of character CharIndex.
  int32_t AbsoluteCharPosition(int32_t CharIndex);
  // The next (previous) visible text element in document order.
  TTextElement* NextTextElement() const;
  TTextElement* PreviousTextElement() const;
  // Nothing that breaks the text flow stands between TE and this element.
  bool IsNext(TTextElement* TE);
  // The element starts (ends) a line of text.
  bool IsLineStart();
  bool IsLineEnd();

 private:
  // The text colours from the style, or the default colour only.
  void TakeStyleColors(THtTextStyle& Style);
  // CalcStyle's part that is not the text style.
  void StyleNode();
  // The template's text from the document's handler into the content; whether it changed.
  bool AskTemplate();
  // Text under the style's text-transform.
  void TransformText();
  // Before the content changes: the display text keeps what it was until prepared again.
  void DetachText();

  static const String kNoText;
  // The display text when it is not the content (or empty).
  std::unique_ptr<String> FOwnText;
};

// The node as a text element, nil when it is none. Only text elements carry the text
// flag: a node without it needs no look at its class.
inline TTextElement* HtAsTextElement(THtNode* Node) {
  TElement* e = TElement::From(Node);
  return e && e->HasFlag(efText) && e->ClassType()->InheritsFrom(&TTextElement::ClassInfo) ? static_cast<TTextElement*>(e)
                                                                                          : nullptr;
}

// While a scope lives on the thread, text elements keep the widths of the short runs
// they measure and take them again for the same characters in the same font, style and
// scale: a long document repeats its words thousands of times. A scope opened inside
// another shares the outer one's widths; the last to close forgets them. Fonts must
// stay alive while a scope is open (box building: the collection retires the fonts it
// replaces, it does not free them while a document uses it).
class TRunWidthScope {
 public:
  TRunWidthScope();
  ~TRunWidthScope();
  TRunWidthScope(const TRunWidthScope&) = delete;
  TRunWidthScope& operator=(const TRunWidthScope&) = delete;

 private:
  bool FOpened = false;
};

// Seams to the document's layout driver, which keeps the text scale and the layout time
// budget; unset, text is scaled by 1 and no budget is set.
struct TTextLayoutSeams {
  float (*FontScale)(THtDocument* Doc) = nullptr;
  bool (*HasLayoutBudget)(THtDocument* Doc) = nullptr;
  // True once the budget is spent (the driver latches it).
  bool (*LayoutBudgetSpent)(THtDocument* Doc) = nullptr;
};
TTextLayoutSeams& TextLayoutSeams();

}  // namespace vyk
