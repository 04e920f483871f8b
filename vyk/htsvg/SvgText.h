// The text and tspan elements. A text lays its character data out with the line builder
// in a flow of its own, then moves the runs to its x, y (the first line's baseline), dx,
// dy and text-anchor, tspans shifting the runs that follow them. Painting draws each
// text child's characters with the SVG fill as brush and the stroke as pen.
#pragma once

#include <vector>

#include "vyk/htmldraw/text/TextElement.h"
#include "vyk/htsvg/SvgElements.h"

namespace vyk {

class TSVGTextElement : public TSVGBaseElement {
  HT_NODE_CLASS(TSVGTextElement)

 public:
  bool BoxesDone = false;
  // A dx of several numbers: per-character advances, and the sum of all but the first.
  std::vector<float> DxList;
  float DxTotal = 0;
  String FontKey;
  bool LaidOutForUse = false;

  THtNodeClass GetElementClass(std::u16string_view Tag, THtNode* ARoot) override;
  void SetInnerText(const String& Value) override;
  void ParseAttribute(std::u16string_view Name, std::u16string_view Value) override;
  bool ContainsPoint(float X, float Y, float DX, float DY, bool SelfOnly, bool Outside) override;
  void CalcBoxes(TFlow* Flow) override;
  void Draw(TFlow* Flow, const THtDrawInfo& DI) override;
  void BoxForUse() override;
  void GetStats(TSVGStats& Stats) override;

 private:
  void PlaceRuns(TFlow* F);
  void DrawCharacters(TTextElement* T, THtBrush* Brush, THtPen* Pen, float Opacity);
};

// The character data of SVG text.
class TSVGText : public TTextElement {
  HT_NODE_CLASS(TSVGText)

 public:
  void BuildTextRuns() override { TTextElement::BuildTextRuns(); }
};

// "em|family|" and the ordinals of the face bits, each followed by ",".
String SvgFontKey(TSVGElementStyle* Style);
// Every child is character data, text that can itself be laid out, a title or desc, or
// an element out of the text's layout.
bool SvgCanLayoutText(THtNode* Node);
// Boxes to be made again: the text's, and its characters' fonts looked up again.
void SvgInvalidateText(THtNode* Node);

}  // namespace vyk
