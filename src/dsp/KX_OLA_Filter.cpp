#include "dsp/KX_OLA_Filter.h"

#include "dsp/KX_Window.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <emmintrin.h>

namespace
{
// Bins closer than this count as the same curve, so a curve recomputed with rounding noise
// does not rebuild the kernel.
constexpr double curveTolerance = 1e-9;

// The minimum-phase kernel ends in a fade over this fraction of its length, so it reaches 0.
constexpr double tailFadeFraction = 0.02;

// A ramp of n points from `from` to exactly `to` (a single point is `to`).
void fillRamp (arma::vec& ramp, int n, double from, double to)
{
    ramp.set_size (static_cast<arma::uword> (std::max (n, 0)));
    if (n <= 0)
        return;
    const double step = n > 1 ? (to - from) / double (n - 1) : 0.0;
    for (int i = 0; i < n - 1; ++i)
        ramp[arma::uword (i)] = double (i) * step + from;
    ramp[arma::uword (n - 1)] = to;
}

bool hasKernel (const KX_OLA_Filter::FilterState& state)
{
    return std::any_of (state.kernel_spectrum.begin(), state.kernel_spectrum.end(),
                        [] (const std::complex<double>& c) { return c != 0.0; });
}

void copyInto (const arma::vec& from, arma::vec& to)
{
    if (to.n_elem != from.n_elem)
        to.set_size (from.n_elem);
    std::copy (from.begin(), from.end(), to.begin());
}

// 2^round(log2(ratio)), within 1 … 2^30.
int powerOfTwoNear (double ratio)
{
    const double p = std::round (std::log2 (ratio));
    return 1 << (std::isfinite (p) ? int (std::clamp (p, 0.0, 30.0)) : 0);
}
} // namespace

KX_OLA_Filter::KX_OLA_Filter() = default;

int KX_OLA_Filter::get_blocksize (int sample_rate, int reference_rate, int reference_block)
{
    return powerOfTwoNear (double (reference_block) / double (reference_rate) * double (sample_rate));
}

int KX_OLA_Filter::init (int sample_rate, int reference_rate, int reference_block, const std::string& mode,
                         double new_overlap)
{
    const int b = powerOfTwoNear (double (sample_rate) / double (reference_rate) * double (reference_block));
    init (sample_rate, b, mode, new_overlap);
    return block_size;
}

void KX_OLA_Filter::init (int sample_rate, int new_block_size, const std::string& mode, double new_overlap)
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

    const int Nc = KX_FFT::next_power_of_2 (B + H - 1);
    const int Nb = KX_FFT::next_power_of_2 (B);
    conv_fft_size = Nc;
    conv_fft.init (Nc, true, FFT_PRECISION_FLOAT);
    analysis_fft.init (Nb, true, FFT_PRECISION_FLOAT);
    filter_fft.init (Nb, true, FFT_PRECISION_FLOAT);
    tail_length = M - 1;

    const auto u = [] (int n) { return static_cast<arma::uword> (n); };
    pending_block.zeros (u (B));
    // Sized here so that storing the first curve after a flush needs no allocation.
    current_curve.zeros (u (Nb / 2 + 1));
    curve_set = false;
    analysis_frame.zeros (u (Nb));
    analysis_spectrum.zeros (u (Nb / 2 + 1));
    analysis_mags.zeros (u (Nb / 2 + 1));
    probe_frame.zeros (u (Nb));
    probe_spectrum.zeros (u (Nb / 2 + 1));
    probe_mags.zeros (u (Nb / 2 + 1));
    design_impulse.zeros (u (Nb));
    design_windowed.zeros (u (Nb));
    fir_kernel.zeros (u (B));
    design_min_phase.zeros (u (std::max (B, Nb)));
    design_scratch.zeros (u (Nb));
    kernel_padded.zeros (u (Nc));
    work_spectrum.zeros (u (Nc / 2 + 1));
    chunk_spectrum.zeros (u (Nc / 2 + 1));
    xfade_old.zeros (u (B));
    xfade_new.zeros (u (B));
    xfade_out.zeros (u (B));

    kernel_window = KX_Window::get_hann_window (B, true);
    analysis_window = KX_Window::get_hann_window (B, true);
    const double sum = arma::accu (analysis_window);
    analysis_window_sum = (analysis_window.is_empty() || sum == 0.0) ? 1.0 : sum;
    fillRamp (tail_fade, int (tailFadeFraction * B), 1.0, 0.0);
    fillRamp (fade_out, B, 1.0, 0.0);
    fillRamp (fade_in, B, 0.0, 1.0);

    setPhaseMode (mode);
    eq_bin_freqs = KX_FFT::rfftfreq (B, 1.0 / double (sample_rate));
    analysis_bin_freqs = eq_bin_freqs;

    for (auto& state : filter_states)
    {
        state.kernel_spectrum.zeros (u (Nc / 2 + 1));
        state.ola_history.zeros (u (M - 1 + H));
        state.block_out.zeros (u (B));
        state.chunk_buffer.zeros (u (Nc));
        state.conv_out.zeros (u (Nc));
        state.block_in.zeros (u (B));
    }

    prime_chunk.zeros (u (H));
    ring_chunks = (H + M - 2) / H + B / H + 1;
    ring_length = H * ring_chunks;
    input_ring.zeros (u (ring_length));
    ring_pos = 0;
    active_state = 1;

    // A priming chunk whose convolution ends before the new block begins leaves nothing in
    // the history; those oldest chunks are skipped.
    const int P = ring_chunks - B / H;
    first_live_chunk = 0;
    while (first_live_chunk < P && (P - first_live_chunk - 1) * H > M - 2)
        ++first_live_chunk;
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

