// The backgrounds of presentation parts (ECMA-376 Part 1, 19.3.1.1 p:bg): a picture, a
// gradient, a solid colour, or a reference into the theme's format scheme, read with
// the master's own theme when it has one.
#include <string>
#include <utility>

#include "platform/rtl/ZipArchive.h"
#include "vyk/htmlpars/Attributes.h"
#include "vyk/htmlpars/HtNode.h"
#include "vyk/htoffice/drawing/DrawingShape.h"
#include "vyk/htoffice/drawing/Gradients.h"
#include "vyk/htoffice/ooxml/OODocument.h"
#include "vyk/htoffice/ooxml/OORelations.h"
#include "vyk/htoffice/presentation/PPTXDocument.h"
#include "vyk/htoffice/presentation/PPTXSlide.h"

namespace vyk {

namespace {

// Value is CSS text that lands inside a quoted attribute, hence the escaping. An empty Value still
// yields a div, one with no background set.
String BackgroundDiv(const String& Value) {
  return u"<div style=\"position: absolute; width: 100%; height: 100%; background: " + HtEscapeHTML(Value) +
         u"\"></div>";
}

// The document's theme exchanged for a master's own while a background is read.
class TThemeSwap {
 public:
  // Construction and destruction run the same exchange, so the second undoes the first on whatever
  // path the scope is left. A null AMaster makes both do nothing.
  TThemeSwap(TOODocument* ADocument, TPPTXSlide* AMaster) : Document(ADocument), Master(AMaster) { Swap(); }
  ~TThemeSwap() { Swap(); }
  // A copy would exchange the themes once more when destroyed and leave the document with the
  // wrong one.
  TThemeSwap(const TThemeSwap&) = delete;
  TThemeSwap& operator=(const TThemeSwap&) = delete;

