// SPDX-License-Identifier: GPL-3.0-or-later
#include "Kern/Ebenen/ModusZiele.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

namespace kvo::rek::mk
{
namespace
{
// Its value is never used as a bound: basisTafel() looks at mitVon and mitBis first, so a row with
// false gets offenUnten or offenOben whatever number stands there.
constexpr double offen = 0.0; // placeholder in the tables below, replaced by the open bound
// Mode numbers are not contiguous: 0 to 5 and then 101. Code that walks the modes has to use
// alleModi or treat this one separately, as the 0 to 4 loop in leiteAb() does.
constexpr int pedal = 101;
constexpr std::array<int, 7> alleModi { 0, 1, 2, 3, 4, 5, pedal };

// Compared against a limit rather than for equality with offenUnten, so anything at or below
// -1e299 counts as unbounded. The limit must stay between the sentinel and the real feature
// values.
bool untenOffen (double v) { return v <= -1e299; }
bool obenOffen (double v) { return v >= 1e299; }

// One hard target of one mode. The rows of a mode keep their table order through basisTafel(),
// leiteAb() and the final comparison list. The feature name must match a name from
// Merkmale::liste() exactly, because wertVon() answers 0 for an unknown one instead of reporting
// it.
struct Zeile
{
    int modus;
    const char* merkmal;
    bool mitVon;
    double von;
    bool mitBis;
    double bis;
    const char* text;
};

// true/false say whether the bound is given; an open one becomes +-1e300.
constexpr Zeile basisZeilen[] = {
    { pedal, "ueber4k_anteil", false, offen, true, 0.001, "dunkel: ueber 4 kHz fast nichts" },
    { pedal, "am_langsam_db", true, 4.0, false, offen, "atmet langsam" },
    { pedal, "tonal_anteil", true, 0.6, false, offen, "eine Tonklasse traegt (Tonart egal)" },
    { pedal, "tonklassen_streuung", false, offen, true, 1.6, "harmonisch konzentriert" },
    { pedal, "hoehen_dekorr", true, 0.9, false, offen, "breit verchort" },
    { 4, "tonklassen_streuung", true, 2.2, false, offen, "harmonisch verstreut" },
    { 4, "grundton_anteil", false, offen, true, 0.4, "Grundton tritt zurueck" },
    { 4, "spitzenfaktor_db", true, 20.0, false, offen, "zackig" },
    { 4, "anstieg_ms", true, 800.0, false, offen, "schaelt sich langsam heraus" },
    { 4, "hoehen_dekorr", true, 0.9, false, offen, "falscher Raum" },
    { 4, "klarer_ton", true, 0.3, true, 0.7, "Tonhoehe stellenweise weg" },
    { 0, "am_rhythmisch_db", true, 4.0, false, offen, "rhythmisch (Stottern, Gate)" },
    { 0, "am_koernig_db", true, 2.6, false, offen, "koernig" },
    { 0, "halten80_db", true, -12.0, false, offen, "haelt bis zum Ende" },
    { 0, "anstieg_ms", false, offen, true, 150.0, "schneller Anstieg" },
    { 0, "am_langsam_db", false, offen, true, 3.5, "pumpt nicht (das tut GLITCH)" },
    { 0, "hell_schwanken", false, offen, true, 2.0, "Farbe bleibt ruhig (GLITCH flackert)" },
    { 0, "tonklassen_streuung", false, offen, true, 1.4, "tonal" },
    { 0, "klarer_ton", true, 0.97, false, offen, "klare Tonhoehe" },
    { 0, "wow_cent", false, offen, true, 20.0, "kaum Leiern" },
    { 2, "am_rhythmisch_db", true, 4.5, false, offen, "Stottern/Gate" },
    { 2, "am_langsam_db", true, 5.0, false, offen, "Pumpen" },
    { 2, "am_koernig_db", true, 2.5, false, offen, "koernig" },
    { 2, "anschlaege_s", true, 8.0, true, 14.0, "Anschlaege" },
    { 2, "anstieg_ms", false, offen, true, 350.0, "schnell da" },
    { 2, "halten80_db", true, -10.0, false, offen, "Bewegung traegt bis zum Ende" },
    { 2, "grundton_anteil", true, 0.75, false, offen, "rhythmisch, nicht harmonisch zerstoert" },
    { 2, "tonklassen_streuung", false, offen, true, 1.4, "tonal" },
    { 1, "halten80_db", true, -28.9, true, -27.38, "klingt aus wie Ambient" },
    { 1, "hell_schwanken", true, 4.11, false, offen, "Klangfarbe wandert" },
    { 1, "anschlaege_s", false, offen, true, 7.45, "wenige Kanten" },
    { 1, "hoehen_dekorr", false, offen, true, 0.311, "Hoehen eher zusammen, kein Weitraum" },
    { 3, "klarer_ton", true, 0.97, false, offen, "klare Tonhoehe" },
    { 3, "tonal_anteil", true, 0.84, false, offen, "eine Tonklasse traegt" },
    { 3, "tonklassen_streuung", false, offen, true, 0.83, "harmonisch konzentriert" },
    { 3, "ueber4k_anteil", false, offen, true, 0.001, "dunkel" },
    { 3, "schwerpunkt_zu_grundton", false, offen, true, 1.5, "dunkel, nah am Grundton" },
    { 3, "wow_cent", true, 8.0, true, 15.0, "sanftes Band-Leiern" },
    { 3, "spitzenfaktor_db", false, offen, true, 12.0, "dicht" },
    { 3, "hell_schwanken", false, offen, true, 0.5, "ruhige Farbe" },
    { 3, "am_koernig_db", false, offen, true, 1.0, "keine Koerner" },
};

// A soft target has only a lower bound; zielTabelle() sets the upper one to offenOben. It carries
// no mode because the same rows are offered to several modes.
struct WeichZeile
{
    const char* merkmal;
    double von;
    const char* text;
};

constexpr WeichZeile weichZeilen[] = {
    { "hoehen_dekorr", 0.64, "Texture-Grundton: breitere Hoehen" },
    { "anschlaege_s", 7.7, "Texture-Grundton: mehr kleine Ereignisse" },
    { "am_koernig_db", 0.88, "Texture-Grundton: etwas Koernung (schwach belegt)" },
};

// One reference sound with its measured values. The values are matched to features by position
// alone, so a change to the order or number of fields in Merkmale::felder() needs the same change
// in every row. A row with too few numbers still compiles and is filled up with zeros.
struct VorbildZeile
{
    const char* name;
    int modus;
    // False keeps the sound in vorbildKlaenge() but out of spanneVon(), so it moves no target.
    // MOVEMENT and TEXTURE PAD are such rows, which leaves mode 0 with two counted sounds.
    bool zaehlt;
    std::array<double, Merkmale::anzahl> werte; // in feature order
};

const VorbildZeile vorbildZeilen[] = {
    { "ARPEGIO PAD", 2, true, { 49, -7.1931, 0.9486, 0.7274, 0.8471, 11.3839, 1.4092, 0.7869, 0.8784, 11.4641, 5.9135, 8.9533, 5.8118, 2.6209, 11.6259, 296.3473, 1.1327, 0, 0 } },
    { "AMBIENT AUSKLANG", 1, true, { 134, -27.3841, -0.8692, 0.31, 0.8148, 7.2932, 2.6754, 1.4542, 0.1703, 30.202, 4.1155, 2.2326, 1.7497, 1.168, 6.8371, 893.6975, 3.4159, 0, 0 } },
    { "AMBIENT", 1, true, { 1396, -28.8965, 0.9944, 0.167, 0.9684, 19.5562, 1.9596, 0.9476, 0.8622, 16.4031, 4.4948, 1.87, 3.9199, 2.2014, 7.4466, 606.5018, 2.3182, 0, 0 } },
    { "PEDAL", pedal, true, { 731, -35.4691, -0.096, 0.9898, 0.7075, 29.1983, 4.3526, 1.5139, 0.0221, 19.7417, 3.0318, 4.7522, 3.6241, 1.9746, 9.0678, 407.2513, 1.5566, 0.7249, 0 } },
    { "ANALOG GLIDE", 3, true, { 127, -27.2945, 0.0293, 0.8826, 0.9677, 7.6892, 0, 0.8206, 0.8474, 16.1685, 3.8391, 2.4251, 1.6335, 0.8323, 11.8805, 356.3795, 1.3622, 0.8474, 0 } },
    { "ANALOG MOVEMENT", 3, true, { 528, -45.6601, 0.9689, 0.2232, 1, 7.6556, 0, 0.5839, 0.9013, 14.3295, 3.1457, 2.5377, 2.4818, 1.344, 9.2269, 270.8959, 1.0354, 0.9013, 0 } },
    { "FIRST", 3, true, { 452, -8.8568, 0.9887, 0.0278, 1, 14.6527, 0.3589, 0.6324, 0.8837, 10.2006, 0.2676, 3.3024, 1.7641, 0.7716, 0.5384, 265.0639, 1.0131, 0.8837, 0 } },
    { "GLITCHY", 2, true, { 343, -9.6407, 0.0667, 0.9275, 0.9929, 19.6085, 0.1746, 1.3269, 0.7658, 17.2884, 2.2477, 5.2872, 4.9204, 2.9871, 8.0293, 559.3657, 2.138, 0, 0 } },
    { "MOVEMENT", 0, false, { 86, -14.8009, 0.5157, 0.3442, 1, 15.9835, 0, 0.9707, 0.8329, 13.0153, 0.7148, 2.3707, 2.5079, 1.3238, 0.1694, 516.0007, 1.9723, 0, 0 } },
    { "WEIRD TON", 4, true, { 633, -29.2049, 0.0639, 0.905, 0.9584, 3.9347, 0.406, 1.9284, 0.4688, 24.2898, 4.6995, 3.8186, 4.1926, 1.7306, 11.3683, 1055.6108, 4.0348, 0, 0 } },
    { "PLUMIRAN", 0, true, { 391, -16.062, 0.7553, 0.7767, 0.9861, 28.7068, 3.923, 1.0974, 0.755, 13.4993, 0.5144, 1.3548, 8.9243, 2.8075, 9.2725, 523.2146, 1.9999, 0, 0 } },
    { "STUTTER PIANO", 0, true, { 2, -11.7449, 0.387, 0.5704, 0.9969, 4.0946, 1.7943, 1.0471, 0.8197, 18.9557, 1.1494, 2.6042, 4.0956, 2.8825, 15.2512, 1065.8917, 4.0741, 0.8197, 0 } },
    { "TEXTURE PAD", 0, false, { 21, -22.5871, 0.0612, 0.5438, 0.9813, 28.406, 0.3375, 1.6713, 0.6395, 16.2819, 4.1866, 2.1921, 1.9027, 1.2231, 17.0435, 194.2075, 0.7423, 0, 0 } },
    { "VERY WEIRD", 4, true, { 2251, -22.3563, -0.1694, 0.9953, 0.3456, 68.3155, 3.2354, 2.6041, 0.0634, 22.1741, 4.7521, 2.6836, 4.3461, 2.6782, 12.1327, 1910.1515, 7.3011, 0, 0 } },
    { "WATER TEXTURE", 4, true, { 1366, -19.1781, 0.082, 0.8213, 0.855, 14.5568, 0.5657, 1.9515, 0.6515, 19.2453, 3.349, 2.0633, 2.389, 1.3893, 14.8972, 244.8202, 0.9358, 0, 0 } },
};

// Shares of a whole, bounded by 1: an upper bound at 1 or above bounds nothing.
bool istAnteil (const std::string& merkmal)
{
    // A new feature that cannot exceed 1 belongs in this list; otherwise widening can leave it
    // with an upper bound above 1 that looks like a real limit.
    for (const char* a : { "korrelation_lr", "hoehen_dekorr", "klarer_ton", "grundton_anteil", "tonal_anteil",
                           "ueber4k_anteil" })
        if (merkmal == a)
            return true;
    return false;
}

// The value of a named feature; 0 for a name that is not one.
double wertVon (const std::vector<std::pair<std::string, double>>& liste, const std::string& merkmal)
{
    for (const auto& [name, wert] : liste)
        if (name == merkmal)
            return wert;
    return 0.0;
}

// Gives the lookups something to return by reference for an unknown mode; a temporary vector would
// dangle.
const std::vector<Ziel>& leer()
{
    static const std::vector<Ziel> l;
    return l;
}

// Groups the flat rows by mode. Mode 5 has no rows and so no entry, which zielTexte() turns into
// the empty list.
const std::map<int, std::vector<Ziel>>& basisTafel()
{
    static const std::map<int, std::vector<Ziel>> tafel = []
    {
        std::map<int, std::vector<Ziel>> t;
        for (const auto& z : basisZeilen)
            t[z.modus].push_back ({ z.merkmal, z.mitVon ? z.von : offenUnten, z.mitBis ? z.bis : offenOben, z.text, false });
        return t;
    }();
    return tafel;
}

// Largest and smallest value of a feature over the counted reference sounds of a mode.
struct Spanne
{
    // While false, the two values below are only defaults and must not be read as a range of 0 to
    // 0.
    bool da = false;
    double groesstes = 0.0, kleinstes = 0.0;
};

Spanne spanneVon (int modus, const std::string& merkmal)
{
    Spanne s;
    for (const auto& v : vorbildKlaenge())
    {
        if (v.modus != modus || ! v.zaehlt)
            continue;
        const double w = wertVon (v.merkmale.liste(), merkmal);
        // The first counted sound replaces the default 0 instead of being compared with it;
        // otherwise a feature with only negative values would keep 0 as its largest. Values -30
        // and then -20 give largest -20 and smallest -30. The flag is set last because both lines
        // read it.
        s.groesstes = s.da ? std::max (s.groesstes, w) : w;
        s.kleinstes = s.da ? std::min (s.kleinstes, w) : w;
        s.da = true;
    }
    return s;
}

// Turns the hand-written targets of one mode into its final hard ones: first widen each bound to
// take in the mode's own counted sounds, then pull it back towards opposing modes, then open upper
// bounds that bound nothing. Every counted sound of the mode stays inside the result, since the
// margin and the midpoint both lie outside its range. A mode without counted sounds keeps its
// hand-written numbers.
std::vector<Ziel> leiteAb (int a)
{
    std::vector<Ziel> aus;
    for (const Ziel& t : zielTexte (a))
    {
        double von = t.von, bis = t.bis;
        const Spanne eigen = spanneVon (a, t.merkmal);
        if (eigen.da)
        {
            const double b = eigen.groesstes, c = eigen.kleinstes;
            // The smallest margin on top of the 10 % rule, needed when the extreme value is near
            // 0. The share above 4 kHz gets a far smaller one because its hand-written bounds are
            // 0.001, which a margin of 0.02 would swamp.
            const double rand = t.merkmal == "ueber4k_anteil" ? 0.0005 : 0.02;
            // Only ever loosens the bound. With a hand-written 4.0 and a smallest own value of 3.0
            // the margin is 0.3 and the bound becomes 2.7; with a smallest value of 10 it stays
            // 4.0. The absolute value keeps the margin positive for negative levels: -30 gives
            // -33.
            if (! untenOffen (t.von))
                von = std::min (t.von, c - std::max (rand, 0.1 * std::abs (c)));
            if (! obenOffen (t.bis))
                bis = std::max (t.bis, b + std::max (rand, 0.1 * std::abs (b)));
            // Taken back halfway towards modes whose target lies on the other side, never past
            // the hand-written bound.
            if (a != pedal)
                for (int andere = 0; andere <= 4; ++andere)
                {
                    if (andere == a)
                        continue;
                    // Reads the other mode's hand-written targets, not its derived ones, so the
                    // result does not depend on the order in which the modes are built.
                    for (const Ziel& k : zielTexte (andere))
                    {
                        if (k.merkmal != t.merkmal)
                            continue;
                        const Spanne fremd = spanneVon (andere, k.merkmal);
                        if (! fremd.da)
                            continue;
                        const double o = fremd.groesstes, nn = fremd.kleinstes;
                        // Applies only when this mode wants high values, the other wants low ones
                        // and their sounds do not overlap. Continuing with 4.0 widened to 2.7 and
                        // own smallest 3.0: a foreign largest of 2.8 gives the midpoint 2.9, which
                        // becomes the bound. A foreign largest of 2.0 gives 2.5, and 2.7 stays.
                        if (! untenOffen (t.von) && ! obenOffen (k.bis) && o < c)
                            von = std::max (von, std::min (t.von, (o + c) / 2.0));
                        // The mirror case for upper bounds. A hand-written 1.4 with an own largest
                        // of 2.0 was widened to 2.2; a foreign smallest of 2.1 pulls it back to
                        // 2.05.
                        if (! obenOffen (t.bis) && ! untenOffen (k.von) && nn > b)
                            bis = std::min (bis, std::max (t.bis, (nn + b) / 2.0));
                    }
                }
        }
        // Has to follow the widening, which is what can push a share past 1: a largest own value
        // of 0.95 gets a margin of 0.095 and ends at 1.045, so the bound is opened.
        if (istAnteil (t.merkmal) && ! obenOffen (bis) && bis >= 1.0)
            bis = offenOben;
        aus.push_back ({ t.merkmal, von, bis, t.text, t.weich });
    }
    return aus;
}

// Joins the derived hard targets with the soft ones, hard first. Building it runs leiteAb(), which
// draws on basisTafel() and vorbildKlaenge(). Nothing called from there may use zieleFuer(),
// because that would re-enter this static while it is being initialised, which is undefined
// behaviour.
const std::map<int, std::vector<Ziel>>& zielTabelle()
{
    static const std::map<int, std::vector<Ziel>> tafel = []
    {
        std::map<int, std::vector<Ziel>> t;
        for (int modus : alleModi)
        {
            // Mode 5 has no hard targets and ends up with the three soft ones alone.
            std::vector<Ziel> liste = modus == 5 ? std::vector<Ziel>() : leiteAb (modus);
            if (modus != 2 && modus != pedal)
                for (const auto& w : weichZeilen)
                {
                    // A hard target on the same feature takes precedence, so no feature is counted
                    // both hard and soft. Mode 4 already has hoehen_dekorr and gains only the
                    // other two; mode 1 gains only am_koernig_db.
                    const bool schonDa = std::any_of (liste.begin(), liste.end(),
                                                      [&] (const Ziel& z) { return z.merkmal == w.merkmal; });
                    if (! schonDa)
                        liste.push_back ({ w.merkmal, w.von, offenOben, w.text, true });
                }
            t.emplace (modus, std::move (liste));
        }
        return t;
    }();
    return tafel;
}
} // namespace

const char* modusName (int modus) noexcept
{
    switch (modus)
    {
        case 0: return "MOVEMENT";
        case 1: return "AMBIENT";
        case 2: return "GLITCH";
        case 3: return "BODY";
        case 4: return "WEIRD";
        case 5: return "RANDOM";
        case pedal: return "PEDAL";
        default: return "?";
    }
}

const std::vector<Vorbild>& vorbildKlaenge()
{
    // The initialiser runs once, on the first call, and the C++ runtime makes other threads wait
    // for it. The list keeps the table order and includes sounds that do not count.
    static const std::vector<Vorbild> klaenge = []
    {
        std::vector<Vorbild> v;
        for (const auto& z : vorbildZeilen)
        {
            Vorbild b;
            b.name = z.name;
            b.modus = z.modus;
            b.zaehlt = z.zaehlt;
            // Set by hand because the values come from the table; without it vergleicheMitZielen()
            // would return an empty result for a reference sound.
            b.merkmale.messbar = true;
            b.merkmale.sek = 6.0;
            // The entries refer to the fields of b.merkmale, so writing through them fills b
            // itself. This must be finished before b is moved into the list.
            auto felder = b.merkmale.felder();
            for (std::size_t i = 0; i < felder.size(); ++i)
                felder[i].second.get() = z.werte[i];
            v.push_back (std::move (b));
        }
        return v;
    }();
    return klaenge;
}

// Returns the bounds before any derivation. leiteAb() depends on that, both for its own mode and
// for the modes it compares with.
const std::vector<Ziel>& zielTexte (int modus)
{
    const auto& t = basisTafel();
    const auto it = t.find (modus);
    return it != t.end() ? it->second : leer();
}

const std::vector<Ziel>& zieleFuer (int modus)
{
    const auto& t = zielTabelle();
    const auto it = t.find (modus);
    return it != t.end() ? it->second : leer();
}

// Checks one measured sound against the final targets of a mode, hard and soft. An unknown mode
// has no targets and gives the same empty result as an unmeasurable sound, so the counts alone do
// not tell the two apart.
ZielBilanz vergleicheMitZielen (const Merkmale& merkmale, int modus)
{
    ZielBilanz b;
    if (! merkmale.messbar)
        return b;
    const auto werte = merkmale.liste();
    for (const Ziel& z : zieleFuer (modus))
    {
        const double wert = wertVon (werte, z.merkmal);
        // Both bounds are inclusive, and an open side is met by any ordinary value through its
        // huge sentinel. A NaN value fails both comparisons and counts as missed.
        const bool getroffen = z.von <= wert && wert <= z.bis;
        b.vergleiche.push_back ({ z.merkmal, wert, z.von, z.bis, getroffen, z.weich });
        // Soft results go to their own pair of counters, so gruen plus rot is the number of hard
        // targets. The conditional picks the counter itself, not a copy, which is why it can be
        // incremented.
        if (z.weich)
            ++(getroffen ? b.weichGruen : b.weichRot);
        else
            ++(getroffen ? b.gruen : b.rot);
    }
    return b;
}
} // namespace kvo::rek::mk
