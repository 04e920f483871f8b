#include "vyk/htoffice/docx/DOCXNoteNode.h"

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

bool IsParagraph(const THtNode* Node) { return Node->Tag() == u"w:p"; }

// The state of the note being written, put back afterwards, also when writing raises.
class TNoteScope {
 public:
  TNoteScope(TDOCXDocument& D, TDOCXDocument::TDocxNoteKind& Kind, int32_t Which, const String& Mark)
      : FDoc(D), FKind(D.FNoteKind), FMark(std::exchange(D.FNoteMark, Mark)), FLists(D.FListStack),
        FRels(D.DocumentRels, Kind.Relations) {
    D.FNoteKind = Which;
    ++D.FNoteDepth;
  }
  ~TNoteScope() {
    --FDoc.FNoteDepth;
    FDoc.FNoteKind = FKind;
    FDoc.FNoteMark = std::move(FMark);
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
    // whole number from 1 is 1. Restarts are not followed: the notes count on.
    String format = u"decimal";
    if (k == 1) format = u"lowerRoman";
    int32_t start = 1;
    const auto read = [&](const THtNode* Props) {
      if (!Props) return;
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
  }
}

String TDOCXDocument::NextNoteMark(int32_t Which) {
  TDocxNoteKind& kind = FNotes[Which];
  const int32_t n = kind.Start + kind.Numbered++;
  return DocxFormatListNumber(DocxListFormat(kind.Format), n);
}

void TDOCXDocument::WriteNote(int32_t Which, THtXMLNode* Note, const String& Mark, TFastString& Out) {
  TDocxNoteKind& kind = FNotes[Which];
  const TNoteScope scope(*this, kind, Which, Mark);
  if (Which == 1) {
    // After the body: the note's paragraphs as the body writes its own.
    static_cast<TDOCXNode*>(Note)->TDOCXNode::AsHTML(Out);
    TDOCXPNode::CloseOpenLists(*this, Out);
    return;
  }
  // Inside a paragraph: each paragraph of the note a span of its style, a line break
  // between them, as the Word reader writes its notes.
  bool first = true;
  DocxFindBelow(Note, [&](THtNode* Node) {
    if (!IsParagraph(Node)) return false;
    if (!first) Out.Add(u"<br>");
    first = false;
    auto* para = static_cast<TDOCXNode*>(Node);
    String classes = u"docpara";
    if (const String id = para->GetStyleId(); !id.empty())
      classes += u" " + FStyleIndexer->ResolveAlias(u"s_" + DocxStyleIdToClass(id));
    Out.Add(u"<span class=\"").Add(HtEscapeHTML(classes)).Add(u"\">");
    for (int32_t i = 0; i < para->Count(); ++i)
      if (auto* child = dynamic_cast<TDOCXNode*>(para->GetNode(i));
          child && !child->Tag().empty() && child->Tag() != u"w:pPr")
        child->AsHTML(Out);
    Out.Add(u"</span>");
    return false;
  }, [](const THtNode* Node) { return !IsParagraph(Node); });
}

void TDOCXDocument::WriteEndnotes(TFastString& Out) {
  TDocxNoteKind& kind = FNotes[1];
  if (kind.Waiting.empty()) return;
  Out.Add(u"<div class=\"endnotes\" style=\"margin-top:1em\">");
  // Taken first: a reference inside an endnote writes its mark only.
  const auto waiting = std::move(kind.Waiting);
  kind.Waiting.clear();
  for (const auto& [mark, note] : waiting) WriteNote(1, note, mark, Out);
  Out.Add(u"</div>");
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
    Out.Add(HtEscapeHTML(seen->second));
    return;
  }
  if (doc->FNoteDepth >= kMaxNoteDepth || InHeader() || InFooter()) return;
  const auto found = kind.ById.find(id);
  if (found == kind.ById.end()) return;
  // ECMA-376 17.11.13: with customMarkFollows the run's text after the reference is
  // the mark, and the note takes no number.
  const bool custom = HasAttribute(u"w:customMarkFollows") && !DocxIsOff(GetAttribute(u"w:customMarkFollows"));
  const String mark = custom ? String() : doc->NextNoteMark(which);
  kind.Marks.emplace(id, mark);
  if (which == 1) {
    Out.Add(HtEscapeHTML(mark));
    kind.Waiting.emplace_back(mark, found->second);
    return;
  }
  Out.Add(u"<span class=\"docfn\" data-mark=\"").Add(HtEscapeHTML(mark)).Add(u"\" style=\"float:footnote\">");
  doc->WriteNote(0, found->second, mark, Out);
  Out.Add(u"</span>");
}

void TDOCXNoteMarkNode::AsHTML(TFastString& Out) {
  TDOCXDocument* doc = OwnerDocument();
  if (doc && doc->FNoteKind == 1) Out.Add(HtEscapeHTML(doc->FNoteMark));
}

}  // namespace vyk
