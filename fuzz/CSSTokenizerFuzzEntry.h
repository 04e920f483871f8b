// The CSS tokenizer's fuzz entry, shared by the libFuzzer target and the test that
// replays the corpus. Header-only so both can compile it without a library of its own.
// Beyond the tokenizer it runs the readers of token arrays (calc() and alpha values,
// colours at every token), checks that a declaration's text form reads back to the same
// tokens, and prepares and compiles the tokens as the value of a few properties.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/BaseFuzzInput.h"
#include "vyk/htmlcss/ColorSpace.h"
#include "vyk/htmlcss/CSSCalc.h"
#include "vyk/htmlcss/CSSDeclarations.h"
#include "vyk/htmlcss/CSSSection.h"
#include "vyk/htmlcss/CSSTokenizer.h"
#include "vyk/htmlcss/CSSValue.h"
#include "vyk/htmlcss/Measure.h"

namespace fuzz {

// One pass; answers the first broken invariant, empty when none. Tokens gets the
// tokens without white space.
inline std::string CSSTokenizePass(const platform::String& Text, bool ReadValues, vyk::TCSSTokens& Tokens) {
  using namespace vyk;
  TCSSTokenizer t(Text, ReadValues);
  const int64_t size = static_cast<int64_t>(Text.size());
  // The text as the tokenizer reads it: the same length, U+0000 replaced.
  const std::u16string_view read = t.Parser.Text();
  if (static_cast<int64_t>(read.size()) != size) return "the text read is not as long as the text";
  int64_t count = 0;
  int32_t lastEnd = t.Parser.Pos() - 1;
  for (;;) {
    const bool more = t.Next();
    if (t.Eof) {
      if (more) return "end of text answered true";
      break;
    }
    const TCSSToken& k = t.Token;
    if (k.StartPos != lastEnd + 1) return "token does not start where the last one ended";
    if (k.EndPos < k.StartPos) return "token without progress";
    if (k.EndPos > size) return "token ends past the text";
    if (t.Parser.Pos() - 1 != k.EndPos) return "cursor is not at the token's end";
    if (++count > size) return "more tokens than code units";
    if (t.BlockDepth < 0) return "block depth below zero";
    const std::u16string_view source =
        read.substr(static_cast<size_t>(k.StartPos - 1), static_cast<size_t>(k.EndPos - k.StartPos + 1));
    if (k.Name.find(u'\0') != String::npos) return "U+0000 in a token's text";
    switch (k.CType) {
      case ctNumber:
      case ctPercentage:
      case ctDimension:
      case ctSpace:
        if (k.Name != source) return "number or space text differs from its source";
        if (!std::isfinite(k.AsFloat) || std::fabs(k.AsFloat) > 1.0001e38f) return "number out of range";
        break;
      case ctFunction:
        for (char16_t c : k.Name)
          if (c >= u'A' && c <= u'Z') return "function name not lower case";
        break;
      case ctAtKeyword:
        if (k.Name.empty() || k.Name[0] != u'@') return "at-keyword without @";
        break;
      case ctUnknown:
        return "a token of no kind";
      default:
        break;
    }
    if (k.CType != ctSpace) Tokens.push_back(k);
    lastEnd = k.EndPos;
    if (!more) {
      if (t.Next() || !t.Eof) return "a false answer left text behind";
      break;
    }
  }
  if (t.Next() || !t.Eof) return "tokenizer does not stay at the end";
  return {};
}

// The text form of a declaration with these tokens reads back to the same kinds and
// texts. Left out: values holding a NUL, which no text can carry, and values with an
// unknown unit, which the declaration check drops before anything is written (such a
// unit can read as a colour-like word once its neighbour is gone: 00ff0 gives 00ff, 0).
inline std::string CSSRoundTrip(const vyk::TCSSTokens& Tokens) {
  using namespace vyk;
  if (HasUnknownUnit(&Tokens)) return {};
  for (const TCSSToken& k : Tokens)
    if (k.Name.find(u'\0') != String::npos) return {};
  TCSSValue v;
  v.NameToken.Name = u"x";
  v.Tokens = Tokens;
  // The whole declaration is read back: its name, ":", the value and ";".
  const String text = CSSValueToString(v);
  TCSSTokens again;
  const std::string fault = CSSTokenizePass(text, true, again);
  if (!fault.empty()) return "written text: " + fault;
  if (again.size() != Tokens.size() + 3) return "written text reads back to another number of tokens";
  for (size_t i = 0; i < Tokens.size(); ++i)
    if (again[i + 2].CType != Tokens[i].CType || again[i + 2].Name != Tokens[i].Name)
      return "written text reads back to another token";
  return {};
}

// The colour reader at every token: the sequence stays inside the array and never goes
// back before where it started.
inline std::string CSSColorPass(const vyk::TCSSTokens& Tokens) {
  using namespace vyk;
  constexpr size_t kMaxColorTokens = 4000;
  TCSSTokens work(Tokens.begin(), Tokens.begin() + static_cast<ptrdiff_t>(std::min(Tokens.size(), kMaxColorTokens)));
  for (int32_t i = 0; i < static_cast<int32_t>(work.size()); ++i) {
    TCSSTokenSequence ts;
    ts.Init(&work);
    ts.Next(i);
    uint32_t color = 0;
    ts.ReadColor(color);
    if (ts.Index < i || ts.Index > ts.Count) return "colour reader left its array or went back";
    TCSSTokenSequence again;
    again.Init(&work);
    again.Next(i);
    TCSSColorValue value;
    if (again.ReadColorValue(value, 0) && !(value.Alpha >= 0 && value.Alpha <= 1))
      return "colour value with alpha outside 0..1";
  }
  return {};
}

// The tokens (at most a few hundred) as the value of properties of every rule family:
// prepared with and without a section, compiled, and every compiled length evaluated.
inline std::string CSSDeclarationPass(const vyk::TCSSTokens& Tokens) {
  using namespace vyk;
  constexpr size_t kMaxDeclarationTokens = 300;
  const TCSSTokens value(Tokens.begin(),
                         Tokens.begin() + static_cast<ptrdiff_t>(std::min(Tokens.size(), kMaxDeclarationTokens)));
  static constexpr std::u16string_view kNames[] = {
      u"color",        u"margin",    u"border-radius", u"margin-inline", u"inset",      u"font",
      u"border",       u"outline",   u"background",    u"background-position", u"flex", u"flex-flow",
      u"list-style",   u"text-decoration", u"container", u"border-block", u"width",    u"line-height",
      u"font-size",    u"opacity",   u"quotes",        u"display",       u"font-family", u"all"};
  for (std::u16string_view name : kNames) {
    for (bool inSheet : {true, false}) {
      TCSSSection section;
      TCSSSection* owner = inSheet ? &section : nullptr;
      TCSSValue v;
      v.NameToken.CType = ctIdent;
      v.NameToken.Name = String(name);
      v.Tokens = value;
      if (!PrepareValue(v, owner)) continue;
      TCSSValues out;
      TCSSSection::CompileValueInto(v, out, owner);
      if (out.size() > 4096) return "a declaration compiled to too many values";
      const float parent = 100;
      for (TCSSValue& o : out) {
        if (!o.Prop) return "a compiled value without a registry record";
        o.Measure.Parent = &parent;
        o.Measure.PxF();
      }
    }
  }
  return {};
}

inline std::string CSSTokenizeForFuzzing(const uint8_t* Data, size_t Size) {
  using namespace vyk;
  const platform::String text = BaseFuzzText(Data, Size);
  TCSSTokens tokens, raw;
  std::string fault = CSSTokenizePass(text, true, tokens);
  if (fault.empty()) fault = CSSTokenizePass(text, false, raw);
  if (fault.empty()) fault = CSSRoundTrip(tokens);
  if (!fault.empty()) return fault;
  // The readers of token arrays: the first math function as a length, and the whole
  // array as an alpha value.
  for (size_t i = 0; i < tokens.size(); ++i) {
    if (tokens[i].CType != ctFunction || !IsMathFunctionName(tokens[i].Name)) continue;
    const TCSSTokens expression(tokens.begin() + static_cast<ptrdiff_t>(i), tokens.end());
    const float parent = 100;
    TMeasure m;
    m.Parent = &parent;
    TCSSTokenSequence ts;
    ts.Init(&expression);
    m.Decode(ts);
    m.PxF();
    m.Px();
    break;
  }
  float alpha = 0;
  if (ReadAlphaValue(tokens, alpha) && !(alpha >= 0 && alpha <= 1)) return "alpha value outside 0..1";
  TCSSTokens normalized = tokens;
  NormalizeAlphaValue(normalized);
  fault = CSSColorPass(tokens);
  if (fault.empty()) fault = CSSDeclarationPass(tokens);
  return fault;
}

}  // namespace fuzz
