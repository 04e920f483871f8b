#!/usr/bin/env python3
"""Writes tests/data/fuzz/script-program/: seeds of the whole-script fuzz target
(fuzz/ScriptProgramFuzz.cpp). The first byte of each file chooses strict (0) or tolerant
(1) reading; the rest is the script text in UTF-8. Each text is written in both modes.
Rerun it instead of editing them."""
import os

ROOT = os.path.join(os.path.dirname(__file__), "..", "..")
OUT = os.path.join(ROOT, "tests", "data", "fuzz", "script-program")
# The program set of the script runner's tests: whole programs, seeds as they are.
PROGRAMS = os.path.join(ROOT, "tests", "data", "script", "programs")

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
    "functions": "function f(a: integer; b: integer = 2; s: string = 'x'): string; var k: double; begin "
                 "k := a * b; result := s end; procedure p(var x: integer); begin x := x + 1 end; "
                 "begin y := f(1); z := f(1, 2, 'y'); n := 1; p(n); p(n); w := f(); end",
    "recursion": "function fact(n: integer): integer; begin if n <= 1 then result := 1 "
                 "else result := n * fact(n - 1) end; function fib(n: integer): integer; begin "
                 "result := if n < 2 then n else fib(n - 1) + fib(n - 2) end; begin x := fact(10); y := fib(15) end",
    "unbounded-recursion": "function down(n: integer): integer; begin result := down(n + 1) end; begin down(0) end",
    "mutual-recursion": "function a(n: integer): integer; begin result := b(n - 1) end; "
                        "function b(n: integer): integer; begin if n > 0 then result := a(n) else result := 0 end; "
                        "begin x := a(100000) end",
    "swap-args": "function f(a, b, d: integer): integer; begin if d = 0 then result := a * 10 + b "
                 "else result := f(b, a, d - 1) end; begin x := f(1, 2, 3) end",
    "no-body": "unit u; interface function f: integer; implementation begin x := f() end.",
    "case": "for i := 1 to 5 do case i of 1, 2: x := 'a'; 3: begin x := 'b'; break end; else x := 'c'; end; "
            "case 9 of 1: y := 1 end; case x of until",
    "case-errors": "case x 1: y end; case x of : y end; case x of 1; y end; case x of 1: y; then; case",
    "inline": "x := 5; r := case x of 1: 'a'; 2: 'b'; else 'c' end; s := if x > 1 then 'y' else 'n'; "
              "t := case x of 1: 'a' end end; u := case x of 1: 'a' end; v := if x then; w := (if true then 1 else 2) * 3;",
    "try": "try x := 1 div 0 except on E: Exception do begin y := E; raise end end;",
    "try-forms": "for i := 1 to 3 do try if i = 2 then break; x := 1 div 0 except continue end; "
                 "try exit finally z := 1 end; try x := 1 finally raise end; try x := 1 except end; "
                 "try raise 5 except end; try raise nil except end; try raise console except end;",
    "try-nested": "try try x := 1 div 0 except on A: Exception do try y := 1 div 0 except on B: Exception do raise A "
                  "end end except on C: Exception do kept := C end; raise kept;",
    "try-errors": "try x := 1 end; try x := 1 except on E Exception do end; try except on E: X y end; try finally",
    "raise-bare": "raise; x := 1;",
    "handled-loop": "repeat try while true do ; except end until false;",
    "doubling-caught": "s := 'x'; repeat try s := s + s except end until false;",
    "recursion-caught": "function d(n: integer): integer; begin try result := d(n + 1) except result := 0 end end; "
                        "begin d(0) end",
    "finally-after-budget": "while true do try try x := 1 finally y := 1 end finally while true do z := 1 end;",
    "recursion-finally": "function d(n: integer): integer; begin try result := d(n + 1) finally x := n end end; "
                         "begin d(0) end",
    # The bounds of arrays and lists (the entry sets 1,024 elements and entries).
    "array-huge": "var a: array of integer; begin SetLength(a, 2000000000); end",
    "array-doubling": "var a: array of integer; n: integer; begin n := 1; "
                      "while true do begin try SetLength(a, n) except end; n := n * 2 end end",
    "array-redim": "var a: array of integer; begin SetLength(a, 3); a[2] := 7; SetLength(a, 1024); "
                   "SetLength(a, 1025); end",
    "array-literal": "a := [" + ", ".join("1" for _ in range(1100)) + "];",
    "array-split": "s := ','; for i := 1 to 12 do s := s + s; a := SplitString(s, ','); b := SplitString(s, '');",
    "list-lines": "l := TStringList.Create; s := 'x' + #10; for i := 1 to 11 do s := s + s; l.Text := s; "
                  "l.Text := l.Text + l.Text; t := l.Text;",
    "list-growth": "l := TStringList.Create; k := TList.Create; o := TObjectList.Create; q := TObjectQueue.Create; "
                   "c := TCollection.Create(nil); m := TComponent.Create(nil); "
                   "for i := 1 to 400 do begin l.Add('x'); l.Insert(0, 'y'); k.Add(k); o.Add(TObject.Create); "
                   "q.Push(nil); c.Add; TComponent.Create(m) end;",
    # The registered native routines (the entry's RegisterFuzzRoutines).
    "native-fast": "a := NTwice('2.5'); b := NCmp('a', 5); c := NUp(nil); d := NName('x'); e := NFloor('1 234.5');",
    "native-var": "n := 2147483647; s := 'a'; NBump(n, s); NBump(s, n); NBump(n); NBump(5, 'x');",
    "native-mix": "x := NMix('A', 1e40, '', -1, -1, 5, 'q'); y := NMix(300, nil, 1, 70000, 2, true, 9e18);",
    "native-objects": "o := NSame(console); o := NSame(5); o := NSame(nil); o := NSame('x');",
    "native-count": "NTwice(1, 2, 3); NCmp; NUp(); x := NMix(1);",
    # The widget's reflected methods (the entry's RegisterFuzzClasses).
    "reflected-fast": "a := w.Find('x'); b := w.Find(nil); c := w.Count; d := w.Half(7); e := w.When;",
    "reflected-arrays": "a := w.Sum([1, '2', 3.5]); c := w.Join(['a', 1, nil]); try b := w.Sum(5) except end; "
                        "d := w.Sum([w]);",
    "reflected-kinds": "a := w.Price('1.0001'); c := w.Styled([0, 31]); e := w.Styled(7); "
                       "try d := w.Styled([32]) except end; b := w.Price(1e300);",
    "reflected-objects": "w.Self(o); x := o.Count; y := w.Same(o); try z := w.Same(console) except end; "
                         "try w.Self(5) except end; w.Same(1, 2);",
    "reflected-records": "r := w.Spot; x := r.X + w.Spot.X; m := r.Missing; s := r; r := 1; y := s.Label;",
}


def main():
    os.makedirs(OUT, exist_ok=True)
    # Only these seeds are rewritten: the crash regressions the fuzzer found and seeds
    # added beside this list stay.
    texts = dict(TEXTS)
    for name in sorted(os.listdir(PROGRAMS)):
        if name.endswith(".pas"):
            with open(os.path.join(PROGRAMS, name), encoding="utf-8") as f:
                texts["program-" + name[:-4]] = f.read()
    for name, text in texts.items():
        for mode, suffix in ((0, "strict"), (1, "tolerant")):
            with open(os.path.join(OUT, f"{name}-{suffix}.txt"), "wb") as f:
                f.write(bytes([mode]) + text.encode())


main()
