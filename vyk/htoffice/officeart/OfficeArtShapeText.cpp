// The text of an OfficeArt shape: a PowerPoint client text box ([MS-PPT] 2.9.76
// OfficeArtClientTextbox) with its text atoms and style runs, and text taken from the
// shape's owner by index.
#include <algorithm>
#include <limits>

#include "platform/rtl/BinaryStream.h"
#include "vyk/htoffice/BinaryHelpers.h"
#include "vyk/htoffice/OfficeDocument.h"
#include "vyk/htoffice/officeart/OfficeArtShape.h"
#include "vyk/htoffice/officeart/PptText.h"

namespace vyk {

namespace {

constexpr uint16_t kOutlineTextRefAtom = 0x0F9E;
constexpr uint16_t kTextHeaderAtom = 0x0F9F;
constexpr uint16_t kTextCharsAtom = 0x0FA0;
constexpr uint16_t kStyleTextPropAtom = 0x0FA1;
constexpr uint16_t kMasterTextPropAtom = 0x0FA2;
constexpr uint16_t kTextBytesAtom = 0x0FA8;
constexpr uint16_t kCString = 0x0FBA;
constexpr uint16_t kSlideNumberMetaCharAtom = 0x0FD8;
// More fields than a text box shows are dropped.
constexpr size_t kMaxSlideNumberFields = 256;

// An odd trailing byte is left out: 7 bytes give 3 units. The text is sized by the bytes actually
// returned, not by the number asked for, and each pair is joined low byte first.
String ReadUtf16Units(platform::TStream& Stream, int64_t Bytes) {
  const std::vector<uint8_t> raw = ReadOfficeArtBytes(Stream, Bytes / 2 * 2);
  String text(raw.size() / 2, u'\0');
  for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char16_t>(raw[2 * i] | raw[2 * i + 1] << 8);
  return text;
}

// Run starts and counts add up in 64 bits because a stored count can be any 32-bit value. A count
// of 0xFFFFFFFF is kept as 2147483647 here, where a plain cast would turn it into -1.
int32_t ClampToInt(int64_t V) {
  return static_cast<int32_t>(std::clamp<int64_t>(V, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

}  // namespace

// Bullet fonts are named by the owner, and a shape without one gets an empty name. The indent
// stays as stored: with a margin of 300 and an indent of 100 it comes from 100, where the rule for
// master styles would use -200.
void TOfficeArtShape::ReadTextPFException(platform::TStream& Stream, String& Bullet, TCSSStyleSet& Style,
                                          int8_t* HasBullet) const {
  TOfficeObject* owner = Owner;
  ReadPptParagraphException(
      Stream, [owner](int32_t Index) { return owner ? owner->GetFontName(Index) : String(); },
      TPptIndentRule::irAsStored, Bullet, Style, HasBullet);
}

void TOfficeArtShape::ReadTextCFException(platform::TStream& Stream, int32_t& Color, int32_t& Font,
                                          TCSSStyleSet& Style) const {
  // The qualifier is needed: this member has the same name and parameters as the free function, so
  // an unqualified call would recurse without end.
  vyk::ReadTextCFException(Stream, Color, Font, Style);
}

// The bullet markup travels in the run's Text. HasBullet stays -1 when the exception did not say,
// which is distinct from 0, an explicit "no bullet".
void TOfficeArtShape::AddParagraphRun(int32_t Start, int32_t Length, const TCSSStyleSet& Style, const String& Bullet,
                                      int32_t Level, int8_t HasBullet) {
  TOfficeTextRun run;
  run.Start = Start;
  run.Length = Length;
  run.Level = Level;
  run.Text = Bullet;
  run.HasBullet = HasBullet;
  run.Style.Assign(Style);
  ParagraphRuns.push_back(std::move(run));
}

void TOfficeArtShape::AddCharRun(int32_t Start, int32_t Length, const TCSSStyleSet* Style, int32_t Color,
                                 int32_t Font) {
  TOfficeTextRun run;
  run.Start = Start;
  run.Length = Length;
  // Without a style the run keeps its default one.
  if (Style) run.Style.Assign(*Style);
  run.Color = Color;
  run.Font = Font;
  CharacterRuns.push_back(std::move(run));
}

// Counts must cover the text and one closing paragraph mark, so 10 characters make 11 to share
// out. Counts of 6 and 5 give runs starting at 1 and 7, positions being 1-based. The character
// runs follow directly in the stream with no marker, so these counts alone decide where this loop
// hands over to ReadCharRuns.
void TOfficeArtShape::ReadParagraphRuns(platform::TStream& Stream, int64_t End, int32_t TextLength) {
  int64_t remaining = static_cast<int64_t>(TextLength) + 1;
  int64_t start = 1;
  do {
    const int64_t at = Stream.Position();
    // A run with count 0 does not lower the remainder, so the record's end is what stops a row of
    // them.
    if (at >= End) break;
    uint32_t count = 0;
    uint16_t level = 0;
    if (!ReadU32(Stream, count) || !ReadU16(Stream, level)) break;
    TCSSStyleSet style;
    String bullet;
    int8_t hasBullet = -1;
    ReadTextPFException(Stream, bullet, style, &hasBullet);
    // A count larger than the remainder is still stored and then ends the loop, unlike in
    // ReadCharRuns.
    AddParagraphRun(ClampToInt(start), ClampToInt(count), style, bullet, level, hasBullet);
    remaining -= count;
    start += count;
  } while (remaining > 0);
}

// Continues where ReadParagraphRuns stopped and shares out the same total, the text length plus
// one.
void TOfficeArtShape::ReadCharRuns(platform::TStream& Stream, int64_t End, int32_t TextLength) {
  int64_t remaining = static_cast<int64_t>(TextLength) + 1;
  int64_t start = 1;
  while (Stream.Position() < End) {
    uint32_t count = 0;
    // A run reaching beyond the text ends the reading before anything of it is stored: with 4
    // characters left, a count of 5 is refused. The runs before it are kept.
    if (!ReadU32(Stream, count) || remaining < count) break;
    TCSSStyleSet style;
    // A run that names no font takes its style level's when the slide's styles resolve.
    int32_t colour = 0, font = kPptRunFontNotGiven;
    ReadTextCFException(Stream, colour, font, style);
    AddCharRun(ClampToInt(start), ClampToInt(count), &style, colour, font);
    remaining -= count;
    start += count;
    // Once the text is covered, any bytes left in the record are not runs and must not be read as
    // such.
    if (remaining <= 0) break;
  }
}

// Atoms are handled in stream order, and that order matters: the style atom measures the Text set
// so far, whether by a text atom or by TakeOwnerText, to know how many characters its runs cover.
// A negative Length counts as an empty box.
void TOfficeArtShape::ReadClientTextbox(platform::TStream& Stream, int64_t Length) {
  const int64_t end = Stream.Position() + std::max<int64_t>(Length, 0);
  TOfficeArtRecordHeader h;
  while (Stream.Position() < end) {
    if (!ReadOfficeArtRecordHeader(Stream, end, h)) break;
    const int64_t body = h.End - h.Start;
    switch (h.RecType) {
      case kOutlineTextRefAtom: {
        int32_t index = 0;
        if (body >= 4 && ReadI32(Stream, index)) {
          OutlineTextIndex = index;
          TakeOwnerText(index);
        }
        break;
      }
      case kTextHeaderAtom: {
        uint32_t type = 0;
        // Just the low byte is kept as the type.
        if (body >= 4 && ReadU32(Stream, type)) TextType = static_cast<uint8_t>(type & 0xFF);
        break;
      }
      case kTextCharsAtom:
      case kCString:
        Text = ReadUtf16Units(Stream, body);
        break;
      case kTextBytesAtom:
        Text = ReadCodePageString(Stream, static_cast<int32_t>(body), PptTextBytesCodePage());
        break;
      case kStyleTextPropAtom: {
        const int32_t length = static_cast<int32_t>(Text.size());
        ReadParagraphRuns(Stream, h.End, length);
        ReadCharRuns(Stream, h.End, length);
        break;
      }
      case kSlideNumberMetaCharAtom: {
        int32_t position = -1;
        // Negative positions are ignored.
        if (body >= 4 && ReadI32(Stream, position) && position >= 0 && SlideNumberFields.size() < kMaxSlideNumberFields)
          SlideNumberFields.push_back(position);
        break;
      }
      case kMasterTextPropAtom:
        // Each entry takes 6 bytes, a 4-byte count and a 2-byte level, so a 20-byte body gives
        // three entries and its last 2 bytes are skipped.
        while (h.End - Stream.Position() >= 6) {
          TMasterTextPropRun run;
          uint32_t count = 0;
          uint16_t level = 0;
          if (!ReadU32(Stream, count) || !ReadU16(Stream, level)) break;
          run.Count = static_cast<int32_t>(count);
          run.Level = level;
          MasterTextPropRuns.push_back(run);
        }
        break;
      default:
        // RT_TextRulerAtom is read only to be dropped; its end is where it ends.
        break;
    }
    // A case may leave part of its record unread, so the next header is looked for at the record's
    // stated end, not where the case stopped.
    SkipToEnd(Stream, h.End);
  }
  SkipToEnd(Stream, end);
}

// Replaces the shape's text by the owner's, but an empty answer leaves text, type and runs as they
// were.
void TOfficeArtShape::TakeOwnerText(int32_t Index) {
  if (!Owner) return;
  TOfficeText text = Owner->GetText(Index);
  // Asked after GetText, since it concerns the latest match, and stored before the empty check, so
  // the number is set even when no text came. It is 1-based: a last match of -1 becomes 0, which
  // WordTextBoxHtml and WordTextBoxClips refuse.
  if (const auto* word = dynamic_cast<const IWordTextBoxOwner*>(Owner)) WordTextBox = word->LastMatchedTextBox() + 1;
  if (text.Text.empty()) return;
  // A placeholder's text lives in the slide list, its type with it: without the type a
  // body placeholder took the title's styles and bullets.
  if (text.TextType >= 0 && text.TextType <= 0xFF) TextType = static_cast<uint8_t>(text.TextType);
  Text = std::move(text.Text);
  // Runs the shape already has win over the owner's; paragraph and character runs are decided
  // separately.
  if (ParagraphRuns.empty()) ParagraphRuns = std::move(text.ParagraphRuns);
  if (CharacterRuns.empty()) CharacterRuns = std::move(text.CharacterRuns);
}

}  // namespace vyk
