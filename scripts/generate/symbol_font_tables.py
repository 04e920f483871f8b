#!/usr/bin/env python3
"""Writes vyk/htoffice/SymbolFontTables.generated.cpp: the Symbol font's character map
(its private-use form U+F020..U+F0FF and its plain form 0x20..0xFF) and the 224-entry
maps of Wingdings 2, Wingdings 3, Webdings and the Monotype Sorts / ZapfDingbats
dingbats, codes 0x20..0xFF to Unicode code points. Rows are the high digit of the font
code, columns its low digit; "-" is no mapping.

The Webdings table is the Unicode Consortium's compatibility mapping as the npm package
dingbat-to-unicode 1.0.2 (BSD-2-Clause, (c) 2021 Michael Williamson) carries it;
scripts/generate/wingdings_resource.py checks it, and Wingdings 2 and 3, against that
package.

Run from the source tree: python3 scripts/generate/symbol_font_tables.py
"""
import os
import sys

SYMBOL = """
| 2 | 0020 | 0021 | 2200 | 0023 | 2203 | 0025 | 0026 | 220B | 0028 | 0029 | 2217 | 002B | 002C | 2212 | 002E | 002F |
| 3 | 0030 | 0031 | 0032 | 0033 | 0034 | 0035 | 0036 | 0037 | 0038 | 0039 | 003A | 003B | 003C | 003D | 003E | 003F |
| 4 | 2245 | 0391 | 0392 | 03A7 | 0394 | 0395 | 03A6 | 0393 | 0397 | 0399 | 03D1 | 039A | 039B | 039C | 039D | 039F |
| 5 | 03A0 | 0398 | 03A1 | 03A3 | 03A4 | 03A5 | 03C2 | 03A9 | 039E | 03A8 | 0396 | 005B | 2234 | 005D | 22A5 | 005F |
| 6 | 0060 | 03B1 | 03B2 | 03C7 | 03B4 | 03B5 | 03D5 | 03B3 | 03B7 | 03B9 | 03C6 | 03BA | 03BB | 03BC | 03BD | 03BF |
| 7 | 03C0 | 03B8 | 03C1 | 03C3 | 03C4 | 03C5 | 03D6 | 03C9 | 03BE | 03C8 | 03B6 | 007B | 007C | 007D | 007E | - |
| 8, 9 | - | - | - | - | - | - | - | - | - | - | - | - | - | - | - | - |
| A | 20AC | 03D2 | 2032 | 2264 | 2044 | 221E | 0192 | 2663 | 2666 | 2665 | 2660 | 2194 | 2190 | 2191 | 2192 | 2193 |
| B | 00B0 | 00B1 | 2033 | 2265 | 00D7 | 221D | 2202 | 2022 | 00F7 | 2260 | 2261 | 2248 | 2026 | 007C | 2014 | 21B5 |
| C | 2135 | 2111 | 211C | 2118 | 2297 | 2295 | 2300 | 2229 | 222A | 2283 | 2287 | 2284 | 2282 | 2286 | 2208 | 2209 |
| D | 2220 | 2207 | 00AE | 00A9 | 2122 | 220F | 221A | 22C2 | 00AC | 2227 | 2228 | 21D4 | 21D0 | 21D1 | 21D2 | 21D3 |
| E | 25CA | 2329 | 00AE | 00A9 | 2122 | 2211 | 239B | 239C | 239D | 23A1 | 23A2 | 23A3 | 23A7 | 23A8 | 23A9 | 23AA |
| F | - | 232A | 222B | 2320 | 23AE | 2321 | 239E | 239F | 230A | 23A4 | 23A5 | 23A6 | 23AB | 23AC | 23AD | - |
"""

