// The events of our own classes that a script function can serve as handler, and the
// handlers made of a function's adapters (TScriptFunc::AsNotifyEvent and the others).
#pragma once

#include <cstdint>
#include <functional>

#include "vyk/htscriptparse/ScriptFunc.h"
#include "vyk/htutils/Geometry.h"
#include "vyk/htutils/Object.h"

namespace vyk {

enum class TMouseButton : uint8_t { mbLeft, mbRight, mbMiddle };
// The shift, alt, control and mouse-button keys held, as a bit set.
using TShiftState = uint16_t;

using TNotifyEvent = std::function<void(TObject* Sender)>;
using TCloseQueryEvent = std::function<void(TObject* Sender, bool& CanClose)>;
using TMouseEvent = std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y)>;
using TMouseMoveEvent = std::function<void(TObject* Sender, TShiftState Shift, int32_t X, int32_t Y)>;
using TMouseWheelEvent =
    std::function<void(TObject* Sender, TShiftState Shift, int32_t WheelDelta, const TPoint& MousePos, bool& Handled)>;

// Handlers that run F; F must outlive them.
TNotifyEvent NotifyEventOf(TScriptFunc* F);
TCloseQueryEvent CloseQueryEventOf(TScriptFunc* F);
TMouseEvent MouseEventOf(TScriptFunc* F);
TMouseMoveEvent MouseMoveEventOf(TScriptFunc* F);
TMouseWheelEvent MouseWheelEventOf(TScriptFunc* F);

}  // namespace vyk
