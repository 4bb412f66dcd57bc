// SPDX-License-Identifier: GPL-3.0-or-later
#include "webui/ZustandsBauer.h"

#include "Kern/Stimmen/Pufferpruefung.h"
#include "processor/ParameterIds.h"
#include "processor/PluginProcessor.h"
#include "webui/Seitenwert.h"

#include <charconv>
#include <cmath>

namespace kvo::web
{
namespace
{
// An empty buffer counts as silent and never reaches the sound check; a rate of zero or below is
// replaced by 48000 so the check gets a usable one.
bool istStill (const juce::AudioBuffer<float>& puffer, double rate)
{
    if (puffer.getNumChannels() == 0 || puffer.getNumSamples() == 0)
        return true;
    return kvo::pruefeKlang (puffer, rate > 0.0 ? rate : 48000.0).zustand == kvo::KlangBefund::still;
}

// The settings are kept as floats: the shortest decimal that reads back as the same float, so a
// stored 0.3 reaches the page as 0.3 and not as its nearest double.
double wieGespeichert (float x)
{
    std::array<char, 32> text {};
    const auto [ende, fehler] = std::to_chars (text.data(), text.data() + text.size() - 1, x);
    // Without the text, plain widening is the fallback: 0.3f then gives about 0.30000001 instead
    // of 0.3.
    if (fehler != std::errc())
        return (double) x;
    // Preset because from_chars leaves its target untouched when it fails.
    double d = (double) x;
    std::from_chars (text.data(), ende, d);
    return d;
}
} // namespace

ZoneEintrag zoneEintrag (const tvn::Tauchgang::Zone& zone)
{
    // The sign alone carries the origin: zonenZustand shows a negative value as "Verlauf" and
    // others as "Favorit". The braces fill the fields by position, so their order must follow
    // ZoneEintrag.
    return { (int) zone.nr, zone.favorit >= 0 ? 1 : -1, zone.schloss, zone.luecke, zone.ersatz };
}

juce::var schloesserZustand (const std::array<bool, 5>& s)
{
    return objekt ({ { "level", s[0] }, { "mode", s[1] }, { "fx", s[2] }, { "mix", s[3] }, { "shots", s[4] } });
}

// The favourite that matches the level now in use is shown with the caller's level, mode and seed;
// the others show what they stored themselves.
juce::var favoritenZustand (tvn::Tauchgang& dive, int ebene, int modusIndex, int aktuelleSaat)
{
    // -1 stands for no track to refer to; the reference then comes from the level list, with the
    // index clamped to its ends (index 7 in a list of 3 reads entry 2).
    const int spur = dive.spurenModus ? dive.neuesteSpur() : -1;
    auto& bezug = spur >= 0 ? dive.spuren[(std::size_t) spur].level
                            : dive.levelListe[(std::size_t) juce::jlimit (0, (int) dive.levelListe.size() - 1,
                                                                          (int) dive.aktuellerIndex)];
    // The dive's lookup may compute check values: at most once per call.
    int bezugGefunden = -2;

    juce::Array<juce::var> liste;
    for (const auto& f : dive.favoriten)
    {
        bool istAktuell = f.id == bezug.id;
        // Same number, variant and seed under another id is only a candidate; the dive's lookup
        // decides. -2 means not asked yet, since a negative answer is a valid "not found". The
        // answer concerns the reference level, so later candidates can reuse it.
        if (! istAktuell && f.nr == bezug.nr && f.vorschlag == bezug.vorschlag && f.saat == bezug.saat)
        {
            if (bezugGefunden == -2)
                bezugGefunden = dive.favoritIndex (bezug);
            istAktuell = bezugGefunden >= 0;
        }
        // A display level below 1 falls back to the favourite's number. Variants count from 1 on
        // the page, so proposal 0 shows as 1. "rechnet" holds while the favourite has neither a
        // layer nor a sound.
        liste.add (objekt ({
            { "level", istAktuell ? ebene : (f.anzeige >= 1 ? f.anzeige : f.nr) },
            { "modus", istAktuell ? modusIndex : (int) f.modus },
            { "seed", istAktuell ? aktuelleSaat : saatKurz (f.saat) },
            { "variante", (int) f.vorschlag + 1 },
            { "pin", f.pin },
            { "rechnet", f.ebene == nullptr && f.klang == nullptr },
        }));
    }
    return liste;
}

juce::String slotName (const kvo::Anzeige::Platz& platz)
{
    // The framework's file name rules, never the text after a separator; a path that is no
    // absolute path of this system goes by the stored file name.
    if (juce::File::isAbsolutePath (platz.pfad))
        return juce::File (platz.pfad).getFileNameWithoutExtension().toUpperCase();
    const auto name = platz.name.isNotEmpty() ? platz.name : platz.pfad;
    // Only the last dot ends the name, and a leading one doesn't count: "Kick.01.wav" becomes
    // "KICK.01", while ".wav" stays whole.
    const int punkt = name.lastIndexOfChar ('.');
    return (punkt > 0 ? name.substring (0, punkt) : name).toUpperCase();
}

juce::var slotsZustand (const kvo::Anzeige& anzeige)
{
    juce::Array<juce::var> liste;
    for (const auto& platz : anzeige.plaetze)
    {
        if (! platz.geladen)
        {
            // An empty value holds the place, so that list positions keep matching the slots.
            liste.add ({});
            continue;
        }
        juce::Array<juce::var> welle;
        const int n = (int) platz.maxima.size();
        for (int l = 0; l < 48 && n > 0; ++l)
        {
            // Picks one stored peak per step instead of merging several: with 96 peaks, step 1
            // reads peak 2; with 24, each peak is read twice.
            const int i = juce::jlimit (0, n - 1, (int) std::floor ((double) n * l / 48.0));
            const double hi = platz.maxima[(std::size_t) i];
            // A missing minimum is taken as the mirrored maximum. The value kept is the one
            // further from zero, with its sign: 0.2 and -0.5 give -0.5.
            const double lo = i < (int) platz.minima.size() ? (double) platz.minima[(std::size_t) i] : -hi;
            welle.add (rundeAuf (std::abs (hi) >= std::abs (lo) ? hi : lo, 3));
        }
        liste.add (objekt ({ { "name", slotName (platz) }, { "welle", welle } }));
    }
    return liste;
}

juce::var zonenWelle (const juce::AudioBuffer<float>* puffer)
{
    juce::Array<juce::var> welle;
    if (puffer == nullptr || puffer->getNumSamples() == 0 || puffer->getNumChannels() == 0)
        return welle;
    const int laenge = puffer->getNumSamples();
    const int kanaele = puffer->getNumChannels();
    // Largest absolute sample in a up to but not including b, over all channels; b must lie above
    // a.
    auto spitzeIn = [&] (int a, int b) {
        float m = 0.0f;
        for (int k = 0; k < kanaele; ++k)
        {
            const auto r = juce::FloatVectorOperations::findMinAndMax (puffer->getReadPointer (k, a), b - a);
            m = std::max ({ m, std::abs (r.getStart()), std::abs (r.getEnd()) });
        }
        return m;
    };
    // The lower bound keeps the division below defined for a buffer of zeros, whose waveform is
    // then all zeros.
    const double spitze = std::max ((double) spitzeIn (0, laenge), 1e-6);
    for (int i = 0; i < 48; ++i)
    {
        // Multiplied in 64 bits, as length times 48 leaves the int range above about 44.7 million
        // samples.
        const int a = (int) ((long long) laenge * i / 48);
        // Each step covers at least one sample, even in buffers shorter than 48: with 10 samples,
        // step 0 would span 0 to 0 and is widened to 0 to 1.
        const int b = std::min (laenge, std::max ((int) ((long long) laenge * (i + 1) / 48), a + 1));
        welle.add (rundeGerade (spitzeIn (a, b) / spitze, 3));
    }
    return welle;
}

// Gathers in one pass what zonenZustand needs, so that the comparison and the build work on the
// same values and neither goes back to the processor.
ZonenEingaben zonenEingabenLesen (TesselAudioProcessor& p, int ebene)
{
    ZonenEingaben e;
    // getValue is normalised to 0..1, so it is converted to the parameter's own range before the
    // on/off threshold. Without the parameter the default stays.
    if (auto* multi = p.parameter().getParameter (pid::smpMulti))
        e.multiAus = multi->convertFrom0to1 (multi->getValue()) < 0.5f;
    e.ebene = ebene;
    e.zonen.reserve (p.tauchgang().zonen.size());
    for (const auto& zone : p.tauchgang().zonen)
        e.zonen.push_back (zoneEintrag (zone));
    e.mute = p.zonen().zonenStumm();
    e.solo = p.zonen().zonenSolo();
    e.vorwaerts = p.spurenModus();
    e.spurenModus = p.tauchgang().spurenModus;
    for (std::size_t z = 0; z < 5; ++z)
    {
        const auto& s = p.tauchgang().spuren[z];
        auto& ziel = e.spuren[z];
        ziel.aktiv = s.aktiv;
        ziel.gesperrt = s.gesperrt;
        ziel.wartet = s.wartet;
        ziel.erwartetId = s.erwartetId;
        ziel.hatKlang = s.level.aktuellerKlang() != nullptr;
        ziel.ebene = s.level.ebene;
        ziel.mute = s.level.muteMaske;
        ziel.solo = s.level.soloMaske;
        ziel.rate = s.level.rate;
        // klangIn is asked with z + 1, whereas the track settings and the library lookups take z
        // from 0.
        e.puffer[z] = p.stimmen().klangIn ((int) z + 1);
        const auto k = p.spuren().spurEinstellungen ((int) z);
        e.einstellungen[z] = { k.rueck, k.loop, k.multi, wieGespeichert (k.von), wieGespeichert (k.bis),
                               wieGespeichert (k.pan), wieGespeichert (k.laut), k.okt };
    }
    for (int z = 0; z < 5; ++z)
    {
        e.bibIndex[(std::size_t) z] = p.ebenenPlaetze().bibliothekIndexVonSpur (z);
        e.originalNr[(std::size_t) z] = p.ebenenPlaetze().originalNummer (z);
    }
    return e;
}

std::uint8_t ZustandsBauer::stilleMaske (int spur, const ZonenEingaben::Spur& s)
{
    auto& st = stille[(std::size_t) spur];
    // Neither owner ordering before the other means the same owner. Unlike an address, this can't
    // mistake a new layer for an old one whose memory was reused.
    const bool gleicheEbene = ! st.von.owner_before (s.ebene) && ! s.ebene.owner_before (st.von);
    // The flag is needed because a track without a layer would otherwise equal the untouched
    // initial entry.
    if (st.berechnet && gleicheEbene)
        return st.maske;
    // Once per track layer: a silent-layer test of every layer's audio.
    st = { s.ebene, true, 0 };
    if (s.ebene != nullptr)
    {
        // The mask has eight bits, so layers beyond the eighth are not tested. Silent layers 0 and
        // 2 give 1 + 4 = 5.
        const int n = std::min (8, (int) s.ebene->teile.size());
        for (int j = 0; j < n; ++j)
            if (istStill (s.ebene->teile[(std::size_t) j], s.rate))
                st.maske = (std::uint8_t) (st.maske | (1u << j));
    }
    return st.maske;
}

juce::var ZustandsBauer::zonenZustand (const ZonenEingaben& e)
{
    if (e.multiAus)
    {
        // No built signature can equal this word, since those contain separators; switching multi
        // on again therefore always rebuilds. The silent-layer masks stay and can be reused.
        zonenSignatur = "aus";
        zonenWert = juce::var();
        zonenPuffer = {};
        return {};
    }

    // Everything the objects show, except the waveforms and the silent layers, which follow
    // from the buffers and layers compared beside the text.
    juce::String sig;
    sig.preallocateBytes (512);
    // A value newly shown in the objects must also go in here, or a change to it alone would
    // return the old list. Flags may stand side by side as single digits; numbers need the comma,
    // or 1 and 23 would read like 12 and 3.
    sig << e.ebene << '|' << (int) e.vorwaerts << (int) e.spurenModus;
    for (std::size_t z = 0; z < 5; ++z)
    {
        const bool gelistet = z < e.zonen.size();
        const ZoneEintrag zone = gelistet ? e.zonen[z] : ZoneEintrag { -1, 1 };
        const auto& s = e.spuren[z];
        const auto& k = e.einstellungen[z];
        sig << '|' << zone.nr << ',' << zone.herkunft << ',' << (int) zone.luecke << (int) zone.gesperrt
            << (int) zone.ersatz << (int) e.mute[z] << (int) e.solo[z] << ',' << k.rueck << ',' << k.loop << ','
            << k.multi << ',' << k.von << ',' << k.bis << ',' << k.pan << ',' << k.laut << ',' << k.okt << ','
            << e.bibIndex[z] << ',' << e.originalNr[z] << ',' << (int) s.aktiv << (int) s.gesperrt << (int) s.wartet
            << (int) s.hatKlang << ',' << s.erwartetId << ',' << (int) s.mute << ',' << (int) s.solo << ','
            << (s.ebene != nullptr ? (int) s.ebene->teile.size() : -1);
    }
    bool gleich = sig == zonenSignatur;
    // Buffers and layers are compared by identity, not by content. The layer owners compared here
    // are those stilleMaske stored, so the build has to call it for each of the five tracks.
    for (std::size_t z = 0; z < 5 && gleich; ++z)
        gleich = zonenPuffer[z] == e.puffer[z]
                 && ! stille[z].von.owner_before (e.spuren[z].ebene) && ! e.spuren[z].ebene.owner_before (stille[z].von);
    // Copies of a var share their array, so the caller must not alter the list it receives.
    if (gleich)
        return zonenWert;

    ++zonenBauten;
    const int f = e.ebene;
    juce::Array<juce::var> liste;
    for (std::size_t z = 0; z < 5; ++z)
    {
        const bool gelistet = z < e.zonen.size();
        const ZoneEintrag zone = gelistet ? e.zonen[z] : ZoneEintrag {};
        const auto& s = e.spuren[z];
        const auto& k = e.einstellungen[z];
        // A track can be developed only in track mode, when active, unlocked, holding a sound and
        // with nothing pending.
        const bool kann = e.spurenModus && s.aktiv && ! s.gesperrt && ! s.wartet && s.erwartetId == 0 && s.hatKlang;
        const int schichten = s.ebene != nullptr ? std::min (8, (int) s.ebene->teile.size()) : 0;
        const auto* puffer = e.puffer[z] != nullptr ? &e.puffer[z]->puffer : nullptr;
        // A gap shows number 0 while the level is below 1; from level 1 on it keeps its number and
        // is flagged as "luecke" instead.
        liste.add (objekt ({
            { "nr", (! gelistet || (f < 1 && zone.luecke)) ? 0 : zone.nr },
            { "luecke", f > 0 && gelistet && zone.luecke },
            { "schloss", gelistet && zone.gesperrt },
            { "ersatz", gelistet && zone.ersatz },
            { "mute", e.mute[z] },
            { "solo", e.solo[z] },
            { "leer", ! gelistet },
            { "vorwaerts", e.vorwaerts },
            { "kannEntwickeln", kann },
            { "rueck", k.rueck },
            { "loop", k.loop },
            { "multi", k.multi },
            { "von", k.von },
            { "bis", k.bis },
            { "pan", k.pan },
            { "laut", k.laut },
            { "okt", k.okt },
            { "schichtZahl", schichten },
            { "schichtMute", (int) s.mute },
            { "schichtSolo", (int) s.solo },
            { "schichtStill", (int) stilleMaske ((int) z, s) },
            { "bibIndex", e.bibIndex[z] },
            { "originalNr", e.originalNr[z] },
            { "herkunft", ! gelistet ? "leer" : (zone.herkunft < 0 ? "Verlauf" : "Favorit") },
            { "welle", zonenWelle (puffer) },
        }));
    }
    zonenSignatur = sig;
    zonenPuffer = e.puffer;
    zonenWert = liste;
    return zonenWert;
}

juce::var ZustandsBauer::schichtenZustand (const juce::String& text,
                                           const std::function<std::vector<SchichtBeschreibung>()>& beschreibung)
{
    // The description is fetched only when the text differs, so the text must change with
    // everything the layers show. The flag lets a first call with an empty text build too.
    if (schichtenGebaut && text == schichtenSignatur)
        return schichtenWert;
    const auto schichten = beschreibung ? beschreibung() : std::vector<SchichtBeschreibung> {};

    std::array<double, 5> summe {};
    juce::Array<juce::var> liste;
    for (const auto& s : schichten)
    {
        const auto maske = (std::uint32_t) s.herkunft;
        // Only the five lowest origin bits share the layer's portion, in equal parts: portion 0.6
        // with mask 5 adds 0.3 to sums 0 and 2. With none of them set it is added nowhere.
        const int m = juce::countNumberOfBits (maske & 31u);
        for (int i = 0; i < 5 && m > 0; ++i)
            if ((maske >> i) & 1u)
                summe[(std::size_t) i] += (double) s.anteil / m;

        juce::Array<juce::var> welle, herkunft;
        welle.ensureStorageAllocated ((int) s.huelle.size());
        for (float w : s.huelle)
            welle.add (rundeAuf (w, 3));
        // All 32 bits are listed here, counted from 1: mask 5 gives 1 and 3.
        for (int j = 0; j < 32; ++j)
            if ((maske >> j) & 1u)
                herkunft.add (j + 1);
        liste.add (objekt ({ { "name", s.name },
                             { "welle", welle },
                             { "mute", s.stumm },
                             { "solo", s.solo },
                             { "pin", s.pin },
                             { "herkunft", herkunft },
                             { "pegelDb", rundeAuf (s.pegelDb, 1) },
                             { "anteil", rundeAuf (s.anteil, 3) } }));
    }
    // No layers gives an empty value rather than five zeros. This second result is kept beside the
    // list and stays valid when a later call returns the stored one.
    if (schichten.empty())
        herkunftAnteil = juce::var();
    else
    {
        juce::Array<juce::var> anteile;
        for (double a : summe)
            anteile.add (rundeGerade (a, 3));
        herkunftAnteil = anteile;
    }
    schichtenGebaut = true;
    schichtenSignatur = text;
    schichtenWert = liste;
    return schichtenWert;
}
} // namespace kvo::web
