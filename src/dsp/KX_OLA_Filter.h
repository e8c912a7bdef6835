#pragma once

#include "dsp/KX_FFT.h"

#include <armadillo>

#include <string>

/** Block equaliser: filters a stream block by block with an FIR kernel designed from a gain
    curve (a half spectrum of B/2 + 1 bins), in "linear" or "minimum" phase, by FFT overlap-add,
    and analyses each block into a magnitude spectrum. A changed curve is built into a second
    filter state whose history is primed from the recent input, and the output cross-fades from
    the old to the new filter within one block.

    init allocates everything. The per-block calls (process_block_get_mags, get_mags, eq_block)
    run on the audio thread and allocate nothing when the caller's destination columns already
    have their sizes and the curves have B/2 + 1 bins.
    Preconditions: init first; blocks of exactly B samples; curves of B/2 + 1 bins; B a power of
    two of at least 32. One thread at a time. */
class KX_OLA_Filter
{
public:
    struct FilterState
    {
        arma::cx_vec kernel_spectrum; // Nc/2 + 1: spectrum of the zero-padded kernel
        arma::vec ola_history;        // M − 1 + H: output not yet emitted, element 0 due next
        arma::vec block_out;          // B: the filtered block of the last call
        arma::vec chunk_buffer;       // Nc: one zero-padded input chunk
        arma::vec conv_out;           // Nc: the chunk convolved with the kernel
        arma::vec block_in;           // B: the block being filtered
    };

    KX_OLA_Filter();

    /** Block size B = 2^round(log2(sample_rate / reference_rate · reference_block)), then the
        four-argument init. Returns B. */
    int init (int sample_rate, int reference_rate, int reference_block, const std::string& phase_mode, double overlap);

    /** Sizes and fills everything for block size B; the hop is B (overlap below 0.75), B/2
        (0.75 up to 0.875) or B/4. Ends with flush. */
    void init (int sample_rate, int block_size, const std::string& phase_mode, double overlap);

    /** The block size the five-argument init would choose. */
    static int get_blocksize (int sample_rate, int reference_rate, int reference_block);

    /** Stores the mode and its latency without rebuilding anything. */
    void setPhaseMode (const std::string& phase_mode);

    /** Delay in samples from a block's input to the same signal in eq_block's output:
        B + B/2 − 1 ("linear") or B − 1 ("minimum"). */
    int get_latency_samples() const { return latency; }

    /** Hands over the next input block (B samples). When magnitudes is not null the block is
        analysed and its B/2 + 1 magnitudes (window-sum normalised) are written there; without
        a destination the analysis is skipped, as nothing could read it. Audio thread. */
    void process_block_get_mags (const arma::vec& block, arma::vec* magnitudes);

    /** The same analysis of any block, leaving the input state alone. */
    void get_mags (const arma::vec& block, arma::vec& magnitudes) const;

    /** The analysis spectrum divided by the window sum. */
    void get_complex_spectrum (const arma::vec& block, arma::cx_vec& spectrum) const;

    /** Filters the pending block with the kernel for this curve (B/2 + 1 bins), rebuilding the
        kernel and cross-fading over the block when the curve changed by more than 1e-9 in a
        bin. Writes B samples into output. Call once after each process_block_get_mags. */
    void eq_block (const arma::cx_vec& curve, arma::vec& output);

    /** Filters the pending block with the current kernel (a flat one when there is none). */
    void eq_block (arma::vec& output);

    void get_freqs (arma::vec& destination) const { destination = eq_bin_freqs; }
    void get_analysis_freqs (arma::vec& destination) const { destination = analysis_bin_freqs; }

    /** Clears the signal history and forgets the curve; the configuration stays. */
    void flush();

    void print_info() const;
    void print_realtime_info() const;

    // The internal steps, public for tests.
    void _create_filter (const arma::cx_vec& curve);
    void _ola_block_core (const arma::vec& block, FilterState& state, const arma::cx_vec& kernel_spectrum);
    void _ola_chunk_for_history (const arma::vec& chunk, FilterState& state);
    void _eq_block_internal (const arma::vec& block);
    void _eq_with_state (const arma::vec& block, FilterState& state);

private:
    bool curve_unchanged (const arma::cx_vec& curve) const;
    /** Copies the curve into the stored one, keeping its memory when the sizes agree. */
    void store_curve (const arma::cx_vec& curve);
    /** Forward transform of one chunk of H samples, zero-padded, into chunk_spectrum. */
    void chunk_transform (const double* chunk) const;
    /** Convolves the transformed chunk with a kernel into the state's history; the H samples
        now complete go to emitted (when not null) and leave the history. */
    void convolve_transformed_chunk (FilterState& state, const arma::cx_vec& kernel_spectrum, double* emitted);
    void convolve_chunk (const double* chunk, FilterState& state, const arma::cx_vec& kernel_spectrum,
                         double* emitted);
    /** One block through two states with their own kernels, as two _ola_block_core calls. */
    void ola_block_pair (const arma::vec& block, FilterState& first, FilterState& second);
    void take_pending_block (arma::vec& destination);
    void analyse (const arma::vec& block, arma::vec& frame, arma::cx_vec& spectrum) const;
    void magnitudes_of (const arma::cx_vec& spectrum, arma::vec& magnitudes) const;

    int samplerate = 0;
    int block_size = 0;
    double overlap = 0.5;
    int filter_length = 0;
    int hop_size = 0;
    int conv_fft_size = 0;
    std::string phase_mode;
    int latency = 0;

    KX_FFT conv_fft, analysis_fft, filter_fft;

    arma::vec pending_block;
    /** The curve the current kernel was built from; meaningful only while curve_set. */
    arma::cx_vec current_curve;
    bool curve_set = false;
    arma::vec eq_bin_freqs, analysis_bin_freqs;
    arma::vec kernel_window, analysis_window;
    double analysis_window_sum = 1.0;
    arma::vec fade_in, fade_out, tail_fade;
    int tail_length = 0;

    mutable arma::vec analysis_frame;
    mutable arma::cx_vec analysis_spectrum;
    mutable arma::vec analysis_mags;
    mutable arma::vec probe_frame;
    mutable arma::cx_vec probe_spectrum;
    mutable arma::vec probe_mags;

    arma::vec design_impulse, design_windowed, fir_kernel, design_min_phase, design_scratch, kernel_padded;
    arma::cx_vec work_spectrum;
    mutable arma::cx_vec chunk_spectrum;
    arma::vec xfade_old, xfade_new, xfade_out;

    arma::vec input_ring;
    int ring_length = 0;
    int ring_pos = 0;
    int ring_chunks = 0;
    /** The first priming chunk whose convolution reaches into the new block. */
    int first_live_chunk = 0;
    arma::vec prime_chunk;

    FilterState filter_states[2];
    int active_state = 1;
};
