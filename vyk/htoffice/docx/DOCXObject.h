// Embedded objects of a WordprocessingML body: the picture of an OLE object or ActiveX
// control (w:object, ECMA-376 Part 1, 17.3.3.19), and charts (c:chart), which the
// framework does not draw.
#pragma once

#include <string_view>

#include "vyk/htoffice/docx/DOCXNode.h"

namespace vyk {

// The ActiveX control whose objects are not drawn.
inline constexpr std::u16string_view kExcludedActiveXClassId = u"{5512D11C-5CC6-11CF-8D67-00AA00BDCE1D}";

// The w:object's control is an ActiveX part of the excluded class (any letter case);
// false when anything is missing or does not read.
bool IsExcludedActiveXObject(TDOCXDocument* Document, const THtXMLNode* Object);
// The object's picture: an SVG of a metafile when an image converter is registered,
// else an img element; nothing for an excluded control or a shape without a picture id.
void ObjectPictureHTML(TDOCXDocument* Document, const THtXMLNode* Object, TFastString& Out);
// The declarations of a VML style text a picture keeps: those whose value holds none of
// " < > { } \ and no "url(", each as written, joined by ";".
String DocxSafeShapeStyle(std::u16string_view Style);

// c:chart: the framework's chart markup (none) for the chart part.
class TDOCXChartNode : public TDOCXNode {
  HT_NODE_CLASS(TDOCXChartNode)

 public:
  TDOCXChartNode() = default;
  void AsHTML(TFastString& Out) override;
};

}  // namespace vyk