WINGDINGS_2 = """
| 2 | 20 | 1F58A | 1F58B | 1F58C | 1F58D | 2704 | 2700 | 1F57E | 1F57D | 1F5C5 | 1F5C6 | 1F5C7 | 1F5C8 | 1F5C9 | 1F5CA | 1F5CB |
| 3 | 1F5CC | 1F5CD | 1F4CB | 1F5D1 | 1F5D4 | 1F5B5 | 1F5B6 | 1F5B7 | 1F5B8 | 1F5AD | 1F5AF | 1F5B1 | 1F592 | 1F593 | 1F598 | 1F599 |
| 4 | 1F59A | 1F59B | 1F448 | 1F449 | 1F59C | 1F59D | 1F59E | 1F59F | 1F5A0 | 1F5A1 | 1F446 | 1F447 | 1F5A2 | 1F5A3 | 1F591 | 1F5F4 |
| 5 | 1F5F8 | 1F5F5 | 2611 | 2BBD | 2612 | 2BBE | 2BBF | 1F6C7 | 29B8 | 1F671 | 1F674 | 1F672 | 1F673 | 203D | 1F679 | 1F67A |
| 6 | 1F67B | 1F666 | 1F664 | 1F665 | 1F667 | 1F65A | 1F658 | 1F659 | 1F65B | 24EA | 2460 | 2461 | 2462 | 2463 | 2464 | 2465 |
| 7 | 2466 | 2467 | 2468 | 2469 | 24FF | 2776 | 2777 | 2778 | 2779 | 277A | 277B | 277C | 277D | 277E | 277F | - |
| 8 | 2609 | 1F315 | 263D | 263E | 2E3F | 271D | 1F547 | 1F55C | 1F55D | 1F55E | 1F55F | 1F560 | 1F561 | 1F562 | 1F563 | 1F564 |
| 9 | 1F565 | 1F566 | 1F567 | 1F668 | 1F669 | 22C5 | 1F784 | 2981 | 25CF | 25CB | 1F785 | 1F787 | 1F789 | 2299 | 29BF | 1F78C |
| A | 1F78D | 25FE | 25A0 | 25A1 | 1F791 | 1F792 | 1F793 | 1F794 | 25A3 | 1F795 | 1F796 | 1F797 | 1F798 | 2B29 | 2B25 | 25C7 |
| B | 1F79A | 25C8 | 1F79B | 1F79C | 1F79D | 1F79E | 2B2A | 2B27 | 25CA | 1F7A0 | 25D6 | 25D7 | 2BCA | 2BCB | 2BC0 | 2BC1 |
| C | 2B1F | 2BC2 | 2B23 | 2B22 | 2BC3 | 2BC4 | 1F7A1 | 1F7A2 | 1F7A3 | 1F7A4 | 1F7A5 | 1F7A6 | 1F7A7 | 1F7A8 | 1F7A9 | 1F7AA |
| D | 1F7AB | 1F7AC | 1F7AD | 1F7AE | 1F7AF | 1F7B0 | 1F7B1 | 1F7B2 | 1F7B3 | 1F7B4 | 1F7B5 | 1F7B6 | 1F7B7 | 1F7B8 | 1F7B9 | 1F7BA |
| E | 1F7BB | 1F7BC | 1F7BD | 1F7BE | 1F7BF | 1F7C0 | 1F7C2 | 1F7C4 | 1F7C6 | 1F7C9 | 1F7CA | 2736 | 1F7CC | 1F7CE | 1F7D0 | 1F7D2 |
| F | 2739 | 1F7C3 | 1F7C7 | 272F | 1F7CD | 1F7D4 | 2BCC | 2BCD | 203B | 2042 | - | - | - | - | - | - |
"""

