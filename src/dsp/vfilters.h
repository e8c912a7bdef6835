#pragma once

#include "dsp/S_Sample.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <numbers>
#include <type_traits>
#include <vector>

#include <emmintrin.h>

/*  The toolkit's filter library: linear-phase half-band FIR filters for 2x and 4x
    oversampling with their unrolled dot products, classic recursive filters, running-extreme
    delay lines and fixed-size sample blocks. Everything is a template over the element type:
    double for one channel, S_Sample for a stereo pair in one vector register. */

namespace vfilters_detail
{
struct AlignedFree
{
    void operator() (void* p) const noexcept { std::free (p); }
};

template <typename T> using AlignedArray = std::unique_ptr<T[], AlignedFree>;

/** Zero-filled storage of at least count values, aligned for whole-vector loads. Called
    only from constructors, never on the audio thread. */
template <typename T> AlignedArray<T> allocateZeroed (std::size_t count)
{
    constexpr std::size_t alignment = 64;
    const std::size_t bytes =
        std::max<std::size_t> (alignment, (count * sizeof (T) + alignment - 1) / alignment * alignment);
    void* p = std::aligned_alloc (alignment, bytes);
    if (p != nullptr)
        std::memset (p, 0, bytes);
    return AlignedArray<T> (static_cast<T*> (p));
}

constexpr unsigned roundUp (unsigned n, unsigned multiple) noexcept
{
    return (n + multiple - 1) / multiple * multiple;
}

inline double sumLanes (__m128d v) noexcept
{
    return _mm_cvtsd_f64 (v) + _mm_cvtsd_f64 (_mm_unpackhi_pd (v, v));
}

inline float sumLanes (__m128 v) noexcept
{
    const __m128 pairs = _mm_add_ps (v, _mm_movehl_ps (v, v));
    return _mm_cvtss_f32 (_mm_add_ss (pairs, _mm_shuffle_ps (pairs, pairs, 1)));
}

/** Packed arithmetic of one scalar type, so that the unrolled dot products are written once. */
struct PackedDouble
{
    using Scalar = double;
    using Vec = __m128d;
    static constexpr unsigned lanes = 2;
    static Vec zero() noexcept { return _mm_setzero_pd(); }
    static Vec load (const double* p) noexcept { return _mm_load_pd (p); }
    static Vec loadUnaligned (const double* p) noexcept { return _mm_loadu_pd (p); }
    static Vec add (Vec a, Vec b) noexcept { return _mm_add_pd (a, b); }
    static Vec mul (Vec a, Vec b) noexcept { return _mm_mul_pd (a, b); }
};

struct PackedFloat
{
    using Scalar = float;
    using Vec = __m128;
    static constexpr unsigned lanes = 4;
    static Vec zero() noexcept { return _mm_setzero_ps(); }
    static Vec load (const float* p) noexcept { return _mm_load_ps (p); }
    static Vec loadUnaligned (const float* p) noexcept { return _mm_loadu_ps (p); }
    static Vec add (Vec a, Vec b) noexcept { return _mm_add_ps (a, b); }
    static Vec mul (Vec a, Vec b) noexcept { return _mm_mul_ps (a, b); }
};

inline bool isAligned16 (const void* p) noexcept
{
    return (reinterpret_cast<std::uintptr_t> (p) & 15u) == 0;
}

/** Marks a function built for AVX alone, called only where cpuHasAvx(); the rest of the build
    stays on the baseline. Without FMA, every product and sum rounds as in the baseline forms. */
#define ORVEL_AVX __attribute__ ((target ("avx")))

/** Whether this processor and system run AVX. Asked when filters are built, never on the
    audio thread. */
bool cpuHasAvx() noexcept;

/** The folded odd-branch sum (FirFilterBase<S_Sample, double>::fast_convolve_symmetric) of
    count consecutive windows, two at a time in AVX registers: window j starts j values below
    first, its sum goes to out[j * stride]. The same operations per lane in the same order,
    so the same bits. Call only where cpuHasAvx(). */
void convolveSymmetricRunAvx (const S_Sample* first, const S_Sample* kernel, unsigned n, unsigned count, S_Sample* out,
                              unsigned stride) noexcept;

/** The same runs of one channel (FirFilterBase<double, double>::fast_convolve_symmetric):
    neighbouring windows lie one value apart, so one unaligned load reads the same tap of two
    of them (four in AVX registers, only where avx and cpuHasAvx()). Each window's sum has the
    bits of the one-window form. */
void convolveSymmetricRun (const double* first, const double* kernel, unsigned n, unsigned count, double* out,
                           unsigned stride, bool avx) noexcept;

/** The arithmetic of one register of windows, for the sums written once below: Elem is the
    stored value, Vec the register, tap(k) one kernel value spread over the register. */
struct OneLane
{
    using Elem = double;
    using Vec = double;
    static Vec zero() noexcept { return 0.0; }
    static Vec load (const double* p) noexcept { return *p; }
    static Vec tap (const double* k) noexcept { return *k; }
    static Vec add (Vec a, Vec b) noexcept { return a + b; }
    static Vec mul (Vec a, Vec b) noexcept { return a * b; }
};

/** A stereo pair per register; its kernels keep each tap in both lanes. */
struct StereoLanes
{
    using Elem = S_Sample;
    using Vec = __m128d;
    static Vec zero() noexcept { return _mm_setzero_pd(); }
    static Vec load (const S_Sample* p) noexcept { return p->vec(); }
    static Vec tap (const S_Sample* k) noexcept { return k->vec(); }
    static Vec add (Vec a, Vec b) noexcept { return _mm_add_pd (a, b); }
    static Vec mul (Vec a, Vec b) noexcept { return _mm_mul_pd (a, b); }
};

/** Two neighbouring windows of one channel per register: p in the low lane, p + 1 high. */
struct TwoWindows
{
    using Elem = double;
    using Vec = __m128d;
    static Vec zero() noexcept { return _mm_setzero_pd(); }
    static Vec load (const double* p) noexcept { return _mm_loadu_pd (p); }
    static Vec tap (const double* k) noexcept { return _mm_load1_pd (k); }
    static Vec add (Vec a, Vec b) noexcept { return _mm_add_pd (a, b); }
    static Vec mul (Vec a, Vec b) noexcept { return _mm_mul_pd (a, b); }
};

/** Sum of history[i] * kernel[i] over n rounded up to a multiple of 4, in four accumulators
    paired at the end. */
template <typename L>
inline typename L::Vec plainSum (const typename L::Elem* history, const typename L::Elem* kernel, unsigned n) noexcept
{
    auto a0 = L::zero(), a1 = L::zero(), a2 = L::zero(), a3 = L::zero();
    for (unsigned i = 0; i < n; i += 4)
    {
        a0 = L::add (a0, L::mul (L::load (history + i), L::tap (kernel + i)));
        a1 = L::add (a1, L::mul (L::load (history + i + 1), L::tap (kernel + i + 1)));
        a2 = L::add (a2, L::mul (L::load (history + i + 2), L::tap (kernel + i + 2)));
        a3 = L::add (a3, L::mul (L::load (history + i + 3), L::tap (kernel + i + 3)));
    }
    return L::add (L::add (a2, a3), L::add (a0, a1));
}

/** (history[i] + mirror[-i]) * kernel[i]: one tap of a kernel that reads the same from both
    ends, applied to the two values it meets (mirror points at the window's last value). */
template <typename L>
inline typename L::Vec foldedTerm (const typename L::Elem* history, const typename L::Elem* mirror,
                                   const typename L::Elem* kernel, unsigned i) noexcept
{
    return L::mul (L::add (L::load (history + i), L::load (mirror - i)), L::tap (kernel + i));
}

/** The folded sum of a symmetric kernel of n taps: half the products of the plain sum. One
    order of operations for every register layout, so a window's sum has the same bits in
    each. */
template <typename L>
inline typename L::Vec foldedSum (const typename L::Elem* history, const typename L::Elem* kernel, unsigned n) noexcept
{
    const unsigned half = n / 2;
    const typename L::Elem* mirror = history + n - 1;
    auto a0 = L::zero(), a1 = L::zero(), a2 = L::zero(), a3 = L::zero();
    unsigned i = 0;
    for (; i + 4 <= half; i += 4)
    {
        a0 = L::add (a0, foldedTerm<L> (history, mirror, kernel, i));
        a1 = L::add (a1, foldedTerm<L> (history, mirror, kernel, i + 1));
        a2 = L::add (a2, foldedTerm<L> (history, mirror, kernel, i + 2));
        a3 = L::add (a3, foldedTerm<L> (history, mirror, kernel, i + 3));
    }
    for (; i < half; ++i)
        a0 = L::add (a0, foldedTerm<L> (history, mirror, kernel, i));
    if ((n & 1u) != 0)
        a1 = L::add (a1, L::mul (L::load (history + half), L::tap (kernel + half)));
    return L::add (L::add (a2, a3), L::add (a0, a1));
}
} // namespace vfilters_detail

