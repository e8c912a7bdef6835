/*
 * Runs a real FFT of size N over one aligned kernel set-up and three owned buffers. Each buffer
 * holds N + 2 elements of T. Double-precision calls convert into the input buffer, run the
 * transform, and unpack the ordered layout (r0, r(N/2), r1, i1, …) into N/2 + 1 complex bins, or
 * pack bins back and scale by 1/N. Every transform first checks can_transform and does nothing
 * when the set-up, allocation or size is unusable. For T = float, the float_* calls expose the
 * same buffers and kernel directly.
 */
#include "dsp/FFT_Impl.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

template <typename T> FFT_Impl<T>::FFT_Impl (int n) : n_fft (n)
{
    engine.new_setup (n, PFFFTBase<T>::REAL);
    allocate (input_buffer);
    allocate (output_buffer);
    allocate (work_buffer);
}

template <typename T> FFT_Impl<T>::~FFT_Impl()
{
    for (auto* b : {&input_buffer, &output_buffer, &work_buffer})
        PFFFTBase<T>::aligned_free (b->data);
    engine.destroy_setup();
}

template <typename T> void FFT_Impl<T>::allocate (Buffer& buffer)
{
    // Two floats past N let the single-precision kernel run its plan on the buffers directly.
    const size_t count = size_t (std::max (n_fft, 0)) + 2;
    // If allocation fails, count stays 0 and data stays null. is_allocated is then false, so every
    // transform becomes a no-op instead of touching memory.
    buffer.data = static_cast<T*> (PFFFTBase<T>::aligned_malloc (sizeof (T) * std::max<size_t> (count, 1)));
    buffer.count = buffer.data != nullptr ? count : 0;
}

template <typename T> bool FFT_Impl<T>::is_allocated() const noexcept
{
    return input_buffer.data != nullptr && output_buffer.data != nullptr && work_buffer.data != nullptr;
}

template <typename T> bool FFT_Impl<T>::can_transform() const noexcept
{
    return engine.has_setup() && is_allocated() && n_fft >= 2 && (n_fft % 2) == 0;
}

template <typename T> std::unique_ptr<FFT_Interface> FFT_Impl<T>::clone() const
{
    // The copy starts at size 0 and then takes the source's size, set-up kind and buffer contents.
    // It therefore does not depend on the constructor for sizes.
    auto copy = std::make_unique<FFT_Impl<T>> (0);
    copy->n_fft = n_fft;
    copy->engine.new_setup (engine.setup_size, static_cast<typename PFFFTBase<T>::Transform> (engine.setup_kind));
    const Buffer* from[] = {&input_buffer, &output_buffer, &work_buffer};
    Buffer* to[] = {&copy->input_buffer, &copy->output_buffer, &copy->work_buffer};
    for (int i = 0; i < 3; ++i)
    {
        PFFFTBase<T>::aligned_free (to[i]->data);
        to[i]->data =
            static_cast<T*> (PFFFTBase<T>::aligned_malloc (sizeof (T) * std::max<size_t> (from[i]->count, 1)));
        to[i]->count = to[i]->data != nullptr ? from[i]->count : 0;
        if (to[i]->count > 0)
            std::memcpy (to[i]->data, from[i]->data, sizeof (T) * to[i]->count);
    }
    return copy;
}

template <typename T> void FFT_Impl<T>::rfft_raw (const double* input, std::complex<double>* output, size_t inputLength)
{
    if (! can_transform())
        return;
    const int N = n_fft;
    T* in = input_buffer.data;
    // Input shorter than N is zero-padded and longer input is truncated.
    const size_t count = std::min (inputLength, size_t (N));
    for (size_t i = 0; i < count; ++i)
        in[i] = static_cast<T> (input[i]);
    std::fill (in + count, in + N, T (0));

    run (true);

    // Bins 1 … N/2 − 1 are interleaved (re, im) on both sides: one flat, vectorisable run.
    const T* out = output_buffer.data;
    output[0] = {double (out[0]), 0.0};
    double* flat = reinterpret_cast<double*> (output);
    for (int i = 2; i < N; ++i)
        flat[i] = double (out[i]);
    output[N / 2] = {double (out[1]), 0.0};
}

