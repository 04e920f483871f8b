/*
 * Plain string functions over the names inside a zip package; they hold no state and open nothing.
 * Cutting a name at its slashes is the shared base: normalising, comparing name endings and
 * building a relative directory each work on such segments. The segments are views into the string
 * they were cut from, so that string has to outlive them. Letter case is folded for A to Z alone.
 */
#include "vyk/htoffice/ebook/EpubPaths.h"

#include <string>
#include <vector>

namespace vyk {

namespace {

char16_t Lower(char16_t C) { return C >= u'A' && C <= u'Z' ? static_cast<char16_t>(C + 32) : C; }

// Only S is folded, so Prefix has to be given in lower case.
bool StartsWithNoCase(std::u16string_view S, std::u16string_view Prefix) {
  if (S.size() < Prefix.size()) return false;
  for (size_t i = 0; i < Prefix.size(); ++i)
    if (Lower(S[i]) != Prefix[i]) return false;
  return true;
}

bool EqualNoCase(std::u16string_view A, std::u16string_view B) {
  if (A.size() != B.size()) return false;
  for (size_t i = 0; i < A.size(); ++i)
    if (Lower(A[i]) != Lower(B[i])) return false;
  return true;
}

// The result has at least one segment: "" gives one empty segment and "a/" gives "a" and "".
// RelativeDirectory relies on this when it calls pop_back unchecked.
std::vector<std::u16string_view> Segments(std::u16string_view S) {
  std::vector<std::u16string_view> out;
  size_t from = 0;
  while (true) {
    const size_t slash = S.find(u'/', from);
    out.push_back(S.substr(from, slash == std::u16string_view::npos ? std::u16string_view::npos : slash - from));
    if (slash == std::u16string_view::npos) return out;
    from = slash + 1;
  }
}

int HexValue(char16_t C) {
  if (C >= u'0' && C <= u'9') return C - u'0';
  if (C >= u'a' && C <= u'f') return C - u'a' + 10;
  if (C >= u'A' && C <= u'F') return C - u'A' + 10;
  return -1;
}

bool IsValidUtf8(const std::string& Bytes) {
  size_t i = 0;
  while (i < Bytes.size()) {
    const uint8_t b = static_cast<uint8_t>(Bytes[i]);
    // The lead byte gives the length: 0xC3 >> 5 is 6, so two bytes. A continuation byte in lead
    // position, such as 0xA9, gives 0 and fails the run.
    const size_t len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    if (len == 0 || i + len > Bytes.size()) return false;
    for (size_t k = 1; k < len; ++k)
      if ((static_cast<uint8_t>(Bytes[i + k]) & 0xC0) != 0x80) return false;
    i += len;
  }
  return true;
}

}  // namespace

bool IsExternalReference(std::u16string_view S) {
  if (S.empty()) return true;
  for (std::u16string_view p : {u"data:", u"cid:", u"file:", u"//", u"http://", u"https://"})
    if (StartsWithNoCase(S, p)) return true;
  return false;
}

String NormalizeZipPath(std::u16string_view Path) {
  String s(Path);
  for (char16_t& c : s)
    if (c == u'\\') c = u'/';
  size_t lead = 0;
  while (lead < s.size() && s[lead] == u'/') ++lead;
  s.erase(0, lead);
  if (s.find(u'/') == String::npos) return s;
  // "OPS/./text/../img//a.png" leaves OPS, img and a.png here.
  std::vector<std::u16string_view> kept;
  for (std::u16string_view seg : Segments(s)) {
    if (seg.empty() || seg == u".") continue;
    if (seg == u"..") {
      if (!kept.empty()) kept.pop_back();
      continue;
    }
    kept.push_back(seg);
  }
  String out;
  for (size_t i = 0; i < kept.size(); ++i) {
    if (i) out += u'/';
    out += kept[i];
  }
  // The loop dropped the empty segment behind a trailing slash, so the slash is put back, but not
  // on an empty result: "a/../" gives "" and not "/".
  if (!out.empty() && s.back() == u'/') out += u'/';
  return out;
}

String PercentDecode(std::u16string_view Name) {
  if (Name.find(u'%') == std::u16string_view::npos) return String(Name);
  String out;
  size_t i = 0;
  while (i < Name.size()) {
    if (Name[i] == u'%' && i + 2 < Name.size() && HexValue(Name[i + 1]) >= 0 && HexValue(Name[i + 2]) >= 0) {
      const size_t start = i;
      std::string bytes;
      // The whole run is gathered before decoding because one character may take several escapes:
      // "%C3%A9" is one letter, while either half alone is not valid UTF-8.
      while (i + 2 < Name.size() && Name[i] == u'%' && HexValue(Name[i + 1]) >= 0 && HexValue(Name[i + 2]) >= 0) {
        bytes += static_cast<char>(HexValue(Name[i + 1]) * 16 + HexValue(Name[i + 2]));
        i += 3;
      }
      if (IsValidUtf8(bytes))
        out += platform::Utf8ToString(bytes);
      else
        out += Name.substr(start, i - start);
      continue;
    }
    out += Name[i++];
  }
  return out;
}

int32_t CommonTrailingSegments(std::u16string_view A, std::u16string_view B) {
  const std::vector<std::u16string_view> a = Segments(A), b = Segments(B);
  int32_t n = 0;
  while (static_cast<size_t>(n) < a.size() && static_cast<size_t>(n) < b.size() &&
         a[a.size() - 1 - static_cast<size_t>(n)] == b[b.size() - 1 - static_cast<size_t>(n)])
    ++n;
  return n;
}

// From "OPS/text/ch1.xhtml" to "OPS/Images/a.png" OPS is shared, text becomes "../" and the result
// is "../Images/". A directory passed as Base needs its closing slash, or its last segment is
// taken for a file name and dropped.
String RelativeDirectory(std::u16string_view Base, std::u16string_view Target) {
  const String base = NormalizeZipPath(Base), target = NormalizeZipPath(Target);
  std::vector<std::u16string_view> baseDirs = Segments(base);
  baseDirs.pop_back();  // what follows the last "/"
  std::vector<std::u16string_view> targetDirs = Segments(target);
  targetDirs.pop_back();
  size_t shared = 0;
  while (shared < baseDirs.size() && shared < targetDirs.size() && EqualNoCase(baseDirs[shared], targetDirs[shared]))
    ++shared;
  String out;
  for (size_t i = shared; i < baseDirs.size(); ++i) out += u"../";
  for (size_t i = shared; i < targetDirs.size(); ++i) {
    out += targetDirs[i];
    out += u'/';
  }
  return out;
}

void AppendStyleText(String& Styles, std::u16string_view Text) {
  for (size_t i = 0; i < Text.size(); ++i) {
    Styles += Text[i];
    if (Text[i] == u'<' && i + 1 < Text.size() && Text[i + 1] == u'/') Styles += u'\\';
  }
}

}  // namespace vyk
