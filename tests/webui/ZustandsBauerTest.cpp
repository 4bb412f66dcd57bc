// SPDX-License-Identifier: GPL-3.0-or-later
// The locks, favourites, slots, zones and layers as the page receives them.
#include "webui/ZustandsBauer.h"

#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

using namespace kvo::web;

namespace
{
// The second argument puts everything on one line, so results can be compared with a literal,
// including the order of the members.
juce::String json (const juce::var& v) { return juce::JSON::toString (v, true); }

// Every call creates a new object, even for equal samples. ZonenNurNeuWennSichEtwasAendert relies
// on this to present the same sound as a new one.
std::shared_ptr<const kvo::SampleDaten> daten (juce::AudioBuffer<float> p)
{
    auto d = std::make_shared<kvo::SampleDaten>();
    d->puffer = std::move (p);
    return d;
}

// A layer whose parts are the given buffers.
tvn::Ebene ebeneMit (std::vector<juce::AudioBuffer<float>> teile)
{
    // Only the parts are set; the other fields keep their defaults.
    auto e = std::make_shared<kvo::rek::FertigeEbene>();
    e->teile = std::move (teile);
    return e;
}

// Writes the same wave to both channels. A half wave is pi / 0.05, about 63 samples long, so any
// stretch of 100 samples contains a crest and its peak comes out within 0.001 of pegel at 0.5.
juce::AudioBuffer<float> sinus (int laenge, float pegel)
{
    juce::AudioBuffer<float> p (2, laenge);
    for (int i = 0; i < laenge; ++i)
        for (int k = 0; k < 2; ++k)
            p.setSample (k, i, pegel * (float) std::sin (0.05 * i));
    return p;
}
} // namespace

TEST (ZustandsBauer, SchloesserInIhrerReihenfolge)
{
    EXPECT_EQ (json (schloesserZustand ({ true, false, true, false, true })),
               R"({"level": true, "mode": false, "fx": true, "mix": false, "shots": true})");
}

TEST (ZustandsBauer, SlotNamenUndWellen)
{
    // An absolute path that is valid on the platform running the test. The files are never
    // created, since only the text of the path matters.
    const juce::String wurzel = juce::File::getSpecialLocation (juce::File::tempDirectory).getFullPathName();
    kvo::Anzeige a;
    // Only the last extension is dropped and the rest is put in capitals, so a.b.wav becomes A.B.
    const std::pair<juce::String, const char*> namen[] = {
        { wurzel + "/kick.wav", "KICK" }, { wurzel + "/a.b.wav", "A.B" }, { wurzel + "/kick", "KICK" },
        { "kick.wav", "KICK" }, // a stored name without a usable path
    };
    for (const auto& [pfad, erwartet] : namen)
    {
        kvo::Anzeige::Platz platz;
        platz.geladen = true;
        platz.pfad = pfad;
        // juce::File expects an absolute path, so a bare name is used as it is.
        platz.name = juce::File::isAbsolutePath (pfad) ? juce::File (pfad).getFileName() : pfad;
        EXPECT_EQ (slotName (platz), erwartet) << pfad;
    }

    a.plaetze[0].geladen = true;
    a.plaetze[0].pfad = wurzel + "/leer.wav"; // loaded, empty overview
    a.plaetze[2].geladen = true;
    a.plaetze[2].pfad = wurzel + "/snare.wav";
    // The maxima outweigh the minima in size everywhere except at i = 8, where 0.08 stands against
    // -0.9. That one point shows that the larger magnitude is chosen and its sign kept.
    for (int i = 0; i < 64; ++i)
    {
        a.plaetze[2].maxima.push_back (0.01f * (float) i);
        a.plaetze[2].minima.push_back (i == 8 ? -0.9f : -0.005f * (float) i);
    }
    const auto v = slotsZustand (a);
    // There is one entry per slot, with void for an unloaded one, so that the index remains the
    // slot number. A loaded slot without an overview is an object with an empty wave instead.
    ASSERT_EQ (v.size(), 5);
    EXPECT_TRUE (v[1].isVoid() && v[3].isVoid() && v[4].isVoid());
    EXPECT_EQ (v[0]["welle"].size(), 0);
    const auto& welle = v[2]["welle"];
    ASSERT_EQ (welle.size(), 48);
    EXPECT_EQ (v[2]["name"].toString(), "SNARE");
    // The exact comparison holds only if the value is rounded as a double: 0.04f simply widened
    // would be about 0.0399999991.
    EXPECT_EQ ((double) welle[3], 0.04);  // i = floor(64 * 3 / 48) = 4: the maximum wins
    EXPECT_EQ ((double) welle[6], -0.9);  // i = 8: the louder minimum, signed
}

