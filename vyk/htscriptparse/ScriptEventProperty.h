// Event properties for the reflection registry: a handler member (one of the event types
// of ScriptEvents.h) described so that a script can install a script function as its
// handler (Button.OnClick := MyHandler) and remove it (:= nil).
//
//   HtRegisterClass<TButton>(u"TButton").Member(HtEventProperty(u"OnClick", &TButton::OnClick));
//
// Writing hands the property the script function (THtValue::Object) or none; reading
// tells whether a handler is installed (THtValue::Int).
#pragma once

#include <type_traits>

#include "vyk/htscriptparse/ScriptEvents.h"
#include "vyk/htxml/ObjectToXML.h"

namespace vyk {

// The types of the event properties a script function can serve. TNotifyEvent is known
// by identity, the others by name; any other name is an event type scripts cannot serve.
const THtTypeInfo* HtNotifyEventType();
const THtTypeInfo* HtEventTypeNamed(const String& Name);

template <class T, class E>
THtMemberInfo HtEventProperty(const String& Name, E T::*Member, const String& TypeName = String(),
                              THtVisibility Visibility = THtVisibility::Published) {
  THtMemberInfo m;
  m.Name = Name;
  m.Visibility = Visibility;
  if constexpr (std::is_same_v<E, TNotifyEvent>) {
    m.Type = HtNotifyEventType();
  } else if constexpr (std::is_same_v<E, TCloseQueryEvent>) {
    m.Type = HtEventTypeNamed(u"TCloseQueryEvent");
  } else if constexpr (std::is_same_v<E, TMouseEvent>) {
    m.Type = HtEventTypeNamed(u"TMouseEvent");
  } else if constexpr (std::is_same_v<E, TMouseMoveEvent>) {
    m.Type = HtEventTypeNamed(u"TMouseMoveEvent");
  } else {
    m.Type = HtEventTypeNamed(TypeName);
  }
  m.Read = [Member](const void* Instance, THtValue& Value) {
    Value.Int = static_cast<bool>(static_cast<const T*>(Instance)->*Member) ? 1 : 0;
  };
  m.Write = [Member](void* Instance, const THtValue& Value) {
    E& handler = static_cast<T*>(Instance)->*Member;
    auto* f = dynamic_cast<TScriptFunc*>(const_cast<TObject*>(Value.Object));
    if (!f) {
      handler = nullptr;
      return;
    }
    if constexpr (std::is_same_v<E, TNotifyEvent>) {
      handler = NotifyEventOf(f);
    } else if constexpr (std::is_same_v<E, TCloseQueryEvent>) {
      handler = CloseQueryEventOf(f);
    } else if constexpr (std::is_same_v<E, TMouseEvent>) {
      handler = MouseEventOf(f);
    } else if constexpr (std::is_same_v<E, TMouseMoveEvent>) {
      handler = MouseMoveEventOf(f);
    } else {
      throw platform::Exception(u"Event type is not supported");
    }
  };
  return m;
}

}  // namespace vyk
