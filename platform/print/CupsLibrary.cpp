#include "platform/print/CupsLibrary.h"

#include "platform/rtl/LazyLibrary.h"

namespace platform::print {

namespace {

constinit TLazyLibrary Library(TESSIVO_CUPS_SONAME);

bool ResolveAll(TCupsFunctions& f) {
  return Library.Resolve(f.AddOption, "cupsAddOption") && Library.Resolve(f.CancelDestJob, "cupsCancelDestJob") &&
         Library.Resolve(f.ConnectDest, "cupsConnectDest") && Library.Resolve(f.CopyDestInfo, "cupsCopyDestInfo") &&
         Library.Resolve(f.CreateDestJob, "cupsCreateDestJob") && Library.Resolve(f.DoRequest, "cupsDoRequest") &&
         Library.Resolve(f.FinishDestDocument, "cupsFinishDestDocument") &&
         Library.Resolve(f.FreeDestInfo, "cupsFreeDestInfo") && Library.Resolve(f.FreeDests, "cupsFreeDests") &&
         Library.Resolve(f.FreeOptions, "cupsFreeOptions") && Library.Resolve(f.GetDests2, "cupsGetDests2") &&
         Library.Resolve(f.GetNamedDest, "cupsGetNamedDest") && Library.Resolve(f.GetOption, "cupsGetOption") &&
         Library.Resolve(f.StartDestDocument, "cupsStartDestDocument") &&
         Library.Resolve(f.WriteRequestData, "cupsWriteRequestData") && Library.Resolve(f.HttpClose, "httpClose") &&
         Library.Resolve(f.AddString, "ippAddString") && Library.Resolve(f.AddStrings, "ippAddStrings") &&
         Library.Resolve(f.Delete, "ippDelete") && Library.Resolve(f.FindAttribute, "ippFindAttribute") &&
         Library.Resolve(f.GetCount, "ippGetCount") && Library.Resolve(f.GetStatusCode, "ippGetStatusCode") &&
         Library.Resolve(f.GetString, "ippGetString") && Library.Resolve(f.NewRequest, "ippNewRequest") &&
         Library.Resolve(f.MediaForLegacy, "pwgMediaForLegacy") && Library.Resolve(f.MediaForPWG, "pwgMediaForPWG");
}

}  // namespace

const TCupsFunctions* Cups() { return ResolvedOnce<TCupsFunctions>(ResolveAll); }

}  // namespace platform::print
