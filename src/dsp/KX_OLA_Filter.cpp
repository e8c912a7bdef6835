#include "dsp/KX_OLA_Filter.h"

#include "dsp/vfilters.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <type_traits>

#include <immintrin.h>

namespace
{
// Bins closer than this count as the same curve, so a curve recomputed with rounding noise
// does not rebuild the kernel.
constexpr double curveTolerance = 1e-9;

bool hasKernel (const KX_OLA_Filter::FilterState& state)
{
    return std::any_of (state.kernel_spectrum.begin(), state.kernel_spectrum.end(),
                        [] (const std::complex<float>& c) { return c != 0.0f; });
}

// 2^round(log2(ratio)), within 1 … 2^30.
int powerOfTwoNear (double ratio)
{
    const double p = std::round (std::log2 (ratio));
    return 1 << (std::isfinite (p) ? int (std::clamp (p, 0.0, 30.0)) : 0);
}

/** The real part of (a + ib)(c + id), rounded as convolve_transformed_chunk rounds it. */
double real_of_product (double a, double b, double c, double d) noexcept
{
    return a * c + -(b * d);
}

/** Bins from to N/2 - 1 of x times h into in, one bin per register and in double precision,
    as convolve_transformed_chunk multiplies; all three interleave real and imaginary parts. */
void multiply_inner_bins (const float* x, const float* h, float* in, int N, int from = 1) noexcept
{
    const __m128d negateLow = _mm_set_pd (0.0, -0.0);
    for (int k = from; k < N / 2; ++k)
    {
        const __m128d ab = _mm_cvtps_pd (_mm_castpd_ps (_mm_load_sd (reinterpret_cast<const double*> (x + 2 * k))));
        const __m128d cd = _mm_cvtps_pd (_mm_castpd_ps (_mm_load_sd (reinterpret_cast<const double*> (h + 2 * k))));
        const __m128d cc = _mm_unpacklo_pd (cd, cd), dd = _mm_unpackhi_pd (cd, cd);
        const __m128d signedT = _mm_xor_pd (_mm_mul_pd (_mm_shuffle_pd (ab, ab, 1), dd), negateLow);
        const __m128 product = _mm_cvtpd_ps (_mm_add_pd (_mm_mul_pd (ab, cc), signedT));
        _mm_store_sd (reinterpret_cast<double*> (in + 2 * k), _mm_castps_pd (product));
    }
}

/** multiply_inner_bins two bins per register, for processors with AVX: the same products and
    sums in each lane (no fused multiply-add), so the same bits. */
ORVEL_AVX void multiply_inner_bins_avx (const float* x, const float* h, float* in, int N) noexcept
{
    const __m256d negateReal = _mm256_set_pd (0.0, -0.0, 0.0, -0.0);
    int k = 1;
    for (; k + 1 < N / 2; k += 2)
    {
        const __m256d ab = _mm256_cvtps_pd (_mm_loadu_ps (x + 2 * k));
        const __m256d cd = _mm256_cvtps_pd (_mm_loadu_ps (h + 2 * k));
        const __m256d cc = _mm256_permute_pd (cd, 0x0), dd = _mm256_permute_pd (cd, 0xf);
        const __m256d signedT = _mm256_xor_pd (_mm256_mul_pd (_mm256_permute_pd (ab, 0x5), dd), negateReal);
        _mm_storeu_ps (in + 2 * k, _mm256_cvtpd_ps (_mm256_add_pd (_mm256_mul_pd (ab, cc), signedT)));
    }
    multiply_inner_bins (x, h, in, N, k);
}

/** older + out · scale in double precision, four values per register for processors with AVX
    (older read as zeros when silent, the sum rounded to single precision for a float
    destination): add_inverse_to_history's sums, the same bits. Reads each older value before
    the destination value of the same index is written, so older may run ahead of it. */
template <typename Destination>
ORVEL_AVX void add_scaled_avx (const float* older, const float* out, double scale, bool silent,
                               Destination* destination, int n) noexcept
{
    const __m256d s = _mm256_set1_pd (scale);
    int j = 0;
    for (; j + 4 <= n; j += 4)
    {
        const __m256d first = silent ? _mm256_setzero_pd() : _mm256_cvtps_pd (_mm_loadu_ps (older + j));
        const __m256d sum = _mm256_add_pd (first, _mm256_mul_pd (_mm256_cvtps_pd (_mm_loadu_ps (out + j)), s));
        if constexpr (std::is_same_v<Destination, float>)
            _mm_storeu_ps (destination + j, _mm256_cvtpd_ps (sum));
        else
            _mm256_storeu_pd (destination + j, sum);
    }
    for (; j < n; ++j)
        destination[j] = Destination ((silent ? 0.0 : double (older[j])) + double (out[j]) * scale);
}

/** multiply_inner_bins in single precision, two bins per register: enough for a filter whose
    output may differ from the double-precision products in the last bits. */
void multiply_inner_bins_single (const float* x, const float* h, float* in, int N) noexcept
{
    const __m128 negateReal = _mm_set_ps (0.0f, -0.0f, 0.0f, -0.0f);
    int k = 1;
    for (; k + 1 < N / 2; k += 2)
    {
        // (a + bi)(c + di) = (a·c − b·d, b·c + a·d) for bins k and k + 1.
        const __m128 ab = _mm_loadu_ps (x + 2 * k), cd = _mm_loadu_ps (h + 2 * k);
        const __m128 cc = _mm_shuffle_ps (cd, cd, _MM_SHUFFLE (2, 2, 0, 0));
        const __m128 dd = _mm_shuffle_ps (cd, cd, _MM_SHUFFLE (3, 3, 1, 1));
        const __m128 ba = _mm_shuffle_ps (ab, ab, _MM_SHUFFLE (2, 3, 0, 1));
        const __m128 signedT = _mm_xor_ps (_mm_mul_ps (ba, dd), negateReal);
        _mm_storeu_ps (in + 2 * k, _mm_add_ps (_mm_mul_ps (ab, cc), signedT));
    }
    for (; k < N / 2; ++k)
    {
        const float a = x[2 * k], b = x[2 * k + 1], c = h[2 * k], d = h[2 * k + 1];
        in[2 * k] = a * c - b * d;
        in[2 * k + 1] = b * c + a * d;
    }
}
/** A transform's ordered output (bin 0, bin N/2, then the other bins' parts) as N/2 + 1
    complex bins. */
void unpack_ordered (const float* out, std::complex<float>* bins, int N) noexcept
{
    bins[0] = {out[0], 0.0f};
    for (int k = 1; k < N / 2; ++k)
        bins[k] = {out[2 * k], out[2 * k + 1]};
    bins[N / 2] = {out[1], 0.0f};
}
} // namespace

