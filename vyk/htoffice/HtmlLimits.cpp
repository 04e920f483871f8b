#include "vyk/htoffice/HtmlLimits.h"

#include <string>

#include "vyk/htoffice/OfficeDocument.h"
#include "vyk/htoffice/OfficeErrors.h"

namespace vyk {

int32_t MaxHtmlLength = kDefaultMaxHtmlLength;

void RaiseHtmlTooLarge() {
  throw EHtOfficeTooLarge("The document is too large to be converted to HTML: more than " +
                          std::to_string(MaxHtmlLength) + " characters");
}

void CheckSheetHtmlSize(int64_t CurrentLength, int64_t AddedLength) {
  if (int64_t{MaxHtmlLength} < CurrentLength + AddedLength) RaiseHtmlTooLarge();
}

void CheckSheetHtmlSize(int64_t Length) { CheckSheetHtmlSize(Length, 0); }

bool CheckSoftHtmlLimit(THtOfficeDocument* Document, int64_t CurrentLength, int64_t AddedLength) {
  if (CurrentLength < 1 || Document->MaxHtmlChars >= CurrentLength + AddedLength) return false;
  Document->Truncated = true;
  return true;
}

}  // namespace vyk