TEST (ZustandsBauer, ZonenAusBeiMultilevelAus)
{
    ZustandsBauer b;
    ZonenEingaben e;
    // Switched off wins over the three zones that are present; the page gets void, not a list of
    // empty zones.
    e.multiAus = true;
    e.zonen.resize (3);
    EXPECT_TRUE (b.zonenZustand (e).isVoid());
}

TEST (ZustandsBauer, ZonenListeLueckeUndLeer)
{
    ZustandsBauer b;
    ZonenEingaben e;
    // The values are the number, the favourite, the lock, the gap and the substitute. A favourite
    // of -1 means none, and such a zone reports "Verlauf" as its origin.
    e.zonen = { { 3, 1 }, { 5, -1, false, true }, { 4, 1, true, false, true } };
    e.ebene = 0;
    auto v = b.zonenZustand (e);
    ASSERT_EQ (v.size(), 5);
    EXPECT_EQ ((int) v[0]["nr"], 3);
    EXPECT_EQ (v[0]["herkunft"].toString(), "Favorit");
    // A gap below level 1 shows no number.
    EXPECT_EQ ((int) v[1]["nr"], 0);
    EXPECT_FALSE ((bool) v[1]["luecke"]);
    EXPECT_EQ (v[1]["herkunft"].toString(), "Verlauf");
    EXPECT_TRUE ((bool) v[2]["schloss"] && (bool) v[2]["ersatz"]);
    // The list is always filled up to five, so zones that were not given appear as empty ones with
    // the number 0.
    for (int z : { 3, 4 })
    {
        EXPECT_TRUE ((bool) v[z]["leer"]);
        EXPECT_EQ ((int) v[z]["nr"], 0);
        EXPECT_EQ (v[z]["herkunft"].toString(), "leer");
        EXPECT_EQ (v[z]["welle"].size(), 0);
    }
    // Only the level changes here; the same gap now shows its number 5 and its flag.
    e.ebene = 1;
    v = b.zonenZustand (e);
    EXPECT_EQ ((int) v[1]["nr"], 5);
    EXPECT_TRUE ((bool) v[1]["luecke"]);
}

TEST (ZustandsBauer, ZonenWelleUndStilleSchichten)
{
    ZustandsBauer b;
    ZonenEingaben e;
    e.zonen.resize (2);
    juce::AudioBuffer<float> still (2, 4800);
    // A new AudioBuffer of a given size has undefined contents, so silence has to be written
    // explicitly.
    still.clear();
    e.puffer[0] = daten (still);
    auto laut = sinus (4800, 0.5f);
    laut.setSample (1, 100, -1.0f); // the peak on the second channel
    e.puffer[1] = daten (laut);
    // One audible, one silent and one empty part. Each part has a bit by its position, so parts 1
    // and 2 give 2 + 4 = 6 as silent, and the mute value 4 stands for part 2.
    e.spuren[1].ebene = ebeneMit ({ sinus (4800, 0.5f), still, juce::AudioBuffer<float>() });
    e.spuren[1].mute = 4;
    auto v = b.zonenZustand (e);

    const auto& w0 = v[0]["welle"];
    ASSERT_EQ (w0.size(), 48);
    for (int i = 0; i < 48; ++i)
        EXPECT_EQ ((double) w0[i], 0.0);
    const auto& w1 = v[1]["welle"];
    ASSERT_EQ (w1.size(), 48);
    // 4800 samples over 48 points make 100 samples each, so sample 100 is the first of point 1.
    // The sample is -1.0 but the point is 1.0: zone waves hold magnitudes over both channels,
    // whereas slot waves keep the sign.
    EXPECT_EQ ((double) w1[1], 1.0); // samples 100..199 hold the peak
    EXPECT_NEAR ((double) w1[10], 0.5, 0.001);
    EXPECT_EQ ((int) v[1]["schichtZahl"], 3);
    EXPECT_EQ ((int) v[1]["schichtStill"], 6); // the silent and the empty part
    EXPECT_EQ ((int) v[1]["schichtMute"], 4);
}

