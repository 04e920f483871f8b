// TByteStrings: a list of byte strings (charstrings, subroutines, the elements of a CFF
// INDEX) kept as one block of bytes and the bounds of each string. The block is either
// borrowed (an INDEX read in place, in a program whose bytes outlive the list) or the
// list's own (strings added one by one).
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <vector>

namespace vyk {

class TByteStrings {
 public:
  using TString = std::span<const uint8_t>;

  TByteStrings() = default;
  TByteStrings(std::initializer_list<std::vector<uint8_t>> Strings);
  explicit TByteStrings(const std::vector<std::vector<uint8_t>>& Strings);
  // Strings read in place: string i runs from Bounds[i] to Bounds[i + 1] of Bytes, which
  // must outlive the list (and its copies). Bounds ascend.
  static TByteStrings InPlace(const uint8_t* Bytes, std::vector<uint32_t> Bounds);

  size_t size() const { return FBounds.empty() ? 0 : FBounds.size() - 1; }
  bool empty() const { return size() == 0; }
  TString operator[](size_t Index) const {
    return {Base() + FBounds[Index], size_t{FBounds[Index + 1] - FBounds[Index]}};
  }
  // Raises std::out_of_range past the last string.
  TString at(size_t Index) const;
  // Appends a copy of the string; the list then owns its bytes.
  void push_back(TString String);
  // Adds empty strings, or drops strings from the end.
  void resize(size_t Count);

  class const_iterator {
   public:
    const_iterator(const TByteStrings* AList, size_t AIndex) : FList(AList), FIndex(AIndex) {}
    TString operator*() const { return (*FList)[FIndex]; }
    const_iterator& operator++() {
      ++FIndex;
      return *this;
    }
    bool operator!=(const const_iterator& Other) const { return FIndex != Other.FIndex; }

   private:
    const TByteStrings* FList;
    size_t FIndex;
  };
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, size()}; }

 private:
  const uint8_t* Base() const { return FBorrowed ? FBorrowed : FOwn.data(); }
  void TakeOwnership();

  const uint8_t* FBorrowed = nullptr;
  std::vector<uint8_t> FOwn;
  std::vector<uint32_t> FBounds;  // size() + 1 offsets, or none
};

}  // namespace vyk
