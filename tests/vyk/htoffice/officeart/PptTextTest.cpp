// PowerPoint text from byte tables: paragraph and character exceptions, tab stops, the
// environment's fonts and master styles, style levels, style runs and client text boxes.
#include <gtest/gtest.h>

#include "platform/rtl/Exception.h"
#include "tests/vyk/htoffice/officeart/OfficeArtBytes.h"
#include "vyk/htoffice/OfficeDocument.h"
#include "vyk/htoffice/OfficeErrors.h"
#include "vyk/htoffice/SymbolFontUnicode.h"
#include "vyk/htoffice/officeart/OfficeArtShape.h"
#include "vyk/htoffice/officeart/PptText.h"

namespace tests::office {
namespace {

using vyk::TCSSStyleSet;
using vyk::TOfficeArtShape;
using vyk::TPPTTextInfoContainer;

std::string Css(const TCSSStyleSet& Style) { return platform::StringToUtf8(Style.AsString()); }
std::string Utf8(const platform::String& Text) { return platform::StringToUtf8(Text); }

struct TParagraph {
  std::string Bullet;
  std::string Css;
  int64_t Consumed = 0;
};

TParagraph MasterParagraph(const TOfficeArtBytes& Bytes, const TPPTTextInfoContainer& Info = {}) {
  auto stream = Bytes.Stream();
  platform::String bullet;
  TCSSStyleSet style;
  vyk::ReadTextPFException(*stream, Info, bullet, style);
  return {Utf8(bullet), Css(style), stream->Position()};
}

class TFontOwner : public vyk::TOfficeObject {
 public:
  platform::String GetFontName(int32_t Index) override {
    return Index == 2   ? u"Wing'dings"
           : Index == 3 ? u"Wingdings 2"
           : Index == 4 ? u"Symbol"
           : Index == 6 ? u"Wingdings"
                        : u"";
  }
};

TParagraph ShapeParagraph(const TOfficeArtBytes& Bytes) {
  TFontOwner owner;
  TOfficeArtShape shape(&owner, vyk::TOfficeArtOwnerKind::okPowerPoint);
  auto stream = Bytes.Stream();
  platform::String bullet;
  TCSSStyleSet style;
  shape.ReadTextPFException(*stream, bullet, style);
  return {Utf8(bullet), Css(style), stream->Position()};
}

struct TCharacter {
  std::string Css;
  int32_t Color = 0;
  int32_t Font = 0;
  int64_t Consumed = 0;
};

TCharacter Character(const TOfficeArtBytes& Bytes) {
  auto stream = Bytes.Stream();
  TCharacter c;
  TCSSStyleSet style;
  vyk::ReadTextCFException(*stream, c.Color, c.Font, style);
  c.Css = Css(style);
  c.Consumed = stream->Position();
  return c;
}

TEST(PptText, BulletCharacterAloneThenTheAlignmentFromItsPlace) {
  const TParagraph p = MasterParagraph(B().U32(0x80 | 0x800).U16(0x2022).U16(1));
  EXPECT_EQ(p.Bullet, "&#8226;");
  EXPECT_EQ(p.Css, "text-align:center;");
  EXPECT_EQ(p.Consumed, 8);
}

TEST(PptText, AClearHasBulletFlagShowsNoBullet) {
  // Has-bullet valid and clear: the stored character, font, size and colour draw nothing.
  const TParagraph p =
      MasterParagraph(B().U32(0xF | 0x80 | 0x10 | 0x40 | 0x20 | 0x800).U16(0xE).U16(0x2022).U16(2).I16(-20).U32(0x563412).U16(1));
  EXPECT_EQ(p.Bullet, "");
  EXPECT_EQ(p.Css, "text-align:center;");
  // Set, it does.
  EXPECT_EQ(MasterParagraph(B().U32(0x1 | 0x80).U16(0x1).U16(0x2022)).Bullet, "&#8226;");
}

TEST(PptText, ParagraphValuesBecomeDeclarations) {
  struct TCase {
    const char* Name;
    TOfficeArtBytes Bytes;
    const char* Css;
  };
  const TCase cases[] = {
      {"line spacing 100", B().U32(0x1000).I16(100), "line-height:1.2;"},
      {"line spacing 80", B().U32(0x1000).I16(80), "line-height:1;"},
      {"line spacing -1152", B().U32(0x1000).I16(-1152), "line-height:192px;"},
      // Hundredths of a line of the paragraph's text, 1.2 times its size: half a line is
      // 0.6 em (taken at 16 pixels it was 8 pixels whatever the size).
      {"space before 50", B().U32(0x2000).I16(50), "margin-top:.6em;"},
      {"space after 20", B().U32(0x4000).I16(20), "margin-bottom:.24em;"},
      {"space before 0", B().U32(0x2000).I16(0), ""},
      {"space after -576", B().U32(0x4000).I16(-576), "margin-bottom:96px;"},
      // A bullet at the indent, the text at the margin: the first line hangs out.
      {"master margin 576 indent 0", B().U32(0x100 | 0x400).U16(576).U16(0), "margin-left:96px;text-indent:-96px;"},
      {"master indent 864 margin 576", B().U32(0x100 | 0x400).U16(576).U16(864), "margin-left:96px;text-indent:48px;"},
      {"master indent below margin", B().U32(0x100 | 0x400).U16(576).U16(100), "margin-left:96px;text-indent:-79px;"},
      {"alignment 7", B().U32(0x800).U16(7), "text-align:justify;"},
      {"tab stops", B().U32(0x100000).U16(2).I16(720).U16(2).I16(-5).U16(1), "tab-stops:right 120px ;"},
      {"wrap without 0x2", B().U32(0x40000).U16(0), "word-break:break-word;"},
      {"wrap with 0x2", B().U32(0x40000).U16(2), ""},
      {"right to left", B().U32(0x200000).U16(1), "direction:rtl;"},
      {"every unused field read", B().U32(0x8000 | 0x10000 | 0x800).U16(2).U16(5).U16(6), "text-align:right;"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TParagraph p = MasterParagraph(c.Bytes);
    EXPECT_EQ(p.Css, c.Css);
    EXPECT_EQ(p.Consumed, c.Bytes.Size());
  }
}

TEST(PptText, ShapeTextTakesTheIndentAsItStands) {
  EXPECT_EQ(ShapeParagraph(B().U32(0x100 | 0x400).U16(576).U16(864)).Css, "margin-left:96px;text-indent:144px;");
}

TEST(PptText, BulletMarkupWrapsFontSizeAndColour) {
  // Flags: has bullet, font, colour and size; the owner's font name carries a quote.
  const auto bytes = B().U32(0xF | 0x80 | 0x10 | 0x40 | 0x20).U16(0xF).U16(0x2022).U16(2).I16(-20)
                         .U8(0x12).U8(0x34).U8(0x56).U8(0xFE);
  const TParagraph p = ShapeParagraph(bytes);
  EXPECT_EQ(p.Bullet,
            "<span style=\"color: #123456\"><span style=\"font-size: 20pt\"><span style=\"font-family: "
            "'Wing\\27 dings'\">&#8226;</span></span></span>");
  EXPECT_EQ(p.Consumed, bytes.Size());
  // Flags off: the values are read, the markup stays; the bullet flag alone gives "li".
  const TParagraph plain = ShapeParagraph(B().U32(0x1 | 0x40 | 0x20).U16(0x1).I16(75).U32(0));
  EXPECT_EQ(plain.Bullet, "li");
  const TParagraph percent = ShapeParagraph(B().U32(0x8 | 0x40).U16(0x9).I16(75));
  EXPECT_EQ(percent.Bullet, "<span style=\"font-size: 75%\">li</span>");
}

// A bullet in a symbol font is written as the character it shows, in a face that has it:
// Wingdings 2's 0x50 is a check mark, not the letter of that code, and Symbol's 0xB7 the
// bullet; size and colour still wrap it.
// A bullet colour that names a scheme colour is left for the drawing slide to fill in;
// one stored as red, green and blue is written as it stands.
TEST(PptText, SchemeBulletColoursWaitForTheSlide) {
  const TParagraph scheme = ShapeParagraph(B().U32(0x1 | 0x4 | 0x20).U16(0x5).U8(0).U8(0).U8(0).U8(5));
  EXPECT_EQ(scheme.Bullet, "<span style=\"color: \x01" "5\">li</span>");
  const TParagraph rgb = ShapeParagraph(B().U32(0x1 | 0x4 | 0x20).U16(0x5).U8(0x12).U8(0x34).U8(0x56).U8(0xFE));
  EXPECT_EQ(rgb.Bullet, "<span style=\"color: #123456\">li</span>");
}

TEST(PptText, SymbolFontBulletsAreWrittenAsWhatTheyShow) {
  const TParagraph check = ShapeParagraph(B().U32(0x1 | 0x2 | 0x80 | 0x10).U16(0x3).U16(0x50).U16(3));
  EXPECT_EQ(check.Bullet, "<span style=\"font-family: 'Segoe UI Symbol'\">&#128504;</span>");
  const TParagraph symbol =
      ShapeParagraph(B().U32(0x1 | 0x2 | 0x4 | 0x80 | 0x10 | 0x20).U16(0x7).U16(0xB7).U16(4).U8(0x12).U8(0x34).U8(0x56).U8(0));
  EXPECT_EQ(symbol.Bullet, "<span style=\"color: #123456\"><span style=\"font-family: Arial\">&#8226;</span></span>");
  // A font that is not a symbol font keeps the character as stored.
  const TParagraph plain = ShapeParagraph(B().U32(0x1 | 0x2 | 0x80 | 0x10).U16(0x3).U16(0xD8).U16(5));
  EXPECT_EQ(plain.Bullet, "<span style=\"font-family: ''\">&#216;</span>");
  // Wingdings by the program's table: 0xD8 is an arrowhead, 0xA7 a small square, 0xFC a
  // check mark; a code the table leaves out still shows a bullet.
  for (const auto& [code, shown] : std::initializer_list<std::pair<uint16_t, const char*>>{
           {0xD8, "<span style=\"font-family: 'Segoe UI Symbol'\">&#11162;</span>"},
           {0xF0A7, "<span style=\"font-family: Arial\">&#9642;</span>"},
           {0xFC, "<span style=\"font-family: 'Segoe UI Symbol'\">&#10003;</span>"},
           {0xFF, "<span style=\"font-family: Arial\">&#8226;</span>"},
           // The round bullet U+26AB shows as emoji: its text twin U+25CF takes the
           // bullet's colour, where a colour face drew it black.
           {0x6C, "<span style=\"font-family: 'Segoe UI Symbol'\">&#9679;</span>"},
       })
    EXPECT_EQ(ShapeParagraph(B().U32(0x1 | 0x2 | 0x80 | 0x10).U16(0x3).U16(code).U16(6)).Bullet, shown) << code;
}

// A list item is marked by the has-bullet marker alone (whatever spans wrap it) or an li
// element, never by the two letters inside a font's name or a style.
TEST(PptText, ListItemMarkupIsTheMarkerNotTwoLetters) {
  for (const auto& [markup, item] : std::initializer_list<std::pair<const char16_t*, bool>>{
           {u"li", true},
           {u"<span style=\"font-size: 75%\">li</span>", true},
           {u"<span style=\"color: \x01" u"5\"><span style=\"font-family: 'Calibri'\">li</span></span>", true},
           {u"<li>", true},
           {u"<LI style=\"x\">", true},
           {u"<span style=\"font-family: 'Calibri'\">&#8226;</span>", false},
           {u"<span style=\"font-family: 'Calibri Light'\">&#8211;</span>", false},
           {u"<link>", false},
           {u"&#8226;", false},
           {u"", false},
           {u"lil", false},
           {u"<span li", false},
       })
    EXPECT_EQ(vyk::IsListItemMarkup(markup), item) << Utf8(markup);
}

TEST(PptText, CharacterValuesBecomeDeclarations) {
  const TCharacter styled = Character(B().U32(0x1 | 0x2 | 0x4 | 0x10 | 0x10000 | 0x20000).U16(0x17).U16(3).U16(24));
  EXPECT_EQ(styled.Css, "font-size:24pt;font-style:italic;font-weight:bold;text-decoration:underline;"
                        "text-shadow:2px 2px 2px #555;");
  EXPECT_EQ(styled.Font, 3);
  // A cleared style bit that its mask makes valid declares "off"; one the mask leaves out
  // declares nothing.
  EXPECT_EQ(Character(B().U32(0x1 | 0x2 | 0x4 | 0x10).U16(0)).Css,
            "font-style:normal;font-weight:normal;text-decoration:none;text-shadow:none;");
  EXPECT_EQ(Character(B().U32(0x20).U16(0x17)).Css, "");
  const TCharacter sub = Character(B().U32(0x20000 | 0x80000).U16(18).I16(-25));
  EXPECT_EQ(sub.Css, "font-size:0.8em;vertical-align:sub;");
  EXPECT_EQ(Character(B().U32(0x80000).I16(30)).Css, "font-size:0.8em;vertical-align:super;");
  EXPECT_EQ(Character(B().U32(0x40000).U32(0)).Color, -1);
  EXPECT_EQ(Character(B().U32(0x40000).U32(0xFE563412)).Color, static_cast<int32_t>(0xFE563412));
  // The three unused font indexes sit between the font and the size.
  const TCharacter fonts = Character(B().U32(0x10000 | 0xE00000 | 0x20000).U16(1).U16(2).U16(3).U16(4).U16(10));
  EXPECT_EQ(fonts.Font, 1);
  EXPECT_EQ(fonts.Css, "font-size:10pt;");
}

TEST(PptText, OptionalFieldsAfterThePositionAreReadAndDropped) {
  const auto bytes = B().U32(0x80000 | 0x100000 | 0x1000000 | 0x2000000 | 0x4000000).I16(5).U32(1).U16(2).U16(3)
                         .U32(4);
  const TCharacter c = Character(bytes);
  EXPECT_EQ(c.Consumed, bytes.Size());
}

TEST(PptText, TabStops) {
  const auto bytes = B().I16(720).U16(0).I16(1440).U16(1).I16(2160).U16(0);
  auto stream = bytes.Stream();
  EXPECT_EQ(Utf8(vyk::PptTabStopsCss(*stream, 3)), "120px center 240px left 360px ");
  // A type above 3 counts as left; a count beyond the bytes stops at the short read.
  const auto odd = B().I16(576).U16(9).I16(1152);
  auto s2 = odd.Stream();
  EXPECT_EQ(Utf8(vyk::PptTabStopsCss(*s2, 1000)), "96px ");
}

TOfficeArtBytes FontEntity(std::u16string_view Name) {
  TOfficeArtBytes body;
  body.Utf16(Name);
  while (body.Size() < 68) body.U8(0);
  return B().Atom(0x0FB7, body);
}

TEST(PptText, EnvironmentReadsFontsMasterStylesAndTheDefaultCharacterStyle) {
  const auto fonts = B().Append(FontEntity(u"Arial")).Atom(0x0FB8, B().U32(0)).Append(FontEntity(u"Symbol"));
  // Type 5 levels carry their number.
  const auto master5 = B().U16(1).U16(0).U32(0x800).U16(2).U32(0x20000 | 0x40000).U16(20).U32(0);
  const auto master0 =
      B().U16(3).U32(0x100).U16(576).U32(0x1).U16(1).U32(0).U32(0x10000).U16(1).U32(0).U32(0x10000).U16(0);
  const auto env = B()
                       .Container(0x07D5, fonts)
                       .Record(0x0FA3, 5, 0, master5)
                       .Record(0x0FA3, 0, 0, master0)
                       .Atom(0x0FA4, B().U32(0x20000).U16(12).U32(0xABCD))
                       .Atom(0x1234, B().U32(1));
  auto stream = env.Stream();
  TPPTTextInfoContainer info;
  info.ReadEnvironment(*stream, env.Size());
  EXPECT_EQ(stream->Position(), env.Size());
  ASSERT_EQ(info.Fonts.size(), 2u);
  EXPECT_EQ(info.FontName(0), u"Arial");
  EXPECT_EQ(info.FontName(1), u"Symbol");
  // Outside the table a font is Arial, as the document's own font names are.
  EXPECT_EQ(info.FontName(2), u"Arial");
  EXPECT_EQ(info.FontName(-1), u"Arial");
  ASSERT_EQ(info.ParagraphLevels.size(), 6u);
  ASSERT_EQ(info.ParagraphLevels[5].size(), 1u);
  EXPECT_EQ(Css(info.ParagraphLevels[5][0].Style), "text-align:right;");
  EXPECT_EQ(Css(info.CharacterLevels[5][0].Style), "font-size:20pt;");
  EXPECT_EQ(info.CharacterLevels[5][0].Color, -1);
  ASSERT_EQ(info.ParagraphLevels[0].size(), 3u);
  EXPECT_EQ(Css(info.ParagraphLevels[0][0].Style), "margin-left:96px;");
  EXPECT_EQ(Css(info.CharacterLevels[0][0].Style), "font-weight:bold;");
  // A level names no font until its exception gives one, font 0 as well as another.
  EXPECT_EQ(info.CharacterLevels[0][0].Font, vyk::kPptRunFontNotGiven);
  EXPECT_EQ(info.CharacterLevels[0][1].Font, 1);
  EXPECT_EQ(info.CharacterLevels[0][2].Font, 0);
  EXPECT_EQ(info.CharacterLevels[5][0].Font, vyk::kPptRunFontNotGiven);
  EXPECT_EQ(Css(info.DefaultCharStyle), "font-size:12pt;");
}

// A master style level's bullet is kept with the level: its markup when the has-bullet
// flag is set, nothing but the flag when it is clear, and no say when the flag is not given.
TEST(PptText, MasterStyleLevelsKeepTheirBullets) {
  const auto body = B()
                        .U16(3)
                        // level 0: has bullet, character U+2022 in font 1 (Symbol)
                        .U32(0x1 | 0x2 | 0x80 | 0x10).U16(0x3).U16(0x2022).U16(1).U32(0)
                        // level 1: the flag given and clear, a character all the same
                        .U32(0x1 | 0x80).U16(0).U16(0x2013).U32(0)
                        // level 2: no flag
                        .U32(0x800).U16(1).U32(0);
  const auto env = B()
                       .Container(0x07D5, B().Append(FontEntity(u"Arial")).Append(FontEntity(u"Symbol")))
                       .Record(0x0FA3, 1, 0, body);
  auto stream = env.Stream();
  TPPTTextInfoContainer info;
  info.ReadEnvironment(*stream, env.Size());
  EXPECT_EQ(stream->Position(), env.Size());
  ASSERT_EQ(info.ParagraphLevels.size(), 2u);
  ASSERT_EQ(info.ParagraphLevels[1].size(), 3u);
  EXPECT_EQ(info.ParagraphLevels[1][0].HasBullet, 1);
  EXPECT_EQ(Utf8(info.ParagraphLevels[1][0].Text), "<span style=\"font-family: Arial\">&#8226;</span>");
  EXPECT_EQ(info.ParagraphLevels[1][1].HasBullet, 0);
  EXPECT_EQ(info.ParagraphLevels[1][1].Text, u"");
  EXPECT_EQ(info.ParagraphLevels[1][2].HasBullet, -1);
  EXPECT_EQ(Css(info.ParagraphLevels[1][2].Style), "text-align:center;");
  // A type that inherits takes the say with the markup; one with its own say keeps it.
  vyk::InheritStyleLevels(info.ParagraphLevels, 1, 7);
  EXPECT_EQ(info.ParagraphLevels[7][0].HasBullet, 1);
  EXPECT_EQ(info.ParagraphLevels[7][0].Text, info.ParagraphLevels[1][0].Text);
  info.ParagraphLevels[5].resize(1);
  info.ParagraphLevels[5][0].HasBullet = 0;
  vyk::InheritStyleLevels(info.ParagraphLevels, 1, 5);
  EXPECT_EQ(info.ParagraphLevels[5][0].HasBullet, 0);
  EXPECT_EQ(info.ParagraphLevels[5][0].Text, u"");
}

// Refused, as a damaged file whose message names the record and where it is: it was a
// bare "Assertion failure" that said nothing of the file.
TEST(PptText, AForeignChildOfTheFontCollectionRefusesTheFileSayingWhy) {
  const auto font = FontEntity(u"Arial");
  const auto env = B().Container(0x07D5, B().Append(font).Atom(0x0FA0, B().U16('x')));
  auto stream = env.Stream();
  TPPTTextInfoContainer info;
  try {
    info.ReadEnvironment(*stream, env.Size());
    ADD_FAILURE() << "no refusal";
  } catch (const vyk::EHtOfficeFileCorrupted& e) {
    EXPECT_EQ(std::string(e.what()), "The presentation's font collection is damaged: a record of type 0x0FA0 at offset " +
                                         std::to_string(8 + font.Size()) + " stands where a font entry belongs");
  }
  EXPECT_EQ(info.Fonts.size(), 2u);
}

TEST(PptText, MasterStylesOutsideTheFormatsTypesAndLevelsAreSkipped) {
  for (const auto& [type, count] : {std::pair{9, 1}, {-1, 1}, {1, 6}, {1, 0xFFFF}}) {
    SCOPED_TRACE(std::to_string(type) + "/" + std::to_string(count));
    const auto body = B().U16(static_cast<uint16_t>(count)).U32(0).U32(0).U32(0xFFFFFFFF);
    auto stream = body.Stream();
    TPPTTextInfoContainer info;
    info.ReadTextMasterStyle(*stream, body.Size(), type, false);
    EXPECT_TRUE(info.ParagraphLevels.empty());
    EXPECT_TRUE(info.CharacterLevels.empty());
    EXPECT_EQ(stream->Position(), body.Size());
  }
}

TEST(PptText, StyleLevelsCopyAndInherit) {
  vyk::TStyleTypeLevelArray levels(2);
  levels[1].resize(2);
  levels[1][0].Style.SetValue(u"color", u"red");
  levels[1][0].Color = 5;
  levels[1][0].Font = 2;
  levels[1][1].Text = u"li";
  vyk::InheritStyleLevels(levels, 1, 5);
  ASSERT_EQ(levels.size(), 6u);
  ASSERT_EQ(levels[5].size(), 2u);
  EXPECT_EQ(Css(levels[5][0].Style), "color:red;");
  EXPECT_EQ(levels[5][0].Color, 5);
  EXPECT_EQ(levels[5][0].Font, 2);
  EXPECT_EQ(levels[5][1].Text, u"li");
  // What the receiving type has stays; a missing source type changes nothing.
  levels[0].resize(1);
  levels[0][0].Style.SetValue(u"color", u"blue");
  levels[0][0].Color = 9;
  vyk::InheritStyleLevels(levels, 1, 0);
  EXPECT_EQ(Css(levels[0][0].Style), "color:blue;");
  EXPECT_EQ(levels[0][0].Color, 9);
  vyk::InheritStyleLevels(levels, 7, 8);
  EXPECT_EQ(levels.size(), 6u);
  vyk::TStyleTypeLevelArray copy;
  vyk::CopyStyleLevels(levels, copy);
  EXPECT_EQ(Css(copy[5][0].Style), "color:red;");
}

TEST(PptText, StyleRunsCoverTheTextAndOneMore) {
  // Text of 5 characters: paragraph runs of 3 and 3, character runs of 2 and 4.
  const auto atom = B()
                        .U32(3).U16(0).U32(0x800).U16(1)
                        .U32(3).U16(1).U32(0)
                        .U32(2).U32(0x1).U16(1)
                        .U32(4).U32(0x40000).U32(0);
  TOfficeArtShape shape(nullptr, vyk::TOfficeArtOwnerKind::okPowerPoint);
  auto stream = atom.Stream();
  shape.ReadParagraphRuns(*stream, atom.Size(), 5);
  shape.ReadCharRuns(*stream, atom.Size(), 5);
  ASSERT_EQ(shape.ParagraphRuns.size(), 2u);
  EXPECT_EQ(shape.ParagraphRuns[1].Start, 4);
  EXPECT_EQ(shape.ParagraphRuns[1].Level, 1);
  EXPECT_EQ(Css(shape.ParagraphRuns[0].Style), "text-align:center;");
  ASSERT_EQ(shape.CharacterRuns.size(), 2u);
  EXPECT_EQ(shape.CharacterRuns[1].Start, 3);
  EXPECT_EQ(shape.CharacterRuns[1].Length, 4);
  EXPECT_EQ(shape.CharacterRuns[1].Color, -1);
  EXPECT_EQ(Css(shape.CharacterRuns[0].Style), "font-weight:bold;");
}

TEST(PptText, ACharacterRunLongerThanTheTextGivesNone) {
  const auto atom = B().U32(6).U16(0).U32(0).U32(7).U32(0);
  TOfficeArtShape shape(nullptr, vyk::TOfficeArtOwnerKind::okPowerPoint);
  auto stream = atom.Stream();
  shape.ReadParagraphRuns(*stream, atom.Size(), 5);
  shape.ReadCharRuns(*stream, atom.Size(), 5);
  EXPECT_EQ(shape.ParagraphRuns.size(), 1u);
  EXPECT_TRUE(shape.CharacterRuns.empty());
}

class TTextOwner : public vyk::TOfficeObject {
 public:
  vyk::TOfficeText GetText(int32_t Index) override {
    vyk::TOfficeText t;
    if (Index == 4) {
      t.Text = u"outline";
      t.TextType = 1;
      t.ParagraphRuns.resize(2);
      t.CharacterRuns.resize(3);
    }
    return t;
  }
};

TEST(PptText, ClientTextboxReadsItsAtoms) {
  const auto style = B().U32(6).U16(0).U32(0).U32(6).U32(0x20000).U16(14);
  const auto box = B()
                       .Atom(0x0F9F, B().U32(0x105))
                       .Atom(0x0FA8, B().U8('C').U8(0xE9).U8('a'))
                       .Atom(0x0FA0, B().Utf16(u"Hello"))
                       .Atom(0x0FA6, B().U32(0x2).U16(9))
                       .Atom(0x0FA1, style)
                       .Atom(0x0FA2, B().U32(3).U16(1).U32(3).U16(0).U8(9))
                       .Atom(0x0FAA, B().U32(0));
  TOfficeArtShape shape(nullptr, vyk::TOfficeArtOwnerKind::okPowerPoint);
  auto stream = box.Stream();
  shape.ReadClientTextbox(*stream, box.Size());
  EXPECT_EQ(stream->Position(), box.Size());
  EXPECT_EQ(shape.TextType, 5);
  EXPECT_EQ(shape.Text, u"Hello");
  ASSERT_EQ(shape.CharacterRuns.size(), 1u);
  EXPECT_EQ(Css(shape.CharacterRuns[0].Style), "font-size:14pt;");
  ASSERT_EQ(shape.MasterTextPropRuns.size(), 2u);
  EXPECT_EQ(shape.MasterTextPropRuns[0].Level, 1);
  // Bytes decode in code page 1252; an outline reference takes the owner's text and runs.
  const auto bytes = B().Atom(0x0FA8, B().U8('C').U8(0xE9).U8(0x80));
  auto s2 = bytes.Stream();
  shape.ReadClientTextbox(*s2, bytes.Size());
  EXPECT_EQ(shape.Text, u"C\u00e9\u20ac");
  TTextOwner owner;
  TOfficeArtShape outline(&owner, vyk::TOfficeArtOwnerKind::okPowerPoint);
  const auto ref = B().Atom(0x0F9E, B().I32(4));
  auto s3 = ref.Stream();
  outline.ReadClientTextbox(*s3, ref.Size());
  EXPECT_EQ(outline.OutlineTextIndex, 4);
  EXPECT_EQ(outline.Text, u"outline");
  // The slide list keeps the text's type, and the shape takes it: a body placeholder
  // styles its text as body text.
  EXPECT_EQ(outline.TextType, 1);
  EXPECT_EQ(outline.ParagraphRuns.size(), 2u);
  EXPECT_EQ(outline.CharacterRuns.size(), 3u);
}

// A Word document answers which text-box story it matched; the shape keeps it plus one.
class TWordOwner : public vyk::TOfficeObject, public vyk::IWordTextBoxOwner {
 public:
  vyk::TOfficeText GetText(int32_t Index) override {
    vyk::TOfficeText t;
    FMatched = Index == 3 ? 6 : -1;
    if (Index == 3) t.Text = u"box text";
    return t;
  }
  int32_t LastMatchedTextBox() const override { return FMatched; }

 private:
  int32_t FMatched = -1;
};

TEST(PptText, WordOwnersNameTheTextBoxTheirTextCameFrom) {
  TWordOwner word;
  TOfficeArtShape shape(&word, vyk::TOfficeArtOwnerKind::okWord);
  shape.TakeOwnerText(3);
  EXPECT_EQ(shape.Text, u"box text");
  EXPECT_EQ(shape.WordTextBox, 7);
  shape.TakeOwnerText(4);
  EXPECT_EQ(shape.Text, u"box text");
  EXPECT_EQ(shape.WordTextBox, 0);
  // Other owners leave the number alone.
  TTextOwner other;
  TOfficeArtShape slideShape(&other, vyk::TOfficeArtOwnerKind::okPowerPoint);
  slideShape.TakeOwnerText(4);
  EXPECT_EQ(slideShape.WordTextBox, 0);
}

TEST(PptText, MasterUnitsToPixelsRoundHalfToEven) {
  EXPECT_EQ(vyk::MasterToPx(576), 96);
  EXPECT_EQ(vyk::MasterToPx(3), 0);
  EXPECT_EQ(vyk::MasterToPx(9), 2);
  EXPECT_EQ(vyk::MasterToPx(15), 2);
  EXPECT_EQ(vyk::PptTextBytesCodePage(), 1252);
}

}  // namespace
}  // namespace tests::office
