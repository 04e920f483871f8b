// Rendering: one pass over the classified lines, with the open quotes, lists, table,
// paragraph and indented code as its state.
#include <string>

#include "vyk/htmarkdown/MDParser.h"
#include "vyk/htmarkdown/MDRawHtml.h"
#include "vyk/htmlpars/HtmlOutput.h"
#include "vyk/htutils/StringUtils.h"

namespace vyk {

namespace {

constexpr int32_t kOutChunk = 65535;

bool StartsWith(std::u16string_view S, std::u16string_view Prefix) { return S.substr(0, Prefix.size()) == Prefix; }

void TrimRight(String& S) {
  size_t to = S.size();
  while (to > 0 && S[to - 1] <= u' ') --to;
  S.resize(to);
}

// The cells of a table line: the runs between vertical bars of the text after its first
// character. Bars before a cell are passed over, so that two bars in a row give no
// empty cell and a bar at the end no further cell (the token cutting of HtFetchToken,
// in one pass over the line).
template <class F>
void ForEachCell(std::u16string_view Text, F&& Cell) {
  size_t p = Text.empty() ? 0 : 1;
  size_t j = 0;
  while (p < Text.size()) {
    while (p < Text.size() && Text[p] == u'|') ++p;
    if (p >= Text.size()) break;
    const size_t from = p;
    while (p < Text.size() && Text[p] != u'|') ++p;
    Cell(j++, HtTrim(Text.substr(from, p - from)));
  }
}

// The text of a line of indented code: without the indentation that made it code.
std::u16string_view CodeLineText(std::u16string_view S) {
  // Deliberately at most four blanks or one tab: a less indented line inside the block
  // keeps its text, where cutting four characters would lose some of it.
  size_t from = 0;
  if (!S.empty() && S[0] == u'\t') {
    from = 1;
  } else {
    while (from < 4 && from < S.size() && S[from] == u' ') ++from;
  }
  return S.substr(from);
}

}  // namespace

void TMDParser::OpenParagraph() {
  if (FParaOpened) OutStream->Add(u"</p>\r\n");
  OutStream->Add(u"\r\n<p>");
  FParaOpened = true;
}

void TMDParser::CloseParagraph() {
  if (FParaOpened) OutStream->Add(u"</p>\r\n");
  FParaOpened = false;
}

void TMDParser::CloseAllLists() {
  for (size_t k = FListTags.size(); k-- > 0;) {
    OutStream->Add(u"</li>\r\n").Add(FListTags[k] ? u"</ol>" : u"</ul>").Add(u"\r\n");
  }
  FListTags.clear();
  FListDepth = 0;
}

void TMDParser::RenderListItem(const TMDLine& Line) {
  TFastString& out = *OutStream;
  const bool ordered = Line.LType == mlOrderedList;
  String text, number;
  if (ordered) {
    const size_t dot = Line.s.find(u'.');
    number = HtTrim(std::u16string_view(Line.s).substr(0, dot));
    text = Line.s.substr(dot + 1);
  } else {
    const String trimmed = HtTrim(Line.s);
    text = trimmed.substr(1);
  }
  int32_t level = Line.Ident;
  // A list of the other kind at the same indentation nests one level deeper.
  if (level + 1 == FListDepth && !FListTags.empty() && FListTags.back() != ordered) ++level;
  if (FListDepth < level + 1) {
    CloseParagraph();
    out.Add(ordered ? u"<ol" : u"<ul");
    if (ordered) out.Add(u" start=\"").Add(number).Add(u"\"");
    out.Add(u">\r\n");
    FListTags.push_back(ordered);
  } else {
    while (FListDepth > level + 1 && !FListTags.empty()) {
      out.Add(FListTags.back() ? u"</ol>" : u"</ul>").Add(u"\r\n");
      FListTags.pop_back();
      --FListDepth;
    }
  }
  if (FListDepth == level + 1) out.Add(u"</li>\r\n");
  out.Add(u"<li>");
  AddEscaped(text);
  FListDepth = level + 1;
}

void TMDParser::RenderTableRow(const TMDLine& Line) {
  TFastString& out = *OutStream;
  if (!FInTable) {
    FInTable = true;
    CloseParagraph();
    out.Add(u"<table>");
    FTableAlign.fill(0);
  }
  out.Add(u"<tr>");
  const std::u16string_view tag = Line.IsTableHeader ? u"th" : u"td";
  ForEachCell(Line.s, [&](size_t j, const String& Cell) {
    out.AddChar(u'<').Add(tag);
    const uint8_t align = j < FTableAlign.size() ? FTableAlign[j] : 0;
    if (align == 1) out.Add(u" align=\"right\"");
    if (align == 2) out.Add(u" align=\"center\"");
    out.AddChar(u'>');
    AddEscaped(Cell);
    out.Add(u"</").Add(tag).AddChar(u'>');
  });
  out.Add(u"</tr>");
}

void TMDParser::ReadTableAlignment(const TMDLine& Line) {
  ForEachCell(Line.s, [&](size_t j, const String& Cell) {
    if (j >= FTableAlign.size() || Cell.empty() || Cell.back() != u':') return;
    FTableAlign[j] = Cell.front() == u':' ? 2 : 1;
  });
}

int32_t TMDParser::RenderCodeBlock(int32_t I) {
  TFastString& out = *OutStream;
  CloseParagraph();
  out.Add(u"<pre><code>");
  String code;
  int32_t j = I + 1;
  for (; j < Count() && Lines[static_cast<size_t>(j)].LType != mlCodeblock; ++j) {
    code += Lines[static_cast<size_t>(j)].s;
    code += u"\r\n";
  }
  const String& lang = Lines[static_cast<size_t>(I)].Lang;
  if (OnSyntaxHighlight && !lang.empty() && OnSyntaxHighlight(code, lang))
    out.Add(code);
  else
    HtAddEncodedEntities(out, code);
  out.Add(u"</code></pre>");
  return j;
}

void TMDParser::SetLengthLimit(int32_t MaxLength, TFastString::TLimitHandler OnLimit) {
  FLengthLimit = MaxLength;
  FOnLengthLimit = OnLimit;
}

void TMDParser::CheckLength(size_t Added) const {
  if (!FOnLengthLimit) return;
  const int64_t written = OutStream ? OutStream->TotalLength() : 0;
  if (written + static_cast<int64_t>(Added) > FLengthLimit) FOnLengthLimit(FLengthLimit);
}

void TMDParser::Render() {
  if (OutStream) return;
  OutStream = std::make_unique<TFastString>(kOutChunk);
  if (FOnLengthLimit) OutStream->SetLengthLimit(FLengthLimit, FOnLengthLimit);
  TFastString& out = *OutStream;
  int32_t quoteDepth = 0;
  bool inCode = false;
  FListDepth = 0;
  FListTags.clear();
  for (int32_t i = 0; i < Count(); ++i) {
    const TMDLineType before = Lines[static_cast<size_t>(i)].LType;
    if (FInTable && before != mlTableRow && before != mlTableHeader) {
      out.Add(u"</table>");
      FInTable = false;
    }
    for (const std::unique_ptr<TMDExtension>& extension : FExtensions) extension->ProcessLine(this, i);
    if (i < 0 || i >= Count()) break;
    TMDLine& L = Lines[static_cast<size_t>(i)];

    // A paragraph's lines join into its last one, which is rendered.
    if (!inCode && i + 1 < Count() && (L.LType == mlNone || L.LType == mlList)) {
      TMDLine& next = Lines[static_cast<size_t>(i) + 1];
      if (next.LType == mlNone && L.Ident == 0 && next.Ident == 0 && L.QuoteLevel == next.QuoteLevel &&
          !L.AddLineBreak) {
        // Linear in the paragraph: the text moves on instead of being copied each time.
        TrimRight(L.s);
        L.s += u' ';
        L.s += next.s;
        next.s = std::move(L.s);
        next.LType = L.LType;
        continue;
      }
    }

    if (L.QuoteLevel > quoteDepth) {
      CloseParagraph();
      for (int32_t k = quoteDepth; k < L.QuoteLevel; ++k) out.Add(u"<blockquote>\r\n");
    } else if (L.QuoteLevel < quoteDepth) {
      for (int32_t k = L.QuoteLevel; k < quoteDepth; ++k) out.Add(u"</blockquote>\r\n");
      OpenParagraph();
    }
    quoteDepth = L.QuoteLevel;

    const bool listLine = L.LType == mlOrderedList || L.LType == mlList;
    if (L.LType != mlBlankLine && !listLine) {
      if (L.Ident == 0) {
        CloseAllLists();
      } else {
        while (L.Ident < FListDepth) {
          if (!FListTags.empty()) {
            out.Add(FListTags.back() ? u"</ol>" : u"</ul>").Add(u"\r\n");
            FListTags.pop_back();
          }
          --FListDepth;
        }
      }
    }
    if (listLine && L.Ident > FListDepth) L.LType = mlNone;
    if (L.LType == mlNone && !FParaOpened) OpenParagraph();
    if (FListDepth < L.Ident && !inCode && L.LType == mlNone && StartsWith(L.s, u"    ")) {
      out.Add(u"<pre><code>\r\n");
      inCode = true;
    } else if (inCode && FListDepth >= L.Ident) {
      out.Add(u"</code></pre>\r\n");
      inCode = false;
    }

    int32_t resumeAt = i;
    switch (L.LType) {
      case mlNone:
        if (inCode)
          HtAddEncodedEntities(out, CodeLineText(L.s));
        else
          AddEscaped(L.s);
        out.Add(u"\r\n");
        break;
      case mlHTML: {
        // Raw HTML as it is written, but for what could run script in the output.
        String clean;
        MDCleanRawLine(L.s, FInRawScript, clean);
        out.Add(clean).Add(u"\r\n");
        break;
      }
      case mlBlankLine:
        if (i + 1 >= Count() || Lines[static_cast<size_t>(i) + 1].LType != mlNone || inCode || FListDepth > 0)
          out.Add(u"\r\n");
        else
          OpenParagraph();
        break;
      case mlH1Line:
      case mlH2Line: {
        CloseParagraph();
        const std::u16string_view tag = L.LType == mlH1Line ? u"h1" : u"h2";
        out.AddChar(u'<').Add(tag).AddChar(u'>');
        AddEscaped(L.s);
        out.Add(u"</").Add(tag).Add(u">\r\n");
        break;
      }
      case mlHeader:
        CloseParagraph();
        out.Add(u"<h").Add(int32_t{L.Param}).AddChar(u'>');
        AddEscaped(L.s);
        out.Add(u"</h").Add(int32_t{L.Param}).Add(u">\r\n");
        break;
      case mlHRuler:
        out.Add(u"<hr/>\r\n");
        break;
      case mlOrderedList:
      case mlList:
        RenderListItem(L);
        break;
      case mlCodeblock:
        resumeAt = RenderCodeBlock(i);
        break;
      case mlTableRow:
        RenderTableRow(L);
        break;
      case mlTableHeader:
        ReadTableAlignment(L);
        break;
      case mlTask:
        // Deliberately a disabled check box: "check" is no input type of HTML.
        out.Add(u"<div><label><input type=\"checkbox\" disabled");
        if (StartsWith(L.s, u"- [x")) out.Add(u" checked");
        out.AddChar(u'>');
        {
          // The label is raw HTML too.
          String clean;
          bool script = false;
          MDCleanRawLine(std::u16string_view(L.s).substr(std::min<size_t>(5, L.s.size())), script, clean);
          out.Add(clean);
        }
        out.Add(u"</label></div>");
        break;
    }
    if (L.AddLineBreak) out.Add(u"<br/>");
    i = resumeAt;
  }
  // Emphasis left open is closed where the last paragraph ends.
  if (fStrikeout) out.Add(u"</s>");
  if (fBold) out.Add(u"</strong>");
  if (fEM) out.Add(u"</em>");
  fStrikeout = fBold = fEM = false;
  CloseAllLists();
  if (FInTable) {
    out.Add(u"</table>");
    FInTable = false;
  }
  CloseParagraph();
  for (int32_t k = 0; k < quoteDepth; ++k) out.Add(u"</blockquote>\r\n");
}

}  // namespace vyk
