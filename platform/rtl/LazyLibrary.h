// TLazyLibrary: a system library opened the first time one of its functions is wanted.
// A program that never reaches such a feature (printing, TIFF pictures, MD5 keys...) then
// does not load the library, nor what it pulls in, at each start.
#pragma once

#include <atomic>
#include <mutex>

namespace platform {

class TLazyLibrary {
 public:
  // SoName as the dynamic linker would look it up (the build passes the linked library's).
  explicit constexpr TLazyLibrary(const char* SoName) : FSoName(SoName) {}
  TLazyLibrary(const TLazyLibrary&) = delete;
  TLazyLibrary& operator=(const TLazyLibrary&) = delete;

  // Opens the library once, from any thread; false when it cannot be loaded.
  bool Loaded();
  // The named function, or null when the library or the name is missing.
  void* Symbol(const char* Name);
  template <class F>
  F* Function(const char* Name) {
    return reinterpret_cast<F*>(Symbol(Name));
  }
  // Sets Slot to the named function; false when it is missing.
  template <class F>
  bool Resolve(F*& Slot, const char* Name) {
    Slot = Function<F>(Name);
    return Slot != nullptr;
  }
  const char* SoName() const { return FSoName; }

 private:
  const char* FSoName;
  std::once_flag FOnce;
  // Never closed: the library stays for the rest of the process, as a linked one would.
  std::atomic<void*> FHandle{nullptr};
};

// A table of a library's functions, filled once by Fill (which says whether every one
// was found); null when one was missing, and the callers then do without the library.
template <class TTable, class TFill>
const TTable* ResolvedOnce(TFill Fill) {
  static TTable table{};
  static const bool complete = Fill(table);
  return complete ? &table : nullptr;
}

}  // namespace platform
