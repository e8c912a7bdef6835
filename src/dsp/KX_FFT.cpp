#include "dsp/KX_FFT.h"

#include "dsp/FFT_Impl.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <emmintrin.h>

// glibc's vector maths (libmvec): four single-precision lanes, on any x86-64 processor.
extern "C"
{
    __m128 _ZGVbN4v_logf (__m128);
    __m128 _ZGVbN4v_expf (__m128);
    __m128 _ZGVbN4v_sinf (__m128);
    __m128 _ZGVbN4v_cosf (__m128);
}

namespace
{
// Magnitudes are floored before the logarithm so that a spectral zero stays finite (ln ≈ −27.63).
constexpr double minimumMagnitude = 1e-12;

/** The floored log magnitude; a single-precision back end keeps no more digits than
    single-precision maths gives. */
double logOfMagnitude (double magnitude, bool singlePrecision) noexcept
{
    magnitude = std::max (minimumMagnitude, magnitude);
    return singlePrecision ? double (std::log (float (magnitude))) : std::log (magnitude);
}

template <typename Impl> std::unique_ptr<FFT_Interface> makeBackend (int n)
{
    auto impl = std::make_unique<Impl> (n);
    if (! impl->is_allocated())
        return nullptr;
    return impl;
}
} // namespace

KX_FFT::KX_FFT() = default;
KX_FFT::~KX_FFT() = default;

KX_FFT::KX_FFT (const KX_FFT& other) : KX_FFT()
{
    *this = other;
}

KX_FFT& KX_FFT::operator= (const KX_FFT& other)
{
    if (this == &other)
        return *this;
    n_fft = other.n_fft;
    initialized = other.initialized;
    minimum_phase_enabled = other.minimum_phase_enabled;
    single_precision = other.single_precision;
    backend = other.backend != nullptr ? other.backend->clone() : nullptr;
    if (other.initialized)
    {
        half_spectrum = other.half_spectrum;
        cepstrum = other.cepstrum;
    }
    return *this;
}

KX_FFT::KX_FFT (KX_FFT&& other) noexcept : KX_FFT()
{
    swap (*this, other);
}

KX_FFT& KX_FFT::operator= (KX_FFT&& other) noexcept
{
    swap (*this, other);
    return *this;
}

void swap (KX_FFT& a, KX_FFT& b) noexcept
{
    using std::swap;
    swap (a.backend, b.backend);
    swap (a.n_fft, b.n_fft);
    swap (a.initialized, b.initialized);
    swap (a.minimum_phase_enabled, b.minimum_phase_enabled);
    swap (a.single_precision, b.single_precision);
    a.half_spectrum.swap (b.half_spectrum);
    a.cepstrum.swap (b.cepstrum);
}

void KX_FFT::init (int fft_size, bool enable_minimum_phase, FFT_Precision precision)
{
    auto fresh = precision != FFT_PRECISION_FLOAT ? makeBackend<FFT_Double_Impl> (fft_size)
                                                  : makeBackend<FFT_Float_Impl> (fft_size);
    backend = std::move (fresh);
    n_fft = fft_size;
    minimum_phase_enabled = enable_minimum_phase;
    single_precision = precision == FFT_PRECISION_FLOAT;
    if (backend == nullptr)
    {
        initialized = false;
        return;
    }

    // Only the minimum-phase conversion needs work columns; it runs each step in place.
    const arma::uword n = arma::uword (std::max (fft_size, 0));
    if (enable_minimum_phase)
    {
        half_spectrum.zeros (n / 2 + 1);
        cepstrum.zeros (n);
    }
    else
    {
        half_spectrum.reset();
        cepstrum.reset();
    }
    initialized = true;
    backend->flush();
}

void KX_FFT::rfft_realtime (const arma::vec& input, arma::cx_vec& output) const
{
    if (backend != nullptr)
        backend->rfft_realtime (input, output);
}

void KX_FFT::irfft_realtime (const arma::cx_vec& input, arma::vec& output) const
{
    if (backend != nullptr)
        backend->irfft_realtime (input, output);
}

void KX_FFT::rfft_raw (const double* input, std::complex<double>* output, size_t input_length) const
{
    if (backend != nullptr)
        backend->rfft_raw (input, output, input_length);
}

