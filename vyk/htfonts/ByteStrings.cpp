#include "vyk/htfonts/ByteStrings.h"

#include <stdexcept>
#include <string>
#include <utility>

namespace vyk {

TByteStrings::TByteStrings(std::initializer_list<std::vector<uint8_t>> Strings) {
  for (const auto& s : Strings) push_back(s);
}

TByteStrings::TByteStrings(const std::vector<std::vector<uint8_t>>& Strings) {
  for (const auto& s : Strings) push_back(s);
}

TByteStrings TByteStrings::InPlace(const uint8_t* Bytes, std::vector<uint32_t> Bounds) {
  TByteStrings list;
  list.FBorrowed = Bytes;
  list.FBounds = std::move(Bounds);
  if (list.FBounds.size() == 1) list.FBounds.clear();
  return list;
}

TByteStrings::TString TByteStrings::at(size_t Index) const {
  if (Index >= size())
    throw std::out_of_range("byte string " + std::to_string(Index) + " of " + std::to_string(size()));
  return (*this)[Index];
}

void TByteStrings::TakeOwnership() {
  if (!FBorrowed) return;
  const uint32_t first = FBounds.empty() ? 0 : FBounds.front();
  if (!FBounds.empty()) FOwn.assign(FBorrowed + first, FBorrowed + FBounds.back());
  for (uint32_t& b : FBounds) b -= first;
  FBorrowed = nullptr;
}

void TByteStrings::push_back(TString String) {
  TakeOwnership();
  if (FBounds.empty()) FBounds.push_back(0);
  FOwn.insert(FOwn.end(), String.begin(), String.end());
  FBounds.push_back(static_cast<uint32_t>(FOwn.size()));
}

void TByteStrings::resize(size_t Count) {
  if (Count <= size()) {
    FBounds.resize(Count == 0 ? 0 : Count + 1);
    return;
  }
  if (FBounds.empty()) FBounds.push_back(FBorrowed ? 0 : static_cast<uint32_t>(FOwn.size()));
  FBounds.resize(Count + 1, FBounds.back());
}

}  // namespace vyk
