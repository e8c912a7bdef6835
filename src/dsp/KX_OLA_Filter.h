#pragma once

#include "dsp/KX_OLA_Workspace.h"

#include <armadillo>

#include <complex>
#include <limits>
#include <memory>
#include <string>
#include <vector>

/** Block equaliser: filters a stream block by block with an FIR kernel designed from a gain
    curve (a half spectrum of B/2 + 1 bins), in "linear" or "minimum" phase, by FFT overlap-add
    (or overlap-save, see use_overlap_save), and analyses each block into a magnitude spectrum.
    A changed curve is built into a second filter state whose history is primed from the recent
    input, and the output cross-fades from the old to the new filter within one block.

    A filter keeps only its signal state (kernels, histories, recent input, the curve); the
    transforms, tables and work areas live in a KX_OLA_Workspace, which filters of one
    configuration may share (init with another filter to share). The kernels are stored in
    single precision, as the convolution transform computes in single precision anyway.

    init allocates everything. The per-block calls (process_block_get_mags, get_mags, eq_block)
    run on the audio thread and allocate nothing when the caller's destination columns already
    have their sizes and the curves have B/2 + 1 bins.
    Preconditions: init first; blocks of exactly B samples; curves of B/2 + 1 bins; B a power of
    two of at least 32. One thread at a time, for every filter sharing a workspace. */
class KX_OLA_Filter
{
public:
    struct FilterState
    {
        std::vector<std::complex<float>> kernel_spectrum; // Nc/2 + 1: spectrum of the zero-padded kernel
        std::vector<float> ola_history;                   // M − 1 + H: output not yet emitted, element 0 due next
        /** The history holds nothing yet (it reads as zeros whatever its memory holds), so a
            restart need not clear it. */
        bool silent = true;
    };

    KX_OLA_Filter();
    /** A copy has its own workspace, so it may run on another thread than the original. */
    KX_OLA_Filter (const KX_OLA_Filter& other);
    KX_OLA_Filter& operator= (const KX_OLA_Filter& other);
    KX_OLA_Filter (KX_OLA_Filter&&) noexcept = default;
    KX_OLA_Filter& operator= (KX_OLA_Filter&&) noexcept = default;

    /** Block size B = 2^round(log2(sample_rate / reference_rate · reference_block)), then the
        four-argument init. Returns B. When share_with is given and configured alike, its
        workspace is shared, so both must be used from one thread. */
    int init (int sample_rate, int reference_rate, int reference_block, const std::string& phase_mode, double overlap,
              const KX_OLA_Filter* share_with = nullptr);

    /** Sizes and fills everything for block size B; the hop is B (overlap below 0.75), B/2
        (0.75 up to 0.875) or B/4. Shares share_with's workspace when it fits. Ends with flush. */
    void init (int sample_rate, int block_size, const std::string& phase_mode, double overlap,
               const KX_OLA_Filter* share_with = nullptr);

    /** The block size the five-argument init would choose. */
    static int get_blocksize (int sample_rate, int reference_rate, int reference_block);

    /** Stores the mode and its latency without rebuilding anything. */
    void setPhaseMode (const std::string& phase_mode);

    /** Delay in samples from a block's input to the same signal in eq_block's output:
        B + B/2 − 1 ("linear") or B − 1 ("minimum"). */
    int get_latency_samples() const { return latency; }

    /** Hands over the next input block (B samples). When magnitudes is not null the block is
        analysed and its B/2 + 1 magnitudes (window-sum normalised, good to single precision as
        the transform is) are written there; without a destination the analysis is skipped, as
        nothing could read it. Audio thread. */
    void process_block_get_mags (const arma::vec& block, arma::vec* magnitudes);

    /** The same analysis of any block, leaving the input state alone. */
    void get_mags (const arma::vec& block, arma::vec& magnitudes) const;

    /** Only the first count magnitudes of each analysis are read: the others are left as they
        were (all are written after init or with a count beyond the last bin). */
    void set_magnitudes_read (arma::uword count) noexcept { magnitudes_read = count; }

    /** The analysis spectrum divided by the window sum. */
    void get_complex_spectrum (const arma::vec& block, arma::cx_vec& spectrum) const;

    /** Filters the pending block with the kernel for this curve (B/2 + 1 bins), rebuilding the
        kernel and cross-fading over the block when the curve changed by more than 1e-9 in a
        bin. Writes B samples into output. Call once after each process_block_get_mags. */
    void eq_block (const arma::cx_vec& curve, arma::vec& output);

    /** Filters the pending block with the current kernel (a flat one when there is none). */
    void eq_block (arma::vec& output);

    /** eq_block with the curve of the last eq_block, which the caller knows to be unchanged:
        spares comparing the curve bin by bin. */
    void eq_block_kept_curve (arma::vec& output);

    void get_freqs (arma::vec& destination) const;
    void get_analysis_freqs (arma::vec& destination) const { get_freqs (destination); }

    /** Filters by overlap-save from now on (init keeps it): each block's output comes from one
        transform of it together with the block before, so no history is kept and a changed
        curve needs no priming. The output equals overlap-add's but for single-precision
        rounding. Takes effect with one chunk per block (overlap below 0.75) only. */
    void use_overlap_save() { overlap_save = true; }

    /** Clears the signal history; the configuration stays, and so does the kernel with the
        curve it was built from: the first block after a flush is filtered with a kernel for
        its curve alone (no cross-fade from the one before), which is designed anew only when
        the curve differs from the kept one. */
    void flush();

    /** Lets the filters on this filter's workspace hand each other the kernel for a curve
        they all receive in turn (the channels of one split), so it is designed once. */
    void share_kernel_designs();

    void print_info() const;
    void print_realtime_info() const;