 private:
  // Theme and relationships move together, because the r:embed ids of a theme's pictures are
  // looked up in that theme's own relationships. Meanwhile the master's OwnTheme holds the
  // document's theme, so a nested swap for the same master would bring the document's theme back
  // too early.
  void Swap() {
    if (!Master) return;
    std::swap(Document->ThemeXml, Master->OwnTheme);
    std::swap(Document->ThemeRels, Master->OwnThemeRels);
  }
  TOODocument* Document;
  TPPTXSlide* Master;
};

// Index counts from 0. Null when there is no theme, no such list or no entry at that place.
const THtXMLNode* ThemeListEntry(const TOODocument* Document, std::u16string_view List, int32_t Index) {
  const THtXMLNode* list =
      Document->ThemeXml ? Document->ThemeXml->NodebyName(u"a:themeElements/a:fmtScheme/" + String(List)) : nullptr;
  if (!list || Index < 0 || Index >= list->Count()) return nullptr;
  return static_cast<const THtXMLNode*>(list->GetNode(Index));
}

}  // namespace

void TPPTXSlide::LoadTheme() {
  if (ThemeState != 0) return;
  // Set before the work, so each early return below leaves "tried and none" and later calls don't
  // search the package again.
  ThemeState = 2;
  String target;
  for (int32_t i = 0; Relations && i < Relations->Count() && target.empty(); ++i) {
    const String type = Relations->GetNode(i)->GetAttribute(u"Type");
    // Matching the end of the type keeps out longer names that merely contain "/theme". The first
    // such relationship with a non-empty target ends the loop.
    if (type.size() > 6 && type.ends_with(u"/theme")) target = Relations->GetNode(i)->GetAttribute(u"Target");
  }
  if (target.empty()) return;
  const size_t slash = target.rfind(u'/');
  // Only the file name counts: "../theme/theme2.xml" becomes "theme2.xml" and is looked for in
  // ppt/theme/.
  const String name = slash == String::npos ? target : target.substr(slash + 1);
  // theme1.xml is taken to be the theme the document already holds, so nothing is loaded and no
  // swap takes place.
  if (name.empty() || platform::SameText(name, u"theme1.xml") || !Document->Package) return;
  if (Document->Package->IndexOf(platform::StringToUtf8(u"ppt/theme/" + name)) < 0) return;
  std::unique_ptr<THtXMLNode> theme = Document->LoadXMLPart(u"ppt/theme/" + name);
  if (!theme->NodebyName(u"a:themeElements")) return;
  OwnTheme = std::move(theme);
  OwnThemeRels = Document->LoadXMLPartAs<TOORelations>(u"ppt/theme/_rels/" + name + u".rels");
  OwnThemeRels->Folder = u"ppt/theme/";
  ThemeState = 1;
}

TPPTXBackground TPPTXSlide::ReadBackground() {
  TPPTXBackground result;
  const THtXMLNode* bg = NodebyName(u"p:cSld/p:bg");
  if (!bg) return result;
  // RootMaster gives none for a part without parent, so a master stands for itself here.
  TPPTXSlide* root = Parent ? RootMaster() : this;
  root->LoadTheme();
  // Has to follow LoadTheme, which fills what is exchanged, and stays in force until the function
  // returns, so the colours and theme entries below are read from the master's theme.
  const TThemeSwap swap(Document, root->ThemeState == 1 ? root : nullptr);
  if (const THtXMLNode* blip = bg->NodebyName(u"p:bgPr/a:blipFill/a:blip")) {
    // A tiled background repeats the picture at its own size (stretched, a texture came
    // out as one blurred picture).
    TRectF tile;
    float w = 0, h = 0;
    const auto* doc = dynamic_cast<const TPPTXDocument*>(Document);
    // Without a known picture size or a tile rectangle, Html stays empty and the stretched picture
    // further down is used.
    if (doc && PictureSizePx(blip, Relations.get(), w, h) &&
        PictureTileRect(blip->XMLParent(), w, h, float(doc->SlideWidth), float(doc->SlideHeight), tile)) {
      // The picture's HTML is built here just to take its source out for the tiles.
      const String source = PictureSourceOf(PictureHtml(blip, Relations.get(), 0, 0, {}));
      if (!source.empty())
        result.Html = TiledPictureHtml(source, tile, float(doc->SlideWidth), float(doc->SlideHeight), false);
    }
    if (result.Html.empty()) result.Html = PictureHtml(blip, Relations.get(), 0, 0, {});
  } else if (const THtXMLNode* grad = bg->NodebyName(u"p:bgPr/a:gradFill")) {
    result.Html = BackgroundDiv(GradFillToCss(this, grad, {}));
  } else if (const THtXMLNode* solid = bg->NodebyName(u"p:bgPr/a:solidFill")) {
    result.Color = NodeColor(solid, {}, false, false);
    result.HasColor = !result.Color.empty();
    result.Html = BackgroundDiv(result.Color);
  } else if (const THtXMLNode* ref = bg->NodebyName(u"p:bgRef")) {
    // The colour held by the reference itself replaces phClr wherever the theme entry uses it.
    const String placeholder = NodeColor(ref, {}, true, false);
    int32_t idx = 0;
    if (!HtTryStrToInt(ref->GetAttribute(u"idx"), idx)) idx = 0;
    // From 1001 on, idx counts into the background fills, below 1000 into the ordinary fills: 1003
    // is entry 2 of a:bgFillStyleLst, 2 is entry 1 of a:fillStyleLst. 0, 1000, negative and
    // unreadable values select nothing, and the background stays empty.
    const THtXMLNode* entry = idx > 1000               ? ThemeListEntry(Document, u"a:bgFillStyleLst", idx - 1001)
                              : idx >= 1 && idx < 1000 ? ThemeListEntry(Document, u"a:fillStyleLst", idx - 1)
                                                       : nullptr;
    if (!entry) return result;
    if (entry->Tag() == u"a:blipFill") {
      if (const THtXMLNode* blip = entry->NodebyName(u"a:blip")) {
        // The flag is separate from the string because an empty string is also a result:
        // recolouring failed, and it isn't tried again.
        if (!DuotoneBackgroundMade) {
          DuotoneBackground = DuotonePictureHtml(blip, Document->ThemeRels.get(), placeholder);
          DuotoneBackgroundMade = true;
        }
        result.Html = DuotoneBackground;
        if (result.Html.empty()) result.Html = PictureHtml(blip, Document->ThemeRels.get(), 0, 0, {});
      }
    } else if (entry->Tag() == u"a:gradFill") {
      result.Html = BackgroundDiv(GradFillToCss(this, entry, placeholder));
    } else if (entry->Tag() == u"a:solidFill") {
      result.Color = NodeColor(entry, placeholder, false, false);
      result.HasColor = !result.Color.empty();
      result.Html = BackgroundDiv(result.Color);
    }
  }
  return result;
}

TPPTXBackground TPPTXSlide::InheritedBackground() {
  int32_t depth = 0;
  // The part that owns the p:bg reads it itself, so picture ids resolve against its own
  // relationships. Its p:bg ends the search even when it yields nothing.
  for (TPPTXSlide* part = this; part && depth < kMaxPartChain; part = part->Parent, ++depth)
    if (part->NodebyName(u"p:cSld/p:bg")) return part->ReadBackground();
  return {};
}

}  // namespace vyk
