// A processor in listening mode on a temporary data root, with a dive whose rounds a test opens
// by hand, and the session log read back line by line.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "JsonHilfe.h"
#include "SitzungsWurzel.h"

#include "dive/HoerRundenHilfe.h"
#include "processor/PluginProcessor.h"
#include "session/HoerWoerter.h"
#include "support/Testsignale.h"

#include <memory>
#include <vector>

class HoerSitzung : public SitzungsWurzel
{
protected:
    void SetUp() override
    {
        SitzungsWurzel::SetUp();
        p = std::make_unique<TesselAudioProcessor>();
        klangMeldungen = 0;
        klangMeldungenAus = 0;
        t().hoerModus = true;
        // Nothing is computed: a decision's order finds no environment.
        t().umgebung = nullptr;
        t().meldeKlang = [this] {
            ++klangMeldungen;
            if (! t().hoerModus)
                ++klangMeldungenAus;
        };
    }

    void TearDown() override
    {
        p.reset();
        SitzungsWurzel::TearDown();
    }

    tvn::Tauchgang& t() { return p->tauchgang(); }
    HoerEinstellungen& e() { return p->hoersitzung().einstellungen(); }
    Hoersitzung::Wiederholungsstand& stand() { return p->hoersitzung().wiederholungsstand(); }

    /** Applies the round object and picks its first run. */
    void durchlauf (const juce::String& rundeJson = "{}")
    {
        e().rundeAnwenden (gelesen (rundeJson));
        e().durchlaufWaehlen();
    }

    static juce::String lauf (const HoerEinstellungen& e) { return durchlaufSchluessel (e.modus, e.kategorie); }

    /** A variant whose sound is n samples long. */
    static tvn::Ebene variante (int n) { return hoerrunde::variante (n); }

    /** A new level after the current one, with a round of `positionen` variants (variant base 10,
        position 1 ranked best, order reversed), presented through the offer callback. */
    void angebot (int positionen = 3, bool decke = false)
    {
        auto& d = t();
        auto l = d.neuerLevel (d.levelListe[static_cast<std::size_t> (d.aktuellerIndex)].nr + 1);
        l.ebene = variante (1000 + l.nr);
        l.klang = std::make_shared<const juce::AudioBuffer<float>> (l.ebene->klang);
        l.saat = 4000000000u;
        for (int i = 0; i < positionen; ++i)
            l.varianten.push_back (variante (2000 + 10 * l.nr + i));
        d.levelListe.resize (static_cast<std::size_t> (d.aktuellerIndex) + 1);
        d.levelListe.push_back (l);
        d.aktuellerIndex = static_cast<std::int32_t> (d.levelListe.size()) - 1;
        auto& h = d.hoer;
        h = {};
        hoerrunde::oeffnen (h, l.id, positionen);
        if (decke)
            h.deckeKlaenge = l.varianten;
        d.angebot();
    }

    /** The processor's generator from a well-mixed seed (JUCE takes a seed as the state). */
    void saeZufall (int saat)
    {
        juce::Random r (saat);
        p->zufall().setSeed (r.nextInt64());
    }

    /** Every line written so far, parsed, once the writer has caught up. */
    std::vector<juce::var> zeilen()
    {
        const int soll = p->hoersitzung().protokoll().eintraege();
        juce::StringArray z;
        for (int versuch = 0; versuch < 2000; ++versuch)
        {
            z.clear();
            if (soll == 0)
                break;
            // Only whole lines: the writer may be in the middle of one.
            const auto text = p->hoersitzung().protokoll().datei().loadFileAsString();
            z.addLines (text.substring (0, text.lastIndexOfChar ('\n') + 1));
            z.removeEmptyStrings();
            if (z.size() >= soll)
                break;
            juce::Thread::sleep (5);
        }
        EXPECT_EQ (z.size(), soll);
        std::vector<juce::var> v;
        for (const auto& zeile : z)
            v.push_back (gelesen (zeile));
        return v;
    }

    /** The lines of one record type, in order. */
    std::vector<juce::var> eintraege (const juce::String& typ)
    {
        std::vector<juce::var> v;
        for (const auto& z : zeilen())
            if (z["typ"].toString() == typ)
                v.push_back (z);
        return v;
    }

    std::unique_ptr<TesselAudioProcessor> p;
    int klangMeldungen = 0;
    int klangMeldungenAus = 0;
};
