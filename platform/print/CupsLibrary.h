// The CUPS functions printing calls, from libcups opened the first time a printer or a
// media name is asked about. A program that never prints (the HTML-to-PDF program) then
// loads neither libcups nor the TLS, Kerberos, Avahi and D-Bus libraries it brings.
#pragma once

#include <cups/cups.h>

namespace platform::print {

struct TCupsFunctions {
  decltype(&::cupsAddOption) AddOption;
  decltype(&::cupsCancelDestJob) CancelDestJob;
  decltype(&::cupsConnectDest) ConnectDest;
  decltype(&::cupsCopyDestInfo) CopyDestInfo;
  decltype(&::cupsCreateDestJob) CreateDestJob;
  decltype(&::cupsDoRequest) DoRequest;
  decltype(&::cupsFinishDestDocument) FinishDestDocument;
  decltype(&::cupsFreeDestInfo) FreeDestInfo;
  decltype(&::cupsFreeDests) FreeDests;
  decltype(&::cupsFreeOptions) FreeOptions;
  decltype(&::cupsGetDests2) GetDests2;
  decltype(&::cupsGetNamedDest) GetNamedDest;
  decltype(&::cupsGetOption) GetOption;
  decltype(&::cupsStartDestDocument) StartDestDocument;
  decltype(&::cupsWriteRequestData) WriteRequestData;
  decltype(&::httpClose) HttpClose;
  decltype(&::ippAddString) AddString;
  decltype(&::ippAddStrings) AddStrings;
  decltype(&::ippDelete) Delete;
  decltype(&::ippFindAttribute) FindAttribute;
  decltype(&::ippGetCount) GetCount;
  decltype(&::ippGetStatusCode) GetStatusCode;
  decltype(&::ippGetString) GetString;
  decltype(&::ippNewRequest) NewRequest;
  decltype(&::pwgMediaForLegacy) MediaForLegacy;
  decltype(&::pwgMediaForPWG) MediaForPWG;
};

// Every function resolved, or null when libcups (or one of them) cannot be had: the
// callers then behave as without a print service.
const TCupsFunctions* Cups();

}  // namespace platform::print