void KX_OLA_Filter::flush()
{
    curve_set = false;
    pending_block.zeros();
    for (auto& state : filter_states)
        state.ola_history.zeros();
    input_ring.zeros();
    ring_pos = 0;
    active_state = 1;
    conv_fft.flush();
    analysis_fft.flush();
    filter_fft.flush();
}

//==============================================================================

void KX_OLA_Filter::_create_filter (const arma::cx_vec& curve)
{
    const arma::uword B = arma::uword (block_size);
    const arma::uword Nb = design_impulse.n_elem;

    // A zero-phase curve gives a response centred on sample 0; centre it on Nb/2.
    filter_fft.irfft_realtime (curve, design_impulse);
    std::rotate (design_impulse.begin(), design_impulse.begin() + Nb / 2, design_impulse.end());

    design_windowed.zeros();
    for (arma::uword i = 0; i < std::min (Nb, B); ++i)
        design_windowed[i] = design_impulse[i] * kernel_window[i];

    fir_kernel.zeros();
    if (phase_mode == "minimum")
    {
        filter_fft.minimum_phase_realtime (design_windowed, design_min_phase, design_scratch, -1, false);
        std::copy_n (design_min_phase.begin(), B, fir_kernel.begin());
        const arma::uword T = tail_fade.n_elem;
        if (T > 0 && B >= T)
            for (arma::uword i = 0; i < T; ++i)
                fir_kernel[B - T + i] *= tail_fade[i];
    }
    else
    {
        std::copy_n (design_windowed.begin(), B, fir_kernel.begin());
    }

    kernel_padded.zeros();
    std::copy_n (fir_kernel.begin(), B, kernel_padded.begin());
    conv_fft.rfft_realtime (kernel_padded, filter_states[active_state].kernel_spectrum);
}

void KX_OLA_Filter::chunk_transform (const double* chunk) const
{
    conv_fft.rfft_raw (chunk, chunk_spectrum.memptr(), size_t (hop_size));
}

