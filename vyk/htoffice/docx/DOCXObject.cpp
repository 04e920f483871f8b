/*
 * Appends the markup of embedded objects and charts to the caller's buffer. For an object, the
 * class of its control is checked first; then the shape's image relation gives the bytes and the
 * path, the shape's style is filtered, and the picture goes out as SVG or as an img element. A
 * chart node resolves its own relation, loads that part, hands the tree to the document's chart
 * method and lists the path in the document's catalogue.
 */
#include "vyk/htoffice/docx/DOCXObject.h"

#include <exception>
#include <memory>

#include "platform/rtl/ZipArchive.h"
#include "vyk/htcanvas/DocumentConverter.h"
#include "vyk/htmlpars/Attributes.h"
#include "vyk/htoffice/docx/DOCXDocument.h"
#include "vyk/htoffice/docx/DOCXVmlValues.h"
#include "vyk/htoffice/metafile/EMFImage.h"
#include "vyk/htoffice/ooxml/OORelations.h"
#include "vyk/htoffice/ooxml/ZipEntries.h"
#include "vyk/htutils/Digests.h"
#include "vyk/htutils/FastString.h"
#include "vyk/htutils/StringUtils.h"
#include "vyk/htxml/XMLNode.h"

namespace vyk {

HT_NODE_CLASS_IMPL(TDOCXChartNode, TDOCXNode);

namespace {

// Charts are asked for at this size in pixels.
constexpr int32_t kChartWidth = 640;
constexpr int32_t kChartHeight = 480;

// Passes a null node through as null, so lookups chain: an object without a v:shape simply has no
// image.
const THtXMLNode* Child(const THtXMLNode* Node, std::u16string_view Tag) {
  return Node ? Node->NodebyName(Tag) : nullptr;
}

bool IsMetafilePath(const String& Path) {
  const String lower = platform::LowerCase(Path);
  return lower.ends_with(u".emf") || lower.ends_with(u".wmf");
}

}  // namespace

// Follows the control's relation id to a part path, then to the package entry, and compares the
// class id read there.
bool IsExcludedActiveXObject(TDOCXDocument* Document, const THtXMLNode* Object) {
  if (!Document || !Object) return false;
  const THtXMLNode* control = Object->NodebyName(u"w:control");
  if (!control) return false;
  const String path = Document->RelationTarget(control->GetAttribute(u"r:id"));
  if (path.empty() || !Document->Package) return false;
  const int64_t index = Document->Package->IndexOf(platform::StringToUtf8(path));
  if (index < 0) return false;
  try {
    const THtBytes bytes = ReadZipEntryTrimmed(*Document->Package, index);
    const auto root = THtXMLNode::Create<THtXMLNode>(platform::Utf8ToString(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())));
    // The ax:ocx element may be the root or lie below it; failing both, the attribute is read from
    // the root, so ocx is never null.
    const THtXMLNode* ocx = root->Tag() == u"ax:ocx" ? root.get() : root->NodebyName(u"ax:ocx");
    if (!ocx) ocx = root.get();
    return platform::SameText(ocx->GetAttribute(u"ax:classid"), kExcludedActiveXClassId);
  } catch (const std::exception&) {
    return false;
  }
}

// The same rule as a VML shape's style: only declarations that cannot break out of
// their attribute or fetch anything.
String DocxSafeShapeStyle(std::u16string_view Style) {
  String out;
  size_t from = 0;
  // The bound includes the size, so an empty style makes one pass that adds nothing; the last
  // piece sets from to size + 1, which ends the loop.
  while (from <= Style.size()) {
    size_t end = Style.find(u';', from);
    if (end == std::u16string_view::npos) end = Style.size();
    const std::u16string_view decl = Style.substr(from, end - from);
    from = end + 1;
    // Only the first colon splits, so a value may hold more. If both declarations pass,
    // "width:10pt;; height : 20pt" gives "width:10pt;height:20pt"; the empty piece has no colon
    // and is dropped.
    const size_t colon = decl.find(u':');
    if (colon == std::u16string_view::npos) continue;
    const String name = HtTrim(String(decl.substr(0, colon)));
    String value = HtTrim(String(decl.substr(colon + 1)));
    if (!VmlSafeDeclaration(name, value)) continue;
    if (!out.empty()) out += u';';
    out += name + u':' + value;
  }
  return out;
}

void ObjectPictureHTML(TDOCXDocument* Document, const THtXMLNode* Object, TFastString& Out) {
  if (!Document || !Object || IsExcludedActiveXObject(Document, Object)) return;
  const THtXMLNode* shape = Child(Object, u"v:shape");
  const THtXMLNode* image = Child(shape, u"v:imagedata");
  const String id = image ? image->GetAttribute(u"r:id") : String();
  // Past this return the shape is not null either, since an id comes only from an image found
  // inside it.
  if (id.empty()) return;
  String path;
  const THtBytes bytes = Document->RelationPicture(id, path);
  // Deliberately only the declarations that cannot break out of their attribute or
  // fetch anything.
  const String style = DocxSafeShapeStyle(shape->GetAttribute(u"style"));
  // An empty conversion result falls through to the img element below.
  if (IsMetafilePath(path) && THtDocumentConverter::ImageConverter()) {
    const String svg = THtEMFImage::EmfBytesToSvg(bytes, TRect{0, 0, 0, 0}, style, false);
    if (!svg.empty()) {
      Out.Add(svg);
      return;
    }
  }
  Out.Add(u"<img alt=\"\"");
  // With absolute turned to static, the picture stays in the flow of the text. The SVG above gets
  // the style without this change.
  if (!style.empty()) Out.Add(u" style=\"").Add(HtEscapeHTML(HtReplaceStr(style, u"absolute", u"static"))).AddChar(u'"');
  if (Document->EmbedImages)
    Out.Add(u" src=\"data:image/bitmap;base64,").Add(HtBase64Encode(bytes)).AddChar(u'"');
  else
    Out.Add(u" loading=\"lazy\" src=\"").Add(Document->ImageUrlPrefix).Add(HtEscapeHTML(path)).AddChar(u'"');
  Out.AddChar(u'>');
}

void TDOCXChartNode::AsHTML(TFastString& Out) {
  TDOCXDocument* doc = OwnerDocument();
  if (!doc || !doc->DocumentRels) return;
  const String path = doc->DocumentRels->GetFileName(GetAttribute(u"r:id"));
  if (path.empty()) return;
  // The tree is owned here, and the chart method only borrows it.
  std::unique_ptr<THtXMLNode> chart = doc->LoadXMLPart(path);
  Out.Add(doc->ChartToHTML(chart.get(), kChartWidth, kChartHeight));
  // Deliberately the entry stays in the catalogue without the tree it no longer owns.
  chart.reset();
  doc->AddCatalogItem(path, nullptr, 0);
}

}  // namespace vyk
