/*
 * Implements a mixed-radix FFT in FFTPACK style over element type T. newSetup factors N into
 * radices 2, 3, 4 and 5, refusing other sizes, and fills one aligned block with twiddles.
 * transformInternal runs one radix pass per factor, each pass reading one buffer and writing the
 * other. Real transforms use the radf and radb passes and the internal layout r0, r1, i1, …,
 * r(N/2), which zreorder converts to and from r0, r(N/2), r1, i1, …. Complex transforms use
 * passGeneric and are never reordered.
 */
#pragma once

// The scalar real and complex FFT (radix 2, 3, 4 and 5 passes) shared by the double and the
// stereo-pair kernels. T is double or S_Sample; every constant and twiddle is a double that
// applies to all lanes of T. Included only by pffft_d.cpp and pffft_s.cpp.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <numbers>

namespace pffft_scalar
{

// Transform kinds and directions as the public headers number them.
constexpr int REAL = 0, COMPLEX = 1;
constexpr int FORWARD = 0, BACKWARD = 1;

// Thirteen factors fit in ifac after its two header slots, hence ifac[15]; factoring stops once
// this many are taken.
constexpr int maxFactors = 13;

template <typename T> struct Setup
{
    int N = 0;
    // Number of complex values: N/2 for a real transform, N for a complex one; working buffers
    // hold 2·Ncvec elements.
    int Ncvec = 0;
    // ifac[0] holds N, ifac[1] the factor count and ifac[2] onward the radices in pass order.
    int ifac[15] = {};
    int transform = REAL;
    // One zero-filled block of 2·max(Ncvec, 1) elements; e and twiddle point into it as well, and
    // only data is freed.
    T* data = nullptr;
    T* e = nullptr;
    T* twiddle = nullptr;
};

/** Zero-filled storage aligned to 64 bytes; the raw address sits in the 8 bytes before it. */
inline void* alignedMalloc (size_t bytes)
{
    void* raw = std::calloc (bytes + 64, 1);
    if (raw == nullptr)
        return nullptr;
    // Rounding raw + 64 down to a multiple of 64 leaves a gap of 1 to 64 bytes before the aligned
    // address, at least one pointer wide for a pointer-aligned raw; e.g. raw 0x1010 gives 0x1040,
    // and the raw address is stored at 0x1038.
    auto aligned = (reinterpret_cast<std::uintptr_t> (raw) + 64) & ~std::uintptr_t (63);
    reinterpret_cast<void**> (aligned)[-1] = raw;
    return reinterpret_cast<void*> (aligned);
}

inline void alignedFree (void* p)
{
    // Reads the raw address back from just before p, so p must come from alignedMalloc; null is
    // ignored.
    if (p != nullptr)
        std::free (reinterpret_cast<void**> (p)[-1]);
}

// Trial factors in table order, each taken as often as it divides; a 2 found after other
// factors moves to the front. Returns the number of factors.
inline int decompose (int n, int* ifac, const int* ntryh)
{
    // With the real table {4, 2, 3, 5}: n = 12 gives [4, 3]; n = 8 takes 4, then a 2 that moves to
    // the front, giving [2, 4]; n = 7 yields no factor and returns 0.
    int nl = n, nf = 0;
    for (int j = 0; ntryh[j] != 0; ++j)
    {
        const int ntry = ntryh[j];
        // Stopping at maxFactors leaves nl above 1, so the factors' product falls short of n and
        // newSetup refuses the size.
        while (nl != 1 && nf < maxFactors)
        {
            const int nq = nl / ntry;
            if (nl - ntry * nq != 0)
                break;
            ifac[2 + nf++] = ntry;
            nl = nq;
            if (ntry == 2 && nf != 1)
            {
                // Shifts ifac[2 … nf] up one slot, overwriting the 2 just stored at ifac[nf + 1],
                // then puts 2 first.
                for (int i = 2; i <= nf; ++i)
                {
                    const int ib = nf - i + 2;
                    ifac[ib + 1] = ifac[ib];
                }
                ifac[2] = 2;
            }
        }
    }
    ifac[0] = n;
    ifac[1] = nf;
    return nf;
}

template <typename T> void realTwiddles (int n, T* wa, int* ifac)
{
    static const int ntryh[] = {4, 2, 3, 5, 0};
    const int nf = decompose (n, ifac, ntryh);
    const double argh = (2.0 * std::numbers::pi) / n;
    int is = 0, l1 = 1;
    // Run j − 1 of a stage holds cos and sin of f·j·l1·2π/n at elements 2f − 2 and 2f − 1 for f =
    // 1 … (ido − 1)/2, and each run takes ido slots. The last stage has ido = 1 and needs none, so
    // the loop skips it. For n = 8 ([2, 4]), only wa[0] and wa[1] are set, to cos and sin of 2π/8.
    for (int k1 = 1; k1 <= nf - 1; ++k1)
    {
        const int ip = ifac[k1 + 1];
        const int l2 = l1 * ip;
        const int ido = n / l2;
        int ld = 0;
        for (int j = 1; j <= ip - 1; ++j)
        {
            ld += l1;
            const double argld = ld * argh;
            int i = is, fi = 0;
            for (int ii = 3; ii <= ido; ii += 2)
            {
                i += 2;
                fi += 1;
                wa[i - 2] = T (std::cos (fi * argld));
                wa[i - 1] = T (std::sin (fi * argld));
            }
            is += ido;
        }
        l1 = l2;
    }
}

template <typename T> void complexTwiddles (int n, T* wa, int* ifac)
{
    static const int ntryh[] = {5, 3, 4, 2, 0};
    const int nf = decompose (n, ifac, ntryh);
    const double argh = (2.0 * std::numbers::pi) / n;
    int i = 1, l1 = 1;
    // Run j − 1 of a stage starts with (1, 0) for position 0, then holds cos and sin of
    // f·j·l1·2π/n at elements 2f and 2f + 1. Runs lie 2·ido apart, and each run's (1, 0)
    // overwrites the f = ido pair written just before it. Unlike the real table, the last stage
    // also gets runs.
    for (int k1 = 1; k1 <= nf; ++k1)
    {
        const int ip = ifac[k1 + 1];
        const int l2 = l1 * ip;
        const int ido = n / l2;
        const int idot = ido + ido + 2;
        int ld = 0;
        for (int j = 1; j <= ip - 1; ++j)
        {
            wa[i - 1] = T (1.0);
            wa[i] = T (0.0);
            ld += l1;
            const double argld = ld * argh;
            int fi = 0;
            for (int ii = 4; ii <= idot; ii += 2)
            {
                i += 2;
                fi += 1;
                wa[i - 1] = T (std::cos (fi * argld));
                wa[i] = T (std::sin (fi * argld));
            }
        }
        l1 = l2;
    }
}

//==============================================================================
// Complex passes. Elements are interleaved (re, im); ido counts complex values here.
// fsign is -1 forward and +1 backward.

template <typename T> struct Cx
{
    T re, im;
};

template <typename T> inline Cx<T> cxAdd (Cx<T> a, Cx<T> b)
{
    return {a.re + b.re, a.im + b.im};
}

template <typename T> inline Cx<T> cxSub (Cx<T> a, Cx<T> b)
{
    return {a.re - b.re, a.im - b.im};
}

// a times the twiddle (wr + i·fsign·wi)
template <typename T> inline Cx<T> cxTwiddle (Cx<T> a, const T* w, double fsign)
{
    const T wr = w[0], wi = w[1] * fsign;
    return {a.re * wr - a.im * wi, a.im * wr + a.re * wi};
}

// i·fsign·s·a
template <typename T> inline Cx<T> cxRotate (Cx<T> a, double s)
{
    // Multiplies by i·s: (re, im) becomes (−s·im, s·re); callers fold fsign into s, as in
    // fsign·taui for radix 3.
    return {a.im * (-s), a.re * s};
}

template <typename T, int ip> void passGeneric (int ido, int l1, const T* ccr, T* chr, const T* const* wa, double fsign)
{
    auto* cc = reinterpret_cast<const Cx<T>*> (ccr);
    auto* ch = reinterpret_cast<Cx<T>*> (chr);
    static_assert (ip >= 2 && ip <= 5);
    constexpr double taur = -0.5, taui = 0.8660254037844387;
    constexpr double tr11 = 0.30901699437494745, ti11 = 0.9510565162951535;
    constexpr double tr12 = -0.8090169943749473, ti12 = 0.5877852522924732;

    // Block k of the input holds ip rows of ido values; butterfly (k, i) reads x[m] from row m and
    // writes y[j] to row k + l1·j of the output, so its outputs land l1·ido elements apart.
    for (int k = 0; k < l1; ++k)
    {
        for (int i = 0; i < ido; ++i)
        {
            Cx<T> x[ip];
            for (int m = 0; m < ip; ++m)
                x[m] = cc[i + ido * (m + ip * k)];
            Cx<T> y[ip];
            if constexpr (ip == 2)
            {
                y[0] = cxAdd (x[0], x[1]);
                y[1] = cxSub (x[0], x[1]);
            }
            else if constexpr (ip == 3)
            {
                const Cx<T> t2 = cxAdd (x[1], x[2]);
                y[0] = cxAdd (x[0], t2);
                // c2 and c3 are shared by outputs 1 and 2, which differ only in the sign of c3.
                const Cx<T> c2{x[0].re + t2.re * taur, x[0].im + t2.im * taur};
                const Cx<T> c3 = cxRotate (cxSub (x[1], x[2]), fsign * taui);
                y[1] = cxAdd (c2, c3);
                y[2] = cxSub (c2, c3);
            }
            else if constexpr (ip == 4)
            {
                const Cx<T> t1 = cxSub (x[0], x[2]), t2 = cxAdd (x[0], x[2]);
                const Cx<T> t3 = cxAdd (x[1], x[3]);
                // t4 = i·fsign·(x1 − x3), the quarter turn that separates outputs 1 and 3.
                const Cx<T> t4 = cxRotate (cxSub (x[1], x[3]), fsign);
                y[0] = cxAdd (t2, t3);
                y[1] = cxAdd (t1, t4);
                y[2] = cxSub (t2, t3);
                y[3] = cxSub (t1, t4);
            }
            else
            {
                const Cx<T> s14 = cxAdd (x[1], x[4]), d14 = cxSub (x[1], x[4]);
                const Cx<T> s23 = cxAdd (x[2], x[3]), d23 = cxSub (x[2], x[3]);
                y[0] = cxAdd (x[0], cxAdd (s14, s23));
                // Outputs 1 and 4, and likewise 2 and 3, share their c part and differ in the sign
                // of the rotated d part.
                const Cx<T> c2{x[0].re + s14.re * tr11 + s23.re * tr12, x[0].im + s14.im * tr11 + s23.im * tr12};
                const Cx<T> c3{x[0].re + s14.re * tr12 + s23.re * tr11, x[0].im + s14.im * tr12 + s23.im * tr11};
                const Cx<T> d2{d14.re * ti11 + d23.re * ti12, d14.im * ti11 + d23.im * ti12};
                const Cx<T> d3{d14.re * ti12 - d23.re * ti11, d14.im * ti12 - d23.im * ti11};
                const Cx<T> r2 = cxRotate (d2, fsign), r3 = cxRotate (d3, fsign);
                y[1] = cxAdd (c2, r2);
                y[4] = cxSub (c2, r2);
                y[2] = cxAdd (c3, r3);
                y[3] = cxSub (c3, r3);
            }
            ch[i + ido * k] = y[0];
            for (int j = 1; j < ip; ++j)
                ch[i + ido * (k + l1 * j)] = i == 0 ? y[j] : cxTwiddle (y[j], wa[j - 1] + 2 * i, fsign);
        }
    }
}

// Each pass reads one buffer and writes the other; the first one reads the input.
template <typename T> struct PingPong
{
    // The first output is w2 unless the input already is w2, in which case it is w1, so the first
    // pass never writes over its own input.
    PingPong (const T* input, T* w1, T* w2)
        : in (const_cast<T*> (input)), out (in == w2 ? w1 : w2), work1 (w1), work2 (w2)
    {
    }

    // The buffer just written becomes the next input; after the last pass, in points at the
    // result, or at the input when there were no passes.
    void next()
    {
        in = out;
        out = (out == work2 ? work1 : work2);
    }

    T* in;
    T* out;
    T* work1;
    T* work2;
};

// The up to four twiddle runs of one stage, stride elements apart.
template <typename T> struct TwiddleRuns
{
    // Forms four run pointers; a pass of radix ip reads only the first ip − 1.
    TwiddleRuns (const T* first, int stride) : run{first, first + stride, first + 2 * stride, first + 3 * stride} {}
    const T* run[4];
};

template <typename T>
T* complexDriver (int n, const T* input, T* work1, T* work2, const T* wa, const int* ifac, double fsign)
{
    PingPong<T> bufs (input, work1, work2);
    const int nf = ifac[1];
    int l1 = 1, iw = 0;
    // Passes run in ifac order with l1 growing by each radix. For n = 8 ([2, 4]), the radix-2 pass
    // has l1 = 1, ido = 4 and twiddles at wa; the radix-4 pass has l1 = 2, ido = 1 and twiddles at
    // wa + 8.
    for (int k1 = 2; k1 <= nf + 1; ++k1)
    {
        const int ip = ifac[k1];
        const int l2 = ip * l1;
        const int ido = n / l2;
        const int idot = ido + ido;
        const TwiddleRuns<T> runs (wa + iw, idot);
        switch (ip)
        {
        case 5:
            passGeneric<T, 5> (ido, l1, bufs.in, bufs.out, runs.run, fsign);
            break;
        case 4:
            passGeneric<T, 4> (ido, l1, bufs.in, bufs.out, runs.run, fsign);
            break;
        case 3:
            passGeneric<T, 3> (ido, l1, bufs.in, bufs.out, runs.run, fsign);
            break;
        default:
            passGeneric<T, 2> (ido, l1, bufs.in, bufs.out, runs.run, fsign);
            break;
        }
        l1 = l2;
        iw += (ip - 1) * idot;
        bufs.next();
    }
    return bufs.in;
}

//==============================================================================
// Real passes in FFTPACK's layout. CC and CH name the input and output views of a stage;
// WA(x, i) is element i of twiddle run x.

#define PFS_WA(x, i) wa[x][i]
#define PFS_PM(a, b, c, d)                                                                                             \
    {                                                                                                                  \
        a = c + d;                                                                                                     \
        b = c - d;                                                                                                     \
    }
// (a + ib) = conj (c + id) · (e + if)
#define PFS_MULPM(a, b, c, d, e, f)                                                                                    \
    {                                                                                                                  \
        a = c * e + d * f;                                                                                             \
        b = c * f - d * e;                                                                                             \
    }

// Forward passes view the input as ip slices of l1 rows (CC(i, k, j)) and write each row's ip
// groups side by side (CH(i, j, k)); the backward macros further on swap the two views.
#define CC(a, b, c) cc[(a) + ido * ((b) + l1 * (c))]
#define CH(a, b, c) ch[(a) + ido * ((b) + cdim * (c))]

template <typename T> void radf2 (int ido, int l1, const T* cc, T* ch, const T* const* wa)
{
    constexpr int cdim = 2;
    // Element 0 of each row is real: the sum goes to the start of group 0 and the difference to
    // the end of group 1.
    for (int k = 0; k < l1; k++)
        PFS_PM (CH (0, 0, k), CH (ido - 1, 1, k), CC (0, k, 0), CC (0, k, 1))
    if ((ido & 1) == 0)
        for (int k = 0; k < l1; k++)
        {
            // When ido is even, the last element of each row has no partner and is handled alone;
            // its slice-1 value goes, negated, to the start of group 1.
            CH (0, 1, k) = -CC (ido - 1, k, 1);
            CH (ido - 1, 0, k) = CC (ido - 1, k, 0);
        }
    if (ido <= 2)
        return;
    // Elements come in (real, imaginary) pairs at i − 1 and i. The slice-1 pair is multiplied by
    // the conjugate twiddle, and the sum and difference are written at i and at the mirrored index
    // ic = ido − i.
    for (int k = 0; k < l1; k++)
        for (int i = 2; i < ido; i += 2)
        {
            const int ic = ido - i;
            T tr2, ti2;
            PFS_MULPM (tr2, ti2, PFS_WA (0, i - 2), PFS_WA (0, i - 1), CC (i - 1, k, 1), CC (i, k, 1))
            PFS_PM (CH (i - 1, 0, k), CH (ic - 1, 1, k), CC (i - 1, k, 0), tr2)
            PFS_PM (CH (i, 0, k), CH (ic, 1, k), ti2, CC (i, k, 0))
        }
}

template <typename T> void radf3 (int ido, int l1, const T* cc, T* ch, const T* const* wa)
{
    constexpr int cdim = 3;
    constexpr double taur = -0.5, taui = 0.8660254037844387;
    for (int k = 0; k < l1; k++)
    {
        // Element 0 writes the real sum, then output 1's real part at the end of group 1 and its
        // imaginary part at the start of group 2.
        const T cr2 = CC (0, k, 1) + CC (0, k, 2);
        CH (0, 0, k) = CC (0, k, 0) + cr2;
        CH (0, 2, k) = (CC (0, k, 2) - CC (0, k, 1)) * taui;
        CH (ido - 1, 1, k) = CC (0, k, 0) + cr2 * taur;
    }
    if (ido == 1)
        return;
    for (int k = 0; k < l1; k++)
        for (int i = 2; i < ido; i += 2)
        {
            const int ic = ido - i;
            T dr2, di2, dr3, di3;
            // Both slices take their conjugate twiddles before the radix-3 butterfly; results go
            // to index i in group 2 and to the mirrored ic in group 1.
            PFS_MULPM (dr2, di2, PFS_WA (0, i - 2), PFS_WA (0, i - 1), CC (i - 1, k, 1), CC (i, k, 1))
            PFS_MULPM (dr3, di3, PFS_WA (1, i - 2), PFS_WA (1, i - 1), CC (i - 1, k, 2), CC (i, k, 2))
            const T cr2 = dr2 + dr3;
            const T ci2 = di2 + di3;
            CH (i - 1, 0, k) = CC (i - 1, k, 0) + cr2;
            CH (i, 0, k) = CC (i, k, 0) + ci2;
            const T tr2 = CC (i - 1, k, 0) + cr2 * taur;
            const T ti2 = CC (i, k, 0) + ci2 * taur;
            const T tr3 = (di2 - di3) * taui;
            const T ti3 = (dr3 - dr2) * taui;
            PFS_PM (CH (i - 1, 2, k), CH (ic - 1, 1, k), tr2, tr3)
            PFS_PM (CH (i, 2, k), CH (ic, 1, k), ti3, ti2)
        }
}

template <typename T> void radf4 (int ido, int l1, const T* cc, T* ch, const T* const* wa)
{
    constexpr int cdim = 4;
    constexpr double minusHsqt2 = -0.7071067811865476;
    for (int k = 0; k < l1; k++)
    {
        T tr1, tr2;
        // Element 0 of each row: a real butterfly across the four slices, written at the starts
        // and ends of groups 0 to 3.
        PFS_PM (tr1, CH (0, 2, k), CC (0, k, 3), CC (0, k, 1))
        PFS_PM (tr2, CH (ido - 1, 1, k), CC (0, k, 0), CC (0, k, 2))
        PFS_PM (CH (0, 0, k), CH (ido - 1, 3, k), tr2, tr1)
    }
    // When ido is even, the unpaired last element is mixed with the constant minusHsqt2 instead of
    // a twiddle.
    if ((ido & 1) == 0)
        for (int k = 0; k < l1; k++)
        {
            const T ti1 = (CC (ido - 1, k, 1) + CC (ido - 1, k, 3)) * minusHsqt2;
            const T tr1 = (CC (ido - 1, k, 3) - CC (ido - 1, k, 1)) * minusHsqt2;
            PFS_PM (CH (ido - 1, 0, k), CH (ido - 1, 2, k), CC (ido - 1, k, 0), tr1)
            PFS_PM (CH (0, 3, k), CH (0, 1, k), ti1, CC (ido - 1, k, 2))
        }
    if (ido <= 2)
        return;
    for (int k = 0; k < l1; k++)
        for (int i = 2; i < ido; i += 2)
        {
            const int ic = ido - i;
            T cr2, ci2, cr3, ci3, cr4, ci4, tr1, tr2, tr3, tr4, ti1, ti2, ti3, ti4;
            // Slices 1 to 3 take conjugate twiddles from runs 0 to 2. One radix-4 butterfly then
            // fills groups 0 and 2 at i, and groups 1 and 3 at the mirrored ic.
            PFS_MULPM (cr2, ci2, PFS_WA (0, i - 2), PFS_WA (0, i - 1), CC (i - 1, k, 1), CC (i, k, 1))
            PFS_MULPM (cr3, ci3, PFS_WA (1, i - 2), PFS_WA (1, i - 1), CC (i - 1, k, 2), CC (i, k, 2))
            PFS_MULPM (cr4, ci4, PFS_WA (2, i - 2), PFS_WA (2, i - 1), CC (i - 1, k, 3), CC (i, k, 3))
            PFS_PM (tr1, tr4, cr4, cr2)
            PFS_PM (ti1, ti4, ci2, ci4)
            PFS_PM (tr2, tr3, CC (i - 1, k, 0), cr3)
            PFS_PM (ti2, ti3, CC (i, k, 0), ci3)
            PFS_PM (CH (i - 1, 0, k), CH (ic - 1, 3, k), tr2, tr1)
            PFS_PM (CH (i, 0, k), CH (ic, 3, k), ti1, ti2)
            PFS_PM (CH (i - 1, 2, k), CH (ic - 1, 1, k), tr3, ti4)
            PFS_PM (CH (i, 2, k), CH (ic, 1, k), tr4, ti3)
        }
}

template <typename T> void radf5 (int ido, int l1, const T* cc, T* ch, const T* const* wa)
{
    constexpr int cdim = 5;
    constexpr double tr11 = 0.30901699437494745, ti11 = 0.9510565162951535;
    constexpr double tr12 = -0.8090169943749473, ti12 = 0.5877852522924732;
    for (int k = 0; k < l1; k++)
    {
        T cr2, cr3, ci4, ci5;
        // Element 0: outputs 1 and 2 put their real parts at the ends of groups 1 and 3, and their
        // imaginary parts at the starts of groups 2 and 4.
        PFS_PM (cr2, ci5, CC (0, k, 4), CC (0, k, 1))
        PFS_PM (cr3, ci4, CC (0, k, 3), CC (0, k, 2))
        CH (0, 0, k) = CC (0, k, 0) + cr2 + cr3;
        CH (ido - 1, 1, k) = CC (0, k, 0) + cr2 * tr11 + cr3 * tr12;
        CH (0, 2, k) = ci5 * ti11 + ci4 * ti12;
        CH (ido - 1, 3, k) = CC (0, k, 0) + cr2 * tr12 + cr3 * tr11;
        CH (0, 4, k) = ci5 * ti12 - ci4 * ti11;
    }
    if (ido == 1)
        return;
    for (int k = 0; k < l1; ++k)
        for (int i = 2; i < ido; i += 2)
        {
            const int ic = ido - i;
            T dr2, di2, dr3, di3, dr4, di4, dr5, di5;
            T cr2, ci2, cr3, ci3, cr4, ci4, cr5, ci5;
            PFS_MULPM (dr2, di2, PFS_WA (0, i - 2), PFS_WA (0, i - 1), CC (i - 1, k, 1), CC (i, k, 1))
            PFS_MULPM (dr3, di3, PFS_WA (1, i - 2), PFS_WA (1, i - 1), CC (i - 1, k, 2), CC (i, k, 2))
            PFS_MULPM (dr4, di4, PFS_WA (2, i - 2), PFS_WA (2, i - 1), CC (i - 1, k, 3), CC (i, k, 3))
            PFS_MULPM (dr5, di5, PFS_WA (3, i - 2), PFS_WA (3, i - 1), CC (i - 1, k, 4), CC (i, k, 4))
            PFS_PM (cr2, ci5, dr5, dr2)
            PFS_PM (ci2, cr5, di2, di5)
            PFS_PM (cr3, ci4, dr4, dr3)
            PFS_PM (ci3, cr4, di3, di4)
            CH (i - 1, 0, k) = CC (i - 1, k, 0) + cr2 + cr3;
            CH (i, 0, k) = CC (i, k, 0) + ci2 + ci3;
            const T tr2 = CC (i - 1, k, 0) + cr2 * tr11 + cr3 * tr12;
            const T ti2 = CC (i, k, 0) + ci2 * tr11 + ci3 * tr12;
            const T tr3 = CC (i - 1, k, 0) + cr2 * tr12 + cr3 * tr11;
            const T ti3 = CC (i, k, 0) + ci2 * tr12 + ci3 * tr11;
            T tr4, tr5, ti4, ti5;
            // Here PFS_MULPM mixes two differences with the radix-5 constants, as a 2×2 product
            // rather than a twiddle.
            PFS_MULPM (tr5, tr4, cr5, cr4, ti11, ti12)
            PFS_MULPM (ti5, ti4, ci5, ci4, ti11, ti12)
            PFS_PM (CH (i - 1, 2, k), CH (ic - 1, 1, k), tr2, tr5)
            PFS_PM (CH (i, 2, k), CH (ic, 1, k), ti5, ti2)
            PFS_PM (CH (i - 1, 4, k), CH (ic - 1, 3, k), tr3, tr4)
            PFS_PM (CH (i, 4, k), CH (ic, 3, k), ti4, ti3)
        }
}

#undef CC
#undef CH
#define CH(a, b, c) ch[(a) + ido * ((b) + l1 * (c))]
#define CC(a, b, c) cc[(a) + ido * ((b) + cdim * (c))]

template <typename T> void radb2 (int ido, int l1, const T* cc, T* ch, const T* const* wa)
{
    constexpr int cdim = 2;
    // Element 0 of each row is rebuilt from the start of group 0 and the end of group 1.
    for (int k = 0; k < l1; k++)
        PFS_PM (CH (0, k, 0), CH (0, k, 1), CC (0, 0, k), CC (ido - 1, 1, k))
    if ((ido & 1) == 0)
        for (int k = 0; k < l1; k++)
        {
            // The unpaired last element is read doubled, and the slice-1 value also has its sign
            // flipped.
            CH (ido - 1, k, 0) = CC (ido - 1, 0, k) * 2.0;
            CH (ido - 1, k, 1) = CC (0, 1, k) * -2.0;
        }
    if (ido <= 2)
        return;
    for (int k = 0; k < l1; ++k)
        for (int i = 2; i < ido; i += 2)
        {
            const int ic = ido - i;
            T ti2, tr2;
            PFS_PM (CH (i - 1, k, 0), tr2, CC (i - 1, 0, k), CC (ic - 1, 1, k))
            PFS_PM (ti2, CH (i, k, 0), CC (i, 0, k), CC (ic, 1, k))
            PFS_MULPM (CH (i, k, 1), CH (i - 1, k, 1), PFS_WA (0, i - 2), PFS_WA (0, i - 1), ti2, tr2)
        }
}

template <typename T> void radb3 (int ido, int l1, const T* cc, T* ch, const T* const* wa)
{
    constexpr int cdim = 3;
    constexpr double taur = -0.5, taui2 = 1.7320508075688774, taui = 0.8660254037844387;
    for (int k = 0; k < l1; k++)
    {
        // Element 0 of slices 0 to 2 comes from group 0's start, group 1's end (doubled) and group
        // 2's start (scaled by taui2).
        const T tr2 = CC (ido - 1, 1, k) * 2.0;
        const T cr2 = CC (0, 0, k) + tr2 * taur;
        CH (0, k, 0) = CC (0, 0, k) + tr2;
        const T ci3 = CC (0, 2, k) * taui2;
        PFS_PM (CH (0, k, 2), CH (0, k, 1), cr2, ci3)
    }
    if (ido == 1)
        return;
    for (int k = 0; k < l1; k++)
        for (int i = 2; i < ido; i += 2)
        {
            const int ic = ido - i;
            // Each pair combines index i in group 2 with the mirrored ic in group 1. Slices 1 and
            // 2 are then multiplied by their twiddles in the same plain-product form as in radb2.
            const T tr2 = CC (i - 1, 2, k) + CC (ic - 1, 1, k);
            const T ti2 = CC (i, 2, k) - CC (ic, 1, k);
            const T cr2 = CC (i - 1, 0, k) + tr2 * taur;
            const T ci2 = CC (i, 0, k) + ti2 * taur;
            CH (i - 1, k, 0) = CC (i - 1, 0, k) + tr2;
            CH (i, k, 0) = CC (i, 0, k) + ti2;
            const T cr3 = (CC (i - 1, 2, k) - CC (ic - 1, 1, k)) * taui;
            const T ci3 = (CC (i, 2, k) + CC (ic, 1, k)) * taui;
            T di2, di3, dr2, dr3;
            PFS_PM (dr3, dr2, cr2, ci3)
            PFS_PM (di2, di3, ci2, cr3)
            PFS_MULPM (CH (i, k, 1), CH (i - 1, k, 1), PFS_WA (0, i - 2), PFS_WA (0, i - 1), di2, dr2)
            PFS_MULPM (CH (i, k, 2), CH (i - 1, k, 2), PFS_WA (1, i - 2), PFS_WA (1, i - 1), di3, dr3)
        }
}

template <typename T> void radb4 (int ido, int l1, const T* cc, T* ch, const T* const* wa)
{
    constexpr int cdim = 4;
    constexpr double minusSqrt2 = -1.4142135623730951;
    for (int k = 0; k < l1; k++)
    {
        T tr1, tr2;
        // Element 0 uses group 0's start and group 3's end as read, and group 1's end and group
        // 2's start doubled.
        PFS_PM (tr2, tr1, CC (0, 0, k), CC (ido - 1, 3, k))
        const T tr3 = CC (ido - 1, 1, k) * 2.0;
        const T tr4 = CC (0, 2, k) * 2.0;
        PFS_PM (CH (0, k, 0), CH (0, k, 2), tr2, tr3)
        PFS_PM (CH (0, k, 3), CH (0, k, 1), tr1, tr4)
    }
    // When ido is even, the unpaired last element is mixed with minusSqrt2 in place of a twiddle.
    if ((ido & 1) == 0)
        for (int k = 0; k < l1; k++)
        {
            T tr1, tr2, ti1, ti2;
            PFS_PM (ti1, ti2, CC (0, 3, k), CC (0, 1, k))
            PFS_PM (tr2, tr1, CC (ido - 1, 0, k), CC (ido - 1, 2, k))
            CH (ido - 1, k, 0) = tr2 + tr2;
            CH (ido - 1, k, 1) = (ti1 - tr1) * minusSqrt2;
            CH (ido - 1, k, 2) = ti2 + ti2;
            CH (ido - 1, k, 3) = (tr1 + ti1) * minusSqrt2;
        }
    if (ido <= 2)
        return;
    for (int k = 0; k < l1; ++k)
        for (int i = 2; i < ido; i += 2)
        {
            const int ic = ido - i;
            T ci2, ci3, ci4, cr2, cr3, cr4, ti1, ti2, ti3, ti4, tr1, tr2, tr3, tr4;
            // Reads pairs at i in groups 0 and 2 and at the mirrored ic in groups 1 and 3, then
            // twiddles slices 1 to 3 with runs 0 to 2.
            PFS_PM (tr2, tr1, CC (i - 1, 0, k), CC (ic - 1, 3, k))
            PFS_PM (ti1, ti2, CC (i, 0, k), CC (ic, 3, k))
            PFS_PM (tr4, ti3, CC (i, 2, k), CC (ic, 1, k))
            PFS_PM (tr3, ti4, CC (i - 1, 2, k), CC (ic - 1, 1, k))
            PFS_PM (CH (i - 1, k, 0), cr3, tr2, tr3)
            PFS_PM (CH (i, k, 0), ci3, ti2, ti3)
            PFS_PM (cr4, cr2, tr1, tr4)
            PFS_PM (ci2, ci4, ti1, ti4)
            PFS_MULPM (CH (i, k, 1), CH (i - 1, k, 1), PFS_WA (0, i - 2), PFS_WA (0, i - 1), ci2, cr2)
            PFS_MULPM (CH (i, k, 2), CH (i - 1, k, 2), PFS_WA (1, i - 2), PFS_WA (1, i - 1), ci3, cr3)
            PFS_MULPM (CH (i, k, 3), CH (i - 1, k, 3), PFS_WA (2, i - 2), PFS_WA (2, i - 1), ci4, cr4)
        }
}

template <typename T> void radb5 (int ido, int l1, const T* cc, T* ch, const T* const* wa)
{
    constexpr int cdim = 5;
    constexpr double tr11 = 0.30901699437494745, ti11 = 0.9510565162951535;
    constexpr double tr12 = -0.8090169943749473, ti12 = 0.5877852522924732;
    for (int k = 0; k < l1; k++)
    {
        // Element 0: the start values of groups 2 and 4 and the end values of groups 1 and 3 enter
        // doubled.
        const T ti5 = CC (0, 2, k) + CC (0, 2, k);
        const T ti4 = CC (0, 4, k) + CC (0, 4, k);
        const T tr2 = CC (ido - 1, 1, k) + CC (ido - 1, 1, k);
        const T tr3 = CC (ido - 1, 3, k) + CC (ido - 1, 3, k);
        CH (0, k, 0) = CC (0, 0, k) + tr2 + tr3;
        const T cr2 = CC (0, 0, k) + tr2 * tr11 + tr3 * tr12;
        const T cr3 = CC (0, 0, k) + tr2 * tr12 + tr3 * tr11;
        T ci4, ci5;
        PFS_MULPM (ci5, ci4, ti5, ti4, ti11, ti12)
        PFS_PM (CH (0, k, 4), CH (0, k, 1), cr2, ci5)
        PFS_PM (CH (0, k, 3), CH (0, k, 2), cr3, ci4)
    }
    if (ido == 1)
        return;
    for (int k = 0; k < l1; ++k)
        for (int i = 2; i < ido; i += 2)
        {
            const int ic = ido - i;
            T tr2, tr3, tr4, tr5, ti2, ti3, ti4, ti5;
            PFS_PM (tr2, tr5, CC (i - 1, 2, k), CC (ic - 1, 1, k))
            PFS_PM (ti5, ti2, CC (i, 2, k), CC (ic, 1, k))
            PFS_PM (tr3, tr4, CC (i - 1, 4, k), CC (ic - 1, 3, k))
            PFS_PM (ti4, ti3, CC (i, 4, k), CC (ic, 3, k))
            CH (i - 1, k, 0) = CC (i - 1, 0, k) + tr2 + tr3;
            CH (i, k, 0) = CC (i, 0, k) + ti2 + ti3;
            const T cr2 = CC (i - 1, 0, k) + tr2 * tr11 + tr3 * tr12;
            const T ci2 = CC (i, 0, k) + ti2 * tr11 + ti3 * tr12;
            const T cr3 = CC (i - 1, 0, k) + tr2 * tr12 + tr3 * tr11;
            const T ci3 = CC (i, 0, k) + ti2 * tr12 + ti3 * tr11;
            T ci4, ci5, cr5, cr4;
            // As in radf5, these two PFS_MULPM calls mix differences with the radix-5 constants;
            // the four twiddle products follow.
            PFS_MULPM (cr5, cr4, tr5, tr4, ti11, ti12)
            PFS_MULPM (ci5, ci4, ti5, ti4, ti11, ti12)
            T dr2, dr3, dr4, dr5, di2, di3, di4, di5;
            PFS_PM (dr4, dr3, cr3, ci4)
            PFS_PM (di3, di4, ci3, cr4)
            PFS_PM (dr5, dr2, cr2, ci5)
            PFS_PM (di2, di5, ci2, cr5)
            PFS_MULPM (CH (i, k, 1), CH (i - 1, k, 1), PFS_WA (0, i - 2), PFS_WA (0, i - 1), di2, dr2)
            PFS_MULPM (CH (i, k, 2), CH (i - 1, k, 2), PFS_WA (1, i - 2), PFS_WA (1, i - 1), di3, dr3)
            PFS_MULPM (CH (i, k, 3), CH (i - 1, k, 3), PFS_WA (2, i - 2), PFS_WA (2, i - 1), di4, dr4)
            PFS_MULPM (CH (i, k, 4), CH (i - 1, k, 4), PFS_WA (3, i - 2), PFS_WA (3, i - 1), di5, dr5)
        }
}

#undef CC
#undef CH
#undef PFS_WA
#undef PFS_PM
#undef PFS_MULPM

template <typename T> T* realForwardDriver (int n, const T* input, T* work1, T* work2, const T* wa, const int* ifac)
{
    PingPong<T> bufs (input, work1, work2);
    const int nf = ifac[1];
    // Stages run in reverse factor order, so l2 shrinks from n and ido grows from 1. iw starts at
    // n − 1 because the run blocks, (ip − 1)·ido slots each, telescope to n − 1 in total, and it
    // steps back one block per stage. For n = 8 ([2, 4]), the radix-4 pass uses wa + 4 with ido 1,
    // and the radix-2 pass uses wa + 0 with ido 4.
    int l2 = n, iw = n - 1;
    for (int k1 = 1; k1 <= nf; ++k1)
    {
        const int ip = ifac[nf - k1 + 2];
        const int l1 = l2 / ip;
        const int ido = n / l2;
        iw -= (ip - 1) * ido;
        const TwiddleRuns<T> runs (wa + iw, ido);
        switch (ip)
        {
        case 5:
            radf5 (ido, l1, bufs.in, bufs.out, runs.run);
            break;
        case 4:
            radf4 (ido, l1, bufs.in, bufs.out, runs.run);
            break;
        case 3:
            radf3 (ido, l1, bufs.in, bufs.out, runs.run);
            break;
        default:
            radf2 (ido, l1, bufs.in, bufs.out, runs.run);
            break;
        }
        l2 = l1;
        bufs.next();
    }
    return bufs.in;
}

template <typename T> T* realBackwardDriver (int n, const T* input, T* work1, T* work2, const T* wa, const int* ifac)
{
    PingPong<T> bufs (input, work1, work2);
    const int nf = ifac[1];
    // Stages run in ifac order and take blocks front to back, matching realTwiddles: for n = 8 the
    // radix-2 pass uses wa + 0 and the radix-4 pass wa + 4.
    int l1 = 1, iw = 0;
    for (int k1 = 1; k1 <= nf; k1++)
    {
        const int ip = ifac[k1 + 1];
        const int l2 = ip * l1;
        const int ido = n / l2;
        const TwiddleRuns<T> runs (wa + iw, ido);
        switch (ip)
        {
        case 5:
            radb5 (ido, l1, bufs.in, bufs.out, runs.run);
            break;
        case 4:
            radb4 (ido, l1, bufs.in, bufs.out, runs.run);
            break;
        case 3:
            radb3 (ido, l1, bufs.in, bufs.out, runs.run);
            break;
        default:
            radb2 (ido, l1, bufs.in, bufs.out, runs.run);
            break;
        }
        l1 = l2;
        iw += (ip - 1) * ido;
        bufs.next();
    }
    return bufs.in;
}

//==============================================================================

template <typename T> Setup<T>* newSetup (int N, int transform)
{
    auto* s = new (std::nothrow) Setup<T>();
    if (s == nullptr)
        return nullptr;
    s->N = N;
    s->transform = transform;
    s->Ncvec = (transform == REAL ? N / 2 : N);
    // max(Ncvec, 1) keeps a real size of 1, where Ncvec is 0, from asking for zero elements.
    s->data = static_cast<T*> (alignedMalloc (sizeof (T) * 2 * size_t (std::max (s->Ncvec, 1))));
    s->e = s->data;
    s->twiddle = s->data;
    if (s->data == nullptr)
    {
        delete s;
        return nullptr;
    }
    if (transform == REAL)
        realTwiddles (N, s->twiddle, s->ifac);
    else
        complexTwiddles (N, s->twiddle, s->ifac);

    // The product of the factors must equal N. It falls short when N has a prime factor above 5 or
    // needs more than maxFactors radices, e.g. N = 14 leaves 7 unfactored and is refused. N = 1
    // has no factors, product 1, and is accepted.
    int m = 1;
    for (int k = 0; k < s->ifac[1]; ++k)
        m *= s->ifac[2 + k];
    if (m != N)
    {
        alignedFree (s->data);
        delete s;
        return nullptr;
    }
    return s;
}

template <typename T> void destroySetup (Setup<T>* s)
{
    if (s == nullptr)
        return;
    alignedFree (s->data);
    delete s;
}

template <typename T> void zreorder (const Setup<T>* s, const T* in, T* out, int direction)
{
    const int N = s->N;
    if (s->transform != REAL)
    {
        std::memmove (static_cast<void*> (out), in, sizeof (T) * 2 * size_t (s->Ncvec));
        return;
    }
    if (N < 2)
    {
        if (N == 1)
            out[0] = in[0];
        return;
    }
    // Forward turns the internal layout into the ordered one, e.g. N = 8: r0 r1 i1 r2 i2 r3 i3 r4
    // becomes r0 r4 r1 i1 r2 i2 r3 i3. The downward loop and the saved last element let in and out
    // be one array.
    if (direction == FORWARD)
    {
        const T xN = in[N - 1];
        for (int k = N - 1; k > 1; --k)
            out[k] = in[k - 1];
        out[0] = in[0];
        out[1] = xN;
    }
    else
    {
        // Backward reverses it: slot 1 goes last and slots 2 … N − 1 move down one. Saving in[1]
        // first and looping upward also works in place.
        const T xN = in[1];
        for (int k = 1; k < N - 1; ++k)
            out[k] = in[k + 1];
        out[0] = in[0];
        out[N - 1] = xN;
    }
}

template <typename T>
void transformInternal (const Setup<T>* s, const T* input, T* output, T* work, int direction, bool ordered)
{
    const int Ncvec = s->Ncvec;
    if (s->ifac[1] == 0)
    {
        // A size of 1 has no passes: the transform is the identity.
        const int count = s->transform == REAL ? s->N : 2 * s->N;
        for (int k = 0; k < count; ++k)
            output[k] = input[k];
        return;
    }
    // Without a caller's work area one is taken here; the back ends always pass theirs.
    T* ownWork = nullptr;
    // If this allocation fails, the call returns with output unwritten.
    if (work == nullptr)
    {
        ownWork = static_cast<T*> (alignedMalloc (sizeof (T) * 2 * size_t (std::max (Ncvec, 1))));
        if (ownWork == nullptr)
            return;
        work = ownWork;
    }
    T* buff[2] = {output, work};
    const bool nfOdd = (s->ifac[1] & 1) != 0;
    if (s->transform == COMPLEX)
        ordered = false;
    // ib is chosen so the result lands in output. The driver writes buff[!ib] first and
    // alternates, ending in buff[!ib] after an odd factor count and in buff[ib] after an even one.
    // An ordered forward instead wants the result in work, so that zreorder writes output. E.g. nf
    // = 2, ordered: ib = 1, the passes write output then work, and the reorder fills output.
    int ib = (nfOdd != ordered ? 1 : 0);

    if (direction == FORWARD)
    {
        if (s->transform == REAL)
            ib = (realForwardDriver (Ncvec * 2, input, buff[ib], buff[! ib], s->twiddle, s->ifac) == buff[0] ? 0 : 1);
        else
            ib = (complexDriver (Ncvec, input, buff[ib], buff[! ib], s->twiddle, s->ifac, -1.0) == buff[0] ? 0 : 1);
        if (ordered)
        {
            zreorder (s, buff[ib], buff[! ib], FORWARD);
            ib = ! ib;
        }
    }
    else
    {
        // If input already is buff[ib], the roles swap so that input sits at buff[!ib]. The
        // reorder then runs in place, and the driver, seeing input as its second buffer, writes
        // buff[ib] first.
        if (input == buff[ib])
            ib = ! ib;
        if (ordered)
        {
            zreorder (s, input, buff[! ib], BACKWARD);
            input = buff[! ib];
        }
        if (s->transform == REAL)
            ib = (realBackwardDriver (Ncvec * 2, input, buff[ib], buff[! ib], s->twiddle, s->ifac) == buff[0] ? 0 : 1);
        else
            ib = (complexDriver (Ncvec, input, buff[ib], buff[! ib], s->twiddle, s->ifac, 1.0) == buff[0] ? 0 : 1);
    }
    // Copies only when aliasing between input and output or work has moved the result into work.
    if (buff[ib] != output)
        for (int k = 0; k < 2 * Ncvec; ++k)
            output[k] = buff[ib][k];
    alignedFree (ownWork);
}

template <typename T, typename Scale>
void zconvolveAccumulate (const Setup<T>* s, const T* a, const T* b, T* ab, Scale scaling)
{
    int first = 0;
    if (s->transform == REAL)
    {
        // Internal real layout: DC at slot 0 and Nyquist at slot 2·Ncvec − 1, both real and
        // multiplied alone. The pair for k sits at 2k − 1 and 2k, e.g. N = 8: (1, 2), (3, 4), (5,
        // 6), with Nyquist at 7.
        const int last = 2 * s->Ncvec - 1;
        ab[0] += a[0] * b[0] * scaling;
        ab[last] += a[last] * b[last] * scaling;
        first = 1;
    }
    // In the internal real layout the complex pairs start at index 1.
    const int offset = (s->transform == REAL ? -1 : 0);
    for (int k = first; k < s->Ncvec; ++k)
    {
        const int r = 2 * k + offset, i = r + 1;
        const T ar = a[r], ai = a[i], br = b[r], bi = b[i];
        ab[r] += (ar * br - ai * bi) * scaling;
        ab[i] += (ar * bi + ai * br) * scaling;
    }
}

} // namespace pffft_scalar
