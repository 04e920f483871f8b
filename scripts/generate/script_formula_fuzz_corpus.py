#!/usr/bin/env python3
"""Writes tests/data/fuzz/script-formula/: seeds of the document formula fuzz target
(fuzz/ScriptFormulaFuzz.cpp). The first byte of each file chooses the cell values tried
(bit 0 numbers, bit 1 texts, bit 2 a long text; every seed is written with 7, all of
them); the rest is the formula text in UTF-8. Rerun it instead of editing them."""
import os

ROOT = os.path.join(os.path.dirname(__file__), "..", "..")
OUT = os.path.join(ROOT, "tests", "data", "fuzz", "script-formula")

TEXTS = {
    # What the spreadsheet reader builds from the corpus's rules.
    "greater": "value>5", "at-least": "value>=900000", "less": "value<500", "text": 'value="std red"',
    "blank-text": 'value=" "', "not-equal": "value<>0", "between": "value=10",
    # Refused.
    "absolute-ref": "value=$G$2", "absolute-ref-long": "value<$B$55", "relative-ref": "value=B2",
    "other-name": "x>1", "call": "DeleteFile('x')", "eval": "value=Eval('1')", "member": "value.Free",
    "assign": "value:=1", "anonymous": "value=function: integer; begin end", "external": "value=external",
    "set": "value in [1..3]", "trailing": "value=1; DeleteFile('x')", "boolean-literal": "value=true",
    "address": "value=@value", "deref": "value^", "range": "value='a'..'z'", "hex": "value=$FF",
    # The library's host names.
    "jquery": "value=$('a').Count", "jquery-named": "JQuery('p', value)", "html-node": "value=THtmlNode.Create",
    "xml-node": "THtXMLNode.Create('<a/>')", "node-list": "value=THtNodeList.Create.Count", "scripter": "scripter",
    "client": "THtInetClient.Create", "sleep": "value=Sleep(1)", "set-timeout": "SetTimeout(nil, 1)",
    # Evaluation.
    "arithmetic": "value=(1+2)*3-4/5", "int-division": "value=7 div 2 mod 3", "zero-division": "value=1 div 0",
    "zero-division-value": "value=1 div (value-value)", "real-zero": "value=1/0", "logic": "value=1 or 2 and not 3",
    "short-circuit": "(value>1) and (value<10) or (value=0)", "negation": "value=-value", "unary-text": "value=-'2.5'",
    "concat": "value=value+value+value", "overflow": "value=2147483647+1", "longword": "value=4294967295+1",
    "int64": "value=9223372036854775807+1", "floats": "value=1e308*10", "chars": "value=#65#66",
    "case": "value='ABC'", "quotes": "value='it''s'", "doubles": 'value="say ""hi"""',
    "long-sum": "value=0" + "+1" * 5000, "deep-brackets": "value=" + "(" * 200 + "1" + ")" * 200,
    "unclosed": "value=(1", "many-nots": "value=" + "not " * 3000 + "1",
    "empty": "", "only-value": "value", "blanks": " \t\r\n",
}


def main():
    os.makedirs(OUT, exist_ok=True)
    for old in os.listdir(OUT):
        os.remove(os.path.join(OUT, old))
    for name, text in TEXTS.items():
        with open(os.path.join(OUT, f"{name}.txt"), "wb") as f:
            f.write(bytes([7]) + text.encode())


if __name__ == "__main__":
    main()
