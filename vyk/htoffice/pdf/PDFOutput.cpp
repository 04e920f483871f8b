#include "vyk/htoffice/pdf/PDFOutput.h"

#include <algorithm>
#include <cmath>

#include "vyk/htcanvas/CustomPath.h"
#include "vyk/htcanvas/MatrixData.h"
#include "vyk/htdictionary.h"
#include "vyk/htoffice/pdf/PDFArray.h"
#include "vyk/htoffice/pdf/PDFDictionary.h"
#include "vyk/htoffice/pdf/PDFDocument.h"
#include "vyk/htoffice/pdf/PDFPage.h"
#include "vyk/htoffice/pdf/PDFTextStrings.h"
#include "vyk/htoffice/pdf/PDFWarnings.h"

namespace vyk {

namespace {

std::u16string_view ClipKey(const TObject* Object) { return static_cast<const TPDFClip*>(Object)->Key; }

// The class of an object as the annotation warning names it.
const char* ObjectClassName(const TPDFObject& Object) {
  switch (Object.Kind()) {
    case TPDFKind::String:
      return "TPDFStringObject";
    case TPDFKind::HexString:
      return "TPDFHexString";
    case TPDFKind::Number:
      return "TPDFNumberObject";
    case TPDFKind::Name:
      return "TPDFNameObject";
    case TPDFKind::Boolean:
      return "TPDFBooleanObject";
    case TPDFKind::Dictionary:
      return "TPDFDictionary";
    case TPDFKind::Array:
      return "TPDFArray";
    case TPDFKind::Stream:
      return "TPDFStreamObject";
    case TPDFKind::Indirect:
      return "TPDFIndirectObject";
    case TPDFKind::Ref:
      return "TPDFObjectRef";
    case TPDFKind::Object:
      break;
  }
  return "TPDFObject";
}

}  // namespace

TPDFOutput::TPDFOutput(TPDFDocument* ADocument, TPDFPage* APage)
    : Document(ADocument),
      Page(APage),
      Clips(std::make_unique<THtObjectDictionary>(1023, true, ClipKey)),
      ScratchPath(std::make_unique<THtCustomPath>(false)) {}

TPDFOutput::~TPDFOutput() = default;

bool TPDFOutput::CountsSize() const { return HTMLMode && Document && Document->FHtmlLimit > 0; }

TPDFOutputItem* TPDFOutput::AddItem(uint8_t Kind) {
  if (CountsSize()) {
    for (; CountedItems < static_cast<int32_t>(OutputItems.size()); ++CountedItems)
      CountedSize += ItemSize(OutputItems[static_cast<size_t>(CountedItems)]);
    CheckSize(0);
  }
  if (Kind == okPath || Kind == okImage || Kind == okGroupStart) WriteSettledShapes();
  if (Kind != okText) StrikeText.clear();
  TPDFOutputItem& item = OutputItems.emplace_back();
  item.Kind = Kind;
  return &item;
}

TPDFOutputItem* TPDFOutput::LastItem() { return OutputItems.empty() ? nullptr : &OutputItems.back(); }

int64_t TPDFOutput::ItemSize(const TPDFOutputItem& Item) {
  switch (Item.Kind) {
    case okText:
      return static_cast<int64_t>(Item.Head.size() + Item.Body.size() + Item.Tail.size() + 1);
    case okPath:
    case okImage:
      return static_cast<int64_t>(Item.Head.size() + Item.Body.size() + Item.PathData.size() + Item.BodyEnd.size() +
                                  Item.Tail.size() + 1);
    default:
      // Deliberately counted too: a page of endless clip groups is written as much as
      // one of endless paths.
      return static_cast<int64_t>(Item.Head.size() + Item.Body.size() + 1);
  }
}

int64_t TPDFOutput::LastItemSize() const {
  if (OutputItems.empty() || static_cast<int32_t>(OutputItems.size()) - 1 < CountedItems) return 0;
  return ItemSize(OutputItems.back());
}

void TPDFOutput::CheckSize(int64_t Extra) {
  if (Document) Document->CheckHtmlLimit(CountedSize + Document->Html.TotalLength() + Extra);
}

void TPDFOutput::WarnOnce(const std::string& Key, const std::string& Text) {
  if (FWarned.size() > 256 || !FWarned.insert(Key).second) return;
  ReportPageWarning(Document, Page, Text);
}

void TPDFOutput::SetClipPath(THtCustomPath& Path, bool EvenOdd) {
  // Plain text has no drawing to clip, and its items would never be written.
  if (!HTMLMode) return;
  const String text = Path.AsString();
  if (text == PendingClip && (text.empty() || EvenOdd == PendingClipEvenOdd)) return;
  if (ClipDepth >= kPdfMaxClipDepth) {
    WarnOnce("clip depth", "its content nests more than " + std::to_string(kPdfMaxClipDepth) +
                               " clip paths: the deeper ones are skipped");
    return;
  }
  if (!PendingClip.empty()) OpenPendingClip();
  ++ClipDepth;
  PendingClip = text;
  PendingClipEvenOdd = EvenOdd;
  PendingClipIsRect = Path.IsRect();
  if (PendingClipIsRect) Path.GetBounds(PendingClipRect, nullptr);
}

void TPDFOutput::OpenPendingClip() {
  if (PendingClip.empty()) return;
  FlushText();
  const String key = PendingClipEvenOdd ? PendingClip + u"*" : PendingClip;
  TObject* found = nullptr;
  TPDFClip* clip = nullptr;
  if (Clips->TryGetValue(key, found)) {
    clip = static_cast<TPDFClip*>(found);
    // The last group closed on the same clip: it is continued instead of a new one.
    if (OutputItems.size() >= 2 && OutputItems.back().Kind == okGroupEnd) {
      int32_t depth = 0;
      const size_t stop = OutputItems.size() > kPdfMaxReopenWalk + 1 ? OutputItems.size() - 1 - kPdfMaxReopenWalk : 0;
      for (size_t i = OutputItems.size() - 1; i-- > stop;) {
        const TPDFOutputItem& item = OutputItems[i];
        if (item.Kind == okGroupEnd) {
          ++depth;
        } else if (item.Kind == okGroupStart) {
          if (depth == 0) {
            if (item.ClipId == clip->Id) {
              OutputItems.pop_back();
              if (CountedItems > static_cast<int32_t>(OutputItems.size()))
                CountedItems = static_cast<int32_t>(OutputItems.size());
              PendingClip.clear();
              return;
            }
            break;
          }
          --depth;
        }
      }
    }
  } else {
    auto made = std::make_unique<TPDFClip>();
    made->PathData = PendingClip;
    made->Key = key;
    made->EvenOdd = PendingClipEvenOdd;
    made->Id = Document ? Document->FClipCounter++ : 0;
    clip = made.release();
    Clips->AddObject(clip);
  }
  TPDFOutputItem* item = AddItem(okGroupStart);
  item->ClipId = clip->Id;
  item->Head = u"<g clip-path=\"url(#cl" + platform::Utf8ToString(std::to_string(clip->Id)) + u")\">";
  PendingClip.clear();
}

// The interpreter's part at Q: a pending clip was never opened and needs no end.
void TPDFOutput::CloseClipGroups(int32_t SavedDepth) {
  if (SavedDepth >= ClipDepth) return;
  if (!PendingClip.empty()) {
    PendingClip.clear();
    --ClipDepth;
  }
  for (; SavedDepth < ClipDepth; --ClipDepth) AddItem(okGroupEnd)->Body = u"</g>";
  PendingClipIsRect = false;
}

namespace {

// Path text is ASCII (commands and numbers) and is kept 8-bit; anything else would go
// to Body, the item's PathData widened there first so that the order stays.
void AppendPathText(TPDFOutputItem& Item, std::u16string_view Text) {
  const bool ascii = std::all_of(Text.begin(), Text.end(), [](char16_t C) { return C < 0x80; });
  if (ascii && Item.Body.empty()) {
    Item.PathData.reserve(Item.PathData.size() + Text.size());
    for (const char16_t c : Text) Item.PathData += static_cast<char>(c);
    return;
  }
  if (!Item.PathData.empty()) {
    Item.Body.append(Item.PathData.begin(), Item.PathData.end());
    std::string().swap(Item.PathData);
  }
  Item.Body += Text;
}

}  // namespace

void TPDFOutput::AddPath(const String& Head, THtCustomPath& Path, const THtMatrixData* Matrix, bool ForceNew) {
  OpenPendingClip();
  if (Matrix) Path.Transform(*Matrix);
  TPDFOutputItem* last = nullptr;
  size_t lastIndex = 0;
  for (size_t i = OutputItems.size(); i-- > 0;)
    if (OutputItems[i].Kind != okText) {
      last = &OutputItems[i];
      lastIndex = i;
      break;
    }
  if (!ForceNew && last && last->Kind == okPath && last->Head == Head) {
    const String data = Path.AsString();
    AppendPathText(*last, u" ");
    AppendPathText(*last, data);
    // An item counted already grows here: its growth is counted as it comes, so that
    // one element of many merged paths is held to the limit too.
    if (CountsSize()) {
      if (static_cast<int64_t>(lastIndex) < CountedItems) CountedSize += static_cast<int64_t>(data.size()) + 1;
      CheckSize(LastItemSize());
    }
    return;
  }
  TPDFOutputItem* item = AddItem(okPath);
  item->Head = Head;
  AppendPathText(*item, Path.AsString());
  item->BodyEnd = u"\"";
  item->Tail = u"/>";
  if (CountsSize()) CheckSize(LastItemSize());
}

namespace {

constexpr float kLinkBandPx = 64;
// Texts and links taller than this many bands are checked against everything.
constexpr int64_t kMaxLinkBands = 4096;

// The bands of a rectangle's height, false when it is not finite or too tall. Two
// rectangles that overlap (HtRectsOverlapS) share a band: overlap needs their vertical
// extents to meet, inverted rectangles included.
bool LinkBands(const TRectF& R, int32_t& First, int32_t& Last) {
  const float lo = std::min(R.Top, R.Bottom), hi = std::max(R.Top, R.Bottom);
  if (!std::isfinite(lo) || !std::isfinite(hi)) return false;
  const double first = std::floor(double(lo) / kLinkBandPx), last = std::floor(double(hi) / kLinkBandPx);
  if (last - first >= double(kMaxLinkBands) || first < -1e9 || last > 1e9) return false;
  First = int32_t(first);
  Last = int32_t(last);
  return true;
}

}  // namespace

void TPDFOutput::IndexTextItems() {
  // Items only come at the end, but a reopened clip group takes the last one back.
  if (FTextScanned > OutputItems.size()) {
    FTextItems.clear();
    FTextBands.clear();
    FWideTexts.clear();
    FTextScanned = 0;
  }
  for (; FTextScanned < OutputItems.size(); ++FTextScanned) {
    const TPDFOutputItem& item = OutputItems[FTextScanned];
    if (item.Kind != okText) continue;
    const auto index = uint32_t(FTextScanned);
    FTextItems.push_back(index);
    int32_t first = 0, last = 0;
    if (!LinkBands(item.ItemBounds, first, last)) {
      FWideTexts.push_back(index);
      continue;
    }
    for (int32_t band = first; band <= last; ++band) FTextBands[band].push_back(index);
  }
}

void TPDFOutput::SetLinkTarget(const TRectF& Rect, const String& Href) {
  IndexTextItems();
  const auto link = [&](uint32_t I) {
    TPDFOutputItem& item = OutputItems[I];
    if (item.Kind == okText && HtRectsOverlapS(item.ItemBounds, Rect)) item.Href = Href;
  };
  int32_t first = 0, last = 0;
  if (!LinkBands(Rect, first, last)) {
    for (const uint32_t i : FTextItems) link(i);
    return;
  }
  for (const uint32_t i : FWideTexts) link(i);
  for (int32_t band = first; band <= last; ++band)
    if (const auto it = FTextBands.find(band); it != FTextBands.end())
      for (const uint32_t i : it->second) link(i);
}

int32_t TPDFOutput::NextGradientId() { return Document ? Document->FGradientCounter++ : 0; }

void TPDFOutput::WriteAnnotations() {
  if (!Page || !Page->PageDict || !Page->PageDict->HasKey("Annots")) return;
  TPDFObject* annots = Page->PageDict->GetObject("Annots");
  if (auto* array = PdfCast<TPDFArray>(annots)) {
    WriteAnnotations(*array, Document ? Document->FCurrentPageMatrix : HtIdentityMatrix());
    return;
  }
  if (!annots) return;
  ReportPageWarning(Document, Page,
                    std::string("/Annots is a ") + ObjectClassName(*annots) +
                        ", not an array: the annotations of the page are skipped");
}

void TPDFOutput::WriteDefinitions() {
  if (Clips->Count() == 0 && ExtraDefs.empty()) return;
  SVGBuffer.Add(u"<defs>");
  int32_t cursor = 0;
  while (TObject* object = Clips->Next(cursor)) {
    const auto* clip = static_cast<const TPDFClip*>(object);
    SVGBuffer.Add(u"<clipPath id=\"cl").Add(clip->Id).Add(u"\"><path d=\"").Add(clip->PathData);
    SVGBuffer.Add(clip->EvenOdd ? u"\" clip-rule=\"evenodd\"/></clipPath>" : u"\"/></clipPath>");
  }
  SVGBuffer.Add(ExtraDefs).Add(u"</defs>");
}

namespace {

// The item's texts let go (the kind and bounds stay).
void EmptyItem(TPDFOutputItem& Item) {
  String().swap(Item.Head);
  String().swap(Item.Tail);
  String().swap(Item.Body);
  std::string().swap(Item.PathData);
  String().swap(Item.BodyEnd);
  String().swap(Item.Href);
}

}  // namespace

void TPDFOutput::WriteShapes(size_t End, TPDFHtmlBuffer& Out) {
  const auto done = [this](TPDFOutputItem& Item) {
    if (ReleaseWrittenItems) EmptyItem(Item);
  };
  size_t i = FShapesWritten;
  for (; i < End; ++i) {
    TPDFOutputItem& item = OutputItems[i];
    if (item.Kind == okText) continue;
    // A group of one path is the path with the clip as its attribute; so is a group
    // the page ends inside after one path.
    if (item.Kind == okGroupStart && i + 1 < OutputItems.size() && OutputItems[i + 1].Kind == okPath &&
        (i + 2 == OutputItems.size() || OutputItems[i + 2].Kind == okGroupEnd)) {
      TPDFOutputItem& path = OutputItems[i + 1];
      Out.Add(path.Head).Add(path.Body).AddAscii(path.PathData).Add(path.BodyEnd);
      Out.Add(u" clip-path=\"url(#cl").Add(item.ClipId).Add(u")\"").Add(path.Tail).AddChar(u'\r');
      done(item);
      done(path);
      if (i + 2 < OutputItems.size()) done(OutputItems[i + 2]);
      i += 2;
      continue;
    }
    if (item.Kind == okGroupStart) ++FOpenGroups;
    if (item.Kind == okGroupEnd) {
      if (FOpenGroups == 0) {
        done(item);
        continue;
      }
      --FOpenGroups;
    }
    Out.Add(item.Head).Add(item.Body).AddAscii(item.PathData).Add(item.BodyEnd).Add(item.Tail).AddChar(u'\r');
    done(item);
  }
  FShapesWritten = std::max(FShapesWritten, i);
}

void TPDFOutput::WriteSettledShapes() {
  if (!ReleaseWrittenItems || !HTMLMode || OutputItems.size() < 2) return;
  // A group's start looks at the two items after it.
  WriteShapes(OutputItems.size() - 2, ShapesBuffer);
}

void TPDFOutput::WriteItems() {
  SVGBuffer.Grab(ShapesBuffer);
  WriteShapes(OutputItems.size(), SVGBuffer);
  // Groups the page leaves open are closed after its last item, so that the markup
  // stays balanced.
  for (; FOpenGroups > 0; --FOpenGroups) SVGBuffer.Add(u"</g>\r");
  // The page's text in reading order: the svg draws every text after the shapes, so
  // only the order among texts changes, and with it what a reader copies.
  std::vector<size_t> texts;
  std::vector<TRectF> boxes;
  for (size_t i = 0; i < OutputItems.size(); ++i) {
    const TPDFOutputItem& item = OutputItems[i];
    if (item.Kind != okText || item.Html) continue;
    texts.push_back(i);
    const TRectF& r = item.ItemBounds;
    boxes.push_back({std::min(r.Left, r.Right), std::min(r.Top, r.Bottom), std::max(r.Left, r.Right),
                     std::max(r.Top, r.Bottom)});
  }
  const std::vector<size_t> reading = TextReadingOrder(boxes);
  std::vector<size_t> written;
  written.reserve(OutputItems.size());
  for (const size_t k : reading) written.push_back(texts[k]);
  for (size_t i = 0; i < OutputItems.size(); ++i)
    if (OutputItems[i].Kind == okText && OutputItems[i].Html) written.push_back(i);
  for (const size_t i : written) {
    TPDFOutputItem& item = OutputItems[i];
    const String href = item.Href.empty() ? String() : SafeHref(item.Href);
    TFastString& out = item.Html ? HtmlBuffer : TextBuffer;
    if (!href.empty()) out.Add(u"<a href=\"").Add(href).Add(u"\">");
    out.Add(item.Head).Add(item.Body).Add(item.Tail).AddChar(u'\r');
    if (!href.empty()) out.Add(u"</a>");
    if (ReleaseWrittenItems) EmptyItem(item);
  }
}

void TPDFOutput::Finish() {
  FlushText();
  WriteAnnotations();
  WriteDefinitions();
  WriteItems();
}

}  // namespace vyk
