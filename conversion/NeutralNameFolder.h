// Fixed, neutral file names for outside programs. ImageMagick and ffmpeg read
// meaning into file names: glob characters make a list or a pattern of names,
// "[n]" selects a frame, "%d" numbers frames, a leading "-" or a "coder:" prefix
// changes what the name is. Such programs therefore see only names of our own
// making in a folder of their run, and the files move in and out under them.
#pragma once

#include <vector>

#include "platform/rtl/String.h"

namespace conversion {

using platform::String;

// An extension that names nothing but a format: ASCII letters and digits only.
bool IsNeutralExtension(std::u16string_view Ext);

class NeutralNameFolder {
 public:
  // Works in the given folder (which it leaves in place), or, when it is empty, in
  // a private folder of its own in the temporary folder, removed with the object.
  // The files it named are deleted with the object either way.
  explicit NeutralNameFolder(std::u16string_view Folder);
  ~NeutralNameFolder();
  NeutralNameFolder(const NeutralNameFolder&) = delete;
  NeutralNameFolder& operator=(const NeutralNameFolder&) = delete;

  bool Ok() const { return !FFolder.empty(); }
  // Stem, a point and the extension when that is neutral (the stem alone otherwise).
  String Name(std::u16string_view Stem, std::u16string_view Ext);
  // The file linked (or, across file systems, copied) in under Name(Stem, its own
  // lower-case extension); empty when that fails.
  String Bring(std::u16string_view File, std::u16string_view Stem);

 private:
  String FFolder;  // with its trailing delimiter; empty when none could be had
  String FOwnedFolder;
  std::vector<String> FFiles;
};

// Moves a finished file onto the target, replacing it; the target shows the whole
// file or its old content, never a part. Across file systems the file is copied.
bool MoveFileOnto(std::u16string_view From, std::u16string_view Target);

}  // namespace conversion
