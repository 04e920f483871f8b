// TOODocument: the base of the readers whose input is a zip package of XML parts (DOCX,
// XLSX and XLSB, PPTX, SXC, EPUB, FictionBook). ParseDocument opens the package, or
// first decrypts a password-protected one (a compound file, OOEncryption.h); the
// readers then load their parts as XML trees with standard namespace prefixes into the
// shared slots below, and resolve DrawingML colours against the theme.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "vyk/htoffice/OfficeDocument.h"
#include "vyk/htxml/XMLNode.h"

namespace platform {
class TMemoryStream;
class TZipArchive;
}  // namespace platform

namespace vyk {

class TOORelations;

class TOODocument : public THtOfficeDocument {
  HT_OFFICE_DOCUMENT_CLASS(TOODocument)

 public:
  TOODocument();
  // The package goes before the decrypted bytes it reads (members in reverse order).
  ~TOODocument() override;

  // --- the shared parts, owned; a reader fills them in its ParseDocument ---
  std::unique_ptr<THtXMLNode> DocumentXml;
  std::unique_ptr<THtXMLNode> StylesXml;
  // Root a:theme: the colour and format schemes.
  std::unique_ptr<THtXMLNode> ThemeXml;
  std::unique_ptr<THtXMLNode> FontTableXml;
  // Its w:clrSchemeMapping maps scheme colour names.
  std::unique_ptr<THtXMLNode> SettingsXml;
  std::unique_ptr<TOORelations> DocumentRels;
  std::unique_ptr<TOORelations> ThemeRels;
  std::unique_ptr<TOORelations> FontTableRels;
  // One object of the reader's own.
  std::unique_ptr<TObject> ReaderObject;
  // The decrypted package of an encrypted input; Package reads it.
  std::unique_ptr<platform::TMemoryStream> DecryptedPackage;
  // The package's zip archive, once ParseDocument opened it.
  std::unique_ptr<platform::TZipArchive> Package;

  // The part of that name as a tree whose root is a NodeClass (a THtXMLNode class)
  // carrying TagObject. A missing part, and one that does not parse, give a tree read
  // from "<dummy/>"; other errors (a damaged archive, a part past the zip limits) pass.
  virtual std::unique_ptr<THtXMLNode> LoadXMLPart(const String& Name, THtNodeClass NodeClass = &THtXMLNode::ClassInfo,
                                                  TObject* TagObject = nullptr);
  template <class T>
  std::unique_ptr<T> LoadXMLPartAs(const String& Name, TObject* TagObject = nullptr) {
    return std::unique_ptr<T>(static_cast<T*>(LoadXMLPart(Name, &T::ClassInfo, TagObject).release()));
  }
  // Entry Index of the package read as UTF-8 XML into a NodeClass tree, its prefixes
  // normalised when its root uses a non-standard one (OONamespaces.h).
  std::unique_ptr<THtXMLNode> ParseXmlPart(int64_t Index, THtNodeClass NodeClass = &THtXMLNode::ClassInfo,
                                           TObject* TagObject = nullptr);

  // --- theme colours (OOThemeColors.cpp), as CSS colour text ---

  // Colour Index of the theme's colour scheme: 0 and 1 are exchanged, and 2 and 3, so
  // that 0 is lt1 and 1 dk1; "#000000" when there is none.
  String ThemeColor(int32_t Index) const;
  // A scheme colour name (accent1, tx2, bg1, dk1 ...) through the settings' mapping;
  // "#000000" when the theme has none.
  String SchemeColor(std::u16string_view Name) const;
  // The colour a DrawingML colour-bearing element (a fill, a stop, a:fillRef, a:lnRef
  // ...) stands for, transforms applied; PlaceholderColor stands for phClr, and
  // NoStyleRef makes style references plain colour holders. Empty for no colour.
  String NodeColor(const THtXMLNode* Node, const String& PlaceholderColor = {}, bool NoStyleRef = false) const;

  // Charts are not drawn: always empty.
  virtual String ChartToHTML(THtXMLNode* Chart, int32_t AWidth, int32_t AHeight);
  // The presentation picture of the embedded object in the package entry Name, drawn
  // into Width by Height pixels with the style Source; empty without the entry.
  virtual String OleObjectToHTML(const String& Name, int32_t AWidth, int32_t AHeight, const String& Source);

 protected:
  // A compound file (D0 CF 11 E0 at the input's position) is an encrypted package and
  // is decrypted; any other input is opened as the zip archive. Readers call this first.
  void ParseDocument() override;
  // Decrypts the compound file in Stream (OODecryptPackage.cpp) and opens Package over
  // the decrypted bytes. The caller's Password is tried, else the default password,
  // then one from OnPassword: EHtOfficeFileEncrypted "File is encrypted" when there is
  // none (or the callback declines), "Incorrect password" when that one fails too.
  void DecryptPackage();
};

}  // namespace vyk
