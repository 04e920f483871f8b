// A footnote's story written as formatted runs inside its footnote span: one span per
// paragraph with the character formatting of its runs, the reference mark first as a
// text node of its own. Stories the run writer cannot hold (nested fields, tables, page
// or column breaks, drawn objects, paragraphs that do not match the story) decline, and
// the body writes the footnote's cleaned text instead.
#include <algorithm>

#include "vyk/htmlcss/StyleIndexer.h"
#include "vyk/htmlpars/HtmlNode.h"
#include "vyk/htoffice/OfficeTextHelpers.h"
#include "vyk/htoffice/SymbolFonts.h"
#include "vyk/htoffice/word/WordDocument.h"

namespace vyk {

namespace {

namespace sprm {
constexpr uint16_t kPFBiDi = 0x2441;
constexpr uint16_t kCSymbol = 0x6A09;
}  // namespace sprm

constexpr char16_t kNbsp = 0xA0;
constexpr char16_t kRefMark = 0x02;

// What may stand around the reference marks at the story's start.
bool IsMarkSpace(char16_t C) { return C == 9 || C == 10 || C == 13 || C == 32 || C == kNbsp; }

// Characters the run writer cannot place in a footnote: cell marks, drawn objects, page
// and column breaks.
bool HasBlockChar(const String& S) {
  return std::any_of(S.begin(), S.end(), [](char16_t C) { return C == 7 || C == 8 || C == 0x0C || C == 0x0E; });
}

// Fields nest at most one deep, no picture stands outside an instruction and no
// paragraph mark inside a field, and every field ends.
bool FieldsAreSimple(const String& S) {
  int32_t depth = 0;
  bool inCode = false;
  for (char16_t c : S) {
    if (c == 0x13) {
      if (++depth > 1) return false;
      inCode = true;
    } else if (c == 0x14) {
      inCode = false;
    } else if (c == 0x15) {
      inCode = false;
      depth = std::max(0, depth - 1);
    } else if (c == 0x01 && !inCode) {
      return false;
    } else if (c == 0x0D && depth > 0) {
      return false;
    }
  }
  return depth == 0;
}

// The length of the longest prefix made of (blanks)* followed by a reference mark, repeated.
size_t LeadingMarkLength(const String& S) {
  size_t marks = 0;
  size_t p = 0;
  for (;;) {
    while (p < S.size() && IsMarkSpace(S[p])) ++p;
    if (p >= S.size() || S[p] != kRefMark) return marks;
    marks = ++p;
  }
}

// Every pair of blanks as a blank and a no-break space, NUL as a blank.
String FootnoteRunText(const String& Text) {
  String out;
  out.reserve(Text.size());
  for (size_t i = 0; i < Text.size(); ++i) {
    const char16_t c = Text[i];
    if (c == u' ' && i + 1 < Text.size() && Text[i + 1] == u' ') {
      out += u' ';
      out += kNbsp;
      ++i;
    } else {
      out += c == 0 ? u' ' : c;
    }
  }
  return out;
}

// The run-writing state of the body, put aside while a footnote is written and put
// back afterwards, also when the writing raises.
class TSavedRunState {
 public:
  explicit TSavedRunState(TWordDocument& D)
      : FDoc(D), FNode(D.FNode), FParaProps(D.FParaProps), FScriptClass(D.FScriptClass), FBold(D.FInheritedBold),
        FItalic(D.FInheritedItalic), FShadow(D.FInheritedShadow), FCaps(D.FInheritedCaps),
        FHidden(D.FInheritedHidden), FSuppressText(D.FSuppressText), FFieldStack(std::move(D.FFieldStack)),
        FLabelPara(D.FLabelPara), FParaClass(std::move(D.FParaClass)), FLabelSpan(D.FLabelSpan),
        FSplitListItem(D.FSplitListItem), FParaSerial(D.FParaSerial), FRunClassSerial(D.FRunClassSerial),
        FRunClass(std::move(D.FRunClass)) {
    D.FFieldStack.clear();
    D.FLabelPara = D.FLabelSpan = D.FSplitListItem = nullptr;
    D.FParaClass.clear();
    D.FRunClass.clear();
    D.FParaSerial = D.FRunClassSerial = -1;
  }
  ~TSavedRunState() {
    FDoc.FNode = FNode;
    FDoc.FParaProps = FParaProps;
    FDoc.FScriptClass = FScriptClass;
    FDoc.FInheritedBold = FBold;
    FDoc.FInheritedItalic = FItalic;
    FDoc.FInheritedShadow = FShadow;
    FDoc.FInheritedCaps = FCaps;
    FDoc.FInheritedHidden = FHidden;
    FDoc.FSuppressText = FSuppressText;
    FDoc.FFieldStack = std::move(FFieldStack);
    FDoc.FLabelPara = FLabelPara;
    FDoc.FParaClass = std::move(FParaClass);
    FDoc.FLabelSpan = FLabelSpan;
    FDoc.FSplitListItem = FSplitListItem;
    FDoc.FParaSerial = FParaSerial;
    FDoc.FRunClassSerial = FRunClassSerial;
    FDoc.FRunClass = std::move(FRunClass);
    FDoc.FParaLevelChars = FDoc.FRunLevelChars = false;
    FDoc.FParaMarkRun = false;
  }
  TSavedRunState(const TSavedRunState&) = delete;
  TSavedRunState& operator=(const TSavedRunState&) = delete;

