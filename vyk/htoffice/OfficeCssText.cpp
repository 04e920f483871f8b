#include "vyk/htoffice/OfficeCssText.h"

#include "vyk/htmlpars/HtNode.h"
#include "vyk/htutils/StringUtils.h"

namespace vyk {

namespace {

bool IsAsciiBlank(char16_t C) { return C == u'\t' || C == u'\n' || C == u'\r' || C == u' '; }

String Trimmed(std::u16string_view S) {
  size_t a = 0;
  size_t b = S.size();
  while (a < b && S[a] <= u' ') ++a;
  while (b > a && S[b - 1] <= u' ') --b;
  return String(S.substr(a, b - a));
}

char16_t AsciiLower(char16_t C) { return C >= u'A' && C <= u'Z' ? static_cast<char16_t>(C + 32) : C; }

// The value without any "!important", in any case.
String WithoutImportant(std::u16string_view Value) {
  static constexpr std::u16string_view kImportant = u"!important";
  String out;
  size_t i = 0;
  while (i < Value.size()) {
    bool hit = i + kImportant.size() <= Value.size();
    for (size_t k = 0; hit && k < kImportant.size(); ++k) hit = AsciiLower(Value[i + k]) == kImportant[k];
    if (hit) {
      i += kImportant.size();
      continue;
    }
    out += Value[i++];
  }
  return out;
}

}  // namespace

String FirstFontFamily(std::u16string_view Value) {
  const String v = Trimmed(WithoutImportant(Value));
  if (v.empty()) return {};
  if (v[0] == u'\'' || v[0] == u'"') {
    const size_t close = v.find(v[0], 1);
    if (close == String::npos || close == 1) return {};
    return v.substr(1, close - 1);
  }
  const size_t comma = v.find(u',');
  return comma == String::npos ? v : Trimmed(std::u16string_view(v).substr(0, comma));
}

bool ParseCssPoints(std::u16string_view Value, double& Points) {
  Points = 0;
  String v = Trimmed(WithoutImportant(Value));
  for (char16_t& c : v) c = AsciiLower(c);
  if (v.size() < 3) return false;
  const std::u16string_view unit = std::u16string_view(v).substr(v.size() - 2);
  if (unit != u"pt" && unit != u"px") return false;
  double whole = 0;
  double scale = 1;
  bool point = false;
  bool nonZero = false;
  for (size_t i = 0; i + 2 < v.size(); ++i) {
    const char16_t c = v[i];
    if (c == u'.') {
      if (point) return false;
      point = true;
    } else if (c >= u'0' && c <= u'9') {
      nonZero = nonZero || c != u'0';
      if (point) {
        scale /= 10;
        whole += (c - u'0') * scale;
      } else {
        whole = whole * 10 + (c - u'0');
      }
    } else {
      return false;
    }
  }
  if (!nonZero && !point) return false;
  Points = unit == u"pt" ? whole : whole * 0.75;
  return true;
}

String CssPropValue(std::u16string_view StyleText, std::u16string_view Name) {
  if (Name.empty()) return {};
  String result;
  for (size_t at = StyleText.find(Name); at != std::u16string_view::npos; at = StyleText.find(Name, at + 1)) {
    if (at > 0) {
      const char16_t before = StyleText[at - 1];
      if (!IsAsciiBlank(before) && before != u';' && before != u'{') continue;
    }
    size_t i = at + Name.size();
    while (i < StyleText.size() && (StyleText[i] == u'\t' || StyleText[i] == u' ')) ++i;
    if (i >= StyleText.size() || StyleText[i] != u':') continue;
    const size_t from = i + 1;
    size_t to = from;
    while (to < StyleText.size() && StyleText[to] != u';' && StyleText[to] != u'}') ++to;
    result = Trimmed(StyleText.substr(from, to - from));
  }
  return result;
}

bool IsBlankText(std::u16string_view Text) {
  for (char16_t c : Text)
    if (!IsAsciiBlank(c)) return false;
  return true;
}

bool IsFootnoteFloatBlank(const THtNode* Node, std::u16string_view Text) {
  if (!Node || !Node->GetAttribute(u"style").starts_with(u"float:footnote")) return false;
  for (char16_t c : Text)
    if (c != 2 && c != 0xA0 && !IsAsciiBlank(c)) return false;
  return true;
}

bool HasClassWord(std::u16string_view List, std::u16string_view Word) {
  const String list = u" " + String(List) + u" ";
  const String word = u" " + String(Word) + u" ";
  return list.find(word) != String::npos;
}

void AppendStyle(THtNode* Node, std::u16string_view Declarations) {
  if (!Node) return;
  String style = Node->GetAttribute(u"style");
  size_t end = style.size();
  while (end > 0 && style[end - 1] <= u' ') --end;
  if (end > 0 && style[end - 1] != u';') style += u';';
  style += Declarations;
  Node->SetAttr(u"style", style);
}

bool IsInStyleChain(const THtNode* Start, std::span<const THtNode* const> Visited, int32_t High, const THtNode* Node) {
  if (Node == Start) return true;
  for (int32_t i = 0; i <= High && static_cast<size_t>(i) < Visited.size(); ++i)
    if (Visited[static_cast<size_t>(i)] == Node) return true;
  return false;
}

bool DocxEvenAndOddHeaders(const THtNode* Settings) {
  if (!Settings) return false;
  const THtNode* node = Settings->FindNode(u"w:evenAndOddHeaders");
  if (!node) return false;
  if (!node->HasAttribute(u"w:val")) return true;
  const String val = node->GetAttribute(u"w:val");
  return val != u"0" && val != u"false" && val != u"off";
}

}  // namespace vyk
