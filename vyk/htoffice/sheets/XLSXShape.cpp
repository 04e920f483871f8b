/*
 * Turns the pictures of a worksheet drawing into positioned HTML and gives the shared shape writer
 * the workbook's colours and node lookups. A picture starts as a relationship id, which becomes a
 * package path, then bytes, then either SVG for a metafile or an img element, framed when the
 * picture is cropped. The document and the relationships are borrowed pointers, so both must
 * outlive the shape. The free functions hold no state and can be called on their own.
 */
#include "vyk/htoffice/sheets/XLSXShape.h"

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "platform/rtl/ZipArchive.h"
#include "vyk/htmlpars/Attributes.h"
#include "vyk/htoffice/OfficeUnits.h"
#include "vyk/htoffice/metafile/EMFImage.h"
#include "vyk/htoffice/ooxml/OORelations.h"
#include "vyk/htoffice/ooxml/ZipEntries.h"
#include "vyk/htoffice/presentation/PPTXPicture.h"
#include "vyk/htoffice/sheets/XLSXDocument.h"
#include "vyk/htutils/Digests.h"
#include "vyk/htutils/FastString.h"

namespace vyk {

namespace {

bool StartsWithBytes(const THtBytes& B, std::initializer_list<uint8_t> Prefix) {
  if (B.size() < Prefix.size()) return false;
  size_t i = 0;
  for (const uint8_t b : Prefix)
    if (B[i++] != b) return false;
  return true;
}

bool IsMetafileType(const String& Type) { return Type == u"emf" || Type == u"wmf"; }

}  // namespace

// Both paths are walked onto one stack of steps, where ".." takes the last one off. With Folder
// "xl/drawings/" and Target "../media/image1.png" the stack goes xl, drawings, then xl, then xl,
// media, image1.png, giving "xl/media/image1.png".
String ResolveInsidePackage(std::u16string_view Folder, std::u16string_view Target) {
  // A scheme is letters before a ":" that comes before any "/": "http://h/x", "file:x".
  const size_t colon = Target.find(u':');
  if (colon != std::u16string_view::npos && Target.substr(0, colon).find_first_of(u"/\\") == std::u16string_view::npos)
    return {};
  std::vector<std::u16string_view> steps;
  const auto walk = [&steps](std::u16string_view Path) {
    while (!Path.empty()) {
      const size_t slash = Path.find_first_of(u"/\\");
      const std::u16string_view step = Path.substr(0, slash);
      Path = slash == std::u16string_view::npos ? std::u16string_view() : Path.substr(slash + 1);
      if (step.empty() || step == u".") continue;
      if (step == u"..") {
        // Fails at the first step above the root, even if later steps would lead back inside.
        if (steps.empty()) return false;
        steps.pop_back();
      } else {
        steps.push_back(step);
      }
    }
    return true;
  };
  // A target with a leading "/" counts from the package root, so Folder is left out; the empty
  // step before that slash is skipped by the walk.
  if (!Target.starts_with(u'/') && !walk(Folder)) return {};
  // A target such as "../.." from "xl/drawings/" ends at the root itself, which names no part.
  if (!walk(Target) || steps.empty()) return {};
  String path;
  for (const std::u16string_view step : steps) {
    if (!path.empty()) path += u'/';
    path += step;
  }
  return path;
}

// The first relationship with a matching Id decides: if it is refused, later ones with the same Id
// are not tried.
String DrawingPicturePart(const TOORelations& Relations, const String& Id, const platform::TZipArchive* Package) {
  if (Id.empty() || !Package) return {};
  for (int32_t i = 0; i < Relations.Count(); ++i) {
    const THtNode* rel = Relations.GetNode(i);
    if (rel->Tag().empty() || rel->GetAttribute(u"Id") != Id) continue;
    // A linked picture is never fetched.
    if (platform::SameText(rel->GetAttribute(u"TargetMode"), u"External")) return {};
    const String path = ResolveInsidePackage(Relations.Folder, rel->GetAttribute(u"Target"));
    if (path.empty() || Package->IndexOf(platform::StringToUtf8(path)) < 0) return {};
    return path;
  }
  return {};
}

String PictureTypeOf(const THtBytes& B) {
  if (StartsWithBytes(B, {0x89, 'P', 'N', 'G'})) return u"png";
  if (StartsWithBytes(B, {0xFF, 0xD8, 0xFF})) return u"jpeg";
  if (StartsWithBytes(B, {'G', 'I', 'F', '8'})) return u"gif";
  if (StartsWithBytes(B, {'B', 'M'}) && B.size() >= 14) return u"bmp";
  // The signature sits at offset 40, so 44 bytes must be there before B[40] to B[43] are read. The
  // third byte, 0 here and 9 below, keeps this apart from a WMF that also starts with 1.
  if (StartsWithBytes(B, {0x01, 0x00, 0x00, 0x00}) && B.size() >= 44 && B[40] == ' ' && B[41] == 'E' &&
      B[42] == 'M' && B[43] == 'F')
    return u"emf";
  if (StartsWithBytes(B, {0xD7, 0xCD, 0xC6, 0x9A}) || StartsWithBytes(B, {0x01, 0x00, 0x09, 0x00}) ||
      StartsWithBytes(B, {0x02, 0x00, 0x09, 0x00}))
    return u"wmf";
  return {};
}

// Bytes matter only when images are embedded; a link is built from Part alone, so the caller may
// pass them empty.
String PictureSourceAttribute(const TOODocument& Doc, const String& Part, const THtBytes& Bytes) {
  if (Doc.EmbedImages) {
    // Deliberately "bitmap" for a kind no reader names: the renderer looks at the bytes.
    const String type = PictureTypeOf(Bytes);
    return u"src=\"data:image/" + (type.empty() ? String(u"bitmap") : type) + u";base64," + HtBase64Encode(Bytes) +
           u"\"";
  }
  // Only the bare file name: a target cannot point the link elsewhere.
  return u"loading=\"lazy\" src=\"" + HtEscapeHTML(Doc.ImageUrlPrefix + ZipPathFileName(Part)) + u"\"";
}

TXLSXShape::TXLSXShape(THtXMLNode* ANode, TXLSXDocument* ADocument, const TOORelations* ARelations)
    : FDocument(ADocument), FRelations(ARelations) {
  // Node belongs to the base class, so it cannot stand in the initialiser list.
  Node = ANode;
}

String TXLSXShape::PictureToHtml(const THtXMLNode* Blip, const THtXMLNode*, int32_t Width, int32_t Height,
                                 const String&) {
  if (!FRelations || !Blip || !FDocument) return {};
  const String part = DrawingPicturePart(*FRelations, Blip->GetAttribute(u"r:embed"), FDocument->Package.get());
  if (part.empty()) return {};
  THtBytes bytes;
  // The entry is read only for embedding. Otherwise bytes stays empty, no type is recognised, and
  // a metafile is written as a plain link rather than as SVG.
  if (FDocument->EmbedImages)
    bytes = ReadZipEntryTrimmed(*FDocument->Package, FDocument->Package->IndexOf(platform::StringToUtf8(part)));
  if (IsMetafileType(PictureTypeOf(bytes)))
    return THtEMFImage::EmfBytesToSvg(bytes, TRect{0, 0, std::max(0, Width), std::max(0, Height)},
                                      u"position:absolute;left:0px;top:0px;", false);
  const String source = PictureSourceAttribute(*FDocument, part, bytes);
  TFastString out(source.size() + 512);
  TPictureCrop crop;
  double left = 0, top = 0, fullW = 0, fullH = 0;
  // The source rectangle is looked up on the blip's parent, the fill element. Without a usable
  // one, or with a size that is not positive, the whole picture is written without a frame.
  if (Width > 0 && Height > 0 && ReadSrcRect(Blip->XMLParent(), crop) &&
      SrcRectCropBox(crop, Width, Height, left, top, fullW, fullH)) {
    out.Add(u"<div style=\"position:absolute;left:0px;top:0px;width:").Add(Width).Add(u"px;height:").Add(Height);
    out.Add(u"px;overflow:hidden;\"><img alt=\"\" style=\"position:absolute;left:").Add(left, 2, true);
    out.Add(u"px;top:").Add(top, 2, true).Add(u"px;width:").Add(fullW, 2, true).Add(u"px;height:");
    out.Add(fullH, 2, true).Add(u"px;\" ").Add(source).Add(u"></div>");
  } else {
    out.Add(u"<img alt=\"\" style=\"position:absolute;left:0px;top:0px;width:").Add(Width).Add(u"px;height:");
    out.Add(Height).Add(u"px;\" ").Add(source).Add(u">");
  }
  return out.AsString();
}

String TXLSXShape::NodeColor(const THtXMLNode* ColorNode, const String& PlaceholderColor, bool SvgForm) {
  // The qualified call picks the TOODocument version, whatever TXLSXDocument may override.
  return FDocument ? FDocument->TOODocument::NodeColor(ColorNode, PlaceholderColor, SvgForm) : String();
}

TOODocument* TXLSXShape::Document() const { return FDocument; }

THtXMLNode* TXLSXShape::NodebyName(std::u16string_view Path, const THtXMLNode*& Context) const {
  // Returning null hides the shape properties' fill only when the picture has its own; Context is
  // then left as the caller set it. Every other path goes to the base lookup.
  if (Path == u"xdr:spPr/a:blipFill" && Node && Node->Tag() == u"xdr:pic" && Node->NodebyName(u"xdr:blipFill"))
    return nullptr;
  return TMSOShape::NodebyName(Path, Context);
}

}  // namespace vyk
