// The folded sums of a symmetric kernel, written once for every register layout. Deliberately
// without an include guard: vfilters_HalfBand.h includes this inside vfilters_detail for the
// baseline instruction set, and vfilters_HalfBand.cpp includes it a second time inside its AVX
// region, so that the sums over 256-bit vectors are built for AVX like the functions that call
// them. A function built for the baseline passes such a vector in memory, one built for AVX in
// a register: the two must never call each other with one.

/** (history[i] + mirror[-i]) * kernel[i]: one tap of a kernel that reads the same from both
    ends, applied to the two values it meets (mirror points at the window's last value). */
template <typename L>
[[gnu::always_inline]] inline typename L::Vec foldedTerm (const typename L::Elem* history,
                                                          const typename L::Elem* mirror,
                                                          const typename L::Elem* kernel, unsigned i) noexcept
{
    return L::mul (L::add (L::load (history + i), L::load (mirror - i)), L::tap (kernel + i));
}

/** The folded sum of a symmetric kernel of n taps: half the products of the plain sum. One
    order of operations for every register layout, so a window's sum has the same bits in
    each. */
template <typename L>
[[gnu::always_inline]] inline typename L::Vec foldedSum (const typename L::Elem* history,
                                                         const typename L::Elem* kernel, unsigned n) noexcept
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

/** The folded sums of count windows of a run, Wide::windows at a time and the rest one by
    one in Single; window j starts j values below first, its sum goes to out[j * stride]. A
    branch length known here (fixed) unrolls fully, every load at a fixed offset. */
template <typename Wide, typename Single, unsigned fixed>
[[gnu::always_inline]] inline void symmetricRun (const typename Wide::Elem* first, const typename Wide::Elem* kernel,
                                                 unsigned n, unsigned count, typename Wide::Elem* out,
                                                 unsigned stride) noexcept
{
    if constexpr (fixed != 0)
        n = fixed;
    constexpr unsigned windows = Wide::windows;
    unsigned j = 0;
    for (; j + windows <= count; j += windows)
    {
        // The taps' addresses are left to each pass: computed once for the whole run, they
        // would not all fit the registers and would be reloaded from the stack.
        const typename Wide::Elem* taps = kernel;
        __asm__ volatile("" : "+r"(taps));
        // Windows j to j + windows - 1 lie one value apart: one unaligned load reads them all.
        Wide::store (foldedSum<Wide> (first - j - (windows - 1), taps, n), out + j * stride, stride);
    }
    for (; j < count; ++j)
        out[j * stride] = typename Wide::Elem (foldedSum<Single> (first - j, kernel, n));
}
