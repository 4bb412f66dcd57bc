// SPDX-License-Identifier: GPL-3.0-or-later
#include "webui/EditorTakt.h"

#include <atomic>

#include <utility>

namespace kvo::web
{
// Turns the caller's flags and clock readings into one tick's decisions without touching a window.
// The state lives in the caller's structs and counters, which the functions update by reference,
// while the returned step says what to apply. Only the audio source is process-wide, held in an
// atomic pointer.
std::optional<int> breiteFaellig (int& gewuenscht, double seit, double jetzt)
{
    if (gewuenscht <= 0 || jetzt - seit < breiteRuheMs)
        return std::nullopt;
    // Reading and zeroing together hand each request out once; the next tick finds 0 and returns
    // nothing.
    return std::exchange (gewuenscht, 0);
}

NotfallSchritt notfallSchritt (NotfallStand& s, bool seiteBereit, bool zeigt, bool netzDa, bool notfallText,
                               double seitStart)
{
    NotfallSchritt r;
    if (! seiteBereit && ! s.aktiv && zeigt && netzDa && (notfallText || seitStart > notfallNachMs))
    {
        s.aktiv = true;
        s.takte = 0;
        r.gestartet = true;
    }
    // No else here: the starting tick already counts as tick 1 and sets the view to false. Ticks 1
    // to 59 give false, 60 true, 61 false again.
    if (s.aktiv && netzDa)
    {
        // The view keeps one tick in 60 to come up late.
        ++s.takte;
        r.netzSichtbar = s.takte % notfallVersuchAlle == 0;
    }
    return r;
}

SichtSchritt sichtSchritt (SichtStand& s, bool g, bool peerDa, bool netzSichtbar, bool notfallAktiv, bool brueckeDa,
                           const std::function<bool()>& verdecktTest)
{
    SichtSchritt r;
    if (g)
    {
        // The counter keeps its value while the editor is not showing, and the last test result
        // stands between tests.
        if (++s.verdecktTakt >= verdecktAlle)
        {
            s.verdecktTakt = 0;
            if (peerDa && verdecktTest)
                s.verdeckt = verdecktTest();
        }
    }
    else
        s.verdeckt = false;
    r.sichtbar = g && ! s.verdeckt;

    // "Hidden" goes out only while the view is still visible, and before the step below hides it.
    if (! r.sichtbar && (! s.sichtbarGemeldet || s.sichtbarWert) && netzSichtbar)
    {
        r.meldungen.push_back (false);
        s.sichtbarWert = false;
        s.sichtbarGemeldet = true;
    }
    // An occluded window keeps its view; a hidden or minimised one hides it.
    if (! notfallAktiv && netzSichtbar != g)
        r.netzSichtbar = g;
    if (r.sichtbar && ! (s.sichtbarGemeldet && s.sichtbarWert))
    {
        r.meldungen.push_back (true);
        // The page had been told "hidden": it gets the full state again.
        r.bereitReset = s.sichtbarGemeldet && brueckeDa;
        // Set last, because bereitReset above needs the old flag: a very first "visible" message
        // asks for no reset.
        s.sichtbarWert = s.sichtbarGemeldet = true;
    }
    return r;
}

void sichtBeiBereit (SichtStand& s, bool netzSichtbar)
{
    if (netzSichtbar)
        s.sichtbarGemeldet = false;
    else
    {
        // Counting as told "hidden" makes the next visible tick send true and ask for the reset.
        s.sichtbarWert = false;
        s.sichtbarGemeldet = true;
    }
}

bool presetFaellig (bool wartet, double seit, double jetzt, bool vorladenLaeuft)
{
    // With the preload still running, 4000 ms after seit still waits and 4001 ms is due.
    return wartet && ! (vorladenLaeuft && jetzt - seit <= presetGeduldMs);
}

juce::String presetHinweis (bool geladen, int fehlend)
{
    if (! geladen)
        return "Preset could not be loaded.";
    if (fehlend > 0)
        return juce::String (fehlend) + " one-shot(s) missing.";
    return {};
}

juce::File naechstesPreset (const std::vector<std::vector<juce::File>>& listen, const juce::File& pfad)
{
    // A match in last place has no successor, so the search goes on in the next list. Writing i +
    // 1 also keeps an empty list from wrapping below zero.
    for (const auto& liste : listen)
        for (std::size_t i = 0; i + 1 < liste.size(); ++i)
            if (liste[i].getFullPathName().equalsIgnoreCase (pfad.getFullPathName()))
                return liste[i + 1];
    return {};
}

namespace
{
std::atomic<AudioLageQuelle> audioQuelle { nullptr };
} // namespace

void audioLageQuelleSetzen (AudioLageQuelle quelle) { audioQuelle.store (quelle); }

std::optional<AudioLage> audioLageHolen()
{
    // Loaded once, so the null test and the call use the same pointer.
    const auto quelle = audioQuelle.load();
    return quelle != nullptr ? quelle() : std::nullopt;
}

bool audioZeileFaellig (int& zaehler)
{
    if (++zaehler <= 149)
        return false;
    zaehler = 0;
    return true;
}

juce::String audioZeile (const AudioLage& a)
{
    return "AUDIO " + a.typ + " | " + a.name + " | " + juce::String (juce::roundToInt (a.rate)) + " Hz | Puffer "
           + juce::String (a.puffer) + " | Latenz aus " + juce::String (a.latenz) + " | Aussetzer "
           + juce::String (a.aussetzer) + " | Last " + juce::String (a.last * 100.0, 1) + " %";
}
} // namespace kvo::web
