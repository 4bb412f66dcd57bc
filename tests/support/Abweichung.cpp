// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/Abweichung.h"

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace testhilfe
{
// Measures how far a rendering lies from a reference and holds it against fixed limits, with
// references kept as raw float files. mitReferenz drives the rest: it builds a file path from the
// test's name, writes the output there, or reads a kept one back, measures it and asserts the
// verdict. Which of these happens depends on two environment variables alone.
Abweichung abweichung (const juce::AudioBuffer<float>& referenz, const juce::AudioBuffer<float>& ist)
{
    Abweichung a;
    a.gleicheForm = referenz.getNumChannels() == ist.getNumChannels() && referenz.getNumSamples() == ist.getNumSamples();
    // The loops below index both buffers by the shape of ist, so unequal shapes must leave here;
    // infinity keeps them beyond every limit.
    if (! a.gleicheForm)
    {
        a.db = std::numeric_limits<double>::infinity();
        a.groesste = std::numeric_limits<double>::infinity();
        return a;
    }
    double signal = 0.0, fehler = 0.0;
    for (int k = 0; k < ist.getNumChannels(); ++k)
    {
        const float* r = referenz.getReadPointer (k);
        const float* x = ist.getReadPointer (k);
        for (int i = 0; i < ist.getNumSamples(); ++i)
        {
            const double d = static_cast<double> (x[i]) - static_cast<double> (r[i]);
            signal += static_cast<double> (r[i]) * r[i];
            fehler += d * d;
            // a NaN on either side counts as infinitely far
            a.groesste = std::isnan (d) ? std::numeric_limits<double>::infinity() : std::max (a.groesste, std::abs (d));
        }
    }
    // Zero error is tested first, so silence against silence, or empty buffers, gives -inf rather
    // than the +inf of a silent reference. The sample count cancels in the quotient: an error
    // energy of 1e-10 times the signal's is -100 dB.
    if (fehler == 0.0)
        a.db = -std::numeric_limits<double>::infinity();
    else if (signal == 0.0 || ! std::isfinite (fehler))
        a.db = std::numeric_limits<double>::infinity();
    else
        a.db = 10.0 * std::log10 (fehler / signal);
    return a;
}

::testing::AssertionResult nahGenug (const Abweichung& a)
{
    if (! a.gleicheForm)
        return ::testing::AssertionFailure() << "andere Kanalzahl oder Laenge";
    // Both limits are needed: one sample off by 0.001 in 48000 at RMS 0.5 gives about -100.8 dB,
    // yet fails on the largest difference.
    if (a.db <= -100.0 && a.groesste <= 1.0e-4)
        return ::testing::AssertionSuccess() << a.db << " dB, groesste " << a.groesste;
    return ::testing::AssertionFailure() << a.db << " dB (Grenze -100), groesste " << a.groesste << " (Grenze 1e-4)";
}

namespace
{
juce::File referenzDatei (const char* ordner, const std::string& name)
{
    juce::String datei;
    // "Bass 1/2" becomes "Bass_1_2.f32", so names that differ only in punctuation share a file.
    // The cast matters because isalnum is undefined for negative char values.
    for (const char c : name)
        datei << (std::isalnum (static_cast<unsigned char> (c)) ? juce::String::charToString (c) : juce::String ("_"));
    return juce::File (juce::String (ordner)).getChildFile (datei + ".f32");
}

// Channels and frames as two 32-bit words, then each channel's floats.
bool schreibe (const juce::File& f, const juce::AudioBuffer<float>& b)
{
    f.getParentDirectory().createDirectory();
    juce::FileOutputStream aus (f);
    if (! aus.openedOk())
        return false;
    // JUCE opens an existing file at its end; without rewinding and truncating, old data would
    // remain and lies would reject the length.
    aus.setPosition (0);
    aus.truncate();
    aus.writeInt (b.getNumChannels());
    aus.writeInt (b.getNumSamples());
    for (int k = 0; k < b.getNumChannels(); ++k)
        aus.write (b.getReadPointer (k), sizeof (float) * static_cast<size_t> (b.getNumSamples()));
    return aus.getStatus().wasOk();
}

bool lies (const juce::File& f, juce::AudioBuffer<float>& b)
{
    juce::FileInputStream ein (f);
    if (! ein.openedOk())
        return false;
    const int kanaele = ein.readInt(), frames = ein.readInt();
    const auto bytes = static_cast<std::int64_t> (sizeof (float)) * kanaele * frames;
    // The length must match exactly: 2 channels of 480 frames need 8 + 3840 bytes. An empty file
    // reads as 0 by 0 but fails here.
    if (kanaele < 0 || kanaele > 64 || frames < 0 || ein.getTotalLength() != 8 + bytes)
        return false;
    b.setSize (kanaele, frames);
    for (int k = 0; k < kanaele; ++k)
        if (ein.read (b.getWritePointer (k), static_cast<int> (sizeof (float)) * frames) != static_cast<int> (sizeof (float)) * frames)
            return false;
    return true;
}
} // namespace

void mitReferenz (const std::string& name, const juce::AudioBuffer<float>& ist)
{
    // Writing comes first, so if both variables name one folder, the output is compared with
    // itself.
    if (const char* ordner = std::getenv ("VORNA_REFERENZ_SCHREIBEN"))
        EXPECT_TRUE (schreibe (referenzDatei (ordner, name), ist)) << name;
    if (const char* ordner = std::getenv ("VORNA_REFERENZ"))
    {
        juce::AudioBuffer<float> referenz;
        const auto datei = referenzDatei (ordner, name);
        // ASSERT_TRUE returns from this function only; the calling test runs on.
        ASSERT_TRUE (lies (datei, referenz)) << datei.getFullPathName() << " fehlt oder ist kaputt";
        const auto a = abweichung (referenz, ist);
        std::printf ("[ Abweichung ] %-48s %8.1f dB, groesste %.3g\n", name.c_str(), a.db, a.groesste);
        EXPECT_TRUE (nahGenug (a)) << name;
    }
}
} // namespace testhilfe
