// THtLayoutPass: one layout pass of an object, taken as a value (the object and the code
// to run on it) by the footnote searches, which repeat a pass under different reserves.
#pragma once

namespace vyk {

struct THtLayoutPass {
  void* Object = nullptr;
  bool (*Code)(void* Object) = nullptr;

  // Runs the pass; answers the pass's Boolean (true when it ended early).
  bool operator()() const { return Code(Object); }

  // The pass Method of Owner: THtLayoutPass::Of<TRowClass, &TRowClass::Pass>(Row).
  template <class T, bool (T::*Method)()>
  static THtLayoutPass Of(T* Owner) {
    return {Owner, [](void* O) { return (static_cast<T*>(O)->*Method)(); }};
  }
};

}  // namespace vyk
