// A binary Office drawing's shape as HTML: the box of a group member, rotation and
// flips, the group div, blank text and line breaks, a box without width, the ellipse
// insets, paragraphs and list items, and what a PowerPoint slide draws of its master.
#include <gtest/gtest.h>

#include <memory>

#include "platform/rtl/String.h"
#include "vyk/htoffice/OfficeDocument.h"
#include "vyk/htoffice/officeart/OfficeArtShape.h"
#include "vyk/htoffice/officeart/OfficeArtShapes.h"
#include "vyk/htoffice/officeart/PptText.h"
#include "vyk/htoffice/presentation/PowerPointDocument.h"
#include "vyk/htoffice/presentation/PowerPointSlide.h"

namespace tests::office {
namespace {

using platform::String;
using vyk::TOfficeArtShape;

class TOwner : public vyk::TOfficeObject {
 public:
  String GetFontName(int32_t Index) override { return Index == 1 ? u"Gill Sans" : u"Arial"; }
  uint32_t GetColor(int32_t Value) override { return static_cast<uint32_t>(Value) | 0xFF000000; }
};

std::unique_ptr<TOfficeArtShape> MakeShape(vyk::TOfficeObject& Owner, vyk::TRect Anchor, String Text = u"x") {
  auto shape = std::make_unique<TOfficeArtShape>(&Owner, vyk::TOfficeArtOwnerKind::okPowerPoint);
  shape->ShapeId = 7;
  shape->ShapeType = 1;
  shape->Anchor = Anchor;
  shape->Text = std::move(Text);
  return shape;
}

std::string Html(TOfficeArtShape& Shape, vyk::TOfficeObject& Owner, const String& Style = u"position:absolute;") {
  int32_t counter = 0;
  return platform::StringToUtf8(Shape.AsHTML(&Owner, &counter, Style));
}

bool Has(const std::string& Html, const std::string& Part) { return Html.find(Part) != std::string::npos; }

vyk::TOfficeTextRun TextRun(int32_t Start, int32_t Length, String Prefix = {}) {
  vyk::TOfficeTextRun run;
  run.Start = Start;
  run.Length = Length;
  run.Text = std::move(Prefix);
  return run;
}

TEST(OfficeArtShapeHtml, EmptyShapeShowsNothing) {
  TOwner owner;
  auto shape = MakeShape(owner, {0, 0, 100, 100}, u"");
  EXPECT_EQ(Html(*shape, owner), "");
  shape->Text = u" ";
  EXPECT_NE(Html(*shape, owner), "");
}

TEST(OfficeArtShapeHtml, GroupMemberBox) {
  TOwner owner;
  auto group = MakeShape(owner, {100, 100, 200, 200}, u"");
  group->ShapeFlags = TOfficeArtShape::kFlagGroup;
  group->GroupRect = {0, 0, 1000, 1000};
  auto member = MakeShape(owner, {0, 0, 0, 0});
  member->ChildAnchor = {500, 0, 1000, 500};
  member->Parent = group.get();
  const vyk::TRectF box = member->ShapeRectF();
  EXPECT_FLOAT_EQ(box.Left, 150);
  EXPECT_FLOAT_EQ(box.Top, 100);
  EXPECT_FLOAT_EQ(box.Right, 200);
  EXPECT_FLOAT_EQ(box.Bottom, 150);
  // Alone it stands on the page; inside its group's div it counts from the group's corner.
  EXPECT_TRUE(Has(Html(*member, owner), " left: 150px; top: 100px; width: 50px; height: 50px;\">"));
  TOfficeArtShape* child = member.get();
  group->Children = std::make_unique<vyk::TOfficeArtShapes>();
  group->Children->Add(member.release());
  const std::string html = Html(*group, owner);
  EXPECT_TRUE(Has(html, "<div shape-id=\"7\"isgroup=\"true\"  style=\"white-space: pre-line;position:absolute;"))
      << html;
  EXPECT_TRUE(Has(html, "position: absolute; left: 50px; top: 0px; width: 50px; height: 50px;\">")) << html;
  EXPECT_EQ(child->Parent, group.get());
}

TEST(OfficeArtShapeHtml, RotationAndFlips) {
  TOwner owner;
  struct TCase {
    int32_t Degrees;
    uint32_t Flags;
    const char* Box;
    const char* Transform;
  };
  const TCase cases[] = {
      {45, 0, " left: 0px; top: 0px; width: 200px; height: 100px;", "transform:  rotate(45deg);"},
      {135, 0, " left: 0px; top: 0px; width: 200px; height: 100px;", "transform:  rotate(135deg);"},
      {90, 0, " left: 50px; top: -50px; height: 200px; width: 100px;", "transform:  rotate(90deg);"},
      {-90, 0, " left: 0px; top: 0px; width: 200px; height: 100px;", "transform:  rotate(-90deg);"},
      {30, TOfficeArtShape::kFlagFlipH, " left: 0px; top: 0px;", "transform:  scale(-1, 1) rotate(30deg);"},
      {0, TOfficeArtShape::kFlagFlipV, " left: 0px;", "transform:  scale(1, -1);"},
      {0, TOfficeArtShape::kFlagFlipH | TOfficeArtShape::kFlagFlipV, " left: 0px;", "transform:  scale(-1, -1);"},
  };
  for (const TCase& c : cases) {
    auto shape = MakeShape(owner, {0, 0, 200, 100});
    shape->ShapeFlags = c.Flags;
    if (c.Degrees != 0) shape->Properties.push_back({TOfficeArtShape::kRotation, c.Degrees * 65536, {}});
    const std::string html = Html(*shape, owner);
    EXPECT_TRUE(Has(html, c.Box)) << c.Degrees << ": " << html;
    EXPECT_TRUE(Has(html, c.Transform)) << c.Degrees << ": " << html;
    // Flipped one way, the text is mirrored back: it reads upright, or turned over for a
    // vertical flip; flipped both ways the shape is only turned over, text and all.
    const bool oneWay = (c.Flags == TOfficeArtShape::kFlagFlipH) || (c.Flags == TOfficeArtShape::kFlagFlipV);
    EXPECT_EQ(Has(html, "<div style=\"transform: scaleX(-1);\"><div style=\"margin-left: 9.6px;"), oneWay)
        << c.Degrees << ": " << html;
  }
  auto plain = MakeShape(owner, {0, 0, 200, 100});
  EXPECT_FALSE(Has(Html(*plain, owner), "transform"));
  // Without text nothing is mirrored back.
  auto outline = MakeShape(owner, {0, 0, 200, 100}, u"");
  outline->ShapeFlags = TOfficeArtShape::kFlagFlipH;
  outline->Properties.push_back({TOfficeArtShape::kFillColor, 0xFF, {}});
  EXPECT_FALSE(Has(Html(*outline, owner), "scaleX")) << Html(*outline, owner);
}

TEST(OfficeArtShapeHtml, TextSegments) {
  EXPECT_EQ(vyk::TextSegmentsToHtml(u"  "), u"&nbsp; ");
  EXPECT_EQ(vyk::TextSegmentsToHtml(u"a\vb"), u"a<br>b");
  EXPECT_EQ(vyk::TextSegmentsToHtml(u"a\rb\r"), u"a<br>b<br>");
  EXPECT_EQ(vyk::TextSegmentsToHtml(u"<&>"), u"&lt;&amp;&gt;");
  EXPECT_EQ(vyk::TextSegmentsToHtml(u""), u"");
}

TEST(OfficeArtShapeHtml, BoxWithoutWidthFillsItsContainer) {
  TOwner owner;
  auto shape = MakeShape(owner, {0, 0, 0, 0});
  const std::string html = Html(*shape, owner);
  EXPECT_TRUE(Has(html, "left: 0px; top: 0px; width: 100%; height: 100%;")) << html;
  // Default insets: 10 px at the sides, 5 at top and bottom.
  EXPECT_TRUE(Has(html, "<div style=\"margin-left: 9.6px;margin-right: 9.6px;margin-top: 5px;margin-bottom: 5px;\">x</div>"))
      << html;
}

TEST(OfficeArtShapeHtml, EllipseInsets) {
  EXPECT_EQ(vyk::EllipseTextInset(100, 20), 15);
  EXPECT_EQ(vyk::EllipseTextInset(100, 50), 0);
  EXPECT_EQ(vyk::EllipseTextInset(0, 0), 0);
  TOwner owner;
  auto shape = MakeShape(owner, {0, 0, 100, 100}, u"Oval");
  shape->ShapeType = 3;
  const std::string html = Html(*shape, owner);
  EXPECT_TRUE(Has(html, "border-radius: 50%;")) << html;
  EXPECT_TRUE(Has(html, "margin-left: 24.6px;margin-right: 24.6px;margin-top: 20px;margin-bottom: 20px;")) << html;
}

TEST(OfficeArtShapeHtml, ParagraphsSpansAndListItems) {
  TOwner owner;
  auto shape = MakeShape(owner, {0, 0, 300, 100}, u"One\rTwo");
  shape->ParagraphRuns = {TextRun(1, 4, u"<li>"), TextRun(5, 4)};
  vyk::TOfficeTextRun run = TextRun(1, 8);
  run.Style.SetValue(u"font-size", u"20pt");
  run.Color = 0x0000FF;
  run.Font = 1;
  shape->CharacterRuns = {run};
  shape->Properties.push_back({TOfficeArtShape::kAnchorText, 1, {}});
  const std::string html = Html(*shape, owner);
  EXPECT_TRUE(Has(html, "<div style=\"position: absolute; top: 50%; width:100%; transform: translatey(-50%);\"><ul>"))
      << html;
  EXPECT_TRUE(Has(html, "<li style=\"font-size:20pt;position:relative;margin-left: 9.6px;margin-right: 9.6px;\">"
                        "<span style=\"font-size:20pt;color: #ff0000;font-family: 'Gill Sans';\">One<br></span></li>"))
      << html;
  EXPECT_TRUE(Has(html, "<div style=\"font-size:20pt;position:relative;margin-left: 9.6px;margin-right: 9.6px;\">"
                        "<span style=\"font-size:20pt;color: #ff0000;font-family: 'Gill Sans';\">Two</span></div>"))
      << html;
  EXPECT_TRUE(Has(html, "</ul></div></div>")) << html;

  shape->MasterTextPropRuns = {{4, 0}, {4, 1}};
  EXPECT_EQ(shape->MasterIndentLevel(1), 0);
  EXPECT_EQ(shape->MasterIndentLevel(5), 0);  // both runs cover their joint
  EXPECT_EQ(shape->MasterIndentLevel(6), 1);
  EXPECT_EQ(shape->MasterIndentLevel(20), 0);
  shape->Properties.push_back({TOfficeArtShape::kWrapText, 2, {}});
  EXPECT_EQ(shape->TextWrapMode(), 1);
  EXPECT_TRUE(Has(Html(*shape, owner), "style=\"white-space: nowrap;"));
}

// A bullet in a face whose name holds the letters "li" is written before its text, in a
// plain paragraph: taken for a list item, it was dropped.
TEST(OfficeArtShapeHtml, BulletsInFontsNamedWithLiAreWritten) {
  TOwner owner;
  auto shape = MakeShape(owner, {0, 0, 300, 100}, u"One\rTwo");
  const String calibri = u"<span style=\"font-family: 'Calibri'\">&#8226;</span>";
  shape->ParagraphRuns = {TextRun(1, 4, calibri), TextRun(5, 4, u"<span style=\"font-size: 90%\">li</span>")};
  shape->CharacterRuns = {TextRun(1, 8)};
  const std::string html = Html(*shape, owner);
  EXPECT_TRUE(Has(html, "<div style=\"position:relative;margin-left: 9.6px;margin-right: 9.6px;\"><span style=\"font-family: 'Arial';\">"
                        "<span style=\"font-family: 'Calibri'\">&#8226;</span>One<br></span></div>"))
      << html;
  // The marker alone, even in a span of its size, is a list item and writes no text.
  EXPECT_TRUE(Has(html, "<ul>")) << html;
  EXPECT_TRUE(Has(html, "<li style=\"position:relative;margin-left: 9.6px;margin-right: 9.6px;\">"
                        "<span style=\"font-family: 'Arial';\">Two"))
      << html;
  shape->ParagraphRuns.pop_back();
  EXPECT_FALSE(Has(Html(*shape, owner), "<ul>")) << Html(*shape, owner);
}

// A paragraph's size (its line height) is that of its own first run: a second level
// took the first paragraph's.
TEST(OfficeArtShapeHtml, ParagraphsTakeTheSizeOfTheirOwnFirstRun) {
  TOwner owner;
  auto shape = MakeShape(owner, {0, 0, 300, 100}, u"One\rTwo");
  shape->ParagraphRuns = {TextRun(1, 4), TextRun(5, 4)};
  vyk::TOfficeTextRun big = TextRun(1, 4), small = TextRun(5, 4);
  big.Style.SetValue(u"font-size", u"32pt");
  small.Style.SetValue(u"font-size", u"28pt");
  shape->CharacterRuns = {big, small};
  const std::string html = Html(*shape, owner);
  EXPECT_TRUE(Has(html, "<div style=\"font-size:32pt;position:relative;")) << html;
  EXPECT_TRUE(Has(html, "<div style=\"font-size:28pt;position:relative;")) << html;
}

// An empty paragraph between two bulleted ones shows no bullet, as in the slide show (a
// dot stood alone on the blank line); one of blanks only is empty too.
TEST(OfficeArtShapeHtml, EmptyParagraphsShowNoBullet) {
  TOwner owner;
  auto shape = MakeShape(owner, {0, 0, 300, 100}, u"One\r\r \tTwo\r \t\r");
  shape->ParagraphRuns = {TextRun(1, 4, u"&#8226;"), TextRun(5, 1, u"&#8226;"), TextRun(6, 6, u"&#8226;"),
                          TextRun(12, 4, u"&#8226;")};
  shape->CharacterRuns = {TextRun(1, 15)};
  const std::string html = Html(*shape, owner);
  size_t bullets = 0;
  for (size_t at = html.find("&#8226;"); at != std::string::npos; at = html.find("&#8226;", at + 1)) ++bullets;
  EXPECT_EQ(bullets, 2u) << html;
  EXPECT_TRUE(Has(html, "&#8226;One<br>")) << html;
  EXPECT_TRUE(Has(html, "&#8226; \tTwo<br>")) << html;
  // One run of paragraph properties over all four paragraphs: the empty ones show no
  // bullet either (each line stood with a dot, the run as a whole held text).
  shape->ParagraphRuns = {TextRun(1, 15, u"&#8226;")};
  const std::string shared = Html(*shape, owner);
  bullets = 0;
  for (size_t at = shared.find("&#8226;"); at != std::string::npos; at = shared.find("&#8226;", at + 1)) ++bullets;
  EXPECT_EQ(bullets, 2u) << shared;
}

// A bullet coloured by a scheme index takes the drawing slide's colour; a slide-number
// field shows the number the slide set, in place of the stored character.
class TSchemeOwner : public TOwner {
 public:
  // Scheme colour 5 is cyan.
  uint32_t GetColor(int32_t Value) override { return Value == 0x05000000 ? 0xFFFFFF00u : 0xFF000000u; }
};

TEST(OfficeArtShapeHtml, BulletSchemeColoursAndSlideNumbers) {
  TSchemeOwner owner;
  auto shape = MakeShape(owner, {0, 0, 300, 100}, u"Page *");
  shape->ParagraphRuns = {
      TextRun(1, 7, u"<span style=\"color: " + String(1, vyk::kPptSchemeBulletColorMark) + u"5\">&#8226;</span>")};
  shape->CharacterRuns = {TextRun(1, 7)};
  shape->SlideNumberFields = {5, 40};
  std::string html = Html(*shape, owner);
  EXPECT_TRUE(Has(html, "<span style=\"color: #00ffff\">&#8226;</span>Page *")) << html;
  shape->SlideNumberText = u"12";
  html = Html(*shape, owner);
  EXPECT_TRUE(Has(html, "&#8226;</span>Page 12</span>")) << html;
  EXPECT_FALSE(Has(html, "\x01")) << html;
  // The text inset adds to the paragraph's own left margin (a second level's indent).
  shape->ParagraphRuns[0].Style.SetValue(u"margin-left", u"36px");
  EXPECT_TRUE(Has(Html(*shape, owner), "margin-left:36px;position:relative;margin-left: 45.6px;")) << Html(*shape, owner);
}

// --- what a PowerPoint slide draws ---

TOfficeArtShape* AddShape(vyk::TPowerPointSlide& Slide, uint32_t Id, String Text, int32_t GroupFlags = 0) {
  auto shape = std::make_unique<TOfficeArtShape>(&Slide, vyk::TOfficeArtOwnerKind::okPowerPoint);
  shape->ShapeId = Id;
  shape->ShapeType = 1;
  shape->Anchor = {10, 10, 110, 60};
  shape->Text = std::move(Text);
  if (GroupFlags != 0) shape->Properties.push_back({TOfficeArtShape::kGroupBooleans, GroupFlags, {}});
  TOfficeArtShape* added = shape.get();
  Slide.Shapes->Add(shape.release());
  return added;
}

TEST(PowerPointSlideHtml, MasterShapesAndOverrides) {
  vyk::TPowerPointDocument doc;
  doc.DocumentAtom[0] = 0x80;  // 5760 x 4320 master units
  doc.DocumentAtom[1] = 0x16;
  doc.DocumentAtom[4] = 0xE0;
  doc.DocumentAtom[5] = 0x10;
  vyk::TPowerPointSlide master(&doc), slide(&doc);
  slide.PersistAtom.SlideId = 256;
  slide.Master = &master;
  slide.SlideAtom.Flags = 7;  // follows the master's objects, scheme and background
  TOfficeArtShape* background = AddShape(master, 1, u"Background");
  background->ShapeFlags = TOfficeArtShape::kFlagBackground;
  AddShape(master, 2, u"Master title");                             // overridden by the slide
  TOfficeArtShape* prompt = AddShape(master, 3, u"Prompt text");   // not user-drawn: drawn without text
  AddShape(master, 4, u"Logo", 0x400 | 0x4000000);                  // user-drawn: keeps its text
  AddShape(master, 5, u"Hidden master", 0x2 | 0x20000);             // hidden: not drawn
  TOfficeArtShape* title = AddShape(slide, 10, u"Slide title");
  title->Properties.push_back({TOfficeArtShape::kHspMaster, 2, {}});
  AddShape(slide, 11, u"Hidden own", 0x2 | 0x20000);                // hidden own shapes are drawn
  const std::string html = platform::StringToUtf8(slide.GetHTML());
  EXPECT_EQ(html.rfind("<div class=\"slide part\" slide-id=\"256\" "
                       "style=\"position:relative;overflow:hidden;width:960px;height:720px;\">",
                       0),
            0u)
      << html;
  EXPECT_FALSE(Has(html, "Master title"));
  EXPECT_FALSE(Has(html, "shape-id=\"2\""));
  EXPECT_FALSE(Has(html, "Prompt text"));
  // Without its text (and, until fills are drawn, without anything else) it shows nothing;
  // the clearing stays on the master.
  EXPECT_TRUE(prompt->Text.empty());
  EXPECT_TRUE(Has(html, "shape-id=\"1\" style=\"white-space: pre-line;position:absolute;master:true;")) << html;
  EXPECT_TRUE(Has(html, "Logo"));
  EXPECT_FALSE(Has(html, "Hidden master"));
  EXPECT_TRUE(Has(html, "Hidden own"));
  EXPECT_TRUE(Has(html, "shape-id=\"10\" style=\"white-space: pre-line;position:absolute; left: 10px;"));
  // The master's background, its other shapes, then the slide's own.
  EXPECT_LT(html.find("shape-id=\"1\""), html.find("shape-id=\"4\""));
  EXPECT_LT(html.find("shape-id=\"4\""), html.find("shape-id=\"10\""));
  EXPECT_EQ(html.substr(html.size() - 12), "</div></div>");
}

}  // namespace
}  // namespace tests::office
