/*
 * Gives a script-only program its fixed table of start-up units, each row pairing a rank and a
 * name with the functions that start and stop one module. The HTTP client's row has no start
 * function, only a shut-down one.
 */
#include "vyk/htscriptparse/ScriptHostUnits.h"

#include <array>

#include "vyk/htinet/HtInetClient.h"
#include "vyk/htmlpars/MarkupModule.h"
#include "vyk/htscriptparse/ScriptGlobal.h"
#include "vyk/htutils/HtUtilsModule.h"
#include "vyk/htutils/HtZip.h"

namespace vyk {

namespace {

// A file of its own: naming the whole list would link every module it starts.
constexpr std::array kUnits = {
    platform::StartupUnit{platform::StartupRank::LibraryUtilities, "htutils", InitializeHtUtils, FinalizeHtUtils},
    platform::StartupUnit{platform::StartupRank::LibraryUtilities, "htutils.zip", InitializeHtZip, FinalizeHtZip},
    platform::StartupUnit{platform::StartupRank::Markup, "htmlpars", InitializeMarkup, FinalizeMarkup},
    platform::StartupUnit{platform::StartupRank::HttpClient, "htinet", nullptr, FinalizeHtInet},
    platform::StartupUnit{platform::StartupRank::ScriptEngine, "htscriptparse", InitializeHtScriptParse,
                          FinalizeHtScriptParse},
};

}  // namespace

// The span views a constexpr array of static lifetime, so callers may keep it without copying.
std::span<const platform::StartupUnit> ScriptHostStartupUnits() { return kUnits; }

}  // namespace vyk
