// The seam through which a host window lends form elements live controls of its widget
// toolkit. The library has no toolkit: without an installed factory no live control
// exists and every form element paints itself.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "vyk/htutils/Geometry.h"
#include "vyk/htutils/StringUtils.h"

namespace vyk {

class TElement;

enum THtFormControlKind : uint8_t { fckEdit, fckNumber, fckDate, fckTime, fckMemo, fckComboBox, fckListBox };

// A live control placed over an element's content box, in device pixels of the host.
class THtFormControl {
 public:
  virtual ~THtFormControl() = default;
  virtual String Text() const = 0;
  virtual void SetText(const String& Value) = 0;
  virtual bool Enabled() const = 0;
  virtual void SetEnabled(bool Value) = 0;
  virtual bool Visible() const = 0;
  virtual void SetVisible(bool Value) = 0;
  virtual bool Focused() const = 0;
  virtual void SetFocus() = 0;
  virtual TRect Bounds() const = 0;
  virtual void SetBounds(const TRect& Value) = 0;
  // Lists (drop-downs and list boxes): their items and the chosen one, -1 for none.
  virtual void SetItems(const std::vector<String>&) {}
  virtual int32_t ItemIndex() const { return -1; }
  virtual void SetItemIndex(int32_t) {}
  // List boxes with multiple selection: each item selected on its own.
  virtual void SetMultiSelect(bool) {}
  virtual bool Selected(int32_t) const { return false; }
  virtual void SetSelected(int32_t, bool) {}
};

struct THtFormControlSeams {
  // Makes a control of Kind for Owner, hidden and parented to the document's host;
  // empty: no toolkit.
  std::function<std::unique_ptr<THtFormControl>(TElement* Owner, THtFormControlKind Kind)> Create;
};

THtFormControlSeams& FormControlSeams();

// Owner's document has a host window that can lend live controls: it is shown in a host,
// is not paged or in design state, and a factory is installed.
bool HtCanHostControls(TElement* Owner);

}  // namespace vyk