/** A pair of floats (left, right): the stereo element of the single-precision dot product. */
struct F_Sample
{
    float left = 0.0f;
    float right = 0.0f;
};

//==============================================================================
/** The unrolled dot products of the FIR filters, as static members per element pair
    (history element T, kernel element K). Each reads its count rounded up to its block size,
    so both arrays must be zero-padded that far. */
template <typename T, typename K> struct FirFilterBase;

/** The dot products of a scalar element: four vector accumulators over blocks of four
    vectors, so n is rounded up to 8 doubles or 16 floats. */
template <typename P> struct PackedFirFilterBase
{
    using Scalar = typename P::Scalar;
    static constexpr unsigned block = 4 * P::lanes;

    /** Sum of history[i] * kernel[i] over n rounded up to a whole block. The kernel must be
        16-byte aligned; the history may be unaligned. */
    static Scalar fast_convolve (const Scalar* history, const Scalar* kernel, unsigned n) noexcept
    {
        if (n == 0)
            return Scalar (0);
        if (vfilters_detail::isAligned16 (history))
            return convolve<true> (history, kernel, n);
        return convolve<false> (history, kernel, n);
    }

    static Scalar fast_convolve02 (const Scalar* history, const Scalar* kernel, unsigned n) noexcept
    {
        return fast_convolve (history, kernel, n);
    }

    static Scalar fast_convolve04 (const Scalar* history, const Scalar* kernel, unsigned n) noexcept
    {
        return fast_convolve (history, kernel, n);
    }

    /** Three dot products over one history: the kernels are interleaved in blocks of 4
        (values 0-3 of every 12 belong to r0, 4-7 to r1, 8-11 to r2); n counts kernel values. */
    static void fast_convolve_p3 (const Scalar* history, const Scalar* kernel, unsigned n, Scalar& r0, Scalar& r1,
                                  Scalar& r2) noexcept
    {
        typename P::Vec acc[3] = {P::zero(), P::zero(), P::zero()};
        for (unsigned k = 0, h = 0; k < n; k += 12, h += 4)
            for (unsigned r = 0; r < 3; ++r)
                for (unsigned i = 0; i < 4; i += P::lanes)
                    acc[r] = P::add (
                        acc[r], P::mul (P::loadUnaligned (history + h + i), P::loadUnaligned (kernel + k + 4 * r + i)));
        r0 = vfilters_detail::sumLanes (acc[0]);
        r1 = vfilters_detail::sumLanes (acc[1]);
        r2 = vfilters_detail::sumLanes (acc[2]);
    }

private:
    template <bool alignedHistory>
    static Scalar convolve (const Scalar* history, const Scalar* kernel, unsigned n) noexcept
    {
        constexpr unsigned L = P::lanes;
        const auto h = [history] (unsigned i)
        { return alignedHistory ? P::load (history + i) : P::loadUnaligned (history + i); };
        auto a0 = P::zero(), a1 = P::zero(), a2 = P::zero(), a3 = P::zero();
        for (unsigned i = 0; i < n; i += block)
        {
            a0 = P::add (a0, P::mul (h (i), P::load (kernel + i)));
            a1 = P::add (a1, P::mul (h (i + L), P::load (kernel + i + L)));
            a2 = P::add (a2, P::mul (h (i + 2 * L), P::load (kernel + i + 2 * L)));
            a3 = P::add (a3, P::mul (h (i + 3 * L), P::load (kernel + i + 3 * L)));
        }
        return vfilters_detail::sumLanes (P::add (P::add (a2, a3), P::add (a0, a1)));
    }
};

template <> struct FirFilterBase<double, double> : PackedFirFilterBase<vfilters_detail::PackedDouble>
{
    /** One lane of FirFilterBase<S_Sample, double>::fast_convolve_pairs: the same bits. */
    static double fast_convolve_pairs (const double* history, const double* kernel, unsigned n) noexcept
    {
        return vfilters_detail::plainSum<vfilters_detail::OneLane> (history, kernel, n);
    }

    /** One lane of FirFilterBase<S_Sample, double>::fast_convolve_symmetric: the same bits. */
    static double fast_convolve_symmetric (const double* history, const double* kernel, unsigned n) noexcept
    {
        return vfilters_detail::foldedSum<vfilters_detail::OneLane> (history, kernel, n);
    }
};

