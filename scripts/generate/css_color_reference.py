#!/usr/bin/env python3
"""Reference values for the colour-space tests (tests/vyk/htmlcss/ColorSpaceTest.cpp).

Computed independently of the engine: with the conversion matrices that CSS Color 4
publishes in its sample code (https://www.w3.org/TR/css-color-4/#color-conversion-code,
rational forms for the RGB spaces, the Bradford D50/D65 matrices and the Oklab LMS
matrices through XYZ), where the engine derives its matrices from the primaries'
chromaticities and uses Oklab's own linear-sRGB coefficients. Colour mixing follows CSS
Color 5 color-mix() (premultiplied alpha, shorter hue by default).

Prints C++ table rows; paste them into the test when a case is added.
Run: python3 scripts/generate/css_color_reference.py
"""
import math

F = lambda a, b: a / b

M_SRGB_TO_XYZ = [[F(506752, 1228815), F(87881, 245763), F(12673, 70218)],
                 [F(87098, 409605), F(175762, 245763), F(12673, 175545)],
                 [F(7918, 409605), F(87881, 737289), F(1001167, 1053270)]]
M_XYZ_TO_SRGB = [[F(12831, 3959), F(-329, 214), F(-1974, 3959)],
                 [F(-851781, 878810), F(1648619, 878810), F(36519, 878810)],
                 [F(705, 12673), F(-2585, 12673), F(705, 667)]]
M_P3_TO_XYZ = [[F(608311, 1250200), F(189793, 714400), F(198249, 1000160)],
               [F(35783, 156275), F(247089, 357200), F(198249, 2500400)],
               [0.0, F(32229, 714400), F(5220557, 5000800)]]
M_XYZ_TO_P3 = [[F(446124, 178915), F(-333277, 357830), F(-72051, 178915)],
               [F(-14852, 17905), F(63121, 35810), F(423, 17905)],
               [F(11844, 330415), F(-50337, 660830), F(316169, 330415)]]
M_A98_TO_XYZ = [[F(573536, 994567), F(263643, 1420810), F(187206, 994567)],
                [F(591459, 1989134), F(6239551, 9945670), F(374412, 4972835)],
                [F(53769, 1989134), F(351524, 4972835), F(4929758, 4972835)]]
M_XYZ_TO_A98 = [[F(1829569, 896150), F(-506331, 896150), F(-308931, 896150)],
                [F(-851781, 878810), F(1648619, 878810), F(36519, 878810)],
                [F(16779, 1248040), F(-147721, 1248040), F(1266979, 1248040)]]
M_REC2020_TO_XYZ = [[F(63426534, 99577255), F(20160776, 139408157), F(47086771, 278816314)],
                    [F(26158966, 99577255), F(472592308, 697040785), F(8267143, 139408157)],
                    [0.0, F(19567812, 697040785), F(295819943, 278816314)]]
M_XYZ_TO_REC2020 = [[F(30757411, 17917100), F(-6372589, 17917100), F(-4539589, 17917100)],
                    [F(-19765991, 29648200), F(47925759, 29648200), F(467509, 29648200)],
                    [F(792561, 44930125), F(-1921689, 44930125), F(42328811, 44930125)]]
M_PROPHOTO_TO_XYZ50 = [[0.7977666449006423, 0.13518129740053308, 0.0313477341283922],
                       [0.2880748288194013, 0.711835234241873, 0.00008993693872564],
                       [0.0, 0.0, 0.8251046025104602]]
M_XYZ50_TO_PROPHOTO = [[1.3457868816471583, -0.25557208737979464, -0.05110186497554526],
                       [-0.5446307051249019, 1.5082477428451468, 0.02052744743642139],
                       [0.0, 0.0, 1.2119675456389452]]
M_D50_TO_D65 = [[0.955473421488075, -0.02309845494876471, 0.06325924320057072],
                [-0.0283697093338637, 1.0099953980813041, 0.021041441191917323],
                [0.012314014864481998, -0.020507649298898964, 1.330365926242124]]
