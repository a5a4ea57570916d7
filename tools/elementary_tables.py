#!/usr/bin/env python3
"""Prints src/ol/core/ElementaryTables.h: the constants of ol's elementary
functions, each a double or a pair of doubles (hi + lo) that holds it to about
106 bits, worked out at 200 digits (python3-mpmath)."""
from mpmath import mp, mpf, pi, sin, cos, atan, factorial, floor

mp.dps = 200


def split(v, bits=53):
    """v as hi + lo, hi rounded to bits bits, lo to 53."""
    shift = bits - 1 - int(mp.floor(mp.log(abs(v), 2)))
    hi = mp.ldexp(floor(mp.ldexp(v, shift) + mpf(0.5)), -shift)
    return hi, v - hi


def d(v):
    """The double nearest v, as a C hex literal."""
    return float(v).hex() if v != 0 else "0.0"


def pair(v):
    hi = mpf(float(v))
    return "{%s, %s}" % (d(hi), d(v - hi))


out = []
out.append("#pragma once")
out.append("// Made by tools/elementary_tables.py; do not edit by hand.")
out.append("namespace ol::elementary {")
out.append("")
# pi/2 in 28-bit parts and a last one of 53: k * part is exact for |k| < 2^25.
rest = pi / 2
parts = []
for i in range(3):
    hi, rest = split(rest, 28)
    parts.append(hi)
parts.append(mpf(float(rest)))
out.append("// pi/2 = sum of these, the first three of 28 bits each.")
out.append("constexpr double kHalfPiParts[4] = {%s};" % ", ".join(d(p) for p in parts))
out.append("constexpr double kPiPair[2] = %s;" % pair(pi))
out.append("constexpr double kHalfPiPair[2] = %s;" % pair(pi / 2))
out.append("")
out.append("// pi/128 as the parts above over 64, for the reduction to a table row.")
out.append("constexpr double k128OverPi = %s;" % d(128 / pi))
out.append("")


def dekker(a):
    """Dekker's split of the double a into two halves of 26 bits."""
    c = 134217729.0 * a
    hi = c - (c - a)
    return hi, a - hi


def exact(v):
    """v, with the zeros of sin and cos at whole quarter turns made exact."""
    return mpf(0) if abs(v) < mpf(10) ** -150 else v


out.append("// sin and cos of j pi/128 for j = 0..63: {sin hi, sin lo, cos hi, cos lo}, then")
out.append("// sin hi and cos hi each split in two halves of 26 bits, for exact products.")
out.append("constexpr double kSinCos128[64][8] = {")
for j in range(64):
    a = mpf(j) * pi / 128
    s, c = exact(sin(a)), exact(cos(a))
    hs, hc = float(s), float(c)
    sh, sl = dekker(hs)
    ch, cl = dekker(hc)
    out.append("    {%s, %s, %s, %s, %s, %s, %s, %s}," % (
        d(hs), d(s - mpf(hs)), d(hc), d(c - mpf(hc)), d(sh), d(sl), d(ch), d(cl)))
out.append("};")
out.append("")
out.append("// atan(j/16) for j = 0..16, {hi, lo}.")
out.append("constexpr double kAtan16[17][2] = {")
for j in range(17):
    out.append("    %s," % pair(atan(mpf(j) / 16)))
out.append("};")
out.append("")
out.append("// (-1)^k / (2k+1)! and (-1)^k / (2k)! for k = 1..7, {hi, lo}: sin t - t and")
out.append("// cos t - 1 as t^2 polynomials.")
out.append("constexpr double kSinTerms[7][2] = {")
for k in range(1, 8):
    out.append("    %s," % pair(mpf(-1) ** k / factorial(2 * k + 1)))
out.append("};")
out.append("constexpr double kCosTerms[7][2] = {")
for k in range(1, 8):
    out.append("    %s," % pair(mpf(-1) ** k / factorial(2 * k)))
out.append("};")
out.append("// (-1)^k / (2k+1) for k = 1..11, {hi, lo}: atan u - u as a u^2 polynomial.")
out.append("constexpr double kAtanTerms[11][2] = {")
for k in range(1, 12):
    out.append("    %s," % pair(mpf(-1) ** k / (2 * k + 1)))
out.append("};")
out.append("")
out.append("}  // namespace ol::elementary")
print("\n".join(out))
