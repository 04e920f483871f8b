#include "vyk/htmlcss/CSSParser.h"

#include "vyk/htmlcss/CSSChars.h"
#include "vyk/htmlcss/CSSDeclarations.h"
#include "vyk/htmlcss/CSSMediaSet.h"
#include "vyk/htmlcss/CSSSection.h"
#include "vyk/htmlcss/CSSTokenizer.h"
#include "vyk/htutils/ObjectList.h"

namespace vyk {

using namespace std::string_view_literals;

namespace {

bool IsDelimiter(const TCSSToken& T, char16_t C) {
  return T.CType == ctDelimiter && T.Name.size() == 1 && T.Name[0] == C;
}

constexpr std::u16string_view kSingleDisplays[] = {
    u"none"sv, u"block"sv, u"inline"sv, u"inline-block"sv, u"list-item"sv, u"table"sv, u"inline-table"sv,
    u"table-row-group"sv, u"table-header-group"sv, u"table-footer-group"sv, u"table-row"sv, u"table-column-group"sv,
    u"table-column"sv, u"table-cell"sv, u"table-caption"sv, u"flow-root"sv, u"flex"sv, u"inline-flex"sv, u"grid"sv,
    u"inline-grid"sv, u"contents"sv, u"ruby"sv, u"ruby-base"sv, u"ruby-text"sv, u"ruby-base-container"sv,
    u"ruby-text-container"sv, u"-webkit-flex"sv, u"-webkit-inline-flex"sv, u"initial"sv, u"unset"sv, u"inherit"sv,
};
constexpr std::u16string_view kDisplayWords[] = {
    u"block"sv, u"inline"sv, u"flow"sv, u"flow-root"sv, u"flex"sv, u"grid"sv, u"table"sv, u"ruby"sv, u"run-in"sv, u"list-item"sv,
};

// S is one of List, ASCII case ignored.
template <size_t N>
bool OneOf(const std::u16string_view (&List)[N], std::u16string_view S) {
  for (std::u16string_view item : List)
    if (CSSKeywordIs(S, item)) return true;
  return false;
}

}  // namespace

int32_t IsWebkitBoxDisplay(const TCSSTokens& Tokens) {
  const TCSSToken* only = nullptr;
  int32_t words = 0;
  for (const TCSSToken& t : Tokens) {
    if (t.CType == ctSpace) continue;
    if (t.CType != ctIdent) return 0;
    if (++words == 1) only = &t;
  }
  if (words == 0) return 0;
  if (words == 1) {
    if (CSSKeywordIs(only->Name, u"-webkit-box"sv) || CSSKeywordIs(only->Name, u"-webkit-inline-box"sv)) return 1;
    return OneOf(kSingleDisplays, only->Name) ? 2 : 0;
  }
  for (const TCSSToken& t : Tokens)
    if (t.CType == ctIdent && !OneOf(kDisplayWords, t.Name)) return 0;
  return 2;
}

int32_t SelectorWeight(const String& Text) {
  TCSSParser parser(Text + u" {}", true);
  parser.ReadRule();
  if (!parser.Section || parser.Section->Selectors.Count() == 0) return 0;
  return parser.Section->Selectors.Items(0)->CalcWeight();
}

TCSSParser::TCSSParser(const String& Text, bool AReadValues, TCSSArena* AStore)
    : ReadValues(AReadValues), Store(AStore) {
  if (!Text.empty()) Tokenizer = std::make_unique<TCSSTokenizer>(Text, AReadValues, Store);
}

TCSSParser::~TCSSParser() { delete Section; }

void TCSSParser::SkipBlock() {
  if (!Tokenizer) return;
  TCSSTokenizer& tz = *Tokenizer;
  while (!tz.Eof && tz.Token.CType != ctBlockEnd) tz.Next();
  if (!tz.Eof) tz.Next();
}

void TCSSParser::SkipBalancedBlock() {
  TCSSTokenizer& tz = *Tokenizer;
  const int32_t outer = tz.BlockDepth - 1;
  while (tz.Next())
    if (tz.Token.CType == ctBlockEnd && tz.BlockDepth <= outer) break;
  if (!tz.Eof) tz.Next();
}

void TCSSParser::SkipToDeclarationEnd() {
  TCSSTokenizer& tz = *Tokenizer;
  // In a style rule's block a "{" starts a nested rule: it ends the declaration too.
  while (!tz.Eof && tz.Token.CType != ctSemicolon && tz.Token.CType != ctBlockEnd &&
         !(FNesting && tz.Token.CType == ctBlockStart))
    tz.Next();
}

String TCSSParser::SourceText(int32_t From, int32_t To) const {
  const std::u16string_view text = Tokenizer->Parser.Text();
  if (From < 1) From = 1;
  if (To > static_cast<int32_t>(text.size())) To = static_cast<int32_t>(text.size());
  if (To < From) return String();
  return String(text.substr(static_cast<size_t>(From - 1), static_cast<size_t>(To - From + 1)));
}

void TCSSParser::ReadTokens(TCSSTokens& Out) {
  if (!Tokenizer) return;
  while (Tokenizer->Next() || (!Tokenizer->Eof && Tokenizer->Token.CType == ctSpace)) {
    Out.push_back(Tokenizer->Token);
    if (Tokenizer->Eof) break;
  }
}

// ---- block frames

TCSSBlockFrame TCSSParser::SaveFrame(bool Conditional) const {
  TCSSBlockFrame frame;
  frame.MediaSet = MediaSet;
  frame.KeyframesName = KeyframesName;
  frame.ParentTokens = ParentTokens;
  frame.ScopeWeight = ScopeWeight;
  frame.Conditional = Conditional;
  frame.ContainerRule = ContainerRule;
  frame.NestParents = NestParents;
  // A conditional rule inside a style rule's block holds declarations and rules too. Its
  // "{" may be read already.
  const int32_t depth = Tokenizer ? Tokenizer->BlockDepth - (Tokenizer->Token.CType == ctBlockStart ? 1 : 0) : 0;
  frame.StyleBody = !Frames.empty() && Frames.back().StyleBody && Frames.back().Depth == depth;
  return frame;
}

void TCSSParser::PushFrame(TCSSBlockFrame Frame) {
  Frame.Depth = Tokenizer->BlockDepth;
  if (Frame.Conditional) ++CondDepth;
  Frames.push_back(std::move(Frame));
}

void TCSSParser::PopFrame() {
  if (MediaSet && MediaSet->Media == 0) MediaSet->Media = CSSMediaBit(cmAll);
  TCSSBlockFrame& frame = Frames.back();
  if (frame.Conditional && CondDepth > 0) --CondDepth;
  MediaSet = frame.MediaSet;
  KeyframesName = std::move(frame.KeyframesName);
  ParentTokens = std::move(frame.ParentTokens);
  ScopeWeight = frame.ScopeWeight;
  ContainerRule = frame.ContainerRule;
  NestParents = std::move(frame.NestParents);
  Frames.pop_back();
}

int32_t TCSSParser::CloseBlocks() {
  int32_t popped = 0;
  while (!Frames.empty() && Tokenizer->BlockDepth < Frames.back().Depth) {
    PopFrame();
    ++popped;
  }
  return popped;
}

void TCSSParser::ResetBlocks() {
  if (MediaSet && MediaSet->Media == 0) MediaSet->Media = CSSMediaBit(cmAll);
  MediaSet = nullptr;
  KeyframesName.clear();
  Frames.clear();
  CondDepth = 0;
  ParentTokens.clear();
  ScopeWeight = 0;
  ContainerRule = nullptr;
  NestParents.reset();
}

// ---- rules

bool TCSSParser::ReadRule() {
  if (!Tokenizer) return false;
  TCSSTokenizer& tz = *Tokenizer;
  // A rule nested in the block read last starts at the current token.
  const bool nestedRule = FPendingFrom > 0;
  const bool nestedAtRule = FResumeAtRule;
  FResumeAtRule = false;
  if (!nestedRule && !nestedAtRule && !tz.Next()) return false;
  Tokens.clear();
  delete Section;
  Section = TCSSSection::Make(true, Store);
  InvalidSelector = false;
  Section->BlockStartPos = tz.Token.StartPos;
  FPreludeFrom = FPreludeTo = 0;
  bool nestedDeclarations = false;

  if (nestedRule) {
    FPreludeFrom = FPendingFrom;
    FPreludeTo = FPendingTo;
    FPendingFrom = FPendingTo = 0;
    ExpandPrelude(FPreludeFrom, FPreludeTo, nullptr);
  }
  for (bool first = true; !nestedRule && !tz.Eof; first = false) {
    const int32_t closed = CloseBlocks();
    // Declarations after a nested rule, or inside a conditional rule within a style rule,
    // apply where the style rule does.
    if (InStyleBody() && !(first && nestedAtRule)) {
      nestedDeclarations = true;
      break;
    }
    const TCSSToken& t = tz.Token;
    bool leave = false;
    switch (t.CType) {
      case ctAtKeyword:
        ReadAtRule();
        continue;
      case ctString:
      case ctURI:
      case ctSemicolon:
      case ctOpenPar:
      case ctClosePar:
      case ctCloseBr:
        SkipBlock();
        continue;
      case ctBlockStart:
        leave = true;
        break;
      case ctBlockEnd:
        if (closed == 0 && Frames.empty()) ResetBlocks();
        tz.Next();
        continue;
      case ctCDO:
      case ctCDC:
      case ctComment:
      case ctComma:
      case ctSpace:
        tz.Next();
        continue;
      case ctDelimiter:
        if (IsDelimiter(t, u'*') || IsDelimiter(t, u'.') ||
            (!ParentTokens.empty() &&
             (IsDelimiter(t, u'>') || IsDelimiter(t, u'+') || IsDelimiter(t, u'~') || IsDelimiter(t, u'&')))) {
          if (FPreludeFrom == 0) FPreludeFrom = t.StartPos;
          ReadSelector();
        } else {
          tz.Next();
        }
        continue;
      case ctIdent:
      case ctHash:
      case ctNumber:
      case ctPercentage:
      case ctDimension:
      case ctFunction:
      case ctColon:
      case ctOpenBr:
      case ctSlash:
        if (FPreludeFrom == 0) FPreludeFrom = t.StartPos;
        ReadSelector();
        continue;
      case ctUnknown:
        throw ECSSParserError("Unknown token type");
    }
    if (leave) break;
  }

  if (nestedDeclarations) AddParentSelectors();
  if (Section->Selectors.Count() > 0) Section->Selectors.EndPos = Section->Selectors.Items(Section->Selectors.Count() - 1)->EndPos;
  // A style rule's block may hold rules of its own (not @page, @font-face or keyframes).
  FNesting = nestedDeclarations || nestedRule ||
             (Section->Selectors.Count() > 0 && !Section->FontFace && KeyframesName.empty() &&
              Section->Selectors.Items(0)->Tag != u"@page"sv);
  if (nestedDeclarations) {
    ReadDeclarationBlock(true);
  } else if (!tz.Eof && tz.Token.CType == ctBlockStart) {
    if (FPreludeFrom > 0 && !nestedRule) FPreludeTo = tz.Token.StartPos - 1;
    ReadDeclarationBlock(false);
  }
  FNesting = false;
  Section->BlockEndPos = tz.Token.EndPos;
  Section->MediaSet = MediaSet ? MediaSet : CSSDefaultMediaSet();
  Section->ContainerRule = ContainerRule;
  if (InvalidSelector) Section->Values.clear();
  else Section->Compile();
  return !tz.Eof || Section->Selectors.Count() > 0 || !Section->Values.empty();
}

// ---- declarations

void TCSSParser::ReadDeclarations() {
  FNesting = false;
  ReadDeclarationBlock(false);
}

void TCSSParser::ReadDeclarationBlock(bool FromCurrent) {
  if (!Tokenizer || !Section) return;
  // The declarations gather in ValueBuffer, which keeps its capacity from rule to rule,
  // and then move into an array of their own size where the section keeps its values.
  FBlockNames.clear();
  FBlockNameCount = 0;
  FBlockIndexed = false;
  FBlockReplaced.clear();
  FBlockReplacedCount = 0;
  ValueBuffer.clear();
  for (TCSSValue& v : Section->Values) ValueBuffer.push_back(std::move(v));
  Section->Values.clear();
  struct TSettle {
    TCSSParser& Parser;
    TCSSSection& Section;
    ~TSettle() {
      std::vector<TCSSValue>& buffer = Parser.ValueBuffer;
      const std::vector<bool>& replaced = Parser.FBlockReplaced;
      TCSSSection& section = Section;
      TCSSValues exact(section.Values.get_allocator());
      exact.reserve(buffer.size() - Parser.FBlockReplacedCount);
      for (size_t i = 0; i < buffer.size(); ++i)
        if (i >= replaced.size() || !replaced[i]) exact.push_back(std::move(buffer[i]));
      buffer.clear();
      section.Values.swap(exact);
      section.SettleValues();
    }
  } settle{*this, *Section};
  ReadDeclarationList(FromCurrent);
}

void TCSSParser::ReadDeclarationList(bool FromCurrent) {
  TCSSTokenizer& tz = *Tokenizer;
  bool advance = !FromCurrent;
  // Where the statement being read began (0 between statements): a "{" makes it the
  // prelude of a nested rule.
  int32_t statement = 0;
  for (;;) {
    if (advance && !tz.Next()) break;
    if (tz.Eof) break;
    advance = true;
    const TCSSToken& t = tz.Token;
    if (FNesting && statement == 0 && t.CType != ctSpace && t.CType != ctComment && t.CType != ctSemicolon &&
        t.CType != ctCDO && t.CType != ctCDC && t.CType != ctBlockEnd)
      statement = t.StartPos;
    switch (t.CType) {
      case ctIdent:
        ReadDeclaration();
        advance = false;
        break;
      case ctBlockEnd:
        return;
      case ctCDO:
      case ctCDC:
      case ctSemicolon:
        statement = 0;
        break;
      case ctComment:
      case ctSlash:
      case ctSpace:
        break;
      case ctBlockStart:
        if (!FNesting) {
          SkipToDeclarationEnd();
          advance = false;
          break;
        }
        if (NestRule(statement)) return;
        statement = 0;
        advance = false;
        break;
      case ctAtKeyword:
        if (!FNesting || statement != t.StartPos) {
          SkipToDeclarationEnd();
          advance = false;
          break;
        }
        if (NestAtRule()) return;
        statement = 0;
        advance = false;
        break;
      case ctDelimiter:
        if (IsDelimiter(t, u'*')) {
          SkipToDeclarationEnd();
          advance = false;
        }
        break;
      case ctUnknown:
        throw ECSSParserError("Unknown token type");
      default:
        // Outside style rules a nested rule or an @page margin box ends the block at its
        // own "}"; inside one the skip stops at a nested rule's "{".
        SkipToDeclarationEnd();
        advance = false;
        break;
    }
  }
}

void TCSSParser::ReadDeclaration() {
  TCSSTokenizer& tz = *Tokenizer;
  TCSSValue v;
  v.NameToken = tz.Token;
  // 1. The ":".
  for (;;) {
    if (!tz.Next()) return;
    if (tz.Token.CType != ctSpace) break;
  }
  if (tz.Token.CType != ctColon) return;

  // 2. The value.
  Tokens.clear();
  bool important = false;
  bool redo = false;
  for (;;) {
    if (!redo && !tz.Next()) {
      if (tz.Eof) break;
      continue;
    }
    redo = false;
    const TCSSToken& t = tz.Token;
    bool ended = false;
    switch (t.CType) {
      case ctSpace:
      case ctComment:
        break;
      case ctDelimiter:
        if (IsDelimiter(t, u'!')) {
          bool more = tz.Next();
          while (more && (tz.Token.CType == ctSpace || tz.Token.CType == ctComment)) more = tz.Next();
          if (tz.Eof) break;
          if (tz.Token.CType == ctIdent && CSSKeywordIs(tz.Token.Name, u"important"sv)) important = true;
          else redo = true;
        } else {
          Tokens.push_back(t);
        }
        break;
      case ctBlockStart:
        // In a style rule's block the declaration was a nested rule's prelude; a custom
        // property's braces are passed over with it.
        if (FNesting && !v.NameToken.Name.starts_with(u"--"sv)) {
          Tokens.clear();
          return;
        }
        if (FNesting) SkipBalancedBlock();
        SkipToDeclarationEnd();
        Tokens.clear();
        return;
      case ctAtKeyword:
      case ctCDC:
        SkipToDeclarationEnd();
        Tokens.clear();
        return;
      case ctBlockEnd:
      case ctCDO:
      case ctSemicolon:
        ended = true;
        break;
      case ctUnknown:
        throw ECSSParserError("Unknown token type");
      default:
        Tokens.push_back(t);
        break;
    }
    if (ended) break;
  }

  // 3. Storing.
  if (Tokens.empty()) return;
  // 4. -webkit-box displays get a companion that the box layout reads.
  const int32_t box = CSSKeywordIs(v.NameToken.Name, u"display"sv) ? IsWebkitBoxDisplay(Tokens) : 0;
  TCSSToken word;
  if (box != 0) word = Tokens.front();
  v.Important = important;
  // Moved over token by token: the value gets an array of its own size where the section
  // keeps its values, and Tokens keeps its capacity for the next declaration.
  TCSSTokens tokens(TCSSArenaAllocator<TCSSToken>(Section->Arena));
  tokens.reserve(Tokens.size());
  for (TCSSToken& t : Tokens) tokens.push_back(std::move(t));
  Tokens.clear();
  v.Tokens.swap(tokens);
  StoreValue(v);
  if (box != 0) {
    TCSSValue w;
    w.NameToken = v.NameToken;
    w.NameToken.Name = TCSSText::Refer(u"vyk-webkit-box"sv);
    word.CType = ctIdent;
    word.Name = TCSSText::Refer(box == 1 ? u"yes"sv : u"no"sv);
    word.AsFloat = 0;
    word.MUnit = muNone;
    TCSSTokens wordTokens(TCSSArenaAllocator<TCSSToken>(Section->Arena));
    wordTokens.push_back(std::move(word));
    w.Tokens.swap(wordTokens);
    w.Important = important;
    StoreValue(w);
  }
}

void TCSSParser::StoreValue(TCSSValue& V) {
  V.Section = Section;
  if (!PrepareValue(V, Section)) return;
  std::vector<TCSSValue>& values = ValueBuffer;
  // A block holds each name once. A long block finds it through an index of its names,
  // so that a block of thousands of declarations costs no pass over it per name.
  constexpr size_t kIndexFrom = 16;
  if (!FBlockIndexed && values.size() >= kIndexFrom) {
    IndexBlockNames(64);
    FBlockIndexed = true;
  }
  const std::u16string_view name = V.NameToken.Name;
  size_t same = values.size();
  uint32_t* slot = nullptr;
  if (FBlockIndexed) {
    if ((FBlockNameCount + 1) * 2 > FBlockNames.size()) IndexBlockNames(FBlockNames.size() * 2);
    slot = &BlockNameSlot(name);
    if (*slot != 0) same = *slot - 1;
  } else {
    for (size_t i = 0; i < values.size() && same == values.size(); ++i)
      if (values[i].NameToken.Name == name && (i >= FBlockReplaced.size() || !FBlockReplaced[i])) same = i;
  }
  // An earlier important value wins over a later normal one; otherwise the later value
  // takes the name and goes after every value before it.
  if (same < values.size()) {
    if (values[same].Important && !V.Important) return;
    if (FBlockReplaced.size() <= same) FBlockReplaced.resize(values.size());
    FBlockReplaced[same] = true;
    ++FBlockReplacedCount;
  }
  if (slot) {
    if (*slot == 0) ++FBlockNameCount;
    *slot = static_cast<uint32_t>(values.size() + 1);
  }
  values.push_back(std::move(V));
}

uint32_t& TCSSParser::BlockNameSlot(std::u16string_view Name) {
  const size_t mask = FBlockNames.size() - 1;
  for (size_t s = std::hash<std::u16string_view>()(Name) & mask;; s = (s + 1) & mask) {
    uint32_t& entry = FBlockNames[s];
    if (entry == 0 || ValueBuffer[entry - 1].NameToken.Name == Name) return entry;
  }
}

void TCSSParser::IndexBlockNames(size_t Slots) {
  FBlockNames.assign(Slots, 0);
  FBlockNameCount = 0;
  for (size_t i = 0; i < ValueBuffer.size(); ++i) {
    if (i < FBlockReplaced.size() && FBlockReplaced[i]) continue;
    uint32_t& slot = BlockNameSlot(ValueBuffer[i].NameToken.Name);
    if (slot == 0) ++FBlockNameCount;
    slot = static_cast<uint32_t>(i + 1);
  }
}

}  // namespace vyk
