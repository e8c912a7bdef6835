#pragma once

#include <armadillo>

#include <complex>
#include <cstddef>
#include <memory>

enum FFT_Precision
{
    FFT_PRECISION_FLOAT = 0,
    FFT_PRECISION_DOUBLE = 1
};

/** A real FFT back end of one size N: forward unscaled into N/2 + 1 bins, inverse scaled by
    1/N. The transforms write only the back end's own buffers and the caller's output, and
    allocate nothing; output columns must already hold the sizes KX_FFT documents. */
class FFT_Interface
{
public:
    virtual ~FFT_Interface() = default;
    virtual std::unique_ptr<FFT_Interface> clone() const = 0;
    virtual void rfft_realtime (const arma::vec& input, arma::cx_vec& output) = 0;
    virtual void irfft_realtime (const arma::cx_vec& input, arma::vec& output) = 0;
    virtual void rfft_raw (const double* input, std::complex<double>* output, size_t inputLength) = 0;
    virtual void irfft_raw (const std::complex<double>* input, double* output, size_t outputLength) = 0;
    virtual void flush() = 0;

    /** A single-precision back end's own buffers, for a caller that fills the input and reads
        the output in place, without the conversions through double (null for double
        precision): N floats each, in the ordered layout (real: r0, r(N/2), r1, i1, …). */
    virtual float* float_input() noexcept { return nullptr; }
    virtual const float* float_output() const noexcept { return nullptr; }
    /** Transforms float_input into float_output, forward or backward, unscaled. A backward
        transform leaves float_input undefined. */
    virtual void transform_float (bool /*forward*/) noexcept {}
    /** The forward transform_float into the caller's spectrum of N + 2 floats instead of
        float_output: its first N floats in the ordered layout, the last two undefined. */
    virtual void forward_float_into (float* /*spectrum*/) noexcept {}
    virtual int get_fft_size() const = 0;
};
