#pragma once

#include "dsp/S_Sample.h"
#include "dsp/vfilters.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <type_traits>

#include <emmintrin.h>

/*  Classic recursive filters, running-extreme delay lines and fixed-size sample blocks. */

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
