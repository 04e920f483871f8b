#include "vyk/htmlcss/CSSClassRec.h"

#include "vyk/htdictionary.h"
#include "vyk/htmlcss/CSSChars.h"

namespace vyk {

TCSSClassRec MakeCSSClassRec(std::u16string_view Name) {
  TCSSClassRec rec;
  rec.o = String(Name);
  rec.s = rec.o;
  for (char16_t& c : rec.s) c = CSSLower(c);
  rec.hash = HtRSHash(rec.s);
  return rec;
}

}  // namespace vyk
