// TTextElement: the element of a text node, of a br element and of a wbr element. It
// has no style of its own: it reads its parent's. Here it prepares its text and writes
// itself as markup, whole or as far as the document's selection covers it; runs,
// fonts and measuring come with the line builder.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/rtl/String.h"
#include "vyk/htcanvas/forward.h"
#include "vyk/htmldraw/element/Element.h"

namespace vyk {

class TTextElement : public TElement {
  HT_NODE_CLASS(TTextElement)

 public:
  TTextElement();
  // Lets go of the parent's style before the element goes.
  ~TTextElement() override;

  // Text of a template text node (a text child of "xtemplate").
  String Template;
  // The display text: the content after text-transform.
  String Text;
  // Extra advance after a space run, by run index; empty when no space run needs one.
  std::vector<float> RunKerning;
  // The runs the text splits into; owned, made on first use.
  std::unique_ptr<THtTextRuns> Runs;
  // THtTextFlag members; bit n is member n.
  uint16_t TextFlags = 0;
  // The element produces nothing on the lines.
  bool Empty = true;
  // First and last selected character (1-based) while tfInSelection is set.
  int32_t SelStart = 0;
  int32_t SelEnd = 0;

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
  // Text from the content under text-transform.
  void PrepareTextContent();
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
  const String& DisplayText() const { return HasTextFlag(tfTextPrepared) ? Text : FContent; }
};

// The node as a text element, nil when it is none.
TTextElement* HtAsTextElement(THtNode* Node);

}  // namespace vyk
