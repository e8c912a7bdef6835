#include "dsp/KX_OLA_Workspace.h"

#include "dsp/KX_Window.h"

#include <algorithm>

namespace
{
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
} // namespace

void KX_OLA_Workspace::init (int sample_rate, int B, int H)
{
    samplerate = sample_rate;
    block_size = B;
    hop_size = H;
    const int Nc = KX_FFT::next_power_of_2 (B + H - 1);
    const int Nb = KX_FFT::next_power_of_2 (B);
    conv_fft_size = Nc;
    analysis_fft_size = Nb;
    // Only the design transform converts to minimum phase; the convolution needs no work columns.
    conv_fft.init (Nc, false, FFT_PRECISION_FLOAT);
    block_fft.init (Nb, true, FFT_PRECISION_FLOAT);

    window = KX_Window::get_hann_window (B, true);
    const double sum = arma::accu (window);
    window_sum = (window.is_empty() || sum == 0.0) ? 1.0 : sum;
    fillRamp (tail_fade, int (tailFadeFraction * B), 1.0, 0.0);
    fillRamp (fade_out, B, 1.0, 0.0);
    fillRamp (fade_in, B, 0.0, 1.0);
    bin_freqs = KX_FFT::rfftfreq (B, 1.0 / double (sample_rate));

    const auto u = [] (int n) { return static_cast<arma::uword> (n); };
    design_impulse.zeros (u (Nb));
    design_min_phase.zeros (u (std::max (B, Nb)));
    design_scratch.zeros (u (Nb / 2 + 1));
    chunk_spectrum.zeros (u (Nc / 2 + 1));
    work_spectrum.zeros (u (Nc / 2 + 1));
    conv_out.zeros (u (Nc));
    chunk.zeros (u (std::max (H, 1)));
    chunk_bins.assign (size_t (Nc / 2 + 1), 0.0f);
    block_in.zeros (u (B));
    block_out_old.zeros (u (B));
    block_out_new.zeros (u (B));
    shared_design_valid = false;
    shared_design_curve.zeros (u (Nb / 2 + 1));
    shared_design_kernel.assign (size_t (Nc / 2 + 1), 0.0f);
    analysis_frame.zeros (u (Nb));
    analysis_spectrum.zeros (u (Nb / 2 + 1));
    analysis_mags.zeros (u (Nb / 2 + 1));
}
