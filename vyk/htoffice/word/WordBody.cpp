// The body conversion: Word paragraphs into the output tree, one element per paragraph,
// with section markers, headings, frames, deleted paragraphs and the runs of each.
#include <algorithm>

#include "vyk/htmlcss/StyleIndexer.h"
#include "vyk/htmlpars/HtmlNode.h"
#include "vyk/htoffice/OfficeTextHelpers.h"
#include "vyk/htoffice/OfficeUnits.h"
#include "vyk/htoffice/SymbolFonts.h"
#include "vyk/htoffice/word/WordCharCss.h"
#include "vyk/htoffice/word/WordCssText.h"
#include "vyk/htoffice/word/WordDocument.h"
#include "vyk/htoffice/word/WordFrame.h"
#include "vyk/htoffice/word/WordParaCss.h"
#include "vyk/htmlpars/NodeList.h"
#include "vyk/htutils/StringUtils.h"

namespace vyk {

namespace {

namespace sprm {
// A paragraph with either kPDyaAbs or kPDxaWidth counts as framed: step 8 opens a frame on one of
// them alone.
constexpr uint16_t kPDyaAbs = 0x8419;
constexpr uint16_t kPDxaWidth = 0x841A;
constexpr uint16_t kPFInnerTableCell = 0x244B;
constexpr uint16_t kPFContextualSpacing = 0x246D;
constexpr uint16_t kPDyaBefore = 0xA413;
constexpr uint16_t kPDyaAfter = 0xA414;
constexpr uint16_t kPOutLvl = 0x2640;
constexpr uint16_t kCSymbol = 0x6A09;
constexpr uint16_t kTVertMerge = 0xD62B;
}  // namespace sprm

// Vertical frame positions above this are the special ones (-20..-1: top, centre, ...).
constexpr uint16_t kMaxFramePos = 65515;
// Written in place of a paragraph mark that is split off from letter-spaced text.
constexpr char16_t kZeroWidthSpace = 0x200B;
constexpr char16_t kNbsp = 0xA0;

// A null node matches no tag, so the result for a missing parent is false and not a crash.
bool IsTag(const THtNode* Node, std::u16string_view Tag) { return Node && Node->Tag() == Tag; }

String IntText(int64_t V) { return platform::AsciiToString(std::to_string(V)); }

// Only cell marks, drawn-object anchors and paragraph marks, with one anchor at least.
bool IsAnchorOnlyText(const String& Text) {
  bool anchor = false;
  for (char16_t c : Text) {
    if (c != 7 && c != 8 && c != 13) return false;
    anchor = anchor || c == 8;
  }
  return anchor;
}

// CR as a no-break space, every pair of blanks as a blank and a no-break space, NUL as a blank.
String CleanRunText(const String& Text) {
  String out;
  // Each input character gives exactly one output character, so the input's size is all the room
  // needed.
  out.reserve(Text.size());
  for (size_t i = 0; i < Text.size(); ++i) {
    const char16_t c = Text[i];
    if (c == 13) {
      out += kNbsp;
    } else if (c == u' ' && i + 1 < Text.size() && Text[i + 1] == u' ') {
      // HTML collapses a row of blanks into one, and the no-break space prevents that while the
      // plain blank still allows a line break. Three blanks become blank, no-break space, blank:
      // the pair is consumed by the extra ++i and the third is handled alone.
      out += u' ';
      out += kNbsp;
      ++i;
    } else {
      out += c == 0 ? u' ' : c;
    }
  }
  return out;
}

// The text is joined without a separator, so the style already on the node has to end with its own
// semicolon.
void AppendStyleText(THtNode* Node, const String& Css) { Node->SetAttr(u"style", Node->GetAttribute(u"style") + Css); }

// Saves the document fields a nested walk changes and puts them back at its normal end.
struct TSavedParaFields {
  const TWordPropertyList* ParaProps;
  bool AnchorOnly;
  int32_t SideMargin;
  int32_t SectionIndex;
  int32_t ScriptClass;
  bool Bold, Italic, Shadow, Caps, Hidden;
  THtNode* SectionMarker;
  explicit TSavedParaFields(const TWordDocument& D)
      : ParaProps(D.FParaProps), AnchorOnly(D.FAnchorOnlyPara), SideMargin(D.FSectionSideMargin),
        SectionIndex(D.FSectionIndex), ScriptClass(D.FScriptClass), Bold(D.FInheritedBold), Italic(D.FInheritedItalic),
        Shadow(D.FInheritedShadow), Caps(D.FInheritedCaps), Hidden(D.FInheritedHidden),
        SectionMarker(D.FPendingSectionMarker) {}
  // FParaProps may point at the empty property list local to ConvertParagraphs, so this has to run
  // before that walk returns, or the caller would keep a dangling pointer.
  void Restore(TWordDocument& D) const {
    D.FPendingSectionMarker = SectionMarker;
    D.FParaProps = ParaProps;
    D.FAnchorOnlyPara = AnchorOnly;
    D.FSectionSideMargin = SideMargin;
    D.FSectionIndex = SectionIndex;
    D.FScriptClass = ScriptClass;
    D.FInheritedBold = Bold;
    D.FInheritedItalic = Italic;
    D.FInheritedShadow = Shadow;
    D.FInheritedCaps = Caps;
    D.FInheritedHidden = Hidden;
  }
};

// Puts FSuppressText back and clears FParaMarkRun, also when a run writer raises.
struct TRunFlags {
  TWordDocument& D;
  bool Suppress;
  TRunFlags(TWordDocument& Doc, bool Deleted, bool MarkRun) : D(Doc), Suppress(Doc.FSuppressText) {
    D.FSuppressText = Deleted;
    D.FParaMarkRun = MarkRun;
  }
  ~TRunFlags() {
    D.FSuppressText = Suppress;
    D.FParaMarkRun = false;
  }
};

}  // namespace

// Sweeps the character runs over the paragraph, with next as the first position not yet covered. A
// gap between runs counts as live text. For 100..119 with deleted runs 100..109 and 112..119, the
// second run starts past next (110), so AllDeleted is false, while MarkDeleted is true because
// that run covers 119.
void TWordDocument::DeletedRange(const TWordWalk& Walk, int32_t FcFirst, int32_t FcLast, bool& AllDeleted,
                                 bool& MarkDeleted) const {
  AllDeleted = true;
  MarkDeleted = false;
  int64_t next = FcFirst;
  // The walk's cursor has already passed the runs that end before this paragraph, so the search
  // need not start at 0. The break below relies on the runs being sorted by FcStart.
  for (size_t k = static_cast<size_t>(std::max(0, Walk.RunCursor)); k < FCharRuns.size(); ++k) {
    const TWordPara& run = FCharRuns[k];
    if (run.FcStart > FcLast) break;
    if (run.FcLast < FcFirst) continue;
    const bool deleted = run.Props && run.Props->DirectProps.IsDeleted();
    if (run.FcStart > next || !deleted) AllDeleted = false;
    if (run.FcStart <= FcLast && run.FcLast >= FcLast) MarkDeleted = deleted;
    next = std::max<int64_t>(next, static_cast<int64_t>(run.FcLast) + 1);
  }
  // Text after the last run has no deletion property and is live. This also answers false when
  // there are no runs at all.
  if (next <= FcLast) AllDeleted = false;
}

// Moves the children of Pending, in order, to the end of Para and removes the emptied element. It
// has to be called before Para's own runs are written, or the earlier text would follow the later
// one. Pending must not be used afterwards.
void TWordDocument::JoinPendingParagraph(THtNode* Pending, THtNode* Para) {
  if (!Pending || !Para || Pending == Para) return;
  while (Pending->Count() > 0) {
    THtNode* child = Pending->GetNode(0);
    Pending->Nodes()->RemoveItem(child);
    Para->AddNode(child);
  }
  if (THtNode* parent = Pending->Parent()) parent->DeleteChild(Pending);
}

void TWordDocument::WordCharPropsToCss(const TWordPropertyList& Props, TCSSStyleSet& Css) {
  // The vyk:: prefix picks the free function; the bare name would find this member first. The two
  // wrappers below need it for the same reason.
  vyk::WordCharPropsToCss(Props, *this, Css);
}

String TWordDocument::WordParaPropsToCss(const TWordPropertyList& Props, bool AsPadding, bool IsListLevel, bool HasTab) {
  return vyk::WordParaPropsToCss(Props, AsPadding, this, IsListLevel, HasTab);
}

String TWordDocument::WordFramePropsToCss(const TWordPropertyList& Props, bool AllFrames,
                                          const TWordPropertyList* RowProps) {
  return vyk::WordFramePropsToCss(Props, *this, AllFrames, RowProps);
}

void TWordDocument::InheritedToggles(const TCSSStyleSet& Css) {
  vyk::InheritedToggles(Css, FInheritedBold, FInheritedItalic, FInheritedShadow, FInheritedCaps, FInheritedHidden);
}

// Converts a story nested in other text by running ConvertParagraphs with empty field and list
// stacks, then gives the surrounding text its own state back, also when the walk raises. A First
// outside the paragraph runs or a Last before First does nothing; a Last that is too large is
// clipped.
void TWordDocument::ConvertStoryRange(int32_t First, int32_t Last) {
  if (First < 0 || Last < First || static_cast<size_t>(First) >= FParaRuns.size()) return;
  Last = std::min<int32_t>(Last, static_cast<int32_t>(FParaRuns.size()) - 1);
  THtmlNode* const home = FNode;
  // Stories can contain stories, so nesting beyond the limit ends here: the range is added as
  // plain text with its field codes stripped, and no further walk starts. FStoryDepth is only read
  // here.
  if (FStoryDepth > kMaxStoryDepth) {
    String text;
    for (int32_t j = First; j <= Last; ++j) text += FText.TextByFc(FParaRuns[j].FcStart, FParaRuns[j].FcLast);
    AddText(StripWordFieldCodes(text, true));
    return;
  }
  const bool listsActive = FListsActive;
  const bool keep = FKeepEmptyParas;
  std::vector<TWordFieldEntry> fields = std::move(FFieldStack);
  // A moved-from vector has no specified content, so the clear is what makes the stack surely
  // empty.
  FFieldStack.clear();
  // A story's lists are its own: the open lists of the text around it wait.
  std::vector<TWordListStackItem> lists = std::move(FListStack);
  FListStack.clear();
  // With this off, ConvertParagraphs looks up no section, writes no doc-section marker and leaves
  // AllFrames false.
  FListsActive = false;
  // A story keeps its empty paragraphs, also the one after a table.
  FKeepEmptyParas = true;
  // The saved stacks are moved back, not copied, so this may run only once; the raising and the
  // normal path each call it a single time.
  const auto restore = [&] {
    FListsActive = listsActive;
    FKeepEmptyParas = keep;
    FFieldStack = std::move(fields);
    FListStack = std::move(lists);
    FNode = home;
  };
  try {
    ConvertParagraphs(First, Last);
  } catch (...) {
    restore();
    throw;
  }
  restore();
}

// Walks the paragraphs in order with FNode as the insertion point. The OpenTables, OpenRows and
// OpenCells counters have to match the elements still open above FNode, so code that moves FNode
// out of a table part must adjust them too. RunCursor is carried from one paragraph to the next,
// which relies on paragraphs and character runs both being in file order.
void TWordDocument::ConvertParagraphs(int32_t First, int32_t Last) {
  if (FParaRuns.empty() || First < 0 || !FNode) return;
  Last = std::min<int32_t>(Last, static_cast<int32_t>(FParaRuns.size()) - 1);
  const TSavedParaFields saved(*this);
  const TWordPropertyList noProps;
  // The container the walk started in; closing never leaves it.
  THtmlNode* const home = FNode;
  TWordWalk w;
  w.First = First;
  w.Last = Last;
  // Step 0.
  w.TrackDeleted = FHasDeletedRuns;
  // Stays true only for a walk from the document's first paragraph, outside a footer, in which
  // every paragraph with visible text has a frame width or position. One plain paragraph with text
  // clears it.
  w.AllFrames = FListsActive && !FInFooter && First == 0;
  for (int32_t j = First; w.AllFrames && j <= Last; ++j) {
    const TWordPropertyList& p = FParaRuns[j].Props ? FParaRuns[j].Props->MergedProps : noProps;
    if (!p.Find(sprm::kPDyaAbs) && !p.Find(sprm::kPDxaWidth) && !HtIsBlank(FText.TextByFc(FParaRuns[j].FcStart, FParaRuns[j].FcLast)))
      w.AllFrames = false;
  }
  const int32_t lastSectionIndex = static_cast<int32_t>(FSections.size()) - 1;

  for (int32_t j = First; j <= Last; ++j) {
    const TWordPara& para = FParaRuns[j];
    // A marker waits only during the paragraph that created it; the next paragraph starts without
    // one.
    FPendingSectionMarker = nullptr;
    // 1. The paragraph's section.
    int32_t sectionIndex = -1;
    if (FListsActive) {
      const int32_t cp = FText.FcToCp(para.FcLast);
      // Paragraphs past the main text belong to no section and keep -1. CpEnd is inclusive here:
      // with ends at 50 and 120, a paragraph ending at 50 is in section 0 and one ending at 51 in
      // section 1.
      if (cp <= CcpText() && !FSections.empty()) {
        while (w.SectionCursor < lastSectionIndex && FSections[w.SectionCursor].CpEnd < cp) ++w.SectionCursor;
        sectionIndex = w.SectionCursor;
        if (sectionIndex != w.LastSection) {
          WriteColumnMarkers(w.LastSection, sectionIndex);
          w.LastSection = sectionIndex;
        }
      }
    }
    int32_t shift = 0;
    int32_t shiftRight = 0;
    FSectionSideMargin = sectionIndex >= 0 && SectionSideShift(sectionIndex, shift, shiftRight) ? shift : 0;
    FSectionIndex = sectionIndex;

    // 2. A section boundary: the next section's marker before its first paragraph. Before
    // the paragraph that ends the section before, it waits for the section mark.
    if (FListsActive && FColumnState < lastSectionIndex && FSections[FColumnState].CpEnd <= FText.FcToCp(para.FcLast)) {
      // Equality means the paragraph itself closes the old section, so the marker is also kept in
      // FPendingSectionMarker. If CpEnd is 50 and the paragraph ends at 60, the marker simply
      // precedes it. FColumnState advances by one section per paragraph.
      const bool endsSection = FSections[FColumnState].CpEnd == FText.FcToCp(para.FcLast);
      ++FColumnState;
      const int32_t s = FColumnState;
      const TWordSection& sec = FSections[s];
      THtNode* marker = AddChild(u"doc-section");
      marker->SetAttr(u"size", IntText(sec.PageWidthPx) + u"px " + IntText(sec.PageHeightPx) + u"px");
      WritePageNumbering(marker, s);
      int32_t sideShift = 0;
      int32_t sideShiftRight = 0;
      // When SectionSideShift accepts the section, its left and right margins come from the page
      // section before it, while top and bottom stay its own. An index outside FSections falls
      // back to the section itself.
      const int32_t pageSection = SectionSideShift(s, sideShift, sideShiftRight) ? PrevPageSection(s) : s;
      const TWordSection& side =
          pageSection >= 0 && pageSection <= lastSectionIndex ? FSections[pageSection] : sec;
      marker->SetAttr(u"margins", IntText(sec.TopPx) + u"px " + IntText(side.RightPx) + u"px " + IntText(sec.BottomPx) +
                                      u"px " + IntText(side.LeftPx) + u"px ");
      WriteEvenMargins(marker, s);
      if (FSectionSlots.empty()) {
        WriteHeaderFooterRefs(marker, s);
      } else {
        WriteSectionSlots(marker, s);
      }
      if (endsSection) FPendingSectionMarker = marker;
    }

    // 3. Text.
    const TWordPropertyList& paraProps = para.Props ? para.Props->MergedProps : noProps;
    const uint16_t istd = para.Props ? para.Props->DirectProps.Istd : 0;
    const String text = FText.TextByFc(para.FcStart, para.FcLast);
    // Placed after the section steps, so an empty paragraph still moves the section state on.
    // Below this line text.back() and text[0] are valid.
    if (text.empty()) continue;

    // 4. Paragraph facts.
    int32_t columnBreak = 0;
    if (sectionIndex >= 0 && text.find(char16_t(0x0E)) != String::npos && IsColumnSection(sectionIndex))
      columnBreak = ColumnBreakKind(text);
    const bool hasTab = text.find(u'\t') != String::npos;
    if (hasTab) FHasTabs = true;
    FParaProps = &paraProps;
    FAnchorOnlyPara = IsAnchorOnlyText(text);
    FScriptClass = HasComplexScript() ? TextScriptClass(text) : 0;
    // The cell of an outermost table ends with character 7, but a nested cell ends with an
    // ordinary paragraph mark, and only the property tells that it ends a cell.
    bool cellEnd = text.back() == 7 || paraProps.Find(sprm::kPFInnerTableCell);
    const int32_t depth = LimitedTableDepth(paraProps);

    // 5. Stray cell marks.
    if (cellEnd && depth == 0) {
      // A lone cell mark outside any table depth, while a row is open without an open cell, is
      // taken as the end of that row. Any other cell mark at depth 0 is treated as ordinary
      // paragraph text.
      if (text.size() == 1 && text[0] == 7 && w.OpenTables > 0 && w.OpenRows >= w.OpenTables && w.OpenCells < w.OpenTables) {
        CloseTableRow(w);
        continue;
      }
      cellEnd = false;
    }

    // 6. Table structure.
    const int32_t depthBefore = w.OpenTables;
    // An unframed table that starts while a header or footer frame is open must not land inside
    // that frame. The frame is therefore left before SyncTableDepth opens the table.
    if (FInHeaderFooter && w.OpenTables == 0 && depth >= 1 && (w.FrameWidth != -1 || w.FramePos != -1) &&
        !paraProps.Find(sprm::kPDxaWidth) && !paraProps.Find(sprm::kPDyaAbs) && IsTag(FNode, u"div") &&
        FNode->GetAttribute(u"style").find(u"max-width") != String::npos && FNode != home) {
      FNode = static_cast<THtmlNode*>(FNode->Parent());
      w.FrameWidth = w.FramePos = -1;
      FFrameId = 0;
    }
    w.CellEnd = cellEnd;
    SyncTableDepth(w, paraProps);
    // A drop in OpenTables shows that a table was just closed; the empty paragraph that follows it
    // gives no element unless empty paragraphs are kept.
    if (w.OpenTables < depthBefore && text == u"\r" && !FKeepEmptyParas) continue;
    if (paraProps.IsInnerRowEnd()) {
      EndTableRow(w, depth);
      // One paragraph can end an inner row and the row around it. The inner one goes first because
      // it lies inside the outer.
      if (paraProps.IsRowEnd()) EndTableRow(w, depth - 1);
      continue;
    }
    if (paraProps.IsRowEnd()) {
      EndTableRow(w, depth);
      continue;
    }
    // Opens a cell only when none is open at this depth. At depth 1 the first paragraph raises
    // OpenCells from 0 to 1, and further paragraphs of the cell find 1 and share the td.
    if (w.OpenCells < depth) {
      AddText(u"\r\n");
      FNode = AddChild(u"td");
      ++w.OpenCells;
    }

    // 7. Deleted paragraphs.
    bool joinNext = false;
    if (w.TrackDeleted) {
      bool allDeleted = false;
      bool markDeleted = false;
      DeletedRange(w, para.FcStart, para.FcLast, allDeleted, markDeleted);
      if (depth > 0) {
        // The vectors are indexed by depth from 1, so depth 2 needs three entries. Text in a
        // nested table also counts for the rows around it, hence the loop over every level. A row
        // that is seen but not live held deleted paragraphs only.
        const size_t need = static_cast<size_t>(depth) + 1;
        if (w.RowSeen.size() < need) w.RowSeen.resize(need);
        if (w.RowLive.size() < need) w.RowLive.resize(need);
        for (int32_t d = 1; d <= depth; ++d) {
          w.RowSeen[d] = 1;
          if (!allDeleted) w.RowLive[d] = 1;
        }
      }
      if (markDeleted && !cellEnd && w.OpenTables == 0 && FFieldStack.empty()) {
        if (!allDeleted) {
          // Without its mark the paragraph runs on into the next one, so its live text is kept and
          // joined later. The range's last paragraph has nothing to join.
          joinNext = j < Last;
        } else if (text.find_first_of(u"\u0013\u0014\u0015") == String::npos) {
          // A wholly deleted paragraph is skipped only when it has no field begin, separator or
          // end character; those still have to reach the run writer to keep the fields balanced. A
          // join already pending stays pending.
          continue;
        }
      }
    }

    // 8. Frames.
    const TWordProperty* widthProp = paraProps.Find(sprm::kPDxaWidth);
    const TWordProperty* posProp = paraProps.Find(sprm::kPDyaAbs);
    // The special values 65516 to 65535 all become 0, so 65532 (-4) gives 0, while 65515 stays as
    // it is. -1 means no position and cannot clash with a real one, as a word is never negative.
    const int32_t posValue = posProp ? (posProp->AsWord() > kMaxFramePos ? 0 : posProp->AsWord()) : -1;
    bool inFlow = false;
    if (w.OpenTables == 1 && !IsTag(FNode, u"td") && (widthProp || posProp)) {
      const TWordPropertyList* rowProps = FrameParaProps(j, Last);
      inFlow = rowProps && FlowTableOfRow(*rowProps);
    }
    if (!inFlow && w.OpenTables > 0 && (widthProp || posProp)) inFlow = FlowOuterTable(w.OpenTables, j, Last);
    // In an outermost table, a position that differs from the open frame's overrides the in-flow
    // answer, so a new frame can begin.
    if (inFlow && w.OpenTables == 1 && posProp && w.FramePos != -1 && w.FramePos != posValue) inFlow = false;
    // Neighbouring paragraphs with the same width and position share one frame: the first stores
    // its values in the walk and the next finds them equal. A difference in either starts a new
    // frame.
    if (!inFlow && ((widthProp && widthProp->AsWord() != w.FrameWidth) || (posProp && w.FramePos != posValue))) {
      // The old frame is left first, so that frames become siblings and do not nest.
      if ((w.FrameWidth != -1 || w.FramePos != -1) && IsTag(FNode, u"div") && FNode != home) {
        if (!FInHeaderFooter) FrameOutFlow(FNode, w.FrameWrap);
        FNode = static_cast<THtmlNode*>(FNode->Parent());
      }
      if (!IsTag(FNode, u"td")) {
        FNode = AddChild(u"div");
        FFrameId = CountFrameParas(j, Last);
        AppendStyleText(FNode, WordFramePropsToCss(paraProps, w.AllFrames, nullptr));
        w.FrameWrap = paraProps.IsWrapNoBeside();
      } else {
        // Inside a cell no div is opened; the frame applies to the whole table, so its CSS goes on
        // the table element found above the cell.
        FFrameId = 0;
        const String css = WordFramePropsToCss(paraProps, w.AllFrames, FrameParaProps(j, Last));
        THtNode* row = FNode->Parent();
        THtNode* table = row ? row->Parent() : nullptr;
        if (table) {
          const String tableStyle = table->GetAttribute(u"style");
          if (w.OpenTables == 1 && IsTag(row, u"tr") && IsTag(table, u"table") &&
              tableStyle.find(u"max-width") != String::npos && table->Parent()) {
            // A max-width in the style means the table already has a frame. The same CSS at its
            // end is the same frame and changes nothing; other CSS starts a new framed table at
            // this row.
            if (!tableStyle.ends_with(css)) {
              // The open row is taken out before the old table is finished, so FinishTable sees
              // only the rows that stay. The row then moves to the new table, and FNode remains
              // valid inside it.
              table->Nodes()->RemoveItem(row);
              FinishTable(table);
              THtmlNode* split = THtmlNode::Create(u"table");
              table->Parent()->AddNode(split);
              split->AddNode(row);
              split->SetAttr(u"style", css);
              if (!FWrapPin.empty()) split->SetAttr(u"data-vyk-wrap-pin", FWrapPin);
            }
          } else {
            AppendStyleText(table, css);
            if (!FWrapPin.empty() && w.OpenTables == 1) table->SetAttr(u"data-vyk-wrap-pin", FWrapPin);
            if (!FWrapDrop.empty()) table->SetAttr(u"data-vyk-wrap-drop", FWrapDrop);
          }
        }
      }
      // Stored also when the frame went onto a table, so that the next paragraph with the same
      // values does not apply it again.
      w.FrameWidth = widthProp ? widthProp->AsWord() : -1;
      w.FramePos = posProp ? posValue : -1;
    } else if ((!widthProp && w.FrameWidth != -1) || (!posProp && w.FramePos != -1)) {
      w.FrameWidth = w.FramePos = -1;
      FFrameId = 0;
      if (IsTag(FNode, u"div") && FNode->Parent() && !IsTag(FNode->Parent(), u"body") && FNode != home) {
        if (!FInHeaderFooter) FrameOutFlow(FNode, w.FrameWrap);
        FNode = static_cast<THtmlNode*>(FNode->Parent());
      }
    }

    // 9. Empty footer paragraphs.
    if (FInFooter && text == u"\r" && !FKeepEmptyParas) continue;

    // 10. Paragraph-level character CSS.
    TCSSStyleSet& charCss = w.CharCss;
    // charCss is a shared scratch set that is cleared for each run, so paraChars has to carry the
    // paragraph-level values over to ApplyToRun.
    const TWordParaChars paraChars = ParaLevelCharCss(paraProps, charCss);

    // 11. Contextual spacing.
    const TWordPropertyList* effective = &paraProps;
    const TWordProperty* contextual = paraProps.Find(sprm::kPFContextualSpacing);
    if (contextual && !contextual->Operand.empty() && contextual->Operand[0] != 0) {
      const auto sameStyle = [&](int32_t k) {
        const TWordPara& other = FParaRuns[k];
        const uint16_t otherIstd = other.Props ? other.Props->DirectProps.Istd : 0;
        const int32_t otherDepth = other.Props ? other.Props->MergedProps.TableDepth() : 0;
        return otherIstd == istd && otherDepth == depth;
      };
      bool sameBefore = false;
      if (j > First && sameStyle(j - 1)) {
        const String before = FText.TextByFc(FParaRuns[j - 1].FcStart, FParaRuns[j - 1].FcLast);
        // A paragraph that ends with a cell mark lies in another cell, so its style does not
        // suppress the space before this one.
        sameBefore = before.empty() || before.back() != 7;
      }
      const bool sameAfter = j < Last && sameStyle(j + 1) && !cellEnd;
      if (sameBefore || sameAfter) {
        // The spacing is changed in a copy because paraProps refers to the document's own property
        // list. The copy lives in the walk, so effective stays valid after this block.
        w.SpacingProps = paraProps;
        if (sameBefore) w.SpacingProps.AddEmpty(sprm::kPDyaBefore);
        if (sameAfter) w.SpacingProps.AddEmpty(sprm::kPDyaAfter);
        effective = &w.SpacingProps;
      }
    }

    // 12. The paragraph element.
    const String paraCss = WordParaPropsToCss(*effective, IsTag(FNode, u"td"), false, hasTab);
    if (columnBreak == 1 && FNode == FBodyNode && !cellEnd) AddChild(u"div")->SetAttr(u"style", u"break-after:column");
    // The paragraph that ends a cell gets no div of its own and is written straight into the open
    // cell.
    if (!cellEnd) FNode = AddChild(u"div");
    w.ItemLevel = nullptr;
    w.LabelSpan = nullptr;
    w.Para = j;
    w.CellEnd = cellEnd;
    // A paragraph waiting to be joined gets neither list item nor heading: its content moves into
    // the next paragraph, whose own properties decide.
    if (!joinNext) {
      OpenListItem(w, j);
      if (IsTag(FNode, u"div") && FNode->Parent() && (IsTag(FNode->Parent(), u"ol") || IsTag(FNode->Parent(), u"ul")) &&
          !HtIsBlank(text))
        CloseListsForParagraph(w);
    }
    const TWordProperty* outline = paraProps.Find(sprm::kPOutLvl);
    // Outline values 0 to 5 give levels 1 to 6. Value 2 makes an h3 when the style index is 1 to
    // 9, and otherwise only sets _toc_level to 3. Text that starts with a field is left out.
    if (!joinNext && outline && outline->Byte(0) < 6 && !HtIsBlank(text) && text[0] != 0x13) {
      const String level = IntText(outline->Byte(0) + 1);
      if (IsTag(FNode, u"div") && istd >= 1 && istd <= 9)
        FNode->SetTag(u"h" + level);
      else
        FNode->SetAttr(u"_toc_level", level);
    }
    if (!paraCss.empty()) AppendStyleText(FNode, paraCss);
    if (charCss.Count() > 0) {
      const String cls = FStyleIndexer ? FStyleIndexer->FontClass(charCss) : String();
      if (!cls.empty()) FNode->SetAttr(u"class", cls);
      const String rest = charCss.AsString();
      if (!rest.empty()) AppendStyleText(FNode, rest);
    }
    if (w.ItemLevel && IsTag(FNode, u"li")) InlineListLabel(w);
    // Writing the runs can move FNode, so the paragraph's element is remembered for the join and
    // for the list label.
    THtmlNode* paraNode = FNode;
    if (w.PendingJoin) {
      // Done before this paragraph's runs, so the earlier text comes first. If this paragraph is
      // in a table, the pending one stays a paragraph of its own.
      if (!cellEnd && w.OpenTables < 1 && depth < 1) JoinPendingParagraph(w.PendingJoin, paraNode);
      w.PendingJoin = nullptr;
    }

    // 13. Runs.
    bool spaced = false;
    // pos is the last position already written. For a paragraph 100..149 and runs 90..109 and
    // 120..199 the loop writes 100..109 from the first run, 110..119 as a gap without properties,
    // and 120..149 from the second run.
    int64_t pos = static_cast<int64_t>(para.FcStart) - 1;
    const int32_t runCount = static_cast<int32_t>(FCharRuns.size());
    while (pos < para.FcLast) {
      int32_t start = static_cast<int32_t>(pos + 1);
      while (w.RunCursor < runCount && FCharRuns[w.RunCursor].FcLast < start) ++w.RunCursor;
      int32_t end = 0;
      bool inRun = false;
      if (w.RunCursor < runCount && FCharRuns[w.RunCursor].FcStart <= para.FcLast) {
        const TWordPara& run = FCharRuns[w.RunCursor];
        if (start < run.FcStart) {
          end = std::min(para.FcLast, run.FcStart - 1);
        } else {
          end = std::min(para.FcLast, run.FcLast);
          inRun = true;
        }
      } else {
        end = para.FcLast;
      }
      if (end < start) break;
      pos = end;
      charCss.Clear();
      // Past the last run the cursor steps back onto it, so that it stays a valid index for
      // WriteRunText; inRun is already false, so that run's properties are not used.
      if (runCount > 0) w.RunCursor = std::min(w.RunCursor, runCount - 1);
      if (!FText.Blocks.empty()) start = std::max(start, FText.Blocks.front()->FcStart);
      String runText = FText.TextByFc(start, end);
      const TWordPropertyList* runProps =
          inRun && FCharRuns[w.RunCursor].Props ? &FCharRuns[w.RunCursor].Props->DirectProps : nullptr;
      bool deletedRun = false;
      if (runProps) {
        FParaLevelChars = FRunLevelChars = true;
        WordCharPropsToCss(*runProps, charCss);
        FParaLevelChars = FRunLevelChars = false;
        deletedRun = w.TrackDeleted && runProps->IsDeleted();
        // The high word of the operand is the character, which replaces the run's text: 0xF0B70003
        // gives U+F0B7.
        if (const TWordProperty* symbol = runProps->Find(sprm::kCSymbol))
          runText = String(1, static_cast<char16_t>(symbol->AsDWord() >> 16));
      }
      paraChars.ApplyToRun(runProps, charCss);
      const bool markRun = end == para.FcLast && !runText.empty() && runText.back() == 13;
      const String body = markRun ? runText.substr(0, runText.size() - 1) : runText;
      if (!body.empty() && HasNonZeroDigit(charCss.GetValue(u"letter-spacing"))) spaced = true;
      bool splitMark = false;
      int32_t width = 0;
      if (markRun) {
        // Once some text of the paragraph has letter-spacing, the mark is written apart as a
        // zero-width space without it, so that the spacing applies to the text alone.
        if (spaced) {
          splitMark = true;
          // The bytes per character of this piece. Positions 200..209 with 5 characters give 2, so
          // the text is written as 200..207 and the mark as 208..209.
          width = static_cast<int32_t>((static_cast<int64_t>(end) - start + 1) / static_cast<int64_t>(runText.size()));
          runText = body;
        } else if (body.empty()) {
          RemoveCssValue(charCss, u"letter-spacing");
          // Word draws no underline or strike-through on a paragraph mark alone: the
          // no-break space that stands for it would show one as a stray dash.
          RemoveCssValue(charCss, u"text-decoration");
        }
      }
      runText = CleanRunText(runText);
      if (splitMark) end -= width;
      {
        // The block ends the flags before the split mark, footnotes and endnotes are written, so a
        // deleted run does not suppress the notes through them.
        TRunFlags flags(*this, deletedRun, markRun && !splitMark);
        WriteRunText(runText, start, end, w.RunCursor, charCss);
      }
      if (splitMark) {
        end += width;
        charCss.Clear();
        if (runProps) {
          FParaLevelChars = FRunLevelChars = true;
          WordCharPropsToCss(*runProps, charCss);
          FParaLevelChars = FRunLevelChars = false;
        }
        RemoveCssValue(charCss, u"letter-spacing");
        TRunFlags flags(*this, deletedRun, false);
        WriteRunText(String(1, kZeroWidthSpace), end - width + 1, end, w.RunCursor, charCss);
      }
      // Every footnote the piece references: a run may hold more than one mark.
      for (int32_t footnote = FindFootnote(start, end); footnote >= 0; footnote = FindFootnote(start, end, footnote + 1)) {
        THtmlNode* span = AddChild(u"span");
        span->SetAttr(u"style", u"float:footnote");
        // When the note's runs cannot be written, its plain text is used.
        if (!WriteFootnoteRuns(span, footnote)) {
          THtmlNode* note = THtmlNode::Create(String());
          note->SetContent(FFootnotes[static_cast<size_t>(footnote)].Text);
          span->AddNode(note);
        }
      }
      // An endnote's reference shows its number; its text follows the body.
      for (int32_t endnote = FindEndnote(start, end); endnote >= 0; endnote = FindEndnote(start, end, endnote + 1)) {
        THtmlNode* number = THtmlNode::Create(String());
        number->SetContent(EndnoteNumber(endnote));
        AddChild(u"sup")->AddNode(number);
      }
    }

    // 14. The label class of a list item.
    if (w.LabelSpan && paraNode->Count() >= 2 && paraNode->GetNode(0) == w.LabelSpan && IsTag(paraNode->GetNode(1), u"span")) {
      // The item takes its class from the span right after the label, so label and text agree.
      const String cls = paraNode->GetNode(1)->GetAttribute(u"class");
      if (!cls.empty()) SetListItemClass(paraNode, cls);
    }
    // 15. Empty list items.
    if (IsTag(FNode, u"li") && FNode->TextContent().empty()) AddText(String(1, kNbsp));
    // 16.
    if (joinNext && FFieldStack.empty() && FNode == paraNode) w.PendingJoin = paraNode;
    // 17. Cell end.
    if (cellEnd)
      while (!IsTag(FNode, u"td") && FNode != home) FNode = static_cast<THtmlNode*>(FNode->Parent());
    // 18. Empty cells.
    if (IsTag(FNode, u"td") && FNode->TextContent().empty()) {
      // An empty cell with a vertical merge property only gets a marker and no filler text.
      if (paraProps.Find(sprm::kTVertMerge)) {
        FNode->SetAttr(u"vmerge", u"1");
      } else {
        // The filler takes the character properties of the run at the cursor, so the empty cell's
        // line follows that font.
        if (runCount > 0) {
          w.RunCursor = std::min(w.RunCursor, runCount - 1);
          if (const TWordParaStyle* props = FCharRuns[w.RunCursor].Props) {
            FEmptyCellChars = true;
            WordCharPropsToCss(props->DirectProps, charCss);
            FEmptyCellChars = false;
          }
        }
        RemoveCssValue(charCss, u"letter-spacing");
        RemoveCssValue(charCss, u"font-variant");
        if (charCss.Count() == 0) {
          AddText(String(1, kNbsp));
        } else {
          THtmlNode* span = AddChild(u"span");
          span->SetAttr(u"style", charCss.AsString());
          THtmlNode* nbsp = THtmlNode::Create(String());
          nbsp->SetContent(String(1, kNbsp));
          span->AddNode(nbsp);
        }
      }
    }
    // 19. Closing.
    if (FNode != home) {
      if (IsTag(FNode, u"td"))
        --w.OpenCells;
      else if (IsTag(FNode, u"tr"))
        --w.OpenRows;
      else if (IsTag(FNode, u"table"))
        --w.OpenTables;
      FNode = static_cast<THtmlNode*>(FNode->Parent());
    }
    // 20.
    if (columnBreak == 2 && FNode == FBodyNode) AddChild(u"div")->SetAttr(u"style", u"break-after:column");
  }
  // Tables the range leaves open are finished, so that no merge marker or cell width stays.
  CloseOpenTables(w, home);
  // Comes last because the steps above still work with this walk's values.
  saved.Restore(*this);
}

}  // namespace vyk
