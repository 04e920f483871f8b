// TCSSSection: one rule of a style sheet, its selectors and its declarations, kept as
// written (Values) and compiled into longhands (CompiledValues) for the cascade; its
// text forms and the minifying fold. Shorthand expansion (CompileValueInto) is in
// CSSShorthands.cpp.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "platform/rtl/String.h"
#include "vyk/htmlcss/CSSSelector.h"
#include "vyk/htmlcss/CSSValue.h"
#include "vyk/htmlcss/forward.h"
#include "vyk/htutils/Object.h"
#include "vyk/htutils/ObjectList.h"

namespace vyk {

using platform::String;

// A section's compiled values: the declared values themselves where a longhand is only
// copied, and the values its shorthands expand to.
using TCSSCompiledValues = std::vector<PCSSValue, TCSSArenaAllocator<PCSSValue>>;

class TCSSSection : public TObject, public TCSSArenaObject {
 public:
  // The selector list owns its selectors when AOwnsSelectors. With an arena (its sheet's)
  // the section keeps its values there; Make places the section itself there too.
  explicit TCSSSection(bool AOwnsSelectors = true, TCSSArena* AArena = nullptr);
  ~TCSSSection() override;
  static TCSSSection* Make(bool AOwnsSelectors, TCSSArena* AArena);
  TCSSSection(const TCSSSection&) = delete;
  TCSSSection& operator=(const TCSSSection&) = delete;

  // TCSSCalcValueObjects owned by the section; created on first use.
  std::unique_ptr<THtObjectList> FCalcValues;
  // Each selector's Section points back here.
  TCSSSelectors Selectors;
  // The declarations in source order, each with Section = this.
  TCSSValues Values;
  // Rebuilt by Compile; valid until Values changes.
  TCSSCompiledValues CompiledValues;
  // Source positions of the "{" that opens the block and the "}" that closes it.
  int32_t BlockStartPos = 0;
  int32_t BlockEndPos = 0;
  // Came from a sheet parsed as custom.
  bool Custom = false;
  // An @font-face block.
  bool FontFace = false;
  // The media set of the enclosing @media block, or the process-wide one; not owned.
  TCSSMediaSet* MediaSet = nullptr;
  // The enclosing @container rule, nil outside one; not owned.
  TObject* ContainerRule = nullptr;
  // Base URL of the sheet the section came from (a sheet's sections refer to one copy in
  // its arena).
  TCSSText URL;
  // The arena of the sheet the section belongs to; nil: the heap.
  TCSSArena* const Arena;

  // Points S at this section and appends it.
  void AddSelector(TCSSSelector* S);
  // Appends a copy of V with Section = this; does not compile (the compiled values stay
  // those of the values before).
  void AddValue(const TCSSValue& V);
  // Removes the value at Index (one past the end removes the last), then compiles.
  void DeleteValue(int32_t Index);
  // CompiledValues from Values, in order.
  void Compile();
  // After Values was filled or moved in one piece: every value names this section, and
  // measures read after "/" point at their value's own tokens.
  void SettleValues();
  // The tokens of the first value whose name as written equals Name (ASCII case
  // ignored); empty when there is none.
  TCSSTokens ValuebyName(std::u16string_view Name) const;
  PCSSValue ItembyName(std::u16string_view Name);
  TCSSTokens CompiledValuebyName(std::u16string_view Name) const;
  // The rule as text: the selectors joined by ", ", then CR LF and "{", two spaces and
  // each declaration followed by CR LF, then "}".
  String AsString() const;
  // The declarations as text, without separators, trimmed.
  String AsInlineString() const;
  // Folds four equal border sides into border, then four equal paddings into padding.
  void Minify();

  // Appends the compiled values of PV (a prepared value) to Output: a longhand is copied,
  // a shorthand split into its parts, revert and "all: unset" spread over every affected
  // property; unknown and prefixed names give nothing. Every produced value is prepared
  // with ASection; nil (the cascade's case) leaves calc() tokens with each value.
  static void CompileValueInto(const TCSSValue& PV, TCSSValues& Output, TCSSSection* ASection);

 private:
  // One of the Minify folds: the four equal sides of Shorthand into Shorthand.
  void FoldSides(std::u16string_view Shorthand);

  // CompileValueInto for a value of this section: true when PV compiles to a copy of
  // itself alone, which is then not made (nothing is appended).
  bool CompileOwnValue(const TCSSValue& PV, TCSSValues& Output);

  // The values the declared ones expand to, which CompiledValues points into.
  TCSSValues FExpanded;
};

// The inline text of every section that some selector of Lists belongs to, each section
// once, in the order met (lists in order, selectors in list order), trimmed. The style
// sheet passes the selector lists of its maps, map by map.
String SectionsInlineText(std::span<const TCSSSelectors* const> Lists);

}  // namespace vyk