KX_OLA_Filter::KX_OLA_Filter() = default;

KX_OLA_Filter::KX_OLA_Filter (const KX_OLA_Filter& other)
{
    *this = other;
}

KX_OLA_Filter& KX_OLA_Filter::operator= (const KX_OLA_Filter& other)
{
    if (this == &other)
        return *this;
    samplerate = other.samplerate;
    block_size = other.block_size;
    overlap = other.overlap;
    filter_length = other.filter_length;
    hop_size = other.hop_size;
    conv_fft_size = other.conv_fft_size;
    phase_mode = other.phase_mode;
    latency = other.latency;
    work = other.work != nullptr ? std::make_shared<KX_OLA_Workspace> (*other.work) : nullptr;
    pending_block = other.pending_block;
    magnitudes_read = other.magnitudes_read;
    current_curve = other.current_curve;
    curve_set = other.curve_set;
    restarted = other.restarted;
    tail_length = other.tail_length;
    input_ring = other.input_ring;
    ring_length = other.ring_length;
    ring_pos = other.ring_pos;
    ring_filled = other.ring_filled;
    ring_chunks = other.ring_chunks;
    first_live_chunk = other.first_live_chunk;
    previous_block_spectrum = other.previous_block_spectrum;
    spectrum_of_last_pending = other.spectrum_of_last_pending;
    spectrum_precedes_pending = other.spectrum_precedes_pending;
    pending_fresh = other.pending_fresh;
    filter_states[0] = other.filter_states[0];
    filter_states[1] = other.filter_states[1];
    active_state = other.active_state;
    overlap_save = other.overlap_save;
    wide_products = other.wide_products;
    previous_block = other.previous_block;
    previous_silent = other.previous_silent;
    return *this;
}

int KX_OLA_Filter::get_blocksize (int sample_rate, int reference_rate, int reference_block)
{
    return powerOfTwoNear (double (reference_block) / double (reference_rate) * double (sample_rate));
}

int KX_OLA_Filter::init (int sample_rate, int reference_rate, int reference_block, const std::string& mode,
                         double new_overlap, const KX_OLA_Filter* share_with)
{
    const int b = powerOfTwoNear (double (sample_rate) / double (reference_rate) * double (reference_block));
    init (sample_rate, b, mode, new_overlap, share_with);
    return block_size;
}

void KX_OLA_Filter::init (int sample_rate, int new_block_size, const std::string& mode, double new_overlap,
                          const KX_OLA_Filter* share_with)
{
    // The FFT sizes equal the block size only for powers of two of at least 32.
    const int B =
        KX_FFT::is_valid_fft_size (new_block_size) ? new_block_size : KX_FFT::next_power_of_2 (new_block_size);
    const int H = new_overlap >= 0.875 ? B / 4 : (new_overlap >= 0.75 ? B / 2 : B);
    const int M = B;
    samplerate = sample_rate;
    block_size = B;
    overlap = new_overlap;
    filter_length = M;
    hop_size = H;
    magnitudes_read = std::numeric_limits<arma::uword>::max();

    const bool shared = share_with != nullptr && share_with != this && share_with->work != nullptr &&
                        share_with->work->fits (sample_rate, B, H);
    if (shared)
        work = share_with->work;
    else
    {
        // Never resize a workspace another filter still uses.
        if (work == nullptr || work.use_count() > 1)
            work = std::make_shared<KX_OLA_Workspace>();
        work->init (sample_rate, B, H);
    }
    const int Nc = work->conv_fft_size;
    const int Nb = work->analysis_fft_size;
    conv_fft_size = Nc;
    tail_length = M - 1;
    wide_products = vfilters_detail::cpuHasAvx();

    const auto u = [] (int n) { return static_cast<size_t> (n); };
    pending_block.assign (u (B), 0.0f);
    // Sized here so that storing the first curve after a flush needs no allocation.
    current_curve.zeros (arma::uword (Nb / 2 + 1));
    curve_set = false;
    setPhaseMode (mode);

    for (auto& state : filter_states)
    {
        state.kernel_spectrum.assign (u (Nc / 2 + 1), 0.0f);
        state.ola_history.assign (u (M - 1 + H), 0.0f);
        state.silent = true;
    }

    previous_block.assign (u (B), 0.0f);

    ring_chunks = (H + M - 2) / H + B / H + 1;
    ring_length = H * ring_chunks;
    input_ring.assign (u (ring_length), 0.0f);
    ring_pos = 0;
    active_state = 1;

    // A priming chunk whose convolution ends before the new block begins leaves nothing in
    // the history; those oldest chunks are skipped.
    const int P = ring_chunks - B / H;
    first_live_chunk = 0;
    while (first_live_chunk < P && (P - first_live_chunk - 1) * H > M - 2)
        ++first_live_chunk;
    // With one chunk per block and one live priming chunk, that chunk is the block before the
    // current one, whose transform the last eq_block computed: it is kept for a switch.
    if (H == B && P - first_live_chunk == 1)
        previous_block_spectrum.assign (u (Nc / 2 + 1), 0.0f);
    else
        previous_block_spectrum.clear();
    flush();
}

