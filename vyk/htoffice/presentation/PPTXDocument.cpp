// The presentation structure of a PowerPoint package (ECMA-376 Part 1, 13.3.6 and 19.2):
// masters first, then the slides in the order of p:sldIdLst, each with the layout it
// names, read once and shared.
#include "vyk/htoffice/presentation/PPTXDocument.h"

#include <algorithm>
#include <string>

#include "platform/rtl/Exception.h"
#include "platform/rtl/ZipArchive.h"
#include "vyk/htmlpars/HtmlOutput.h"
#include "vyk/htutils/Digests.h"
#include "vyk/htoffice/OfficeErrors.h"
#include "vyk/htoffice/OfficeUnits.h"
#include "vyk/htoffice/ooxml/OORelations.h"
#include "vyk/htoffice/ooxml/ZipEntries.h"
#include "vyk/htoffice/presentation/PPTXSlide.h"
#include "vyk/htoffice/presentation/SlidePage.h"
#include "vyk/htmlpars/HtNode.h"
#include "vyk/htutils/Errors.h"

namespace vyk {

HT_OFFICE_DOCUMENT_CLASS_IMPL(TPPTXDocument, TOODocument);

namespace {

String Decimal(int64_t N) { return platform::AsciiToString(std::to_string(N)); }

// Lets the loops over the id lists pass over nodes that are no named elements, which would
// otherwise be looked up with an empty r:id and raise an error.
bool IsElement(const THtNode* N) { return N->TagType == htIdent && !N->Tag().empty(); }

}  // namespace

TPPTXDocument::TPPTXDocument() = default;
TPPTXDocument::~TPPTXDocument() = default;

void TPPTXDocument::ParseDocument() {
  try {
    ReadPresentation();
  } catch (const platform::EZipError& E) {
    // The reader's own error for input that is no package, or a part that does not read.
    throw EHtOfficeFileCorrupted(u"The presentation is damaged: " + E.Message());
  }
}

void TPPTXDocument::ReadPresentation() {
  TOODocument::ParseDocument();
  DocumentXml = LoadXMLPart(u"ppt/presentation.xml");
  DocumentRels = LoadXMLPartAs<TOORelations>(u"ppt/_rels/presentation.xml.rels");
  // Targets in a relationship part are relative to the folder of the part it belongs to, hence
  // ppt/ and not ppt/_rels/.
  DocumentRels->Folder = u"ppt/";
  ThemeXml = LoadXMLPart(u"ppt/theme/theme1.xml");
  ThemeRels = LoadXMLPartAs<TOORelations>(u"ppt/theme/_rels/theme1.xml.rels");
  ThemeRels->Folder = u"ppt/theme/";
  const THtXMLNode* presentation = DocumentXml.get();
  if (!HtTryStrToInt(presentation->GetAttribute(u"firstSlideNum"), FirstSlideNumber)) FirstSlideNumber = 1;
  const THtXMLNode* slideList = presentation->NodebyName(u"p:sldIdLst");
  const THtXMLNode* masterList = presentation->NodebyName(u"p:sldMasterIdLst");
  // Without either list there is nothing to show: the size becomes 0 x 0, and table styles, slides
  // and contents are left unread.
  if (!slideList || !masterList) {
    SlideWidth = 0;
    SlideHeight = 0;
    return;
  }
  StylesXml = LoadXMLPart(u"ppt/tableStyles.xml");
  ReadSlideSize(presentation);
  // Masters come before the slides because ReadSlideChain only searches Masters for a layout's
  // master and does not load one.
  for (int32_t i = 0; i < masterList->Count(); ++i) {
    const THtNode* entry = masterList->GetNode(i);
    if (!IsElement(entry)) continue;
    const String id = entry->GetAttribute(u"r:id");
    const THtXMLNode* rel = PresentationRelation(id);
    if (!rel) throw EHtOfficeFileCorrupted(u"Relation for master slide " + id + u" not found");
    AddPart(Masters, rel, u"slideMasters")->ReadShapes();
  }
  for (int32_t i = 0; i < slideList->Count(); ++i) {
    const THtNode* entry = slideList->GetNode(i);
    if (!IsElement(entry)) continue;
    // The limit ends the reading without an error: slides read so far stay, Truncated records the
    // cut, and the contents are still built for them.
    if (SlideCount() >= MaxParts) {
      Truncated = true;
      break;
    }
    const String id = entry->GetAttribute(u"r:id");
    const THtXMLNode* rel = PresentationRelation(id);
    if (!rel) throw EHtOfficeFileCorrupted(u"Relation for slide " + id + u" not found");
    ReadSlide(rel);
  }
  BuildToc();
}

// A null result stands for an unknown id as well as an outside target; ReadPresentation raises the
// same error for both.
const THtXMLNode* TPPTXDocument::PresentationRelation(const String& Id) const {
  const THtXMLNode* rel = DocumentRels->NodebyAttr(u"Id", Id);
  // Outside targets are never read.
  if (rel && platform::SameText(rel->GetAttribute(u"TargetMode"), u"External")) return nullptr;
  return rel;
}

void TPPTXDocument::ReadSlideSize(const THtXMLNode* Presentation) {
  SlideWidth = kDefaultSlideWidth;
  SlideHeight = kDefaultSlideHeight;
  const THtXMLNode* size = Presentation->NodebyName(u"p:sldSz");
  if (!size) return;
  int32_t cx, cy;
  // A size that is not a number keeps the default.
  if (!HtTryStrToInt(size->GetAttribute(u"cx"), cx) || !HtTryStrToInt(size->GetAttribute(u"cy"), cy)) return;
  // Both values are clamped in EMU before the conversion, so a zero or negative size cannot give
  // an empty page: a cx of 0 becomes 914400, one inch.
  SlideWidth = EmuToPx(std::clamp<int64_t>(cx, kMinSlideEmu, kMaxSlideEmu));
  SlideHeight = EmuToPx(std::clamp<int64_t>(cy, kMinSlideEmu, kMaxSlideEmu));
}

void TPPTXDocument::ReadSlide(const THtXMLNode* Relationship) {
  TPPTXSlide* slide = AddPart(Slides, Relationship, u"slides");
  ReadSlideChain(slide);
  // Placeholders resolve along the chain, so the shapes come after it.
  slide->ReadShapes();
}

void TPPTXDocument::ReadSlideChain(TPPTXSlide* slide) {
  const THtXMLNode* layoutRel = slide->FindRelation(u"slideLayout");
  if (!layoutRel || platform::SameText(layoutRel->GetAttribute(u"TargetMode"), u"External")) return;
  // Layouts are shared by file name: when two slides name slideLayout1.xml, the first loads it and
  // the second gets the same object.
  TPPTXSlide* layout = FindPart(Layouts, ZipPathFileName(layoutRel->GetAttribute(u"Target")));
  if (!layout) {
    layout = AddPart(Layouts, layoutRel, u"slideLayouts");
    // The layout's master is set before its shapes are read, so that its placeholders can resolve
    // against it. A master that is not in Masters leaves the layout without a parent.
    if (const THtXMLNode* masterRel = layout->FindRelation(u"slideMaster"))
      layout->Parent = FindPart(Masters, ZipPathFileName(masterRel->GetAttribute(u"Target")));
    layout->ReadShapes();
  }
  slide->Parent = layout;
}

// Loads the part and its relationships but not its shapes; the caller sets the parent first and
// then calls ReadShapes. Relationship must not be null.
TPPTXSlide* TPPTXDocument::AddPart(std::vector<std::unique_ptr<TPPTXSlide>>& List, const THtXMLNode* Relationship,
                                   const String& Folder) {
  auto part = std::make_unique<TPPTXSlide>(this, u"p:");
  // Only the file name counts: the part is read from the folder named here, inside the package.
  part->FileName = ZipPathFileName(Relationship->GetAttribute(u"Target"));
  part->Xml = LoadXMLPart(u"ppt/" + Folder + u"/" + part->FileName);
  part->Relations = LoadXMLPartAs<TOORelations>(u"ppt/" + Folder + u"/_rels/" + part->FileName + u".rels");
  part->Relations->Folder = u"ppt/" + Folder + u"/";
  List.push_back(std::move(part));
  // The pointer stays valid while the list grows, since growth moves the owning pointers and not
  // the slides themselves.
  return List.back().get();
}

TPPTXSlide* TPPTXDocument::FindPart(const std::vector<std::unique_ptr<TPPTXSlide>>& List, const String& FileName) {
  for (const auto& part : List)
    if (part->FileName == FileName) return part.get();
  return nullptr;
}

void TPPTXDocument::BuildToc() {
  TOC.assign(Slides.size(), {});
  for (size_t i = 0; i < Slides.size(); ++i) {
    // Titles count from 1 and links from 0: the first slide is shown as "1. " and its title, and
    // links to "slide0".
    TOC[i].Title = Decimal(int64_t(i) + 1) + u". " + HtEncodeEntities(Slides[i]->TitleText());
    TOC[i].Level = 1;
    TOC[i].Link = u"slide" + Decimal(int64_t(i));
    Slides[i]->Index = static_cast<int32_t>(i);
  }
}

String TPPTXDocument::GetHTML() {
  if (!HtmlBuilt) {
    // Html only grows, so a second pass would add the slides again; later calls return the text
    // already built.
    HtmlBuilt = true;
    for (const auto& slide : Slides) Html.Add(slide->GetHTML());
  }
  return Html.AsString();
}

int32_t TPPTXDocument::GetPartCount() { return SlideCount(); }

TOfficeObject* TPPTXDocument::GetPart(int32_t Index) { return GetSlide(Index); }

TPPTXSlide* TPPTXDocument::GetSlide(int32_t Index) const {
  if (Index < 0 || Index >= SlideCount())
    throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
  return Slides[size_t(Index)].get();
}

THtBytes TPPTXDocument::GetImage(const String& Name) {
  // Variants exist only in memory and are searched first. Other names are looked up in ppt/media/,
  // and one that is not there gives empty bytes.
  if (const TPictureVariant* variant = PictureVariants.Find(Name)) return variant->Bytes;
  const int64_t index = Package ? Package->IndexOf(platform::StringToUtf8(u"ppt/media/" + Name)) : -1;
  return index < 0 ? THtBytes() : ReadZipEntryTrimmed(*Package, index);
}

String TPPTXDocument::GetStyles() {
  const String breakInside = SlidePageFits(SlideWidth, SlideHeight) ? u"" : u"page-break-inside:avoid;";
  return u".slide {background:white;color: black; " + breakInside +
         u"page-break-before:always;} .slide svg {fill:none;stroke:none;} .slide span {white-space:pre-wrap;}@media "
         u"screen {.slide {margin: 10px 10px; } }" +
         SlidePageCss(SlideWidth, SlideHeight);
}

void TPPTXDocument::ReadMedia(const String& Target, THtBytes& Bytes, String& Kind) {
  Bytes.clear();
  const String lower = platform::LowerCase(Target);
  // PNG stands for everything that is not a metafile, so "photo.jpeg" gets it too. Kind is set
  // even when Bytes stays empty.
  Kind = lower.ends_with(u".emf") ? u"EMF" : lower.ends_with(u".wmf") ? u"WMF" : u"PNG";
  if (!EmbedImages && Kind == u"PNG") return;
  Bytes = MediaBytes(Target);
}

String TPPTXDocument::MediaPath(const String& Target) {
  // Cuts the leading "../": "../media/image1.png" becomes "media/image1.png", while "../../x.png"
  // becomes "../x.png" and is refused below. The min keeps substr within range for a target of
  // just "..".
  const String path = Target.starts_with(u"..") ? Target.substr(std::min<size_t>(3, Target.size())) : Target;
  // A target that climbs out of the package's folders, or starts at its root, is not read.
  if (path.find(u"../") != String::npos || path.find(u"/..") != String::npos || path.starts_with(u"/")) return {};
  return path;
}

THtBytes TPPTXDocument::MediaBytes(const String& Target) {
  const String path = MediaPath(Target);
  // A refused target ends here; otherwise the lookup would go on with the bare "ppt/".
  if (path.empty()) return {};
  const int64_t index = Package ? Package->IndexOf(platform::StringToUtf8(u"ppt/" + path)) : -1;
  return index >= 0 ? ReadZipEntryTrimmed(*Package, index) : THtBytes();
}

String TPPTXDocument::PictureVariantName(const String& Target, const String& Effect) {
  return MediaPath(Target) + u"~" + Effect;
}

const String& TPPTXDocument::MediaBase64(const String& Target, const THtBytes& Bytes) const {
  // Target alone is the key, and Bytes is read only on the first call, so callers must pass the
  // stored bytes of that target and not altered ones. The returned reference survives later
  // insertions, because an unordered_map does not move its elements when it grows.
  auto [it, added] = FMediaBase64.try_emplace(Target);
  if (added) it->second = HtBase64Encode(Bytes);
  return it->second;
}

const THtClassInfo* TPPTXConverterInt::DocumentClass() { return &TPPTXDocument::ClassInfo; }

}  // namespace vyk
