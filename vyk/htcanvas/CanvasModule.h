// The canvas module's start-up and shut-down, and its process-wide lock.
#pragma once

#include <mutex>

namespace vyk {

// Start-up: creates the canvas module lock (once, however often it is called).
void InitializeCanvas();
// Shut-down, when the last start-up is undone: releases the hyphenation languages,
// the font service, the kern-gap cache, the exporter registry, then the lock, then
// the default text style.
void FinalizeCanvas();

// The canvas module lock: it guards the process-wide caches of the canvas classes
// (the installed-family lists of HasFont, the kern-gap cache). Re-entrant, as a
// critical section is. Outside start-up and shut-down it does not exist and the
// guard locks nothing: then only one thread runs.
class THtCanvasLock {
 public:
  THtCanvasLock();
  ~THtCanvasLock();
  THtCanvasLock(const THtCanvasLock&) = delete;
  THtCanvasLock& operator=(const THtCanvasLock&) = delete;

 private:
  std::recursive_mutex* FMutex;
};

}  // namespace vyk
