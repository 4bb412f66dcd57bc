// SPDX-License-Identifier: GPL-3.0-or-later
#include "processor/KnackDetektor.h"

#include "Kern/Stimmen/Pufferpruefung.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cmath>
#include <memory>

// Turns a stream of output samples into a logged list of clicks with short recordings. bereite
// stores the rate and leaves the detector off, so einschalten must follow it to allocate the ring.
// pruefe then writes samples into the ring, tracks levels and curvature, and on a hit keeps
// recording for 0.3 s before it stores fangEnde and calls wecker. protokolliereIn, called after
// that, copies the ring up to fangEnde and logs the befund fields. The sample counter and
// detection count survive both bereite and einschalten.
void KnackDetektor::bereite (double neueRate) noexcept
{
    an = false;
    rate = neueRate > 0.0 ? neueRate : 48000.0;
    ringLaenge = 0;
    ringIndex = 0;
    ringLeer = true;
}

// Sizes the ring from the stored rate: 3 s at 48000 gives 144000 frames. The flag drops first and
// rises last, after the level and curvature state has been reset.
void KnackDetektor::einschalten (double sekunden)
{
    an = false;
    const int laenge = std::max (1, static_cast<int> (std::ceil (std::max (3.0, sekunden) * rate)));
    ring.setSize (2, laenge);
    ring.clear();
    ringLaenge = laenge;
    ringIndex = 0;
    ringLeer = true;
    l1 = l2 = r1 = r2 = 0.0f;
    pegel50 = pegel3 = pegel10 = 0.0f;
    knickMax = 1.0e-7f;
    anlauf = pause = nachlauf = 0;
    an = true;
}

// Note flags are timed to the start of the block, because zaehler has not yet advanced when they
// are stored.
void KnackDetektor::pruefe (const juce::AudioBuffer<float>& puffer, bool noteAnGesehen, bool noteAusGesehen) noexcept
{
    const int n = puffer.getNumSamples();
    if (! an || ringLaenge < 1 || n < 1 || puffer.getNumChannels() < 1)
        return;
    if (noteAnGesehen)
        letzterAnschlag = zaehler;
    if (noteAusGesehen)
        letztesLoslassen = zaehler;

    const float* links = puffer.getReadPointer (0);
    const float* rechts = puffer.getReadPointer (std::min (1, puffer.getNumChannels() - 1));
    float* ringL = ring.getWritePointer (0);
    float* ringR = ring.getWritePointer (1);
    // One-pole smoothing factors for time constants of 50, 3 and 10 ms; at 48000 they are about
    // 0.00042, 0.0069 and 0.0021.
    const auto c50 = static_cast<float> (1.0 - std::exp (-1.0 / (0.05 * rate)));
    const auto c3 = static_cast<float> (1.0 - std::exp (-1.0 / (0.003 * rate)));
    const auto c10 = static_cast<float> (1.0 - std::exp (-1.0 / (0.01 * rate)));
    const auto abfall = static_cast<float> (std::exp (-1.0 / (0.2 * rate)));
    const int anlaufLaenge = static_cast<int> (0.03 * rate);
    const auto loslassFenster = static_cast<std::int64_t> (0.08 * rate);

    for (int i = 0; i < n; ++i)
    {
        const float l = links[i], r = rechts[i];
        ringL[ringIndex] = l;
        ringR[ringIndex] = r;
        if (++ringIndex >= ringLaenge)
            ringIndex = 0;
        ringLeer = false;
        ++zaehler;

        // While the capture runs on, detection and the level followers stand still. fangEnde
        // receives the position one past the last captured frame, and wecker runs on the thread
        // that called pruefe.
        if (nachlauf > 0)
        {
            if (--nachlauf == 0)
            {
                fangEnde.store (ringIndex, std::memory_order_release);
                if (wecker)
                    wecker();
            }
            continue;
        }

        const float x = std::max (std::abs (l), std::abs (r));
        // Second difference: zero on a straight ramp, large at a corner. The samples 0.2, 0.2, 0.3
        // give 0.3 - 0.4 + 0.2 = 0.1.
        const float k = std::max (std::abs (l - 2.0f * l1 + l2), std::abs (r - 2.0f * r1 + r2));
        l2 = l1;
        l1 = l;
        r2 = r1;
        r1 = r;
        pegel50 += (x - pegel50) * c50;
        pegel3 += (x - pegel3) * c3;
        pegel10 += (x - pegel10) * c10;

        // Judging needs 30 ms of level at or above 0.003 without a break, then the end of any
        // pause. A quiet passage restarts the 30 ms but leaves the pause where it was.
        if (pegel50 < 0.003f)
            anlauf = 0;
        else if (anlauf < anlaufLaenge)
            ++anlauf;
        else if (pause > 0)
            --pause;
        else
        {
            // knickMax does not include the current sample yet, so a kink is measured against what
            // came before it.
            const float umfeld = std::max (knickMax, 1.0e-7f);
            // All three limits must be passed. With k = 0.1, umfeld 0.02 and pegel50 0.1 the
            // limits are 0.015, 0.05 and 0.06, so it counts; with umfeld 0.05 the second limit
            // becomes 0.125 and it does not.
            const bool knick = k > 0.015f && k > 2.5f * umfeld && k > 0.6f * pegel50;
            const float p10 = std::max (pegel10, 1.0e-6f);
            const bool losgelassen = letztesLoslassen >= 0 && zaehler - letztesLoslassen <= loslassFenster;
            // A sudden cut to silence from a steady level trips this after roughly 7.7 ms, when
            // the 3 ms follower has dropped below a sixth of the 10 ms one. Within 80 ms of a
            // note-off such a drop is expected and ignored.
            const bool stufe = p10 / 6.0f > pegel3 && p10 > 0.02f && anlauf >= anlaufLaenge && ! losgelassen;
            if (knick || stufe)
            {
                befundArt = knick ? 0 : 1;
                befundKnick = k;
                befundUmfeld = umfeld;
                befundPegel = pegel50;
                befundSeitAnschlag = letzterAnschlag < 0 ? -1 : std::min<std::int64_t> (1000000, zaehler - letzterAnschlag);
                knacksZahl.fetch_add (1, std::memory_order_acq_rel);
                nachlauf = static_cast<int> (0.3 * rate);
                // Starts counting down after the 0.3 s capture, so two detections lie at least 1.3
                // s apart. It also covers the first samples after the capture, which are compared
                // with l1 to r2 from before it.
                pause = static_cast<int> (rate);
                knickMax = k;
                continue;
            }
        }
        // Peak hold that fades to about 37 percent in 0.2 s, so steadily bright material raises
        // its own threshold.
        knickMax = std::max (k, knickMax * abfall);
    }
}

