// SPDX-License-Identifier: GPL-3.0-or-later
#include <climits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Kern/Rezept/PlanerVokabeln.h"

namespace
{
using namespace kvo::rek;

// Pins the code-to-text tables and the engine tag of PlanerVokabeln, so that a reordered, renamed
// or missing entry fails here. One shared list holds a row for each lookup function, with its
// count and the expected texts in code order. Two tests walk that list: one asks for each valid
// code, the other for codes outside the range. The remaining tests stand alone and check the
// default gene weights and the reading of the tag.
struct Vokabel
{
    const char* name;
    // Points at the lookup under test. The noexcept belongs to the pointer, so a lookup that loses
    // its noexcept no longer compiles in the table.
    const char* (*nachschlagen) (int) noexcept;
    int anzahl;
    std::vector<std::string> eintraege;
};

// The stored keys and shown names, code by code; presets and level records depend on them.
const std::vector<Vokabel>& alleVokabeln()
{
    // Position is the code: in the first row "wolke" must come back for 3. Name and key rows of
    // one vocabulary share a count, but their texts may differ by more than case, as
    // "Rueckschnipsel" and "schnipsel" do.
    static const std::vector<Vokabel> v {
        { "aufgabeName", aufgabeName, anzahlAufgaben,
          { "anker", "oktave_schleife", "rueck_delay", "wolke", "stotter", "gran_delay", "knackig", "glitch" } },
        { "kornCharakterName", kornCharakterName, anzahlKornCharaktere,
          { "knackig", "wolke", "freeze", "streuung", "pendel" } },
        { "automationZielName", automationZielName, anzahlAutomationsZiele,
          { "Filterfahrt", "Wow", "Saettigung", "Oktave", "Huellkurve", "Delay" } },
        { "bauformName", bauformName, anzahlBauformen,
          { "SOLO", "CHOR", "RHYTHMUS", "BASS+GLOCKE", "FLAECHE", "GLITCH", "OHNE GRANULAR", "KLASSISCH" } },
        { "bauformSchluessel", bauformSchluessel, anzahlBauformen,
          { "solo", "chor", "rhythmus", "bassglocke", "flaeche", "glitch", "ohneGran", "klassisch" } },
        { "glitchName", glitchName, anzahlGlitchArten,
          { "Wirbel", "Bandstopp", "Bandstart", "Rueckschnipsel", "Tonsprung" } },
        { "glitchSchluessel", glitchSchluessel, anzahlGlitchArten,
          { "wirbel", "bandstopp", "bandstart", "schnipsel", "tonsprung" } },
        { "genName", genName, anzahlGene,
          { "HELL", "DUNKEL", "TIEF", "METALL", "RHYTHMUS", "SWELL", "BREIT", "VINTAGE" } },
        { "genSchluessel", genSchluessel, anzahlGene,
          { "hell", "dunkel", "tief", "metall", "rhythmus", "swell", "breit", "vintage" } },
        { "effektName", effektName, anzahlEffekte,
          { "EAR CANDY", "ENSEMBLE", "FILTER", "PUMPEN", "KREUZEN" } },
        { "effektSchluessel", effektSchluessel, anzahlEffekte,
          { "earcandy", "ensemble", "filter", "pumpen", "kreuzen" } },
        { "rezeptModusName", rezeptModusName, anzahlRezeptModi,
          { "MOVEMENT", "AMBIENT", "GLITCH", "BODY", "WEIRD", "RANDOM" } },
        { "rezeptModusSchluessel", rezeptModusSchluessel, anzahlRezeptModi,
          { "movement", "ambient", "glitch", "earcandy", "weird", "random" } },
        { "quellenName", quellenName, anzahlQuellen, { "Original", "Elternteil" } },
        { "lageName", lageName, anzahlLagen,
          { "Mitte", "links", "rechts", "breit", "halblinks", "halbrechts", "ganz links", "ganz rechts" } },
        { "laengenName", laengenName, anzahlLaengen, { "kurz", "normal", "lang" } },
        { "frequenzRollenName", frequenzRollenName, anzahlFrequenzRollen,
          { "Koerper", "Mitte", "Hoehe", "Luft", "voll" } },
        { "zeitRollenName", zeitRollenName, anzahlZeitRollen, { "normal", "Anschlag", "Koerper", "Fahne" } },
    };
    return v;
}

TEST (PlanerVokabeln, JederCodeHatSeinenText)
{
    for (const auto& v : alleVokabeln())
    {
        SCOPED_TRACE (v.name);
        // Must be an ASSERT: with a count larger than the list, the loop below would index past
        // the end of eintraege. A mismatch ends the whole test, so later vocabularies go unchecked
        // in that run.
        ASSERT_EQ (v.anzahl, static_cast<int> (v.eintraege.size()));
        for (int code = 0; code < v.anzahl; ++code)
            EXPECT_EQ (v.eintraege[static_cast<std::size_t> (code)], v.nachschlagen (code)) << "code " << code;
    }
}

TEST (PlanerVokabeln, IndexAusserhalbWirdGeklemmt)
{
    for (const auto& v : alleVokabeln())
    {
        SCOPED_TRACE (v.name);
        for (const int code : { -1, INT_MIN })
            EXPECT_EQ (v.eintraege.front(), v.nachschlagen (code)) << "code " << code;
        // The count itself is the first invalid code: with three lengths, laengenName (3) must
        // still give "lang".
        for (const int code : { v.anzahl, v.anzahl + 1, 99, INT_MAX })
            EXPECT_EQ (v.eintraege.back(), v.nachschlagen (code)) << "code " << code;
    }
    EXPECT_STREQ ("KLASSISCH", bauformName (99));
    // Mode 3 is shown as "BODY" but stored as "earcandy"; the key must not follow the shown name.
    EXPECT_STREQ ("earcandy", rezeptModusSchluessel (3));
}

TEST (PlanerVokabeln, StandardGenGewichteInGenReihenfolge)
{
    // Indexed by gene code, so TIEF (2) weighs 1.3 and BREIT (6) weighs 0. The comparison is
    // exact, without tolerance.
    const std::array<float, anzahlGene> erwartet { 0.6f, 1.0f, 1.3f, 1.0f, 0.54f, 0.6f, 0.0f, 0.9f };
    EXPECT_EQ (erwartet, genGewichtStandard());
    // Equal addresses show that each call returns a reference to the same array, not to a fresh
    // one.
    EXPECT_EQ (&genGewichtStandard(), &genGewichtStandard());
}

TEST (PlanerVokabeln, MotorKennungLiestSichSelbst)
{
    // The literal ties the tag to generation 30, so raising motorGeneration means changing this
    // line too.
    EXPECT_EQ (juce::String ("f30"), motorKennung());
    EXPECT_EQ (motorGeneration, leseMotorKennung (motorKennung()));
}

TEST (PlanerVokabeln, LeseMotorKennung)
{
    // Accepted is an optional lowercase f followed by one to nine digits, with whitespace allowed
    // only around the whole; anything else gives -1. The limit counts digits, not value:
    // "f0000000030" has ten and fails although it would mean 30, and "f2147483647" fails although
    // it fits an int.
    const struct
    {
        const char* kennung;
        int erwartet;
    } faelle[] {
        { "f30", 30 },
        { "30", 30 },
        { " f30 ", 30 },
        { "\tf30\n", 30 },
        { "f0", 0 },
        { "f007", 7 },
        { "f999999999", 999999999 },
        { "", -1 },
        { "   ", -1 },
        { "f", -1 },
        { "F30", -1 },
        { "f-3", -1 },
        { "-30", -1 },
        { "+30", -1 },
        { "ff30", -1 },
        { "f3a", -1 },
        { "f 30", -1 },
        { "f30.0", -1 },
        { "f99999999999", -1 },
        { "f2147483647", -1 },
        { "f0000000030", -1 },
    };
    for (const auto& f : faelle)
        EXPECT_EQ (f.erwartet, leseMotorKennung (juce::String (f.kennung))) << '"' << f.kennung << '"';

    // Digits of other scripts are not decimal digits of the tag.
    EXPECT_EQ (-1, leseMotorKennung (juce::String (juce::CharPointer_UTF8 ("f\xd9\xa3\xd9\xa0"))));
}
} // namespace
