// Enumerations shared by the PDF writer's objects, catalog, outlines and document, with
// the PDF names they are written as.
#pragma once

#include <bitset>
#include <cstdint>
#include <string_view>

namespace tarnel {

// Header and file structure: 1.3 and 1.4 end in a cross-reference table, 1.5 and 1.6 in
// a cross-reference stream.
enum TPdfFileFormat : uint8_t { pdf13, pdf14, pdf15, pdf16 };

// The filter new streams get.
enum TPdfCompressionMethod : uint8_t { cmNone, cmFlateDecode };

enum TPdfPageLayout : uint8_t { plSinglePage, plOneColumn, plTwoColumnLeft, plTwoColumnRight };
enum TPdfPageMode : uint8_t { pmUseNone, pmUseOutlines, pmUseThumbs, pmFullScreen };

enum TPdfViewerPreference : uint8_t {
  vpHideToolbar,
  vpHideMenubar,
  vpHideWindowUI,
  vpFitWindow,
  vpCenterWindow,
  vpEnforcePrintScaling,
};
inline constexpr int kPdfViewerPreferenceCount = 6;
using TPdfViewerPreferences = std::bitset<kPdfViewerPreferenceCount>;

enum TPdfDestinationType : uint8_t { dtXYZ, dtFit, dtFitH, dtFitV, dtFitR, dtFitB, dtFitBH, dtFitBV };

enum TPdfAnnotationSubType : uint8_t { asTextNotes, asLink };
enum TPdfAnnotationBorder : uint8_t { abSolid, abDashed, abBeveled, abInset, abUnderline };

// Conformance levels of PDF/A files.
enum TPdfALevel : uint8_t { pdfaNone, pdfa1A, pdfa1B, pdfa2A, pdfa2B, pdfa3A, pdfa3B };

enum TPDFPaperSize : uint8_t { psA4, psA5, psA3, psA2, psA1, psA0, psLetter, psLegal, psUserDefined };
// Width and height in points of each size but psUserDefined.
struct TPdfPaperDimensions {
  uint32_t Width, Height;
};
inline constexpr TPdfPaperDimensions kPdfPaperSizes[] = {{595, 842},   {419, 595},   {842, 1190},
                                                         {1190, 1683}, {1683, 2382}, {2382, 3369},
                                                         {612, 792},   {612, 1008}};

// A colour as 0x00BBGGRR; a negative value names a system colour.
using TPdfColor = int32_t;

// Rectangles in PDF user space (points, y up): by their sides, and by a corner and size.
struct TPdfRect {
  float Left = 0, Top = 0, Right = 0, Bottom = 0;
};
struct TPdfBox {
  float Left = 0, Top = 0, Width = 0, Height = 0;
};

// Written as their ordinals (ISO 32000-1, 8.4.3.3, 8.4.3.4 and 9.3.6).
enum TLineCapStyle : uint8_t { lcButt_End, lcRound_End, lcProjectingSquareEnd };
enum TLineJoinStyle : uint8_t { ljMiterJoin, ljRoundJoin, ljBevelJoin };
enum TTextRenderingMode : uint8_t {
  trFill,
  trStroke,
  trFillThenStroke,
  trInvisible,
  trFillClipping,
  trStrokeClipping,
  trFillStrokeClipping,
  trClipping,
};

// The font a character of Unicode text went to: the page's font, a fallback font, the
// page's font or a carrier for mathematical letters, the emoji font.
enum TPdfGlyphRoute : uint8_t { grMain, grFallBack, grAstralMain, grAstralCarrier, grEmoji };
enum TPdfAlignment : uint8_t { paLeftJustify, paRightJustify, paCenter };

// How a replayed metafile's text is positioned and clipped.
enum TPdfCanvasRenderMetaFileTextPositioning : uint8_t {
  tpKerningFromAveragePosition,
  tpSetTextJustification,
  tpExactTextCharacterPositining,
};
enum TPdfCanvasRenderMetaFileTextClipping : uint8_t { tcClipReference, tcClipExplicit, tcAlwaysClip, tcNeverClip };

// ISO 32000-1, 7.7.2 (page layout and page mode), 12.2 (viewer preferences), 12.3.2.2
// (destinations), 12.5.6.1 (annotation types).
inline constexpr std::string_view kPdfPageLayoutNames[] = {"SinglePage", "OneColumn", "TwoColumnLeft",
                                                           "TwoColumnRight"};
inline constexpr std::string_view kPdfPageModeNames[] = {"UseNone", "UseOutlines", "UseThumbs", "FullScreen"};
inline constexpr std::string_view kPdfViewerPreferenceNames[] = {"HideToolbar", "HideMenubar",  "HideWindowUI",
                                                                 "FitWindow",   "CenterWindow", "PrintScaling"};
inline constexpr std::string_view kPdfDestinationTypeNames[] = {"XYZ",  "Fit",  "FitH",  "FitV",
                                                                "FitR", "FitB", "FitBH", "FitBV"};
// Only the first two have an enumeration value; the rest stay for annotation code.
inline constexpr std::string_view kPdfAnnotationBorderNames[] = {"S", "D", "B", "I", "U"};
inline constexpr std::string_view kPdfAnnotationTypeNames[] = {
    "Text",      "Link",      "Sound",     "FreeText", "Stamp",          "Square", "Circle",
    "StrikeOut", "Highlight", "Underline", "Ink",      "FileAttachment", "Popup"};

}  // namespace tarnel
