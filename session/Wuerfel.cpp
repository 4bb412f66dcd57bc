// The dice button: one roll of one-shots, mode, effects and track switches, its undo, and the
// init preset.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/Wuerfel.h"

#include "content/OneShotBibliothek.h"
#include "processor/ParameterIds.h"
#include "processor/PluginProcessor.h"
#include "processor/ReglerLesen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>

namespace wuerfel
{
namespace
{
// One generator feeds a whole roll: wuerfeln seeds it, takes a snapshot, then draws one-shots,
// mode, effects, tracks and switches from it in a fixed order. The draws share one sequence, so
// adding, dropping or reordering one changes the results after it. wuerfelZurueck plays the
// snapshot back once, and presetInit discards it. The tables here hold the odds, with zeilenWert
// picking from a row, and the locks let single steps be skipped.
constexpr std::array<float, 16> mal (float wert, int n, std::array<float, 16> rest, int restZahl)
{
    std::array<float, 16> a {};
    // n and restZahl together must not exceed 16. With n = 9 and seven further values, indices 0
    // to 8 get wert and 9 to 15 the rest.
    for (int i = 0; i < n; ++i)
        a[(std::size_t) i] = wert;
    for (int i = 0; i < restZahl; ++i)
        a[(std::size_t) (n + i)] = rest[(std::size_t) i];
    return a;
}
} // namespace

// A row holds the parameter ID, the values, how many of them are valid, and the range. Repeating a
// value raises its odds: fx_delay lists 0.13 twice. Shorter rows are padded with zeros that the
// count keeps out of the draw, as with the 15 values of tvn_chaos. Row order matters, since the
// rows draw from the generator one after another.
const std::array<Zeile, tabellenZeilen> wuerfelTabelle { {
    { "fx_delay", { 0.13f, 0.13f, 0.18f, 0.25f, 0.06f, 0.19f, 0.22f, 0.34f, 0.36f, 0.20f, 0.27f, 0.30f, 0.08f, 0.26f, 0.65f, 0.77f }, 16, 0.06f, 0.77f },
    { "tvn_chaos", { 0.0f, 0.0f, 0.0f, 0.22f, 0.22f, 0.84f, 0.14f, 0.07f, 0.98f, 0.50f, 0.49f, 0.43f, 0.42f, 0.65f, 1.00f }, 15, 0.0f, 1.0f },
    { "fx_hall", { 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.05f, 0.16f, 0.14f, 0.25f, 0.35f, 0.10f, 0.09f, 0.32f, 0.11f, 0.51f }, 16, 0.0f, 0.51f },
    { "fx_chorus", { 0.0f, 0.0f, 0.0f, 0.33f, 0.33f, 0.33f, 0.41f, 0.41f, 0.30f, 0.30f, 0.59f, 0.45f, 0.32f, 0.40f, 0.31f, 0.48f }, 16, 0.0f, 0.59f },
    { "tvn_glide", { 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.13f, 0.15f, 0.09f, 0.60f, 0.17f, 0.12f, 0.40f, 0.10f }, 16, 0.0f, 0.60f },
    { "smp_vibrato", { 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.11f, 0.11f, 0.14f, 0.14f, 0.17f, 0.17f, 0.19f, 0.16f, 0.13f, 0.12f, 0.15f }, 16, 0.0f, 0.19f },
    { "fx_saettigung", mal (0.0f, 9, { 0.18f, 0.18f, 0.29f, 0.29f, 0.22f, 0.36f, 0.28f }, 7), 16, 0.0f, 0.36f },
    { "smp_blend2", mal (0.0f, 10, { 0.10f, 0.10f, 0.10f, 0.10f, 0.50f, 0.20f }, 6), 16, 0.0f, 0.50f },
    { "fx_delayZeit", mal (2.0f, 8, { 1.0f, 1.0f, 1.0f, 1.0f, 3.0f, 3.0f, 3.0f, 3.0f }, 8), 16, 1.0f, 3.0f },
    { "smp_blend1", mal (0.0f, 14, { 0.40f, 0.10f }, 2), 16, 0.0f, 0.40f },
    { "fx_delayPingPong", mal (0.0f, 12, { 1.0f, 1.0f, 1.0f, 1.0f }, 4), 16, 0.0f, 1.0f },
    { "smp_blend3", mal (0.0f, 15, { 0.10f }, 1), 16, 0.0f, 0.10f },
    { "smp_blend4", mal (0.0f, 14, { 0.10f, 0.10f }, 2), 16, 0.0f, 0.10f },
    { "smp_blend5", mal (0.0f, 14, { 0.10f, 0.10f }, 2), 16, 0.0f, 0.10f },
    { "smp_loop", mal (0.0f, 13, { 1.0f, 1.0f, 1.0f }, 3), 16, 0.0f, 1.0f },
    { "smp_multiPunkt", mal (0.0f, 14, { 1.0f, 1.0f }, 2), 16, 0.0f, 1.0f },
    { "smp_oktave", mal (0.0f, 13, { 1.0f, 1.0f, 1.0f }, 3), 16, 0.0f, 1.0f },
    { "smp_slotWuerfel2", { 0.0f, 0.0f, 1.0f }, 3, 0.0f, 1.0f },
    { "smp_slotWuerfel3", { 1.0f, 1.0f, 0.0f }, 3, 0.0f, 1.0f },
    { "smp_slotWuerfel4", { 1.0f, 1.0f, 0.0f }, 3, 0.0f, 1.0f },
    { "smp_slotWuerfel5", { 0.0f, 0.0f, 1.0f }, 3, 0.0f, 1.0f },
} };

// Parameters a roll leaves alone. Of the table's rows this concerns smp_loop and smp_oktave; the
// rest of the list has no row there.
const std::array<const char*, 21> wuerfelBehalten { "mix_attack",    "mix_decay",     "mix_sustain",   "mix_release",
                                                     "mix_hochpass",  "mix_hochpassQ", "mix_tiefpass",  "mix_tiefpassQ",
                                                     "mix_glocke1Hz", "mix_glocke1Db", "mix_glocke1Q",  "mix_glocke2Hz",
                                                     "mix_glocke2Db", "mix_glocke2Q",  "mix_komp",      "mix_kompSchwelle",
                                                     "mix_jeTaste",   "mix_tief",      "mix_hoehen",    "smp_loop",
                                                     "smp_oktave" };

// Drawn by index, so the counts are the odds: -1 in 11 of 16 cases, 0 in 3, 1 in 2. multiTabelle
// has 10, 3 and 2 of 15. wuerfeln hard-codes both lengths.
const std::array<int, 16> rueckTabelle { -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0, 0, 0, 1, 1 };
const std::array<int, 15> multiTabelle { -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0, 0, 0, 1, 1 };

bool inTabelle (const juce::String& id)
{
    return std::any_of (wuerfelTabelle.begin(), wuerfelTabelle.end(), [&id] (const Zeile& z) { return id == z.id; });
}

bool behalten (const juce::String& id)
{
    return std::any_of (wuerfelBehalten.begin(), wuerfelBehalten.end(), [&id] (const char* b) { return id == b; });
}

// One roll in five (u1 below 0.2) takes an even spread between min and max, the others pick a
// listed value. For fx_hall, u1 = 0.1 and u2 = 0.5 give 0.255, while u1 = 0.5 and u2 = 0.5 give
// index 8, which is 0.14.
float zeilenWert (const Zeile& z, float u1, float u2) noexcept
{
    if (z.anzahl <= 0)
        return z.min;
    if (u1 < 0.2f)
        return z.min + (z.max - z.min) * u2;
    // The clamp keeps the index inside the row even for u2 = 1.
    const int i = std::clamp (static_cast<int> (static_cast<float> (z.anzahl) * u2), 0, z.anzahl - 1);
    return z.werte[(std::size_t) i];
}
} // namespace wuerfel

