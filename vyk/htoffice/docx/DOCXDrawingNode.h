// TDOCXDrawingNode: a w:drawing as one wrapper div that places and sizes the graphic
// inside it: inline drawings flow in the line, wrapped anchors become floats, anchors
// fixed on the page absolute boxes or boxes at the sheet's bottom edge, and anchors
// without wrapping an outer box spanning their paragraph.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/rtl/String.h"

#include "vyk/htoffice/docx/DOCXNode.h"
#include "vyk/htoffice/drawing/ShapeAnchors.h"
#include "vyk/htutils/ByteConversions.h"
#include "vyk/htutils/Geometry.h"

namespace vyk {

class TDOCXPicNode;

class TDOCXDrawingNode : public TDOCXNode {
  HT_NODE_CLASS(TDOCXDrawingNode)

 public:
  class TStoryHoistScope;

  TDOCXDrawingNode() = default;
  void AsHTML(TFastString& Out) override;

  // The object's box in CSS pixels.
  TRectF ShapeRect();
  // The distances kept free around the object plus its effect extent (left, top,
  // right, bottom amounts).
  TRectF MarginRect();
  // No wp:inline child.
  bool Floating();
  bool IsInline();
  bool FloatLeft();
  bool FloatRight();
  bool FloatBottom();
  bool FixedVerticalPosition();
  bool FixedHorizontalPosition();
  TShapeHPositionAnchor HPositionAnchor();
  TShapeVPositionAnchor VPositionAnchor();
  TDOCXPositionAlign HPositionAlign();
  TOOTextWrap WrapMode();
  // The attribute text of objects fixed to the bottom of the sheet.
  String SheetBottomAttr();
  // The first pic:pic below the drawing when it is rotated, not flipped, and not inside
  // a group, a text box or another drawing; none otherwise.
  TDOCXPicNode* RotatedDirectPicture();

  // --- pictures built for the HTML import (DOCXImportPicture.cpp) ---
  // A picture of the media part AName (a file name) holding Data, R its box in pixels:
  // the container's extent, the picture's markup, the catalogue entry, its content
  // type and relationship. None outside a document.
  TDOCXPicNode* AddPicture(const String& AName, const THtBytes& Data, const TRectF& R);
  // Gets or makes the wp:inline, or a wp:anchor with the default attributes.
  void EnsureAnchorContainer(bool Inline);
  // 0: the page's corner; 1: the left margin at the line; 2: the right margin at the
  // line. Nothing for an inline drawing or another kind.
  void SetAnchorPosition(int32_t Kind);
  // 1 "left", 2 "right", 3 "bothSides" into the square wrap; other kinds nothing.
  void SetWrapSide(int32_t Kind);
  // 2 floating right, 1 left, 3 at the bottom, else 0.
  int32_t FloatSide();

  // --- placement on the sheet of drawings in headers and footers (DOCXDrawingStory.cpp) ---
  // The drawing is placed from the sheet geometry of its section, not from the band box.
  bool StoryAnchored();
  // The relativeFrom of the horizontal (true) or vertical position; empty without one.
  String StoryRel(bool AHorizontal);
  // The sheet's width (true) or height in whole pixels.
  int32_t StorySheet(bool AHorizontal);
  // The posOffset of that position in pixels; 0 without one.
  float StoryOffset(bool AHorizontal);
  // The object's left edge in sheet pixels; ARightEdge tells whether it was aligned to
  // the right end of its band.
  float StoryLeft(float AWidth, bool& ARightEdge);
  float StoryTop(float AHeight);
  // The left and right edges of the anchoring paragraph's text in sheet pixels.
  void StoryEdges(float& ACL, float& ACR);
  // The story hoisting of Paragraph in progress on this thread; none outside one.
  static TStoryHoistScope* StoryScopeOf(const THtNode* Paragraph);
  // The object's width and height, exchanged when its picture is turned a quarter.
  void StorySize(const TRectF& R, float& AWidth, float& AHeight);
  bool StoryFloatRight(TOOTextWrap tw, float X, float AWidth, float CL, float CR);
  // 0 (no float), 1 (left) or 2 (right).
  int32_t StoryFloatSide();
  // The drawings of the paragraph before this one that float to ASide.
  int32_t StoryFloatsBefore(int32_t ASide);
  // Opens the object box with its placement; the style attribute stays open and ATail
  // is what the caller appends before closing it.
  void StoryOpen(TFastString& AOut, TOOTextWrap tw, const TRectF& R, bool AWrapped, bool& IsAbcolute, String& ATail);
  // A zero-width float as tall as the object, which keeps the paragraph's lines clear.
  void StoryHold(TFastString& AOut, const TRectF& R);
  // The sections do not all have the same page width.
  bool StoryMixedWidth();
  // The CSS width of the outer box of a wrapped story drawing, and its left (no unit).
  String StoryWrapWidth();
  String StoryWrapLeft();
  bool StoryNoFlow() { return true; }

