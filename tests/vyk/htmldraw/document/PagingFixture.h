// Paging fixtures: a small stand-in for paged line placement, which stacks the block
// children of each flow from the first one not printed, one line each, and stops before
// the first that crosses the page bottom; documents paged onto a recording canvas.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "fuzz/TextRunsFuzzEntry.h"
#include "tests/vyk/htmldraw/ElementFixture.h"
#include "vyk/htcanvas/FontCollection.h"
#include "vyk/htcanvas/MetaCanvas.h"
#include "vyk/htcanvas/MetaList.h"
#include "vyk/htcanvas/MetaRecords.h"
#include "vyk/htmldraw/element/ElementLayout.h"
#include "vyk/htmldraw/text/Flow.h"
#include "vyk/htmldraw/text/LineBlock.h"

namespace vyk::tests {

// Paged placement of block children while the object lives. AfterPass runs at the end of
// every flow's pass.
class TBlockPager {
 public:
  explicit TBlockPager(std::function<void(TFlow*)> AfterPass = {}) : FSaved(ElementLayoutSeams()) {
    After() = std::move(AfterPass);
    ElementLayoutSeams().CalcLines = &Lines;
  }
  ~TBlockPager() {
    ElementLayoutSeams() = FSaved;
    After() = {};
  }

 private:
  static std::function<void(TFlow*)>& After() {
    static std::function<void(TFlow*)> after;
    return after;
  }

  static bool Lines(TFlow* F, bool) {
    TElement* o = F->Owner;
    THtDocument* d = o->Document;
    // Running boxes (bands, footnotes) are laid out whole.
    const bool paged = d && d->Paged && d->Page >= 0 && o->BaseStyle() && o->BaseStyle()->Position() != epRunning;
    THtLineBlock* start = paged ? F->FirstNonPrintedBlock : F->FirstBlock;
    F->FirstBlocktoPrint = start;
    F->LastBlocktoPrint = nullptr;
    F->Line = 0;
    F->Lines.assign(1, THtLineInfo());
    const float room = paged ? d->PageBottom() - (o->SurfaceTop() + o->InnerRect().Top) : 1e9f;
    float y = 0;
    bool placed = false;
    for (THtLineBlock* b = start; b; b = b->NextBlock()) {
      TElement* e = b->E;
      if (!e || e == o || e->Parent() != o || b->Flags.Contains(trfText) || !e->BaseStyle() ||
          e->BaseStyle()->Display() != dsBlock || e->BaseStyle()->Position() != epStatic)
        continue;
      b->Left = 0;
      b->Top = y;
      e->SetFlag(efCompletelyDrawn, true);
      e->CalcLayout();
      const float h = e->CalcHeight();
      if (paged && placed && y + h > room + 0.01f) {
        F->LastBlocktoPrint = b;
        o->SetFlag(efCompletelyDrawn, false, true, false, nullptr);
        break;
      }
      THtLineInfo& line = F->Lines[size_t(F->Line)];
      line.Y = y;
      line.Height = h;
      line.IsBlock = true;
      line.FirstBox = b;
      b->Line = F->Line;
      F->Lines.emplace_back();
      ++F->Line;
      y += h;
      F->Lines.back().Y = y;
      placed = true;
      if (paged) d->PageHasBlockContent = true;
      if (!e->HasFlag(efCompletelyDrawn)) {
        F->LastBlocktoPrint = b->NextBlock();
        o->SetFlag(efCompletelyDrawn, false, true, false, nullptr);
        break;
      }
    }
    F->ContentBottom = y;
    if (After()) After()(F);
    return true;
  }