// Draws up to n different entries without replacement, one generator number per pick, and returns
// how many it got. A small index gives fewer than n, an empty one gives 0 and leaves the generator
// untouched.
int NutzerEbenenIndex::zufallsAuswahl (int n, wuerfel::Generator& generator, std::vector<kvo::preset::NutzerEbene>& aus) const
{
    aus.clear();
    if (eintraege.empty())
        return 0;
    std::vector<std::size_t> uebrig (eintraege.size());
    for (std::size_t i = 0; i < uebrig.size(); ++i)
        uebrig[i] = i;
    while (static_cast<int> (aus.size()) < n && ! uebrig.empty())
    {
        const float u = generator.bruch();
        const int zahl = static_cast<int> (uebrig.size());
        // With three entries and u = 0.7 the position is 2. If the next u is 0.7 again, two are
        // left and the position is 1.
        const int pos = std::clamp (static_cast<int> (static_cast<float> (zahl) * u), 0, zahl - 1);
        aus.push_back (eintraege[uebrig[(std::size_t) pos]]);
        // The erase keeps the remaining indices in order, so the same generator state leads to the
        // same selection.
        uebrig.erase (uebrig.begin() + pos);
    }
    return static_cast<int> (aus.size());
}

namespace
{
juce::String parameterId (const juce::AudioProcessorParameter* p)
{
    if (const auto* mitId = dynamic_cast<const juce::AudioProcessorParameterWithID*> (p))
        return mitId->paramID;
    return {};
}

// Number of the current level, with the index clamped into the list; 0 when there are no levels.
int aktuelleNummer (const tvn::Tauchgang& t)
{
    if (t.levelListe.empty())
        return 0;
    const auto i = static_cast<std::size_t> (std::clamp (t.aktuellerIndex, 0, static_cast<int> (t.levelListe.size()) - 1));
    return t.levelListe[i].nr;
}

bool platzBelegt (const kvo::OneShot& o) { return o.roh.getNumSamples() > 0; }

/** Clears every filled slot from `ab` on; true when one was. */
bool leereAb (kvo::OneShotPlaetze& plaetze, int ab)
{
    bool geleert = false;
    for (int i = ab; i < kvo::OneShotPlaetze::anzahlPlaetze; ++i)
        if (platzBelegt (plaetze.platz (i)))
        {
            plaetze.leeren (i, true);
            geleert = true;
        }
    return geleert;
}

// The path counts only while the slot holds samples, so a path left on an empty slot does not look
// like a loaded file to the snapshot or the undo.
juce::String platzPfad (const kvo::OneShot& o) { return platzBelegt (o) ? o.pfad : juce::String(); }

// The gesture brackets let the host treat the change as one complete edit. The value is
// normalised, from 0 to 1.
void normiertSetzen (juce::RangedAudioParameter& p, float normiert)
{
    p.beginChangeGesture();
    p.setValueNotifyingHost (normiert);
    p.endChangeGesture();
}
} // namespace

