// Files from the page: single drops and the files of a dropped folder are decoded and stored under
// "Imports" on the drop worker; the message thread only queues them and takes the results in
// order. Also the two one-shot choosers and the group label of an imported file.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "webui/Bruecke.h"

#include "content/DatenOrdner.h"
#include "content/OneShotBibliothek.h"
#include "processor/PluginProcessor.h"
#include "webui/BibliothekAufnahme.h"
#include "webui/DateiAblage.h"
#include "webui/Oberflaeche.h"

#include <juce_events/juce_events.h>

namespace kvo::web
{
// Creates the worker on the first call and returns the same one afterwards, so single drops,
// folder files and the closing scan share one queue and keep their order.
DateiAblage& Bruecke::ablageFaden()
{
    if (ablage == nullptr)
    {
        // The worker posts its wake-up; a bridge gone by then is not touched.
        std::weak_ptr<bool> weg = lebt;
        // The outer lambda only posts; the inner one runs on the message thread and is the first
        // place that uses the bridge. It asks both whether the flag still exists and whether it is
        // still true before it collects.
        ablage = std::make_shared<DateiAblage> ([weg, this] {
            juce::MessageManager::callAsync ([weg, this] {
                if (const auto l = weg.lock(); l != nullptr && *l)
                    ablageAbholen();
            });
        });
    }
    return *ablage;
}

void Bruecke::ablageAbholen()
{
    // Collecting must not create a worker: ablageAbwarten() can come here before anything was ever
    // dropped.
    if (ablage != nullptr)
        ablage->abholen();
}

bool Bruecke::ablageAbwarten (int ms)
{
    // Without a worker there is nothing to wait for, which counts as idle. The result is fixed
    // before the collecting below, so it tells whether the queue ran empty within the given time,
    // while finished jobs are taken in either way.
    const bool leer = ablage == nullptr || ablage->leerlaufAbwarten (ms);
    ablageAbholen();
    return leer;
}

void Bruecke::vornaDatei (const juce::var& payload)
{
    const auto name = legalerName (feldText (payload, "name"));
    const auto daten = feldText (payload, "daten");
    // A missing name or missing data ends the drop without a message; nothing has been queued yet.
    if (name.isEmpty() || daten.isEmpty())
        return;

    // The folder is looked up before queueing and travels with the job as a copy.
    const auto imports = importOrdner();
    std::weak_ptr<bool> weg = lebt;
    // The job has two stages. This lambda decodes and stores on the worker; the closure it returns
    // carries the outcome back and is the part that changes the bridge.
    ablageFaden().einreihen ([this, weg, name, daten, imports]() -> DateiAblage::Abschluss {
        juce::String fehler;
        juce::File gespeichert;
        juce::MemoryOutputStream bytes;
        // The chain stops at the first failure, so a name that is not audio is turned down before
        // a folder is created or a byte is written. The store runs inside the last condition, and
        // an empty File from it means failure.
        if (! ablageDatenLesen (daten, bytes))
            fehler = "Could not read " + name + ".";
        else if (! istAudioName (name))
            fehler = name + " is not an audio file.";
        else if (gespeichert = legeDateiAb (bytes, kindIn (preset::ordnerAnlegen (imports), name));
                 gespeichert == juce::File())
            fehler = "Could not store " + name + ".";
        return [this, weg, name, fehler, gespeichert] {
            // The bridge may have gone while the file was being written, so this test has to come
            // before any use of a member.
            if (weg.expired())
                return;
            if (fehler.isNotEmpty())
            {
                hinweis (fehler);
                return;
            }
            // The key is the cleaned name, the value the file as it was really stored and the
            // time. A second arrival under the same name replaces the first entry.
            angekommen[name] = { gespeichert, jetzt() };
            dateiUebernehmen();
        };
    });
}

void Bruecke::bibliothekOrdnerDatei (const juce::var& event)
{
    const auto basis = importPfad (feldText (event, "ordner"));
    const auto daten = feldText (event, "daten");
    // An empty File stands for a folder or path that gave no target; such a file is dropped
    // silently.
    if (basis == juce::File() || daten.isEmpty())
        return;
    const auto ziel = ordnerDateiZiel (basis, feldText (event, "pfad"));
    if (ziel == juce::File() || ! istAudioName (ziel.getFileName()))
        return;

    std::weak_ptr<bool> weg = lebt;
    ablageFaden().einreihen ([this, weg, ziel, daten]() -> DateiAblage::Abschluss {
        juce::String fehler;
        juce::MemoryOutputStream bytes;
        if (! ablageDatenLesen (daten, bytes))
            fehler = "Could not read " + ziel.getFileName() + ".";
        else if (preset::ordnerAnlegen (ziel.getParentDirectory()), legeDateiAb (bytes, ziel) == juce::File())
            fehler = "Could not store " + ziel.getFileName() + ".";
        // A stored file needs no closing step: bibliothekOrdnerFertig() takes the whole folder
        // into the library once, instead of once per file.
        if (fehler.isEmpty())
            return {};
        return [this, weg, fehler] {
            if (! weg.expired())
                hinweis (fehler);
        };
    });
}

void Bruecke::bibliothekOrdnerFertig (const juce::var& event)
{
    const auto ordner = importPfad (feldText (event, "ordner"));
    if (ordner == juce::File())
        return;
    // Behind the folder's files in the queue: the scan sees every one of them.
    std::weak_ptr<bool> weg = lebt;
    ablageFaden().einreihen ([this, weg, ordner]() -> DateiAblage::Abschluss {
        // The folder can be absent here, for instance when none of its files could be stored.
        if (! ordner.isDirectory())
            return {};
        // The search runs on the worker, and the library itself is changed only in the closure
        // below.
        const auto dateien = bib::audioDateienSuchen (ordner);
        return [this, weg, ordner, dateien] {
            if (weg.expired())
                return;
            bibliothekOrdnerAufnehmen (prozessor->bibliothek(), ordner, dateien);
            vergiss ("bibliothek");
        };
    });
}

juce::String Bruecke::importListe (const juce::File& datei)
{
    const auto imports = importOrdner();
    if (datei.isAChildOf (imports))
    {
        // Climbs to the folder directly below the imports: for Drums/Kicks/a.wav it starts at
        // Kicks, moves up to Drums and returns "DRUMS". The loop ends because the file is known to
        // lie below the imports, and the case directly inside them has already returned.
        auto ordner = datei.getParentDirectory();
        if (ordner == imports)
            return "SINGLES";
        while (ordner.getParentDirectory() != imports)
            ordner = ordner.getParentDirectory();
        return ordner.getFileName().toUpperCase();
    }
    // Files outside the imports take the name of the first listed folder that contains them, so
    // with nested folders the list order decides.
    for (const auto& pfad : prozessor->bibliothek().ordnerListe())
    {
        if (! bib::istAbsoluterPfad (pfad))
            continue;
        if (const juce::File ordner (pfad); datei.isAChildOf (ordner))
            return ordner.getFileName().toUpperCase();
    }
    return "SINGLES";
}

void Bruecke::oneShotDialog (bool ordner)
{
    if (! rueckrufe.oneShotsWaehlen)
        return;
    std::weak_ptr<bool> weg = lebt;
    rueckrufe.oneShotsWaehlen (ordner, importDialogOrdnerLesen(), [this, weg, ordner] (juce::Array<juce::File> liste) {
        // An empty list changes nothing, not even the remembered folder.
        if (weg.expired() || liste.isEmpty())
            return;
        auto& b = prozessor->bibliothek();
        int zahl = 0;
        for (const auto& f : liste)
        {
            if (ordner)
            {
                if (! f.isDirectory())
                    continue;
                bibliothekOrdnerAufnehmen (b, f, bib::audioDateienSuchen (f));
                // Counts folders, not sounds: a folder without audio files still counts as added.
                ++zahl;
            }
            else if (b.hinzufuegen (f))
            {
                ++zahl;
            }
        }
        // Remembers the chosen folder itself, but for files the folder they lie in, judged by the
        // first entry.
        importDialogOrdnerSchreiben (ordner ? liste.getFirst() : liste.getFirst().getParentDirectory());
        vergiss ("bibliothek");
        if (ordner)
            hinweis (zahl > 0 ? "Folder added: " + liste.getFirst().getFileName() : juce::String ("No folder added."));
        else
            hinweis (zahl > 0 ? "Added " + juce::String (zahl) + (zahl == 1 ? " one-shot." : " one-shots.")
                              : juce::String ("Nothing added - already there or not an audio file."));
    });
}
} // namespace kvo::web
