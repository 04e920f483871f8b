// Export of a recording canvas's pages through a paged exporter: one page per sheet in
// print order, or n-up sheets that place several scaled pages on one, with the link
// anchors the exporter asks for.
#include <algorithm>
#include <set>
#include <span>
#include <string>

#include "vyk/htcanvas/MetaCanvas.h"
#include "vyk/htcanvas/MetaRecords.h"
#include "vyk/htcanvas/PagedExporter.h"
#include "vyk/htutils/ByteConversions.h"

namespace vyk {

namespace {

int32_t HexDigit(uint8_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The text with its %XX escapes decoded as UTF-8 bytes; empty when there is no "%",
// a "%" without two hexadecimal digits, or bytes that are not UTF-8.
String PercentDecoded(std::u16string_view Text) {
  if (Text.find(u'%') == std::u16string_view::npos) return {};
  const THtBytes bytes = HtStrToUTF8Bytes(Text);
  std::string out;
  out.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] != '%') {
      out.push_back(static_cast<char>(bytes[i]));
      continue;
    }
    const int32_t hi = i + 1 < bytes.size() ? HexDigit(bytes[i + 1]) : -1;
    const int32_t lo = i + 2 < bytes.size() ? HexDigit(bytes[i + 2]) : -1;
    if (hi < 0 || lo < 0) return {};
    out.push_back(static_cast<char>(hi * 16 + lo));
    i += 2;
  }
  const String decoded = platform::Utf8ToString(out);
  // Invalid sequences come back as U+FFFD and so do not encode to the same bytes.
  if (platform::StringToUtf8(decoded) != out) return {};
  return decoded;
}

// The anchors among the lists' link records that some link of the lists points at.
std::vector<String> CollectLinkAnchors(std::span<THtMetaList* const> Lists) {
  std::set<String> targets;
  for (THtMetaList* list : Lists)
    for (int32_t i = 0; i < list->Count(); ++i) {
      THtMetaCanvasRec* rec = list->GetRec(i);
      if (!rec || rec->RecClass() != THtMetaRecClass::Link) continue;
      auto* link = static_cast<THtMetaLinkRec*>(rec);
      if (link->IsAnchor || link->Href.size() <= 1 || link->Href[0] != u'#') continue;
      const std::u16string_view name = std::u16string_view(link->Href).substr(1);
      targets.emplace(name);
      if (String decoded = PercentDecoded(name); !decoded.empty()) targets.insert(std::move(decoded));
    }
  if (targets.empty()) return {};
  std::set<String> anchors;
  for (THtMetaList* list : Lists)
    for (int32_t i = 0; i < list->Count(); ++i) {
      THtMetaCanvasRec* rec = list->GetRec(i);
      if (!rec || rec->RecClass() != THtMetaRecClass::Link) continue;
      auto* link = static_cast<THtMetaLinkRec*>(rec);
      if (link->IsAnchor && targets.contains(link->Href)) anchors.insert(link->Href);
    }
  return {anchors.begin(), anchors.end()};
}

void HandOverLinkAnchors(THtPagedExporter* AExporter, std::span<THtMetaList* const> Lists) {
  if (AExporter->WantsLinkAnchors()) AExporter->SetLinkAnchors(CollectLinkAnchors(Lists));
}

}  // namespace

void THtMetaCanvas::BuildSheets() {
  Multipages.clear();
  FSheetRecords.clear();
  const int32_t across = std::max(HPages(), 1);
  const int32_t down = std::max(VPages(), 1);
  const int32_t perSheet = across * down;
  const int32_t wp = PageWidthPixels(), hp = PageHeightPixels();
  const bool portrait = hp >= wp;
  const bool turned = (MultipageOrientation() == coLandscape && portrait) ||
                      (MultipageOrientation() == coPortrait && !portrait);
  const double sheetW = turned ? hp : wp;
  const double sheetH = turned ? wp : hp;
  const double cellW = sheetW / across, cellH = sheetH / down;
  // Deliberately scaled to fit a cell on both axes, whatever the layout: a fixed
  // scale for four pages, or the page's aspect ratio otherwise, let pages of 3 x 3 or
  // turned 2 x 2 sheets run over their neighbours.
  double scale = 1;
  if (wp > 0 && hp > 0) scale = std::min(cellW / wp, cellH / hp);
  const auto s = static_cast<float>(scale);

  THtMetaList* sheet = nullptr;
  for (int32_t j = 0; j < PageCount(); ++j) {
    auto* page = dynamic_cast<THtPageMeta*>(GetPage(j));
    if (!page) continue;
    const int32_t e = j % perSheet;
    if (e == 0 || !sheet) {
      Multipages.push_back(std::make_unique<THtMetaList>(false));
      sheet = Multipages.back().get();
    }
    THtMatrixData m;
    // Each page in its own row and column: the vertical step is a row's height.
    m.Init(s, 0, 0, s, static_cast<float>(cellW * (e % across)), static_cast<float>(cellH * (e / across)));
    FSheetRecords.push_back(std::make_unique<THtMetaStateRec>(true));
    sheet->Add(FSheetRecords.back().get());
    FSheetRecords.push_back(std::make_unique<THtMetaMatrixRec>(m));
    sheet->Add(FSheetRecords.back().get());
    for (int32_t k = 0; k < page->Meta->Count(); ++k) sheet->Add(page->Meta->GetRec(k));
    FSheetRecords.push_back(std::make_unique<THtMetaStateRec>(false));
    sheet->Add(FSheetRecords.back().get());
  }
}

THtExportResult THtMetaCanvas::ExportTo(THtPagedExporter* AExporter) {
  AExporter->BeginDocument();
  THtExportResult result = THtExportResult::Complete;
  try {
    bool rendered = true;
    if (MultipageOrientation() == coDefault) {
      std::vector<THtPageMeta*> pages;
      auto take = [&](int32_t Index) {
        auto* page = dynamic_cast<THtPageMeta*>(GetPage(Index));
        if (page && !page->Disabled) pages.push_back(page);
      };
      if (!PrintOrder.empty())
        for (int32_t index : PrintOrder) take(index);
      else
        for (int32_t i = 0; i < PageCount(); ++i) take(i);
      std::vector<THtMetaList*> lists;
      for (THtPageMeta* page : pages) lists.push_back(page->Meta.get());
      HandOverLinkAnchors(AExporter, lists);
      for (THtPageMeta* page : pages)
        if (!(rendered = AExporter->RenderPage(page->Meta.get(), page->WidthPx, page->HeightPx))) break;
    } else {
      BuildSheets();
      std::vector<THtMetaList*> lists;
      for (auto& sheet : Multipages) lists.push_back(sheet.get());
      HandOverLinkAnchors(AExporter, lists);
      const bool portrait = PageHeightPixels() >= PageWidthPixels();
      const bool turned = (MultipageOrientation() == coLandscape && portrait) ||
                          (MultipageOrientation() == coPortrait && !portrait);
      const int32_t w = turned ? PageHeightPixels() : PageWidthPixels();
      const int32_t h = turned ? PageWidthPixels() : PageHeightPixels();
      for (THtMetaList* sheet : lists)
        if (!(rendered = AExporter->RenderPage(sheet, w, h))) break;
    }
    // A spent budget is no error, but the caller must hear that pages are missing.
    if (!rendered) result = AExporter->OutOfTime() ? THtExportResult::OutOfTime : THtExportResult::Stopped;
  } catch (...) {
    AExporter->EndDocument();
    throw;
  }
  AExporter->EndDocument();
  return result;
}

}  // namespace vyk
