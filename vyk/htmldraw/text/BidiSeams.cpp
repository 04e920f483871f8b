#include "vyk/htmldraw/text/BidiClasses.h"
#include "vyk/htmldraw/text/BidiResolve.h"
#include "vyk/htmldraw/text/LineBuilder.h"

namespace vyk {

void InstallBidiLineSeams() {
  TLineBuilderSeams& seams = LineBuilderSeams();
  seams.ResolveBidiRuns = ResolveBidiRuns;
  seams.DeclaresLtrDirection = DeclaresLtrDirection;
}

}  // namespace vyk