void KX_OLA_Filter::setPhaseMode (const std::string& mode)
{
    phase_mode = mode;
    if (mode == "minimum")
        latency = block_size - 1;
    else if (mode == "linear")
        latency = block_size + block_size / 2 - 1;
}

void KX_OLA_Filter::get_freqs (arma::vec& destination) const
{
    if (work != nullptr)
        destination = work->bin_freqs;
    else
        destination.reset();
}

void KX_OLA_Filter::flush()
{
    // The kernel moves into state 1, where a restart begins.
    if (active_state != 1)
        filter_states[1].kernel_spectrum = filter_states[active_state].kernel_spectrum;
    restarted = true;
    std::fill (pending_block.begin(), pending_block.end(), 0.0f);
    // Marked rather than cleared: the histories and the ring are large.
    for (auto& state : filter_states)
        state.silent = true;
    ring_filled = 0;
    ring_pos = 0;
    active_state = 1;
    previous_silent = true;
    spectrum_of_last_pending = spectrum_precedes_pending = pending_fresh = false;
}

void KX_OLA_Filter::share_kernel_designs()
{
    if (work != nullptr)
        work->share_designs = true;
}

//==============================================================================

void KX_OLA_Filter::_create_filter (const arma::cx_vec& curve)
{
    KX_OLA_Workspace& w = *work;
    auto& kernel = filter_states[active_state].kernel_spectrum;
    const bool minimum = phase_mode == "minimum";
    // Another filter on this workspace designed the kernel for this very curve just before.
    if (w.share_designs && w.shared_design_valid && w.shared_design_minimum == minimum &&
        w.shared_design_curve.n_elem == curve.n_elem && w.shared_design_kernel.size() == kernel.size() &&
        std::memcmp (w.shared_design_curve.memptr(), curve.memptr(), curve.n_elem * sizeof (curve[0])) == 0)
    {
        std::copy (w.shared_design_kernel.begin(), w.shared_design_kernel.end(), kernel.begin());
        return;
    }

    const arma::uword B = arma::uword (block_size);
    arma::vec& impulse = w.design_impulse;
    const arma::uword Nb = impulse.n_elem;

    if (minimum && Nb == B && curve.n_elem == Nb / 2 + 1)
    {
        // The minimum-phase design needs only the magnitudes of the centred, windowed response.
        // The periodic Hann window as long as the transform has three bins, so they are the
        // curve smoothed over neighbouring bins: no transforms to and from the response.
        magnitudes_of_windowed_curve (curve, w.design_scratch);
        w.block_fft.minimum_phase_from_magnitudes (w.design_scratch.memptr(), w.design_min_phase, B);
        kernel_from_response (w.design_min_phase.memptr(), true, kernel);
    }
    else
    {
        // A zero-phase curve gives a response centred on sample 0; centre it on Nb/2, then
        // window it in place (the windowed response is zero beyond B).
        w.block_fft.irfft_realtime (curve, impulse);
        std::rotate (impulse.begin(), impulse.begin() + Nb / 2, impulse.end());
        const arma::uword windowed = std::min (Nb, B);
        for (arma::uword i = 0; i < windowed; ++i)
            impulse[i] *= w.window[i];
        std::fill (impulse.begin() + windowed, impulse.end(), 0.0);

        if (minimum)
        {
            w.block_fft.minimum_phase_realtime (impulse, w.design_min_phase, w.design_scratch, -1, false);
            kernel_from_response (w.design_min_phase.memptr(), true, kernel);
        }
        else
        {
            kernel_from_response (impulse.memptr(), false, kernel);
        }
    }

    w.shared_design_valid = w.share_designs && w.shared_design_curve.n_elem == curve.n_elem &&
                            w.shared_design_kernel.size() == kernel.size();
    if (w.shared_design_valid)
    {
        std::copy (curve.begin(), curve.end(), w.shared_design_curve.begin());
        std::copy (kernel.begin(), kernel.end(), w.shared_design_kernel.begin());
        w.shared_design_minimum = minimum;
    }
}

void KX_OLA_Filter::magnitudes_of_windowed_curve (const arma::cx_vec& curve, arma::vec& magnitudes)
{
    // Centring the response multiplies bin k by (-1)^k, which the magnitudes drop; the window
    // 0.5 - 0.5 cos (2 pi n / N) mixes each bin with half of each neighbour's opposite sign.
    // Only the real parts of bins 0 and N/2 reach the response; the spectrum is conjugate
    // symmetric about both.
    const arma::uword last = curve.n_elem - 1;
    if (last < 1 || magnitudes.n_elem < curve.n_elem)
        return;
    const auto bin = [&] (arma::uword k)
    { return k == 0 || k == last ? std::complex<double> (curve[k].real(), 0.0) : curve[k]; };
    const auto magnitudeAt = [&] (arma::uword k)
    {
        const auto below = k == 0 ? std::conj (bin (1)) : bin (k - 1);
        const auto above = k == last ? std::conj (bin (last - 1)) : bin (k + 1);
        const auto smoothed = 0.5 * bin (k) + 0.25 * (below + above);
        // No overflow to guard against here, so no hypot.
        magnitudes[k] = std::sqrt (smoothed.real() * smoothed.real() + smoothed.imag() * smoothed.imag());
    };

    // Bins whose neighbours are inner bins too: the same operations, a bin per register and
    // two bins per pass.
    const double* c = reinterpret_cast<const double*> (curve.memptr());
    const __m128d half = _mm_set1_pd (0.5), quarter = _mm_set1_pd (0.25);
    const auto smoothedAt = [&] (arma::uword k)
    {
        const __m128d below = _mm_loadu_pd (c + 2 * k - 2), above = _mm_loadu_pd (c + 2 * k + 2);
        return _mm_add_pd (_mm_mul_pd (half, _mm_loadu_pd (c + 2 * k)),
                           _mm_mul_pd (quarter, _mm_add_pd (below, above)));
    };
    arma::uword k = 0;
    for (; k < std::min (arma::uword (2), last + 1); ++k)
        magnitudeAt (k);
    for (; k + 3 <= last; k += 2)
    {
        const __m128d a = smoothedAt (k), b = smoothedAt (k + 1);
        const __m128d aa = _mm_mul_pd (a, a), bb = _mm_mul_pd (b, b);
        _mm_storeu_pd (magnitudes.memptr() + k,
                       _mm_sqrt_pd (_mm_add_pd (_mm_unpacklo_pd (aa, bb), _mm_unpackhi_pd (aa, bb))));
    }
    for (; k <= last; ++k)
        magnitudeAt (k);
}

