// The text elements' box pass under fuzzing, shared by the libFuzzer target and the test
// that replays the corpus; header-only. The first three bytes choose the white-space and
// text-transform values and a few options (keep-all, tab stops, letter spacing, the text
// flags that drop blank runs next to blocks, a br and a wbr after the text); the rest is
// the text (UTF-8, or UTF-16LE after a byte-order mark). Measured by a fixed-pitch stand-in
// canvas, the runs become line blocks that cover the text, link into one sound chain, and
// come out the same on a second pass; another white-space value then works on the same
// runs.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "fuzz/BaseFuzzInput.h"
#include "vyk/htcanvas/Canvas.h"
#include "vyk/htcanvas/CanvasClass.h"
#include "vyk/htcanvas/Font.h"
#include "vyk/htcanvas/FontCollection.h"
#include "vyk/htmldraw/document/HtDocument.h"
#include "vyk/htmldraw/text/Flow.h"
#include "vyk/htmldraw/text/LineBlock.h"
#include "vyk/htmldraw/text/TextElement.h"

namespace fuzz {

// A font of the fixed-pitch canvas: an 8 px space, 20 px lines with an ascent of 16.
class TFixedPitchFont : public vyk::THtFont {
  HT_FONT_CLASS(TFixedPitchFont, vyk::THtFontClassInfo)

 public:
  TFixedPitchFont(vyk::THtFontCollection* AOwner, const platform::String& AFamily, float AHeight,
                  vyk::THtFontStyles AStyle)
      : THtFont(AOwner, AFamily, AHeight, AStyle) {
    SpaceWidth = 8;
    LineHeight = 20;
    Ascent = 16;
    Descent = 4;
  }
};
inline constinit const vyk::THtFontClassOf<TFixedPitchFont, vyk::THtFontClassInfo> TFixedPitchFont::ClassInfo{
    "TFixedPitchFont", &vyk::THtFont::ClassInfo};

// Measures every UTF-16 code unit 8 px wide, whatever the font, times the scale.
class TFixedPitchCanvasClass : public vyk::THtCanvasClassInfo {
 public:
  using THtCanvasClassInfo::THtCanvasClassInfo;

