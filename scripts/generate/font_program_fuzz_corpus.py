#!/usr/bin/env python3
"""Writes the seed corpora of the Type 1 and CFF program fuzz targets into
tests/data/fuzz/type1 and tests/data/fuzz/cff: small programs built here byte by byte
(encrypted Type 1 fonts with standard and custom encodings, flex, hint replacement and
lenIV variants; CFF fonts with every charset, encoding and FDSelect format, Type 2
subroutines, hint masks and flexes; CID fonts with several Font DICTs) and hostile or
damaged forms of them. Rerun it instead of editing the files; regression-* files beside
them are inputs the fuzzers found faults with and are kept."""
import os
import struct

ROOT = os.path.join(os.path.dirname(__file__), "..", "..", "tests", "data", "fuzz")


# --- Type 1 ---

def encrypt(plain, key, lead=4):
    r = key
    out = bytearray()
    for p in bytes([0xA5] * lead) + plain:
        c = p ^ (r >> 8)
        out.append(c)
        r = ((c + r) * 52845 + 22719) & 0xFFFF
    return bytes(out)


def num(v):
    if -107 <= v <= 107:
        return bytes([v + 139])
    if 108 <= v <= 1131:
        v -= 108
        return bytes([247 + v // 256, v % 256])
    if -1131 <= v <= -108:
        v = -v - 108
        return bytes([251 + v // 256, v % 256])
    if -32768 <= v <= 32767:
        return b"\x1c" + struct.pack(">h", v)
    return b"\xff" + struct.pack(">i", v)


def cs(*items):
    """Numbers, operator codes as ("op", n) and escaped ones as ("esc", n)."""
    out = b""
    for it in items:
        if isinstance(it, tuple):
            out += bytes([it[1]]) if it[0] == "op" else bytes([12, it[1]])
        else:
            out += num(it)
    return out


def op(n):
    return ("op", n)


def esc(n):
    return ("esc", n)


STANDARD_SUBRS = [
    cs(3, 0, esc(16), esc(17), esc(17), esc(33), op(11)),
    cs(0, 1, esc(16), op(11)),
    cs(0, 2, esc(16), op(11)),
    cs(op(11)),
    cs(10, 20, op(1), op(11)),
]

TYPE1_GLYPHS = {
    ".notdef": cs(0, 500, op(13), op(14)),
    "space": cs(0, 250, op(13), op(14)),
    "A": cs(20, 600, op(13), 0, 0, op(21), 300, 700, op(5), 300, -700, op(5), op(9), 4, 1, 3, esc(16), esc(17),
            op(10), 100, 200, op(21), 200, 0, op(5), op(9), op(14)),
    "O": cs(40, 700, op(13), 0, 350, op(21), 0, 200, 150, 150, 200, 0, op(8), 200, 0, 150, -150, 0, -200, op(8),
            0, -200, -150, -150, -200, 0, op(8), op(9), 50, 0, op(21), 0, 100, 100, 100, 100, 0, op(30), op(9),
            op(14)),
    "B": cs(30, 600, op(13), 0, 0, op(21), 1, op(10), 50, 0, op(21), 2, op(10), -40, 0, op(21), 2, op(10), 20, 10,
            op(21), 2, op(10), 20, 0, op(21), 2, op(10), 20, 0, op(21), 2, op(10), 20, -10, op(21), 2, op(10), 20,
            0, op(21), 2, op(10), 50, 100, 0, 0, op(10), 0, 300, op(5), op(9), op(14)),
    "C": cs(10, 500, op(13), 7, 2, esc(12), 0, op(21), 100, op(6), 100, op(7), op(9), op(14)),
    "Aacute": cs(0, 65, 0, 65, 194, esc(6)),
    "E": cs(0, 500, 0, 0, esc(7), 0, 0, op(21), 10, 10, op(5), esc(0), 1, 2, 3, 4, 5, 6, esc(1), op(14)),
}


def type1(glyphs=TYPE1_GLYPHS, subrs=STANDARD_SUBRS, encoding=None, len_iv=4, after_eexec=b"\r", trailer=True,
          extra_private=b""):
    clear = b"%!PS-AdobeFont-1.0: Seed 1.0\n11 dict begin\n/FontName /Seed def\n"
    clear += b"/FontInfo 6 dict dup begin\n/version (1.0) readonly def\n/FullName (Seed Font) readonly def\n"
    clear += b"/ItalicAngle -10.5 def\n/isFixedPitch false def\nend readonly def\n"
    clear += b"/PaintType 0 def\n/FontMatrix [0.001 0 0 0.001 0 0] readonly def\n/FontBBox {0 -200 1000 900} def\n"
    if encoding is None:
        clear += b"/Encoding StandardEncoding def\n"
    else:
        clear += b"/Encoding 256 array\n0 1 255 {1 index exch /.notdef put} for\n"
        for code, name in encoding:
            clear += b"dup %d /%s put\n" % (code, name.encode())
        clear += b"readonly def\n"
    clear += b"currentdict end\ncurrentfile eexec" + after_eexec

    def enc(p):
        return p if len_iv < 0 else encrypt(p, 4330, len_iv)

    sec = b"dup /Private 9 dict dup begin\n/RD{string currentfile exch readstring pop}executeonly def\n"
    sec += b"/ND{noaccess def}executeonly def\n/NP{noaccess put}executeonly def\n"
    sec += b"/-|{string currentfile exch readstring pop}executeonly def\n/|-{noaccess def}executeonly def\n"
    sec += b"/|{noaccess put}executeonly def\n/BlueValues [-20 0 700 720] def\n" + extra_private
    if len_iv != 4:
        sec += b"/lenIV %d def\n" % len_iv
    sec += b"/OtherSubrs [ {} {} {} { systemdict /internaldict known not {pop 3} {1183615869 systemdict "
    sec += b"/internaldict get exec dup /startlock known {/startlock get exec} {dup /strtlck known {/strtlck get "
    sec += b"exec} {pop 3} ifelse} ifelse} ifelse} executeonly ] noaccess def\n"
    sec += b"/Subrs %d array\n" % len(subrs)
    for i, s in enumerate(subrs):
        e = enc(s)
        sec += b"dup %d %d RD " % (i, len(e)) + e + b" NP\n"
    sec += b"ND\n2 index /CharStrings %d dict dup begin\n" % len(glyphs)
    for name, s in glyphs.items():
        e = enc(s)
        sec += b"/%s %d -| " % (name.encode(), len(e)) + e + b" |-\n"
    sec += b"end\nend\nreadonly put\nnoaccess put\ndup/FontName get exch definefont pop\nmark currentfile closefile\n"
    out = clear + encrypt(sec, 55665)
    if trailer:
        out += (b"0" * 64 + b"\r") * 8 + b"cleartomark\n"
    return out


# --- CFF ---

def index(elements, off_size=None):
    if not elements:
        return b"\0\0"
    total = sum(len(e) for e in elements) + 1
    if off_size is None:
        off_size = 1 if total < 0x100 else 2 if total < 0x10000 else 3
    out = struct.pack(">HB", len(elements), off_size)
    off = 1
    offs = [off]
    for e in elements:
        off += len(e)
        offs.append(off)
    for o in offs:
        out += o.to_bytes(off_size, "big")
    return out + b"".join(elements)


def dint(v):
    return b"\x1d" + struct.pack(">i", v)


def dop(n):
    return bytes([12, n - 1200]) if n >= 1200 else bytes([n])


def cff(charstrings, charset=b"", charset_op=None, encoding=b"", private=b"", subrs=(), gsubrs=(),
        strings=(), fd_array=None, fd_select=b"", extra_top=b""):
    """fd_array: a list of (private, subrs) per Font DICT; dop(1200 + n) is operator 12 n."""
    cs_index = index(charstrings)
    fds = fd_array or []

    def layout(at):
        pos = at
        t = dint(pos) + dop(17)
        pos += len(cs_index)
        if charset:
            t += dint(pos) + dop(15)
            pos += len(charset)
        elif charset_op is not None:
            t += dint(charset_op) + dop(15)
        if encoding:
            t += dint(pos) + dop(16)
            pos += len(encoding)
        blobs = b""
        if private or subrs:
            p = private + (dint(len(private) + 6) + dop(19) if subrs else b"")
            t += dint(len(p)) + dint(pos) + dop(18)
            blobs += p + (index(list(subrs)) if subrs else b"")
            pos += len(p) + (len(index(list(subrs))) if subrs else 0)
        if fds:
            fd_dicts = []
            fd_blobs = b""
            fd_pos = pos
            for priv, fsubrs in fds:
                p = priv + (dint(len(priv) + 6) + dop(19) if fsubrs else b"")
                fd_dicts.append((len(p), fd_pos + 0))
                fd_blobs += p + (index(list(fsubrs)) if fsubrs else b"")
                fd_pos += len(p) + (len(index(list(fsubrs))) if fsubrs else 0)
            # Font DICT INDEX after the privates, FDSelect after it.
            fd_index = index([dint(n) + dint(o) + dop(18) for n, o in fd_dicts])
            t += dint(fd_pos) + dop(1236)
            t += dint(fd_pos + len(fd_index)) + dop(1237)
            t += dint(1) + dint(2) + dint(0) + dop(1230) + dint(len(charstrings)) + dop(1234)
            blobs += fd_blobs + fd_index + fd_select
        return t + extra_top, blobs

    head = b"\x01\x00\x04\x01"
    names = index([b"Seed"])
    strs = index([s.encode() for s in strings])
    gs = index(list(gsubrs))
    top0, _ = layout(0)
    at = len(head) + len(names) + len(index([top0])) + len(strs) + len(gs)
    top, blobs = layout(at)
    return head + names + index([top]) + strs + gs + cs_index + charset + encoding + blobs


TYPE2 = [
    cs(op(14)),
    cs(400, 10, 20, 30, 40, op(18), 5, 5, op(21), 300, 700, -300, op(6), op(14)),
    cs(0, op(4), 10, 0, 10, 10, 0, 10, 5, 5, op(24), 5, 5, 10, 0, 10, 10, 0, 10, op(25), op(14)),
    cs(0, op(4), 40, 40, 40, 40, 40, op(27), 1, 40, 40, 40, 40, op(26), 10, 20, 30, 40, 50, op(30), 10, 20, 30, 40,
       op(31), op(14)),
    cs(10, 20, 30, 40, op(1), 5, 6, op(3), op(19), 0xFF, 0, 0, op(21), 10, 10, 10, 10, 10, 10, 10, esc(34), 1, 2,
       3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 50, esc(35), 1, 2, 3, 4, 5, 6, 7, 8, 9, esc(36), 1, 2, 3, 4, 5, 6, 7, 8, 9,
       10, 11, esc(37), op(14)),
    cs(0, op(4), -107, op(10), -107, op(29), 3, 4, esc(10), 2, esc(24), 7, 2, esc(12), esc(9), esc(14), 1, 1,
       esc(15), 1, 2, 3, 4, esc(22), esc(27), esc(28), 0, esc(29), esc(18), 1, 0, esc(3), 0, esc(4), esc(5), 16,
       esc(26), op(5), op(14)),
    cs(0, 0, 34, 193, op(14)),
]


def main():
    t1 = os.path.join(ROOT, "type1")
    cf = os.path.join(ROOT, "cff")
    for d in (t1, cf):
        os.makedirs(d, exist_ok=True)
        for f in os.listdir(d):
            if not f.startswith("regression-"):
                os.remove(os.path.join(d, f))

    def w(d, name, data):
        with open(os.path.join(d, name), "wb") as f:
            f.write(data)

    w(t1, "standard-encoding.t1", type1())
    w(t1, "array-encoding.t1", type1(encoding=[(65, "A"), (66, "B"), (79, "O"), (32, "space"), (67, "C")]))
    # A built-in encoding whose names are not the codes' characters, one no character stands for.
    named = dict(TYPE1_GLYPHS, minus=TYPE1_GLYPHS["C"], fi=TYPE1_GLYPHS["B"], parenleftbigg=TYPE1_GLYPHS["O"])
    w(t1, "builtin-names.t1", type1(glyphs=named, encoding=[(1, "minus"), (2, "parenleftbigg"), (12, "fi"),
                                                             (32, "space"), (65, "A")]))
    w(t1, "leniv-none.t1", type1(len_iv=-1))
    w(t1, "leniv-zero.t1", type1(len_iv=0))
    w(t1, "eexec-crlf.t1", type1(after_eexec=b"\r\n"))
    w(t1, "eexec-lf-no-trailer.t1", type1(after_eexec=b"\n", trailer=False))
    full = type1()
    w(t1, "cut-in-eexec.t1", full[: len(full) // 2])
    w(t1, "cut-in-clear-text.t1", full[:300])
    w(t1, "calculator.ps", b"{ 2 index add exch pop mul 3 1 roll dup 0.5 gt {1 sub} {2 mul} ifelse "
                           b"360 mod sin cos atan 10 exp ln log sqrt abs neg floor ceiling round truncate cvi "
                           b"7 3 idiv 7 3 mod 1 2 bitshift 5 3 and 5 3 or 5 3 xor not eq ne gt ge lt le } exec")
    w(t1, "operators.ps", b"4 dict dup begin /x 1 def /y [1 2 3] def end dup /x known exch /x get "
                          b"5 array dup 7 (s) put 3 string 1 get (12) cvi (1.5) cvr /n cvn cvlit cvx "
                          b"mark 1 2 3 cleartomark 1 2 3 3 1 roll 2 copy 0 index pop exch currentdict "
                          b"systemdict FontDirectory /F 1 dict definefont /F findfont StandardEncoding "
                          b"0 1 5 {pop} for 0 0 5 {pop} for true {1} if false {1} {2} ifelse")
    w(t1, "recursion.ps", b"/a {a} def a")
    w(t1, "long-loop.ps", b"0 1 2000000000 {pop} for")
    w(t1, "stack-flood.ps", b"0 1 200000 {} for")
    w(t1, "huge-array.ps", b"2000000000 array 100000000 string")
    w(t1, "memory.ps", b"0 1 100000 {pop 1000000 string pop} for")
    w(t1, "unbalanced.ps", b"] } end end end 1 0 div")
    w(t1, "nested-eexec.t1", b"currentfile eexec\r" + encrypt(b"currentfile eexec\r" + encrypt(b"1 2 add", 55665),
                                                              55665))
    w(t1, "type1-deep-subrs.t1", type1(glyphs={".notdef": cs(0, 500, op(13), 0, op(10), op(14))},
                                       subrs=[cs(0, op(10), op(11))]))

    simple = cff(TYPE2, charset=b"\x00" + b"".join(struct.pack(">H", s) for s in (34, 391, 35, 36, 37, 38)),
                 encoding=b"\x00\x03\x41\x42\x43", private=dint(500) + dop(20) + dint(-20) + dop(21),
                 subrs=[cs(100, 0, op(5), op(11))], gsubrs=[cs(0, 100, op(5), op(11))], strings=["f_f_i"])
    w(cf, "simple.cff", simple)
    w(cf, "charset-ranges.cff", cff(TYPE2, charset=b"\x01\x00\x22\x05", encoding=b"\x01\x01\x41\x04"))
    w(cf, "charset-ranges16.cff", cff(TYPE2, charset=b"\x02\x00\x22\x00\x05", charset_op=None))
    w(cf, "isoadobe.cff", cff(TYPE2, charset_op=0, extra_top=dint(-12) + dop(1202) + dint(1) + dop(1201)))
    w(cf, "expert-charset.cff", cff(TYPE2, charset_op=1))
    w(cf, "cid-two-fds.cff", cff(TYPE2, charset=b"\x02\x00\x01\x00\x05",
                                 fd_array=[(dint(300) + dop(20), [cs(1, 1, op(5), op(11))]),
                                           (dint(600) + dop(20) + dint(10) + dop(21), [cs(2, 2, op(5), op(11))])],
                                 fd_select=b"\x03\x00\x02\x00\x00\x00\x00\x04\x01\x00\x07"))
    w(cf, "cid-fdselect0.cff", cff(TYPE2, charset_op=0, fd_array=[(b"", []), (b"", [])],
                                   fd_select=b"\x00\x00\x01\x00\x01\x00\x01\x00"))
    w(cf, "matrix-2048.cff", cff(TYPE2[:2], charset_op=0, extra_top=b"\x1e\x0a\x00\x04\x88\x2f\x8b\x8b\x1e\x0a\x00"
                                 b"\x04\x88\x2f\x8b\x8b" + dop(1207)))
    w(cf, "subr-recursion.cff", cff([cs(op(14)), cs(-107, op(10))], charset_op=0, subrs=[cs(-107, op(10), op(11))]))
    w(cf, "negative-subr.cff", cff([cs(op(14)), cs(-2000, op(10), op(14))], charset_op=0, subrs=[cs(op(11))]))
    w(cf, "stack-overflow.cff", cff([cs(*([1] * 1100))], charset_op=0))
    w(cf, "unknown-operator.cff", cff([cs(op(2))], charset_op=0))
    w(cf, "offsets-outside.cff", b"\x01\x00\x04\x01" + index([b"X"]) + index([dint(1 << 30) + dop(17) +
                                  dint(-5) + dop(15) + dint(99999) + dint(99999) + dop(18)]) + b"\0\0\0\0")
    # Global subroutines that fan out, each calling the next twice: every one of 1000
    # glyphs makes 2^depth calls of the last, which draws a line.
    def fan_out(depth):
        subrs = [cs(i + 1 - 107, op(29), i + 1 - 107, op(29), op(11)) for i in range(depth)] + [cs(1, 1, op(5), op(11))]
        return cff([cs(op(14))] + [cs(0, 0, op(21), -107, op(29), op(14))] * 999, charset_op=0, gsubrs=subrs)
    w(cf, "fan-out-subrs.cff", fan_out(14))
    w(cf, "fan-out-shallow.cff", fan_out(11))
    w(cf, "cut.cff", simple[: len(simple) // 2])
    w(cf, "empty.cff", b"")


main()
