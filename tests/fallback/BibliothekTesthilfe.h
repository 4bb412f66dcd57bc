// The library view with a library of its own in a temporary folder and hooks that record what the
// view asks of the processor.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "fallback/BibliothekAnsicht.h"

#include "content/OneShotTesthilfe.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

namespace bibliothektest
{
using kvo::BibliothekAnsicht;
using kvo::bib::Eintrag;

struct Aufruf
{
    juce::String datei; // file name
    int platz = -1;
};

struct Stand
{
    Stand()
    {
        bibliothek = std::make_unique<kvo::bib::OneShotBibliothek> (temp.datei ("Einstellungen/Bibliothek.xml"),
                                                                     temp.datei ("Werk/One-Shots"));
    }

    // An audio file on disk: the recording hooks never open it.
    juce::File audio (const juce::String& relativ) const
    {
        const auto f = temp.ordner.getChildFile (relativ);
        f.getParentDirectory().createDirectory();
        EXPECT_TRUE (f.replaceWithText ("x"));
        return f;
    }

    // An entry straight into the library, with its file on disk; returns its index.
    int eintrag (const juce::String& relativ, int kat, bool hand = false, bool werk = false)
    {
        const auto f = audio (relativ);
        bibliothek->eintraege.push_back ({ f.getFullPathName(), f.getFileName(), kat, hand, werk,
                                           hand ? kvo::bib::herkunftHand : kvo::bib::herkunftName, {} });
        return (int) bibliothek->eintraege.size() - 1;
    }

    BibliothekAnsicht& bauen (int breite = 760, int hoehe = 520)
    {
        BibliothekAnsicht::Anbindung a;
        a.holeBibliothek = [this]() -> kvo::bib::OneShotBibliothek& { return *bibliothek; };
        a.spieleVor = [this] (const juce::File& d, int platz, juce::String& fehler) {
            vorhoerungen.push_back ({ d.getFileName(), platz });
            fehler = vorhoerFehler;
            return vorhoerenGelingt;
        };
        a.stoppeVorhoeren = [this] { ++stopps; };
        a.legeAufPlatz = [this] (const juce::File& d, int platz, juce::String& fehler) {
            gelegt.push_back ({ d.getFileName(), platz });
            if (! legenGelingt)
            {
                fehler = legenFehler;
                return false;
            }
            belegung[(size_t) platz] = d.getFileName();
            bibliothek->hinzufuegen (d);
            return true;
        };
        a.platzName = [this] (int platz) { return platz >= 0 && platz < 5 ? belegung[(size_t) platz] : juce::String(); };
        ansicht = std::make_unique<BibliothekAnsicht> (std::move (a));
        ansicht->uhr = [this] { return jetzt; };
        ansicht->schliessen = [this] { ++geschlossen; };
        ansicht->platzGeaendert = [this] { ++platzWechsel; };
        ansicht->setSize (breite, hoehe);
        return *ansicht;
    }

    // The names of the list's rows, top to bottom.
    std::vector<juce::String> zeilenNamen() const
    {
        std::vector<juce::String> n;
        for (int i = 0; i < ansicht->getNumRows(); ++i)
            n.push_back (ansicht->getNameForRow (i));
        return n;
    }

    int zeileVon (const juce::String& name) const
    {
        for (int i = 0; i < ansicht->getNumRows(); ++i)
            if (ansicht->getNameForRow (i) == name)
                return i;
        return -1;
    }

    testhilfe::TempOrdner temp;
    std::unique_ptr<kvo::bib::OneShotBibliothek> bibliothek;
    std::array<juce::String, 5> belegung;
    std::vector<Aufruf> vorhoerungen, gelegt;
    bool vorhoerenGelingt = true, legenGelingt = true;
    juce::String vorhoerFehler, legenFehler;
    int stopps = 0, geschlossen = 0, platzWechsel = 0;
    juce::uint32 jetzt = 100000;
    std::unique_ptr<BibliothekAnsicht> ansicht;
};

// Runs the message loop until `fertig` holds or `grenzeMs` passed; true when it held.
template <typename F>
bool laufeBis (F fertig, int grenzeMs = 10000)
{
    const auto start = juce::Time::getMillisecondCounter();
    while (! fertig())
    {
        if (juce::Time::getMillisecondCounter() - start > (juce::uint32) grenzeMs)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil (2);
    }
    return true;
}
} // namespace bibliothektest