M_D65_TO_D50 = [[1.0479297925449969, 0.022946870601609652, -0.05019226628920524],
                [0.02962780877005599, 0.9904344267538799, -0.017073799063418826],
                [-0.009243040646204504, 0.015055191490298152, 0.7518742814281371]]
M_XYZ_TO_LMS = [[0.819022437996703, 0.3619062600528904, -0.1288737815209879],
                [0.0329836539323885, 0.9292868615863434, 0.0361446663506424],
                [0.0481771893596242, 0.2642395317527308, 0.6335478284694309]]
M_LMS_TO_OKLAB = [[0.210454268309314, 0.7936177747023054, -0.0040720430116193],
                  [1.9779985324311684, -2.4285922420485799, 0.450593709617411],
                  [0.0259040424655478, 0.7827717124575296, -0.8086757549230774]]
M_OKLAB_TO_LMS = [[1.0, 0.3963377773761749, 0.2158037573099136],
                  [1.0, -0.1055613458156586, -0.0638541728258133],
                  [1.0, -0.0894841775298119, -1.2914855480194092]]
M_LMS_TO_XYZ = [[1.2268798758459243, -0.5578149944602171, 0.2813910456659647],
                [-0.0405757452148008, 1.112286803280317, -0.0717110580655164],
                [-0.0763729366746601, -0.4214933324022432, 1.5869240198367816]]
D50 = [0.3457 / 0.3585, 1.0, (1.0 - 0.3457 - 0.3585) / 0.3585]


def mul(m, v):
    return [sum(m[i][j] * v[j] for j in range(3)) for i in range(3)]


def signed(f):
    return lambda x: math.copysign(f(abs(x)), x)


def srgb_decode(x):
    return x / 12.92 if abs(x) <= 0.04045 else math.copysign(((abs(x) + 0.055) / 1.055) ** 2.4, x)


def srgb_encode(x):
    return 12.92 * x if abs(x) <= 0.0031308 else math.copysign(1.055 * abs(x) ** (1 / 2.4) - 0.055, x)


A = 1.09929682680944
B = 0.018053968510807
DECODE = {
    "srgb": srgb_decode, "display-p3": srgb_decode, "srgb-linear": lambda x: x,
    "a98-rgb": signed(lambda a: a ** (563 / 256)),
    "prophoto-rgb": lambda x: x / 16 if abs(x) <= 16 / 512 else math.copysign(abs(x) ** 1.8, x),
    "rec2020": lambda x: x / 4.5 if abs(x) < 4.5 * B else math.copysign(((abs(x) + A - 1) / A) ** (1 / 0.45), x),
}
ENCODE = {
    "srgb": srgb_encode, "display-p3": srgb_encode, "srgb-linear": lambda x: x,
    "a98-rgb": signed(lambda a: a ** (256 / 563)),
    "prophoto-rgb": lambda x: 16 * x if abs(x) < 1 / 512 else math.copysign(abs(x) ** (1 / 1.8), x),
    "rec2020": lambda x: 4.5 * x if abs(x) < B else math.copysign(A * abs(x) ** 0.45 - (A - 1), x),
}


def hsl_to_srgb(h, s, l):
    s, l = s / 100, l / 100
    def f(n):
        k = (n + h / 30) % 12
        a = s * min(l, 1 - l)
        return l - a * max(-1, min(k - 3, 9 - k, 1))
    return [f(0), f(8), f(4)]


def hwb_to_srgb(h, w, b):
    w, b = w / 100, b / 100
    if w + b >= 1:
        g = w / (w + b)
        return [g, g, g]
    return [c * (1 - w - b) + w for c in hsl_to_srgb(h, 100, 50)]


def srgb_to_hsl(r, g, b):
    mx, mn = max(r, g, b), min(r, g, b)
    hue, sat, light = float("nan"), 0.0, (mn + mx) / 2
    d = mx - mn
    if d != 0:
        sat = 0 if light in (0, 1) else (mx - light) / min(light, 1 - light)
        if mx == r:
            hue = (g - b) / d + (6 if g < b else 0)
        elif mx == g:
            hue = (b - r) / d + 2
        else:
            hue = (r - g) / d + 4
        hue *= 60
    if sat < 0:
        hue, sat = hue + 180, abs(sat)
    if hue >= 360:
        hue -= 360
    return [hue, sat * 100, light * 100]


