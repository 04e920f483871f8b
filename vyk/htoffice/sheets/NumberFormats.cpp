/*
 * Turns a cell value and a spreadsheet number-format code into the text the cell shows. The code
 * is cut into sections at its semicolons, one section is chosen by condition or sign, and
 * TranslateFormatSection turns it into a picture for the shared formatters, plus a display text
 * for text sections. NumberBySections then picks the writer: fraction, blank-padded decimal, plain
 * number or date. Two marks travel inside these strings: TakeFill removes the fill mark again and
 * reports its place, while pad marks stay in the result until WithoutPads drops them.
 */
#include "vyk/htoffice/sheets/NumberFormats.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "vyk/htoffice/sheets/SheetNumbers.h"
#include "vyk/htutils/DateFormat.h"
#include "vyk/htutils/Numbers.h"

namespace vyk {

namespace {

// Date serials from this one on are past the last date a workbook can show.
constexpr double kFirstSerialPastDates = 2958466;
// Elapsed units and month/minute choices apply below this magnitude.
constexpr double kElapsedLimit = 1e11;
// Where the fill stands in a translated picture; a literal of the code never holds it.
constexpr char16_t kFillMark = u'\x1B';

bool IsDigitPlaceholder(char16_t C) { return C == u'#' || C == u'0' || C == u'?'; }

// Only ASCII letters change, one unit for one, so a position in a lowered copy is also the
// position in the original.
char16_t Lower(char16_t C) { return C >= u'A' && C <= u'Z' ? static_cast<char16_t>(C + 32) : C; }

bool IsBlank(char16_t C) { return C == u' ' || C == u'\t' || C == u'\r' || C == u'\n'; }

std::u16string_view Trim(std::u16string_view S) {
  while (!S.empty() && IsBlank(S.front())) S.remove_prefix(1);
  while (!S.empty() && IsBlank(S.back())) S.remove_suffix(1);
  return S;
}

String LowerText(std::u16string_view S) {
  String out(S);
  for (char16_t& c : out) c = Lower(c);
  return out;
}

bool AllDigits(std::u16string_view S) {
  return !S.empty() && std::all_of(S.begin(), S.end(), [](char16_t C) { return C >= u'0' && C <= u'9'; });
}

bool StartsWithNoCase(std::u16string_view S, size_t At, std::u16string_view Word) {
  // Word must already be in lower case, and At must not exceed S.size(), because the subtraction
  // is unsigned.
  if (S.size() - At < Word.size()) return false;
  for (size_t k = 0; k < Word.size(); ++k)
    if (Lower(S[At + k]) != Word[k]) return false;
  return true;
}

// A code longer than kMaxFormatCodeChars is cut, not refused; what stands past the limit has no
// effect.
std::u16string_view Bounded(std::u16string_view Code) { return Code.substr(0, kMaxFormatCodeChars); }

// The index just past the quoted string, bracket group or escape pair at I (which
// SplitFormatSections and SectionCondition pass over whole), or I + 1.
size_t SkipUnit(std::u16string_view S, size_t I) {
  // An opening quote or bracket without its partner takes the rest of the text, so a semicolon
  // after it no longer splits sections. The result never exceeds S.size().
  const char16_t c = S[I];
  if (c == u'"') {
    const size_t end = S.find(u'"', I + 1);
    return end == std::u16string_view::npos ? S.size() : end + 1;
  }
  if (c == u'[') {
    const size_t end = S.find(u']', I + 1);
    return end == std::u16string_view::npos ? S.size() : end + 1;
  }
  if (c == u'*' || c == u'\\' || c == u'_') return std::min(I + 2, S.size());
  return I + 1;
}

bool Meets(int32_t Operator, double Threshold, double Value) {
  switch (Operator) {
    case kCondLess: return Value < Threshold;
    case kCondLessEqual: return Value <= Threshold;
    case kCondGreater: return Value > Threshold;
    case kCondGreaterEqual: return Value >= Threshold;
    case kCondEqual: return Value == Threshold;
    case kCondNotEqual: return Value != Threshold;
    // kCondNone ends up here and is met by every value; ChooseFormatSection relies on this for a
    // section without a condition.
    default: return true;
  }
}

// The nearest date part from token From walking by Step: a letter of d h m s y, the
// neutral mark '.', or 0 when the walk ends.
char16_t NearestDatePart(const std::vector<TXlsxTok>& Tokens, int64_t From, int64_t Step) {
  // Literals, pads, fills and punctuation are stepped over: from the minutes of "h:mm" the walk
  // back passes the colon and finds h. Another letter, General or an AM/PM token ends the walk
  // with the neutral mark, which counts as neither an hour nor a second.
  for (int64_t k = From; k >= 0 && k < static_cast<int64_t>(Tokens.size()); k += Step) {
    const TXlsxTok& t = Tokens[static_cast<size_t>(k)];
    if (t.Kind == u'e') return t.Text[0];
    if (t.Kind == u'g' || t.Kind == u'p') return u'.';
    if (t.Kind != u'c') continue;
    const char16_t c = t.Text[0];
    if (c == u'd' || c == u'h' || c == u'm' || c == u's' || c == u'y') return c;
    if (c >= u'a' && c <= u'z') return u'.';
  }
  return 0;
}

bool IsMark(char16_t C) { return C == kFillMark || C == kPadMark; }

bool IsSurrogatePair(char16_t High, char16_t Low) {
  return High >= 0xD800 && High <= 0xDBFF && Low >= 0xDC00 && Low <= 0xDFFF;
}

// What "_x" writes: a digit's blank for a digit or a space (as "?" pads), otherwise the
// pad mark and X, which the sheet draws without ink; nothing for a control character.
String PadText(std::u16string_view X) {
  // The caller passes one unit or a whole surrogate pair, never an empty view. A lone half of a
  // pair writes nothing, just as a control character does.
  const char16_t c = X[0];
  if ((c >= u'0' && c <= u'9') || c == u' ') return String(1, kDigitBlank);
  if (c < u' ' || c == u'\x7F' || (c >= 0xD800 && c <= 0xDFFF && X.size() < 2)) return {};
  return kPadMark + String(X);
}

String PaddedNumber(int64_t N, int32_t Width) {
  String digits = platform::AsciiToString(std::to_string(N));
  // 5 with a Width of 2 gives "05", and a number longer than Width is kept whole. N must not be
  // negative, or the zeros would land before its sign.
  if (static_cast<int64_t>(digits.size()) < Width) digits.insert(0, static_cast<size_t>(Width) - digits.size(), u'0');
  return digits;
}

}  // namespace

String WithoutPads(std::u16string_view Text) {
  String out;
  out.reserve(Text.size());
  for (size_t i = 0; i < Text.size(); ++i) {
    // Each pad mark goes together with the character it stands for, two units when that is a
    // surrogate pair. Digit blanks written by PadText are not marks and stay in the text.
    if (Text[i] != kPadMark) {
      out.push_back(Text[i]);
      continue;
    }
    if (i + 2 < Text.size() && IsSurrogatePair(Text[i + 1], Text[i + 2])) ++i;
    ++i;
  }
  return out;
}

String NormalizeGeneralFormat(std::u16string_view Code) {
  // Rewrites the spelling G/標準 to General and copies everything else unchanged. A code without 標
  // cannot hold that spelling and is returned at once.
  if (Code.find(u'標') == std::u16string_view::npos) return String(Code);
  String out;
  const size_t n = Code.size();
  for (size_t i = 0; i < n;) {
    const char16_t c = Code[i];
    // Quoted texts, brackets and escapes are copied whole, so the same characters inside them stay
    // literal.
    if (c == u'"' || c == u'[' || c == u'*' || c == u'\\' || c == u'_') {
      const size_t end = SkipUnit(Code, i);
      out.append(Code.substr(i, end - i));
      i = end;
      continue;
    }
    if ((c == u'G' || c == u'g') && (i == 0 || (Code[i - 1] != u'G' && Code[i - 1] != u'g')) && i + 1 < n &&
        Code[i + 1] == u'/') {
      size_t j = i + 2;
      bool quoted = false, match = true;
      // A quote may stand before either character, so G/"標準", G/"標"準 and G/標"準" all match. When
      // quoted is still true after the last character, a quote is open and its closing partner
      // must follow, or the match fails and the G is copied as it is.
      for (const char16_t expected : {u'標', u'準'}) {
        if (j < n && Code[j] == u'"') {
          quoted = !quoted;
          ++j;
        }
        if (j >= n || Code[j] != expected) {
          match = false;
          break;
        }
        ++j;
      }
      if (match && quoted) {
        if (j < n && Code[j] == u'"')
          ++j;
        else
          match = false;
      }
      if (match) {
        out += u"General";
        i = j;
        continue;
      }
    }
    out.push_back(c);
    ++i;
  }
  return out;
}

bool IsGeneralFormat(std::u16string_view Code) {
  // Blanks are ignored, and "*" or "_" is dropped with the unit after it, so "General_)" and "
  // GENERAL " both count as General.
  String rest;
  for (size_t i = 0; i < Code.size(); ++i) {
    const char16_t c = Code[i];
    if (c == u'*' || c == u'_') {
      ++i;
    } else if (!IsBlank(c)) {
      rest.push_back(Lower(c));
    }
  }
  return rest == u"general";
}

bool IsBracketedGeneral(std::u16string_view Code) {
  // True for General beside brackets that neither choose a section nor write text, such as
  // "[Red]General". A condition, a currency text, an elapsed unit or an unrecognised bracket makes
  // the answer false, and so does a code without a bracket.
  if (Code.find(u'[') == std::u16string_view::npos) return false;
  String rest;
  for (size_t i = 0; i < Code.size(); ++i) {
    if (Code[i] != u'[') {
      rest.push_back(Code[i]);
      continue;
    }
    const size_t end = Code.find(u']', i + 1);
    if (end == std::u16string_view::npos) return false;
    String text;
    int32_t op;
    double threshold;
    const TFormatBracket kind = ClassifyFormatBracket(Code.substr(i + 1, end - i - 1), text, op, threshold);
    if (kind != TFormatBracket::Colour && kind != TFormatBracket::PlainLocale && kind != TFormatBracket::NumeralSystem)
      return false;
    i = end;
  }
  return IsGeneralFormat(rest);
}

String BuiltinFormatOverride(const String& Code, int32_t Id, bool CustomExists) {
  // Ids 38 and 40 get these codes when CustomExists is false. Negatives appear red and in
  // parentheses, and the "_)" of the first section leaves the width of the closing parenthesis, so
  // the digits of both signs line up.
  if (!CustomExists && Id == 38) return u"#,##0_);[Red](#,##0)";
  if (!CustomExists && Id == 40) return u"#,##0.00_);[Red](#,##0.00)";
  return Code;
}

TXlsxSections SplitFormatSections(std::u16string_view Code) {
  // The result holds at least one section, even for an empty code, and "0;" yields two with the
  // second one empty. Callers take the first and the last section without a check because of this.
  TXlsxSections sections;
  size_t from = 0;
  for (size_t i = 0; i < Code.size();) {
    if (Code[i] == u';') {
      sections.emplace_back(Code.substr(from, i - from));
      from = ++i;
    } else {
      i = SkipUnit(Code, i);
    }
  }
  sections.emplace_back(Code.substr(std::min(from, Code.size())));
  return sections;
}

TFormatBracket ClassifyFormatBracket(std::u16string_view Content, String& Text, int32_t& Operator,
                                     double& Threshold) {
  // Text, Operator and Threshold are reset before anything else, so a caller may reuse its
  // variables. Only a currency fills Text, and only a condition leaves an operator other than
  // kCondNone.
  Text.clear();
  Operator = kCondNone;
  Threshold = 0;
  const std::u16string_view trimmed = Trim(Content);
  const String lower = LowerText(trimmed);
  const std::u16string_view s = lower;
  if (s.empty()) return TFormatBracket::Unrecognised;
  static constexpr std::u16string_view kColours[] = {u"black", u"blue",  u"cyan",  u"green",
                                                     u"magenta", u"red", u"white", u"yellow"};
  if (std::find(std::begin(kColours), std::end(kColours), s) != std::end(kColours)) return TFormatBracket::Colour;
  if (s.starts_with(u"color") && AllDigits(Trim(s.substr(5)))) return TFormatBracket::Colour;
  // The two-character operators are tried first; otherwise "<=5" would be read as "<" with the
  // unreadable number "=5". "[>=100]" gives kCondGreaterEqual and a threshold of 100.
  if (s[0] == u'<' || s[0] == u'=' || s[0] == u'>') {
    size_t width = 1;
    if (s.starts_with(u"<=")) {
      Operator = kCondLessEqual, width = 2;
    } else if (s.starts_with(u">=")) {
      Operator = kCondGreaterEqual, width = 2;
    } else if (s.starts_with(u"<>")) {
      Operator = kCondNotEqual, width = 2;
    } else {
      Operator = s[0] == u'<' ? kCondLess : s[0] == u'>' ? kCondGreater : kCondEqual;
    }
    if (!StrictStrToFloat(Trim(s.substr(width)), Threshold)) {
      Operator = kCondNone;
      return TFormatBracket::Unrecognised;
    }
    return TFormatBracket::Condition;
  }
  if (s[0] == u'$') {
    // The text is cut from the trimmed original and not from the lowered copy, so its letters keep
    // their case. "$€-407" gives € and is a currency; "$-409" has nothing before the dash and is a
    // plain locale.
    const std::u16string_view after = trimmed.substr(1);
    Text = String(Trim(after.substr(0, after.find(u'-'))));
    return Text.empty() ? TFormatBracket::PlainLocale : TFormatBracket::Currency;
  }
  if ((s.starts_with(u"dbnum") && AllDigits(s.substr(5))) || (s.starts_with(u"natnum") && AllDigits(s.substr(6))))
    return TFormatBracket::NumeralSystem;
  // An elapsed unit repeats a single letter: "[hh]" passes, "[hm]" does not.
  if ((s[0] == u'h' || s[0] == u'm' || s[0] == u's') &&
      std::all_of(s.begin(), s.end(), [&](char16_t C) { return C == s[0]; }))
    return TFormatBracket::Elapsed;
  return TFormatBracket::Unrecognised;
}

int32_t SectionCondition(std::u16string_view Section, double& Threshold, bool& HasAt) {
  Threshold = 0;
  HasAt = false;
  int32_t found = kCondNone;
  bool conditionSeen = false;
  // The first condition bracket of the section counts and later ones are ignored. SkipUnit carries
  // the scan over quoted texts, brackets and escapes, so an "@" inside one of them does not set
  // HasAt.
  for (size_t i = 0; i < Section.size();) {
    const char16_t c = Section[i];
    if (c == u'@') HasAt = true;
    if (c == u'[' && !conditionSeen) {
      const size_t end = Section.find(u']', i + 1);
      if (end != std::u16string_view::npos) {
        String text;
        int32_t op;
        double threshold;
        if (ClassifyFormatBracket(Section.substr(i + 1, end - i - 1), text, op, threshold) ==
            TFormatBracket::Condition) {
          found = op;
          Threshold = threshold;
          conditionSeen = true;
        }
      }
    }
    i = SkipUnit(Section, i);
  }
  return found;
}

int32_t ChooseFormatSection(const TXlsxSections& Sections, double Value, bool& KeepSign) {
  KeepSign = false;
  // Sections past the fourth play no part. When there are fewer than four, a last section holding
  // "@" is the text section and leaves the count, so a lone "@" section gives -1.
  int32_t c = static_cast<int32_t>(std::min<size_t>(Sections.size(), 4));
  double t;
  bool hasAt = false;
  if (c > 0 && c < 4) {
    SectionCondition(Sections[static_cast<size_t>(c - 1)], t, hasAt);
    if (hasAt) --c;
  }
  if (c == 0) return -1;
  double t1 = 0, t2 = 0;
  int32_t op1 = SectionCondition(Sections[0], t1, hasAt);
  int32_t op2 = kCondNone;
  if (c > 1 && op1 != kCondNone) op2 = SectionCondition(Sections[1], t2, hasAt);
  // Without conditions the split is by sign: the first section above zero, the second below, the
  // third for the rest. The code 0;(0);"none" therefore shows 0 as none.
  if (c > 1 && op1 == kCondNone) op1 = kCondGreater, t1 = 0;
  if (c > 2 && op2 == kCondNone) op2 = kCondLess, t2 = 0;
  // With two sections the first takes zero as well, so "0;(0)" writes 0 as "0" and not as "(0)".
  if (c == 2 && op1 == kCondGreater && op2 == kCondNone && t1 == 0 && t2 == 0) op1 = kCondGreaterEqual;
  // An unmet first condition can lead to an index past the count. For "[>5]0" and 3, g is 1 while
  // c is 1, so the answer falls back to section 0.
  const int32_t g = Meets(op1, t1, Value) ? 0 : Meets(op2, t2, Value) ? 1 : 2;
  const int32_t answer = g < c ? g : 0;
  // A first section tested against zero that covers the negatives writes them in its own way, so
  // no minus is kept: "[<0](0);0" turns -3 into "(3)". The first section of "[<5]0;0" covers both
  // signs, so there -3 keeps its minus.
  const bool plainSplit =
      t1 == 0 && t2 == 0 &&
      ((op1 == kCondLess &&
        (op2 == kCondNone || op2 == kCondGreater || op2 == kCondGreaterEqual || op2 == kCondEqual)) ||
       (op1 == kCondLessEqual && (op2 == kCondNone || op2 == kCondGreater)));
  KeepSign = Value < 0 && answer == 0 && g < c && !plainSplit;
  return answer;
}

String QuoteFormatLiteral(std::u16string_view Text) {
  if (Text.empty()) return {};
  // The text goes between the kind of quote it does not contain, so a double quote in it is
  // wrapped in apostrophes. A text with both kinds loses its double quotes and keeps its
  // apostrophes.
  if (Text.find(u'"') == std::u16string_view::npos) return u"\"" + String(Text) + u"\"";
  if (Text.find(u'\'') != std::u16string_view::npos) {
    String out = u"\"";
    for (const char16_t c : Text)
      if (c != u'"') out.push_back(c);
    return out + u"\"";
  }
  return u"'" + String(Text) + u"'";
}

String TranslateFormatSection(std::u16string_view Section, std::u16string_view ValueText, double Value,
                              TXlsxSectionTraits& Traits, String& Display) {
  // Works in passes: cut the section into tokens, take out the scaling commas, derive the traits,
  // then write the picture and Display side by side. Token kinds are l for a literal, $ currency
  // text, u pad, f fill, e elapsed unit, g General, p AM/PM and c for one other character.
  Traits = TXlsxSectionTraits();
  Display.clear();
  const double magnitude = std::fabs(Value);
  std::vector<TXlsxTok> tokens;
  int32_t placeholders = 0;
  const auto add = [&](char16_t Kind, String Text, int32_t Count = 0) {
    // Marks that the code itself writes in a literal or currency text are removed, so they cannot
    // be taken for marks placed here. A literal, currency or pad left empty makes no token.
    if (Kind == u'l' || Kind == u'$') std::erase_if(Text, IsMark);
    if ((Kind == u'l' || Kind == u'$' || Kind == u'u') && Text.empty()) return;
    tokens.push_back(TXlsxTok{Kind, std::move(Text), Count});
  };
  const size_t n = Section.size();
  for (size_t i = 0; i < n;) {
    const char16_t c = Section[i];
    if (c == u'"') {
      // Without a closing quote the literal runs to the end of the section.
      const size_t end = std::min(Section.find(u'"', i + 1), n);
      add(u'l', String(Section.substr(i + 1, end - i - 1)));
      i = end + 1;
    } else if (c == u'\\') {
      if (i + 1 < n) add(u'l', String(1, Section[i + 1]));
      i += 2;
    } else if (c == u'*') {
      // After a currency text, "* " leaves one real space besides the fill, so the symbol and what
      // follows stay apart even where there is no room to fill.
      if (i + 1 < n && Section[i + 1] == u' ' && !tokens.empty() && tokens.back().Kind == u'$') add(u'l', u" ");
      // A section fills once: a later "*x" only takes its character's place.
      if (i + 1 < n && Traits.Fill == 0) {
        Traits.Fill = Section[i + 1];
        add(u'f', {});
      }
      i += 2;
    } else if (c == u'_') {
      // A blank as wide as the character after it: so "#,##0_)" lines up with "(#,##0)".
      const size_t width = i + 2 < n && IsSurrogatePair(Section[i + 1], Section[i + 2]) ? 2 : 1;
      if (i + 1 < n) add(u'u', PadText(Section.substr(i + 1, width)));
      i += 1 + width;
    } else if (c == u'[') {
      const size_t end = std::min(Section.find(u']', i + 1), n);
      const std::u16string_view content = Section.substr(i + 1, end - i - 1);
      String text;
      int32_t op;
      double threshold;
      switch (ClassifyFormatBracket(content, text, op, threshold)) {
        case TFormatBracket::Unrecognised:
          Traits.Unsupported = true;
          break;
        case TFormatBracket::Currency:
          add(u'$', std::move(text));
          break;
        case TFormatBracket::Elapsed: {
          const std::u16string_view letters = Trim(content);
          // The token keeps the letter and how often it was repeated, which becomes the least
          // number of digits. From the limit on, no units are counted and the bracket is written
          // out as ordinary characters.
          if (magnitude < kElapsedLimit) {
            add(u'e', String(1, Lower(letters[0])), static_cast<int32_t>(letters.size()));
          } else {
            add(u'c', u"[");
            for (const char16_t l : letters) add(u'c', String(1, Lower(l)));
            add(u'c', u"]");
          }
          break;
        }
        default:
          break;
      }
      i = end + 1;
    } else if (StartsWithNoCase(Section, i, u"general")) {
      add(u'g', u"General");
      i += 7;
    } else if (StartsWithNoCase(Section, i, u"am/pm")) {
      // Taken whole before single characters are looked at, since its m would otherwise pass for a
      // month or a minute. The token keeps the case used in the code.
      add(u'p', String(Section.substr(i, 5)));
      i += 5;
    } else if (StartsWithNoCase(Section, i, u"a/p")) {
      add(u'p', String(Section.substr(i, 3)));
      i += 3;
    } else {
      // An exponent keeps its case, as the sheet shows it.
      const bool exponent = c == u'E' && i + 1 < n && (Section[i + 1] == u'+' || Section[i + 1] == u'-');
      // Other letters are lowered here, so the later tests for d, h, m, s and y need one case
      // only: "YYYY" and "yyyy" make the same tokens.
      const char16_t f = exponent ? c : Lower(c);
      // Placeholders past the limit are dropped before they reach the formatter.
      if (!IsDigitPlaceholder(f)) add(u'c', String(1, f));
      else if (placeholders++ < kMaxSectionPlaceholders) add(u'c', String(1, f));
      ++i;
    }
  }
  // Commas that scale: those after a digit placeholder that no integer digit placeholder
  // follows (before the point or the end of the number). They leave the picture. A date
  // writes its commas.
  const bool dateLetters = std::any_of(tokens.begin(), tokens.end(), [](const TXlsxTok& T) {
    return T.Kind == u'e' || T.Kind == u'p' ||
           (T.Kind == u'c' && std::u16string_view(u"dhmsy").find(T.Text[0]) != std::u16string_view::npos);
  });
  if (!dateLetters) {
    // In "#,##0,," the first comma has a digit placeholder after it and stays as grouping. The
    // last two have none, so Scale becomes 1000000 and 12000000 is shown as 12.
    bool afterPoint = false;
    bool digitBefore = false;
    for (size_t k = 0; k < tokens.size(); ++k) {
      if (tokens[k].Kind != u'c') continue;
      const char16_t f = tokens[k].Text[0];
      if (f == u'.') afterPoint = true;
      if (IsDigitPlaceholder(f)) digitBefore = true;
      if (f != u',' || !digitBefore) continue;
      bool digitFollows = false;
      // Past the point this search does not run, so a comma there scales. Before the point it
      // steps over further commas and tokens that are not single characters, and another character
      // ends it.
      for (size_t j = k + 1; j < tokens.size() && !afterPoint; ++j) {
        if (tokens[j].Kind != u'c') continue;
        const char16_t g = tokens[j].Text[0];
        if (IsDigitPlaceholder(g)) {
          digitFollows = true;
          break;
        }
        if (g != u',') break;
      }
      if (digitFollows) continue;
      Traits.Scale *= 1000;
      tokens.erase(tokens.begin() + static_cast<std::ptrdiff_t>(k));
      // The next token has moved into the erased comma's place, so the index steps back to visit
      // it. It cannot drop below zero, because digitBefore means that a placeholder stands earlier
      // in the list.
      --k;
    }
  }
  // Fills and pads show nothing of the number: a section of them alone is empty.
  const auto blank = [](const TXlsxTok& T) { return T.Kind == u'f' || T.Kind == u'u'; };
  // Stays true only while the section holds nothing but currency text, fills, pads and spaces.
  bool currencyOnly = !std::all_of(tokens.begin(), tokens.end(), blank);
  for (const TXlsxTok& t : tokens) {
    switch (t.Kind) {
      case u'c': {
        const char16_t f = t.Text[0];
        if (f == u'@') Traits.Text = true;
        if (f == u'%') Traits.Percent = true;
        if (IsDigitPlaceholder(f)) Traits.Digits = true;
        if (f == u'd' || f == u'h' || f == u'm' || f == u's' || f == u'y') Traits.DateTime = true;
        if (f != u' ') currencyOnly = false;
        break;
      }
      case u'e':
        Traits.Elapsed = Traits.DateTime = true;
        currencyOnly = false;
        break;
      case u'g':
        Traits.General = Traits.Digits = true;
        currencyOnly = false;
        break;
      case u'p':
        Traits.DateTime = true;
        currencyOnly = false;
        break;
      case u'$':
      case u'f':
      case u'u':
        break;
      default:
        currencyOnly = false;
        break;
    }
  }
  Traits.Empty = std::all_of(tokens.begin(), tokens.end(), blank);
  String format;
  // A section of currency text alone has no place for the number, so a "#" is put in front: "[$€]"
  // becomes the picture #"€", and the number stands before the symbol.
  if (currencyOnly && !Traits.Text && !Traits.DateTime && !Traits.Digits) {
    Traits.Digits = true;
    format = u"#";
  }
  // "@" or General outranks date letters in the same section. This has to come before dateParts is
  // worked out, or an m beside them could be turned into minutes.
  if (Traits.Text || Traits.General) Traits.DateTime = Traits.Elapsed = false;
  const bool dateParts = Traits.DateTime && magnitude < kElapsedLimit;
  int32_t textPlaceholders = 0;
  for (size_t k = 0; k < tokens.size(); ++k) {
    const TXlsxTok& t = tokens[k];
    switch (t.Kind) {
      case u'l':
      case u'$':
      case u'u':
        format += QuoteFormatLiteral(t.Text);
        Display += t.Text;
        break;
      case u'c':
        if (t.Text[0] == u'm' && dateParts) {
          // One or two m's mean minutes when an hour comes before or seconds come after, and are
          // then written as n: "h:mm" becomes "h:nn" and "mm:ss" becomes "nn:ss", while "yyyy-mm"
          // stays. Three or more are always the month. The run is handled as one, so that its own
          // letters do not answer the search for a neighbour.
          size_t end = k;
          while (end < tokens.size() && tokens[end].Kind == u'c' && tokens[end].Text[0] == u'm') ++end;
          const size_t run = end - k;
          const bool minutes = run <= 2 && (NearestDatePart(tokens, static_cast<int64_t>(k) - 1, -1) == u'h' ||
                                            NearestDatePart(tokens, static_cast<int64_t>(end), 1) == u's');
          format.append(run, minutes ? u'n' : u'm');
          Display.append(run, u'm');
          k = end - 1;
        } else {
          format += t.Text;
          // The value's text goes into Display alone; the picture keeps a bare "@", which does no
          // harm since the callers use Display for a text section. The cap on repeats keeps a code
          // full of "@" from multiplying a long text.
          if (t.Text[0] != u'@') Display += t.Text;
          else if (textPlaceholders++ < kMaxTextPlaceholders)
            // (a mark of the value's own would read as a pad)
            for (const char16_t ch : ValueText) if (ch != kPadMark) Display.push_back(ch);
        }
        break;
      case u'e': {
        // Rounding to whole milliseconds first keeps a value a hair below a full unit from being
        // floored to the unit before. 1.5 days are 129600000 ms, so "[h]" writes 36. The digits
        // enter the picture as quoted text and carry no sign; NumberBySections adds the minus.
        const double ms = std::round(magnitude * 86400000.0);
        const double unit = t.Text[0] == u'h' ? 3600000.0 : t.Text[0] == u'm' ? 60000.0 : 1000.0;
        format += u"\"" + PaddedNumber(static_cast<int64_t>(std::floor(ms / unit)), t.Value) + u"\"";
        break;
      }
      case u'g':
        // The picture for General is built from this value's magnitude, so it belongs to this one
        // value and cannot be reused for another.
        format += SheetGeneralPicture(magnitude);
        Display += ValueText;
        break;
      case u'p':
        format += t.Text;
        Display += t.Text;
        break;
      case u'f':
        // The mark rides through the formatter as a quoted literal and shows TakeFill where the
        // fill stood. Display gets no mark; its length at this moment is kept in FillAt instead.
        format += QuoteFormatLiteral(String(1, kFillMark));
        Traits.FillAt = Display.size();
        break;
      default:
        break;
    }
  }
  return format;
}

namespace {

// The section of Code that Value renders with, translated: its picture, traits and
// display text; KeepSign as ChooseFormatSection gives it.
String TranslateChosenSection(std::u16string_view Code, std::u16string_view ValueText, double Value, bool& KeepSign,
                              TXlsxSectionTraits& Traits, String& Display) {
  const TXlsxSections sections = SplitFormatSections(Bounded(Code));
  int32_t i = ChooseFormatSection(sections, Value, KeepSign);
  // -1 comes only from a code whose single section holds "@", and that section then formats the
  // number too.
  if (i < 0) i = std::min(static_cast<int32_t>(sections.size()) - 1, 3);
  return TranslateFormatSection(sections[static_cast<size_t>(i)], ValueText, Value, Traits, Display);
}

// One piece of a translated picture: a literal text, a run of digit placeholders, a run
// of digits (a fixed denominator) or the fraction bar.
struct TPicturePiece {
  char16_t Kind = 0;  // 'l', '#', '9' or '/'
  String Text;
};

std::vector<TPicturePiece> PictureList(std::u16string_view Picture) {
  std::vector<TPicturePiece> pieces;
  // Neighbouring characters of one kind share a piece, while each bar gets a piece of its own.
  // FractionText can therefore take the pieces directly beside the bar as numerator and
  // denominator.
  const auto put = [&](char16_t Kind, char16_t C) {
    if (pieces.empty() || pieces.back().Kind != Kind || Kind == u'/') pieces.push_back({Kind, {}});
    pieces.back().Text.push_back(C);
  };
  for (size_t i = 0; i < Picture.size(); ++i) {
    const char16_t c = Picture[i];
    if (c == u'"' || c == u'\'') {
      // Quoted text loses its quotes here and joins the literal text around it; an unclosed quote
      // runs to the end of the picture.
      const size_t end = std::min(Picture.find(c, i + 1), Picture.size());
      for (size_t k = i + 1; k < end; ++k) put(u'l', Picture[k]);
      i = end;
    } else if (IsDigitPlaceholder(c)) {
      put(u'#', c);
    } else if (c >= u'1' && c <= u'9' && !pieces.empty() && pieces.back().Kind == u'/') {
      put(u'9', c);
    } else if (c >= u'0' && c <= u'9' && !pieces.empty() && pieces.back().Kind == u'9') {
      put(u'9', c);
    } else if (c == u'/') {
      put(u'/', c);
    } else {
      put(u'l', c);
    }
  }
  return pieces;
}

// The fraction nearest X (0 <= X < 1) whose denominator is at most MaxDen, by the
// continued fraction of X and its last semiconvergent.
void NearestFraction(double X, int64_t MaxDen, int64_t& Num, int64_t& Den) {
  // p1/q1 is the latest convergent and p0/q0 the one before it, started at 1/0 and 0/1. For 0.4
  // the convergents run 0/1, 1/2, 2/5, and the search stops because nothing is left over.
  int64_t p0 = 0, q0 = 1, p1 = 1, q1 = 0;
  double r = X;
  for (int32_t step = 0; step < 64; ++step) {
    const double a = std::floor(r);
    if (a > 1e15) break;
    const auto ai = static_cast<int64_t>(a);
    const int64_t p2 = ai * p1 + p0, q2 = ai * q1 + q0;
    if (q2 > MaxDen) {
      // The next convergent has too large a denominator, so only as many steps toward it are taken
      // as fit. For 0.14159 with MaxDen 99, 1/7 would be followed by 15/106; k = (99 - 1) / 7 = 14
      // gives 14/99, which is nearer than 1/7 and replaces it.
      const int64_t k = q1 > 0 ? (MaxDen - q0) / q1 : 0;
      const int64_t ps = k * p1 + p0, qs = k * q1 + q0;
      if (qs > 0 && std::fabs(X - static_cast<double>(ps) / static_cast<double>(qs)) <
                        std::fabs(X - static_cast<double>(p1) / static_cast<double>(q1)))
        p1 = ps, q1 = qs;
      break;
    }
    p0 = p1, q0 = q1, p1 = p2, q1 = q2;
    const double rest = r - a;
    if (rest < 1e-12) break;
    r = 1 / rest;
  }
  Num = p1;
  Den = q1 > 0 ? q1 : 1;
}

// Value in a picture holding a fraction ("# ?/?", "?/8"): the whole part when the picture
// has digits for it, then numerator and denominator, with the picture's literals around
// them. False when the picture holds no fraction.
bool FractionText(std::u16string_view Picture, double Value, String& Out) {
  const std::vector<TPicturePiece> pieces = PictureList(Picture);
  size_t bar = 0;
  while (bar < pieces.size() && pieces[bar].Kind != u'/') ++bar;
  if (bar == 0 || bar + 1 >= pieces.size() || pieces[bar - 1].Kind != u'#' ||
      (pieces[bar + 1].Kind != u'#' && pieces[bar + 1].Kind != u'9'))
    return false;
  const size_t numAt = bar - 1, denAt = bar + 1;
  // The whole part: the placeholder run before the numerator, past literal text.
  size_t wholeAt = SIZE_MAX;
  // Searches to the left, across literal text only, for digits before the numerator. "# ?/?" has
  // them; "?/?" has not, and 2.5 is then written as 5/2.
  for (size_t k = numAt; k-- > 0;) {
    if (pieces[k].Kind == u'#') {
      wholeAt = k;
      break;
    }
    if (pieces[k].Kind != u'l') break;
  }
  // Numerators past this are left to the plain picture: their products would overflow.
  constexpr double kLargestNumerator = 1e15;
  const double v = std::fabs(Value);
  // The test is negated so that NaN is turned away here as well, before the conversion to an
  // integer.
  if (!(v < kLargestNumerator)) return false;
  int64_t whole = wholeAt != SIZE_MAX ? static_cast<int64_t>(std::floor(v)) : 0;
  const double part = v - static_cast<double>(whole);
  int64_t num = 0, den = 1;
  if (pieces[denAt].Kind == u'9') {
    den = 0;
    // The cap of 1000000000 keeps a long run of digits from overflowing.
    for (const char16_t c : pieces[denAt].Text) den = std::min<int64_t>(den * 10 + (c - u'0'), 1000000000);
    if (den == 0 || part * static_cast<double>(den) >= kLargestNumerator) return false;
    num = static_cast<int64_t>(std::llround(part * static_cast<double>(den)));
  } else {
    int64_t maxDen = 1;
    // One denominator place allows up to 9, two places up to 99, and places past the seventh do
    // not raise the limit.
    for (size_t k = 0; k < std::min<size_t>(pieces[denAt].Text.size(), 7); ++k) maxDen *= 10;
    if (part * static_cast<double>(maxDen) >= kLargestNumerator) return false;
    NearestFraction(part, maxDen - 1, num, den);
  }
  // A part that rounds up to a full one is carried over: 1.97 in "# ?/8" gives 8/8, which becomes
  // a whole part of 2 and a numerator of 0.
  if (wholeAt != SIZE_MAX && num >= den) whole += num / den, num %= den;
  const auto digits = [](int64_t N) { return platform::AsciiToString(std::to_string(N)); };
  // A run of placeholders wider than its digits: "0" pads with zeros, "?" with blanks,
  // the numerator's on its left and the denominator's on its right.
  const auto padded = [](String Digits, const String& Run, bool Left) {
    String pad;
    for (size_t k = 0; k + Digits.size() < Run.size(); ++k) {
      const char16_t p = Run[Left ? k : Digits.size() + k];
      if (p == u'0') pad.push_back(u'0');
      else if (p == u'?') pad.push_back(kDigitBlank);
    }
    return Left ? pad + Digits : Digits + pad;
  };
  const auto blanks = [](const String& Run) {
    return String(static_cast<size_t>(std::count(Run.begin(), Run.end(), u'?')), kDigitBlank);
  };
  // Without a whole part the fraction has to show even when it is 0/1, or the number would vanish.
  const bool fractionShows = num != 0 || wholeAt == SIZE_MAX;
  Out.clear();
  // There is no minus when everything rounded to zero: -0.01 in "# ?/?" shows 0.
  if (Value < 0 && (whole != 0 || num != 0)) Out.push_back(u'-');
  for (size_t k = 0; k < pieces.size(); ++k) {
    const TPicturePiece& piece = pieces[k];
    if (k == wholeAt) {
      // A zero whole part is left out when a fraction follows, unless a "0" placeholder asks for
      // it: 0.5 in "# ?/?" shows 1/2 with no 0 before it, while 0 itself still shows 0.
      if (whole != 0 || num == 0 || piece.Text.find(u'0') != String::npos) Out += digits(whole);
    } else if (wholeAt != SIZE_MAX && k > wholeAt && k < numAt) {
      // The text between the whole part and the fraction only stands between both, or
      // where a "?" of the numerator keeps the fraction's place.
      const bool bothShow = (whole != 0 || pieces[wholeAt].Text.find(u'0') != String::npos) && num != 0;
      if (bothShow || pieces[numAt].Text.find(u'?') != String::npos) Out += piece.Text;
    } else if (k == numAt) {
      Out += fractionShows ? padded(digits(num), piece.Text, true) : blanks(piece.Text);
    } else if (k == bar) {
      // A hidden fraction still gives one blank for the bar when its numerator has a "?", so whole
      // numbers keep their column beside fractions.
      if (fractionShows) Out += u"/";
      else if (!blanks(pieces[numAt].Text).empty()) Out += kDigitBlank;
    } else if (k == denAt) {
      if (piece.Kind == u'9') Out += fractionShows ? digits(den) : String();
      else Out += fractionShows ? padded(digits(den), piece.Text, false) : blanks(piece.Text);
    } else {
      Out += piece.Text;
    }
  }
  return true;
}

// The picture with each "?" outside its quoted texts read as "#": for the formatters,
// which know no blank placeholder.
String WithoutBlankPlaceholders(std::u16string_view Picture) {
  String out(Picture);
  char16_t quote = 0;
  for (char16_t& c : out) {
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == u'"' || c == u'\'') {
      quote = c;
    } else if (c == u'?') {
      c = u'#';
    }
  }
  return out;
}

// Value in a decimal picture that holds a "?" placeholder: each "?" a digit would not
// fill writes a blank as wide as one ("0" a zero, "#" nothing), on the left of the whole
// part and on the right of the decimals, so that points line up down a column. False for
// a picture without "?" or with an exponent, which HtFormatFloat writes.
bool BlankPaddedText(std::u16string_view Picture, double Value, String& Out) {
  // The first pass only measures the picture and sorts its placeholders to the two sides of the
  // point. Out is not touched until the picture has been accepted.
  String whole, decimals;
  bool point = false, grouped = false, question = false;
  char16_t quote = 0;
  for (size_t i = 0; i < Picture.size(); ++i) {
    const char16_t c = Picture[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == u'"' || c == u'\'') {
      quote = c;
    } else if (IsDigitPlaceholder(c)) {
      question = question || c == u'?';
      (point ? decimals : whole).push_back(c);
    } else if (c == u'.' && !point) {
      point = true;
    } else if (c == u',' && !point && !whole.empty()) {
      grouped = true;
    } else if ((c == u'E' || c == u'e') && i + 1 < Picture.size() && (Picture[i + 1] == u'+' || Picture[i + 1] == u'-')) {
      return false;
    }
  }
  if (!question) return false;
  // The rounded digits, from the formatter that rounds every other picture.
  String digitsPicture = u"0";
  // The rounding picture has one "0" for each decimal placeholder, so the decimals come back at
  // full length and can be matched place by place: "0.0?" rounds through "0.00", and 1.5 gives
  // "1.50".
  if (!decimals.empty()) digitsPicture += u"." + String(decimals.size(), u'0');
  const String rounded = HtFormatFloat(digitsPicture, std::fabs(Value));
  const size_t dot = rounded.find(u'.');
  String intDigits = rounded.substr(0, dot);
  const String fracDigits = dot == String::npos ? String() : rounded.substr(dot + 1);
  const bool zero = intDigits.find_first_not_of(u'0') == String::npos &&
                    fracDigits.find_first_not_of(u'0') == String::npos;
  // A single 0 before the point counts as no digit, so the placeholder decides what stands there:
  // for 0.5, "?.0" writes a blank, "0.0?" a zero and "#.0?" nothing.
  if (intDigits == u"0") intDigits.clear();
  // The whole part, from its units up.
  String wholeText;
  const size_t slots = std::max(whole.size(), intDigits.size());
  for (size_t k = 0; k < slots; ++k) {
    char16_t ch = 0;
    if (k < intDigits.size()) ch = intDigits[intDigits.size() - 1 - k];
    else if (const char16_t p = whole[whole.size() - 1 - k]; p == u'0') ch = u'0';
    else if (p == u'?') ch = kDigitBlank;
    if (ch == 0) continue;
    if (grouped && k > 0 && k % 3 == 0 && !wholeText.empty())
      wholeText.insert(wholeText.begin(), ch == kDigitBlank ? kSeparatorBlank : static_cast<char16_t>(kSheetGroupSeparator));
    wholeText.insert(wholeText.begin(), ch);
  }
  // The decimals: trailing zeros are what "0" keeps, "?" blanks and "#" drops.
  const size_t significant = fracDigits.find_last_not_of(u'0') == String::npos ? 0 : fracDigits.find_last_not_of(u'0') + 1;
  Out.clear();
  if (Value < 0 && !zero) Out.push_back(u'-');
  bool wholeWritten = false, afterPoint = false;
  size_t decimal = 0;
  quote = 0;
  // The second pass writes the text. The whole part goes in complete at its first placeholder, or
  // before the point when it has none; later whole placeholders write nothing, and unquoted commas
  // are dropped because the separators are already in wholeText.
  for (const char16_t c : Picture) {
    if (quote) {
      if (c == quote) quote = 0;
      else Out.push_back(c);
    } else if (c == u'"' || c == u'\'') {
      quote = c;
    } else if (IsDigitPlaceholder(c) && !afterPoint) {
      if (!wholeWritten) Out += wholeText;
      wholeWritten = true;
    } else if (IsDigitPlaceholder(c)) {
      // For 1.5 in "0.0?" one decimal is significant, so the "0" writes 5 and the "?" writes a
      // blank.
      if (decimal < significant) Out.push_back(fracDigits[decimal]);
      else if (c == u'0') Out.push_back(u'0');
      else if (c == u'?') Out.push_back(kDigitBlank);
      ++decimal;
    } else if (c == u'.' && !afterPoint) {
      if (!wholeWritten) Out += wholeText;
      wholeWritten = afterPoint = true;
      Out.push_back(u'.');
    } else if (c != u',') {
      Out.push_back(c);
    }
  }
  return true;
}

// Text as the section wrote it, its fill mark taken out and where it stood told to Fill.
String TakeFill(String Text, char16_t FillChar, TSheetFill* Fill) {
  // The position counts the units before the mark, so it is still right once the mark is gone.
  // Text without a mark leaves Fill as it was.
  const size_t at = Text.find(kFillMark);
  if (at == String::npos) return Text;
  std::erase(Text, kFillMark);
  if (Fill) *Fill = TSheetFill{static_cast<int32_t>(at), FillChar};
  return Text;
}

String NumberBySections(std::u16string_view Code, std::u16string_view ValueText, double Value, TSheetFill* Fill) {
  bool keepSign;
  TXlsxSectionTraits traits;
  String display;
  const String format = TranslateChosenSection(Code, ValueText, Value, keepSign, traits, display);
  // A bracket that could not be read gives the General text instead of a format applied in part. A
  // section of nothing but fills and pads, or an empty one, shows nothing.
  if (traits.Unsupported) return SheetGeneralText(Value);
  if (traits.Empty) return {};
  if (traits.Text) {
    if (Fill && traits.Fill != 0) *Fill = TSheetFill{static_cast<int32_t>(traits.FillAt), traits.Fill};
    return display;
  }
  if (!traits.DateTime) {
    // Percent and scaling act on the value before it is rounded: 0.25 in "0%" becomes 25, and
    // 12000 in "#,##0," becomes 12.
    double v = (traits.Percent ? Value * 100 : Value) / traits.Scale;
    // The minus survives only where ChooseFormatSection asks for it and there are digits to carry
    // it. Other sections write negatives with their own characters, as "(0)" does.
    if (!(keepSign && traits.Digits)) v = std::fabs(v);
    // The fraction and blank-padding writers come first because each returns false for a picture
    // that is not its own. What remains goes to the ordinary formatter, with its "?" placeholders
    // replaced.
    if (String fraction; FractionText(format, v, fraction)) return TakeFill(std::move(fraction), traits.Fill, Fill);
    if (String padded; BlankPaddedText(format, v, padded)) return TakeFill(std::move(padded), traits.Fill, Fill);
    return TakeFill(HtFormatFloat(WithoutBlankPlaceholders(format), v, kSheetGroupSeparator), traits.Fill, Fill);
  }
  // This stands before the elapsed case, so an elapsed time of this size, with either sign, is
  // also shown as General.
  if (std::fabs(Value) >= kFirstSerialPastDates) return SheetGeneralText(Value);
  const String picture = WithoutBlankPlaceholders(format);
  // The elapsed digits were made from the magnitude, so the formatter gets the positive value and
  // the minus is put in front: -0.5 in "[h]:mm" gives "-12:00". It is added before TakeFill runs,
  // so the fill position counts it.
  if (traits.Elapsed && Value < 0) return TakeFill(u"-" + HtFormatDateTime(picture, -Value), traits.Fill, Fill);
  return TakeFill(HtFormatDateTime(picture, Value), traits.Fill, Fill);
}

String TellPads(String Text, TSheetFill* Fill) {
  // This has to run after the fill was recorded, because recording a fill replaces the whole
  // record and would wipe Padded.
  if (Fill) Fill->Padded = Text.find(kPadMark) != String::npos;
  return Text;
}

}  // namespace

