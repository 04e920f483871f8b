#!/usr/bin/python3
"""Writes the seeds of the presentation fuzz corpus, tests/data/fuzz/pptx: small decks
of our own (slides sharing a layout, a hidden slide, a missing relationship, an outside
target, slide sizes that are no numbers or past their range, a layout naming no master,
no slide list, paragraphs with bullets, numbering, tab lists and autofit), the shapes fixture of tests/data/office/pptx (pptx_fixtures.sh) and
three small presentations of the real-document corpus (../shared/corpus/pptx, beside
the source tree; its README names their sources).

Usage: pptx_fuzz_corpus.py
"""
import io
import os
import shutil
import zipfile

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
OUT = os.path.join(ROOT, "tests", "data", "fuzz", "pptx")
CORPUS = os.path.join(ROOT, "..", "shared", "corpus", "pptx")
SMALL = ["slideshow_bug60993.pptx", "slideshow_61515.pptx", "slideshow_copy-slide-demo.pptx"]

NS = (' xmlns:p="http://schemas.openxmlformats.org/presentationml/2006/main"'
      ' xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main"'
      ' xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"')
RELNS = ' xmlns="http://schemas.openxmlformats.org/package/2006/relationships"'
RT = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/"


def rel(rid, kind, target, extra=""):
    return '<Relationship Id="%s" Type="%s%s" Target="%s"%s/>' % (rid, RT, kind, target, extra)


def rels(body):
    return "<Relationships%s>%s</Relationships>" % (RELNS, body)


def slide(title, attrs="", body="", body_pr="<a:bodyPr/>"):
    text = ('<p:sp><p:nvSpPr><p:cNvPr id="3" name="B"/><p:cNvSpPr/><p:nvPr><p:ph idx="1"/></p:nvPr></p:nvSpPr>'
            '<p:spPr/><p:txBody>%s<a:lstStyle/>%s</p:txBody></p:sp>' % (body_pr, body)) if body else ""
    return ('<p:sld%s%s><p:cSld><p:spTree><p:sp><p:nvSpPr><p:cNvPr id="2" name="T"/><p:cNvSpPr/>'
            '<p:nvPr><p:ph type="title"/></p:nvPr></p:nvSpPr><p:txBody><a:bodyPr/><a:p><a:r><a:t>%s</a:t>'
            '</a:r></a:p></p:txBody></p:sp>%s</p:spTree></p:cSld></p:sld>' % (NS, attrs, title, text))


# The master's text styles: hanging bullets in a symbol font, numbers at the second level.
TEXT_STYLES = ('<p:txStyles><p:titleStyle><a:lvl1pPr><a:defRPr sz="4400"/></a:lvl1pPr></p:titleStyle><p:bodyStyle>'
               '<a:lvl1pPr marL="342900" indent="-342900"><a:spcBef><a:spcPct val="20000"/></a:spcBef>'
               '<a:buFont typeface="Wingdings"/><a:buChar char="&#xF0A7;"/><a:defRPr sz="3200"/></a:lvl1pPr>'
               '<a:lvl2pPr marL="742950" indent="-285750"><a:buFont typeface="Symbol"/><a:buAutoNum '
               'type="romanLcPeriod" startAt="x"/><a:defRPr sz="2800"/></a:lvl2pPr></p:bodyStyle></p:txStyles>')


def para(text, ppr="", runs=None):
    inner = runs if runs is not None else '<a:r><a:rPr lang="en-US" sz="2000"/><a:t>%s</a:t></a:r>' % text
    return "<a:p>%s%s<a:endParaRPr sz=\"1800\"/></a:p>" % (("<a:pPr%s</a:pPr>" % ppr) if ppr else "", inner)


BULLETS = (para("first") + para("nested", ' lvl="1">') + para("own", '><a:buClr><a:srgbClr val="FF0000"/></a:buClr>'
           '<a:buSzPct val="75000"/><a:buChar char="&lt;"/>') + para("", "", "") +
           para("pua", "", '<a:r><a:rPr><a:sym typeface="Wingdings"/></a:rPr><a:t>&#xF0E0;A</a:t></a:r>') +
           para("hidden level", ' lvl="12">'))
NUMBERING = "".join(para("n%d" % i, '><a:buAutoNum type="%s" startAt="%s"/>' % (scheme, start))
                    for i, (scheme, start) in enumerate([
                        ("alphaLcParenR", "26"), ("alphaLcParenR", "26"), ("circleNumWdBlackPlain", "9"),
                        ("circleNumWdBlackPlain", "9"), ("circleNumWdBlackPlain", "9"), ("romanUcPeriod", "3998"),
                        ("romanUcPeriod", "3998"), ("arabicParenBoth", "-3"), ("alphaUcPeriod", "2147483647")]))
TABS = (para("", ' marL="342900" indent="-342900"><a:tabLst><a:tab pos="914400" algn="ctr"/><a:tab pos="457200"/>'
             '<a:tab pos="457200" algn="r"/><a:tab algn="dec"/><a:tab pos="x"/></a:tabLst><a:buChar char="-"/>',
             '<a:r><a:t>a&#9;b&#9;c</a:t></a:r><a:br><a:rPr sz="900"/></a:br><a:br><a:rPr sz="900"/></a:br>') +
        para("", ' rtl="1" defTabSz="-1">', '<a:r><a:t>x&#9;y&#10;</a:t></a:r>'))