template <> struct FirFilterBase<S_Sample, double>
{
    /** Sum of history[i] * kernel[i] over n rounded up to a multiple of 4, each scalar tap
        applied to both channels. */
    static S_Sample fast_convolve (const S_Sample* history, const double* kernel, unsigned n) noexcept
    {
        return convolveTaps<true, true, true, true> (history, kernel, n);
    }

    /** fast_convolve with every tap stored in both lanes of its own vector, so that no tap
        has to be spread over the lanes first; the same sum, bit for bit. */
    static S_Sample fast_convolve_pairs (const S_Sample* history, const S_Sample* kernel, unsigned n) noexcept
    {
        return vfilters_detail::plainSum<vfilters_detail::StereoLanes> (history, kernel, n);
    }

    /** fast_convolve_pairs for a kernel of n taps that reads the same from both ends: each tap
        multiplies the sum of the two values it meets, so half the products are made. Rounds
        differently from the plain sum, within an ulp or two of each product. */
    static S_Sample fast_convolve_symmetric (const S_Sample* history, const S_Sample* kernel, unsigned n) noexcept
    {
        return vfilters_detail::foldedSum<vfilters_detail::StereoLanes> (history, kernel, n);
    }

    /** A half-band kernel: only taps 1 and 3 of every 4, plus the centre tap at n / 2. */
    static S_Sample fast_convolve02 (const S_Sample* history, const double* kernel, unsigned n) noexcept
    {
        return convolveTaps<false, true, false, true> (history, kernel, n) + centre (history, kernel, n);
    }

    /** A quarter-band kernel: taps 1, 2 and 3 of every 4, plus the centre tap at n / 2. */
    static S_Sample fast_convolve04 (const S_Sample* history, const double* kernel, unsigned n) noexcept
    {
        return convolveTaps<false, true, true, true> (history, kernel, n) + centre (history, kernel, n);
    }

    /** As the double form: three interleaved kernels over one stereo history. */
    static void fast_convolve_p3 (const S_Sample* history, const double* kernel, unsigned n, S_Sample& r0, S_Sample& r1,
                                  S_Sample& r2) noexcept
    {
        __m128d acc[3] = {_mm_setzero_pd(), _mm_setzero_pd(), _mm_setzero_pd()};
        for (unsigned k = 0, h = 0; k < n; k += 12, h += 4)
            for (int r = 0; r < 3; ++r)
                for (int i = 0; i < 4; ++i)
                    acc[r] =
                        _mm_add_pd (acc[r], _mm_mul_pd (history[h + i].vec(), _mm_set1_pd (kernel[k + 4 * r + i])));
        r0 = acc[0];
        r1 = acc[1];
        r2 = acc[2];
    }

private:
    template <bool t0, bool t1, bool t2, bool t3>
    static S_Sample convolveTaps (const S_Sample* history, const double* kernel, unsigned n) noexcept
    {
        __m128d a0 = _mm_setzero_pd(), a1 = _mm_setzero_pd(), a2 = _mm_setzero_pd(), a3 = _mm_setzero_pd();
        for (unsigned i = 0; i < n; i += 4)
        {
            if constexpr (t0)
                a0 = _mm_add_pd (a0, _mm_mul_pd (history[i].vec(), _mm_set1_pd (kernel[i])));
            if constexpr (t1)
                a1 = _mm_add_pd (a1, _mm_mul_pd (history[i + 1].vec(), _mm_set1_pd (kernel[i + 1])));
            if constexpr (t2)
                a2 = _mm_add_pd (a2, _mm_mul_pd (history[i + 2].vec(), _mm_set1_pd (kernel[i + 2])));
            if constexpr (t3)
                a3 = _mm_add_pd (a3, _mm_mul_pd (history[i + 3].vec(), _mm_set1_pd (kernel[i + 3])));
        }
        return _mm_add_pd (_mm_add_pd (a2, a3), _mm_add_pd (a0, a1));
    }

    static S_Sample centre (const S_Sample* history, const double* kernel, unsigned n) noexcept
    {
        return history[n / 2] * kernel[n / 2];
    }
};

template <> struct FirFilterBase<float, float> : PackedFirFilterBase<vfilters_detail::PackedFloat>
{
};

template <> struct FirFilterBase<F_Sample, float>
{
    /** As the double form: three interleaved kernels over one stereo float history. */
    static void fast_convolve_p3 (const F_Sample* history, const float* kernel, unsigned n, F_Sample& r0, F_Sample& r1,
                                  F_Sample& r2) noexcept
    {
        // Two stereo pairs per vector: lanes are (left, right, left, right).
        __m128 acc[3] = {_mm_setzero_ps(), _mm_setzero_ps(), _mm_setzero_ps()};
        for (unsigned k = 0, h = 0; k < n; k += 12, h += 4)
        {
            const __m128 h01 = _mm_loadu_ps (&history[h].left);
            const __m128 h23 = _mm_loadu_ps (&history[h + 2].left);
            for (int r = 0; r < 3; ++r)
            {
                const float* kr = kernel + k + 4 * r;
                const __m128 k01 = _mm_setr_ps (kr[0], kr[0], kr[1], kr[1]);
                const __m128 k23 = _mm_setr_ps (kr[2], kr[2], kr[3], kr[3]);
                acc[r] = _mm_add_ps (acc[r], _mm_add_ps (_mm_mul_ps (h01, k01), _mm_mul_ps (h23, k23)));
            }
        }
        F_Sample* out[3] = {&r0, &r1, &r2};
        for (int r = 0; r < 3; ++r)
        {
            const __m128 folded = _mm_add_ps (acc[r], _mm_movehl_ps (acc[r], acc[r]));
            alignas (16) float lanes[4];
            _mm_store_ps (lanes, folded);
            *out[r] = {lanes[0], lanes[1]};
        }
    }
};

static_assert (sizeof (F_Sample) == 2 * sizeof (float));

//==============================================================================
/** The recent input of one FIR branch: the newest N values always lie contiguously, newest
    first, at data(). Pushes fill the storage downwards; when it is full, the newest N move
    back to its top, once every `capacity` pushes. */
template <typename T> class FirHistoryBase
{
public:
    /** capacity (at least length) is the number of pushes between two moves, and the longest
        run pushRun takes at once. */
    explicit FirHistoryBase (unsigned length = 0, unsigned capacity = 0)
        : N (length), C (std::max (length, capacity)), writeIndex (C)
    {
        // The dot products read up to 16 values past any window; that slack stays zero.
        storage = vfilters_detail::allocateZeroed<T> (vfilters_detail::roundUp (N + C + storageLead + 16, 8));
        buffer = storage.get() + storageLead;
    }

    /** Stores x as the newest value. Audio thread. */
    void pushSample (T x) noexcept
    {
        if (N == 0)
            return;
        makeRoom();
        buffer[--writeIndex] = x;
    }

    /** The number of values pushRun takes at once now (at least 1 for N > 0): moves the
        newest N to the top first when the storage is full. */
    unsigned makeRoom() noexcept
    {
        if (writeIndex == 0)
        {
            std::copy (buffer, buffer + N, buffer + C);
            writeIndex = C;
        }
        return writeIndex;
    }

    /** Pushes count values, count <= makeRoom() and N > 0, in[j * stride] the j-th oldest.
        Returns the window (newest first) after the first of them; the window after push j
        starts j values below it. */
    const T* pushRun (const T* in, unsigned count, unsigned stride) noexcept
    {
        T* const top = buffer + writeIndex - 1;
        for (unsigned j = 0; j < count; ++j)
            top[-static_cast<std::ptrdiff_t> (j)] = in[j * stride];
        writeIndex -= count;
        return top;
    }

    /** The N newest values, newest first. */
    const T* data() const noexcept { return buffer + writeIndex; }
    /** The value pushed age pushes before the newest (0 = newest), age < N. */
    T operator[] (unsigned age) const noexcept { return buffer[writeIndex + age]; }
    unsigned size() const noexcept { return N; }
    unsigned getWriteIndex() const noexcept { return writeIndex; }

    /** Back to silence, as after construction. */
    void reset() noexcept
    {
        std::fill (buffer, buffer + N + C, T{});
        writeIndex = C;
    }

private:
    static constexpr unsigned storageLead = 32;

    vfilters_detail::AlignedArray<T> storage;
    T* buffer = nullptr;
    unsigned N = 0;
    unsigned C = 0;
    unsigned writeIndex = 0;
};

/** The windowed-sinc half-band kernel of an odd tap count (at least 3), unnormalised:
    for 125 taps its middle value is 0.5 and its sum 1.0000000000136. */
std::vector<double> designHalfBandKernel (unsigned taps);

//==============================================================================
/** A 2x half-band interpolator split into its polyphase branches: the centre tap alone, and
    the taps at odd distances from the centre as one dot product. Push input into history,
    then call getSamples. */
