/*
 * Parses integers and breaks text into display lines for painting. Text is split at LF first, then
 * each paragraph is consumed from the left: the longest fitting prefix is found by measuring, and
 * the cut moves back to a blank, hyphen or wide character where there is one. Tabs are expanded
 * per line, counted from that line's start, both when measuring and when storing, so the two
 * agree.
 */
#include "vyk/htmldraw/forms/FormText.h"

#include <algorithm>

#include "vyk/htcanvas/CanvasClass.h"
#include "vyk/htcanvas/TextRun.h"
#include "vyk/htutils/CharBidi.h"

namespace vyk {

int32_t HtParseHtmlInt(std::u16string_view Text, int32_t Default) {
  size_t i = 0;
  while (i < Text.size() &&
         (Text[i] == u'\t' || Text[i] == u'\n' || Text[i] == u'\f' || Text[i] == u'\r' || Text[i] == u' '))
    ++i;
  if (i < Text.size() && Text[i] == u'+') ++i;
  int64_t v = 0;
  bool digits = false;
  for (; i < Text.size() && Text[i] >= u'0' && Text[i] <= u'9'; ++i) {
    digits = true;
    v = v * 10 + (Text[i] - u'0');
    // Checked after each digit, so v stays small enough for the next multiplication in 64 bits.
    // "+12px" gives 12; "-5" has no digit where one is expected and gives Default.
    if (v > 2147483647) return Default;
  }
  return digits && v >= 1 ? int32_t(v) : Default;
}

String HtExpandTabs(const String& Text) {
  if (Text.find(u'\t') == String::npos) return Text;
  String out;
  out.reserve(Text.size() + 16);
  for (char16_t c : Text) {
    if (c != u'\t') {
      out += c;
      continue;
    }
    // A tab adds at least one space: "ab" grows to 8 columns, and text already at column 8 grows
    // to 16.
    do out += u' ';
    while (out.size() % 8 != 0);
  }
  return out;
}

String HtTrimTrailingSpaces(const String& Text) {
  size_t n = Text.size();
  while (n > 0 && Text[n - 1] == u' ') --n;
  return Text.substr(0, n);
}

bool HtIsWordChar(char16_t C) {
  return (C >= u'0' && C <= u'9') || (C >= u'a' && C <= u'z') || (C >= u'A' && C <= u'Z') || C >= 128;
}

bool HtIsWideBreakChar(char16_t C) {
  return (C >= 0x2E80 && C <= 0x9FFF) || (C >= 0xAC00 && C <= 0xD7AF) || (C >= 0xF900 && C <= 0xFAFF) ||
         (C >= 0xFF00 && C <= 0xFFEF);
}

namespace {

// Borrows the font and the style for one HtWrapLines call and must not outlive them.
struct TLineWrapper {
  float MaxWidth;
  THtCanvasClass Measurer;
  THtFont* Font;
  const THtTextStyle& Style;