void KX_OLA_Filter::convolve_transformed_chunk (FilterState& state, const arma::cx_vec& kernel_spectrum, double* emitted)
{
    const arma::uword bins = std::min (chunk_spectrum.n_elem, kernel_spectrum.n_elem);
    const std::complex<double>* x = chunk_spectrum.memptr();
    const std::complex<double>* h = kernel_spectrum.memptr();
    std::complex<double>* w = work_spectrum.memptr();
    for (arma::uword k = 0; k < bins; ++k)
    {
        const double a = x[k].real(), b = x[k].imag(), c = h[k].real(), d = h[k].imag();
        w[k] = {a * c - b * d, a * d + b * c};
    }
    conv_fft.irfft_realtime (work_spectrum, state.conv_out);

    // Add the chunk's convolution, emit the first H samples and drop them from the history,
    // in one pass.
    const int H = hop_size, M = filter_length;
    double* history = state.ola_history.memptr();
    const double* y = state.conv_out.memptr();
    if (emitted != nullptr)
        for (int j = 0; j < H; ++j)
            emitted[j] = history[j] + y[j];
    for (int j = 0; j < M - 1; ++j)
        history[j] = history[j + H] + y[j + H];
    std::fill (history + M - 1, history + M - 1 + H, 0.0);
}

void KX_OLA_Filter::convolve_chunk (const double* chunk, FilterState& state, const arma::cx_vec& kernel_spectrum,
                                    double* emitted)
{
    chunk_transform (chunk);
    convolve_transformed_chunk (state, kernel_spectrum, emitted);
}

void KX_OLA_Filter::_ola_block_core (const arma::vec& block, FilterState& state, const arma::cx_vec& kernel_spectrum)
{
    const int H = hop_size;
    for (int i = 0; i < block_size / H; ++i)
        convolve_chunk (block.memptr() + i * H, state, kernel_spectrum, state.block_out.memptr() + i * H);
}

void KX_OLA_Filter::ola_block_pair (const arma::vec& block, FilterState& first, FilterState& second)
{
    // Both filters see the same chunks: one forward transform serves both.
    const int H = hop_size;
    for (int i = 0; i < block_size / H; ++i)
    {
        chunk_transform (block.memptr() + i * H);
        convolve_transformed_chunk (first, first.kernel_spectrum, first.block_out.memptr() + i * H);
        convolve_transformed_chunk (second, second.kernel_spectrum, second.block_out.memptr() + i * H);
    }
}

void KX_OLA_Filter::_ola_chunk_for_history (const arma::vec& chunk, FilterState& state)
{
    convolve_chunk (chunk.memptr(), state, state.kernel_spectrum, nullptr);
}

void KX_OLA_Filter::_eq_block_internal (const arma::vec& block)
{
    _eq_with_state (block, filter_states[active_state]);
}

void KX_OLA_Filter::_eq_with_state (const arma::vec& block, FilterState& state)
{
    _ola_block_core (block, state, state.kernel_spectrum);
}

//==============================================================================

