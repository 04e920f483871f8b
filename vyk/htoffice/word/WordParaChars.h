// What a paragraph's own character formatting gives the runs written inside it: the
// letter spacing taken out of the paragraph's CSS, and whether the paragraph is set in
// small capitals or upper case. The body and the footnote run writer share it.
#pragma once

#include "platform/rtl/String.h"

namespace vyk {

using platform::String;

struct TCSSStyleSet;
struct TWordPropertyList;

struct TWordParaChars {
  String Spacing;
  // The spacing holds a digit 1-9.
  bool Spaced = false;
  bool SmallCaps = false;
  bool Upper = false;

  // A run's CSS under the paragraph's: upper case drops its font variant; small
  // capitals go to a run without a variant of its own (a run that turns them off gets
  // no text transform); the spacing goes to a run without one unless it sets 0.
  void ApplyToRun(const TWordPropertyList* RunProps, TCSSStyleSet& RunCss) const;
};

}  // namespace vyk
