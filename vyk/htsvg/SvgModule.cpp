// Start-up and shut-down of the SVG module: presentation properties into the CSS
// registry, SVG tags into the element-class table, the id cache with its free handler
// and the pattern cost table, and the hooks the ground floor asks of the element classes.
#include "vyk/htmlcss/PropertyRegistry.h"
#include "vyk/htmldraw/document/ElementClassTable.h"
#include "vyk/htsvg/SvgElements.h"
#include "vyk/htsvg/SvgIdLookup.h"
#include "vyk/htsvg/SvgImageLine.h"
#include "vyk/htsvg/SvgShapes.h"
#include "vyk/htsvg/SvgText.h"
#include "vyk/htsvg/SvgUse.h"

namespace vyk {

namespace {

// Shared by start-up and shut-down: each does its work once.
int32_t gSvgModuleRefs = 0;

bool IsBase(const THtNode* Node) { return Node && Node->ClassType()->InheritsFrom(&TSVGBaseElement::ClassInfo); }

// Creates the id map on first request, so a root that is never asked holds none. The element owns
// the map and the caller only borrows it; a null node or one that is no svg element gives null.
TSvgIdMap* RootMemo(THtNode* Node) {
  if (!Node || !Node->ClassType()->InheritsFrom(&TSVGElement::ClassInfo)) return nullptr;
  auto* root = static_cast<TSVGElement*>(Node);
  if (!root->IdCache) root->IdCache = std::make_unique<TSvgIdMap>();
  return root->IdCache.get();
}

// Forgets the resolved clip element only when the id changes, since it belongs to the old id;
// setting the same id again keeps it.
void SetClipPath(THtNode* Element, const String& Id) {
  if (IsBase(Element)) {
    auto* e = static_cast<TSVGBaseElement*>(Element);
    if (e->FClipPathId != Id) e->FClipElement = nullptr;
    e->FClipPathId = Id;
  }
}

bool HoldsUseInstance(const THtNode* Node) {
  return Node && Node->ClassType()->InheritsFrom(&TSVGUseElement::ClassInfo) &&
         static_cast<const TSVGUseElement*>(Node)->CopiedTarget;
}

bool IsImage(const THtNode* Node) { return Node && Node->ClassType()->InheritsFrom(&TSVGImageElement::ClassInfo); }

// Without Load the call only reports a picture already held. Null also comes back when loading
// leaves none.
THtImage* ImagePicture(THtNode* Node, bool Load) {
  if (!IsImage(Node)) return nullptr;
  auto* image = static_cast<TSVGImageElement*>(Node);
  if (!image->HI && Load) image->LoadImage();
  return image->HI;
}

struct TTagClass {
  std::u16string_view Tag;
  THtNodeClass Class;
};

}  // namespace

// The count runs downwards from 0: the first call finds 0 and does the work, later ones only lower
// it. Two start-ups leave -2; the two shut-downs after them find -2 and then -1, and the second
// tears down. Calls must come in pairs, because the work is done only when the count is exactly 0.
void InitializeSvg() {
  if (gSvgModuleRefs-- != 0) return;
  RegisterSVGCSSProperties();
  const TTagClass classes[] = {
      {u"svg", &TSVGElement::ClassInfo},
      {u"g", &TSVGGElement::ClassInfo},
      {u"switch", &TSVGGElement::ClassInfo},
      {u"rect", &TSVGRectElement::ClassInfo},
      {u"line", &TSVGLineElement::ClassInfo},
      {u"path", &TSVGPathElement::ClassInfo},
      {u"polygon", &TSVGPolyLineElement::ClassInfo},
      {u"polyline", &TSVGPolyLineElement::ClassInfo},
      {u"ellipse", &TSVGEllipseElement::ClassInfo},
      {u"circle", &TSVGCircleElement::ClassInfo},
      {u"text", &TSVGTextElement::ClassInfo},
      {u"tspan", &TSVGTextElement::ClassInfo},
      {u"image", &TSVGImageElement::ClassInfo},
      {u"radialelement", &TSVGBaseElement::ClassInfo},
      {u"stop", &TSVGBaseElement::ClassInfo},
      {u"use", &TSVGUseElement::ClassInfo},
      {u"foreignobject", &TSVGForeignObject::ClassInfo},
      {u"radialgradient", &TSVGDefsElement::ClassInfo},
      {u"lineargradient", &TSVGDefsElement::ClassInfo},
      {u"defs", &TSVGDefsElement::ClassInfo},
      {u"clippath", &TSVGClipPathElement::ClassInfo},
      {u"symbol", &TSVGSymbolElement::ClassInfo},
  };
  for (const TTagClass& c : classes) RegisterElementClass(c.Tag, c.Class);
  SvgIdCacheInitialize();
  SvgElementHooks.IsSvgBaseElement = IsBase;
  SvgElementHooks.RootIdMemo = RootMemo;
  SvgElementHooks.FindGradientById = FindGradientById;
  SvgElementHooks.SetClipPathId = SetClipPath;
  SvgElementHooks.HoldsUseInstance = HoldsUseInstance;
  SvgElementHooks.IsImageElement = IsImage;
  SvgElementHooks.ImagePicture = ImagePicture;
}

// Acts only on the call that finds -1, the one matching the first start-up, and leaves 0 so that a
// later InitializeSvg runs in full again.
void FinalizeSvg() {
  if (gSvgModuleRefs++ != -1) return;
  SvgIdCacheFinalize();
  SvgElementHooks = TSvgElementHooks();
}

}  // namespace vyk
