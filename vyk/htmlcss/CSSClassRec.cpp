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

TCSSSelectorClass MakeCSSSelectorClass(std::u16string_view Name, TCSSArena* Arena) {
  TCSSSelectorClass rec;
  bool upper = false;
  for (char16_t c : Name) upper |= CSSLower(c) != c;
  if (!Arena) {
    rec.o = Name;
    rec.s = Name;
  } else {
    rec.o = TCSSText::Refer(Arena->Keep(Name));
    rec.s = rec.o;
  }
  if (upper) {
    std::u16string lower(Name);
    for (char16_t& c : lower) c = CSSLower(c);
    rec.s = Arena ? TCSSText::Refer(Arena->Keep(lower)) : TCSSText(lower);
  }
  rec.hash = HtRSHash(rec.s.data(), static_cast<int32_t>(rec.s.size()));
  return rec;
}

}  // namespace vyk
