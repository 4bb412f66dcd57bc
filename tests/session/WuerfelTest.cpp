// The dice: reproducible rolls, what each lock keeps, undo, and the init preset.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "processor/KlangAufbau.h"
#include "support/ErsatzWurzel.h"

#include "content/OneShotBibliothek.h"
#include "content/PoolTesthilfe.h"
#include "support/Umgebungsvariable.h"
#include "session/Wuerfel.h"

#include <limits>
#include <map>
#include <set>

namespace
{
using testhilfe::KlangAufbau;

// Everything a roll may touch, in one comparable picture.
struct Bild
{
    // Keyed by parameter ID, so two pictures match up by name, and changed IDs come out in sorted
    // order.
    std::map<juce::String, float> werte; // normalised
    std::array<juce::String, 5> plaetze;
    std::array<TesselAudioProcessor::SpurEinstellung, 5> spuren;

    // Reads the complete state at this moment and keeps no link to the processor, so a picture
    // taken before a roll stays as it was.
    static Bild von (TesselAudioProcessor& p)
    {
        Bild b;
        for (auto* roh : p.getParameters())
            if (auto* mitId = dynamic_cast<juce::AudioProcessorParameterWithID*> (roh))
                b.werte[mitId->paramID] = roh->getValue();
        for (int i = 0; i < 5; ++i)
        {
            const auto& o = p.oneShots().platz (i);
            // A slot counts as filled only if it holds samples; a path that lingers in a slot
            // without sound would otherwise look like a loaded one-shot.
            b.plaetze[(size_t) i] = o.roh.getNumSamples() > 0 ? o.pfad : juce::String();
            b.spuren[(size_t) i] = p.spuren().spurEinstellungen (i);
        }
        return b;
    }

    // Compares exactly, without tolerance, so a value that is restored only approximately counts
    // as changed. Both pictures must hold the same parameters, since at() throws for an ID the
    // later one lacks.
    std::vector<juce::String> geaendert (const Bild& nachher) const
    {
        std::vector<juce::String> ids;
        for (const auto& [id, w] : werte)
            if (nachher.werte.at (id) != w)
                ids.push_back (id);
        return ids;
    }

    // Compares the track settings field by field. A field added to SpurEinstellung has to be added
    // here as well, or the lock and undo tests will not notice when it changes.
    bool spurenGleich (const Bild& b) const
    {
        for (size_t i = 0; i < 5; ++i)
        {
            const auto &x = spuren[i], &y = b.spuren[i];
            if (x.rueck != y.rueck || x.multi != y.multi || x.loop != y.loop || x.von != y.von || x.bis != y.bis
                || x.okt != y.okt || x.laut != y.laut || x.pan != y.pan)
                return false;
        }
        return true;
    }
};

// A test bench around one processor with a known seed. Create the ErsatzWurzel first, so that the
// processor and its library work below the temporary root.
struct Wuerfelbank
{
    explicit Wuerfelbank (int saat = 1234)
    {
        // The dice take their seed from this parameter, so setting it makes the next roll
        // predictable.
        a.setze ("tvn_saat", (float) saat);
    }

    // n sine one-shots of different pitch in the process's library.
    std::vector<juce::File> bibliothekFuellen (int n)
    {
        std::vector<juce::File> dateien;
        for (int i = 0; i < n; ++i)
        {
            // The pitch rises by 110 Hz per file, starting at 220, so no two files have the same
            // content.
            dateien.push_back (a.datei ("schuss" + juce::String (i) + ".wav", 0.4f, 220.0 + 110.0 * i, 24000));
            EXPECT_TRUE (a.p->bibliothek().hinzufuegen (dateien.back()));
        }
        return dateien;
    }

    // Parameters store values between 0 and 1; this converts back to the parameter's own unit,
    // such as 0 to 9999 for a seed.
    float wert (const char* id) { return a.p->parameter().getParameter (id)->convertFrom0to1 (a.p->parameter().getParameter (id)->getValue()); }

    KlangAufbau a;
};
} // namespace

