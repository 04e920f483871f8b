// The generated character maps of the symbol fonts (SymbolFontTables.generated.cpp):
// entry i is the Unicode code point of font code 0x20 + i, 0 for none.
#pragma once

namespace vyk::symbol_tables {

extern const char16_t kSymbolPrivate[224];
extern const char16_t kSymbolPlain[224];
extern const char32_t kWingdings2[224];
extern const char32_t kWingdings3[224];
extern const char32_t kWebdings[224];
extern const char32_t kDingbats[224];

}  // namespace vyk::symbol_tables
