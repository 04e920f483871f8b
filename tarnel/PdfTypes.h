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
inline constexpr std::string_view kPdfAnnotationTypeNames[] = {
    "Text",      "Link",      "Sound",     "FreeText", "Stamp",          "Square", "Circle",
    "StrikeOut", "Highlight", "Underline", "Ink",      "FileAttachment", "Popup"};

}  // namespace tarnel
