#include "vyk/htoffice/officeart/ShapeTextStyles.h"

#include <algorithm>
#include <vector>

#include "vyk/htoffice/officeart/OfficeArtShape.h"
#include "vyk/htoffice/officeart/OfficeArtShapes.h"

namespace vyk {

namespace {

// The slide, its master, that one's master and so on, each once.
std::vector<IPptTextStyleSlide*> MasterChain(IPptTextStyleSlide& Slide) {
  std::vector<IPptTextStyleSlide*> chain;
  for (IPptTextStyleSlide* p = &Slide; p && static_cast<int32_t>(chain.size()) < kPptMaxMasterChain;
       p = p->TextMaster()) {
    bool seen = false;
    for (IPptTextStyleSlide* q : chain) seen = seen || q == p;
    if (seen) break;
    chain.push_back(p);
  }
  return chain;
}

// A paragraph that leaves its bullet to its style takes the bullet of the nearest slide
// of the chain whose levels say whether there is one; a paragraph that has a bullet but
// names no character takes the level's character, font, size and colour. A level that
// does not say follows the level above it (a master's second level draws its dash because
// the first has bullets).
void InheritBullets(TOfficeArtShape& Shape, const std::vector<IPptTextStyleSlide*>& Chain) {
  for (TOfficeTextRun& run : Shape.ParagraphRuns) {
    // The run past the text's end (the runs cover one character more) holds no paragraph.
    if (run.Start > static_cast<int64_t>(Shape.Text.size())) continue;
    if (run.HasBullet == 0 || (!run.Text.empty() && !IsListItemMarkup(run.Text))) continue;
    for (IPptTextStyleSlide* p : Chain) {
      const TStyleTypeLevelArray& levels = p->ParagraphStyleLevels();
      const TOfficeTextRun* own = StyleLevel(levels, Shape.TextType, run.Level);
      if (!own) continue;
      const TOfficeTextRun* says = nullptr;
      for (int32_t l = std::min(run.Level, kPptMaxLevels); l >= 0 && !says; --l)
        if (const TOfficeTextRun* level = StyleLevel(levels, Shape.TextType, l); level && level->HasBullet != -1)
          says = level;
      if (!says) continue;
      const String& markup = !own->Text.empty() ? own->Text : says->Text;
      if (says->HasBullet == 1 && !markup.empty() && (run.Text.empty() || !IsListItemMarkup(markup)))
        run.Text = markup;
      break;
    }
  }
}

// The indent level of the paragraph that holds character Position (1-based); 0 when no
// paragraph run holds it.
int32_t ParagraphLevelAt(const TOfficeArtShape& Shape, int64_t Position) {
  for (const TOfficeTextRun& run : Shape.ParagraphRuns)
    if (Position >= run.Start && Position < static_cast<int64_t>(run.Start) + run.Length)
      return std::clamp(run.Level, 0, kPptMaxLevels);
  return 0;
}

// A deeper level states only what it changes (a second level its margin and size) and
// takes the rest from the levels above it: a run receives its own level of every slide
// of the chain, then the level above of every slide, up to the first.
void MergeLevelStyles(TCSSStyleSet& Style, const std::vector<IPptTextStyleSlide*>& Chain, int32_t Type, int32_t Level) {
  for (int32_t l = std::min(Level, kPptMaxLevels); l >= 0; --l)
    for (IPptTextStyleSlide* p : Chain)
      if (const TOfficeTextRun* level = StyleLevel(p->ParagraphStyleLevels(), Type, l)) Style.MergeMissing(level->Style);
}

void MergeCharLevels(TOfficeTextRun& Run, const std::vector<IPptTextStyleSlide*>& Chain, int32_t Type, int32_t Level) {
  for (int32_t l = std::min(Level, kPptMaxLevels); l >= 0; --l)
    for (IPptTextStyleSlide* p : Chain)
      if (const TOfficeTextRun* level = StyleLevel(p->CharacterStyleLevels(), Type, l)) MergeCharRunStyle(Run, *level);
}

// Character runs are cut where a paragraph of another indent level begins, so that each
// piece takes the levels of its own paragraph. A cut splits one run at most: the pieces
// are at most the runs and the paragraphs together.
void SplitRunsAtLevelChanges(TOfficeArtShape& Shape) {
  std::vector<int64_t> cuts;
  for (size_t i = 1; i < Shape.ParagraphRuns.size(); ++i)
    if (Shape.ParagraphRuns[i].Level != Shape.ParagraphRuns[i - 1].Level) cuts.push_back(Shape.ParagraphRuns[i].Start);
  if (cuts.empty()) return;
  TOfficeTextRuns pieces;
  for (const TOfficeTextRun& run : Shape.CharacterRuns) {
    int64_t start = run.Start;
    const int64_t end = static_cast<int64_t>(run.Start) + run.Length;
    for (int64_t cut : cuts) {
      if (cut <= start || cut >= end) continue;
      pieces.push_back(run);
      pieces.back().Start = static_cast<int32_t>(start);
      pieces.back().Length = static_cast<int32_t>(cut - start);
      start = cut;
    }
    pieces.push_back(run);
    pieces.back().Start = static_cast<int32_t>(start);
    pieces.back().Length = static_cast<int32_t>(end - start);
  }
  Shape.CharacterRuns = std::move(pieces);
}

void ResolveShape(TOfficeArtShape& Shape, IPptTextStyleSlide& Slide, const std::vector<IPptTextStyleSlide*>& Chain) {
  SplitRunsAtLevelChanges(Shape);
  const int32_t type = Shape.TextType;
  const int32_t length = static_cast<int32_t>(Shape.Text.size());
  IPptTextStyleSlide* master = Slide.TextMaster();
  if (master && FindOfficeArtProperty(Shape.Properties, TOfficeArtShape::kHspMaster))
    Shape.MasterShape = master->TextShapes().FindShape(static_cast<uint32_t>(Shape.MasterShapeId()));
  const TOfficeArtShape* masterShape = Shape.MasterShape;
  const bool ownParagraphs = !Shape.ParagraphRuns.empty(), ownCharacters = !Shape.CharacterRuns.empty();
  if (masterShape && Shape.ParagraphRuns.empty() && !masterShape->ParagraphRuns.empty())
    Shape.AddParagraphRun(1, length, masterShape->ParagraphRuns.front().Style, String(), 0);
  if (!Shape.ParagraphRuns.empty()) {
    for (TOfficeTextRun& run : Shape.ParagraphRuns) MergeLevelStyles(run.Style, Chain, type, run.Level);
  } else {
    // One paragraph of the first level: the first slide of the chain with such a level
    // gives its style, the others what it lacks.
    for (IPptTextStyleSlide* p : Chain) {
      const TOfficeTextRun* level = StyleLevel(p->ParagraphStyleLevels(), type, 0);
      if (Shape.ParagraphRuns.empty()) {
        if (level) Shape.ParagraphDefaultStyle.Assign(level->Style);
        Shape.AddParagraphRun(1, length, level ? level->Style : TCSSStyleSet(), String(), 0);
      } else if (level) {
        Shape.ParagraphRuns.front().Style.MergeMissing(level->Style);
      }
    }
  }
  // The master shape's defaults come after the master's levels of the shape's own text
  // type: a centred subtitle placed on the master's body took the body's left alignment.
  // They are its first level's: deeper paragraphs given them lost their own margin and
  // size (a second level drawn like the first).
  if (masterShape && ownParagraphs)
    for (TOfficeTextRun& run : Shape.ParagraphRuns)
      if (run.Level == 0) run.Style.MergeMissing(masterShape->ParagraphDefaultStyle);
  InheritBullets(Shape, Chain);
  // A run that still names no font after its levels shows font 0.
  const auto fontsGiven = [&Shape] {
    for (TOfficeTextRun& run : Shape.CharacterRuns)
      if (run.Font == kPptRunFontNotGiven) run.Font = 0;
  };
  // A run takes the character levels of the paragraph it starts in.
  const bool hadRuns = !Shape.CharacterRuns.empty();
  if (!hadRuns) {
    Shape.AddCharRun(1, length, nullptr, 0, kPptRunFontNotGiven);
    SplitRunsAtLevelChanges(Shape);
  }
  std::vector<int32_t> runLevels;
  for (const TOfficeTextRun& run : Shape.CharacterRuns) runLevels.push_back(ParagraphLevelAt(Shape, run.Start));
  if (!hadRuns && masterShape && !masterShape->CharacterRuns.empty())
    for (size_t i = 0; i < Shape.CharacterRuns.size(); ++i)
      if (runLevels[i] == 0) MergeCharRunStyle(Shape.CharacterRuns[i], masterShape->CharacterRuns.front());
  for (size_t i = 0; i < Shape.CharacterRuns.size(); ++i)
    MergeCharLevels(Shape.CharacterRuns[i], Chain, type, runLevels[i]);
  if (masterShape && ownCharacters)
    for (size_t i = 0; i < Shape.CharacterRuns.size(); ++i)
      if (runLevels[i] == 0) Shape.CharacterRuns[i].Style.MergeMissing(masterShape->CharacterDefaultStyle);
  // The first slide of the chain with a first level gives the defaults, as it gave the
  // paragraph's.
  if (!hadRuns)
    for (IPptTextStyleSlide* p : Chain)
      if (const TOfficeTextRun* level = StyleLevel(p->CharacterStyleLevels(), type, 0)) {
        Shape.CharacterDefaultStyle.Assign(level->Style);
        break;
      }
  fontsGiven();
}

}  // namespace

void ResolveShapeTextStyles(IPptTextStyleSlide& Slide) {
  std::vector<IPptTextStyleSlide*> chain = MasterChain(Slide);
  // A slide's own levels are the document's defaults, which its master's levels hold
  // with the master's styles over them: the slide goes last, or a centred body took the
  // body's left alignment from the defaults before its master's centre.
  if (chain.size() > 1) std::rotate(chain.begin(), chain.begin() + 1, chain.end());
  TOfficeArtShapes& shapes = Slide.TextShapes();
  for (int32_t i = 0; i < shapes.Count(); ++i) ResolveShape(*shapes.GetShape(i), Slide, chain);
}

}  // namespace vyk