bool KX_OLA_Filter::curve_unchanged (const arma::cx_vec& curve) const
{
    if (!curve_set || current_curve.n_rows != curve.n_rows || current_curve.n_cols != curve.n_cols)
        return false;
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

void KX_OLA_Filter::eq_block (const arma::cx_vec& curve, arma::vec& output)
{
    if (block_size <= 0)
        return;
    const int a = active_state;
    FilterState& old = filter_states[a];
    take_pending_block (old.block_in);

    if (curve_unchanged (curve))
    {
        _ola_block_core (old.block_in, old, old.kernel_spectrum);
        copyInto (old.block_out, output);
        return;
    }

    if (!curve_set || !hasKernel (old))
    {
        store_curve (curve);
        _create_filter (curve);
        _ola_block_core (old.block_in, old, old.kernel_spectrum);
        copyInto (old.block_out, output);
        return;
    }

    // Build the new kernel in the other state and bring its history up to date from the
    // input just before this block, as if it had been running all along.
    const int n = 1 - a;
    active_state = n;
    store_curve (curve);
    _create_filter (curve);
    FilterState& fresh = filter_states[n];
    fresh.ola_history.zeros();
    const int H = hop_size;
    int pos = (ring_pos + first_live_chunk * H) % ring_length;
    for (int c = first_live_chunk; c < ring_chunks - block_size / H; ++c)
    {
        // H ≤ R, so a chunk wraps at most once.
        const int first = std::min (H, ring_length - pos);
        std::copy_n (input_ring.begin() + pos, first, prime_chunk.begin());
        std::copy_n (input_ring.begin(), H - first, prime_chunk.begin() + first);
        pos = (pos + H) % ring_length;
        _ola_chunk_for_history (prime_chunk, fresh);
    }

    ola_block_pair (old.block_in, old, fresh);
    std::copy (old.block_out.begin(), old.block_out.end(), xfade_old.begin());
    std::copy (fresh.block_out.begin(), fresh.block_out.end(), xfade_new.begin());
    for (arma::uword i = 0; i < xfade_out.n_elem; ++i)
        xfade_out[i] = xfade_new[i] * fade_in[i] + xfade_old[i] * fade_out[i];
    copyInto (xfade_out, output);
}

void KX_OLA_Filter::eq_block (arma::vec& output)
{
    if (block_size <= 0)
        return;
    FilterState& state = filter_states[active_state];
    if (!hasKernel (state))
    {
        if (!curve_set)
        {
            current_curve.ones (arma::uword (design_impulse.n_elem / 2 + 1));
            curve_set = true;
        }
        _create_filter (current_curve);
    }
    take_pending_block (state.block_in);
    _ola_block_core (state.block_in, state, state.kernel_spectrum);
    copyInto (state.block_out, output);
}

//==============================================================================

void KX_OLA_Filter::take_pending_block (arma::vec& destination)
{
    // The pending block moves into the filter state; a second eq_block then filters silence.
    if (destination.n_elem == pending_block.n_elem)
        destination.swap (pending_block);
    else
        copyInto (pending_block, destination);
    pending_block.zeros();
}

void KX_OLA_Filter::magnitudes_of (const arma::cx_vec& spectrum, arma::vec& magnitudes) const
{
    // sqrt of the squared parts: the spectra are far from overflow, so hypot's care is not needed.
    const double s = analysis_window_sum;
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

void KX_OLA_Filter::analyse (const arma::vec& block, arma::vec& frame, arma::cx_vec& spectrum) const
{
    const arma::uword count = std::min (frame.n_elem, block.n_elem);
    const arma::uword windowed = std::min (analysis_window.n_elem, count);
    for (arma::uword i = 0; i < windowed; ++i)
        frame[i] = block[i] * analysis_window[i];
    std::copy (block.begin() + windowed, block.begin() + count, frame.begin() + windowed);
    std::fill (frame.begin() + count, frame.end(), 0.0);
    analysis_fft.rfft_realtime (frame, spectrum);
}

void KX_OLA_Filter::process_block_get_mags (const arma::vec& block, arma::vec* magnitudes)
{
    if (block_size <= 0)
        return;
    // A block of another length is cut or zero-padded to B.
    const arma::uword count = std::min (block.n_elem, pending_block.n_elem);
    std::copy_n (block.begin(), count, pending_block.begin());
    std::fill (pending_block.begin() + count, pending_block.end(), 0.0);

    // Into the ring in at most two runs; B ≤ R, so it wraps at most once.
    const int first = std::min (block_size, ring_length - ring_pos);
    std::copy_n (pending_block.begin(), first, input_ring.begin() + ring_pos);
    std::copy_n (pending_block.begin() + first, block_size - first, input_ring.begin());
    ring_pos = (ring_pos + block_size) % ring_length;

    // Nobody reads the magnitudes of a block handed over without a destination.
    if (magnitudes == nullptr)
        return;
    analyse (pending_block, analysis_frame, analysis_spectrum);
    magnitudes_of (analysis_spectrum, analysis_mags);
    copyInto (analysis_mags, *magnitudes);
}

void KX_OLA_Filter::get_mags (const arma::vec& block, arma::vec& magnitudes) const
{
    if (block_size <= 0)
        return;
    analyse (block, probe_frame, probe_spectrum);
    magnitudes_of (probe_spectrum, probe_mags);
    copyInto (probe_mags, magnitudes);
}

void KX_OLA_Filter::get_complex_spectrum (const arma::vec& block, arma::cx_vec& spectrum) const
{
    if (block_size <= 0)
        return;
    analyse (block, probe_frame, probe_spectrum);
    if (spectrum.n_elem != probe_spectrum.n_elem)
        spectrum.set_size (probe_spectrum.n_elem);
    const double s = analysis_window_sum;
    for (arma::uword k = 0; k < spectrum.n_elem; ++k)
        spectrum[k] = probe_spectrum[k] / s;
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