 private:
  TWordDocument& FDoc;
  THtmlNode* FNode;
  const TWordPropertyList* FParaProps;
  int32_t FScriptClass;
  bool FBold, FItalic, FShadow, FCaps, FHidden;
  bool FSuppressText;
  std::vector<TWordFieldEntry> FFieldStack;
  THtNode* FLabelPara;
  String FParaClass;
  THtNode* FLabelSpan;
  THtNode* FSplitListItem;
  int64_t FParaSerial;
  int64_t FRunClassSerial;
  String FRunClass;
};

}  // namespace

bool TWordDocument::WriteFootnoteRuns(THtNode* Node, int32_t Index) {
  if (!Node || Index < 0 || static_cast<size_t>(Index) >= FFootnotes.size()) return false;
  if (FParaRuns.empty() || FCharRuns.empty()) return false;
  const TWordFootnote& note = FFootnotes[static_cast<size_t>(Index)];
  if (note.TextLast < note.TextFirst) return false;
  const String s = FText.TextByCp(note.TextFirst, note.TextLast);
  if (s.empty() || HasBlockChar(s) || !FieldsAreSimple(s)) return false;

  // The story must be whole paragraphs outside tables whose texts make it up.
  const auto paraStart = std::partition_point(FParaRuns.begin(), FParaRuns.end(), [&](const TWordPara& P) {
    return FText.FcToCp(P.FcStart) < note.TextFirst;
  });
  if (paraStart == FParaRuns.end() || FText.FcToCp(paraStart->FcStart) != note.TextFirst) return false;
  const size_t j = static_cast<size_t>(paraStart - FParaRuns.begin());
  const auto paraEnd = std::partition_point(paraStart, FParaRuns.end(), [&](const TWordPara& P) {
    return FText.FcToCp(P.FcLast) < note.TextLast;
  });
  const size_t k = paraEnd == FParaRuns.end() ? FParaRuns.size() - 1 : static_cast<size_t>(paraEnd - FParaRuns.begin());
  if (FText.FcToCp(FParaRuns[k].FcLast) != note.TextLast) return false;
  const TWordPropertyList noProps;
  const auto propsOf = [&](size_t P) -> const TWordPropertyList& {
    return FParaRuns[P].Props ? FParaRuns[P].Props->MergedProps : noProps;
  };
  std::vector<String> texts;
  size_t total = 0;
  for (size_t p = j; p <= k; ++p) {
    if (LimitedTableDepth(propsOf(p)) > 0) return false;
    texts.push_back(FText.TextByFc(FParaRuns[p].FcStart, FParaRuns[p].FcLast));
    total += texts.back().size();
    if (total > s.size()) return false;
  }
  if (total != s.size()) return false;

  size_t marks = LeadingMarkLength(s);
  const bool tracked = FHasDeletedRuns;
  TSavedRunState saved(*this);
  if (marks > 0) {
    THtmlNode* mark = THtmlNode::Create(String());
    mark->SetContent(s.substr(0, marks));
    Node->AddNode(mark);
  }
  const int32_t runCount = static_cast<int32_t>(FCharRuns.size());
  const int32_t firstFc = FParaRuns[j].FcStart;
  int32_t c = static_cast<int32_t>(
      std::partition_point(FCharRuns.begin(), FCharRuns.end(), [&](const TWordPara& R) { return R.FcLast < firstFc; }) -
      FCharRuns.begin());
  bool written = false;
  bool prevMarkDeleted = false;
  TCSSStyleSet paraCss;
  TCSSStyleSet runCss;
  for (size_t p = j; p <= k; ++p) {
    const TWordPara& para = FParaRuns[p];
    const String& t = texts[p - j];
    if (t.size() <= marks) {
      marks -= t.size();
      continue;
    }
    const TWordPropertyList& props = propsOf(p);
    if (!written) {
      const TWordProperty* bidi = props.Find(sprm::kPFBiDi);
      Node->SetAttr(u"style", Node->GetAttribute(u"style") +
                                  (bidi && bidi->Byte(0) != 0 ? u";direction:rtl" : u";direction:ltr") +
                                  u";overflow-wrap:break-word");
      written = true;
    } else if (!prevMarkDeleted) {
      Node->AddNode(THtmlNode::Create(u"br"));
    }
    prevMarkDeleted = false;
    FParaProps = &props;
    FScriptClass = HasComplexScript() ? TextScriptClass(t) : 0;
    const TWordParaChars paraChars = ParaLevelCharCss(props, paraCss);
    THtmlNode* span = THtmlNode::Create(u"span");
    Node->AddNode(span);
    FNode = span;
    if (paraCss.Count() > 0) {
      const String cls = FStyleIndexer ? FStyleIndexer->FontClass(paraCss) : String();
      if (!cls.empty()) span->SetAttr(u"class", cls);
      const String rest = paraCss.AsString();
      if (!rest.empty()) span->SetAttr(u"style", rest);
    }

    // The paragraph's FCs piece by piece: inside a character run, or in a gap before
    // the next run or after the last.
    int64_t pos = static_cast<int64_t>(para.FcStart) - 1;
    while (pos < para.FcLast) {
      int32_t start = static_cast<int32_t>(pos + 1);
      while (c < runCount && FCharRuns[c].FcLast < start) ++c;
      int32_t end = para.FcLast;
      bool inRun = false;
      if (c < runCount && FCharRuns[c].FcStart <= para.FcLast) {
        if (start < FCharRuns[c].FcStart) {
          end = FCharRuns[c].FcStart - 1;
        } else {
          end = std::min(para.FcLast, FCharRuns[c].FcLast);
          inRun = true;
        }
      }
      if (end < start) break;
      pos = end;
      const int32_t runIndex = std::min(c, runCount - 1);
      if (!FText.Blocks.empty()) start = std::max(start, FText.Blocks.front()->FcStart);
      String piece = FText.TextByFc(start, end);
      if (marks > 0) {
        size_t drop = 0;
        while (drop < piece.size() && marks > 0 && (piece[drop] == kRefMark || IsMarkSpace(piece[drop]))) {
          ++drop;
          --marks;
        }
        if (drop < piece.size()) marks = 0;
        piece.erase(0, drop);
      }
      const TWordPropertyList* runProps = inRun && FCharRuns[runIndex].Props ? &FCharRuns[runIndex].Props->DirectProps : nullptr;
      const bool deleted = tracked && runProps && runProps->IsDeleted();
      if (end == para.FcLast) {
        if (!piece.empty() && piece.back() == 13) piece.pop_back();
        prevMarkDeleted = deleted;
      }
      if (piece.empty()) continue;
      runCss.Clear();
      if (runProps) {
        FParaLevelChars = FRunLevelChars = true;
        WordCharPropsToCss(*runProps, runCss);
        FParaLevelChars = FRunLevelChars = false;
        if (const TWordProperty* symbol = runProps->Find(sprm::kCSymbol))
          piece = String(1, static_cast<char16_t>(symbol->AsDWord() >> 16));
      }
      paraChars.ApplyToRun(runProps, runCss);
      FSuppressText = deleted;
      FParaMarkRun = false;
      WriteRunText(FootnoteRunText(piece), start, end, runIndex, runCss);
    }
  }
  return true;
}

}  // namespace vyk
