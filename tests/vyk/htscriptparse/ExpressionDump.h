// A compiled expression's items as one line of text: literals as written, variables by
// name, operators by their text ("neg" for the unary minus), calls as call:f/2 or
// unbound:f/2, member calls as .Name/1, markers as ?k with the index of their operator.
#pragma once

#include <charconv>
#include <string>

#include "platform/rtl/String.h"
#include "vyk/htscriptparse/ScriptClass.h"
#include "vyk/htscriptparse/ScriptExpression.h"
#include "vyk/htscriptparse/ScriptFunc.h"

namespace vyk::tests {

inline const char* OperationText(TExOperation Op) {
  static const char* const kTexts[] = {"?",  "+",  "-",  "*",   "/",  "div", "mod",    "and", "or",
                                       "xor", "shl", "shr", "=",  "<>", ">",   ">=",     "<",   "<=",
                                       "[]", "is", "in",  "not in", "..", "not", "^", "@", "neg"};
  return kTexts[Op];
}

inline std::string ItemNumber(double V) {
  char buffer[32];
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, V);
  return std::string(buffer, r.ptr);
}

inline std::string DescribeItem(const TExItem& Item) {
  switch (Item.ItemType) {
    case xtNone:
      return "none";
    case xtOperation:
      return OperationText(Item.Operation);
    case xtString:
      return "'" + platform::StringToUtf8(Item.Text()) + "'";
    case xtInteger:
      return std::to_string(Item.IntValue);
    case xtInt64:
      return std::to_string(Item.Int64Value) + ":i64";
    case xtFloat:
      return ItemNumber(Item.FloatValue) + ":f";
    case xtBoolean:
      return Item.BoolValue ? "true" : "false";
    case xtVar:
      return platform::StringToUtf8(Item.Variable->Name);
    case xtClass:
      return "class:" + platform::StringToUtf8(Item.ScriptClass->Declaration);
    case xtFunction: {
      const auto* f = static_cast<const TScriptFunc*>(Item.FFunc);
      if (Item.FuncType == ftMethod) {
        std::string owner = Item.ScriptClass ? platform::StringToUtf8(Item.ScriptClass->Declaration) : "";
        return owner + "." + platform::StringToUtf8(*Item.MethodName) + "/" + std::to_string(Item.ParamCount);
      }
      const platform::String name = f ? f->Name() : (Item.MethodName ? *Item.MethodName : platform::String(u"(none)"));
      return std::string(f ? "call:" : "unbound:") + platform::StringToUtf8(name) + "/" + std::to_string(Item.ParamCount);
    }
    case xtBracket:
      return "(";
    case xtProcRef:
      return "@" + platform::StringToUtf8(Item.SF->Name());
    case xtStatement:
      return "statement";
    case xtIncompleteBool:
      return "?" + std::to_string(Item.LeftIndex);
  }
  return "";
}

inline std::string DumpItems(TScriptExpression& E) {
  std::string out;
  for (int32_t i = 0; i < E.ItemsCount; ++i) {
    if (!out.empty()) out += " ";
    out += DescribeItem(*E.GetItem(i));
  }
  return out;
}

}  // namespace vyk::tests
