// The formatted text of Word text boxes against a small fake of the Word reader's tables:
// story texts rebuilt or refused, blank paragraphs, page breaks dropped from paragraph
// CSS, text without any CSS, story positions mapped through pieces, and clipping.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/String.h"
#include "vyk/htmlcss/CSSStyleSet.h"
#include "vyk/htoffice/OfficeDocument.h"
#include "vyk/htoffice/officeart/OfficeArtShape.h"
#include "vyk/htoffice/officeart/OfficeArtShapes.h"
#include "vyk/htoffice/officeart/OfficeArtWordTextBox.h"

namespace tests::office {
namespace {

using platform::String;
using vyk::TOfficeArtShape;

std::string U8(const String& S) { return platform::StringToUtf8(S); }

// One text box story; field instructions run from character 19 to character 20 (the
// field end, 21, is dropped with them). One piece of 16-bit text at file position 1000:
// story position p (1-based) lies at 1000 + 2 (p - 1). The first character entry covers
// the story's first five characters, the second the rest; paragraph entries 32 characters.
class TFakeWord : public vyk::TOfficeObject, public vyk::IWordTextBoxDocument {
 public:
  String Raw;
  int64_t FirstCp = 1;
  // A piece is its file position, its length in characters and whether it holds 16-bit text, so
  // this one covers story positions 1 to 1000.
  std::vector<vyk::TWordPiece> PieceTable{{1000, 1000, 1}};
  std::vector<vyk::TWordFcRange> Paragraphs, Characters;
  String ParagraphCss = u"margin-left:4px;page-break-before:always;color:red;";
  bool RunCss = true;