void TesselAudioProcessor::setzeParameterWert (const juce::String& id, float wert)
{
    auto* p = parameter.getParameter (id);
    // An unknown ID or a non-finite value is ignored without a message, so a table row for a
    // missing parameter has no effect.
    if (p == nullptr || ! std::isfinite (wert))
        return;
    // Choice and integer parameters take whole steps, so drawn fractions are rounded before they
    // are set.
    if (dynamic_cast<juce::AudioParameterChoice*> (p) != nullptr || dynamic_cast<juce::AudioParameterInt*> (p) != nullptr)
        wert = std::round (wert);
    regler::inGeste (p, wert);
}

// ebeneGesperrt leaves the dive, mode and seed alone; the locks for shots, mode and effects skip
// their own steps. The snapshot is taken before the first change, but becomes the undo state only
// in step 7.
void TesselAudioProcessor::wuerfeln (bool ebeneGesperrt)
{
    // 1. Seed: the same seed and roll count give the same roll, unless a host runs us.
    const int s = static_cast<int> (std::lround (regler::wert (regler.tvnSaat, 0)));
    wuerfelSaat = s;
    // The count goes into the hash, so pressing again with an unchanged seed still gives a new
    // roll.
    const int n = ++wuerfelZaehler;
    const std::uint32_t h = wuerfel::mischeZahl (static_cast<std::uint32_t> (s), static_cast<std::uint32_t> (n));
    const bool vomWrapper = wrapperType != wrapperType_Undefined;
    wuerfel::Generator g;
    // Inside a plugin wrapper the generator starts from the random source, otherwise from the
    // hash, which makes the roll repeatable.
    g.x = vomWrapper ? static_cast<std::uint64_t> (zufall.nextInt64()) : wuerfel::mischeZahl (h, 991u);

    // 2. Snapshot.
    WuerfelZustand stand;
    stand.vorhanden = true;
    stand.tauchgangZurueck = ! ebeneGesperrt;
    stand.plaetzeZurueck = ! wuerfelSchlossShots;
    for (auto* roh : getParameters())
    {
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (roh);
        const auto id = parameterId (roh);
        if (p == nullptr || id.isEmpty())
            continue;
        // The snapshot covers seed, mode, strangeness and the sound parameters. getValue is
        // normalised, which is the form wuerfelZurueck writes back.
        if (id == pid::tvnSaat || id == pid::tvnVornaModus || id == pid::tvnStrange || istKlangParameter (id))
            stand.werte.setProperty (id, p->getValue(), nullptr);
    }
    // Paths are kept, not audio: an undo reloads the files from disk and fails for one that has
    // gone since.
    for (int i = 0; i < kvo::OneShotPlaetze::anzahlPlaetze; ++i)
        stand.pfade[(std::size_t) i] = platzPfad (oneShots.platz (i));
    for (int t = 0; t < 5; ++t)
        stand.spuren[(std::size_t) t] = spurEinstellungen (t);
    stand.spurenZurueck = true;

    // 3. The dive's backup; the reset below must not overwrite it.
    if (! ebeneGesperrt)
    {
        // The levels and the track state are saved here, before step 8 resets the dive;
        // wuerfelZurueck fetches them with stelleSicherungHer.
        tauchgang.sichereLevel();
        tauchgang.spurSicherung = tauchgang.spurStand();
        tauchgang.spurSicherungDa = true;
        tauchgang.spurSicherungTiefe = tauchgang.tiefe;
        tauchgang.sicherungGemacht = true;
    }

    // 4. One-shots from the library.
    if (! wuerfelSchlossShots)
    {
        std::vector<juce::File> kandidaten;
        std::set<juce::String> gesehen;
        for (const auto& e : bibliothek().eintraege)
        {
            const juce::File f (e.pfad);
            // The insert comes last in the condition, so only existing files enter the set. A file
            // listed twice in the library gets a single chance.
            if (juce::File::isAbsolutePath (e.pfad) && f.existsAsFile() && gesehen.insert (f.getFullPathName()).second)
                kandidaten.push_back (f);
        }
        if (kandidaten.empty())
        {
            // Nothing will be loaded, so the undo must not touch the slots.
            stand.plaetzeZurueck = false;
        }
        else
        {
            const int zahl = static_cast<int> (kandidaten.size());
            // The cap at the number of candidates is needed by the loop below, which draws until
            // it has k different indices and would otherwise never end with too few files.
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
                // The slot number advances only after a successful load, so the loaded shots are
                // contiguous from slot 0. If the second of three files fails, the third goes into
                // slot 1.
                if (platzLaden (kandidaten[(std::size_t) i], fehler, naechster))
                    ++naechster;
            }
            if (naechster == 0)
            {
                stand.plaetzeZurueck = false;
            }
            else if (leereAb (oneShots, naechster))
            {
                ladeEbenenInStimmen();
            }
            quelleBauen();
        }
    }

    // 5. Mode and strangeness.
    if (! ebeneGesperrt && ! wuerfelSchlossModus)
    {
        setzeParameterWert (pid::tvnVornaModus, static_cast<float> (g.zug (6)));
        setzeParameterWert (pid::tvnStrange, static_cast<float> (10 + g.zug (81)));
        tauchgang.umgebungGeaendert();
    }

    // 6. Effect and play values from the table.
    if (! wuerfelSchlossFx)
        for (const auto& z : wuerfel::wuerfelTabelle)
        {
            // Skipped before drawing, so a kept row uses up no random numbers.
            if (wuerfel::behalten (z.id))
                continue;
            float wert = z.min;
            if (z.anzahl > 0)
            {
                // Two statements fix the order of the draws, which function arguments would leave
                // open. Both numbers are taken even when the first already decides on the even
                // spread, so a row uses the same amount in either case.
                const float u1 = g.bruch();
                const float u2 = g.bruch();
                wert = wuerfel::zeilenWert (z, u1, u2);
            }
            setzeParameterWert (z.id, wert);
        }

    // 7.
    wuerfelZustand = stand;

    // 8. New seed, fresh dive, and in tracks mode five user levels.
    if (! ebeneGesperrt)
    {
        // Both ways give 0 to 9999. Outside a wrapper the new seed comes from the hash, so a whole
        // series of rolls can be repeated from its first seed and count.
        const int neueSaat = vomWrapper ? zufall.nextInt (10000) : static_cast<int> (h % 10000u);
        setzeParameterWert (pid::tvnSaat, static_cast<float> (neueSaat));
        // A second hash of h with another key, scaled to 0.000 to 0.999: a remainder of 250 gives
        // 0.25.
        tauchgang.zuruecksetzen (static_cast<float> (wuerfel::mischeZahl (h, 77u) % 1000u) / 1000.0f);
        poolDiagnose();
        // Runs after the reset, so that the loaded levels land in the fresh dive, and before step
        // 9, which adds its switches to the track settings made here.
        wuerfelSpuren (g);
    }

    // 9. Track switches.
    if (! wuerfelSchlossFx)
        for (int t = 0; t < 5; ++t)
        {
            // Starts from the current settings and replaces just rueck and multi, so loop, octave
            // and range from wuerfelSpuren survive.
            auto e = spurEinstellungen (t);
            // A draw of 0.7 gives 11.2, so index 11 and the value 0.
            e.rueck = wuerfel::rueckTabelle[(std::size_t) std::clamp (static_cast<int> (16.0f * g.bruch()), 0, 15)];
            e.multi = wuerfel::multiTabelle[(std::size_t) std::clamp (static_cast<int> (15.0f * g.bruch()), 0, 14)];
            spurEinstellen (t, e);
        }
}

