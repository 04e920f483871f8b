// TXPathProcessor: a small path language in the manner of XPath over any node tree.
// A path compiles into a chain of steps with conditions; three walks evaluate it
// (collect nodes into a list, find the first value, hand each match to a procedure).
// Include this header to call THtNode's path queries: it brings the result list too.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/rtl/String.h"
#include "vyk/htmlpars/HtNode.h"
#include "vyk/htmlpars/NodeList.h"
#include "vyk/htutils/Object.h"

namespace vyk {

using platform::String;

class THtNode;
class THtNodeList;
class TXPathProcessor;

enum TXPathNodeKind { xkTag, xkAttr, xkAsterisk, xkParent, xkCurrent };
enum TXConditionType { ctEQ, ctNotEQ, ctLess, ctAbove, ctLessEQ, ctAboveEQ, ctIndex };
// How a condition joins the ones before it; strictly left to right.
enum TXBoolOp { boAnd, boOr, boNot };

struct TXCondition {
  String left;
  String right;
  bool leftstr = false;
  bool rightstr = false;
  bool leftattr = false;
  bool rightattr = false;
  TXConditionType ctype = ctEQ;
  int32_t index = 0;
  TXBoolOp Op = boAnd;
};

struct TXPathNode;
using PXPathNode = TXPathNode*;

struct TXPathNode {
  TXPathNodeKind Kind = xkTag;
  // Preceded by "//": matches at any depth below.
  bool All = false;
  String Tag;
  std::vector<TXCondition> Conditions;
  PXPathNode Next = nullptr;
  TXPathProcessor* Processor = nullptr;
};

class TXPathProcessor : public TObject {
 public:
  // Compiles the path; an empty path gives no steps. Never fails: unexpected text
  // gives steps or conditions that match nothing.
  explicit TXPathProcessor(const String& xpath);

  // Reads one step at p (before End) and advances p past it and a "/" after it.
  void ExtractPathPart(const char16_t*& p, const char16_t* End, TXPathNode& PN);
  // Reads the text between a step's brackets into PN's conditions.
  void ParseConditions(const String& s, TXPathNode& PN);

  // The walks. The list walk adds the matches to Lst; the value walk fills Value;
  // the callback walk answers whether to go on.
  void NodeListWalk(THtNode* N, const TXPathNode* S, THtNodeList* Lst, bool FirstOnly);
  void ValueWalk(THtNode* N, const TXPathNode* S);
  bool CallbackWalk(THtNode* N, const TXPathNode* S, const THtNodeProcRef& Proc);

  // Whether X passes the step's conditions.
  bool MatchConditions(THtNode* X, const TXPathNode& S);

  // The path began with "/".
  bool Root = false;
  // The result of a value query.
  String Value;
  std::vector<TXPathNode> Nodes;
  // The node that the step name "current" stands for.
  THtNode* Current = nullptr;

 private:
  // Tag or asterisk match plus the conditions.
  bool Matches(THtNode* X, const TXPathNode& S, bool AsTag);
  // Shared by the list and value walks (Lst none for the value walk).
  void Walk(THtNode* N, const TXPathNode* S, THtNodeList* Lst, bool FirstOnly);
  // The list walk's first match in document order, stopping as early as the order
  // allows; none when nothing matches.
  THtNode* FirstWalk(THtNode* N, const TXPathNode* S);
};

}  // namespace vyk
