#include "vyk/htoffice/ScriptUrl.h"

#include <string>

namespace vyk {

namespace {

// Longer than any scheme asked about: reading stops there.
constexpr size_t kLongestScheme = 10;

bool IsAsciiLetter(char16_t C) { return (C >= u'a' && C <= u'z') || (C >= u'A' && C <= u'Z'); }

}  // namespace

bool IsScriptUrl(std::u16string_view Url) {
  std::u16string scheme;
  for (char16_t c : Url) {
    // Browsers drop these inside a scheme, so "java\tscript:" still runs.
    if (c == u'\t' || c == u'\n' || c == u'\r') continue;
    if (scheme.empty() && c <= u' ') continue;
    if (c == u':') return scheme == u"javascript" || scheme == u"vbscript" || scheme == u"data";
    const char16_t lower = c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
    if (scheme.empty()) {
      if (!IsAsciiLetter(c)) return false;
    } else if (!IsAsciiLetter(c) && !(c >= u'0' && c <= u'9') && c != u'+' && c != u'-' && c != u'.') {
      return false;
    }
    if (scheme.size() == kLongestScheme) return false;
    scheme += lower;
  }
  return false;
}

}  // namespace vyk
