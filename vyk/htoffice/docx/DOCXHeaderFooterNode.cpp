#include "vyk/htoffice/docx/DOCXHeaderFooterNode.h"

#include <utility>

#include "platform/rtl/ZipArchive.h"
#include "vyk/htmlpars/Attributes.h"
#include "vyk/htoffice/OfficeCssText.h"
#include "vyk/htoffice/docx/DOCXDocument.h"
#include "vyk/htoffice/docx/DOCXPNode.h"
#include "vyk/htoffice/docx/DOCXValues.h"
#include "vyk/htoffice/ooxml/OORelations.h"
#include "vyk/htutils/FastString.h"
#include "vyk/htutils/Numbers.h"

namespace vyk {

HT_NODE_CLASS_IMPL(TDOCXHeaderFooterNode, TDOCXNode);

namespace {

// Bands being written, across nested parts of one conversion thread.
thread_local int32_t BandDepth = 0;

}  // namespace

TDOCXHeaderFooterNode::TDOCXHeaderFooterNode() = default;

TDOCXHeaderFooterNode::~TDOCXHeaderFooterNode() = default;

THtHeaderFooterPageType TDOCXHeaderFooterNode::PageType() const {
  const String type = GetAttribute(u"w:type");
  if (type == u"default") return THtHeaderFooterPageType::hfpDefault;
  if (type == u"first") return THtHeaderFooterPageType::hfpFirst;
  if (type == u"even") return THtHeaderFooterPageType::hfpEven;
  if (type == u"odd") return THtHeaderFooterPageType::hfpOdd;
  return THtHeaderFooterPageType::hfpNone;
}

bool TDOCXHeaderFooterNode::EvenAndOddPagesSet(TDOCXDocument* Doc) {
  return Doc && DocxEvenAndOddHeaders(Doc->SettingsXml.get());
}

bool TDOCXHeaderFooterNode::Applies() {
  switch (PageType()) {
    case THtHeaderFooterPageType::hfpFirst: {
      const THtXMLNode* title = Parent() ? static_cast<THtXMLNode*>(Parent())->NodebyName(u"w:titlePg") : nullptr;
      if (!title) return false;
      const String val = title->GetAttribute(u"w:val");
      return val != u"0" && val != u"false";
    }
    case THtHeaderFooterPageType::hfpEven:
      return EvenAndOddPagesSet(OwnerDocument());
    default:
      return true;
  }
}

String TDOCXHeaderFooterNode::FileName() {
  TDOCXDocument* doc = OwnerDocument();
  // An outside target is never read (RelationTarget answers nothing for it).
  return doc ? doc->RelationTarget(GetAttribute(u"r:id")) : String();
}

String TDOCXHeaderFooterNode::RelsFileName() {
  const String name = FileName();
  if (name.empty()) return {};
  const size_t slash = name.rfind(u'/');
  const size_t cut = slash == String::npos ? 0 : slash + 1;
  return name.substr(0, cut) + u"_rels/" + name.substr(cut) + u".rels";
}

THtXMLNode* TDOCXHeaderFooterNode::PartRoot() {
  if (FPartRoot) return FPartRoot.get();
  TDOCXDocument* doc = OwnerDocument();
  if (!doc) return nullptr;
  FPartRoot = doc->LoadXMLPart(FileName(), &TDOCXNode::ClassInfo, doc);
  FPartRoot->TagObject = doc;
  const String rels = RelsFileName();
  if (!FPartRelations && !rels.empty() && doc->Package && doc->Package->IndexOf(platform::StringToUtf8(rels)) >= 0)
    Relations();
  return FPartRoot.get();
}

TOORelations* TDOCXHeaderFooterNode::Relations() {
  if (FPartRelations) return FPartRelations.get();
  TDOCXDocument* doc = OwnerDocument();
  if (!doc) return nullptr;
  const String rels = RelsFileName();
  if (!rels.empty() && doc->Package && doc->Package->IndexOf(platform::StringToUtf8(rels)) >= 0) {
    FPartRelations = doc->LoadXMLPartAs<TOORelations>(rels);
  } else {
    FPartRelations = THtXMLNode::Create<TOORelations>(
        u"<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"/>");
    if (!rels.empty()) doc->AddCatalogItem(rels, FPartRelations.get(), 1);
  }
  FPartRelations->Folder = u"word/";
  return FPartRelations.get();
}

void TDOCXHeaderFooterNode::WritePart(TFastString& Out, TDOCXDocument* Doc) {
  THtXMLNode* root = PartRoot();
  // The part's own relationships are in force while it is written (an empty set when
  // it has none, so lookups find nothing), the document's again afterwards.
  if (!FPartRelations) Relations();
  struct TSwap {
    std::unique_ptr<TOORelations>& A;
    std::unique_ptr<TOORelations>& B;
    TSwap(std::unique_ptr<TOORelations>& X, std::unique_ptr<TOORelations>& Y) : A(X), B(Y) { std::swap(A, B); }
    ~TSwap() { std::swap(A, B); }
  } swap(Doc->DocumentRels, FPartRelations);
  struct TDepth {
    TDepth() { ++BandDepth; }
    ~TDepth() { --BandDepth; }
  } depth;
  // Deliberately the band's paragraphs have a list stack of their own: the body's open
  // lists stay open around the band, and the lists the band opens close inside it.
  const TDOCXListStackScope lists(Doc->FListStack);
  if (auto* part = dynamic_cast<TDOCXNode*>(root)) part->AsHTML(Out);
  TDOCXPNode::CloseOpenLists(*Doc, Out);
  Out.Add(u"</div>");
}

void TDOCXHeaderFooterNode::AsHTML(TFastString& Out) {
  TDOCXDocument* doc = OwnerDocument();
  if (doc && BandDepth < kMaxBandDepth && Applies()) {
    const String id = HtEscapeHTML(GetAttribute(u"r:id"));
    Out.Add(IsHeader() ? u"<div class=\"pageheader\" id=\"" : u"<div class=\"pagefooter\" id=\"");
    Out.Add(id).Add(u"\" style=\"");
    if (doc->FCurrentSectPr && (doc->FSectPrList.empty() || doc->FCurrentSectPr != doc->FSectPrList.front())) {
      Out.Add(u"page:9922;");
    } else {
      switch (PageType()) {
        case THtHeaderFooterPageType::hfpFirst: Out.Add(u"page:1;"); break;
        case THtHeaderFooterPageType::hfpEven: Out.Add(u"page:even;"); break;
        case THtHeaderFooterPageType::hfpOdd: Out.Add(u"page:odd;"); break;
        // With even-page bands in force a default band is the odd pages' only: an even
        // page without an even band has none.
        default: Out.Add(EvenAndOddPagesSet(doc) ? u"page:odd;" : u"page:0;"); break;
      }
    }
    const String left = HtFloatToStr(doc->FPageMarginLeft, 0);
    Out.Add(u"margin-left:").Add(left).Add(u"px;padding-right:").Add(HtFloatToStr(doc->FPageMarginRight, 0));
    Out.Add(u"px;box-sizing:border-box;width:calc(100% - ").Add(left).Add(u"px);");
    if (IsHeader())
      Out.Add(u"margin-top:").Add(HtFloatToStr(doc->FHeaderDistance, 2)).Add(u"px;");
    else
      Out.Add(u"margin-bottom:").Add(HtFloatToStr(doc->FFooterDistance, 2)).Add(u"px;bottom:0;");
    Out.Add(u"\">");
    if (++doc->FBandCopies[id] <= kMaxBandCopies && doc->FBandCharacters < kMaxBandCharacters) {
      const int32_t before = Out.TotalLength();
      WritePart(Out, doc);
      doc->FBandCharacters += Out.TotalLength() - before;
    } else {
      Out.Add(u"</div>");
    }
  }
  ChildrenAsHTML(Out);
}

void TDOCXHeaderFooterNode::Delete() {
  if (TDOCXDocument* doc = OwnerDocument()) {
    const String name = FileName(), rels = RelsFileName();
    if (!name.empty()) doc->EnsureCatalogPart(name);
    if (!rels.empty()) doc->EnsureCatalogPart(rels);
    const String id = GetAttribute(u"r:id");
    if (TOORelations* relations = doc->DocumentRels.get(); relations && !id.empty())
      for (int32_t i = 0; i < relations->Count(); ++i)
        if (relations->GetNode(i)->GetAttribute(u"Id") == id) {
          relations->Delete(i);
          break;
        }
  }
  TDOCXNode::Delete();
}

}  // namespace vyk