AUTOFIT = "".join(para("fit %d" % i, '><a:lnSpc><a:spcPct val="90000"/></a:lnSpc><a:spcBef><a:spcPts val="600"/>'
                       '</a:spcBef><a:spcAft><a:spcPct val="50000"/></a:spcAft>') for i in range(4))


THEME = ('<a:theme%s><a:themeElements><a:clrScheme name="S"><a:dk1><a:sysClr val="windowText" lastClr="000000"/>'
         '</a:dk1><a:accent1><a:srgbClr val="4472C4"><a:lumMod val="75000"/></a:srgbClr></a:accent1></a:clrScheme>'
         '<a:fmtScheme><a:fillStyleLst><a:gradFill><a:gsLst><a:gs pos="0"><a:schemeClr val="phClr"/></a:gs>'
         '</a:gsLst><a:lin ang="5400000"/></a:gradFill></a:fillStyleLst></a:fmtScheme></a:themeElements>'
         '</a:theme>' % NS)


def deck(slides=2, layouts=(1, 1), size='<p:sldSz cx="12192000" cy="6858000"/>', extra_ids="",
         extra_rels="", master_rel=True, lists=True, hidden=False, text="", body_pr="<a:bodyPr/>"):
    parts = {}
    ids, prels = "", rel("rIdM", "slideMaster", "slideMasters/slideMaster1.xml")
    for i in range(1, slides + 1):
        ids += '<p:sldId id="%d" r:id="rId%d"/>' % (255 + i, i)
        prels += rel("rId%d" % i, "slide", "slides/slide%d.xml" % i)
        parts["ppt/slides/slide%d.xml" % i] = slide("S&amp;%d" % i, ' show="0"' if hidden and i == 1 else "", text, body_pr)
        layout = layouts[i - 1] if i - 1 < len(layouts) else 1
        parts["ppt/slides/_rels/slide%d.xml.rels" % i] = rels(
            rel("rId1", "slideLayout", "../slideLayouts/slideLayout%d.xml" % layout))
    body = ('<p:sldMasterIdLst><p:sldMasterId id="2147483648" r:id="rIdM"/></p:sldMasterIdLst>'
            '<p:sldIdLst>%s%s</p:sldIdLst>%s' % (ids, extra_ids, size)) if lists else ""
    parts["ppt/presentation.xml"] = "<p:presentation%s>%s</p:presentation>" % (NS, body)
    parts["ppt/_rels/presentation.xml.rels"] = rels(prels + extra_rels)
    parts["ppt/slideMasters/slideMaster1.xml"] = ('<p:sldMaster%s><p:cSld><p:spTree/></p:cSld>'
                                                  '<p:clrMap tx1="dk1"/>%s</p:sldMaster>'
                                                  % (NS, TEXT_STYLES if text else ""))
    for n in (1, 2):
        parts["ppt/slideLayouts/slideLayout%d.xml" % n] = "<p:sldLayout%s><p:cSld/></p:sldLayout>" % NS
        if master_rel:
            parts["ppt/slideLayouts/_rels/slideLayout%d.xml.rels" % n] = rels(
                rel("rId1", "slideMaster", "../slideMasters/slideMaster%d.xml" % n))
    parts["ppt/theme/theme1.xml"] = THEME
    parts["ppt/media/image1.png"] = "PNG"
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, "w", zipfile.ZIP_DEFLATED) as z:
        for name in sorted(parts):
            z.writestr(zipfile.ZipInfo(name, (2020, 1, 1, 0, 0, 0)), parts[name], zipfile.ZIP_DEFLATED)
    return buf.getvalue()


def main():
    os.makedirs(OUT, exist_ok=True)
    seeds = {
        "deck": deck(),
        "shared-layouts": deck(slides=4, layouts=(1, 2, 1, 2)),
        "hidden-slide": deck(hidden=True),
        "missing-slide-relation": deck(extra_ids='<p:sldId id="400" r:id="rId99"/>'),
        "outside-target": deck(extra_ids='<p:sldId id="400" r:id="rIdE"/>',
                               extra_rels=rel("rIdE", "slide", "http://example.invalid/s.xml",
                                              ' TargetMode="External"')),
        "size-no-number": deck(size='<p:sldSz cx="wide" cy="-5"/>'),
        "size-huge": deck(size='<p:sldSz cx="2147483647" cy="-2147483648"/>'),
        "layout-without-master": deck(master_rel=False),
        "no-lists": deck(lists=False),
        "bullets": deck(slides=1, text=BULLETS),
        "numbering": deck(slides=1, text=NUMBERING),
        "tab-lists": deck(slides=1, text=TABS, body_pr='<a:bodyPr wrap="none"/>'),
        "autofit": deck(slides=1, text=AUTOFIT,
                        body_pr='<a:bodyPr><a:normAutofit fontScale="62500" lnSpcReduction="20000"/></a:bodyPr>'),
        "autofit-not-numbers": deck(slides=1, text=AUTOFIT + NUMBERING,
                                    body_pr='<a:bodyPr><a:normAutofit fontScale="x" lnSpcReduction="1e5"/>'
                                            '</a:bodyPr>'),
    }
    for name, data in seeds.items():
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(data)
    shutil.copyfile(os.path.join(ROOT, "tests", "data", "office", "pptx", "shapes.pptx"), os.path.join(OUT, "shapes"))
    for name in SMALL:
        shutil.copyfile(os.path.join(CORPUS, name), os.path.join(OUT, "corpus-" + name[len("slideshow_"):-5]))


if __name__ == "__main__":
    main()
