// The header story ([MS-DOC] PlcfHdd): six stories per section after six separator
// stories. Each story that counts as present and that its section shows becomes a
// running box; with the DOP read, every section then gets its slots.
#include <algorithm>
#include <span>
#include <string>

#include "platform/rtl/BinaryStream.h"
#include "vyk/htoffice/OfficeUnits.h"
#include "vyk/htoffice/word/WordDocument.h"
#include "vyk/htoffice/word/WordFrame.h"
#include "vyk/htutils/StringUtils.h"

namespace vyk {

using enum THtHeaderFooterPageType;

namespace {

// FibRgFcLcb97 pair of the PlcfHdd, FibRgLw97 index of ccpFtn and ccpHdd.
constexpr int32_t kPlcfHdd = 11;
constexpr size_t kCcpFtn = 4;
constexpr size_t kCcpHdd = 5;
// The separator stories before the first section's.
constexpr int32_t kSeparatorStories = 6;
// Each empty header line beyond the first pushes the body down by this many twips.
constexpr int32_t kEmptyHeaderLineTw = 160;

String IntText(int64_t V) { return platform::AsciiToString(std::to_string(V)); }

// Reads four bytes, lowest first. The shifts are done unsigned so that a set top bit does not
// overflow; the caller must ensure that At + 3 lies inside the span.
int32_t DWordAt(std::span<const uint8_t> B, size_t At) {
  return static_cast<int32_t>(static_cast<uint32_t>(B[At]) | static_cast<uint32_t>(B[At + 1]) << 8 |
                              static_cast<uint32_t>(B[At + 2]) << 16 | static_cast<uint32_t>(B[At + 3]) << 24);
}

String MarksAsBlanks(String Text) {
  std::replace(Text.begin(), Text.end(), u'\r', u' ');
  return Text;
}

}  // namespace

bool TWordDocument::StoryFrameReachesBody(int32_t Section, const TWordHfStory& Story) {
  int32_t first = 0;
  int32_t last = 0;
  if (!StoryParagraphs(Story.FirstPos, Story.LastPos, first, last)) return false;
  // FrameReachesBody is handed the document, so the section's geometry has to be in place before
  // the loop.
  SetHeaderFooterGeometry(Section);
  for (int32_t k = first; k <= last; ++k) {
    const TWordPara& run = FParaRuns[static_cast<size_t>(k)];
    // StoryParagraphs may return a first run that begins before the story; its frame belongs to
    // other text and is passed over.
    if (!run.Props || FText.FcToCp(run.FcStart) < Story.FirstPos) continue;
    if (FrameReachesBody(run.Props->MergedProps, *this) > 0) return true;
  }
  return false;
}

// The tests run from plain text to layout: visible text, then marker characters, then a header
// frame that reaches the body, and last the room taken by empty lines. The last test is for the
// even and odd headers only, since a blank header of this kind can still push the body down.
bool TWordDocument::HeaderFooterPresent(int32_t Section, int32_t Slot, const TWordHfStory& Story, const String& Text) {
  if (!HtTrim(MarksAsBlanks(Text)).empty()) return true;
  if (std::any_of(Text.begin(), Text.end(), [](char16_t c) { return c > 32 || c == 1 || c == 8; })) return true;
  if ((Slot == 0 || Slot == 1 || Slot == 4) && Story.Length > 0 && StoryFrameReachesBody(Section, Story)) return true;
  if (Slot != 0 && Slot != 1) return false;
  const int64_t marks = std::count(Text.begin(), Text.end(), u'\r');
  // Four paragraph marks count as three extra lines, and the header is present if the top margin
  // is smaller than their height plus the header distance. A single mark adds nothing, and a
  // character 7 rules the test out.
  if (marks - 1 <= 0 || std::any_of(Text.begin(), Text.end(), [](char16_t c) { return c == 7; })) return false;
  const TWordSection& s = FSections[static_cast<size_t>(Section)];
  return s.TopPx < (marks - 1) * TwipsToPx(kEmptyHeaderLineTw) + s.HeaderDistPx;
}

void TWordDocument::ReadHeadersFooters() {
  FHeaders.Clear();
  FFooters.Clear();
  FHfStories.clear();
  FSectionSlots.clear();
  FHfConverted = 0;
  const int32_t ccpHdd = FFibRgLw[kCcpHdd];
  const uint32_t fc = PairFc(kPlcfHdd);
  const uint32_t lcb = PairLcb(kPlcfHdd);
  if (ccpHdd <= 0 || lcb < 4 || !FTableStream || IsWord95()) return;
  // n + 1 CPs, as many as lcb gives and the table stream holds.
  const std::span<const uint8_t> table = FTableStream->Bytes();
  // The count is limited by the bytes really left in the table stream, so a too large lcb cannot
  // lead cp() past its end.
  const uint64_t have = fc < table.size() ? (table.size() - fc) / 4 : 0;
  if (have == 0) return;
  // n stories need n + 1 positions: an lcb of 56 gives 13 stories from 14 positions. The check for
  // lcb < 4 above keeps this unsigned subtraction from wrapping.
  const int64_t n = static_cast<int64_t>(std::min<uint64_t>((lcb - 4) / 4, have - 1));
  // Positions in the table count from the start of the header story, which follows the main text
  // and the footnotes.
  const int64_t base = static_cast<int64_t>(CcpText()) + FFibRgLw[kCcpFtn];
  const auto cp = [&](int64_t K) { return DWordAt(table, fc + 4 * static_cast<size_t>(K)); };
  const bool useSlots = FDopRead && !FSections.empty();
  FHfStories.resize(FSections.size());
  for (size_t i = 0; i < FSections.size(); ++i) {
    const int64_t k = kSeparatorStories + kSeparatorStories * static_cast<int64_t>(i);
    // Six stories need positions k to k + 6, so k may be at most n - 6. With 13 stories the first
    // section (k = 6) is read and the second (k = 12) is not.
    if (k >= n - 5) break;
    const TWordSection& sec = FSections[i];
    // The stored length of each slot; a story whose CPs run backwards or past the header
    // story is none.
    std::array<int32_t, kWordHfSlots> length{};
    for (int32_t j = 0; j < kWordHfSlots; ++j) {
      const int32_t from = cp(k + j);
      const int32_t to = cp(k + j + 1);
      if (from >= 0 && from <= to && to <= ccpHdd) length[static_cast<size_t>(j)] = to - from;
    }
    const bool evensIgnored = FDopRead && !FFacingPages;
    const bool firstHeader = length[4] > 0;
    const bool firstFooter = length[5] > 0;
    // These flags look at the stored length, not at content, so a blank even story still makes the
    // odd slot's box an odd-page one.
    const bool evenHeader = length[0] > 0 && !evensIgnored;
    const bool evenFooter = length[2] > 0 && !evensIgnored;
    for (int32_t j = 0; j < kWordHfSlots; ++j) {
      TWordHfStory& story = FHfStories[i][static_cast<size_t>(j)];
      story.Length = length[static_cast<size_t>(j)];
      String text;
      if (story.Length > 0) {
        // With a base of 1000 and table positions 20 and 35, the story runs from 1021 to 1035, 15
        // characters.
        story.FirstPos = static_cast<int32_t>(base + cp(k + j) + 1);
        story.LastPos = static_cast<int32_t>(base + cp(k + j + 1));
        text = FText.TextByCp(story.FirstPos, story.LastPos);
      }
      story.ObjectsOnly = HtTrim(MarksAsBlanks(text)).empty();
      story.HasContent = story.Length > 0 && HeaderFooterPresent(static_cast<int32_t>(i), j, story, text);
      // The record stays filled even when no box is made, because LastSectionWithStory and
      // InheritSlot later read its Length and HasContent.
      if (!story.HasContent) continue;
      const bool firstSlot = j == 4 || j == 5;
      const bool evenSlot = j == 0 || j == 2;
      // A section with break code 0 or 1 makes no boxes of its own after the first section;
      // BuildSectionSlots gives it the slots of the section before.
      if ((firstSlot && !sec.TitlePage) || (i > 0 && (sec.BreakCode == 0 || sec.BreakCode == 1)) ||
          (evenSlot && !FFacingPages && FDopRead))
        continue;
      THtHeaderFooterPageType type = hfpFirst;
      if (evenSlot)
        type = hfpEven;
      else if (j == 1)
        type = evenHeader ? hfpOdd : hfpDefault;
      else if (j == 3)
        type = evenFooter ? hfpOdd : hfpDefault;
      const String number = IntText(static_cast<int64_t>(i) + 1);
      String rule;
      // Without slots, the section's number serves as its starting page. An odd box of the third
      // section gets "page:3+;" and an even box of the second "page:2+;", while an even box of the
      // third gets "page:0;".
      if (i > 0 && !useSlots) {
        if (firstSlot)
          rule = sec.TitlePage ? u"page:" + number + u";" : String();
        else if ((type == hfpOdd && i % 2 == 0) || (type == hfpEven && i % 2 == 1) || type == hfpDefault)
          rule = u"page:" + number + u"+;";
        else
          rule = u"page:0;";
      } else if (type == hfpFirst) {
        rule = u"page:1;";
      } else if (type == hfpEven) {
        rule = u"page:even;";
      } else if (type == hfpOdd) {
        rule = u"page:odd;";
      } else if (j == 1 ? firstHeader : firstFooter) {
        // Only slots 1 and 3 get here, and a stored first-page story of the same kind takes page 1
        // out of their range.
        rule = u"page:2+;";
      }
      story.Entry = AddHeaderFooter(static_cast<int32_t>(i), j, static_cast<int32_t>(i), story, rule, type);
    }
  }
  // This may render further boxes, so the story flags are cleared only after it.
  if (useSlots) BuildSectionSlots();
  FInFooter = false;
  FStoryObjectsOnly = false;
  FInHeaderFooter = false;
  FEvenPageStory = false;
  FFrameId = 0;
}

}  // namespace vyk
