/*
 * Ties a host's control to an element's place in the layout. The box pass obtains the control when
 * there is none yet, CreateControl sizes it from the style and feeds it the element's attributes,
 * and UpdatePositions later moves it over the content box and shows it. Serialising goes the other
 * way and copies current property values back into the attributes. Control is the pointer the
 * methods use whoever owns the object; FOwnedControl is set only for one made by the document's
 * handler.
 */
#include "vyk/htmldraw/document/ControlElement.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

#include "platform/rtl/Exception.h"
#include "vyk/htcanvas/Canvas.h"
#include "vyk/htmlcss/BaseElementStyle.h"
#include "vyk/htmlcss/Measure.h"
#include "vyk/htmldraw/document/HtDocument.h"
#include "vyk/htmlpars/Attributes.h"
#include "vyk/htmlpars/NodeList.h"

namespace vyk {

HT_NODE_CLASS_IMPL(TControlElement, TElement);

namespace {

String Ascii(const std::string& S) { return String(S.begin(), S.end()); }

// Integer text as the toolkit reads it: optional sign, decimal or "$"/"0x" hexadecimal.
int64_t ParseInteger(std::u16string_view S, int64_t Low, int64_t High) {
  std::string text;
  for (char16_t c : S) {
    if (c > 0x7F) throw platform::EConvertError(u"'" + String(S) + u"' is not a valid integer value");
    text += char(c);
  }
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.erase(text.begin());
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
  bool negative = false;
  size_t at = 0;
  if (at < text.size() && (text[at] == '-' || text[at] == '+')) negative = text[at++] == '-';
  int base = 10;
  // Both prefixes come after the sign, so "-$10" is -16. A lone "0x" is not taken as a prefix and
  // fails below at the "x".
  if (at < text.size() && text[at] == '$') {
    base = 16;
    ++at;
  } else if (text.size() - at > 2 && text[at] == '0' && (text[at + 1] == 'x' || text[at + 1] == 'X')) {
    base = 16;
    at += 2;
  }
  uint64_t v = 0;
  const char* end = text.data() + text.size();
  const auto r = std::from_chars(text.data() + at, end, v, base);
  // The limit for negatives is built from Low + 1, because negating INT64_MIN itself would
  // overflow. For INT32_MIN that is 2147483647 + 1 = 2147483648.
  const bool fits = v <= uint64_t(negative ? -(Low + 1) : High) + (negative ? 1 : 0);
  // The first test catches empty text or a lone sign or "$", the third catches characters left
  // after the digits.
  if (at == text.size() || r.ec != std::errc() || r.ptr != end || !fits)
    throw platform::EConvertError(u"'" + String(S) + u"' is not a valid integer value");
  // Negated as unsigned, so that the magnitude of INT64_MIN also converts.
  return negative ? int64_t(0 - v) : int64_t(v);
}

double ParseFloat(std::u16string_view S) {
  std::string text;
  // A comma counts as the decimal point, so "1,5" is 1.5, while "1,234.5" ends up with two points
  // and is refused. Characters outside ASCII become '?', which fails to parse.
  for (char16_t c : S) text += c == u',' ? '.' : (c <= 0x7F ? char(c) : '?');
  while (!text.empty() && text.front() == ' ') text.erase(text.begin());
  while (!text.empty() && text.back() == ' ') text.pop_back();
  double v = 0;
  const char* end = text.data() + text.size();
  // from_chars does not accept a leading plus sign, so it is skipped here. It does accept "inf"
  // and "nan", which the isfinite test refuses.
  const char* begin = text.data() + (!text.empty() && text.front() == '+' ? 1 : 0);
  const auto r = std::from_chars(begin, end, v);
  if (text.empty() || r.ec != std::errc() || r.ptr != end || !std::isfinite(v))
    throw platform::EConvertError(u"'" + String(S) + u"' is not a valid floating point value");
  return v;
}

String FloatText(double V) {
  char buffer[64];
  // Without a precision argument this gives the shortest text that reads back as the same value.
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, V);
  return Ascii(std::string(buffer, r.ptr));
}

int32_t Whole(double V) { return int32_t(std::lround(V)); }

float CanvasScaleOf(THtDocument* D) {
  const float s = D && D->Surface ? D->Surface->ScaleFactor() : 1;
  return s > 0 ? s : 1;
}

}  // namespace

