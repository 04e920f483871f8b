// TCSSMediaSet: the condition of one @media block. It keeps the prelude's tokens and its
// parsed query, links to the set of an enclosing block, and remembers whether the last
// evaluation excluded it; sections outside any @media block share the process-wide
// default set, which is never evaluated.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/rtl/String.h"
#include "vyk/htmlcss/CSSToken.h"
#include "vyk/htmlcss/CSSTypes.generated.h"
#include "vyk/htutils/Object.h"

namespace vyk {

using platform::String;
class THtMediaQuery;
class TCSSTokenizer;

// A set of TCSSMedia members: bit n stands for member n.
using TCSSMediaTypes = uint16_t;
constexpr TCSSMediaTypes CSSMediaBit(TCSSMedia Member) { return static_cast<TCSSMediaTypes>(1u << Member); }

// One comma-separated query in the simple form the parser reads when a prelude holds
// "not"; -1 is no limit.
struct TCSSMediaClause {
  bool Negated = false;
  // Empty: any medium.
  TCSSMediaTypes Media = 0;
  int64_t MinWidth = -1;
  int64_t MaxWidth = -1;
  int64_t MinDeviceWidth = -1;
  int64_t MaxDeviceWidth = -1;
};
using TCSSMediaClauses = std::vector<TCSSMediaClause>;

class TCSSMediaSet : public TObject {
 public:
  TCSSMediaSet();
  // A set whose prelude tokens are kept in Arena (its sheet's), which must outlive it.
  explicit TCSSMediaSet(TCSSArena* Arena);
  ~TCSSMediaSet() override;
  TCSSMediaSet(const TCSSMediaSet&) = delete;
  TCSSMediaSet& operator=(const TCSSMediaSet&) = delete;

  // The parsed prelude (the sets of a sheet's blocks with the same prelude share it); nil
  // for the default set.
  std::shared_ptr<const THtMediaQuery> Query;
  // Media types the prelude names.
  TCSSMediaTypes Media = 0;
  // Width limits of the prelude; 0 is no limit.
  int64_t MinWidth = 0;
  int64_t MaxWidth = 0;
  int64_t MinDeviceWidth = 0;
  int64_t MaxDeviceWidth = 0;
  // Depends on the viewport or device size; set by the style sheet.
  bool SizeDependent = false;
  // The last evaluation found no match; the rule lookup skips the set's sections.
  bool Excluded = false;
  // The set of the enclosing @media block; not owned.
  TCSSMediaSet* Parent = nullptr;
  // The prelude's tokens, white space included, without the "{" or ";" that ends it.
  TCSSTokens Tokens;
  TCSSMediaClauses Clauses;
  bool ClausesUseWidth = false;

  // Reads the next token; unless it is "{" or ";" a copy joins Tokens. False when
  // nothing could be read.
  bool AppendPreludeToken(TCSSTokenizer& Tokenizer);
  // "@media " and the texts of Tokens after the leading white space.
  String PreludeText() const;
  // Whether this set alone matches the medium and sizes.
  bool Matches(TCSSMedia M, int32_t W, int32_t DW, int32_t H, int32_t DH) const;
  // Whether this set and every enclosing one match.
  bool ChainMatches(TCSSMedia M, int32_t W, int32_t DW, int32_t H, int32_t DH) const;
};

// The set of sections outside any @media block; made by the CSS module's start-up.
TCSSMediaSet* CSSDefaultMediaSet();
void CreateCSSDefaultMediaSet();
void FreeCSSDefaultMediaSet();

}  // namespace vyk
