// TDOCXRNode: w:r, a run of text with one set of character formatting. It writes its
// children inside a span (an abbr inside an open comment range) carrying its character
// style class, its shared font class and the rest of its formatting inline. It also
// offers the operations that read and set its text, line breaks and vertical position.
#pragma once

#include <cstdint>
#include <string_view>

#include "vyk/htmlcss/CSSStyleSet.h"
#include "vyk/htoffice/docx/DOCXNode.h"

namespace vyk {

class TDOCXPNode;
class TBaseElementStyle;
// The vertical alignments and line styles of the CSS keyword tables
// (CSSKeywordEnums.generated.h).
enum TVAlign : uint8_t;
enum TLineStyle : uint8_t;

class TDOCXRNode : public TDOCXNode {
  HT_NODE_CLASS(TDOCXRNode)

 public:
  TDOCXRNode() = default;

  // w:rPr/w:rStyle/@w:val; empty when absent.
  String GetStyleId() override;
  // Creates w:rPr and w:rStyle when absent.
  void SetStyleId(const String& Value) override;
  void AsHTML(TFastString& Out) override;
  bool IsSymbolFontRun() const override { return FSymbolFont; }

  // w:rPr, created as the first child when absent.
  THtXMLNode* Props();
  // The nearest w:p above; EHtOfficeFileCorrupted when there is none.
  TDOCXPNode* Para();
  // w:rPr/w:webHidden exists.
  bool WebHidden() const;
  // CR LF for a w:t holding a w:br; else the first w:t's text (empty without one).
  String Text() const;
  // Replaces the text: one w:t per line, a w:br after each line that a CR ends, and a
  // w:br for every line feed that does not follow a CR.
  void SetText(const String& Value);
  void AddLineBreak();
  // One w:t of Piece, blanks at its ends kept.
  void AddTextPiece(const String& Piece);
  // w:textAlignment for top, bottom and middle, w:vertAlign for sub and super.
  void SetVerticalAlign(TVAlign Align);

  // --- formatting accessors (DOCXRunFormat.cpp) ---
  // FRunStyle from the character style's w:rPr, then the run's own.
  void BuildStyle();
  // The font-family of BuildStyle, quoted as the style conversion writes it; empty when
  // neither the run nor its style sets one.
  String FontFamily();
  // Writes the formatting of an HTML inline element where it differs from the run's:
  // font, size, colours (not none), the four text styles and a vertical position.
  void ApplyHTMLSpanStyle(TBaseElementStyle* ASource);

  // --- right-to-left and complex-script runs (DOCXComplexScript.cpp) ---
  // Name from the run, its character style chain, its paragraph's style chain, then the
  // document defaults; none when none holds it. With an Attribute, only an element that
  // has it counts (the attributes of w:rFonts cascade one by one).
  const THtNode* CascadeProperty(std::u16string_view Name, std::u16string_view Attribute = {});
  // w:rtl or w:cs on through the cascade, else text of complex-script letters only.
  bool IsComplexScriptRun();
  // For such a run, w:szCs, w:bCs, w:iCs and w:rFonts/@w:cs into FRunStyle.
  void ApplyComplexScriptCss();

  // The direct formatting, rebuilt by every AsHTML.
  TCSSStyleSet FRunStyle;
  // The font is Symbol: the text node maps the characters while the run writes them.
  bool FSymbolFont = false;
  // The run's font family as its formatting names it, while the run writes itself.
  String FFontFamily;
};

// The nearest w:p above Node; EHtOfficeFileCorrupted when there is none.
TDOCXPNode* DocxParagraphAbove(THtNode* Node);
// "1" or "0".
String DocxBoolText(bool Flag);
// The border name of w:val for a CSS line style: single for solid and any other.
String DocxBorderStyleName(TLineStyle Style);

}  // namespace vyk
