// The text of a DrawingML shape (ECMA-376 Part 1, 21.1.2: a:txBody with a:bodyPr,
// a:lstStyle, a:p, a:r, a:br, a:fld) as a flex box over the shape's text rectangle,
// one div per paragraph and one element per run, styled inline.
#pragma once

#include <cstdint>

#include "platform/rtl/String.h"
#include "vyk/htutils/Geometry.h"

namespace vyk {

using platform::String;

class TFastString;
class TMSOShape;
class THtXMLNode;
struct TCSSStyleSet;

// The text box of Shape over Rect (pixels); its paragraphs only with DrawText.
String TextBoxHtml(TMSOShape* Shape, bool DrawText, const THtXMLNode* Relations, const TRectF& Rect);
// Anchoring, insets and wrapping of an a:bodyPr.
void BodyPropsToStyle(TMSOShape* Shape, TCSSStyleSet& Style, const THtXMLNode* BodyProps);
// Alignment, line breaking, wrapping, tab stops, spacing and autofit line spacing.
void ParaPropsToStyle(TMSOShape* Shape, TCSSStyleSet& Style, const THtXMLNode* ParaProps);
// The "tab-stops" value of an a:tabLst, with its trailing blank.
String TabStopsCss(const THtXMLNode* TabList);
// Size, weight, style, decoration, baseline, colour, shadow and typeface of run
// properties. The pseudo-property "tag" carries "sup" or "sub" to the run writer.
void RunPropsToStyle(TMSOShape* Shape, TCSSStyleSet& Style, const THtXMLNode* RunProps);
// One run (a:r, a:fld, a:br) into Out; FontSize gets the run's "font-size".
void RunToHtml(TMSOShape* Shape, TFastString& Out, const THtXMLNode* Run, const THtXMLNode* Relations,
               const TCSSStyleSet* Base, const TCSSStyleSet* Override, String& FontSize);

}  // namespace vyk
