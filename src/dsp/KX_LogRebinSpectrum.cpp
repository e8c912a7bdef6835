/*
 * Builds a layout of log-spaced bands over a linear frequency grid, then averages or interpolates
 * spectra into it. calculate_note_frequencies picks the 440 Hz-anchored notes in range; init adds
 * the range ends, takes geometric means as band edges and maps each edge to its first linear bin;
 * calc reads the freqs, bin_centers and edge_index that init left. Before init calc finds no bands
 * and writes nothing.
 */
#include "dsp/KX_LogRebinSpectrum.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace
{
constexpr double referencePitch = 440.0;

// The grid reaches at most this many octaves from 440 Hz, so a range from 0 Hz stays finite.
constexpr double octaveLimit = 40.0;

// Fallback centres: both ends for an ordered range, one value when they are equal, and none when
// fmax is below fmin or either is NaN.
arma::vec rangeEnds (double fmin, double fmax)
{
    if (fmax > fmin)
        return arma::vec{fmin, fmax};
    if (fmin == fmax)
        return arma::vec{fmin};
    return {};
}

arma::vec sortedDistinct (std::vector<double> values)
{
    std::sort (values.begin(), values.end());
    values.erase (std::unique (values.begin(), values.end()), values.end());
    return arma::vec (values);
}

// Band edges: geometric means of neighbouring centres, the range ends outside.
arma::vec edgesFor (const arma::vec& c, double fmin, double fmax)
{
    // Centres 100, 400 and 1600 Hz give 100, 200, 800 and 1600 before the outer two are replaced
    // by fmin and fmax.
    std::vector<double> e{c[0]};
    for (arma::uword i = 0; i + 1 < c.n_elem; ++i)
        e.push_back (std::sqrt (c[i] * c[i + 1]));
    e.push_back (c[c.n_elem - 1]);
    arma::vec edges = sortedDistinct (e);
    if (edges.n_elem < 2)
        return arma::vec{fmin, fmax};
    edges[0] = fmin;
    edges[edges.n_elem - 1] = fmax;
    return edges;
}

// For each edge, the index of the first bin at or above it, or freqs.n_elem when there is none;
// band j then holds bins index[j] up to index[j + 1] - 1.
arma::uvec firstBinsAtOrAbove (const arma::vec& edges, const arma::vec& freqs)
{
    arma::uvec index (edges.n_elem);
    for (arma::uword i = 0; i < edges.n_elem; ++i)
    {
        arma::uword k = 0;
        while (k < freqs.n_elem && ! (freqs[k] >= edges[i]))
            ++k;
        index[i] = k;
    }
    return index;
}
} // namespace

arma::vec KX_LogRebinSpectrum::calculate_note_frequencies (double fmin, double fmax, double bins_per_octave)
{
    if (! (bins_per_octave > 0.0))
        return rangeEnds (fmin, fmax);
    const double r = std::pow (2.0, 1.0 / bins_per_octave);
    // Exponents of the lowest and highest notes in range: at 12 per octave, 100 to 1000 Hz gives
    // -25 (103.8 Hz) and 14 (987.8 Hz).
    const double lo = std::ceil (std::log (fmin / referencePitch) / std::log (r));
    const double hi = std::floor (std::log (fmax / referencePitch) / std::log (r));
    // A negative fmin or fmax makes the log NaN; fmin 0 instead gives minus infinity, which the
    // clamp below bounds.
    if (std::isnan (lo) || std::isnan (hi))
        return rangeEnds (fmin, fmax);
    // 40 octaves each way, 480 exponents at 12 per octave, capped at 1e6 so the conversion to int
    // stays in range.
    const double limit = std::min (octaveLimit * bins_per_octave, 1e6);
    const int first = int (std::clamp (lo, -limit, limit));
    const int last = int (std::clamp (hi, -limit, limit));
    if (first > last)
        return rangeEnds (fmin, fmax);

    std::vector<double> notes;
    for (int p = first; p <= last; ++p)
    {
        const double f = std::pow (r, p) * referencePitch;
        if (fmin <= f && f <= fmax)
            notes.push_back (f);
    }
    return arma::vec (notes);
}

