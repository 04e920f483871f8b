// TOOShapeLibrary: the 187 DrawingML preset geometries of ECMA-376 Part 1 (its
// presetShapeDefinitions.xml), read once per process from the program resource
// "PRESETSHAPEDEFINITIONS", a zip archive holding that file.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string_view>

namespace vyk {

class THtXMLNode;

class TOOShapeLibrary {
 public:
  // Reads the archive PresetShapeArchive gives; raises the resource's or the archive's
  // error when it is missing or damaged.
  TOOShapeLibrary();
  virtual ~TOOShapeLibrary();
  TOOShapeLibrary(const TOOShapeLibrary&) = delete;
  TOOShapeLibrary& operator=(const TOOShapeLibrary&) = delete;

  // The preset named exactly Name (case included), nil for any other name. The node
  // belongs to the library and never changes.
  THtXMLNode* ShapeNode(std::u16string_view Name) const;

  std::unique_ptr<THtXMLNode> FRoot;
};

// The process-wide library, built under PresetShapeLock on the first call; a build
// that fails leaves none, and the next call tries again.
TOOShapeLibrary* PresetShapeLibrary();

// The lock the library is built under: made by the module's start-up, freed at its
// shut-down (null outside).
extern std::mutex* PresetShapeLock;

// Where the library's archive comes from: the program resource unless a test set
// another source (null puts the resource back).
using TPresetShapeArchiveSource = std::span<const uint8_t> (*)();
void SetPresetShapeArchiveSource(TPresetShapeArchiveSource Source);

// The unit's start-up creates the lock; its shut-down frees the library, when one was
// built, and then the lock.
void InitializeOfficeDrawing();
void FinalizeOfficeDrawing();

}  // namespace vyk
