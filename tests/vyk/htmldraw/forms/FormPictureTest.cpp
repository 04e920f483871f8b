// A form with every control type laid out and painted on the raster canvas against its
// reference picture (looked at when written). The page is laid out as on screen and
// painted as printed, where text boxes and selects paint their values.
#include <gtest/gtest.h>

#include <vector>

#include "platform/graphics/Surface.h"
#include "tests/support/TestSupport.h"
#include "tests/vyk/htcanvasGDIP/GPSupport.h"
#include "tests/vyk/htmldraw/ElementFixture.h"
#include "platform/text/FontFace.h"
#include "vyk/htcanvasGDIP/CanvasGP.h"
#include "vyk/htcanvasGDIP/FontGP.h"
#include "vyk/htmldraw/element/ElementStyle.h"

namespace vyk::tests {
namespace {

// The field set and its legend stay in flow: the legend is lifted over the border by a
// transform, and its "left" names where it sits for the border's gap.
const char16_t* const kForm =
    u"<html><head><style>"
    u"fieldset { position: static } legend { position: static; display: block; width: 60px; left: 11px; transform: translate(0, -60%) }"
    u"input[type=text], input:not([type]), select { border: 1px solid #767676 }"
    u"</style></head><body style='margin: 8px; font-family: Arial'>"
    u"<fieldset style='width: 380px'><legend>Contact</legend>"
    u"<label>Name <input id=name value='Ada Lovelace'></label><br>"
    u"<input type=checkbox checked> Mail <input type=checkbox> Phone "
    u"<input type=checkbox disabled> Fax<br>"
    u"<input type=radio name=r checked> Yes <input type=radio name=r> No<br>"
    u"<select><option>First</option><option selected>Second choice</option></select> "
    u"<input type=submit> <input type=reset> <input type=button value='Go on'><br>"
    u"<textarea cols=20 rows=3>A text area whose words wrap into well-known lines.</textarea> "
    u"<textarea rows=2 placeholder='Placeholder'></textarea>"
    u"</fieldset></body></html>";

constexpr int32_t kWidth = 420, kHeight = 200;

const std::string kFonts = "/usr/share/fonts/truetype/liberation2/";

std::unique_ptr<platform::graphics::TSurface> PaintForm() {
  THtDocument doc(&THtCanvasGP::ClassInfo, false);
  doc.Parse(kForm);
  ::tests::TGPScene scene(kWidth, kHeight);
  scene.Canvas.Clear(0xFFFFFFFF);
  doc.CalcSize(kWidth, kHeight);
  doc.Paged = true;
  doc.RawPaint(&scene.Canvas, TRect{0, 0, kWidth, kHeight}, TRect{0, 0, kWidth, kHeight});
  doc.Paged = false;
  scene.End();
  return scene.Surface.Copy();
}

TEST(FormPicture, FontsArePinned) {
  THtDocument doc(&THtCanvasGP::ClassInfo, false);
  doc.Parse(kForm);
  doc.CalcSize(kWidth, kHeight);
  const struct {
    const char16_t* Tag;
    std::string File;
  } cases[] = {
      {u"input", kFonts + "LiberationSans-Regular.ttf"},
      {u"textarea", kFonts + "LiberationMono-Regular.ttf"},
  };
  for (const auto& c : cases) {
    TElement* e = nullptr;
    for (THtNode* n = &doc; n && !e; n = n->NextNode())
      if (n->Tag() == c.Tag) e = TElement::From(n);
    ASSERT_NE(e, nullptr);
    auto* font = dynamic_cast<THtFontGP*>(e->GetStyle()->GetFont());
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->GDIFont->File(), c.File);
  }
}

// Submit, reset and plain input buttons are padded alike, as browsers draw them: one
// height (the user-agent sheet once padded only the submit button: 23 px beside 17).
TEST(FormPicture, InputButtonsOfEveryKindAreAlike) {
  THtDocument doc(&THtCanvasGP::ClassInfo, false);
  doc.Parse(kForm);
  doc.CalcSize(kWidth, kHeight);
  std::vector<float> heights;
  for (THtNode* n = &doc; n; n = n->NextNode()) {
    const String type = n->GetAttribute(u"type");
    if (n->Tag() == u"input" && (type == u"submit" || type == u"reset" || type == u"button")) {
      const TRectF r = TElement::From(n)->BorderRect();
      heights.push_back(r.Bottom - r.Top);
    }
  }
  ASSERT_EQ(heights.size(), 3u);
  EXPECT_FLOAT_EQ(heights[0], 23);
  EXPECT_FLOAT_EQ(heights[1], heights[0]);
  EXPECT_FLOAT_EQ(heights[2], heights[0]);
}

TEST(FormPicture, EveryControlType) {
  ::tests::ExpectSceneMatchesReference("form", ::tests::DataDir() / "htmldraw/paint/form-controls.png", PaintForm);
}

}  // namespace
}  // namespace vyk::tests
