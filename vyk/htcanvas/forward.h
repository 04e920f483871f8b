// Forward declarations of the drawing layer, for headers that only pass these along.
#pragma once

#include <cstdint>
#include <vector>

namespace vyk {

// This module.
class THtCanvas;
class THtCanvasClassInfo;
using THtCanvasClass = const THtCanvasClassInfo*;
struct THtCanvasScene;
class THtBrush;
class THtBrushClassInfo;
using THtBrushClass = const THtBrushClassInfo*;
class THtPen;
class THtPenClassInfo;
using THtPenClass = const THtPenClassInfo*;
class THtPage;
class THtPageClassInfo;
using THtPageClass = const THtPageClassInfo*;
class THtPath;
class THtPathClassInfo;
using THtPathClass = const THtPathClassInfo*;
struct THtMatrixData;
class IHtFontService;
class THtMetaList;
class THtMetaCanvasRec;
class THtMetaCanvas;
class THtPageMeta;
class THtPagedExporter;

// Classes whose modules come with the text, image and shadow parts of the layer;
// the canvas only passes them along.
class THtFont;
class THtFontClassInfo;
using THtFontClass = const THtFontClassInfo*;
class THtImage;
class THtImageClassInfo;
using THtImageClass = const THtImageClassInfo*;
class THtBitmap;
class THtBitmapClassInfo;
using THtBitmapClass = const THtBitmapClassInfo*;
class THtFontCollection;
class THtTextRun;
class THtTextRuns;
class THtTextRunClassInfo;
using THtTextRunClass = const THtTextRunClassInfo*;
struct THtTextStyle;
class THtTextObject;
struct THtShadowProps;
class THtShadowCache;
class THtBaseFont;

// Of the style engine.
class TElementBackground;

// Of the utility modules.
class THtStringList;
class TFastStringList;

using TCardinalArray = std::vector<uint32_t>;
using TSingleArray = std::vector<float>;

}  // namespace vyk
