/*
 * Recognises symbol fonts, translates their codes to Unicode and writes symbol characters as HTML
 * spans. A symbol character may arrive as a private-use code or as a plain byte value, and the
 * functions bring both forms to one table index or one character reference. Replacement that
 * depends on a missing font asks the HtFamilyKnown hook, and without that hook the text stays as
 * it is. The script classifiers at the end stand apart and work from character ranges alone.
 */
#include "vyk/htoffice/SymbolFonts.h"

#include <string>

#include "vyk/htcanvas/FontHooks.h"
#include "vyk/htoffice/CssEscape.h"
#include "vyk/htoffice/SymbolFontTables.h"

namespace vyk {

namespace {

char16_t Lower(char16_t C) { return C >= u'A' && C <= u'Z' ? static_cast<char16_t>(C + 32) : C; }

bool SameIgnoringCase(std::u16string_view A, std::u16string_view B) {
  if (A.size() != B.size()) return false;
  for (size_t i = 0; i < A.size(); ++i)
    if (Lower(A[i]) != Lower(B[i])) return false;
  return true;
}

bool IsPrivateSymbol(char16_t Ch) { return Ch >= 0xF000 && Ch <= 0xF0FF; }

// The name a font value gives: up to its first comma, without quotes, trimmed.
String CleanFontName(std::u16string_view FontName) {
  const size_t comma = FontName.find(u',');
  if (comma != std::u16string_view::npos) FontName = FontName.substr(0, comma);
  String name;
  for (char16_t c : FontName)
    if (c != u'\'' && c != u'"') name += c;
  const size_t first = name.find_first_not_of(u" \t\r\n");
  // A value of nothing but quotes and blanks has no name left.
  if (first == String::npos) return {};
  return name.substr(first, name.find_last_not_of(u" \t\r\n") - first + 1);
}

String Decimal(int64_t V) { return platform::Utf8ToString(std::to_string(V)); }

String SpanStart(std::u16string_view FontName) {
  // The name stands between single quotes inside a double-quoted attribute, so it passes through
  // the CSS escaper first.
  return u"<span style=\"font-family: '" + CssEscapeFontFamily(FontName, false) + u"'\">";
}

}  // namespace

char16_t SymbolToUnicode(char16_t Code) {
  if (Code >= 0xF020 && Code <= 0xF0FF) {
    const char16_t to = symbol_tables::kSymbolPrivate[Code - 0xF020];
    // A zero entry hands the code back unchanged, so a caller can tell an unmapped private-use
    // character by its still being in that range.
    return to ? to : Code;
  }
  if (Code >= 0x20 && Code <= 0xFF) {
    const char16_t to = symbol_tables::kSymbolPlain[Code - 0x20];
    return to ? to : Code;
  }
  return Code;
}

// Compares whole names, so a value with quotes or a fallback list has to be reduced to its first
// family beforehand, as NonUnicodeFontText does.
bool IsSymbolFontName(std::u16string_view Name) {
  static constexpr std::u16string_view kNames[] = {u"symbol",    u"symbolmt",       u"wingdings",
                                                   u"wingdings 2", u"wingdings 3",  u"webdings",
                                                   u"marlett",   u"monotype sorts", u"zapfdingbats",
                                                   u"ms outlook"};
  for (std::u16string_view n : kNames)
    if (SameIgnoringCase(n, Name)) return true;
  return false;
}

TSymbolFontTable SymbolFontTable(std::u16string_view FontName) {
  const String name = CleanFontName(FontName);
  if (SameIgnoringCase(name, u"Wingdings 2")) return symbol_tables::kWingdings2;
  if (SameIgnoringCase(name, u"Wingdings 3")) return symbol_tables::kWingdings3;
  if (SameIgnoringCase(name, u"Webdings")) return symbol_tables::kWebdings;
  if (SameIgnoringCase(name, u"Monotype Sorts") || SameIgnoringCase(name, u"ZapfDingbats"))
    return symbol_tables::kDingbats;
  return nullptr;
}

int32_t SymbolCode(char16_t Ch) {
  if (Ch >= 0xF020 && Ch <= 0xF0FF) return Ch - 0xF000;
  // The plain blanks 32 and 160 are left out and get 0, so they stay blanks when a text is
  // translated.
  if ((Ch >= 33 && Ch <= 159) || (Ch >= 161 && Ch <= 255)) return Ch;
  return 0;
}

String SymbolFontToUnicodeText(std::u16string_view FontName, const String& Text) {
  const TSymbolFontTable table = SymbolFontTable(FontName);
  // Without the hook it is unknown whether the font is installed, and with the font installed its
  // own glyphs show the text; both cases leave the text alone.
  if (Text.empty() || !table || !HtFamilyKnown || HtFamilyKnown(CleanFontName(FontName))) return Text;
  const auto entry = [&](char16_t Ch) -> char32_t {
    const int32_t code = SymbolCode(Ch);
    // SymbolCode gives 0 for a character that is no symbol; the test keeps that 0 from indexing
    // before the table.
    return code >= 0x20 ? table[code - 0x20] : 0;
  };
  bool any = false;
  for (char16_t c : Text) any = any || entry(c) != 0;
  if (!any) return Text;
  String out;
  out.reserve(Text.size());
  for (char16_t c : Text) {
    const char32_t e = entry(c);
    if (e == 0) {
      out += c;
    } else if (e > 0xFFFF) {
      // A surrogate pair: 0xD7C0 is 0xD800 less 0x40, the part of the shifted value that stands
      // for 0x10000. U+1F4BE gives 0x7D + 0xD7C0 = 0xD83D, then 0xBE | 0xDC00 = 0xDCBE.
      out += static_cast<char16_t>((e >> 10) + 0xD7C0);
      out += static_cast<char16_t>((e & 0x3FF) | 0xDC00);
    } else {
      out += static_cast<char16_t>(e);
    }
  }
  return out;
}

String SymbolCharSpan(std::u16string_view FontName, int32_t Code) {
  // Code 183 becomes 183 + 61440 and is written as &#61623;.
  return SpanStart(FontName) + u"&#" + Decimal(Code < 256 ? Code + 0xF000 : Code) + u";</span>";
}

bool IsSymbolOnlyText(std::u16string_view FontName, std::u16string_view Text) {
  if (Text.empty() || FontName.empty()) return false;
  const bool symbolFont = IsSymbolFontName(FontName);
  bool symbol = false;
  for (char16_t c : Text) {
    // In a symbol font the plain codes count from 160 up only; an ASCII letter there makes the
    // answer false. Blanks are passed over but do not count, so a text of blanks gives false too.
    if (IsPrivateSymbol(c) || (symbolFont && c >= 160 && c <= 255))
      symbol = true;
    else if (c > 0x20)
      return false;
  }
  return symbol;
}

String SymbolTextSpan(std::u16string_view FontName, std::u16string_view Text) {
  const bool symbolFont = IsSymbolFontName(FontName);
  String out = SpanStart(FontName);
  for (char16_t c : Text) {
    // Plain codes move to the private-use range first, so both forms of a character come out as
    // the same reference.
    if (symbolFont && c >= 160 && c <= 255) c = static_cast<char16_t>(c + 0xF000);
    if (IsPrivateSymbol(c))
      out += u"&#" + Decimal(c) + u";";
    // Deliberately escaped: the text is any text a caller gives, and must not open
    // markup of its own.
    else if (c == u'<')
      out += u"&lt;";
    else if (c == u'>')
      out += u"&gt;";
    else if (c == u'&')
      out += u"&amp;";
    else
      out += c;
  }
  return out + u"</span>";
}

bool IsSymbolBoxSlot(char16_t Ch) { return (Ch >= 0xF080 && Ch <= 0xF09F) || Ch == 0xF07F || Ch == 0xF0F0 || Ch == 0xF0FF; }

String SymbolPrivateUseToUnicode(std::u16string_view Text) {
  String out(Text);
  // The box test comes before the table, so a slot shows as a box whatever the table holds for it.
  for (char16_t& c : out)
    if (c >= 0xF020 && c <= 0xF0FF) c = IsSymbolBoxSlot(c) ? u'\u25A1' : SymbolToUnicode(c);
  return out;
}

String NonUnicodeFontText(std::u16string_view FontName, std::u16string_view Text) {
  const String name = CleanFontName(FontName);
  if (Text.empty() || name.empty() || IsSymbolFontName(name) || SymbolFontTable(name) || !HtFamilyKnown ||
      HtFamilyKnown(name))
    return String(Text);
  bool any = false;
  for (char16_t c : Text) {
    if (c <= u' ' || c == 0xF020) continue;
    // One character outside the range leaves the whole text unchanged, so a text is never half
    // converted.
    if (c < 0xF021 || c > 0xF07E) return String(Text);
    any = true;
  }
  if (!any) return String(Text);
  String out(Text);
  // Blanks stored as U+F020 are converted here as well, though they alone do not cause a
  // conversion: U+F020 becomes 0x20 and U+F041 becomes "A".
  for (char16_t& c : out)
    if (c >= 0xF020 && c <= 0xF07E) c = char16_t(c - 0xF000);
  return out;
}

int32_t CharScriptClass(char16_t Ch) {
  // All low surrogates are neutral, and so are the high ones D83C to D83E, so an emoji from those
  // blocks does not decide a text's class. Other high surrogates fall through to 1.
  if (Ch <= 0x40 || (Ch >= 0x5B && Ch <= 0x60) || (Ch >= 0x7B && Ch <= 0xBF) || (Ch >= 0x02B9 && Ch <= 0x036F) ||
      (Ch >= 0x2000 && Ch <= 0x2BFF) || (Ch >= 0xFE00 && Ch <= 0xFE0F) || (Ch >= 0xFE20 && Ch <= 0xFE2F) ||
      (Ch >= 0xD83C && Ch <= 0xD83E) || Ch == 0xFEFF || (Ch >= 0xDC00 && Ch <= 0xDFFF))
    return 0;
  if ((Ch >= 0x0590 && Ch <= 0x109F) || (Ch >= 0x1780 && Ch <= 0x17FF) || (Ch >= 0x19E0 && Ch <= 0x19FF) ||
      (Ch >= 0x1CD0 && Ch <= 0x1CFF) || (Ch >= 0xA8E0 && Ch <= 0xA8FF) || (Ch >= 0xFB1D && Ch <= 0xFDFF) ||
      (Ch >= 0xFE70 && Ch <= 0xFEFE))
    return 2;
  return 1;
}

int32_t TextScriptClass(std::u16string_view Text) {
  // In "(1) " followed by U+05D0 the bracket, digit and blank are neutral, so the Hebrew letter
  // decides and the result is 2.
  for (char16_t c : Text) {
    if (c == 0x13) break;
    if (const int32_t k = CharScriptClass(c); k != 0) return k;
  }
  return 1;
}

}  // namespace vyk
