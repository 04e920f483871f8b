// TSelectElement ("select"): its direct "option" children as values, display texts and
// a selected index. Without a live control a printed select paints the chosen option's
// text; a host may lend a drop-down (no "size") or a list box ("size").
#pragma once

#include <memory>
#include <vector>

#include "vyk/htmldraw/element/BaseInputElement.h"
#include "vyk/htmldraw/forms/FormControl.h"

namespace vyk {

class TSelectElement : public TBaseInputElement {
  HT_NODE_CLASS(TSelectElement)

 public:
  ~TSelectElement() override;

  // --- overrides
  void AfterParse() override;
  void SetInnerHTML(const String& S) override;
  bool GetNaturalSize(int32_t& W, int32_t& H, bool& KeepAspect) override;
  // A printed select's baseline is its option text's.
  float ReplacedAscent(const THtLineBlock* B) override;
  void DrawInnerElements(TFlow* Flow, const THtDrawInfo& DI) override;
  void CalcBoxes(TFlow* Flow) override;
  bool CalcStyle(TCSSStyleSheet* Sheet) override;
  void Focus() override;
  String Value() override;
  void SetValue(const String& AValue) override;
  bool Disabled() override;
  void SetDisabled(bool AValue) override;
  String DisplayValue() override;

  // --- new operations
  virtual void UpdateControl();
  // Appends an option with text AName and value AKey (AName when AKey is empty).
  void AddString(const String& AName, const String& AKey);
  // The widest option text in whole pixels, with the element's font.
  void MeasureOptions();
  // The live control's choice changed: "change" runs, and the options whose value is
  // the new value are marked "selected", the others unmarked.
  void ControlChange();
  // The auto width of the control: the widest text plus 24, within max-width.
  float AutoControlWidth();
  THtFormControl* Control() const { return FControl.get(); }

  bool FDropDown = true;
  // The direct "option" child at Index, looked up anew (the tree may have changed).
  THtNode* OptionNode(int32_t Index);

  // Per option: its "value" attribute and its inner markup.
  std::vector<String> FValues;
  std::vector<String> FTexts;
  int32_t FSelectedIndex = -1;
  int32_t FWidestText = 0;

 private:
  void RebuildOptions();
  // Gives the selected options the :checked pseudo-class, the others not.
  void MarkCheckedOptions();
  std::unique_ptr<THtFormControl> FControl;
};

}  // namespace vyk
