#include "vyk/htmlcss/CSSModule.h"

#include "vyk/htmlcss/PropertyRegistry.h"

namespace vyk {

void InitializeCSS() { RegisterCSSProperties(); }

void FinalizeCSS() { FreeCSSProperties(); }

}  // namespace vyk
