// The library's root object class: anything an owning list or dictionary may free.
#pragma once

namespace vyk {

class TObject {
 public:
  TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;
  virtual ~TObject() = default;
};

}  // namespace vyk
