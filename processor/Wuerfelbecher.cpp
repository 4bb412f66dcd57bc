// The dice button: one roll of one-shots, mode, effects and track switches, its undo, and the
// init preset.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "processor/Wuerfelbecher.h"

#include "content/DatenOrdner.h"
#include "content/OneShotBibliothek.h"
#include "content/OneShotPlaetze.h"
#include "dive/Tauchgang.h"
#include "processor/ParameterIds.h"
#include "processor/ReglerLesen.h"
#include "session/NutzerEbenenIndex.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>

namespace
{
// An empty result means the parameter carries no ID. The snapshot in wuerfeln skips such
// parameters, since the undo finds them again by ID alone.
juce::String parameterId (const juce::AudioProcessorParameter* p)
{
    if (const auto* mitId = dynamic_cast<const juce::AudioProcessorParameterWithID*> (p))
        return mitId->paramID;
    return {};
}

// Returns 0 for an empty list, which wuerfelSpuren reads as "no level". The index is clamped to
// the list, so index 7 with three levels gives the number of the last one.
int aktuelleNummer (const tvn::Tauchgang& t)
{
    if (t.levelListe.empty())
        return 0;
    const auto i = static_cast<std::size_t> (std::clamp (t.aktuellerIndex, 0, static_cast<int> (t.levelListe.size()) - 1));
    return t.levelListe[i].nr;
}

// The raw samples decide whether a slot is filled, not its path.
bool platzBelegt (const kvo::OneShot& o) { return o.roh.getNumSamples() > 0; }

/** Clears every filled slot from `ab` on; true when one was. */
bool leereAb (kvo::OneShotPlaetze& plaetze, int ab)
{
    bool geleert = false;
    for (int i = ab; i < kvo::OneShotPlaetze::anzahlPlaetze; ++i)
        if (platzBelegt (plaetze.platz (i)))
        {
            plaetze.leeren (i, true);
            // The result lets callers rebuild the voices only when a slot was really emptied.
            geleert = true;
        }
    return geleert;
}

// An empty string stands for an empty slot; wuerfelZurueck clears the slot when it finds one in
// the snapshot.
juce::String platzPfad (const kvo::OneShot& o) { return platzBelegt (o) ? o.pfad : juce::String(); }

// Takes a value that is already normalised to 0..1, as getValue and getDefaultValue return it.
// regler::inGeste would convert it a second time and set the wrong value.
void normiertSetzen (juce::RangedAudioParameter& p, float normiert)
{
    p.beginChangeGesture();
    p.setValueNotifyingHost (normiert);
    p.endChangeGesture();
}
} // namespace

Wuerfelbecher::Wuerfelbecher (juce::AudioProcessorValueTreeState& parameter_, const ReglerSatz& regler_,
                              tvn::Tauchgang& tauchgang_, kvo::OneShotPlaetze& oneShots_, juce::Random& zufall_,
                              juce::String& zustandsMeldung_, Anbindung anbindung_)
    : parameter (parameter_),
      regler (regler_),
      tauchgang (tauchgang_),
      oneShots (oneShots_),
      zufall (zufall_),
      zustandsMeldung (zustandsMeldung_),
      anbindung (std::move (anbindung_))
{
}