  TFakeWord() {
    // Both ends of a range belong to it: 32 characters of two bytes are 64 bytes, from fc to fc +
    // 63.
    for (int64_t fc = 1000; fc < 3000; fc += 64) Paragraphs.push_back({fc, fc + 63});
    Characters = {{1000, 1009}, {1010, 2999}};
  }
  int32_t TextBoxCount() const override { return 1; }
  int64_t TextBoxFirstCp(int32_t) const override { return FirstCp; }
  String TextBoxRawText(int32_t) const override { return Raw; }
  const std::vector<vyk::TWordPiece>* Pieces() const override { return &PieceTable; }
  const std::vector<vyk::TWordFcRange>* ParagraphTable() const override { return &Paragraphs; }
  const std::vector<vyk::TWordFcRange>* CharacterTable() const override { return &Characters; }
  // Positions gets, for every character kept, its index in Text, so a character of the stripped
  // text can be traced back to its place in the file. In "Bold plain" followed by a PAGE field,
  // the result "1" is character 10 of the output but 16 of the raw text.
  String StripFieldCodes(const String& Text, std::vector<int32_t>& Positions) override {
    String out;
    Positions.clear();
    bool inField = false;
    for (size_t i = 0; i < Text.size(); ++i) {
      if (Text[i] == 19) inField = true;
      const bool kept = !inField && Text[i] != 21;
      // The flag is cleared only after the character has been judged; done earlier, the separator
      // 20 itself would be kept.
      if (Text[i] == 20) inField = false;
      if (kept) {
        out += Text[i];
        Positions.push_back(static_cast<int32_t>(i));
      }
    }
    return out;
  }
  String ParagraphPropsCss(int32_t) override { return ParagraphCss; }
  // The first character entry is bold.
  void CharacterPropsToStyle(int32_t Index, bool Paragraph, vyk::TCSSStyleSet& Style) override {
    if (RunCss && !Paragraph && Index == 0) Style.SetValue(u"font-weight", u"bold");
  }
};

// The story number counts from 1, so 1 is the single story of the fake. The text is what the shape
// already holds, and the story must match it once the field codes are stripped.
std::unique_ptr<TOfficeArtShape> TextBox(TFakeWord& Word, String Text) {
  auto shape = std::make_unique<TOfficeArtShape>(&Word, vyk::TOfficeArtOwnerKind::okWord);
  shape->WordTextBox = 1;
  shape->Text = std::move(Text);
  shape->Anchor = {0, 0, 200, 100};
  return shape;
}

TEST(WordTextBox, RebuildsTheStoryWhoseFieldCodesLeaveTheShapeText) {
  TFakeWord word;
  // The control characters are joined on one by one because a hex escape takes in all hex digits
  // that follow: "\x14" directly before "1" would be read as one character.
  word.Raw = String(u"Bold plain") + u'\x13' + u"PAGE" + u'\x14' + u"1" + u'\x15' + u"\rNext\r";
  auto shape = TextBox(word, u"Bold plain1\rNext\r");
  String html;
  ASSERT_TRUE(vyk::WordTextBoxHtml(word, *shape, html));
  // "Bold " with its blank is the five characters of the first entry. The text after the entry's
  // end has no CSS and so gets no span, and the closing paragraph mark adds no empty div.
  EXPECT_EQ(U8(html),
            "<div style=\"margin-left:4px;color:red;\"><span style=\"font-weight:bold;\">Bold </span>plain1</div>"
            "<div style=\"margin-left:4px;color:red;\">Next</div>");
  // In the shape's div, in place of its plain text.
  int32_t counter = 0;
  const std::string div = U8(shape->AsHTML(&word, &counter, u"position: absolute;"));
  EXPECT_NE(div.find("<span style=\"font-weight:bold;\">Bold </span>"), std::string::npos) << div;

  auto extra = TextBox(word, u"Bold plain1\rNext!\r");
  EXPECT_FALSE(vyk::WordTextBoxHtml(word, *extra, html));
  // A refusal also empties the output, which still held the markup of the first call.
  EXPECT_EQ(U8(html), "");
}

TEST(WordTextBox, BlankParagraphsAndTextWithoutCss) {
  TFakeWord word;
  word.Raw = u"Bold\r   \r";
  auto shape = TextBox(word, u"Bold\r   \r");
  String html;
  ASSERT_TRUE(vyk::WordTextBoxHtml(word, *shape, html));
  // The blanks are the story's characters 6 to 8, past the bold entry, so the &nbsp; that keeps
  // the line's height has no span.
  EXPECT_EQ(U8(html),
            "<div style=\"margin-left:4px;color:red;\"><span style=\"font-weight:bold;\">Bold</span></div>"
            "<div style=\"margin-left:4px;color:red;\">&nbsp;</div>");
  word.ParagraphCss.clear();
  word.RunCss = false;
  // The texts still match, but with neither paragraph nor run CSS there is no formatting to add,
  // so the call refuses.
  EXPECT_FALSE(vyk::WordTextBoxHtml(word, *shape, html));
  // A story without its own text stands for one empty paragraph.
  word.RunCss = true;
  word.Raw = String(1, u'\x13') + u"X" + u'\x14';
  auto empty = TextBox(word, u"\r");
  ASSERT_TRUE(vyk::WordTextBoxHtml(word, *empty, html));
  // The empty paragraph takes its look from the character entry at the start of the story, hence
  // the bold span; the div is bare as the paragraph CSS was cleared above.
  EXPECT_EQ(U8(html), "<div><span style=\"font-weight:bold;\">&nbsp;</span></div>");
}

TEST(WordTextBox, Preconditions) {
  TFakeWord word;
  word.Raw = u"Bold\r";
  String html;
  auto runs = TextBox(word, u"Bold\r");
  // A shape that brings paragraph runs of its own is not rebuilt from the story, even though the
  // texts agree.
  runs->ParagraphRuns.resize(1);
  EXPECT_FALSE(vyk::WordTextBoxHtml(word, *runs, html));
  auto vertical = TextBox(word, u"Bold\r");
  vertical->Properties.push_back({TOfficeArtShape::kTxflTextFlow, 1, {}});
  EXPECT_FALSE(vyk::WordTextBoxHtml(word, *vertical, html));
  auto outside = TextBox(word, u"Bold\r");
  outside->WordTextBox = 2;
  EXPECT_FALSE(vyk::WordTextBoxHtml(word, *outside, html));
  // A story that runs past the pieces.
  word.FirstCp = 999;
  // Five characters from position 999 reach 1003, but the piece ends at 1000.
  EXPECT_FALSE(vyk::WordTextBoxHtml(word, *TextBox(word, u"Bold\r"), html));
}

TEST(WordTextBox, Helpers) {
  EXPECT_EQ(U8(vyk::DropPageBreakCss(u"margin-left:4px; page-break-before:always;color:red;")),
            "margin-left:4px;color:red;");
  // The property name is matched with its case, so the capital P keeps this one.
  EXPECT_EQ(U8(vyk::DropPageBreakCss(u"Page-break-after:x;")), "Page-break-after:x;");
  EXPECT_TRUE(vyk::IsSpacesOrTabs(u" \t "));
  EXPECT_FALSE(vyk::IsSpacesOrTabs(u""));
  EXPECT_FALSE(vyk::IsSpacesOrTabs(u" a"));
  // Blanks pass through unchanged here; the &nbsp; for a blank paragraph is not this helper's
  // work.
  EXPECT_EQ(U8(vyk::TextBoxRunToHtml(u"   ")), "   ");
  EXPECT_EQ(U8(vyk::TextBoxRunToHtml(u"a\vb<")), "a<br>b&lt;");
  const std::vector<vyk::TWordPiece> pieces = {{100, 3, 0}, {500, 2, 1}};
  std::vector<int64_t> fcs;
  ASSERT_TRUE(vyk::StoryCpsToFcs(pieces, 2, 4, fcs));
  // Positions 1 to 3 lie at 100 to 102, one byte each, and 4 and 5 at 500 and 502, two bytes each.
  // Starting at 2, four characters cross from one piece into the other; starting at 4, three would
  // need a position 6 that no piece has.
  EXPECT_EQ(fcs, (std::vector<int64_t>{101, 102, 500, 502}));
  EXPECT_FALSE(vyk::StoryCpsToFcs(pieces, 4, 3, fcs));
  const std::vector<vyk::TWordFcRange> table = {{0, 9}, {10, 19}, {30, 39}};
  EXPECT_EQ(vyk::FindFcRange(table, 0), 0);
  EXPECT_EQ(vyk::FindFcRange(table, 15), 1);
  // 25 falls into the gap between 19 and 30, and a gap is not given to a neighbouring range.
  EXPECT_EQ(vyk::FindFcRange(table, 25), -1);
  EXPECT_EQ(vyk::FindFcRange(table, 39), 2);
  EXPECT_EQ(vyk::FindFcRange({}, 3), -1);
}

TEST(WordTextBox, Clipping) {
  TFakeWord word;
  struct TCase {
    int64_t Booleans;  // -1: absent
    bool Clips;
  };
  // Only value bit 1 together with use bit 17 turns clipping off; a value without its use bit
  // counts as absent.
  const TCase cases[] = {{0x00020002, false}, {0x00000002, true}, {0x00020000, true}, {-1, true}};
  for (const TCase& c : cases) {
    auto shape = TextBox(word, u"x");
    if (c.Booleans >= 0)
      shape->Properties.push_back({TOfficeArtShape::kTextBooleans, static_cast<int32_t>(c.Booleans), {}});
    EXPECT_EQ(vyk::WordTextBoxClips(word, *shape), c.Clips) << c.Booleans;
    int32_t counter = 0;
    const std::string div = U8(shape->AsHTML(&word, &counter, u"position: absolute;"));
    // The finished div must agree with the predicate, so the two cannot drift apart unnoticed.
    EXPECT_EQ(div.find("overflow-y: hidden;") != std::string::npos, c.Clips) << div;
  }
  auto group = TextBox(word, u"x");
  // Having a child list is enough to count as a group, even with no shapes in it.
  group->Children = std::make_unique<vyk::TOfficeArtShapes>();
  EXPECT_FALSE(vyk::WordTextBoxClips(word, *group));
  EXPECT_FALSE(vyk::WordTextBoxClips(word, *TextBox(word, u"")));
}

}  // namespace
}  // namespace tests::office