// Prints one diagnostic line to stdout when the environment variable is exactly 1. It scans the
// folder anew, so the count on disk can be compared with the count in the index, and it changes no
// processor state.
void TesselAudioProcessor::poolDiagnose()
{
    const char* schalter = std::getenv ("TESSEL_POOL_DIAG");
    if (schalter == nullptr || juce::String (schalter) != "1")
        return;
    const auto ordner = presetOrdner().nutzer;
    const bool da = ordner.isDirectory();
    juce::String zeile;
    zeile << "      POOL-DIAG  spurenModus " << (tauchgang.spurenModus ? "an" : "AUS") << ", Ordner "
          << ordner.getFullPathName() << " (" << (da ? "da" : "FEHLT") << ")";
    if (da)
    {
        std::vector<kvo::preset::NutzerEbene> gefunden;
        kvo::preset::poolScannen (gefunden, ordner, NutzerEbenenIndex::motorStand);
        zeile << ", Nutzer-Ebenen " << static_cast<int> (gefunden.size()) << ", Index gesamt "
              << static_cast<int> (presetVerwaltung().nutzerEbenenIndex().size());
    }
    std::printf ("%s\n", zeile.toRawUTF8());
    std::fflush (stdout);
}

void TesselAudioProcessor::wuerfelSpuren (wuerfel::Generator& g)
{
    // Five tracks need at least five user levels in the index; with fewer, the dive stays as the
    // reset left it.
    if (! tauchgang.spurenModus || presetVerwaltung().nutzerEbenenIndex().size() <= 4)
        return;
    std::vector<kvo::preset::NutzerEbene> wahl;
    // Fifteen candidates for five places, because some of them may fail to load.
    presetVerwaltung().nutzerIndex().zufallsAuswahl (15, g, wahl);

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
        // The track number is the count of levels loaded so far, so the list runs from 0 to 4
        // without gaps even when a candidate was skipped.
        k.spur = static_cast<int> (liste.size());
        k.nr = e.level;
        k.saat = static_cast<int> (e.saat);
        k.vorschlag = e.vorschlag;
        k.rate = rate;
        k.klang = std::move (audio);
        liste.push_back (std::move (k));
    }
    // All five or nothing: the dive is not touched until the list is complete.
    if (liste.size() != 5)
        return;

    const bool ohneLevelVorher = aktuelleNummer (tauchgang) == 0;
    // The old value is kept and put back after loading, so a lock that was already set stays set.
    const bool gesperrt = neuerKlangGesperrt;
    neuerKlangGesperrt = true;
    tauchgang.ladeSpuren (liste);
    neuerKlangGesperrt = gesperrt;
    if (ohneLevelVorher && aktuelleNummer (tauchgang) == 0)
        tauchgang.eiGeholt = true;
    // The depth becomes the highest level number among the active tracks: numbers 3, 7 and 5 give
    // 7, and no active track gives 0.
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
        auto s = spurEinstellungen (i);
        s.loop = e.loop;
        s.okt = e.okt;
        s.von = e.von;
        s.bis = e.bis;
        spurEinstellen (i, s);
    }
}

