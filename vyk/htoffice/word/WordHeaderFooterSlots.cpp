// The header and footer slots of each section: which running box serves its first, even
// and odd pages, inherited from the last section that stores a story in the slot and
// made again for a section of other side margins or distances; and the page-number and
// even-margin attributes of a section's doc-section element.
#include <algorithm>
#include <map>
#include <string>

#include "vyk/htmlpars/HtmlNode.h"
#include "vyk/htoffice/word/WordDocument.h"

namespace vyk {

using enum THtHeaderFooterPageType;

namespace {

String IntText(int64_t V) { return platform::AsciiToString(std::to_string(V)); }

// The boxes by source section, slot and geometry, and per kind (0 headers, 1 footers)
// which page rules a box was found for.
struct TSlotBuilder {
  TWordDocument& D;
  std::map<String, String> Boxes;
  struct TSeen {
    bool First = false, Default = false, Even = false, Odd = false;
  };
  // Kept across all sections of one build: a section needs an explicit "-" only where an earlier
  // one has already shown a box.
  std::array<TSeen, 2> Seen{};

  // Section 0's odd header used in a section with a header distance of 48 and side margins of 96
  // has the key "0,1,48,96,96". Sections that agree in these values share one box.
  String Key(int32_t Source, int32_t Slot, int32_t Target, bool Even) const {
    return IntText(Source) + u"," + IntText(Slot) + u"," + D.SlotGeometryKey(Target, Slot, Even);
  }

  // The id of the box showing Source's story in Slot with Target's geometry, made when new.
  String SharedHeaderFooterRef(int32_t Source, int32_t Slot, int32_t Target, const String& Rule) {
    // The rule enters the key only through the even margins, so an even and an odd use of one
    // story share a box unless the target section has even margins of its own.
    const String key = Key(Source, Slot, Target, Rule == u"page:even;");
    if (const auto found = Boxes.find(key); found != Boxes.end()) return found->second;
    THtHeaderFooterPageType type = hfpDefault;
    if (Slot == 0 || Slot == 2)
      type = hfpEven;
    else if (Slot == 4 || Slot == 5)
      type = hfpFirst;
    else if (D.FFacingPages || Rule == u"page:odd;")
      type = hfpOdd;
    else if (Rule == u"page:even;")
      type = hfpEven;
    const TWordHfStory& story = D.FHfStories[static_cast<size_t>(Source)][static_cast<size_t>(Slot)];
    // Renders the story afresh with Target's geometry and appends the box to the document's list,
    // so the new id follows those already given.
    const String id = D.AddHeaderFooter(Source, Slot, Target, story, Rule, type)->Id;
    Boxes[key] = id;
    return id;
  }

