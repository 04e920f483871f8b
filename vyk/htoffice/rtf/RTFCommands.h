// The control words the RTF processor honours: one table for the process from the
// word (case-sensitive) to a handler method of TRTFProcessor, built once on first use
// and read-only afterwards.
#pragma once

#include <span>
#include <string_view>

#include "platform/rtl/String.h"
#include "vyk/htutils/Object.h"

namespace vyk {

class TRTFProcessor;
class THtObjectDictionary;

using TRTFCommandHandler = void (TRTFProcessor::*)();

class TCommandRec : public TObject {
 public:
  TCommandRec(std::u16string_view AName, TRTFCommandHandler AHandler) : Name(AName), Handler(AHandler) {}
  platform::String Name;
  TRTFCommandHandler Handler;
};

// Fills Table with every honoured word.
void BuildCommandTable(THtObjectDictionary& Table);
void RegisterCommand(THtObjectDictionary& Table, std::u16string_view Name, TRTFCommandHandler Handler);
// The process's table, built under std::call_once by the first caller.
const THtObjectDictionary& RTFCommandTable();
// The handler of a word, null when the table does not have it.
TRTFCommandHandler FindRTFCommand(std::u16string_view Word);
// The honoured words in table order.
std::span<const std::u16string_view> RTFCommandWords();
// Frees the table at shut-down.
void FinalizeRTFCommands();

}  // namespace vyk
