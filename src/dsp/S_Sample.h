/*
 * Packs a stereo sample into two adjacent doubles, so one aligned SSE2 load from left yields both
 * lanes. Each arithmetic operator loads its operands with vec, applies one packed intrinsic and
 * returns through the implicit __m128d constructor, which stores the lanes back. Scalars are
 * broadcast with _mm_set1_pd. The double constructor is explicit, so mixed expressions pick the
 * scalar overloads.
 */
#pragma once

#include <emmintrin.h>

/** One stereo sample: left then right, as one 16-byte-aligned two-lane vector. Arithmetic
    is lane-wise; a double applies to both lanes. SSE2 is the x86-64 baseline, so every
    operation is a single vector instruction. */
struct alignas (16) S_Sample
{
    /* left must precede right and the struct must stay 16-byte aligned, since _mm_load_pd and
       _mm_store_pd treat &left as one aligned pair; the static_assert at the end checks size and
       alignment. */
    double left = 0.0;
    double right = 0.0;

    S_Sample() = default;
    constexpr S_Sample (double l, double r) noexcept : left (l), right (r) {}
    /** Both lanes set to v. */
    explicit constexpr S_Sample (double v) noexcept : left (v), right (v) {}
    S_Sample (__m128d v) noexcept { _mm_store_pd (&left, v); }

    __m128d vec() const noexcept { return _mm_load_pd (&left); }
    operator __m128d() const noexcept { return vec(); }

    /* Any lane other than 0 reads right. */
    double operator[] (int lane) const noexcept { return lane == 0 ? left : right; }

    S_Sample& operator+= (S_Sample o) noexcept { return *this = _mm_add_pd (vec(), o.vec()); }
    S_Sample& operator-= (S_Sample o) noexcept { return *this = _mm_sub_pd (vec(), o.vec()); }
    S_Sample& operator*= (S_Sample o) noexcept { return *this = _mm_mul_pd (vec(), o.vec()); }
    S_Sample& operator/= (S_Sample o) noexcept { return *this = _mm_div_pd (vec(), o.vec()); }
    S_Sample& operator*= (double g) noexcept { return *this = _mm_mul_pd (vec(), _mm_set1_pd (g)); }
    S_Sample& operator/= (double g) noexcept { return *this = _mm_div_pd (vec(), _mm_set1_pd (g)); }

    friend S_Sample operator+ (S_Sample a, S_Sample b) noexcept { return _mm_add_pd (a.vec(), b.vec()); }
    friend S_Sample operator- (S_Sample a, S_Sample b) noexcept { return _mm_sub_pd (a.vec(), b.vec()); }
    friend S_Sample operator* (S_Sample a, S_Sample b) noexcept { return _mm_mul_pd (a.vec(), b.vec()); }
    friend S_Sample operator/ (S_Sample a, S_Sample b) noexcept { return _mm_div_pd (a.vec(), b.vec()); }
    friend S_Sample operator* (S_Sample a, double g) noexcept { return _mm_mul_pd (a.vec(), _mm_set1_pd (g)); }
    friend S_Sample operator* (double g, S_Sample a) noexcept { return _mm_mul_pd (_mm_set1_pd (g), a.vec()); }
    friend S_Sample operator/ (S_Sample a, double g) noexcept { return _mm_div_pd (a.vec(), _mm_set1_pd (g)); }
    friend S_Sample operator+ (S_Sample a, double g) noexcept { return _mm_add_pd (a.vec(), _mm_set1_pd (g)); }
    friend S_Sample operator- (S_Sample a, double g) noexcept { return _mm_sub_pd (a.vec(), _mm_set1_pd (g)); }
    /* Subtracts from zero, so negating (0.0, 0.0) gives +0.0 in both lanes, not -0.0. */
    friend S_Sample operator- (S_Sample a) noexcept { return _mm_sub_pd (_mm_setzero_pd(), a.vec()); }

    /* Scalar comparison: 0.0 equals -0.0, and a NaN lane makes the samples unequal. */
    friend bool operator== (S_Sample a, S_Sample b) noexcept { return a.left == b.left && a.right == b.right; }
    friend bool operator!= (S_Sample a, S_Sample b) noexcept { return ! (a == b); }

    /* Where a lane holds NaN, the packed min and max return that lane of b. */
    friend S_Sample max (S_Sample a, S_Sample b) noexcept { return _mm_max_pd (a.vec(), b.vec()); }
    friend S_Sample min (S_Sample a, S_Sample b) noexcept { return _mm_min_pd (a.vec(), b.vec()); }
    /* Clears only the sign bits by masking with -0.0, e.g. (-3.5, 2.0) becomes (3.5, 2.0). */
    friend S_Sample abs (S_Sample a) noexcept { return _mm_andnot_pd (_mm_set1_pd (-0.0), a.vec()); }
};

static_assert (sizeof (S_Sample) == 16 && alignof (S_Sample) == 16);