void KX_FFT::irfft_raw (const std::complex<double>* input, double* output, size_t output_length) const
{
    if (backend != nullptr)
        backend->irfft_raw (input, output, output_length);
}

bool KX_FFT::can_convert_minimum_phase() const noexcept
{
    return initialized && backend != nullptr && minimum_phase_enabled && n_fft >= 2;
}

void KX_FFT::minimum_phase_realtime (const arma::vec& input, arma::vec& output, arma::vec& scratch,
                                     int requested_fft_size, bool half_length) const
{
    const int size = requested_fft_size <= 0 ? n_fft : next_power_of_2 (requested_fft_size);
    if (size != n_fft || ! can_convert_minimum_phase())
        return;

    const arma::uword N = arma::uword (n_fft);
    const arma::uword bins = N / 2 + 1;
    const arma::uword len = half_length ? input.n_elem / 2 : input.n_elem;
    const arma::uword count = std::min (N, len);
    if (scratch.n_elem < bins || output.n_elem < count)
        return;

    // The back end zero-pads a short input itself.
    backend->rfft_raw (input.memptr(), half_spectrum.memptr(), std::min (N, input.n_elem));
    for (arma::uword k = 0; k < bins; ++k)
    {
        // sqrt of the squared parts: no overflow to guard against here, so no hypot.
        const double re = half_spectrum[k].real(), im = half_spectrum[k].imag();
        half_spectrum[k] = {logOfMagnitude (std::sqrt (re * re + im * im), single_precision), 0.0};
    }
    minimum_phase_from_log_magnitudes (output, count);
}

void KX_FFT::minimum_phase_from_magnitudes (const double* magnitudes, arma::vec& output, arma::uword count) const
{
    count = std::min (count, arma::uword (std::max (n_fft, 0)));
    if (! can_convert_minimum_phase() || output.n_elem < count)
        return;
    if (single_precision && backend->float_input() != nullptr)
    {
        minimum_phase_in_single_precision (magnitudes, output, count);
        return;
    }
    for (arma::uword k = 0; k < half_spectrum.n_elem; ++k)
        half_spectrum[k] = {logOfMagnitude (magnitudes[k], single_precision), 0.0};
    minimum_phase_from_log_magnitudes (output, count);
}

void KX_FFT::minimum_phase_in_single_precision (const double* magnitudes, arma::vec& output, arma::uword count) const
{
    // The steps of minimum_phase_from_log_magnitudes in the back end's own buffers: the
    // transforms see the same single-precision values without the double-precision columns
    // between them (the scalings by 1/N and 2 are exact in either).
    const int N = n_fft;
    float* in = backend->float_input();
    const float* out = backend->float_output();
    // Half spectra are packed as bin 0, bin N/2, then the other bins' real and imaginary parts.
    in[0] = float (logOfMagnitude (magnitudes[0], true));
    in[1] = float (logOfMagnitude (magnitudes[N / 2], true));
    // The logarithms four bins at a time, by vector maths as accurate as the scalar kind to a
    // few units in the last place: the kernel is as good either way.
    const __m128d floor = _mm_set1_pd (minimumMagnitude);
    int k = 1;
    for (; k + 3 < N / 2; k += 4)
    {
        const __m128 low = _mm_cvtpd_ps (_mm_max_pd (_mm_loadu_pd (magnitudes + k), floor));
        const __m128 high = _mm_cvtpd_ps (_mm_max_pd (_mm_loadu_pd (magnitudes + k + 2), floor));
        const __m128 logs = _ZGVbN4v_logf (_mm_movelh_ps (low, high));
        _mm_storeu_ps (in + 2 * k, _mm_unpacklo_ps (logs, _mm_setzero_ps()));
        _mm_storeu_ps (in + 2 * k + 4, _mm_unpackhi_ps (logs, _mm_setzero_ps()));
    }
    for (; k < N / 2; ++k)
    {
        in[2 * k] = float (logOfMagnitude (magnitudes[k], true));
        in[2 * k + 1] = 0.0f;
    }
    backend->transform_float (false);

    const float scale = 1.0f / float (N), folded = 2.0f / float (N);
    in[0] = out[0] * scale;
    for (int j = 1; j < N / 2; ++j)
        in[j] = out[j] * folded;
    in[N / 2] = out[N / 2] * scale;
    std::fill (in + N / 2 + 1, in + N, 0.0f);
    backend->transform_float (true);

    // Bins 0 and N/2 have no phase.
    in[0] = std::exp (out[0]);
    in[1] = std::exp (out[1]);
    k = 1;
    for (; k + 3 < N / 2; k += 4)
    {
        const __m128 a = _mm_loadu_ps (out + 2 * k), b = _mm_loadu_ps (out + 2 * k + 4);
        const __m128 re = _mm_shuffle_ps (a, b, _MM_SHUFFLE (2, 0, 2, 0));
        const __m128 im = _mm_shuffle_ps (a, b, _MM_SHUFFLE (3, 1, 3, 1));
        const __m128 m = _ZGVbN4v_expf (re);
        const __m128 x = _mm_mul_ps (m, _ZGVbN4v_cosf (im)), y = _mm_mul_ps (m, _ZGVbN4v_sinf (im));
        _mm_storeu_ps (in + 2 * k, _mm_unpacklo_ps (x, y));
        _mm_storeu_ps (in + 2 * k + 4, _mm_unpackhi_ps (x, y));
    }
    for (; k < N / 2; ++k)
    {
        const float m = std::exp (out[2 * k]), p = out[2 * k + 1];
        in[2 * k] = m * std::cos (p);
        in[2 * k + 1] = m * std::sin (p);
    }
    backend->transform_float (false);

    const double outputScale = 1.0 / double (N);
    for (arma::uword i = 0; i < count; ++i)
        output[i] = double (out[i]) * outputScale;
}

