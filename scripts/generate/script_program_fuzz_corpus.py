#!/usr/bin/env python3
"""Writes tests/data/fuzz/script-program/: seeds of the whole-script fuzz target
(fuzz/ScriptProgramFuzz.cpp). The first byte of each file chooses strict (0) or tolerant
(1) reading; the rest is the script text in UTF-8. Each text is written in both modes.
Rerun it instead of editing them."""
import os

ROOT = os.path.join(os.path.dirname(__file__), "..", "..")
OUT = os.path.join(ROOT, "tests", "data", "fuzz", "script-program")

TEXTS = {
    "empty": "", "comment": "{ nothing }",
    "program": "program p; x := 1; end.", "block": "begin x := 1 end", "block-dot": "begin x := 1 end.",
    "unit": "unit u; interface function f(a: integer): integer; implementation "
            "function f(a: integer): integer; begin result := a end; end.",
    "interface-only": "unit u; interface var a: integer; begin end;",
    "uses": "program p; uses a, b.c, p; x := 1;",
    "vars": "var a, b: integer = 5; s: string = 'x' + 'y' + 'z'; t: array of integer; u: array integer;",
    "var-errors": "var , a: integer; var : integer; var n: integer = 1 foo; var s: string = 'a' - 'b';",
    "consts": "const k = 5; n = -4000000000; f = 2.0; g = 2147483647.0; t: integer = 7; q = k; z = nope;",
    "routines": "// doc\nfunction f(a, b: integer; var c: string = 'x'): string; var i, j: integer = 1; begin end;\n"
                "procedure g; external 'lib.dll' name 'h'; procedure g2; external 'lib.dll';",
    "routine-errors": "function ; function f x; function f(5); function f(a b); function f(a: integer = ); "
                      "function f: ; function f; 5 function f; external 5;",
    "many-params": "procedure f(" + ", ".join(f"p{i}" for i in range(40)) + ": integer); begin end;",
    "duplicate": "function f: integer; begin end; function f: integer; begin end;",
    "cut-short": "function f", "cut-params": "procedure g(a: integer",
    "assign": "x := 5; x += 2; x -= 1; x *= 3; x /= 2; s := 'a'; s += 'b';",
    "ifs": "if a then b := 1; else c := 2; if x = 1 then y := 2 else if x = 2 then y := 3 else y := 4;",
    "for": "for i := 1 to 3 do x := i; for i := 3 downto 1 do ; for i := 1 to 0 do x := 1; "
           "for var j := 1 to 2 do if j = 2 then break; parallel for k := 5 to 1 do x := k;",
    "for-in": "r := '-'; for c in 'abc' index k do r := r + c; for x in 5 do ; for e in nil do ;",
    "for-errors": "for 5 := 1 to 2 do ; for i 1 to 2 do ; for i := 1 do ; for i := 1 to 2 ; for i in 'a' index 5 do ;",
    "loops": "while false do x := 1; repeat x := x + 1; continue until x > 3; while true do begin break end;",
    "endless": "while true do ;", "endless-repeat": "repeat x := 1 until false;",
    "endless-for": "for i := 1 to 2000000000 do ;",
    "doubling": "s := 'x'; while true do s := s + s;",
    "flow": "exit; exit(5); break; continue; result := 0; exit(1 + 2);",
    "loop-reassign": "n := 0; for i := 1 to 3 do begin if n = 0 then i := 10; n := n + 1 end;",
    "nested": "begin " * 300 + "x := 1" + " end" * 300,
    "nested-if": "if x then " * 300 + "y := 1;",
    "nested-while": "while x do " * 300 + ";",
    "unclosed": "begin x := 1; until", "assign-open": "x := 1",
    "stray": "then else do of ) ] : .. ; ;; end", "case-try": "case x of 1: y := 2 end; try x := 1 except end; raise;",
    "anonymous": "f := function(a: integer): integer begin result := a end; procedure begin end;",
    "statements-among": "x := 1; const k = 2; begin x := k end; var v: integer;",
}


def main():
    os.makedirs(OUT, exist_ok=True)
    for old in os.listdir(OUT):
        os.remove(os.path.join(OUT, old))
    for name, text in TEXTS.items():
        for mode, suffix in ((0, "strict"), (1, "tolerant")):
            with open(os.path.join(OUT, f"{name}-{suffix}.txt"), "wb") as f:
                f.write(bytes([mode]) + text.encode())


main()
