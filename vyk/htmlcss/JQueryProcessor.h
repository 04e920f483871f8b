// TJQueryProcessor: a selector query over a node's descendants. The query text is read
// as the prelude of one rule; its selectors are tested on every styled descendant in
// document order (the node itself is not searched).
#pragma once

#include <memory>

#include "platform/rtl/String.h"
#include "vyk/htmlcss/forward.h"
#include "vyk/htutils/Object.h"

namespace vyk {

using platform::String;

class THtNode;
class THtNodeList;
class THtNodeProcRef;

class TJQueryProcessor : public TObject {
 public:
  // Reads Query; a query that gives no rule leaves Section nil. ECSSParserError passes.
  explicit TJQueryProcessor(const String& Query);
  ~TJQueryProcessor() override;

  std::unique_ptr<TCSSSection> Section;

  // Adds every matching descendant of Root to Result in pre-order; FirstOnly stops at
  // the first.
  void FindMatches(THtNode* Root, THtNodeList& Result, bool FirstOnly) const;
  // Calls Proc with each matching descendant in pre-order until it clears its Continue
  // argument. Answers whether the walk ran to its end.
  bool ForEachMatch(THtNode* Root, const THtNodeProcRef& Proc) const;

 private:
  bool Matches(THtNode* Node) const;
};

}  // namespace vyk
