// What a debugger's watch window shows of a variable or of an object's field, as HTML.
// A visualizer is registered for a type name (THtScriptDebugger::RegisterVisualizer);
// every name and value in its HTML is escaped, and an object is linked by its opaque
// handle (ObjectHandles.h), which GetDebugObject takes back.
#pragma once

#include <cstdint>

#include "platform/rtl/String.h"
#include "vyk/htutils/Object.h"

namespace vyk {

using platform::String;

class TExVariable;
struct THtMemberInfo;
struct THtValue;

// Lines of a string list a watch shows.
constexpr int32_t kVisualizerListLines = 20;
// Characters of a variable's value, and of a field's.
constexpr size_t kVisualizerValueChars = 200;
constexpr size_t kVisualizerFieldChars = 100;

class THtScriptDebuggerVisualizer : public TObject {
 public:
  // "<b>name</b>: value", the value read as any read (its get hook runs) and cut.
  virtual String GetVariableValue(TExVariable* EV, int32_t Level);
  // "<b>name</b>: value" of a field of an object, read through the reflection registry.
  virtual String GetFieldValue(const THtMemberInfo& F, const THtValue& Value);
};

// An object level by level: Level 0 is its own class's fields, a row links to the
// nearest ancestor that declares fields and one to each object a field holds.
class THtScriptDebuggerObjectVisualizer : public THtScriptDebuggerVisualizer {
 public:
  // "nil" for no object; "Object instance expected" for a value that is no object.
  String GetVariableValue(TExVariable* EV, int32_t Level) override;
};

// The first kVisualizerListLines strings, one a line, each after its index.
class THtScriptDebuggerStringListVisualizer : public THtScriptDebuggerVisualizer {
 public:
  // "nil" for no object; "Invalid class typecast" for an object that is no TStringList.
  String GetVariableValue(TExVariable* EV, int32_t Level) override;
  String GetFieldValue(const THtMemberInfo& F, const THtValue& Value) override;
};

// A swatch and the colour's six hexadecimal digits.
class THtScriptDebuggerColorVisualizer : public THtScriptDebuggerVisualizer {
 public:
  String GetFieldValue(const THtMemberInfo& F, const THtValue& Value) override;
};

// A read-only check box.
class THtScriptDebuggerBooleanVisualizer : public THtScriptDebuggerVisualizer {
 public:
  String GetFieldValue(const THtMemberInfo& F, const THtValue& Value) override;
};

}  // namespace vyk