TEST (Wuerfel, MischeZahlUndGeneratorWieFestgelegt)
{
    // Pinned numbers: changing the mixing would give every stored seed a different roll. The
    // remainder 2674 returns in the next test as the seed that the first roll from 1234 leaves
    // behind.
    const auto h = wuerfel::mischeZahl (1234u, 1u);
    EXPECT_EQ (h, 456492674u);
    EXPECT_EQ (h % 10000u, 2674u);
    EXPECT_EQ (wuerfel::mischeZahl (h, 77u) % 1000u, 633u);

    // The generator is juce::Random's rule: same seed, same draws.
    juce::Random r (987654321);
    wuerfel::Generator g { 987654321 };
    for (int i = 0; i < 50; ++i)
        ASSERT_EQ (g.zug (10000), r.nextInt (10000)) << i;
    // Starts from the edge case 0 and checks that the fraction stays between 0 and just under 1,
    // without reaching 1.
    wuerfel::Generator grenze { 0 };
    for (int i = 0; i < 2000; ++i)
    {
        const float u = grenze.bruch();
        ASSERT_GE (u, 0.0f);
        ASSERT_LE (u, 0.9999999f);
    }
}

TEST (Wuerfel, GleicheSaatGleicherWurfZweiterWurfAnders)
{
    ErsatzWurzel wurzel; // one root: both processors draw from the same library
    Wuerfelbank eins, zwei;
    // Filled once and before either roll: both processors draw from this library, and a difference
    // in its content would change what they pick.
    eins.bibliothekFuellen (4);
    eins.a.p->wuerfelbecher().wuerfeln (false);
    zwei.a.p->wuerfelbecher().wuerfeln (false);

    // The seed that was rolled stays readable here, while the parameter has already moved on to
    // the one for the next roll, 2674.
    EXPECT_EQ (eins.a.p->wuerfelbecher().wuerfelSaat(), 1234);
    EXPECT_FLOAT_EQ (eins.wert ("tvn_saat"), 2674.0f);
    EXPECT_EQ (eins.a.p->tauchgang().nachlaufZiel, 18);

    const auto b1 = Bild::von (*eins.a.p), b2 = Bild::von (*zwei.a.p);
    EXPECT_EQ (b1.werte, b2.werte);
    EXPECT_TRUE (b1.spurenGleich (b2));
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ (b1.plaetze[i], b2.plaetze[i]) << i;
    // Two empty slots would also be equal, so this makes sure that the comparison above was about
    // real one-shots.
    EXPECT_TRUE (b1.plaetze[0].isNotEmpty());

    // A second roll from the same seed still differs: the count goes on.
    eins.a.setze ("tvn_saat", 1234.0f);
    eins.a.p->wuerfelbecher().wuerfeln (false);
    const auto b3 = Bild::von (*eins.a.p);
    // It is enough that one of the three parts differs, since a second roll may well hit some of
    // the same values again.
    EXPECT_FALSE (b1.geaendert (b3).empty() && b1.spurenGleich (b3) && b1.plaetze == b3.plaetze);
}

