// The web editor's tick rules, apart from any window: the width store, the help screen when the
// page never reports ready, the page's visibility, the waiting preset load, the navigation
// refresh and the stand-alone audio line. The editor and the bridge apply what they decide.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace kvo::web
{
inline constexpr double breiteRuheMs = 1000.0;
inline constexpr double notfallNachMs = 30000.0;
inline constexpr int notfallVersuchAlle = 60;
inline constexpr int verdecktAlle = 8;
inline constexpr double presetGeduldMs = 4000.0;

// VORNA_NOTFALLTEXT counts only as exactly "1".
inline bool notfallTextGesetzt (const juce::String& wert) { return wert == "1"; }

// The width to store now (once it stood still for a second), which clears the request.
std::optional<int> breiteFaellig (int& gewuenscht, double seit, double jetzt);

struct NotfallStand
{
    bool aktiv = false;
    int takte = 0;
};
struct NotfallSchritt
{
    bool gestartet = false;           // hide the view and repaint
    std::optional<bool> netzSichtbar; // while the help screen runs: the view's one tick in 60
};
NotfallSchritt notfallSchritt (NotfallStand& s, bool seiteBereit, bool zeigt, bool netzDa, bool notfallText,
                               double seitStart);

struct SichtStand
{
    bool sichtbarWert = false;
    bool sichtbarGemeldet = false;
    int verdecktTakt = 0;
    bool verdeckt = false;
};
struct SichtSchritt
{
    bool sichtbar = true;
    std::vector<bool> meldungen;      // vornaSichtbar values to send, in order
    bool bereitReset = false;
    std::optional<bool> netzSichtbar; // the view's new visibility
};
// One tick's visibility step; g is the editor's showing test, `verdecktTest` the occlusion test
// of its window (asked every eighth showing tick).
SichtSchritt sichtSchritt (SichtStand& s, bool g, bool peerDa, bool netzSichtbar, bool notfallAktiv, bool brueckeDa,
                           const std::function<bool()>& verdecktTest);
// The editor's listener on "bereit": a visible view is told again, a hidden one counts as told.
void sichtBeiBereit (SichtStand& s, bool netzSichtbar);

// The waiting preset load: due once the preload is done, or after 4000 ms anyway.
bool presetFaellig (bool wartet, double seit, double jetzt, bool vorladenLaeuft);
// The status text after a preset load; empty when there is nothing to say.
juce::String presetHinweis (bool geladen, int fehlend);
// The preset after `pfad` in the first list that holds it with one behind it (paths compared
// ignoring case); none otherwise.
juce::File naechstesPreset (const std::vector<std::vector<juce::File>>& listen, const juce::File& pfad);

// The navigation keys are resent once the refresh is due and the dive is not busy.
inline bool nachfassenFaellig (bool nachfassen, double um, double jetzt, bool beschaeftigt)
{
    return nachfassen && jetzt >= um && ! beschaeftigt;
}

// The stand-alone program's audio line for the timing log.
struct AudioLage
{
    juce::String typ, name;
    double rate = 0.0;
    int puffer = 0, latenz = 0, aussetzer = 0;
    double last = 0.0; // 0..1
};
juce::String audioZeile (const AudioLage& a);
/** The open audio device of the stand-alone program, or none; the program registers the source,
    the plug-in has none. */
using AudioLageQuelle = std::optional<AudioLage> (*)();
void audioLageQuelleSetzen (AudioLageQuelle quelle);
std::optional<AudioLage> audioLageHolen();
/** The process-wide tick count of the audio line: true on every 150th tick. */
bool audioZeileFaellig (int& zaehler);
} // namespace kvo::web