void KnackDetektor::knacksProtokollieren()
{
    protokolliereIn (juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile (ordnerName));
}

// Handles just the newest detection: if the count went from 2 to 4 since the last call, number 3
// gets no file. False means either nothing new or a failed WAV.
bool KnackDetektor::protokolliereIn (const juce::File& ordner)
{
    const int zahl = knacksZahl.load (std::memory_order_acquire);
    if (zahl <= geschrieben)
        return false;
    if (! ordner.isDirectory())
        ordner.createDirectory();

    const int n = std::min (static_cast<int> (3.0 * rate), ringLaenge);
    juce::AudioBuffer<float> kopie (2, std::max (0, n));
    kopie.clear();
    if (n > 0 && ! ringLeer)
    {
        const int ende = std::clamp (fangEnde.load (std::memory_order_acquire), 0, ringLaenge - 1);
        for (int i = 0; i < n; ++i)
        {
            // C++ keeps the sign in a remainder, hence the second modulo. With ringLaenge and n at
            // 144000 and ende at 100, i = 0 gives -143900, which becomes 100, the oldest frame.
            const int q = ((ende - n + i) % ringLaenge + ringLaenge) % ringLaenge;
            for (int c = 0; c < 2; ++c)
                kopie.setSample (c, i, ring.getSample (c, q));
        }
    }

    const auto jetzt = juce::Time::getCurrentTime();
    const juce::String zeit = jetzt.formatted ("%Y-%m-%d_%H-%M-%S");
    const juce::String dateiName = "knacks-" + zeit + "-" + juce::String (zahl) + ".wav";
    const auto datei = ordner.getChildFile (dateiName);

    bool wavGeschrieben = false;
    {
        // Integers, so 24 bits carry exactly what the ring held.
        kvo::aufVierundzwanzigBit (kopie);
        std::unique_ptr<juce::OutputStream> strom (datei.createOutputStream());
        if (strom != nullptr)
        {
            juce::WavAudioFormat wav;
            std::unique_ptr<juce::AudioFormatWriter> schreiber (wav.createWriterFor (strom.get(), rate, 2, 24, {}, 0));
            if (schreiber != nullptr)
            {
                // The writer owns the stream once it exists; without the release both pointers
                // would delete it.
                strom.release();
                wavGeschrieben = schreiber->writeFromAudioSampleBuffer (kopie, 0, kopie.getNumSamples());
            }
        }
        if (! wavGeschrieben)
            datei.deleteFile();
    }

    const double seit = befundSeitAnschlag < 0 ? -1.0 : static_cast<double> (befundSeitAnschlag) * 1000.0 / rate;
    const float umfeld = std::max (befundUmfeld, 1.0e-7f);
    juce::String zeile;
    zeile << zahl << "\t" << zeit << "\t" << (befundArt == 0 ? "KNICK in der Welle" : "STUFE im Pegel") << "\t"
          << juce::String (befundKnick, 5) << "\t"
          << "Umfeld " << juce::String (umfeld, 7) << "\t"
          << "Verhaeltnis " << juce::String (befundKnick / std::max (umfeld, 1.0e-9f), 1) << "x\t"
          << "Pegel " << juce::String (befundPegel, 4) << "\t"
          << "Knick/Pegel " << juce::String (befundKnick / std::max (befundPegel, 1.0e-9f), 2) << "\t"
          << "seit Anschlag " << (seit < 0.0 ? juce::String ("nie") : juce::String (seit, 1) + " ms") << "\t"
          << "Rate " << juce::String (static_cast<int> (rate)) << "\t"
          << (wavGeschrieben ? dateiName : juce::String ("WAV FEHLGESCHLAGEN")) << "\t"
          << "(Knacks 0,3 s vor Schluss)" << "\r\n";
    ordner.getChildFile (listenName).appendText (zeile, false, false, nullptr);

    // Advances on success alone, so a failed WAV is tried again on the next call, which also
    // appends another line to the list.
    if (wavGeschrieben)
        geschrieben = zahl;
    return wavGeschrieben;
}
