// Id lookups of SVG references (paint servers, href chains of gradients and patterns,
// use elements, clip paths, masks) with their two caches: a process-wide dictionary per
// tree root that is rebuilt only as often as the tree's ids stay put, and the svg root's
// memo of answers. Also the count of drawable elements that budgets pattern painting,
// the process-wide table of pattern painting costs per tree, and the handler the markup
// core calls when a tree is freed.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/rtl/String.h"
#include "vyk/htsvg/SvgHooks.h"

namespace vyk {

using platform::String;
class THtNode;

// A gradient followed by the gradients it references through href.
using TSvgGradChain = std::vector<THtNode*>;

inline constexpr int32_t kSvgIdCacheEntries = 4;
inline constexpr int32_t kSvgIdCacheMaxThreshold = 4096;
inline constexpr int32_t kSvgPatternCostEntries = 8;
inline constexpr double kSvgPatternCostBudget = 2000000;
inline constexpr int32_t kSvgGradChainMax = 64;
inline constexpr int32_t kSvgPatternChainMax = 32;
inline constexpr int32_t kSvgMaxDrawables = 20000;
inline constexpr int32_t kSvgDrawablesMaxDepth = 12;

using TSvgPatternChain = std::array<THtNode*, kSvgPatternChainMax>;


// The state of one id-cache entry, for dumps and tests.
struct TSvgIdCacheState {
  bool Valid = false;
  uint32_t BuiltGeneration = 0;
  uint32_t SeenGeneration = 0;
  int32_t Misses = 0;
  int32_t Threshold = 0;
  size_t IdCount = 0;
  // The entry's slot in the table.
  int32_t Slot = -1;
};

// Start-up: the caches come into service and the free handler is installed.
void SvgIdCacheInitialize();
// Shut-down: the handler is removed and every entry and dictionary freed.
void SvgIdCacheFinalize();

// Depth-first, pre-order over Root's descendants (not Root): the first with Id (and Tag
// when not empty). Use elements holding an instance are not entered with
// SkipUseInstances. An empty Id finds nothing.
THtNode* SvgFindById(THtNode* Root, std::u16string_view Tag, std::u16string_view Id, bool SkipUseInstances);
// Every id under Root (use instances skipped), the first in document order kept.
void SvgCollectIds(THtNode* Root, TSvgIdMap& Ids);
bool SvgSubtreeHasId(THtNode* Node);
// The dictionary of Root's entry, built or not yet; the caller holds the id-cache lock.
TSvgIdMap* SvgIdDictionary(THtNode* Root);
// Through Root's dictionary when it is built, else a linear search.
THtNode* SvgFindByIdCached(THtNode* Root, std::u16string_view Tag, std::u16string_view Id);
// The lookup every SVG element uses: inside the instance of the nearest use element
// first, else through the svg root's memo or a search of its container.
THtNode* SvgFindElementById(THtNode* Element, std::u16string_view Tag, std::u16string_view Id);
// The target of a use element's "#id" reference (xlink:href, else href), or nil.
THtNode* SvgUseTarget(THtNode* Use);
// The pattern First followed by the patterns it references through href, for the
// element Painted; answers the count. Cycles end the chain.
int32_t SvgPatternChain(THtNode* Painted, THtNode* First, TSvgPatternChain& Chain);
// The stripped value of Name on the first chain node where it is not empty.
String SvgChainAttr(const TSvgPatternChain& Chain, int32_t Count, std::u16string_view Name);
// The first chain node with a child element; nil when none.
THtNode* SvgChainContent(const TSvgPatternChain& Chain, int32_t Count);
// Drawable elements under Node (use targets counted per use), up to 20,000 and 12 levels.
int32_t SvgCountDrawables(THtNode* Node, int32_t Depth);
// The image element that the first use child of Pattern references inside Scope, with
// that use element; nil otherwise.
THtNode* SvgPatternUseImage(THtNode* Pattern, THtNode* Scope, THtNode*& UseNode);
// The gradient First followed by the gradients its href references (href before
// xlink:href), at most 64; cycles end the chain.
TSvgGradChain SvgGradChain(THtNode* Element, THtNode* First);
// The value of Name on the first chain node where it is not empty; with SameTag only
// nodes of the first node's tag count.
String SvgGradChainAttr(const TSvgGradChain& Chain, std::u16string_view Name, bool SameTag);
// Adds Cost to Root's total unless that would pass the budget; answers whether it did.
bool SvgChargePatternCost(THtNode* Root, double Cost);
void SvgDropPatternCost(THtNode* Root);
// The markup core's hook for a freed tree: its cost and cache entries are emptied.
void SvgNodeFreed(THtNode* Root);
// Root's entry, for dumps and tests; false when it has none.
bool SvgIdCacheStateOf(THtNode* Root, TSvgIdCacheState& State);
// Root's charged pattern cost; -1 when it has no pair.
double SvgPatternCostOf(THtNode* Root);

}  // namespace vyk
