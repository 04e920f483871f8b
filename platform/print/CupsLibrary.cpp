#include "platform/print/CupsLibrary.h"

#include <type_traits>

#include "platform/rtl/LazyLibrary.h"

namespace platform::print {

namespace {

constinit TLazyLibrary Library(TESSIVO_CUPS_SONAME);

template <class F>
bool Resolve(F& Slot, const char* Name) {
  Slot = Library.Function<std::remove_pointer_t<F>>(Name);
  return Slot != nullptr;
}

bool ResolveAll(TCupsFunctions& f) {
  return Resolve(f.AddOption, "cupsAddOption") && Resolve(f.CancelDestJob, "cupsCancelDestJob") &&
         Resolve(f.ConnectDest, "cupsConnectDest") && Resolve(f.CopyDestInfo, "cupsCopyDestInfo") &&
         Resolve(f.CreateDestJob, "cupsCreateDestJob") && Resolve(f.DoRequest, "cupsDoRequest") &&
         Resolve(f.FinishDestDocument, "cupsFinishDestDocument") && Resolve(f.FreeDestInfo, "cupsFreeDestInfo") &&
         Resolve(f.FreeDests, "cupsFreeDests") && Resolve(f.FreeOptions, "cupsFreeOptions") &&
         Resolve(f.GetDests2, "cupsGetDests2") && Resolve(f.GetNamedDest, "cupsGetNamedDest") &&
         Resolve(f.GetOption, "cupsGetOption") && Resolve(f.StartDestDocument, "cupsStartDestDocument") &&
         Resolve(f.WriteRequestData, "cupsWriteRequestData") && Resolve(f.HttpClose, "httpClose") &&
         Resolve(f.AddString, "ippAddString") && Resolve(f.AddStrings, "ippAddStrings") &&
         Resolve(f.Delete, "ippDelete") && Resolve(f.FindAttribute, "ippFindAttribute") &&
         Resolve(f.GetCount, "ippGetCount") && Resolve(f.GetStatusCode, "ippGetStatusCode") &&
         Resolve(f.GetString, "ippGetString") && Resolve(f.NewRequest, "ippNewRequest") &&
         Resolve(f.MediaForLegacy, "pwgMediaForLegacy") && Resolve(f.MediaForPWG, "pwgMediaForPWG");
}

}  // namespace

const TCupsFunctions* Cups() {
  static const TCupsFunctions* const functions = [] {
    static TCupsFunctions f{};
    return ResolveAll(f) ? &f : nullptr;
  }();
  return functions;
}

}  // namespace platform::print