TEST (ZustandsBauer, ZonenNurNeuWennSichEtwasAendert)
{
    ZustandsBauer b;
    ZonenEingaben e;
    e.zonen.resize (1);
    e.puffer[0] = daten (sinus (1000, 0.5f));
    b.zonenZustand (e);
    // Same input a second time: the earlier result is reused and the counter stays at 1.
    b.zonenZustand (e);
    EXPECT_EQ (b.zonenBauten, 1);
    // The input is changed in place, so the builder must keep its own copy for comparison; with a
    // mere reference it would compare the object with itself. The flag counts even though zone 3
    // does not exist here.
    e.mute[3] = true;
    b.zonenZustand (e);
    EXPECT_EQ (b.zonenBauten, 2);
    // An identical copy of the buffer is a new sound for the zone.
    e.puffer[0] = daten (e.puffer[0]->puffer);
    b.zonenZustand (e);
    EXPECT_EQ (b.zonenBauten, 3);
    e.einstellungen[0].pan = -0.5;
    const auto v = b.zonenZustand (e);
    EXPECT_EQ (b.zonenBauten, 4);
    EXPECT_EQ ((double) v[0]["pan"], -0.5);
}

TEST (ZustandsBauer, ZonenAusDemProzessor)
{
    TesselAudioProcessor p;
    auto e = zonenEingabenLesen (p, 0);
    EXPECT_FALSE (e.multiAus);
    auto* multi = p.parameter().getParameter ("smp_multi");
    // Parameters take normalised values from 0 to 1, so 0.0 is off. The setting is read anew on
    // each call, while the earlier result in e stays as it was.
    multi->setValueNotifyingHost (0.0f);
    EXPECT_TRUE (zonenEingabenLesen (p, 0).multiAus);
}

// The dive's zone records, the zone flags and the track settings as the processor keeps them.
TEST (ZustandsBauer, ZonenLesenTauchgangFlaggenUndSpurEinstellungen)
{
    TesselAudioProcessor p;
    using Zone = tvn::Tauchgang::Zone;
    auto zone = [] (int nr, int favorit, bool schloss, bool luecke, bool ersatz) {
        Zone z;
        z.nr = nr;
        z.favorit = favorit;
        z.schloss = schloss;
        z.luecke = luecke;
        z.ersatz = ersatz;
        return z;
    };
    // A favourite with a lock, a gap and a substitute, so that each flag is set in exactly one
    // zone and a mix-up of fields would show in the table below.
    p.tauchgang().zonen = { zone (7, 0, true, false, false), zone (4, -1, false, true, false),
                          zone (9, -1, false, false, true) };
    p.zonen().zoneStummSetzen (1, true);
    p.zonen().zoneSoloSetzen (2, true);
    // The field multi is left out on purpose of the comparison below: it must come through as its
    // default -1 among the values that were set.
    TesselAudioProcessor::SpurEinstellung k;
    k.rueck = 1;
    k.loop = 0;
    k.von = 0.3f;
    k.bis = 0.7f;
    k.pan = -0.25f;
    k.laut = -3.5f;
    k.okt = -2;
    p.spuren().spurEinstellen (2, k);

    ZustandsBauer b;
    // Read at level 3, which is why the gap in zone 1 keeps its number 4 and its flag; at level 0
    // further down both disappear.
    const auto v = b.zonenZustand (zonenEingabenLesen (p, 3));
    ASSERT_EQ (v.size(), 5);
    struct Fall
    {
        int nr;
        const char* herkunft;
        bool schloss, luecke, ersatz, mute, solo, leer;
    };
    const Fall faelle[] {
        { 7, "Favorit", true, false, false, false, false, false },
        { 4, "Verlauf", false, true, false, true, false, false },
        { 9, "Verlauf", false, false, true, false, true, false },
        { 0, "leer", false, false, false, false, false, true },
        { 0, "leer", false, false, false, false, false, true },
    };
    for (int z = 0; z < 5; ++z)
    {
        SCOPED_TRACE (z);
        const auto& f = faelle[z];
        EXPECT_EQ ((int) v[z]["nr"], f.nr);
        EXPECT_EQ (v[z]["herkunft"].toString(), f.herkunft);
        EXPECT_EQ ((bool) v[z]["schloss"], f.schloss);
        EXPECT_EQ ((bool) v[z]["luecke"], f.luecke);
        EXPECT_EQ ((bool) v[z]["ersatz"], f.ersatz);
        EXPECT_EQ ((bool) v[z]["mute"], f.mute);
        EXPECT_EQ ((bool) v[z]["solo"], f.solo);
        EXPECT_EQ ((bool) v[z]["leer"], f.leer);
    }
    // The stored settings reach the page as they were given, not as their nearest doubles.
    auto text = [&v] (int z) {
        // Joins the settings as JSON text, because text shows what a numeric comparison with a
        // tolerance would let through: 0.3f widened to a double would print as 0.300000012 and so
        // on.
        juce::String t;
        for (const char* f : { "rueck", "loop", "multi", "von", "bis", "pan", "laut", "okt" })
            t << f << '=' << juce::JSON::toString (v[z][f]) << ' ';
        return t.trim();
    };
    EXPECT_EQ (text (2), "rueck=1 loop=0 multi=-1 von=0.3 bis=0.7 pan=-0.25 laut=-3.5 okt=-2");
    EXPECT_EQ (text (0), "rueck=-1 loop=-1 multi=-1 von=-1.0 bis=-1.0 pan=0.0 laut=0.0 okt=0");

    // A gap below level 1 shows no number; a changed flag rebuilds.
    const auto unten = b.zonenZustand (zonenEingabenLesen (p, 0));
    EXPECT_EQ ((int) unten[1]["nr"], 0);
    EXPECT_FALSE ((bool) unten[1]["luecke"]);
    // Zone 4 is empty, yet its flag must reach the page through the same builder and not be lost
    // to the cached result.
    p.zonen().zoneSoloSetzen (4, true);
    EXPECT_TRUE ((bool) b.zonenZustand (zonenEingabenLesen (p, 0))[4]["solo"]);
}