void KX_OLA_Filter::kernel_from_response (const double* response, bool fade_tail,
                                          std::vector<std::complex<float>>& kernel) const
{
    KX_OLA_Workspace& w = *work;
    const int B = block_size, N = conv_fft_size;
    const arma::vec& fade = w.tail_fade;
    const int T = fade_tail && B >= int (fade.n_elem) ? int (fade.n_elem) : 0;
    float* in = w.conv_fft.float_input();
    // Without a transform (its buffers failed to allocate) the kernel stays as it was.
    if (in == nullptr)
        return;

    // The first B samples, the minimum-phase ones faded out at the end, zero-padded, straight
    // into the transform's single-precision input: the values it would take from a padded
    // double-precision copy. Its bins are exact in single precision.
    for (int i = 0; i < B - T; ++i)
        in[i] = float (response[i]);
    for (int i = 0; i < T; ++i)
        in[B - T + i] = float (response[B - T + i] * fade[arma::uword (i)]);
    std::fill (in + B, in + N, 0.0f);
    w.conv_fft.transform_float (true);
    unpack_ordered (w.conv_fft.float_output(), kernel.data(), N);
}

void KX_OLA_Filter::chunk_transform (const double* chunk) const
{
    work->conv_fft.rfft_raw (chunk, work->chunk_spectrum.memptr(), size_t (hop_size));
}

void KX_OLA_Filter::convolve_transformed_chunk (FilterState& state, double* emitted)
{
    KX_OLA_Workspace& w = *work;
    const size_t bins = std::min (size_t (w.chunk_spectrum.n_elem), state.kernel_spectrum.size());
    const double* x = reinterpret_cast<const double*> (w.chunk_spectrum.memptr());
    const float* h = reinterpret_cast<const float*> (state.kernel_spectrum.data());
    double* y = reinterpret_cast<double*> (w.work_spectrum.memptr());
    // Complex products in double precision, one bin per register: (a + bi)(c + di).
    for (size_t k = 0; k < bins; ++k)
    {
        const __m128d ab = _mm_loadu_pd (x + 2 * k);
        const __m128d cc = _mm_set1_pd (double (h[2 * k]));
        const __m128d dd = _mm_set1_pd (double (h[2 * k + 1]));
        const __m128d ba = _mm_shuffle_pd (ab, ab, 1);
        // (a·c, b·c) + (−b·d, a·d)
        const __m128d t = _mm_mul_pd (ba, dd);
        const __m128d signedT = _mm_xor_pd (t, _mm_set_pd (0.0, -0.0));
        _mm_storeu_pd (y + 2 * k, _mm_add_pd (_mm_mul_pd (ab, cc), signedT));
    }
    w.conv_fft.irfft_realtime (w.work_spectrum, w.conv_out);

    // Add the chunk's convolution, emit the first H samples and drop them from the history,
    // in one pass.
    const int H = hop_size, M = filter_length;
    float* history = state.ola_history.data();
    const double* out = w.conv_out.memptr();
    if (state.silent)
    {
        // What the sums below give with a history of zeros.
        constexpr double zero = 0.0;
        if (emitted != nullptr)
            for (int j = 0; j < H; ++j)
                emitted[j] = zero + out[j];
        for (int j = 0; j < M - 1; ++j)
            history[j] = float (zero + out[j + H]);
        state.silent = false;
    }
    else
    {
        if (emitted != nullptr)
            for (int j = 0; j < H; ++j)
                emitted[j] = double (history[j]) + out[j];
        for (int j = 0; j < M - 1; ++j)
            history[j] = float (double (history[j + H]) + out[j + H]);
    }
    std::fill (history + M - 1, history + M - 1 + H, 0.0f);
}

void KX_OLA_Filter::convolve_chunk (const double* chunk, FilterState& state, double* emitted)
{
    chunk_transform (chunk);
    convolve_transformed_chunk (state, emitted);
}

void KX_OLA_Filter::_ola_block_core (const arma::vec& block, FilterState& state, double* output)
{
    const int H = hop_size;
    for (int i = 0; i < block_size / H; ++i)
        convolve_chunk (block.memptr() + i * H, state, output + i * H);
}

void KX_OLA_Filter::ola_block_pair (const arma::vec& block, FilterState& first, double* first_out, FilterState& second,
                                    double* second_out)
{
    // Both filters see the same chunks: one forward transform serves both.
    const int H = hop_size;
    for (int i = 0; i < block_size / H; ++i)
    {
        chunk_transform (block.memptr() + i * H);
        convolve_transformed_chunk (first, first_out + i * H);
        convolve_transformed_chunk (second, second_out + i * H);
    }
}

