// The line-height model: after a Word body is built, every block whose text is set in a
// font with extra leading (a line gap beyond the Windows ascent and descent) gets the
// explicit line height Word gives it, so that pages break where Word breaks them. The
// family and size of each element come from the class sheet and the inline styles; the
// font metrics from the document's cache.
#pragma once

#include <map>
#include <vector>

#include "vyk/htoffice/word/WordLineHeight.h"

namespace vyk {

class THtNode;

// The inherited font: an empty or "?" family and a size of 0 are unknown.
struct TWordLeadState {
  String Family;
  double SizePt = 0;
};

// One class of the class sheet; SizeUnknown: its size is in a unit other than pt or px.
struct TWordLeadClass {
  String Family;
  double SizePt = 0;
  bool SizeUnknown = false;
  String LineHeight;
};

// What an element's classes and style say of its font.
struct TWordLeadNodeInfo {
  String Family;
  double SizePt = 0;
  bool Unknown = false;
  String LineHeight;
};

// The document's default size in points from half-points: 10.5 outside 1..3287.
double LeadDefaultSizePt(int32_t HalfPoints);

// One walk over one tree.
class TWordExtLeading {
 public:
  // Parses the class sheet (".name{declarations}" records).
  TWordExtLeading(TWordLeadFontCache& FontCache, std::u16string_view ClassSheet, const TWordLeadState& Default,
                  const TWordFontMetricsSource& Source = InstalledFontMetrics());
  void Run(THtNode* Root);
  void Apply(THtNode* Element, const TWordLeadState& State, bool Known);
  TWordLeadNodeInfo NodeFontInfo(const THtNode* Element) const;
  // Points; 0 for an unknown font, one without metrics or one without extra leading.
  double LineHeightPt(const TWordLeadState& State) const;
  const std::vector<TWordLeadClass>& Classes() const { return FClasses; }

 private:
  void WrapTextRuns(THtNode* Element, const String& Value);

  TWordLeadFontCache& FFontCache;
  const TWordFontMetricsSource& FSource;
  std::map<String, size_t> FClassIndex;
  std::vector<TWordLeadClass> FClasses;
  TWordLeadState FDefault;
};

}  // namespace vyk
