// SPDX-License-Identifier: GPL-3.0-or-later
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Kern/Rezept/PlanObjekte.h"

namespace
{
using namespace kvo::rek;

// Checks how a part recipe and the head of a layer plan are turned into properties of a
// juce::ValueTree, and how a recipe becomes one line of text. Both writers store only what differs
// from the defaults, except the head's build form, so the cases compare names, order and stored
// types as well as values. The table rezeptSchluessel and the function allesGeaendert belong
// together: a new keyed field needs a row in the first and a value off its default in the second,
// or the order case fails. The remaining cases cover values that are not finite, repeated writing,
// invalid trees and the rounding in the text line.
enum class Form { ganz, schalter, zahl, gross };

// Pairs a property name with the type its value must have inside the juce::var. A pointer is
// enough for the name, as the table is filled from string literals.
struct Schluessel
{
    const char* name;
    Form form;
};

// The stored format: every keyed field of a part recipe, in the order the export relies on.
const std::vector<Schluessel> rezeptSchluessel {
    { "aufgabe", Form::ganz }, { "quelle", Form::ganz }, { "quellePlatz", Form::ganz },
    { "quelleKennung", Form::gross }, { "lage", Form::ganz }, { "laengenArt", Form::ganz },
    { "pegelDb", Form::zahl }, { "hpHz", Form::zahl }, { "tpHz", Form::zahl }, { "attackS", Form::zahl },
    { "zutatOktave", Form::ganz }, { "delayAn", Form::schalter }, { "delayViertel", Form::zahl },
    { "delayMs", Form::zahl }, { "delayFb", Form::zahl }, { "delayMix", Form::zahl },
    { "pingPong", Form::schalter }, { "echoFilter", Form::ganz }, { "echoFilterHz", Form::zahl },
    { "vielDelay", Form::schalter }, { "versatzMs", Form::zahl }, { "rueckwaerts", Form::schalter },
    { "strecken", Form::schalter }, { "streckFaktor", Form::zahl }, { "zerhacken", Form::schalter },
    { "hackUmstellP", Form::zahl }, { "hackRueckP", Form::zahl }, { "hackSprungP", Form::zahl },
    { "hackRolle", Form::zahl }, { "zerhackRaster", Form::ganz }, { "kurzSchnitt", Form::zahl },
    { "kurzAusblendeMs", Form::zahl }, { "granCharakter", Form::ganz }, { "kornMs", Form::zahl },
    { "dichte", Form::zahl }, { "streuung", Form::zahl }, { "scan", Form::zahl }, { "pos", Form::zahl },
    { "kante", Form::zahl }, { "unison", Form::ganz }, { "kornForm", Form::ganz }, { "kornEnde", Form::ganz },
    { "kornNote", Form::ganz }, { "kornRueck", Form::zahl }, { "kornAusgleich", Form::zahl },
    { "autoZiel1", Form::ganz }, { "autoForm1", Form::ganz }, { "autoZiel2", Form::ganz },
    { "autoForm2", Form::ganz }, { "autoTiefe1", Form::zahl }, { "autoTiefe2", Form::zahl },
    { "autoWellen1", Form::zahl }, { "autoWellen2", Form::zahl }, { "autoStufen1", Form::ganz },
    { "autoStufen2", Form::ganz }, { "lfoAn", Form::schalter }, { "lfoTiefe", Form::zahl },
    { "lfoFcWurf", Form::zahl }, { "lfoTiefeWurf", Form::zahl }, { "bpm", Form::zahl },
    { "panAn", Form::schalter }, { "tremAn", Form::schalter }, { "oktavsprung", Form::schalter },
    { "oktavsprungSchlag", Form::ganz }, { "frequenzRolle", Form::ganz }, { "zeitRolle", Form::ganz },
    { "rolleHpHz", Form::zahl }, { "rolleTpHz", Form::zahl }, { "rolleShelfDb", Form::zahl },
    { "rolleShelfHz", Form::zahl }, { "bassWaechterHz", Form::zahl }, { "anschlagMs", Form::zahl },
    { "anschlagBlendeMs", Form::zahl }, { "fahneSchnittMs", Form::zahl }, { "fahneEinMs", Form::zahl },
    { "faerbStaerke", Form::zahl }, { "bauformArt", Form::ganz }, { "centSoll", Form::zahl },
    { "centTun", Form::zahl }, { "centStand", Form::zahl }, { "gateAn", Form::schalter },
    { "gateRasterS", Form::zahl }, { "gateSchritte", Form::ganz }, { "ecMix", Form::zahl },
    { "ecFb", Form::zahl }, { "ecShimmer", Form::zahl }, { "ecHalo", Form::zahl }, { "ecSparkle", Form::zahl },
    { "ecZeitMs", Form::zahl }, { "ecPlus24", Form::schalter }, { "ecStack", Form::schalter },
    { "ensStimmen", Form::ganz }, { "ensMs", Form::zahl }, { "ensTiefeMs", Form::zahl }, { "ensHz", Form::zahl },
    { "ensMix", Form::zahl }, { "wahBandpass", Form::schalter }, { "wahLfo", Form::schalter },
    { "wahVon", Form::zahl }, { "wahBis", Form::zahl }, { "wahQ", Form::zahl }, { "wahMix", Form::zahl },
    { "wahTau", Form::zahl }, { "wahRate", Form::zahl }, { "pumpRasterS", Form::zahl },
    { "pumpTiefe", Form::zahl }, { "pumpTau", Form::zahl }, { "kreuzMix", Form::zahl },
    { "kreuzLifter", Form::ganz }, { "kreuzPlatz", Form::ganz }, { "kreuzAusEltern", Form::schalter },
    { "glitchZahl", Form::ganz }, { "glitchStart", Form::zahl }, { "glockeAn", Form::schalter },
    { "glockeMix", Form::zahl }, { "glockeTauS", Form::zahl }, { "glockeHalbtoene", Form::ganz },
    { "genStand", Form::zahl }, { "elternteil", Form::ganz }, { "herkunft", Form::gross },
    { "registerStand", Form::ganz }, { "stumm", Form::schalter },
};

/** Every field moved off its default, the unkeyed ones included. */
KopieRezept allesGeaendert()
{
    // Each value has to differ from its default, because the writer leaves out what is unchanged
    // and the key would then be absent from the result. Fields without a key, such as lfoFc,
    // panTiefe, faerbung or gateMuster, are moved too, which shows that they add no property.
    KopieRezept k;
    // All 32 bits of quelleKennung are set, so a detour through a signed int would show up as -1.
    k.aufgabe = 3; k.quelle = 1; k.quellePlatz = 2; k.quelleKennung = 0xFFFFFFFFu; k.lage = 4;
    // 0.01f has no exact binary form. That lets the order case tell a widened float from a value
    // rounded to decimals.
    k.laengenArt = 2; k.pegelDb = -3.5f; k.hpHz = 80.0f; k.tpHz = 9000.0f; k.attackS = 0.01f;
    k.zutatOktave = 12; k.delayAn = true; k.delayViertel = 0.5f; k.delayMs = 300.0f; k.delayFb = 0.4f;
    k.delayMix = 0.3f; k.pingPong = true; k.echoFilter = 2; k.echoFilterHz = 1500.0f; k.vielDelay = true;
    k.versatzMs = 12.0f; k.rueckwaerts = true; k.strecken = true; k.streckFaktor = 1.5f; k.zerhacken = true;
    k.hackUmstellP = 0.1f; k.hackRueckP = 0.2f; k.hackSprungP = 0.3f; k.hackRolle = 0.8f; k.zerhackRaster = 8;
    k.kurzSchnitt = 0.4f; k.kurzAusblendeMs = 20.0f; k.granCharakter = 3; k.kornMs = 90.0f; k.dichte = 7.0f;
    k.streuung = 0.4f; k.scan = 0.6f; k.pos = 0.2f; k.kante = 0.3f; k.unison = 2; k.kornForm = 1;
    k.kornEnde = 1; k.kornNote = 72; k.kornRueck = 0.2f; k.kornAusgleich = 0.6f; k.autoZiel1 = 2;
    k.autoForm1 = 3; k.autoZiel2 = 4; k.autoForm2 = 5; k.autoTiefe1 = 0.5f; k.autoTiefe2 = 0.6f;
    k.autoWellen1 = 2.0f; k.autoWellen2 = 3.0f; k.autoStufen1 = 4; k.autoStufen2 = 5; k.lfoAn = true;
    k.lfoFc = 900.0f; k.lfoTiefe = 0.9f; k.lfoPeriode = 3; k.lfoFcWurf = 800.0f; k.lfoTiefeWurf = 0.7f;
    k.bpm = 120.0; k.panAn = true; k.panTiefe = 0.5f; k.panPeriode = 2; k.tremAn = true; k.tremTiefe = 0.3f;
    k.tremTeiler = 4; k.oktavsprung = true; k.oktavsprungSchlag = 3; k.frequenzRolle = 2; k.zeitRolle = 3;
    k.rolleHpHz = 100.0f; k.rolleTpHz = 8000.0f; k.rolleShelfDb = -2.0f; k.rolleShelfHz = 300.0f;
    k.bassWaechterHz = 60.0f; k.anschlagMs = 30.0f; k.anschlagBlendeMs = 5.0f; k.fahneSchnittMs = 50.0f;
    k.fahneEinMs = 10.0f; k.faerbung[1] = true; k.faerbStaerke = 0.7f; k.bauformArt = 2; k.centSoll = 5.0f;
    k.centTun = 4.0f; k.centStand = 3.0f; k.gateAn = true; k.gateRasterS = 0.125f; k.gateSchritte = 8;
    k.gateMuster[3] = 0.0f; k.fxAn[2] = true; k.ecMix = 0.5f; k.ecFb = 0.5f; k.ecShimmer = 0.2f;
    k.ecHalo = 0.2f; k.ecSparkle = 0.2f; k.ecZeitMs = 300.0f; k.ecPlus24 = true; k.ecStack = true;
    k.ensStimmen = 2; k.ensMs = 7.0f; k.ensTiefeMs = 3.0f; k.ensHz = 0.83f; k.ensMix = 0.6f;
    // For wahBandpass, false is the changed value; setting it to true would drop the key.
    k.wahBandpass = false; k.wahLfo = true; k.wahVon = 200.0f; k.wahBis = 4000.0f; k.wahQ = 3.0f;
    k.wahMix = 0.5f; k.wahTau = 0.2f; k.wahRate = 2.0f; k.pumpRasterS = 0.3f; k.pumpTiefe = 0.8f;
    // -1 is a change for kreuzPlatz, so its default is a different number.
    k.pumpTau = 0.1f; k.kreuzMix = 0.5f; k.kreuzLifter = 20; k.kreuzPlatz = -1; k.kreuzAusEltern = true;
    k.glitchZahl = 2; k.glitchArt[0] = 3; k.glitchStart = 0.4f; k.glockeAn = true; k.glockeMix = 0.5f;
    // The top bit of herkunft is set: 0x80000005 is 2147483653 unsigned but negative as a 32-bit
    // int.
    k.glockeTauS = 0.9f; k.glockeHalbtoene = 24; k.genStand = 0.5f; k.elternteil = 2; k.herkunft = 0x80000005u;
    k.registerStand = -12; k.stumm = true;
    return k;
}

bool formPasst (const juce::var& v, Form f)
{
    // Asks for the stored type itself. A cast would convert between int, bool, double and int64
    // and so hide a field written in the wrong form; isInt, for one, is false for a var holding an
    // int64.
    switch (f)
    {
        case Form::ganz: return v.isInt();
        case Form::schalter: return v.isBool();
        case Form::zahl: return v.isDouble();
        case Form::gross: return v.isInt64();
    }
    // Reached only by a value outside the enumerators; the switch handles all four.
    return false;
}

std::vector<std::string> namenVon (const juce::ValueTree& b)
{
    // A ValueTree keeps its properties in the order they were first set, so the list shows the
    // order of writing and not an alphabetical one.
    std::vector<std::string> n;
    for (int i = 0; i < b.getNumProperties(); ++i)
        n.push_back (b.getPropertyName (i).toString().toStdString());
    return n;
}

// Counts change messages from a tree. juce::ValueTree sends one when a property is added, removed
// or given a different value, and none when the same value is set again.
struct Zaehler : juce::ValueTree::Listener
{
    int aenderungen = 0;
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override { ++aenderungen; }
};

TEST (PlanObjekte, StandardRezeptSchreibtNichtsUndHatDieStandardzeile)
{
    juce::ValueTree b ("G");
    kopieAlsObjekt (KopieRezept {}, b);
    // An empty tree is the correct result: an absent property stands for the default.
    EXPECT_EQ (0, b.getNumProperties());

    const auto zeile = kopieText (KopieRezept {});
    // The fixed columns take 32 characters, the level with its trailing space 9, and the roles
    // with their leading space 7, which makes 48. The two spaces before the brace come from these
    // two neighbours.
    EXPECT_EQ (48, zeile.length());
    EXPECT_EQ (juce::String ("anker           Orig Mitte norm    0.0dB  {Mitt}"), zeile);
}

TEST (PlanObjekte, JedesFeldMitSchluesselInFesterReihenfolgeUndForm)
{
    const auto k = allesGeaendert();
    juce::ValueTree b ("G");
    // Properties already in the tree must survive and stay in front; the recipe is appended behind
    // them.
    b.setProperty ("nr", 0, nullptr);
    b.setProperty ("text", "x", nullptr);
    kopieAlsObjekt (k, b);

    std::vector<std::string> erwartet { "nr", "text" };
    for (const auto& s : rezeptSchluessel)
        erwartet.push_back (s.name);
    // ASSERT, because the type checks below look properties up by name and say little once a name
    // is absent or misplaced.
    ASSERT_EQ (erwartet, namenVon (b));

    for (const auto& s : rezeptSchluessel)
        EXPECT_TRUE (formPasst (b.getProperty (s.name), s.form)) << s.name;

    // Floats arrive as their exact value, unsigned words never with a sign.
    EXPECT_EQ (static_cast<double> (0.01f), static_cast<double> (b.getProperty ("attackS")));
    // Widened to double, 0.01f is about 0.0099999998. Equality with 0.01 would mean that the value
    // had been rounded on the way.
    EXPECT_NE (0.01, static_cast<double> (b.getProperty ("attackS")));
    // Stored as int64 because a juce::var int has 32 signed bits and cannot hold 4294967295.
    EXPECT_EQ (juce::int64 { 4294967295 }, static_cast<juce::int64> (b.getProperty ("quelleKennung")));
    EXPECT_EQ (juce::int64 { 0x80000005 }, static_cast<juce::int64> (b.getProperty ("herkunft")));
    EXPECT_EQ (120.0, static_cast<double> (b.getProperty ("bpm")));
    EXPECT_TRUE (static_cast<bool> (b.getProperty ("kreuzAusEltern")));
    EXPECT_EQ (-12, static_cast<int> (b.getProperty ("registerStand")));
}

TEST (PlanObjekte, NurGeaenderteFelderUndNanImmer)
{
    KopieRezept k;
    k.wahBandpass = false;
    k.kreuzPlatz = -1;
    // NaN is unequal to everything, itself included, so a comparison with the default finds it
    // changed.
    k.kante = std::numeric_limits<float>::quiet_NaN();
    k.lfoFc = 5.0f;                         // unkeyed: never written
    // The gate pattern has no key either, so this change must leave no trace in the list below.
    k.gateMuster[0] = 0.0f;
    juce::ValueTree b ("G");
    kopieAlsObjekt (k, b);
    // The order is that of the key table: kante comes first here although it was set last of the
    // three.
    EXPECT_EQ ((std::vector<std::string> { "kante", "wahBandpass", "kreuzPlatz" }), namenVon (b));
    EXPECT_TRUE (std::isnan (static_cast<double> (b.getProperty ("kante"))));
    EXPECT_FALSE (static_cast<bool> (b.getProperty ("wahBandpass")));
}

// Values that are not finite survive writing the tree out as XML and JSON and reading it back.
TEST (PlanObjekte, NichtEndlicheUeberstehenDieSerialisierung)
{
    KopieRezept k;
    // The four odd values cover NaN and both infinities in float fields, and NaN in the double
    // field bpm.
    k.kante = std::numeric_limits<float>::quiet_NaN();
    k.wahRate = std::numeric_limits<float>::infinity();
    k.delayMs = -std::numeric_limits<float>::infinity();
    k.bpm = std::numeric_limits<double>::quiet_NaN();
    // An ordinary value among the odd ones; -6.5 is exact in binary, so it can be compared without
    // tolerance.
    k.pegelDb = -6.5f;
    EbenenPlan p;
    p.bpm = std::numeric_limits<double>::infinity();
    juce::ValueTree b ("G"), kopf ("K");
    kopieAlsObjekt (k, b);
    kopfAlsObjekt (p, kopf);

    // The tree goes through real XML text. Attributes come back as strings, so the casts below
    // also test that the spelling of NaN and infinity can be parsed again.
    const auto ausXml = juce::ValueTree::fromXml (b.toXmlString());
    // JSON is tried on one property value, not on the tree.
    const auto ausJson = juce::JSON::fromString (juce::JSON::toString (b.getProperty ("kante")));
    ASSERT_TRUE (ausXml.isValid());
    EXPECT_TRUE (std::isnan (static_cast<double> (ausXml.getProperty ("kante"))));
    EXPECT_TRUE (std::isnan (static_cast<double> (ausXml.getProperty ("bpm"))));
    // A float infinity widens to the double infinity, so the comparison with the double constant
    // holds.
    EXPECT_EQ (std::numeric_limits<double>::infinity(), static_cast<double> (ausXml.getProperty ("wahRate")));
    EXPECT_EQ (-std::numeric_limits<double>::infinity(), static_cast<double> (ausXml.getProperty ("delayMs")));
    EXPECT_EQ (-6.5, static_cast<double> (ausXml.getProperty ("pegelDb")));
    EXPECT_TRUE (std::isnan (static_cast<double> (ausJson)));
    // The head has a writer of its own and therefore needs its own round trip.
    const auto kopfXml = juce::ValueTree::fromXml (kopf.toXmlString());
    EXPECT_EQ (std::numeric_limits<double>::infinity(), static_cast<double> (kopfXml.getProperty ("bpm")));
}

TEST (PlanObjekte, WiederholtesSchreibenMeldetNichtsUndUngueltigerBaumBleibtUnberuehrt)
{
    const auto k = allesGeaendert();
    juce::ValueTree b ("G");
    kopieAlsObjekt (k, b);
    Zaehler z;
    // Attached after the first write; otherwise every newly added property would be counted.
    b.addListener (&z);
    kopieAlsObjekt (k, b);
    // Writing the same recipe again must be silent, or listeners would react although nothing has
    // changed.
    EXPECT_EQ (0, z.aenderungen);

    auto k2 = k;
    k2.pegelDb = -9.0f;
    kopieAlsObjekt (k2, b);
    // One changed field gives exactly one message, so the other properties were left alone.
    EXPECT_EQ (1, z.aenderungen);
    // Still one property per key: the level was overwritten in place and not added a second time.
    EXPECT_EQ (static_cast<int> (rezeptSchluessel.size()), b.getNumProperties());
    // The counter is declared after the tree and destroyed before it, so the tree must let go of
    // it first.
    b.removeListener (&z);

    // A default-constructed ValueTree has no node behind it. Both writers must return without
    // trouble and without creating one.
    juce::ValueTree ungueltig;
    kopieAlsObjekt (k, ungueltig);
    kopfAlsObjekt (EbenenPlan {}, ungueltig);
    EXPECT_FALSE (ungueltig.isValid());
}

TEST (PlanObjekte, KopfSchreibtNurAbweichungenUndImmerDieBauform)
{
    {
        juce::ValueTree b ("R");
        kopfAlsObjekt (EbenenPlan {}, b);
        // Even an unchanged head names its build form: one part, of kind 7.
        ASSERT_EQ ((std::vector<std::string> { "bfTeile", "bfArt0" }), namenVon (b));
        EXPECT_EQ (1, static_cast<int> (b.getProperty ("bfTeile")));
        EXPECT_EQ (7, static_cast<int> (b.getProperty ("bfArt0")));
    }

    // The number of parts is written as it stands, but the kinds stop at the two entries of bfArt:
    // -1 and 0 parts give no kind, 3 parts give the same two kinds as 2.
    const struct { int teile; std::vector<std::string> namen; } faelle[] {
        { -1, { "bfTeile" } }, { 0, { "bfTeile" } }, { 1, { "bfTeile", "bfArt0" } },
        { 2, { "bfTeile", "bfArt0", "bfArt1" } }, { 3, { "bfTeile", "bfArt0", "bfArt1" } },
    };
    for (const auto& f : faelle)
    {
        EbenenPlan p;
        p.bauformWahl.bfTeile = f.teile;
        p.bauformWahl.bfArt = { 2, 5 };
        // A fresh tree for each row, since kinds left over from the row before would falsify the
        // names.
        juce::ValueTree b ("R");
        kopfAlsObjekt (p, b);
        EXPECT_EQ (f.namen, namenVon (b)) << f.teile;
        if (f.teile >= 2)
        {
            EXPECT_EQ (5, static_cast<int> (b.getProperty ("bfArt1")));
        }
    }

    EbenenPlan p;
    p.vorschlag = 2;
    p.spielraum = 0.7f;
    // Mode 0 is a real mode and must be written. It appears in the expected names, so the default
    // is some other number.
    p.modusNr = 0;
    p.bpm = 128.0;
    p.pedal = true;
    p.genA = 0.25f;
    p.extrem = 0.5f;
    p.trennTief = 500.0f;
    p.trennHoch = 3500.0f;
    // Several digits and a negative entry show that the list is joined by commas without padding
    // or loss of sign.
    p.eltern = { 3, 14, -2 };
    p.mxAlter = 9;                      // not part of the head properties
    juce::ValueTree b ("R");
    kopfAlsObjekt (p, b);
    // The order is fixed by the writer; the build form stands between the frequencies and the
    // parents, also when other fields are left out.
    EXPECT_EQ ((std::vector<std::string> { "vorschlag", "spielraum", "modusNr", "bpm", "pedal", "genA", "extrem",
                                           "trennTief", "trennHoch", "bfTeile", "bfArt0", "eltern" }),
               namenVon (b));
    EXPECT_EQ (juce::String ("3,14,-2"), b.getProperty ("eltern").toString());
    EXPECT_TRUE (b.getProperty ("spielraum").isDouble());
    // The expected value is the widened float, as for the recipe; a plain 0.7 would differ in the
    // last digits.
    EXPECT_EQ (static_cast<double> (0.7f), static_cast<double> (b.getProperty ("spielraum")));
    EXPECT_TRUE (b.getProperty ("pedal").isBool());
}

TEST (PlanObjekte, ZeilenStuecke)
{
    // Builds the line of a default recipe with a single change, so each row below shows what that
    // change alone adds.
    const auto mit = [] (auto aendern) {
        KopieRezept k;
        aendern (k);
        return kopieText (k).toStdString();
    };
    // Fixed columns: the task padded to 16 characters, then source, position and length in 5, 6
    // and 5. The level follows, right-aligned.
    const std::string kopf = "anker           Orig Mitte norm ";
    const std::string ende = " {Mitt}";
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();

    // The rows probe where a part appears and how it is cut. An offset of 0.5 ms is left out while
    // 0.6 appears as +0ms; cents appear from 0.5 on either side but not at 0.4. Delay times lose
    // their fraction, 250.9 giving 250. NaN and 1e20 print as 0, because converting them to an
    // integer directly is undefined in C++. Role numbers outside the known ones fall back to norm
    // or voll.
    const struct { std::string erwartet; std::string text; } faelle[] {
        { kopf + "  -6.0dB " + ende, mit ([] (KopieRezept& k) { k.pegelDb = -6.0f; }) },
        { kopf + "   0.0dB -12  " + ende, mit ([] (KopieRezept& k) { k.zutatOktave = -12; }) },
        { kopf + "   0.0dB +12  " + ende, mit ([] (KopieRezept& k) { k.zutatOktave = 12; }) },
        { kopf + "   0.0dB " + ende, mit ([] (KopieRezept& k) { k.versatzMs = 0.5f; }) },
        { kopf + "   0.0dB +0ms " + ende, mit ([] (KopieRezept& k) { k.versatzMs = 0.6f; }) },
        { kopf + "   0.0dB -0.5ct " + ende, mit ([] (KopieRezept& k) { k.centTun = -0.5f; }) },
        { kopf + "   0.0dB +3.2ct " + ende, mit ([] (KopieRezept& k) { k.centTun = 3.24f; }) },
        { kopf + "   0.0dB " + ende, mit ([] (KopieRezept& k) { k.centTun = 0.4f; }) },
        { kopf + "   0.0dB  {Mitt/Fahn}", mit ([] (KopieRezept& k) { k.zeitRolle = 3; }) },
        { kopf + "   0.0dB  {Mitt/norm}", mit ([] (KopieRezept& k) { k.zeitRolle = -2; }) },
        { kopf + "   0.0dB  {voll/Ansc}", mit ([] (KopieRezept& k) { k.frequenzRolle = 9; k.zeitRolle = 1; }) },
        { kopf + "   0.0dB Delay 250ms " + ende, mit ([] (KopieRezept& k) { k.delayAn = true; k.delayMs = 250.9f; }) },
        { kopf + "   0.0dB Delay 0ms! " + ende,
          mit ([] (KopieRezept& k) { k.delayAn = true; k.vielDelay = true; k.delayMs = nan; }) },
        { kopf + "   0.0dB Delay 0ms " + ende, mit ([] (KopieRezept& k) { k.delayAn = true; k.delayMs = 1e20f; }) },
        { kopf + "   0.0dB rueck x2.50 hack1/32 " + ende,
          mit ([] (KopieRezept& k) { k.rueckwaerts = true; k.strecken = true; k.streckFaktor = 2.5f;
                                     // The raster is the divisor of the note value, so 32 prints
                                     // as 1/32.
                                     k.zerhacken = true; k.zerhackRaster = 32; }) },
        { "wolke           Elte ganz  lang   12.3dB [freeze 80ms] " + ende,
          mit ([] (KopieRezept& k) { k.aufgabe = 3; k.quelle = 1; k.lage = 7; k.laengenArt = 2; k.pegelDb = 12.34f;
                                     // The grain length is cut and not rounded, 80.7 to 80, while
                                     // the level keeps one decimal, 12.34 to 12.3.
                                     k.granCharakter = 2; k.kornMs = 80.7f; }) },
        { kopf + "   0.0dB Gate 125ms Gen 50% Glocke EAR CANDY KREUZEN " + ende,
          mit ([] (KopieRezept& k) { k.gateAn = true; k.gateRasterS = 0.125f; k.genStand = 0.5f; k.glockeAn = true;
                                     // Effect names follow the order of their flags, index 0
                                     // before index 4. The gate raster is held in seconds and
                                     // printed in milliseconds: 0.125 gives 125ms.
                                     k.fxAn[0] = true; k.fxAn[4] = true; }) },
        { kopf + "   0.0dB " + ende, mit ([] (KopieRezept& k) { k.genStand = 0.01f; }) },
    };
    for (const auto& f : faelle)
        EXPECT_EQ (f.erwartet, f.text);
}
} // namespace
