// TImageElement ("img") and TIFrameElement ("iframe"): replaced elements. The image
// asks the document for its picture, sizes its box from the picture, the CSS sizes and
// the page caps of paged documents, draws the picture or a placeholder frame, and
// writes an embedded picture back as a data URL. The frame loads a nested document for
// its URL and paints it in its box.
#pragma once

#include <cstdint>
#include <memory>

#include "vyk/htmldraw/element/Element.h"

namespace vyk {

class THtImage;

class TImageElement : public TElement {
  HT_NODE_CLASS(TImageElement)

 public:
  // Nil for other nodes.
  static TImageElement* AsImageElement(THtNode* Node);

  // --- overrides
  String GetRawInnerText() override { return u" "; }
  void FastInnerHTML(TFastString& FS) override;
  void FastFormattedHTML(TFastString& FS, int32_t Level, int32_t Spaces, bool& AfterBlock) override;
  void ParseAttribute(std::u16string_view Param, std::u16string_view Value) override;
  // A picture is replaced content; its alternative text (AltMode) is not.
  bool IsReplacedElement() override { return !AltMode; }
  // The picture (HI).
  TObject* InternalObject() override;
  bool GetNaturalSize(int32_t& W, int32_t& H, bool& KeepAspect) override;
  void DrawInnerElements(TFlow* Flow, const THtDrawInfo& DI) override;
  bool CalcStyle(TCSSStyleSheet* Sheet) override;
  float MaxWidth() override { return CappedMaxWidth(TElement::MaxWidth()); }
  float MaxHeight() override { return CappedMaxHeight(TElement::MaxHeight()); }
  // The border is painted over the picture, after the box.
  void DrawBorder(const THtDrawInfo& DI) override;
  void DrawInline(TFlow* Flow, const THtDrawInfo& DI) override;
  void DrawBlock(TFlow* Flow, const THtDrawInfo& DI) override;
  // Crop mode cuts the picture to the sizing rectangle; otherwise the user size is kept.
  void ApplyUserSize() override;

  // --- new operations
  // Asks the document for the picture of Url (or of the element's content).
  virtual void LoadResource();
  // ContentWidth and ContentHeight from the picture, the CSS sizes and the caps.
  virtual void CalcContentSize();
  virtual void DrawPlaceholder(const TRectF& R);
  virtual void DrawImage(const TRectF& R, const THtDrawInfo& DI);
  // HI holds decoded content.
  virtual bool Loaded();

  // The max sizes layout uses, lowered by an active page cap.
  float CappedMaxWidth(float Inherited);
  float CappedMaxHeight(float Inherited);
  // Whether the document's page cap applies, and with which sizes.
  bool PageCapActive(float& CapW, float& CapH);
  // Whether capping must keep a known ratio, and which.
  bool PageCapKeepsRatio(float& ARatio);
  // Shrinks an overflowing picture so that it stays on the page; false when it may not.
  bool KeepInRoom(float AOverflow, float ASpare, float AUsableH);
  void KeepUndo();
  // The picture comes from a data URL.
  bool Embedded() const;
  void SetUrl(const String& Value);

  bool FBorderPass = true;
  String Url;
  bool FSizeRefreshed = false;
  float FRoomWidth = 0, FRoomHeight = 0, FRoomOrigHeight = 0;
  bool AltMode = false;
  bool AltCollapsed = false;
  bool FAltEvaluated = false;
  // Not owned: the document's image cache owns it.
  THtImage* HI = nullptr;
  // The head of the data URL up to its first comma, for writing it back.
  String InlinePrefix;

 protected:
  // The "width" and "height" attributes as whole pixels, when both are at least 1 and
  // exactly one CSS size is set on a not yet loaded "img".
  bool AttributeSize(int32_t& W, int32_t& H);
  // Inner width and height after the box rebuild KeepInRoom asks for.
  void RebuildBoxes();
  // The alternative-text state of a broken picture; true when it changed.
  bool ApplyAltRules(TCSSStyleSheet* Sheet);
  // The box keeps its own size (not an inline-block, a flex item, a table cell, or sized
  // in quirks mode); alternative text then leaves its CSS sizes alone.
  bool AltKeepsOwnSize();
  // The text-mode styling of a broken picture: collapsed, or without CSS sizes and,
  // unless something else asks for one, without a stacking context.
  void ApplyAltStyling();
  // Tiny sized broken pictures of documents that show alternative text get no frame.
  bool PlaceholderSuppressed();
  // In a non-empty selection (and the selection shown): tinted, or noted for the outline.
  void DrawSelectionTint(const TRectF& R, uint32_t Color);
  // While the element is resized: the veil of the part crop mode cuts away, or the
  // picture at half opacity in the sizing rectangle.
  void DrawSizingPreview(const THtDrawInfo& DI);
};

class TIFrameElement : public TImageElement {
  HT_NODE_CLASS(TIFrameElement)

 public:
  ~TIFrameElement() override;
  bool GetNaturalSize(int32_t& W, int32_t& H, bool& KeepAspect) override;
  void LoadResource() override;
  void CalcContentSize() override;
  void DrawImage(const TRectF& R, const THtDrawInfo& DI) override;
  bool Loaded() override { return FFrameDocument != nullptr; }
  // The frame's own content is the text of its address, shown by no one: its boxes are
  // built but none is laid out in the frame's flow, so paging never waits for it.
  void CalcBoxes(TFlow* Flow) override;

  THtDocument* FrameDocument() const { return FFrameDocument.get(); }
  // Whether any frame of the process holds a loaded document: while none does, no
  // tree needs searching for frames' documents.
  static bool AnyHoldsDocument();

 private:
  bool FixedSize();
  std::unique_ptr<THtDocument> FFrameDocument;
};

}  // namespace vyk
