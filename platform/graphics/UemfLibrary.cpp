/*
 * Fills a table of pointers to libuemf's functions, each looked up by its name in a library opened
 * at run time. The accessor at the end hands the lookup routine to a helper and returns what that
 * yields: the filled table, or null when a lookup fails. Callers make their libuemf calls through
 * the table, so nothing here links against those functions directly.
 */
#include "platform/graphics/UemfLibrary.h"

#include "platform/rtl/LazyLibrary.h"

namespace platform::graphics {

namespace {

// Constant initialisation makes the object ready before any dynamic initialiser runs, so a static
// object elsewhere can already ask for the table.
constinit TLazyLibrary Library(TESSIVO_UEMF_SONAME);

// Fills f one name at a time and stops at the first that fails: the && chain leaves the later
// members untouched, so a table for which this answers false must not be used. A function added to
// TUemfFunctions needs its line here too, or its pointer is not looked up.
bool ResolveAll(TUemfFunctions& f) {
  return Library.Resolve(f.U_EMRBEGINPATH_set, "U_EMRBEGINPATH_set") &&
         Library.Resolve(f.U_EMRCLOSEFIGURE_set, "U_EMRCLOSEFIGURE_set") &&
         Library.Resolve(f.U_EMRCREATEBRUSHINDIRECT_set, "U_EMRCREATEBRUSHINDIRECT_set") &&
         Library.Resolve(f.U_EMRCREATEPEN_set, "U_EMRCREATEPEN_set") &&
         Library.Resolve(f.U_EMRDELETEOBJECT_set, "U_EMRDELETEOBJECT_set") &&
         Library.Resolve(f.U_EMRELLIPSE_set, "U_EMRELLIPSE_set") &&
         Library.Resolve(f.U_EMRENDPATH_set, "U_EMRENDPATH_set") && Library.Resolve(f.U_EMREOF_set, "U_EMREOF_set") &&
         Library.Resolve(f.U_EMREXTCREATEFONTINDIRECTW_set, "U_EMREXTCREATEFONTINDIRECTW_set") &&
         Library.Resolve(f.U_EMREXTTEXTOUTW_set, "U_EMREXTTEXTOUTW_set") &&
         Library.Resolve(f.U_EMRFILLPATH_set, "U_EMRFILLPATH_set") &&
         Library.Resolve(f.U_EMRHEADER_set, "U_EMRHEADER_set") &&
         Library.Resolve(f.U_EMRINTERSECTCLIPRECT_set, "U_EMRINTERSECTCLIPRECT_set") &&
         Library.Resolve(f.U_EMRLINETO_set, "U_EMRLINETO_set") &&
         Library.Resolve(f.U_EMRMOVETOEX_set, "U_EMRMOVETOEX_set") &&
         Library.Resolve(f.U_EMRPOLYBEZIERTO_set, "U_EMRPOLYBEZIERTO_set") &&
         Library.Resolve(f.U_EMRRECTANGLE_set, "U_EMRRECTANGLE_set") &&
         Library.Resolve(f.U_EMRRESTOREDC_set, "U_EMRRESTOREDC_set") &&
         Library.Resolve(f.U_EMRSAVEDC_set, "U_EMRSAVEDC_set") &&
         Library.Resolve(f.U_EMRSELECTCLIPPATH_set, "U_EMRSELECTCLIPPATH_set") &&
         Library.Resolve(f.U_EMRSELECTOBJECT_set, "U_EMRSELECTOBJECT_set") &&
         Library.Resolve(f.U_EMRSETBKMODE_set, "U_EMRSETBKMODE_set") &&
         Library.Resolve(f.U_EMRSETPOLYFILLMODE_set, "U_EMRSETPOLYFILLMODE_set") &&
         Library.Resolve(f.U_EMRSETTEXTALIGN_set, "U_EMRSETTEXTALIGN_set") &&
         Library.Resolve(f.U_EMRSETTEXTCOLOR_set, "U_EMRSETTEXTCOLOR_set") &&
         Library.Resolve(f.U_EMRSTRETCHDIBITS_set, "U_EMRSTRETCHDIBITS_set") &&
         Library.Resolve(f.U_EMRSTROKEPATH_set, "U_EMRSTROKEPATH_set") &&
         Library.Resolve(f.bitmapinfoheader_set, "bitmapinfoheader_set") &&
         Library.Resolve(f.colorref3_set, "colorref3_set") && Library.Resolve(f.emrtext_set, "emrtext_set") &&
         Library.Resolve(f.logbrush_set, "logbrush_set") && Library.Resolve(f.logfont_set, "logfont_set") &&
         Library.Resolve(f.logpen_set, "logpen_set") && Library.Resolve(f.point32_set, "point32_set") &&
         Library.Resolve(f.rectl_set, "rectl_set") && Library.Resolve(f.sizel_set, "sizel_set");
}

}  // namespace

const TUemfFunctions* UemfLibrary() { return ResolvedOnce<TUemfFunctions>(ResolveAll); }

}  // namespace platform::graphics
