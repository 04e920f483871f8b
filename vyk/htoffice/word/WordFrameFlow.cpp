// Paragraph frames that hold nothing but pictures placed outside the text: such a frame
// keeps its place in the flow but no height, so that the text after it does not move
// down by pictures that stand to its left.
#include <algorithm>
#include <cstdint>

#include "vyk/htmlpars/HtmlNode.h"
#include "vyk/htoffice/word/WordDocument.h"
#include "vyk/htoffice/word/WordFrame.h"

namespace vyk {

namespace {

// Pictures lie wholly left of the frame when they end this far before its left edge.
constexpr int32_t kOutFlowSlackPx = 8;
// This is matched letter for letter: a space after a colon or another property between the two
// makes the frame not qualify.
constexpr std::u16string_view kRelativeTop = u"position:relative;top:0px;";

// Only ASCII letters are lowered, which is enough for the tag and attribute names compared here.
char16_t Lower(char16_t C) { return C >= u'A' && C <= u'Z' ? static_cast<char16_t>(C + 32) : C; }

bool IsBlank(char16_t C) { return C == u'\t' || C == u'\n' || C == u'\r' || C == u' '; }

bool IsNameChar(char16_t C) { return !IsBlank(C) && C != u'=' && C != u'>' && C != u'/' && C != u'"'; }

bool Contains(std::u16string_view S, std::u16string_view Part) { return S.find(Part) != std::u16string_view::npos; }

// A leading whole number, with its sign; none when no digit follows.
bool ReadInteger(std::u16string_view S, int64_t& Value) {
  // Text after the digits is ignored, so "120px" gives 120. When no digit is found, Value keeps
  // what the caller put there.
  size_t i = 0;
  while (i < S.size() && IsBlank(S[i])) ++i;
  bool negative = false;
  if (i < S.size() && (S[i] == u'-' || S[i] == u'+')) negative = S[i++] == u'-';
  const size_t digits = i;
  int64_t v = 0;
  // Clamping at every digit keeps a long number from overflowing and lets the result fit 32 bits.
  for (; i < S.size() && S[i] >= u'0' && S[i] <= u'9'; ++i) v = std::min<int64_t>(v * 10 + (S[i] - u'0'), INT32_MAX);
  if (i == digits) return false;
  Value = negative ? -v : v;
  return true;
}

// "f" and a whole number: a class of the style indexer.
bool IsIndexerClass(std::u16string_view Value) {
  // "f12" passes; "f" alone and "foo" do not.
  if (Value.size() < 2 || Value[0] != u'f') return false;
  return std::all_of(Value.begin() + 1, Value.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
}

// Tells whether an attribute leaves the content plain, and as a side effect adds up the picture
// widths. A style is refused when it mentions one of the four words anywhere, so "border-left" is
// refused too.
bool AllowedAttribute(std::u16string_view Tag, std::u16string_view Name, std::u16string_view Value,
                      TCellMarkupScan& Scan) {
  if (Name == u"style")
    return !Contains(Value, u"border") && !Contains(Value, u"background") && !Contains(Value, u"position") &&
           !Contains(Value, u"float");
  if (Name == u"class") return Value.empty() || IsIndexerClass(Value);
  if (Tag != u"img") return false;
  if (Name == u"width") {
    int64_t width = 0;
    // A width that is no number is still allowed but adds nothing to the sum.
    if (ReadInteger(Value, width)) Scan.ImageWidthSum += width;
    return true;
  }
  return Name == u"height" || Name == u"src" || Name == u"alt" || Name == u"loading";
}

}  // namespace

// Walks the markup once and stops at the first text or foreign markup, so the picture count and
// width sum are complete only when both flags are false.
TCellMarkupScan ScanCellMarkup(std::u16string_view Markup) {
  TCellMarkupScan scan;
  size_t i = 0;
  const size_t n = Markup.size();
  while (i < n && !scan.HasText && !scan.HasOtherMarkup) {
    const char16_t c = Markup[i];
    if (c != u'<') {
      // Of the entities only this one counts as blank; the ampersand of another one is taken as
      // text.
      if (Markup.substr(i, 6) == u"&nbsp;") {
        i += 6;
      } else if (IsBlank(c)) {
        ++i;
      } else {
        scan.HasText = true;
      }
      continue;
    }
    ++i;
    const bool end = i < n && Markup[i] == u'/';
    if (end) ++i;
    String tag;
    while (i < n && IsNameChar(Markup[i])) tag.push_back(Lower(Markup[i++]));
    // A comment is read as a tag whose name begins with "!--", so it counts as other markup.
    if (end ? tag != u"div" && tag != u"span" : tag != u"div" && tag != u"span" && tag != u"br" && tag != u"img") {
      scan.HasOtherMarkup = true;
      break;
    }
    if (!end && tag == u"img") ++scan.ImageCount;
    // The attributes up to the tag's end.
    while (i < n && Markup[i] != u'>' && !scan.HasOtherMarkup) {
      if (IsBlank(Markup[i]) || Markup[i] == u'/') {
        ++i;
        continue;
      }
      String name;
      while (i < n && IsNameChar(Markup[i])) name.push_back(Lower(Markup[i++]));
      std::u16string_view value;
      if (i < n && Markup[i] == u'=') {
        ++i;
        if (i < n && Markup[i] == u'"') {
          const size_t close = Markup.find(u'"', i + 1);
          // A value without its closing quote runs to the end of the markup.
          const size_t stop = close == std::u16string_view::npos ? n : close;
          value = Markup.substr(i + 1, stop - i - 1);
          i = stop == n ? n : stop + 1;
        } else {
          // Only double-quoted values are read; an unquoted one is passed over.
          while (i < n && !IsBlank(Markup[i]) && Markup[i] != u'>') ++i;
        }
      }
      // A stray quote is neither blank, name nor equals sign, so without this step the loop would
      // stay on it for ever.
      if (name.empty()) {
        ++i;
        continue;
      }
      if (!AllowedAttribute(tag, name, value, scan)) scan.HasOtherMarkup = true;
    }
    if (i < n) ++i;
  }
  return scan;
}

int32_t CssIntValue(std::u16string_view Style, std::u16string_view Name) {
  // The leading semicolon lets the first property match as well, and keeps "left:" from matching
  // inside "margin-left:". For "margin-left:5px;left:-40px" the result is -40.
  const String style = u";" + String(Style);
  const size_t at = style.find(u";" + String(Name));
  if (at == String::npos) return 0;
  const size_t from = at + 1 + Name.size();
  // A missing delimiter gives npos, the largest value, so the minimum picks the one that exists.
  const size_t stop = std::min(style.find(u'p', from), style.find(u';', from));
  int64_t value = 0;
  const std::u16string_view text = std::u16string_view(style).substr(from, stop == String::npos ? String::npos : stop - from);
  return ReadInteger(text, value) ? static_cast<int32_t>(value) : 0;
}

String FrameOutFlowStyle(const String& Style, THtNode* Node, bool Wrap) {
  auto* node = dynamic_cast<THtmlNode*>(Node);
  if (!node || !Contains(Style, kRelativeTop) || !Contains(Style, u"max-width") || Contains(Style, u"float:")) return {};
  const TCellMarkupScan scan = ScanCellMarkup(node->InnerHTML());
  if (scan.HasText || scan.HasOtherMarkup) return {};
  if (scan.ImageCount > 0) {
    // Without a known width it cannot be shown that the pictures end left of the frame.
    if (scan.ImageWidthSum == 0) return {};
    const int64_t left = CssIntValue(Style, u"left:");
    const int64_t width = std::max<int64_t>(CssIntValue(Style, u"width:"), scan.ImageWidthSum);
    // With a width of 200 px, a left of -220 px gives -12 and the height is dropped; a left of
    // -205 px gives 3 and the frame stays.
    if (left + width + kOutFlowSlackPx > 0) return {};
  } else if (Wrap) {
    return {};
  }
  String changed = Style;
  // The search cannot fail here, as the style was tested for this text at the top.
  changed.insert(changed.find(kRelativeTop) + kRelativeTop.size(), u"height:0px;");
  return changed;
}

void TWordDocument::FrameOutFlow(THtNode* Frame, bool Wrap) {
  if (!Frame) return;
  const String style = FrameOutFlowStyle(Frame->GetAttribute(u"style"), Frame, Wrap);
  // An empty result means no change, so the existing style must not be overwritten with it.
  if (!style.empty()) Frame->SetAttr(u"style", style);
}

}  // namespace vyk
