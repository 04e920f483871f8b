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

void ResolveShape(TOfficeArtShape& Shape, IPptTextStyleSlide& Slide, const std::vector<IPptTextStyleSlide*>& Chain) {
  const int32_t type = Shape.TextType;
  const int32_t length = static_cast<int32_t>(Shape.Text.size());
  IPptTextStyleSlide* master = Slide.TextMaster();
  if (master && FindOfficeArtProperty(Shape.Properties, TOfficeArtShape::kHspMaster))
    Shape.MasterShape = master->TextShapes().FindShape(static_cast<uint32_t>(Shape.MasterShapeId()));
  const TOfficeArtShape* masterShape = Shape.MasterShape;
  if (masterShape) {
    for (TOfficeTextRun& run : Shape.ParagraphRuns) run.Style.MergeMissing(masterShape->ParagraphDefaultStyle);
    for (TOfficeTextRun& run : Shape.CharacterRuns) run.Style.MergeMissing(masterShape->CharacterDefaultStyle);
    if (Shape.ParagraphRuns.empty() && !masterShape->ParagraphRuns.empty())
      Shape.AddParagraphRun(1, length, masterShape->ParagraphRuns.front().Style, String(), 0);
  }
  for (IPptTextStyleSlide* p : Chain) {
    const TStyleTypeLevelArray& levels = p->ParagraphStyleLevels();
    if (!Shape.ParagraphRuns.empty()) {
      for (TOfficeTextRun& run : Shape.ParagraphRuns)
        if (const TOfficeTextRun* level = StyleLevel(levels, type, run.Level)) run.Style.MergeMissing(level->Style);
    } else if (const TOfficeTextRun* level = StyleLevel(levels, type, 0)) {
      Shape.ParagraphDefaultStyle.Assign(level->Style);
      Shape.AddParagraphRun(1, length, level->Style, String(), 0);
    } else {
      Shape.AddParagraphRun(1, length, TCSSStyleSet(), String(), 0);
    }
  }
  InheritBullets(Shape, Chain);
  // A run that still names no font after its levels shows font 0.
  const auto fontsGiven = [&Shape] {
    for (TOfficeTextRun& run : Shape.CharacterRuns)
      if (run.Font == kPptRunFontNotGiven) run.Font = 0;
  };
  if (!Shape.CharacterRuns.empty()) {
    for (IPptTextStyleSlide* p : Chain)
      if (const TOfficeTextRun* level = StyleLevel(p->CharacterStyleLevels(), type, 0))
        for (TOfficeTextRun& run : Shape.CharacterRuns) MergeCharRunStyle(run, *level);
    fontsGiven();
    return;
  }
  Shape.AddCharRun(1, length, nullptr, 0, kPptRunFontNotGiven);
  TOfficeTextRun& run = Shape.CharacterRuns.back();
  if (masterShape && !masterShape->CharacterRuns.empty()) MergeCharRunStyle(run, masterShape->CharacterRuns.front());
  for (IPptTextStyleSlide* p : Chain)
    if (const TOfficeTextRun* level = StyleLevel(p->CharacterStyleLevels(), type, 0)) {
      MergeCharRunStyle(run, *level);
      Shape.CharacterDefaultStyle.Assign(level->Style);
    }
  fontsGiven();
}

}  // namespace

void ResolveShapeTextStyles(IPptTextStyleSlide& Slide) {
  const std::vector<IPptTextStyleSlide*> chain = MasterChain(Slide);
  TOfficeArtShapes& shapes = Slide.TextShapes();
  for (int32_t i = 0; i < shapes.Count(); ++i) ResolveShape(*shapes.GetShape(i), Slide, chain);
}

}  // namespace vyk
