/*
 * Opens an Office Open XML package and hands out its parts as node trees or HTML. ParseDocument
 * comes first: it sets Package, directly or through DecryptPackage, and the part readers look
 * entries up there. By-name lookups tolerate an absent package or entry, while ParseXmlPart takes
 * an index already found and throws when no package is open.
 */
#include "vyk/htoffice/ooxml/OODocument.h"

#include <array>
#include <string>

#include "platform/rtl/BinaryStream.h"
#include "platform/rtl/ZipArchive.h"
#include "vyk/htmlpars/HTMLTokenizer.h"
#include "vyk/htoffice/OfficeErrors.h"
#include "vyk/htoffice/ooxml/OONamespaces.h"
#include "vyk/htoffice/ooxml/OORelations.h"
#include "vyk/htoffice/ooxml/ZipEntries.h"

namespace vyk {

HT_OFFICE_DOCUMENT_CLASS_IMPL(TOODocument, THtOfficeDocument);

namespace {

constexpr std::array<uint8_t, 4> kCompoundFileSignature = {0xD0, 0xCF, 0x11, 0xE0};

// An empty root of the class, which must be an XML node class.
std::unique_ptr<THtXMLNode> NewRoot(THtNodeClass NodeClass, TObject* TagObject) {
  // The check must precede the static_cast below, which verifies nothing itself; a null class is
  // reported as "none".
  if (!NodeClass || !NodeClass->InheritsFrom(&THtXMLNode::ClassInfo))
    throw EHtOfficeException(std::string(NodeClass ? NodeClass->ClassName : "none") + " is not an XML node class");
  std::unique_ptr<THtXMLNode> root(static_cast<THtXMLNode*>(NodeClass->Create()));
  root->TagObject = TagObject;
  return root;
}

std::unique_ptr<THtXMLNode> DummyRoot(THtNodeClass NodeClass, TObject* TagObject) {
  std::unique_ptr<THtXMLNode> root = NewRoot(NodeClass, TagObject);
  root->LoadXML(u"<dummy/>");
  return root;
}

}  // namespace

TOODocument::TOODocument() = default;
TOODocument::~TOODocument() = default;

// Peeks at four bytes and seeks back, so whichever reader follows starts at the original position.
// A shorter stream cannot match the signature and goes to the zip reader.
void TOODocument::ParseDocument() {
  std::array<uint8_t, 4> head{};
  const int64_t at = Stream->Position();
  const size_t got = Stream->Read(head.data(), head.size());
  Stream->Seek(at, platform::SeekOrigin::Beginning);
  if (got == head.size() && head == kCompoundFileSignature) {
    DecryptPackage();
    return;
  }
  Package = std::make_unique<platform::TZipArchive>(*Stream);
}

// Callers get a root even when the part is absent or malformed. Only the two caught exception
// types lead to the dummy; others propagate. A half-filled root is destroyed during unwinding, and
// the dummy starts from a new one.
std::unique_ptr<THtXMLNode> TOODocument::LoadXMLPart(const String& Name, THtNodeClass NodeClass, TObject* TagObject) {
  const int64_t index = Package ? Package->IndexOf(platform::StringToUtf8(Name)) : -1;
  if (index < 0) return DummyRoot(NodeClass, TagObject);
  try {
    return ParseXmlPart(index, NodeClass, TagObject);
  } catch (const EHtXML&) {
  } catch (const EHtmlParserException&) {
  }
  return DummyRoot(NodeClass, TagObject);
}

std::unique_ptr<THtXMLNode> TOODocument::ParseXmlPart(int64_t Index, THtNodeClass NodeClass, TObject* TagObject) {
  if (!Package) throw EHtOfficeException(std::string_view("No package is open"));
  std::unique_ptr<THtXMLNode> root = NewRoot(NodeClass, TagObject);
  // The inner block frees the raw bytes before parsing, so they are not held alongside the growing
  // tree.
  String text;
  {
    const THtBytes bytes = ReadZipEntryTrimmed(*Package, Index);
    text = platform::Utf8ToString(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  }
  // The reader expands no entity a document type declares and reads no outside one.
  root->LoadXML(text);
  if (NeedsPrefixNormalization(*root)) NormalizeNamespacePrefixes(*root);
  return root;
}

String TOODocument::ChartToHTML(THtXMLNode*, int32_t, int32_t) { return {}; }

String TOODocument::OleObjectToHTML(const String& Name, int32_t AWidth, int32_t AHeight, const String& Source) {
  const int64_t index = Package ? Package->IndexOf(platform::StringToUtf8(Name)) : -1;
  // A name without an entry gives empty markup, not an exception.
  if (index < 0) return {};
  return OlePresToHTML(ReadZipEntryTrimmed(*Package, index), AWidth, AHeight, Source);
}

}  // namespace vyk
