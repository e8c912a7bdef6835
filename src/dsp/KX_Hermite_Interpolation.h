#pragma once

#include <armadillo>

/** Monotone piecewise cubic Hermite interpolation through n points (x, y) at nq fixed query
    abscissae xi. init does everything that depends on x and xi alone (segment search and
    basis values); calc takes the values y, derives slopes that keep monotone data monotone
    (harmonic-mean slopes inside, reflected slopes at the ends, the Fritsch–Carlson limit per
    segment) and writes one value per query. Queries outside the points are extrapolated with
    the cubic of the first or last segment.

    In logarithmic mode x, xi and y are interpolated as log10 (y optionally in decibels);
    values below 1e-12 act as 1e-12.

    calc allocates nothing when out already holds nq values; it runs on the audio thread.
    With fewer than two points (or a y shorter than the points) calc yields a flat, finite
    result: y[0] everywhere for one point, otherwise 0 (1 in logarithmic mode). */
class KX_Hermite_Interpolation
{
public:
    KX_Hermite_Interpolation() = default;

    /** Sets up for strictly increasing x and queries xi (any order, any range). */
    void init (const arma::vec& x, const arma::vec& xi, bool log_scale, bool db_scale);

    /** Evaluates the curve through (x, y) at every query into out (resized to nq if it holds
        fewer values). */
    void calc (const arma::vec& y, arma::vec& out);

    /** The set-up on the axes as given. */
    void _init (const arma::vec& x, const arma::vec& xi);

    /** Slopes and evaluation on the interpolation axes; returns the results. */
    const arma::vec& _calc (const arma::vec& y);

    /** Diagnostic: two fixed examples printed to standard output; replaces the set-up. */
    void test();

private:
    void compute_slopes (const double* y);

    int n_points = 0;
    int n_queries = 0;
    arma::vec result;
    arma::vec slopes;
    arma::vec secants;
    /** Per segment, the slopes at its two ends after the monotonicity limit: many query points
        share a segment. */
    arma::vec segment_slope_lo, segment_slope_hi;
    bool initialized = false;
    bool log_scale = false;
    bool db_scale = false;
    arma::vec x;
    arma::vec xi;
    arma::uvec seg_lo, seg_hi;
    arma::vec seg_width;
    arma::vec seg_pos;
    arma::vec h00, h10, h01, h11;
    arma::vec x_clamped, xi_clamped, x_log, xi_log;
    arma::vec y_clamped, y_log, result_log;
};
