// VORNA! - the dice button: one roll, its undo, the four locks and the init preset.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <functional>
#include <vector>

#include "content/PresetPool.h"
#include "processor/Regler.h"
#include "processor/SpurEinstellung.h"
#include "session/Wuerfel.h"

namespace kvo
{
class OneShotPlaetze;
}
namespace kvo::bib
{
class OneShotBibliothek;
}
namespace tvn
{
class Tauchgang;
}

/** Rolls the sound's settings, takes the last roll back and sets everything to its defaults.
    Message thread only, every function. */
class Wuerfelbecher
{
public:
    /** What the dice reach in the processor's other parts; wired by the processor. */
    struct Anbindung
    {
        std::function<void (const juce::String& id, float wert)> setzeParameterWert;
        std::function<bool (const juce::String& id)> istKlangParameter;
        /** A fresh seed into tvn_saat when a wrapper runs us. */
        std::function<void()> zufallsSaat;
        std::function<kvo::bib::OneShotBibliothek&()> bibliothek;
        /** The user-level index, built first when it is not. */
        std::function<const std::vector<kvo::preset::NutzerEbene>&()> nutzerEbenenIndex;
        /** Up to n different user levels in random order (one draw each); the count. */
        std::function<int (int n, wuerfel::Generator& generator, std::vector<kvo::preset::NutzerEbene>& aus)> zufallsAuswahl;
        std::function<bool (const juce::File& datei, juce::String& fehler, int slot)> platzLaden;
        std::function<void()> ladeEbenenInStimmen;
        std::function<void()> quelleBauen;
        std::function<spur::Einstellung (int spur)> spurEinstellungen;
        std::function<void (int spur, const spur::Einstellung& e)> spurEinstellen;
        /** Runs f while the dive's new-sound announcements are kept from the voices. */
        std::function<void (const std::function<void()>& f)> ohneNeuenKlang;
        /** Zone 0..4 neither muted nor soloed, into the tree. */
        std::function<void (int zone)> zoneFreigeben;
        std::function<void()> vorhoerZuruecksetzen;
        std::function<void()> favoritenSpurenLeeren;
        std::function<void (float db)> gainSetzen;
        std::function<void (const juce::String& pfad)> presetDateiSetzen;
        std::function<void()> zonenNeuBauen;
        std::function<void()> rezepteLeeren;
        /** Tells the editor to republish everything. */
        std::function<void()> zustandsGenerationErhoehen;
    };

    /** What one roll changed, so one undo brings it back. */
    struct WuerfelZustand
    {
        bool vorhanden = false;
        bool tauchgangZurueck = false;
        bool plaetzeZurueck = false;
        /** Normalised values by parameter ID. */
        juce::ValueTree werte { "Wuerfel" };
        std::array<juce::String, 5> pfade {};
        std::array<spur::Einstellung, 5> spuren {};
        bool spurenZurueck = false;

        void leeren() { *this = WuerfelZustand {}; }
    };

    /** The randomiser locks (the mix lock is never kept). */
    struct Schloesser
    {
        bool ebene = false, modus = false, fx = false, shots = false;
    };

    Wuerfelbecher (juce::AudioProcessorValueTreeState& parameter, const ReglerSatz& regler, tvn::Tauchgang& tauchgang,
                   kvo::OneShotPlaetze& oneShots, juce::Random& zufall, juce::String& zustandsMeldung, Anbindung anbindung);

    /** One roll; with ebeneGesperrt the seed, the dive, mode and strangeness stay. */
    void wuerfeln (bool ebeneGesperrt);
    /** Undoes the last roll; false without one, or when a saved one-shot did not load again
        (the loader's text in zustandsMeldung). */
    bool wuerfelZurueck();
    /** Everything back to its defaults but the seed, which is drawn anew. */
    void presetInit();

    /** The last roll's undo state (vorhanden is false without one). */
    const WuerfelZustand& wuerfelZustand() const noexcept { return zustand; }
    /** Forgets the last roll: a load or a restore cannot be rolled back. */
    void wuerfelZustandLeeren() { zustand.leeren(); }
    /** The seed the last roll started from. */
    int wuerfelSaat() const noexcept { return saat; }

    const Schloesser& schloesser() const noexcept { return schloss; }
    void schloesserSetzen (const Schloesser& s) noexcept { schloss = s; }

private:
    /** With TESSEL_POOL_DIAG "1": one line on the user-level pool to standard output. */
    void poolDiagnose();
    /** Tracks mode: five random user levels into the tracks, when five load. */
    void wuerfelSpuren (wuerfel::Generator& generator);

    juce::AudioProcessorValueTreeState& parameter;
    const ReglerSatz& regler;
    tvn::Tauchgang& tauchgang;
    kvo::OneShotPlaetze& oneShots;
    juce::Random& zufall;
    juce::String& zustandsMeldung;
    const Anbindung anbindung;

    int zaehler = 0;
    int saat = 0;
    WuerfelZustand zustand;
    Schloesser schloss;
};