TEST (ZustandsBauer, SchichtenUndHerkunftAnteil)
{
    ZustandsBauer b;
    int gefragt = 0;
    std::vector<SchichtBeschreibung> schichten (2);
    // The mask 0b101 has bits 0 and 2 set, which the page sees as the origins 1 and 3. The last
    // value, 0.5, is the layer's weight, split evenly over its origins into 0.25 each. The second
    // layer has no origin, so its 0.3 appears nowhere.
    schichten[0] = { "Anker", { 0.12345f, -0.5f }, false, true, false, 0b101u, -6.04, 0.5 };
    schichten[1] = { "Wolke", {}, true, false, true, 0u, -12.0, 0.3 };
    auto liefere = [&] {
        ++gefragt;
        return schichten;
    };
    auto v = b.schichtenZustand ("t1", liefere);
    ASSERT_EQ (v.size(), 2);
    EXPECT_EQ (json (v[0]["herkunft"]), "[1, 3]");
    // Wave points are rounded to three decimals and levels to one, so 0.12345 becomes 0.123 and
    // -6.04 becomes -6.0.
    EXPECT_EQ ((double) v[0]["welle"][0], 0.123);
    EXPECT_EQ ((double) v[0]["pegelDb"], -6.0);
    EXPECT_EQ (json (b.herkunftAnteil), "[0.25, 0.0, 0.25, 0.0, 0.0]");
    EXPECT_EQ (v[1]["herkunft"].size(), 0);

    // The key is unchanged, so the supplier is not called again; a caller has to pass a new key
    // whenever the layers differ.
    b.schichtenZustand ("t1", liefere);
    EXPECT_EQ (gefragt, 1);
    // An empty layer list sets the shares back to void, so those of the previous sound do not
    // linger.
    b.schichtenZustand ("", [] { return std::vector<SchichtBeschreibung> {}; });
    EXPECT_TRUE (b.herkunftAnteil.isVoid());
}

TEST (ZustandsBauer, FavoritZeigtDenLebendenModus)
{
    TesselAudioProcessor p;
    auto& d = p.tauchgang();
    tvn::Tauchgang::Level eins;
    eins.id = 77;
    eins.nr = 3;
    eins.anzeige = 0;
    eins.vorschlag = 1;
    eins.modus = 4;
    eins.saat = 1234567;
    eins.klang = std::make_shared<const juce::AudioBuffer<float>> (1, 10);
    d.levelListe.push_back (eins);
    // Points at the entry just appended, wherever it lands, as the list may already hold levels.
    d.aktuellerIndex = (int) d.levelListe.size() - 1;
    auto anderer = eins;
    anderer.id = 78;
    anderer.nr = 2;
    anderer.anzeige = 5;
    anderer.klang = nullptr;
    anderer.pin = true;
    // The first favourite is also the current level, the second is not, and its missing sound
    // marks it as still being computed.
    d.favoriten = { eins, anderer };

    const auto v = favoritenZustand (d, 9, 0, 4321);
    ASSERT_EQ (v.size(), 2);
    // The current level shows the values passed in (9, 0, 4321) instead of its stored ones. The
    // other keeps its own: level 5 comes from anzeige and not from nr, the seed is the last five
    // digits of 1234567, and the variant is vorschlag + 1 = 2.
    EXPECT_EQ (json (v[0]), R"({"level": 9, "modus": 0, "seed": 4321, "variante": 2, "pin": false, "rechnet": false})");
    EXPECT_EQ (json (v[1]), R"({"level": 5, "modus": 4, "seed": 34567, "variante": 2, "pin": true, "rechnet": true})");
}
