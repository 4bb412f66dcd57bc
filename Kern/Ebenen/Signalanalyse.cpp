// SPDX-License-Identifier: GPL-3.0-or-later
#include "Kern/Ebenen/Signalanalyse.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kvo::rek::mk
{
namespace
{
constexpr double zweiPi = 2.0 * std::numbers::pi;

// Twiddles e^(-2 pi i k / s) for k < s/2, every span s = 2, 4, ... one after another: each pass
// reads its own run in order. Exact sines instead of a running product keep the error flat.
constexpr int tafelGroesstes = 1 << 16;

const std::vector<Komplex>& drehfaktoren()
{
    static const std::vector<Komplex> tafel = []
    {
        std::vector<Komplex> t;
        t.reserve (static_cast<std::size_t> (tafelGroesstes));
        for (int s = 2; s <= tafelGroesstes; s *= 2)
            for (int k = 0; k < s / 2; ++k)
            {
                const double w = -zweiPi * k / s;
                t.emplace_back (std::cos (w), std::sin (w));
            }
        return t;
    }();
    return tafel;
}

void bitUmkehr (double* d, std::size_t n)
{
    for (std::size_t i = 1, j = 0; i < n; ++i)
    {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
        {
            std::swap (d[2 * i], d[2 * j]);
            std::swap (d[2 * i + 1], d[2 * j + 1]);
        }
    }
}

// Discrete Fourier transform by direct summation, bins 0 ... bins-1 of a real signal.
void direkteDft (const std::vector<double>& x, std::size_t bins, std::vector<double>& leistung)
{
    const std::size_t n = x.size();
    std::vector<double> c (n), s (n);
    for (std::size_t j = 0; j < n; ++j)
    {
        const double w = -zweiPi * static_cast<double> (j) / static_cast<double> (n);
        c[j] = std::cos (w);
        s[j] = std::sin (w);
    }
    for (std::size_t k = 0; k < bins; ++k)
    {
        double re = 0.0, im = 0.0;
        std::size_t idx = 0;
        for (std::size_t j = 0; j < n; ++j)
        {
            re += x[j] * c[idx];
            im += x[j] * s[idx];
            idx += k;
            if (idx >= n)
                idx -= n;
        }
        leistung[k] += re * re + im * im;
    }
}

bool istZweierpotenz (std::size_t n) { return n > 0 && (n & (n - 1)) == 0; }
} // namespace

void fftInPlace (std::vector<Komplex>& x, bool invers)
{
    const std::size_t n = x.size();
    if (n < 2)
        return;
    // std::complex is laid out as two doubles; plain arithmetic avoids the library's NaN-aware
    // complex multiply, which is several times slower.
    double* d = reinterpret_cast<double*> (x.data());
    bitUmkehr (d, n);

    const double vz = invers ? -1.0 : 1.0; // conjugated twiddles for the inverse
    const auto& tafel = drehfaktoren();
    std::size_t versatz = 0;
    std::vector<Komplex> eigene;
    for (std::size_t s = 2; s <= n; s *= 2)
    {
        const std::size_t halb = s / 2;
        const Komplex* w;
        if (s <= static_cast<std::size_t> (tafelGroesstes))
            w = tafel.data() + versatz;
        else
        {
            eigene.resize (halb);
            for (std::size_t k = 0; k < halb; ++k)
                eigene[k] = std::polar (1.0, -zweiPi * static_cast<double> (k) / static_cast<double> (s));
            w = eigene.data();
        }
        versatz += halb;
        const double* wd = reinterpret_cast<const double*> (w);
        for (std::size_t start = 0; start < n; start += s)
        {
            double* a = d + 2 * start;
            double* b = a + 2 * halb;
            for (std::size_t k = 0; k < halb; ++k)
            {
                const double wr = wd[2 * k], wi = vz * wd[2 * k + 1];
                const double br = b[2 * k], bi = b[2 * k + 1];
                const double vr = br * wr - bi * wi;
                const double vi = br * wi + bi * wr;
                const double ar = a[2 * k], ai = a[2 * k + 1];
                a[2 * k] = ar + vr;
                a[2 * k + 1] = ai + vi;
                b[2 * k] = ar - vr;
                b[2 * k + 1] = ai - vi;
            }
        }
    }
    if (invers)
    {
        const double f = 1.0 / static_cast<double> (n);
        for (std::size_t i = 0; i < 2 * n; ++i)
            d[i] *= f;
    }
}

std::vector<double> hannFenster (int n)
{
    std::vector<double> w (static_cast<std::size_t> (std::max (n, 0)));
    for (int i = 0; i < n; ++i)
        w[static_cast<std::size_t> (i)] = 0.5 - 0.5 * std::cos (zweiPi * i / n);
    return w;
}

Spektrum welchSpektrum (const std::vector<double>& x, double rate, int segment)
{
    Spektrum sp;
    const std::size_t n = std::min (static_cast<std::size_t> (std::max (segment, 0)), x.size());
    if (n < 1)
        return sp;
    const auto w = hannFenster (static_cast<int> (n));
    double summeW2 = 0.0;
    for (double v : w)
        summeW2 += v * v;
    const std::size_t h = n / 2;
    const std::size_t hop = n - h;
    sp.frequenzen.resize (h + 1);
    sp.dichte.assign (h + 1, 0.0);
    for (std::size_t k = 0; k <= h; ++k)
        sp.frequenzen[k] = static_cast<double> (k) * rate / static_cast<double> (n);

    std::vector<std::size_t> starts;
    for (std::size_t s = 0; s + n <= x.size(); s += hop)
        starts.push_back (s);

    // One windowed, mean-free segment.
    auto segmentWerte = [&] (std::size_t s, auto&& schreibe)
    {
        double mittel = 0.0;
        for (std::size_t j = 0; j < n; ++j)
            mittel += x[s + j];
        mittel /= static_cast<double> (n);
        for (std::size_t j = 0; j < n; ++j)
            schreibe (j, (x[s + j] - mittel) * w[j]);
    };

    if (istZweierpotenz (n))
    {
        // Two segments per transform, one in the real and one in the imaginary part.
        std::vector<Komplex> z (n);
        for (std::size_t i = 0; i < starts.size(); i += 2)
        {
            const bool paar = i + 1 < starts.size();
            segmentWerte (starts[i], [&] (std::size_t j, double v) { z[j] = Komplex (v, 0.0); });
            if (paar)
                segmentWerte (starts[i + 1], [&] (std::size_t j, double v) { z[j].imag (v); });
            zweiReelleTransformieren (z,
                                      [&] (std::size_t k, Komplex a, Komplex b)
                                      {
                                          sp.dichte[k] += std::norm (a);
                                          if (paar)
                                              sp.dichte[k] += std::norm (b);
                                      });
        }
    }
    else
    {
        std::vector<double> seg (n);
        for (std::size_t s : starts)
        {
            segmentWerte (s, [&] (std::size_t j, double v) { seg[j] = v; });
            direkteDft (seg, h + 1, sp.dichte);
        }
    }

    const double teiler = static_cast<double> (std::max<std::size_t> (starts.size(), 1)) * rate * summeW2;
    for (std::size_t k = 0; k <= h; ++k)
    {
        if (teiler > 0.0)
            sp.dichte[k] /= teiler;
        if (k != 0 && ! (n % 2 == 0 && k == h))
            sp.dichte[k] *= 2.0;
    }
    return sp;
}

namespace
{
// Least-squares quadratic through fenster points at t = -h ... h, evaluated at t.
struct Quadratik
{
    double a0 = 0.0, a1 = 0.0, a2 = 0.0;
    double bei (double t) const { return a0 + a1 * t + a2 * t * t; }
};

Quadratik passeQuadratik (const double* y, int fenster)
{
    const int h = fenster / 2;
    double m[3][4] {};
    double st[5] {};
    double sy[3] {};
    for (int i = 0; i < fenster; ++i)
    {
        const double t = i - h;
        double p = 1.0;
        for (int e = 0; e < 5; ++e)
        {
            st[e] += p;
            if (e < 3)
                sy[e] += p * y[i];
            p *= t;
        }
    }
    for (int r = 0; r < 3; ++r)
    {
        for (int c = 0; c < 3; ++c)
            m[r][c] = st[r + c];
        m[r][3] = sy[r];
    }
    // Gauss-Jordan with partial pivoting.
    for (int c = 0; c < 3; ++c)
    {
        int piv = c;
        for (int r = c + 1; r < 3; ++r)
            if (std::abs (m[r][c]) > std::abs (m[piv][c]))
                piv = r;
        if (piv != c)
            for (int k = 0; k < 4; ++k)
                std::swap (m[c][k], m[piv][k]);
        const double p = m[c][c];
        if (p == 0.0)
            continue;
        for (int k = 0; k < 4; ++k)
            m[c][k] /= p;
        for (int r = 0; r < 3; ++r)
            if (r != c)
            {
                const double f = m[r][c];
                for (int k = 0; k < 4; ++k)
                    m[r][k] -= f * m[c][k];
            }
    }
    return { m[0][3], m[1][3], m[2][3] };
}
} // namespace

std::vector<double> glaetteSavGol (const std::vector<double>& x, int fenster)
{
    const int laenge = static_cast<int> (x.size());
    if (fenster < 3 || laenge < fenster)
        return x;
    const int h = fenster / 2;
    double s2 = 0.0, s4 = 0.0;
    for (int j = -h; j <= h; ++j)
    {
        s2 += static_cast<double> (j) * j;
        s4 += static_cast<double> (j) * j * j * j;
    }
    const double nenner = fenster * s4 - s2 * s2;
    std::vector<double> c (static_cast<std::size_t> (2 * h + 1));
    for (int j = -h; j <= h; ++j)
        c[static_cast<std::size_t> (j + h)] = (s4 - static_cast<double> (j) * j * s2) / nenner;

    std::vector<double> y (x.size());
    for (int k = h; k < laenge - h; ++k)
    {
        double summe = 0.0;
        const double* p = x.data() + (k - h);
        for (int j = 0; j <= 2 * h; ++j)
            summe += c[static_cast<std::size_t> (j)] * p[j];
        y[static_cast<std::size_t> (k)] = summe;
    }
    const Quadratik anfang = passeQuadratik (x.data(), fenster);
    for (int k = 0; k < h; ++k)
        y[static_cast<std::size_t> (k)] = anfang.bei (k - h);
    const int start = laenge - fenster;
    const Quadratik ende = passeQuadratik (x.data() + start, fenster);
    for (int k = std::max (laenge - h, h); k < laenge; ++k)
        y[static_cast<std::size_t> (k)] = ende.bei (k - h - start);
    return y;
}

std::vector<double> pegelVerlaufDb (const std::vector<double>& x, int laenge)
{
    std::vector<double> aus;
    if (laenge < 1)
        return aus;
    const long long n = static_cast<long long> (x.size());
    std::vector<double> q (x.size() + 1, 0.0);
    for (std::size_t i = 0; i < x.size(); ++i)
        q[i + 1] = q[i] + x[i] * x[i];
    const long long b = (laenge - 1) / 2 + 1;
    aus.reserve (static_cast<std::size_t> ((n + laenge - 1) / laenge));
    for (long long pos = 0; pos < n; pos += laenge)
    {
        const long long a0 = std::clamp (pos + b - laenge, 0LL, n);
        const long long a1 = std::clamp (pos + b, 0LL, n);
        const double mittel = (q[static_cast<std::size_t> (a1)] - q[static_cast<std::size_t> (a0)]) / laenge;
        aus.push_back (10.0 * std::log10 (std::max (mittel, 0.0) + 1e-20));
    }
    return aus;
}

double median (std::vector<double> v)
{
    if (v.empty())
        return 0.0;
    std::sort (v.begin(), v.end());
    const std::size_t m = v.size() / 2;
    return v.size() % 2 == 1 ? v[m] : 0.5 * (v[m - 1] + v[m]);
}

double standardabweichung (const std::vector<double>& v)
{
    if (v.empty())
        return 0.0;
    double mittel = 0.0;
    for (double w : v)
        mittel += w;
    mittel /= static_cast<double> (v.size());
    double q = 0.0;
    for (double w : v)
        q += (w - mittel) * (w - mittel);
    return std::sqrt (q / static_cast<double> (v.size()));
}

std::vector<double> hochpass4 (const std::vector<double>& x, double fc, double rate)
{
    std::vector<double> y (x);
    const double omega = zweiPi * fc / rate;
    const double cw = std::cos (omega);
    for (const double q : { 0.5411961, 1.3065630 })
    {
        const double alpha = std::sin (omega) / (2.0 * q);
        const double b0 = (1.0 + cw) / (2.0 * (1.0 + alpha));
        const double b1 = -(1.0 + cw) / (1.0 + alpha);
        const double b2 = b0;
        const double a1 = -2.0 * cw / (1.0 + alpha);
        const double a2 = (1.0 - alpha) / (1.0 + alpha);
        double s1 = 0.0, s2 = 0.0;
        for (double& v : y)
        {
            const double ein = v;
            const double aus = b0 * ein + s1;
            s1 = b1 * ein - a1 * aus + s2;
            s2 = b2 * ein - a2 * aus;
            v = aus;
        }
    }
    return y;
}

TonhoehenSpur tonhoehenSpur (const std::vector<double>& x, double rate)
{
    TonhoehenSpur spur;
    const int fenster = static_cast<int> (0.046 * rate);
    const int hop = static_cast<int> (0.01 * rate);
    const int maxLag = static_cast<int> (rate / 50.0);
    const int minLag = std::max (2, static_cast<int> (rate / 2000.0));
    spur.schritt = hop / rate;
    // Below about 100 Hz the lag range is empty; there is nothing to track.
    if (hop < 1 || fenster < 1 || minLag > maxLag)
        return spur;
    const int lang = fenster + maxLag;
    std::size_t n = 1;
    while (n < static_cast<std::size_t> (lang))
        n *= 2;

    const long long grenze = static_cast<long long> (x.size()) - maxLag - fenster;
    std::vector<long long> starts;
    for (long long p = 0; p < grenze; p += hop)
        starts.push_back (p);
    const std::size_t frames = starts.size();
    spur.frequenz.resize (frames);
    spur.klarheit.resize (frames);
    spur.pegel.resize (frames);

    std::vector<Komplex> z (n), produkt (n);
    std::vector<double> q (static_cast<std::size_t> (lang) + 1);
    std::vector<double> dd (static_cast<std::size_t> (maxLag) + 1);

    // The autocorrelation of a frame is real: two frames share one inverse transform, one in the
    // real and one in the imaginary part. Each frame's two forward transforms share one as well.
    auto kreuzspektrum = [&] (long long p, bool imaginaer)
    {
        const double* s = x.data() + p;
        for (int j = 0; j < fenster; ++j)
            z[static_cast<std::size_t> (j)] = Komplex (s[j], s[j]);
        for (int j = fenster; j < lang; ++j)
            z[static_cast<std::size_t> (j)] = Komplex (s[j], 0.0);
        for (std::size_t j = static_cast<std::size_t> (lang); j < n; ++j)
            z[j] = Komplex();
        zweiReelleTransformieren (z,
                                  [&] (std::size_t k, Komplex a, Komplex b)
                                  {
                                      const Komplex pk (a.real() * b.real() + a.imag() * b.imag(),
                                                        a.imag() * b.real() - a.real() * b.imag());
                                      // The product of real signals is Hermitian: bin N-k is its conjugate.
                                      const Komplex pn = std::conj (pk);
                                      if (! imaginaer)
                                      {
                                          produkt[k] = pk;
                                          produkt[(n - k) & (n - 1)] = pn;
                                      }
                                      else
                                      {
                                          // + i * P
                                          produkt[k] += Komplex (-pk.imag(), pk.real());
                                          if (k != 0 && k != n / 2)
                                              produkt[n - k] += Komplex (-pn.imag(), pn.real());
                                      }
                                  });
    };

    auto werteAus = [&] (std::size_t f, long long p, bool imaginaer)
    {
        const double* s = x.data() + p;
        q[0] = 0.0;
        for (int j = 0; j < lang; ++j)
            q[static_cast<std::size_t> (j) + 1] = q[static_cast<std::size_t> (j)] + s[j] * s[j];
        const double e = q[static_cast<std::size_t> (fenster)];
        dd[0] = 1.0;
        double summe = 0.0;
        for (int tau = 1; tau <= maxLag; ++tau)
        {
            const double r = imaginaer ? produkt[static_cast<std::size_t> (tau)].imag()
                                       : produkt[static_cast<std::size_t> (tau)].real();
            const double d = std::max (0.0, q[static_cast<std::size_t> (fenster + tau)] - q[static_cast<std::size_t> (tau)]
                                                + e - 2.0 * r);
            summe += d;
            dd[static_cast<std::size_t> (tau)] = tau * d / std::max (summe, 1e-20);
        }
        spur.pegel[f] = 10.0 * std::log10 (e / fenster + 1e-20);

        int tau = -1;
        if (minLag >= maxLag)
            tau = minLag;
        else
        {
            for (int t = minLag; t < maxLag; ++t)
                if (dd[static_cast<std::size_t> (t)] < 0.15)
                {
                    tau = t;
                    break;
                }
            if (tau >= 0)
                while (tau + 1 < maxLag && dd[static_cast<std::size_t> (tau + 1)] < dd[static_cast<std::size_t> (tau)])
                    ++tau;
            else
            {
                tau = minLag;
                for (int t = minLag + 1; t < maxLag; ++t)
                    if (dd[static_cast<std::size_t> (t)] < dd[static_cast<std::size_t> (tau)])
                        tau = t;
            }
        }
        double delta = 0.0;
        if (tau > 0 && tau < maxLag)
        {
            const double dm = dd[static_cast<std::size_t> (tau - 1)], d0 = dd[static_cast<std::size_t> (tau)],
                         dp = dd[static_cast<std::size_t> (tau + 1)];
            const double den = dm - 2.0 * d0 + dp;
            if (std::abs (den) > 1e-12)
                delta = 0.5 * (dm - dp) / den;
        }
        spur.frequenz[f] = rate / (tau + delta);
        spur.klarheit[f] = 1.0 - dd[static_cast<std::size_t> (tau)];
    };

    for (std::size_t f = 0; f < frames; f += 2)
    {
        const bool paar = f + 1 < frames;
        kreuzspektrum (starts[f], false);
        if (paar)
            kreuzspektrum (starts[f + 1], true);
        fftInPlace (produkt, true);
        werteAus (f, starts[f], false);
        if (paar)
            werteAus (f + 1, starts[f + 1], true);
    }
    return spur;
}

double bandEffektiv (const std::vector<double>& frequenzen, const std::vector<double>& dichte, double df,
                     double von, double bis)
{
    double summe = 0.0;
    const std::size_t n = std::min (frequenzen.size(), dichte.size());
    for (std::size_t k = 0; k < n; ++k)
        if (von <= frequenzen[k] && frequenzen[k] < bis)
            summe += dichte[k];
    return std::sqrt (df * summe);
}
} // namespace kvo::rek::mk
