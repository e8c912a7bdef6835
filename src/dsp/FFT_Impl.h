#pragma once

#include "dsp/FFT_Interface.h"
#include "dsp/pffft_wrapper.h"

/** The back end over the kernel of element type T: float (FFT_Float_Impl, converting to and
    from double around the kernel) or double (FFT_Double_Impl). The kernel only ever sees the
    three aligned buffers owned here. */
template <typename T> class FFT_Impl final : public FFT_Interface
{
public:
    explicit FFT_Impl (int n);
    ~FFT_Impl() override;

    FFT_Impl (const FFT_Impl&) = delete;
    FFT_Impl& operator= (const FFT_Impl&) = delete;

    /** False when the buffers could not be allocated. */
    bool is_allocated() const noexcept;

    std::unique_ptr<FFT_Interface> clone() const override;
    void rfft_realtime (const arma::vec& input, arma::cx_vec& output) override;
    void irfft_realtime (const arma::cx_vec& input, arma::vec& output) override;
    void rfft_raw (const double* input, std::complex<double>* output, size_t inputLength) override;
    void irfft_raw (const std::complex<double>* input, double* output, size_t outputLength) override;
    void flush() override;
    int get_fft_size() const override { return n_fft; }
    float* float_input() noexcept override;
    const float* float_output() const noexcept override;
    void transform_float (bool forward) noexcept override;
    void forward_float_into (float* spectrum) noexcept override;

private:
    struct Buffer
    {
        T* data = nullptr;
        size_t count = 0;
    };

    // A transform needs a set-up and an even size of at least 2.
    bool can_transform() const noexcept;
    void inverse (const std::complex<double>* input, size_t bins, bool useNyquist, double* output, size_t outputLength);
    void allocate (Buffer& buffer);
    /** The transform from the input to the output buffer; a backward one overwrites the input. */
    void run (bool forward) noexcept;

    int n_fft = 0;
    PFFFTBase<T> engine;
    Buffer input_buffer, output_buffer, work_buffer;
};

using FFT_Float_Impl = FFT_Impl<float>;
using FFT_Double_Impl = FFT_Impl<double>;
