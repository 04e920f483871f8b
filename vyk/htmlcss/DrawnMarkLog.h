// TDrawnMarkLog: the nodes whose efCompletelyDrawn mark went from set to clear, and the
// nodes made or put into a tree, while a pager keeps the log on its thread. The pager
// sets the mark on every node of its document before each page; with the log, the pages
// after the first set it on the logged nodes alone, where nothing else can have cleared
// it, instead of walking the whole document again.
#pragma once

#include <cstdint>
#include <unordered_set>

namespace vyk {

class TStyledHTMLNode;

class TDrawnMarkLog {
 public:
  // Starts the log on this thread, or joins the one kept there; answers it.
  static TDrawnMarkLog* Hold();
  // Lets go of a log Hold gave; the last holder ends it. A log of another thread is left
  // alone: its holders there end it.
  static void Release(TDrawnMarkLog* Log);

  std::unordered_set<TStyledHTMLNode*> Nodes;

 private:
  int32_t FHolders = 0;
};

}  // namespace vyk