  // Trailing blanks do not count: they vanish at a wrap point or hang at the text end.
  bool Fits(std::u16string_view Piece) const {
    const String shown = HtTrimTrailingSpaces(HtExpandTabs(String(Piece)));
    // Without a measurer or font everything fits, so each paragraph becomes one line.
    if (shown.empty() || !Measurer || !Font) return true;
    return Measurer->MeasureString(shown, Font, Style, 1, 1, -1) <= MaxWidth + 0.01f;
  }
};

// The code unit at S[I] (inside S) continues the cluster before it.
bool Continues(std::u16string_view S, size_t I) {
  return I > 0 && I < S.size() && HtClusterContinues(S.data(), S.data() + I, S.data() + S.size()) > 0;
}

void WrapParagraph(std::u16string_view S, const TLineWrapper& W, bool Wrap, size_t MaxLines,
                   std::vector<String>& Lines) {
  size_t p = 0;
  while (p < S.size() && Lines.size() < MaxLines) {
    const size_t rest = S.size() - p;
    // Gallop to a fitting length E and a first failing one F, then bisect between them.
    size_t e = 0, f = 0;
    // Lengths double until one fails or the rest fits. For "aaa bbb" in a width of three letters,
    // 1, 2 and 4 fit (the blank weighs nothing) and 7 fails; bisecting tries 5, which fails, and
    // leaves e = 4.
    for (size_t len = 1;; len *= 2) {
      const size_t l = std::min(len, rest);
      if (!W.Fits(S.substr(p, l))) {
        f = l;
        break;
      }
      e = l;
      if (l == rest) break;
    }
    if (e >= rest) {
      Lines.push_back(HtExpandTabs(String(S.substr(p))));
      return;
    }
    while (f - e > 1) {
      const size_t mid = (e + f) / 2;
      if (W.Fits(S.substr(p, mid)))
        e = mid;
      else
        f = mid;
    }
    // Even when the first unit is too wide, one is taken, so the paragraph always advances.
    e = std::max<size_t>(e, 1);
    if (!Wrap) {
      size_t n = std::min(e + 1, rest);
      while (p + n < S.size() && Continues(S, p + n)) ++n;
      Lines.push_back(HtExpandTabs(String(S.substr(p, n))));
      return;
    }
    // A cluster is never split; one wider than the line stays whole.
    size_t n = e;
    while (n > 1 && Continues(S, p + n)) --n;
    while (p + n < S.size() && Continues(S, p + n)) ++n;
    bool found = false;
    // Runs back from the last unit taken. In "aaa bbb" with n = 4 it meets the blank at index 3 at
    // once, stores "aaa" and goes on at "bbb".
    for (size_t i = p + n; i-- > p;) {
      const char16_t c = S[i];
      if (c == u' ' || c == u'\t') {
        Lines.push_back(HtExpandTabs(String(S.substr(p, i - p))));
        p = i + 1;
        while (p < S.size() && (S[p] == u' ' || S[p] == u'\t')) ++p;
        found = true;
        break;
      }
      // A hyphen stays at the end of its line, but counts only after a word character:
      // "well-known" may break there, " -5" may not.
      const bool hyphen = c == u'-' && i != p && HtIsWordChar(S[i - 1]);
      if ((hyphen || HtIsWideBreakChar(c)) && !Continues(S, i + 1)) {
        Lines.push_back(HtExpandTabs(String(S.substr(p, i + 1 - p))));
        p = i + 1;
        found = true;
        break;
      }
    }
    // A word with no break inside is cut at n, which is at least 1.
    if (!found) {
      Lines.push_back(HtExpandTabs(String(S.substr(p, n))));
      p += n;
    }
  }
}

}  // namespace

std::vector<String> HtWrapLines(const String& Text, float MaxWidth, int32_t MaxLines, bool Wrap,
                                THtCanvasClass Measurer, THtFont* Font, const THtTextStyle& Style) {
  std::vector<String> lines;
  if (MaxLines <= 0) return lines;
  const size_t maxLines = size_t(MaxLines);
  const TLineWrapper wrapper{MaxWidth, Measurer, Font, Style};
  const std::u16string_view text(Text);
  size_t start = 0;
  while (lines.size() < maxLines) {
    if (lines.size() == lines.capacity()) lines.reserve(lines.size() + 16);
    size_t end = text.find(u'\n', start);
    if (end == std::u16string_view::npos) end = text.size();
    const std::u16string_view paragraph = text.substr(start, end - start);
    if (paragraph.empty())
      lines.emplace_back();
    else
      WrapParagraph(paragraph, wrapper, Wrap, maxLines, lines);
    // Tested after the paragraph is stored, so empty text gives one empty line and "a\n" gives "a"
    // and an empty line.
    if (end >= text.size()) break;
    start = end + 1;
  }
  return lines;
}

}  // namespace vyk