  vyk::THtCanvas* Create() const override { return nullptr; }
  vyk::THtFontClass FontClass() const override { return &TFixedPitchFont::ClassInfo; }
  float MeasureString(const platform::String& s, vyk::THtFont*, const vyk::THtTextStyle&, float Scale,
                      int32_t AFirstChar, int32_t ALength) const override {
    return float(vyk::HtTextRange(s, AFirstChar, ALength).size()) * 8 * Scale;
  }
  // No installed families: generic names such as monospace fall back to their defaults
  // instead of asking a font back end.
  vyk::THtStringList* AllFonts() const override {
    static vyk::THtStringList fonts(8, false);
    return &fonts;
  }
};
inline const TFixedPitchCanvasClass FixedPitchCanvasClass{"TFixedPitchCanvas", &vyk::THtCanvas::ClassInfo};

// Texts longer than this add nothing new but time.
inline constexpr size_t kMaxTextRunsText = 4096;

// The flow's chain as starts, counts, widths and flags, or the fault found in it.
inline std::string TextRunsChain(vyk::TFlow* Flow, int32_t Limit, std::string& Fault) {
  using namespace vyk;
  std::string out;
  int32_t n = 0;
  const THtLineBlock* last = nullptr;
  for (const THtLineBlock* b = Flow->FirstBlock; b; b = b->NextBlock()) {
    if (++n > Limit) {
      Fault = "the chain runs in a circle";
      return out;
    }
    if (b->PreviousBlock() != last) Fault = "a chain link is one-sided";
    out += std::to_string(b->Start) + "+" + std::to_string(b->Count) + ":" + std::to_string(b->LogicalWidth) + ":" +
           std::to_string(b->Flags.Bits()) + ";";
    last = b;
  }
  if (last != Flow->LastBlock) Fault = "the chain does not end at the last block";
  return out;
}

inline std::string TextRunsCheck(vyk::TTextElement* T) {
  using namespace vyk;
  if (T->Text().size() != T->Content().size()) return "text-transform changed the length of the text";
  for (int32_t i = 0; i < T->LineBlocks.Count(); ++i) {
    const THtLineBlock* b = T->LineBlocks.GetBlock(i);
    if (b->E != T) return "a block of another element";
    if (b->Start < 1 || b->Count < 1 || int64_t(b->Start) + b->Count - 1 > int64_t(T->Text().size()))
      return "a block outside the text";
    if (!std::isfinite(b->LogicalWidth) || b->LogicalWidth < 0) return "a block width that is no width";
  }
  return {};
}

inline std::string TextRunsPass(uint8_t WhiteSpace, uint8_t Transform, uint8_t Options, const platform::String& Text) {
  using namespace vyk;
  static const char16_t* const kWhiteSpace[] = {u"normal", u"nowrap", u"pre", u"pre-wrap", u"pre-line"};
  static const char16_t* const kTransform[] = {u"none", u"lowercase", u"uppercase", u"capitalize"};
  THtFontCollection fonts(&FixedPitchCanvasClass, false);
  auto doc = std::make_unique<THtDocument>();
  doc->CanvasClass = &FixedPitchCanvasClass;
  doc->FontCollection = &fonts;
  platform::String style =
      platform::String(u"white-space:") + kWhiteSpace[WhiteSpace % 5] + u";text-transform:" + kTransform[Transform % 4];
  if (Options & 1) style += u";word-break:keep-all";
  if (Options & 2) style += u";tab-stops:50px";
  if (Options & 4) style += u";letter-spacing:1px;word-spacing:2px";
  doc->Parse(u"<div style='" + style + u"'>x" + platform::String(Options & 64 ? u"<br>y<wbr>z" : u"") + u"</div>");
  TElement* owner = nullptr;
  for (THtNode* n = doc.get(); n && !owner; n = n->NextNode())
    if (n->Tag() == u"div") owner = TElement::From(n);
  TTextElement* text = owner ? HtAsTextElement(owner->ChildNodes(0)) : nullptr;
  if (!text) return "the document has no text element";
  text->SetContent(Text);
  text->SetTextFlagBit(tfLeftIsBlock, Options & 8);
  text->SetTextFlagBit(tfRightIsBlock, Options & 16);
  text->SetTextFlagBit(tfNearBlock, Options & 32);
  owner->EnsureSelfFlow();
  TFlow* flow = owner->SelfFlow.get();

  std::string fault;
  const auto pass = [&]() {
    flow->Reset();
    int32_t blocks = 0;
    for (int32_t i = 0; i < owner->Count(); ++i)
      if (TTextElement* t = HtAsTextElement(owner->ChildNodes(i))) {
        t->CalcBoxes(flow);
        if (fault.empty()) fault = TextRunsCheck(t);
        blocks += t->LineBlocks.Count();
      }
    flow->UpdateMinMax();
    if (!std::isfinite(flow->MinWidth) || !std::isfinite(flow->MaxContentWidth)) fault = "a width that is no width";
    return TextRunsChain(flow, blocks, fault);
  };
  const std::string first = pass();
  if (!fault.empty()) return fault;
  if (pass() != first) return "a second pass differs";
  if (!fault.empty()) return fault;
  // The same runs under another white-space value.
  owner->AddCSS(platform::String(u"white-space:") + kWhiteSpace[(WhiteSpace + 1) % 5]);
  doc->SetFlag(efStyleCalculated, false, false, true, nullptr);
  doc->CalcStyle(doc->Styles.get());
  pass();
  return fault;
}

inline std::string TextRunsForFuzzing(const uint8_t* Data, size_t Size) {
  if (Size < 3) return {};
  platform::String text = BaseFuzzText(Data + 3, Size - 3);
  if (text.size() > kMaxTextRunsText) text.resize(kMaxTextRunsText);
  return TextRunsPass(Data[0], Data[1], Data[2], text);
}

}  // namespace fuzz
