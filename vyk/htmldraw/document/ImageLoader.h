// THtImageLoader: the process's one background image loader. A document's thread
// queues requests; the worker fetches each one's bytes outside every lock (so that a
// document can unsubscribe meanwhile), then fills the image and tells the document
// under the request lock. Only the worker ever holds both locks (the queue lock inside the
// request lock, while it moves a request out of the queue); Unsubscribe takes one after
// the other, so a request is always either queued or current when it looks.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/rtl/String.h"
#include "vyk/htmldraw/forward.h"
#include "vyk/htutils/ByteConversions.h"

namespace vyk {

using platform::String;

class THtGlobal;
class THtImage;

// One queued request; Url holds Base64 image text when IsInline.
struct TImageLoadRec {
  String Url;
  THtDocument* Doc = nullptr;
  THtImage* Image = nullptr;
  bool IsInline = false;
};

class THtImageLoader {
 public:
  // The thread starts at once; Owner answers URLs for documents without an image handler.
  explicit THtImageLoader(THtGlobal* AOwner);
  // Terminates and waits; queued requests are dropped, their images keep state 1.
  ~THtImageLoader();

  // Queues a request (image state 1); ignored once told to terminate.
  void LoadImage(const String& Url, THtDocument* Doc, THtImage* Image, bool IsInline);
  // Doc's queued requests and its current one go, their images back to state 0.
  void Unsubscribe(THtDocument* Doc);
  void Terminate();
  bool Terminated() const { return FTerminated.load(); }
  // Terminate, then wait for the thread.
  void WaitFor();

 private:
  void Execute();
  void Process();

  THtGlobal* FOwner;
  std::deque<std::unique_ptr<TImageLoadRec>> FQueue;
  std::mutex FQueueLock;
  std::condition_variable FWake;
  std::mutex FRequestLock;
  std::unique_ptr<TImageLoadRec> FCurrentRequest;
  std::atomic<bool> FTerminated{false};
  std::thread FThread;
};

// Markup bytes of an image (an SVG text): longer than 5 bytes, starting "<?" or "<s".
bool IsMarkupImageData(const THtBytes& Bytes);
// Renders markup image bytes into Image; the SVG module sets it. Nil: the bytes go to
// the image's LoadFromBytes.
extern void (*HtRenderMarkupImage)(const THtBytes& Bytes, THtImage& Image);

}  // namespace vyk
