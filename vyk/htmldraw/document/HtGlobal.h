// THtGlobal: the services every document of the process shares: host style-sheet lines
// and the sheet parsed from them, the script adapter class documents create, a URL
// handler, virtual image sources addressed by a URL prefix, and the background image
// loader. One instance per process, made by HtGlobal under the module lock.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/rtl/String.h"
#include "vyk/htmldraw/forward.h"
#include "vyk/htutils/ByteConversions.h"

namespace vyk {

using platform::String;

class TCSSStyleSheet;
class THtImage;
class THtImageLoader;

// Answers the content of Url for an element of a document; on the loader thread too.
using TGetUrlEvent = std::function<String(THtDocument* Sender, const String& Url, TElement* Element)>;
// Makes the script adapter a document uses.
using THtScriptAdapterFactory = std::function<std::unique_ptr<THtScriptAdapter>()>;

// An image source addressed by a URL prefix: answers the bytes for the rest of the URL.
class THtVirtualImageSource {
 public:
  virtual ~THtVirtualImageSource() = default;
  virtual bool GetImage(const String& Url, THtBytes& ImageData, int32_t DPI) = 0;
};

// Images from the program's own resources: "name" or "name:type"; the type is a number
// or a type name, 2 (bitmaps) when missing. Resource "<type>/<name>".
class THtVirtualImageRes : public THtVirtualImageSource {
 public:
  bool GetImage(const String& Url, THtBytes& ImageData, int32_t DPI) override;

 protected:
  virtual bool ReadResource(const String& Name, const String& Type, THtBytes& ImageData);
};

class THtGlobal {
 public:
  // Raises "Only single instance of THtGlobal is allowed" while another one lives.
  THtGlobal();
  // Stops and frees the image loader first: it reads the sources and the URL handler.
  ~THtGlobal();
  THtGlobal(const THtGlobal&) = delete;
  THtGlobal& operator=(const THtGlobal&) = delete;

  // Extra CSS lines of the host; lines added later reach StyleSheet on its next call.
  const std::vector<String>& Styles() const { return FStyles; }
  std::vector<String>& Styles() { return FStyles; }
  void SetStyles(const std::vector<String>& Value) { FStyles = Value; }
  // The sheet of Styles, brought up to date: each line is parsed once.
  TCSSStyleSheet* StyleSheet();

  THtScriptAdapterFactory ScriptAdapterClass;
  TGetUrlEvent OnGetUrl;

  // OnGetUrl's answer when set; else the text of a local file that Sender may read
  // (HtAllowedLocalFile: its own folder and the folders its caller allowed, links and
  // ".." resolved). Nothing is fetched from a network.
  String GetURL(THtDocument* Sender, const String& Url, TElement* Element);
  // Queues a background load of Url into Image (made on first use of the loader).
  void LoadImage(THtDocument* Doc, const String& Url, THtImage* Image, bool IsInline);
  // Drops Doc's queued and current loads; a document calls it before it goes.
  void UnsubscribeLoads(THtDocument* Doc);
  // The source name (the text before the first "/", any case) is registered.
  bool IsVirtualImage(const String& Url);
  // The registered source's bytes for the rest of the URL, at Sender's DPI.
  bool GetImage(THtDocument* Sender, const String& Url, THtBytes& ImageData);
  // The service owns ImageSource from now on.
  void RegisterVirtualImageSource(const String& SourceName, std::unique_ptr<THtVirtualImageSource> ImageSource);

  // The loader; nil before the first background load.
  THtImageLoader* Loader() const { return FLoader.get(); }
  // Tells the loader to end, waits for it and frees it.
  void StopLoader();

 private:
  THtVirtualImageSource* FindSource(const String& Name) const;

  std::vector<String> FStyles;
  std::vector<std::pair<String, std::unique_ptr<THtVirtualImageSource>>> FImageSources;
  std::unique_ptr<TCSSStyleSheet> FStyleSheet;
  int32_t FLastStyleLine = -1;
  std::unique_ptr<THtImageLoader> FLoader;
};

// The process-wide service, made on first call under the document module's lock;
// raises when the module has not started.
THtGlobal* HtGlobal();
// The instance when there is one, without making it.
THtGlobal* HtGlobalIfExists();
// Module start-up and shut-down: the first call of HtGlobal is allowed after
// HtGlobalStartup; HtGlobalShutdown frees the instance.
void HtGlobalStartup();
void HtGlobalShutdown();

}  // namespace vyk
