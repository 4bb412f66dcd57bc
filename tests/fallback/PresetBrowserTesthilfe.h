// The preset browser with preset folders of its own in a temporary folder and connections that
// record what it asks of the processor.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "fallback/PresetBrowser.h"
#include "content/VerweisSuche.h"

#include "content/OneShotTesthilfe.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace presettest
{
using kvo::PresetBrowser;

// One entry per call of the speichern connection, in call order, kept even when speicherAntwort is
// set to fail.
struct Speicherung
{
    juce::File ziel;
    kvo::preset::Meta meta;
    bool ueberschreiben = false;
};

// Tests set the answers (scheitern, ladeAntwort, speicherAntwort, oeffnenGelingt), build a
// browser, act on it and read the recorded lists and counters. The connections capture this, so a
// Stand must stay at its address while its browser is in use.
struct Stand
{
    Stand()
    {
        ordner.nutzer = temp.datei ("Nutzer");
        ordner.werk = temp.datei ("Werk");
        ordner.expansion = temp.datei ("Expansion");
        // The only folder of the three created here; preset() creates the others when a file is
        // put into them.
        ordner.nutzer.createDirectory();
    }

    // A preset file below one of the three folders (its content is never read here).
    juce::File preset (const juce::File& basis, const juce::String& relativ, const juce::String& inhalt = "preset") const
    {
        const auto f = basis.getChildFile (relativ);
        // relativ may name subfolders: "Bass/Tief.x" needs Bass to exist before the file can be
        // written.
        f.getParentDirectory().createDirectory();
        EXPECT_TRUE (f.replaceWithText (inhalt));
        return f;
    }
    juce::File nutzer (const juce::String& relativ) const { return preset (ordner.nutzer, relativ); }
    juce::File werk (const juce::String& relativ) const { return preset (ordner.werk, relativ); }

    PresetBrowser::Anschluesse anschluesse()
    {
        PresetBrowser::Anschluesse a;
        a.presetOrdner = [this] { return ordner; };
        a.laden = [this] (const juce::File& f) {
            // Noted before the outcome is decided, so failed loads are listed too.
            geladen.push_back (f.getFileNameWithoutExtension());
            auto b = ladeAntwort;
            // Overwrites the ok of ladeAntwort, so a load fails only through scheitern. With
            // "Bass" in it, loading Bass.x reports "kaputt" and leaves aktuell as it was.
            b.ok = ! scheitern.contains (f.getFileNameWithoutExtension());
            if (! b.ok)
                b.fehler = "kaputt";
            if (b.ok)
                aktuell = f;
            // Failed reports are kept as well; relinking and letzterLadeBericht work on this one.
            letzter = b;
            return b;
        };
        a.speichern = [this] (const juce::File& f, const kvo::preset::Meta& m, bool ueber) {
            gespeichert.push_back ({ f, m, ueber });
            auto b = speicherAntwort;
            if (b.ok)
            {
                // The file is replaced whatever ueber says; the flag is only recorded.
                f.getParentDirectory().createDirectory();
                EXPECT_TRUE (f.replaceWithText ("neu"));
            }
            return b;
        };
        a.aktuellesPreset = [this] { return aktuell; };
        a.aktuellesPresetSetzen = [this] (const juce::File& f) {
            aktuell = f;
            // A successful load changes aktuell without counting here, which tells the two ways
            // apart.
            ++gesetzt;
        };
        a.fehlendeNeuVerknuepfen = [this] (const juce::File& o) {
            return kvo::preset::fehlendeOneShotsVerknuepfen (letzter, o, [this] (int platz, const juce::File& d) {
                verknuepft.push_back ({ platz, d.getFileName() });
                return true;
            });
        };
        a.letzterLadeBericht = [this] { return letzter; };
        return a;
    }

    PresetBrowser& bauen (int breite = 760, int hoehe = 600) { return bauen (anschluesse(), breite, hoehe); }

    PresetBrowser& bauen (PresetBrowser::Anschluesse a, int breite = 760, int hoehe = 600)
    {
        // A second call destroys the earlier browser, ending references to it, while lists and
        // counters carry on.
        browser = std::make_unique<PresetBrowser> (std::move (a));
        browser->schliessen = [this] { ++geschlossen; };
        browser->nachLaden = [this] { ++nachLaden; };
        browser->statusMelden = [this] (const juce::String& t) { meldungen.add (t); };
        browser->ordnerOeffnen = [this] (const juce::File& f) {
            geoeffnet.add (f.getFullPathName());
            return oeffnenGelingt;
        };
        browser->setSize (breite, hoehe);
        return *browser;
    }

    // Needs a browser from bauen(), as does zeileNamens().
    juce::StringArray namenDerZeilen() const
    {
        juce::StringArray n;
        for (int z = 0; z < browser->getNumRows(); ++z)
            n.add (browser->getNameForRow (z));
        return n;
    }

    // The first match counts when names repeat; -1 means no row has the name.
    int zeileNamens (const juce::String& name) const
    {
        for (int z = 0; z < browser->getNumRows(); ++z)
            if (browser->getNameForRow (z) == name)
                return z;
        return -1;
    }

    // Declared before browser, so the folder object is destroyed after it.
    testhilfe::TempOrdner temp;
    kvo::preset::PresetOrdner ordner;
    std::unique_ptr<PresetBrowser> browser;

    juce::File aktuell;
    juce::StringArray scheitern; // names whose load fails
    kvo::preset::LadeBericht ladeAntwort = [] {
        kvo::preset::LadeBericht b;
        b.ok = true;
        return b;
    }();
    kvo::preset::LadeBericht letzter;
    // With ok set to false, speichern writes no file but still records the call.
    kvo::preset::SpeicherBericht speicherAntwort = [] {
        kvo::preset::SpeicherBericht b;
        b.ok = true;
        return b;
    }();
    std::vector<juce::String> geladen;
    std::vector<Speicherung> gespeichert;
    std::vector<std::pair<int, juce::String>> verknuepft;
    int gesetzt = 0, geschlossen = 0, nachLaden = 0;
    juce::StringArray meldungen, geoeffnet;
    bool oeffnenGelingt = true;
};

inline kvo::preset::FehlenderOneShot fehlt (int slot, const juce::String& name, const juce::String& erwartet = {})
{
    kvo::preset::FehlenderOneShot f;
    f.slot = slot;
    f.name = name;
    f.erwartet = erwartet;
    return f;
}
} // namespace presettest
