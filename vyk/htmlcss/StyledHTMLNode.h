// TStyledHTMLNode: the HTML node that carries a computed style. This is its ground
// floor: the style it owns, the box sizes measures read, and the virtual operations
// through which the engine asks the layout layer about viewports and containers.
#pragma once

#include <cstdint>
#include <memory>

#include "vyk/htmlcss/CSSClassRec.h"
#include "vyk/htmlcss/CSSTypes.generated.h"
#include "vyk/htmlcss/forward.h"
#include "vyk/htmlpars/HtmlNode.h"
#include "vyk/htutils/Geometry.h"

namespace vyk {

// A set of TElementFlag members: bit n stands for member n.
using TElementFlags = uint64_t;
constexpr TElementFlags ElementFlagBit(TElementFlag Flag) { return TElementFlags(1) << Flag; }

class TStyledHTMLNode : public THtmlNode {
  HT_NODE_CLASS(TStyledHTMLNode)

 public:
  TStyledHTMLNode();
  ~TStyledHTMLNode() override;

  // The computed style, owned; created by CreateStyle.
  std::unique_ptr<TBaseElementStyle> FStyle;
  // Margin box in px.
  TRectF OuterRect;
  // The containing block node.
  TStyledHTMLNode* Container = nullptr;
  // Content-box size.
  float InnerWidth = 0;
  float InnerHeight = 0;
  // What container queries read from this node as a container; bit 0 of the mask: width
  // recorded, bit 1: height.
  float CQReadW = 0;
  float CQReadH = 0;
  uint8_t CQReadMask = 0;
  // The parsed class list (ParseClassNames).
  TClassesArray FClassHashes;
  TElementFlags Flags = 0;

  TBaseElementStyle* BaseStyle() const { return FStyle.get(); }
  // The styled parent, nil at the top or under a node without style.
  TStyledHTMLNode* StyledParent() const;

  bool HasFlag(TElementFlag Flag) const { return (Flags & ElementFlagBit(Flag)) != 0; }
  void SetFlag(TElementFlag Flag, bool Value) {
    Flags = Value ? Flags | ElementFlagBit(Flag) : Flags & ~ElementFlagBit(Flag);
  }
  // FClassHashes from the class attribute: the trimmed text as one class, or, when it
  // holds several (efMultiClass; control white space counts as a space and sets it),
  // one record per word.
  void ParseClassNames();
  // The class attribute, with the class list parsed again.
  void SetStyleClass(const String& Value) override;

  // --- virtual operations ---

  // The rectangle viewport units refer to; here the node's own margin box.
  virtual const TRectF* ViewportRect();
  // Makes the node's style (a TBaseElementStyle here) and points it at the node.
  virtual void CreateStyle();
  // The nearest ancestor tagged "html", else the topmost styled ancestor (the node
  // itself without parent).
  virtual TStyledHTMLNode* HtmlRoot();
  // Device pixels per CSS pixel of the viewport.
  virtual float ScaleFactor();
  // Called when a container unit read Value from Container; elements record it.
  virtual void NoteContainerRead(TStyledHTMLNode* AContainer, bool Horizontal, float Value);
  // The style must be computed again.
  virtual void StyleChanged(bool ForceRecalc);
};

// Node as a styled node, nil when it is none.
TStyledHTMLNode* HtAsStyledNode(THtNode* Node);

}  // namespace vyk