def srgb_to_hwb(r, g, b):
    return [srgb_to_hsl(r, g, b)[0], min(r, g, b) * 100, (1 - max(r, g, b)) * 100]


def lab_to_xyz50(L, a, b):
    k, e = 24389 / 27, 216 / 24389
    fy = (L + 16) / 116
    fx, fz = a / 500 + fy, fy - b / 200
    xyz = [fx ** 3 if fx ** 3 > e else (116 * fx - 16) / k,
           ((L + 16) / 116) ** 3 if L > k * e else L / k,
           fz ** 3 if fz ** 3 > e else (116 * fz - 16) / k]
    return [xyz[i] * D50[i] for i in range(3)]


def xyz50_to_lab(xyz):
    k, e = 24389 / 27, 216 / 24389
    f = [v ** (1 / 3) if v > e else (k * v + 16) / 116 for v in (xyz[i] / D50[i] for i in range(3))]
    return [116 * f[1] - 16, 500 * (f[0] - f[1]), 200 * (f[1] - f[2])]


def polar(lab):
    c = math.hypot(lab[1], lab[2])
    h = math.degrees(math.atan2(lab[2], lab[1])) % 360
    return [lab[0], c, h]


def rect(lch):
    h = math.radians(lch[2])
    return [lch[0], lch[1] * math.cos(h), lch[1] * math.sin(h)]


def oklab_to_xyz(lab):
    return mul(M_LMS_TO_XYZ, [c ** 3 for c in mul(M_OKLAB_TO_LMS, lab)])


def xyz_to_oklab(xyz):
    return mul(M_LMS_TO_OKLAB, [math.copysign(abs(c) ** (1 / 3), c) for c in mul(M_XYZ_TO_LMS, xyz)])


RGB_TO_XYZ65 = {"srgb": M_SRGB_TO_XYZ, "srgb-linear": M_SRGB_TO_XYZ, "display-p3": M_P3_TO_XYZ,
                "a98-rgb": M_A98_TO_XYZ, "rec2020": M_REC2020_TO_XYZ}
XYZ65_TO_RGB = {"srgb": M_XYZ_TO_SRGB, "srgb-linear": M_XYZ_TO_SRGB, "display-p3": M_XYZ_TO_P3,
                "a98-rgb": M_XYZ_TO_A98, "rec2020": M_XYZ_TO_REC2020}


def to_xyz65(space, c):
    if space in RGB_TO_XYZ65:
        return mul(RGB_TO_XYZ65[space], [DECODE[space](x) for x in c])
    if space == "prophoto-rgb":
        return mul(M_D50_TO_D65, mul(M_PROPHOTO_TO_XYZ50, [DECODE[space](x) for x in c]))
    if space == "xyz-d65":
        return list(c)
    if space == "xyz-d50":
        return mul(M_D50_TO_D65, c)
    if space == "hsl":
        return to_xyz65("srgb", hsl_to_srgb(*c))
    if space == "hwb":
        return to_xyz65("srgb", hwb_to_srgb(*c))
    if space == "lab":
        return mul(M_D50_TO_D65, lab_to_xyz50(*c))
    if space == "lch":
        return to_xyz65("lab", rect(c))
    if space == "oklab":
        return oklab_to_xyz(c)
    if space == "oklch":
        return oklab_to_xyz(rect(c))
    raise ValueError(space)


