/*
 * Loads images on one worker thread. LoadImage queues a request and wakes the worker, which makes
 * it the current request, fetches its data with no lock held and applies the result under the
 * request lock. An image's LoadState follows this path: 1 when queued, 2 when filled, 3 when the
 * load failed and 0 when its document unsubscribed. Removing the current request is how
 * Unsubscribe cancels a fetch already under way.
 */
#include "vyk/htmldraw/document/ImageLoader.h"

#include <chrono>

#include "vyk/htcanvas/Image.h"
#include "vyk/htmldraw/document/HtDocument.h"
#include "vyk/htmldraw/document/HtGlobal.h"
#include "vyk/htutils/Digests.h"

namespace vyk {

void (*HtRenderMarkupImage)(const THtBytes& Bytes, THtImage& Image) = nullptr;

bool IsMarkupImageData(const THtBytes& Bytes) {
  return Bytes.size() > 5 && Bytes[0] == '<' && (Bytes[1] == '?' || Bytes[1] == 's');
}

THtImageLoader::THtImageLoader(THtGlobal* AOwner) : FOwner(AOwner) { FThread = std::thread([this] { Execute(); }); }

THtImageLoader::~THtImageLoader() { WaitFor(); }

void THtImageLoader::Terminate() {
  {
    // The flag changes under the queue lock, which the worker holds from testing it until it
    // waits, so the wake-up cannot fall between the two.
    std::lock_guard<std::mutex> guard(FQueueLock);
    FTerminated = true;
  }
  FWake.notify_all();
}

void THtImageLoader::WaitFor() {
  Terminate();
  // A thread cannot join itself, so a call that comes from the worker only sets the flag.
  if (FThread.joinable() && FThread.get_id() != std::this_thread::get_id()) FThread.join();
}

void THtImageLoader::LoadImage(const String& Url, THtDocument* Doc, THtImage* Image, bool IsInline) {
  if (Terminated() || !Image) return;
  auto rec = std::make_unique<TImageLoadRec>(TImageLoadRec{Url, Doc, Image, IsInline});
  // Set before the request is queued; afterwards the worker could already have finished, and its
  // state would be overwritten.
  Image->LoadState = 1;
  {
    std::lock_guard<std::mutex> guard(FQueueLock);
    FQueue.push_back(std::move(rec));
  }
  FWake.notify_all();
}

// The queue is searched before the current request. A request the worker moves between the two
// steps is thus still found in the second.
void THtImageLoader::Unsubscribe(THtDocument* Doc) {
  {
    std::lock_guard<std::mutex> guard(FQueueLock);
    std::erase_if(FQueue, [Doc](const std::unique_ptr<TImageLoadRec>& R) {
      if (R->Doc != Doc) return false;
      R->Image->LoadState = 0;
      return true;
    });
  }
  std::lock_guard<std::mutex> guard(FRequestLock);
  if (FCurrentRequest && FCurrentRequest->Doc == Doc) {
    FCurrentRequest->Image->LoadState = 0;
    FCurrentRequest.reset();
  }
}

void THtImageLoader::Execute() {
  while (!Terminated()) {
    bool empty;
    {
      std::lock_guard<std::mutex> guard(FQueueLock);
      empty = FQueue.empty();
    }
    if (!empty) {
      try {
        Process();
      } catch (...) {
        // A failed request never ends the loader.
        std::lock_guard<std::mutex> guard(FRequestLock);
        FCurrentRequest.reset();
      }
    }
    std::unique_lock<std::mutex> lock(FQueueLock);
    // The queue is tested again under the lock, so a request added since the first look is not
    // waited on. The wait ends after 5 ms at the latest.
    if (FQueue.empty() && !FTerminated) FWake.wait_for(lock, std::chrono::milliseconds(5));
  }
}

void THtImageLoader::Process() {
  THtDocument* doc = nullptr;
  String url;
  bool isInline = false;
  // The handlers are copied while the request is safe to read: the document may go
  // while its bytes are fetched.
  std::function<THtBytes(THtDocument*, const String&, TElement*)> getImage;
  {
    std::lock_guard<std::mutex> requestGuard(FRequestLock);
    FCurrentRequest.reset();
    std::lock_guard<std::mutex> queueGuard(FQueueLock);
    if (FQueue.empty()) return;
    FCurrentRequest = std::move(FQueue.front());
    FQueue.pop_front();
    doc = FCurrentRequest->Doc;
    url = FCurrentRequest->Url;
    isInline = FCurrentRequest->IsInline;
    if (doc) getImage = doc->OnGetImage;
  }
  // Applies a result only if the request is still current; after Unsubscribe it returns without
  // touching the image or the document. An exception while applying marks the image failed and
  // tells the document.
  const auto finish = [&](auto&& Apply) {
    std::lock_guard<std::mutex> guard(FRequestLock);
    if (!FCurrentRequest) return;
    THtImage* image = FCurrentRequest->Image;
    try {
      Apply(*image);
    } catch (...) {
      image->LoadState = 3;
      if (doc->OnImageLoadedFailed) doc->OnImageLoadedFailed(image);
    }
  };
  if (getImage) {
    const THtBytes bytes = isInline ? HtBase64Decode(url) : getImage(doc, url, nullptr);
    finish([&](THtImage& Image) {
      if (bytes.empty()) {
        Image.LoadState = 3;
        if (doc->OnImageLoadedFailed) doc->OnImageLoadedFailed(&Image);
        return;
      }
      if (IsMarkupImageData(bytes) && HtRenderMarkupImage)
        HtRenderMarkupImage(bytes, Image);
      else
        Image.LoadFromBytes(bytes);
      // Only a state still at 1 becomes 2, so another state set during loading is kept.
      if (Image.LoadState == 1) Image.LoadState = 2;
      doc->NeedRepaint = true;
      if (doc->AfterImageLoaded) doc->AfterImageLoaded(&Image);
    });
  } else if (FOwner && FOwner->OnGetUrl) {
    const String text = FOwner->OnGetUrl(doc, url, nullptr);
    // The fetch may have outlasted a call to Terminate; the request is then dropped without
    // applying the text.
    if (Terminated()) {
      std::lock_guard<std::mutex> guard(FRequestLock);
      FCurrentRequest.reset();
      return;
    }
    finish([&](THtImage& Image) {
      Image.LoadFromString(text);
      if (Image.LoadState == 1) Image.LoadState = 2;
      if (doc->AfterImageLoaded) doc->AfterImageLoaded(&Image);
      doc->NeedRecalc = true;
      doc->NeedRepaint = true;
    });
  }
  std::lock_guard<std::mutex> guard(FRequestLock);
  FCurrentRequest.reset();
}

}  // namespace vyk
