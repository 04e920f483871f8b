// TDrawnMarkLog: the nodes whose efCompletelyDrawn mark went from set to clear, and the
// nodes made or put into a tree, while a pager keeps the log on its thread. The pager
// sets the mark on every node of its document before each page; with the log, the pages
// after the first set it on the logged nodes alone, where nothing else can have cleared
// it, instead of walking the whole document again.
#pragma once

#include <cstdint>
#include <unordered_map>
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
  // For a parent met on the way up from a logged node, where its child was found last:
  // the next page's child is looked for from there. Only a hint; the search is whole.
  std::unordered_map<const void*, int32_t> ChildHints;

 private:
  int32_t FHolders = 0;
};

// Children looked at by the pager's check that logged nodes are still in their parents'
// lists, on this thread: a deterministic count for the tests.
extern thread_local constinit int64_t HtDrawnMarkSearchSteps;

}  // namespace vyk
