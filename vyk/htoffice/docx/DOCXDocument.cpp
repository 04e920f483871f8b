// The document of a WordprocessingML package (ECMA-376 Part 1, 11.3 and 17.2): the
// parts it loads, the properties of docProps/core.xml, and the body written node by
// node into the HTML buffer.
#include "vyk/htoffice/docx/DOCXDocument.h"

#include <algorithm>
#include <new>
#include <string>
#include <utility>

#include "platform/rtl/BinaryStream.h"
#include "platform/rtl/ZipArchive.h"
#include "vyk/htmlcss/CSSStyleSet.h"
#include "vyk/htmlcss/StyleIndexer.h"
#include "vyk/htmlpars/Attributes.h"
#include "vyk/htmlpars/HtmlNode.h"
#include "vyk/htoffice/OfficeErrors.h"
#include "vyk/htoffice/docx/DOCXNode.h"
#include "vyk/htoffice/docx/DOCXNumbering.h"
#include "vyk/htoffice/docx/DOCXPNode.h"
#include "vyk/htoffice/docx/DOCXSectionNode.h"
#include "vyk/htoffice/docx/DOCXTrackChanges.h"
#include "vyk/htoffice/ooxml/OONamespaces.h"
#include "vyk/htoffice/ooxml/OORelations.h"
#include "vyk/htoffice/ooxml/ZipEntries.h"
#include "vyk/htutils/DateTime.h"
#include "vyk/htutils/FastString.h"
#include "vyk/htutils/Numbers.h"
#include "vyk/htutils/StringUtils.h"
#include "vyk/htxml/SAXParser.h"

