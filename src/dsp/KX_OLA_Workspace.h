#pragma once

#include "dsp/KX_FFT.h"

#include <armadillo>

#include <complex>
#include <vector>

/** What the overlap-add filters of one configuration (block size, hop, sample rate) have in
    common: the transforms, the windows and fades, the bin frequencies, and the work areas that
    one block step, kernel design or analysis fills and reads back before it returns. Nothing
    here carries a signal from one call to the next, so filters that are only ever called from
    one thread, one after the other, can share one workspace (an algorithm instance shares one
    among its crossover filters and one among its recover filters).

    init allocates; everything else is used by KX_OLA_Filter on the thread of its filters.
    Preconditions: B a power of two of at least 32, H = B, B/2 or B/4. */
class KX_OLA_Workspace
{
public:
    /** Sizes every table and work area for block B, hop H, kernel length M = B, and the rate. */
    void init (int sample_rate, int B, int H);

    /** True when init ran with these values, so a filter configured so may use it. */
    bool fits (int sample_rate, int B, int H) const noexcept
    {
        return samplerate == sample_rate && block_size == B && hop_size == H;
    }

    int samplerate = 0;
    int block_size = 0;
    int hop_size = 0;
    int conv_fft_size = 0;
    int analysis_fft_size = 0;

    /** Convolution transforms of size Nc = next power of two ≥ B + H − 1. */
    KX_FFT conv_fft;
    /** Analysis and kernel-design transforms of size Nb = next power of two ≥ B; also the
        minimum-phase conversion. */
    KX_FFT block_fft;

    /** Periodic Hann window of B points: the kernel window and the analysis window alike. */
    arma::vec window;
    double window_sum = 1.0;
    /** Fade of the minimum-phase kernel's last 2 %, and the cross-fade ramps over B points. */
    arma::vec tail_fade, fade_in, fade_out;
    /** The B/2 + 1 bin frequencies in Hz. */
    arma::vec bin_freqs;

    // Kernel design.
    arma::vec design_impulse;   // Nb
    arma::vec design_min_phase; // Nb
    arma::vec design_scratch;   // Nb/2 + 1

    // Block convolution.
    arma::cx_vec chunk_spectrum;                 // Nc/2 + 1
    arma::cx_vec work_spectrum;                  // Nc/2 + 1
    arma::vec conv_out;                          // Nc
    arma::vec chunk;                             // H: one input chunk
    std::vector<std::complex<float>> chunk_bins; // Nc/2 + 1: a chunk's transform, single precision
    arma::vec block_in;                          // B: the block being filtered
    arma::vec block_out_old, block_out_new;      // B: the two outputs of a switch block

    /** The last kernel designed on this workspace and the curve and mode it came from, for
        the filters that share it and filter with one curve (the channels of a crossover):
        the next of them to get the same curve copies it instead of designing it again. Kept
        only after share_designs is set. */
    bool share_designs = false;
    bool shared_design_valid = false;
    bool shared_design_minimum = false;
    arma::cx_vec shared_design_curve;                      // Nb/2 + 1
    std::vector<std::complex<float>> shared_design_kernel; // Nc/2 + 1

    // Analysis.
    arma::vec analysis_frame;       // Nb
    arma::cx_vec analysis_spectrum; // Nb/2 + 1
    arma::vec analysis_mags;        // Nb/2 + 1
};
