// TReaderPictures: the pictures a reader wrote inline into its HTML, held once each
// under a short name. A deck repeats its master's pictures on every slide; as names
// the layout parses a short HTML and decodes each picture once, whatever the count of
// its uses.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/rtl/String.h"
#include "vyk/htutils/ByteConversions.h"

namespace tarnel {

using platform::String;

class TReaderPictures {
 public:
  // The names start with this; nothing else the layout meets does.
  static constexpr char16_t kNamePrefix[] = u"tessivo-picture:";

  // Html with each base64 "data:image/" URI of a tag's attributes or of a style
  // element replaced by its picture's name; the same data give the same name. Text
  // outside tags, other data URIs and pictures that decode to nothing stay as written.
  String Intern(const String& Html);
  // Called once a document: the same data are found again within one HTML.
  // The bytes of a name Intern gave; none for any other URL.
  const vyk::THtBytes* Find(const String& Url) const;
  size_t Count() const { return FPictures.size(); }

 private:
  std::vector<vyk::THtBytes> FPictures;
};

}  // namespace tarnel
