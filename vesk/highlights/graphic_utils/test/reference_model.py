#!/usr/bin/env python3
"""Slow, plain model of the scaling and two-fold upscale, written from the
rules rather than from the C++ code. It prints the pixel hashes that
ScaleTest.cpp and EdgeDirectedTest.cpp hold as goldens.

Single precision is modelled by rounding every float result to binary32
(a binary64 operation on two binary32 values followed by one rounding to
binary32 gives the correctly rounded binary32 result for + - * /)."""
import struct


def f32(x):
    return struct.unpack('<f', struct.pack('<f', x))[0]


def trunc(x):
    return int(x)


def cdiv(a, b):
    """Integer division truncating towards zero."""
    q = abs(a) // abs(b)
    return q if (a >= 0) == (b >= 0) else -q


class Image:
    def __init__(self, w, h, fill=0):
        self.w, self.h = w, h
        self.px = [fill] * (w * h)

    def get(self, x, y):
        return self.px[y * self.w + x]

    def set(self, x, y, v):
        self.px[y * self.w + x] = v & 0xFFFFFFFF

    def byte(self, x, y, c):
        return (self.get(x, y) >> (8 * c)) & 0xFF

    def set_byte(self, x, y, c, v):
        word = self.get(x, y) & ~(0xFF << (8 * c))
        self.set(x, y, word | (v << (8 * c)))


