#include "platform/rtl/String.h"

#include <cstdint>
#include <cstring>

#include <unicode/uchar.h>
#include <unicode/ustring.h>

namespace platform {

namespace {

constexpr char16_t kReplacement = 0xFFFD;

}  // namespace

// Decoding follows the Unicode "maximal subpart" practice (Unicode 15, 3.9 U+FFFD substitution).
String Utf8ToString(std::string_view text) {
  // Each byte gives at most one code unit (four-byte forms give two), so the result is
  // written in place into a string of the bytes' length and cut to size at the end.
  String out(text.size(), u'\0');
  char16_t* d = out.data();
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const size_t n = text.size();
  size_t i = 0;
  while (i < n) {
    unsigned char c = s[i];
    if (c < 0x80) {
      // Runs of ASCII are copied eight bytes at a time.
      *d++ = c;
      ++i;
      while (i + 8 <= n) {
        unsigned char b[8];
        std::memcpy(b, s + i, sizeof b);
        uint64_t word;
        std::memcpy(&word, b, sizeof word);
        if (word & 0x8080808080808080ull) break;
        for (int k = 0; k < 8; ++k) d[k] = b[k];
        d += 8;
        i += 8;
      }
      continue;
    }
    int need;
    char32_t cp;
    unsigned char lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
      need = 1;
      cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      need = 2;
      cp = c & 0x0F;
      if (c == 0xE0) lo = 0xA0;
      if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      need = 3;
      cp = c & 0x07;
      if (c == 0xF0) lo = 0x90;
      if (c == 0xF4) hi = 0x8F;
    } else {
      *d++ = kReplacement;
      ++i;
      continue;
    }
    size_t j = i + 1;
    bool ok = true;
    for (int k = 0; k < need; ++k, ++j) {
      if (j >= n) {
        ok = false;
        break;
      }
      unsigned char cc = s[j];
      unsigned char l = k == 0 ? lo : 0x80, h = k == 0 ? hi : 0xBF;
      if (cc < l || cc > h) {
        ok = false;
        break;
      }
      cp = (cp << 6) | (cc & 0x3F);
    }
    if (!ok) {
      *d++ = kReplacement;
      i = j;  // skip the maximal bad subpart, resume at the offending byte
      continue;
    }
    if (cp < 0x10000) {
      *d++ = static_cast<char16_t>(cp);
    } else {
      cp -= 0x10000;
      *d++ = static_cast<char16_t>(0xD800 + (cp >> 10));
      *d++ = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    }
    i = j;
  }
  out.resize(static_cast<size_t>(d - out.data()));
  return out;
}

std::string StringToUtf8(std::u16string_view text) {
  const char16_t* s = text.data();
  const size_t n = text.size();
  // Most text is ASCII: its leading run is found and copied without a look at each
  // unit's form, and the rest is measured first so that the bytes go straight into
  // a string of their final length.
  size_t ascii = 0;
  for (uint64_t word; ascii + 4 <= n; ascii += 4) {
    std::memcpy(&word, s + ascii, sizeof word);
    if (word & 0xFF80FF80FF80FF80ull) break;
  }
  while (ascii < n && s[ascii] < 0x80) ++ascii;
  size_t length = ascii;
  for (size_t i = ascii; i < n; ++i) {
    const char16_t c = s[i];
    if (c < 0x80) {
      length += 1;
    } else if (c < 0x800) {
      length += 2;
    } else if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      length += 4;
      ++i;
    } else {
      length += 3;  // lone surrogates too, as U+FFFD
    }
  }
  std::string out(length, '\0');
  char* d = out.data();
  for (size_t i = 0; i < ascii; ++i) d[i] = static_cast<char>(s[i]);
  d += ascii;
  for (size_t i = ascii; i < n; ++i) {
    char32_t c = s[i];
    if (c < 0x80) {
      *d++ = static_cast<char>(c);
      continue;
    }
    if (c < 0x800) {
      *d++ = static_cast<char>(0xC0 | (c >> 6));
      *d++ = static_cast<char>(0x80 | (c & 0x3F));
      continue;
    }
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
      *d++ = static_cast<char>(0xF0 | (c >> 18));
      *d++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      *d++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      *d++ = static_cast<char>(0x80 | (c & 0x3F));
      continue;
    }
    if (c >= 0xD800 && c <= 0xDFFF) c = kReplacement;
    *d++ = static_cast<char>(0xE0 | (c >> 12));
    *d++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *d++ = static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

String AsciiToString(std::string_view text) {
  return String(text.begin(), text.end());
}

bool SameText(std::u16string_view a, std::u16string_view b) {
  // ASCII folds to ASCII by A-Z alone, one code unit for one, and no character folds to
  // nothing: an ASCII prefix that differs, or that is all of one text, decides alone.
  const size_t common = a.size() < b.size() ? a.size() : b.size();
  size_t i = 0;
  for (; i < common; ++i) {
    char16_t x = a[i], y = b[i];
    if ((x | y) >= 0x80) break;
    if (x == y) continue;
    if (x >= u'A' && x <= u'Z') x = static_cast<char16_t>(x + 32);
    if (y >= u'A' && y <= u'Z') y = static_cast<char16_t>(y + 32);
    if (x != y) return false;
  }
  if (i == common) return a.size() == b.size();
  UErrorCode status = U_ZERO_ERROR;
  int result = u_strCaseCompare(a.data(), static_cast<int32_t>(a.size()), b.data(), static_cast<int32_t>(b.size()),
                                U_FOLD_CASE_DEFAULT, &status);
  return U_SUCCESS(status) && result == 0;
}

String LowerCase(std::u16string_view text) {
  // ASCII needs no tables; anything else goes through ICU's root locale, whose full
  // mapping may change the length (U+0130 becomes two code units).
  bool ascii = true;
  for (char16_t c : text)
    if (c >= 0x80) {
      ascii = false;
      break;
    }
  if (ascii) {
    String out(text);
    for (char16_t& c : out)
      if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
    return out;
  }
  String out(text.size(), u'\0');
  UErrorCode status = U_ZERO_ERROR;
  int32_t n = u_strToLower(out.data(), static_cast<int32_t>(out.size()), text.data(),
                           static_cast<int32_t>(text.size()), "", &status);
  if (status == U_BUFFER_OVERFLOW_ERROR) {
    out.assign(static_cast<size_t>(n), u'\0');
    status = U_ZERO_ERROR;
    n = u_strToLower(out.data(), n, text.data(), static_cast<int32_t>(text.size()), "", &status);
  }
  if (U_FAILURE(status)) return String(text);
  out.resize(static_cast<size_t>(n));
  return out;
}

String FormatString(std::u16string_view format, std::initializer_list<std::u16string_view> args) {
  String out;
  out.reserve(format.size() + 32);
  auto next = args.begin();
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] == u'%' && i + 1 < format.size()) {
      if (format[i + 1] == u's') {
        if (next != args.end()) out.append(*next++);
        ++i;
        continue;
      }
      if (format[i + 1] == u'%') {
        out.push_back(u'%');
        ++i;
        continue;
      }
    }
    out.push_back(format[i]);
  }
  return out;
}

}  // namespace platform
