#include "vyk/htscriptparse/ScriptLists.h"

#include <string>

#include "vyk/htutils/Errors.h"

namespace vyk {

namespace {

[[noreturn]] void OutOfBounds(int32_t Index) {
  throw ERangeError("List index out of bounds (" + std::to_string(Index) + ")");
}

}  // namespace

String TStringList::Get(int32_t Index) const {
  if (Index < 0 || Index >= Count()) OutOfBounds(Index);
  return FItems[static_cast<size_t>(Index)];
}

void TStringList::Delete(int32_t Index) {
  if (Index < 0 || Index >= Count()) OutOfBounds(Index);
  FItems.erase(FItems.begin() + Index);
}

TObject* TList::Get(int32_t Index) const {
  if (Index < 0 || Index >= Count()) OutOfBounds(Index);
  return FItems[static_cast<size_t>(Index)];
}

void TList::Delete(int32_t Index) {
  if (Index < 0 || Index >= Count()) OutOfBounds(Index);
  FItems.erase(FItems.begin() + Index);
}

}  // namespace vyk
