#include "vyk/htoffice/word/ListNumberFormats.h"

namespace vyk {

platform::String ListNfcToCss(int32_t Nfc) {
  switch (Nfc) {
    case 0:
    case 5:
    case 18:
    case 57:
      return u"decimal";
    case 1:
      return u"upper-roman";
    case 2:
      return u"lower-roman";
    case 3:
    case 6:
    case 7:
    case 22:
    case 59:
    case 61:
      return u"upper-alpha";
    case 4:
    case 58:
    case 60:
      return u"lower-alpha";
    case 23:
      return u"disc";
    default:
      return u"none";
  }
}

}  // namespace vyk