void KX_OLA_Filter::filter_pending_in_place (FilterState& state, double* output, bool fresh_block)
{
    // _ola_block_core on the pending block and remember_block_spectrum, computing the same
    // values in the same order, but straight from and into the transform's single-precision
    // buffers instead of through double-precision copies of every spectrum.
    KX_OLA_Workspace& w = *work;
    float* in = w.conv_fft.float_input();
    const int H = hop_size, N = conv_fft_size;
    const float* h = reinterpret_cast<const float*> (state.kernel_spectrum.data());
    const bool remember = fresh_block && ! previous_block_spectrum.empty();
    // Only a block of one chunk is ever remembered, so its transform is the block's: it goes
    // straight into the remembered spectrum, which the products then read.
    float* kept = remember ? reinterpret_cast<float*> (previous_block_spectrum.data()) : nullptr;
    const float* out = remember ? kept : w.conv_fft.float_output();
    for (int i = 0; i < block_size / H; ++i)
    {
        std::copy_n (pending_block.begin() + i * H, H, in);
        std::fill (in + H, in + N, 0.0f);
        if (remember)
            w.conv_fft.forward_float_into (kept);
        else
            w.conv_fft.transform_float (true);

        // (a + bi)(c + di) in double precision: (a·c + −(b·d), b·c + a·d); only the real
        // parts of the outer bins are read back.
        in[0] = float (real_of_product (double (out[0]), 0.0, double (h[0]), double (h[1])));
        in[1] = float (real_of_product (double (out[1]), 0.0, double (h[N]), double (h[N + 1])));
        multiply_bins (out, h, in);
        if (remember)
        {
            // From the ordered layout to the kept one: bin N/2 last, no imaginary parts in
            // bins 0 and N/2.
            kept[N] = kept[1];
            kept[N + 1] = 0.0f;
            kept[1] = 0.0f;
        }
        w.conv_fft.transform_float (false);

        add_inverse_to_history (state, output + i * H);
    }
    spectrum_of_last_pending = remember;

    std::fill (pending_block.begin(), pending_block.end(), 0.0f);
    pending_fresh = false;
    restarted = false;
}

void KX_OLA_Filter::add_inverse_to_history (FilterState& state, double* emitted)
{
    // The end of convolve_transformed_chunk, reading the inverse transform's single-precision
    // output scaled as the transform scales it.
    const float* out = work->conv_fft.float_output();
    const int H = hop_size, M = filter_length;
    const double scale = 1.0 / double (conv_fft_size);
    float* history = state.ola_history.data();
    const bool silent = state.silent;
    if (wide_products)
    {
        if (emitted != nullptr)
            add_scaled_avx (history, out, scale, silent, emitted, H);
        add_scaled_avx (history + H, out + H, scale, silent, history, M - 1);
    }
    else
    {
        const double zero = 0.0;
        if (emitted != nullptr)
            for (int j = 0; j < H; ++j)
                emitted[j] = (silent ? zero : double (history[j])) + double (out[j]) * scale;
        for (int j = 0; j < M - 1; ++j)
            history[j] = float ((silent ? zero : double (history[j + H])) + double (out[j + H]) * scale);
    }
    std::fill (history + M - 1, history + M - 1 + H, 0.0f);
    state.silent = false;
}

void KX_OLA_Filter::_set_wide_products (bool on)
{
    wide_products = on && vfilters_detail::cpuHasAvx();
}

void KX_OLA_Filter::multiply_bins (const float* x, const float* h, float* in) const noexcept
{
    if (wide_products)
        multiply_inner_bins_avx (x, h, in, conv_fft_size);
    else
        multiply_inner_bins (x, h, in, conv_fft_size);
}

void KX_OLA_Filter::convolve_bins_in_place (const std::complex<float>* bins, FilterState& state, double* emitted)
{
    // convolve_transformed_chunk on a spectrum held in single precision (N/2 + 1 bins), with
    // the products written straight into the inverse transform's input.
    KX_OLA_Workspace& w = *work;
    float* in = w.conv_fft.float_input();
    const int N = conv_fft_size;
    const float* x = reinterpret_cast<const float*> (bins);
    const float* h = reinterpret_cast<const float*> (state.kernel_spectrum.data());
    in[0] = float (real_of_product (double (x[0]), double (x[1]), double (h[0]), double (h[1])));
    in[1] = float (real_of_product (double (x[N]), double (x[N + 1]), double (h[N]), double (h[N + 1])));
    multiply_bins (x, h, in);
    w.conv_fft.transform_float (false);
    add_inverse_to_history (state, emitted);
}

void KX_OLA_Filter::_ola_chunk_for_history (const arma::vec& chunk, FilterState& state)
{
    convolve_chunk (chunk.memptr(), state, nullptr);
}

void KX_OLA_Filter::_eq_block_internal (const arma::vec& block)
{
    _eq_with_state (block, filter_states[active_state]);
}

void KX_OLA_Filter::_eq_with_state (const arma::vec& block, FilterState& state)
{
    _ola_block_core (block, state, work->block_out_new.memptr());
}

//==============================================================================

bool KX_OLA_Filter::curve_unchanged (const arma::cx_vec& curve) const
{
    if (! curve_set || current_curve.n_rows != curve.n_rows || current_curve.n_cols != curve.n_cols)
        return false;
    // A curve that did not move at all is the common case and the quickest to recognise.
    if (std::memcmp (curve.memptr(), current_curve.memptr(), sizeof (std::complex<double>) * curve.n_elem) == 0)
        return true;
    for (arma::uword k = 0; k < curve.n_elem; ++k)
    {
        const auto a = curve[k], b = current_curve[k];
        if (a == b)
            continue;
        const bool anyNaN =
            std::isnan (a.real()) || std::isnan (a.imag()) || std::isnan (b.real()) || std::isnan (b.imag());
        if (anyNaN || std::abs (a - b) > curveTolerance)
            return false;
    }
    return true;
}

void KX_OLA_Filter::store_curve (const arma::cx_vec& curve)
{
    if (current_curve.n_rows == curve.n_rows && current_curve.n_cols == curve.n_cols)
        std::copy (curve.begin(), curve.end(), current_curve.begin());
    else
        current_curve = curve;
    curve_set = true;
}

void KX_OLA_Filter::ensure_size (arma::vec& column, int n)
{
    if (column.n_elem != arma::uword (n))
        column.set_size (arma::uword (n));
}

