// Class references of the drawing classes (canvases, brushes, pens, pages, paths).
//
// They follow the node classes' pattern: every class has one constant record
// `ClassInfo`, reached from an object through the virtual `ClassType()`, that names
// the class and its parent. Exact-class tests compare the records
// (`X->ClassType() == &THtPage::ClassInfo`), `InheritsFrom` walks the parents, and
// `ClassType()->Create(...)` is the virtual constructor: it makes an object of the
// object's own class.
//
// Unlike the node records these carry virtual functions: each family's record type
// (THtCanvasClassInfo, THtBrushClassInfo, ...) declares the family's virtual
// constructors and its class-level operations, the ones that need no instance. A
// class that overrides class-level operations derives its own record type from its
// parent's and overrides them there; THt...ClassOf<T> then adds the constructors.
// The records are constant-initialised, so they exist before any start-up code runs.
#pragma once

namespace vyk {

class THtClassInfo {
 public:
  constexpr THtClassInfo(const char* AClassName, const THtClassInfo* AParent)
      : ClassName(AClassName), Parent(AParent) {}
  THtClassInfo(const THtClassInfo&) = delete;
  THtClassInfo& operator=(const THtClassInfo&) = delete;

  const char* const ClassName;
  // None for the root of a family.
  const THtClassInfo* const Parent;

  // True for the class itself and every class derived from Other.
  bool InheritsFrom(const THtClassInfo* Other) const {
    for (const THtClassInfo* c = this; c; c = c->Parent)
      if (c == Other) return true;
    return false;
  }

 protected:
  // Records are static constants, never freed through this type.
  ~THtClassInfo() = default;
};

}  // namespace vyk
