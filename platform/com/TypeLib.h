// Type libraries in this system's own format, read without registering anything.
//
// The text is UTF-8, one entry a line:
//     tessivo-typelib 1
//     library Kestrova {GUID}
//     dispatch IKestrovaX {GUID}
//     coclass KestrovaX {GUID}
// Entries are "<kind> <name> <guid>" with kind one of enum, record, module,
// interface, dispatch, coclass, alias, union; the optional "library" line names the
// library itself. Blank lines and lines starting with "#" are ignored.
//
// A shared object carries its type library in an ELF section named ".typelib"
// (see TESSIVO_EMBED_TYPELIB); a plain file holding the text works too.
#pragma once

#include <filesystem>

#include "platform/com/ComPtr.h"

namespace platform::com {

enum REGKIND { REGKIND_DEFAULT = 0, REGKIND_REGISTER = 1, REGKIND_NONE = 2 };

// Only REGKIND_NONE is offered: registration of type libraries is not kept.
HRESULT LoadTypeLibEx(const std::filesystem::path& file, REGKIND kind, ITypeLib** typeLib);

// Parses the text form; exposed for tests and tools.
HRESULT LoadTypeLibFromText(std::string_view text, ITypeLib** typeLib);

// Reads the bytes of a named section of an ELF file; false when it has none.
bool ReadElfSection(const std::filesystem::path& file, std::string_view sectionName, std::string& contents);

}  // namespace platform::com

// Places a type library's text into the ".typelib" section of the module that
// contains this line; the loader reads it from the file, without loading it.
#define TESSIVO_EMBED_TYPELIB(text)                                                           \
  extern "C" __attribute__((used, section(".typelib"))) const char tessivo_embedded_typelib[] = \
      text
