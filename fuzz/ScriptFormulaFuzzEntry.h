// Fuzz entry of document formulas: any text compiled under the document profile, as the
// spreadsheet reader compiles a conditional format's rule, then evaluated with a few cell
// values. Compiling gives a list of only what the profile allows (literals, the variable
// value, arithmetic, comparisons, and, or, not) or the engine's positioned refusal;
// evaluating gives a value or the engine's error, each time with the run stack back
// where it was. Header-only, shared by the libFuzzer target and the corpus test.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>

#include "fuzz/BaseFuzzInput.h"
#include "platform/rtl/String.h"
#include "platform/rtl/Variant.h"
#include "vyk/htscriptparse/ScriptException.h"
#include "vyk/htscriptparse/ScriptExpression.h"
#include "vyk/htscriptparse/ScriptGlobal.h"

namespace fuzz {

namespace detail {

inline std::string CheckFormulaItems(const vyk::TScriptExpression& E) {
  using namespace vyk;
  for (const TExItem& item : E.FItems) {
    switch (item.ItemType) {
      case xtString:
      case xtInteger:
      case xtInt64:
      case xtFloat:
      case xtIncompleteBool:
        break;
      case xtVar:
        if (!item.Variable || platform::LowerCase(item.Variable->Name) != u"value") return "a variable other than value";
        break;
      case xtOperation:
        switch (item.Operation) {
          case eoPlus:
          case eoMinus:
          case eoMul:
          case eoDiv:
          case eoDivInt:
          case eoMod:
          case eoAnd:
          case eoOr:
          case eoNot:
          case eoUnarMinus:
          case eoEq:
          case eoNotEQ:
          case eoAbove:
          case eoAboveEq:
          case eoLess:
          case eoLessEq:
            break;
          default:
            return "an operation the profile does not allow";
        }
        break;
      default:
        return "an item the profile does not allow";
    }
  }
  return {};
}

inline std::string CheckFormulaError(const vyk::EHtScriptException& E, size_t Length) {
  if (E.SourcePos < 1 || static_cast<size_t>(E.SourcePos) > Length + 1) return "refusal position outside the text";
  if (E.Message().find(u" at line ") == platform::String::npos) return "refusal without its line";
  return {};
}

}  // namespace detail

// Answers the first broken rule, empty when none. The first byte chooses the cell values
// tried (bit 0: numbers, bit 1: texts, bit 2: a long text); the rest is the formula.
inline std::string ScriptFormulaForFuzzing(const uint8_t* Data, size_t Size) {
  using namespace vyk;
  // The whole library is there: what the profile refuses is refused by the profile.
  HtScriptGlobal();
  const uint8_t choice = Size > 0 ? Data[0] : 0;
  const platform::String text = Size > 0 ? FuzzDocumentText(Data + 1, Size - 1) : platform::String();
  try {
    std::unique_ptr<TScriptExpression> e;
    try {
      e = TScriptExpression::CreateAndParse(text, TScriptProfile::spDocument);
    } catch (const EHtScriptException& x) {
      return detail::CheckFormulaError(x, text.size());
    }
    if (const std::string f = detail::CheckFormulaItems(*e); !f.empty()) return "compiled " + f;
    platform::Variant values[] = {platform::Variant(),
                                  platform::Variant(int32_t{7}),
                                  platform::Variant(-2.5),
                                  platform::Variant(u"abc"),
                                  platform::Variant(u"12"),
                                  platform::Variant(platform::String(20000, u'x'))};
    const bool pick[] = {true, (choice & 1) != 0, (choice & 1) != 0, (choice & 2) != 0, (choice & 2) != 0,
                         (choice & 4) != 0};
    for (size_t i = 0; i < std::size(values); ++i) {
      if (!pick[i]) continue;
      e->SetVar(u"value", values[i]);
      try {
        const platform::Variant v = e->Calc();
        if (v.IsText() && v.RawText().size() > kMaxDocumentTextLength) return "a text past its bound";
      } catch (const EHtScriptException&) {
      } catch (const platform::Exception&) {
        // The platform's own errors (a division by zero, an overflow) end a rule too.
      }
      if (e->RunStackCount != 0) return "run stack left raised";
    }
  } catch (const std::exception& x) {
    return std::string("unexpected exception: ") + x.what();
  }
  return {};
}

}  // namespace fuzz
