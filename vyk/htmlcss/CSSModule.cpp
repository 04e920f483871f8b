#include "vyk/htmlcss/CSSModule.h"

#include "vyk/htcsscolor/ColorSpace.h"
#include "vyk/htmlcss/PropertyRegistry.h"

namespace vyk {

void InitializeCSS() {
  RegisterCSSProperties();
  InitColorMatrices();
}

void FinalizeCSS() { FreeCSSProperties(); }

}  // namespace vyk
