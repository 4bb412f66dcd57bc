// The 81 parameters: order, ranges, defaults and the texts hosts and editors show.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "processor/ParameterIds.h"
#include "processor/ParameterTexte.h"
#include "processor/PluginProcessor.h"

namespace
{
using Layout = juce::AudioProcessorValueTreeState::ParameterLayout;
using Text = std::function<juce::String (float, int)>;

// Builds the complete parameter set that the processor's value tree state is created from.
// erstelleParameterLayout makes an empty Layout and hands it to a Bauer, whose helpers each
// construct one JUCE parameter and append it, so the order of the calls is the order of the
// parameters. Display texts come from ptext functions, wrapped by text() into the callback JUCE
// expects. The IDs pass through kennung, which gives them all the version hint 1.
juce::ParameterID kennung (const juce::String& id) { return { id, 1 }; }

// Adapts a plain function to JUCE's two-argument form; the dropped int is the maximum text length,
// so texts are not shortened here.
Text text (juce::String (*regel) (float))
{
    return [regel] (float wert, int) { return regel (wert); };
}

// Holds a reference, so the Layout must outlive it.
struct Bauer
{
    Layout& layout;

    // vorgabe is a zero-based index into wahlen. The value is an index too, so inserting an entry
    // in the middle changes what later indices mean.
    void wahl (const juce::String& id, const juce::String& name, juce::StringArray wahlen, int vorgabe)
    {
        layout.add (std::make_unique<juce::AudioParameterChoice> (kennung (id), name, std::move (wahlen), vorgabe));
    }

    // Both bounds are inclusive.
    void ganz (const juce::String& id, const juce::String& name, int von, int bis, int vorgabe,
               juce::AudioParameterIntAttributes attribute = {})
    {
        layout.add (std::make_unique<juce::AudioParameterInt> (kennung (id), name, von, bis, vorgabe, attribute));
    }

    void schalter (const juce::String& id, const juce::String& name, bool vorgabe)
    {
        layout.add (std::make_unique<juce::AudioParameterBool> (kennung (id), name, vorgabe));
    }

    // A schiefe below 1 gives the low end more of the control's travel: the value is von + (bis -
    // von) * p^(1 / schiefe). For 0 to 5000 with 0.3, the middle p = 0.5 lands near 496 instead of
    // 2500.
    void zahl (const juce::String& id, const juce::String& name, float von, float bis, float schritt, float schiefe,
               float vorgabe, Text anzeige = {})
    {
        juce::AudioParameterFloatAttributes attribute;
        // Without an anzeige the attributes stay untouched and JUCE's own number formatting
        // applies, as for Dichte and Chroma.
        if (anzeige)
            attribute = attribute.withStringFromValueFunction (std::move (anzeige));
        layout.add (std::make_unique<juce::AudioParameterFloat> (
            kennung (id), name, juce::NormalisableRange<float> (von, bis, schritt, schiefe), vorgabe, attribute));
    }

    // The many 0..1 amounts shown in percent.
    void anteil (const juce::String& id, const juce::String& name, float vorgabe)
    {
        // The stored value stays 0 to 1; a step of 0.001 is a tenth of a percent.
        zahl (id, name, 0.0f, 1.0f, 0.001f, 1.0f, vorgabe, text (ptext::prozent));
    }
};
} // namespace

