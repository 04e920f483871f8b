// Hyphenation by language: where a word that does not fit may be broken. A language
// answers from its dictionary of hyphenated words; Russian ("ru") words without an
// entry are broken by a syllable rule.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/rtl/String.h"
#include "vyk/htcanvas/forward.h"
#include "vyk/htutils/Object.h"

namespace platform {
class TStream;
}  // namespace platform

namespace vyk {

using platform::String;
class THtObjectDictionary;

class THtHyphenItem : public TObject {
 public:
  String Word;  // upper case: the dictionary key
  // 1-based: the word may break before these characters.
  TCardinalArray Positions;
};

class THtLanguage : public TObject {
 public:
  // Dictionary streams larger than this are refused.
  static constexpr int64_t kMaxDictionaryBytes = int64_t{64} << 20;

  explicit THtLanguage(String AName);
  ~THtLanguage() override;

  // The language registered under LangCode (letter case counts), registered empty
  // on first request; never none.
  static THtLanguage* GetLanguage(const String& LangCode);
  // Shut-down.
  static void FreeLanguages();

  // Words shorter than 4 characters have none.
  TCardinalArray GetHyphenationPositions(const String& Word) const;
  // Stores (or replaces) the positions of the upper-cased word.
  void AddHyphenation(const String& Word, const TCardinalArray& APositions);
  // Lines of a word, a space and the word written with hyphens at its break points.
  void LoadHyphenationfromStream(platform::TStream& ST);

  String Name;
  // Owning, keyed by Word; none until the first addition.
  std::unique_ptr<THtObjectDictionary> Hyphen;
};

// The Russian syllable rule.
TCardinalArray HtRussianHyphenation(const String& Word);

}  // namespace vyk
