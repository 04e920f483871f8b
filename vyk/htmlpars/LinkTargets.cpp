#include "vyk/htmlpars/LinkTargets.h"

#include <array>
#include <vector>

#include "vyk/htmlpars/Attributes.h"
#include "vyk/htmlpars/HtNode.h"

namespace vyk {

namespace {

// Longer than any scheme asked about.
constexpr size_t kLongestScheme = 10;

constexpr std::array<std::u16string_view, 5> kLinkSchemes = {u"http", u"https", u"mailto", u"ftp", u"tel"};
constexpr std::array<std::u16string_view, 7> kPictureTypes = {u"image/png",  u"image/jpeg", u"image/gif",
                                                              u"image/bmp",  u"image/webp", u"image/tiff",
                                                              u"image/bitmap"};

bool IsAsciiLetter(char16_t C) { return (C >= u'a' && C <= u'z') || (C >= u'A' && C <= u'Z'); }
char16_t AsciiLower(char16_t C) { return C >= u'A' && C <= u'Z' ? char16_t(C + 32) : C; }

enum class TScheme { None, Allowed, Data, Refused };

// WHATWG URL, basic URL parser: tabs and line breaks are removed anywhere, C0 controls
// and blanks before the address are passed over. RFC 3986, 3.1: a scheme is a letter
// followed by letters, digits, "+", "-" or ".", ending at the first ":"; an address
// without one is a relative reference. The text after "data:" goes to Rest.
TScheme SchemeOf(std::u16string_view Url, std::u16string* Rest = nullptr) {
  std::u16string scheme;
  size_t i = 0;
  while (i < Url.size() && Url[i] <= u' ') ++i;
  for (; i < Url.size(); ++i) {
    const char16_t c = Url[i];
    if (c == u'\t' || c == u'\n' || c == u'\r') continue;
    if (c == u':') break;
    const bool schemeChar = scheme.empty() ? IsAsciiLetter(c)
                                           : IsAsciiLetter(c) || (c >= u'0' && c <= u'9') || c == u'+' || c == u'-' ||
                                                 c == u'.';
    if (!schemeChar) return TScheme::None;
    // Longer than any scheme asked about: kept only as far as it tells them apart.
    if (scheme.size() <= kLongestScheme) scheme += AsciiLower(c);
  }
  if (i >= Url.size() || scheme.empty()) return TScheme::None;
  for (std::u16string_view allowed : kLinkSchemes)
    if (scheme == allowed) return TScheme::Allowed;
  if (scheme != u"data") return TScheme::Refused;
  if (Rest)
    for (++i; i < Url.size(); ++i)
      if (Url[i] != u'\t' && Url[i] != u'\n' && Url[i] != u'\r') *Rest += AsciiLower(Url[i]);
  return TScheme::Data;
}

}  // namespace

bool HtIsSafeLinkTarget(std::u16string_view Url) {
  const TScheme scheme = SchemeOf(Url);
  return scheme == TScheme::None || scheme == TScheme::Allowed;
}

String HtSafeLinkTarget(const String& Url) { return HtIsSafeLinkTarget(Url) ? Url : String(); }

bool HtIsSafePictureSource(std::u16string_view Url) {
  std::u16string rest;
  const TScheme scheme = SchemeOf(Url, &rest);
  if (scheme != TScheme::Data) return scheme == TScheme::None || scheme == TScheme::Allowed;
  // RFC 2397: data:[<mediatype>][;base64],<data>; the type ends at ";" or ",".
  const std::u16string_view type = std::u16string_view(rest).substr(0, rest.find_first_of(u";,"));
  for (std::u16string_view picture : kPictureTypes)
    if (type == picture) return true;
  return false;
}

namespace {

bool SameAscii(std::u16string_view A, std::u16string_view B) {
  if (A.size() != B.size()) return false;
  for (size_t i = 0; i < A.size(); ++i)
    if (AsciiLower(A[i]) != B[i]) return false;
  return true;
}

}  // namespace

bool HtIsScriptAttribute(std::u16string_view Name) {
  return (Name.size() > 2 && AsciiLower(Name[0]) == u'o' && AsciiLower(Name[1]) == u'n') || SameAscii(Name, u"srcdoc");
}

bool HtIsLinkAttribute(std::u16string_view Name) {
  for (std::u16string_view link : {u"href", u"xlink:href", u"action", u"formaction", u"cite", u"longdesc", u"data"})
    if (SameAscii(Name, link)) return true;
  return false;
}

bool HtIsPictureAttribute(std::u16string_view Name) {
  for (std::u16string_view picture : {u"src", u"poster", u"background", u"lowsrc", u"dynsrc"})
    if (SameAscii(Name, picture)) return true;
  return false;
}

int32_t HtDropScriptMarkup(THtNode* Root) {
  if (!Root) return 0;
  int32_t dropped = 0;
  // Iterative: passed-through markup can be deeper than the stack allows.
  std::vector<THtNode*> stack{Root};
  while (!stack.empty()) {
    THtNode* node = stack.back();
    stack.pop_back();
    if (THtAttributes* attributes = node->Attributes()) {
      for (int32_t i = attributes->Count() - 1; i >= 0; --i) {
        const String& name = attributes->GetName(i);
        const String& value = attributes->GetValue(i);
        if (HtIsScriptAttribute(name) || (HtIsLinkAttribute(name) && !HtIsSafeLinkTarget(value)) ||
            (HtIsPictureAttribute(name) && !HtIsSafePictureSource(value))) {
          attributes->ClearAttr(String(name));
          ++dropped;
        }
      }
    }
    for (int32_t i = node->Count() - 1; i >= 0; --i) {
      THtNode* child = node->ChildNodes(i);
      if (child && SameAscii(child->Tag(), u"script")) {
        node->DeleteChild(child);
        ++dropped;
      } else if (child) {
        stack.push_back(child);
      }
    }
  }
  return dropped;
}

}  // namespace vyk
