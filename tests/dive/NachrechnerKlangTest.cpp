// SPDX-License-Identifier: GPL-3.0-or-later
#include "dive/Nachrechner.h"
#include "dive/Tauchstand.h"
#include "Kern/Ebenen/Vorausrechner.h"
#include "Kern/Stimmen/Pufferpruefung.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

// With the real renderer a replayed level sounds exactly like the level the calculator made.
TEST (NachrechnerKlang, NachrechnungGibtDenKlangDesVorausrechners)
{
    // Renders one level twice from the same inputs, first with Vorausrechner directly and then as
    // a one-step chain on Nachrechner, and compares the plans and the audio checksums. The source
    // is a decaying 196 Hz tone of 36000 samples, 0.75 s at 48000.
    juce::AudioBuffer<float> schuss (2, 36000);
    for (int i = 0; i < schuss.getNumSamples(); ++i)
    {
        const double t = i / 48000.0;
        const auto s = static_cast<float> (0.6 * std::sin (2.0 * juce::MathConstants<double>::pi * 196.0 * t)
                                           * std::exp (-t * 2.5));
        schuss.setSample (0, i, s);
        schuss.setSample (1, i, s);
    }
    auto q = std::make_shared<tvn::Quelle>();
    q->oneShots = {tvn::alsKlang (schuss)};
    q->klang = q->oneShots.front();
    const auto werte = std::make_shared<const kvo::rek::MotorWerte>();

    auto job = std::make_shared<kvo::rek::Vorausrechner::Auftrag>();
    job->werte = *werte;
    job->quellen = q->oneShots;
    // The step further down must carry the same inputs: saat 4711, ebene 1 as nr, saatVersatz 3 as
    // vorschlag, root 55 and 110 bpm. A change on one side alone breaks the comparison.
    job->saat = 4711;
    job->ebene = 1;
    job->saatVersatz = 3;
    job->wurzel = 55;
    job->bpm = 110.0;
    job->nurEine = true;
    job->original = q->klang;
    auto rechner = kvo::rek::Vorausrechner::erzeuge();
    ASSERT_TRUE (rechner->uebernimm (job));
    const auto vorne = rechner->nimmErgebnis();
    ASSERT_EQ (288000, vorne.klang.getNumSamples());

    tvn::Nachrechner n;
    tvn::Nachrechenauftrag j;
    tvn::Nachrechenschritt s;
    s.nr = 1;
    s.vorschlag = 3;
    s.wurzel = 55;
    s.id = 1;
    s.saat = 4711u;
    s.bpm = 110.0;
    s.quelle = q;
    s.motorWerte = werte;
    // Holds the step to the single variant with its own number 3, whatever number of proposals the
    // values ask for.
    s.nachrechnung = true;
    j.kette.push_back (s);
    n.stelleEin (std::move (j));
    const auto ergebnisse = tauchstand::sammle (n, 1, 60000);
    ASSERT_EQ (1u, ergebnisse.size());
    EXPECT_EQ (vorne.plan, ergebnisse[0].ebene->plan);
    EXPECT_EQ (kvo::audioPruefwert (vorne.klang), kvo::audioPruefwert (ergebnisse[0].ebene->klang));
}
