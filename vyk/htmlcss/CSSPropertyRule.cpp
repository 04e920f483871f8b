/*
 * Reads @property rules into records and checks values against a registered syntax.
 * ReadPropertyRule pulls tokens from the parser's Tokenizer, gathers the descriptors in a
 * TCSSPropRegRec and appends it to PropRegRecs only once the whole block is read and the prelude
 * proved to be one dashed name. ParseSyntax turns a syntax string into components, and Accepts
 * tries a value's tokens against them. Until ParseSyntax has filled Universal or Components,
 * Accepts refuses everything.
 */
#include "vyk/htmlcss/CSSPropertyRule.h"

#include <string_view>

#include "vyk/htmlcss/CSSChars.h"
#include "vyk/htmlcss/CSSParser.h"
#include "vyk/htmlcss/CSSTokenizer.h"

namespace vyk {

namespace {

// The result is a view into the caller's text, so that text must outlive it.
std::u16string_view Trim(std::u16string_view S) {
  while (!S.empty() && S.front() <= u' ') S.remove_prefix(1);
  while (!S.empty() && S.back() <= u' ') S.remove_suffix(1);
  return S;
}

struct TSynTypeName {
  std::u16string_view Name;
  TCSSSyntaxKind Kind;
};

// ParseSyntax compares these names exactly, so "<Length>" is an unknown type.
constexpr TSynTypeName kSynTypes[] = {
    {u"length", sckLength},
    {u"number", sckNumber},
    {u"integer", sckInteger},
    {u"percentage", sckPercentage},
    {u"length-percentage", sckLengthPercentage},
    {u"color", sckColor},
    {u"angle", sckAngle},
    {u"time", sckTime},
    {u"resolution", sckResolution},
    {u"string", sckString},
    {u"url", sckUrl},
    {u"image", sckImage},
    {u"transform-function", sckTransformFunction},
    {u"transform-list", sckTransformList},
    {u"custom-ident", sckCustomIdent},
};

bool IdentChar(char16_t C) {
  return (C >= u'a' && C <= u'z') || (C >= u'A' && C <= u'Z') || (C >= u'0' && C <= u'9') || C == u'-' ||
         C == u'_' || C >= 128;
}

bool Skipped(TCSSTokenType Kind) { return Kind == ctSpace || Kind == ctComment; }

}  // namespace

// Splits the text at "|" and adds one component per part: "<length>+ | auto" gives sckLength with
// multiplier "+", then sckIdent with Ident "auto". Nothing is cleared first, so a second call on
// the same object adds to what the first one left.
bool TCSSPropReg::ParseSyntax(const String& Text) {
  const std::u16string_view text = Trim(Text);
  if (text.empty()) return false;
  // "*" counts only when it stands alone; in "* | auto" it is read as an identifier and fails
  // IdentChar.
  if (text == u"*") {
    Universal = true;
    return true;
  }
  size_t from = 0;
  for (;;) {
    const size_t bar = text.find(u'|', from);
    // After a trailing "|", from equals the text's length, so the part is empty and the syntax is
    // refused.
    const std::u16string_view part = Trim(text.substr(from, bar == std::u16string_view::npos ? bar : bar - from));
    if (part.empty()) return false;
    TCSSPropSynComp comp;
    if (part.front() == u'<') {
      const size_t close = part.find(u'>');
      if (close == std::u16string_view::npos) return false;
      // For "<length>#" close is 7, so type is the 6 characters from 1, "length", and suffix is
      // "#".
      const std::u16string_view type = part.substr(1, close - 1);
      const std::u16string_view suffix = part.substr(close + 1);
      bool known = false;
      for (const TSynTypeName& t : kSynTypes)
        if (t.Name == type) {
          comp.Kind = t.Kind;
          known = true;
        }
      if (!known) return false;
      // This type is a list already: it gets the "+" multiplier by itself and may not carry a
      // suffix.
      if (comp.Kind == sckTransformList) {
        if (!suffix.empty()) return false;
        comp.Multiplier = u'+';
      } else if (suffix == u"+" || suffix == u"#") {
        comp.Multiplier = suffix.front();
      } else if (!suffix.empty()) {
        return false;
      }
    } else {
      std::u16string_view ident = part;
      // The size test leaves a lone "+" or "#" in ident, where IdentChar then refuses it.
      if (ident.size() > 1 && (ident.back() == u'+' || ident.back() == u'#')) {
        comp.Multiplier = ident.back();
        ident.remove_suffix(1);
      }
      if (ident.empty() || (ident.front() >= u'0' && ident.front() <= u'9')) return false;
      for (char16_t c : ident)
        if (!IdentChar(c)) return false;
      comp.Kind = sckIdent;
      comp.Ident = String(ident);
    }
    Components.push_back(std::move(comp));
    if (bar == std::u16string_view::npos) return true;
    from = bar + 1;
  }
}

bool TCSSPropReg::Accepts(const TCSSTokens& Tokens) const {
  if (Universal) return true;
  if (Tokens.empty()) return false;
  for (const TCSSPropSynComp& c : Components)
    if (c.Matches(Tokens)) return true;
  return false;
}

void TCSSParser::ReadPropertyRule() {
  TCSSTokenizer& tz = *Tokenizer;
  TCSSPropRegRec rec;
  rec.MediaSet = MediaSet;

  // The prelude: exactly one identifier.
  bool bad = false;
  // Faults in the prelude are only noted, so that the block is still read to its end and the
  // tokenizer does not stop inside it.
  int32_t idents = 0;
  String name;
  for (;;) {
    if (!tz.Next()) return;
    const TCSSToken& t = tz.Token;
    if (t.CType == ctBlockStart) break;
    // The closing brace stays the current token for the caller, whereas a semicolon is stepped
    // over.
    if (t.CType == ctBlockEnd) return;
    if (t.CType == ctSemicolon) {
      tz.Next();
      return;
    }
    if (t.CType == ctIdent) {
      if (++idents == 1) name = t.Name;
      else bad = true;
    } else if (!Skipped(t.CType)) {
      bad = true;
    }
  }

  // The block; braces inside values are counted and kept.
  int32_t depth = 1;
  String descriptor;
  bool inValue = false, dropped = false;
  TCSSTokens value;
  // Ends one descriptor and resets the state for the next. A repeated descriptor replaces the
  // earlier one, and names other than these three are ignored.
  auto store = [&] {
    if (!dropped && !descriptor.empty()) {
      if (descriptor == u"syntax") {
        rec.HasSyntax = value.size() == 1 && value[0].CType == ctString;
        rec.Syntax = rec.HasSyntax ? value[0].Name.str() : String();
      } else if (descriptor == u"inherits") {
        rec.HasInherits = value.size() == 1 && value[0].CType == ctIdent;
        rec.Inherits = rec.HasInherits ? CSSLowerText(value[0].Name) : String();
      } else if (descriptor == u"initial-value") {
        // An empty value is stored too: HasInitial is then true with no tokens in Initial.
        rec.Initial = value;
        rec.HasInitial = true;
      }
    }
    descriptor.clear();
    value.clear();
    inValue = false;
    dropped = false;
  };
  for (;;) {
    if (!tz.Next()) {
      // Input that ends before the closing brace drops the whole record.
      if (tz.Eof) return;
      continue;
    }
    const TCSSToken& t = tz.Token;
    if (t.CType == ctBlockStart) ++depth;
    if (t.CType == ctBlockEnd && --depth == 0) {
      // The last descriptor needs no semicolon; the closing brace stores it.
      if (inValue) store();
      tz.Next();
      break;
    }
    if (!inValue) {
      if (depth != 1) continue;
      if (t.CType == ctIdent) descriptor = CSSLowerText(t.Name);
      else if (t.CType == ctColon && !descriptor.empty()) inValue = true;
      else if (t.CType == ctSemicolon) descriptor.clear();
      continue;
    }
    // A semicolon inside nested braces belongs to the value and does not end it.
    if (depth == 1 && t.CType == ctSemicolon) {
      store();
      continue;
    }
    if (Skipped(t.CType)) continue;
    // A "!" outside nested braces voids the whole declaration: "inherits: true !important" leaves
    // the record as it was.
    if (depth == 1 && t.CType == ctDelimiter && t.Name == u"!") dropped = true;
    if (!dropped) value.push_back(t);
  }

  // A bare "--" has size 2 and is refused; "--gap" is stored as "gap".
  if (bad || idents != 1 || name.size() <= 2 || name[0] != u'-' || name[1] != u'-') return;
  rec.Name = CSSLowerText(std::u16string_view(name).substr(2));
  PropRegRecs.push_back(std::move(rec));
}

}  // namespace vyk