TEST (Wuerfel, SchloesserBehaltenIhrenTeil)
{
    const struct
    {
        const char* fall;
        // The four locks of a case.
        bool ebene, modus, fx, shots;
        // What the roll must change under those locks. The level lock also holds the seed, the
        // dive and the mode, but leaves effects and slots free. The mode lock alone holds only the
        // mode and its strangeness; seed and dive still move.
        bool saatNeu, tauchgangNeu, modusFrei, fxFrei, plaetzeNeu;
    } faelle[] {
        { "alle vier", true, true, true, true, false, false, false, false, false },
        { "Ebene", true, false, false, false, false, false, false, true, true },
        { "Modus ohne Ebene", false, true, false, false, true, true, false, true, true },
        { "Fx", false, false, true, false, true, true, true, false, true },
        { "Shots", false, false, false, true, true, true, true, true, false },
        { "keines", false, false, false, false, true, true, true, true, true },
    };
    for (const auto& f : faelle)
    {
        SCOPED_TRACE (f.fall);
        ErsatzWurzel wurzel;
        Wuerfelbank w;
        // An empty library leaves the slots alone, which would look as if the lock for the
        // one-shots were always on.
        w.bibliothekFuellen (3);
        auto& p = *w.a.p;
        p.wuerfelbecher().schloesserSetzen ({ f.ebene, f.modus, f.fx, f.shots });
        const auto vorher = Bild::von (p);
        const int resets = p.tauchgang().ruecksetzZaehler;

        // The argument tells the roll to keep the level. It is passed from the lock here, so the
        // call and the lock agree in every case.
        p.wuerfelbecher().wuerfeln (p.wuerfelbecher().schloesser().ebene);
        const auto nachher = Bild::von (p);
        const auto ids = vorher.geaendert (nachher);
        auto hat = [&ids] (const juce::String& id) { return std::find (ids.begin(), ids.end(), id) != ids.end(); };

        EXPECT_TRUE (p.wuerfelbecher().wuerfelZustand().vorhanden);
        EXPECT_EQ (hat ("tvn_saat"), f.saatNeu);
        // The reset counter shows that the dive was started afresh even if its new state happens
        // to look like the old one.
        EXPECT_EQ (p.tauchgang().ruecksetzZaehler != resets, f.tauchgangNeu);
        EXPECT_EQ (p.wuerfelbecher().wuerfelZustand().tauchgangZurueck, f.tauchgangNeu);
        if (! f.modusFrei)
        {
            EXPECT_FALSE (hat ("tvn_vornaModus"));
            EXPECT_FALSE (hat ("tvn_strange"));
        }
        else
        {
            // Only the range is checked, because a free roll may draw the value that was there
            // before. The strangeness is drawn from 10 to 90.
            EXPECT_GE (w.wert ("tvn_strange"), 10.0f);
            EXPECT_LE (w.wert ("tvn_strange"), 90.0f);
        }
        // Effects are the "fx_" parameters, those in the dice table and the track settings. One
        // change anywhere among them counts as a rolled effect, hence the comparison of the tracks
        // below.
        const bool fxGeaendert = std::any_of (ids.begin(), ids.end(), [] (const juce::String& id) {
            return id.startsWith ("fx_") || wuerfel::inTabelle (id);
        });
        EXPECT_EQ (fxGeaendert || ! vorher.spurenGleich (nachher), f.fxFrei);
        EXPECT_EQ (vorher.plaetze != nachher.plaetze, f.plaetzeNeu);
        EXPECT_EQ (p.wuerfelbecher().wuerfelZustand().plaetzeZurueck, f.plaetzeNeu);
        // The roll may write the seed, the mode, the strangeness and sound parameters. A new
        // parameter that is rolled but belongs to none of these fails here.
        for (const auto& id : ids)
            EXPECT_TRUE (id == "tvn_saat" || id == "tvn_vornaModus" || id == "tvn_strange" || Druck::istKlangParameter (id)) << id;

        // One undo brings every value back.
        EXPECT_TRUE (p.wuerfelbecher().wuerfelZurueck());
        const auto zurueck = Bild::von (p);
        EXPECT_EQ (zurueck.werte, vorher.werte);
        EXPECT_EQ (zurueck.plaetze, vorher.plaetze);
        EXPECT_TRUE (zurueck.spurenGleich (vorher));
        // Undo goes back a single step, so a second call has nothing left to restore and says so.
        EXPECT_FALSE (p.wuerfelbecher().wuerfelZurueck());
    }
}

TEST (Wuerfel, RolltNieSchleifeOktaveOderMix)
{
    ErsatzWurzel wurzel;
    Wuerfelbank w;
    auto& p = *w.a.p;
    w.a.setze ("smp_loop", 1.0f);
    w.a.setze ("smp_oktave", -1.0f);
    w.a.setze ("mix_release", 3.0f);
    // Taken once before the loop, so each of the 40 rolls is held against the values set above and
    // even a slow drift would show.
    const auto vorher = Bild::von (p);
    for (int saat = 0; saat < 40; ++saat)
    {
        w.a.setze ("tvn_saat", (float) saat);
        p.wuerfelbecher().wuerfeln (false);
        for (const auto& id : vorher.geaendert (Bild::von (p)))
            ASSERT_FALSE (id.startsWith ("mix_") || id == "smp_loop" || id == "smp_oktave") << id << " bei Saat " << saat;
    }
}