  // --- writing anchored drawings at the start of their paragraph (DOCXStoryWalk.cpp) ---
  // Walks the content of APara (runs, hyperlinks, insertions, smart tags, simple fields,
  // custom XML and content controls) and answers the drawings counted or written:
  // swCount counts those before ASelf floating to ASide, swWrite writes the hoistable
  // ones into AOut and marks them, swReset clears the marks.
  enum TWalkMode : int32_t { swCount = 0, swWrite = 1, swReset = 2 };
  static int32_t StoryWalk(THtNode* APara, TWalkMode AMode, TDOCXDrawingNode* ASelf, int32_t ASide, TFastString* AOut);
  // A header or footer paragraph's story drawings, written (AWrite) or reset.
  static void StoryHoist(THtNode* ANode, TFastString& AOut, bool AWrite);
  // The same for a body paragraph; answers whether a drawing was written.
  static bool BodyHoist(THtNode* ANode, TFastString& AOut, bool AWrite);
  bool StoryHoistable();
  bool BodyHoistable();

  // StoryHoist writing for the paragraph when made and resetting when it ends. While it
  // lives, a drawing of the paragraph that its walk did not reach (in a hidden run) takes
  // the paragraph's float counts from it: a counting walk would not reach it either and
  // so counts every float, once for each such drawing. The paragraph's indents are
  // worked out once for all its drawings.
  class TStoryHoistScope {
   public:
    TStoryHoistScope(THtNode* ANode, TFastString& AOut);
    ~TStoryHoistScope();
    TStoryHoistScope(const TStoryHoistScope&) = delete;
    TStoryHoistScope& operator=(const TStoryHoistScope&) = delete;

    THtNode* FNode;
    TFastString& FOut;
    int32_t FFloats[3] = {0, 0, 0};
    bool FIndentsKnown = false;
    int32_t FIndentLeft = 0, FIndentRight = 0;
    // The paragraph has a w:pPr child: 1, 0, or -1 before anyone asked.
    int8_t FHasProps = -1;
    TStoryHoistScope* FOuter;
  };

  // Set when the drawing was written ahead of its paragraph's content: the next AsHTML
  // clears it and writes nothing.
  bool FHoisted = false;
  // How a rotated picture directly inside turns its box (PictureRotationMode); set
  // before the children are written.
  uint8_t FRotationMode = 0;
  // StoryFloatSide as a header or footer paragraph's writing walk found it, until its
  // resetting walk; -1 for none. The drawings of a paragraph that are written in place
  // each count the floats before them, and would work each one out again.
  int8_t FStorySide = -1;

 private:
  TDOCXPicNode* FirstPicture();
  static bool ParagraphHasProps(const THtNode* Paragraph);
  // The element at Path (which starts with "wp:anchor/"), else at the same path inside
  // wp:anchor's mc:Fallback.
  THtXMLNode* WithFallback(std::u16string_view Path);
};

// The alignment named by the text of a wp:align (case and minus signs aside); paLeft
// for none and for other text.
TDOCXPositionAlign DocxPositionAlignOf(const THtXMLNode* Align);

}  // namespace vyk
