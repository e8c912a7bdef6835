// Monotone cubic interpolation: reproduction of the points, extrapolation, monotonicity and
// flat extrema, the logarithmic modes, degenerate set-ups and allocation.

#include "AllocationCounter.h"
#include "dsp/KX_Hermite_Interpolation.h"

#include <gtest/gtest.h>

using orvel::test::AllocationCounter;

namespace
{
// The knots and query points are fixed by init before any values are known. calc then maps a set
// of y values onto out, which here is sized to the queries.
arma::vec evaluate (const arma::vec& x, const arma::vec& y, const arma::vec& queries, bool logScale = false,
                    bool dbScale = false)
{
    KX_Hermite_Interpolation interpolation;
    interpolation.init (x, queries, logScale, dbScale);
    arma::vec out (queries.n_elem);
    interpolation.calc (y, out);
    return out;
}
} // namespace

TEST (KX_Hermite_Interpolation, ReproducesThePointsIncludingTheLast)
{
    // The data include a repeated value, 2 and 2, and the last point, which must be hit exactly
    // too.
    const arma::vec x{0.0, 1.0, 2.5, 4.0, 7.0}, y{3.0, -1.0, 2.0, 2.0, 10.0};
    const arma::vec out = evaluate (x, y, x);
    for (arma::uword i = 0; i < x.n_elem; ++i)
        EXPECT_DOUBLE_EQ (out[i], y[i]) << "point " << i;
}

TEST (KX_Hermite_Interpolation, TwoPointsFollowOneCubicInsideAndBeyond)
{
    // Slopes 2·d at the first point and 0 at the second: p(t) = 2t − t².
    const arma::vec queries{-1.0, 0.0, 0.5, 1.0, 2.0};
    // Outside [0, 1] the same cubic is extended: p(-1) = -2 - 1 = -3 and p(2) = 4 - 4 = 0.
    const arma::vec out = evaluate (arma::vec{0.0, 1.0}, arma::vec{0.0, 1.0}, queries);
    const arma::vec expected{-3.0, 0.0, 0.75, 1.0, 0.0};
    for (arma::uword i = 0; i < queries.n_elem; ++i)
        EXPECT_NEAR (out[i], expected[i], 1e-15) << "query " << queries[i];
}

TEST (KX_Hermite_Interpolation, MonotoneDataStayMonotoneAndExtremaAreFlat)
{
    struct Case
    {
        const char* name;
        arma::vec x, y;
    };
    const Case cases[] = {
        {"steep step", {0, 1, 2, 3, 4, 5}, {0, 0.01, 0.02, 5, 5.01, 5.02}},
        {"uneven spacing", {0, 0.1, 3, 3.2, 10}, {-5, -4.9, 0, 0.1, 8}},
        {"falling", {1, 2, 4, 8, 16}, {10, 9, 1, 0.5, 0.4}},
    };
    // A 4001-point grid over [0, 16], cut down for each case to that case's knot range.
    const arma::vec dense = arma::linspace (0.0, 16.0, 4001);
    for (const auto& c : cases)
    {
        const arma::vec q = dense.elem (arma::find (dense >= c.x.min() && dense <= c.x.max()));
        const arma::vec out = evaluate (c.x, c.y, q);
        // The direction is taken from the first and last values. No step may move against it by
        // more than 1e-12.
        const double direction = c.y[c.y.n_elem - 1] > c.y[0] ? 1.0 : -1.0;
        for (arma::uword i = 1; i < out.n_elem; ++i)
            ASSERT_GE (direction * (out[i] - out[i - 1]), -1e-12) << c.name << " at " << q[i];
    }

    // A peak in the data is not overshot, and equal neighbours give a constant segment.
    const arma::vec x{0, 1, 2, 3, 4}, y{0, 2, 1, 1, 3};
    const arma::vec q = arma::linspace (0.0, 4.0, 401);
    const arma::vec out = evaluate (x, y, q);
    EXPECT_LE (out.max(), 3.0 + 1e-12);
    for (arma::uword i = 0; i < q.n_elem; ++i)
    {
        if (q[i] <= 2.0)
        {
            EXPECT_LE (out[i], 2.0 + 1e-12) << q[i];
        }
        if (q[i] >= 2.0 && q[i] <= 3.0)
        {
            EXPECT_DOUBLE_EQ (out[i], 1.0) << q[i];
        }
    }
}