def from_xyz65(space, xyz):
    if space in XYZ65_TO_RGB:
        return [ENCODE[space](x) for x in mul(XYZ65_TO_RGB[space], xyz)]
    if space == "prophoto-rgb":
        return [ENCODE[space](x) for x in mul(M_XYZ50_TO_PROPHOTO, mul(M_D65_TO_D50, xyz))]
    if space == "xyz-d65":
        return list(xyz)
    if space == "xyz-d50":
        return mul(M_D65_TO_D50, xyz)
    if space == "hsl":
        return srgb_to_hsl(*from_xyz65("srgb", xyz))
    if space == "hwb":
        return srgb_to_hwb(*from_xyz65("srgb", xyz))
    if space == "lab":
        return xyz50_to_lab(mul(M_D65_TO_D50, xyz))
    if space == "lch":
        return polar(from_xyz65("lab", xyz))
    if space == "oklab":
        return xyz_to_oklab(xyz)
    if space == "oklch":
        return polar(xyz_to_oklab(xyz))
    raise ValueError(space)


def byte(x):
    x = 0 if math.isnan(x) else min(max(x, 0), 1)
    return math.floor(x * 255 + 0.5)


def argb(space, c, alpha=1.0):
    rgb = from_xyz65("srgb", to_xyz65(space, c))
    return (byte(alpha) << 24) | (byte(rgb[0]) << 16) | (byte(rgb[1]) << 8) | byte(rgb[2])


def mix(space, c1, c2, t):
    a = from_xyz65(space, to_xyz65("srgb", c1))
    b = from_xyz65(space, to_xyz65("srgb", c2))
    hue = {"hsl": 0, "hwb": 0, "lch": 2, "oklch": 2}.get(space)
    out = [(1 - t) * a[i] + t * b[i] for i in range(3)]
    if hue is not None:
        h1, h2 = a[hue], b[hue]
        if h2 - h1 > 180:
            h1 += 360
        elif h2 - h1 < -180:
            h2 += 360
        out[hue] = ((1 - t) * h1 + t * h2) % 360
    return argb(space, out)


TO_ARGB = [
    ("srgb", (0.2, 0.4, 0.6)), ("srgb-linear", (0.5, 0.2, 0.1)), ("display-p3", (0.8, 0.4, 0.2)),
    ("display-p3", (1, 0, 0)), ("a98-rgb", (0.5, 0.6, 0.3)), ("prophoto-rgb", (0.5, 0.4, 0.3)),
    ("rec2020", (0.4, 0.5, 0.6)), ("xyz-d50", (0.3, 0.25, 0.2)), ("xyz-d65", (0.3, 0.25, 0.35)),
    ("hsl", (120, 50, 40)), ("hsl", (200, 80, 70)), ("hwb", (30, 20, 10)), ("hwb", (0, 60, 60)),
    ("lab", (50, 20, -30)), ("lab", (50, 0, 0)), ("lch", (60, 40, 120)), ("oklab", (0.6, 0.1, -0.05)),
    ("oklch", (0.7, 0.1, 200)),
]
FROM_SRGB = (0.8, 0.3, 0.1)
SPACES = ["srgb", "srgb-linear", "display-p3", "a98-rgb", "prophoto-rgb", "rec2020", "xyz-d50", "xyz-d65",
          "hsl", "hwb", "lab", "lch", "oklab", "oklch"]
MIX_A, MIX_B, MIX_T = (1.0, 0.5, 0.0), (0.0, 0.25, 0.75), 0.3


def main():
    print("// ToARGB: space, components, ARGB")
    for space, c in TO_ARGB:
        print('    {"%s", {%s}, 0x%08X},' % (space, ", ".join("%g" % x for x in c), argb(space, c)))
    print("// FromSRGB (%g, %g, %g): space, components" % FROM_SRGB)
    for space in SPACES:
        c = from_xyz65(space, to_xyz65("srgb", FROM_SRGB))
        print('    {"%s", {%s}},' % (space, ", ".join("%.6f" % x for x in c)))
    print("// Mix (%g, %g, %g) and (%g, %g, %g), %g of the second: space, ARGB" % (MIX_A + MIX_B + (MIX_T,)))
    for space in SPACES:
        print('    {"%s", 0x%08X},' % (space, mix(space, MIX_A, MIX_B, MIX_T)))


if __name__ == "__main__":
    main()