// Order matters here: the snapshot is taken before anything changes, but stored only after step 6,
// because the one-shot step may still withdraw its part. A locked level keeps seed, dive, mode and
// strangeness; the other locks skip their own steps. All steps draw from the one generator, so a
// skipped step shifts the draws of those after it.
void Wuerfelbecher::wuerfeln (bool ebeneGesperrt)
{
    // 1. Seed: the same seed and roll count give the same roll, unless a host runs us.
    const int s = static_cast<int> (std::lround (regler::wert (regler.tvnSaat, 0)));
    saat = s;
    const int n = ++zaehler;
    const std::uint32_t h = wuerfel::mischeZahl (static_cast<std::uint32_t> (s), static_cast<std::uint32_t> (n));
    const bool vomWrapper = parameter.processor.wrapperType != juce::AudioProcessor::wrapperType_Undefined;
    wuerfel::Generator g;
    // Under a host wrapper only the generator and the new seed come from `zufall`; the value for
    // the dive's reset in step 8 is still derived from h.
    g.x = vomWrapper ? static_cast<std::uint64_t> (zufall.nextInt64()) : wuerfel::mischeZahl (h, 991u);

    // 2. Snapshot.
    WuerfelZustand stand;
    stand.vorhanden = true;
    stand.tauchgangZurueck = ! ebeneGesperrt;
    stand.plaetzeZurueck = ! schloss.shots;
    for (auto* roh : parameter.processor.getParameters())
    {
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (roh);
        const auto id = parameterId (roh);
        if (p == nullptr || id.isEmpty())
            continue;
        // Seed, mode and strangeness are named here because the roll writes them itself, whatever
        // istKlangParameter answers. Values are kept normalised, and the undo writes them back
        // unconverted.
        if (id == pid::tvnSaat || id == pid::tvnVornaModus || id == pid::tvnStrange || anbindung.istKlangParameter (id))
            stand.werte.setProperty (id, p->getValue(), nullptr);
    }
    for (int i = 0; i < kvo::OneShotPlaetze::anzahlPlaetze; ++i)
        stand.pfade[(std::size_t) i] = platzPfad (oneShots.platz (i));
    for (int t = 0; t < 5; ++t)
        stand.spuren[(std::size_t) t] = anbindung.spurEinstellungen (t);
    // Set regardless of the locks, since both wuerfelSpuren and step 9 can change track settings.
    stand.spurenZurueck = true;

    // 3. The dive's backup; the reset below must not overwrite it.
    if (! ebeneGesperrt)
    {
        // wuerfelZurueck calls stelleSicherungHer only when tauchgangZurueck is set, which follows
        // the same condition as this block.
        tauchgang.sichereLevel();
        tauchgang.spurSicherung = tauchgang.spurStand();
        tauchgang.spurSicherungDa = true;
        tauchgang.spurSicherungTiefe = tauchgang.tiefe;
        tauchgang.sicherungGemacht = true;
    }

    // 4. One-shots from the library.
    if (! schloss.shots)
    {
        std::vector<juce::File> kandidaten;
        std::set<juce::String> gesehen;
        for (const auto& e : anbindung.bibliothek().eintraege)
        {
            const juce::File f (e.pfad);
            // The insert comes last, so only existing files enter the set, and a file listed twice
            // in the library is still one candidate.
            if (juce::File::isAbsolutePath (e.pfad) && f.existsAsFile() && gesehen.insert (f.getFullPathName()).second)
                kandidaten.push_back (f);
        }
        if (kandidaten.empty())
        {
            // The slots were not touched, so the undo must not reload or clear them.
            stand.plaetzeZurueck = false;
        }
        else
        {
            const int zahl = static_cast<int> (kandidaten.size());
            // One to three files, capped by the number of candidates: a draw of 2 asks for three,
            // but with two candidates k is 2. Without the cap the loop below would never find
            // enough different indices and would not end.
            const int k = std::min (1 + g.zug (3), zahl);
            std::vector<int> gewaehlt;
            while (static_cast<int> (gewaehlt.size()) < k)
            {
                const int i = g.zug (zahl);
                if (std::find (gewaehlt.begin(), gewaehlt.end(), i) == gewaehlt.end())
                    gewaehlt.push_back (i);
            }
            int naechster = 0;
            for (const int i : gewaehlt)
            {
                juce::String fehler;
                // The slot number advances only on success, so loaded files stand without gaps
                // from slot 0. If the second of three files fails, the third goes into slot 1 and
                // leereAb clears from slot 2.
                if (anbindung.platzLaden (kandidaten[(std::size_t) i], fehler, naechster))
                    ++naechster;
            }
            if (naechster == 0)
            {
                stand.plaetzeZurueck = false;
            }
            else if (leereAb (oneShots, naechster))
            {
                anbindung.ladeEbenenInStimmen();
            }
            anbindung.quelleBauen();
        }
    }

    // 5. Mode and strangeness.
    if (! ebeneGesperrt && ! schloss.modus)
    {
        // Mode index 0..5, then strangeness 10..90. The dive is told once, after both are set.
        anbindung.setzeParameterWert (pid::tvnVornaModus, static_cast<float> (g.zug (6)));
        anbindung.setzeParameterWert (pid::tvnStrange, static_cast<float> (10 + g.zug (81)));
        tauchgang.umgebungGeaendert();
    }

    // 6. Effect and play values from the table.
    if (! schloss.fx)
        for (const auto& z : wuerfel::wuerfelTabelle)
        {
            // Kept rows are skipped before any draw, so they use up no random numbers.
            if (wuerfel::behalten (z.id))
                continue;
            float wert = z.min;
            // A row with no count gets its minimum as a fixed value and draws nothing.
            if (z.anzahl > 0)
            {
                // Two separate statements fix the order of the draws; as function arguments their
                // evaluation order would be up to the compiler, and one seed could give different
                // rolls.
                const float u1 = g.bruch();
                const float u2 = g.bruch();
                wert = wuerfel::zeilenWert (z, u1, u2);
            }
            anbindung.setzeParameterWert (z.id, wert);
        }

    // 7.
    zustand = stand;

    // 8. New seed, fresh dive, and in tracks mode five user levels.
    if (! ebeneGesperrt)
    {
        // The new seed lies in 0..9999 either way: h = 123456 gives 3456.
        const int neueSaat = vomWrapper ? zufall.nextInt (10000) : static_cast<int> (h % 10000u);
        anbindung.setzeParameterWert (pid::tvnSaat, static_cast<float> (neueSaat));
        // The reset gets a fraction in thousandths, 0.0 to 0.999; a remainder of 250 becomes 0.25.
        tauchgang.zuruecksetzen (static_cast<float> (wuerfel::mischeZahl (h, 77u) % 1000u) / 1000.0f);
        poolDiagnose();
        wuerfelSpuren (g);
    }

    // 9. Track switches.
    if (! schloss.fx)
        for (int t = 0; t < 5; ++t)
        {
            // Read, change two fields, write back: the loop, octave and range that wuerfelSpuren
            // may just have set stay as they are.
            auto e = anbindung.spurEinstellungen (t);
            // The draw is scaled to the table and clamped: 0.5 gives entry 8, and a draw of
            // exactly 1.0 would still stay on entry 15.
            e.rueck = wuerfel::rueckTabelle[(std::size_t) std::clamp (static_cast<int> (16.0f * g.bruch()), 0, 15)];
            e.multi = wuerfel::multiTabelle[(std::size_t) std::clamp (static_cast<int> (15.0f * g.bruch()), 0, 14)];
            anbindung.spurEinstellen (t, e);
        }
}

