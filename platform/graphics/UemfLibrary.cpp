#include "platform/graphics/UemfLibrary.h"

#include <type_traits>

#include "platform/rtl/LazyLibrary.h"

namespace platform::graphics {

namespace {

constinit TLazyLibrary Library(TESSIVO_UEMF_SONAME);

template <class F>
bool Resolve(F& Slot, const char* Name) {
  Slot = Library.Function<std::remove_pointer_t<F>>(Name);
  return Slot != nullptr;
}

bool ResolveAll(TUemfFunctions& f) {
  return Resolve(f.U_EMRBEGINPATH_set, "U_EMRBEGINPATH_set") &&
         Resolve(f.U_EMRCLOSEFIGURE_set, "U_EMRCLOSEFIGURE_set") &&
         Resolve(f.U_EMRCREATEBRUSHINDIRECT_set, "U_EMRCREATEBRUSHINDIRECT_set") &&
         Resolve(f.U_EMRCREATEPEN_set, "U_EMRCREATEPEN_set") &&
         Resolve(f.U_EMRDELETEOBJECT_set, "U_EMRDELETEOBJECT_set") &&
         Resolve(f.U_EMRELLIPSE_set, "U_EMRELLIPSE_set") &&
         Resolve(f.U_EMRENDPATH_set, "U_EMRENDPATH_set") &&
         Resolve(f.U_EMREOF_set, "U_EMREOF_set") &&
         Resolve(f.U_EMREXTCREATEFONTINDIRECTW_set, "U_EMREXTCREATEFONTINDIRECTW_set") &&
         Resolve(f.U_EMREXTTEXTOUTW_set, "U_EMREXTTEXTOUTW_set") &&
         Resolve(f.U_EMRFILLPATH_set, "U_EMRFILLPATH_set") &&
         Resolve(f.U_EMRHEADER_set, "U_EMRHEADER_set") &&
         Resolve(f.U_EMRINTERSECTCLIPRECT_set, "U_EMRINTERSECTCLIPRECT_set") &&
         Resolve(f.U_EMRLINETO_set, "U_EMRLINETO_set") &&
         Resolve(f.U_EMRMOVETOEX_set, "U_EMRMOVETOEX_set") &&
         Resolve(f.U_EMRPOLYBEZIERTO_set, "U_EMRPOLYBEZIERTO_set") &&
         Resolve(f.U_EMRRECTANGLE_set, "U_EMRRECTANGLE_set") &&
         Resolve(f.U_EMRRESTOREDC_set, "U_EMRRESTOREDC_set") &&
         Resolve(f.U_EMRSAVEDC_set, "U_EMRSAVEDC_set") &&
         Resolve(f.U_EMRSELECTCLIPPATH_set, "U_EMRSELECTCLIPPATH_set") &&
         Resolve(f.U_EMRSELECTOBJECT_set, "U_EMRSELECTOBJECT_set") &&
         Resolve(f.U_EMRSETBKMODE_set, "U_EMRSETBKMODE_set") &&
         Resolve(f.U_EMRSETPOLYFILLMODE_set, "U_EMRSETPOLYFILLMODE_set") &&
         Resolve(f.U_EMRSETTEXTALIGN_set, "U_EMRSETTEXTALIGN_set") &&
         Resolve(f.U_EMRSETTEXTCOLOR_set, "U_EMRSETTEXTCOLOR_set") &&
         Resolve(f.U_EMRSTRETCHDIBITS_set, "U_EMRSTRETCHDIBITS_set") &&
         Resolve(f.U_EMRSTROKEPATH_set, "U_EMRSTROKEPATH_set") &&
         Resolve(f.bitmapinfoheader_set, "bitmapinfoheader_set") &&
         Resolve(f.colorref3_set, "colorref3_set") &&
         Resolve(f.emrtext_set, "emrtext_set") &&
         Resolve(f.logbrush_set, "logbrush_set") &&
         Resolve(f.logfont_set, "logfont_set") &&
         Resolve(f.logpen_set, "logpen_set") &&
         Resolve(f.point32_set, "point32_set") &&
         Resolve(f.rectl_set, "rectl_set") &&
         Resolve(f.sizel_set, "sizel_set");
}

}  // namespace

const TUemfFunctions* UemfLibrary() {
  static const TUemfFunctions* const functions = [] {
    static TUemfFunctions f{};
    return ResolveAll(f) ? &f : nullptr;
  }();
  return functions;
}

}  // namespace platform::graphics
