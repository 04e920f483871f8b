// The libuemf functions the metafile writer calls, from libuemf opened the first time
// a metafile is written: a program that writes none does not load it.
#pragma once

#include <uemf.h>

namespace platform::graphics {

struct TUemfFunctions {
  decltype(&::U_EMRBEGINPATH_set) U_EMRBEGINPATH_set;
  decltype(&::U_EMRCLOSEFIGURE_set) U_EMRCLOSEFIGURE_set;
  decltype(&::U_EMRCREATEBRUSHINDIRECT_set) U_EMRCREATEBRUSHINDIRECT_set;
  decltype(&::U_EMRCREATEPEN_set) U_EMRCREATEPEN_set;
  decltype(&::U_EMRDELETEOBJECT_set) U_EMRDELETEOBJECT_set;
  decltype(&::U_EMRELLIPSE_set) U_EMRELLIPSE_set;
  decltype(&::U_EMRENDPATH_set) U_EMRENDPATH_set;
  decltype(&::U_EMREOF_set) U_EMREOF_set;
  decltype(&::U_EMREXTCREATEFONTINDIRECTW_set) U_EMREXTCREATEFONTINDIRECTW_set;
  decltype(&::U_EMREXTTEXTOUTW_set) U_EMREXTTEXTOUTW_set;
  decltype(&::U_EMRFILLPATH_set) U_EMRFILLPATH_set;
  decltype(&::U_EMRHEADER_set) U_EMRHEADER_set;
  decltype(&::U_EMRINTERSECTCLIPRECT_set) U_EMRINTERSECTCLIPRECT_set;
  decltype(&::U_EMRLINETO_set) U_EMRLINETO_set;
  decltype(&::U_EMRMOVETOEX_set) U_EMRMOVETOEX_set;
  decltype(&::U_EMRPOLYBEZIERTO_set) U_EMRPOLYBEZIERTO_set;
  decltype(&::U_EMRRECTANGLE_set) U_EMRRECTANGLE_set;
  decltype(&::U_EMRRESTOREDC_set) U_EMRRESTOREDC_set;
  decltype(&::U_EMRSAVEDC_set) U_EMRSAVEDC_set;
  decltype(&::U_EMRSELECTCLIPPATH_set) U_EMRSELECTCLIPPATH_set;
  decltype(&::U_EMRSELECTOBJECT_set) U_EMRSELECTOBJECT_set;
  decltype(&::U_EMRSETBKMODE_set) U_EMRSETBKMODE_set;
  decltype(&::U_EMRSETPOLYFILLMODE_set) U_EMRSETPOLYFILLMODE_set;
  decltype(&::U_EMRSETTEXTALIGN_set) U_EMRSETTEXTALIGN_set;
  decltype(&::U_EMRSETTEXTCOLOR_set) U_EMRSETTEXTCOLOR_set;
  decltype(&::U_EMRSTRETCHDIBITS_set) U_EMRSTRETCHDIBITS_set;
  decltype(&::U_EMRSTROKEPATH_set) U_EMRSTROKEPATH_set;
  decltype(&::bitmapinfoheader_set) bitmapinfoheader_set;
  decltype(&::colorref3_set) colorref3_set;
  decltype(&::emrtext_set) emrtext_set;
  decltype(&::logbrush_set) logbrush_set;
  decltype(&::logfont_set) logfont_set;
  decltype(&::logpen_set) logpen_set;
  decltype(&::point32_set) point32_set;
  decltype(&::rectl_set) rectl_set;
  decltype(&::sizel_set) sizel_set;
};

// Every function resolved, or null when libuemf (or one of them) cannot be had.
const TUemfFunctions* UemfLibrary();
// The same, for a writer that found the library when it started.
inline const TUemfFunctions& Uemf() { return *UemfLibrary(); }

}  // namespace platform::graphics
