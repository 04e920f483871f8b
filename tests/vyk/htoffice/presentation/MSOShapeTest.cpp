// The DrawingML shape base through a small shape of our own: lookups with and without
// an inherited shape, the group children, the plain text, the gradient twins and the
// line ends read from the shape, its inherited shape and the theme's line styles.
#include <gtest/gtest.h>

#include "vyk/htoffice/drawing/LineEndModel.h"
#include "vyk/htoffice/ooxml/OODocument.h"
#include "vyk/htoffice/presentation/MSOShape.h"
#include "vyk/htutils/Errors.h"

namespace tests::office {
namespace {

using vyk::THtXMLNode;

class TTestShape : public vyk::TMSOShape {
 public:
  explicit TTestShape(vyk::TOODocument* ADoc) : Doc(ADoc) {}
  vyk::TOODocument* Doc;
  platform::String Prefix() const override { return u"p:"; }
  platform::String PictureToHtml(const THtXMLNode*, const THtXMLNode*, int32_t, int32_t,
                                 const platform::String&) override {
    return {};
  }
  // Stops are coloured by their position, so that the twins show whose colours they take.
  platform::String NodeColor(const THtXMLNode* ColorNode, const platform::String& Placeholder, bool) override {
    return ColorNode->GetAttribute(u"pos") == u"0" ? platform::String(u"#010203") : Placeholder;
  }
  vyk::TOODocument* Document() const override { return Doc; }
  // Inherits like a slide shape: own node first, then the inherited shape's.
  THtXMLNode* NodebyName(std::u16string_view Path, const THtXMLNode*& Context) const override {
    if (THtXMLNode* own = OwnNode(Path)) return own;
    return Inherited ? Inherited->NodebyName(Path, Context) : nullptr;
  }
  using vyk::TMSOShape::NodebyName;
};

std::unique_ptr<THtXMLNode> Xml(const std::u16string& Text) {
  return THtXMLNode::Create(u"<p:sp xmlns:p=\"p\" xmlns:a=\"a\">" + Text + u"</p:sp>");
}

TEST(MSOShape, BaseOperations) {
  vyk::TOODocument doc;
  TTestShape shape(&doc);
  const auto node = Xml(u"<p:txBody><a:bodyPr/><a:p><a:r><a:t>One</a:t></a:r><a:r><a:t> two</a:t></a:r></a:p>"
                        u"<a:p/><a:p><a:r><a:t>three</a:t></a:r></a:p></p:txBody>");
  shape.Node = node.get();
  EXPECT_EQ(shape.PlainText(), u"One two  three");
  EXPECT_FALSE(shape.IsHidden());
  platform::String out = u"x";
  EXPECT_FALSE(shape.SymbolText(nullptr, u"a", out));
  EXPECT_EQ(out, u"");
  EXPECT_EQ(shape.DiagramDrawingToHtml(u"t", 0, 0, 1, 1), u"");
  auto child = std::make_unique<TTestShape>(&doc);
  TTestShape* kept = child.get();
  shape.AddChild(std::move(child));
  EXPECT_EQ(shape.ChildCount(), 1);
  EXPECT_EQ(shape.Child(0), kept);
  EXPECT_EQ(kept->Parent, &shape);
  EXPECT_THROW(shape.Child(1), vyk::EListError);
  TTestShape empty(&doc);
  EXPECT_EQ(empty.PlainText(), u"");
  EXPECT_EQ(empty.OwnNode(u"p:spPr"), nullptr);
}

TEST(MSOShape, GradientTwinsTakeTheShapesColours) {
  vyk::TOODocument doc;
  doc.SvgIdCounter = 6;
  TTestShape shape(&doc);
  const auto grad = THtXMLNode::Create(
      u"<a:gradFill xmlns:a=\"a\"><a:gsLst><a:gs pos=\"0\"/><a:gs pos=\"100000\"/></a:gsLst><a:lin ang=\"0\"/>"
      u"</a:gradFill>");
  EXPECT_EQ(shape.GradFillToCss(grad.get(), u"#aabbcc"), u"linear-gradient(90deg,#010203 0%,#aabbcc 100%)");
  // No placeholder in the SVG form: the second stop has no colour and is left out.
  EXPECT_EQ(shape.GradFillToSvg(grad.get()),
            u"<linearGradient id=\"7\" x1=\"0\" y1=\"0\" x2=\"1\" y2=\"0\"><stop offset=\"0%\" stop-color=\"#010203\"/>"
            u"</linearGradient>");
}

TEST(MSOShape, LineEndsFromShapeInheritedShapeAndTheme) {
  vyk::TOODocument doc;
  doc.ThemeXml = THtXMLNode::Create(
      u"<a:theme xmlns:a=\"a\"><a:themeElements><a:fmtScheme><a:lnStyleLst><a:ln/>"
      u"<a:ln><a:headEnd type=\"diamond\"/><a:tailEnd type=\"oval\" w=\"sm\"/></a:ln>"
      u"</a:lnStyleLst></a:fmtScheme></a:themeElements></a:theme>");
  TTestShape placeholder(&doc), shape(&doc);
  const auto phNode = Xml(u"<p:spPr><a:ln><a:tailEnd type=\"arrow\" len=\"lg\"/></a:ln></p:spPr>");
  placeholder.Node = phNode.get();
  const auto own = Xml(u"<p:spPr/><p:style><a:lnRef idx=\"2\"/></p:style>");
  shape.Node = own.get();
  shape.Inherited = &placeholder;
  vyk::TOOLineEnd head, tail;
  // The tail comes from the placeholder, the missing head from the theme's second style.
  vyk::ReadShapeLineEnds(&shape, head, tail);
  EXPECT_EQ(head.Type, 3);
  EXPECT_EQ(tail.Type, 5);
  EXPECT_EQ(tail.Length, 2);
  // Without both, the theme fills both; an index past the list or no number fills none.
  shape.Inherited = nullptr;
  vyk::ReadShapeLineEnds(&shape, head, tail);
  EXPECT_EQ(head.Type, 3);
  EXPECT_EQ(tail.Type, 4);
  EXPECT_EQ(tail.Width, 0);
  for (const char16_t* idx : {u"3", u"0", u"-1", u"x"}) {
    const auto other = Xml(u"<p:style><a:lnRef idx=\"" + std::u16string(idx) + u"\"/></p:style>");
    shape.Node = other.get();
    vyk::ReadShapeLineEnds(&shape, head, tail);
    EXPECT_EQ(head.Type, 0) << platform::StringToUtf8(idx);
    EXPECT_EQ(tail.Type, 0) << platform::StringToUtf8(idx);
    EXPECT_EQ(tail.Width, 1) << platform::StringToUtf8(idx);
  }
}

}  // namespace
}  // namespace tests::office
