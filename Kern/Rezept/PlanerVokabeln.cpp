// SPDX-License-Identifier: GPL-3.0-or-later
#include "Kern/Rezept/PlanerVokabeln.h"

namespace kvo::rek
{
namespace
{
// Translates the planner's integer codes into fixed texts and converts the engine tag to and from
// its number. Each name function passes its table to one shared template, which deduces the length
// from the array and clamps the code, so an out-of-range code from a stored recipe still yields a
// text. The position in a table is the code itself, which ties the order of entries to the
// constants in the header. Apart from the two tag functions, which build or read a juce::String,
// everything here hands out constant data.
template <std::size_t N>
const char* nachgeschlagen (const char* const (&tabelle)[N], int code) noexcept
{
    static_assert (N > 0);
    if (code < 0)
        return tabelle[0];
    // The cast is sound only because negative codes have already returned; a negative int would
    // otherwise turn into a huge unsigned value.
    if (static_cast<std::size_t> (code) >= N)
        return tabelle[N - 1];
    return tabelle[static_cast<std::size_t> (code)];
}

// Entries follow the constants in namespace aufgabe: code 2 is rueckDelay and reads "rueck_delay".
// A new task goes at the end, or existing codes change their text.
constexpr const char* aufgaben[] { "anker", "oktave_schleife", "rueck_delay", "wolke",
                                   "stotter", "gran_delay", "knackig", "glitch" };
constexpr const char* kornCharaktere[] { "knackig", "wolke", "freeze", "streuung", "pendel" };
constexpr const char* automationsZiele[] { "Filterfahrt", "Wow", "Saettigung",
                                           "Oktave", "Huellkurve", "Delay" };
constexpr const char* bauformNamen[] { "SOLO", "CHOR", "RHYTHMUS", "BASS+GLOCKE",
                                       "FLAECHE", "GLITCH", "OHNE GRANULAR", "KLASSISCH" };
// Runs parallel to bauformNamen: the same code must mean the same form in both. The trailing
// underscore keeps the table apart from the function bauformSchluessel, whose name would otherwise
// be ambiguous in its body.
constexpr const char* bauformSchluessel_[] { "solo", "chor", "rhythmus", "bassglocke",
                                             "flaeche", "glitch", "ohneGran", "klassisch" };
constexpr const char* glitchNamen[] { "Wirbel", "Bandstopp", "Bandstart", "Rueckschnipsel", "Tonsprung" };
constexpr const char* glitchSchluessel_[] { "wirbel", "bandstopp", "bandstart", "schnipsel", "tonsprung" };
constexpr const char* genNamen[] { "HELL", "DUNKEL", "TIEF", "METALL",
                                   "RHYTHMUS", "SWELL", "BREIT", "VINTAGE" };
constexpr const char* genSchluessel_[] { "hell", "dunkel", "tief", "metall",
                                         "rhythmus", "swell", "breit", "vintage" };
constexpr const char* effektNamen[] { "EAR CANDY", "ENSEMBLE", "FILTER", "PUMPEN", "KREUZEN" };
constexpr const char* effektSchluessel_[] { "earcandy", "ensemble", "filter", "pumpen", "kreuzen" };
constexpr const char* modusNamen[] { "MOVEMENT", "AMBIENT", "GLITCH", "BODY", "WEIRD", "RANDOM" };
// BODY keeps the key of its older name; the recipe's per-mode keys are built from it.
constexpr const char* modusSchluessel[] { "movement", "ambient", "glitch", "earcandy", "weird", "random" };
// Code 1 is the value registerNachfuehren tests for before it looks up a parent copy.
constexpr const char* quellen[] { "Original", "Elternteil" };
constexpr const char* lagen[] { "Mitte", "links", "rechts", "breit",
                                "halblinks", "halbrechts", "ganz links", "ganz rechts" };
// Same order as the length kinds rolled in laengenWuerfeln: 0, 1, 2.
constexpr const char* laengen[] { "kurz", "normal", "lang" };
constexpr const char* frequenzRollen[] { "Koerper", "Mitte", "Hoehe", "Luft", "voll" };
constexpr const char* zeitRollen[] { "normal", "Anschlag", "Koerper", "Fahne" };

// These checks tie each table to its count, so a forgotten entry, or a missing comma that fuses
// two literals, stops the build. They do not notice swapped entries.
static_assert (std::size (aufgaben) == anzahlAufgaben);
static_assert (std::size (kornCharaktere) == anzahlKornCharaktere);
static_assert (std::size (automationsZiele) == anzahlAutomationsZiele);
static_assert (std::size (bauformNamen) == anzahlBauformen && std::size (bauformSchluessel_) == anzahlBauformen);
static_assert (std::size (glitchNamen) == anzahlGlitchArten && std::size (glitchSchluessel_) == anzahlGlitchArten);
static_assert (std::size (genNamen) == anzahlGene && std::size (genSchluessel_) == anzahlGene);
static_assert (std::size (effektNamen) == anzahlEffekte && std::size (effektSchluessel_) == anzahlEffekte);
static_assert (std::size (modusNamen) == anzahlRezeptModi && std::size (modusSchluessel) == anzahlRezeptModi);
static_assert (std::size (quellen) == anzahlQuellen);
static_assert (std::size (lagen) == anzahlLagen);
static_assert (std::size (laengen) == anzahlLaengen);
static_assert (std::size (frequenzRollen) == anzahlFrequenzRollen);
static_assert (std::size (zeitRollen) == anzahlZeitRollen);

// One weight per gene in the order of genNamen. They add up to 5.94 rather than 1, so a share
// comes from dividing by the sum: DUNKEL has 1.0 / 5.94, about 17 percent. BREIT has weight zero.
constexpr std::array<float, anzahlGene> genGewichte { 0.6f, 1.0f, 1.3f, 1.0f, 0.54f, 0.6f, 0.0f, 0.9f };

// Nine digits always fit a 32-bit int; longer tags are rejected rather than wrapped.
constexpr int hoechsteZiffernZahl = 9;
} // namespace

const char* aufgabeName (int code) noexcept { return nachgeschlagen (aufgaben, code); }
const char* kornCharakterName (int code) noexcept { return nachgeschlagen (kornCharaktere, code); }
const char* automationZielName (int code) noexcept { return nachgeschlagen (automationsZiele, code); }
const char* bauformName (int code) noexcept { return nachgeschlagen (bauformNamen, code); }
const char* bauformSchluessel (int code) noexcept { return nachgeschlagen (bauformSchluessel_, code); }
const char* glitchName (int code) noexcept { return nachgeschlagen (glitchNamen, code); }
const char* glitchSchluessel (int code) noexcept { return nachgeschlagen (glitchSchluessel_, code); }
const char* genName (int code) noexcept { return nachgeschlagen (genNamen, code); }
const char* genSchluessel (int code) noexcept { return nachgeschlagen (genSchluessel_, code); }
const char* effektName (int code) noexcept { return nachgeschlagen (effektNamen, code); }
const char* effektSchluessel (int code) noexcept { return nachgeschlagen (effektSchluessel_, code); }
const char* rezeptModusName (int code) noexcept { return nachgeschlagen (modusNamen, code); }
const char* rezeptModusSchluessel (int code) noexcept { return nachgeschlagen (modusSchluessel, code); }
const char* quellenName (int code) noexcept { return nachgeschlagen (quellen, code); }
const char* lageName (int code) noexcept { return nachgeschlagen (lagen, code); }
const char* laengenName (int code) noexcept { return nachgeschlagen (laengen, code); }
const char* frequenzRollenName (int code) noexcept { return nachgeschlagen (frequenzRollen, code); }
const char* zeitRollenName (int code) noexcept { return nachgeschlagen (zeitRollen, code); }

// Returns a reference to the constant table itself, valid for the whole program run.
const std::array<float, anzahlGene>& genGewichtStandard() noexcept { return genGewichte; }

juce::String motorKennung()
{
    // Built from the constant, so raising motorGeneration changes the tag as well; 30 gives "f30".
    return "f" + juce::String (motorGeneration);
}

int leseMotorKennung (const juce::String& kennung)
{
    // Blanks go first so that the prefix test sees the real start. Only one lower-case f is
    // removed: "F30" and "f 30" both end at the digit test with -1.
    auto rest = kennung.trim();
    if (rest.startsWithChar ('f'))
        rest = rest.substring (1);

    // Measured after the prefix is gone, so a lone "f" counts as empty. The limit covers leading
    // zeros too: "030" reads as 30, but ten digits are refused whatever their value.
    const int laenge = rest.length();
    if (laenge == 0 || laenge > hoechsteZiffernZahl)
        return -1;

    int wert = 0;
    for (auto p = rest.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto zeichen = *p;
        // Accepts only the ASCII digits. A sign is refused as well, so -1 cannot come from a
        // parsed number and stays unambiguous as the failure value.
        if (zeichen < '0' || zeichen > '9')
            return -1;
        // Shifts the digits read so far by one place: "30" goes from 0 to 3 to 30. With nine
        // digits the largest result is 999999999, which fits an int.
        wert = wert * 10 + static_cast<int> (zeichen - '0');
    }
    return wert;
}
} // namespace kvo::rek
