/*
 * Evaluates a monotone cubic Hermite curve at fixed query points, doing once in init and _init
 * everything that depends on the abscissae (each query's segment, width, position t and four basis
 * values), so calc only derives slopes from y and combines them. _calc limits compute_slopes'
 * per-point slopes per segment and sums the basis terms; calc wraps it in log10 and exponentials
 * in logarithmic mode. init must precede calc and be repeated when x or xi change.
 */
#include "dsp/KX_Hermite_Interpolation.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{
// Zero and negative values are floored here before logarithms, so they stay finite (−12).
constexpr double logFloor = 1e-12;

// 10^(r/20) and 10^r as exponentials.
constexpr double dbToLn = 0.11512925464970229;
constexpr double log10ToLn = 2.302585092994046;

// The Fritsch–Carlson circle: slope ratios beyond this radius are scaled back onto it.
constexpr double monotoneRadius = 3.0;

void clampedLog10 (const arma::vec& from, arma::vec& clamped, arma::vec& logs, double factor)
{
    clamped.set_size (from.n_elem);
    logs.set_size (from.n_elem);
    for (arma::uword i = 0; i < from.n_elem; ++i)
    {
        clamped[i] = from[i] < logFloor ? logFloor : from[i];
        logs[i] = factor * std::log10 (clamped[i]);
    }
}
} // namespace

// Only the axes are mapped here, always as plain log10; the decibel factor touches y alone, in
// calc.
void KX_Hermite_Interpolation::init (const arma::vec& new_x, const arma::vec& new_xi, bool use_log, bool use_db)
{
    log_scale = use_log;
    db_scale = use_db;
    if (! use_log)
    {
        _init (new_x, new_xi);
        return;
    }
    clampedLog10 (new_x, x_clamped, x_log, 1.0);
    clampedLog10 (new_xi, xi_clamped, xi_log, 1.0);
    _init (x_log, xi_log);
}

void KX_Hermite_Interpolation::_init (const arma::vec& new_x, const arma::vec& new_xi)
{
    x = new_x;
    xi = new_xi;
    n_points = int (x.n_elem);
    n_queries = int (xi.n_elem);
    const arma::uword n = x.n_elem, nq = xi.n_elem;

    result.zeros (nq);
    slopes.zeros (n);
    secants.zeros (n > 0 ? n - 1 : 0);
    segment_slope_lo.zeros (n > 0 ? n - 1 : 0);
    segment_slope_hi.zeros (n > 0 ? n - 1 : 0);
    for (auto* column : {&seg_width, &seg_pos, &h00, &h10, &h01, &h11})
        column->zeros (nq);
    seg_lo.zeros (nq);
    seg_hi.zeros (nq);

    // With fewer than two points there is no segment; calc then gives a flat result.
    if (n >= 2)
    {
        for (arma::uword i = 0; i < nq; ++i)
        {
            // Bisection leaves x[lo] ≤ xi ≤ x[hi] inside the points; a query below x[0] ends at lo
            // 0, hi 1 and one above x[n−1] at lo n−2, hi n−1, so t leaves [0, 1] and the end cubic
            // extrapolates. x = {0,1,2,3,4} and xi = 2.5 give lo 2, hi 3, t 0.5.
            arma::uword lo = 0, hi = n - 1;
            while (hi - lo > 1)
            {
                const arma::uword mid = (lo + hi) / 2;
                if (x[mid] > xi[i])
                    hi = mid;
                else
                    lo = mid;
            }
            const double w = x[hi] - x[lo];
            const double t = (xi[i] - x[lo]) / w;
            const double t2 = t * t, t3 = t * t2;
            seg_lo[i] = lo;
            seg_hi[i] = hi;
            seg_width[i] = w;
            seg_pos[i] = t;
            // The Hermite basis in t: at t = 0.5 it is 0.5, 0.125, 0.5, −0.125, so the midpoint is
            // the mean of the two ends plus w/8 times (ml − mh).
            h00[i] = (2.0 * t3 - 3.0 * t2) + 1.0;
            h10[i] = (t3 - 2.0 * t2) + t;
            h01[i] = 3.0 * t2 - 2.0 * t3;
            h11[i] = t3 - t2;
        }
    }

    y_clamped.set_size (n);
    y_log.set_size (n);
    result_log.set_size (nq);
    initialized = true;
}

void KX_Hermite_Interpolation::compute_slopes (const double* y)
{
    const int n = n_points;
    for (int j = 0; j < n - 1; ++j)
        secants[arma::uword (j)] = (y[j + 1] - y[j]) / (x[arma::uword (j + 1)] - x[arma::uword (j)]);

    // Harmonic mean of the neighbouring secants when they share a sign, else 0: secants 1 and 3
    // give 1.5, secants 1 and −1 give a flat point, so extrema stay where the data has them.
    for (int k = 1; k < n - 1; ++k)
    {
        const double a = secants[arma::uword (k - 1)], b = secants[arma::uword (k)];
        slopes[arma::uword (k)] = a * b > 0.0 ? (2.0 * a * b) / (a + b) : 0.0;
    }

    // End slopes: the neighbouring slope reflected about the end secant.
    const arma::uword last = arma::uword (n - 1);
    // A reflected slope against the end secant's sign becomes 0: secant 1 with inner slope 1.5
    // gives 0.5, with inner slope 3 gives 0.
    const double m0 = 2.0 * secants[0] - slopes[1];
    slopes[0] = secants[0] * m0 > 0.0 ? m0 : 0.0;
    const double mn = 2.0 * secants[last - 1] - slopes[last - 1];
    slopes[last] = secants[last - 1] * mn > 0.0 ? mn : 0.0;
}