TEST (Wuerfel, LeereBibliothekLaesstPlaetzeUndIhrUndoInRuhe)
{
    ErsatzWurzel wurzel;
    Wuerfelbank w;
    auto& p = *w.a.p;
    const auto f = w.a.datei ("eigen.wav");
    w.a.laden (2, f);
    // With no one-shot to draw, the roll leaves the loaded slot as it is and records that undo has
    // no slots to bring back. The other values are still rolled, so undo itself remains possible.
    p.wuerfelbecher().wuerfeln (false);
    EXPECT_FALSE (p.wuerfelbecher().wuerfelZustand().plaetzeZurueck);
    EXPECT_EQ (Bild::von (p).plaetze[2], f.getFullPathName());
    // Someone changes the slots after the roll: undo must not touch them.
    p.oneShots().leeren (2, true);
    EXPECT_TRUE (p.wuerfelbecher().wuerfelZurueck());
    EXPECT_TRUE (Bild::von (p).plaetze[2].isEmpty());
}

TEST (Wuerfel, UndoBringtAlleVierPlaetzeZurueck)
{
    // Seed 3 draws two one-shots on the first roll of a directly created processor.
    ErsatzWurzel wurzel;
    Wuerfelbank w (3);
    auto& p = *w.a.p;
    w.bibliothekFuellen (6);
    std::array<juce::File, 4> eigene;
    for (int i = 0; i < 4; ++i)
    {
        // The names keep the two sources apart: "satz" files are loaded by hand, "schuss" files
        // come from the library. The check after the roll relies on that.
        eigene[(size_t) i] = w.a.datei ("satz" + juce::String (i) + ".wav", 0.3f, 300.0 + 50.0 * i, 24000);
        w.a.laden (i, eigene[(size_t) i]);
    }
    // The roll overwrites slots 0 and 1 and clears 2 and 3, so undo has to handle both a replaced
    // and an emptied slot.
    p.wuerfelbecher().wuerfeln (false);
    const auto nachher = Bild::von (p);
    ASSERT_TRUE (nachher.plaetze[0].contains ("schuss") && nachher.plaetze[1].contains ("schuss"));
    // Two different draws, so that a mix-up of slots during undo could not go unnoticed.
    ASSERT_NE (nachher.plaetze[0], nachher.plaetze[1]);
    for (size_t i = 2; i < 5; ++i)
        ASSERT_TRUE (nachher.plaetze[i].isEmpty()) << "the old slots after the loaded ones are cleared";

    EXPECT_TRUE (p.wuerfelbecher().wuerfelZurueck());
    const auto zurueck = Bild::von (p);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (zurueck.plaetze[(size_t) i], eigene[(size_t) i].getFullPathName()) << i;
    EXPECT_TRUE (zurueck.plaetze[4].isEmpty());
    EXPECT_FALSE (p.wuerfelbecher().wuerfelZurueck());
}

TEST (Wuerfel, UndoMitVerschwundenerDateiMeldetFehler)
{
    ErsatzWurzel wurzel;
    Wuerfelbank w;
    auto& p = *w.a.p;
    w.bibliothekFuellen (3);
    const auto eigen = w.a.datei ("verschwindet.wav");
    w.a.laden (0, eigen);
    w.a.setze ("fx_hall", 0.33f);
    const auto vorher = Bild::von (p);
    p.wuerfelbecher().wuerfeln (false);
    // The roll must have pushed the own file out of slot 0. Otherwise the file would still be
    // loaded, and deleting it would not put undo to the test.
    ASSERT_NE (Bild::von (p).plaetze[0], eigen.getFullPathName());
    ASSERT_TRUE (eigen.deleteFile());

    // Undo loads the old one-shot from its file again. It reports failure if one is gone, and the
    // status message names that file.
    EXPECT_FALSE (p.wuerfelbecher().wuerfelZurueck());
    EXPECT_TRUE (p.zustandsMeldung().contains (eigen.getFileName())) << p.zustandsMeldung();
    // The rest is restored all the same.
    EXPECT_EQ (Bild::von (p).werte, vorher.werte);
    // The failed attempt has used up the undo step, so calling it again does not retry the file.
    EXPECT_FALSE (p.wuerfelbecher().wuerfelZurueck());
}

