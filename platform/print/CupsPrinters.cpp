#include "platform/print/CupsPrinters.h"

#include <memory>

#include "platform/print/CupsLibrary.h"
#include "platform/print/PrintJob.h"

namespace platform::print {

namespace {

// Connection attempts give up after this many milliseconds.
constexpr int kConnectTimeoutMs = 5000;

std::vector<std::string> Strings(const TCupsFunctions& cups, const ipp_t* Attributes, const char* Name) {
  std::vector<std::string> out;
  ipp_attribute_t* a = cups.FindAttribute(const_cast<ipp_t*>(Attributes), Name, IPP_TAG_ZERO);
  for (int i = 0; a && i < cups.GetCount(a); ++i)
    if (const char* s = cups.GetString(a, i, nullptr)) out.emplace_back(s);
  return out;
}

struct TDests {
  const TCupsFunctions& cups;
  cups_dest_t* List = nullptr;
  int Count = 0;
  ~TDests() { cups.FreeDests(Count, List); }
};

}  // namespace

TPrinterCapabilities CapabilitiesFromAttributes(const _ipp_s* Attributes) {
  TPrinterCapabilities caps;
  const TCupsFunctions* functions = Cups();
  if (!Attributes || !functions) return caps;
  const TCupsFunctions& cups = *functions;
  for (std::string& media : Strings(cups, Attributes, "media-supported")) {
    if (media.starts_with("custom_min_") || media.starts_with("custom_max_")) {
      caps.CustomSizes = true;
      continue;
    }
    caps.Media.push_back(std::move(media));
  }
  caps.Sources = Strings(cups, Attributes, "media-source-supported");
  if (auto d = Strings(cups, Attributes, "media-default"); !d.empty()) caps.DefaultMedia = d[0];
  if (auto d = Strings(cups, Attributes, "media-source-default"); !d.empty()) caps.DefaultSource = d[0];
  return caps;
}

std::vector<std::string> PrinterNames() {
  const TCupsFunctions* functions = Cups();
  if (!functions) return {};
  TDests dests{*functions};
  const TCupsFunctions& cups = *functions;
  dests.Count = cups.GetDests2(CUPS_HTTP_DEFAULT, &dests.List);
  std::vector<std::string> names;
  for (int i = 0; i < dests.Count; ++i) {
    if (dests.List[i].instance) continue;
    if (dests.List[i].is_default)
      names.insert(names.begin(), dests.List[i].name);
    else
      names.emplace_back(dests.List[i].name);
  }
  return names;
}

std::optional<TPrinterCapabilities> QueryCapabilities(const std::string& Printer) {
  const TCupsFunctions* functions = Cups();
  if (!functions) return std::nullopt;
  const TCupsFunctions& cups = *functions;
  cups_dest_t* dest = cups.GetNamedDest(CUPS_HTTP_DEFAULT, Printer.c_str(), nullptr);
  if (!dest) return std::nullopt;
  char resource[1024] = {};
  int cancel = 0;
  http_t* http = cups.ConnectDest(dest, CUPS_DEST_FLAGS_NONE, kConnectTimeoutMs, &cancel, resource, sizeof resource,
                                 nullptr, nullptr);
  std::optional<TPrinterCapabilities> caps;
  if (http) {
    ipp_t* request = cups.NewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    const char* uri = cups.GetOption("printer-uri-supported", dest->num_options, dest->options);
    cups.AddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri ? uri : "");
    static const char* const kWanted[] = {"media-supported", "media-source-supported", "media-default",
                                          "media-source-default"};
    cups.AddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 4, nullptr, kWanted);
    if (ipp_t* response = cups.DoRequest(http, request, resource)) {
      if (cups.GetStatusCode(response) <= IPP_STATUS_OK_CONFLICTING) caps = CapabilitiesFromAttributes(response);
      cups.Delete(response);
    }
    cups.HttpClose(http);
  }
  cups.FreeDests(1, dest);
  return caps;
}

int32_t SendJobThroughCups(const TPrintJob& Job) {
  const TCupsFunctions* functions = Cups();
  if (!functions) return 0;
  const TCupsFunctions& cups = *functions;
  cups_dest_t* dest = cups.GetNamedDest(CUPS_HTTP_DEFAULT, Job.Printer.c_str(), nullptr);
  if (!dest) return 0;
  cups_option_t* options = nullptr;
  int count = 0;
  for (const auto& [name, value] : Job.Options) count = cups.AddOption(name.c_str(), value.c_str(), count, &options);
  cups_dinfo_t* info = cups.CopyDestInfo(CUPS_HTTP_DEFAULT, dest);
  int job = 0;
  if (info && cups.CreateDestJob(CUPS_HTTP_DEFAULT, dest, info, &job, Job.Title.c_str(), count, options) == IPP_STATUS_OK &&
      job > 0) {
    bool sent = cups.StartDestDocument(CUPS_HTTP_DEFAULT, dest, info, job, Job.Title.c_str(), Job.Format.c_str(), 0,
                                      nullptr, 1) == HTTP_STATUS_CONTINUE;
    sent = sent && cups.WriteRequestData(CUPS_HTTP_DEFAULT, reinterpret_cast<const char*>(Job.Document.data()),
                                        Job.Document.size()) == HTTP_STATUS_CONTINUE;
    const ipp_status_t finished = cups.FinishDestDocument(CUPS_HTTP_DEFAULT, dest, info);
    if (!sent || finished > IPP_STATUS_OK_CONFLICTING) {
      cups.CancelDestJob(CUPS_HTTP_DEFAULT, dest, job);
      job = 0;
    }
  }
  if (info) cups.FreeDestInfo(info);
  cups.FreeOptions(count, options);
  cups.FreeDests(1, dest);
  return job;
}

}  // namespace platform::print
