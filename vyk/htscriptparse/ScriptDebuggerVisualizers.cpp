// The visualizers, their registry, and the base debugger's window requests.
#include "vyk/htscriptparse/ScriptDebuggerVisualizers.h"

#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/rtl/Exception.h"
#include "platform/rtl/NumberFormat.h"
#include "platform/rtl/String.h"
#include "platform/rtl/Variant.h"
#include "vyk/htmlpars/HtmlOutput.h"
#include "vyk/htscriptparse/ExVariable.h"
#include "vyk/htscriptparse/NativeClass.h"
#include "vyk/htscriptparse/ObjectHandles.h"
#include "vyk/htscriptparse/RecordWrapper.h"
#include "vyk/htscriptparse/ScriptDebugger.h"
#include "vyk/htscriptparse/ScriptException.h"
#include "vyk/htscriptparse/ScriptLists.h"
#include "vyk/htutils/ColorUtils.h"
#include "vyk/htutils/Colors.h"
#include "vyk/htxml/ObjectToXML.h"

namespace vyk {

namespace {

// Turns variables and object fields into HTML for a watch window. A registry maps lower-case type
// names to visualizers, and GetVariableVisualizer picks one for a variable by its record type, its
// class chain or its value's type. The object visualizer builds a table, asking the same registry
// again for the type of a field and writing a link wherever a field holds another object. Such a
// link carries a handle, which DebugObjectHtml turns back into an object to show the next table.
String Decimal(int64_t V) { return platform::Utf8ToString(platform::FormatIntInvariant(V)); }

String Cut(const String& S, size_t Length) { return S.size() > Length ? S.substr(0, Length) : S; }

String StringListLines(TObject* Obj) {
  if (!Obj) return u"nil";
  auto* list = dynamic_cast<TStringList*>(Obj);
  if (!list) throw EHtScriptException(u"Invalid class typecast");
  String r;
  // Index numbers start at 0, so a list of 25 strings shows entries 0 to 19.
  const int32_t n = std::min(kVisualizerListLines, list->Count());
  for (int32_t i = 0; i < n; ++i)
    r += u"<span style=\"color: blue\">" + Decimal(i) + u" </span>" + HtEncodeEntities(list->Get(i)) + u"<br>";
  return r;
}

// The registry: written at start-up, read afterwards; the lock covers a host that
// registers later.
struct TVisualizerRegistry {
  std::mutex Lock;
  // Keys are in lower case. The constructor writes them so directly, while registering and looking
  // up convert the name first. The map owns the visualizers.
  std::map<String, std::unique_ptr<THtScriptDebuggerVisualizer>> Items;
  TVisualizerRegistry() {
    Items[u"tobject"] = std::make_unique<THtScriptDebuggerObjectVisualizer>();
    Items[u"tcolor"] = std::make_unique<THtScriptDebuggerColorVisualizer>();
    Items[u"boolean"] = std::make_unique<THtScriptDebuggerBooleanVisualizer>();
    Items[u"tstringlist"] = std::make_unique<THtScriptDebuggerStringListVisualizer>();
  }
};

TVisualizerRegistry& Registry() {
  // Built on the first call, which the language makes safe across threads. The four built-in
  // entries are therefore there before a host's registration is stored.
  static TVisualizerRegistry registry;
  return registry;
}

// Kinds whose row shows the name and no value cell. The test counts only for a type that has no
// visualizer, since FieldRow asks the registry first.
bool HasNoValueCell(THtTypeKind Kind) {
  switch (Kind) {
    case THtTypeKind::Set:
    case THtTypeKind::Method:
    case THtTypeKind::Record:
    case THtTypeKind::ManagedRecord:
    case THtTypeKind::Interface:
    case THtTypeKind::DynArray:
    case THtTypeKind::ClassRef:
    case THtTypeKind::Pointer:
    case THtTypeKind::Procedure:
      return true;
    default:
      return false;
  }
}

String ObjectLink(TObject* Obj) { return Decimal(static_cast<int64_t>(HtObjectHandle(Obj))); }

// One row of the object table for field F of Obj.
String FieldRow(const THtMemberInfo& F, const THtTypeInfo* Type, const TObject* Obj) {
  const String name = HtEncodeEntities(F.Name);
  const String start = u"<tr><td class=\"name\">";
  // Static arrays are answered before the field is read, so no value is fetched for them.
  if (Type->Kind == THtTypeKind::StaticArray) return start + name + u"</td><td>(array)</td></tr>";
  THtValue value;
  F.Read(Obj, value);
  if (Type->Kind == THtTypeKind::Class) {
    auto* o = const_cast<TObject*>(value.Object);
    if (!o) return start + name + u"</td><td>nil</td></tr>";
    const THtNativeClass* c = HtNativeClassOf(o);
    return u"<tr><td class=\"name\"><a href=\"" + ObjectLink(o) +
           u"\"><i class=\"fa fa-plus-square-o\"></i></a>&nbsp;" + name + u"</td><td>(" + HtEncodeEntities(c ? c->ClassName : String()) + u")</td></tr>";
  }
  String r = start + name + u"</td>";
  // A visualizer for the type name goes before the general handling by kind, so a TColor field
  // shows a swatch instead of a plain number.
  if (THtScriptDebuggerVisualizer* v = THtScriptDebugger::GetTypeVisualizer(Type->Name)) {
    r += u"<td>" + v->GetFieldValue(F, value) + u"</td>";
  } else if (Type->Kind == THtTypeKind::Enumeration) {
    // An ordinal outside the names is shown as a number: with three names, 1 gives the second name
    // and 5 gives "5".
    const String n = value.Int >= 0 && static_cast<size_t>(value.Int) < Type->EnumNames.size()
                         ? Type->EnumNames[static_cast<size_t>(value.Int)]
                         : Decimal(value.Int);
    r += u"<td>" + HtEncodeEntities(n) + u"</td>";
  } else if (!HasNoValueCell(Type->Kind)) {
    String text;
    // A value that cannot be converted shows the error's message in its own cell, and the
    // remaining rows are still built. The text is cut before it is escaped, so no entity is split
    // in half.
    try {
      text = Cut(platform::VarToString(HtValueToVariant(Type, value)), kVisualizerFieldChars);
    } catch (const platform::Exception& e) {
      text = e.Message();
    } catch (const std::exception& e) {
      text = platform::Utf8ToString(e.what());
    }
    r += u"<td>" + HtEncodeEntities(text) + u"</td>";
  }
  return r + u"</tr>";
}

// Being noreturn, it lets the request methods at the end of the file that have a result type do
// without a return statement.
[[noreturn]] void Abstract() { throw platform::Exception(u"Abstract Error"); }

}  // namespace

String THtScriptDebuggerVisualizer::GetVariableValue(TExVariable* EV, int32_t Level) {
  (void)Level;
  const Variant v = EV->Value();
  // An empty or Null value shows as no text and is not passed to the conversion.
  const String text = v.IsEmpty() || v.IsNull() ? String() : Cut(platform::VarToString(v), kVisualizerValueChars);
  return u"<b>" + HtEncodeEntities(EV->Name) + u"</b>: " + HtEncodeEntities(text);
}

String THtScriptDebuggerVisualizer::GetFieldValue(const THtMemberInfo& F, const THtValue& Value) {
  String text;
  if (const THtTypeInfo* t = F.GetType()) text = platform::VarToString(HtValueToVariant(t, Value));
  return u"<b>" + HtEncodeEntities(F.Name) + u"</b>: " + HtEncodeEntities(text);
}

String THtScriptDebuggerObjectVisualizer::GetVariableValue(TExVariable* EV, int32_t Level) {
  TObject* obj = HtVarToObjectOrNil(EV->Value());
  if (!obj) return u"nil";
  const THtTypeInfo* type = HtReflectedType(HtNativeClassOf(obj));
  for (int32_t i = 0; i < Level && type; ++i) type = type->Parent;
  // Classes without fields are skipped, and Level counts them too, so that it stays the distance
  // from the object's own class on which the link below is based.
  while (type && type->Fields.empty()) {
    type = type->Parent;
    ++Level;
  }
  if (!type) return String();
  String r = u"<table>";
  if (type->Parent) {
    const THtTypeInfo* ancestor = type->Parent;
    int32_t level = Level;
    // Suppose class C has fields, its parent B has none and B's parent A has some. At Level 0 the
    // table shows C, this loop passes B and makes level 1, and the link says level 2. Asked with
    // Level 2, the climb above goes from C over B to A.
    while (ancestor && ancestor->Fields.empty()) {
      ancestor = ancestor->Parent;
      ++level;
    }
    if (ancestor)
      r += u"<tr><td class=\"name\"><a href=\"" + ObjectLink(obj) + u"\" level=\"" + Decimal(level + 1) +
           u"\"><i class=\"fa fa-plus-square-o\"></i>&nbsp;<b>" + HtEncodeEntities(ancestor->Name) +
           u"</b></td><td></td></tr>";
  }
  for (const THtMemberInfo& f : type->Fields)
    if (const THtTypeInfo* t = f.GetType()) r += FieldRow(f, t, obj);
  return r + u"</table>";
}

String THtScriptDebuggerStringListVisualizer::GetVariableValue(TExVariable* EV, int32_t Level) {
  (void)Level;
  return StringListLines(HtVarToObjectOrNil(EV->Value()));
}

String THtScriptDebuggerStringListVisualizer::GetFieldValue(const THtMemberInfo& F, const THtValue& Value) {
  (void)F;
  return StringListLines(const_cast<TObject*>(Value.Object));
}

String THtScriptDebuggerColorVisualizer::GetFieldValue(const THtMemberInfo& F, const THtValue& Value) {
  (void)F;
  // The platform's colour: low byte red; a negative one names a system colour.
  const String hex = HtColorToHex6(HtColorToARGB(static_cast<int32_t>(Value.Int)));
  return u"<span style=\"display: inline-block; vertical-align: top; border: solid gray 1px; width: 10px; height: "
         u"11px; background: " +
         hex + u"\"></span> $" + hex;
}

String THtScriptDebuggerBooleanVisualizer::GetFieldValue(const THtMemberInfo& F, const THtValue& Value) {
  (void)F;
  return String(u"<input type=\"checkbox\" readonly ") + (Value.Int != 0 ? u" checked " : u"") + u"</input>";
}

void THtScriptDebugger::RegisterVisualizer(const String& TypeName, THtScriptDebuggerVisualizer* Value) {
  TVisualizerRegistry& r = Registry();
  std::lock_guard<std::mutex> hold(r.Lock);
  // The former visualizer of that name is destroyed here, so a pointer got for it earlier must not
  // be used any more. A null Value makes the lookup answer null, just as for an unknown name.
  r.Items[platform::LowerCase(TypeName)].reset(Value);
}

THtScriptDebuggerVisualizer* THtScriptDebugger::GetTypeVisualizer(const String& TypeName) {
  TVisualizerRegistry& r = Registry();
  std::lock_guard<std::mutex> hold(r.Lock);
  auto it = r.Items.find(platform::LowerCase(TypeName));
  // The pointer is borrowed from the registry, and the lock covers the search alone, not the use
  // of the result.
  return it == r.Items.end() ? nullptr : it->second.get();
}

THtScriptDebuggerVisualizer* THtScriptDebugger::GetVariableVisualizer(TExVariable* EV) {
  if (!EV) return nullptr;
  if (EV->IsObject()) {
    // The stored value is looked at directly, while the visualizers read it through Value().
    TObject* obj = HtVarToObjectOrNil(EV->FValue);
    if (!obj) return nullptr;
    // A record is looked up by its own type name and has no ancestors to try. Without type
    // information it has no visualizer.
    if (EV->IsRecord)
      if (auto* w = dynamic_cast<THtRecordWrapper*>(obj))
        return w->TypeInfo ? GetTypeVisualizer(w->TypeInfo->Name) : nullptr;
    for (const THtNativeClass* c = HtNativeClassOf(obj); c; c = c->Parent)
      if (THtScriptDebuggerVisualizer* v = GetTypeVisualizer(c->ClassName)) return v;
    return nullptr;
  }
  // None of these four names is registered at start-up, so plain values have no visualizer until a
  // host adds one.
  switch (EV->FValue.VType()) {
    case 2:
    case 3:
    case 18:
    case 19:
      return GetTypeVisualizer(u"integer");
    case 4:
    case 5:
    case 6:
      return GetTypeVisualizer(u"single");
    case 7:
      return GetTypeVisualizer(u"tdatetime");
    case 258:
      return GetTypeVisualizer(u"string");
    default:
      return nullptr;
  }
}

String THtScriptDebugger::DebugObjectHtml(uint64_t ObjectId, int32_t Level) {
  TObject* obj = HtObjectOfHandle(ObjectId);
  if (!obj) return u"nil";
  // A nameless temporary variable carries the object, so a followed link picks its visualizer and
  // is drawn just as a watched variable would be.
  TExVariable watched(u"", 0, true);
  watched.FValue = HtVarFromObject(obj);
  THtScriptDebuggerVisualizer* v = GetVariableVisualizer(&watched);
  return v ? v->GetVariableValue(&watched, Level) : String();
}

bool THtScriptDebugger::Paused() { Abstract(); }
std::vector<uint8_t> THtScriptDebugger::GetLinesAttributes(const String&) { Abstract(); }
void THtScriptDebugger::ToggleBreakpoint(const String&, int32_t) { Abstract(); }
THtXMLNode* THtScriptDebugger::GetBreakpoints() { Abstract(); }
void THtScriptDebugger::SetBreakpoint(const String&, int32_t, int32_t, const String&, const String&) { Abstract(); }
String THtScriptDebugger::GetDebugVariable(const String&) { Abstract(); }
String THtScriptDebugger::GetDebugObject(uint64_t, int32_t) { Abstract(); }
void THtScriptDebugger::ContinueExecution() { Abstract(); }
void THtScriptDebugger::RuntoCursor(const String&, int32_t) { Abstract(); }
void THtScriptDebugger::RunUntilReturn() { Abstract(); }
void THtScriptDebugger::StepOver() { Abstract(); }
void THtScriptDebugger::TraceInto() { Abstract(); }
String THtScriptDebugger::Evaluate(const String&) { Abstract(); }
void THtScriptDebugger::GetStack(TStrings*) { Abstract(); }

}  // namespace vyk
