#include "tarnel/Units.h"

#include <array>

#include "tarnel/HtTarnelExport.h"
#include "tarnel/ScriptFontLadder.h"
#include "tarnel/ScriptFontLadderVyk.h"
#include "tarnel/xVyk.h"

namespace tarnel {

namespace {

using platform::StartupRank;

// The ladder's locks are static; its caches and installed-family list go at shut-down.
// The hooks are set after the library's own units, which declare them.
constexpr std::array kUnits = {
    platform::StartupUnit{StartupRank::ScriptFontLadder, "ScriptFontLadder", nullptr, ResetScriptFontLadder},
    platform::StartupUnit{StartupRank::ScriptFontLadder, "ScriptFontLadderVyk", InitializeScriptFontLadderVyk, nullptr},
    // The library's recorded pages save as PDF through this engine.
    platform::StartupUnit{StartupRank::ExportGlue, "HtTarnelExport", InitializeHtTarnelExport, nullptr},
    // HTML files convert to PDF files; the CJK-aware exporter takes the "PDF" name.
    platform::StartupUnit{StartupRank::HtmlToPdfDriver, "xVyk", InitializeVyk, FinalizeVyk},
};

}  // namespace

std::span<const platform::StartupUnit> StartupUnits() { return kUnits; }

}  // namespace tarnel