void KX_OLA_Filter::eq_block (const arma::cx_vec& curve, arma::vec& output)
{
    if (block_size <= 0)
        return;
    if (overlap_saves())
    {
        eq_block_overlap_save (&curve, output);
        return;
    }
    KX_OLA_Workspace& w = *work;
    const int a = active_state;
    FilterState& old = filter_states[a];
    const bool freshBlock = pending_fresh;
    const bool fromSilence = restarted;
    ensure_size (output, block_size);
    // The common block: the kernel stays, and the pending block is filtered where it lies.
    if (curve_unchanged (curve) && w.conv_fft.float_input() != nullptr)
    {
        filter_pending_in_place (old, output.memptr(), freshBlock);
        return;
    }
    take_pending_block (w.block_in);

    // The same curve after a flush gives the same kernel: the kept one serves.
    if (curve_unchanged (curve))
    {
        _ola_block_core (w.block_in, old, output.memptr());
        remember_block_spectrum (freshBlock);
        return;
    }

    if (! curve_set || ! hasKernel (old) || fromSilence)
    {
        store_curve (curve);
        _create_filter (curve);
        _ola_block_core (w.block_in, old, output.memptr());
        remember_block_spectrum (freshBlock);
        return;
    }

    // Build the new kernel in the other state and bring its history up to date from the
    // input just before this block, as if it had been running all along.
    const int n = 1 - a;
    active_state = n;
    store_curve (curve);
    _create_filter (curve);
    FilterState& fresh = filter_states[n];
    fresh.silent = true;
    const int H = hop_size;
    int pos = (ring_pos + first_live_chunk * H) % ring_length;
    int c = first_live_chunk;
    const bool inPlace = w.conv_fft.float_input() != nullptr;
    if (spectrum_precedes_pending && ! previous_block_spectrum.empty())
    {
        if (inPlace)
            convolve_bins_in_place (previous_block_spectrum.data(), fresh, nullptr);
        else
        {
            std::copy (previous_block_spectrum.begin(), previous_block_spectrum.end(), w.chunk_spectrum.begin());
            convolve_transformed_chunk (fresh, nullptr);
        }
        ++c;
    }
    for (; c < ring_chunks - block_size / H; ++c)
    {
        // A chunk from before the last flush is silence, and it comes before any chunk after
        // it: convolved into a history of zeros it would leave zeros.
        if ((ring_chunks - c) * H > ring_filled)
        {
            pos = (pos + H) % ring_length;
            continue;
        }
        // H ≤ R, so a chunk wraps at most once.
        const int first = std::min (H, ring_length - pos);
        std::copy_n (input_ring.begin() + pos, first, w.chunk.begin());
        std::copy_n (input_ring.begin(), H - first, w.chunk.begin() + first);
        pos = (pos + H) % ring_length;
        _ola_chunk_for_history (w.chunk, fresh);
    }

    if (inPlace && H == block_size)
    {
        // ola_block_pair and remember_block_spectrum: one forward transform, kept in single
        // precision, serves both kernels and is what a later switch primes from.
        float* in = w.conv_fft.float_input();
        const float* out = w.conv_fft.float_output();
        const int N = conv_fft_size;
        for (int i = 0; i < H; ++i)
            in[i] = float (w.block_in[arma::uword (i)]);
        std::fill (in + H, in + N, 0.0f);
        w.conv_fft.transform_float (true);
        auto& bins = w.chunk_bins;
        unpack_ordered (out, bins.data(), N);
        convolve_bins_in_place (bins.data(), old, w.block_out_old.memptr());
        convolve_bins_in_place (bins.data(), fresh, w.block_out_new.memptr());
        spectrum_of_last_pending = freshBlock && ! previous_block_spectrum.empty();
        if (spectrum_of_last_pending)
            std::copy (bins.begin(), bins.end(), previous_block_spectrum.begin());
    }
    else
    {
        ola_block_pair (w.block_in, old, w.block_out_old.memptr(), fresh, w.block_out_new.memptr());
        remember_block_spectrum (freshBlock);
    }
    const double* fadeIn = w.fade_in.memptr();
    const double* fadeOut = w.fade_out.memptr();
    for (int i = 0; i < block_size; ++i)
        output[arma::uword (i)] =
            w.block_out_new[arma::uword (i)] * fadeIn[i] + w.block_out_old[arma::uword (i)] * fadeOut[i];
}

void KX_OLA_Filter::eq_block (arma::vec& output)
{
    if (block_size <= 0)
        return;
    if (overlap_saves())
    {
        eq_block_overlap_save (nullptr, output);
        return;
    }
    FilterState& state = filter_states[active_state];
    if (! hasKernel (state))
    {
        if (! curve_set)
        {
            current_curve.ones (arma::uword (work->analysis_fft_size / 2 + 1));
            curve_set = true;
        }
        _create_filter (current_curve);
    }
    const bool freshBlock = pending_fresh;
    take_pending_block (work->block_in);
    ensure_size (output, block_size);
    _ola_block_core (work->block_in, state, output.memptr());
    remember_block_spectrum (freshBlock);
}

void KX_OLA_Filter::eq_block_kept_curve (arma::vec& output)
{
    if (block_size <= 0)
        return;
    if (! curve_set)
    {
        eq_block (output);
        return;
    }
    // What eq_block does with a curve it finds unchanged.
    if (! overlap_saves() && work->conv_fft.float_input() != nullptr)
    {
        ensure_size (output, block_size);
        filter_pending_in_place (filter_states[active_state], output.memptr(), pending_fresh);
        return;
    }
    eq_block (current_curve, output);
}

bool KX_OLA_Filter::overlap_saves() const noexcept
{
    return overlap_save && hop_size == block_size && conv_fft_size == 2 * block_size && work != nullptr &&
           work->conv_fft.float_input() != nullptr;
}

