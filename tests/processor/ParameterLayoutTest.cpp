// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "processor/ParameterIds.h"
#include "processor/PluginProcessor.h"
#include "processor/ParameterTabelle.h"

namespace
{
using parametertabelle::Art;

// The processor owns the parameter, so the reference holds only as long as p lives.
juce::RangedAudioParameter& param (TesselAudioProcessor& p, const juce::String& id)
{
    auto* r = p.parameter().getParameter (id);
    EXPECT_NE (r, nullptr) << id;
    return *r;
}

// getText expects a normalised value, so the plain one is converted first; the parameter itself
// keeps its value. A length of 0 asks for the text uncut.
juce::String textBei (TesselAudioProcessor& p, const juce::String& id, float wert)
{
    auto& r = param (p, id);
    return r.getText (r.convertTo0to1 (wert), 0);
}

// Walks the table and the processor's parameter list in step, so a row moved in only one of them
// fails even if its contents are right.
TEST (ParameterLayout, JedeZeileStimmtInReihenfolge)
{
    TesselAudioProcessor p;
    const auto& liste = p.getParameters();
    // Both lists are read with the same index below, so a differing count ends the test here.
    ASSERT_EQ (static_cast<int> (parametertabelle::zeilen.size()), liste.size());

    for (std::size_t i = 0; i < parametertabelle::zeilen.size(); ++i)
    {
        const auto& z = parametertabelle::zeilen[i];
        SCOPED_TRACE (z.id);
        // The list holds base class pointers; the id, range and conversions need the ranged type.
        auto* r = dynamic_cast<juce::RangedAudioParameter*> (liste[static_cast<int> (i)]);
        ASSERT_NE (r, nullptr);
        EXPECT_EQ (r->getParameterID(), z.id);
        EXPECT_EQ (r->getName (100), z.name);
        EXPECT_EQ (r->getVersionHint(), 1);
        EXPECT_EQ (r->isAutomatable(), z.automatisierbar);
        EXPECT_FALSE (r->isMetaParameter());

        // The concrete class is checked separately, since a range from 0 to 1 in whole steps could
        // belong to a switch, a choice or a whole number alike.
        switch (z.art)
        {
            case Art::wahl: EXPECT_NE (dynamic_cast<juce::AudioParameterChoice*> (r), nullptr); break;
            case Art::ganz: EXPECT_NE (dynamic_cast<juce::AudioParameterInt*> (r), nullptr); break;
            case Art::schalter: EXPECT_NE (dynamic_cast<juce::AudioParameterBool*> (r), nullptr); break;
            case Art::zahl: EXPECT_NE (dynamic_cast<juce::AudioParameterFloat*> (r), nullptr); break;
        }
        const auto& bereich = r->getNormalisableRange();
        EXPECT_FLOAT_EQ (bereich.start, z.von);
        EXPECT_FLOAT_EQ (bereich.end, z.bis);
        EXPECT_FLOAT_EQ (bereich.interval, z.schritt);
        EXPECT_FLOAT_EQ (bereich.skew, z.schiefe);
        EXPECT_FALSE (bereich.symmetricSkew);
        // JUCE keeps defaults and current values normalised from 0 to 1, while the table holds
        // plain units. The tolerance absorbs the float rounding of the conversion.
        EXPECT_NEAR (r->convertFrom0to1 (r->getDefaultValue()), z.vorgabe, 1.0e-4f);
        // A fresh instance stands on the defaults (tvn_saat only when no wrapper draws a seed).
        EXPECT_NEAR (r->convertFrom0to1 (r->getValue()), z.vorgabe, 1.0e-4f);
    }
}

// Reads the text of an untouched instance, so a row depends on the default as well as on the
// formatting: changing either one breaks it.
TEST (ParameterLayout, VorgabeTexte)
{
    TesselAudioProcessor p;
    const std::pair<const char*, const char*> faelle[] {
        { "smp_wurzel", "C3" },        { "grn_position", "5 %" },      { "grn_korn", "150 ms" },
        { "mix_release", "50 ms" },    { "mix_hochpass", "aus" },      { "mix_tiefpass", "aus" },
        { "mix_komp", "aus" },         { "mix_kompSchwelle", "-18.0 dB" }, { "tvn_tempo", "120.0 BPM" },
        { "mix_glocke1Hz", "250 Hz" }, { "mix_glocke2Hz", "3.00 kHz" }, { "grn_ende", "Pendel" },
        { "fx_delayZeit", "1/4" },     { "tvn_takte", "2" },           { "tvn_vornaModus", "RANDOM" },
        { "grn_scan", "0.50 x" },      { "tvn_pegel", "0.0 dB" },      { "grn_filter", "aus" },
    };
    for (const auto& [id, text] : faelle)
        EXPECT_EQ (param (p, id).getCurrentValueAsText(), text) << id;
}

// Picks values on both sides of a change in format. The high-pass reads "aus" at its lower end, 0,
// and the low-pass at its upper end, 19999, with 19998 still shown in Hz. Note names put 0 at C-2:
// 61 is 5 octaves and 1 semitone above it, hence C#3.
TEST (ParameterLayout, TexteAnDenGrenzen)
{
    TesselAudioProcessor p;
    const struct
    {
        const char* id;
        float wert;
        const char* text;
    } faelle[] {
        { "smp_mpBlende", 5.0f, "5.0 ms" },      { "smp_mpBlende", 10.0f, "10 ms" },
        { "mix_attack", 9.9f, "9.9 ms" },        { "mix_attack", 1234.5f, "1234.5 ms" },
        { "smp_offset3", 500.0f, "500 ms" },
        { "mix_komp", 4.0f, "4.0:1" },           { "mix_komp", 1.0f, "aus" },
        { "grn_filter", 0.0f, "aus" },           { "grn_filter", 1.0f, "1 Hz" },
        { "mix_hochpass", 0.0f, "aus" },         { "mix_hochpass", 1.0f, "1 Hz" },
        { "mix_tiefpass", 19998.0f, "19998 Hz" }, { "mix_tiefpass", 19999.0f, "aus" },
        { "smp_wurzel", 0.0f, "C-2" },           { "smp_wurzel", 127.0f, "G8" },
        { "smp_wurzel", 61.0f, "C#3" },
        { "mix_glocke1Hz", 999.0f, "999 Hz" },   { "mix_glocke2Hz", 1000.0f, "1.00 kHz" },
        { "smp_blend2", 0.55f, "55 %" },         { "fx_delayRueck", 0.9f, "90 %" },
        { "mix_glocke1Db", -18.0f, "-18.0 dB" },
    };
    // The value is part of the message because several ids appear in more than one row.
    for (const auto& f : faelle)
        EXPECT_EQ (textBei (p, f.id, f.wert), f.text) << f.id << " " << f.wert;
}

// Compares addresses, not values: the typed pointers must lead to the very objects the parameter
// tree finds by id, or code using one path would miss what the other refers to.
TEST (ParameterLayout, FamilienFeldStimmtMitDenTypisiertenZeigern)
{
    TesselAudioProcessor p;
    for (std::size_t n = 0; n < 5; ++n)
    {
        EXPECT_EQ (p.regler().smpBlend[n], p.parameter().getParameter (pid::smpBlend[n]));
        EXPECT_EQ (p.regler().smpOffset[n], p.parameter().getParameter (pid::smpOffset[n]));
        EXPECT_EQ (p.regler().smpSlotWuerfel[n], p.parameter().getParameter (pid::smpSlotWuerfel[n]));
        // Indices start at 0 but the displayed names at 1, so entry 0 is "Blend 1".
        EXPECT_EQ (p.parameter().getParameter (pid::smpBlend[n])->getName (20), "Blend " + juce::String (n + 1));
    }
    for (std::size_t b = 0; b < 2; ++b)
    {
        EXPECT_EQ (p.regler().mixGlockeHz[b], p.parameter().getParameter (pid::mixGlockeHz[b]));
        EXPECT_EQ (p.regler().mixGlockeDb[b], p.parameter().getParameter (pid::mixGlockeDb[b]));
        EXPECT_EQ (p.regler().mixGlockeQ[b], p.parameter().getParameter (pid::mixGlockeQ[b]));
    }
    // Every typed pointer found its parameter.
    const auto& r = p.regler();
    // The pointers have different parameter types, and const void* lets them share one array. That
    // is enough here, as they are only compared with null. A typed pointer added to regler() has
    // to be added here by hand to be covered.
    const void* zeiger[] { r.tvnModus, r.smpWurzel, r.smpChop, r.smpStart, r.smpEnde, r.smpLoop, r.mixAttack,
                           r.mixDecay, r.mixSustain, r.mixRelease, r.mixJeTaste, r.smpMulti, r.smpLayer, r.smpRr,
                           r.fxSaettigung, r.fxGuete, r.fxChorus, r.fxChroma, r.fxDelayPingPong, r.fxDelay,
                           r.fxDelayZeit, r.fxDelayRueck, r.fxHall, r.fxHallGroesse, r.mixHochpass, r.mixTief,
                           r.mixHoehen, r.mixKompSchwelle, r.mixKomp, r.grnPosition, r.grnScan, r.grnEnde,
                           r.grnStreuung, r.grnKorn, r.grnDichte, r.grnKante, r.grnZufall, r.grnScanNeu, r.grnOktav,
                           r.grnAusgleich, r.grnFilter, r.tvnTakte, r.tvnPegel, r.tvnSaat, r.tvnVornaModus,
                           r.tvnStrange, r.smpReverse, r.smpOktave, r.smpMultiPunkt, r.mixTiefpass, r.mixHochpassQ,
                           r.smpMpBlende, r.mixTiefpassQ, r.tvnGlide, r.smpVibrato, r.tvnChaos, r.tvnSync,
                           r.tvnTempo, r.tvnBendBereich, p.evolveZeiger() };
    int n = 0;
    for (auto* z : zeiger)
        EXPECT_NE (z, nullptr) << "Zeiger " << n++;
}
} // namespace
