// SPDX-License-Identifier: GPL-3.0-or-later
#include "Kern/Effekte/Begrenzer.h"

#include "Kern/Stimmen/Klemme.h"
#include "Kern/Stimmen/Pufferpruefung.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kvo
{
// Each frame runs through an optional compressor, the smoothed output gain and a peak limiter. The
// limiter measures the frame as it enters the delay line and applies the resulting gain to the
// older frame leaving it, so the gain can fall before a peak comes out. What still exceeds the
// knee is bent below the ceiling. Both channels share one envelope and one gain. bereite must come
// first: without delay lines, verarbeite returns at once.
Begrenzer::Begrenzer()
{
    // A smoother that was never set stands at 0 and would mute the output.
    ausgangsPegel.setCurrentAndTargetValue (1.0f);
}

Begrenzer::~Begrenzer() = default;

void Begrenzer::bereite (double neueRate, int neueKanaele)
{
    rate = neueRate > 0.0 ? neueRate : 48000.0;
    kanaele = juce::jlimit (1, 2, neueKanaele);
    vorschau = std::max (4, static_cast<int> (std::lround (0.003 * rate)));
    linienLaenge = vorschau + 1;

    ausgangsPegel.reset (static_cast<int> (std::floor (0.02 * rate)));

    for (auto& l : linie)
        l.assign (static_cast<size_t> (linienLaenge), 0.0f);
    fenster.assign (static_cast<size_t> (vorschau + 2), Eintrag {});

    ersetzteNichtEndliche = 0;
    // Smoothing factors for compressor and limiter: 1 ms of attack or 80 ms of release leaves
    // about 37 % of the distance to the target.
    angriff = static_cast<float> (std::exp (-1.0 / (0.001 * rate)));
    freigabe = static_cast<float> (std::exp (-1.0 / (0.08 * rate)));
    leere();
}

// Keeps the compressor envelope, the count of replaced samples and the gain target; a running gain
// ramp jumps to its end.
void Begrenzer::leere() noexcept
{
    for (auto& l : linie)
        std::fill (l.begin(), l.end(), 0.0f);
    schreibPos = 0;
    kopf = 0;
    ende = 0;
    zaehler = 0;
    ausgangsPegel.setCurrentAndTargetValue (ausgangsPegel.getTargetValue());
    verstaerkung = 1.0f;
    kleinsteVerstaerkung = 1.0f;
    nullen = linienLaenge;
}

void Begrenzer::setAusgangsPegel (float neu) noexcept
{
    const float alt = ausgangsPegel.getTargetValue();
    // NaN keeps the previous target: the ramp would hold it past every reset.
    const float ziel = klemmeOder (neu, 0.0f, 16.0f, alt);
    const float abstand = std::abs (ziel - alt);
    // The first test is relative to the larger value; the second also drops differences too small
    // for a normal float.
    if (abstand <= std::numeric_limits<float>::epsilon() * std::max (std::abs (ziel), std::abs (alt))
        || abstand < std::numeric_limits<float>::min())
        return;
    ausgangsPegel.setTargetValue (ziel);
}

void Begrenzer::verarbeite (juce::AudioBuffer<float>& puffer) noexcept
{
    const int n = std::min (puffer.getNumChannels(), static_cast<int> (kanaele));
    const int frames = puffer.getNumSamples();
    if (n < 1 || frames < 1 || linienLaenge < 1)
        return;
    kleinsteVerstaerkung = 1.0f;

    float* const* x = puffer.getArrayOfWritePointers();
    const bool komprimieren = verhaeltnis > 1.001f;
    // A threshold of 0, below 0 or NaN would make the gain NaN.
    const float schwelleJetzt = klemmeOder (schwelle, 1.0e-6f, 1.0e6f, 1.0f);
    const auto speicher = static_cast<std::int32_t> (fenster.size());

    // Silence with silent lines, the window holding only the last silent sample, and envelope
    // and gain where one more silent sample leaves them: the block comes out as it went in, and
    // only the counters move. (Gains are finite and not negative, so +0 stays +0.)
    const bool still = kvo::stillAuslassbar (puffer, n, frames);
    if (still && nullen >= linienLaenge && ! ausgangsPegel.isSmoothing() && ende == kopf + 1
        && (ende < speicher || kopf == 0) && fenster[(size_t) kopf].nummer == zaehler - 1
        && fenster[(size_t) kopf].wert == 0.0f && (! komprimieren || (huelle == 0.0f && ! std::signbit (huelle))))
    {
        const float c = verstaerkung > 1.0f ? angriff : freigabe;
        // Silence pulls the gain towards 1; the shortcut holds only if that step gives back
        // exactly the same float, as it does at 1.
        if ((verstaerkung - 1.0f) * c + 1.0f == verstaerkung)
        {
            zaehler += frames;
            // The loop would replace the old zero entry with a new one in the same slot, so
            // renumbering it is equivalent.
            fenster[(size_t) kopf].nummer = zaehler - 1;
            schreibPos = static_cast<std::int32_t> ((schreibPos + frames) % linienLaenge);
            kleinsteVerstaerkung = std::min (1.0f, verstaerkung);
            nullen += frames;
            return;
        }
    }
    // Counts whole blocks: a block not found still resets the count, even if its end is silent.
    nullen = still ? nullen + frames : 0;

    for (int i = 0; i < frames; ++i)
    {
        if (komprimieren)
        {
            // A non-finite sample must not stick in the envelope (it keeps its value on reset).
            float spitze = 0.0f;
            for (int k = 0; k < n; ++k)
            {
                const float a = std::abs (x[k][i]);
                if (std::isfinite (a) && a > spitze)
                    spitze = a;
            }
            const float c = spitze > huelle ? angriff : freigabe;
            huelle = (huelle - spitze) * c + spitze;
            float g = 1.0f;
            // Above the threshold the level grows with the power 1/verhaeltnis: envelope 0.72,
            // threshold 0.5 and ratio 2 give 1.2 * 0.5 / 0.72 = 0.833, a level of 0.6.
            if (huelle > schwelleJetzt)
                g = std::pow (huelle / schwelleJetzt, 1.0f / verhaeltnis) * schwelleJetzt / std::max (huelle, 1.0e-6f);
            for (int k = 0; k < n; ++k)
                x[k][i] *= g;
        }

        // Drawn once per frame, outside the channel loop, so the ramp keeps its length and both
        // channels get the same gain.
        const float pegel = ausgangsPegel.getNextValue();
        if (pegel != 1.0f)
            for (int k = 0; k < n; ++k)
                x[k][i] *= pegel;

        float d = 0.0f;
        for (int k = 0; k < n; ++k)
        {
            const float a = std::abs (x[k][i]);
            if (std::isfinite (a) && a > d)
                d = a;
        }

        // Sliding maximum over the look-ahead: every entry is appended and dropped once.
        while (ende > kopf && d >= fenster[(size_t) (ende - 1)].wert)
            --ende;
        // Values fall strictly from kopf to ende, so the maximum sits at kopf: peaks 0.5, 0.3, 0.4
        // leave 0.5 and 0.4.
        if (ende < speicher)
            fenster[(size_t) ende++] = { zaehler, d };
        ++zaehler;
        while (ende > kopf && fenster[(size_t) kopf].nummer <= zaehler - vorschau)
            ++kopf;
        // Moves the live entries to the front once the storage is used up; expiry leaves fewer
        // than vorschau of them, so the next append has room.
        if (ende >= speicher && kopf > 0)
        {
            std::copy (fenster.begin() + kopf, fenster.begin() + ende, fenster.begin());
            ende -= kopf;
            kopf = 0;
        }

        float ziel = 1.0f;
        // A peak of 1.782 asks for a gain of 0.891 / 1.782 = 0.5.
        if (ende > kopf && fenster[(size_t) kopf].wert > decke)
            ziel = decke / fenster[(size_t) kopf].wert;
        const float c = verstaerkung > ziel ? angriff : freigabe;
        verstaerkung = (verstaerkung - ziel) * c + ziel;
        kleinsteVerstaerkung = std::min (kleinsteVerstaerkung, verstaerkung);

        for (int k = 0; k < n; ++k)
        {
            float& slot = linie[k][(size_t) schreibPos];
            // Read before the slot is overwritten, which makes the delay the full linienLaenge,
            // 145 frames at 48 kHz.
            const float verzoegert = slot;
            slot = x[k][i];
            float y = verzoegert * verstaerkung;
            if (! std::isfinite (y))
            {
                y = 0.0f;
                ++ersetzteNichtEndliche;
            }
            const float betrag = std::abs (y);
            if (betrag > knie)
            {
                // The distance from knie to decke, so tanh approaches the ceiling and joins the
                // straight part with slope 1: an input of 1.0 comes out at about 0.884.
                constexpr float breite = 0.13364995f;
                const float geformt = knie + breite * std::tanh ((betrag - knie) / breite);
                y = std::copysign (geformt, y);
            }
            x[k][i] = y;
        }
        if (++schreibPos >= linienLaenge)
            schreibPos = 0;
    }
}
} // namespace kvo