// Hosts may address parameters by position, so a new one belongs at the end: inserting one earlier
// shifts all that follow. tvnModus has index 0, smpLayer index 80.
juce::AudioProcessorValueTreeState::ParameterLayout TesselAudioProcessor::erstelleParameterLayout()
{
    using namespace ptext;
    Layout layout;
    Bauer b { layout };

    b.wahl (pid::tvnModus, "Modus", { "Sampler", "Granular" }, 0);
    // Written as a lambda because text() serves float parameters, while this callback receives an
    // int.
    b.ganz (pid::smpWurzel, "Wurzelton", 0, 127, 60,
            juce::AudioParameterIntAttributes().withStringFromValueFunction ([] (int n, int) { return notenName (n); }));
    b.zahl (pid::smpStart, "Start", 0.0f, 1.0f, 0.001f, 1.0f, 0.0f, text (prozent));
    b.zahl (pid::smpEnde, "Ende", 0.0f, 1.0f, 0.001f, 1.0f, 1.0f, text (prozent));
    b.schalter (pid::smpLoop, "Loop", false);
    b.schalter (pid::smpChop, "Chop", false);
    b.anteil (pid::grnPosition, "Position", 0.05f);
    b.zahl (pid::grnScan, "Scan", -2.0f, 2.0f, 0.01f, 1.0f, 0.5f, text (faktor));
    // Default index 2 is "Pendel".
    b.wahl (pid::grnEnde, "Am Ende", { "Halten", "Loop", "Pendel" }, 2);
    b.zahl (pid::grnStreuung, "Streuung", 0.0f, 0.5f, 0.001f, 1.0f, 0.05f, text (prozent));
    // With the skew of 0.4 the middle of the travel is about 105 ms, not 260.
    b.zahl (pid::grnKorn, "Korn", 20.0f, 500.0f, 0.1f, 0.4f, 150.0f, text (millisekunden));
    b.zahl (pid::grnDichte, "Dichte", 0.25f, 16.0f, 0.01f, 0.4f, 0.9f);
    b.anteil (pid::grnKante, "Kante", 0.4f);
    b.schalter (pid::grnScanNeu, "Je Anschlag neu", false);
    b.anteil (pid::grnOktav, "Oktav-Funkeln", 0.25f);
    b.anteil (pid::grnAusgleich, "Ausgleich", 1.0f);
    b.zahl (pid::grnFilter, "Tiefpass je Korn", 0.0f, 18000.0f, 1.0f, 0.3f, 0.0f, text (kornTiefpass));
    b.anteil (pid::grnZufall, "Zufall je Korn", 0.5f);
    b.schalter (pid::smpMulti, "Multi", true);
    b.schalter (pid::smpRr, "Round Robin", false);
    b.anteil (pid::fxSaettigung, "Saettigung", 0.0f);
    b.wahl (pid::fxGuete, "Saettigung: Guete", { "ECO (2x)", "Mittel (4x)", "HQ (8x)" }, 0);
    b.anteil (pid::fxChorus, "Chorus", 0.0f);
    b.zahl (pid::fxChroma, "Chroma", -1.0f, 1.0f, 0.001f, 1.0f, 0.0f);
    b.anteil (pid::fxDelay, "Delay", 0.0f);
    // Default index 2 is "1/4".
    b.wahl (pid::fxDelayZeit, "Echozeit", { "1/16", "1/8", "1/4", "1/2", "1/1" }, 2);
    b.zahl (pid::fxDelayRueck, "Rueckgang", 0.0f, 0.9f, 0.001f, 1.0f, 0.35f, text (prozent));
    b.anteil (pid::fxHall, "Hall", 0.0f);
    b.anteil (pid::fxHallGroesse, "Raum", 0.5f);
    b.zahl (pid::mixAttack, "Attack", 0.0f, 5000.0f, 0.1f, 0.3f, 0.0f, text (millisekunden));
    b.zahl (pid::mixDecay, "Decay", 0.0f, 5000.0f, 0.1f, 0.3f, 0.0f, text (millisekunden));
    b.anteil (pid::mixSustain, "Sustain", 1.0f);
    // Starts at 2 ms, while Attack and Decay may go down to 0.
    b.zahl (pid::mixRelease, "Release", 2.0f, 5000.0f, 0.1f, 0.3f, 50.0f, text (millisekunden));
    b.schalter (pid::mixJeTaste, "je Taste", false);
    // The skew of 0.2 puts the middle of the travel at 20000 / 32 = 625.
    b.zahl (pid::mixHochpass, "Hochpass", 0.0f, 20000.0f, 1.0f, 0.2f, 0.0f, text (hochpass));
    b.zahl (pid::mixTief, "Tief", -24.0f, 12.0f, 0.1f, 1.0f, 0.0f, text (dezibel));
    b.zahl (pid::mixHoehen, "Hoehen", -24.0f, 12.0f, 0.1f, 1.0f, 0.0f, text (dezibel));
    b.zahl (pid::mixKompSchwelle, "Schwelle", -48.0f, 0.0f, 0.1f, 1.0f, -18.0f, text (dezibel));
    b.zahl (pid::mixKomp, "Kompressor", 1.0f, 20.0f, 0.1f, 0.4f, 1.0f, text (verhaeltnis));
    b.wahl (pid::tvnTakte, "Takte", { "1", "2", "4", "8" }, 1);
    b.zahl (pid::tvnPegel, "Pegel", -24.0f, 12.0f, 0.1f, 1.0f, 0.0f, text (dezibel));
    b.ganz (pid::tvnSaat, "Startwert", 0, 9999, 1234);
    b.wahl (pid::tvnVornaModus, "Modus VORNA", { "GLITCH", "MOVEMENT", "RANDOM", "AMBIENT", "BODY", "WEIRD" }, 2);
    b.ganz (pid::tvnStrange, "STRANGE", 0, 100, 50);
    b.schalter (pid::smpReverse, "Reverse", false);
    b.schalter (pid::smpMultiPunkt, "Multi-Point", false);
    // Defaults to the top of its range, as Hochpass defaults to the bottom of its own.
    b.zahl (pid::mixTiefpass, "Tiefpass", 20.0f, 20000.0f, 1.0f, 0.25f, 20000.0f, text (tiefpass));
    b.zahl (pid::mixHochpassQ, "Hochpass Resonanz", 0.707f, 6.0f, 0.001f, 0.5f, 0.707f);
    b.zahl (pid::mixTiefpassQ, "Tiefpass Resonanz", 0.707f, 6.0f, 0.001f, 0.5f, 0.707f);
    b.anteil (pid::tvnGlide, "Glide", 0.0f);
    // Hosts are told not to automate this one; it is the single parameter here marked that way.
    b.ganz (pid::tvnBendBereich, "Pitch-Bend Bereich", 1, 24, 12, juce::AudioParameterIntAttributes().withAutomatable (false));
    b.zahl (pid::smpMpBlende, "Multi-Point Blende", 3.0f, 10.0f, 0.1f, 1.0f, 5.0f, text (millisekunden));
    // Adds Blend 1, Offset 1, Blend 2, Offset 2 and so on at indices 52 to 61. Two separate loops
    // would reorder them.
    for (int n = 0; n < 5; ++n)
    {
        const auto nummer = juce::String (n + 1);
        // The step of 0.05 leaves 21 settings; Offset, in steps of 10 ms, has 51.
        b.zahl (pid::smpBlend[n], "Blend " + nummer, 0.0f, 1.0f, 0.05f, 1.0f, 0.0f, text (prozent));
        b.zahl (pid::smpOffset[n], "Offset " + nummer, 0.0f, 500.0f, 10.0f, 1.0f, 0.0f, text (millisekunden));
    }
    b.schalter (pid::tvnSync, "Sync", true);
    b.zahl (pid::tvnTempo, "Tempo (ohne DAW)", 40.0f, 240.0f, 0.1f, 1.0f, 120.0f, text (tempo));
    b.ganz (pid::smpOktave, "Oktave", -3, 3, 0);
    b.anteil (pid::smpVibrato, "Vibrato", 0.0f);
    b.schalter (pid::tvnEvolve, "EVOLVE (MIDI/Automation)", false);
    b.schalter (pid::fxDelayPingPong, "Delay Ping-Pong", false);
    // The two bands differ in their default frequency alone.
    constexpr float bandVorgabe[2] { 250.0f, 3000.0f };
    for (int n = 0; n < 2; ++n)
    {
        const auto glocke = "Glocke " + juce::String (n + 1);
        // Frequency, gain and Q follow one another per band, at indices 68 to 70 and 71 to 73.
        b.zahl (pid::mixGlockeHz[n], glocke + " Frequenz", 20.0f, 20000.0f, 1.0f, 0.25f, bandVorgabe[n], text (bandFrequenz));
        b.zahl (pid::mixGlockeDb[n], glocke + " Gain", -18.0f, 18.0f, 0.1f, 1.0f, 0.0f, text (dezibel));
        b.zahl (pid::mixGlockeQ[n], glocke + " Guete", 0.3f, 8.0f, 0.01f, 0.5f, 1.2f);
    }
    b.anteil (pid::tvnChaos, "Chaos", 0.0f);
    // These take indices 75 to 79, apart from the other slot parameters.
    for (int n = 0; n < 5; ++n)
        b.schalter (pid::smpSlotWuerfel[n], "Dice " + juce::String (n + 1), false);
    b.schalter (pid::smpLayer, "Layer", false);
    // By now 52 single parameters, 10 for slots, 6 single, 6 for bells, Chaos, 5 dice and Layer
    // have been added: 81, equal to pid::anzahl.
    return layout;
}