THtControlHostSeams& ControlHostSeams() {
  // One set of seams for the whole process, created at first use; the host fills it in through the
  // returned reference.
  static THtControlHostSeams seams;
  return seams;
}

// --- the control as a value

THtPublishedProperty* THtHostedControl::Property(std::u16string_view AName) {
  for (THtPublishedProperty& p : Properties)
    if (platform::SameText(p.Name, AName)) return &p;
  return nullptr;
}

bool THtHostedControl::SetPropertyText(std::u16string_view AName, std::u16string_view AValue) {
  THtPublishedProperty* p = Property(AName);
  if (!p) return false;
  switch (p->Kind) {
    case pkInteger:
      // The text is rewritten in decimal, so "$1F" is stored as "31".
      p->Value = Ascii(std::to_string(ParseInteger(AValue, INT32_MIN, INT32_MAX)));
      return true;
    case pkInt64:
      p->Value = Ascii(std::to_string(ParseInteger(AValue, INT64_MIN, INT64_MAX)));
      return true;
    case pkFloat:
      p->Value = FloatText(ParseFloat(AValue));
      return true;
    case pkEnumeration: {
      String name;
      // With hyphens removed and case ignored, "al-left" finds a member alLeft; the member's own
      // spelling is stored.
      for (char16_t c : AValue)
        if (c != u'-') name += c;
      for (const String& m : p->Members)
        if (platform::SameText(m, name)) {
          p->Value = m;
          return true;
        }
      return false;
    }
    case pkText:
      p->Value = String(AValue);
      return true;
  }
  return false;
}

// --- the element

TControlElement::~TControlElement() {
  // The flag comes first so that a box pass during destruction returns at once, and Control is
  // cleared before its object may be freed.
  SetFlag(efDestroying, true);
  Control = nullptr;
  FOwnedControl.reset();
}

void TControlElement::ParseAttribute(std::u16string_view Param, std::u16string_view Value) {
  TElement::ParseAttribute(Param, Value);
  if (platform::SameText(Param, u"name")) Name = String(Value);
}

bool TControlElement::GetNaturalSize(int32_t& W, int32_t& H, bool& KeepAspect) {
  KeepAspect = false;
  W = H = 0;
  if (!Control) return false;
  W = Control->Bounds.Right - Control->Bounds.Left;
  H = Control->Bounds.Bottom - Control->Bounds.Top;
  return true;
}

void TControlElement::HideBoxes() {
  TElement::HideBoxes();
  if (Control && Control->Visible) Control->Visible = false;
}

void TControlElement::CalcBoxes(TFlow* Flow) {
  if (HasFlag(efDestroying)) return;
  // As long as no control was obtained, each further box pass tries again.
  if (!Control && Document && !Document->Paged) {
    CreateControl();
    if (Control) SyncFont();
  }
  // The children are the control's description, not content: the box pass does not see
  // them, and gets them back whatever it raises.
  struct TChildrenAside {
    std::unique_ptr<THtNodeList>& Slot;
    std::unique_ptr<THtNodeList> Saved;
    ~TChildrenAside() { Slot = std::move(Saved); }
  } aside{FNodes, std::move(FNodes)};
  TElement::CalcBoxes(Flow);
}

