// Splitting a text into runs by the face that can draw them: the primary face where
// it holds every character of a cluster, otherwise an installed face that does.
// Emoji in emoji presentation go to a colour face even when the primary face has a
// plain glyph for them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/text/FontMatch.h"

namespace platform::text {

class TFontFace;

struct TCoverRun {
  int32_t Offset = 0;  // UTF-16 code units into the text
  int32_t Count = 0;
  // The face that draws the run; the primary face also for characters no face holds.
  std::shared_ptr<const TFontFace> Face;
  bool Fallback = false;  // Face is not the primary face
};

// Clusters (user-perceived characters) are never split between runs; neighbouring
// clusters of one face form one run.
std::vector<TCoverRun> SplitByCoverage(std::u16string_view Text, const std::shared_ptr<const TFontFace>& Primary,
                                       const TFaceRequest& Request);

// Whether Cluster shows in emoji presentation, and so goes to a colour face.
bool IsEmojiCluster(std::u16string_view Cluster);

// Whether some cluster of Text may show in emoji presentation: a cheap look at its code
// points (an emoji-presentation character not asked for as text, or the emoji selector)
// before a split into clusters.
bool MayShowEmoji(std::u16string_view Text);

// The installed face fontconfig gives a cluster the primary face does not suit (for an
// emoji, a colour face first); none when no other face holds its first character.
std::shared_ptr<const TFontFace> FallbackFaceFor(std::u16string_view Cluster,
                                                 const std::shared_ptr<const TFontFace>& Primary,
                                                 const TFaceRequest& Request);

// The same split with the caller choosing the fallback: each cluster goes to the
// primary face when it holds it (an emoji: when the face also draws in colour), else
// to the face Pick gives for it, else (none) to the primary face.
using TFacePicker = std::function<std::shared_ptr<const TFontFace>(std::u16string_view Cluster)>;
std::vector<TCoverRun> SplitByFaces(std::u16string_view Text, const std::shared_ptr<const TFontFace>& Primary,
                                    const TFacePicker& Pick);

// Whether Face draws every character of Text that is not a default-ignorable code
// point (joiners, variation selectors).
bool FaceHoldsText(const TFontFace& Face, std::u16string_view Text);

}  // namespace platform::text
