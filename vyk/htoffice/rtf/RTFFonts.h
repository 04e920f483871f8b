// The RTF reader's font table and the tables that turn character sets and
// language identifiers into code pages.
#pragma once

#include <cstdint>

#include "platform/rtl/String.h"
#include "vyk/htdictionary.h"
#include "vyk/htutils/Object.h"

namespace vyk {

using platform::String;

// Entries a document's font and colour tables may hold; later entries are
// dropped, so that a table of a million entries costs no more than this.
inline constexpr int32_t kRTFMaxFonts = 32768;
inline constexpr int32_t kRTFMaxColors = 65536;

class TRTFFont : public TObject {
 public:
  TRTFFont(String AName, int32_t ACodePage) : Name(std::move(AName)), CodePage(ACodePage) {}
  String Name;
  // 0 when the entry gives no listed character set: the document's page
  // applies.
  int32_t CodePage = 0;
};

// Font number to font; the first definition of a number wins. Owning.
class TRTFFontTable : public THtIdObjectDictionary {
 public:
  TRTFFontTable() : THtIdObjectDictionary(16, true) {}
  // Null when the number has no entry.
  const TRTFFont* Font(int32_t Number) const;
  // False, and Font freed, when the number is taken or the table is full.
  bool AddFont(int32_t Number, TRTFFont* Font);
};

// The code page of a \fcharset value; 0 when not listed, 2 for the symbol set.
int32_t CharsetToCodePage(int64_t Charset);
// The code page of a \lang identifier; Current when the identifier is not
// listed.
int32_t LangToCodePage(int64_t Lang, int32_t Current);

}  // namespace vyk
