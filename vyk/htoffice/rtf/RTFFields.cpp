#include "vyk/htoffice/rtf/RTFFields.h"

#include <memory>
#include <string>

#include "vyk/htmlpars/Attributes.h"
#include "vyk/htoffice/HyperlinkField.h"
#include "vyk/htoffice/SymbolFonts.h"
#include "vyk/htoffice/rtf/RTFProcessor.h"

namespace vyk {

namespace {

// The largest character code, and the digits it takes.
constexpr int32_t kMaxCharCode = 0x10FFFF;
constexpr size_t kMaxCodeDigits = 7;

bool IsBlank(char16_t C) { return C <= u' '; }

char16_t Lower(char16_t C) { return C >= u'A' && C <= u'Z' ? char16_t(C + 32) : C; }

bool SameNoCase(std::u16string_view A, std::u16string_view B) {
  if (A.size() != B.size()) return false;
  for (size_t i = 0; i < A.size(); ++i)
    if (Lower(A[i]) != Lower(B[i])) return false;
  return true;
}

std::u16string_view Trimmed(std::u16string_view Text) {
  while (!Text.empty() && IsBlank(Text.front())) Text.remove_prefix(1);
  while (!Text.empty() && IsBlank(Text.back())) Text.remove_suffix(1);
  return Text;
}

String Decimal(int64_t V) { return platform::Utf8ToString(std::to_string(V)); }

struct TSymbolArgs {
  // -1 when the first token is not a character code.
  int32_t Code = -1;
  String Font;
};

// A code only for decimal digits naming a character: the number is written into
// markup, so nothing else of the token may reach it.
int32_t CharCode(std::u16string_view Token) {
  if (Token.empty() || Token.size() > kMaxCodeDigits) return -1;
  int32_t code = 0;
  for (char16_t c : Token) {
    if (c < u'0' || c > u'9') return -1;
    code = code * 10 + (c - u'0');
  }
  if (code < 1 || code > kMaxCharCode || (code >= 0xD800 && code <= 0xDFFF)) return -1;
  return code;
}

TSymbolArgs ReadSymbolArgs(std::u16string_view Instruction) {
  constexpr std::u16string_view kWord = u"SYMBOL";
  std::u16string_view rest = Instruction.substr(std::min(Instruction.size(), kWord.size()));
  TSymbolArgs args;
  bool first = true;
  bool fontNext = false;
  size_t i = 0;
  while (i < rest.size()) {
    if (IsBlank(rest[i]) || rest[i] == u'\\') {
      ++i;
      continue;
    }
    std::u16string_view token;
    bool quoted = false;
    if (rest[i] == u'"') {
      quoted = true;
      const size_t start = ++i;
      while (i < rest.size() && rest[i] != u'"') ++i;
      token = rest.substr(start, i - start);
      if (i < rest.size()) ++i;
    } else {
      const size_t start = i;
      while (i < rest.size() && !IsBlank(rest[i]) && rest[i] != u'\\') ++i;
      token = rest.substr(start, i - start);
    }
    if (first) {
      args.Code = CharCode(token);
      first = false;
    } else if (fontNext) {
      args.Font = String(token);
      break;
    } else if (!quoted && SameNoCase(token, u"f")) {
      fontNext = true;
    }
  }
  return args;
}

bool IsSymbolFamily(std::u16string_view Font) { return SameNoCase(Font, u"Symbol") || SameNoCase(Font, u"SymbolMT"); }

String PlainSymbolSpan(int32_t Code) { return u"<span style=\"font-family: Symbol\">&#" + Decimal(Code) + u";</span>"; }

String Utf16Char(int32_t Code) {
  String out;
  if (Code > 0xFFFF) {
    out += static_cast<char16_t>(0xD800 + ((Code - 0x10000) >> 10));
    out += static_cast<char16_t>(0xDC00 + ((Code - 0x10000) & 0x3FF));
  } else {
    out += static_cast<char16_t>(Code);
  }
  return out;
}

}  // namespace

String SymbolFieldHtml(std::u16string_view Instruction) {
  const TSymbolArgs args = ReadSymbolArgs(Instruction);
  if (args.Code < 0) return {};
  if (args.Font.empty() || args.Code > 0xFFFF || !IsSymbolFontName(args.Font)) return PlainSymbolSpan(args.Code);
  if (!IsSymbolFamily(args.Font)) return SymbolCharSpan(args.Font, args.Code);
  if (args.Code >= 32 && args.Code < 256 && IsSymbolBoxSlot(static_cast<char16_t>(0xF000 + args.Code)))
    return PlainSymbolSpan(0xF000 + args.Code);
  return PlainSymbolSpan(args.Code);
}

String SymbolFieldText(std::u16string_view Instruction) {
  const TSymbolArgs args = ReadSymbolArgs(Instruction);
  if (args.Code < 0) return {};
  if (args.Code < 256 && (args.Font.empty() || IsSymbolFamily(args.Font)))
    return Utf16Char(SymbolToUnicode(static_cast<char16_t>(args.Code)));
  return Utf16Char(args.Code);
}

String HyperlinkFieldHtml(std::u16string_view Instruction) {
  const THyperlinkField link = ReadHyperlinkField(Instruction);
  const String& target = link.Target;
  String tooltip = link.Tooltip;
  const bool hasTooltip = link.HasTooltip;
  // An empty href would link the document to itself.
  if (target.empty()) return u"<a>";
  String html = u"<a href=\"" + HtEscapeHTML(target) + u"\"";
  if (hasTooltip) {
    for (char16_t& ch : tooltip)
      if (ch < u' ') ch = u' ';
    const String title(Trimmed(tooltip));
    if (!title.empty()) html += u" title=\"" + HtEscapeHTML(title) + u"\"";
  }
  return html + u">";
}

// --- the handlers of the field words ---

void TRTFProcessor::ReadFieldInstruction() {
  TRTFTokenizer& tk = *FTokenizer;
  tk.Next();
  FlushText();
  TRTFDestination* const saved = FDest;
  TRTFPara* const savedPara = FPara;
  const int32_t depth = FStack.Count();
  const int32_t names = FDestDepth;
  auto plain = std::make_unique<TRTFPlainDestination>(this);
  FDest = plain.get();
  FPara = nullptr;
  // A row definition begun inside the instruction would hold a paragraph of the plain
  // destination, freed with it: the row being defined around the field is kept apart.
  TRTFPara* const savedRowPara = FRowPara;
  const bool savedInRowDef = FInRowDef;
  const int32_t savedCellIndex = FCellIndex;
  FRowPara = nullptr;
  FInRowDef = false;
  FCellIndex = 0;
  // Restores the destination also when reading throws, before the plain one is freed.
  struct TRestore {
    TRTFProcessor& P;
    TRTFDestination* Saved;
    TRTFPara* SavedPara;
    TRTFPara* SavedRowPara;
    bool SavedInRowDef;
    int32_t SavedCellIndex;
    int32_t Depth;
    int32_t Names;
    ~TRestore() {
      while (P.FStack.Count() > Depth) P.FStack.Pop(P.FState);
      while (P.FDestDepth > Names) P.PopDestName();
      P.FState->Dest = Saved;
      P.FDest = Saved;
      P.FPara = SavedPara;
      P.FRowPara = SavedRowPara;
      P.FInRowDef = SavedInRowDef;
      P.FCellIndex = SavedCellIndex;
      P.FText.Clear();
    }
  };
  String instruction;
  {
    TRestore restore{*this, saved, savedPara, savedRowPara, savedInRowDef, savedCellIndex, depth, names};
    ProcessGroup();
    // An instruction cut short by the end of the input closes back to the field.
    while (FStack.Count() > depth) PopGroup();
    while (FDestDepth > names) PopDestName();
    instruction = plain->Value;
  }
  const std::u16string_view instr = Trimmed(instruction);
  const bool nested = dynamic_cast<TRTFPlainDestination*>(saved) != nullptr;
  if (instr.starts_with(u"SYMBOL")) {
    FlushText();
    const String symbol = FTextMode ? SymbolFieldText(instr) : SymbolFieldHtml(instr);
    CurrentPara()->Text += symbol;
    // The result is the same character once more.
    if (!symbol.empty()) FSkipFieldResult = true;
  } else if (instr.starts_with(u"HYPERLINK")) {
    // Plain text takes no anchor: the result stays as text.
    if (FTextMode) return;
    const String html = HyperlinkFieldHtml(instr);
    FlushText();
    // A link in a link's result ends the outer one: anchors do not nest, and the
    // outer field's end then finds no anchor open.
    if (FLinkOpen) CurrentPara()->Text += u"</a>";
    CurrentPara()->Text += html;
    FLinkOpen = true;
  } else if (instr.starts_with(u"PAGE") && !instr.starts_with(u"PAGEREF") && !nested) {
    FlushText();
    if (!FTextMode) CurrentPara()->Text += u"<span class=\"pagenum\"></span>";
    FSkipFieldResult = true;
  } else if (instr.starts_with(u"NUMPAGES") && !nested) {
    FlushText();
    if (!FTextMode) CurrentPara()->Text += u"<span class=\"pagecount\"></span>";
    FSkipFieldResult = true;
  }
}

void TRTFProcessor::SkipFieldResult() {
  if (!FSkipFieldResult) return;
  SkipGroup();
  FSkipFieldResult = false;
  PopGroup();
  PopDestName();
}

}  // namespace vyk
