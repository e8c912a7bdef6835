#pragma once

#include "dsp/S_Sample.h"
#include "dsp/vfilters.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <type_traits>
#include <vector>

#include <emmintrin.h>

/*  Linear-phase half-band FIR filters for 2x and 4x oversampling with their unrolled dot
    products. */

namespace vfilters_detail
{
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

// The folded sums for the baseline instruction set; the AVX runs build their own copy.
#include "dsp/vfilters_FoldedSums.h"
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
