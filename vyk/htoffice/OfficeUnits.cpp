#include "vyk/htoffice/OfficeUnits.h"

#include "vyk/htutils/Numbers.h"

namespace vyk {

int32_t TwipsToPx(int32_t Twips) { return static_cast<int32_t>(HtRoundHalfEven(Twips / 15.0)); }

}  // namespace vyk
