// A page of all 187 preset shapes, each drawn by the geometry engine with a fill, a
// stroke and a text box, converts through the HTML-to-PDF driver: the PDF is sound, each
// shape's caption is there, and its pages (rendered with pdftoppm) show every shape's
// stroke and, where the preset fills, its fill above the caption.
//
// With TESSIVO_PRESET_PAGE_DIR set, the page, the PDF and the page pictures are kept
// there: scripts/generate/preset_shapes_compare.sh sets it to put the pages beside
// LibreOffice's rendering of the same presets.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tarnel/xVyk.h"
#include "tests/support/TestSupport.h"
#include "tests/tarnel/PdfTestSupport.h"
#include "vyk/htoffice/drawing/Shape.h"
#include "vyk/htoffice/drawing/ShapeLibrary.h"
#include "vyk/htxml/XMLNode.h"

namespace tarnel::tests {
namespace {

using platform::String;

// A4 at 96 pixels per inch, one pixel a CSS pixel.
constexpr int kPageWidthPx = 794, kPageHeightPx = 1123;
// Wide cells: the leader lines of the callouts reach up to half a shape past its box.
constexpr int kColumns = 3, kRowsPerPage = 8, kCellWidth = 250;
// The shape's box and the fill and stroke every shape is drawn with.
constexpr int kShapeWidth = 100, kShapeHeight = 50;
constexpr uint32_t kFill = 0x4F81BD, kStroke = 0xC0504D;

struct TPreset {
  std::string Name;
  // Some path of the preset fills an area: it is filled and draws two segments or more
  // (a close counting as one).
  bool Fills = false;
};

// Presets whose strokes do not show: the definition draws their lines first and then
// the filled square over them.
const char* const kStrokesCovered[] = {"chartPlus", "chartStar", "chartX"};

std::vector<TPreset> Presets() {
  std::vector<TPreset> out;
  const vyk::THtXMLNode* root = vyk::PresetShapeLibrary()->FRoot.get();
  for (int32_t i = 0; i < root->Count(); ++i) {
    const vyk::THtNode* preset = root->GetNode(i);
    if (preset->Tag().empty()) continue;
    TPreset p{platform::StringToUtf8(preset->Tag())};
    if (const vyk::THtNode* paths = preset->NodebyName(u"pathLst"))
      for (int32_t k = 0; k < paths->Count(); ++k) {
        const vyk::THtNode* path = paths->GetNode(k);
        if (path->Tag().empty() || path->GetAttribute(u"fill") == u"none") continue;
        int32_t segments = 0;
        for (int32_t c = 0; c < path->Count(); ++c) segments += path->GetNode(c)->Tag() != u"moveTo";
        if (segments >= 2) p.Fills = true;
      }
    out.push_back(p);
  }
  return out;
}

// The page: one table of captioned shapes per sheet.
std::string PresetPage(const std::vector<TPreset>& Presets) {
  std::string html =
      std::string(
          "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><style>"
          "body { margin: 0; font: 10px 'Liberation Sans' } table { border-collapse: collapse; margin: 0 auto }") +
      "td { width: " + std::to_string(kCellWidth) +
      "px; height: 118px; padding: 0; text-align: center; vertical-align: top }"
      "svg { display: block; margin: 12px auto 4px auto; overflow: visible }"
      ".sheet { page-break-after: always } .sheet:last-child { page-break-after: auto }"
      "</style></head><body>";
  int32_t images = 0;
  for (size_t i = 0; i < Presets.size(); ++i) {
    if (i % (kColumns * kRowsPerPage) == 0)
      html += i == 0 ? "<div class=sheet><table>" : "</table></div><div class=sheet><table>";
    if (i % kColumns == 0) html += "<tr>";
    const String name = platform::Utf8ToString(Presets[i].Name);
    vyk::TOOShape shape(vyk::PresetShapeLibrary()->ShapeNode(name)->Code(), u"");
    String svg;
    shape.AsSVG(svg, {0, 0, kShapeWidth, kShapeHeight}, u"#4f81bd", u"#c0504d", u"1.5px", images, {}, u"",
                u"<div style=\"font: 8px 'Liberation Sans'; color: #ffffff; text-align: center\">Tx</div>", 0);
    html += "<td>" + platform::StringToUtf8(svg) + "<div>" + Presets[i].Name + "</div></td>";
    if (i % kColumns == kColumns - 1 || i + 1 == Presets.size()) html += "</tr>";
  }
  return html + "</table></div></body></html>";
}

struct TWordBox {
  int Page;
  double Left, Top, Right, Bottom;  // points
};

// The words pdftotext -bbox finds, by their text, in page order.
std::multimap<std::string, TWordBox> Words(const std::filesystem::path& Pdf) {
  std::multimap<std::string, TWordBox> out;
  std::istringstream rows(RunTool("pdftotext -bbox '" + Pdf.string() + "' -"));
  const std::regex word(R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
  int page = 0;
  for (std::string row; std::getline(rows, row);) {
    if (row.find("<page ") != std::string::npos) ++page;
    std::smatch m;
    if (std::regex_search(row, m, word))
      out.insert({m[5], {page, std::stod(m[1]), std::stod(m[2]), std::stod(m[3]), std::stod(m[4])}});
  }
  return out;
}

bool Near(const uint8_t* P, uint32_t Color, int Tolerance) {
  return std::abs(P[0] - int(Color >> 16 & 0xFF)) <= Tolerance &&
         std::abs(P[1] - int(Color >> 8 & 0xFF)) <= Tolerance && std::abs(P[2] - int(Color & 0xFF)) <= Tolerance;
}

TEST(PresetShapesPage, EveryPresetConvertsThroughTheHtmlToPdfRoad) {
  const ::tests::TempDir temp;
  const char* keep = std::getenv("TESSIVO_PRESET_PAGE_DIR");
  const std::filesystem::path dir = keep && *keep ? std::filesystem::path(keep) : temp.Path();
  std::filesystem::create_directories(dir);
  const std::vector<TPreset> presets = Presets();
  ASSERT_EQ(presets.size(), 187u);
  ::tests::WriteFileText(dir / "presets.html", PresetPage(presets));
  const std::filesystem::path pdf = dir / "presets.pdf";
  ASSERT_TRUE(
      HtmlToPdfEntry(platform::Utf8ToString((dir / "presets.html").string()), platform::Utf8ToString(pdf.string())));
  EXPECT_EQ(QpdfProblems(pdf), "");
  const int sheets = int((presets.size() + kColumns * kRowsPerPage - 1) / (kColumns * kRowsPerPage));
  ASSERT_EQ(PdfInfoField(pdf, "Pages"), std::to_string(sheets));

  RunTool("pdftoppm -r 96 -W " + std::to_string(kPageWidthPx) + " -H " + std::to_string(kPageHeightPx) + " '" +
          pdf.string() + "' '" + (dir / "page").string() + "'");
  std::vector<std::vector<uint8_t>> pages;
  for (int p = 1; p <= sheets; ++p) {
    pages.push_back(::tests::PpmPixels(dir / ("page-" + std::to_string(p) + ".ppm"), kPageWidthPx, kPageHeightPx));
    ASSERT_FALSE(pages.back().empty()) << "page " << p;
  }

  const std::multimap<std::string, TWordBox> words = Words(pdf);
  for (const TPreset& preset : presets) {
    SCOPED_TRACE(preset.Name);
    ASSERT_EQ(words.count(preset.Name), 1u);
    const TWordBox caption = words.find(preset.Name)->second;
    // The shape's box stands centred above its caption; the strokes of a few presets
    // (callouts, arcs) reach past it.
    const double centre = (caption.Left + caption.Right) / 2 / 0.75;
    const int left = int(centre - kCellWidth / 2 + 4), right = int(centre + kCellWidth / 2 - 4);
    const int bottom = int(caption.Top / 0.75) - 2, top = bottom - kShapeHeight - 20;
    int fill = 0, stroke = 0;
    const std::vector<uint8_t>& page = pages.at(size_t(caption.Page - 1));
    for (int y = std::max(top, 0); y < std::min(bottom, kPageHeightPx); ++y)
      for (int x = std::max(left, 0); x < std::min(right, kPageWidthPx); ++x) {
        const uint8_t* px = &page[(size_t(y) * kPageWidthPx + size_t(x)) * 3];
        fill += Near(px, kFill, 12);
        stroke += Near(px, kStroke, 12);
      }
    const bool covered =
        std::find(std::begin(kStrokesCovered), std::end(kStrokesCovered), preset.Name) != std::end(kStrokesCovered);
    if (covered) {
      EXPECT_EQ(stroke, 0);
    } else {
      EXPECT_GT(stroke, 20);
    }
    if (preset.Fills) {
      EXPECT_GT(fill, 10);
    } else {
      EXPECT_EQ(fill, 0);
    }
  }
}

// Each shape's text box ("Tx") is a foreignObject inside its svg.
TEST(PresetShapesPage, TheTextBoxesShow) {
  const ::tests::TempDir dir;
  ::tests::WriteFileText(dir / "presets.html", PresetPage(Presets()));
  const std::filesystem::path pdf = dir / "presets.pdf";
  ASSERT_TRUE(
      HtmlToPdfEntry(platform::Utf8ToString((dir / "presets.html").string()), platform::Utf8ToString(pdf.string())));
  EXPECT_EQ(Words(pdf).count("Tx"), 187u);
}

}  // namespace
}  // namespace tarnel::tests
