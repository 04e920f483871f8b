// The page list, the table of contents and the whole document's output of TPDFDocument:
// the page tree walked in order (ISO 32000-1, 7.7.3), the outline with its explicit and
// named destinations (12.3.2, 12.3.3), every page's HTML joined under the limit of the
// conversion, and the page style sheet.
#include <algorithm>
#include <string>
#include <string_view>

#include "platform/rtl/Exception.h"
#include "vyk/htmlcss/StyleIndexer.h"
#include "vyk/htmlpars/HtmlOutput.h"
#include "vyk/htoffice/OfficeErrors.h"
#include "vyk/htoffice/pdf/PDFArray.h"
#include "vyk/htoffice/pdf/PDFDictionary.h"
#include "vyk/htoffice/pdf/PDFDocument.h"
#include "vyk/htoffice/pdf/PDFPage.h"
#include "vyk/htoffice/pdf/PDFWarnings.h"
#include "vyk/htoffice/pdf/PDFWebFonts.h"

namespace vyk {

namespace {

std::string Num(int64_t Value) { return std::to_string(Value); }

String PageLink(int32_t Index) { return u"pdfpage" + platform::AsciiToString(std::to_string(Index)); }

bool IsStringObject(const TPDFObject* Object) {
  return Object && (Object->Kind() == TPDFKind::String || Object->Kind() == TPDFKind::HexString);
}

// A key of a name tree: a string's bytes as they are, any other object's text.
std::string KeyText(TPDFObject* Key) {
  if (!Key) return {};
  if (IsStringObject(Key)) {
    const std::span<const uint8_t> bytes = Key->AsBytes();
    return std::string(bytes.begin(), bytes.end());
  }
  return Key->AsString();
}

}  // namespace

// --- the page tree ---

void TPDFDocument::BuildPageTree() {
  // Pages made before the walk wait for their place in it.
  std::unordered_map<const TPDFDictionary*, TPDFPage*> waiting;
  for (const std::unique_ptr<TPDFPage>& page : FPages) waiting.emplace(page->PageDict, page.get());
  FPageNodesSeen.insert(FPagesRoot);
  int32_t counter = 0;
  WalkPageNode(*FPagesRoot, 0, counter, waiting);
  // Deliberately without the pages the walk never reached, once it reached any.
  if (counter > 0)
    std::erase_if(FPages, [](const std::unique_ptr<TPDFPage>& Page) { return Page->PageIndex < 0; });
}

void TPDFDocument::WalkPageNode(TPDFDictionary& Node, int32_t Depth, int32_t& Counter,
                                std::unordered_map<const TPDFDictionary*, TPDFPage*>& Waiting) {
  auto* kids = PdfCast<TPDFArray>(Node.GetObject("Kids"));
  if (!kids) return;
  for (size_t i = 0; i < kids->Count(); ++i) {
    auto* kid = PdfCast<TPDFDictionary>(ReadPageKid(*kids, i));
    if (!kid) continue;
    if (kid->GetString("Type") != "Page") {
      if (!FPageNodesSeen.insert(kid).second) {
        ReportWarning("page tree node " + Num(kid->FObjNum) + " is met again: its pages are not walked twice");
      } else if (Depth + 1 >= kPdfMaxPageTreeDepth) {
        ReportWarning("the page tree is deeper than " + Num(kPdfMaxPageTreeDepth) + " levels: the pages below node " +
                      Num(kid->FObjNum) + " are left out");
      } else {
        WalkPageNode(*kid, Depth + 1, Counter, Waiting);
      }
      continue;
    }
    if (Counter >= kPdfMaxPages) {
      ReportWarning("the page tree has more than " + Num(kPdfMaxPages) + " pages: the rest are left out");
      return;
    }
    TPDFPage* page = nullptr;
    if (PdfPageIndexOf(*kid) < 0)
      if (const auto it = Waiting.find(kid); it != Waiting.end()) {
        page = it->second;
        Waiting.erase(it);
      }
    if (!page) {
      FPages.push_back(std::make_unique<TPDFPage>(this, kid));
      page = FPages.back().get();
    }
    // Each page keeps the place where it was met, so that a dictionary met twice gives
    // two pages of their own numbers; destinations take its last place.
    page->PageIndex = Counter;
    PdfSetPageIndex(*kid, Counter);
    FTreePages[kid] = Counter;
    ++Counter;
  }
}

TPDFObject* TPDFDocument::ReadPageKid(TPDFArray& Kids, size_t Index) {
  try {
    return Kids.Items(Index);
  } catch (const std::exception& e) {
    if (IsFatalException(e)) throw;
    const TPDFObject* raw = Kids.Raw(Index);
    const uint32_t number = raw && raw->Kind() == TPDFKind::Ref ? raw->FObjNum : 0;
    ReportWarning("page tree kid " + Num(number) + " cannot be read (" + e.what() + "): its pages are left out");
    // Later lookups (outline, destinations) take it as missing instead of failing again.
    if (number) FReadElsewhere[number] = nullptr;
    return nullptr;
  }
}

void TPDFDocument::SortPages() {
  std::stable_sort(FPages.begin(), FPages.end(),
                   [](const std::unique_ptr<TPDFPage>& A, const std::unique_ptr<TPDFPage>& B) {
                     return A->PageIndex < B->PageIndex;
                   });
}

// --- the outline ---

void TPDFDocument::ReadOutline(TPDFDictionary& Item, int32_t Level) {
  if (Level > 0) {
    THtTOCRec entry;
    entry.Title = HtEncodeEntities(TextOfString(Item.GetObject("Title"), Item.FObjNum, Item.FGenNum));
    entry.Level = Level;
    if (TPDFObject* dest = Item.GetObject("Dest")) {
      entry.Link = PdfCast<TPDFArray>(dest) ? PageLink(DestPageIndex(dest))
                                            : NamedDestinationLink(dest, Item.FObjNum, Item.FGenNum);
    } else if (auto* action = PdfCast<TPDFDictionary>(Item.GetObject("A")); action && action->HasKey("D")) {
      entry.Link = NamedDestinationLink(action->GetObject("D"), Item.FObjNum, Item.FGenNum);
    }
    TOC.push_back(std::move(entry));
  }
  auto* child = PdfCast<TPDFDictionary>(Item.GetObject("First"));
  if (child && Level >= kPdfMaxOutlineDepth) {
    ReportWarning("the outline is deeper than " + Num(kPdfMaxOutlineDepth) + " levels: the items below item " +
                  Num(Item.FObjNum) + " are left out");
    return;
  }
  // Deliberately each item once: a First or Next that leads back ends its list.
  for (; child; child = PdfCast<TPDFDictionary>(child->GetObject("Next"))) {
    if (!FOutlineSeen.insert(child).second) {
      ReportWarning("outline item " + Num(child->FObjNum) + " is met again: the list of items ends there");
      return;
    }
    if (++FOutlineItems > kPdfMaxOutlineItems) {
      if (FOutlineItems == kPdfMaxOutlineItems + 1)
        ReportWarning("the outline has more than " + Num(kPdfMaxOutlineItems) + " items: the rest are left out");
      return;
    }
    ReadOutline(*child, Level + 1);
  }
}

String TPDFDocument::NamedDestinationLink(TPDFObject* V, uint32_t ObjNum, uint32_t GenNum) {
  const bool named = IsStringObject(V) || (V && V->Kind() == TPDFKind::Name);
  TPDFObject* value = named ? FindNamedDestination(V, ObjNum, GenNum) : V;
  if (!value) return {};
  return PageLink(DestPageIndex(value));
}

TPDFObject* TPDFDocument::FindNamedDestination(TPDFObject* V, uint32_t ObjNum, uint32_t GenNum) {
  // Deliberately a name too (the destinations of ISO 32000-1, 12.3.2.3, in the
  // catalog's Dests dictionary): taken as no string, it would name no page at all.
  const bool isName = V && V->Kind() == TPDFKind::Name;
  if (!(IsStringObject(V) || isName) || !FDests) return nullptr;
  const std::string key =
      isName ? static_cast<TPDFNameObject*>(V)->Name() : platform::StringToUtf8(TextOfString(V, ObjNum, GenNum));
  TPDFObject* value = nullptr;
  if (auto* dests = PdfCast<TPDFDictionary>(FDests)) value = dests->GetObject(key);
  if (!value && !isName) value = FindDestName(KeyText(V));
  return value;
}

TPDFObject* TPDFDocument::FindDestName(const std::string& Name) {
  if (!FDestNamesRead) {
    FDestNamesRead = true;
    if (auto* root = PdfCast<TPDFDictionary>(FDests)) {
      std::unordered_set<const TPDFDictionary*> seen{root};
      IndexNameTree(*root, 0, seen);
    }
  }
  const auto it = FDestNames.find(Name);
  return it == FDestNames.end() ? nullptr : PdfResolve(it->second);
}

// The whole tree in order, each node once, the first pair of a key winning: the answer
// a search of every leaf's Names in order would give.
void TPDFDocument::IndexNameTree(TPDFDictionary& Node, int32_t Depth,
                                 std::unordered_set<const TPDFDictionary*>& Seen) {
  if (auto* names = PdfCast<TPDFArray>(Node.GetObject("Names"))) {
    for (size_t i = 0; i < names->Count(); i += 2) FDestNames.emplace(KeyText(names->Items(i)), names->Raw(i + 1));
    return;
  }
  auto* kids = PdfCast<TPDFArray>(Node.GetObject("Kids"));
  if (!kids) return;
  if (Depth >= kPdfMaxNameTreeDepth) {
    ReportWarning("the name tree of the destinations is deeper than " + Num(kPdfMaxNameTreeDepth) +
                  " levels: the names below node " + Num(Node.FObjNum) + " are not read");
    return;
  }
  for (size_t i = 0; i < kids->Count(); ++i)
    if (auto* kid = PdfCast<TPDFDictionary>(kids->Items(i)); kid && Seen.insert(kid).second)
      IndexNameTree(*kid, Depth + 1, Seen);
}

TPDFObject* TPDFDocument::FindInNameArray(std::string_view Name, TPDFArray* Names) {
  if (!Names) return nullptr;
  for (size_t i = 0; i < Names->Count(); i += 2)
    if (KeyText(Names->Items(i)) == Name) return Names->Items(i + 1);
  return nullptr;
}

// Deliberately -1 for any dictionary that is no page of the tree: the index kept in a
// dictionary's generation field would name page 0 for one read after the walk.
int32_t TPDFDocument::DestPageIndex(TPDFObject* Dest) const {
  if (auto* dictionary = PdfCast<TPDFDictionary>(Dest)) Dest = dictionary->GetObject("D");
  auto* array = PdfCast<TPDFArray>(Dest);
  if (!array || array->Count() == 0) return -1;
  auto* page = PdfCast<TPDFDictionary>(array->Items(0));
  if (!page) return -1;
  const auto it = FTreePages.find(page);
  return it == FTreePages.end() ? -1 : it->second;
}

// --- the whole document ---

void TPDFDocument::WriteAllPages(bool Straight) {
  StylePageLimit = PageCount() - 1;
  FHtmlLimit = EarlyStopLimit();
  struct TClearLimit {
    int64_t& Limit;
    ~TClearLimit() { Limit = 0; }
  } clear{FHtmlLimit};
  for (const std::unique_ptr<TPDFPage>& page : FPages) {
    if (Straight) page->WritePageHTML(Html);
    else Html.Add(page->GetHTML());
    CheckHtmlLimit(Html.TotalLength());
  }
  FHtmlLimit = 0;
  BuildStyles();
}

String TPDFDocument::GetHTML() {
  if (Html.TotalLength() == 0) WriteAllPages(false);
  const String text = Html.AsString();
  Html.Clear();
  return text;
}

// Joined straight into the one result: a long document's text is held twice at most
// (its chunks and the result), not four times through the temporaries of a sum.
String TPDFDocument::GetStyledHTML() {
  if (Html.TotalLength() == 0) WriteAllPages(true);
  constexpr std::u16string_view kOpen = u"<style>", kClose = u"</style>";
  String text;
  text.reserve(kOpen.size() + FStyles.size() + kClose.size() + static_cast<size_t>(Html.TotalLength()));
  text.append(kOpen).append(FStyles).append(kClose);
  const size_t at = text.size();
  text.resize(at + static_cast<size_t>(Html.TotalLength()));
  Html.SavetoBuffer(text.data() + at);
  Html.Clear();
  return text;
}

String TPDFDocument::AsText(const THtTextCallback& OnText) {
  if (!TextMode) {
    const String text = THtOfficeDocument::AsText(OnText);
    if (EmbedFonts) BuildStyles();
    return text;
  }
  StylePageLimit = PageCount() - 1;
  TFastString text(256000);
  for (const std::unique_ptr<TPDFPage>& page : FPages) {
    text.Add(page->AsText(THtTextCallback()));
    if (OnText && !OnText(this, text)) break;
  }
  return text.AsString();
}

void TPDFDocument::CheckHtmlLimit(int64_t Length) {
  if (FHtmlLimit <= 0 || FHtmlLimit >= Length) return;
  const int64_t limit = FHtmlLimit;
  FHtmlLimit = 0;
  Html.Clear();
  throw EHtOfficeTooLarge(std::string_view("The document is too large to be converted to HTML: more than " +
                                           Num(limit) + " characters"));
}

void TPDFDocument::WriteFixedStyles(TFastString& CSS) const {
  if (!FPages.empty()) {
    const TPDFPage& first = *FPages.front();
    const bool upright = first.Rotate == 0 || first.Rotate == 180;
    CSS.Add(u"@page {size:")
        .Add(PageSizeCss(upright ? first.Width : first.Height, upright ? first.Height : first.Width))
        .Add(u"; margin:0}\r\n");
  }
  CSS.Add(u"@media screen {.pdfpage{margin:10px;}}");
  CSS.Add(u".pdfpage{position:relative;background:white;overflow:hidden;transform-origin:50% 50%;} "
          u".pdfpage p {position:absolute;white-space:pre;transform-origin:0 0;margin:0 0;}\r\n");
  CSS.Add(u".pdfpage .ce {shape-rendering: crispEdges;} .pdfpage .ann p {margin:0} "
          u".pdfpage a {color:inherit; text-decoration:inherit;} .pdfpage .pdfformfield {white-space: pre-wrap}");
  CSS.Add(u".pdfpage image {position:absolute;left:0px;top:0px;width:1px;height:1px;transform-origin:0 0} "
          u".pdfpage svg {position:absolute;stroke:none;fill:none;white-space:pre}");
  CSS.Add(u".pdfpage text {unicode-bidi:bidi-override}");
}

void TPDFDocument::BuildStyles() {
  TFastString css(512000);
  WriteFixedStyles(css);
  if (EmbedFonts && !TextMode) BuildWebFonts(*this, css);
  FStyleIndexer->WriteCSS(css);
  FStyles = css.AsString();
}

}  // namespace vyk
