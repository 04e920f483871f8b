// Registry reads and COM registrations: built-in defaults, overridden by the ini file
// "$XDG_CONFIG_HOME/tessivo/registry.ini" (~/.config when the variable is unset).
// Each section is a key path such as "CLSID\{...}\InprocServer32"; a key's unnamed
// value is written under the name "(Default)".
#pragma once

#include <filesystem>
#include <optional>

#include "platform/rtl/String.h"

namespace platform::registry {

inline constexpr std::u16string_view kDefaultValue = u"(Default)";

std::filesystem::path RegistryFile();

// The ini file wins over a built-in default. Lookups ignore ASCII case.
std::optional<String> ReadString(std::u16string_view key, std::u16string_view name = kDefaultValue);
// Persists to the ini file; raises EInOutError when it cannot be written.
void WriteString(std::u16string_view key, std::u16string_view name, std::u16string_view value);
void DeleteKey(std::u16string_view key);

// Built-in values that a module answers when the file has none.
void SetDefault(std::u16string_view key, std::u16string_view name, std::u16string_view value);

}  // namespace platform::registry