  TElementLayoutSeams FSaved;
};

// A sheet of 384 x 288 px (101.6 x 76.2 mm): with the default 15 px margins 258 px of
// height, two 100 px blocks a page.
constexpr float kSheetW = 101.6f, kSheetH = 76.2f;

inline String Blocks(int32_t Count, int32_t Height = 100) {
  String html = u"<body style='margin:0'>";
  for (int32_t i = 0; i < Count; ++i) {
    const std::string color = std::to_string(10 + i);
    html += platform::Utf8ToString("<div id=b" + std::to_string(i) + " style='height:" + std::to_string(Height) +
                                   "px; background: rgb(" + color + ",0,0)'></div>");
  }
  return html + u"</body>";
}

// The colours of a PageFills entry without their tops.
inline std::string Colours(const std::string& Fills) {
  std::string out;
  bool skipping = false;
  for (char c : Fills) {
    if (c == '@') skipping = true;
    else if (c == ' ') skipping = false;
    if (!skipping) out += c;
  }
  return out;
}

struct TPagedDocument : TTestDocument {
  explicit TPagedDocument(const String& Html, const std::function<void(THtDocument&)>& Setup = {})
      : TTestDocument(Html, Setup) {
    Doc->Surface = &Canvas;
  }
  ~TPagedDocument() { Doc->Surface = nullptr; }

  // Per page, the filled rectangles in drawing order as "red@top", the top on the sheet
  // (the recorded moves, which are plain translations here, added).
  std::vector<std::string> PageFills() {
    std::vector<std::string> pages;
    for (int32_t i = 0; i < Canvas.PageCount(); ++i) {
      std::string fills;
      std::vector<float> saved;
      float dy = 0;
      auto* page = dynamic_cast<THtPageMeta*>(Canvas.GetPage(i));
      for (int32_t j = 0; page && j < page->Meta->Count(); ++j) {
        THtMetaCanvasRec* rec = page->Meta->GetRec(j);
        if (auto* m = dynamic_cast<THtMetaMatrixRec*>(rec)) dy += m->M.a32();
        if (auto* st = dynamic_cast<THtMetaStateRec*>(rec)) {
          if (st->Save) {
            saved.push_back(dy);
          } else if (!saved.empty()) {
            dy = saved.back();
            saved.pop_back();
          }
        }
        if (auto* r = dynamic_cast<THtMetaRectRec*>(rec); r && r->Fill)
          fills += (fills.empty() ? "" : " ") + std::to_string((r->BrushColor >> 16) & 0xFF) + "@" +
                   std::to_string(int(r->Y + dy));
      }
      pages.push_back(fills);
    }
    return pages;
  }

  // Per page, the recorded texts in drawing order, joined by "|".
  std::vector<std::string> PageTexts() {
    std::vector<std::string> pages;
    for (int32_t i = 0; i < Canvas.PageCount(); ++i) {
      std::string texts;
      auto* page = dynamic_cast<THtPageMeta*>(Canvas.GetPage(i));
      for (int32_t j = 0; page && j < page->Meta->Count(); ++j)
        if (auto* t = dynamic_cast<THtMetaTextRec*>(page->Meta->GetRec(j)))
          texts += (texts.empty() ? "" : "|") + platform::StringToUtf8(t->Text);
      pages.push_back(texts);
    }
    return pages;
  }

  THtMetaCanvas Canvas;
};

// The documents of a fixture file, each starting at a "<!-- document: name -->" comment:
// Each(name, html) in file order; answers how many there were.
inline int32_t ForEachFixtureDocument(const std::string& All,
                                      const std::function<void(const std::string&, const std::string&)>& Each) {
  const std::string mark = "<!-- document: ";
  int32_t documents = 0;
  for (size_t at = All.find(mark); at != std::string::npos;) {
    const size_t nameEnd = All.find(" -->", at);
    if (nameEnd == std::string::npos) break;
    const std::string name = All.substr(at + mark.size(), nameEnd - at - mark.size());
    const size_t next = All.find(mark, nameEnd);
    Each(name, All.substr(nameEnd + 4, next == std::string::npos ? std::string::npos : next - nameEnd - 4));
    at = next;
    ++documents;
  }
  return documents;
}

// A paged document whose text measures 8 px a character and 20 px a line, whatever the
// fonts installed.
struct TFixedPitchPages {
  explicit TFixedPitchPages(const String& Html)
      : Fonts(&fuzz::FixedPitchCanvasClass, false), Doc(Html, [&](THtDocument& D) {
          D.CanvasClass = &fuzz::FixedPitchCanvasClass;
          D.FontCollection = &Fonts;
        }) {}
  THtFontCollection Fonts;
  TPagedDocument Doc;
};

}  // namespace vyk::tests
