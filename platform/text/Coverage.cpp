#include "platform/text/Coverage.h"

#include <unicode/ubrk.h>
#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include "platform/text/FontFace.h"

namespace platform::text {

namespace {

char32_t CodePointAt(std::u16string_view Text, size_t& i) {
  char32_t c = Text[i++];
  if (U16_IS_LEAD(c) && i < Text.size() && U16_IS_TRAIL(Text[i])) c = U16_GET_SUPPLEMENTARY(c, Text[i++]);
  return c;
}

// Drawn in emoji presentation: an emoji-presentation base not asked for as text, or
// an emoji base with the emoji selector or a skin-tone modifier (a letter with the
// selector stays text).
bool EmojiCluster(std::u16string_view Cluster) {
  size_t i = 0;
  const char32_t base = CodePointAt(Cluster, i);
  bool emoji = u_hasBinaryProperty(base, UCHAR_EMOJI_PRESENTATION);
  const bool emojiBase = emoji || u_hasBinaryProperty(base, UCHAR_EMOJI);
  while (i < Cluster.size()) {
    const char32_t c = CodePointAt(Cluster, i);
    if (c == 0xFE0E) return false;
    if (emojiBase && (c == 0xFE0F || u_hasBinaryProperty(c, UCHAR_EMOJI_MODIFIER))) emoji = true;
  }
  return emoji;
}

bool Suits(const TFontFace& Face, std::u16string_view Cluster, bool Emoji) {
  return (!Emoji || Face.Color()) && FaceHoldsText(Face, Cluster);
}

}  // namespace

bool FaceHoldsText(const TFontFace& Face, std::u16string_view Text) {
  for (size_t i = 0; i < Text.size();) {
    const char32_t c = CodePointAt(Text, i);
    if (!u_hasBinaryProperty(c, UCHAR_DEFAULT_IGNORABLE_CODE_POINT) && !Face.HasChar(c)) return false;
  }
  return true;
}

namespace {

struct TKeptBreaks {
  UBreakIterator* Iterator = nullptr;
  bool Busy = false;
  ~TKeptBreaks() {
    if (Iterator) ubrk_close(Iterator);
  }
};
thread_local TKeptBreaks tKeptBreaks;

// A cluster break iterator over Text. Opening one builds its rules afresh, and text is
// measured a string at a time, so each thread keeps one and sets new text into it; a
// split begun while that one is in use opens its own.
class TClusterBreaks {
 public:
  explicit TClusterBreaks(std::u16string_view Text) {
    UErrorCode status = U_ZERO_ERROR;
    if (!tKeptBreaks.Busy) {
      if (!tKeptBreaks.Iterator) tKeptBreaks.Iterator = ubrk_open(UBRK_CHARACTER, "", nullptr, 0, &status);
      if (U_SUCCESS(status) && tKeptBreaks.Iterator) {
        ubrk_setText(tKeptBreaks.Iterator, reinterpret_cast<const UChar*>(Text.data()), static_cast<int32_t>(Text.size()),
                     &status);
        if (U_SUCCESS(status)) {
          tKeptBreaks.Busy = true;
          FIterator = tKeptBreaks.Iterator;
          FUsesKept = true;
        }
      }
    } else {
      FIterator = ubrk_open(UBRK_CHARACTER, "", reinterpret_cast<const UChar*>(Text.data()),
                            static_cast<int32_t>(Text.size()), &status);
      if (U_FAILURE(status)) FIterator = nullptr;
    }
  }
  ~TClusterBreaks() {
    if (FUsesKept) {
      // The kept iterator lets go of the text, which dies with the caller.
      UErrorCode status = U_ZERO_ERROR;
      ubrk_setText(FIterator, nullptr, 0, &status);
      tKeptBreaks.Busy = false;
    } else if (FIterator) {
      ubrk_close(FIterator);
    }
  }
  TClusterBreaks(const TClusterBreaks&) = delete;
  TClusterBreaks& operator=(const TClusterBreaks&) = delete;
  UBreakIterator* Iterator() const { return FIterator; }

