// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "content/OneShotTesthilfe.h"
#include "content/SampleVerweise.h"

namespace
{
using namespace kvo::preset;

// Members are initialised in the order of declaration, so temp must stay first and aussen must
// precede innen. Innen lies inside Aussen, so a file in it belongs to two library folders at once.
struct Ordner
{
    testhilfe::TempOrdner temp;
    juce::File werk = temp.datei ("Werk");
    juce::File aussen = temp.datei ("Bib").getChildFile ("Aussen");
    juce::File innen = aussen.getChildFile ("Innen");
    juce::File anderer = temp.datei ("Anderer");
    juce::File dritter = temp.datei ("Dritter");

    // The parent folder has to exist before the file is written. The content is just "x", so the
    // tests below tell x.wav from notiz.txt by the ending and not by audio data.
    juce::File lege (const juce::File& f)
    {
        f.getParentDirectory().createDirectory();
        f.replaceWithText ("x");
        return f;
    }
    juce::StringArray bib (std::initializer_list<juce::File> liste) const
    {
        juce::StringArray pfade;
        for (const auto& f : liste)
            pfade.add (f.getFullPathName());
        return pfade;
    }
};

TEST (SampleVerweise, VerweisFuerEineDatei)
{
    Ordner o;
    // No file is written in this test, so the references follow from paths alone. The outer folder
    // is listed first, yet a file in Innen must be named after the deeper one.
    const auto bib = o.bib ({ o.aussen, o.innen });
    EXPECT_EQ (sampleVerweisFuer (o.werk.getChildFile ("Drums/kick.wav"), o.werk, bib), "factory:Drums/kick.wav");
    EXPECT_EQ (sampleVerweisFuer (o.innen.getChildFile ("a/b.wav"), o.werk, bib), "lib:Innen/a/b.wav");
    EXPECT_EQ (sampleVerweisFuer (o.aussen.getChildFile ("c.wav"), o.werk, bib), "lib:Aussen/c.wav");
    const auto draussen = o.temp.datei ("frei.wav");
    EXPECT_EQ (sampleVerweisFuer (draussen, o.werk, bib), "user:" + draussen.getFullPathName());
    EXPECT_EQ (sampleVerweisFuer ({}, o.werk, bib), "");
    // Measured from the outer folder, Innen stays part of the path. A file outside the folder, or
    // an empty folder, gives an empty result.
    EXPECT_EQ (relativUnter (o.innen.getChildFile ("x/y.wav"), o.aussen), "Innen/x/y.wav");
    EXPECT_EQ (relativUnter (draussen, o.aussen), "");
    EXPECT_EQ (relativUnter (draussen, {}), "");
}

TEST (SampleVerweise, Aufloesen)
{
    Ordner o;
    const auto kick = o.lege (o.werk.getChildFile ("Drums/kick.wav"));
    // This file really exists beside Werk and Anderer. The rows with .. would reach it if paths
    // were merely joined, and they must stay unresolved.
    const auto x = o.lege (o.temp.datei ("x.wav"));
    const auto inLib = o.lege (o.anderer.getChildFile ("Samples/s.wav"));
    // With the unknown folder Weg, neither of the two z.wav files is chosen, while
    // lib:Anderer/z.wav names this one exactly. Samples/s.wav exists once, so it is found under
    // Anderer.
    const auto zweimal1 = o.lege (o.anderer.getChildFile ("z.wav"));
    const auto zweimal2 = o.lege (o.dritter.getChildFile ("z.wav"));
    const auto text = o.lege (o.temp.datei ("notiz.txt"));
    const auto bib = o.bib ({ o.anderer, o.dritter });
    const auto weg = "library folder \"Weg\" (not in the library on this computer)";

    const struct
    {
        const char* was;
        juce::String ref, abs;
        // Candidate paths handed in by the caller: the same path twice counts as one hit, two
        // different paths leave the reference unresolved.
        juce::StringArray namen;
        juce::File datei; // empty: not found
        // Both stay false when the reference itself leads to the file; no row sets both.
        bool perAbs, perName;
        // erwartet tells where the reference points, not what was found: in "absoluter Pfad" it
        // names fehlt.wav while datei is x.wav.
        juce::String erwartet, name;
    } faelle[] {
        { "factory", "factory:Drums/kick.wav", "", {}, kick, false, false, kick.getFullPathName(), "kick.wav" },
        { "factory ..", "factory:../x.wav", "", {}, {}, false, false,
          o.werk.getFullPathName() + "/../x.wav", "x.wav" },
        { "lib ..", "lib:Samples/../../x.wav", "", {}, {}, false, false, "library folder \"Samples\" (not in the library on this computer)", "x.wav" },
        { "lib anderswo", "lib:Weg/Samples/s.wav", "", {}, inLib, false, true, weg, "s.wav" },
        { "lib zweimal anderswo", "lib:Weg/z.wav", "", {}, {}, false, false, weg, "z.wav" },
        { "lib da", "lib:Anderer/z.wav", "", {}, zweimal1, false, false, zweimal1.getFullPathName(), "z.wav" },
        { "lib .. im Ordner", "lib:Anderer/../x.wav", "", {}, {}, false, false, "library folder \"Anderer\": ../x.wav", "x.wav" },
        { "absoluter Pfad", "factory:Drums/fehlt.wav", x.getFullPathName(), {}, x, true, false,
          o.werk.getChildFile ("Drums/fehlt.wav").getFullPathName(), "fehlt.wav" },
        { "user", "user:" + x.getFullPathName(), "", {}, x, false, false, x.getFullPathName(), "x.wav" },
        { "user Windows", "user:C:/Samples/x.wav", "C:\\Samples\\x.wav", {}, {}, false, false, "C:/Samples/x.wav", "" },
        { "kein Audio", "user:" + text.getFullPathName(), "", {}, {}, false, false, text.getFullPathName(), "notiz.txt" },
        { "Name", "lib:Weg/q.wav", "", juce::StringArray (x.getFullPathName(), x.getFullPathName()), x, false, true, weg, "q.wav" },
        { "zwei Namen", "lib:Weg/q.wav", "", juce::StringArray (x.getFullPathName(), kick.getFullPathName()), {}, false, false, weg, "q.wav" },
        { "nur abs", "", x.getFullPathName(), {}, x, true, false, x.getFullPathName(), "x.wav" },
    };
    for (const auto& fall : faelle)
    {
        SCOPED_TRACE (fall.was);
        const auto f = sampleVerweisAufloesen (fall.ref, fall.abs, o.werk, bib, fall.namen);
        EXPECT_EQ (f.gefunden, fall.datei != juce::File());
        EXPECT_EQ (f.datei, fall.datei);
        EXPECT_EQ (f.perAbsolutemPfad, fall.perAbs);
        EXPECT_EQ (f.perDateiname, fall.perName);
        EXPECT_EQ (f.erwartet, fall.erwartet);
        EXPECT_EQ (f.name, fall.name);
    }
}

TEST (SampleVerweise, DateiSuchen)
{
    Ordner o;
    const auto tief = o.lege (o.anderer.getChildFile ("a/b/c/ziel.wav"));
    o.lege (o.anderer.getChildFile ("ziel.txt"));
    EXPECT_EQ (dateiSuchen (o.anderer, "ziel.wav"), tief);
    // The file exists, but its ending is not an audio one, so the search passes it over.
    EXPECT_EQ (dateiSuchen (o.anderer, "ziel.txt"), juce::File());
    // As a pattern z*.wav would match ziel.wav, so the name must be taken literally. An empty name
    // or one with a folder part finds nothing either.
    EXPECT_EQ (dateiSuchen (o.anderer, "z*.wav"), juce::File());
    EXPECT_EQ (dateiSuchen (o.anderer, ""), juce::File());
    EXPECT_EQ (dateiSuchen (o.anderer, "c/ziel.wav"), juce::File());
    EXPECT_EQ (dateiSuchen (o.temp.datei ("gibtsnicht"), "ziel.wav"), juce::File());
}
} // namespace
