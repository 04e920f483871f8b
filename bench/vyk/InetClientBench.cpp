// 1,000 GETs of a 100 KB body from a loopback server: THtInetClient beside libcurl's
// easy interface doing the same with one reused handle, in the same program.
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <string>

#include "bench/vyk/LibraryStartup.h"
#include "platform/net/NetSession.h"
#include "tests/vyk/htinet/LoopbackServer.h"
#include "vyk/htinet/HtInetClient.h"

namespace {

constexpr int kGets = 1000;
constexpr size_t kBodyBytes = 100 * 1024;

vyk::test::TLoopbackServer& Server() {
  static auto* server = new vyk::test::TLoopbackServer([](const vyk::test::TRecordedRequest&) {
    static const vyk::test::TServerReply reply =
        vyk::test::HttpReply(200, {"Content-Type: text/plain; charset=utf-8"}, std::string(kBodyBytes, 'x'));
    return reply;
  });
  return *server;
}

void BM_HtInetClientGets(benchmark::State& state) {
  bench::StartLibrary();
  platform::net::TNetConfiguration c;
  c.AllowedHosts = {"127.0.0.1"};
  platform::net::SetNetConfiguration(c);
  const platform::String url = platform::Utf8ToString(Server().Url("/body"));
  vyk::THtInetClient client;
  for (auto _ : state) {
    size_t total = 0;
    for (int i = 0; i < kGets; ++i) total += client.Get(url).size();
    if (total != kGets * kBodyBytes) state.SkipWithError("short body");
    benchmark::DoNotOptimize(total);
  }
}
BENCHMARK(BM_HtInetClientGets)->Unit(benchmark::kMillisecond);

size_t Collect(char* data, size_t size, size_t count, void* user) {
  static_cast<std::string*>(user)->append(data, size * count);
  return size * count;
}

void BM_CurlEasyGets(benchmark::State& state) {
  const std::string url = Server().Url("/body");
  CURL* easy = curl_easy_init();
  std::string body;
  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, Collect);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
  curl_easy_setopt(easy, CURLOPT_PROXY, "");
  for (auto _ : state) {
    size_t total = 0;
    for (int i = 0; i < kGets; ++i) {
      body.clear();
      if (curl_easy_perform(easy) != CURLE_OK) state.SkipWithError("curl failed");
      // Decoded as the client decodes it, so that both do the same work.
      total += platform::Utf8ToString(body).size();
    }
    if (total != kGets * kBodyBytes) state.SkipWithError("short body");
    benchmark::DoNotOptimize(total);
  }
  curl_easy_cleanup(easy);
}
BENCHMARK(BM_CurlEasyGets)->Unit(benchmark::kMillisecond);

}  // namespace
