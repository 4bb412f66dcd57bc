// The one-shot slots from the page: library sounds and dropped files into slots, feeding the
// egg, the pairing of page requests with files that arrived as bytes, and the on-screen keys.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "webui/Bruecke.h"

#include "content/OneShotBibliothek.h"
#include "processor/PluginProcessor.h"
#include "webui/DateiAblage.h"

#include <algorithm>
#include <cmath>

namespace kvo::web
{
// Fills, previews and empties the five one-shot slots and plays the on-screen keys. A library
// sound is looked up and loaded at once, but a dropped file takes two steps: the request waits in
// anfragen and its file in angekommen until dateiUebernehmen pairs them by name. Slot loads then
// run through platzLaden, which reports errors and has the slots sent again. dateiPflege has to
// run regularly, because it ends held notes and drops requests and files that found no partner.
int Bruecke::aktuelleEbenenNummer() const
{
    const auto& t = prozessor->tauchgang();
    return t.levelListe[(std::size_t) t.aktuellerIndex].nr;
}

// Category and name are folded to upper case but the source is not: "x", "Kicks", "Sub 1" gives
// "x|KICKS|SUB 1".
juce::String Bruecke::bibliothekSchluessel (const juce::String& quelle, const juce::String& kategorie,
                                            const juce::String& name)
{
    return quelle + "|" + kategorie.toUpperCase() + "|" + name.toUpperCase();
}

void Bruecke::oneShotLaden (const juce::var& event)
{
    // The page counts slots from 1. A missing field gives 0 - 1 = -1 and is refused by the range
    // check.
    const int index = feldInt (event, "platz", 0) - 1;
    if (index < 0 || index > 4)
        return;
    const auto quelle = feldText (event, "quelle");
    // The bytes of a dropped file travel separately, so this source queues a request instead of
    // looking in the index.
    if (quelle == "datei")
    {
        dateiZufuehren ("platz", index, feldText (event, "datei"));
        return;
    }
    const auto name = feldText (event, "name");
    const auto it = bibliothekIndex.find (bibliothekSchluessel (quelle, feldText (event, "kategorie"), name));
    if (it == bibliothekIndex.end())
        hinweis ("Unknown one-shot: " + name);
    else
        platzLaden (it->second, index);
}

// A library sound plays once through the one-shot preview; without a name the previews stop.
void Bruecke::oneShotVorhoeren (const juce::var& event)
{
    const auto name = feldText (event, "name");
    if (name.isEmpty())
    {
        prozessor->klangUebergabe().leereAnfrageEinreihen();
        prozessor->audioseite().ausgabe().vorhoerSchacht.wartendenPufferVerwerfen();
        return;
    }
    const auto it = bibliothekIndex.find (bibliothekSchluessel (feldText (event, "quelle"), feldText (event, "kategorie"), name));
    if (it == bibliothekIndex.end())
    {
        hinweis ("Unknown one-shot: " + name);
        return;
    }
    juce::String fehler;
    if (! prozessor->vorlader().oneShotVorhoeren (it->second, fehler, -1))
        hinweis (fehler);
}

void Bruecke::platzGewaehlt (const juce::var& event)
{
    const int platz = feldInt (event, "platz", 0);
    if (platz < 1 || platz > 5)
        return;
    const auto anzeige = prozessor->oneShots().anzeige();
    const auto& p = anzeige->plaetze[(std::size_t) (platz - 1)];
    // Selecting an empty slot, or one without a path, queues the empty request; a loaded slot with
    // a path needs nothing here.
    if (! p.geladen || p.pfad.isEmpty())
        prozessor->klangUebergabe().leereAnfrageEinreihen();
}

void Bruecke::oneShotEntfernen (const juce::var& event)
{
    const int index = feldInt (event, "platz", 0) - 1;
    if (index >= 0 && index <= 4)
    {
        prozessor->oneShots().leeren (index, true);
        prozessor->klangUebergabe().ladeEbenenInStimmen();
        prozessor->presetVerwaltung().fehlendesSampleVergessen (index);
        saatErneuern();
    }
    // This also runs for a slot number out of range, so the page gets the real slots back after a
    // refused removal.
    vergiss ("slots");
}

void Bruecke::beiFuettern (const juce::var& event) { dateiZufuehren ("fuettern", 0, feldText (event, "datei")); }

void Bruecke::beiBibliothekHinzufuegen (const juce::var& event)
{
    dateiZufuehren ("bibliothek", 0, feldText (event, "datei"));
}

void Bruecke::platzLaden (const juce::File& datei, int index)
{
    auto& p = *prozessor;
    // The empty request is queued before the load is tried, so it goes out even when the load then
    // fails.
    p.klangUebergabe().leereAnfrageEinreihen();
    juce::String fehler;
    if (p.klangUebergabe().platzLaden (datei, fehler, index))
    {
        p.bibliothek().hinzufuegen (datei);
        saatErneuern();
    }
    else
    {
        hinweis (fehler);
    }
    vergiss ("slots");
}

void Bruecke::saatErneuern()
{
    // The seed is renewed at level number 0 alone; deeper levels keep theirs when a slot changes.
    if (aktuelleEbenenNummer() != 0)
        return;
    prozessor->zufallsSaat();
    vergiss ("seed");
}

void Bruecke::dateiZufuehren (const juce::String& art, int platz, const juce::String& datei)
{
    // Arrivals are keyed by the legal name, so the request is too: a:b?.wav meets ab.wav.
    const auto name = legalerName (datei);
    if (name.isEmpty())
        return;
    // The file may have arrived before the request, so pairing is tried straight away.
    anfragen.push_back ({ art, platz, name, jetzt() });
    dateiUebernehmen();
}

void Bruecke::dateiUebernehmen()
{
    for (std::size_t i = 0; i < anfragen.size();)
    {
        const auto it = angekommen.find (anfragen[i].datei);
        // A file may come any time after its request, but at most anfrageFensterMs before it. This
        // keeps a leftover file of the same name from answering a new request.
        if (it == angekommen.end() || anfragen[i].zeit - anfrageFensterMs > it->second.ankunft)
        {
            ++i;
            continue;
        }
        // Request and file are copied, since the two erase calls end the life of what they refer
        // to. Both entries are gone before the load starts, so a nested call cannot take the same
        // pair twice. The index stays put because the next request has moved into this place.
        const auto anfrage = anfragen[i];
        const auto datei = it->second.datei;
        angekommen.erase (it);
        anfragen.erase (anfragen.begin() + (std::ptrdiff_t) i);

        auto& p = *prozessor;
        if (anfrage.art == "platz")
        {
            platzLaden (datei, anfrage.platz);
        }
        else if (anfrage.art == "fuettern")
        {
            int frei = -1;
            // A slot counts as free when its raw buffer has no samples; the lowest free one wins.
            for (int s = 0; s < 5 && frei < 0; ++s)
                if (p.oneShots().platz (s).roh.getNumSamples() == 0)
                    frei = s;
            if (frei < 0)
            {
                hinweis ("I'm full! Remove one first.");
            }
            else
            {
                platzLaden (datei, frei);
                if (aktuelleEbenenNummer() == 0)
                {
                    p.tauchgang().druecke (true);
                    beruehrt();
                }
            }
        }
        else
        {
            auto& b = p.bibliothek();
            if (b.hinzufuegen (datei))
                b.speichern();
            vergiss ("bibliothek");
        }
        // A slot load may have run a session step that changed the lists; start over safely.
        i = std::min (i, anfragen.size());
    }
}

void Bruecke::taste (const juce::var& event)
{
    auto& p = *prozessor;
    const int note = juce::jlimit (0, 127, feldInt (event, "note", 60));
    // A note still held is released first, so the list keeps one entry per note. Otherwise the
    // older entry's end time would cut the new note short.
    for (auto it = gehalteneNoten.begin(); it != gehalteneNoten.end();)
    {
        if (it->note == note)
        {
            p.audioseite().notenEreignisEinreihen (note, false);
            it = gehalteneNoten.erase (it);
        }
        else
        {
            ++it;
        }
    }

    // The key is held for as long as the selected part of the sound lasts. For example, 88200
    // samples at 44100 Hz give 2 s, and a range from 0.25 to 0.75 halves that to 1 s. Without a
    // sound or a valid rate it is 1 s, and the result stays within 0.25 to 4 s.
    double d = 1.0;
    if (const auto klang = p.stimmen().klangIn (0); klang != nullptr && klang->puffer.getNumSamples() > 0)
    {
        double anteil = 1.0;
        if (p.regler().smpStart != nullptr && p.regler().smpEnde != nullptr)
            anteil = std::abs ((double) p.regler().smpEnde->get() - (double) p.regler().smpStart->get());
        d = klang->rate > 0.0 ? klang->puffer.getNumSamples() / klang->rate * anteil : 1.0;
    }
    d = juce::jlimit (0.25, 4.0, d);
    p.audioseite().notenEreignisEinreihen (note, true);
    // This is the end time in milliseconds; dateiPflege sends the note-off once it has passed.
    gehalteneNoten.push_back ({ note, jetzt() + d * 1000.0 });
}

void Bruecke::alleNotenLoslassen()
{
    for (const auto& n : gehalteneNoten)
        prozessor->audioseite().notenEreignisEinreihen (n.note, false);
    gehalteneNoten.clear();
}

void Bruecke::dateiPflege()
{
    const double t = jetzt();
    for (auto it = gehalteneNoten.begin(); it != gehalteneNoten.end();)
    {
        if (t >= it->aus)
        {
            prozessor->audioseite().notenEreignisEinreihen (it->note, false);
            it = gehalteneNoten.erase (it);
        }
        else
        {
            ++it;
        }
    }
    // Stale entries go before ablageAbholen runs, so a new file cannot meet a request that has
    // already expired.
    std::erase_if (anfragen, [t] (const Anfrage& a) { return t - a.zeit > wartezeitMs; });
    std::erase_if (angekommen, [t] (const auto& e) { return t - e.second.ankunft > wartezeitMs; });
    ablageAbholen();
}
} // namespace kvo::web