void KX_OLA_Filter::eq_block_overlap_save (const arma::cx_vec* curve, arma::vec& output)
{
    KX_OLA_Workspace& w = *work;
    const int B = block_size, N = conv_fft_size;
    ensure_size (output, B);
    const int a = active_state;
    bool crossFade = false;
    if (curve == nullptr || curve_unchanged (*curve))
    {
        if (! hasKernel (filter_states[a]))
        {
            if (! curve_set)
            {
                current_curve.ones (arma::uword (w.analysis_fft_size / 2 + 1));
                curve_set = true;
            }
            _create_filter (current_curve);
        }
    }
    else
    {
        // After a flush, or without a kernel to fade from, the new one serves alone.
        crossFade = curve_set && hasKernel (filter_states[a]) && ! restarted;
        if (crossFade)
            active_state = 1 - a;
        store_curve (*curve);
        _create_filter (*curve);
    }

    // The block before and this one, transformed together.
    float* in = w.conv_fft.float_input();
    if (previous_silent)
        std::fill (in, in + B, 0.0f);
    else
        std::copy (previous_block.begin(), previous_block.end(), in);
    std::copy (pending_block.begin(), pending_block.end(), in + B);
    w.conv_fft.transform_float (true);

    if (crossFade)
    {
        // The spectrum serves both kernels, and each inverse transform overwrites it.
        float* packed = reinterpret_cast<float*> (w.chunk_bins.data());
        std::copy_n (w.conv_fft.float_output(), N, packed);
        overlap_save_with (packed, filter_states[a], w.block_out_old.memptr());
        overlap_save_with (packed, filter_states[active_state], w.block_out_new.memptr());
        const double* fadeIn = w.fade_in.memptr();
        const double* fadeOut = w.fade_out.memptr();
        for (int i = 0; i < B; ++i)
            output[arma::uword (i)] =
                w.block_out_new[arma::uword (i)] * fadeIn[i] + w.block_out_old[arma::uword (i)] * fadeOut[i];
    }
    else
    {
        overlap_save_with (w.conv_fft.float_output(), filter_states[active_state], output.memptr());
    }

    previous_block.swap (pending_block);
    previous_silent = false;
    std::fill (pending_block.begin(), pending_block.end(), 0.0f);
    pending_fresh = false;
    restarted = false;
    spectrum_of_last_pending = false;
}

void KX_OLA_Filter::overlap_save_with (const float* packed, const FilterState& state, double* output) const
{
    KX_OLA_Workspace& w = *work;
    float* in = w.conv_fft.float_input();
    const int B = block_size, N = conv_fft_size;
    const float* h = reinterpret_cast<const float*> (state.kernel_spectrum.data());
    // Bin 0 and bin N/2 are real and packed into the first two floats.
    in[0] = float (real_of_product (double (packed[0]), 0.0, double (h[0]), double (h[1])));
    in[1] = float (real_of_product (double (packed[1]), 0.0, double (h[N]), double (h[N + 1])));
    multiply_inner_bins_single (packed, h, in, N);
    w.conv_fft.transform_float (false);

    // The second half is the pending block's linear convolution; the first half carries the
    // circular wrap-around.
    const float* out = w.conv_fft.float_output() + B;
    const double scale = 1.0 / double (N);
    for (int j = 0; j < B; ++j)
        output[j] = double (out[j]) * scale;
}

void KX_OLA_Filter::remember_block_spectrum (bool fresh_block)
{
    spectrum_of_last_pending = fresh_block && ! previous_block_spectrum.empty();
    if (spectrum_of_last_pending)
        std::copy (work->chunk_spectrum.begin(), work->chunk_spectrum.end(), previous_block_spectrum.begin());
}

//==============================================================================

void KX_OLA_Filter::take_pending_block (arma::vec& destination)
{
    // The pending block moves into the filter state; a second eq_block then filters silence.
    ensure_size (destination, int (pending_block.size()));
    std::copy (pending_block.begin(), pending_block.end(), destination.begin());
    std::fill (pending_block.begin(), pending_block.end(), 0.0f);
    pending_fresh = false;
    restarted = false;
}

void KX_OLA_Filter::magnitudes_of (const arma::cx_vec& spectrum, arma::vec& magnitudes) const
{
    // sqrt of the squared parts: the spectra are far from overflow, so hypot's care is not needed.
    const double s = work->window_sum;
    const double* x = reinterpret_cast<const double*> (spectrum.memptr());
    double* m = magnitudes.memptr();
    const arma::uword n = std::min (magnitudes.n_elem, spectrum.n_elem);
    // Two bins at a time: the same operations, in the two lanes of one register.
    const __m128d divisor = _mm_set1_pd (s);
    arma::uword k = 0;
    for (; k + 1 < n; k += 2)
    {
        const __m128d a = _mm_loadu_pd (x + 2 * k), b = _mm_loadu_pd (x + 2 * k + 2);
        const __m128d aa = _mm_mul_pd (a, a), bb = _mm_mul_pd (b, b);
        const __m128d sum = _mm_add_pd (_mm_unpacklo_pd (aa, bb), _mm_unpackhi_pd (aa, bb));
        _mm_storeu_pd (m + k, _mm_div_pd (_mm_sqrt_pd (sum), divisor));
    }
    for (; k < n; ++k)
        m[k] = std::sqrt (x[2 * k] * x[2 * k] + x[2 * k + 1] * x[2 * k + 1]) / s;
}

void KX_OLA_Filter::analyse (const double* block, arma::uword length) const
{
    KX_OLA_Workspace& w = *work;
    arma::vec& frame = w.analysis_frame;
    const arma::uword count = std::min (frame.n_elem, length);
    const arma::uword windowed = std::min (w.window.n_elem, count);
    for (arma::uword i = 0; i < windowed; ++i)
        frame[i] = block[i] * w.window[i];
    std::copy (block + windowed, block + count, frame.begin() + windowed);
    std::fill (frame.begin() + count, frame.end(), 0.0);
    w.block_fft.rfft_realtime (frame, w.analysis_spectrum);
}

