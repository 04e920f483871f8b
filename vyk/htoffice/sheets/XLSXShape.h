// TXLSXShape: a DrawingML object of a worksheet's drawing part (xdr:sp, xdr:cxnSp,
// xdr:pic) for the shared shape writer. Colours resolve through the workbook's theme;
// pictures are read from the package through the drawing part's relationships, only
// from parts inside the package, and written as positioned images (cropped inside a
// frame when the picture has a source rectangle).
#pragma once

#include <cstdint>

#include "vyk/htoffice/presentation/MSOShape.h"
#include "vyk/htutils/ByteConversions.h"

namespace platform {
class TZipArchive;
}  // namespace platform

namespace vyk {

class TOORelations;
class TXLSXDocument;

class TXLSXShape : public TMSOShape {
 public:
  // Relations are the drawing part's, not owned; none for shapes and connectors.
  TXLSXShape(THtXMLNode* ANode, TXLSXDocument* ADocument, const TOORelations* ARelations);

  TXLSXDocument* FDocument;
  const TOORelations* FRelations;

  String Prefix() const override { return u"xdr:"; }
  // The picture as a positioned image of Width by Height pixels, or its visible part
  // inside a frame of that size when the blip's fill has a source rectangle; empty
  // without relations, a blip or a picture part.
  String PictureToHtml(const THtXMLNode* Blip, const THtXMLNode* Context, int32_t Width, int32_t Height,
                       const String& Style) override;
  String NodeColor(const THtXMLNode* ColorNode, const String& PlaceholderColor, bool SvgForm) override;
  TOODocument* Document() const override;
  // A picture's own xdr:blipFill goes before an a:blipFill of its shape properties.
  THtXMLNode* NodebyName(std::u16string_view Path, const THtXMLNode*& Context) const override;
  using TMSOShape::NodebyName;
};

// The package path of the picture relationship Id of Relations: empty when there is no
// such relationship, when it is External, when its Target has a scheme or climbs out
// of the package, or when the package has no entry of that name.
String DrawingPicturePart(const TOORelations& Relations, const String& Id, const platform::TZipArchive* Package);
// Target resolved against Folder ("xl/drawings/"); empty for a target with a scheme
// ("http:", "file:") or one whose ".." steps leave the package's root.
String ResolveInsidePackage(std::u16string_view Folder, std::u16string_view Target);
// The image type of a picture's bytes for a data URI ("png", "jpeg", "gif", "bmp");
// "emf" and "wmf" for metafiles; empty for anything else.
String PictureTypeOf(const THtBytes& Bytes);
// The source attribute of an img of picture Part with Bytes: a data URI typed from the
// bytes when Doc embeds its images, else a lazy link of the image prefix and the part's
// file name, escaped for the attribute.
String PictureSourceAttribute(const TOODocument& Doc, const String& Part, const THtBytes& Bytes);

}  // namespace vyk
