// One asynchronous call or timer of a parser, as far as the parser's thread list sees
// it: the parser it runs for, the function that completes it, whether a newer call has
// cleared it, and the event that wakes it.
#pragma once

#include <atomic>

#include "platform/rtl/Event.h"
#include "vyk/htutils/Object.h"

namespace vyk {

class THtScriptParser;
class TScriptFunc;

class THtAsync : public TObject {
 public:
  THtAsync() = default;

  // Cleared by the parser's destruction before the event wakes the call.
  std::atomic<THtScriptParser*> Parser{nullptr};
  // The completion function, compared by identity.
  TScriptFunc* After = nullptr;
  std::atomic<bool> Cleared{false};
  platform::TEvent Event;
};

}  // namespace vyk
