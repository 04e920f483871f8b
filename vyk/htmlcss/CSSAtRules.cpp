// TCSSParser's at-rules: @charset, @font-face, @page, @import, @keyframes, @layer,
// @media, @supports, @scope and @container.
#include <cmath>

#include "vyk/htmlcss/ContainerQuery.h"
#include "vyk/htcssmedia/HtMediaQuery.h"
#include "vyk/htcsssupports/Supports.h"
#include "vyk/htmlcss/CSSChars.h"
#include "vyk/htmlcss/CSSEnumInfo.h"
#include "vyk/htmlcss/CSSMediaSet.h"
#include "vyk/htmlcss/CSSParser.h"
#include "vyk/htmlcss/CSSSection.h"
#include "vyk/htmlcss/CSSTokenizer.h"
#include "vyk/htutils/Numbers.h"
#include "vyk/htutils/ObjectList.h"

namespace vyk {

using namespace std::string_view_literals;

namespace {

bool Blank(const TCSSToken& T) { return T.CType == ctSpace || T.CType == ctComment; }

// The medium an identifier names, or -1.
int32_t MediumOf(std::u16string_view Word) {
  int32_t ordinal = -1;
  if (!HtStrToEnum(u"cm", Word, TCSSMediaInfo.Members, ordinal)) return -1;
  return ordinal;
}

bool IsWidthFeature(std::u16string_view F) {
  return F == u"min-width"sv || F == u"max-width"sv || F == u"min-device-width"sv || F == u"max-device-width"sv;
}

// Limits far beyond any page; larger widths are refused.
constexpr double kMaxMediaWidth = 1000000;

// A feature value in pixels; false when it cannot be one.
bool MediaPixels(const TCSSToken& T, double& Px) {
  // A bare number passes if it is 0; em, rem and pc all count as 16 px, so 40em is 640. NaN fails
  // the final range test, and the cap keeps the caller's cast to int64_t in range.
  double unit = 0;
  if (T.CType == ctNumber) {
    if (T.AsFloat != 0) return false;
    unit = 1;
  } else if (T.CType == ctDimension) {
    switch (T.MUnit) {
      case muPX: unit = 1; break;
      case muIN: unit = 96; break;
      case muMM: unit = 96 / 25.4; break;
      case muPt: unit = 96.0 / 72; break;
      case muCM: unit = 96 / 2.54; break;
      case muEM:
      case muREM:
      case muPC: unit = 16; break;
      default: return false;
    }
  } else {
    return false;
  }
  Px = T.AsFloat * unit;
  return Px >= 0 && Px <= kMaxMediaWidth;
}

// The prelude's tokens without blanks.
TCSSTokens Solid(const TCSSTokens& Tokens) {
  TCSSTokens out;
  for (const TCSSToken& t : Tokens)
    if (!Blank(t)) out.push_back(t);
  return out;
}

bool IsIdent(const TCSSTokens& T, size_t I, std::u16string_view Word) {
  // Word must be in lower case. An index past the end is simply no match, so callers may probe
  // ahead.
  return I < T.size() && T[I].CType == ctIdent && CSSLowerText(T[I].Name) == Word;
}

// The comma-separated queries of a prelude holding "not", each as
// [not | only] [medium] {and (feature: value)}; false when the list does not read so.
bool ReadMediaClauses(const TCSSTokens& Prelude, TCSSMediaClauses& Clauses, bool& UseWidth) {
  // For "not screen and (min-width: 600px), print" this yields a negated screen clause with
  // MinWidth 600, then a print clause, and UseWidth true. On false Clauses may hold the queries
  // read so far, so the caller passes a local list and takes it over on success alone.
  const TCSSTokens t = Solid(Prelude);
  size_t i = 0;
  UseWidth = false;
  for (;;) {
    TCSSMediaClause c;
    bool medium = false;
    if (IsIdent(t, i, u"not")) {
      c.Negated = true;
      ++i;
    } else if (IsIdent(t, i, u"only")) {
      ++i;
    }
    if (i < t.size() && t[i].CType == ctIdent && !IsIdent(t, i, u"and")) {
      const int32_t m = MediumOf(t[i].Name);
      if (m < 0) return false;
      c.Media = CSSMediaBit(static_cast<TCSSMedia>(m));
      medium = true;
      ++i;
    }
    if (c.Negated && !medium) return false;
    // After a medium the first feature needs an "and" before it; a query that opens with a feature
    // does not.
    bool first = !medium;
    while (i < t.size() && t[i].CType != ctComma) {
      if (!first) {
        if (!IsIdent(t, i, u"and")) return false;
        ++i;
      }
      first = false;
      // A feature takes five tokens, "(" name ":" value ")", so i + 4 must still be inside the
      // list.
      if (i + 4 >= t.size()) return false;
      if (t[i].CType != ctOpenPar || t[i + 1].CType != ctIdent || t[i + 2].CType != ctColon ||
          t[i + 4].CType != ctClosePar)
        return false;
      const String feature = CSSLowerText(t[i + 1].Name);
      double px = 0;
      if (!IsWidthFeature(feature) || !MediaPixels(t[i + 3], px)) return false;
      UseWidth = true;
      // Limits are whole px, so a minimum rounds up, 600.5 to 601, and the highest of several is
      // kept.
      if (feature == u"min-width"sv || feature == u"min-device-width"sv) {
        const int64_t v = static_cast<int64_t>(std::ceil(px - 0.0001));
        int64_t& limit = feature == u"min-width"sv ? c.MinWidth : c.MinDeviceWidth;
        if (v > limit) limit = v;
      } else {
        // A maximum rounds down and the lowest is kept, -1 standing for none yet. The small margin
        // absorbs float error: 2.54cm comes out just under 96 and would otherwise floor to 95.
        const int64_t v = static_cast<int64_t>(std::floor(px + 0.0001));
        int64_t& limit = feature == u"max-width"sv ? c.MaxWidth : c.MaxDeviceWidth;
        if (limit == -1 || v < limit) limit = v;
      }
      i += 5;
    }
    Clauses.push_back(c);
    if (i >= t.size()) return true;
    ++i;  // ","
  }
}

}  // namespace

void TCSSParser::ReadAtRule() {
  TCSSTokenizer& tz = *Tokenizer;
  const String keyword = CSSLowerText(tz.Token.Name);
  // Taken before any branch changes the parser's state, so the frame a block pushes holds what was
  // in force outside it.
  TCSSBlockFrame frame = SaveFrame(false);
  if (keyword == u"@charset"sv) {
    while (tz.Next() && tz.Token.CType != ctSemicolon)
      if (tz.Token.CType == ctIdent || tz.Token.CType == ctString) Charset = tz.Token.Name;
    if (!tz.Eof) tz.Next();
  } else if (keyword == u"@font-face"sv || keyword == u"@page"sv) {
    Section->FontFace = keyword == u"@font-face"sv;
    ReadSelector();
  } else if (keyword == u"@property"sv) {
    ReadPropertyRule();
  } else if (keyword == u"@import"sv) {
    // Inside a conditional block the import is dropped. The skip also stops at "}" and leaves it
    // unread, so the enclosing block still sees its end.
    if (CondDepth == 0) {
      ReadImport();
    } else {
      while (tz.Next() && tz.Token.CType != ctSemicolon && tz.Token.CType != ctBlockEnd) {
      }
      if (!tz.Eof && tz.Token.CType == ctSemicolon) tz.Next();
    }
  } else if (keyword == u"@keyframes"sv) {
    String name;
    while (tz.Next() && tz.Token.CType != ctBlockStart)
      if (tz.Token.CType == ctIdent || tz.Token.CType == ctString) name = tz.Token.Name;
    if (tz.Eof) return;
    KeyframesName = name;
    PushFrame(std::move(frame));
    tz.Next();
  } else if (keyword == u"@layer"sv) {
    // The layer's name is not kept. A block gets a frame and its rules are read in place; the
    // statement form is just stepped over.
    while (tz.Next() && tz.Token.CType != ctBlockStart && tz.Token.CType != ctSemicolon) {
    }
    if (tz.Eof) return;
    if (tz.Token.CType == ctBlockStart) PushFrame(std::move(frame));
    tz.Next();
  } else if (keyword == u"@media"sv) {
    ReadMediaRule();
  } else {
    ReadConditionalRule(keyword);
  }
}

void TCSSParser::ReadImport() {
  TCSSTokenizer& tz = *Tokenizer;
  if (!tz.Next()) return;
  while (tz.Token.CType == ctSpace || tz.Token.CType == ctComment)
    if (!tz.Next()) return;
  if (tz.Token.CType == ctSemicolon) {
    tz.Next();
    return;
  }
  // The first token after the blanks is taken as the URL, whatever its type.
  TCSSImport import;
  import.URL = tz.Token;
  while (tz.Next() && tz.Token.CType != ctSemicolon) {
    const TCSSTokenType kind = tz.Token.CType;
    // Commas, parentheses and feature values are dropped: "screen, print" leaves two identifiers.
    if (kind == ctIdent || kind == ctString || kind == ctFunction) import.Media.push_back(tz.Token);
  }
  Imports.push_back(std::move(import));
  if (!tz.Eof) tz.Next();
}

void TCSSParser::ReadMediaRule() {
  TCSSTokenizer& tz = *Tokenizer;
  int32_t depth = 0;
  // Counted along the Parent links. With no open frame MediaSet is not an enclosing rule, so the
  // depth is 0 and no Parent is set below.
  for (const TCSSMediaSet* outer = Frames.empty() ? nullptr : MediaSet; outer; outer = outer->Parent) ++depth;
  if (depth >= CSSMaxMediaNesting) {
    // Read as an at-rule nobody knows: the prelude, then the block skipped whole.
    ReadConditionalRule(u"@media");
    return;
  }
  TCSSBlockFrame frame = SaveFrame(false);
  const int32_t preludeStart = tz.Token.EndPos + 1;
  auto* set = new TCSSMediaSet(Store);
  if (!Frames.empty()) set->Parent = MediaSet;
  if (!MediaSets) MediaSets = std::make_unique<THtObjectList>(true);
  MediaSets->Add(set);
  MediaSet = set;

  // 1. The prelude: media names and the four width features.
  bool words = false, named = false, hasNot = false;
  bool ended = false;
  // Each call moves the tokenizer and records the token in the set; the clause reader below works
  // from that record.
  while (!ended && set->AppendPreludeToken(tz)) {
    const TCSSToken& t = tz.Token;
    switch (t.CType) {
      case ctBlockStart:
      case ctSemicolon:
        ended = true;
        break;
      case ctOpenPar: {
        // (feature: value)
        String feature;
        double value = 0;
        bool hasValue = false, afterColon = false;
        // The first identifier before the colon names the feature and the first number after it is
        // the value; later ones are ignored. A "{" or ";" before the ")" ends the whole prelude.
        while (set->AppendPreludeToken(tz)) {
          const TCSSToken& f = tz.Token;
          if (f.CType == ctClosePar || f.CType == ctBlockStart || f.CType == ctSemicolon) break;
          if (f.CType == ctColon) afterColon = true;
          else if (!afterColon && f.CType == ctIdent && feature.empty()) feature = CSSLowerText(f.Name);
          else if (afterColon && !hasValue && (f.CType == ctNumber || f.CType == ctDimension)) {
            value = std::round(f.AsFloat);
            hasValue = true;
          }
        }
        if (tz.Token.CType == ctBlockStart || tz.Token.CType == ctSemicolon) ended = true;
        if (hasValue) {
          const auto v = static_cast<int64_t>(value);
          if (feature == u"min-width"sv) set->MinWidth = v;
          else if (feature == u"max-width"sv) set->MaxWidth = v;
          else if (feature == u"min-device-width"sv) set->MinDeviceWidth = v;
          else if (feature == u"max-device-width"sv) set->MaxDeviceWidth = v;
        }
        break;
      }
      case ctIdent: {
        const String word = CSSLowerText(t.Name);
        if (word == u"not"sv) hasNot = true;
        const int32_t m = MediumOf(word);
        if (m >= 0) {
          // The media of a comma list gather in one mask: "screen, print" sets both bits.
          set->Media |= CSSMediaBit(static_cast<TCSSMedia>(m));
          named = true;
        } else if (word != u"only"sv && word != u"and"sv) {
          words = true;
        }
        break;
      }
      default:
        break;
    }
  }
  if (!ended) {
    // The text ended inside the prelude.
    MediaSet = frame.MediaSet;
    return;
  }
  const bool block = tz.Token.CType == ctBlockStart;
  const int32_t preludeEnd = tz.Token.StartPos - 1;
  // A prelude of unknown media would otherwise look like one that names no medium; "foo, screen"
  // keeps screen.
  if (words && !named) set->Media = CSSMediaBit(cmUnknown);

  // 2. Negated queries as clauses, else the two "not all" forms.
  if (hasNot) {
    TCSSMediaClauses clauses;
    bool useWidth = false;
    if (ReadMediaClauses(set->Tokens, clauses, useWidth)) {
      set->Clauses = std::move(clauses);
      set->ClausesUseWidth = useWidth;
      // The clauses now carry the whole condition, so the flat medium and limits are opened up to
      // add no restriction of their own.
      set->Media = CSSMediaBit(cmAll);
      set->MinWidth = set->MaxWidth = set->MinDeviceWidth = set->MaxDeviceWidth = 0;
    } else {
      // Reached when the clause reader refuses the prelude, for instance over a width without a
      // unit: "not all and (min-width: 600)" fails there and is turned round here into MaxWidth
      // 599.
      const TCSSTokens t = Solid(set->Tokens);
      if (t.size() == 2 && IsIdent(t, 0, u"not") && IsIdent(t, 1, u"all")) {
        set->Media = CSSMediaBit(cmUnknown);
      } else if (t.size() == 8 && IsIdent(t, 0, u"not") && IsIdent(t, 1, u"all") && IsIdent(t, 2, u"and") &&
                 t[3].CType == ctOpenPar && t[4].CType == ctIdent && t[5].CType == ctColon &&
                 t[7].CType == ctClosePar &&
                 (t[6].CType == ctNumber || (t[6].CType == ctDimension && t[6].MUnit == muPX)) &&
                 t[6].AsFloat >= 0) {
        const String feature = CSSLowerText(t[4].Name);
        const auto v = static_cast<int64_t>(std::round(t[6].AsFloat));
        if (IsWidthFeature(feature)) {
          set->MinWidth = set->MaxWidth = set->MinDeviceWidth = set->MaxDeviceWidth = 0;
          set->Media = CSSMediaBit(cmAll);
          if (feature == u"min-width"sv) set->MaxWidth = v - 1;
          else if (feature == u"max-width"sv) set->MinWidth = v + 1;
          else if (feature == u"min-device-width"sv) set->MaxDeviceWidth = v - 1;
          else set->MinDeviceWidth = v + 1;
          // Turning "at least 1" round gives a limit of 0, the value used above for no limit, so
          // the medium becomes cmUnknown instead.
          if ((feature == u"min-width"sv || feature == u"min-device-width"sv) && v <= 1)
            set->Media = CSSMediaBit(cmUnknown);
        }
      }
    }
  }

  // 3. The full query, then past the "{" or ";".
  set->Query = MediaQueryOf(SourceText(preludeStart, preludeEnd));
  // A block keeps the new set in force for the rules inside it; a rule ended by ";" has none, so
  // the outer set returns at once.
  if (block) {
    PushFrame(std::move(frame));
  } else {
    MediaSet = frame.MediaSet;
  }
  tz.Next();
}

std::shared_ptr<const THtMediaQuery> TCSSParser::MediaQueryOf(const String& Prelude) {
  for (const auto& [text, query] : FMediaQueries)
    if (text == Prelude) return query;
  std::shared_ptr<const THtMediaQuery> query = ParseMediaQuery(Prelude);
  // Bounded: a sheet of many different preludes parses the later ones each time.
  if (FMediaQueries.size() < 64) FMediaQueries.emplace_back(Prelude, query);
  return query;
}

void TCSSParser::ReadConditionalRule(const String& Keyword) {
  TCSSTokenizer& tz = *Tokenizer;
  const int32_t preludeStart = tz.Token.EndPos + 1;
  int32_t depth = 0;
  for (;;) {
    if (!tz.Next()) {
      if (tz.Eof) return;
      continue;
    }
    const TCSSTokenType kind = tz.Token.CType;
    // "{", "}" and ";" count at depth 0 alone. A closer with no opener is ignored, so depth cannot
    // go negative.
    if (kind == ctOpenPar || kind == ctOpenBr) ++depth;
    else if ((kind == ctClosePar || kind == ctCloseBr) && depth > 0) --depth;
    else if (depth == 0 && kind == ctSemicolon) {
      tz.Next();
      return;
    } else if (depth == 0 && kind == ctBlockEnd) {
      // The "}" belongs to the enclosing block and is left as the current token.
      return;
    } else if (depth == 0 && kind == ctBlockStart) {
      break;
    }
  }
  const String prelude = SourceText(preludeStart, tz.Token.StartPos - 1);
  // Beyond the limit even a condition that holds is not entered; its block goes to the skip at the
  // end.
  if (CondDepth < CSSMaxConditionalDepth) {
    if (Keyword == u"@supports"sv) {
      if (SupportsCondition(prelude)) {
        PushFrame(SaveFrame(true));
        tz.Next();
        return;
      }
    } else if (Keyword == u"@scope"sv) {
      TCSSTokens start;
      String startText;
      bool list = false;
      if (ReadScopePrelude(prelude, start, startText, list)) {
        TCSSBlockFrame frame = SaveFrame(true);
        // The start goes after the enclosing parent with a space between: inside a scope on .a,
        // "(.b)" makes ParentTokens ".a .b", and its weight is added. The frame was saved first,
        // so it holds the outer values. A list start leaves both as they are.
        if (!list) {
          TCSSTokens parent = ParentTokens;
          if (!parent.empty()) {
            TCSSToken space;
            space.CType = ctSpace;
            space.Name = u" ";
            parent.push_back(space);
          }
          parent.insert(parent.end(), start.begin(), start.end());
          ParentTokens = std::move(parent);
          ScopeWeight += SelectorWeight(startText);
        }
        PushFrame(std::move(frame));
        tz.Next();
        return;
      }
    } else if (Keyword == u"@container"sv) {
      // A prelude that does not parse invalidates the rule: its block is skipped.
      if (std::unique_ptr<THtContainerPrelude> cq = ParseContainerPrelude(prelude)) {
        // Links to the enclosing container rule before ContainerRule moves on; the raw pointer is
        // taken before release hands the object over.
        cq->Outer = static_cast<THtContainerPrelude*>(ContainerRule);
        TCSSBlockFrame frame = SaveFrame(true);
        ContainerRule = cq.get();
        if (!ContainerRules) ContainerRules = std::make_unique<THtObjectList>(true);
        ContainerRules->Add(cq.release());
        PushFrame(std::move(frame));
        tz.Next();
        return;
      }
    }
  }
  // Reached with "{" as the current token, for unknown keywords, conditions that fail, preludes
  // that do not parse and blocks nested too deep.
  SkipBalancedBlock();
}

// Reads "(start)" or "(start) to (end)". Start, StartText and List are filled before the end limit
// is checked, so they count only when the result is true.
bool ReadScopePrelude(const String& Prelude, TCSSTokens& Start, String& StartText, bool& List) {
  TCSSTokenizer tz(Prelude, true);
  TCSSTokens t;
  int32_t depth = 0;
  // A space can arrive with Next answering false, so it is let in by its type.
  while (tz.Next() || (!tz.Eof && tz.Token.CType == ctSpace)) {
    const TCSSToken& k = tz.Token;
    switch (k.CType) {
      case ctAtKeyword:
      case ctBlockStart:
      case ctBlockEnd:
      case ctURI:
      case ctCDO:
      case ctCDC:
      case ctSemicolon:
        return false;
      case ctComment:
        break;
      case ctSpace:
        // Spaces outside parentheses are dropped and runs inside shrink to one, also across a
        // comment; inside, a space can be a descendant combinator and must survive.
        if (depth > 0 && !t.empty() && t.back().CType != ctSpace) {
          TCSSToken space = k;
          space.Name = u" ";
          t.push_back(space);
        }
        break;
      default:
        if (k.CType == ctOpenPar) ++depth;
        else if (k.CType == ctClosePar && depth > 0) --depth;
        t.push_back(k);
        break;
    }
    if (tz.Eof) break;
  }
  if (t.empty() || t[0].CType != ctOpenPar) return false;
  // The start: up to the ")" that balances the first "(".
  size_t close = 0;
  depth = 0;
  for (size_t i = 0; i < t.size(); ++i) {
    if (t[i].CType == ctOpenPar) ++depth;
    else if (t[i].CType == ctClosePar && --depth == 0) {
      close = i;
      break;
    }
  }
  // Index 0 is the opening "(", so 0 means that no ")" balanced it.
  if (close == 0) return false;
  size_t a = 1, b = close;
  while (a < b && t[a].CType == ctSpace) ++a;
  while (b > a && t[b - 1].CType == ctSpace) --b;
  if (a == b) return false;
  Start.assign(t.begin() + static_cast<std::ptrdiff_t>(a), t.begin() + static_cast<std::ptrdiff_t>(b));
  // Token positions count from 1 and EndPos is inclusive: for "(.card)" they run from 2 to 6, so
  // substr takes 5 characters from index 1.
  const int32_t from = Start.front().StartPos, to = Start.back().EndPos;
  StartText = Prelude.substr(static_cast<size_t>(from - 1), static_cast<size_t>(to - from + 1));
  List = false;
  depth = 0;
  for (const TCSSToken& k : Start) {
    if (k.CType == ctOpenPar || k.CType == ctOpenBr) ++depth;
    if ((k.CType == ctClosePar || k.CType == ctCloseBr) && depth > 0) --depth;
    if (k.CType == ctComma && depth == 0) List = true;
  }
  // An end limit: "to (...)", checked but not kept.
  if (close + 1 == t.size()) return true;
  // "to" "(" something ")" as the last tokens.
  return t.size() >= close + 5 && IsIdent(t, close + 1, u"to") && t[close + 2].CType == ctOpenPar &&
         t.back().CType == ctClosePar;
}

}  // namespace vyk