void Wuerfelbecher::poolDiagnose()
{
    // Prints one line only when the variable is exactly "1"; otherwise the folder is not scanned.
    const char* schalter = std::getenv ("TESSEL_POOL_DIAG");
    if (schalter == nullptr || juce::String (schalter) != "1")
        return;
    const auto ordner = kvo::preset::presetOrdner().nutzer;
    const bool da = ordner.isDirectory();
    juce::String zeile;
    zeile << "      POOL-DIAG  spurenModus " << (tauchgang.spurenModus ? "an" : "AUS") << ", Ordner "
          << ordner.getFullPathName() << " (" << (da ? "da" : "FEHLT") << ")";
    if (da)
    {
        std::vector<kvo::preset::NutzerEbene> gefunden;
        kvo::preset::poolScannen (gefunden, ordner, NutzerEbenenIndex::motorStand);
        zeile << ", Nutzer-Ebenen " << static_cast<int> (gefunden.size()) << ", Index gesamt "
              << static_cast<int> (anbindung.nutzerEbenenIndex().size());
    }
    std::printf ("%s\n", zeile.toRawUTF8());
    std::fflush (stdout);
}

// All or nothing: five sounds are loaded into a list first, and the dive is touched only when all
// five are there. Outside tracks mode, or with fewer than five user levels, it returns without
// drawing.
void Wuerfelbecher::wuerfelSpuren (wuerfel::Generator& g)
{
    if (! tauchgang.spurenModus || anbindung.nutzerEbenenIndex().size() <= 4)
        return;
    std::vector<kvo::preset::NutzerEbene> wahl;
    // Asks for more levels than the five needed, so that some may fail to load.
    anbindung.zufallsAuswahl (15, g, wahl);

    std::vector<tvn::Tauchgang::SpurKlang> liste;
    for (const auto& e : wahl)
    {
        if (liste.size() == 5)
            break;
        tvn::Klang audio;
        double rate = 0.0;
        juce::String meldung;
        if (! e.audioLaden (audio, rate, meldung))
            continue;
        tvn::Tauchgang::SpurKlang k;
        k.spur = static_cast<int> (liste.size());
        k.nr = e.level;
        k.saat = static_cast<int> (e.saat);
        k.vorschlag = e.vorschlag;
        k.rate = rate;
        k.klang = std::move (audio);
        liste.push_back (std::move (k));
    }
    if (liste.size() != 5)
        return;

    const bool ohneLevelVorher = aktuelleNummer (tauchgang) == 0;
    anbindung.ohneNeuenKlang ([&] { tauchgang.ladeSpuren (liste); });
    if (ohneLevelVorher && aktuelleNummer (tauchgang) == 0)
        tauchgang.eiGeholt = true;
    // The dive's depth becomes the highest level number among the active tracks, or 0 when none is
    // active.
    int tiefste = 0;
    for (const auto& s : tauchgang.spuren)
        if (s.aktiv)
            tiefste = std::max (tiefste, static_cast<int> (s.level.nr));
    tauchgang.tiefe = tiefste;

    for (int i = 0; i < 5 && i < static_cast<int> (wahl.size()); ++i)
    {
        const auto& e = wahl[(std::size_t) i];
        if (! e.hatSpur)
            continue;
        auto s = anbindung.spurEinstellungen (i);
        s.loop = e.loop;
        s.okt = e.okt;
        s.von = e.von;
        s.bis = e.bis;
        anbindung.spurEinstellen (i, s);
    }
}

