#include "vyk/htmlcss/CSSModule.h"

#include "vyk/htmlcss/ColorSpace.h"
#include "vyk/htmlcss/CSSCustomFonts.h"
#include "vyk/htmlcss/CSSMediaSet.h"
#include "vyk/htmlcss/CSSUserAgent.h"
#include "vyk/htmlcss/PropertyRegistry.h"

namespace vyk {

void InitializeCSS() {
  RegisterCSSProperties();
  CreateCSSDefaultMediaSet();
  InitColorMatrices();
  CreateDefaultStyleSheet();
}

void FinalizeCSS() {
  FreeUserAgentStyleSheets();
  TCSSExtension::FreeExtensions();
  FreeCSSDefaultMediaSet();
  FreeCSSProperties();
}

}  // namespace vyk