TEST (Wuerfel, PresetInitAllesAufVorgabe)
{
    ErsatzWurzel wurzel;
    Wuerfelbank w;
    auto& p = *w.a.p;
    // From here on each kind of state is moved away from its default: a slot, parameters, mute and
    // solo, track settings, gain, preset file and recipes. A part that init forgets then shows up
    // below.
    w.a.laden (1, w.a.datei ("a.wav"));
    w.a.setze ("fx_hall", 0.4f);
    w.a.setze ("tvn_strange", 77.0f);
    w.a.setze ("smp_oktave", 1.0f);
    p.zonen().zoneStummSetzen (1, true);
    p.zonen().zoneSoloSetzen (3, true);
    p.spuren().zoneStummSolo (1);
    p.spuren().zoneStummSolo (3);
    TesselAudioProcessor::SpurEinstellung e;
    e.laut = -6.0f;
    e.rueck = 1;
    p.spuren().spurEinstellen (2, e);
    p.spuren().gainSetzen (5.0f);
    // Rolled with the level kept, only to leave an undo step behind. Init must discard it, or undo
    // would bring back values from before the init.
    p.wuerfelbecher().wuerfeln (true);
    ASSERT_TRUE (p.wuerfelbecher().wuerfelZustand().vorhanden);
    p.presetVerwaltung().presetDateiSetzen (wurzel.wurzel.getChildFile ("alt.vorna").getFullPathName());
    p.presetVerwaltung().rezepteBaum().appendChild (juce::ValueTree ("R"), nullptr);
    const int generation = p.presetVerwaltung().zustandsGeneration();

    p.wuerfelbecher().presetInit();
    EXPECT_TRUE (p.presetVerwaltung().presetDatei().isEmpty());
    EXPECT_EQ (p.presetVerwaltung().rezepteBaum().getNumChildren(), 0);
    EXPECT_EQ (p.presetVerwaltung().zustandsGeneration(), generation + 1) << "the editors republish everything";
    for (auto* roh : p.getParameters())
    {
        auto* mitId = dynamic_cast<juce::RangedAudioParameter*> (roh);
        // The seed is exempt: init puts the sound back to its defaults but does not promise one
        // for the dice.
        if (mitId != nullptr && mitId->paramID != "tvn_saat")
        {
            EXPECT_EQ (roh->getValue(), roh->getDefaultValue()) << mitId->paramID;
        }
    }
    for (int t = 0; t < 5; ++t)
    {
        EXPECT_FALSE (p.zonen().zonenStumm()[(size_t) t]);
        EXPECT_FALSE (p.zonen().zonenSolo()[(size_t) t]);
        const auto s = p.spuren().spurEinstellungen (t);
        EXPECT_EQ (s.rueck, -1);
        EXPECT_EQ (s.laut, 0.0f);
        // In JUCE a missing child or property reads as false, or as 0 for the gain below, so init
        // may either write the default or remove the entry.
        EXPECT_FALSE ((bool) p.parameter().state.getChildWithName ("Spuren").getChildWithName ("Spur" + juce::String (t)).getProperty ("mute"));
    }
    EXPECT_EQ ((double) p.parameter().state.getChildWithName ("Spuren").getProperty ("gain"), 0.0);
    for (const auto& platz : Bild::von (p).plaetze)
        EXPECT_TRUE (platz.isEmpty());
    EXPECT_FALSE (p.wuerfelbecher().wuerfelZustand().vorhanden);
    EXPECT_FALSE (p.wuerfelbecher().wuerfelZurueck());
}

