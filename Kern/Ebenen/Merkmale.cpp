// SPDX-License-Identifier: GPL-3.0-or-later
#include "Kern/Ebenen/Merkmale.h"

#include "Kern/Ebenen/Signalanalyse.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kvo::rek::mk
{
namespace
{
using FeldZeiger = double Merkmale::*;

// Ties each fixed name to its member by pointer. felder and liste both walk this one table, so
// their names and order cannot drift apart.
const std::array<std::pair<const char*, FeldZeiger>, Merkmale::anzahl>& feldTafel()
{
    // Built once on first use. The number of rows must match anzahl: with too few, the rest would
    // be filled with null names and null member pointers.
    static const std::array<std::pair<const char*, FeldZeiger>, Merkmale::anzahl> tafel { {
        { "anstieg_ms", &Merkmale::anstieg_ms },
        { "halten80_db", &Merkmale::halten80_db },
        { "korrelation_lr", &Merkmale::korrelation_lr },
        { "hoehen_dekorr", &Merkmale::hoehen_dekorr },
        { "klarer_ton", &Merkmale::klarer_ton },
        { "wow_cent", &Merkmale::wow_cent },
        { "tonwechsel_s", &Merkmale::tonwechsel_s },
        { "tonklassen_streuung", &Merkmale::tonklassen_streuung },
        { "grundton_anteil", &Merkmale::grundton_anteil },
        { "spitzenfaktor_db", &Merkmale::spitzenfaktor_db },
        { "hell_schwanken", &Merkmale::hell_schwanken },
        { "am_langsam_db", &Merkmale::am_langsam_db },
        { "am_rhythmisch_db", &Merkmale::am_rhythmisch_db },
        { "am_koernig_db", &Merkmale::am_koernig_db },
        { "anschlaege_s", &Merkmale::anschlaege_s },
        { "schwerpunkt_hz", &Merkmale::schwerpunkt_hz },
        { "schwerpunkt_zu_grundton", &Merkmale::schwerpunkt_zu_grundton },
        { "tonal_anteil", &Merkmale::tonal_anteil },
        { "ueber4k_anteil", &Merkmale::ueber4k_anteil },
    } };
    return tafel;
}

double groesstes (const std::vector<double>& v)
{
    return v.empty() ? 0.0 : *std::max_element (v.begin(), v.end());
}

// Spectral centroid, high share, correlations (steps that also stand when the sound turns out
// too short-lived to measure).
void spektrumUndBreite (Merkmale& m, const std::vector<double>& mitte, const std::vector<double>& links,
                        const std::vector<double>& rechts, double rate, double grundtonHz)
{
    const Spektrum sp = welchSpektrum (mitte, rate, 8192);
    double summe = 0.0, gewichtet = 0.0, hoch = 0.0;
    for (std::size_t k = 0; k < sp.dichte.size(); ++k)
    {
        // The tiny offset keeps the total above zero, so the two divisions below hold even for an
        // empty spectrum.
        const double w = sp.dichte[k] + 1e-30;
        summe += w;
        gewichtet += sp.frequenzen[k] * w;
        if (sp.frequenzen[k] > 4000.0)
            hoch += w;
    }
    m.schwerpunkt_hz = gewichtet / summe;
    // Without a root the ratio is infinite by definition (the report shows 0).
    m.schwerpunkt_zu_grundton = grundtonHz != 0.0 ? m.schwerpunkt_hz / grundtonHz
                                                 : std::numeric_limits<double>::infinity();
    m.ueber4k_anteil = hoch / summe;

    double lr = 0.0, ll = 0.0, rr = 0.0;
    for (std::size_t i = 0; i < links.size(); ++i)
    {
        lr += links[i] * rechts[i];
        ll += links[i] * links[i];
        rr += rechts[i] * rechts[i];
    }
    // Means are not removed here. Equal channels give about 1, opposite polarity about -1, and a
    // silent channel gives 0 because the small term keeps the divisor from being zero.
    m.korrelation_lr = lr / (std::sqrt (ll * rr) + 1e-20);

    // Repeats the correlation on the part above 3 kHz, this time with the mean of each channel
    // taken out.
    auto hl = hochpass4 (links, 3000.0, rate);
    auto hr = hochpass4 (rechts, 3000.0, rate);
    auto ohneMittel = [] (std::vector<double>& v)
    {
        double mittel = 0.0;
        for (double x : v)
            mittel += x;
        mittel /= static_cast<double> (v.size());
        for (double& x : v)
            x -= mittel;
    };
    ohneMittel (hl);
    ohneMittel (hr);
    lr = ll = rr = 0.0;
    for (std::size_t i = 0; i < hl.size(); ++i)
    {
        lr += hl[i] * hr[i];
        ll += hl[i] * hl[i];
        rr += hr[i] * hr[i];
    }
    // The magnitude drops the sign, so identical and polarity-flipped highs both read as 0; only
    // unrelated highs come near 1.
    m.hoehen_dekorr = 1.0 - std::abs (lr / (std::sqrt (ll * rr) + 1e-30));
}

// Takes the level curve of the loud parts, removes its slow course and splits what is left into
// three bands of modulation speed. When the curve is too short, the three fields keep their 0.
void pegelModulation (Merkmale& m, const std::vector<double>& mitte, double rate)
{
    // A 2 ms step, which is 96 samples at 48 kHz. It fixes the 500 Hz rate used for the contour
    // below.
    const auto e2 = pegelVerlaufDb (mitte, static_cast<int> (0.002 * rate));
    const double schwelle = groesstes (e2) - 40.0;
    std::vector<double> kontur;
    // Frames more than 40 dB under the loudest are dropped and the rest pushed together, so pauses
    // do not count as modulation.
    for (double v : e2)
        if (v > schwelle)
            kontur.push_back (v);
    if (kontur.size() <= 200)
        return;
    // The smoothing window is odd and shorter than the contour: 201 values give 199, 600 values
    // give the upper limit of 501, about one second.
    const int fenster = std::min (static_cast<int> (kontur.size() / 2) * 2 - 1, 501);
    const auto glatt = glaetteSavGol (kontur, fenster);
    for (std::size_t i = 0; i < kontur.size(); ++i)
        kontur[i] -= glatt[i];
    // The contour is a signal sampled every 2 ms.
    const Spektrum sp = welchSpektrum (kontur, 500.0, 1024);
    const double df = sp.frequenzen.size() >= 2 ? sp.frequenzen[1] - sp.frequenzen[0] : 1.0;
    m.am_langsam_db = bandEffektiv (sp.frequenzen, sp.dichte, df, 0.3, 4.0);
    m.am_rhythmisch_db = bandEffektiv (sp.frequenzen, sp.dichte, df, 4.0, 20.0);
    m.am_koernig_db = bandEffektiv (sp.frequenzen, sp.dichte, df, 20.0, 120.0);
}

// Builds a power spectrum for each frame, picks the loud frames, and derives from them the
// movement of brightness and the share of each pitch class relative to the root.
void kurzzeitSpektren (Merkmale& m, const std::vector<double>& mitte, double rate, double grundtonHz)
{
    constexpr std::size_t nFft = 4096, sprung = 1024, bins = nFft / 2 + 1;
    const std::size_t n = mitte.size();
    // Rounds the sound up to whole hops and adds one frame of padding. With n = 48000 that is 47
    // hops, hence 48 frames.
    const std::size_t laenge = nFft + (n + sprung - 1) / sprung * sprung;
    const std::size_t frames = (laenge - nFft) / sprung + 1;
    const auto hann = hannFenster (static_cast<int> (nFft));

    // Sample i of the padded signal; the sound starts at 2048.
    auto probe = [&] (std::size_t i) -> double
    {
        // The first test has to come first, because i - 2048 would wrap round for smaller unsigned
        // indices.
        return i >= 2048 && i - 2048 < n ? mitte[i - 2048] : 0.0;
    };

    std::vector<double> leistung (frames * bins);
    std::vector<double> pegel (frames);
    std::vector<Komplex> z (nFft);
    // The offset of 1e-12 keeps every power above zero, so the logarithm of a silent frame and the
    // centroid division stay finite.
    auto lege = [&] (std::size_t f, std::size_t k, Komplex x)
    {
        // sqrt of the norm instead of std::abs: the same magnitude without hypot's cost.
        const double betrag = std::sqrt (std::norm (x)) + 1e-12;
        leistung[f * bins + k] = betrag * betrag;
    };
    // Two real frames share one complex transform, one as the real part and one as the imaginary
    // part. With an odd count the last frame travels with zeros, and its empty partner is not
    // stored, since its row would lie past the end.
    for (std::size_t f = 0; f < frames; f += 2)
    {
        const bool paar = f + 1 < frames;
        for (std::size_t j = 0; j < nFft; ++j)
            z[j] = Komplex (probe (f * sprung + j) * hann[j], paar ? probe ((f + 1) * sprung + j) * hann[j] : 0.0);
        zweiReelleTransformieren (z,
                                  [&] (std::size_t k, Komplex a, Komplex b)
                                  {
                                      lege (f, k, a);
                                      if (paar)
                                          lege (f + 1, k, b);
                                  });
    }
    for (std::size_t f = 0; f < frames; ++f)
    {
        double s = 0.0;
        for (std::size_t k = 0; k < bins; ++k)
            s += leistung[f * bins + k];
        pegel[f] = 10.0 * std::log10 (s);
    }
    const double schwelle = groesstes (pegel) - 35.0;
    std::vector<std::size_t> gewaehlt;
    for (std::size_t f = 0; f < frames; ++f)
        if (pegel[f] > schwelle)
            gewaehlt.push_back (f);
    // Fewer than six loud frames leave brightness movement and all pitch class features at 0.
    if (gewaehlt.size() < 6)
        return;

    std::vector<double> summe (bins, 0.0), logSchwerpunkt, fk (bins);
    for (std::size_t k = 0; k < bins; ++k)
        fk[k] = static_cast<double> (k) * rate / static_cast<double> (nFft);
    logSchwerpunkt.reserve (gewaehlt.size());
    for (std::size_t f : gewaehlt)
    {
        const double* p = leistung.data() + f * bins;
        double sp = 0.0, sfp = 0.0;
        for (std::size_t k = 0; k < bins; ++k)
        {
            sp += p[k];
            sfp += fk[k] * p[k];
            summe[k] += p[k];
        }
        // On a log scale, so a centroid moving from 500 to 1000 Hz counts as much as one moving
        // from 2000 to 4000 Hz: one octave each.
        logSchwerpunkt.push_back (std::log2 (sfp / sp));
    }
    // Twelve semitones to the octave turn the spread from octaves into semitones.
    m.hell_schwanken = 12.0 * standardabweichung (logSchwerpunkt);

    std::array<double, 12> chroma {};
    const double anzahl = static_cast<double> (gewaehlt.size());
    // The root is tested in the loop condition, so without a positive root the chroma stays empty.
    for (std::size_t k = 0; k < bins && grundtonHz > 0.0; ++k)
    {
        if (! (fk[k] > 60.0 && fk[k] < 5000.0))
            continue;
        // Rounds to the nearest semitone above the root and drops the octaves. For a root of 110
        // Hz, 330 Hz lies 19.02 semitones up, which becomes 19 and then class 7.
        const double klasse = std::fmod (std::nearbyint (12.0 * std::log2 (fk[k] / grundtonHz)), 12.0);
        // A root of 0 or below has no pitch classes; an int of a non-finite value is undefined.
        if (! std::isfinite (klasse))
            continue;
        int pc = static_cast<int> (klasse);
        // fmod keeps the sign, so bins below the root come out negative: 82.5 Hz against 110 Hz
        // gives -5, which becomes class 7 as well.
        if (pc < 0)
            pc += 12;
        chroma[static_cast<std::size_t> (pc)] += summe[k] / anzahl;
    }
    double gesamt = 0.0;
    for (double c : chroma)
        gesamt += c;
    // Catches the empty chroma before it is divided by its sum; the three features keep their 0.
    if (! (gesamt > 0.0))
        return;
    double entropie = 0.0, groesster = 0.0;
    for (double c : chroma)
    {
        const double p = c / gesamt;
        // The entropy is near 0 when one class holds everything and about 3.58 (log2 of 12) when
        // all are equal. The offset avoids the logarithm of 0 for empty classes.
        entropie -= p * std::log2 (p + 1e-12);
        groesster = std::max (groesster, p);
    }
    m.tonklassen_streuung = entropie;
    // Class 0 holds the root and its octaves, while the next value is the share of the strongest
    // class, whichever it is.
    m.grundton_anteil = chroma[0] / gesamt;
    m.tonal_anteil = groesster;
}

// Measures how much of the loud sound has a clear pitch, how often that pitch jumps and how far it
// wavers. It reads aktiv_sek, so that must be set before the call.
void tonhoehe (Merkmale& m, const std::vector<double>& mitte, double rate)
{
    const TonhoehenSpur t = tonhoehenSpur (mitte, rate);
    if (t.frequenz.empty())
        return;
    const double lp = groesstes (t.pegel);
    std::vector<std::size_t> klar;
    int laut = 0;
    // Clarity is judged only in frames within 30 dB of the loudest, and those frames are also the
    // base of the share.
    for (std::size_t i = 0; i < t.frequenz.size(); ++i)
        if (t.pegel[i] > lp - 30.0)
        {
            ++laut;
            if (t.klarheit[i] > 0.8)
                klar.push_back (i);
        }
    m.klarer_ton = laut > 0 ? static_cast<double> (klar.size()) / laut : 0.0;

    int spruenge = 0;
    for (std::size_t j = 1; j < klar.size(); ++j)
    {
        // The reference frequency cancels out in the difference; only the interval between
        // neighbouring clear frames matters.
        const double c = 1200.0 * std::log2 (t.frequenz[klar[j]] / 261.626);
        const double cv = 1200.0 * std::log2 (t.frequenz[klar[j - 1]] / 261.626);
        const double d = std::abs (c - cv);
        // A step counts from more than 80 cents, but one within 80 cents of an octave does not.
        // From 200 to 300 Hz (702 cents) counts, from 200 to 400 Hz (1200 cents) does not.
        if (d > 80.0 && std::abs (d - 1200.0) > 80.0)
            ++spruenge;
    }
    m.tonwechsel_s = spruenge / std::max (m.aktiv_sek, 0.001);

    if (klar.size() <= 20)
        return;
    std::vector<double> f;
    f.reserve (klar.size());
    for (std::size_t i : klar)
        f.push_back (t.frequenz[i]);
    const double mf = median (f);
    std::vector<std::size_t> nah;
    std::vector<double> nahCent;
    for (std::size_t i : klar)
    {
        // The lower limit of 1 Hz keeps the logarithm finite when the frequency is 0.
        const double cent = 1200.0 * std::log2 (std::max (1.0, t.frequenz[i]) / mf);
        // Keeps frames within three semitones of the median, so other notes and octave slips do
        // not enter the wavering.
        if (std::abs (cent) < 300.0)
        {
            nah.push_back (i);
            nahCent.push_back (cent);
        }
    }
    if (nah.size() <= 50)
        return;
    const std::size_t frames = t.frequenz.size();
    // The smoother needs a value at every frame, so gaps are filled: the ends hold the nearest
    // value, the space between is a straight line.
    std::vector<double> kurve (frames);
    for (std::size_t i = 0; i <= nah.front(); ++i)
        kurve[i] = nahCent.front();
    for (std::size_t j = 0; j + 1 < nah.size(); ++j)
    {
        const std::size_t a = nah[j], b = nah[j + 1];
        // With 0 cents at frame 10 and 8 cents at frame 14, frames 11 and 12 get 2 and 4. The
        // indices in nah rise strictly, so b - a is never 0.
        for (std::size_t i = a; i < b; ++i)
            kurve[i] = nahCent[j] + (nahCent[j + 1] - nahCent[j]) * static_cast<double> (i - a) / static_cast<double> (b - a);
    }
    for (std::size_t i = nah.back(); i < frames; ++i)
        kurve[i] = nahCent.back();
    // About 1.5 seconds in frames, made odd by setting the lowest bit (150 becomes 151), but held
    // to an odd number below the frame count: 100 frames allow 99.
    const int fenster = std::min (static_cast<int> (1.5 / t.schritt) | 1, static_cast<int> (frames / 2) * 2 - 1);
    const auto glatt = glaetteSavGol (kurve, fenster);
    std::vector<double> rest;
    rest.reserve (nah.size());
    // Only frames with a measured pitch are compared with the smooth curve; the filled gaps would
    // make the spread look smaller.
    for (std::size_t i : nah)
        rest.push_back (kurve[i] - glatt[i]);
    m.wow_cent = standardabweichung (rest);
}
} // namespace

// The entries refer to the members of this record, so writing through them changes it, and they
// must not outlive it.
std::array<std::pair<const char*, std::reference_wrapper<double>>, Merkmale::anzahl> Merkmale::felder()
{
    const auto& tafel = feldTafel();
    // A reference_wrapper has no default constructor, so the array cannot be created empty and
    // filled in a loop; the index pack builds all entries at once.
    return [&]<std::size_t... i> (std::index_sequence<i...>)
    {
        return std::array<std::pair<const char*, std::reference_wrapper<double>>, anzahl> {
            { { tafel[i].first, std::ref (this->*(tafel[i].second)) }... }
        };
    }(std::make_index_sequence<anzahl>());
}

std::vector<std::pair<std::string, double>> Merkmale::liste() const
{
    std::vector<std::pair<std::string, double>> l;
    l.reserve (anzahl);
    for (const auto& [name, feld] : feldTafel())
        l.emplace_back (name, this->*feld);
    return l;
}

// Works through gates that can each end the measurement early: valid arguments, length, level,
// active time. Whatever was set by then stays in the record, and messbar turns true only at the
// very end, so callers must check it before they rely on the features.
Merkmale messeKlang (const juce::AudioBuffer<float>& puffer, double rate, double grundtonHz, double maxSek)
{
    Merkmale m;
    // Rates below 1 kHz leave no millisecond frame; a NaN rate or length would break the counts.
    if (puffer.getNumChannels() < 1 || ! std::isfinite (rate) || rate < 1000.0 || ! (maxSek > 0.0))
        return m;
    // The minimum is taken before the cast, so a huge or infinite maxSek ends at the buffer length
    // and does not overflow the int.
    const int n = static_cast<int> (std::min (maxSek * rate, static_cast<double> (puffer.getNumSamples())));
    if (n < static_cast<int> (rate))
        return m;

    const float* kl = puffer.getReadPointer (0);
    const float* kr = puffer.getReadPointer (puffer.getNumChannels() > 1 ? 1 : 0);
    std::vector<double> links (static_cast<std::size_t> (n)), rechts (links.size()), mitte (links.size());
    double spitze = 0.0, quadrate = 0.0;
    // A non-finite sample would poison every sum after it; it counts as silence.
    auto endlich = [] (float v) { return std::isfinite (v) ? static_cast<double> (v) : 0.0; };
    for (std::size_t i = 0; i < links.size(); ++i)
    {
        links[i] = endlich (kl[i]);
        rechts[i] = endlich (kr[i]);
        // Level, pitch and spectrum are taken from the mean of both channels. Content of opposite
        // polarity cancels: 0.5 and -0.5 give 0, and such a sound ends at the level gate.
        mitte[i] = (links[i] + rechts[i]) * 0.5;
        spitze = std::max ({ spitze, std::abs (links[i]), std::abs (rechts[i]) });
        quadrate += mitte[i] * mitte[i];
    }
    m.sek = n / rate;

    // The offset keeps the logarithm finite for pure silence, at about -400 dB.
    const double rms = std::sqrt (quadrate / n) + 1e-20;
    if (20.0 * std::log10 (rms) < -70.0)
        return m;
    // The peak comes from the single channels but the RMS from their mean, so a wide sound reads
    // higher.
    m.spitzenfaktor_db = 20.0 * std::log10 (spitze / rms);
    spektrumUndBreite (m, mitte, links, rechts, rate, grundtonHz);

    // One level value per millisecond, 48 samples at 48 kHz. The frame indices below can therefore
    // be read as milliseconds.
    const auto e1 = pegelVerlaufDb (mitte, static_cast<int> (0.001 * rate));
    const double lmax = groesstes (e1);
    int aktiv = 0, erster = -1, letzter = -1, oben = -1;
    for (int k = 0; k < static_cast<int> (e1.size()); ++k)
    {
        if (e1[static_cast<std::size_t> (k)] > lmax - 40.0)
        {
            ++aktiv;
            if (erster < 0)
                erster = k;
            letzter = k;
        }
        // The first frame within 3 dB of the loudest marks the end of the rise.
        if (oben < 0 && e1[static_cast<std::size_t> (k)] > lmax - 3.0)
            oben = k;
    }
    m.aktiv_sek = aktiv * 0.001;
    if (m.aktiv_sek < 1.0)
        return m;

    m.anstieg_ms = erster >= 0 && oben >= 0 ? oben - erster : 0.0;

    // Looks at a stretch of 100 ms around the point 80 percent of the way from the first to the
    // last active frame. With 100 and 1100 that is frame 900, so frames 850 to 949 are used.
    const int k80 = static_cast<int> (erster + 0.8 * (letzter - erster));
    const auto von = e1.begin() + std::max (k80 - 50, 0);
    const auto bis = e1.begin() + std::min (k80 + 50, static_cast<int> (e1.size()));
    // The median ignores short dips and clicks. The result is at most 0, and close to 0 when the
    // sound holds its level.
    m.halten80_db = median (std::vector<double> (von, bis)) - lmax;

    // The start value lies far enough back for an onset at frame 10, the earliest one tested, to
    // count.
    int anschlaege = 0, vorige = -1000;
    for (int k = 10; k < static_cast<int> (e1.size()); ++k)
    {
        const double v = e1[static_cast<std::size_t> (k)];
        // An onset is a rise of at least 9 dB within 10 ms that reaches to within 35 dB of the
        // loudest frame. After one at frame 100 the next can count from frame 151, so a single
        // long rise is not counted at each frame.
        if (v > lmax - 35.0 && v - e1[static_cast<std::size_t> (k - 10)] >= 9.0 && k - vorige > 50)
        {
            ++anschlaege;
            vorige = k;
        }
    }
    m.anschlaege_s = anschlaege / std::max (m.aktiv_sek, 0.001);

    pegelModulation (m, mitte, rate);
    kurzzeitSpektren (m, mitte, rate, grundtonHz);
    tonhoehe (m, mitte, rate);
    m.messbar = true;
    return m;
}
} // namespace kvo::rek::mk
