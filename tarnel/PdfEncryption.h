// TPdfEncryption: what the writer asks of a document's encryption object. While a
// document is written, the strings and streams of each object go through EncodeBuffer,
// keyed by the object the document says is being written.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tarnel {

class TPdfEncryption {
 public:
  virtual ~TPdfEncryption() = default;
  // Encrypts Len bytes of Source into Dest (which may be Source) with the key of the
  // document's current object.
  virtual void EncodeBuffer(const uint8_t* Source, uint8_t* Dest, size_t Len) = 0;
};

}  // namespace tarnel
