// Bidi classes of atomic runs: whether they lie in an isolate or an override, worked out
// from the inline ancestors and kept in the run.
#include <gtest/gtest.h>

#include "tests/vyk/htmldraw/ElementFixture.h"
#include "vyk/htmldraw/element/BidiRuns.h"
#include "vyk/htmldraw/text/LineBlock.h"

namespace vyk::tests {
namespace {

// The run of the atomic box #x in Html.
struct TAtomicRun {
  // Builds the run by hand, without a layout: the element's own runs are dropped first, so Run is
  // the one block left on x. It hangs on an element of Doc, so use it only while this struct
  // lives.
  explicit TAtomicRun(const char16_t* Html) : Doc(Html) {
    TElement* x = Doc.ById(u"x");
    x->LineBlocks.Clear();
    Run = x->LineBlocks.CreateBlock(x);
  }
  TTestDocument Doc;
  THtLineBlock* Run = nullptr;
};

constexpr const char16_t* Box = u"<span id=x style='display:inline-block'>o</span>";

TEST(BidiRuns, ScopesOfAtomicBoxes) {
  // Scope, Class and ObjectRun go together in the table: a box is an object run just where its
  // scope is bsNone, and its class is bdRTL just under bsOverrideRTL. An override to the left is
  // expected as bsIsolate.
  struct TCase {
    String Html;
    int8_t Scope;
    THtTextRunBidi Class;
    bool ObjectRun;
  };
  const TCase cases[] = {
      {String(u"<p><bdo dir=rtl>a") + Box + u"</bdo></p>", bsOverrideRTL, bdRTL, false},
      {String(u"<p><bdo dir=ltr>a") + Box + u"</bdo></p>", bsIsolate, bdLTR, false},
      {String(u"<p><bdi>a") + Box + u"</bdi></p>", bsIsolate, bdLTR, false},
      {String(u"<p>a") + Box + u"</p>", bsNone, bdLTR, true},
      {String(u"<p><span dir=auto><b>a") + Box + u"</b></span></p>", bsIsolate, bdLTR, false},
      {String(u"<p><span style='unicode-bidi:isolate'>") + Box + u"</span></p>", bsIsolate, bdLTR, false},
      {String(u"<p><span style='unicode-bidi:bidi-override;direction:rtl'>") + Box + u"</span></p>", bsOverrideRTL,
       bdRTL, false},
      // a block that declares its direction ends the walk: the override above is not seen
      {String(u"<bdo dir=rtl><div style='direction:ltr'>") + Box + u"</div></bdo>", bsNone, bdLTR, true},
      // without the declaration the override is across a block: not taken
      {String(u"<span style='unicode-bidi:bidi-override;direction:rtl'><div>") + Box + u"</div></span>", bsNone,
       bdLTR, true},
  };
  for (const TCase& c : cases) {
    TAtomicRun r(c.Html.c_str());
    // Keep this query ahead of the direct read of BidiScope: a scope is worked out on demand, and
    // bsUnknown stands for one not yet worked out.
    EXPECT_EQ(IsBidiObjectRun(r.Run), c.ObjectRun) << ElementU8(c.Html);
    EXPECT_EQ(r.Run->BidiScope, c.Scope) << ElementU8(c.Html);
    EXPECT_EQ(ObjectBidiClass(r.Run), c.Class) << ElementU8(c.Html);
  }
}

TEST(BidiRuns, ScopeIsKeptUntilReset) {
  TAtomicRun r(u"<p><bdi><span id=x style='display:inline-block'>o</span></bdi></p>");
  EXPECT_TRUE(ResolveBidiScope(r.Run));
  // Takes away the bdi that made the isolate. The run still answers true, because the kept scope
  // does not follow changes of the tree.
  r.Doc.ById(u"x")->GetParent()->SetTag(u"span");
  EXPECT_TRUE(ResolveBidiScope(r.Run));  // cached
  // Resetting the field forces a new walk, which now meets only a span and the paragraph, so the
  // result is bsNone and the call returns false.
  r.Run->BidiScope = bsUnknown;
  EXPECT_FALSE(ResolveBidiScope(r.Run));
  EXPECT_EQ(r.Run->BidiScope, bsNone);
}

TEST(BidiRuns, AtomicRunsAndRunEnds) {
  TAtomicRun r(u"<p><span id=x>o</span><b id=blk style='display:block'>b</b></p>");
  EXPECT_FALSE(IsAtomicInline(r.Run));  // a plain inline box
  // The flag alone turns the answer: the element is still the plain inline span that gave false
  // above.
  r.Run->Flags.Include(trfOutofFlow);
  EXPECT_TRUE(IsAtomicInline(r.Run));
  // Assigning the set, unlike Include, also drops trfOutofFlow, so each check from here on sees a
  // single flag.
  r.Run->Flags = {trfBlock};
  EXPECT_FALSE(IsAtomicInline(r.Run));
  EXPECT_TRUE(EndsBidiRun(r.Run));
  r.Run->Flags = {trfLineBreak};
  EXPECT_TRUE(EndsBidiRun(r.Run));
  r.Run->Flags = {trfText};
  EXPECT_FALSE(IsAtomicInline(r.Run));
  EXPECT_FALSE(EndsBidiRun(r.Run));
  // A default-built run, tied to no element, must give false from both calls.
  THtLineBlock none;
  EXPECT_FALSE(IsAtomicInline(&none));
  EXPECT_FALSE(ResolveBidiScope(&none));
}

TEST(BidiRuns, OverrideElementsAndContexts) {
  TTestDocument d(
      u"<p><bdo id=bdo>a</bdo><span id=io style='unicode-bidi:isolate-override'>b</span>"
      u"<span id=dir dir=' RTL '>c</span><span id=plain>d</span><bdi id=bdi>e</bdi>"
      u"<span id=outer dir=rtl><i><b id=deep>f</b></i></span></p><div id=blk dir=rtl>g</div>");
  EXPECT_TRUE(IsBidiOverrideElement(d.ById(u"bdo")));
  EXPECT_TRUE(IsBidiOverrideElement(d.ById(u"io")));
  EXPECT_FALSE(IsBidiOverrideElement(d.ById(u"plain")));
  // The value ' RTL ' counts despite its blanks and capitals.
  EXPECT_TRUE(HasBidiContext(d.ById(u"dir")));
  EXPECT_TRUE(HasBidiContext(d.ById(u"bdi")));
  EXPECT_FALSE(HasBidiContext(d.ById(u"plain")));
  EXPECT_FALSE(HasBidiContext(d.ById(u"blk")));  // not inline
  // The walk climbs from the b past the i to the span with dir=rtl, so the context need not be on
  // the direct parent.
  EXPECT_TRUE(HasBidiContextAbove(d.ById(u"deep")));
  EXPECT_FALSE(HasBidiContextAbove(d.ById(u"plain")));
}

}  // namespace
}  // namespace vyk::tests
