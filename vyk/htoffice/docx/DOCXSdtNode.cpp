#include "vyk/htoffice/docx/DOCXSdtNode.h"

#include <exception>
#include <utility>
#include <vector>

#include "platform/rtl/ZipArchive.h"
#include "vyk/htmlpars/Attributes.h"
#include "vyk/htoffice/docx/DOCXAltChunk.h"
#include "vyk/htoffice/docx/DOCXDocument.h"
#include "vyk/htoffice/docx/DOCXHeaderFooterNode.h"
#include "vyk/htoffice/docx/DOCXPNode.h"
#include "vyk/htoffice/ooxml/OORelations.h"
#include "vyk/htoffice/ooxml/ZipEntries.h"
#include "vyk/htutils/FastString.h"
#include "vyk/htutils/StringUtils.h"

namespace vyk {

HT_NODE_CLASS_IMPL(TDOCXSDTNode, TDOCXNode);
HT_NODE_CLASS_IMPL(TDOCXAltChunkNode, TDOCXNode);

namespace {

String SdtProperty(const THtXMLNode& Sdt, std::u16string_view Element) {
  const THtXMLNode* props = Sdt.NodebyName(u"w:sdtPr");
  const THtXMLNode* value = props ? props->NodebyName(Element) : nullptr;
  return value ? value->GetAttribute(u"w:val") : String();
}

}  // namespace

// --- TDOCXSDTNode

String TDOCXSDTNode::SdtId() const { return SdtProperty(*this, u"w:id"); }

String TDOCXSDTNode::SdtTag() const { return SdtProperty(*this, u"w:tag"); }

void TDOCXSDTNode::AsHTML(TFastString& Out) {
  // Both values come from the document: escaped, so that neither closes its attribute.
  Out.Add(u"<div class=\"sdt\" sd-id=\"").Add(HtEscapeHTML(SdtId())).AddChar(u'"');
  if (const String tag = SdtTag(); !tag.empty()) Out.Add(u" sd-tag=\"").Add(HtEscapeHTML(tag)).AddChar(u'"');
  Out.AddChar(u'>');
  // Deliberately the control's paragraphs have a list stack of their own, as a band's
  // do: the lists open around the control stay open, and the lists it opens close
  // inside its div, so that the markup nests.
  TDOCXDocument* doc = OwnerDocument();
  if (!doc) {
    TDOCXNode::AsHTML(Out);
    Out.Add(u"</div>");
    return;
  }
  const TDOCXListStackScope lists(doc->FListStack);
  TDOCXNode::AsHTML(Out);
  TDOCXPNode::CloseOpenLists(*doc, Out);
  Out.Add(u"</div>");
}

// --- TDOCXAltChunkNode

TOORelations* TDOCXAltChunkNode::PartRelations() {
  for (THtNode* n = Parent(); n; n = n->Parent())
    if (auto* band = dynamic_cast<TDOCXHeaderFooterNode*>(n)) return band->Relations();
  // A header or footer part is a tree of its own, not below its reference: while it is
  // written, the reference has put the part's relationships in the document's place.
  TDOCXDocument* doc = OwnerDocument();
  if (!doc) return nullptr;
  return doc->DocumentRels.get();
}

void TDOCXAltChunkNode::AsHTML(TFastString& Out) {
  // Deliberately nothing of the chunk is read without a converter to hand it to.
  if (!AltChunkConverter) return;
  try {
    TDOCXDocument* doc = OwnerDocument();
    TOORelations* rels = PartRelations();
    const String id = GetAttribute(u"r:id");
    String name;
    THtBytes data;
    if (rels && !id.empty())
      if (const THtXMLNode* rel = rels->NodebyAttr(u"Id", id);
          rel && !platform::SameText(rel->GetAttribute(u"TargetMode"), u"External"))
        name = rels->GetFileName(id);
    const int64_t index =
        !name.empty() && doc && doc->Package ? doc->Package->IndexOf(platform::StringToUtf8(name)) : -1;
    if (index >= 0) {
      try {
        data = ReadZipEntryTrimmed(*doc->Package, index);
      } catch (const std::exception&) {
        // An entry that does not read is a chunk not found.
        name.clear();
        data.clear();
      }
    } else {
      name.clear();
    }
    String html;
    bool used;
    {
      TDocxAltChunkScope scope;
      used = AltChunkConverter(name, data, html);
    }
    if (used && !html.empty()) Out.Add(html);
  } catch (const std::exception&) {
  }
}

THtNodeClass DocxSdtClass(std::string_view Name) {
  if (Name == "TDOCXSDTNode") return &TDOCXSDTNode::ClassInfo;
  if (Name == "TDOCXAltChunkNode") return &TDOCXAltChunkNode::ClassInfo;
  return nullptr;
}

}  // namespace vyk