// Undoes the last roll once. False means either that there was nothing to undo or that a one-shot
// could not be brought back; in the second case the rest is restored all the same.
bool TesselAudioProcessor::wuerfelZurueck()
{
    if (! wuerfelZustand.vorhanden)
        return false;
    // Works on a copy because the member is cleared at once; a second call then finds nothing to
    // undo.
    const WuerfelZustand stand = wuerfelZustand;
    wuerfelZustand.leeren();

    if (stand.spurenZurueck)
        for (int t = 0; t < 5; ++t)
            spurEinstellen (t, stand.spuren[(std::size_t) t]);

    bool vollstaendig = true;
    if (stand.plaetzeZurueck)
    {
        juce::StringArray fehlerListe;
        bool geleert = false;
        for (int i = 0; i < kvo::OneShotPlaetze::anzahlPlaetze; ++i)
        {
            const auto& soll = stand.pfade[(std::size_t) i];
            // A slot that already holds the right file is left as it is, which saves reading it
            // from disk again.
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
            const bool geladen = juce::File::isAbsolutePath (soll) && platzLaden (juce::File (soll), fehler, i);
            if (! geladen)
            {
                // One missing file does not stop the undo: the message is collected and the loop
                // goes on to the next slot.
                vollstaendig = false;
                fehlerListe.add (soll + ": " + (fehler.isNotEmpty() ? fehler : juce::String ("nicht ladbar")));
            }
        }
        if (geleert)
            ladeEbenenInStimmen();
        quelleBauen();
        if (! vollstaendig)
            zustandsMeldung = fehlerListe.joinIntoString ("\n");
    }

    for (int i = 0; i < stand.werte.getNumProperties(); ++i)
    {
        const auto name = stand.werte.getPropertyName (i);
        // The stored values are already normalised and go back without conversion. IDs the tree
        // does not know are skipped.
        if (auto* p = parameter.getParameter (name.toString()))
            normiertSetzen (*p, static_cast<float> (static_cast<double> (stand.werte.getProperty (name))));
    }

    // The dive comes back after the parameters, so seed, mode and strangeness already have their
    // old values at this point.
    if (stand.tauchgangZurueck)
        tauchgang.stelleSicherungHer();
    tauchgang.umgebungGeaendert();
    return vollstaendig;
}

