// TDOCXPicNode: a DrawingML picture (pic:pic) as an img placed and sized from its
// transform, cropped through a clipping box, flipped, rotated and outlined by CSS, its
// source a data address or the host's picture address; metafiles become inline svg.
#pragma once

#include <cstdint>

#include "vyk/htoffice/docx/DOCXWordShapeNode.h"
#include "vyk/htoffice/presentation/PPTXPicture.h"

namespace vyk {

class TDOCXPicNode : public TDOCXWordShapeNode {
  HT_NODE_CLASS(TDOCXPicNode)

 public:
  TDOCXPicNode() = default;
  void AsHTML(TFastString& Out) override;
  String ElementPrefix() override;

  // A member of a word-processing group in a header or footer, outside tables and
  // text boxes.
  bool StoryGroupPic();
  // pic:blipFill/a:srcRect in percent; zero without it.
  TPictureCrop CropPercent();
  String EmbedId();
  // The rotation mode of the group or drawing the picture sits in; 0 in none.
  int32_t PictureRotationBox();
};

}  // namespace vyk