template <typename T, typename K> class FirFilterHalfBandBase
{
public:
    /** Designs the kernel for taps (odd, at least 3) when coefficients is null, otherwise
        copies taps given values. The branches carry the kernel scaled by gain. */
    FirFilterHalfBandBase (unsigned taps, double gain, const K* coefficients)
    {
        assert (taps >= 3);
        if (coefficients == nullptr)
        {
            const auto designed = designHalfBandKernel (taps);
            kernel.assign (designed.begin(), designed.end());
        }
        else
        {
            kernel.assign (coefficients, coefficients + taps);
        }

        const unsigned half = taps >> 1;
        o = half + (half & 1u);
        odd = vfilters_detail::allocateZeroed<K> (vfilters_detail::roundUp (std::max (o, 1u), 16));
        for (unsigned j = 0; j < taps; ++j)
            if (j != half && (j & 1u) == ((half + 1) & 1u))
                odd[j >> 1] = static_cast<K> (gain * kernel[j]);
        centreTap = half < kernel.size() ? static_cast<K> (gain * kernel[half]) : K{};
        history = FirHistoryBase<T> (half + 1, runLength);
        if constexpr (spreadsTaps)
        {
            oddPairs = vfilters_detail::allocateZeroed<T> (vfilters_detail::roundUp (std::max (o, 1u), 16));
            for (unsigned j = 0; j < o; ++j)
                oddPairs[j] = T (odd[j]);
        }
        if constexpr (spreadsTaps || oneLaneOfStereo)
        {
            // A designed kernel mirrors to within the rounding of its window's cosines, which
            // leaves its outermost, smallest taps some 1e-16 of the largest apart.
            K largest{};
            for (unsigned j = 0; j < o; ++j)
                largest = std::max (largest, std::abs (odd[j]));
            symmetricOdd = true;
            for (unsigned j = 0; j < o; ++j)
                symmetricOdd = symmetricOdd && std::abs (odd[j] - odd[o - 1 - j]) <= 1e-12 * largest;
            wideRuns = symmetricOdd && vfilters_detail::cpuHasAvx();
        }
    }

    /** The longest run a block form pushes at once. */
    static constexpr unsigned runLength = 64;

    /** The two output samples for the value pushed last: out[0] from the centre branch,
        out[1] from the odd branch. Audio thread. */
    void getSamples (T* out) const noexcept
    {
        out[0] = centreOutput();
        out[1] = oddOutput();
    }

    T centreOutput() const noexcept { return history[history.size() / 2] * centreTap; }
    T oddOutput() const noexcept { return oddOutput (history.data()); }

    /** n inputs to 2n outputs, out[2j] and out[2j + 1] as getSamples gives them after
        pushing in[j]: the same values, bit for bit. out must not overlap in. Audio thread. */
    void processBlock (const T* in, T* out, unsigned n) noexcept
    {
        while (n > 0)
        {
            const unsigned count = std::min (n, history.makeRoom());
            const T* first = history.pushRun (in, count, 1);
            const unsigned centre = history.size() / 2;
            for (unsigned j = 0; j < count; ++j)
                out[2 * j] = (first - j)[centre] * centreTap;
            oddOutputs (first, count, out + 1, 2);
            in += count;
            out += 2 * count;
            n -= count;
        }
    }

    /** The odd-branch outputs of count windows of a run: window j starts j values below
        first (as pushRun leaves them); its output goes to out[j * stride]. */
    void oddOutputs (const T* first, unsigned count, T* out, unsigned stride) const noexcept
    {
        if constexpr (spreadsTaps)
        {
            if (wideRuns)
            {
                vfilters_detail::convolveSymmetricRunAvx (first, oddPairs.get(), o, count, out, stride);
                return;
            }
        }
        if constexpr (oneLaneOfStereo)
        {
            if (symmetricOdd)
            {
                vfilters_detail::convolveSymmetricRun (first, odd.get(), o, count, out, stride, wideRuns);
                return;
            }
        }
        for (unsigned j = 0; j < count; ++j)
            out[j * stride] = oddOutput (first - j);
    }

    /** Whether runs use AVX; off keeps them on the baseline registers (for comparison), on
        only where the processor has it and the odd branch folds. */
    void setWideRuns (bool on) noexcept
    {
        if constexpr (spreadsTaps || oneLaneOfStereo)
            wideRuns = on && symmetricOdd && vfilters_detail::cpuHasAvx();
    }
    bool usesWideRuns() const noexcept { return wideRuns; }

    /** Clears the history; the kernels stay. */
    void reset() noexcept { history.reset(); }

    /** Number of odd-branch taps (62 for 125 taps): the delay of the chains follows from it. */
    unsigned getOddLength() const noexcept { return o; }
    K getCentreTap() const noexcept { return centreTap; }
    const K* getOddKernel() const noexcept { return odd.get(); }
    const std::vector<K>& getKernel() const noexcept { return kernel; }

    FirHistoryBase<T> history;

private:
    /** A stereo element keeps its odd-branch taps a second time, each in both lanes. */
    static constexpr bool spreadsTaps = std::is_same_v<T, S_Sample> && std::is_same_v<K, double>;
    /** A single channel sums as one lane of the stereo element, so a mono signal gives the
        bits it gives in stereo; its runs put neighbouring windows in the lanes instead. */
    static constexpr bool oneLaneOfStereo = std::is_same_v<T, double> && std::is_same_v<K, double>;

    std::vector<K> kernel;
    vfilters_detail::AlignedArray<K> odd;
    vfilters_detail::AlignedArray<T> oddPairs;
    /** The odd branch reads the same from both ends, to within rounding (a designed kernel
        always does); the folded sum then takes the taps of the front half. */
    bool symmetricOdd = false;
    bool wideRuns = false;
    unsigned o = 0;
    K centreTap{};

    T oddOutput (const T* window) const noexcept
    {
        if constexpr (spreadsTaps)
            return symmetricOdd ? FirFilterBase<T, K>::fast_convolve_symmetric (window, oddPairs.get(), o)
                                : FirFilterBase<T, K>::fast_convolve_pairs (window, oddPairs.get(), o);
        else if constexpr (oneLaneOfStereo)
            return symmetricOdd ? FirFilterBase<T, K>::fast_convolve_symmetric (window, odd.get(), o)
                                : FirFilterBase<T, K>::fast_convolve_pairs (window, odd.get(), o);
        else
            return FirFilterBase<T, K>::fast_convolve (window, odd.get(), o);
    }
};

//==============================================================================
/** A 2x half-band decimator: the odd branch filters the second sample of each pair, a delay
    line aligns the first with the centre tap. */
template <typename T> class Downsampler2xBase
{
public:
    Downsampler2xBase (unsigned taps, const double* coefficients)
        : filter (taps, 1.0, coefficients), centreTap (filter.getCentreTap())
    {
        const unsigned o = filter.getOddLength();
        D = o > 0 ? ((o + 1) >> 1) - 1 : 0;
        delayLine = vfilters_detail::allocateZeroed<T> (vfilters_detail::roundUp (std::max (D, 1u), 8));
    }

    /** One output from two inputs, in[0] the older. Audio thread. */
    T processSample (const T* in) noexcept
    {
        const T centreTerm = delay (in[0]) * centreTap;
        filter.history.pushSample (in[1]);
        return filter.oddOutput() + centreTerm;
    }

    /** 2n inputs to n outputs, as processSample on each pair in turn: the same values, bit
        for bit. out must not overlap in. Audio thread. */
    void processBlock (const T* in, T* out, unsigned n) noexcept
    {
        while (n > 0)
        {
            const unsigned count = std::min (n, filter.history.makeRoom());
            filter.oddOutputs (filter.history.pushRun (in + 1, count, 2), count, out, 1);
            for (unsigned j = 0; j < count; ++j)
                out[j] = out[j] + delay (in[2 * j]) * centreTap;
            in += 2 * count;
            out += count;
            n -= count;
        }
    }

    void reset() noexcept
    {
        filter.reset();
        std::fill (delayLine.get(), delayLine.get() + D, T{});
        delayIndex = 0;
    }

    void setWideRuns (bool on) noexcept { filter.setWideRuns (on); }

    unsigned getOddLength() const noexcept { return filter.getOddLength(); }

private:
    /** The input of D calls before, aligned with the centre tap. */
    T delay (T x) noexcept
    {
        if (D == 0)
            return x;
        const T delayed = delayLine[delayIndex];
        delayLine[delayIndex] = x;
        if (++delayIndex == D)
            delayIndex = 0;
        return delayed;
    }

    FirFilterHalfBandBase<T, double> filter;
    vfilters_detail::AlignedArray<T> delayLine;
    unsigned D = 0;
    unsigned delayIndex = 0;
    double centreTap = 0.0;
};

