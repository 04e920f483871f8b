// A one-slide presentation written for the tests of the slide's pictures, tables, groups,
// frames and equations: master, layout and slide, the slide's shapes and relationships
// as given, and any further package entries.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tests/support/ZipWriter.h"
#include "tests/vyk/htoffice/ooxml/OOTestSupport.h"
#include "tests/vyk/htoffice/presentation/PptxTestSupport.h"
#include "vyk/htoffice/presentation/PPTXDocument.h"
#include "vyk/htoffice/presentation/PPTXSlide.h"

namespace tests::office {

// Bytes() joins this to kPptxNs on the root element of the parts it writes, so the XML given in
// the deck's fields can use these prefixes undeclared. The leading space keeps it apart from the
// attribute before it.
inline const std::string kPptxExtraNs =
    " xmlns:a14=\"http://schemas.microsoft.com/office/drawing/2010/main\""
    " xmlns:m=\"http://schemas.openxmlformats.org/officeDocument/2006/math\""
    " xmlns:dgm=\"http://schemas.openxmlformats.org/drawingml/2006/diagram\""
    " xmlns:dsp=\"http://schemas.microsoft.com/office/drawing/2008/diagram\""
    " xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\""
    " xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\"";

// Set the fields, then call Open() for a loaded document or Bytes() for the package alone. The XML
// fields are pasted in unescaped, so each must be well formed and use declared prefixes.
struct TPptxDeck {
  // The slide's shape tree children.
  std::string Shapes;
  // Relationships of the slide besides its layout (PptxRel entries).
  std::string SlideRels;
  // ppt/tableStyles.xml's content inside a:tblStyleLst, none when empty.
  std::string TableStyles;
  // Added as given: a part here must declare its own namespaces, and a relationship the slide
  // needs to it goes in SlideRels.
  std::vector<TZipTestEntry> Extra;
  // After the master's colour map (p:txStyles), and after the presentation's slide size
  // (p:defaultTextStyle).
  std::string MasterTail;
  std::string PresentationTail;
  bool Images = true;
  bool Embed = true;
  std::string ImagePrefix;

  std::vector<uint8_t> Bytes() const {
    const std::string ns = kPptxNs + kPptxExtraNs;
    // Left open on purpose: whoever uses it must add the closing p:spTree tag. The slide puts
    // Shapes before that tag, while the master and layout close at once and so draw no shapes of
    // their own.
    const std::string tree = "<p:spTree><p:nvGrpSpPr><p:cNvPr id=\"1\" name=\"\"/><p:cNvGrpSpPr/><p:nvPr/>"
                             "</p:nvGrpSpPr><p:grpSpPr/>";
    std::vector<TZipTestEntry> e;
    std::string presRels = PptxRel("rIdM", "slideMaster", "slideMasters/slideMaster1.xml") +
                           PptxRel("rId1", "slide", "slides/slide1.xml") +
                           PptxRel("rIdT", "theme", "theme/theme1.xml");
    // The part and its relationship come together or not at all. This has to run before presRels
    // is written out below.
    if (!TableStyles.empty()) {
      presRels += PptxRel("rIdS", "tableStyles", "tableStyles.xml");
      e.push_back({"ppt/tableStyles.xml",
                   "<a:tblStyleLst" + ns + " def=\"{0}\">" + TableStyles + "</a:tblStyleLst>"});
    }
    // The r:id values must match those in presRels. At 914400 EMU to the inch, the slide is 10 by
    // 7.5 inches, or 960 by 720 pixels at 96 dpi.
    e.push_back({"ppt/presentation.xml",
                 "<p:presentation" + ns +
                     "><p:sldMasterIdLst><p:sldMasterId id=\"2147483648\" r:id=\"rIdM\"/></p:sldMasterIdLst>"
                     "<p:sldIdLst><p:sldId id=\"256\" r:id=\"rId1\"/></p:sldIdLst>"
                     "<p:sldSz cx=\"9144000\" cy=\"6858000\"/>" +
                     PresentationTail + "</p:presentation>"});
    e.push_back({"ppt/_rels/presentation.xml.rels", PptxRels(presRels)});
    e.push_back({"ppt/slides/slide1.xml",
                 "<p:sld" + ns + "><p:cSld>" + tree + Shapes + "</p:spTree></p:cSld></p:sld>"});
    // rIdL is taken by the layout, so entries in SlideRels need other ids.
    e.push_back({"ppt/slides/_rels/slide1.xml.rels",
                 PptxRels(PptxRel("rIdL", "slideLayout", "../slideLayouts/slideLayout1.xml") + SlideRels)});
    e.push_back({"ppt/slideMasters/slideMaster1.xml", "<p:sldMaster" + ns + "><p:cSld>" + tree +
                                                          "</p:spTree></p:cSld><p:clrMap bg1=\"lt1\" tx1=\"dk1\" "
                                                          "bg2=\"lt2\" tx2=\"dk2\" accent1=\"accent1\"/>" +
                                                          MasterTail + "</p:sldMaster>"});
    e.push_back({"ppt/slideMasters/_rels/slideMaster1.xml.rels",
                 PptxRels(PptxRel("rId1", "theme", "../theme/theme1.xml"))});
    e.push_back({"ppt/slideLayouts/slideLayout1.xml",
                 "<p:sldLayout" + ns + "><p:cSld>" + tree + "</p:spTree></p:cSld></p:sldLayout>"});
    e.push_back({"ppt/slideLayouts/_rels/slideLayout1.xml.rels",
                 PptxRels(PptxRel("rId1", "slideMaster", "../slideMasters/slideMaster1.xml"))});
    // Through the master's colour map, bg1 gives FFFFFF by way of lt1 and tx1 gives 000000 by way
    // of dk1; accent1 is the one accent defined.
    e.push_back({"ppt/theme/theme1.xml",
                 "<a:theme" + ns +
                     "><a:themeElements><a:clrScheme><a:dk1><a:srgbClr val=\"000000\"/></a:dk1><a:lt1><a:srgbClr "
                     "val=\"FFFFFF\"/></a:lt1><a:accent1><a:srgbClr val=\"4472C4\"/></a:accent1></a:clrScheme>"
                     "</a:themeElements></a:theme>"});
    // A path already used above gets a second entry in the list; it does not replace the first.
    e.insert(e.end(), Extra.begin(), Extra.end());
    return AsBytes(ZipArchiveBytes(e));
  }

  std::unique_ptr<vyk::TPPTXDocument> Open() const {
    auto doc = std::make_unique<vyk::TPPTXDocument>();
    // The image settings go in before the load, so they already hold while the package is read.
    doc->Images = Images;
    doc->EmbedImages = Embed;
    doc->ImageUrlPrefix = platform::Utf8ToString(ImagePrefix);
    doc->LoadFromBytes(Bytes());
    return doc;
  }
};

// The slide's HTML.
inline std::string SlideHtmlOf(const TPptxDeck& Deck) {
  // Keeps the document alive while its slide is used; index 0 is the deck's one slide.
  const auto doc = Deck.Open();
  return platform::StringToUtf8(doc->GetSlide(0)->GetHTML());
}

// An exact match, so case, spacing and attribute order count; an empty Part is always found.
inline bool Contains(const std::string& Html, const std::string& Part) { return Html.find(Part) != std::string::npos; }

}  // namespace tests::office
