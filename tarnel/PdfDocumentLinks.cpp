// Annotations, links and bookmarks, outline entries and optional-content groups of the
// document.
#include <algorithm>
#include <cmath>
#include <limits>

#include "tarnel/PdfCanvas.h"
#include "tarnel/PdfDocument.h"
#include "tarnel/PdfErrors.h"
#include "tarnel/PdfObjects.h"
#include "tarnel/PdfOutlines.h"
#include "tarnel/PdfPage.h"
#include "tarnel/PdfXref.h"

namespace tarnel {

namespace {

// A coordinate as a whole number of points; values beyond 32 bits stop at its ends.
int32_t WholePoints(double Value, bool HalvesToEven) {
  // NaN would pass through clamp unchanged, and converting it to an integer is undefined.
  if (std::isnan(Value)) return 0;
  // With HalvesToEven, 2.5 becomes 2 and 3.5 becomes 4 under the default rounding mode. Without it
  // the fraction is dropped towards zero: 2.9 gives 2 and -2.9 gives -2.
  const double whole = HalvesToEven ? std::nearbyint(Value) : std::trunc(Value);
  return static_cast<int32_t>(std::clamp(whole, double(std::numeric_limits<int32_t>::min()),
                                         double(std::numeric_limits<int32_t>::max())));
}

// Depth-first through nested arrays: the array that follows Parent holds its children's
// order; one is made right after it when there is none. None when Parent is not there.
TPdfArray* ChildrenOrder(TPdfArray* Array, TPdfObject* Parent, TPdfXref* Xref) {
  // In [A, [B, C]], looking for A returns [B, C]. Looking for B goes into the nested array, finds
  // that C and not an array follows, and inserts an empty one there, giving [A, [B, [], C]]. The
  // caller can append to the result straight away.
  for (int32_t i = 0; i < Array->ItemCount(); ++i) {
    TPdfObject* item = Array->GetItems(i);
    if (item == Parent) {
      if (i + 1 < Array->ItemCount())
        if (auto* children = dynamic_cast<TPdfArray*>(Array->GetItems(i + 1))) return children;
      auto* children = new TPdfArray(Xref);
      Array->InsertItem(i + 1, children);  // taken over
      return children;
    }
    if (auto* nested = dynamic_cast<TPdfArray*>(item))
      if (TPdfArray* found = ChildrenOrder(nested, Parent, Xref)) return found;
  }
  return nullptr;
}

}  // namespace

// --- annotations and links ---

TPdfDictionary* TPdfDocument::CreateAnnotation(TPdfAnnotationSubType AType, const TPdfRect& ARect,
                                               TPdfAnnotationBorder BorderStyle, int32_t BorderWidth) {
  TPdfPage* page = FCanvas->Page();
  TPdfXref* xref = FXref.get();
  TPdfDictionary* annotation = xref->Add(std::make_unique<TPdfDictionary>(xref));
  // Type, Subtype, F, BS, Rect, and the link's Dest or A.
  annotation->Reserve(6);
  // Callers go on filling the dictionary after this returns: a link gets its A or Dest then, and a
  // link to a bookmark not yet made may wait for its Dest until much later.
  annotation->SetSaveAtTheEnd(true);
  annotation->AddItem("Type", std::string_view("Annot"));
  annotation->AddItem("Subtype", kPdfAnnotationTypeNames[AType]);
  // ISO 32000-1, 12.5.3: printed (bit 3), as links on paper are expected to be.
  annotation->AddItem("F", 4);
  // A solid border of width 1 is what PDF assumes when BS is absent, so only departures from it
  // are written, each key on its own.
  if (BorderStyle != abSolid || BorderWidth != 1) {
    auto* border = annotation->Add("BS", std::make_unique<TPdfDictionary>(xref));
    if (BorderStyle != abSolid) border->AddItem("S", kPdfAnnotationBorderNames[BorderStyle]);
    if (BorderWidth != 1) border->AddItem("W", BorderWidth);
  }
  const double rect[] = {ARect.Left, ARect.Top, ARect.Right, ARect.Bottom};
  annotation->Add("Rect", TPdfArray::CreateReals(xref, rect));
  // The page's first annotation creates the array; later ones are appended to it.
  TPdfArray* annotations = page->PdfArrayByName("Annots");
  if (!annotations) annotations = page->Add("Annots", std::make_unique<TPdfArray>(xref));
  annotations->AddItem(annotation);
  return annotation;
}

TPdfDictionary* TPdfDocument::CreateLink(const TPdfRect& ARect, std::string_view aBookmarkName,
                                         TPdfAnnotationBorder BorderStyle, int32_t BorderWidth) {
  TPdfDictionary* link = CreateAnnotation(asLink, ARect, BorderStyle, BorderWidth);
  // A known bookmark is linked at once. Otherwise the link is queued under the name, together with
  // others waiting for it, until AddBookMark supplies the destination. A name that is never
  // defined leaves its links without a Dest.
  if (const TPdfDestination* destination = BookMark(aBookmarkName))
    link->Add("Dest", destination->GetValue());
  else if (auto waiting = fMissingBookmarks.find(aBookmarkName); waiting != fMissingBookmarks.end())
    waiting->second.push_back(link);
  else
    fMissingBookmarks.emplace(aBookmarkName, std::vector<TPdfDictionary*>{link});
  return link;
}

TPdfDictionary* TPdfDocument::CreateHyperLink(const TPdfRect& ARect, std::u16string_view url,
                                              TPdfAnnotationBorder BorderStyle, int32_t BorderWidth) {
  TPdfDictionary* link = CreateAnnotation(asLink, ARect, BorderStyle, BorderWidth);
  TPdfDictionary* action = FXref->Add(std::make_unique<TPdfDictionary>(FXref.get()));
  action->SetSaveAtTheEnd(true);
  action->AddItem("S", std::string_view("URI"));
  action->AddItemTextString("URI", url);
  // The action was added to the table as an object of its own, and the link is given that same
  // object as its A entry.
  link->AddItem("A", action);
  return link;
}

// The strict form of AddBookMark: an empty or already used name raises here instead of returning
// false.
void TPdfDocument::CreateBookMark(double TopPosition, std::string_view aBookmarkName) {
  if (!AddBookMark(TopPosition, aBookmarkName))
    throw EPdfInvalidValue(
        platform::FormatString(u"Duplicated or void bookmark name \"%s\"", {platform::Utf8ToString(aBookmarkName)}));
}

bool TPdfDocument::AddBookMark(double TopPosition, std::string_view aBookmarkName) {
  if (!CurrentPage()) RaiseNoDocument();
  if (aBookmarkName.empty()) return false;
  // The name is claimed before the destination is made, so a duplicate is refused without creating
  // an unused destination and the first bookmark stays as it was.
  const auto [entry, added] = fBookMarks.try_emplace(std::string(aBookmarkName), nullptr);
  if (!added) return false;
  TPdfDestination* destination = nullptr;
  try {
    destination = CreateDestination();
  } catch (...) {
    // Without this the name would stay taken with a null destination, and a second attempt would
    // be refused as a duplicate.
    fBookMarks.erase(entry);
    throw;
  }
  destination->SetDestinationType(dtXYZ);
  // In an XYZ destination a zoom of 0 keeps the magnification the reader is using.
  destination->SetZoom(0);
  destination->SetLeft(0);
  // Rounded to the nearest point, while CreateOutline truncates its position: 700.7 becomes 701
  // here and 700 there.
  destination->SetTop(WholePoints(TopPosition, true));
  entry->second = destination;
  // Links made before their bookmark, last first.
  if (auto waiting = fMissingBookmarks.find(aBookmarkName); waiting != fMissingBookmarks.end()) {
    for (auto link = waiting->second.rbegin(); link != waiting->second.rend(); ++link)
      (*link)->Add("Dest", destination->GetValue());
    // Once served, the waiting list goes; later links to this name find the bookmark itself.
    fMissingBookmarks.erase(waiting);
  }
  return true;
}

// Gives null for an unknown name, which CreateLink takes as the sign to queue the link.
TPdfDestination* TPdfDocument::BookMark(std::string_view aBookmarkName) const {
  const auto found = fBookMarks.find(aBookmarkName);
  return found == fBookMarks.end() ? nullptr : found->second;
}

// --- outlines ---

TPdfOutlineEntry* TPdfDocument::CreateOutline(std::u16string_view Title, int32_t Level, float TopPosition) {
  if (!FUseOutlines) return nullptr;
  TPdfOutlineEntry* parent = FOutlineRoot;
  // The new entry hangs under the nearest ancestor of the last one, itself included, whose level
  // is lower. After levels 0, 1, 2, a new level 1 climbs past 2 and 1 and lands under 0; a level 3
  // would go under 2. The climb ends at an entry without a parent, whatever its level.
  if (fLastOutline) {
    parent = fLastOutline;
    while (parent->Level() >= Level && parent->Parent()) parent = parent->Parent();
  }
  TPdfOutlineEntry* entry = parent->AddChild(WholePoints(TopPosition, false));
  entry->SetTitle(Title);
  entry->SetLevel(Level);
  fLastOutline = entry;
  return entry;
}

// --- optional content ---

TPdfDictionary* TPdfDocument::OptionalContentDefaults() const {
  const TPdfDictionary* properties = FRoot->Data()->PdfDictionaryByName("OCProperties");
  return properties ? properties->PdfDictionaryByName("D") : nullptr;
}

TPdfArray* TPdfDocument::OptionalContentOrderOf(TPdfArray* Order, TPdfObject* Parent) {
  TPdfArray* found = ChildrenOrder(Order, Parent, FXref.get());
  // A parent that is not in the order puts the new group at the top level instead of losing it.
  return found ? found : Order;
}

TPdfOptionalContentGroup* TPdfDocument::CreateOptionalContentGroup(TPdfOptionalContentGroup* ParentContentGroup,
                                                                   std::u16string_view Title, bool Visible) {
  if (!FUseOptionalContent) return nullptr;
  // Both dictionaries are looked up before the group is made, so a null return leaves no stray
  // object in the table.
  TPdfDictionary* defaults = OptionalContentDefaults();
  TPdfDictionary* properties = FRoot->Data()->PdfDictionaryByName("OCProperties");
  if (!defaults || !properties) return nullptr;
  auto* group = FXref->Add(std::make_unique<TPdfOptionalContentGroup>(FXref.get()));
  group->AddItem("Type", std::string_view("OCG"));
  group->AddItemTextString("Name", Title);
  if (TPdfArray* order = defaults->PdfArrayByName("Order"))
    (ParentContentGroup ? OptionalContentOrderOf(order, ParentContentGroup) : order)->AddItem(group);
  // Groups count as visible unless listed under OFF, so only hidden ones are recorded there.
  if (!Visible)
    if (TPdfArray* off = defaults->PdfArrayByName("OFF")) off->AddItem(group);
  // Every group is listed here, whatever its visibility or its place in the order.
  if (TPdfArray* groups = properties->PdfArrayByName("OCGs")) groups->AddItem(group);
  return group;
}

void TPdfDocument::CreateOptionalContentRadioGroup(std::span<TPdfOptionalContentGroup* const> ContentGroups) {
  if (!FUseOptionalContent) return;
  TPdfDictionary* defaults = OptionalContentDefaults();
  TPdfArray* groups = defaults ? defaults->PdfArrayByName("RBGroups") : nullptr;
  if (!groups) return;
  // Null entries, such as CreateOptionalContentGroup returns when optional content is off, are
  // skipped. If nothing is left, no radio group is added.
  auto members = std::make_unique<TPdfArray>(FXref.get());
  for (TPdfOptionalContentGroup* group : ContentGroups)
    if (group) members->AddItem(group);
  if (members->ItemCount() > 0) groups->Add(std::move(members));
}

}  // namespace tarnel
