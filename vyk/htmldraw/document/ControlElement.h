// TControlElement: the "control" element, which places a control of the host window in
// the document's layout. The library has no widget toolkit: a control is a value
// (THtHostedControl) that the host lends through the document's handler or the control
// seams, and whose bounds, visibility, font size and published properties it reads
// back. In a paged document or without a host the element stays an empty box.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "vyk/htmldraw/element/Element.h"
#include "vyk/htutils/Geometry.h"

namespace vyk {

enum THtPropertyKind : uint8_t { pkInteger, pkInt64, pkEnumeration, pkFloat, pkText };

// A property a hosted control publishes.
struct THtPublishedProperty {
  String Name;
  THtPropertyKind Kind = pkText;
  // The members of an enumeration.
  std::vector<String> Members;
  // The current value as text: decimal, member name, number with a point, or text.
  String Value;
};

// A control of the host, as the document sees it. Bounds are device pixels.
class THtHostedControl : public TObject {
 public:
  String Name;
  TRect Bounds;
  bool Visible = false;
  // Placed inside the document's host window.
  bool HasParent = false;
  // The control publishes a font; its size in points.
  bool HasFont = false;
  int32_t FontSize = 0;
  std::vector<THtPublishedProperty> Properties;

  // The published property of that name (any case), nil when none.
  THtPublishedProperty* Property(std::u16string_view AName);
  // Sets a published property from attribute text, converted by its kind: integers
  // raise platform::EConvertError on bad text, floats read a point or a comma, and an
  // enumeration name (with '-' removed) that names no member is ignored. False when
  // nothing was set.
  bool SetPropertyText(std::u16string_view AName, std::u16string_view AValue);
};

// What the host offers besides the document's OnCreateControl handler; unset, nothing.
struct THtControlHostSeams {
  // The host window's control of that name (any case, searched depth first), moved
  // into the document's host window; nil when none. The host keeps owning it.
  std::function<THtHostedControl*(THtDocument* Doc, const String& Name)> FindByName;
  // A control of a class the host's toolkit registered under ClassName, owned by the
  // host; nil for an unknown class.
  std::function<THtHostedControl*(THtDocument* Doc, TElement* Element, const String& ClassName)> CreateByClass;
  // The host window is being designed: no control is made.
  std::function<bool(THtDocument* Doc)> DesignMode;
};
THtControlHostSeams& ControlHostSeams();

class TControlElement : public TElement {
  HT_NODE_CLASS(TControlElement)

 public:
  TControlElement() = default;
  // The element's own control goes with it.
  ~TControlElement() override;

  // --- fields, in declared order
  // The control's height in CSS pixels, -1 until known.
  int32_t FControlHeight = -1;
  bool FOwnsControl = false;
  THtHostedControl* Control = nullptr;
  // A copy of the "name" attribute.
  String Name;

  // --- overrides
  void FastInnerHTML(TFastString& FS) override;
  void ParseAttribute(std::u16string_view Param, std::u16string_view Value) override;
  bool IsReplacedElement() override { return true; }
  bool GetNaturalSize(int32_t& W, int32_t& H, bool& KeepAspect) override;
  void HideBoxes() override;
  // Makes the control at the first box pass of a shown document; the children take no
  // part in layout.
  void CalcBoxes(TFlow* Flow) override;

  // Places the control over the element's content box and shows it.
  void UpdatePositions() override;

 private:
  void CreateControl();
  void SyncFont();
  std::unique_ptr<THtHostedControl> FOwnedControl;
};

}  // namespace vyk
