#include "vyk/htoffice/HyperlinkField.h"

#include "vyk/htmlpars/LinkTargets.h"

namespace vyk {

using platform::String;

namespace {

bool IsBlank(char16_t C) { return C <= u' '; }

// One argument from At, which is left after it: quoted (with \\ and \" inside), or up
// to the next blank, quote or switch.
String ReadLinkArgument(std::u16string_view Text, size_t& At) {
  String value;
  if (Text[At] == u'"') {
    ++At;
    while (At < Text.size() && Text[At] != u'"') {
      if (Text[At] == u'\\' && At + 1 < Text.size() && (Text[At + 1] == u'\\' || Text[At + 1] == u'"')) ++At;
      value += Text[At++];
    }
    if (At < Text.size()) ++At;
    return value;
  }
  while (At < Text.size() && !IsBlank(Text[At]) && Text[At] != u'"') {
    if (Text[At] == u'\\' && At + 1 < Text.size()) {
      if (Text[At + 1] == u'\\') {
        ++At;
      } else if (!IsBlank(Text[At + 1])) {
        break;
      }
    }
    value += Text[At++];
  }
  return value;
}

String WithoutLineControls(std::u16string_view Text) {
  String out;
  for (char16_t c : Text)
    if (c != u'\t' && c != u'\n' && c != u'\r') out += c;
  size_t first = 0;
  size_t last = out.size();
  while (first < last && IsBlank(out[first])) ++first;
  while (last > first && IsBlank(out[last - 1])) --last;
  return out.substr(first, last - first);
}

}  // namespace

THyperlinkField ReadHyperlinkField(std::u16string_view Instruction) {
  constexpr size_t kStart = 9;  // after "HYPERLINK"
  THyperlinkField link;
  String target;
  String bookmark;
  bool hasTarget = false;
  bool hasBookmark = false;
  // The switch whose argument comes next: 0 none, 'd' dropped, 'l' bookmark, 'o' tooltip.
  char16_t pending = 0;
  size_t i = kStart;
  while (i < Instruction.size()) {
    const char16_t c = Instruction[i];
    if (IsBlank(c)) {
      ++i;
      continue;
    }
    if (c == u'\\' && i + 1 < Instruction.size() && !IsBlank(Instruction[i + 1]) && Instruction[i + 1] != u'\\') {
      switch (Instruction[i + 1]) {
        case u'#':
        case u'*':
        case u'@':
        case u'T':
        case u't':
          pending = u'd';
          break;
        case u'L':
        case u'l':
          pending = u'l';
          break;
        case u'O':
        case u'o':
          pending = u'o';
          break;
        default:
          pending = 0;
      }
      i += 2;
      continue;
    }
    String argument = ReadLinkArgument(Instruction, i);
    if (pending == u'l') {
      bookmark = std::move(argument);
      hasBookmark = true;
    } else if (pending == u'o') {
      link.Tooltip = std::move(argument);
      link.HasTooltip = true;
    } else if (pending == 0 && !hasTarget) {
      target = std::move(argument);
      hasTarget = true;
    }
    pending = 0;
  }
  target = WithoutLineControls(target);
  bookmark = WithoutLineControls(bookmark);
  if (!HtIsSafeLinkTarget(target)) return link;
  if (hasBookmark && !bookmark.empty()) target += u"#" + bookmark;
  link.Target = std::move(target);
  return link;
}

}  // namespace vyk
