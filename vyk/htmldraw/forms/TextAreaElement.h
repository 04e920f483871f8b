// TTextAreaElement ("textarea"). Without a live editor (no host window lends one) it is
// self-drawn: a built-in look, a natural size from "cols" and "rows", no child boxes,
// and its text (or placeholder) wrapped and painted inside its padding box.
#pragma once

#include <memory>

#include "vyk/htmldraw/element/BaseInputElement.h"
#include "vyk/htmldraw/forms/FormControl.h"

namespace vyk {

class TTextAreaElement : public TBaseInputElement {
  HT_NODE_CLASS(TTextAreaElement)

 public:
  ~TTextAreaElement() override;

  // --- overrides
  float MinContentWidth() override;
  void CalcChildBoxes(TFlow* Flow) override;
  bool GetNaturalSize(int32_t& W, int32_t& H, bool& KeepAspect) override;
  void DrawInnerElements(TFlow* Flow, const THtDrawInfo& DI) override;
  void FillBackground(const THtDrawInfo& DI) override;
  void CalcBoxes(TFlow* Flow) override;
  bool CalcStyle(TCSSStyleSheet* Sheet) override;
  void Focus() override;
  String Value() override;
  void SetValue(const String& AValue) override;
  bool Disabled() override;
  void SetDisabled(bool AValue) override;

  // --- new operations
  void UpdatePositions() override;
  // No live editor: the element paints itself.
  bool SelfDrawn();
  // The text of every descendant text node; CR LF and CR become LF, and one leading LF
  // is dropped.
  String GetOwnText();
  // The unzoomed distance between two lines.
  float LineStep();
  // The zoom text is measured at: style zoom times the document's font scale.
  float TextZoom();
  THtFormControl* Control() const { return FControl.get(); }

  int32_t FCols = 0;
  int32_t FRows = 0;
  bool FHintStyleApplied = false;

 private:
  void CreateControl();
  void DrawText(const THtDrawInfo& DI);
  std::unique_ptr<THtFormControl> FControl;
};

}  // namespace vyk
