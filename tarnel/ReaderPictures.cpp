#include "tarnel/ReaderPictures.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>
#include <unordered_map>

#include "vyk/htutils/Digests.h"

namespace tarnel {

namespace {

using View = std::u16string_view;

constexpr View kDataImage = u"data:image/";
constexpr View kBase64 = u";base64,";

char16_t Lower(char16_t C) { return C >= u'A' && C <= u'Z' ? char16_t(C + 32) : C; }

bool EndsWithNoCase(View S, View Suffix) {
  if (S.size() < Suffix.size()) return false;
  S = S.substr(S.size() - Suffix.size());
  for (size_t i = 0; i < S.size(); ++i)
    if (Lower(S[i]) != Suffix[i]) return false;
  return true;
}

bool StartsWithNoCase(View S, View Prefix) {
  if (S.size() < Prefix.size()) return false;
  for (size_t i = 0; i < Prefix.size(); ++i)
    if (Lower(S[i]) != Prefix[i]) return false;
  return true;
}

bool IsBlank(char16_t C) { return C == u' ' || C == u'\t' || C == u'\n' || C == u'\r' || C == u'\f'; }

// A table: the payloads run to megabytes and repeat.
constexpr auto kBase64Chars = [] {
  std::array<bool, 128> t{};
  for (char16_t c = u'A'; c <= u'Z'; ++c) t[c] = true;
  for (char16_t c = u'a'; c <= u'z'; ++c) t[c] = true;
  for (char16_t c = u'0'; c <= u'9'; ++c) t[c] = true;
  t[u'+'] = t[u'/'] = t[u'='] = true;
  return t;
}();

bool IsBase64Char(char16_t C) { return C < 128 && kBase64Chars[C]; }

bool IsSubtypeChar(char16_t C) {
  return (C >= u'a' && C <= u'z') || (C >= u'A' && C <= u'Z') || (C >= u'0' && C <= u'9') || C == u'.' ||
         C == u'+' || C == u'-';
}

// The URI at the end of Before is a picture reference: src=, href= (xlink:href too) or
// url(, with or without its opening quote.
bool IsPictureReference(View Before) {
  if (!Before.empty() && (Before.back() == u'"' || Before.back() == u'\''))
    Before.remove_suffix(1);
  else if (Before.ends_with(u"&quot;"))
    Before.remove_suffix(6);
  else if (Before.ends_with(u"&#39;"))
    Before.remove_suffix(5);
  while (!Before.empty() && IsBlank(Before.back())) Before.remove_suffix(1);
  return EndsWithNoCase(Before, u"src=") || EndsWithNoCase(Before, u"href=") || EndsWithNoCase(Before, u"url(");
}

// Where the URI ends: a quote, a closing bracket, an entity or a blank.
bool EndsUri(char16_t C) { return C == u'"' || C == u'\'' || C == u')' || C == u'&' || IsBlank(C); }

class TInterner {
 public:
  TInterner(View AHtml, std::vector<vyk::THtBytes>& APictures) : FHtml(AHtml), FPictures(APictures) {}

  String Run() {
    String out;
    out.reserve(FHtml.size() < 65536 ? FHtml.size() : 65536);
    size_t at = 0;
    while (at < FHtml.size()) {
      const size_t lt = FHtml.find(u'<', at);
      if (lt == View::npos) break;
      const View rest = FHtml.substr(lt);
      if (rest.starts_with(u"<!--")) {
        const size_t close = FHtml.find(u"-->", lt + 4);
        at = close == View::npos ? FHtml.size() : close + 3;
        continue;
      }
      const bool opens = rest.size() > 1 && ((Lower(rest[1]) >= u'a' && Lower(rest[1]) <= u'z') || rest[1] == u'/');
      if (!opens) {
        at = lt + 1;
        continue;
      }
      at = WalkTag(out, lt);
      // A style element's rules are taken up to its end tag.
      if (StartsWithNoCase(rest, u"<style") && rest.size() > 6 && (rest[6] == u'>' || IsBlank(rest[6]))) {
        const size_t close = FindNoCase(u"</style", at);
        const size_t end = close == View::npos ? FHtml.size() : close;
        const View region = FHtml.substr(0, end);
        for (size_t p = region.find(kDataImage, at); p != View::npos;) {
          const size_t past = TakePicture(out, p, end);
          p = region.find(kDataImage, past > p ? past : p + 1);
        }
        at = end;
      }
    }
    out.append(FHtml.substr(FCopied));
    return out;
  }

 private:
  size_t FindNoCase(View What, size_t From) const {
    for (size_t at = FHtml.find(u"</", From); at != View::npos; at = FHtml.find(u"</", at + 2))
      if (StartsWithNoCase(FHtml.substr(at), What)) return at;
    return View::npos;
  }

