// Completing the text styles of a PowerPoint slide's shapes from their master shapes and
// from the style levels of the slide, its master, that one's master and so on.
#pragma once

#include <cstdint>

#include "vyk/htoffice/officeart/PptText.h"

namespace vyk {

class TOfficeArtShapes;

// What the completion asks of a slide or master. The PowerPoint slide implements it.
class IPptTextStyleSlide {
 public:
  virtual ~IPptTextStyleSlide() = default;
  virtual TOfficeArtShapes& TextShapes() = 0;
  // The master this slide follows; none for the last of the chain.
  virtual IPptTextStyleSlide* TextMaster() = 0;
  virtual const TStyleTypeLevelArray& ParagraphStyleLevels() = 0;
  virtual const TStyleTypeLevelArray& CharacterStyleLevels() = 0;
};

// A master chain is followed this far, and never to a slide it has passed already.
constexpr int32_t kPptMaxMasterChain = 8;

void ResolveShapeTextStyles(IPptTextStyleSlide& Slide);

}  // namespace vyk