/** A 4x interpolator: two 2x stages of gain 2 in cascade. */
template <typename T> class Upsampler4xBase
{
public:
    explicit Upsampler4xBase (unsigned taps) : first (taps, 2.0, nullptr), second (taps, 2.0, nullptr) {}

    /** Four output samples for one input, oldest first. Audio thread. */
    void processSample (T x, T* out) noexcept
    {
        first.history.pushSample (x);
        const T centre = first.centreOutput();
        const T odd = first.oddOutput();
        second.history.pushSample (centre);
        second.getSamples (out);
        second.history.pushSample (odd);
        second.getSamples (out + 2);
    }

    /** n inputs to 4n outputs, as processSample on each in turn: the same values, bit for
        bit. out must not overlap in. Audio thread. */
    void processBlock (const T* in, T* out, unsigned n) noexcept
    {
        T middle[2 * chunk];
        while (n > 0)
        {
            const unsigned count = std::min (n, chunk);
            first.processBlock (in, middle, count);
            second.processBlock (middle, out, 2 * count);
            in += count;
            out += 4 * count;
            n -= count;
        }
    }

    void reset() noexcept
    {
        first.reset();
        second.reset();
    }

    void setWideRuns (bool on) noexcept
    {
        first.setWideRuns (on);
        second.setWideRuns (on);
    }

    unsigned getOddLength() const noexcept { return first.getOddLength(); }

private:
    /** Inputs per pass of a block form, through both stages while the middle stays cached. */
    static constexpr unsigned chunk = 64;

    FirFilterHalfBandBase<T, double> first;
    FirFilterHalfBandBase<T, double> second;
};

/** A 4x decimator: two 2x stages in cascade; the final stage's pairs straddle two calls, so
    one first-stage output is held over. */
template <typename T> class Downsampler4xBase
{
public:
    explicit Downsampler4xBase (unsigned taps) : finalStage (taps, nullptr), firstStage (taps, nullptr) {}

    /** One output from four inputs, oldest first. Audio thread. */
    T processSample (const T* in) noexcept
    {
        const T pair[2] = {held, firstStage.processSample (in)};
        held = firstStage.processSample (in + 2);
        return finalStage.processSample (pair);
    }

    /** 4n inputs to n outputs, as processSample on each four in turn: the same values, bit
        for bit. out must not overlap in. Audio thread. */
    void processBlock (const T* in, T* out, unsigned n) noexcept
    {
        // The final stage's pairs start with the value held over from the pass before.
        T middle[2 * chunk + 1];
        while (n > 0)
        {
            const unsigned count = std::min (n, chunk);
            middle[0] = held;
            firstStage.processBlock (in, middle + 1, 2 * count);
            finalStage.processBlock (middle, out, count);
            held = middle[2 * count];
            in += 4 * count;
            out += count;
            n -= count;
        }
    }

    void reset() noexcept
    {
        finalStage.reset();
        firstStage.reset();
        held = T{};
    }

    void setWideRuns (bool on) noexcept
    {
        finalStage.setWideRuns (on);
        firstStage.setWideRuns (on);
    }

    unsigned getFinalOddLength() const noexcept { return finalStage.getOddLength(); }
    unsigned getFirstOddLength() const noexcept { return firstStage.getOddLength(); }

private:
    static constexpr unsigned chunk = 64;

    Downsampler2xBase<T> finalStage;
    Downsampler2xBase<T> firstStage;
    T held{};
};

//==============================================================================
namespace vfilters_detail
{
template <bool isMax, typename T> T extreme (T a, T b) noexcept
{
    using std::max;
    using std::min;
    if constexpr (isMax)
        return max (a, b);
    else
        return min (a, b);
}

/** The extreme of n values (per lane); 0 for none, without reading. */
template <bool isMax, typename T> T reduce (const T* values, unsigned n) noexcept
{
    if (n == 0)
        return T{};
    T e = values[0];
    for (unsigned i = 1; i < n; ++i)
        e = extreme<isMax> (e, values[i]);
    return e;
}

/** A scale factor for a line of T from a stereo pair: the mean for a mono line. */
template <typename T> T factorFrom (S_Sample s) noexcept
{
    if constexpr (std::is_same_v<T, double>)
        return (s.left + s.right) * 0.5;
    else
        return s;
}

/** A state value of T from two mono filters: their mean, or the pair for a stereo filter. */
template <typename T> T combineStates (double a, double b) noexcept
{
    if constexpr (std::is_same_v<T, double>)
        return (a + b) * 0.5;
    else
        return S_Sample (a, b);
}

/** x where it moves in the instant direction (below y1 when falling, above when rising),
    else the filtered value; per lane for a stereo sample. */
inline double releaseSelect (double x, double y1, double filtered, bool falling) noexcept
{
    return (falling ? x < y1 : x > y1) ? x : filtered;
}

inline S_Sample releaseSelect (S_Sample x, S_Sample y1, S_Sample filtered, bool falling) noexcept
{
    const __m128d instant = falling ? _mm_cmplt_pd (x.vec(), y1.vec()) : _mm_cmpgt_pd (x.vec(), y1.vec());
    return _mm_or_pd (_mm_and_pd (instant, x.vec()), _mm_andnot_pd (instant, filtered.vec()));
}

/** 1 / tan(pi f), the bilinear transform's frequency warp onto f; or its small-angle form. */
inline double bilinearK (double f, bool approx) noexcept
{
    return approx ? 1.0 / (std::numbers::pi * f) : 1.0 / std::tan (std::numbers::pi * f);
}
} // namespace vfilters_detail

//==============================================================================
/** A block of up to N samples (N = 32 in the toolkit) worked on as a whole; every operation
    acts on the first count samples. */
