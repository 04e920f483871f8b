// What the form elements share: the frame of printed controls and the placing of a
// live control over an element.
#pragma once

#include "vyk/htmldraw/forward.h"

#include "vyk/htutils/StringUtils.h"

namespace vyk {

class THtFormControl;
class THtNode;

// The contents of every text node below Node, in document order.
String HtDescendantText(THtNode* Node);

// Gives E the style "border: solid gray 1px" so that a printed control shows a frame;
// true when the style changed.
bool HtAddPrintedFrame(TElement* E);
// Moves Control over E's content box when it is more than one device pixel away (or
// wider or narrower), taking InnerHeight too when WithHeight, and lets E's outer
// rectangle end below the control.
void HtPlaceControl(TElement* E, THtFormControl* Control, bool WithHeight);

}  // namespace vyk