 private:
  UBreakIterator* FIterator = nullptr;
  bool FUsesKept = false;
};

// Runs of the faces Choose gives each cluster (none: the primary face), neighbouring
// clusters of one face joined.
template <class TChoose>
std::vector<TCoverRun> SplitClusters(std::u16string_view Text, const std::shared_ptr<const TFontFace>& Primary,
                                     TChoose&& Choose) {
  std::vector<TCoverRun> runs;
  if (Text.empty() || !Primary) return runs;
  const TClusterBreaks breaks(Text);
  UBreakIterator* clusters = breaks.Iterator();
  if (!clusters) return {{0, static_cast<int32_t>(Text.size()), Primary, false}};
  int32_t start = ubrk_first(clusters);
  for (int32_t end = ubrk_next(clusters); end != UBRK_DONE; start = end, end = ubrk_next(clusters)) {
    std::shared_ptr<const TFontFace> face =
        Choose(Text.substr(static_cast<size_t>(start), static_cast<size_t>(end - start)));
    if (!face) face = Primary;
    if (!runs.empty() && runs.back().Face == face)
      runs.back().Count += end - start;
    else
      runs.push_back({start, end - start, face, face != Primary});
  }
  return runs;
}

}  // namespace

bool IsEmojiCluster(std::u16string_view Cluster) { return !Cluster.empty() && EmojiCluster(Cluster); }

bool MayShowEmoji(std::u16string_view Text) {
  for (size_t i = 0; i < Text.size();) {
    // Below the first emoji-presentation character (a watch, U+231A) only keycap bases,
    // which take the selector.
    if (Text[i] < 0x231A) {
      ++i;
      continue;
    }
    const char32_t c = CodePointAt(Text, i);
    if (c == 0xFE0F) return true;
    if (u_hasBinaryProperty(c, UCHAR_EMOJI_PRESENTATION) && !(i < Text.size() && Text[i] == 0xFE0E)) return true;
  }
  return false;
}

std::shared_ptr<const TFontFace> FallbackFaceFor(std::u16string_view Cluster,
                                                 const std::shared_ptr<const TFontFace>& Primary,
                                                 const TFaceRequest& Request) {
  if (Cluster.empty()) return nullptr;
  size_t i = 0;
  const char32_t base = CodePointAt(Cluster, i);
  const auto location = FindFallbackFace(base, Request, EmojiCluster(Cluster));
  if (!location) return nullptr;
  auto candidate = TFontFace::OpenInstalled(*location);
  if (!candidate || candidate.get() == Primary.get() || !candidate->HasChar(base)) return nullptr;
  return candidate;
}

std::vector<TCoverRun> SplitByCoverage(std::u16string_view Text, const std::shared_ptr<const TFontFace>& Primary,
                                       const TFaceRequest& Request) {
  // Fallback faces already chosen for this text are tried before asking fontconfig.
  std::vector<std::shared_ptr<const TFontFace>> used;
  return SplitClusters(Text, Primary, [&](std::u16string_view Cluster) -> std::shared_ptr<const TFontFace> {
    const bool emoji = EmojiCluster(Cluster);
    if (Suits(*Primary, Cluster, emoji)) return Primary;
    for (const auto& face : used)
      if (Suits(*face, Cluster, emoji)) return face;
    auto candidate = FallbackFaceFor(Cluster, Primary, Request);
    if (candidate) used.push_back(candidate);
    return candidate;
  });
}

std::vector<TCoverRun> SplitByFaces(std::u16string_view Text, const std::shared_ptr<const TFontFace>& Primary,
                                    const TFacePicker& Pick) {
  return SplitClusters(Text, Primary, [&](std::u16string_view Cluster) -> std::shared_ptr<const TFontFace> {
    // As SplitByCoverage: an emoji in emoji presentation is not the primary face's
    // unless that face draws in colour.
    if (Suits(*Primary, Cluster, EmojiCluster(Cluster))) return Primary;
    return Pick ? Pick(Cluster) : nullptr;
  });
}

}  // namespace platform::text