template <typename T, int N> class SampleLineBase
{
public:
    T& operator[] (int i) noexcept { return data[i]; }
    const T& operator[] (int i) const noexcept { return data[i]; }

    void accumulate (T* dst) const noexcept
    {
        for (int i = 0; i < count; ++i)
            dst[i] += data[i];
    }

    SampleLineBase& operator*= (double g) noexcept
    {
        return apply ([g] (T& v) { v *= g; });
    }
    SampleLineBase& operator/= (double g) noexcept { return *this *= 1.0 / g; }
    SampleLineBase& operator+= (double c) noexcept
    {
        return apply ([c] (T& v) { v = v + c; });
    }

    /** A mono line scales by the pair's mean, a stereo line lane by lane. */
    SampleLineBase& operator*= (S_Sample s) noexcept
    {
        const T f = vfilters_detail::factorFrom<T> (s);
        return apply ([f] (T& v) { v *= f; });
    }
    SampleLineBase& operator/= (S_Sample s) noexcept
    {
        const T f = T (1.0) / vfilters_detail::factorFrom<T> (s);
        return apply ([f] (T& v) { v *= f; });
    }

    SampleLineBase& operator+= (const SampleLineBase& o) noexcept
    {
        return combine (o, [] (T& a, T b) { a += b; });
    }
    SampleLineBase& operator-= (const SampleLineBase& o) noexcept
    {
        return combine (o, [] (T& a, T b) { a -= b; });
    }
    SampleLineBase& operator*= (const SampleLineBase& o) noexcept
    {
        return combine (o, [] (T& a, T b) { a *= b; });
    }

    friend SampleLineBase operator+ (SampleLineBase a, const SampleLineBase& b) noexcept { return a += b; }
    friend SampleLineBase operator- (SampleLineBase a, const SampleLineBase& b) noexcept { return a -= b; }
    friend SampleLineBase operator* (SampleLineBase a, const SampleLineBase& b) noexcept { return a *= b; }
    friend SampleLineBase operator* (SampleLineBase a, double g) noexcept { return a *= g; }
    friend SampleLineBase operator/ (SampleLineBase a, double g) noexcept { return a /= g; }
    friend SampleLineBase operator* (SampleLineBase a, S_Sample s) noexcept { return a *= s; }
    friend SampleLineBase operator/ (SampleLineBase a, S_Sample s) noexcept { return a /= s; }

    void boostMS (double g) noexcept requires std::is_same_v<T, double> { *this *= g; }

    /** Mid gain g.left, side gain g.right; equal gains scale both channels alike. */
    void boostMS (S_Sample g) noexcept requires std::is_same_v<T, S_Sample>
    {
        if (g.left != g.right)
        {
            apply (
                [g] (S_Sample& v)
                {
                    const double m = (v.left + v.right) * 0.5 * g.left;
                    const double s = (v.left - v.right) * 0.5 * g.right;
                    v = S_Sample (m + s, m - s);
                });
        }
        else if (g.left != 1.0)
        {
            *this *= g.left;
        }
    }

    T data[N + 1]{};
    int count = 0;

private:
    template <typename F> SampleLineBase& apply (F f) noexcept
    {
        for (int i = 0; i < count; ++i)
            f (data[i]);
        return *this;
    }

    template <typename F> SampleLineBase& combine (const SampleLineBase& o, F f) noexcept
    {
        for (int i = 0; i < count; ++i)
            f (data[i], o.data[i]);
        return *this;
    }
};

//==============================================================================
/** The block forms shared by the recursive filters: Filter provides processSample and, where
    it has them, processSampleAB. A count of 0 touches nothing. */
template <typename Filter, typename T> struct FilterBlockOps
{
    void processSamples (const T* in, T* out, unsigned n) noexcept
    {
        for (unsigned i = 0; i < n; ++i)
            out[i] = self().processSample (in[i]);
    }

    /** Advances the state over n samples without writing output. */
    void processSamplesConst (const T* in, unsigned n) noexcept
    {
        for (unsigned i = 0; i < n; ++i)
            self().processSample (in[i]);
    }

    void processSamplesAB (const T* in, T* out, unsigned n, const Filter& b) noexcept
    {
        for (unsigned i = 0; i < n; ++i)
            out[i] = self().processSampleAB (in[i], b);
    }

    void processSamplesConstAB (const T* in, unsigned n, const Filter& b) noexcept
    {
        for (unsigned i = 0; i < n; ++i)
            self().processSampleAB (in[i], b);
    }

    /** Filters the line in place in the release direction only: samples that move the
        instant way (down when falling, up otherwise) pass unfiltered. */
    void processIfRelease (SampleLineBase<T, 32>& line, bool falling) noexcept
    {
        for (int i = 0; i < line.count; ++i)
            line[i] = self().releaseStep (line[i], falling);
    }

private:
    Filter& self() noexcept { return static_cast<Filter&> (*this); }
};

/** A first-order recursive filter: y = a0 x + a1 x1 + b1 y1. */
template <typename T> struct Filter1Base : FilterBlockOps<Filter1Base<T>, T>
{
    T processSample (T x) noexcept { return processSampleAB (x, *this); }

    /** processSample with the coefficients of b and the state of this filter. */
    T processSampleAB (T x, const Filter1Base& b) noexcept { return advance (x, b.predictWith (x, *this)); }

    T predictSample (T x) const noexcept { return predictWith (x, *this); }

    /** Mono: the mean of a's and b's state; stereo: a's state left, b's right. */
    void copyState (const Filter1Base<double>& a, const Filter1Base<double>& b) noexcept
    {
        x1 = vfilters_detail::combineStates<T> (a.x1, b.x1);
        y1 = vfilters_detail::combineStates<T> (a.y1, b.y1);
    }

    void zeroState() noexcept { x1 = y1 = T{}; }

    T releaseStep (T x, bool falling) noexcept
    {
        return advance (x, vfilters_detail::releaseSelect (x, y1, predictSample (x), falling));
    }

    double a0 = 1.0, a1 = 0.0, b1 = 0.0;
    T x1{}, y1{};

private:
    /** The output of coefficients of this filter over the state of s. */
    T predictWith (T x, const Filter1Base& s) const noexcept { return a0 * x + a1 * s.x1 + b1 * s.y1; }

    T advance (T x, T y) noexcept
    {
        x1 = x;
        y1 = y;
        return y;
    }
};