void TControlElement::CreateControl() {
  THtDocument* d = Document;
  if (!d || d->Paged || !d->HasHostControl) return;
  const THtControlHostSeams& seams = ControlHostSeams();
  if (seams.DesignMode && seams.DesignMode(d)) return;
  // Sources are tried in order: a control named like the element, the document's handler, then a
  // class from the "type" attribute. Only the handler's control is owned here.
  if (!Control && !Name.empty() && seams.FindByName) Control = seams.FindByName(d, Name);
  if (!Control && d->OnCreateControl) {
    std::unique_ptr<THtHostedControl> made;
    d->OnCreateControl(d, this, made);
    if (made) {
      FOwnedControl = std::move(made);
      FOwnsControl = true;
      Control = FOwnedControl.get();
    }
  }
  if (!Control && seams.CreateByClass) {
    const String type = GetAttribute(u"type");
    if (!type.empty()) Control = seams.CreateByClass(d, this, type);
  }
  if (!Control) return;
  // A control outside the host window starts hidden.
  if (!Control->HasParent) Control->Visible = false;
  if (TBaseElementStyle* s = BaseStyle()) {
    TMeasure w, h;
    s->Width(w);
    s->Height(h);
    // Only an explicit positive size replaces the one the control came with.
    if (!w.GetAuto() && w.Px() > 0) Control->Bounds.Right = Control->Bounds.Left + w.Px();
    if (!h.GetAuto() && h.Px() > 0) Control->Bounds.Bottom = Control->Bounds.Top + h.Px();
  }
  // Set only after the test above, which needs the value the control arrived with.
  Control->HasParent = true;
  if (const THtAttributes* a = Attributes())
    for (int32_t i = 0; i < a->Count(); ++i) {
      const THtAttribute& attr = a->List()[size_t(i)];
      // Attributes that match no published property are passed over. Bad integer or float text
      // raises EConvertError out of this method.
      Control->SetPropertyText(attr.Name, attr.Value);
    }
  SyncFont();
  if (d->AfterControlCreated) d->AfterControlCreated(this, Control);
}

void TControlElement::SyncFont() {
  if (!Control) return;
  if (Control->HasFont) {
    TBaseElementStyle* s = BaseStyle();
    const float px = s ? s->IntFontSize : 16;
    // 0.75 turns CSS pixels into points: 16 px gives 12, or 18 on a canvas scaled by 1.5.
    const int32_t size = Whole(px * 0.75 * CanvasScaleOf(Document));
    // Sizes are compared by magnitude, so a negative FontSize of the same size stays as it is.
    // While the height is still unknown the size is written regardless, so this must run before
    // FControlHeight is set below.
    if (std::abs(Control->FontSize) != size || FControlHeight == -1) Control->FontSize = size;
  }
  const int32_t height = Control->Bounds.Bottom - Control->Bounds.Top;
  if (FControlHeight == -1 && height >= 0) FControlHeight = height;
}

void TControlElement::UpdatePositions() {
  if (!Control) return;
  SyncFont();
  const int32_t l = DeviceInnerLeft(), t = DeviceInnerTop();
  if (TBaseElementStyle* s = BaseStyle()) {
    TMeasure h;
    s->Height(h);
    // A declared height replaces the one recorded from the control; with auto the recorded height
    // stays.
    if (!h.GetAuto()) FControlHeight = h.Px();
  }
  const float scale = CanvasScaleOf(Document);
  const int32_t w = Whole(InnerWidth * scale), h = Whole(FControlHeight * scale);
  TRect& b = Control->Bounds;
  // A pixel of rounding is no move: the host would flicker.
  if (std::abs(b.Left - l) > 1 || std::abs(b.Top - t) > 1 || std::abs(b.Right - b.Left - w) > 1 ||
      std::abs(b.Bottom - b.Top - h) > 1)
    b = {l, t, l + w, t + h};
  if (!Control->Visible) Control->Visible = true;
}

void TControlElement::FastInnerHTML(TFastString& FS) {
  // The markup carries the control's current state.
  if (Control && Attributes()) {
    // Collected first, so that SetAttr does not change the attribute list while it is being
    // walked. Only attributes already present are refreshed; none are added.
    std::vector<std::pair<String, String>> values;
    for (int32_t i = 0; i < Attributes()->Count(); ++i) {
      const THtAttribute& attr = Attributes()->List()[size_t(i)];
      if (const THtPublishedProperty* p = Control->Property(attr.Name)) values.emplace_back(attr.Name, p->Value);
    }
    for (const auto& [name, value] : values) SetAttr(name, value);
  }
  TElement::FastInnerHTML(FS);
}

}  // namespace vyk