const arma::vec& KX_Hermite_Interpolation::_calc (const arma::vec& y)
{
    // Too little to interpolate: a constant, y[0] when a point and a value exist, else 0.
    if (n_points < 2 || y.n_elem < arma::uword (n_points))
    {
        result.fill (n_points >= 1 && ! y.is_empty() ? y[0] : 0.0);
        return result;
    }

    const double* yv = y.memptr();
    compute_slopes (yv);
    for (arma::uword lo = 0; lo + 1 < arma::uword (n_points); ++lo)
    {
        const arma::uword hi = lo + 1;
        const double w = x[hi] - x[lo];
        double ml = slopes[lo], mh = slopes[hi];
        const double yl = yv[lo], yh = yv[hi];
        if (yh == yl)
        {
            ml = mh = 0.0;
        }
        else
        {
            const double D = yh - yl;
            const double s = D / w;
            const double alpha = ml / s;
            const double beta = mh / s;
            // Slopes against the segment's rise are zeroed; slope ratios outside the circle of
            // radius 3 are scaled back onto it: ml = mh = 4·s gives tau = 3/√32 ≈ 0.53, so both
            // become about 2.12·s.
            if (alpha < 0.0 || beta < 0.0)
            {
                ml = mh = 0.0;
            }
            else if (alpha * alpha + beta * beta > monotoneRadius * monotoneRadius)
            {
                const double tau = monotoneRadius / std::sqrt (alpha * alpha + beta * beta);
                ml = alpha * tau * D / w;
                mh = beta * tau * D / w;
            }
        }
        // Kept per segment, not per point: a point shared by two segments may be limited
        // differently on each side.
        segment_slope_lo[lo] = ml;
        segment_slope_hi[lo] = mh;
    }

    for (arma::uword j = 0; j < result.n_elem; ++j)
    {
        // The search brackets every query point by neighbours, so hi is lo + 1.
        const arma::uword lo = seg_lo[j], hi = seg_hi[j];
        const double w = seg_width[j];
        const double ml = segment_slope_lo[lo], mh = segment_slope_hi[lo];
        const double yl = yv[lo], yh = yv[hi];
        result[j] = ((h10[j] * w * ml + yl * h00[j]) + yh * h01[j]) + w * h11[j] * mh;
    }
    return result;
}

void KX_Hermite_Interpolation::calc (const arma::vec& y, arma::vec& out)
{
    if (! log_scale)
    {
        _calc (y);
        if (out.n_elem != result.n_elem)
            out.set_size (result.n_elem);
        std::copy (result.begin(), result.end(), out.begin());
        return;
    }

    // With a y shorter than the points, result stays zero and every output becomes exp(0) = 1.
    const arma::uword n = std::min (y.n_elem, y_log.n_elem);
    const double factor = db_scale ? 20.0 : 1.0;
    for (arma::uword i = 0; i < n; ++i)
    {
        y_clamped[i] = y[i] < logFloor ? logFloor : y[i];
        y_log[i] = factor * std::log10 (y_clamped[i]);
    }
    // A y shorter than the points reaches _calc as too short and gives the flat result.
    if (n < y_log.n_elem)
        result.zeros();
    else
        _calc (y_log);
    std::copy (result.begin(), result.end(), result_log.begin());

    // Here out is only grown, never shrunk: values past nq keep their contents.
    if (out.n_elem < result_log.n_elem)
        out.set_size (result_log.n_elem);
    // With decibels, 0.5 becomes 20·log10(0.5) ≈ −6.02 and returns as exp(0.1151 · −6.02) ≈ 0.5.
    const double back = db_scale ? dbToLn : log10ToLn;
    for (arma::uword j = 0; j < result_log.n_elem; ++j)
        out[j] = std::exp (back * result_log[j]);
}

// Queries at −0.5 and 4.5, and at 10 and 30000 beyond 20…20000, exercise extrapolation in both
// modes.
void KX_Hermite_Interpolation::test()
{
    const auto print = [] (const char* title, const arma::vec& v)
    {
        std::printf ("%s:", title);
        for (const double value : v)
            std::printf (" %.6g", value);
        std::printf ("\n");
    };
    arma::vec out;

    const arma::vec x1{0, 1, 2, 3, 4}, y1{0, 1, 1, 3, 2}, q1 = arma::linspace (-0.5, 4.5, 11);
    init (x1, q1, false, false);
    calc (y1, out);
    print ("linear x", x1);
    print ("linear y", y1);
    print ("linear queries", q1);
    print ("linear result", out);

    const arma::vec x2{20, 200, 2000, 20000}, y2{1, 0.5, 2, 1}, q2{10, 50, 500, 5000, 30000};
    init (x2, q2, true, true);
    out.set_size (q2.n_elem);
    calc (y2, out);
    print ("log x", x2);
    print ("log y", y2);
    print ("log queries", q2);
    print ("log result", out);
}
