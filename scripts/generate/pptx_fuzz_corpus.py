#!/usr/bin/python3
"""Writes the seeds of the presentation fuzz corpus, tests/data/fuzz/pptx: small decks
of our own (slides sharing a layout, a hidden slide, a missing relationship, an outside
target, slide sizes that are no numbers or past their range, a layout naming no master,
no slide list, paragraphs with bullets, numbering, tab lists and autofit; hostile
pictures, tables, groups, a diagram drawing that names itself, and equations), the
shapes and drawing fixtures of tests/data/office/pptx (pptx_fixtures.sh) and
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
         extra_rels="", master_rel=True, lists=True, hidden=False, text="", body_pr="<a:bodyPr/>", shapes="",
         slide_rels="", extra_parts=None):
    parts = dict(extra_parts or {})
    ids, prels = "", rel("rIdM", "slideMaster", "slideMasters/slideMaster1.xml")
    for i in range(1, slides + 1):
        ids += '<p:sldId id="%d" r:id="rId%d"/>' % (255 + i, i)
        prels += rel("rId%d" % i, "slide", "slides/slide%d.xml" % i)
        parts["ppt/slides/slide%d.xml" % i] = slide("S&amp;%d" % i, ' show="0"' if hidden and i == 1 else "", text,
                                                    body_pr).replace("</p:spTree>", shapes + "</p:spTree>")
        layout = layouts[i - 1] if i - 1 < len(layouts) else 1
        parts["ppt/slides/_rels/slide%d.xml.rels" % i] = rels(
            rel("rId1", "slideLayout", "../slideLayouts/slideLayout%d.xml" % layout) + slide_rels)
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


MORE_NS = (' xmlns:a14="http://schemas.microsoft.com/office/drawing/2010/main"'
           ' xmlns:m="http://schemas.openxmlformats.org/officeDocument/2006/math"'
           ' xmlns:dgm="http://schemas.openxmlformats.org/drawingml/2006/diagram"'
           ' xmlns:dsp="http://schemas.microsoft.com/office/drawing/2008/diagram"'
           ' xmlns:c="http://schemas.openxmlformats.org/drawingml/2006/chart"')


def xfrm(attrs, x, y, w, h, child=""):
    return '<a:xfrm%s><a:off x="%s" y="%s"/><a:ext cx="%s" cy="%s"/>%s</a:xfrm>' % (attrs, x, y, w, h, child)


def box(prefix, frame, text="t"):
    return ('<{p}sp><{p}nvSpPr><{p}cNvPr id="5" name="S"/><{p}cNvSpPr/></{p}nvSpPr><{p}spPr>{f}<a:prstGeom prst="rect"/>'
            '</{p}spPr><{p}txBody><a:bodyPr/><a:p><a:r><a:t>{t}</a:t></a:r></a:p></{p}txBody></{p}sp>').format(
                p=prefix, f=frame, t=text)


def group(prefix, frame, children):
    return ('<{p}grpSp><{p}nvGrpSpPr><{p}cNvPr id="6" name="G"/><{p}cNvGrpSpPr/></{p}nvGrpSpPr><{p}grpSpPr>{f}'
            '</{p}grpSpPr>{c}</{p}grpSp>').format(p=prefix, f=frame, c=children)


def graphic(uri, data, frame=None):
    return ('<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id="7" name="F"/><p:cNvGraphicFramePr/><p:nvPr/>'
            '</p:nvGraphicFramePr><p:xfrm><a:off x="0" y="0"/><a:ext cx="914400" cy="914400"/></p:xfrm>'
            '<a:graphic><a:graphicData uri="%s">%s</a:graphicData></a:graphic></p:graphicFrame>' % (uri, data))


def hostile_groups():
    inner = box("p:", xfrm(' rot="5400000"', 0, 0, 100, 50))
    for depth in range(40):
        inner = group("p:", xfrm("", 0, 0, 914400, 914400, '<a:chOff x="0" y="0"/><a:chExt cx="%d" cy="%d"/>' % (
            (0, 0) if depth == 3 else (457200, 914400 * (depth % 3)))), inner)
    odd = group("p:", xfrm(' rot="x" flipH="on"', "2147483647", "-2147483648", "2147483647", "2147483647",
                           '<a:chOff x="1.5" y="z"/><a:chExt cx="-1" cy="1"/>'),
                box("p:", xfrm("", "9223372036854775807", 0, 1, 1)) + graphic("x", ""))
    return inner + odd


def hostile_table():
    cell = '<a:tc%s><a:txBody><a:bodyPr/><a:p><a:r><a:t>c</a:t></a:r></a:p></a:txBody><a:tcPr>%s</a:tcPr></a:tc>'
    rows = ('<a:tr h="x">' + cell % (' gridSpan="99999999" rowSpan="-1"', '<a:lnL w="1e9"/><a:lnB w="x"/>') +
            cell % (' hMerge="1"', "") + cell % (' vMerge="true" gridSpan="0"', "") + '</a:tr><a:tr/>' +
            '<a:tr h="190500">' + cell % ("", '<a:solidFill><a:schemeClr val="nothing"/></a:solidFill>') + '</a:tr>')
    return graphic("http://schemas.openxmlformats.org/drawingml/2006/table",
                   '<a:tbl><a:tblPr firstRow="1" lastRow="1" bandRow="1" firstCol="1" lastCol="1" bandCol="1">'
                   '<a:tableStyleId>{S}</a:tableStyleId></a:tblPr><a:tblGrid><a:gridCol w="x"/><a:gridCol/>'
                   '</a:tblGrid>%s</a:tbl>' % rows)


TABLE_STYLES = ('<a:tblStyleLst%s def="{S}"><a:tblStyle styleId="{S}"><a:wholeTbl><a:tcTxStyle b="on"><a:schemeClr '
                'val="dk1"/></a:tcTxStyle><a:tcStyle><a:tcBdr><a:left><a:ln w="x"/></a:left><a:top/></a:tcBdr>'
                '<a:fill><a:solidFill/></a:fill></a:tcStyle></a:wholeTbl><a:band1V/><a:lastRow/></a:tblStyle>'
                '</a:tblStyleLst>' % NS)


def hostile_pictures():
    def pic(blip, after=""):
        return ('<p:pic><p:nvPicPr><p:cNvPr id="8" name="P"/><p:cNvPicPr/><p:nvPr/></p:nvPicPr><p:blipFill>%s%s'
                '</p:blipFill><p:spPr><a:xfrm><a:off x="0" y="0"/><a:ext cx="914400" cy="914400"/></a:xfrm>'
                '<a:prstGeom prst="rect"/></p:spPr></p:pic>' % (blip, after))
    return (pic('<a:blip r:embed="rIdP"/>', '<a:srcRect l="-2147483648" r="2147483647" t="50000" b="50000"/>') +
            pic('<a:blip r:embed="rIdP"><a:alphaModFix amt="x"/><a:clrChange><a:clrFrom/></a:clrChange></a:blip>') +
            pic('<a:blip r:embed="rIdP"><a:duotone><a:srgbClr val="FF0000"/></a:duotone></a:blip>') +
            pic('<a:blip r:embed="rIdNone"/>') + pic('<a:blip r:embed="rIdX"/>', '<a:srcRect/>') +
            pic('<a:blip r:link="rIdX"/>'))


def diagram_loop():
    drawing = ('<dsp:drawing%s><dsp:spTree>%s%s</dsp:spTree></dsp:drawing>' % (
        NS + MORE_NS, box("dsp:", xfrm("", 0, 0, 914400, 914400), "inside"),
        group("dsp:", xfrm("", 0, 0, 914400, 914400, '<a:chOff x="0" y="0"/><a:chExt cx="0" cy="914400"/>'),
              box("dsp:", xfrm("", 0, 0, 100, 100)) +
              '<dsp:graphicFrame><a:graphic><a:graphicData><dgm:relIds r:dm="rId1"/></a:graphicData></a:graphic>'
              '</dsp:graphicFrame>')))
    data = ('<dgm:dataModel%s><dgm:extLst><a:ext><dsp:dataModelExt relId=""/></a:ext><a:ext><dsp:dataModelExt '
            'relId="rIdDD"/></a:ext></dgm:extLst></dgm:dataModel>' % (NS + MORE_NS))
    return {"ppt/diagrams/drawing1.xml": drawing, "ppt/diagrams/data1.xml": data,
            "ppt/diagrams/_rels/drawing1.xml.rels": rels(rel("rId1", "diagramData", "data1.xml")),
            "ppt/charts/chart1.xml": "<c:chartSpace%s/>" % (NS + MORE_NS)}


def hostile_math():
    deep = '<m:r><m:t>x</m:t></m:r>'
    for _ in range(300):
        deep = "<m:e>%s</m:e>" % deep
    body = ('<m:oMathPara><m:oMathParaPr><m:jc m:val="left"/></m:oMathParaPr><m:oMath>%s<m:d><m:dPr><m:begChr '
            'm:val=""/><m:sepChr/></m:dPr><m:e/><m:e><m:r><m:t>a&#x2061;+-=</m:t></m:r></m:e></m:d><m:nary><m:naryPr>'
            '<m:chr m:val=""/><m:subHide m:val="off"/></m:naryPr><m:sub><m:sSup><m:e/><m:sup><m:sSub><m:e/><m:sub>'
            '<m:r><m:t>&#x1D465;&#x211D;</m:t></m:r></m:sub></m:sSub></m:sup></m:sSup></m:sub></m:nary><m:acc>'
            '<m:accPr><m:chr m:val="xx"/></m:accPr></m:acc><m:m><m:mr/><m:mr><m:e/></m:mr></m:m><m:f><m:fPr>'
            '<m:type m:val="skw"/></m:fPr></m:f><m:rad><m:radPr><m:ctrlPr><a:rPr sz="x"/></m:ctrlPr></m:radPr>'
            '</m:rad><m:borderBox><m:borderBoxPr><m:hideTop/></m:borderBoxPr></m:borderBox><m:phant><m:phantPr>'
            '<m:show m:val="0"/></m:phantPr></m:phant><m:eqArr><m:e/><m:e/></m:eqArr></m:oMath></m:oMathPara>'
            % deep)
    return ('<p:sp><p:nvSpPr><p:cNvPr id="9" name="M"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr/><p:txBody>'
            '<a:bodyPr/><a:lstStyle><a:lvl1pPr><a:defRPr sz="2000"/></a:lvl1pPr></a:lstStyle><a:p><a14:m>%s</a14:m>'
            '</a:p><a:p><a:r><a:t>x</a:t></a:r><a14:m><m:oMath/></a14:m></a:p></p:txBody></p:sp>' % body)


def namespaced_deck(**kwargs):
    """A deck whose slides also declare the math, diagram and chart namespaces."""
    buf_in = io.BytesIO(deck(**kwargs))
    buf = io.BytesIO()
    with zipfile.ZipFile(buf_in) as src, zipfile.ZipFile(buf, "w", zipfile.ZIP_DEFLATED) as z:
        for info in src.infolist():
            data = src.read(info)
            if info.filename.startswith("ppt/slides/slide"):
                data = data.replace(b"<p:sld" + NS.encode(), b"<p:sld" + NS.encode() + MORE_NS.encode(), 1)
            z.writestr(zipfile.ZipInfo(info.filename, (2020, 1, 1, 0, 0, 0)), data, zipfile.ZIP_DEFLATED)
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
        "groups-hostile": namespaced_deck(slides=1, shapes=hostile_groups()),
        "table-hostile": namespaced_deck(slides=1, shapes=hostile_table(),
                                         extra_parts={"ppt/tableStyles.xml": TABLE_STYLES}),
        "pictures-hostile": namespaced_deck(slides=1, shapes=hostile_pictures(),
                                            slide_rels=rel("rIdP", "image", "../media/image1.png") +
                                            rel("rIdX", "image", "../../../../etc/passwd")),
        "diagram-loop": namespaced_deck(
            slides=1, shapes=graphic("d", '<dgm:relIds r:dm="rIdDM"/>') + graphic("c", '<c:chart r:id="rIdC"/>') +
            graphic("c", '<c:chart r:id="rIdL"/>'),
            slide_rels=rel("rIdDM", "diagramData", "../diagrams/data1.xml") +
            rel("rIdDD", "diagramDrawing", "../diagrams/drawing1.xml") + rel("rIdC", "chart", "../charts/chart1.xml") +
            rel("rIdL", "chart", "../../../x.xml"), extra_parts=diagram_loop()),
        "math-hostile": namespaced_deck(slides=1, shapes=hostile_math()),
    }
    for name, data in seeds.items():
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(data)
    shutil.copyfile(os.path.join(ROOT, "tests", "data", "office", "pptx", "shapes.pptx"), os.path.join(OUT, "shapes"))
    shutil.copyfile(os.path.join(ROOT, "tests", "data", "office", "pptx", "drawing.pptx"), os.path.join(OUT, "drawing"))
    for name in SMALL:
        shutil.copyfile(os.path.join(CORPUS, name), os.path.join(OUT, "corpus-" + name[len("slideshow_"):-5]))


if __name__ == "__main__":
    main()
