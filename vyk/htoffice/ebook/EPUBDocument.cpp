#include "vyk/htoffice/ebook/EPUBDocument.h"

#include <algorithm>
#include <set>
#include <vector>

#include "platform/rtl/BinaryStream.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/Switches.h"
#include "platform/rtl/ZipArchive.h"
#include "vyk/htfonts/OTFFont.h"
#include "vyk/htmlcss/CSSSection.h"
#include "vyk/htmlcss/CSSStyleSheet.h"
#include "vyk/htmlpars/HtmlNode.h"
#include "vyk/htmlpars/LinkTargets.h"
#include "vyk/htoffice/OfficeErrors.h"
#include "vyk/htoffice/ReaderStyles.h"
#include "vyk/htoffice/ebook/EpubPaths.h"
#include "vyk/htoffice/ooxml/ZipEntries.h"
#include "vyk/htutils/Digests.h"
#include "vyk/htxml/SAXParser.h"

namespace vyk {

namespace {

std::u16string_view RecKey(const TObject* Obj) { return static_cast<const TZipFileRec*>(Obj)->Name; }

String Lower(std::u16string_view S) {
  String out(S);
  for (char16_t& c : out)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
  return out;
}

String FileNameOf(const String& Name) {
  const size_t slash = Name.rfind(u'/');
  return slash == String::npos ? Name : Name.substr(slash + 1);
}

String DirectoryOf(const String& Name) {
  const size_t slash = Name.rfind(u'/');
  return slash == String::npos ? String() : Name.substr(0, slash + 1);
}

// The namespace of Adobe's scheme, without its scheme.
constexpr std::u16string_view kAdeptNamespace = u"ns.adobe.com/adept";

}  // namespace

HT_OFFICE_DOCUMENT_CLASS_IMPL(TEPUBDocument, TOODocument);

TEPUBDocument::TEPUBDocument() : FEntries(0, true, RecKey), FManifestIds(0, true, RecKey) {}

TEPUBDocument::~TEPUBDocument() = default;

// --- the indexes and the lookups

void TEPUBDocument::BuildEntryIndex() {
  FEntries.Clear();
  for (int64_t i = 0; i < Package->Count(); ++i) {
    const String key = Lower(platform::Utf8ToString(Package->Entry(i).Name));
    TObject* present = nullptr;
    if (!FEntries.TryGetValue(key, present)) FEntries.Add(key, new TZipFileRec(key, i));
  }
}

void TEPUBDocument::BuildFileNameIndex() {
  FFileNames = std::make_unique<THtObjectDictionary>(0, true, RecKey);
  for (int64_t i = 0; i < Package->Count(); ++i) {
    const String name = Lower(platform::Utf8ToString(Package->Entry(i).Name));
    if (name.empty() || name.back() == u'/') continue;
    const String file = FileNameOf(name);
    TObject* first = nullptr;
    if (!FFileNames->TryGetValue(file, first)) {
      auto* rec = new TEpubNameRec(file, i);
      FFileNames->Add(file, rec);
      continue;
    }
    auto* rec = static_cast<TEpubNameRec*>(first);
    while (rec->Next) rec = rec->Next.get();
    rec->Next = std::make_unique<TEpubNameRec>(file, i);
  }
}

int64_t TEPUBDocument::IndexedEntry(const String& LowerName) const {
  TObject* rec = nullptr;
  return FEntries.TryGetValue(LowerName, rec) ? static_cast<TZipFileRec*>(rec)->Index : -1;
}

int64_t TEPUBDocument::FindEntry(const String& Name) {
  if (!Package) return -1;
  const int64_t exact = Package->IndexOf(platform::StringToUtf8(Name));
  return exact >= 0 ? exact : LooseLookup(Name);
}

int64_t TEPUBDocument::LooseLookup(const String& Name) {
  if (!Package) return -1;
  std::vector<String> keys{Lower(NormalizeZipPath(Name))};
  const String decoded = Lower(NormalizeZipPath(PercentDecode(Name)));
  if (decoded != keys[0]) keys.push_back(decoded);
  for (const String& key : keys)
    if (const int64_t index = IndexedEntry(key); index >= 0) return index;
  if (!FFileNames) BuildFileNameIndex();
  for (const String& key : keys) {
    TObject* first = nullptr;
    if (!FFileNames->TryGetValue(FileNameOf(key), first)) continue;
    int32_t best = -1;
    int64_t found = -1;
    bool tie = false;
    for (auto* rec = static_cast<const TEpubNameRec*>(first); rec; rec = rec->Next.get()) {
      const int32_t common =
          CommonTrailingSegments(Lower(platform::Utf8ToString(Package->Entry(rec->Index).Name)), key);
      if (common > best) {
        best = common;
        found = rec->Index;
        tie = false;
      } else if (common == best) {
        tie = true;
      }
    }
    if (found >= 0 && !tie) return found;
  }
  return -1;
}

THtBytes TEPUBDocument::ReadEntryBytes(const String& Name) {
  const int64_t index = IndexedEntry(Lower(Name));
  if (index < 0) return {};
  try {
    return ReadZipEntryTrimmed(*Package, index);
  } catch (const EHtOfficeFileCorrupted&) {
    // An entry past the inflate limits: the book is refused, not read in part.
    throw;
  } catch (const platform::Exception&) {
    return {};
  }
}

String TEPUBDocument::ReadEntryText(const String& Name) {
  const int64_t index = FindEntry(Name);
  if (index < 0) return {};
  try {
    const THtBytes bytes = ReadZipEntryTrimmed(*Package, index);
    String text = platform::DecodeCodePage(65001, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    FLastReadName = platform::Utf8ToString(Package->Entry(index).Name);
    return text;
  } catch (const EHtOfficeFileCorrupted&) {
    throw;
  } catch (const platform::Exception&) {
    return {};
  }
}

// --- parsing

void TEPUBDocument::ParseDocument() {
  TOODocument::ParseDocument();
  FHtmlDocuments = 0;
  FDocumentsRead = 0;
  FFileNames.reset();
  FManifestIds.Clear();
  FSpine = FManifest = nullptr;
  BuildEntryIndex();

  String opf = u"oebps/content.opf";
  if (const int64_t container = IndexedEntry(u"meta-inf/container.xml"); container >= 0) {
    std::unique_ptr<THtXMLNode> xml;
    try {
      xml = ParseXmlPart(container);
    } catch (const EHtOfficeFileCorrupted&) {
      throw;
    } catch (const platform::Exception&) {
    }
    const THtNode* rootfile = xml ? xml->NodebyName(u"rootfiles/rootfile") : nullptr;
    opf = rootfile ? rootfile->GetAttribute(u"full-path") : String();
  }
  const size_t cut = platform::SwitchIsSet("EPUBOPFDEPTH") ? opf.find(u'/') : opf.rfind(u'/');
  FPackageDir = cut == String::npos ? String() : opf.substr(0, cut + 1);
  const int64_t opfIndex = IndexedEntry(Lower(opf));
  if (opfIndex < 0)
    throw EHtOfficeFileNoContent(std::string_view("The book is damaged: its package file (OPF) is not found in the archive."));
  DocumentXml = ParseXmlPart(opfIndex);
  FSpine = static_cast<const THtXMLNode*>(DocumentXml->NodebyName(u"spine"));
  FManifest = static_cast<const THtXMLNode*>(DocumentXml->NodebyName(u"manifest"));
  if (!FSpine || !FManifest)
    throw EHtOfficeFileNoContent(std::string_view("The book is damaged: its package file has no spine or no manifest."));
  CheckDrm();
  ReadMetadata();
  for (int32_t i = 0; i < FManifest->Count(); ++i) {
    const THtNode* item = FManifest->ChildNodes(i);
    if (item->Tag().empty()) continue;
    const String id = item->GetAttribute(u"id");
    TObject* present = nullptr;
    if (!FManifestIds.TryGetValue(id, present)) FManifestIds.Add(id, new TZipFileRec(id, i));
  }
  if (!TextMode) WriteStyles();
  WriteDocuments();
  if (!TextMode) {
    CheckContent();
    Html.Add(u"</div>");
  }
}

void TEPUBDocument::CheckDrm() {
  const int64_t index = IndexedEntry(u"meta-inf/encryption.xml");
  if (index < 0) return;
  std::unique_ptr<THtXMLNode> xml;
  try {
    xml = ParseXmlPart(index);
  } catch (const EHtOfficeFileCorrupted&) {
    throw;
  } catch (const platform::Exception&) {
    return;
  }
  std::set<String> encrypted;
  std::vector<const THtNode*> stack{xml.get()};
  while (!stack.empty()) {
    const THtNode* node = stack.back();
    stack.pop_back();
    if (!node->Tag().empty() && Lower(static_cast<const THtXMLNode*>(node)->LocalName()) == u"cipherreference") {
      String uri = node->GetAttribute(u"URI");
      if (uri.empty()) uri = node->GetAttribute(u"uri");
      encrypted.insert(Lower(NormalizeZipPath(PercentDecode(uri))));
    }
    for (int32_t i = 0; i < node->Count(); ++i) stack.push_back(node->ChildNodes(i));
  }
  if (encrypted.empty()) return;
  for (int32_t i = 0; i < FSpine->Count(); ++i) {
    // The manifest index is not built yet: the items are looked up by id here.
    const String idref = FSpine->ChildNodes(i)->GetAttribute(u"idref");
    const THtNode* item = FManifest->NodebyAttr(u"id", idref);
    if (FSpine->ChildNodes(i)->Tag().empty() || !item || item->GetAttribute(u"media-type").find(u"html") == String::npos)
      continue;
    const String href = item->GetAttribute(u"href");
    if (!encrypted.count(Lower(NormalizeZipPath(FPackageDir + PercentDecode(href)))) &&
        !encrypted.count(Lower(NormalizeZipPath(FPackageDir + href))))
      continue;
    String message = u"The book is protected by DRM";
    if (Lower(xml->Code()).find(kAdeptNamespace) != String::npos) message += u" (Adobe ADEPT)";
    throw EHtOfficeFileProtected(message + u" and cannot be converted.");
  }
}

void TEPUBDocument::ReadMetadata() {
  const THtNode* metadata = DocumentXml->NodebyName(u"opf:metadata");
  if (!metadata) return;
  for (int32_t i = 0; i < metadata->Count(); ++i) {
    const auto* child = static_cast<const THtXMLNode*>(metadata->ChildNodes(i));
    if (child->Tag() == u"dc:title") Title = child->GetValue();
    if (child->Tag() == u"dc:creator") Author += child->GetValue() + u" ";
  }
}

std::set<String> TEPUBDocument::AlternateStyleSheets() {
  std::set<String> alternates, plain;
  const THtXMLNode* first = nullptr;
  for (int32_t i = 0; i < FSpine->Count() && !first; ++i) first = SpineDocument(FSpine->ChildNodes(i));
  if (!first) return alternates;
  const String href = first->GetAttribute(u"href");
  const String text = ReadEntryText(FPackageDir + href);
  if (text.empty()) return alternates;
  THtmlNode root;
  root.Parse(text, true);
  root.XPath(u"//link", [&](THtNode* Link, bool&) {
    const String rel = Lower(Link->GetAttribute(u"rel"));
    if (rel.find(u"stylesheet") == String::npos) return;
    const String path = Lower(NormalizeZipPath(FPackageDir + DirectoryOf(href) + PercentDecode(Link->GetAttribute(u"href"))));
    (rel.find(u"alternate") != String::npos ? alternates : plain).insert(path);
  });
  for (const String& p : plain) alternates.erase(p);
  return alternates;
}

void TEPUBDocument::WriteStyles() {
  // The book's own style sheets come after the rule for preformatted text, and win.
  String styles = u"<style> .docbody {margin: 10px 20px} img, svg {max-width: 100%}" + String(kPaperWrapsPreformatted);
  // Deliberately unlike the design, which takes every style sheet of the manifest: one
  // the book links as an alternate (a night theme of light text on black) is a choice
  // for its reader, and taken with the others it printed the book white on black.
  const std::set<String> alternates = AlternateStyleSheets();
  for (int32_t i = 0; i < FManifest->Count(); ++i) {
    const THtNode* item = FManifest->ChildNodes(i);
    if (item->Tag().empty() || item->GetAttribute(u"media-type") != u"text/css") continue;
    if (alternates.count(Lower(NormalizeZipPath(FPackageDir + PercentDecode(item->GetAttribute(u"href")))))) continue;
    const String css = ReadEntryText(FPackageDir + item->GetAttribute(u"href"));
    AppendStyleText(styles, LoadFonts ? EmbedStyleFonts(css) : css);
  }
  Html.Add(styles);
  Html.Add(u"</style><div class=\"part docbody\">");
}

String TEPUBDocument::EmbedStyleFonts(const String& Css) {
  if (Css.find(u"@font-face") == String::npos) return Css;
  TCSSStyleSheet sheet;
  sheet.Parse(Css);
  // Replacements by the 1-based positions of the source's value, applied from the end.
  struct TReplacement {
    int32_t Start, End;
    String Text;
  };
  std::vector<TReplacement> replacements;
  for (int32_t i = 0; i < sheet.Sections().Count(); ++i) {
    const auto* section = static_cast<const TCSSSection*>(sheet.Sections().Get(i));
    if (!section->FontFace) continue;
    const TCSSTokens src = section->ValuebyName(u"src");
    if (src.empty() || src.front().StartPos <= 0 || src.back().EndPos > static_cast<int32_t>(Css.size())) continue;
    String name(static_cast<std::u16string_view>(src.front().Name));
    while (name.starts_with(u"../")) name.erase(0, 3);
    const String entry = Lower(FPackageDir + name);
    if (IndexedEntry(entry) < 0) continue;
    THtBytes font = ReadEntryBytes(entry);
    if (!entry.ends_with(u".woff")) font = TOTFFont::RenameFontData(font, u"");
    replacements.push_back({src.front().StartPos, src.back().EndPos,
                            u"url(data:font/woff;base64," + HtBase64Encode(font) + u") format('woff')"});
  }
  if (replacements.empty()) return Css;
  String out = Css;
  std::sort(replacements.begin(), replacements.end(),
            [](const TReplacement& A, const TReplacement& B) { return A.Start > B.Start; });
  int32_t limit = static_cast<int32_t>(out.size()) + 1;
  for (const TReplacement& r : replacements) {
    if (r.End >= limit) continue;  // overlapping: the later one stands
    out.replace(static_cast<size_t>(r.Start - 1), static_cast<size_t>(r.End - r.Start + 1), r.Text);
    limit = r.Start;
  }
  return out;
}

const THtXMLNode* TEPUBDocument::SpineDocument(const THtNode* Itemref) const {
  if (Itemref->Tag().empty()) return nullptr;
  TObject* rec = nullptr;
  if (!FManifestIds.TryGetValue(Itemref->GetAttribute(u"idref"), rec)) return nullptr;
  const auto* item = static_cast<const THtXMLNode*>(FManifest->ChildNodes(static_cast<int32_t>(static_cast<TZipFileRec*>(rec)->Index)));
  return item->GetAttribute(u"media-type").find(u"html") == String::npos ? nullptr : item;
}

void TEPUBDocument::WriteDocuments() {
  for (int32_t i = 0; i < FSpine->Count(); ++i) {
    const THtXMLNode* item = SpineDocument(FSpine->ChildNodes(i));
    if (!item) continue;
    ++FHtmlDocuments;
    if (TextMode) {
      if (StreamText(item->GetAttribute(u"href"))) ++FDocumentsRead;
    } else {
      WriteDocument(item->GetAttribute(u"href"));
    }
  }
}

bool TEPUBDocument::StreamText(const String& Href) {
  const String name = FPackageDir + Href;
  int64_t index = IndexedEntry(Lower(name));
  if (index < 0) index = LooseLookup(name);
  if (index < 0) return false;
  try {
    std::unique_ptr<platform::TStream> stream;
    platform::TZipEntryInfo header;
    ReadZipStreamTrimmed(*Package, index, stream, header);
    THtSAXXMLParser sax(stream.get(), heUTF8);
    sax.ExtractText(Html);
    return true;
  } catch (const EHtOfficeFileCorrupted&) {
    throw;
  } catch (const EHtOfficeTooLarge&) {
    throw;
  } catch (const platform::Exception&) {
    return false;
  }
}

void TEPUBDocument::WriteDocument(const String& Href) {
  const String name = FPackageDir + Href;
  FLastReadName.clear();
  const String text = ReadEntryText(name);
  if (text.empty()) return;
  if (!Images) {
    Html.Add(text);
    ++FDocumentsRead;
    return;
  }
  THtmlNode root;
  root.Parse(text, true);
  auto* body = static_cast<THtmlNode*>(root.FindNode(u"body"));
  if (!body) return;
  String baseDir = DirectoryOf(Href);
  if (Lower(FLastReadName) != Lower(name)) baseDir = RelativeDirectory(FPackageDir, FLastReadName);
  ResolvePictures(body, baseDir);
  // A book's chapters are pages a browser would run: their scripts, event handlers and
  // script links do not reach the output.
  HtDropScriptMarkup(body);
  Html.Add(body->GetInnerHTML());
  Html.Add(u"<p>&nbsp;</p>");
  ++FDocumentsRead;
}

void TEPUBDocument::ResolvePictures(THtmlNode* Body, const String& BaseDir) {
  std::vector<THtNode*> stack{Body};
  while (!stack.empty()) {
    THtNode* node = stack.back();
    stack.pop_back();
    const String tag = Lower(node->Tag());
    const std::u16string_view attribute = tag == u"img" ? u"src" : tag == u"image" ? u"xlink:href" : u"";
    if (!attribute.empty() && node->HasAttribute(attribute)) {
      const String value = node->GetAttribute(attribute);
      if (!IsExternalReference(value)) {
        bool lazy = false;
        node->SetAttr(attribute, PictureSource(value, BaseDir, lazy));
        if (lazy) node->SetAttr(u"loading", u"lazy");
      }
    }
    for (int32_t i = node->Count() - 1; i >= 0; --i) stack.push_back(node->ChildNodes(i));
  }
}

String TEPUBDocument::PictureSource(const String& Value, const String& BaseDir, bool& Lazy) {
  const String path = NormalizeZipPath(BaseDir + Value);
  if (!EmbedImages) {
    Lazy = true;
    return ImageUrlPrefix + path;
  }
  return u"data:image/bitmap;base64," + HtBase64Encode(ReadEntryBytes(NormalizeZipPath(FPackageDir + path)));
}

void TEPUBDocument::CheckContent() const {
  if (FDocumentsRead > 0) return;
  if (FHtmlDocuments == 0)
    throw EHtOfficeFileNoContent(std::string_view("The book has no readable content: its reading order (spine) lists no document."));
  if (FHtmlDocuments == 1)
    throw EHtOfficeFileNoContent(
        std::string_view("The book has no readable content: its only document could not be read from the file."));
  throw EHtOfficeFileNoContent("The book has no readable content: none of its " + std::to_string(FHtmlDocuments) +
                               " documents could be read from the file.");
}

bool TEPUBDocument::StreamTexts(const THtTextCallback& OnText) {
  FHtmlDocuments = 0;
  FDocumentsRead = 0;
  for (int32_t i = 0; i < FSpine->Count(); ++i) {
    const THtXMLNode* item = SpineDocument(FSpine->ChildNodes(i));
    if (!item) continue;
    ++FHtmlDocuments;
    if (StreamText(item->GetAttribute(u"href"))) ++FDocumentsRead;
    if (OnText && !OnText(this, Html)) return false;
  }
  return true;
}

String TEPUBDocument::AsText(const THtTextCallback& OnText) {
  if (Html.TotalLength() == 0 && FSpine && FManifest) {
    if (!StreamTexts(OnText)) return {};
    CheckContent();
  }
  // Outside text mode the buffer holds the HTML: its text.
  return TextMode ? Html.AsString() : THtmlNode::HTMLtoText(Html.AsString());
}

THtBytes TEPUBDocument::GetImage(const String& Name) {
  if (!Package || IsExternalReference(Name)) return {};
  return ReadEntryBytes(NormalizeZipPath(FPackageDir + Name));
}

const THtClassInfo* TEPUBConverterInt::DocumentClass() { return &TEPUBDocument::ClassInfo; }

}  // namespace vyk
