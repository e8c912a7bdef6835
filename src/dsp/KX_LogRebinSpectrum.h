#pragma once

#include <armadillo>

/** Maps a spectrum on a linear frequency grid (one value per FFT bin, the linear bins) onto
    bands spaced bins_per_octave per octave on the musical grid anchored at 440 Hz, plus the
    range ends. init builds the layout once; calc then gives each band the mean of its linear
    bins, or, for a band holding fewer than max_diff of them, the value interpolated linearly
    at its centre frequency. Where bands grow wider than max_diff bins and then narrower again,
    the low bands are replaced by the linear bins themselves.

    calc allocates nothing and runs on the audio thread. Degenerate input never fails: with no
    linear bins every band reads 0, and calc with too short an input or output does nothing. */
class KX_LogRebinSpectrum
{
public:
    KX_LogRebinSpectrum() = default;

    /** Builds the band layout for ascending bin frequencies (Hz) and the range fmin … fmax;
        max_diff is clamped to 1 … 3. Returns the band centre frequencies. */
    arma::vec init (const arma::vec& freqs, double fmin, double fmax, double bins_per_octave, int max_diff);

    /** One value per band into out[0 …]; in holds one value per linear bin, out at least one
        per band (it is not resized). */
    void calc (const arma::vec& in, arma::vec& out) const;

    /** The notes 440 · 2^(k / bins_per_octave) within fmin … fmax, or the range ends when
        there are none or bins_per_octave ≤ 0. */
    static arma::vec calculate_note_frequencies (double fmin, double fmax, double bins_per_octave);

    /** Diagnostic: five fixed layouts printed to standard output. */
    void test();

private:
    double interpolate_at (const arma::vec& in, double f) const;

    arma::vec freqs;
    arma::vec bin_edges;
    arma::vec bin_centers;
    arma::uvec edge_index;
    int max_diff = 1;
};