    // The internal steps, public for tests.
    void _create_filter (const arma::cx_vec& curve);
    /** Filters a block of B samples with a state and its own kernel into output (B samples). */
    void _ola_block_core (const arma::vec& block, FilterState& state, double* output);
    void _ola_chunk_for_history (const arma::vec& chunk, FilterState& state);
    void _eq_block_internal (const arma::vec& block);
    void _eq_with_state (const arma::vec& block, FilterState& state);
    /** Whether the bin products and history sums may use AVX registers (only where the
        processor has them). */
    void _set_wide_products (bool on);

    /** The magnitudes of the N/2 + 1 bins of a half spectrum's response, centred on N/2 and
        windowed by the periodic Hann window of length N, taken from the spectrum directly. */
    static void magnitudes_of_windowed_curve (const arma::cx_vec& curve, arma::vec& magnitudes);

private:
    /** The kernel spectrum of the first B samples of a response, faded out at the end when
        fade_tail (minimum phase), zero-padded to the convolution size. */
    void kernel_from_response (const double* response, bool fade_tail, std::vector<std::complex<float>>& kernel) const;
    bool curve_unchanged (const arma::cx_vec& curve) const;
    /** Copies the curve into the stored one, keeping its memory when the sizes agree. */
    void store_curve (const arma::cx_vec& curve);
    /** Forward transform of one chunk of H samples, zero-padded, into the chunk spectrum. */
    void chunk_transform (const double* chunk) const;
    /** Convolves the transformed chunk with a state's kernel into its history; the H samples
        now complete go to emitted (when not null) and leave the history. */
    void convolve_transformed_chunk (FilterState& state, double* emitted);
    void convolve_chunk (const double* chunk, FilterState& state, double* emitted);
    /** One block through two states with their own kernels, as two _ola_block_core calls. */
    void ola_block_pair (const arma::vec& block, FilterState& first, double* first_out, FilterState& second,
                         double* second_out);
    void take_pending_block (arma::vec& destination);
    /** Filters the pending block with a state's kernel into output (B samples) and remembers
        its transform when fresh_block, as take_pending_block, _ola_block_core and
        remember_block_spectrum together do. Needs a single-precision convolution transform. */
    void filter_pending_in_place (FilterState& state, double* output, bool fresh_block);
    /** convolve_transformed_chunk on a single-precision spectrum of N/2 + 1 bins, in the
        transform's own buffers. */
    void convolve_bins_in_place (const std::complex<float>* bins, FilterState& state, double* emitted);
    /** Adds the inverse transform just computed (in its single-precision output) to a
        state's history and emits the H samples now complete (when emitted is not null). */
    void add_inverse_to_history (FilterState& state, double* emitted);
    /** Keeps the transform of the block just filtered when it was a handed-over block. */
    void remember_block_spectrum (bool fresh_block);
    void analyse (const double* block, arma::uword length) const;
    void magnitudes_of (const arma::cx_vec& spectrum, arma::vec& magnitudes) const;
    /** analyse, then magnitudes_of its spectrum into magnitudes. */
    void analyse_magnitudes (const double* block, arma::uword length, arma::vec& magnitudes) const;
    static void ensure_size (arma::vec& column, int n);
    bool overlap_saves() const noexcept;
    /** Bins 1 to N/2 - 1 of x times h into in (interleaved parts), in double precision. */
    void multiply_bins (const float* x, const float* h, float* in) const noexcept;
    /** eq_block by overlap-save; a null curve keeps the current kernel. */
    void eq_block_overlap_save (const arma::cx_vec* curve, arma::vec& output);
    /** The block before the pending one and the pending block through a state's kernel, from
        the packed spectrum of both (N floats); writes the pending block's B output samples. */
    void overlap_save_with (const float* packed, const FilterState& state, double* output) const;

    int samplerate = 0;
    int block_size = 0;
    double overlap = 0.5;
    int filter_length = 0;
    int hop_size = 0;
    int conv_fft_size = 0;
    std::string phase_mode;
    int latency = 0;

    std::shared_ptr<KX_OLA_Workspace> work;

    /** The block handed over last, waiting for eq_block; single precision is what the
        transforms see of it. */
    std::vector<float> pending_block;
    /** How many magnitudes of each analysis are written (set_magnitudes_read). */
    arma::uword magnitudes_read = std::numeric_limits<arma::uword>::max();
    /** The curve the current kernel was built from; meaningful only while curve_set. */
    arma::cx_vec current_curve;
    bool curve_set = false;
    /** No block was filtered since the last flush: the next one starts from silence. */
    bool restarted = false;
    int tail_length = 0;

    /** The most recent input, for priming a new kernel's history. */
    std::vector<float> input_ring;
    int ring_length = 0;
    int ring_pos = 0;
    int ring_chunks = 0;
    /** Samples written into the ring since the last flush (up to its length); older slots
        read as silence whatever their memory holds. */
    int ring_filled = 0;
    /** The first priming chunk whose convolution reaches into the new block. */
    int first_live_chunk = 0;
    /** The transform of the block filtered last, kept when it is the one priming chunk a
        switch needs (one chunk per block); empty otherwise. */
    std::vector<std::complex<float>> previous_block_spectrum;
    /** previous_block_spectrum holds the last pending block's transform … */
    bool spectrum_of_last_pending = false;
    /** … and that block is the one just before the pending block. */
    bool spectrum_precedes_pending = false;
    /** A block was handed over and not yet filtered. */
    bool pending_fresh = false;

    FilterState filter_states[2];
    int active_state = 1;

    bool overlap_save = false;
    /** The processor has AVX: the bin products and history sums take four doubles per
        register, with the same bits. */
    bool wide_products = false;
    /** The block filtered last (overlap-save); silence after a flush. */
    std::vector<float> previous_block;
    bool previous_silent = true;
};
