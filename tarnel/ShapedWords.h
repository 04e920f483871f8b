// The words a face has shaped on the HTML road, kept so that a word met again is not
// shaped again: most of a document's words come many times, and shaping costs more than
// writing them. A word is a run of a simple script, left to right, up to and with the
// spaces after it; between two words the kerning of the pair that meets is kept too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tarnel {

struct TShapedWord {
  // Its glyphs are its characters' own, WinAnsi characters: written as a WinAnsi string.
  bool Literal = false;
  // Then per character: its width less the advance the shaper gave it, in 1/1000 em
  // (what a TJ adjustment after it takes back).
  std::vector<int16_t> Deltas;
};

class TShapedWords {
 public:
  // Words longer than this are shaped every time; a full cache starts over.
  static constexpr size_t kMaxWordLength = 64;
  static constexpr size_t kMaxWords = 8192;

  const TShapedWord* Find(std::u16string_view Text) const {
    const auto it = FWords.find(Text);
    return it == FWords.end() ? nullptr : &it->second;
  }
  TShapedWord& Add(std::u16string_view Text) {
    if (FWords.size() >= kMaxWords) FWords.clear();
    return FWords[std::u16string(Text)];
  }
  // The advance the first of two characters loses to their pair's kerning; none when
  // the pair is not known.
  const int16_t* FindPair(char16_t A, char16_t B) const {
    const auto it = FPairs.find(uint32_t{A} << 16 | B);
    return it == FPairs.end() ? nullptr : &it->second;
  }
  void AddPair(char16_t A, char16_t B, int16_t Value) {
    if (FPairs.size() >= kMaxWords) FPairs.clear();
    FPairs[uint32_t{A} << 16 | B] = Value;
  }

 private:
  struct THash {
    using is_transparent = void;
    size_t operator()(std::u16string_view S) const { return std::hash<std::u16string_view>{}(S); }
  };
  std::unordered_map<std::u16string, TShapedWord, THash, std::equal_to<>> FWords;
  std::unordered_map<uint32_t, int16_t> FPairs;
};

}  // namespace tarnel
