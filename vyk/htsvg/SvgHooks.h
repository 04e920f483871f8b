// What the SVG ground floor asks of the SVG element classes (use, image, the svg root,
// the base element). Each hook stays nil, answering no, until the class that knows
// registers it at start-up.
#pragma once

#include <string_view>
#include <unordered_map>

#include "platform/rtl/String.h"

namespace vyk {

class THtImage;
class THtNode;

// Id to the first element carrying it in document order.
using TSvgIdMap = std::unordered_map<platform::String, THtNode*>;

struct TSvgElementHooks {
  // Node is a use element that holds an instance of its target.
  bool (*HoldsUseInstance)(const THtNode* Node) = nullptr;
  // Node is an svg image element.
  bool (*IsImageElement)(const THtNode* Node) = nullptr;
  // Node is an SVG base element (any SVG element but the svg root).
  bool (*IsSvgBaseElement)(const THtNode* Node) = nullptr;
  // The id memo of an svg root element, made on first use and freed by the root; nil
  // when Node is not one.
  TSvgIdMap* (*RootIdMemo)(THtNode* Node) = nullptr;
  // The base element's gradient lookup over its tree (gradients hidden by display none
  // refused); the href chain's second try.
  THtNode* (*FindGradientById)(THtNode* Element, std::u16string_view Id) = nullptr;
  // Stores the clip-path reference (the id) of a base element.
  void (*SetClipPathId)(THtNode* Element, const platform::String& Id) = nullptr;
  // The picture of an svg image element, loaded first when Load is set; nil when it has
  // none (or is not loaded).
  THtImage* (*ImagePicture)(THtNode* Image, bool Load) = nullptr;
};
extern TSvgElementHooks SvgElementHooks;

}  // namespace vyk
