// The font unit's start-up and shut-down, and its lock.
#pragma once

#include <shared_mutex>

namespace vyk {

// Guards the one-time loading of the glyph tables and the CMap cache.
std::shared_mutex& FontTablesLock();

// Start-up: builds the PDF encodings, loads the Unicode tables and registers the font
// service with the canvas.
void InitializeFonts();
// Shut-down: frees the tables, maps, caches and the service registration.
void FinalizeFonts();

}  // namespace vyk
