#include "vyk/htoffice/docx/DOCXNoteNode.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "platform/rtl/ZipArchive.h"
#include "vyk/htmlcss/StyleIndexer.h"
#include "vyk/htmlpars/Attributes.h"
#include "vyk/htoffice/docx/DOCXDocument.h"
#include "vyk/htoffice/docx/DOCXNumbering.h"
#include "vyk/htoffice/docx/DOCXPNode.h"
#include "vyk/htoffice/docx/DOCXValues.h"
#include "vyk/htoffice/ooxml/OORelations.h"
#include "vyk/htutils/FastString.h"
#include "vyk/htutils/StringUtils.h"

namespace vyk {

HT_NODE_CLASS_IMPL(TDOCXNoteReferenceNode, TDOCXNode);
HT_NODE_CLASS_IMPL(TDOCXNoteMarkNode, TDOCXNode);

namespace {

constexpr const char16_t* kNoteTags[2] = {u"w:footnote", u"w:endnote"};
constexpr const char16_t* kNoteProps[2] = {u"w:footnotePr", u"w:endnotePr"};
constexpr const char16_t* kNoteTypes[2] = {u"/footnotes", u"/endnotes"};

// The package path of the notes part the main part's relationships name.
String NotesPartName(TDOCXDocument& Doc, bool Endnote) {
  const TOORelations* rels = Doc.DocumentRels.get();
  for (int32_t i = 0; rels && i < rels->Count(); ++i) {
    const THtNode* rel = rels->GetNode(i);
    if (!rel->Tag().empty() && rel->GetAttribute(u"Type").ends_with(kNoteTypes[Endnote]))
      return Doc.RelationTarget(rel->GetAttribute(u"Id"));
  }
  return {};
}

String RelsPartName(const String& Name) {
  const size_t slash = Name.rfind(u'/');
  const size_t cut = slash == String::npos ? 0 : slash + 1;
  return Name.substr(0, cut) + u"_rels/" + Name.substr(cut) + u".rels";
}

// The separators and continuation notices Word keeps among the notes are no notes.
bool IsSeparator(const THtNode* Note) {
  const String type = Note->GetAttribute(u"w:type");
  return type == u"separator" || type == u"continuationSeparator" || type == u"continuationNotice";
}

// Word's separator rule: two inches.
constexpr int32_t kSeparatorLengthPx = 192;

// The separator above a page's footnotes as the pager reads it: the height of the
// separator note's paragraph (a line of the document's default size, single unless the
// paragraph spaces its lines, and its own space after) and the rule's length; none when
// the separator note holds no w:separator (it draws something else, or nothing). A
// footnotes part without a separator note has Word's.
String FootnoteSeparator(TDOCXDocument& Doc, THtXMLNode* Part) {
  const THtNode* separator = Part ? DocxFindBelow(Part, [](THtNode* Node) {
    return Node->Tag() == u"w:footnote" && Node->GetAttribute(u"w:type") == u"separator";
  }, [](const THtNode* Node) { return Node->Tag() != u"w:footnote"; }) : nullptr;
  if (separator && !DocxFindBelow(separator, [](THtNode* Node) { return Node->Tag() == u"w:separator"; }))
    return {};
  double size = 10;
  if (const THtXMLNode* sz = Doc.StylesXml ? Doc.StylesXml->NodebyName(u"w:docDefaults/w:rPrDefault/w:rPr/w:sz")
                                           : nullptr) {
    const int32_t half = DocxWholeNumber(sz->GetAttribute(u"w:val"));
    if (half >= 2 && half <= 3276) size = half / 2.0;
  }
  double lines = 1, after = 0;
  if (const THtNode* spacing = separator ? DocxFindBelow(separator, [](THtNode* Node) {
        return Node->Tag() == u"w:spacing";
      }) : nullptr) {
    const String rule = spacing->GetAttribute(u"w:lineRule");
    if (spacing->HasAttribute(u"w:line") && (rule.empty() || rule == u"auto"))
      lines = std::clamp(DocxWholeNumber(spacing->GetAttribute(u"w:line")) / 240.0, 1.0, 3.0);
    after = std::clamp(DocxWholeNumber(spacing->GetAttribute(u"w:after")) / 15.0, 0.0, 60.0);
  }
  // Word's single line: 1.15 of the size.
  const int32_t height = int32_t(std::lround(size * 1.15 * lines * 96 / 72 + after));
  return platform::AsciiToString(std::to_string(height) + " " + std::to_string(kSeparatorLengthPx));
}

// The ids of a note's anchors in HTML for a browser: the note's own, and its reference's.
String NoteAnchorId(int32_t Which, int32_t Anchor, bool Reference) {
  return String(Which == 1 ? u"docen" : u"docfn") + (Reference ? u"ref" : u"") +
         platform::AsciiToString(std::to_string(Anchor));
}

// A link to a note's anchor around its mark; a reference's first link is the anchor the
// note links back to.
void WriteNoteLink(int32_t Which, int32_t Anchor, bool ToReference, const String& Mark, TFastString& Out,
                   bool Anchored = false) {
  Out.Add(u"<a href=\"#").Add(NoteAnchorId(Which, Anchor, ToReference)).AddChar(u'"');
  if (Anchored) Out.Add(u" id=\"").Add(NoteAnchorId(Which, Anchor, true)).AddChar(u'"');
  Out.AddChar(u'>').Add(HtEscapeHTML(Mark)).Add(u"</a>");
}

// The state of the note being written, put back afterwards, also when writing raises.
class TNoteScope {
 public:
  TNoteScope(TDOCXDocument& D, TDOCXDocument::TDocxNoteKind& Kind, int32_t Which, const TDOCXDocument::TDocxGivenNote& Given)
      : FDoc(D), FKind(D.FNoteKind), FMark(std::exchange(D.FNoteMark, Given.Mark)),
        FAnchor(std::exchange(D.FNoteAnchor, Given.Anchor)), FLists(D.FListStack), FRels(D.DocumentRels, Kind.Relations) {
    D.FNoteKind = Which;
    ++D.FNoteDepth;
  }
  ~TNoteScope() {
    --FDoc.FNoteDepth;
    FDoc.FNoteKind = FKind;
    FDoc.FNoteMark = std::move(FMark);
    FDoc.FNoteAnchor = FAnchor;
  }
  TNoteScope(const TNoteScope&) = delete;
  TNoteScope& operator=(const TNoteScope&) = delete;

