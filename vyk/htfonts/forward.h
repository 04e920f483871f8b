// Forward declarations of the font toolkit.
#pragma once

namespace vyk {

class TOTFFont;
class TOTFTable;
class TOTFUnknownTable;
class TOTFFontHeaderTable;
class TOTFHHeaderTable;
class TOTFHMetricsTable;
class TOTFMaxProfileTable;
class TOTFNameTable;
class TOTFOS2Table;
class TOTFPostScriptTable;
class TOTFLocaTable;
class TOTFGlyphTable;
class TOTFCMAPTable;
class TOTFKerningTable;
class TOTFGPOSTable;
class TOTFGSUBTable;
class TOTFCOLRTable;
class TOTFCPALTable;
class TCMAPFormatTable;
class TOTFReader;
class TCFFFont;
class TByteStrings;
class TPSProcessor;
class TPSTokenizer;
struct THtLayout;
struct THtLayoutGlyph;

}  // namespace vyk
