#pragma once

#include <armadillo>

/** Window functions of the toolkit. */
class KX_Window
{
public:
    /** The Hann window of n points: empty for n ≤ 0, [1] for n = 1, otherwise
        0.5·(1 − cos(2π·j / D)) with D = n when periodic (for spectral analysis and
        overlap-add) and D = n − 1 when symmetric. */
    static arma::vec get_hann_window (int n, bool periodic);
};