void TesselAudioProcessor::presetInit()
{
    // The fresh seed is drawn first, and the loop below leaves out tvnSaat; resetting it to its
    // default would undo this.
    zufallsSaat();
    for (auto* roh : getParameters())
    {
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (roh);
        if (p != nullptr && parameterId (roh) != pid::tvnSaat)
            normiertSetzen (*p, p->getDefaultValue());
    }

    for (int t = 0; t < 5; ++t)
    {
        // The flags must be cleared before zoneStummSolo, which copies them into the tree.
        zonenStumm[(std::size_t) t] = false;
        zonenSolo[(std::size_t) t] = false;
        zoneStummSolo (t);
        spurEinstellen (t, SpurEinstellung {});
    }
    vorhoerZuruecksetzen();
    favoritenSpuren.clear();
    gainSetzen (0.0f);

    // Voices and source are rebuilt only if a slot really held something.
    if (leereAb (oneShots, 0))
    {
        ladeEbenenInStimmen();
        quelleBauen();
    }

    presetVerwaltung().presetDateiSetzen ({});
    tauchgang.leereSpuren();
    zonenSignatur.clear();
    zonenBauen (false);
    // The snapshot describes the state before the init, so an undo of an earlier roll is no longer
    // offered.
    wuerfelZustand.leeren();
    presetVerwaltung().rezepteVergessen();
    presetVerwaltung().zustandsGenerationErhoehen();
}
