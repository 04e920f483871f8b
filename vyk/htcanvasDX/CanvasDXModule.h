// The second canvas family's unit: it sets the family up once (the drawing helper, the
// text factory, the typographies), at start-up when the family is to be the default and
// otherwise when first asked whether it is usable; start-up makes its installed-family list;
// its shut-down lets the process-wide pieces go. Where the family becomes the default
// canvas class is a setting of this platform's build.
#pragma once

#include "vyk/htcanvas/forward.h"

namespace vyk {

class THtDXFontCollection;
class THtStringList;

// Whether the family's set-up makes its canvas the class new documents draw with.
// Deliberately off on this platform: documents, their measurements and every pinned
// picture of the library are the raster canvas's, and this family's text (shaped by
// the same engine but laid out as whole lines) measures differently. Set it before
// start-up to make the family the default.
extern bool HtMakeDirectXCanvasDefault;

// Once per process: sets the family up when it can be; a failure anywhere leaves the
// default canvas class as it was and the family unusable.
void EnableDirectXCanvas();
// The set-up itself, run by EnableDirectXCanvas; true when the family is usable.
bool SetUpDirectXCanvas(bool MakeDefault);
// Whether the last set-up succeeded; sets the family up first when nothing has yet.
bool DirectXCanvasUsable();

// The unit's installed-family list (lower-cased names), none before start-up.
THtStringList* HtDXInstalledFamiliesIfMade();
// The same, made when missing.
THtStringList* HtDXInstalledFamilies();
// The process's shared collection of the family, made on first use for Class.
THtDXFontCollection* HtDXSharedFontCollection(THtCanvasClass Class);
THtDXFontCollection* HtDXSharedFontCollectionIfMade();

void InitializeCanvasDX();
void FinalizeCanvasDX();

}  // namespace vyk
