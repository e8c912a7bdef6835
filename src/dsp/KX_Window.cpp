/*
 * Fills a Hann window point by point from the raised-cosine formula.
 */
#include "dsp/KX_Window.h"

#include <cmath>
#include <numbers>

arma::vec KX_Window::get_hann_window (int n, bool periodic)
{
    if (n <= 0)
        return {};
    // Symmetric n = 1 would make d zero and divide by it.
    if (n == 1)
        return arma::vec{1.0};
    arma::vec window (static_cast<arma::uword> (n));
    const double d = periodic ? double (n) : double (n - 1);
    for (int j = 0; j < n; ++j)
        window[arma::uword (j)] = 0.5 * (1.0 - std::cos (double (j) * 2.0 * std::numbers::pi / d));
    return window;
}
