#include "vyk/htoffice/word/WordDateField.h"

#include <algorithm>
#include <optional>

#include "vyk/htutils/DateFormat.h"

namespace vyk {

namespace {

using platform::String;

bool IsBlank(char16_t C) { return C == u' ' || C == u'\t' || C == u'\r' || C == u'\n'; }

char16_t Lower(char16_t C) { return C >= u'A' && C <= u'Z' ? static_cast<char16_t>(C + 32) : C; }

char16_t Upper(char16_t C) { return C >= u'a' && C <= u'z' ? static_cast<char16_t>(C - 32) : C; }

// Text the formatter copies as it is; a double quote cannot stand inside double quotes.
void AppendLiteral(String& Out, std::u16string_view Text) {
  size_t from = 0;
  while (from < Text.size()) {
    const size_t quote = Text.find(u'"', from);
    const size_t end = quote == std::u16string_view::npos ? Text.size() : quote;
    if (end > from) {
      Out += u'"';
      Out += Text.substr(from, end - from);
      Out += u'"';
    }
    if (quote == std::u16string_view::npos) break;
    Out += u"'\"'";
    from = quote + 1;
  }
}

// The picture after "\@": quoted to its closing quote (none without one), else up to a
// blank or a backslash. Empty when the instruction has no picture.
std::optional<String> PictureOf(std::u16string_view Instruction) {
  const size_t at = Instruction.find(u"\\@");
  if (at == std::u16string_view::npos) return std::nullopt;
  size_t i = at + 2;
  while (i < Instruction.size() && IsBlank(Instruction[i])) ++i;
  if (i < Instruction.size() && Instruction[i] == u'"') {
    const size_t close = Instruction.find(u'"', i + 1);
    if (close == std::u16string_view::npos) return std::nullopt;
    return String(Instruction.substr(i + 1, close - i - 1));
  }
  size_t end = i;
  while (end < Instruction.size() && !IsBlank(Instruction[end]) && Instruction[end] != u'\\') ++end;
  return String(Instruction.substr(i, end - i));
}

}  // namespace

String TranslateDatePicture(std::u16string_view P) {
  String out;
  // A token of the formatter; one right after another of its letter gets an empty
  // literal between them, so that the formatter does not read them as one.
  const auto token = [&out](std::u16string_view Token) {
    if (!out.empty() && Lower(out.back()) == Token[0]) out += u"\"\"";
    out += Token;
  };
  size_t i = 0;
  while (i < P.size()) {
    const char16_t c = P[i];
    size_t n = 1;
    while (i + n < P.size() && P[i + n] == c) ++n;
    switch (c) {
      case u'\'': {
        const size_t close = P.find(u'\'', i + 1);
        const size_t end = close == std::u16string_view::npos ? P.size() : close;
        AppendLiteral(out, P.substr(i + 1, end - i - 1));
        i = end == P.size() ? end : end + 1;
        break;
      }
      case u'A':
      case u'P':
      case u'a':
      case u'p': {
        bool ampm = P.size() - i >= 5;
        for (size_t k = 0; ampm && k < 5; ++k) ampm = Upper(P[i + k]) == u"AM/PM"[k];
        if (!ampm) {
          AppendLiteral(out, P.substr(i, 1));
          ++i;
          break;
        }
        // Deliberately the formatter's marker, not a quoted "AM" or "PM": it also makes
        // the hours 12-hour ones, as Word writes them beside a marker.
        token(c == u'a' || c == u'p' ? u"am/pm" : u"AM/PM");
        i += 5;
        break;
      }
      case u'D':
      case u'd':
      case u'M': {
        const size_t k = std::min<size_t>(n, 4);
        token(String(k, c == u'M' ? u'm' : u'd'));
        i += k;
        break;
      }
      case u'H':
      case u'h':
        token(n == 1 ? u"h" : u"hh");
        i += n;
        break;
      case u'm':
        token(n == 1 ? u"n" : u"nn");
        i += n;
        break;
      case u's':
        token(n == 1 ? u"s" : u"ss");
        i += n;
        break;
      case u'Y':
      case u'y':
        token(n < 4 ? u"yy" : u"yyyy");
        i += n;
        break;
      case u'"':
        ++i;
        break;
      default:
        AppendLiteral(out, P.substr(i, 1));
        ++i;
        break;
    }
  }
  return out;
}

String FormatDateField(std::u16string_view Instruction) {
  const TDateTime now = HtNow();
  const std::optional<String> picture = PictureOf(Instruction);
  if (!picture || picture->empty()) {
    size_t start = 0;
    while (start < Instruction.size() && IsBlank(Instruction[start])) ++start;
    const bool time = Instruction.substr(start).starts_with(u"TIME");
    return HtFormatDateTime(time ? kHtShortTimeFormat : kHtShortDateFormat, now);
  }
  String format = TranslateDatePicture(*picture);
  if (format.empty()) format = kHtShortDateFormat;
  return HtFormatDateTime(format, now);
}

}  // namespace vyk
