// The body of a script function that computes Integers alone, as native code runs it:
// its parameters, locals and result Integers, its statements begin..end, if and plain
// assignments to its own locals, its expressions Integer literals, its locals, the
// Integer operators and calls of such functions. A call of it then runs over a native
// frame of Integers instead of the locals' Variants, each saved and put back per call.
#pragma once

#include <cstdint>
#include <vector>

#include "vyk/htscriptparse/ScriptExpression.h"

namespace vyk {

class TScriptFunc;

// Past these a function keeps the general path.
constexpr int32_t kMaxIntegerLocals = 16;
constexpr int32_t kMaxIntegerStack = 32;
// The call depth bound under which the native frames run: within it the general path
// never meets its stack bound either, so both end the same way.
constexpr int32_t kMaxIntegerCallDepth = 1024;

struct TIntegerBody {
  // One step of the body's code: the statements and their expressions in one list, the
  // expressions postfix over a stack of Integers.
  struct TOp {
    enum TKind : uint8_t {
      kLiteral,
      kLocal,
      kOperator,
      kCall,
      // The step the general path counts before each statement of a block.
      kStep,
      // The value on top into a local (Value), taken off.
      kStore,
      // To the step Value when the value on top, taken off, is False; always.
      kJumpIfFalse,
      kJump,
      kReturn,
    };
    TKind Kind = kLiteral;
    // Of an operator, its operation; of an operand, eoNone pushes it, another operation
    // applies it to the value on top (the operand and its operator made one step).
    TExOperation Operation = eoNone;
    // The literal, the local's index, a call's argument count, or a jump's step.
    int32_t Value = 0;
    TScriptFunc* Callee = nullptr;
  };
  std::vector<TOp> Code;
  int32_t Params = 0;
  int32_t Count = 0;
  // The start values of the locals after the parameters, and which of all the locals hold
  // an Integer from the start (a local that holds none must be written before it is read,
  // the result before the body ends).
  int32_t Start[kMaxIntegerLocals] = {};
  uint32_t StartAssigned = 0;
};

}  // namespace vyk