// Undoes one roll, once: the snapshot is copied and cleared first, so a second call returns false.
// False also comes back when a one-shot could not be reloaded, though everything else is still
// restored.
bool Wuerfelbecher::wuerfelZurueck()
{
    if (! zustand.vorhanden)
        return false;
    const WuerfelZustand stand = zustand;
    zustand.leeren();

    if (stand.spurenZurueck)
        for (int t = 0; t < 5; ++t)
            anbindung.spurEinstellen (t, stand.spuren[(std::size_t) t]);

    bool vollstaendig = true;
    if (stand.plaetzeZurueck)
    {
        juce::StringArray fehlerListe;
        bool geleert = false;
        for (int i = 0; i < kvo::OneShotPlaetze::anzahlPlaetze; ++i)
        {
            const auto& soll = stand.pfade[(std::size_t) i];
            // A slot that already holds the wanted path is left alone, which saves decoding it
            // again.
            if (platzPfad (oneShots.platz (i)) == soll)
                continue;
            if (soll.isEmpty())
            {
                oneShots.leeren (i, true);
                geleert = true;
                continue;
            }
            juce::String fehler;
            // A path that is not absolute cannot name a file here; it fails like a missing one.
            const bool geladen = juce::File::isAbsolutePath (soll) && anbindung.platzLaden (juce::File (soll), fehler, i);
            if (! geladen)
            {
                // One failed slot does not stop the others; the messages are gathered and shown
                // together, one per line.
                vollstaendig = false;
                fehlerListe.add (soll + ": " + (fehler.isNotEmpty() ? fehler : juce::String ("nicht ladbar")));
            }
        }
        if (geleert)
            anbindung.ladeEbenenInStimmen();
        anbindung.quelleBauen();
        if (! vollstaendig)
            zustandsMeldung = fehlerListe.joinIntoString ("\n");
    }

    for (int i = 0; i < stand.werte.getNumProperties(); ++i)
    {
        const auto name = stand.werte.getPropertyName (i);
        // An ID the parameter state does not know is passed over.
        if (auto* p = parameter.getParameter (name.toString()))
            normiertSetzen (*p, static_cast<float> (static_cast<double> (stand.werte.getProperty (name))));
    }

    if (stand.tauchgangZurueck)
        tauchgang.stelleSicherungHer();
    // Comes last, when both the parameters and the dive are back in place.
    tauchgang.umgebungGeaendert();
    return vollstaendig;
}

// Puts parameters, tracks, one-shots and dive back to their starting state. It cannot be undone by
// wuerfelZurueck, because the snapshot of the last roll is dropped too.
void Wuerfelbecher::presetInit()
{
    anbindung.zufallsSaat();
    for (auto* roh : parameter.processor.getParameters())
    {
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (roh);
        // The seed is left out so that it keeps the value it has after zufallsSaat instead of
        // falling back to its default.
        if (p != nullptr && parameterId (roh) != pid::tvnSaat)
            normiertSetzen (*p, p->getDefaultValue());
    }

    for (int t = 0; t < 5; ++t)
    {
        anbindung.zoneFreigeben (t);
        // A default Einstellung has reverse, loop and multi at -1, so the track follows the global
        // switches, with no range set and 0 dB.
        anbindung.spurEinstellen (t, spur::Einstellung {});
    }
    anbindung.vorhoerZuruecksetzen();
    anbindung.favoritenSpurenLeeren();
    anbindung.gainSetzen (0.0f);

    // Voices and source are rebuilt here only if at least one slot was filled.
    if (leereAb (oneShots, 0))
    {
        anbindung.ladeEbenenInStimmen();
        anbindung.quelleBauen();
    }

    anbindung.presetDateiSetzen ({});
    tauchgang.leereSpuren();
    anbindung.zonenNeuBauen();
    zustand.leeren();
    anbindung.rezepteLeeren();
    anbindung.zustandsGenerationErhoehen();
}