arma::vec KX_LogRebinSpectrum::init (const arma::vec& new_freqs, double fmin, double fmax, double bins_per_octave,
                                     int new_max_diff)
{
    freqs = new_freqs;
    // 7 becomes 3, and 0 or a negative value becomes 1.
    max_diff = new_max_diff > 2 ? 3 : (new_max_diff == 2 ? 2 : 1);

    arma::vec c = calculate_note_frequencies (fmin, fmax, bins_per_octave);
    if (c.is_empty())
        c = arma::vec{fmin, fmax};
    else if (c.n_elem == 1)
    {
        const double v = c[0];
        std::vector<double> around{v};
        if (v > fmin)
            around.push_back (fmin);
        if (fmax > v)
            around.push_back (fmax);
        c = sortedDistinct (around);
    }

    // The range ends always join the centres and anything outside fmin … fmax goes, so for fmin <
    // fmax the centres begin at fmin and end at fmax.
    std::vector<double> withEnds (c.begin(), c.end());
    withEnds.push_back (fmin);
    withEnds.push_back (fmax);
    withEnds.erase (
        std::remove_if (withEnds.begin(), withEnds.end(), [&] (double v) { return ! (fmin <= v && v <= fmax); }),
        withEnds.end());
    c = sortedDistinct (withEnds);

    if (c.n_elem < 2)
    {
        // Equal ends, or fmax below fmin, which leaves no centre: one band at the midpoint
        // covering every linear bin.
        bin_centers = arma::vec{(fmin + fmax) * 0.5};
        bin_edges = arma::vec{fmin, fmax};
        edge_index = arma::uvec{0, freqs.n_elem};
        return bin_centers;
    }

    arma::vec edges = edgesFor (c, fmin, fmax);
    arma::uvec index = firstBinsAtOrAbove (edges, freqs);

    // Bands that grow wider than max_diff bins and then narrower again: below the first wide
    // band the linear bins themselves become the centres.
    std::vector<int> counts;
    for (arma::uword i = 0; i + 1 < index.n_elem; ++i)
        counts.push_back (int (index[i + 1]) - int (index[i]));
    const auto firstWide = std::find_if (counts.begin(), counts.end(), [&] (int n) { return n > max_diff; });
    const bool narrowAfter =
        firstWide != counts.end() && std::any_of (firstWide + 1, counts.end(), [&] (int n) { return n <= max_diff; });
    const auto first = arma::uword (firstWide - counts.begin());
    if (narrowAfter && first + 1 < c.n_elem)
    {
        // The geometric mean of the first wide band's centre and the next one: its upper edge,
        // unless the next centre is fmax.
        const double cut = std::sqrt (c[first] * c[first + 1]);
        std::vector<double> rebuilt{fmin, fmax};
        bool anyLinear = false;
        // Every linear bin above fmin up to the cut becomes a centre, fmin and fmax stay, and only
        // log centres above the cut are kept.
        for (const double f : freqs)
            if (fmin < f && f <= cut)
            {
                rebuilt.push_back (f);
                anyLinear = true;
            }
        if (anyLinear)
        {
            for (const double v : c)
                if (v > cut)
                    rebuilt.push_back (v);
            c = sortedDistinct (rebuilt);
            edges = edgesFor (c, fmin, fmax);
            index = firstBinsAtOrAbove (edges, freqs);
        }
    }

    bin_edges = edges;
    edge_index = index;
    bin_centers = c;
    return bin_centers;
}

// Linear interpolation between the grid bins around f, holding the end values outside the grid:
// with bins at 0, 10 and 20 Hz, f = 14 gives 0.6 · in[1] + 0.4 · in[2].
double KX_LogRebinSpectrum::interpolate_at (const arma::vec& in, double f) const
{
    const arma::uword n = freqs.n_elem;
    if (n == 0)
        return 0.0;
    if (n == 1 || f <= freqs[0])
        return in[0];
    if (f >= freqs[n - 1])
        return in[n - 1];
    arma::uword k = 1;
    while (k < n && ! (freqs[k] >= f))
        ++k;
    if (k >= n)
        k = 1;
    const double u = (f - freqs[k - 1]) / (freqs[k] - freqs[k - 1]);
    return (1.0 - u) * in[k - 1] + u * in[k];
}

void KX_LogRebinSpectrum::calc (const arma::vec& in, arma::vec& out) const
{
    const arma::uword bands = bin_centers.n_elem;
    if (bands == 0 || in.n_elem < freqs.n_elem || out.n_elem < bands || edge_index.n_elem != bands + 1)
        return;
    for (arma::uword j = 0; j < bands; ++j)
    {
        const arma::uword b = edge_index[j], e = edge_index[j + 1];
        const int count = int (e) - int (b);
        // With max_diff 1 only bands holding no bin interpolate; with 3, bands of 0, 1 or 2 bins
        // do.
        if (count < max_diff)
        {
            out[j] = interpolate_at (in, bin_centers[j]);
            continue;
        }
        double sum = 0.0;
        for (arma::uword k = b; k < e; ++k)
            sum += in[k];
        out[j] = sum / count;
    }
}

void KX_LogRebinSpectrum::test()
{
    struct Case
    {
        const char* title;
        arma::vec freqs;
        double fmin, fmax, perOctave;
        int maxDiff;
    };
    arma::vec uniform512 = arma::regspace (0.0, 256.0) * (44100.0 / 512.0);
    uniform512[0] = 1.0;
    const Case cases[] = {
        {"uniform 512-point grid at 44.1 kHz, 3 per octave", uniform512, 20.0, 22050.0, 3.0, 1},
        {"uniform 30 Hz grid, 12 per octave", arma::regspace (0.0, 30.0, 1770.0), 100.0, 1000.0, 12.0, 1},
        {"non-uniform grid, 6 per octave", arma::vec{10, 25, 60, 150, 400, 1000, 2500, 6000, 15000}, 20.0, 16000.0, 6.0,
         2},
        {"narrow range, 24 per octave", arma::regspace (0.0, 10.0, 2000.0), 400.0, 500.0, 24.0, 3},
        {"no notes in range", arma::regspace (0.0, 5.0, 100.0), 441.0, 460.0, 1.0, 7},
    };
    for (const auto& c : cases)
    {
        KX_LogRebinSpectrum rebin;
        const arma::vec centres = rebin.init (c.freqs, c.fmin, c.fmax, c.perOctave, c.maxDiff);
        // Each input value is its own bin index, so a band's value reads as the mean or
        // interpolated bin position it covers.
        arma::vec ramp = arma::regspace (0.0, double (c.freqs.n_elem) - 1.0), out (centres.n_elem);
        rebin.calc (ramp, out);
        std::printf ("%s: %u bands\n", c.title, unsigned (centres.n_elem));
        for (arma::uword j = 0; j < centres.n_elem; ++j)
            std::printf ("  %10.3f Hz  bins %llu..%llu  value %.4f\n", centres[j],
                         (unsigned long long) rebin.edge_index[j], (unsigned long long) rebin.edge_index[j + 1],
                         out[j]);
    }
}