def synthetic(w, h):
    img = Image(w, h)
    state = 12345
    for y in range(h):
        for x in range(w):
            state = (state * 1103515245 + 12345) & 0xFFFFFFFF
            blue = 230 if (x // 4 + y // 4) % 2 else 20
            green = 240 if (x - y + 1024) % 16 < 8 else 10
            red = state >> 24
            alpha = (255 - ((x + 2 * y) % 7) * 40) & 0xFF
            img.set(x, y, alpha << 24 | red << 16 | green << 8 | blue)
    return img


def fnv(img):
    h = 0xCBF29CE484222325
    for word in img.px:
        for s in range(0, 32, 8):
            h ^= (word >> s) & 0xFF
            h = (h * 0x100000001B3) & 0xFFFFFFFFFFFFFFFF
    return h


def bilinear(dst, src, x, y, w, h):
    W, H = dst.w, dst.h
    fx = f32(w / W)
    fy = f32(h / H)
    for i in range(H):
        v = f32(i * fy)
        l = trunc(v)
        m = y + l
        b = f32(v - l)
        a = f32(1 - b)
        for j in range(W):
            u = f32(j * fx)
            k = trunc(u)
            n = x + k
            q = f32(u - k)
            p = f32(1 - q)
            for c in range(3):
                s00, s10 = src.byte(n, m, c), src.byte(n + 1, m, c)
                s01, s11 = src.byte(n, m + 1, c), src.byte(n + 1, m + 1, c)
                t1 = f32(f32(s00 * p) * a)
                t2 = f32(f32(s10 * q) * a)
                t3 = f32(f32(s01 * p) * b)
                t4 = f32(f32(s11 * q) * b)
                value = f32(f32(f32(t1 + t2) + t3) + t4)
                stored = 255 if value > 255 else 0 if value < 0 else trunc(value)
                dst.set_byte(j, i, c, stored)


def cubic(q0, q1, q2, q3, f):
    d = q0 - q1
    e = cdiv(q2 - q1 + 1, 2)
    g = cdiv(q3 - q1 + 3, 6)
    f2 = f32(f * f)
    f3 = f32(f2 * f)
    return (q1 + trunc(f32((q2 - q1 - cdiv(d + 1, 3) - g) * f))
            + trunc(f32((g - cdiv(d + 3, 6) - e) * f3))
            + trunc(f32((e + cdiv(d + 1, 2)) * f2)))


def bicubic(dst, src, x, y, w, h):
    W, H = dst.w, dst.h
    for i in range(H):
        t = f32(f32(h / H) * i)
        r = y + trunc(t)
        fy = f32(t - trunc(t))
        for j in range(W):
            s = f32(f32(w / W) * j)
            col = x + trunc(s)
            fx = f32(s - trunc(s))
            for c in range(3):
                rows = [cubic(*(src.byte(col + dc, r + dr, c) for dc in (-1, 0, 1, 2)), fx)
                        for dr in (-1, 0, 1, 2)]
                dst.set_byte(j, i, c, max(0, min(255, cubic(*rows, fy))))


def approx_sqrt(v):
    bits = struct.unpack('<I', struct.pack('<f', float(v)))[0]
    bits = ((bits >> 1) + 0x1FC00000) & 0xFFFFFFFF
    return struct.unpack('<f', struct.pack('<I', bits))[0]


def estimate(s0, s1, s2, s3):
    r = approx_sqrt
    v = f32(f32(r(s1) * 10) - f32(r(s0) * 2))
    v = f32(v + f32(r(s2) * 10))
    v = f32(v - f32(r(s3) * 2))
    v = f32(v * 0.0625)
    return trunc(f32(v * v))


def decide(g1, e1, g2, e2):
    if ((g1 + 1) * 11500 + 50) // 100 < (g2 + 1) * 100:
        value = e1
    elif ((g2 + 1) * 11500 + 50) // 100 < (g1 + 1) * 100:
        value = e2
    else:
        p1, p2 = g1 ** 5, g2 ** 5
        s = p1 + p2 + 2
        value = (e1 * (p1 + 1) + s // 2) // s + (e2 * (p2 + 1) + s // 2) // s
    return max(0, min(255, value))


def upscale2x(src, x, y, w, h):
    small = Image(w + 6, h + 6)
    # The copy of the rectangle into small at (3, 3), clipped to src.
    cw = src.w - x if x + w >= src.w else w
    ch = src.h - y if y + h >= src.h else h
    for k in range(ch):
        for n in range(cw):
            small.set(3 + n, 3 + k, src.get(x + n, y + k))
    res = Image(2 * w + 6, 2 * h + 6)
    for i in range(h):
        for j in range(w):
            word = small.get(j + 3, i + 3)
            res.set(2 * j + 3, 2 * i + 3, word)
            res.set(2 * j + 4, 2 * i + 3, word & 0xFF000000)
    for i in range(h):
        for j in range(w):
            u, v = j + 3, i + 3
            for c in range(3):
                s = lambda a, b: small.byte(a, b, c)
                g1 = sum(abs(s(t, k) - s(t + 1, k + 1))
                         for k in (v - 1, v, v + 1) for t in (u - 1, u, u + 1))
                g2 = sum(abs(s(t + 1, k) - s(t, k + 1))
                         for k in (v - 1, v, v + 1) for t in (u - 1, u, u + 1))
                e1 = estimate(s(u - 1, v - 1), s(u, v), s(u + 1, v + 1), s(u + 2, v + 2))
                e2 = estimate(s(u + 2, v - 1), s(u + 1, v), s(u, v + 1), s(u - 1, v + 2))
                res.set_byte(2 * j + 4, 2 * i + 4, c, decide(g1, e1, g2, e2))
    work = Image(res.w, res.h)
    work.px = list(res.px)
    H_TERMS = [((1, 2), (-1, 2)), ((1, -2), (-1, -2)), ((0, -1), (-2, -1)), ((2, -1), (0, -1)),
               ((-1, 0), (-3, 0)), ((1, 0), (-1, 0)), ((3, 0), (1, 0)), ((0, 1), (-2, 1)),
               ((2, 1), (0, 1))]
    V_TERMS = [((0, -1), (0, -3)), ((-1, 0), (-1, -2)), ((1, 0), (1, -2)), ((-2, 1), (-2, -1)),
               ((0, 1), (0, -1)), ((2, 1), (2, -1)), ((0, 3), (0, 1)), ((1, 2), (1, 0)),
               ((-1, 2), (-1, 0))]
    for i in range(h):
        for j in range(w):
            for c in range(3):
                # First kind: between two seeds of a row.
                px, py = 2 * j + 4, 2 * i + 3
                wb = lambda dx, dy: work.byte(px + dx, py + dy, c)
                gH = sum(abs(wb(*a) - wb(*b)) for a, b in H_TERMS)
                gV = sum(abs(wb(*a) - wb(*b)) for a, b in V_TERMS)
                eV = estimate(wb(0, -3), wb(0, -1), wb(0, 1), wb(0, 3))
                eH = estimate(wb(-3, 0), wb(-1, 0), wb(1, 0), wb(3, 0))
                res.set_byte(px, py, c, decide(gV, eV, gH, eH))
                # Second kind: x and y exchanged in every offset.
                qx, qy = 2 * j + 3, 2 * i + 4
                wt = lambda dx, dy: work.byte(qx + dy, qy + dx, c)
                gH2 = sum(abs(wt(*a) - wt(*b)) for a, b in V_TERMS)
                gV2 = sum(abs(wt(*a) - wt(*b)) for a, b in H_TERMS)
                eH2 = estimate(wt(0, -3), wt(0, -1), wt(0, 1), wt(0, 3))
                eV2 = estimate(wt(-3, 0), wt(-1, 0), wt(1, 0), wt(3, 0))
                res.set_byte(qx, qy, c, decide(gV2, eV2, gH2, eH2))
    return res


def main():
    src = synthetic(40, 32)
    print('source            %#018x' % fnv(src))
    for name, (x, y, w, h) in [('upscale inner', (5, 4, 24, 20)),
                               ('upscale clipped', (30, 20, 16, 16))]:
        print('%-17s %#018x' % (name, fnv(upscale2x(src, x, y, w, h))))
    for name, fn in [('bilinear', bilinear), ('bicubic', bicubic)]:
        for (W, H) in [(61, 45), (37, 29), (13, 11)]:
            dst = Image(W, H, 0x5A5A5A5A)
            fn(dst, src, 3, 2, 30, 25)
            print('%-8s %2dx%-2d      %#018x' % (name, W, H, fnv(dst)))


if __name__ == '__main__':
    main()
