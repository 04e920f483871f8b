// The running header and footer boxes of a Word document: the HTML of a story, the CSS
// of its box, the page slot it serves and the id by which doc-section elements refer to
// it. The document owns them in two lists, its headers and its footers.
#pragma once

#include <cstdint>

#include "platform/rtl/String.h"
#include "vyk/htoffice/HeaderFooterPageType.h"
#include "vyk/htutils/ObjectList.h"

namespace vyk {

class THtOfficeDocument;
class THtNode;

class THtPageHeaderFooter : public TObject {
 public:
  explicit THtPageHeaderFooter(THtOfficeDocument* ADocument) : Document(ADocument) {}
  // The box's HTML; nothing in the base class.
  virtual platform::String GetHTML() { return {}; }

  // Not owned.
  THtOfficeDocument* Document = nullptr;
  bool IsHeader = false;
  THtHeaderFooterPageType PageType = THtHeaderFooterPageType::hfpNone;
  // The page rule text followed by the box CSS.
  platform::String Style;
  // A div of class pageheader or pagefooter holding the converted story.
  platform::String HTML;
};

class TWordPageHeaderFooter : public THtPageHeaderFooter {
 public:
  using THtPageHeaderFooter::THtPageHeaderFooter;
  platform::String GetHTML() override { return HTML; }
  // The style of the box's header or footer child of a doc-section: the whole Style
  // for a later section's box, only the page rule for the first section's.
  platform::String SectionStyle() const;

  // The section whose story the box shows.
  int32_t SectionIndex = 0;
  // "header" or "footer" and the box's 1-based place in its list.
  platform::String Id;
};

class THtHeaderFooterList : public THtObjectList {
 public:
  THtHeaderFooterList() : THtObjectList(true) {}
  THtPageHeaderFooter* Items(int32_t Index) const { return static_cast<THtPageHeaderFooter*>(Get(Index)); }
};

// One of a section's six stories of the header story, in PlcfHdd order: even header, odd
// header, even footer, odd footer, first-page header, first-page footer.
struct TWordHfStory {
  // 1-based positions of the story's first and last character.
  int32_t FirstPos = 0;
  int32_t LastPos = 0;
  // 0: the section stores no story of its own in this slot.
  int32_t Length = 0;
  bool HasContent = false;
  // Nothing but objects: no text once paragraph marks are blanks and the ends trimmed.
  bool ObjectsOnly = false;
  // The box made from the story, owned by the document's list; none when not made.
  TWordPageHeaderFooter* Entry = nullptr;
};

inline constexpr int32_t kWordHfSlots = 6;

// A header or footer child of a section's doc-section element: the box id, or "-" for
// no box of this kind on the pages of the rule.
struct TWordSectionSlot {
  bool IsHeader = false;
  platform::String Ref;
  platform::String PageRule;
};

}  // namespace vyk
