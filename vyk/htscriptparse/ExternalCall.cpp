#include "vyk/htscriptparse/ExternalCall.h"

#include <dlfcn.h>
#include <ffi.h>

#include <algorithm>
#include <string>
#include <vector>

#include "vyk/htscriptparse/ObjectHandles.h"
#include "vyk/htscriptparse/ScriptException.h"
#include "vyk/htscriptparse/ScriptFunc.h"
#include "vyk/htscriptparse/ScriptParser.h"
#include "vyk/htscriptparse/ScriptTypes.h"

namespace vyk {

using platform::Variant;

namespace {

std::string Utf8(const String& S) {
  std::string out;
  for (char16_t c : S) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

ffi_type* ResultTypeOf(int32_t Code) {
  switch (Code) {
    case 0: return &ffi_type_void;
    case 2: return &ffi_type_uint16;
    case 3:
    case 11:
    case 17: return &ffi_type_sint32;
    case 20: return &ffi_type_sint64;
    case kScriptObjectType: return &ffi_type_pointer;
    default: return nullptr;
  }
}

// One argument as the library receives it.
union TArgument {
  int32_t Int;
  uint16_t Word;
  const char16_t* Text;
};

}  // namespace

void HtReleaseExternal(TScriptFunc* F) {
  if (F->DllInstance) dlclose(reinterpret_cast<void*>(static_cast<uintptr_t>(F->DllInstance)));
  F->DllInstance = 0;
  F->FuncPtr = nullptr;
}

void HtRunExternal(TScriptFunc* F, THtScriptParser* Sender, TScriptStack& Stack, int32_t StackTop,
                   int32_t AParamCount, Variant& Res) {
  // A text that came with a document never reaches native code of a library.
  if (Sender->Profile == TScriptProfile::spDocument)
    Sender->RaiseScriptErrorFmt(u"External routines are not allowed in a document's script (library '%s')",
                                {F->DllName});
  // Off unless the host listed the module, exactly as the script names it: a script
  // loads no library of its own choosing.
  const std::vector<String>& allowed = Sender->AllowedLibraries;
  if (std::find(allowed.begin(), allowed.end(), F->DllName) == allowed.end())
    Sender->RaiseScriptErrorFmt(u"External routines of library '%s' are not allowed", {F->DllName});
  if (F->ParamCount > kMaxExternalParams)
    throw EHtScriptException(u"An external function takes at most 30 parameters");
  ffi_type* result = ResultTypeOf(F->ResultType);
  if (!result) throw EHtScriptException(u"Incorrect external function result type");
  // 1. Loaded on the first call, and again on the next one after a failure.
  if (!F->DllInstance) {
    void* module = dlopen(Utf8(F->DllName).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) Sender->RaiseScriptErrorFmt(u"Can't load library '%s'", {F->DllName});
    F->DllInstance = reinterpret_cast<uintptr_t>(module);
  }
  if (!F->FuncPtr) {
    // Export names are matched exactly, case included.
    F->FuncPtr = dlsym(reinterpret_cast<void*>(static_cast<uintptr_t>(F->DllInstance)), Utf8(F->Name()).c_str());
    if (!F->FuncPtr)
      Sender->RaiseScriptErrorFmt(u"Function '%s' not found in module '%s'", {F->Name(), F->DllName});
  }
  // 2. Every declared parameter is passed: none is dropped.
  const int32_t count = F->ParamCount;
  std::vector<ffi_type*> types(static_cast<size_t>(count));
  std::vector<TArgument> args(static_cast<size_t>(count));
  std::vector<void*> slots(static_cast<size_t>(count));
  std::vector<String> texts(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    const TFuncParam& p = F->Params[static_cast<size_t>(i)];
    Variant v = p.DefaultValue;
    if (i < AParamCount) {
      const int32_t at = StackTop - AParamCount + 1 + i;
      if (at < 0 || static_cast<size_t>(at) >= Stack.size() || !Stack[static_cast<size_t>(at)])
        throw EHtScriptException(
            FormatScriptMessage(u"Not enough parameters in stack when calling function %s", {F->Name()}));
      Stack[static_cast<size_t>(at)]->RunGetHook();
      v = Stack[static_cast<size_t>(at)]->FValue;
    }
    TArgument& a = args[static_cast<size_t>(i)];
    switch (p.ParamType) {
      case 3:
      case 11:
      case 17:
        a.Int = VarToInteger(v);
        types[static_cast<size_t>(i)] = &ffi_type_sint32;
        break;
      case 2:
        a.Word = static_cast<uint16_t>(VarToInteger(v));
        types[static_cast<size_t>(i)] = &ffi_type_uint16;
        break;
      case 8:
        // Kept alive until the call returns.
        texts[static_cast<size_t>(i)] = v.IsEmpty() || v.IsNull() ? String() : VarToString(v);
        a.Text = texts[static_cast<size_t>(i)].c_str();
        types[static_cast<size_t>(i)] = &ffi_type_pointer;
        break;
      default: throw EHtScriptException(u"Incorrect external function parameter type");
    }
    slots[static_cast<size_t>(i)] = &a;
  }
  // 3.
  ffi_cif cif;
  if (ffi_prep_cif(&cif, FFI_DEFAULT_ABI, static_cast<unsigned>(count), result, types.data()) != FFI_OK)
    throw EHtScriptException(u"Incorrect external function parameter type");
  ffi_arg returned = 0;
  ffi_call(&cif, FFI_FN(const_cast<void*>(F->FuncPtr)), &returned, slots.data());
  // 4. An object result must be an object the engine knows, never just an address.
  if (F->ResultType == kScriptObjectType) {
    const uintptr_t address = static_cast<uintptr_t>(returned);
    TObject* o = HtKnownObjectAt(address);
    if (address && !o)
      throw EHtScriptException(FormatScriptMessage(u"Function '%s' returned no known object", {F->Name()}));
    Res = HtVarFromObject(o);
    return;
  }
  Res = Variant(static_cast<int32_t>(static_cast<uint32_t>(returned & 0xFFFFFFFFu)));
}

}  // namespace vyk