TEST (KX_Hermite_Interpolation, LogarithmicModesAgreeAndFloorNonPositiveValues)
{
    const arma::vec x{20, 200, 2000, 20000}, y{1.0, 0.5, 2.0, 1.0};
    const arma::vec queries{0.0, 10, 20, 63, 700, 5000, 20000, 40000};
    // The two log modes must agree to a relative 1e-12. Queries at 0 and 10 lie below the first
    // knot and 40000 above the last, and must still be finite.
    const arma::vec plain = evaluate (x, y, queries, true, false);
    const arma::vec db = evaluate (x, y, queries, true, true);
    for (arma::uword i = 0; i < queries.n_elem; ++i)
    {
        EXPECT_TRUE (std::isfinite (plain[i])) << queries[i];
        EXPECT_NEAR (db[i], plain[i], 1e-12 * plain[i]) << queries[i];
    }
    EXPECT_NEAR (plain[2], 1.0, 1e-12);
    EXPECT_NEAR (plain[6], 1.0, 1e-12);

    // Zero values act as 1e-12; the output column is filled, not shrunk.
    KX_Hermite_Interpolation interpolation;
    interpolation.init (x, queries, true, true);
    arma::vec out (20, arma::fill::value (-1.0));
    // The 0 and -3 are floored to 1e-12. Query 63 sits near the log midpoint of 20 and 200, so the
    // expected value is the log midpoint of 1 and 1e-12, which is 1e-6.
    interpolation.calc (arma::vec{1.0, 0.0, -3.0, 1.0}, out);
    EXPECT_EQ (out.n_elem, 20u);
    EXPECT_NEAR (out[3], std::pow (10.0, (std::log10 (1.0) + std::log10 (1e-12)) / 2.0), 1e-3);
    EXPECT_TRUE (out.subvec (1, queries.n_elem - 1).is_finite());
    // Only the 8 query positions are written, so element 19 of the longer output stays -1.
    EXPECT_EQ (out[19], -1.0);

    // Linear mode ignores the decibel flag.
    EXPECT_TRUE (arma::approx_equal (evaluate (x, y, queries, false, true), evaluate (x, y, queries, false, false),
                                     "absdiff", 0.0));
}

TEST (KX_Hermite_Interpolation, TooFewPointsGiveAFlatFiniteResult)
{
    const arma::vec queries{-1.0, 0.5, 3.0};
    struct Case
    {
        const char* name;
        arma::vec x, y;
        bool logScale;
        double expected;
    };
    // With no points the result is 0 in linear mode and 1 in log mode. With one usable y value the
    // result is that value everywhere, even when x is longer than y.
    const Case cases[] = {
        {"no points", {}, {}, false, 0.0},
        {"one point", {1.0}, {4.0}, false, 4.0},
        {"y shorter than x", {0.0, 1.0, 2.0}, {5.0}, false, 5.0},
        {"no points, log", {}, {}, true, 1.0},
        {"one point, log", {1.0}, {4.0}, true, 4.0},
    };
    for (const auto& c : cases)
    {
        const arma::vec out = evaluate (c.x, c.y, queries, c.logScale);
        ASSERT_EQ (out.n_elem, queries.n_elem) << c.name;
        for (const double v : out)
            EXPECT_NEAR (v, c.expected, 1e-12) << c.name;
    }
}

TEST (KX_Hermite_Interpolation, EvaluationAllocatesNothing)
{
    const arma::vec x = arma::linspace (1.0, 100.0, 32), q = arma::linspace (0.5, 120.0, 257);
    const arma::vec y = arma::sqrt (x);
    for (bool logScale : {false, true})
    {
        KX_Hermite_Interpolation interpolation;
        // Both calls after init must allocate nothing, in both linear and log mode.
        interpolation.init (x, q, logScale, true);
        arma::vec out (q.n_elem);
        AllocationCounter counter;
        interpolation.calc (y, out);
        interpolation.calc (y, out);
        EXPECT_EQ (counter.count(), 0u);
    }
}

TEST (KX_Hermite_Interpolation, MovedObjectKeepsItsSetUp)
{
    KX_Hermite_Interpolation source;
    source.init (arma::vec{0, 1, 2}, arma::vec{0.5, 1.5}, false, false);
    KX_Hermite_Interpolation moved (std::move (source));
    arma::vec out;
    // The output starts empty and comes back with one value per query, 2. The value at 1.5 lies
    // strictly between the neighbouring values 1 and 4.
    moved.calc (arma::vec{0, 1, 4}, out);
    ASSERT_EQ (out.n_elem, 2u);
    EXPECT_GT (out[1], 1.0);
    EXPECT_LT (out[1], 4.0);
}

TEST (KX_Hermite_Interpolation, DiagnosticPrintsItsExamples)
{
    KX_Hermite_Interpolation interpolation;
    testing::internal::CaptureStdout();
    // test() prints labelled example results to stdout. They are captured and searched for their
    // two labels.
    interpolation.test();
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE (printed.find ("linear result"), std::string::npos);
    EXPECT_NE (printed.find ("log result"), std::string::npos);
}
