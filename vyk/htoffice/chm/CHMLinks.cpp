#include "vyk/htoffice/chm/CHMLinks.h"

#include <vector>

namespace vyk {

namespace {

bool StartsWith(std::u16string_view S, std::u16string_view Prefix) { return S.substr(0, Prefix.size()) == Prefix; }
bool EndsWith(std::u16string_view S, std::u16string_view Suffix) {
  return S.size() >= Suffix.size() && S.substr(S.size() - Suffix.size()) == Suffix;
}

bool IsLetter(char16_t C) { return (C >= u'a' && C <= u'z') || (C >= u'A' && C <= u'Z'); }

// "name:" before any "/", "\", "?" or "#": a scheme, or a drive letter.
bool HasScheme(std::u16string_view S) {
  for (size_t i = 0; i < S.size(); ++i) {
    const char16_t c = S[i];
    if (c == u':') return i > 0;
    if (!(IsLetter(c) || (i > 0 && ((c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.')))) return false;
  }
  return false;
}

void ReplaceAll(String& S, std::u16string_view From, std::u16string_view To) {
  for (size_t at = S.find(From); at != String::npos; at = S.find(From, at + To.size())) S.replace(at, From.size(), To);
}

// The help file's folder with its trailing delimiter.
String FolderOf(const String& FileName) {
  const size_t slash = FileName.find_last_of(u"/\\");
  return slash == String::npos ? String() : FileName.substr(0, slash + 1);
}

// The ending change of every link: ".htm" names the converter of help-file topics,
// ".html" that of their HTML form.
String ChangeEnding(std::u16string_view Href) {
  String out(Href);
  if (EndsWith(out, u".htm")) out.replace(out.size() - 4, 4, u".chm");
  else if (EndsWith(out, u".html")) out.replace(out.size() - 5, 5, u".chml");
  return out;
}

// Segments of a path by Delimiters, "." and empty ones dropped, ".." taken back; false
// when a ".." climbs above the first.
bool NormalSegments(std::u16string_view Path, std::u16string_view Delimiters, std::vector<String>& Segments) {
  size_t from = 0;
  while (from <= Path.size()) {
    size_t to = Path.find_first_of(Delimiters, from);
    if (to == std::u16string_view::npos) to = Path.size();
    const std::u16string_view segment = Path.substr(from, to - from);
    if (segment == u"..") {
      if (Segments.empty()) return false;
      Segments.pop_back();
    } else if (!segment.empty() && segment != u".") {
      Segments.emplace_back(segment);
    }
    from = to + 1;
  }
  return true;
}

String Join(const std::vector<String>& Segments, char16_t Delimiter) {
  String out;
  for (size_t i = 0; i < Segments.size(); ++i) {
    if (i) out += Delimiter;
    out += Segments[i];
  }
  return out;
}

}  // namespace

bool ResolveTopicPath(std::u16string_view Topic, std::u16string_view Link, String& Path) {
  if (HasScheme(Link) || StartsWith(Link, u"\\") || StartsWith(Link, u"//")) return false;
  std::vector<String> segments;
  if (!StartsWith(Link, u"/")) {
    const size_t slash = Topic.rfind(u'/');
    if (slash != std::u16string_view::npos && !NormalSegments(Topic.substr(0, slash), u"/", segments)) return false;
  }
  if (!NormalSegments(Link, u"/", segments)) return false;
  Path = Join(segments, u'/');
  return true;
}

String CHMResourcePath(std::u16string_view Topic, std::u16string_view Name) {
  if (StartsWith(Name, u"\\")) Name.remove_prefix(1);
  String path;
  return ResolveTopicPath(Topic, Name, path) ? path : String();
}

TCHMLink RewriteCHMLink(std::u16string_view Href, std::u16string_view Topic, const String& ChmFileName) {
  TCHMLink link;
  const String changed = ChangeEnding(Href);
  if (StartsWith(changed, u"ms-its:")) {
    String rest = changed.substr(7);
    ReplaceAll(rest, u"::", u"\\");
    ReplaceAll(rest, u"//", u"\\");
    ReplaceAll(rest, u"/", u"\\");
    while (StartsWith(rest, u"\\")) rest.erase(0, 1);
    // Deliberately stricter than a plain rewrite: the other help file lies beside this
    // one, so neither its name nor the topic in it may climb out or name a drive.
    std::vector<String> segments;
    if (HasScheme(rest) || !NormalSegments(rest, u"\\", segments) || segments.empty()) return link;
    link.Kind = TCHMLinkKind::clOtherFile;
    link.Href = u"doc?name=" + FolderOf(ChmFileName) + u"\\" + Join(segments, u'\\');
    return link;
  }
  if (StartsWith(changed, u"mailto") || StartsWith(changed, u"#") || StartsWith(changed, u"http:") ||
      StartsWith(changed, u"https:")) {
    link.Kind = TCHMLinkKind::clUnchanged;
    link.Href = changed;
    return link;
  }
  // The fragment and query stay as they are; the path is resolved inside the help file.
  const size_t cut = Href.find_first_of(u"#?");
  const std::u16string_view path = Href.substr(0, cut);
  const std::u16string_view tail = cut == std::u16string_view::npos ? std::u16string_view() : Href.substr(cut);
  String resolved;
  if (!ResolveTopicPath(Topic, path, resolved) || resolved.empty()) return link;
  link.Kind = TCHMLinkKind::clTopic;
  link.Target = resolved;
  link.Href = u"doc?name=" + ChmFileName + u"\\" + ChangeEnding(resolved + String(tail));
  return link;
}

}  // namespace vyk
