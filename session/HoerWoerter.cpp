// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/HoerWoerter.h"

#include "Kern/Ebenen/ModusZiele.h"

// Turns the session's numbers into fixed words: mode and category become a run key, a vote becomes
// a judgement word, and the reason tags come from one shared table.
juce::String hoerKategorieName (int kategorie)
{
    static constexpr const char* namen[anzahlHoerKategorien] { "KEYS", "PLUCK/BELL", "PAD", "SYNTH/LEAD" };
    return namen[juce::jlimit (0, anzahlHoerKategorien - 1, kategorie)];
}

// rundeAnwenden compares these keys as text and zaehler is looked up by them, so a reworded name
// no longer matches round objects that use the old one.
juce::String durchlaufSchluessel (int modus, int kategorie)
{
    return juce::String (kvo::rek::mk::modusName (modus)) + "|" + hoerKategorieName (kategorie);
}

juce::String vielfaltName (int stimme, const juce::String& kriterium)
{
    // Just this criterion tells -1 from anything lower; otherwise both give "nein".
    if (kriterium == "vielfalt")
        return stimme >= 1 ? "gut_anders" : stimme == 0 ? "offen" : stimme == -1 ? "zu_aehnlich" : "zu_weit";
    return stimme >= 1 ? "ja" : stimme == 0 ? "offen" : "nein";
}

const std::vector<std::pair<juce::String, juce::String>>& gruendeText()
{
    // Built on the first call and kept, so the returned reference stays valid.
    static const std::vector<std::pair<juce::String, juce::String>> liste {
        { "uebersteuert", "overdriven / too much saturation" },
        { "flach", "too flat / no body" },
        { "koernig", "too grainy" },
        { "verstimmt", "out of tune" },
        { "hell", "too bright" },
        { "matschig", "muddy / too much bass" },
        { "leise", "too quiet" },
        { "schief", "too far left/right" },
        { "schwester", "sister was better" },
        { "aehnlich", "too similar to before" },
        { "richtiggut", "really good - I'd work with this" },
        { "knackt", "clicks / crackles" },
    };
    return liste;
}