WINGDINGS_3 = """
| 2 | 20 | 2B60 | 2B62 | 2B61 | 2B63 | 2B66 | 2B67 | 2B69 | 2B68 | 2B70 | 2B72 | 2B71 | 2B73 | 2B76 | 2B78 | 2B7B |
| 3 | 2B7D | 2B64 | 2B65 | 2B6A | 2B6C | 2B6B | 2B6D | 2B4D | 2BA0 | 2BA1 | 2BA2 | 2BA3 | 2BA4 | 2BA5 | 2BA6 | 2BA7 |
| 4 | 2B90 | 2B91 | 2B92 | 2B93 | 2B80 | 2B83 | 2B7E | 2B7F | 2B84 | 2B86 | 2B85 | 2B87 | 2B8F | 2B8D | 2B8E | 2B8C |
| 5 | 2B6E | 2B6F | 238B | 2324 | 2303 | 2325 | 2423 | 237D | 21EA | 2BB8 | 1F8A0 | 1F8A1 | 1F8A2 | 1F8A3 | 1F8A4 | 1F8A5 |
| 6 | 1F8A6 | 1F8A7 | 1F8A8 | 1F8A9 | 1F8AA | 1F8AB | 1F850 | 1F852 | 1F851 | 1F853 | 1F854 | 1F855 | 1F857 | 1F856 | 1F858 | 1F859 |
| 7 | 25B2 | 25BC | 25B3 | 25BD | 25C0 | 25B6 | 25C1 | 25B7 | 25E3 | 25E2 | 25E4 | 25E5 | 1F780 | 1F782 | 1F781 | - |
| 8 | 1F783 | 2BC5 | 2BC6 | 2BC7 | 2BC8 | 2B9C | 2B9E | 2B9D | 2B9F | 1F810 | 1F812 | 1F811 | 1F813 | 1F814 | 1F816 | 1F815 |
| 9 | 1F817 | 1F818 | 1F81A | 1F819 | 1F81B | 1F81C | 1F81E | 1F81D | 1F81F | 1F800 | 1F802 | 1F801 | 1F803 | 1F804 | 1F806 | 1F805 |
| A | 1F807 | 1F808 | 1F80A | 1F809 | 1F80B | 1F820 | 1F822 | 1F824 | 1F826 | 1F828 | 1F82A | 1F82C | 1F89C | 1F89D | 1F89E | 1F89F |
| B | 1F82E | 1F830 | 1F832 | 1F834 | 1F836 | 1F838 | 1F83A | 1F839 | 1F83B | 1F898 | 1F89A | 1F899 | 1F89B | 1F83C | 1F83E | 1F83D |
| C | 1F83F | 1F840 | 1F842 | 1F841 | 1F843 | 1F844 | 1F846 | 1F845 | 1F847 | 2BA8 | 2BA9 | 2BAA | 2BAB | 2BAC | 2BAD | 2BAE |
| D | 2BAF | 1F860 | 1F862 | 1F861 | 1F863 | 1F864 | 1F865 | 1F867 | 1F866 | 1F870 | 1F872 | 1F871 | 1F873 | 1F874 | 1F875 | 1F877 |
| E | 1F876 | 1F880 | 1F882 | 1F881 | 1F883 | 1F884 | 1F885 | 1F887 | 1F886 | 1F890 | 1F892 | 1F891 | 1F893 | 1F894 | 1F896 | 1F895 |
| F | 1F897 | - | - | - | - | - | - | - | - | - | - | - | - | - | - | - |
"""

