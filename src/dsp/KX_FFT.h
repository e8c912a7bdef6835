#pragma once

#include "dsp/FFT_Interface.h"

#include <armadillo>

#include <algorithm>
#include <complex>
#include <cstddef>
#include <memory>

/** Real FFT of one size N (a power of two of at least 32 in every use) on Armadillo columns,
    plus the minimum-phase conversion of an impulse response by the folded cepstrum.

    init allocates everything; the transforms, minimum_phase_realtime and flush allocate
    nothing and write output columns in place without resizing them. The transforms are const
    but write the back end's buffers and the work columns, so an object serves one thread at
    a time (the audio thread in the limiter). Without a back end, or with an output column
    shorter than documented, a transform does nothing. */
class KX_FFT
{
public:
    KX_FFT();
    ~KX_FFT();
    KX_FFT (const KX_FFT& other);
    KX_FFT& operator= (const KX_FFT& other);
    KX_FFT (KX_FFT&& other) noexcept;
    KX_FFT& operator= (KX_FFT&& other) noexcept;

    /** Builds the back end (double kernel for a non-zero precision, else the float kernel)
        and sizes every column for N = fft_size, taken unchanged. May be repeated. */
    void init (int fft_size, bool enable_minimum_phase, FFT_Precision precision);

    /** Forward transform of the first min(input size, N) samples, zero-padded, into N/2 + 1
        bins; output must hold at least N/2 + 1 elements. Unscaled. */
    void rfft_realtime (const arma::vec& input, arma::cx_vec& output) const;

    /** Inverse transform of a half spectrum into N samples scaled by 1/N; output must hold at
        least N. The Nyquist bin is read only when input holds exactly N/2 + 1 bins. */
    void irfft_realtime (const arma::cx_vec& input, arma::vec& output) const;

    /** As rfft_realtime on plain arrays: reads min(input_length, N) samples, writes N/2 + 1 bins. */
    void rfft_raw (const double* input, std::complex<double>* output, size_t input_length) const;

    /** As irfft_realtime on plain arrays: reads N/2 + 1 bins, writes min(output_length, N) samples. */
    void irfft_raw (const std::complex<double>* input, double* output, size_t output_length) const;

    /** The single-precision back end's input and output buffers (N floats, ordered layout:
        r0, r(N/2), r1, i1, …) and their transform in place, forward or backward, unscaled;
        null pointers and no transform for a double-precision back end or none. */
    float* float_input() const noexcept { return backend != nullptr ? backend->float_input() : nullptr; }
    const float* float_output() const noexcept { return backend != nullptr ? backend->float_output() : nullptr; }
    void transform_float (bool forward) const noexcept
    {
        if (backend != nullptr)
            backend->transform_float (forward);
    }
    void forward_float_into (float* spectrum) const noexcept
    {
        if (backend != nullptr)
            backend->forward_float_into (spectrum);
    }

    /** Replaces an impulse response by the minimum-phase response with the same magnitude
        spectrum. requested_fft_size ≤ 0 means N; another value is rounded up to a power of two
        and must then equal N, or nothing happens. scratch must hold N/2 + 1 elements; output
        receives min(N, len) samples, len being the input size, halved when half_length is set.
        Needs init with minimum phase enabled; otherwise the output is left untouched. */
    void minimum_phase_realtime (const arma::vec& input, arma::vec& output, arma::vec& scratch, int requested_fft_size,
                                 bool half_length) const;

    /** minimum_phase_realtime of an input known only by the magnitudes of its N/2 + 1 bins:
        writes the first count samples (at most N) of the minimum-phase response. */
    void minimum_phase_from_magnitudes (const double* magnitudes, arma::vec& output, arma::uword count) const;

    /** Zeroes the back end's buffers and every work column; nothing before init. */
    void flush();

    /** The back end's N, or 0 without a back end. */
    int get_fft_size() const;
    int get_rfft_output_size() const { return n_fft / 2 + 1; }

    /** True when n ≥ 32 and n is a power of two. */
    static bool is_valid_fft_size (int n);
    /** The smallest power of two ≥ n, at least 32 (and at most 2^30). */
    static int next_power_of_2 (int n);
    /** The n/2 + 1 bin frequencies k / (n·d); with d = 1 / rate they are in Hz. */
    static arma::vec rfftfreq (int n, double d);

    /** Rotates left by floor(n/2), so element floor(n/2) becomes element 0. */
    template <typename T> static void ifftshift (arma::Col<T>& column)
    {
        const arma::uword n = column.n_elem;
        if (n < 2)
            return;
        std::rotate (column.begin(), column.begin() + n / 2, column.end());
    }

    void check_initialized() const {}
    void check_minimum_phase_enabled() const {}

    friend void swap (KX_FFT& a, KX_FFT& b) noexcept;

private:
    std::unique_ptr<FFT_Interface> backend;
    int n_fft = 0;
    bool initialized = false;
    bool minimum_phase_enabled = false;
    /** The float back end: the minimum-phase conversion's log and exp in float suffice. */
    bool single_precision = false;

    /** Minimum-phase work columns (empty without it): the spectrum, log spectrum and
        exponential in turn, and the cepstrum, folded cepstrum and result in turn. */
    mutable arma::cx_vec half_spectrum;
    mutable arma::vec cepstrum;

    bool can_convert_minimum_phase() const noexcept;
    /** minimum_phase_from_magnitudes on a single-precision back end, in its own buffers. */
    void minimum_phase_in_single_precision (const double* magnitudes, arma::vec& output, arma::uword count) const;
    /** The rest of the conversion once half_spectrum holds the log magnitudes. */
    void minimum_phase_from_log_magnitudes (arma::vec& output, arma::uword count) const;
};
