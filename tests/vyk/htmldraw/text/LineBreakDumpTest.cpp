// Fixture paragraphs (English, German with hyphenation, Thai, Chinese, mixed scripts)
// broken at three widths, text measured 8 px a UTF-16 unit, against a checked-in dump.
// Set VYK_UPDATE_DUMPS=1 to write the dump afresh after a deliberate change.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/rtl/BinaryStream.h"
#include "tests/support/TestSupport.h"
#include "tests/vyk/htmldraw/element/BoxFixture.h"
#include "tests/vyk/htmldraw/text/LineBreakerFixture.h"
#include "vyk/htcanvas/Hyphenation.h"

namespace vyk::tests {
namespace {

struct TParagraphs : TEightPxFonts, TTestDocument {
  explicit TParagraphs(const String& Html)
      : TTestDocument(Html, [this](THtDocument& D) {
          D.CanvasClass = &fuzz::FixedPitchCanvasClass;
          D.FontCollection = &Fonts;
        }) {
    Doc->InnerWidth = 800;
    Doc->OuterRect = TRectF{0, 0, 800, 600};
    Doc->CalcBoxes(nullptr);
  }

  // The paragraph's lines at Width px.
  std::string Break(std::u16string_view Id, float Width) const {
    TElement* p = ById(Id);
    TFlow* f = p->SelfFlow.get();
    p->InnerWidth = Width;
    f->Line = 0;
    f->Lines.assign(1, THtLineInfo());
    f->FirstNonPrintedBlock = f->FirstBlock;
    f->StartY = 0;
    f->CalcLines();
    return LineDump(f);
  }
};

TEST(LineBreakDump, FixtureParagraphsAtThreeWidths) {
  const std::filesystem::path dir = ::tests::DataDir() / "htmldraw";
  const std::string dictionary = ::tests::ReadFileText(dir / "hyphen-de.txt");
  platform::TMemoryStream stream({dictionary.begin(), dictionary.end()});
  THtLanguage::GetLanguage(u"de")->LoadHyphenationfromStream(stream);
  const String html = platform::Utf8ToString(::tests::ReadFileText(dir / "line-breaks.html"));
  std::string dump;
  for (const char16_t* id : {u"english", u"german", u"thai", u"thai-anywhere", u"chinese", u"mixed"})
    for (const float width : {120.f, 240.f, 480.f}) {
      // A fresh document each time: breaking splits blocks.
      TParagraphs d(html);
      dump += ElementU8(id) + " @" + std::to_string(int(width)) + "\n" + d.Break(id, width) + "\n";
    }
  const std::filesystem::path expected = dir / "line-breaks.dump";
  if (const char* update = std::getenv("VYK_UPDATE_DUMPS"); update && *update == '1')
    ::tests::WriteFileText(expected, dump);
  EXPECT_EQ(dump, ::tests::ReadFileText(expected));
}

}  // namespace
}  // namespace vyk::tests