WEBDINGS = """
| 2 | 20 | 1F577 | 1F578 | 1F572 | 1F576 | 1F3C6 | 1F396 | 1F587 | 1F5E8 | 1F5E9 | 1F5F0 | 1F5F1 | 1F336 | 1F397 | 1F67E | 1F67C |
| 3 | 1F5D5 | 1F5D6 | 1F5D7 | 23F4 | 23F5 | 23F6 | 23F7 | 23EA | 23E9 | 23EE | 23ED | 23F8 | 23F9 | 23FA | 1F5DA | 1F5F3 |
| 4 | 1F6E0 | 1F3D7 | 1F3D8 | 1F3D9 | 1F3DA | 1F3DC | 1F3ED | 1F3DB | 1F3E0 | 1F3D6 | 1F3DD | 1F6E3 | 1F50D | 1F3D4 | 1F441 | 1F442 |
| 5 | 1F3DE | 1F3D5 | 1F6E4 | 1F3DF | 1F6F3 | 1F56C | 1F56B | 1F568 | 1F508 | 1F394 | 1F395 | 1F5EC | 1F67D | 1F5ED | 1F5EA | 1F5EB |
| 6 | 2B94 | 2714 | 1F6B2 | 2B1C | 1F6E1 | 1F4E6 | 1F6F1 | 2B1B | 1F691 | 1F6C8 | 1F6E9 | 1F6F0 | 1F7C8 | 1F574 | 2B24 | 1F6E5 |
| 7 | 1F694 | 1F5D8 | 1F5D9 | 2753 | 1F6F2 | 1F687 | 1F68D | 26F3 | 29B8 | 2296 | 1F6AD | 1F5EE | 23D0 | 1F5EF | 1F5F2 | - |
| 8 | 1F6B9 | 1F6BA | 1F6C9 | 1F6CA | 1F6BC | 1F47D | 1F3CB | 26F7 | 1F3C2 | 1F3CC | 1F3CA | 1F3C4 | 1F3CD | 1F3CE | 1F698 | 1F5E0 |
| 9 | 1F6E2 | 1F4B0 | 1F3F7 | 1F4B3 | 1F46A | 1F5E1 | 1F5E2 | 1F5E3 | 272F | 1F584 | 1F585 | 1F583 | 1F586 | 1F5B9 | 1F5BA | 1F5BB |
| A | 1F575 | 1F570 | 1F5BD | 1F5BE | 1F4CB | 1F5D2 | 1F5D3 | 1F56E | 1F4DA | 1F5DE | 1F5DF | 1F5C3 | 1F5C2 | 1F5BC | 1F3AD | 1F39C |
| B | 1F398 | 1F399 | 1F3A7 | 1F4BF | 1F39E | 1F4F7 | 1F39F | 1F3AC | 1F4FD | 1F4F9 | 1F4FE | 1F4FB | 1F39A | 1F39B | 1F4FA | 1F4BB |
| C | 1F5A5 | 1F5A6 | 1F5A7 | 1F579 | 1F3AE | 1F57B | 1F57C | 1F4DF | 1F581 | 1F580 | 1F5A8 | 1F5A9 | 1F5BF | 1F5AA | 1F5DC | 1F512 |
| D | 1F513 | 1F5DD | 1F4E5 | 1F4E4 | 1F573 | 1F323 | 1F324 | 1F325 | 1F326 | 2601 | 1F328 | 1F327 | 1F329 | 1F32A | 1F32C | 1F32B |
| E | 1F31C | 1F321 | 1F6CB | 1F6CF | 1F37D | 1F378 | 1F6CE | 1F6CD | 24C5 | 267F | 1F6C6 | 1F588 | 1F393 | 1F5E4 | 1F5E5 | 1F5E6 |
| F | 1F5E7 | 1F6EA | 1F43F | 1F426 | 1F41F | 1F415 | 1F408 | 1F66C | 1F66E | 1F66D | 1F66F | 1F5FA | 1F30D | 1F30F | 1F30E | 1F54A |
"""

DINGBATS = """
| 2 | 20 | 2701 | 2702 | 2703 | 2704 | 260E | 2706 | 2707 | 2708 | 2709 | 261B | 261E | 270C | 270D | 270E | 270F |
| 3 | 2710 | 2711 | 2712 | 2713 | 2714 | 2715 | 2716 | 2717 | 2718 | 2719 | 271A | 271B | 271C | 271D | 271E | 271F |
| 4 | 2720 | 2721 | 2722 | 2723 | 2724 | 2725 | 2726 | 2727 | 2605 | 2729 | 272A | 272B | 272C | 272D | 272E | 272F |
| 5 | 2730 | 2731 | 2732 | 2733 | 2734 | 2735 | 2736 | 2737 | 2738 | 2739 | 273A | 273B | 273C | 273D | 273E | 273F |
| 6 | 2740 | 2741 | 2742 | 2743 | 2744 | 2745 | 2746 | 2747 | 2748 | 2749 | 274A | 274B | 25CF | 274D | 25A0 | 274F |
| 7 | 2750 | 2751 | 2752 | 25B2 | 25BC | 25C6 | 2756 | 25D7 | 2758 | 2759 | 275A | 275B | 275C | 275D | 275E | - |
| 8 | - | - | - | - | - | - | - | - | - | - | - | - | - | - | - | - |
| 9 | - | - | - | - | - | - | - | - | - | - | - | - | - | - | - | - |
| A | - | 2761 | 2762 | 2763 | 2764 | 2765 | 2766 | 2767 | 2663 | 2666 | 2665 | 2660 | 2460 | 2461 | 2462 | 2463 |
| B | 2464 | 2465 | 2466 | 2467 | 2468 | 2469 | 2776 | 2777 | 2778 | 2779 | 277A | 277B | 277C | 277D | 277E | 277F |
| C | 2780 | 2781 | 2782 | 2783 | 2784 | 2785 | 2786 | 2787 | 2788 | 2789 | 278A | 278B | 278C | 278D | 278E | 278F |
| D | 2790 | 2791 | 2792 | 2793 | 2794 | 2192 | 2194 | 2195 | 2798 | 2799 | 279A | 279B | 279C | 279D | 279E | 279F |
| E | 27A0 | 27A1 | 27A2 | 27A3 | 27A4 | 27A5 | 27A6 | 27A7 | 27A8 | 27A9 | 27AA | 27AB | 27AC | 27AD | 27AE | 27AF |
| F | - | 27B1 | 27B2 | 27B3 | 27B4 | 27B5 | 27B6 | 27B7 | 27B8 | 27B9 | 27BA | 27BB | 27BC | 27BD | 27BE | - |
"""

