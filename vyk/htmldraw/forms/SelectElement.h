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
  // Moves the live control over the content box when it is more than a pixel away, and
  // shows or hides it with the element.
  void UpdatePositions() override;
  void Focus() override;
  // A list box selects its last item; a drop-down stays as it is.
  void ScrolltoBottom();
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
  // The live control's items from the options (a drop-down shows 20 rows and only
  // chooses), and its selection.
  void FillControlItems();
  // An auto-width control takes the widest option's width plus 24 (at the canvas's
  // scale, within max-width, or the element's fixed width).
  void UpdateControlWidth();
  // The live control in use: the drop-down or the list box; owned.
  THtFormControl* Control() const { return FControl.get(); }
  // One of them, the other nil.
  THtFormControl* FComboBox = nullptr;
  class TInternalListBox* FListBox = nullptr;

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
  // The control's font: the computed family, the font's size in points at the canvas's
  // scale (and a list box's font height in pixels).
  void SyncControlFont();
  // Gives the selected options the :checked pseudo-class, the others not.
  void MarkCheckedOptions();
  std::unique_ptr<THtFormControl> FControl;
};

}  // namespace vyk
