// The limits on a reader's HTML: the process-wide hard ceiling MaxHtmlLength, past
// which no reader's HTML may grow (EHtOfficeTooLarge), and the soft MaxHtmlChars of a
// document, at which a multi-part reader stops adding parts.
#pragma once

#include <cstdint>

namespace vyk {

class THtOfficeDocument;

inline constexpr int32_t kDefaultMaxHtmlLength = 1073741800;
// The hard ceiling on the characters of HTML any reader builds.
extern int32_t MaxHtmlLength;

// Raises EHtOfficeTooLarge "The document is too large to be converted to HTML: more
// than %d characters" with MaxHtmlLength.
[[noreturn]] void RaiseHtmlTooLarge();
// Raises when MaxHtmlLength is less than CurrentLength + AddedLength.
void CheckSheetHtmlSize(int64_t CurrentLength, int64_t AddedLength);
void CheckSheetHtmlSize(int64_t Length);
// True ("stop") when the HTML has begun and the document's MaxHtmlChars is less than
// CurrentLength + AddedLength; the document is then marked Truncated.
bool CheckSoftHtmlLimit(THtOfficeDocument* Document, int64_t CurrentLength, int64_t AddedLength);

}  // namespace vyk
