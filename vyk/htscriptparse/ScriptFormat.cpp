/*
 * Fills a format text from a list of values in one pass from left to right, copying plain
 * characters and replacing each directive. For a directive it reads the optional parts, takes the
 * value, renders it by its type letter and pads the piece to the width. One cursor into the values
 * is shared by indexes, star parameters and directives, so the order in which they are read
 * decides which value each gets. Whatever cannot be filled throws through Invalid, and no partial
 * text is returned.
 */
#include "vyk/htscriptparse/ScriptFormat.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <string>

#include "vyk/htscriptparse/ScriptException.h"

namespace vyk {

namespace {

using platform::String;
using platform::Variant;

// Widths and precisions past this are refused: they would only pad.
constexpr int32_t kMaxFormatWidth = 4096;

[[noreturn]] void Invalid(const String& Fmt) {
  throw EHtScriptException(platform::FormatString(u"Format '%s' invalid or incompatible with argument", {Fmt}));
}

bool IsIntegerKind(const Variant& V) {
  switch (V.VType()) {
    case platform::varSmallint: case platform::varInteger: case platform::varShortInt: case platform::varByte:
    case platform::varWord: case platform::varLongWord: case platform::varInt64: case platform::varUInt64:
      return true;
    default:
      return false;
  }
}

// Text belongs to neither kind, so both the integer and the float directives try to convert it. An
// Integer given to %f is refused, as is a Double given to %d.
bool IsFloatKind(const Variant& V) {
  return V.VType() == platform::varSingle || V.VType() == platform::varDouble || V.VType() == platform::varCurrency;
}

String Ascii(const std::string& Text) { return platform::AsciiToString(Text); }

// Expects fixed notation. In "-1234567.50" the point is at 8, so commas go before positions 2 and
// 5: "-1,234,567.50". The test against start keeps "123" from beginning with one.
String WithThousands(const std::string& Fixed) {
  size_t start = Fixed[0] == '-' ? 1 : 0;
  size_t dot = Fixed.find('.');
  if (dot == std::string::npos) dot = Fixed.size();
  std::string out = Fixed.substr(0, start);
  for (size_t i = start; i < dot; ++i) {
    if (i > start && (dot - i) % 3 == 0) out += ',';
    out += Fixed[i];
  }
  out += Fixed.substr(dot);
  return Ascii(out);
}

}  // namespace

String HtFormatValues(const String& Fmt, const std::vector<Variant>& Values) {
  String out;
  size_t next = 0;
  auto take = [&](size_t& Index) -> const Variant& {
    // The check also covers an explicit index past the last value.
    if (Index >= Values.size()) Invalid(Fmt);
    return Values[Index++];
  };
  for (size_t i = 0; i < Fmt.size(); ++i) {
    char16_t c = Fmt[i];
    if (c != u'%') {
      out += c;
      continue;
    }
    if (++i >= Fmt.size()) Invalid(Fmt);
    if (Fmt[i] == u'%') {
      out += u'%';
      continue;
    }
    // [index:] [-] [width] [.precision] type
    auto number = [&](int32_t& Value, bool Star) -> bool {
      if (Star && i < Fmt.size() && Fmt[i] == u'*') {
        ++i;
        Value = platform::VarToInteger(take(next));
        return true;
      }
      bool any = false;
      Value = 0;
      while (i < Fmt.size() && Fmt[i] >= u'0' && Fmt[i] <= u'9') {
        Value = Value * 10 + (Fmt[i++] - u'0');
        // Tested after every digit, so a long run of digits is refused before Value can overflow.
        if (Value > kMaxFormatWidth) Invalid(Fmt);
        any = true;
      }
      return any;
    };
    int32_t width = 0;
    size_t mark = i;
    // Digits are an index only when a colon follows; otherwise they are read again as the width.
    // An index moves the shared cursor: in "%1:s %s" the second directive takes value 2.
    if (number(width, false) && i < Fmt.size() && Fmt[i] == u':') {
      next = static_cast<size_t>(width);
      ++i;
      width = 0;
    } else {
      i = mark;
    }
    bool left = false;
    if (i < Fmt.size() && Fmt[i] == u'-') {
      left = true;
      ++i;
    }
    number(width, true);
    int32_t precision = -1;
    if (i < Fmt.size() && Fmt[i] == u'.') {
      ++i;
      if (!number(precision, true)) precision = 0;
    }
    // A star can supply a negative number: as a width it is refused, as a precision it counts as
    // none given.
    if (i >= Fmt.size() || width < 0 || width > kMaxFormatWidth || precision > kMaxFormatWidth) Invalid(Fmt);
    // Setting this bit lowers an ASCII letter, so %D works as %d.
    char16_t type = Fmt[i] | 0x20;
    const Variant& v = take(next);
    String piece;
    // Leaves room for the 309 integer digits of the largest double besides the widest precision.
    char buffer[kMaxFormatWidth + 400];
    switch (type) {
      case u'd': case u'u': case u'x': {
        if (IsFloatKind(v)) Invalid(Fmt);
        int64_t n = platform::VarToInt64(v);
        int digits = precision < 0 ? 1 : precision;
        // %u keeps the low 32 bits. For %x an Integer -1 gives FFFFFFFF, an Int64 -1 sixteen F's.
        if (type == u'd')
          std::snprintf(buffer, sizeof buffer, "%.*" PRId64, digits, n);
        else if (type == u'u')
          std::snprintf(buffer, sizeof buffer, "%.*" PRIu32, digits, static_cast<uint32_t>(n));
        else
          std::snprintf(buffer, sizeof buffer, "%.*" PRIX64, digits,
                        IsIntegerKind(v) && v.VType() != platform::varInt64 && v.VType() != platform::varUInt64
                            ? static_cast<uint64_t>(static_cast<uint32_t>(n))
                            : static_cast<uint64_t>(n));
        piece = Ascii(buffer);
        break;
      }
      case u'f': case u'e': case u'g': case u'n': {
        if (IsIntegerKind(v)) Invalid(Fmt);
        double d = platform::VarToDouble(v);
        if (type == u'g' && precision < 0) {
          piece = platform::FloatToText(d);
        } else if (type == u'e') {
          // Precision counts significant digits here, one of them before the point: "%.3e" of
          // 1234.5 gives 1.23E+03.
          std::snprintf(buffer, sizeof buffer, "%.*E", precision < 0 ? 14 : std::max(precision - 1, 0), d);
          piece = Ascii(buffer);
        } else if (type == u'g') {
          std::snprintf(buffer, sizeof buffer, "%.*G", std::max(precision, 1), d);
          piece = Ascii(buffer);
        } else {
          std::snprintf(buffer, sizeof buffer, "%.*f", precision < 0 ? 2 : precision, d);
          piece = type == u'n' ? WithThousands(buffer) : Ascii(buffer);
        }
        break;
      }
      case u's':
        piece = platform::VarToString(v);
        // For text the precision is a maximum length: "%.2s" of "abc" gives "ab".
        if (precision >= 0 && piece.size() > static_cast<size_t>(precision)) piece.resize(static_cast<size_t>(precision));
        break;
      default:
        Invalid(Fmt);
    }
    if (piece.size() < static_cast<size_t>(width)) {
      String pad(static_cast<size_t>(width) - piece.size(), u' ');
      piece = left ? piece + pad : pad + piece;
    }
    out += piece;
  }
  return out;
}

}  // namespace vyk
