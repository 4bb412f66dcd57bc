// VORNA! - the typed pointers to the processor's parameters.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

/** The typed parameter pointers, named after their IDs; null when the layout lacks the ID. */
struct ReglerSatz
{
    // The pointers are raw and the struct has no destructor, so it only borrows the parameters and
    // must not be used after their owner is gone. Read through regler::wert, which hands back the
    // caller's fallback for a null pointer; a direct dereference needs its own null check. For a
    // choice like this one the value read is the selected index, not its text.
    juce::AudioParameterChoice* tvnModus = nullptr;
    juce::AudioParameterInt* smpWurzel = nullptr;
    // regler::inGeste takes a bool as a float as well: 1.0f switches it on, 0.0f off.
    juce::AudioParameterBool* smpChop = nullptr;
    juce::AudioParameterFloat* smpStart = nullptr;
    juce::AudioParameterFloat* smpEnde = nullptr;
    juce::AudioParameterBool* smpLoop = nullptr;
    juce::AudioParameterFloat* mixAttack = nullptr;
    juce::AudioParameterFloat* mixDecay = nullptr;
    juce::AudioParameterFloat* mixSustain = nullptr;
    juce::AudioParameterFloat* mixRelease = nullptr;
    juce::AudioParameterBool* mixJeTaste = nullptr;
    juce::AudioParameterBool* smpMulti = nullptr;
    juce::AudioParameterBool* smpLayer = nullptr;
    juce::AudioParameterBool* smpRr = nullptr;
    juce::AudioParameterFloat* fxSaettigung = nullptr;
    // To set a choice through regler::inGeste, pass the index as a float, not a 0..1 value: with
    // three entries, index 1 is converted to 0.5 for the host.
    juce::AudioParameterChoice* fxGuete = nullptr;
    juce::AudioParameterFloat* fxChorus = nullptr;
    juce::AudioParameterFloat* fxChroma = nullptr;
    juce::AudioParameterBool* fxDelayPingPong = nullptr;
    juce::AudioParameterFloat* fxDelay = nullptr;
    juce::AudioParameterChoice* fxDelayZeit = nullptr;
    juce::AudioParameterFloat* fxDelayRueck = nullptr;
    juce::AudioParameterFloat* fxHall = nullptr;
    juce::AudioParameterFloat* fxHallGroesse = nullptr;
    juce::AudioParameterFloat* mixHochpass = nullptr;
    juce::AudioParameterFloat* mixTief = nullptr;
    juce::AudioParameterFloat* mixHoehen = nullptr;
    juce::AudioParameterFloat* mixKompSchwelle = nullptr;
    juce::AudioParameterFloat* mixKomp = nullptr;
    juce::AudioParameterFloat* grnPosition = nullptr;
    juce::AudioParameterFloat* grnScan = nullptr;
    juce::AudioParameterChoice* grnEnde = nullptr;
    juce::AudioParameterFloat* grnStreuung = nullptr;
    juce::AudioParameterFloat* grnKorn = nullptr;
    juce::AudioParameterFloat* grnDichte = nullptr;
    juce::AudioParameterFloat* grnKante = nullptr;
    juce::AudioParameterFloat* grnZufall = nullptr;
    juce::AudioParameterBool* grnScanNeu = nullptr;
    juce::AudioParameterFloat* grnOktav = nullptr;
    juce::AudioParameterFloat* grnAusgleich = nullptr;
    juce::AudioParameterFloat* grnFilter = nullptr;
    juce::AudioParameterChoice* tvnTakte = nullptr;
    juce::AudioParameterFloat* tvnPegel = nullptr;
    // The dice reads this with fallback 0 and mixes it with its roll counter. Unless the level is
    // locked, the roll then writes a new seed of 0..9999 here.
    juce::AudioParameterInt* tvnSaat = nullptr;
    // Second half of construction.
    juce::AudioParameterChoice* tvnVornaModus = nullptr;
    // A roll writes whole numbers from 10 to 90 here, and only when neither the level nor the mode
    // is locked.
    juce::AudioParameterInt* tvnStrange = nullptr;
    juce::AudioParameterBool* smpReverse = nullptr;
    juce::AudioParameterInt* smpOktave = nullptr;
    juce::AudioParameterBool* smpMultiPunkt = nullptr;
    juce::AudioParameterFloat* mixTiefpass = nullptr;
    juce::AudioParameterFloat* mixHochpassQ = nullptr;
    juce::AudioParameterFloat* smpMpBlende = nullptr;
    // The empty braces set all five pointers to null. Without them the elements would be
    // indeterminate, and the null check in regler::wert could let a garbage address through.
    std::array<juce::AudioParameterFloat*, 5> smpBlend {};
    std::array<juce::AudioParameterFloat*, 5> smpOffset {};
    std::array<juce::AudioParameterBool*, 5> smpSlotWuerfel {};
    juce::AudioParameterFloat* mixTiefpassQ = nullptr;
    std::array<juce::AudioParameterFloat*, 2> mixGlockeHz {};
    std::array<juce::AudioParameterFloat*, 2> mixGlockeDb {};
    std::array<juce::AudioParameterFloat*, 2> mixGlockeQ {};
    juce::AudioParameterFloat* tvnGlide = nullptr;
    juce::AudioParameterFloat* smpVibrato = nullptr;
    juce::AudioParameterFloat* tvnChaos = nullptr;
    juce::AudioParameterBool* tvnSync = nullptr;
    juce::AudioParameterFloat* tvnTempo = nullptr;
    juce::AudioParameterInt* tvnBendBereich = nullptr;
};
