// Parts reached through the main part's relationships (ECMA-376 Part 2, 9.3), package
// entries by name, and the Default content types of [Content_Types].xml (Part 2, 10.1.2).
#include <iterator>

#include "platform/imaging/PixelBudget.h"
#include "platform/rtl/ZipArchive.h"
#include "vyk/htoffice/OfficeErrors.h"
#include "vyk/htoffice/docx/DOCXDocument.h"
#include "vyk/htoffice/ooxml/OORelations.h"
#include "vyk/htoffice/ooxml/ZipEntries.h"

namespace vyk {

namespace {

// A picture whose entry inflates past the package's bounds is left out and counted for
// the result's notice: one bad picture does not refuse the whole document.
THtBytes PictureEntry(const platform::TZipArchive& Zip, int64_t Index) {
  try {
    return ReadZipEntryTrimmed(Zip, Index);
  } catch (const EHtOfficeFileCorrupted&) {
    platform::imaging::NotePictureLeftOut();
    return {};
  }
}

struct TContentTypeRow {
  const char16_t* Extension;
  const char16_t* ContentType;
};

constexpr TContentTypeRow kContentTypes[] = {
    {u"bin", u"application/vnd.openxmlformats-officedocument.oleObject"},
    {u"emf", u"image/x-emf"},
    {u"jpeg", u"image/jpeg"},
    {u"jpg", u"image/jpeg"},
    {u"png", u"image/png"},
    {u"rels", u"application/vnd.openxmlformats-package.relationships+xml"},
    {u"tiff", u"image/tiff"},
    {u"wmf", u"image/x-wmf"},
    {u"xml", u"application/xml"},
    {u"gif", u"image/gif"},
    {u"bmp", u"image/bmp"},
};
static_assert(std::size(kContentTypes) == 11);

// The extension after the last "." of the last path step, lower-cased, with its ".".
String LowerExtension(const String& Path) {
  String path = Path;
  for (char16_t& c : path)
    if (c == u'/') c = u'\\';
  const size_t dot = path.rfind(u'.');
  if (dot == String::npos || path.find(u'\\', dot) != String::npos) return {};
  return platform::LowerCase(path.substr(dot));
}

}  // namespace

String TDOCXDocument::RelationTarget(const String& Id) {
  // Deliberately a direct comparison of the Id attribute: an id is never inserted into
  // a path query, so one holding a quote or bracket finds nothing. An empty id finds
  // nothing either (a child without Id would match it).
  if (Id.empty() || !DocumentRels) return {};
  const THtXMLNode* rel = nullptr;
  for (int32_t i = 0; i < DocumentRels->Count() && !rel; ++i) {
    const THtNode* child = DocumentRels->GetNode(i);
    if (!child->Tag().empty() && child->GetAttribute(u"Id") == Id) rel = static_cast<const THtXMLNode*>(child);
  }
  if (!rel) return {};
  // An outside target (a linked picture, an attached template) is never read.
  if (platform::SameText(rel->GetAttribute(u"TargetMode"), u"External")) return {};
  return DocumentRels->RelativetoAbsolute(rel->GetAttribute(u"Target"));
}

THtBytes TDOCXDocument::RelationPicture(const String& Id, String& Path) {
  Path = RelationTarget(Id);
  if (Path.empty() || !Package) return {};
  const String ext = LowerExtension(Path);
  if (!EmbedImages && ext != u".wmf" && ext != u".emf") return {};
  const int64_t index = Package->IndexOf(platform::StringToUtf8(Path));
  return index < 0 ? AddedMedia(Path) : PictureEntry(*Package, index);
}

THtBytes TDOCXDocument::GetImage(const String& Name) {
  const int64_t index = Package ? Package->IndexOf(platform::StringToUtf8(Name)) : -1;
  return index < 0 ? AddedMedia(Name) : PictureEntry(*Package, index);
}

THtBytes TDOCXDocument::AddedMedia(const String& PartName) const {
  const THtFileCatalogItem* item = CatalogItem(PartName);
  return item && item->Kind == 1 ? item->Data : THtBytes();
}

void TDOCXDocument::AddContentTypeDefault(const String& PartName) {
  if (!FContentTypesPart) return;
  for (const TContentTypeRow& row : kContentTypes) {
    const String suffix = String(u".") + row.Extension;
    if (!PartName.ends_with(suffix)) continue;
    if (!FContentTypesPart->NodebyAttr(u"Extension", row.Extension)) {
      THtXMLNode* entry = FContentTypesPart->Add(u"Default");
      entry->SetAttribute(u"ContentType", row.ContentType);
      entry->SetAttribute(u"Extension", row.Extension);
    }
    return;
  }
}

}  // namespace vyk