  // Walks the tag that starts at At, quotes respected, taking each picture on the way;
  // answers where the tag ends (past its '>').
  size_t WalkTag(String& Out, size_t At) {
    char16_t quote = 0;
    size_t i = At + 1;
    while (i < FHtml.size()) {
      const char16_t c = FHtml[i];
      if (c == u'd') {
        if (const size_t past = TakePicture(Out, i, FHtml.size()); past > i) {
          i = past;
          continue;
        }
      }
      if (quote) {
        if (c == quote) quote = 0;
      } else if (c == u'"' || c == u'\'') {
        quote = c;
      } else if (c == u'>') {
        return i + 1;
      }
      ++i;
    }
    return FHtml.size();
  }

  // A data URI of a picture at P: answers the position past its base64 data (copying
  // the text before it and its name into Out when it is a picture reference), or P
  // when none starts there.
  size_t TakePicture(String& Out, size_t P, size_t End) {
    if (FHtml.substr(P, kDataImage.size()) != kDataImage) return P;
    size_t j = P + kDataImage.size();
    while (j < End && IsSubtypeChar(FHtml[j])) ++j;
    if (FHtml.substr(j, kBase64.size()) != kBase64) return P;
    const size_t from = j + kBase64.size();
    int32_t index = -1;
    size_t k = Known(from, End, index);
    if (k == from) {
      while (k < End && IsBase64Char(FHtml[k])) ++k;
      if (k == from || k >= End || !EndsUri(FHtml[k])) return k;
      index = IndexOf(FHtml.substr(from, k - from));
    } else if (k >= End || !EndsUri(FHtml[k])) {
      return k;
    }
    if (index < 0 || !IsPictureReference(FHtml.substr(FCopied, P - FCopied))) return k;
    Out.append(FHtml.substr(FCopied, P - FCopied));
    Out.append(TReaderPictures::kNamePrefix);
    Out.append(platform::AsciiToString(std::to_string(index)));
    FCopied = k;
    return k;
  }

  // Payloads are told apart by their first characters, then compared whole: a picture
  // repeated on every slide is compared where it lies instead of scanned again.
  static constexpr size_t kKeyChars = 64;

  // The end of a payload met before that starts at From (and its picture's index), or
  // From when none does.
  size_t Known(size_t From, size_t End, int32_t& Index) const {
    const View key = FHtml.substr(From, std::min(kKeyChars, End - From));
    const auto [first, last] = FIndex.equal_range(key);
    for (auto it = first; it != last; ++it) {
      const View payload = it->second.first;
      // As bytes: memcmp is many times faster than comparing code unit by code unit.
      if (End - From <= payload.size() ||
          std::memcmp(FHtml.data() + From, payload.data(), payload.size() * sizeof(char16_t)) != 0 ||
          IsBase64Char(FHtml[From + payload.size()]))
        continue;
      Index = it->second.second;
      return From + payload.size();
    }
    return From;
  }

  // The picture of these base64 data, decoded the first time; -1 when they decode to
  // nothing (the layout then meets the URI as written).
  int32_t IndexOf(View Payload) {
    const View key = Payload.substr(0, std::min(kKeyChars, Payload.size()));
    const auto [first, last] = FIndex.equal_range(key);
    for (auto it = first; it != last; ++it)
      if (it->second.first == Payload) return it->second.second;
    vyk::THtBytes bytes = vyk::HtBase64Decode(Payload);
    int32_t index = -1;
    if (!bytes.empty()) {
      index = int32_t(FPictures.size());
      FPictures.push_back(std::move(bytes));
    }
    FIndex.emplace(key, std::make_pair(Payload, index));
    return index;
  }

  View FHtml;
  std::vector<vyk::THtBytes>& FPictures;
  std::unordered_multimap<View, std::pair<View, int32_t>> FIndex;
  size_t FCopied = 0;
};

}  // namespace

String TReaderPictures::Intern(const String& Html) { return TInterner(Html, FPictures).Run(); }

const vyk::THtBytes* TReaderPictures::Find(const String& Url) const {
  const View prefix = kNamePrefix;
  if (!View(Url).starts_with(prefix)) return nullptr;
  const View digits = View(Url).substr(prefix.size());
  if (digits.empty() || digits.size() > 9) return nullptr;
  size_t index = 0;
  for (char16_t c : digits) {
    if (c < u'0' || c > u'9') return nullptr;
    index = index * 10 + size_t(c - u'0');
  }
  return index < FPictures.size() ? &FPictures[index] : nullptr;
}

}  // namespace tarnel
