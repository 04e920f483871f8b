// TSelfStyles: a document's cache of elements' own style sheets, keyed by the text of
// their declarations, so that elements with the same style attribute and hints share one
// sheet. The HTML document owns one; elements sharing a sheet count themselves in its
// RefCounter.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/rtl/String.h"

namespace vyk {

using platform::String;

class THtObjectDictionary;
class TCSSStyleSheet;

class TSelfStyles {
 public:
  TSelfStyles();
  // A cache whose table is first sized for Capacity sheets.
  explicit TSelfStyles(int32_t Capacity);
  ~TSelfStyles();
  TSelfStyles(const TSelfStyles&) = delete;
  TSelfStyles& operator=(const TSelfStyles&) = delete;

  // Caches Sheet (taking it) under Key, which is written into its Key field. When Key
  // is cached already, the cached sheet wins and Sheet is freed. Answers the cached sheet.
  TCSSStyleSheet* AddSS(const String& Key, TCSSStyleSheet* Sheet);
  // The sheet cached under Key; nil when there is none.
  TCSSStyleSheet* FindSS(const String& Key) const;
  int32_t Count() const;

 private:
  int32_t FCapacity;
  std::unique_ptr<THtObjectDictionary> FSheets;
};

}  // namespace vyk
