// TDOCXHeaderFooterNode: w:headerReference and w:footerReference of a w:sectPr. It
// loads the header or footer part it names (once) and writes it as a running page
// band: a div of class pageheader or pagefooter whose style picks the pages it is for
// and places it between the page margins.
#pragma once

#include <cstdint>
#include <memory>

#include "vyk/htoffice/HeaderFooterPageType.h"
#include "vyk/htoffice/docx/DOCXNode.h"

namespace vyk {

class TOORelations;

class TDOCXHeaderFooterNode : public TDOCXNode {
  HT_NODE_CLASS(TDOCXHeaderFooterNode)

 public:
  // A band inside a band is not written: a header part may hold a section that names
  // a header again, and every reference loads its own copy.
  static constexpr int32_t kMaxBandDepth = 1;
  // The pages draw the first band of an id, so a band whose id was written this often
  // is written again without its content: many sections naming one header would
  // otherwise write it (and load a copy of its part) once each.
  static constexpr int32_t kMaxBandCopies = 2;
  // Once the bands' content has reached this many characters, later bands are written
  // without it: a small package naming one large part from many references.
  static constexpr int64_t kMaxBandCharacters = 16 * 1024 * 1024;

  TDOCXHeaderFooterNode();
  ~TDOCXHeaderFooterNode() override;
  void AsHTML(TFastString& Out) override;
  // The part and its relationships go into the catalogue; the relationship and then
  // the node are removed.
  void Delete() override;
  using TDOCXNode::Delete;

  bool IsHeader() const { return Tag() == u"w:headerReference"; }
  THtHeaderFooterPageType PageType() const;
  // The package path of the referenced part; empty when the relationship is missing.
  String FileName();
  // The path of that part's relationships part ("word/_rels/header1.xml.rels").
  String RelsFileName();
  // The referenced part, loaded on first use (an empty root when it is missing).
  THtXMLNode* PartRoot();
  // The part's relationships; created empty (and catalogued) when it has none.
  TOORelations* Relations();
  // Whether this reference applies to the section it belongs to (a first-page band
  // needs w:titlePg, an even-page one the document setting).
  bool Applies();

 private:
  // Seam: the document's even-and-odd-pages setting. The shared Word-reader helper
  // for that setting takes it over once it lands.
  static bool EvenAndOddPagesSet(TDOCXDocument* Doc);
  void WritePart(TFastString& Out, TDOCXDocument* Doc);

  std::unique_ptr<THtXMLNode> FPartRoot;
  std::unique_ptr<TOORelations> FPartRelations;
  friend class TDOCXSectionNode;
};

}  // namespace vyk