namespace vyk {

HT_OFFICE_DOCUMENT_CLASS_IMPL(TDOCXDocument, TOODocument);

namespace {

std::u16string_view CatalogName(const TObject* Obj) { return static_cast<const THtFileCatalogItem*>(Obj)->Name; }

// docProps/core.xml dates: W3CDTF as Word writes it.
constexpr char16_t kCoreDatePicture[] = u"yyyy-mm-ddThh:nn:ssZ";

void ReadCoreDate(const THtXMLNode& Core, std::u16string_view Name, double& Into) {
  const String text = Core.SafeNodeValue(Name);
  if (text.empty()) return;
  try {
    Into = HtStrToDateTime(text, kCoreDatePicture);
  } catch (const platform::Exception&) {
  }
}

// The w:sectPr elements below Root in document order.
void CollectSections(THtNode* Root, std::vector<THtXMLNode*>& Into) {
  DocxFindBelow(Root, [&Into](THtNode* Node) {
    if (Node->Tag() == u"w:sectPr") Into.push_back(static_cast<THtXMLNode*>(Node));
    return false;
  });
}

// The prefix the start tag the parser stands on binds to the WordprocessingML namespace
// (transitional or strict); "" for the default namespace, "w" when it binds none.
String WordprocessingPrefix(const THtSAXXMLParser& Parser) {
  const THtAttributes* attrs = Parser.Attributes();
  for (int32_t i = 0; attrs && i < attrs->Count(); ++i) {
    const String& value = attrs->GetValue(i);
    if (value != u"http://schemas.openxmlformats.org/wordprocessingml/2006/main" &&
        value != u"http://purl.oclc.org/ooxml/wordprocessingml/main")
      continue;
    const String& name = attrs->GetName(i);
    if (name == u"xmlns") return {};
    if (name.starts_with(u"xmlns:")) return name.substr(6);
  }
  return u"w";
}

}  // namespace

TDOCXDocument::TDOCXDocument()
    : FStyleIndexer(std::make_unique<TStyleIndexer>()),
      FDefaultParaStyle(std::make_unique<TCSSStyleSet>()),
      FPartCatalog(16, true, CatalogName) {
  FStyleIndex.reserve(256);
}

TDOCXDocument::~TDOCXDocument() = default;

TOfficeObject* TDOCXDocument::GetPart(int32_t) { return this; }

void TDOCXDocument::ParseDocument() {
  try {
    ReadPackage();
  } catch (const platform::EZipError& E) {
    // The reader's own error for input that is no package, or a part that does not read.
    throw EHtOfficeFileCorrupted(u"The document is damaged: " + E.Message());
  }
}

void TDOCXDocument::ReadPackage() {
  TOODocument::ParseDocument();
  if (TextMode) {
    AppendPartText(u"word/document.xml");
    if (Package->IndexOf("word/comments.xml") >= 0) AppendPartText(u"word/comments.xml");
    return;
  }
  LoadParts();
  // Deliberately the field a parse leaves open (a begin mark without its end) is closed
  // before the body is written: the writing opens its fields again in order, and a
  // stale one would hide the text that comes before it.
  ClearFields();
  ReadProperties();
  FSectPrList.clear();
  CollectSections(DocumentXml.get(), FSectPrList);
  LoadNotesParts();
  FPageMetricCached[0] = FPageMetricCached[1] = false;
  BuildDocumentCSS();
  WriteBody();
  // Foot frames take the page's foot as footnotes do, without a mark or a number.
  if (FFootFrames) AppendCss(u".docfoot:before, .docfoot:after {content:none; counter-increment:none}");
}

void TDOCXDocument::LoadParts() {
  DocumentXml = LoadXMLPart(u"word/document.xml", &TDOCXRootNode::ClassInfo, this);
  FCommentsPart = LoadXMLPart(u"word/comments.xml");
  FParagraphCount = 1;
  StylesXml = LoadXMLPart(u"word/styles.xml");
  DocumentRels = LoadXMLPartAs<TOORelations>(u"word/_rels/document.xml.rels");
  DocumentRels->Folder = u"word/";
  ThemeXml = LoadXMLPart(u"word/theme/theme1.xml");
  ThemeRels = LoadXMLPartAs<TOORelations>(u"word/theme/_rels/theme1.xml.rels");
  ThemeRels->Folder = u"word/theme/";
  FNumberingPart = LoadXMLPart(u"word/numbering.xml");
  SettingsXml = LoadXMLPart(u"word/settings.xml");
  FCorePart = LoadXMLPart(u"docProps/core.xml");
  FPageCountHint = ReadPageCountHint();
  FontTableXml = LoadXMLPart(u"word/fontTable.xml");
  FontTableRels = LoadXMLPartAs<TOORelations>(u"word/_rels/fontTable.xml.rels");
  FontTableRels->Folder = u"word/";
  FContentTypesPart = LoadXMLPart(u"[Content_Types].xml");
}

void TDOCXDocument::ReadProperties() {
  const THtXMLNode& core = *FCorePart;
  Author = core.SafeNodeValue(u"dc:creator");
  Title = core.SafeNodeValue(u"dc:title");
  Keywords = core.SafeNodeValue(u"cp:keywords");
  LastModifiedBy = core.SafeNodeValue(u"cp:lastModifiedBy");
  // Deliberately one guard per date: a created date that does not read keeps the
  // modified date.
  ReadCoreDate(core, u"dcterms:created", Created);
  ReadCoreDate(core, u"dcterms:modified", Modified);
}

void TDOCXDocument::WriteBody() {
  Html.Add(u"<div class=\"docbody part\">\r\n");
  if (!FSectPrList.empty())
    if (auto* first = dynamic_cast<TDOCXSectionNode*>(FSectPrList.front())) {
      first->FFirstSection = true;
      first->AsHTML(Html);
      first->FFirstSection = false;
    }
  auto* root = static_cast<TDOCXNode*>(DocumentXml.get());
  const int64_t last = std::min<int64_t>(int64_t(root->Count()) - 1, MaxRows);
  for (int64_t i = 0; i <= last; ++i)
    if (auto* child = dynamic_cast<TDOCXNode*>(root->GetNode(int32_t(i))); child && !child->Tag().empty())
      child->AsHTML(Html);
  // Deliberately the lists still open at the end of the body are closed, so that the
  // body's markup nests.
  TDOCXPNode::CloseOpenLists(*this, Html);
  WriteEndnotes(Html);
  Html.Add(u"</div>");
  // No blank line in the sheet for a package without fonts.
  if (EmbedFonts)
    if (const String faces = EmbeddedFontFaces(); !faces.empty()) AppendCss(faces);
  AppendCss(FStyleIndexer->AsCSS());
}

std::unique_ptr<THtXMLNode> TDOCXDocument::LoadXMLPart(const String& Name, THtNodeClass NodeClass, TObject* TagObject) {
  // The fields a part opens during its parse are its own: a header loaded while the
  // body is written leaves the body's open fields as they were.
  std::vector<THtXMLNode*> openFields;
  openFields.swap(FOpenFields);
  const int32_t overflow = std::exchange(FFieldOverflow, 0);
  THtXMLNode* const current = std::exchange(FCurrentField, nullptr);
  struct TRestore {
    TDOCXDocument* Doc;
    std::vector<THtXMLNode*>& Fields;
    int32_t Overflow;
    THtXMLNode* Current;
    ~TRestore() {
      Doc->FOpenFields.swap(Fields);
      Doc->FFieldOverflow = Overflow;
      Doc->FCurrentField = Current;
    }
  } restore{this, openFields, overflow, current};
  std::unique_ptr<THtXMLNode> root = TOODocument::LoadXMLPart(Name, NodeClass, TagObject);
  // A part written with other prefixes (ns0:p, ve:AlternateContent) is renamed after its
  // parse, when its nodes already have the classes of the names as written: it is read
  // once more from the renamed text, so that each element gets the class of its
  // standard name.
  bool reread = false;
  if (NodeClass == &TDOCXRootNode::ClassInfo && root->Tag() == u"w:document")
    if (const THtXMLNode* body = root->NodebyName(u"w:body"); body && body->ClassType() != &TDOCXRootNode::ClassInfo)
      reread = true;
  if (NamesOtherPrefixes(*root)) {
    NormalizeNamespacePrefixes(*root);
    reread = reread || NodeClass != &THtXMLNode::ClassInfo;
  }
  if (reread) {
    const String renamed = root->XML();
    if (NodeClass == &TDOCXRootNode::ClassInfo) FSectPrCount = 0;
    root.reset(static_cast<THtXMLNode*>(NodeClass->Create()));
    root->TagObject = TagObject;
    root->LoadXML(renamed);
  }
  // Tracked changes of the main part, headers and footers are resolved as accepted.
  CleanTrackedChanges(root.get(), this);
  AddCatalogItem(Name, root.get(), 0);
  return root;
}

THtFileCatalogItem* TDOCXDocument::AddCatalogItem(const String& Name, THtXMLNode* Root, uint8_t Kind) {
  auto* item = new THtFileCatalogItem(Name, Root, Kind);
  FPartCatalog.Add(Name, item);
  return item;
}

const THtFileCatalogItem* TDOCXDocument::CatalogItem(const String& PartName) const {
  TObject* item;
  return FPartCatalog.TryGetValue(PartName, item) ? static_cast<const THtFileCatalogItem*>(item) : nullptr;
}

String TDOCXDocument::AsText(const THtTextCallback& OnText) {
  // The buffer holds plain text here, not markup: read as HTML, a "<" in the text
  // would start a tag and lose what follows.
  if (TextMode) return Html.AsString();
  return THtOfficeDocument::AsText(OnText);
}

void TDOCXDocument::AppendCss(std::u16string_view Text) {
  FCss += Text;
  FCss += u"\r\n";
}

THtXMLNode* TDOCXDocument::StyleById(const String& Id) {
  if (!StylesXml) return nullptr;
  if (const auto hit = FStyleIndex.find(Id); hit != FStyleIndex.end())
    return static_cast<THtXMLNode*>(StylesXml->GetNode(hit->second));
  for (int32_t i = 0; i < StylesXml->Count(); ++i) {
    auto* style = static_cast<THtXMLNode*>(StylesXml->GetNode(i));
    if (style->Tag() == u"w:style" && style->GetAttribute(u"w:styleId") == Id) {
      FStyleIndex.emplace(Id, i);
      return style;
    }
  }
  return nullptr;
}

THtXMLNode* TDOCXDocument::BodyNode() const { return DocumentXml ? DocumentXml->NodebyName(u"w:body") : nullptr; }

int32_t TDOCXDocument::PageSizePx(std::u16string_view Attribute) {
  String text;
  if (FCurrentSectPr) {
    if (const THtXMLNode* size = FCurrentSectPr->NodebyName(u"w:pgSz")) text = size->GetAttribute(Attribute);
  } else if (const THtXMLNode* body = BodyNode()) {
    if (const THtXMLNode* sect = body->NodebyName(u"w:sectPr"))
      if (const THtXMLNode* size = sect->NodebyName(u"w:pgSz")) text = size->GetAttribute(Attribute);
  }
  int32_t twips = 0;
  if (!HtTryStrToInt(text, twips)) twips = 0;
  return twips / 15;
}

int32_t TDOCXDocument::PageWidthPx() { return PageSizePx(u"w:w"); }

int32_t TDOCXDocument::PageHeightPx() { return PageSizePx(u"w:h"); }

THtXMLNode* TDOCXDocument::NextSectionNode(const THtXMLNode* SectPr) const {
  // The body asks in document order: the entry after the last one found comes first,
  // so that a body of many sections is not searched from the start for each.
  const auto at = [&](size_t i) { return i < FSectPrList.size() && FSectPrList[i] == SectPr; };
  size_t i = FSectionCursor;
  if (!at(i))
    i = at(i + 1) ? i + 1 : size_t(std::find(FSectPrList.begin(), FSectPrList.end(), SectPr) - FSectPrList.begin());
  if (i >= FSectPrList.size()) return nullptr;
  FSectionCursor = i;
  return i + 1 < FSectPrList.size() ? FSectPrList[i + 1] : nullptr;
}

size_t TDOCXDocument::SectionIndex(const THtXMLNode* SectPr) const {
  for (const size_t i : {FSectionCursor, FSectionCursor + 1})
    if (i < FSectPrList.size() && FSectPrList[i] == SectPr) return i;
  return size_t(std::find(FSectPrList.begin(), FSectPrList.end(), SectPr) - FSectPrList.begin());
}

int32_t TDOCXDocument::ReadPageCountHint() {
  try {
    const int64_t index = Package ? Package->IndexOf("docProps/app.xml") : -1;
    if (index < 0 || Package->Entry(index).Size > kMaxAppPropertiesSize) return 0;
    const THtBytes bytes = ReadZipEntryTrimmed(*Package, index);
    if (bytes.size() > kMaxAppPropertiesSize) return 0;
    const auto app = THtXMLNode::Create(
        platform::Utf8ToString(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())));
    const String pages = HtTrim(app->SafeNodeValue(u"Pages"));
    if (pages.empty() || pages.size() > kMaxPageCountDigits) return 0;
    int32_t n = 0;
    for (char16_t c : pages) {
      if (c < u'0' || c > u'9') return 0;
      n = n * 10 + (c - u'0');
    }
    return n;
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const std::exception&) {
    return 0;
  }
}