# The plain form of the Symbol font differs from its private-use form in these codes
# (None: the character is returned unchanged).
SYMBOL_PLAIN_OVERRIDES = {
    0x27: 0x220D, 0x66: 0x03C6, 0x6A: 0x03D5, 0x7E: 0x223C, 0xA6: 0x00CA, 0xBD: 0x23D0,
    0xBE: 0x23AF, 0xC6: 0x2205, 0xD7: 0x22C5, 0xD8: 0x27A2, 0xF0: 0x20AC, 0xF8: 0x23A0,
    0xA0: None, 0xF3: None,
}

# The mapped entries each table holds, and how many of them lie above U+FFFF.
EXPECTED = {"WINGDINGS_2": (217, 144), "WINGDINGS_3": (208, 122), "WEBDINGS": (223, 196), "DINGBATS": (188, 0)}


def parse(text):
    table = [0] * 224
    for line in text.strip().split("\n"):
        cells = [c.strip() for c in line.strip().strip("|").split("|")]
        for high in cells[0].split(","):
            row = int(high.strip(), 16)
            for col, cell in enumerate(cells[1:]):
                if cell != "-":
                    table[row * 16 + col - 0x20] = int(cell, 16)
    return table


def symbol_plain(private):
    plain = []
    for i, value in enumerate(private):
        code = i + 0x20
        if code in SYMBOL_PLAIN_OVERRIDES:
            value = SYMBOL_PLAIN_OVERRIDES[code] or 0
        elif value == code:
            value = 0
        plain.append(value)
    return plain


def array(name, ctype, values):
    lines = []
    for i in range(0, len(values), 8):
        lines.append("    " + ", ".join("0x%04X" % v for v in values[i:i + 8]) + ",")
    return "extern const %s %s[224] = {\n%s\n};\n" % (ctype, name, "\n".join(lines))


def main():
    private = parse(SYMBOL)
    tables = {name: parse(globals()[name]) for name in EXPECTED}
    for name, (mapped, astral) in EXPECTED.items():
        got = (sum(1 for v in tables[name] if v), sum(1 for v in tables[name] if v > 0xFFFF))
        if got != (mapped, astral):
            sys.exit("%s: %d mapped, %d above U+FFFF; expected %d and %d" % ((name,) + got + (mapped, astral)))
    out = [
        "// Generated by scripts/generate/symbol_font_tables.py; do not edit.",
        "// Codes 0x20..0xFF of each font, 0 where a code maps to nothing (in the Symbol font's",
        "// plain form: where it stays itself).",
        "#include \"vyk/htoffice/SymbolFontTables.h\"",
        "",
        "namespace vyk::symbol_tables {",
        "",
        "// The Symbol font, private-use form U+F020..U+F0FF.",
        array("kSymbolPrivate", "char16_t", private),
        "// The Symbol font, plain form 0x20..0xFF.",
        array("kSymbolPlain", "char16_t", symbol_plain(parse(SYMBOL))),
        array("kWingdings2", "char32_t", tables["WINGDINGS_2"]),
        array("kWingdings3", "char32_t", tables["WINGDINGS_3"]),
        array("kWebdings", "char32_t", tables["WEBDINGS"]),
        "// Monotype Sorts and ZapfDingbats.",
        array("kDingbats", "char32_t", tables["DINGBATS"]),
        "}  // namespace vyk::symbol_tables",
        "",
    ]
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
    with open(os.path.join(root, "vyk", "htoffice", "SymbolFontTables.generated.cpp"), "w") as f:
        f.write("\n".join(out))


main()