void KX_FFT::minimum_phase_from_log_magnitudes (arma::vec& output, arma::uword count) const
{
    const arma::uword N = arma::uword (n_fft);
    const arma::uword bins = N / 2 + 1;
    backend->irfft_raw (half_spectrum.memptr(), cepstrum.memptr(), N);

    // Folding the real cepstrum onto positive quefrencies makes the phase minimum.
    for (arma::uword j = 1; j < N / 2; ++j)
        cepstrum[j] = 2.0 * cepstrum[j];
    std::fill (cepstrum.begin() + N / 2 + 1, cepstrum.end(), 0.0);

    backend->rfft_raw (cepstrum.memptr(), half_spectrum.memptr(), N / 2 + 1);
    for (arma::uword k = 0; k < bins; ++k)
    {
        // exp of a complex number, without the special cases of a general complex exp
        // (the log magnitudes are finite).
        const double re = half_spectrum[k].real(), phase = half_spectrum[k].imag();
        if (single_precision)
        {
            const float m = std::exp (float (re)), p = float (phase);
            half_spectrum[k] = {double (m * std::cos (p)), double (m * std::sin (p))};
        }
        else
        {
            const double m = std::exp (re);
            half_spectrum[k] = {m * std::cos (phase), m * std::sin (phase)};
        }
    }
    backend->irfft_raw (half_spectrum.memptr(), cepstrum.memptr(), N);

    std::copy_n (cepstrum.memptr(), count, output.memptr());
}

void KX_FFT::flush()
{
    if (! initialized)
        return;
    if (backend != nullptr)
        backend->flush();
    half_spectrum.zeros();
    cepstrum.zeros();
}

int KX_FFT::get_fft_size() const
{
    return backend != nullptr ? backend->get_fft_size() : 0;
}

bool KX_FFT::is_valid_fft_size (int n)
{
    return n >= 32 && (n & (n - 1)) == 0;
}

int KX_FFT::next_power_of_2 (int n)
{
    constexpr int smallest = 32, largest = 1 << 30;
    if (n <= 1)
        return smallest;
    if (n > largest)
        return largest;
    int p = 1;
    while (p < n)
        p *= 2;
    return std::max (p, smallest);
}

arma::vec KX_FFT::rfftfreq (int n, double d)
{
    if (n < 0)
        return {};
    arma::vec freqs (arma::uword (n / 2 + 1));
    const double factor = 1.0 / (double (n) * d);
    for (arma::uword k = 0; k < freqs.n_elem; ++k)
        freqs[k] = double (k) * factor;
    return freqs;
}