/** A second-order recursive filter: y = a0 x + a1 x1 + a2 x2 + b1 y1 + b2 y2. */
template <typename T> struct Filter2Base : FilterBlockOps<Filter2Base<T>, T>
{
    T processSample (T x) noexcept { return processSampleAB (x, *this); }

    T processSampleAB (T x, const Filter2Base& b) noexcept { return advance (x, b.predictWith (x, *this)); }

    T predictSample (T x) const noexcept { return predictWith (x, *this); }

    /** The cheapest exact path for the coefficients: full, first-order or a scaled copy.
        The state ends as the full recursion leaves it. */
    void processSamplesSmart (const T* in, T* out, unsigned n) noexcept
    {
        if (a2 != 0.0 || b2 != 0.0)
            this->processSamples (in, out, n);
        else if (a1 != 0.0 || b1 != 0.0)
            for (unsigned i = 0; i < n; ++i)
                out[i] = advance (in[i], a0 * in[i] + a1 * x1 + b1 * y1);
        else if (a0 != 1.0)
            for (unsigned i = 0; i < n; ++i)
                out[i] = advance (in[i], a0 * in[i]);
        else
            for (unsigned i = 0; i < n; ++i)
                out[i] = advance (in[i], in[i]);
    }

    /** Two samples, in[0] the newer: their outputs end in y1 (newer) and y2. */
    void process2SamplesNative (const T* in) noexcept
    {
        processSample (in[1]);
        processSample (in[0]);
    }

    /** Splits the next output into a0 x + B. */
    void geta0B (double& a0Out, T& B) const noexcept { geta0B (a0Out, B, *this); }
    void geta0B (double& a0Out, T& B, const Filter2Base& b) const noexcept
    {
        a0Out = b.a0;
        B = b.a1 * x1 + b.a2 * x2 + b.b1 * y1 + b.b2 * y2;
    }

    T releaseStep (T x, bool falling) noexcept
    {
        return advance (x, vfilters_detail::releaseSelect (x, y1, predictSample (x), falling));
    }

    /** The single-sample release rule of a mono filter. */
    double processSampleIfRelease (double x, bool falling) noexcept requires std::is_same_v<T, double>
    {
        return releaseStep (x, falling);
    }

    void copyState (const Filter2Base<double>& a, const Filter2Base<double>& b) noexcept
    {
        x1 = vfilters_detail::combineStates<T> (a.x1, b.x1);
        x2 = vfilters_detail::combineStates<T> (a.x2, b.x2);
        y1 = vfilters_detail::combineStates<T> (a.y1, b.y1);
        y2 = vfilters_detail::combineStates<T> (a.y2, b.y2);
    }

    void zeroState() noexcept { x1 = x2 = y1 = y2 = T{}; }

    T x1{}, x2{}, y1{}, y2{};
    double a0 = 1.0, a1 = 0.0, a2 = 0.0, b0 = 1.0, b1 = 0.0, b2 = 0.0;

private:
    T predictWith (T x, const Filter2Base& s) const noexcept
    {
        return a0 * x + a1 * s.x1 + a2 * s.x2 + b1 * s.y1 + b2 * s.y2;
    }

    T advance (T x, T y) noexcept
    {
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

/** A third-order recursive filter. */
template <typename T> struct Filter3Base
{
    T processSample (T x) noexcept
    {
        const T y = a0 * x + a1 * x1 + a2 * x2 + a3 * x3 + b1 * y1 + b2 * y2 + b3 * y3;
        x3 = x2;
        x2 = x1;
        x1 = x;
        y3 = y2;
        y2 = y1;
        y1 = y;
        return y;
    }

    void processSamples (const T* in, T* out, unsigned n) noexcept
    {
        for (unsigned i = 0; i < n; ++i)
            out[i] = processSample (in[i]);
    }

    T x1{}, x2{}, x3{}, y1{}, y2{}, y3{};
    double a0 = 1.0, a1 = 0.0, a2 = 0.0, a3 = 0.0, b0 = 1.0, b1 = 0.0, b2 = 0.0, b3 = 0.0;
};

//==============================================================================
// The designs. f is the frequency over the sample rate, Q the quality, g a linear gain.
// From f = 0.5 on each gives its pass-through or silent filter.

/** Butterworth low-pass, first order; approx uses 1 / (pi f) for the warp. */
template <typename T> struct ButLPFilter1 : Filter1Base<T>
{
    explicit ButLPFilter1 (double f, bool approx = false)
    {
        if (f < 0.5)
            setFromK (vfilters_detail::bilinearK (f, approx));
    }

    /** Recomputes the coefficients with a polynomial in place of the tangent; zeroes the state. */
    void fastCalc1 (double f) noexcept
    {
        this->zeroState();
        const double v = std::numbers::pi * f;
        if (v > 1.0)
        {
            this->a0 = this->a1 = 0.6089790492831956;
            this->b1 = -0.2179580985663911;
            return;
        }
        const double t = v < 0.5842 ? v - 0.071583571 * v * v + 0.508666341 * v * v * v
                                    : 3.192015835 * v * v * v - 5.194194674 * v * v + 4.237860664 * v - 0.6782741;
        setFromK (1.0 / t);
    }

private:
    void setFromK (double K) noexcept
    {
        this->a0 = this->a1 = 1.0 / (K + 1.0);
        this->b1 = (K - 1.0) / (K + 1.0);
    }
};

/** Butterworth high-pass, first order. */
template <typename T> struct ButHPFilter1 : Filter1Base<T>
{
    explicit ButHPFilter1 (double f)
    {
        this->a0 = 0.0;
        if (f < 0.5)
        {
            const double K = vfilters_detail::bilinearK (f, false);
            this->a0 = K / (K + 1.0);
            this->a1 = -K / (K + 1.0);
            this->b1 = (K - 1.0) / (K + 1.0);
        }
    }
};

/** Second-order low-pass (Butterworth at Q = 1/sqrt 2). */
template <typename T> struct LPFilter2 : Filter2Base<T>
{
    LPFilter2 (double f, double Q, bool approx = false)
    {
        if (f >= 0.5)
            return;
        const double K = vfilters_detail::bilinearK (f, approx);
        const double n = K * K + K / Q + 1.0;
        this->a0 = this->a2 = 1.0 / n;
        this->a1 = 2.0 / n;
        this->b1 = 2.0 * (K * K - 1.0) / n;
        this->b2 = -(K * K - K / Q + 1.0) / n;
    }
};

/** Second-order high-pass. */
template <typename T> struct HPFilter2 : Filter2Base<T>
{
    HPFilter2 (double f, double Q)
    {
        this->a0 = 0.0;
        if (f > 0.5)
            return;
        const double w = 2.0 * std::numbers::pi * f, c = std::cos (w), alpha = std::sin (w) / (2.0 * Q);
        const double n = 1.0 + alpha;
        this->a0 = this->a2 = (1.0 + c) / (2.0 * n);
        this->a1 = -(1.0 + c) / n;
        this->b1 = 2.0 * c / n;
        this->b2 = -(1.0 - alpha) / n;
    }
};

/** High shelf: gain g above f, 1 below. */
template <typename T> struct HSFilter2 : Filter2Base<T>
{
    HSFilter2 (double f, double Q, double g)
    {
        if (f >= 0.5)
            return;
        const double w = 2.0 * std::numbers::pi * f, c = std::cos (w), alpha = std::sin (w) / (2.0 * Q);
        const double A = std::sqrt (g), s = 2.0 * std::sqrt (A) * alpha;
        const double n = (A + 1.0) - (A - 1.0) * c + s;
        this->a0 = A * ((A + 1.0) + (A - 1.0) * c + s) / n;
        this->a1 = -2.0 * A * ((A - 1.0) + (A + 1.0) * c) / n;
        this->a2 = A * ((A + 1.0) + (A - 1.0) * c - s) / n;
        this->b1 = -2.0 * ((A - 1.0) - (A + 1.0) * c) / n;
        this->b2 = -((A + 1.0) - (A - 1.0) * c - s) / n;
    }
};

/** Low shelf: gain g below f, 1 above. */
template <typename T> struct LSFilter2 : Filter2Base<T>
{
    LSFilter2 (double f, double Q, double g)
    {
        this->a0 = g;
        if (f >= 0.5)
            return;
        const double w = 2.0 * std::numbers::pi * f, c = std::cos (w), alpha = std::sin (w) / (2.0 * Q);
        const double A = std::sqrt (g), s = 2.0 * std::sqrt (A) * alpha;
        const double n = (A + 1.0) + (A - 1.0) * c + s;
        this->a0 = A * ((A + 1.0) - (A - 1.0) * c + s) / n;
        this->a1 = 2.0 * A * ((A - 1.0) - (A + 1.0) * c) / n;
        this->a2 = A * ((A + 1.0) - (A - 1.0) * c - s) / n;
        this->b1 = 2.0 * ((A - 1.0) + (A + 1.0) * c) / n;
        this->b2 = -((A + 1.0) + (A - 1.0) * c - s) / n;
    }
};

/** Peaking equaliser: gain g at f. */
template <typename T> struct PeakFilter2 : Filter2Base<T>
{
    PeakFilter2 (double f, double Q, double g)
    {
        if (f >= 0.5)
            return;
        const double w = 2.0 * std::numbers::pi * f, c = std::cos (w), alpha = std::sin (w) / (2.0 * Q);
        const double A = std::sqrt (g), n = 1.0 + alpha / A;
        this->a0 = (1.0 + alpha * A) / n;
        this->a1 = -2.0 * c / n;
        this->a2 = (1.0 - alpha * A) / n;
        this->b1 = 2.0 * c / n;
        this->b2 = -(1.0 - alpha / A) / n;
    }
};

/** Second-order Bessel low-pass; with minus3dB, f is its -3 dB frequency. */
template <typename T> struct LPBessel2 : Filter2Base<T>
{
    explicit LPBessel2 (double f, bool minus3dB = false)
    {
        if (minus3dB)
            f /= minus3dBRatio;
        if (f >= 0.5)
            return;
        const double w = 2.0 * std::numbers::pi * f, s = std::sin (w), c = std::cos (w);
        const double n = 3.0 * s + 4.0 - 2.0 * c;
        this->a0 = this->a2 = 3.0 * (1.0 - c) / n;
        this->a1 = 6.0 * (1.0 - c) / n;
        this->b1 = (8.0 * c - 4.0) / n;
        this->b2 = (2.0 * c + 3.0 * s - 4.0) / n;
    }

    /** The -3 dB frequency of 3 / (s² + 3s + 3) in units of its natural frequency. */
    static constexpr double minus3dBRatio = 1.361654;
};

/** Second-order all-pass with its phase at -180 degrees at f. */
template <typename T> struct APFilter2 : Filter2Base<T>
{
    APFilter2 (double f, double Q)
    {
        if (f >= 0.5)
            return;
        const double w = 2.0 * std::numbers::pi * f, c = std::cos (w), alpha = std::sin (w) / (2.0 * Q);
        const double n = 1.0 + alpha;
        this->a0 = (1.0 - alpha) / n;
        this->a1 = -2.0 * c / n;
        this->a2 = 1.0;
        this->b1 = 2.0 * c / n;
        this->b2 = -(1.0 - alpha) / n;
    }
};

/** A tilt around f from 1/g at low to g at high frequencies. */
template <typename T> struct TiltFilter2 : Filter2Base<T>
{
    TiltFilter2 (double f, double g)
    {
        const double K = vfilters_detail::bilinearK (f, false), K2 = K * K, r = std::sqrt (g);
        const double n = 0.328 * K2 + r * K + 0.328 * g;
        this->a0 = (0.328 * g * K2 + r * K + 0.328) / n;
        this->a1 = 0.656 * (1.0 - g * K2) / n;
        this->a2 = (0.328 * g * K2 - r * K + 0.328) / n;
        this->b1 = -0.656 * (g - K2) / n;
        this->b2 = -(0.328 * K2 - r * K + 0.328 * g) / n;
    }
};

/** Third-order Bessel low-pass with f its -3 dB frequency. */
template <typename T> struct LPBessel3 : Filter3Base<T>
{
    explicit LPBessel3 (double f)
    {
        if (f >= 0.5)
            return;
        const double K = w0_fix / std::tan (std::numbers::pi * f), K2 = K * K, K3 = K2 * K;
        const double n = K3 + 6.0 * K2 + 15.0 * K + 15.0;
        this->a0 = this->a3 = 15.0 / n;
        this->a1 = this->a2 = 45.0 / n;
        // The feedback terms enter the recursion negated, as in every other design.
        this->b1 = -(-3.0 * K3 - 6.0 * K2 + 15.0 * K + 45.0) / n;
        this->b2 = -(3.0 * K3 - 6.0 * K2 - 15.0 * K + 45.0) / n;
        this->b3 = -(-K3 + 6.0 * K2 - 15.0 * K + 15.0) / n;
    }

    /** The -3 dB frequency of 15 / (s³ + 6s² + 15s + 15) in units of its natural frequency. */
    static constexpr double w0_fix = 1.7556723686812092;
};

//==============================================================================
/** A delay line of length values whose running maximum or minimum costs one pass over the
    extremes of its blocks of 8. Allocates at construction only. */
template <typename T, bool isMax> class RunningExtremeLine
{
public:
    explicit RunningExtremeLine (unsigned lineLength = 0) : length (lineLength), numBlocks ((lineLength + 7) / 8)
    {
        buffer = vfilters_detail::allocateZeroed<T> (numBlocks * 8);
        blockExtremes = vfilters_detail::allocateZeroed<T> (numBlocks);
    }

    /** Returns the value pushed length pushes earlier and stores x in its place; with length
        0, returns x. Unless skipBlockUpdate, refreshes the extreme of x's block. */
    T pushSample (T x, bool skipBlockUpdate = false) noexcept
    {
        if (length == 0)
            return x;
        const unsigned slot = writeIndex;
        const T out = buffer[slot];
        buffer[slot] = x;
        writeIndex = slot + 1 == length ? 0 : slot + 1;
        if (! skipBlockUpdate)
            updateBlock (slot / 8);
        return out;
    }

    unsigned getLength() const noexcept { return length; }

protected:
    /** The extreme of the whole line, 0 for length 0. */
    T extremeOfLine() const noexcept { return vfilters_detail::reduce<isMax> (blockExtremes.get(), numBlocks); }

private:
    void updateBlock (unsigned block) noexcept
    {
        // The last block holds fewer than 8 values when the length is not a multiple of 8.
        blockExtremes[block] =
            vfilters_detail::reduce<isMax> (buffer.get() + block * 8, std::min (8u, length - block * 8));
    }

    vfilters_detail::AlignedArray<T> buffer;
    unsigned length = 0;
    unsigned writeIndex = 0;
    vfilters_detail::AlignedArray<T> blockExtremes;
    unsigned numBlocks = 0;
};

template <typename T> class DelayLineMaxBase : public RunningExtremeLine<T, true>
{
public:
    using RunningExtremeLine<T, true>::RunningExtremeLine;
    /** The largest of the last length pushes (per lane), 0 for length 0. */
    T getMax() const noexcept { return this->extremeOfLine(); }
};

template <typename T> class DelayLineMinBase : public RunningExtremeLine<T, false>
{
public:
    using RunningExtremeLine<T, false>::RunningExtremeLine;
    /** The smallest of the last length pushes (per lane), 0 for length 0. */
    T getMin() const noexcept { return this->extremeOfLine(); }
};

/** A plain buffer of length values with their extremes. */
template <typename T> class DelayLineBase
{
public:
    explicit DelayLineBase (unsigned lineLength = 0)
        : buffer (vfilters_detail::allocateZeroed<T> (lineLength)), length (lineLength)
    {
    }

    T* data() noexcept { return buffer.get(); }
    unsigned getLength() const noexcept { return length; }

    /** The largest value (per lane); 0 for length 0. */
    T getMax() const noexcept { return extremeOf<true>(); }
    /** The smallest value (per lane); 0 for length 0. */
    T getMin() const noexcept { return extremeOf<false>(); }

private:
    template <bool isMax> T extremeOf() const noexcept { return vfilters_detail::reduce<isMax> (buffer.get(), length); }

    vfilters_detail::AlignedArray<T> buffer;
    unsigned length = 0;
};

/** The block reductions of delay lines kept in blocks ("pads") of 8. */
template <typename T> struct LongDelayLineMaxBase
{
    /** The largest of the 8 values at pad (per lane). */
    static void getMaxPad (const T* pad, T& out) noexcept { out = vfilters_detail::reduce<true> (pad, 8u); }
};

template <typename T> struct LongDelayLineMinBase
{
    /** The smallest of the 8 values at pad (per lane). */
    static void getMinPad (const T* pad, T& out) noexcept { out = vfilters_detail::reduce<false> (pad, 8u); }
};
