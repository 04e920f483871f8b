#!/usr/bin/env python3
"""Writes tests/data/fuzz/script/: seeds of the script tokenizer and compiler fuzz target
(fuzz/ScriptCompileFuzz.cpp). The first byte of each file chooses strict (0) or tolerant
(1) reading; the rest is the script text in UTF-8, or in UTF-16LE after a byte-order mark.
Each text is written in both modes. Rerun it instead of editing them."""
import os

ROOT = os.path.join(os.path.dirname(__file__), "..", "..")
OUT = os.path.join(ROOT, "tests", "data", "fuzz", "script")

TEXTS = {
    # Tokens.
    "assign": "x:=1", "compound": "x+=2; y-=3; z*=4; w/=5", "signs": "a-1 (-1 -1 f(1,-.5) a=-1.5",
    "range": "1..5", "floats": "1.5e3 2.0 .25 1e999 1e-5 3e", "int64-edge": "9223372036854775807 9223372036854775808",
    "int32-edge": "2147483646 2147483647 2147483648", "hex-bin": "$FF $ff $ , 7 %101 %2 $(", "char-codes": "#65#$42 #13#10'x' #",
    "strings": "'it''s' \"say \"\"hi\"\"\" 'two\nlines'", "unterminated": "a\nb\n'one\ntwo\nthree",
    "func-space": "Foo (1) Foo\t(1)", "words": "Begin obj.begin &end &1 a & b",
    "comparisons": "<= <> << >> => == < = >", "comments": "(*) (* a *) { b } // c\n{ never",
    "bom": "\ufeffx + 1", "symbols": "a ! ? \\ ` | } ~ \x01", "unicode": "\u00e9t\u00e9 + \u4e2d",
    "dotted": "uses a.b.c; procedure TFoo. {x} Bar; uses a.;",
    "scopes": "type T = class(B<C>) procedure M; end; const a = 1; var b: integer; begin case x of 1: y end end.",
    "unit": "unit u; interface procedure p; implementation procedure p; begin end; end.",
    # Expressions.
    "priorities": "1 + 2 * 3 - 4 / 5 div 6 mod 7", "relations": "not a = b; a not in b; a in [1..3]; a is b",
    "prefix": "-x; +x; a * -x; a = -x; - -x; not not a; not -a",
    "calls": "f(1, 2); f(); obj.Name; obj.Items[3]; a[1][2]; obj.Run(1, 2).Done",
    "arrays": "[1, 2, 3]; []; a[1, 2]; [[1], [2, [3]]]", "classes": "TFoo.Create(1); TObject.Free",
    "short-circuit": "a and b and c or d and (e or f)", "refs": "p^; f(x)^; @f; @v; ^; 1^",
    "casts": "integer(x); string(y) + 'z'; array; tbytes", "stops": "x := a + b; if a then b; for i in x index k",
    "errors": "(a) b; a b; a = = b; [1); (1]; (a, b); f(1; a.(; a.; a & b",
    "anonymous": "x := function(a: integer): integer begin result := a end",
    "inline": "x := if a then 1 else 2", "loops": "a + for; a + while; a + try; a + repeat",
    "cell-rules": "value>=900000; value=$G$2; value=$B$55; value=\" \"; value<>B3",
    "deep-brackets": "(" * 300 + "1", "balanced-brackets": "(" * 200 + "1" + ")" * 200,
    "many-nots": "not " * 4000 + "a", "long-array": "[" + "1," * 8000 + "1]",
    "deep-calls": "f(" * 300 + ")" * 300, "deep-index": "a" + "[1]" * 1000,
    "empty": "", "blanks": " \t\r\n\u00a0",
}

RAW = {
    "nul-inside": b"\xff\xfea\x00\x00\x00b\x00",
    "lone-surrogate": b"\xff\xfe\x00\xd8+\x001\x00",
    "bad-utf8": b"x\xc3(",
}


def main():
    os.makedirs(OUT, exist_ok=True)
    for old in os.listdir(OUT):
        os.remove(os.path.join(OUT, old))
    for name, text in TEXTS.items():
        for mode, suffix in ((0, "strict"), (1, "tolerant")):
            with open(os.path.join(OUT, f"{name}-{suffix}.txt"), "wb") as f:
                f.write(bytes([mode]) + text.encode())
    for name, data in RAW.items():
        for mode, suffix in ((0, "strict"), (1, "tolerant")):
            with open(os.path.join(OUT, f"{name}-{suffix}.bin"), "wb") as f:
                f.write(bytes([mode]) + data)


main()