template <typename T>
void FFT_Impl<T>::inverse (const std::complex<double>* input, size_t bins, bool useNyquist, double* output,
                           size_t outputLength)
{
    if (! can_transform())
        return;
    const int N = n_fft;
    T* in = input_buffer.data;
    // Only a short or Nyquist-less spectrum leaves slots unwritten.
    if (! useNyquist || bins < size_t (N / 2))
        std::fill (in, in + N, T (0));
    if (bins > 0)
        in[0] = static_cast<T> (input[0].real());
    if (useNyquist)
        in[1] = static_cast<T> (input[N / 2].real());
    const size_t m = std::min (bins, size_t (N / 2));
    const double* flat = reinterpret_cast<const double*> (input);
    // Copies bins 1 to m − 1. For N = 8, bins = 3 and no Nyquist, in becomes X0.re, 0, X1.re,
    // X1.im, X2.re, X2.im, 0, 0.
    for (size_t i = 2; i < 2 * m; ++i)
        in[i] = static_cast<T> (flat[i]);

    run (false);

    // The kernel's backward transform is unscaled, so this factor makes forward then inverse
    // return the original samples.
    const double scale = 1.0 / double (N);
    const T* out = output_buffer.data;
    const size_t count = std::min (outputLength, size_t (N));
    for (size_t i = 0; i < count; ++i)
        output[i] = double (out[i]) * scale;
}

template <typename T>
void FFT_Impl<T>::irfft_raw (const std::complex<double>* input, double* output, size_t outputLength)
{
    inverse (input, size_t (n_fft / 2 + 1), true, output, outputLength);
}

template <typename T> void FFT_Impl<T>::rfft_realtime (const arma::vec& input, arma::cx_vec& output)
{
    // If the output column is too short, nothing is written and no error is reported.
    if (output.n_elem >= size_t (n_fft / 2 + 1))
        rfft_raw (input.memptr(), output.memptr(), input.n_elem);
}

template <typename T> void FFT_Impl<T>::irfft_realtime (const arma::cx_vec& input, arma::vec& output)
{
    // Only a full half spectrum carries a Nyquist bin.
    if (output.n_elem >= size_t (n_fft))
        inverse (input.memptr(), input.n_elem, input.n_elem == size_t (n_fft / 2 + 1), output.memptr(), size_t (n_fft));
}

template <typename T> void FFT_Impl<T>::flush()
{
    for (auto* b : {&input_buffer, &output_buffer, &work_buffer})
        if (b->data != nullptr)
            std::fill (b->data, b->data + b->count, T (0));
}

template <typename T> float* FFT_Impl<T>::float_input() noexcept
{
    // Double precision always returns null, so callers must check before writing.
    if constexpr (std::is_same_v<T, float>)
        return can_transform() ? input_buffer.data : nullptr;
    return nullptr;
}

template <typename T> const float* FFT_Impl<T>::float_output() const noexcept
{
    if constexpr (std::is_same_v<T, float>)
        return can_transform() ? output_buffer.data : nullptr;
    return nullptr;
}

template <typename T> void FFT_Impl<T>::transform_float (bool forward) noexcept
{
    if constexpr (std::is_same_v<T, float>)
        if (can_transform())
            run (forward);
}

template <typename T> void FFT_Impl<T>::forward_float_into (float* spectrum) noexcept
{
    if constexpr (std::is_same_v<T, float>)
        if (can_transform())
            fftf_transform_padded (engine.kernel_setup, input_buffer.data, spectrum, FFTF_FORWARD);
}

template <typename T> void FFT_Impl<T>::run (bool forward) noexcept
{
    if constexpr (std::is_same_v<T, float>)
        fftf_transform_padded (engine.kernel_setup, input_buffer.data, output_buffer.data,
                               forward ? FFTF_FORWARD : FFTF_BACKWARD);
    else
        engine.transform_ordered (input_buffer.data, output_buffer.data, work_buffer.data,
                                  forward ? PFFFTBase<T>::FORWARD : PFFFTBase<T>::BACKWARD);
}

// Both instantiations are compiled here because the member definitions are not in the header.
template class FFT_Impl<float>;
template class FFT_Impl<double>;