  // Adds the slot of the last section up to Section that stores a story there.
  bool InheritSlot(int32_t Section, std::vector<TWordSectionSlot>& Slots, int32_t Slot, const String& Rule, bool& Flag) {
    const int32_t s = D.LastSectionWithStory(Section, Slot);
    const bool header = Slot == 0 || Slot == 1 || Slot == 4;
    // The nearest stored story decides, even if it is blank: a blank one ends the inheritance
    // instead of letting an older story through.
    if (s >= 0 && D.FHfStories[static_cast<size_t>(s)][static_cast<size_t>(Slot)].HasContent) {
      Slots.push_back({header, SharedHeaderFooterRef(s, Slot, Section, Rule), Rule});
      Flag = true;
      return true;
    }
    // The "-" switches off a box that an earlier section showed under this rule. If none was shown
    // there is nothing to switch off, and no slot is added.
    if (s >= 0 && Flag) Slots.push_back({header, u"-", Rule});
    return false;
  }
};

}  // namespace

// Walks back from Section to the nearest stored story. If the slot's lengths are 12, 0 and 0,
// section 2 yields 0. The result is -1 for a bad slot, for no stories at all, or when none is
// stored that far back.
int32_t TWordDocument::LastSectionWithStory(int32_t Section, int32_t Slot) const {
  if (Slot < 0 || Slot >= kWordHfSlots) return -1;
  Section = std::min(Section, static_cast<int32_t>(FHfStories.size()) - 1);
  while (Section >= 0 && FHfStories[static_cast<size_t>(Section)][static_cast<size_t>(Slot)].Length < 1) --Section;
  return Section;
}

String TWordDocument::SlotGeometryKey(int32_t Section, int32_t Slot, bool Even) const {
  if (Section < 0 || static_cast<size_t>(Section) >= FSections.size()) return {};
  const TWordSection& s = FSections[static_cast<size_t>(Section)];
  const bool header = Slot == 0 || Slot == 1 || Slot == 4;
  String key = IntText(header ? s.HeaderDistPx : s.FooterDistPx) + u"," + IntText(s.LeftPx) + u"," + IntText(s.RightPx);
  // The "e" part sets the even variant apart, so a box with even margins is not reused on odd
  // pages.
  if (Even && s.HasEvenMargins) key += u",e" + IntText(s.EvenLeftPx) + u"," + IntText(s.EvenRightPx);
  return key;
}

// Sections must be handled in ascending order, since one may copy the finished slots of its
// predecessor and the Seen flags build up on the way. ReadHeadersFooters has to fill FHfStories
// first.
void TWordDocument::BuildSectionSlots() {
  TSlotBuilder b{*this, {}, {}};
  // Registers the boxes already made, under the same keys that later lookups use, so that a
  // section showing its own story does not render it twice.
  for (size_t i = 0; i < FHfStories.size(); ++i)
    for (int32_t j = 0; j < kWordHfSlots; ++j)
      if (const TWordPageHeaderFooter* entry = FHfStories[i][static_cast<size_t>(j)].Entry)
        b.Boxes[b.Key(static_cast<int32_t>(i), j, static_cast<int32_t>(i), j == 0 || j == 2)] = entry->Id;
  FSectionSlots.assign(FSections.size(), {});
  for (size_t index = 0; index < FSections.size(); ++index) {
    const int32_t i = static_cast<int32_t>(index);
    const TWordSection& sec = FSections[index];
    std::vector<TWordSectionSlot> slots;
    if (i > 0 && (sec.BreakCode == 0 || sec.BreakCode == 1)) {
      // A section that continues on the same page takes over its predecessor's slots except the
      // first-page ones.
      for (const TWordSectionSlot& slot : FSectionSlots[index - 1])
        if (slot.PageRule != u"page:1;") slots.push_back(slot);
      for (int32_t k = 0; k < 2; ++k) {
        const bool copied = std::any_of(slots.begin(), slots.end(), [&](const TWordSectionSlot& s) { return s.IsHeader == (k == 0); });
        // If no slot of this kind was copied but an earlier section showed a first-page box, page
        // 1 is switched off explicitly.
        if (b.Seen[static_cast<size_t>(k)].First && !copied && !FFacingPages) slots.push_back({k == 0, u"-", u"page:1;"});
      }
    } else {
      for (int32_t k = 0; k < 2; ++k) {
        TSlotBuilder::TSeen& seen = b.Seen[static_cast<size_t>(k)];
        // Headers use slots 0, 1 and 4, footers 2, 3 and 5.
        const int32_t even = 2 * k, odd = 2 * k + 1, first = 4 + k;
        bool found = false;
        if (FFacingPages) {
          found = b.InheritSlot(i, slots, even, u"page:even;", seen.Even);
          // The call stands before "|| found" so that the odd slot is added even when the even one
          // was found; the other way round it would be skipped.
          found = b.InheritSlot(i, slots, odd, u"page:odd;", seen.Odd) || found;
        } else if (sec.HasEvenMargins) {
          // Without facing pages the odd story serves both sides. It is asked for twice so that
          // the even pages can get a box with the even margins.
          found = b.InheritSlot(i, slots, odd, u"page:even;", seen.Even);
          found = b.InheritSlot(i, slots, odd, u"page:odd;", seen.Odd) || found;
          // Lets a later section without even margins see that a box was shown, so that its blank
          // story produces a "-".
          if (found) seen.Default = true;
        } else {
          found = b.InheritSlot(i, slots, odd, String(), seen.Default);
        }
        if (sec.TitlePage) {
          const int32_t s = LastSectionWithStory(i, first);
          if (s >= 0 && FHfStories[static_cast<size_t>(s)][static_cast<size_t>(first)].HasContent) {
            slots.push_back({k == 0, b.SharedHeaderFooterRef(s, first, i, u"page:1;"), u"page:1;"});
            seen.First = true;
          } else if (seen.First || found || seen.Default || seen.Even || seen.Odd) {
            // A title page without a first-page story of its own must stay bare, so the boxes
            // shown so far are switched off on page 1.
            slots.push_back({k == 0, u"-", u"page:1;"});
          }
        } else if (seen.First && !found && !FFacingPages) {
          slots.push_back({k == 0, u"-", u"page:1;"});
        }
      }
    }
    FSectionSlots[index] = std::move(slots);
  }
}

void TWordDocument::WriteSectionSlots(THtNode* DocSection, int32_t Section) {
  // FSectionSlots stays empty unless BuildSectionSlots has run, and then nothing is written.
  if (!DocSection || Section < 0 || static_cast<size_t>(Section) >= FSectionSlots.size()) return;
  for (const TWordSectionSlot& slot : FSectionSlots[static_cast<size_t>(Section)]) {
    THtmlNode* child = THtmlNode::Create(slot.IsHeader ? u"header" : u"footer");
    DocSection->AddNode(child);
    child->SetAttr(u"ref", slot.Ref);
    child->SetAttr(u"style", slot.PageRule);
  }
}

void TWordDocument::WritePageNumbering(THtNode* DocSection, int32_t Section) {
  if (!DocSection || Section < 0 || static_cast<size_t>(Section) >= FSections.size()) return;
  const bool several = FSections.size() > 1;
  const bool firstRestarts = FSections.front().RestartPageNumbers;
  // With facing pages, numbering is written unless a single section simply starts at the default.
  // Otherwise it takes a restart somewhere, or even margins together with several sections or a
  // restart in the first.
  if (FDopRead && FFacingPages) {
    if (!several && !firstRestarts) return;
  } else if (!((FAnyEvenMargins && (several || firstRestarts)) || FRestartsPageNumbers)) {
    return;
  }
  const TWordSection& s = FSections[static_cast<size_t>(Section)];
  // A restarting section gets its start number and no page-side, because the return skips the
  // break codes below.
  if (s.RestartPageNumbers) {
    DocSection->SetAttr(u"page-number", IntText(s.StartPageNumber));
    return;
  }
  DocSection->SetAttr(u"page-number", u"continue");
  if (Section > 0 && s.BreakCode == 3) DocSection->SetAttr(u"page-side", u"even");
  if (Section > 0 && s.BreakCode == 4) DocSection->SetAttr(u"page-side", u"odd");
}

void TWordDocument::WriteEvenMargins(THtNode* DocSection, int32_t Section) {
  if (!DocSection || Section < 0 || static_cast<size_t>(Section) >= FSections.size()) return;
  const TWordSection& s = FSections[static_cast<size_t>(Section)];
  if (!s.HasEvenMargins) return;
  // The order is top, right, bottom, left, as in the CSS margin shorthand: even margins of 96, 72,
  // 96 and 120 give "96px 72px 96px 120px".
  DocSection->SetAttr(u"margins-even", IntText(s.EvenTopPx) + u"px " + IntText(s.EvenRightPx) + u"px " +
                                           IntText(s.EvenBottomPx) + u"px " + IntText(s.EvenLeftPx) + u"px");
}

}  // namespace vyk
