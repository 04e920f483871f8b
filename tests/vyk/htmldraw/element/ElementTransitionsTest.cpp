// Transitions started when a restyle changes a property: where each animation starts and
// ends, how a running one is retargeted, and what never animates. Also the keyframe run
// that goes with a style's animation.
#include <gtest/gtest.h>

#include "tests/vyk/htcanvas/TestCanvas.h"
#include "tests/vyk/htmldraw/ElementFixture.h"
#include "vyk/htcanvas/Image.h"
#include "vyk/htmlcss/ElementBackground.h"
#include "vyk/htmldraw/element/ElementPaint.h"
#include "vyk/htmlani/AnimatedProperty.h"
#include "vyk/htmlcss/CSSAnimation.h"
#include "vyk/htutils/FastStringList.h"

namespace vyk::tests {
namespace {

// A document with one p whose classes the test swaps, restyling after each swap.
struct TTransitionDoc {
  // Classes goes into a single-quoted attribute, so it must not contain a single quote. The p
  // always has the id p, by which P() finds it.
  TTransitionDoc(const String& Sheet, const String& Classes)
      : D(u"<style>" + Sheet + u"</style><p id=p class='" + Classes + u"'>x</p>") {}
  TElement* P() const { return D.ById(u"p"); }
  // The class is given twice, as the attribute and as the style class, and the element is then
  // marked as changed before the whole document is styled. A transition starts out of this
  // restyle, from the difference between the values before and after it.
  void Swap(const String& Classes) const {
    P()->SetAttribute(u"class", Classes);
    P()->SetStyleClass(Classes);
    P()->StyleChanged(true);
    D.Doc->CalcStyle(D.Doc->Styles.get());
  }
  // Picks the document's animations of one dynamic type. The pointers are borrowed from
  // FAnimations, so a swap that removes an animation leaves an older result dangling; call this
  // again after such a swap.
  template <class T>
  std::vector<T*> Running() const {
    std::vector<T*> out;
    for (auto& a : D.Doc->FAnimations)
      if (auto* t = dynamic_cast<T*>(a.get())) out.push_back(t);
    return out;
  }
  // The name of the transition entry an animation drives.
  std::string EntryName(const TAbstractAnimation* A) const {
    // The match is by identity: the list keeps an object beside each name, and an animation points
    // to the object it drives. With no list, or no match, the answer is "(none)".
    const TFastStringList* l = P()->BaseStyle()->Transitions();
    for (int32_t i = 0; l && i < l->Count(); ++i)
      if (l->GetObject(i) == A->Transition) return ElementU8(l->Get(i));
    return "(none)";
  }
  TTestDocument D;
};

// Colours are written alpha first, so 0xFFFF0000 is opaque red and 0x00FFFFFF is white with no
// opacity.
TEST(ElementTransitions, ColourTransitionsStartFromTheOldColour) {
  const struct {
    const char* Name;
    const char16_t* From;
    const char16_t* To;
    uint32_t Start, End;
  } cases[] = {
      // From no colour: transparent white.
      {"from unset", u"", u"red", 0x00FFFFFF, 0xFFFF0000},
      {"red to blue", u"red", u"blue", 0xFFFF0000, 0xFF0000FF},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TTransitionDoc d(u"p { transition: color 1s } .red { color: red } .blue { color: blue }", c.From);
    // The first styling starts nothing, even where the p is red from the beginning: the transition
    // needs an earlier value to start from.
    ASSERT_TRUE(d.D.Doc->FAnimations.empty());
    d.Swap(c.To);
    const auto colours = d.Running<TAnimatedColor>();
    ASSERT_EQ(colours.size(), 1u);
    EXPECT_EQ(colours[0]->StartValue, c.Start);
    EXPECT_EQ(colours[0]->EndValue, c.End);
    EXPECT_EQ(colours[0]->AllTime, 1000);
    EXPECT_EQ(colours[0]->Element, d.P());
  }
}

// Left runs linearly from 0 to 100 in 1000 ms, so at 500 ms it stands at 50. The swap to .b at
// that point must give a run from 50 to 200, not one that jumps back to 0 or ahead to 100.
TEST(ElementTransitions, ARunningTransitionIsRetargetedFromItsCurrentValue) {
  TTransitionDoc d(u"p { position: relative; transition: left 1s linear } .a { left: 100px } .b { left: 200px }",
                   u"");
  d.Swap(u"a");
  auto floats = d.Running<TAnimatedFloat>();
  ASSERT_EQ(floats.size(), 1u);
  EXPECT_EQ(floats[0]->StartValue, 0);
  EXPECT_EQ(floats[0]->EndValue, 100);
  bool repaint = false;
  d.D.Doc->Animate(500, repaint);
  // Copied by value, since the swap below removes the animation that Value is read through.
  const float halfway = *floats[0]->Value;
  EXPECT_NEAR(halfway, 50, 0.01);
  d.Swap(u"b");
  floats = d.Running<TAnimatedFloat>();
  ASSERT_EQ(floats.size(), 1u) << "the old animation is removed";
  EXPECT_FLOAT_EQ(floats[0]->StartValue, halfway);
  EXPECT_EQ(floats[0]->EndValue, 200);
  EXPECT_EQ(d.EntryName(floats[0]), "left");
  // Finished, the transition lets go of its animation.
  d.D.Doc->Animate(2000, repaint);
  // 2000 ms is well past the one second of the transition, so the run has ended and left the list,
  // and the style has no transition value for left any more.
  EXPECT_TRUE(d.D.Doc->FAnimations.empty());
  float value = 0;
  EXPECT_FALSE(d.P()->BaseStyle()->TransitionValue(cspLeft, value));
}

// A shorthand naming an entry that runs updates that entry: the running animation
// writes into it (from the animation thread), so it must not be freed and replaced.
TEST(ElementTransitions, AShorthandNamingARunningEntryKeepsIt) {
  TTransitionDoc d(u"p { transition: background-color 1s linear } .red { background-color: red } "
                   u".later { background-color: red; transition: background 2s linear }",
                   u"");
  d.Swap(u"red");
  const auto colours = d.Running<TAnimatedColor>();
  ASSERT_EQ(colours.size(), 1u);
  // The entry's address is kept to compare after the restyle: equal values in a new object would
  // not do, because the running animation holds this pointer.
  const TObject* entry = colours[0]->Transition;
  // Both classes give the same red, so this swap changes the transition's declaration and leaves
  // the target colour alone. Nothing is there to retarget.
  d.Swap(u"later");
  const TFastStringList* l = d.P()->BaseStyle()->Transitions();
  int32_t at = -1;
  ASSERT_TRUE(l && l->Find(u"background-color", at));
  EXPECT_EQ(l->GetObject(at), entry);
  EXPECT_EQ(static_cast<const TCSSTransition*>(entry)->Duration, 2000) << "the shorthand's time from now on";
  ASSERT_EQ(d.Running<TAnimatedColor>().size(), 1u);
  bool repaint = false;
  d.D.Doc->Animate(500, repaint);
  uint32_t colour = 0;
  ASSERT_TRUE(d.P()->BaseStyle()->TransitionColor(cspBackgroundColor, colour));
  // The run keeps its own 1000 ms although the entry now says 2000: 500 ms is half of it, hence
  // alpha 0x80, where a 2000 ms run would have reached about 0x40. Green and blue are 0 rather
  // than 0x80 because the start colour has no opacity and so adds no white to the mix.
  EXPECT_EQ(colour, 0x80FF0000u) << "half way from transparent white to red";
}

// In the first case the translation is the same on both sides, so the x scale is the one part that
// moves. The transition-delay case shows that "all" does not take in the transition's own
// settings, and the unchanged case that a newly matching rule with an equal value starts nothing.
TEST(ElementTransitions, WhatStartsWhichAnimations) {
  const struct {
    const char* Name;
    const char16_t* Sheet;
    const char16_t* From;
    const char16_t* To;
    bool Paged;
    // The entry names in the order of the document's animations, parted by spaces; empty when
    // nothing may start.
    const char* Started;
  } cases[] = {
      {"scale x", u"p { transition: transform 1s } .t { transform: translateX(5px) scaleX(2) } "
                  u".u { transform: translateX(5px) }",
       u"u", u"t", false, "transform.sx"},
      {"paged", u"p { transition: color 1s } .red { color: red }", u"", u"red", true, ""},
      {"transition-delay", u"p { transition: all 1s } .d { transition-delay: 300ms }", u"", u"d", false, ""},
      // "all" also animates a property the new style no longer declares.
      {"all, gone", u"p { transition: all 1s } .w { width: 40px }", u"w", u"", false, "width"},
      {"unchanged", u"p { transition: all 1s; color: red } .x { color: red }", u"", u"x", false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TTransitionDoc d(c.Sheet, c.From);
    // Set between construction and swap, so that the restyle under test is the one that sees a
    // paged document.
    d.D.Doc->Paged = c.Paged;
    d.Swap(c.To);
    std::string started;
    for (auto& a : d.D.Doc->FAnimations) started += (started.empty() ? "" : " ") + d.EntryName(a.get());
    EXPECT_EQ(started, c.Started);
  }
}

// The longhand stands after the shorthand in the second sheet and wins, giving 50 instead of 200.
// Without either, the delay is 0.
TEST(ElementTransitions, TheDelayComesFromTheTransitionOrTransitionDelay) {
  const struct {
    const char16_t* Sheet;
    int32_t Delay;
  } cases[] = {{u"p { transition: color 1s linear 200ms }", 200},
               {u"p { transition: color 1s linear 200ms; transition-delay: 50ms }", 50},
               {u"p { transition: color 1s }", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(ElementU8(c.Sheet));
    TTransitionDoc d(String(c.Sheet) + u" .red { color: red }", u"");
    d.Swap(u"red");
    const auto colours = d.Running<TAnimatedColor>();
    ASSERT_EQ(colours.size(), 1u);
    EXPECT_EQ(colours[0]->StartDelay, c.Delay);
  }
}

// The animation is infinite, so it cannot end by itself during the test; what removes the run is
// the restyle that takes away the class k.
TEST(ElementTransitions, AKeyframeAnimationRunsUntilItsDeclarationGoes) {
  TTransitionDoc d(u"@keyframes k { from { left: 0 } to { left: 10px } } .k { animation: k 1s infinite }", u"k");
  auto runs = d.Running<TAnimatedElement>();
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_TRUE(runs[0]->Active()) << "the animation thread steps it";
  EXPECT_TRUE(d.P()->BaseStyle()->Animation());
  d.Swap(u"");
  EXPECT_FALSE(d.P()->BaseStyle()->Animation());
  EXPECT_TRUE(d.Running<TAnimatedElement>().empty()) << "no run is left with a freed animation";
}

// While a background-image transition runs, the previous image fades out under the new
// one: a quarter of the way, the old one at three quarters of the opacity, the new at a
// quarter; once it has ended only the new image paints, fully.
TEST(ElementTransitions, BackgroundImageCrossFades) {
  TTransitionDoc d(
      u"p { transition: background-image 1s; width: 20px; height: 10px } .a { background-image: url(a.png) } "
      u".b { background-image: url(b.png) }",
      u"a");
  d.Swap(u"b");
  // The cross-fade is driven by a plain float, its progress, and not by an animation of the images
  // themselves.
  const auto started = d.Running<TAnimatedFloat>();
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(d.EntryName(started[0]), "background-image");
  auto* t = static_cast<TCSSTransition*>(started[0]->Transition);
  TElement* p = d.P();
  TElementBackground* b = p->BaseStyle()->GetBackground();
  // Two small images marked as loaded stand in for a.png and b.png, so that painting has both at
  // hand without reading any file.
  THtImage before, after;
  before.Width = after.Width = 4;
  before.Height = after.Height = 2;
  before.Loaded = after.Loaded = true;
  b->Image = &after;
  // Makes the address loaded agree with the one the style asks for, to go with the image set by
  // hand.
  b->LoadedURL = b->ImageURL;
  b->LastImage = &before;
  ::tests::TTestCanvas canvas;
  d.D.Doc->Surface = &canvas;
  // Paints once and returns, in paint order, the tail of each FillImage call from the word
  // "background" to its closing bracket. The first TakeLog drops whatever was logged earlier.
  const auto opacities = [&] {
    canvas.TakeLog();
    PaintBackgroundImage(p, TRectF{0, 0, 20, 10}, 1, nullptr);
    std::string out;
    const std::string log = canvas.TakeLog();
    for (size_t at = log.find("FillImage("); at != std::string::npos; at = log.find("FillImage(", at + 1)) {
      // The search for the bracket begins at "background", so a bracket closing an earlier
      // argument does not cut the text short.
      const size_t end = log.find(')', log.find("background", at));
      out += (out.empty() ? "" : " | ") + log.substr(log.find("background", at), end - log.find("background", at));
    }
    return out;
  };
  *t->ValueTarget() = 0.25f;
  // At a progress of 0.25 the old image is painted first with 1 - 0.25 = 0.75, then the new one
  // over it with 0.25.
  const std::string fading = opacities();
  t->SetActive(false);
  const std::string done = opacities();
  // The canvas and both images are locals declared after the document and so are destroyed before
  // it. The document must not keep pointers to them.
  d.D.Doc->Surface = nullptr;
  b->Image = b->LastImage = nullptr;
  EXPECT_EQ(fading, "background, .75 0 | background, .25 0");
  EXPECT_EQ(done, "background, 1 0");
}

}  // namespace
}  // namespace vyk::tests
