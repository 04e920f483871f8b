// Helpers of the shape and text body tests: one slide shape over a document without a
// package, whose pictures are a fixed img so that picture paths show.
#pragma once

#include <memory>
#include <string>

#include "vyk/htoffice/drawing/DrawingShape.h"
#include "vyk/htoffice/presentation/PPTXDocument.h"
#include "vyk/htoffice/presentation/PPTXShape.h"
#include "vyk/htoffice/presentation/PPTXSlide.h"

namespace tests::drawing {

class TPictureShape : public vyk::TPPTXShape {
 public:
  using vyk::TPPTXShape::TPPTXShape;
  platform::String PictureToHtml(const vyk::THtXMLNode*, const vyk::THtXMLNode*, int32_t Width, int32_t Height,
                                 const platform::String&) override {
    ++PictureCalls;
    return u"<img src=\"data:image/png;base64,AAAA\" width=\"" + platform::AsciiToString(std::to_string(Width)) +
           u"\" height=\"" + platform::AsciiToString(std::to_string(Height)) + u"\"/>";
  }
  int PictureCalls = 0;
};

inline const char* kShapeNs =
    " xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\""
    " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\""
    " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";

// A shape of Tag holding Inner, on a slide of its own.
struct TShapeFixture {
  explicit TShapeFixture(const std::string& Inner, const std::string& Tag = "p:sp", const std::string& Attrs = "") {
    Slide = std::make_unique<vyk::TPPTXSlide>(&Document, u"p:");
    Xml = vyk::THtXMLNode::Create(platform::Utf8ToString("<p:spTree" + std::string(kShapeNs) + "><" + Tag + Attrs +
                                                         ">" + Inner + "</" + Tag + "></p:spTree>"));
    Shape = std::make_unique<TPictureShape>(Slide.get());
    Shape->Node = static_cast<vyk::THtXMLNode*>(Xml->GetNode(0));
  }
  std::string Html(bool Text = true) {
    int32_t images = 0;
    return platform::StringToUtf8(
        vyk::DrawingShapeToHtml(Shape.get(), Text, nullptr, &images, false, 0, 0, 1, 1, -1, -1));
  }
  vyk::TPPTXDocument Document;
  std::unique_ptr<vyk::TPPTXSlide> Slide;
  std::unique_ptr<vyk::THtXMLNode> Xml;
  std::unique_ptr<TPictureShape> Shape;
};

// An a:xfrm at (X, Y) of Cx by Cy EMU, with attributes.
inline std::string Xfrm(const std::string& X, const std::string& Y, const std::string& Cx, const std::string& Cy,
                        const std::string& Attrs = "") {
  return "<a:xfrm" + Attrs + "><a:off x=\"" + X + "\" y=\"" + Y + "\"/><a:ext cx=\"" + Cx + "\" cy=\"" + Cy +
         "\"/></a:xfrm>";
}

}  // namespace tests::drawing
