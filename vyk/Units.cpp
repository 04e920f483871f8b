#include "vyk/Units.h"

#include <array>

#include "vyk/htcanvas/CanvasModule.h"
#include "vyk/htcanvas/DocumentConverter.h"
#include "vyk/htcanvasGDI/CanvasGDIModule.h"
#include "vyk/htcanvasDX/CanvasDXModule.h"
#include "vyk/htcanvasGDIP/CanvasGPModule.h"
#include "vyk/htdirect2d.h"
#include "vyk/htfonts/FontModule.h"
#include "vyk/htgif/GIFExtensions.h"
#include "vyk/htmarkdown/MarkdownModule.h"
#include "vyk/htimage/ImageConverter.h"
#include "vyk/htinet/HtInetClient.h"
#include "vyk/htmlcss/CSSModule.h"
#include "vyk/htmldraw/document/ElementClassTable.h"
#include "vyk/htmldraw/forms/FrameElements.h"
#include "vyk/htmlpars/MarkupModule.h"
#include "vyk/htoffice/metafile/MetafileGlyphs.h"
#include "vyk/htoffice/OfficeModule.h"
#include "vyk/htoffice/rtf/RTFCommands.h"
#include "vyk/htscriptparse/ScriptGlobal.h"
#include "vyk/htsvg/SvgElements.h"
#include "vyk/htutils/HtUtilsModule.h"
#include "vyk/htutils/HtZip.h"

namespace vyk {

namespace {

constexpr std::array kUnits = {
    platform::StartupUnit{platform::StartupRank::LibraryUtilities, "htutils", InitializeHtUtils, FinalizeHtUtils},
    platform::StartupUnit{platform::StartupRank::LibraryUtilities, "htutils.zip", InitializeHtZip, FinalizeHtZip},
    platform::StartupUnit{platform::StartupRank::Markup, "htmlpars", InitializeMarkup, FinalizeMarkup},
    platform::StartupUnit{platform::StartupRank::Canvas, "htcanvas", InitializeCanvas, FinalizeCanvas},
    // The converter registry fills at start-up and empties at shut-down, before the canvas module.
    platform::StartupUnit{platform::StartupRank::Canvas, "htcanvas.converters", nullptr, FinalizeDocumentConverter},
    platform::StartupUnit{platform::StartupRank::Css, "htmlcss", InitializeCSS, FinalizeCSS},
    platform::StartupUnit{platform::StartupRank::Document, "htmldraw", InitializeHtmlDraw, FinalizeHtmlDraw},
    // The form and frame element classes, once the table has the document's rows.
    platform::StartupUnit{platform::StartupRank::Document, "htmldraw.forms", InitializeHtmlForms, FinalizeHtmlForms},
    // The GIF codec sets itself up on first use; its extension registries go at shut-down.
    platform::StartupUnit{platform::StartupRank::DrawingBackEnds, "htgif", nullptr, FinalizeHtGif},
    platform::StartupUnit{platform::StartupRank::DrawingBackEnds, "htdirect2d", InitializeDirect2D, FinalizeDirect2D},
    // Sets the second canvas family up; ahead of the raster canvas, which becomes the
    // default only when no other canvas class did.
    platform::StartupUnit{platform::StartupRank::DrawingBackEnds, "htcanvasDX", InitializeCanvasDX, FinalizeCanvasDX},
    platform::StartupUnit{platform::StartupRank::DrawingBackEnds, "htcanvasGDIP", InitializeCanvasGDIP,
                          FinalizeCanvasGDIP},
    platform::StartupUnit{platform::StartupRank::DrawingBackEnds, "htcanvasGDI", InitializeCanvasGDI, FinalizeCanvasGDI},
    // SVG's presentation properties and element classes join the registries; the id
    // cache and pattern cost table come into service, with the handler that empties
    // their entries when a tree is freed.
    platform::StartupUnit{platform::StartupRank::Svg, "htsvg", InitializeSvg, FinalizeSvg},
    platform::StartupUnit{platform::StartupRank::DrawingBackEnds, "htimage", InitializeImageConverter,
                          FinalizeImageConverter},
    platform::StartupUnit{platform::StartupRank::Fonts, "htfonts", InitializeFonts, FinalizeFonts},
    // Markdown extensions register themselves when they are needed; their class list goes at shut-down.
    platform::StartupUnit{platform::StartupRank::Markdown, "htmarkdown", nullptr, FinalizeMarkdown},
    // The HTTP client's shared session opens with the first client; it closes here.
    platform::StartupUnit{platform::StartupRank::HttpClient, "htinet", nullptr, FinalizeHtInet},
    // The script engine's own classes; at shut-down the default debugger, then the global
    // parser (made on first use, never here).
    platform::StartupUnit{platform::StartupRank::ScriptEngine, "htscriptparse", InitializeHtScriptParse,
                          FinalizeHtScriptParse},
    // The metafile converter's glyph-map lock, the built-in font substitutes, and the
    // loader that lets the canvases draw metafile pictures.
    platform::StartupUnit{platform::StartupRank::OfficeReaders, "htoffice.metafile", InitializeMetafiles,
                          FinalizeMetafiles},
    // The readers by file type and the format qualifier; the registry lets them go when
    // it is freed.
    platform::StartupUnit{platform::StartupRank::OfficeReaders, "htoffice", InitializeOffice, FinalizeOffice},
    // The RTF control-word table builds itself on first use; it goes at shut-down.
    platform::StartupUnit{platform::StartupRank::OfficeReaders, "htoffice.rtf", nullptr, FinalizeRTFCommands},
};

}  // namespace

std::span<const platform::StartupUnit> StartupUnits() {
  return kUnits;
}

}  // namespace vyk
