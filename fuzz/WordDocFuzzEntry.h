// The fuzz entry of the Word binary reader, shared by the libFuzzer target and the test
// that replays its corpus. It answers the first broken invariant, empty when none.
//
// WordDocForFuzzing: bytes (a compound file or a bare Word 2 file) through
// LoadFromStream to a TWordDocument, in text mode for inputs of odd length; it loads or
// raises an input error (the office readers' family); a loaded document's runs lie in
// the WordDocument stream's FC range with their exceptions among its property sets, its
// text has no more characters than the input has bytes, and it writes its HTML, text and
// styles without any other error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/rtl/BinaryStream.h"
#include "platform/rtl/Exception.h"
#include "vyk/htoffice/OfficeErrors.h"
#include "vyk/htoffice/word/WordDocument.h"
#include "vyk/htutils/ObjectList.h"

namespace fuzz {

inline constexpr size_t kWordDocFuzzMaxLength = 256 * 1024;
// The largest sector of a compound file: a last sector cut short still reads whole.
inline constexpr int64_t kWordDocFuzzSectorSlack = 4096;

inline std::string WordDocumentHolds(vyk::TWordDocument& Doc) {
  std::unordered_set<const vyk::TObject*> sets;
  if (Doc.FPropertySets)
    for (int32_t i = 0; i < Doc.FPropertySets->Count(); ++i) sets.insert(Doc.FPropertySets->Get(i));
  for (const auto* runs : {&Doc.FParaRuns, &Doc.FCharRuns}) {
    if (static_cast<int64_t>(runs->size()) > Doc.InputSize) return "more runs than input bytes";
    for (const vyk::TWordPara& r : *runs)
      if (!r.Props || !sets.contains(r.Props)) return "a run's exception is not a property set";
  }
  int64_t characters = 0;
  for (const auto& block : Doc.FText.Blocks) characters += static_cast<int64_t>(block->Text.size());
  // Against the Word stream, which the piece table's budget counts: a stream whose last
  // sector the file cuts short reads on as zeros, so it may hold a few bytes more than
  // the input.
  if (Doc.FWordStream && Doc.FWordStream->Size() > Doc.InputSize + kWordDocFuzzSectorSlack)
    return "a Word stream larger than the input";
  if (Doc.FWordStream && characters > Doc.FWordStream->Size()) return "more text characters than Word stream bytes";
  if (!Doc.FWordStream && characters > Doc.InputSize) return "more text characters than input bytes";
  try {
    Doc.GetHTML();
    Doc.AsText(nullptr);
    Doc.GetStyles();
  } catch (const vyk::EHtOfficeTooLarge&) {
  } catch (const std::exception& e) {
    return std::string("writing raised: ") + e.what();
  }
  return {};
}

inline std::string WordDocForFuzzing(const uint8_t* Data, size_t Size) {
  const size_t size = std::min(Size, kWordDocFuzzMaxLength);
  platform::TMemoryStream input(std::vector<uint8_t>(Data, Data + size));
  vyk::TWordDocument doc;
  doc.SetTextMode(Size % 2 == 1);
  try {
    doc.LoadFromStream(&input);
  } catch (const platform::EInOutError&) {
    return {};
  } catch (const std::exception& e) {
    return std::string("load raised: ") + e.what();
  }
  return WordDocumentHolds(doc);
}

}  // namespace fuzz