String FormatNumberBySections(std::u16string_view Code, std::u16string_view ValueText, double Value,
                              TSheetFill* Fill) {
  // Cleared first, since a section without a fill records no position and an earlier result would
  // otherwise remain in the caller's record.
  if (Fill) *Fill = TSheetFill();
  return TellPads(NumberBySections(Code, ValueText, Value, Fill), Fill);
}

bool FormatShowsDate(std::u16string_view Code, double Value) {
  bool keepSign;
  TXlsxSectionTraits traits;
  String display;
  // The answer depends on Value, because one code may hold a date section beside a plain one. Only
  // the traits are used here; the picture and the display text are thrown away. An elapsed time
  // does not count as a date.
  TranslateChosenSection(Code, u"", Value, keepSign, traits, display);
  return traits.DateTime && !traits.Unsupported && !traits.Elapsed;
}

String FormatTextBySections(std::u16string_view Code, std::u16string_view ValueText, TSheetFill* Fill) {
  if (Fill) *Fill = TSheetFill();
  const TXlsxSections sections = SplitFormatSections(Bounded(Code));
  std::u16string_view section;
  // With four sections or more the fourth is for text, even when it is empty, so ";;;" shows
  // nothing. With fewer, the last section is used only if it holds "@"; otherwise the text passes
  // through unchanged.
  if (sections.size() >= 4) {
    section = sections[3];
  } else {
    double t;
    bool hasAt;
    SectionCondition(sections.back(), t, hasAt);
    if (!hasAt) return String(ValueText);
    section = sections.back();
  }
  TXlsxSectionTraits traits;
  String display;
  // The returned picture is ignored, as Display already holds the literals, the pads and the
  // value's text. The 0 only fills the number's place, since a text has none.
  TranslateFormatSection(section, ValueText, 0, traits, display);
  if (traits.Unsupported) return String(ValueText);
  if (Fill && traits.Fill != 0) *Fill = TSheetFill{static_cast<int32_t>(traits.FillAt), traits.Fill};
  return TellPads(std::move(display), Fill);
}

}  // namespace vyk