TEST (Wuerfel, SetzeParameterWertRundetUndUebergehtUnbekanntes)
{
    // Parameters with whole steps round to the nearest one, negative values included: -0.6 becomes
    // -1. The continuous "fx_hall" keeps its 0.123.
    const struct
    {
        const char* id;
        float ein, erwartet;
    } faelle[] {
        { "tvn_strange", 41.6f, 42.0f },
        { "tvn_vornaModus", 2.4f, 2.0f },
        { "smp_oktave", -0.6f, -1.0f },
        { "fx_hall", 0.123f, 0.123f },
    };
    ErsatzWurzel wurzel;
    Wuerfelbank w;
    for (const auto& f : faelle)
    {
        w.a.p->setzeParameterWert (f.id, f.ein);
        // The value is stored between 0 and 1 and converted back, which can cost the last digits,
        // hence the tolerance.
        EXPECT_NEAR (w.wert (f.id), f.erwartet, 1e-4f) << f.id;
    }
    // An unknown ID and a value that is not a number are both ignored, so afterwards every
    // parameter must match exactly.
    const auto vorher = Bild::von (*w.a.p);
    w.a.p->setzeParameterWert ("gibt_es_nicht", 1.0f);
    w.a.p->setzeParameterWert ("fx_hall", std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ (Bild::von (*w.a.p).werte, vorher.werte);
}

TEST (Wuerfel, ZufallsAuswahlVerschiedeneEintraegeEinSchrittJe)
{
    NutzerEbenenIndex index;
    for (int i = 0; i < 7; ++i)
    {
        kvo::preset::NutzerEbene e;
        e.level = i + 1;
        // The entries are put in directly, without folders or a build. The level numbers 1 to 7
        // serve to tell them apart.
        index.eintraege.push_back (e);
    }
    const struct
    {
        int n, erwartet;
    } faelle[] { { 0, 0 }, { 3, 3 }, { 7, 7 }, { 15, 7 } };
    for (const auto& f : faelle)
    {
        // Two generators from the same seed: the selection uses one, and the other is stepped by
        // hand to give the expected state.
        wuerfel::Generator g { 4711 }, nach { 4711 };
        // The list starts with one leftover entry, so asking for 0 passes only if the function
        // clears its output first.
        std::vector<kvo::preset::NutzerEbene> aus { {} };
        EXPECT_EQ (index.zufallsAuswahl (f.n, g, aus), f.erwartet);
        ASSERT_EQ ((int) aus.size(), f.erwartet);
        std::set<int> ebenen;
        for (const auto& e : aus)
            ebenen.insert (e.level);
        EXPECT_EQ ((int) ebenen.size(), f.erwartet) << "no entry twice";
        // One step per chosen entry: asking for 15 out of 7 costs 7 steps, not 15. An extra step
        // would shift every later draw from the same seed.
        for (int i = 0; i < f.erwartet; ++i)
            nach.schritt();
        EXPECT_EQ (g.x, nach.x) << f.n;
    }
    NutzerEbenenIndex leer;
    wuerfel::Generator g { 1 };
    std::vector<kvo::preset::NutzerEbene> aus { {} };
    EXPECT_EQ (leer.zufallsAuswahl (5, g, aus), 0);
    EXPECT_TRUE (aus.empty());
    // With nothing to choose from, the generator must not move at all.
    EXPECT_EQ (g.x, 1u);
}

TEST (Wuerfel, SpurenModusHoltFuenfNutzerEbenenUndMeldetDenPool)
{
    ErsatzWurzel wurzel;
    const auto nutzer = kvo::preset::presetOrdner().nutzer;
    for (int i = 0; i < 6; ++i)
        testhilfe::legePoolPreset (nutzer, { "P" + juce::String (i), "2026-12-01", { testhilfe::ebene ("gewaehlt", 2 + i, 10u + (std::uint32_t) i) } });
    Wuerfelbank w;
    auto& p = *w.a.p;
    p.spurenModusSetzen (true);
    p.tauchgang().spurenModus = true;

    Umgebungsvariable diag ("TESSEL_POOL_DIAG", "1");
    testing::internal::CaptureStdout();
    p.wuerfelbecher().wuerfeln (false);
    const auto ausgabe = juce::String (testing::internal::GetCapturedStdout());

    // The whole line is compared, so its spacing and wording are fixed too. The folder comes from
    // presetOrdner(), which points below the temporary root.
    EXPECT_EQ (ausgabe, "      POOL-DIAG  spurenModus an, Ordner " + nutzer.getFullPathName()
                            + " (da), Nutzer-Ebenen 6, Index gesamt 6\n");
    int aktiv = 0, tiefste = 0;
    for (const auto& s : p.tauchgang().spuren)
        if (s.aktiv)
        {
            ++aktiv;
            EXPECT_GE (s.level.nr, 2);
            // The smallest stored level is 2, so a lower number could not have come from the user
            // layers. The largest one found is the depth that the dive has to report.
            tiefste = std::max (tiefste, (int) s.level.nr);
        }
    EXPECT_EQ (aktiv, 5);
    EXPECT_EQ (p.tauchgang().tiefe, tiefste);

    // Without the folder the line says so, and the tracks stay as they are.
    ASSERT_TRUE (nutzer.deleteRecursively());
    // The index would otherwise go on serving the six cached entries although their folder is
    // gone.
    p.presetVerwaltung().nutzerIndex().ungueltig();
    testing::internal::CaptureStdout();
    p.wuerfelbecher().wuerfeln (false);
    const auto ohne = juce::String (testing::internal::GetCapturedStdout());
    EXPECT_TRUE (ohne.endsWith (" (FEHLT)\n")) << ohne;
}
