// TCSSParser: style rules and conditional rules nested in a style rule's block, as CSS
// Nesting reads them (https://www.w3.org/TR/css-nesting-1/). Each nested rule becomes a
// section of its own, in source order between the parent's declarations before and after
// it; its selectors are the parent's joined with its own: "&" stands for the parent, and
// a selector without "&" is relative to it (a descendant, or what its leading combinator
// says). Deliberately the parent's selector list is expanded, one selector per parent
// selector, instead of being kept as :is(): "&" then weighs as the heaviest parent
// selector, through the selectors' weight correction.
#include <algorithm>

#include "vyk/htmlcss/CSSChars.h"
#include "vyk/htmlcss/CSSParser.h"
#include "vyk/htmlcss/CSSSection.h"
#include "vyk/htmlcss/CSSSelector.h"
#include "vyk/htmlcss/CSSTokenizer.h"

namespace vyk {

using namespace std::string_view_literals;

namespace {

bool IsAmpersand(const TCSSToken& T) { return T.CType == ctDelimiter && T.Name == u"&"sv; }

// The selectors of a prelude's text, split at commas outside parentheses and brackets,
// without the white space around each; their source positions are moved by Offset.
// Comments and slashes are dropped as the selector reader drops them; a selector holding
// a token that ends a block is dropped whole.
std::vector<TCSSTokens> PreludePieces(const String& Text, int32_t Offset) {
  std::vector<TCSSTokens> pieces(1);
  bool broken = false;
  int32_t depth = 0;
  auto close = [&] {
    TCSSTokens& piece = pieces.back();
    while (!piece.empty() && piece.back().CType == ctSpace) piece.pop_back();
    if (broken || piece.empty()) piece.clear();
    else pieces.emplace_back();
    broken = false;
  };
  TCSSTokenizer tz(Text, true);
  while (tz.Next() || (!tz.Eof && tz.Token.CType == ctSpace)) {
    TCSSToken t = tz.Token;
    t.StartPos += Offset;
    t.EndPos += Offset;
    switch (t.CType) {
      case ctComma:
        if (depth == 0) close();
        else pieces.back().push_back(std::move(t));
        break;
      case ctOpenPar:
      case ctOpenBr:
        ++depth;
        pieces.back().push_back(std::move(t));
        break;
      case ctClosePar:
      case ctCloseBr:
        if (depth > 0) --depth;
        pieces.back().push_back(std::move(t));
        break;
      case ctUnknown:
      case ctComment:
      case ctSlash:
        break;
      case ctBlockStart:
      case ctBlockEnd:
      case ctURI:
      case ctCDO:
      case ctCDC:
      case ctSemicolon:
        broken = true;
        break;
      case ctSpace:
        if (!pieces.back().empty()) pieces.back().push_back(std::move(t));
        break;
      default:
        pieces.back().push_back(std::move(t));
        break;
    }
    if (tz.Eof) break;
  }
  close();
  pieces.pop_back();
  return pieces;
}

// Piece with the parent's tokens for each "&", or before it (a space between) when it
// has none. Answers the number of parents put in.
int32_t JoinWithParent(const TCSSTokens& Piece, const TCSSTokens& Parent, TCSSTokens& Out) {
  TCSSTokens parent = Parent;
  for (TCSSToken& t : parent) {
    t.StartPos = Piece.front().StartPos;
    t.EndPos = Piece.front().EndPos;
  }
  Out.clear();
  if (std::none_of(Piece.begin(), Piece.end(), IsAmpersand)) {
    Out = std::move(parent);
    TCSSToken space;
    space.CType = ctSpace;
    space.Name = u" "sv;
    space.StartPos = space.EndPos = Piece.front().StartPos;
    Out.push_back(std::move(space));
    Out.insert(Out.end(), Piece.begin(), Piece.end());
    return 1;
  }
  int32_t count = 0;
  for (const TCSSToken& t : Piece) {
    if (!IsAmpersand(t)) {
      Out.push_back(t);
      continue;
    }
    Out.insert(Out.end(), parent.begin(), parent.end());
    ++count;
    if (Out.size() > CSSMaxSelectorTokens) break;
  }
  return count;
}

}  // namespace

bool TCSSParser::InStyleBody() const {
  return Tokenizer && !Frames.empty() && Frames.back().StyleBody && Tokenizer->BlockDepth == Frames.back().Depth;
}

int32_t TCSSParser::NestingDepth() const {
  return static_cast<int32_t>(std::count_if(Frames.begin(), Frames.end(), [](const TCSSBlockFrame& F) { return F.StyleRule; }));
}

void TCSSParser::OpenStyleBody(int32_t Depth) {
  if (!Frames.empty() && Frames.back().StyleBody && Frames.back().Depth == Depth) return;
  auto parents = std::make_shared<TCSSNestParents>();
  if (FPreludeFrom > 0 && FPreludeTo >= FPreludeFrom) ExpandPrelude(FPreludeFrom, FPreludeTo, parents.get());
  TCSSBlockFrame frame = SaveFrame(false);
  frame.Depth = Depth;
  frame.StyleBody = true;
  frame.StyleRule = true;
  Frames.push_back(std::move(frame));
  NestParents = std::move(parents);
}

void TCSSParser::ExpandPrelude(int32_t From, int32_t To, TCSSNestParents* Records) {
  if (!Section) return;
  int32_t heaviest = 0;
  if (NestParents)
    for (const TCSSNestParent& p : *NestParents) heaviest = std::max(heaviest, p.Corrected);
  size_t made = 0;
  auto add = [&](int32_t Correction) {
    if (made >= CSSMaxNestedSelectors || Tokens.size() > CSSMaxSelectorTokens || Tokens.size() > FNestedTokens)
      return;
    std::unique_ptr<TCSSSelector> sel = BuildSelector();
    if (!sel) return;
    ++made;
    FNestedTokens -= Tokens.size();
    if (Records) {
      const int32_t weight = sel->CalcWeight();
      sel->WeightCorrection = Correction;
      Records->push_back({Tokens, weight, sel->CalcWeight()});
      return;
    }
    sel->WeightCorrection = Correction;
    // Inside @scope, as the rule around it.
    sel->Nested = !ParentTokens.empty();
    Section->AddSelector(sel.release());
  };
  TCSSTokens joined;
  for (TCSSTokens& piece : PreludePieces(SourceText(From, To), From - 1)) {
    if (!NestParents) {
      // A rule outside style rules: read as the selector reader reads it.
      Tokens = std::move(piece);
      SubstCount = ScopeSubstCount = 0;
      SubstituteScope();
      add(SubstCount > 0 ? 16 * ScopeSubstCount - SubstCount * ScopeWeight : 0);
      continue;
    }
    for (const TCSSNestParent& parent : *NestParents) {
      const int32_t count = JoinWithParent(piece, parent.Tokens, joined);
      Tokens = joined;
      add(count * (heaviest - parent.Weight));
    }
  }
  Tokens.clear();
}

void TCSSParser::AddParentSelectors() {
  if (!NestParents) return;
  for (const TCSSNestParent& parent : *NestParents) {
    if (parent.Tokens.size() > FNestedTokens) break;
    Tokens = parent.Tokens;
    std::unique_ptr<TCSSSelector> sel = BuildSelector();
    if (!sel) continue;
    FNestedTokens -= Tokens.size();
    sel->WeightCorrection = parent.Corrected - parent.Weight;
    sel->Nested = !ParentTokens.empty();
    Section->AddSelector(sel.release());
  }
  Tokens.clear();
}

bool TCSSParser::NestRule(int32_t From) {
  TCSSTokenizer& tz = *Tokenizer;
  const int32_t to = tz.Token.StartPos - 1;
  bool blank = true;
  if (From > 0)
    for (char16_t c : SourceText(From, to)) blank = blank && c <= u' ';
  if (blank || InvalidSelector || NestingDepth() + 1 >= CSSMaxNestingDepth) {
    SkipBalancedBlock();
    return false;
  }
  // The "{" is read: the block that holds the nested rule is one level out.
  OpenStyleBody(tz.BlockDepth - 1);
  FPendingFrom = From;
  FPendingTo = to;
  return true;
}

bool TCSSParser::NestAtRule() {
  TCSSTokenizer& tz = *Tokenizer;
  const String keyword = CSSLowerText(tz.Token.Name);
  // The conditional group rules may nest in style rules; any other at-rule is dropped.
  const bool group = keyword == u"@media"sv || keyword == u"@supports"sv || keyword == u"@container"sv ||
                     keyword == u"@layer"sv || keyword == u"@scope"sv;
  if (group && !InvalidSelector && NestingDepth() < CSSMaxNestingDepth) {
    OpenStyleBody(tz.BlockDepth);
    FResumeAtRule = true;
    return true;
  }
  while (tz.Next() && tz.Token.CType != ctSemicolon && tz.Token.CType != ctBlockStart &&
         tz.Token.CType != ctBlockEnd) {
  }
  if (tz.Eof) return false;
  if (tz.Token.CType == ctBlockStart) SkipBalancedBlock();
  else if (tz.Token.CType == ctSemicolon) tz.Next();
  return false;
}

}  // namespace vyk