 private:
  // The notes part's own relationships are in force while a note is written.
  struct TSwap {
    std::unique_ptr<TOORelations>& A;
    std::unique_ptr<TOORelations>& B;
    TSwap(std::unique_ptr<TOORelations>& X, std::unique_ptr<TOORelations>& Y) : A(X), B(Y) { std::swap(A, B); }
    ~TSwap() { std::swap(A, B); }
  };
  TDOCXDocument& FDoc;
  int32_t FKind;
  String FMark;
  int32_t FAnchor;
  // The note's lists are its own: the body's open lists stay open around it.
  const TDOCXListStackScope FLists;
  TSwap FRels;
};

}  // namespace

// --- the document's notes

void TDOCXDocument::LoadNotesParts() {
  for (int32_t k = 0; k < 2; ++k) {
    TDocxNoteKind& kind = FNotes[k];
    kind = TDocxNoteKind();
    const String name = NotesPartName(*this, k == 1);
    if (name.empty() || !Package || Package->IndexOf(platform::StringToUtf8(name)) < 0) continue;
    kind.Part = LoadXMLPart(name, &TDOCXNode::ClassInfo, this);
    kind.Part->TagObject = this;
    const String rels = RelsPartName(name);
    if (Package->IndexOf(platform::StringToUtf8(rels)) >= 0) {
      kind.Relations = LoadXMLPartAs<TOORelations>(rels);
    } else {
      // Without relationships of its own a note finds no target, not the main part's.
      kind.Relations = THtXMLNode::Create<TOORelations>(
          u"<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"/>");
    }
    kind.Relations->Folder = name.substr(0, name.rfind(u'/') + 1);
    DocxFindBelow(kind.Part.get(), [&](THtNode* Node) {
      if (Node->Tag() == kNoteTags[k] && !IsSeparator(Node))
        kind.ById.emplace(Node->GetAttribute(u"w:id"), static_cast<THtXMLNode*>(Node));
      return false;
    }, [&](const THtNode* Node) { return Node->Tag() != kNoteTags[k]; });
    // ECMA-376 17.11.11 and 17.11.17: the settings' note properties, then the last
    // section's. A format the reader does not count in is decimal; a start that is no
    // whole number from 1 is 1.
    String format = u"decimal";
    if (k == 1) format = u"lowerRoman";
    int32_t start = 1;
    String restart;
    const auto read = [&](const THtNode* Props) {
      if (!Props) return;
      if (const THtNode* r = Props->FindNode(u"w:numRestart")) restart = HtTrim(r->GetAttribute(u"w:val"));
      if (const THtNode* f = Props->FindNode(u"w:numFmt"))
        format = IsOrderedListFormat(DocxListFormat(f->GetAttribute(u"w:val"))) ? f->GetAttribute(u"w:val")
                                                                              : String(u"decimal");
      if (const THtNode* s = Props->FindNode(u"w:numStart")) {
        const int32_t n = DocxWholeNumber(HtTrim(s->GetAttribute(u"w:val")));
        start = n >= 1 && n <= kMaxNoteStart ? n : 1;
      }
    };
    if (SettingsXml) read(SettingsXml->FindNode(kNoteProps[k]));
    if (!FSectPrList.empty()) read(static_cast<THtNode*>(FSectPrList.back())->NodebyName(kNoteProps[k]));
    kind.Format = format;
    kind.Start = start;
    // ECMA-376 17.11.19: eachSect starts again in every section. eachPage: the marks
    // given here count on, and on paper the pager numbers each page's footnotes again
    // once it knows their page (endnotes have no page of their own).
    kind.RestartEachSection = restart == u"eachSect";
    kind.RestartEachPage = k == 0 && restart == u"eachPage";
    if (k == 0) kind.Separator = FootnoteSeparator(*this, kind.Part.get());
  }
}

String TDOCXDocument::NextNoteMark(int32_t Which) {
  TDocxNoteKind& kind = FNotes[Which];
  if (kind.RestartEachSection && kind.Section != FParagraphCount) kind.Numbered = 0;
  kind.Section = FParagraphCount;
  const int32_t n = kind.Start + kind.Numbered++;
  return DocxWordNumber(kind.Format, n);
}

void TDOCXDocument::WriteNote(int32_t Which, const TDocxGivenNote& Given, TFastString& Out) {
  TDocxNoteKind& kind = FNotes[Which];
  const TNoteScope scope(*this, kind, Which, Given);
  // The note's paragraphs as the body writes its own, with their formatting; its mark
  // where its text puts it (w:footnoteRef, w:endnoteRef).
  static_cast<TDOCXNode*>(Given.Note)->TDOCXNode::AsHTML(Out);
  TDOCXPNode::CloseOpenLists(*this, Out);
}

void TDOCXDocument::WriteEndnotes(TFastString& Out) {
  for (const int32_t which : {0, 1}) {
    TDocxNoteKind& kind = FNotes[which];
    if (kind.Waiting.empty()) continue;
    Out.Add(which == 1 ? u"<div class=\"endnotes\" style=\"margin-top:1em\">"
                       : u"<div class=\"footnotes\" style=\"margin-top:1em\"><hr>");
    // Taken first: a reference inside a note writes its mark only.
    const auto waiting = std::move(kind.Waiting);
    kind.Waiting.clear();
    for (const TDocxGivenNote& given : waiting) {
      if (ForBrowser) Out.Add(u"<div id=\"").Add(NoteAnchorId(which, given.Anchor, false)).Add(u"\">");
      WriteNote(which, given, Out);
      if (ForBrowser) Out.Add(u"</div>");
    }
    Out.Add(u"</div>");
  }
}

// --- the nodes

bool TDOCXNoteReferenceNode::IsEndnote() const { return Tag() == u"w:endnoteReference"; }

void TDOCXNoteReferenceNode::AsHTML(TFastString& Out) {
  TDOCXDocument* doc = OwnerDocument();
  if (!doc) return;
  const int32_t which = IsEndnote() ? 1 : 0;
  TDOCXDocument::TDocxNoteKind& kind = doc->FNotes[which];
  const String id = GetAttribute(u"w:id");
  // A note referenced again shows its mark, once written.
  if (const auto seen = kind.Marks.find(id); seen != kind.Marks.end()) {
    if (doc->ForBrowser)
      WriteNoteLink(which, seen->second.Anchor, false, seen->second.Mark, Out);
    else
      Out.Add(HtEscapeHTML(seen->second.Mark));
    return;
  }
  if (doc->FNoteDepth >= kMaxNoteDepth || InHeader() || InFooter()) return;
  const auto found = kind.ById.find(id);
  if (found == kind.ById.end()) return;
  // ECMA-376 17.11.13: with customMarkFollows the run's text after the reference is
  // the mark, and the note takes no number.
  const bool custom = HasAttribute(u"w:customMarkFollows") && !DocxIsOff(GetAttribute(u"w:customMarkFollows"));
  const TDOCXDocument::TDocxGivenNote given{custom ? String() : doc->NextNoteMark(which), found->second,
                                            int32_t(kind.Marks.size()) + 1};
  kind.Marks.emplace(id, given);
  // For a browser every note follows the text, its mark a link to it; on paper an
  // endnote does, and a footnote is a span the paged layout moves to the page's foot.
  if (which == 1 || doc->ForBrowser) {
    if (doc->ForBrowser)
      WriteNoteLink(which, given.Anchor, false, given.Mark, Out, true);
    else
      Out.Add(HtEscapeHTML(given.Mark));
    kind.Waiting.push_back(given);
    return;
  }
  // A note numbered by page starts with its page's first mark: the call is measured
  // with it before the pager gives the mark of its place (most pages hold few notes).
  const bool byPage = kind.RestartEachPage && !given.Mark.empty();
  const TListStyleType format = DocxListFormat(kind.Format);
  const String mark = byPage ? DocxWordNumber(kind.Format, kind.Start) : given.Mark;
  Out.Add(u"<span class=\"docfn\" data-mark=\"").Add(HtEscapeHTML(mark)).AddChar(u'"');
  if (byPage) {
    Out.Add(u" data-page-marks=\"").Add(TListStyleTypeNames[format].substr(3)).AddChar(u'"');
    if (kind.Start != 1) Out.Add(u" data-page-start=\"").Add(platform::AsciiToString(std::to_string(kind.Start))).AddChar(u'"');
  }
  if (!kind.Separator.empty()) Out.Add(u" data-note-separator=\"").Add(kind.Separator).AddChar(u'"');
  Out.Add(u" style=\"float:footnote\">");
  doc->WriteNote(0, given, Out);
  Out.Add(u"</span>");
}

void TDOCXNoteMarkNode::AsHTML(TFastString& Out) {
  TDOCXDocument* doc = OwnerDocument();
  if (!doc || doc->FNoteKind < 0) return;
  if (doc->ForBrowser)
    WriteNoteLink(doc->FNoteKind, doc->FNoteAnchor, true, doc->FNoteMark, Out);
  else if (doc->FNoteKind == 0 && doc->FNotes[0].RestartEachPage && !doc->FNoteMark.empty())
    Out.Add(u"<span data-note-mark=\"\">").Add(HtEscapeHTML(doc->FNoteMark)).Add(u"</span>");
  else
    Out.Add(HtEscapeHTML(doc->FNoteMark));
}

}  // namespace vyk