void TDOCXDocument::AppendPartText(const String& PartName) {
  std::unique_ptr<platform::TStream> stream;
  platform::TZipEntryInfo header;
  OpenZipPartStream(*Package, platform::StringToUtf8(PartName), stream, header);
  THtSAXXMLParser parser(stream.get(), heUTF8);
  // The tags are those of the prefix the root binds to WordprocessingML ("w" unless it
  // binds another, as some writers do: "ns0"); the tree road normalises prefixes, the
  // text road reads the names as they stand.
  String p = u"w:p", tc = u"w:tc", t = u"w:t", r = u"w:r", tab = u"w:tab", ptab = u"w:ptab", br = u"w:br", cr = u"w:cr";
  bool atRoot = true;
  // Tabs and breaks count inside runs only (w:tab is also a tab stop of w:pPr/w:tabs).
  int32_t runDepth = 0;
  // Text counts only inside w:t (not after its end tag, where a pretty-printed part
  // keeps its indentation).
  bool inText = false;
  while (parser.Next()) {
    switch (parser.EventType()) {
      case seTagStart:
        if (atRoot && !parser.Tag().starts_with(u"?") && !parser.Tag().starts_with(u"!")) {
          atRoot = false;
          const String prefix = WordprocessingPrefix(parser);
          if (prefix != u"w") {
            const String lead = prefix.empty() ? String() : prefix + u":";
            p = lead + u"p", tc = lead + u"tc", t = lead + u"t", r = lead + u"r";
            tab = lead + u"tab", ptab = lead + u"ptab", br = lead + u"br", cr = lead + u"cr";
          }
        }
        inText = parser.Tag() == t;
        if (parser.Tag() == r)
          ++runDepth;
        else if (runDepth > 0 && (parser.Tag() == tab || parser.Tag() == ptab))
          Html.AddChar(u'\t');
        else if (runDepth > 0 && (parser.Tag() == br || parser.Tag() == cr))
          Html.Add(u"\r\n");
        break;
      case seTagEnd:
        inText = false;
        if (parser.Tag() == r && runDepth > 0) --runDepth;
        if (parser.Tag() == p || parser.Tag() == tc) Html.Add(u"\r\n");
        break;
      case seText:
        if (inText) Html.Add(parser.Text());
        break;
    }
  }
}

const THtClassInfo* TDOCXConverterInt::DocumentClass() { return &TDOCXDocument::ClassInfo; }

}  // namespace vyk
