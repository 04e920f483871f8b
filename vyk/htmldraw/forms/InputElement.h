// TInputElement ("input"): text boxes, check boxes, radio buttons and buttons. Without
// a live control (no host window, or a paged document) check boxes, radio buttons and
// buttons paint through the canvas's control faces and a printed text box paints its
// value. State stays in the node: the "value" and "checked" attributes, the flag
// efChecked and the :checked, :valid and :invalid pseudo-classes.
#pragma once

#include <memory>

#include "vyk/htmldraw/element/BaseInputElement.h"
#include "vyk/htmldraw/forms/FormControl.h"

namespace vyk {

enum TInputType : uint8_t { itText, itCheck, itRadio, itButton };

// The kind of input a lower-cased "type" names.
TInputType HtInputTypeOf(std::u16string_view Type);

class TInputElement : public TBaseInputElement {
  HT_NODE_CLASS(TInputElement)

 public:
  ~TInputElement() override;
  // Nil for other nodes.
  static TInputElement* AsInput(THtNode* Node);

  // --- overrides
  void ParseAttribute(std::u16string_view Param, std::u16string_view Value) override;
  void StyleChanged(bool ForceRecalc) override;
  bool GetNaturalSize(int32_t& W, int32_t& H, bool& KeepAspect) override;
  // A text box's baseline is its text's, a check box's at nine tenths of its height, a
  // button's its caption's.
  float ReplacedAscent(const THtLineBlock* B) override;
  void DrawInnerElements(TFlow* Flow, const THtDrawInfo& DI) override;
  void FillBackground(const THtDrawInfo& DI) override;
  void HideBoxes() override;
  void CalcBoxes(TFlow* Flow) override;
  bool CalcStyle(TCSSStyleSheet* Sheet) override;
  void Focus() override;
  String Value() override;
  void SetValue(const String& AValue) override;
  bool Disabled() override;
  void SetDisabled(bool AValue) override;

  // --- new operations
  // A press (Down) or release at X, Y: a release toggles a check box or checks a radio
  // button unless the input is read-only or disabled.
  virtual void DoMouseDown(int32_t X, int32_t Y, bool Down);
  // Places a live control over the content box and keeps the line as tall as it.
  void UpdatePositions() override;
  virtual void SyncControlVisible();
  // The live control's events, called by the host that lent it.
  virtual void ControlExit();
  void ControlChange();
  void ControlEnter();
  // A key went down in the live edit: handed to the document's OnControlKeyDown unchanged.
  void ControlKeyDown(uint16_t& Key, uint32_t Shift);

  bool Checked() const;
  // Checking a radio button unchecks every other checked input of its name in the
  // whole document; every change runs "change".
  void SetChecked(bool Value);
  void DrawCheck(const TRectF& R);
  void DrawRadio(const TRectF& R);
  // Focus on the live control.
  bool Focused() const;
  THtFormControl* Control() const { return FControl.get(); }

  TInputType InputType = itText;
  // The surface's scale at the last position update.
  float FControlScale = 1;
  bool FDisabled = false;

 private:
  void CreateControl();
  void ApplyControlStyle();
  std::unique_ptr<THtFormControl> FControl;
};

}  // namespace vyk