void KX_OLA_Filter::analyse_magnitudes (const double* block, arma::uword length, arma::vec& magnitudes) const
{
    KX_OLA_Workspace& w = *work;
    float* in = w.block_fft.float_input();
    const arma::uword N = w.analysis_frame.n_elem;
    if (in == nullptr || N != arma::uword (w.block_fft.get_fft_size()))
    {
        analyse (block, length);
        magnitudes_of (w.analysis_spectrum, magnitudes);
        return;
    }

    // analyse and magnitudes_of in the transform's own single-precision buffers, without the
    // double-precision frame and spectrum between them: the same values.
    const arma::uword count = std::min (N, length);
    const arma::uword windowed = std::min (w.window.n_elem, count);
    for (arma::uword i = 0; i < windowed; ++i)
        in[i] = float (block[i] * w.window[i]);
    for (arma::uword i = windowed; i < count; ++i)
        in[i] = float (block[i]);
    std::fill (in + count, in + N, 0.0f);
    w.block_fft.transform_float (true);

    const float* out = w.block_fft.float_output();
    const double s = w.window_sum;
    const arma::uword n = std::min ({magnitudes.n_elem, N / 2 + 1, magnitudes_read});
    const auto magnitude = [s] (double re, double im) { return std::sqrt (re * re + im * im) / s; };
    // Bins 0 and N/2 are real and packed into the first two floats.
    if (n > 0)
        magnitudes[0] = magnitude (double (out[0]), 0.0);
    // Four bins at a time in single precision, the precision of the spectrum itself.
    const arma::uword inner = std::min (n, N / 2);
    const __m128 divisor = _mm_set1_ps (float (s));
    arma::uword k = 1;
    for (; k + 3 < inner; k += 4)
    {
        const __m128 a = _mm_loadu_ps (out + 2 * k), b = _mm_loadu_ps (out + 2 * k + 4);
        const __m128 re = _mm_shuffle_ps (a, b, _MM_SHUFFLE (2, 0, 2, 0));
        const __m128 im = _mm_shuffle_ps (a, b, _MM_SHUFFLE (3, 1, 3, 1));
        const __m128 m = _mm_div_ps (_mm_sqrt_ps (_mm_add_ps (_mm_mul_ps (re, re), _mm_mul_ps (im, im))), divisor);
        _mm_storeu_pd (magnitudes.memptr() + k, _mm_cvtps_pd (m));
        _mm_storeu_pd (magnitudes.memptr() + k + 2, _mm_cvtps_pd (_mm_movehl_ps (m, m)));
    }
    // The same single-precision steps, so that a bin does not depend on where the passes end.
    for (; k < inner; ++k)
    {
        const float re = out[2 * k], im = out[2 * k + 1];
        magnitudes[k] = double (std::sqrt (re * re + im * im) / float (s));
    }
    if (n > N / 2)
        magnitudes[N / 2] = magnitude (double (out[1]), 0.0);
}

void KX_OLA_Filter::process_block_get_mags (const arma::vec& block, arma::vec* magnitudes)
{
    if (block_size <= 0)
        return;
    // A block of another length is cut or zero-padded to B.
    const size_t count = std::min (size_t (block.n_elem), pending_block.size());
    std::copy_n (block.begin(), count, pending_block.begin());
    std::fill (pending_block.begin() + long (count), pending_block.end(), 0.0f);

    // Into the ring in at most two runs; B ≤ R, so it wraps at most once.
    const int first = std::min (block_size, ring_length - ring_pos);
    std::copy_n (pending_block.begin(), first, input_ring.begin() + ring_pos);
    std::copy_n (pending_block.begin() + first, block_size - first, input_ring.begin());
    ring_pos = (ring_pos + block_size) % ring_length;
    ring_filled = std::min (ring_length, ring_filled + block_size);
    spectrum_precedes_pending = spectrum_of_last_pending;
    spectrum_of_last_pending = false;
    pending_fresh = true;

    // Nobody reads the magnitudes of a block handed over without a destination.
    if (magnitudes == nullptr)
        return;
    if (magnitudes->n_elem != work->analysis_mags.n_elem)
        magnitudes->set_size (work->analysis_mags.n_elem);
    analyse_magnitudes (block.memptr(), block.n_elem, *magnitudes);
}

void KX_OLA_Filter::get_mags (const arma::vec& block, arma::vec& magnitudes) const
{
    if (block_size <= 0)
        return;
    if (magnitudes.n_elem != work->analysis_mags.n_elem)
        magnitudes.set_size (work->analysis_mags.n_elem);
    analyse_magnitudes (block.memptr(), block.n_elem, magnitudes);
}

void KX_OLA_Filter::get_complex_spectrum (const arma::vec& block, arma::cx_vec& spectrum) const
{
    if (block_size <= 0)
        return;
    analyse (block.memptr(), block.n_elem);
    const arma::cx_vec& probe = work->analysis_spectrum;
    if (spectrum.n_elem != probe.n_elem)
        spectrum.set_size (probe.n_elem);
    const double s = work->window_sum;
    for (arma::uword k = 0; k < spectrum.n_elem; ++k)
        spectrum[k] = probe[k] / s;
}

void KX_OLA_Filter::print_info() const
{
    std::printf ("KX_OLA_Filter: rate %d Hz, block %d, hop %d, filter length %d, convolution FFT %d, mode %s, "
                 "latency %d samples\n",
                 samplerate, block_size, hop_size, filter_length, conv_fft_size, phase_mode.c_str(), latency);
}

void KX_OLA_Filter::print_realtime_info() const
{
    std::printf ("KX_OLA_Filter: active state %d, ring %d samples in %d chunks at %d, curve %s\n", active_state,
                 ring_length, ring_chunks, ring_pos, curve_set ? "set" : "none");
}
