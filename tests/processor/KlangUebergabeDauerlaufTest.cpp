// Slot loads, slice and blend rebuilds on the message thread while the audio thread plays notes.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "KlangAufbau.h"

#include "support/Allokationswaechter.h"
#include "support/Messung.h"

#include <atomic>
#include <thread>

namespace
{
using testhilfe::KlangAufbau;

// `ladungen` slot loads (every 97th empties the slot instead), with slice, blend and granular
// rebuilds and one-shot previews in between, while the audio thread plays notes under the allocation guard.
void ladenWaehrendDerAudioThreadSpielt (int ladungen)
{
    KlangAufbau a;
    const juce::File dateien[] { a.datei ("a.wav", 0.4f, 220.0, 4800), a.datei ("b.wav", 0.3f, 330.0, 7200),
                                 a.datei ("c.wav", 0.5f, 440.0, 2400) };
    a.laden (0, dateien[0]);

    std::atomic<bool> ende { false };
    std::atomic<std::size_t> allokationen { 0 }, freigaben { 0 }, sperren { 0 };
    std::atomic<int> bloecke { 0 };
    std::atomic<float> lautestes { 0.0f };
    std::thread audio ([&] {
        juce::AudioBuffer<float> puffer (2, 256);
        juce::MidiBuffer midi;
        midi.ensureSize (1024);
        for (int b = 0; ! ende.load(); ++b)
        {
            const int note = 48 + (b / 3) % 24;
            if (b % 3 == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), b % 200);
            else if (b % 3 == 2)
                midi.addEvent (juce::MidiMessage::noteOff (1, note), 17);
            // As a host runs it: under the callback lock, silent while suspended.
            const juce::ScopedLock sl (a.p->getCallbackLock());
            if (a.p->isSuspended())
                continue;
            {
                testhilfe::Allokationswaechter waechter;
                a.p->processBlock (puffer, midi);
                allokationen += waechter.allokationen();
                freigaben += waechter.freigaben();
                sperren += waechter.sperren();
            }
            midi.clear();
            lautestes = std::max (lautestes.load(), testhilfe::spitze (puffer));
            ++bloecke;
        }
    });

    juce::String fehler;
    for (int n = 0; n < ladungen; ++n)
    {
        const int slot = n % 5;
        if (n % 97 == 96)
            a.p->oneShots().leeren (slot, true);
        else if (! a.p->klangUebergabe().platzLaden (dateien[(n / 5 + n) % 3], fehler, slot))
        {
            ADD_FAILURE() << fehler;
            break;
        }
        if (n % 7 == 0)
            a.p->klangUebergabe().baueSliceSatz();
        if (n % 11 == 0)
        {
            a.setze (pid::smpOffset[(size_t) (n % 5)], (float) (n % 50));
            a.p->klangUebergabe().blendSpurenNeuBauen();
        }
        if (n % 13 == 0)
            a.p->klangUebergabe().ladeGranularQuelle (n % 26 == 0);
        // One-shot previews start, replace each other and stop while the callback plays them.
        if (n % 17 == 0 && ! a.p->vorlader().oneShotVorhoeren (dateien[(n / 17) % 3], fehler, -1))
            ADD_FAILURE() << fehler;
        if (n % 51 == 50)
            a.p->audioseite().ausgabe().vorhoerSchacht.wartendenPufferVerwerfen();
    }
    ende = true;
    audio.join();

    EXPECT_GT (bloecke.load(), 0);
    EXPECT_GT (lautestes.load(), 0.01f) << "the notes were heard";
    EXPECT_EQ (allokationen.load(), 0u) << "allocation on the audio thread";
    EXPECT_EQ (freigaben.load(), 0u) << "memory freed on the audio thread";
    EXPECT_EQ (sperren.load(), 0u) << "blocking lock on the audio thread";
}

TEST (KlangUebergabeDauerlauf, LadenWaehrendDerAudioThreadSpielt)
{
    ladenWaehrendDerAudioThreadSpielt (300);
}

// About a minute and a half in a release build; for the sanitizer runs.
TEST (KlangUebergabeDauerlauf, ZehntausendLadungenLang)
{
    ladenWaehrendDerAudioThreadSpielt (10000);
}
} // namespace
