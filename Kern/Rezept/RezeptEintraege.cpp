// SPDX-License-Identifier: GPL-3.0-or-later
#include "Kern/Rezept/RezeptEintraege.h"

#include <cmath>
#include <cstring>

#include "Kern/Rezept/RezeptEintraegeDaten.h"
#include "Kern/Rezept/RezeptWerkswerte.h"

namespace kvo::rek
{
namespace
{
using rezeptdaten::Block;

// Builds the recipe's descriptor table by walking a fixed list of sections and appending rows for
// each one. A section is either a run of entries written down in a data array or a whole block
// whose rows are generated by loops over modes, tasks, build forms and the like. Both kinds end in
// the same append function, which stores a pointer to the live member next to its label, range and
// factory value. Row order therefore follows from the section list and, inside a block, from the
// order of the calls.
struct Bereich
{
    float min, max, schritt;
};

// Case-sensitive suffix test. The length check must come first: with a text shorter than the
// ending, n - m would wrap around and the pointer would leave the string.
bool endetAuf (const char* text, const char* ende) noexcept
{
    const auto n = std::strlen (text), m = std::strlen (ende);
    return n >= m && std::strcmp (text + n - m, ende) == 0;
}

// The one rule for entries whose range is not written down: it only has to hold the factory
// value. Switches and shares 0..1; anything else 0..max(1, 2|v|), mirrored for negative values.
Bereich bereichAusWerkswert (const char* schluessel, float v) noexcept
{
    // Tested before the value, because a switch's factory value of 0 or 1 would also match the
    // next case and get the step 0.01 instead of 1.
    if (endetAuf (schluessel, "An") || endetAuf (schluessel, "Aus"))
        return { 0.0f, 1.0f, 1.0f };
    if (v >= 0.0f && v <= 1.0f)
        return { 0.0f, 1.0f, 0.01f };
    // A factory value of 12 gives 0..24 with step 1, 1.5 gives 0..3 with step 0.01, and -3.5 gives
    // -7..0 with step 0.01. The lower bound of 1 matters only for small negative values: -0.2
    // gives -1..0.
    const float grenze = std::fmax (1.0f, 2.0f * std::fabs (v));
    // A whole factory value is taken as a sign that the entry counts in whole numbers.
    const float schritt = std::floor (v) == v ? 1.0f : 0.01f;
    return v < 0.0f ? Bereich { -grenze, 0.0f, schritt } : Bereich { 0.0f, grenze, schritt };
}

// Returns a string so that a literal plus a number joins text; adding a bare int to a literal
// would move its pointer instead.
juce::String zahl (int i) { return juce::String (i); }

// Holds the two targets for the length of one build. Each block method appends its rows at the end
// of the table, so the methods can be called in any order and that order becomes the table's.
// Nothing is owned here, and both references must outlive the object.
class Aufbau
{
public:
    Aufbau (MotorWerte& w, std::vector<RezeptEintrag>& t) : werte (w), tabelle (t) {}

    // Appends the entries von to von + anzahl - 1 of the written-down array. The run must lie
    // inside that array, as no bounds are checked here.
    void benannt (int von, int anzahl)
    {
        for (int i = von; i < von + anzahl; ++i)
        {
            const auto& e = rezeptdaten::benannteEintraege[i];
            // The entry's own min, max and step are read only when bereichGegeben is set;
            // otherwise they are ignored and the range is derived from key and factory value.
            const auto b = e.bereichGegeben ? Bereich { e.min, e.max, e.schritt }
                                            : bereichAusWerkswert (e.schluessel, e.standard);
            const juce::String schluessel (e.schluessel);
            // The member pointer is resolved against this particular werte object, giving the
            // address of its field. The parentheses are needed because & binds more tightly than
            // the .* operator.
            eintragAnhaengen (tabelle, schluessel, e.gruppe,
                              e.bezeichnung != nullptr ? juce::String (e.bezeichnung) : schluessel,
                              &(werte.*e.feld), b.min, b.max, b.schritt, e.standard, e.hilfe);
        }
    }

    // One switch per window form, with keys formErlaubt0, formErlaubt1 and so on. The factory
    // value is written here as 1 for every form instead of coming from a factory table.
    void formErlaubt()
    {
        for (int i = 0; i < anzahlFensterFormen; ++i)
            neu ("Granular", "formErlaubt" + zahl (i), "Form " + zahl (i) + " erlaubt", werte.formErlaubt[i],
                 { 0.0f, 1.0f, 1.0f }, 1.0f, "Schlechte Fensterformen hier aussortieren.");
    }

    // Five rows per connection, keyed by its number, as in mx.3.quelle. The same index reads the
    // live row and the factory row, so both arrays must keep the same order.
    void matrix()
    {
        for (int z = 0; z < anzahlMatrixZeilen; ++z)
        {
            auto& zeile = werte.mx[z];
            const auto& werk = werkMatrix[z];
            const juce::String k = "mx." + zahl (z) + ".";
            const juce::String l = "Verbindung " + zahl (z) + ": ";
            const char* g = "Matrix-Tabelle";
            neu (g, k + "an", l + "an", zeile.an, { 0.0f, 1.0f, 1.0f }, werk.an,
                 "Null heisst: diese Zeile kommt beim Umstecken nicht in Frage.");
            // Source, target and role are selections held as floats, hence the step of 1.
            neu (g, k + "quelle", l + "Quelle", zeile.quelle, { 0.0f, 14.0f, 1.0f }, werk.quelle, "");
            neu (g, k + "ziel", l + "Ziel", zeile.ziel, { 0.0f, 17.0f, 1.0f }, werk.ziel, "");
            // The range starts at -1 because that is a real setting and the factory value of many
            // connections, not a marker for a missing value.
            neu (g, k + "rolle", l + "Quell-Rolle", zeile.rolle, { -1.0f, 4.0f, 1.0f }, werk.rolle,
                 "Minus eins heisst: dieselbe Kopie. Sonst die Frequenz-Rolle der Kopie, aus der gelesen "
                 "wird - nie ein Index, weil die Zahl der Kopien je Ebene wechselt.");
            neu (g, k + "tiefe", l + "Tiefe", zeile.tiefe, { 0.0f, 1.0f, 0.05f }, werk.tiefe,
                 "Wie weit diese Zeile ihr Ziel innerhalb seiner eigenen Spanne bewegen darf.");
        }
    }

    // Four rows per build form. The keys start with bf. at the top level; the per-mode factors for
    // the same forms carry the mode in front (md. or mr.), which keeps all of them unique.
    void bauformen()
    {
        for (int f = 0; f < anzahlBauformen; ++f)
        {
            auto& zeile = werte.bf[f];
            const auto& werk = werkBauformen[f];
            // Starting from a juce::String makes the following + signs join text even when the
            // operand is a plain C string.
            const juce::String k = juce::String ("bf.") + bauformSchluessel (f) + ".";
            const juce::String l = juce::String (bauformName (f)) + ": ";
            const char* g = "Bauformen";
            neu (g, k + "gewicht", l + "Gewicht", zeile.gewicht, { 0.0f, 3.0f, 0.05f }, werk.gewicht,
                 "Wie oft diese Bauform gewuerfelt wird. Null heisst: nie.");
            neu (g, k + "nLo", l + "Schichten von", zeile.nLo, { 1.0f, 6.0f, 1.0f }, werk.nLo, "");
            neu (g, k + "nHi", l + "Schichten bis", zeile.nHi, { 1.0f, 6.0f, 1.0f }, werk.nHi, "");
            neu (g, k + "gran", l + "Granular-Faktor", zeile.gran, { 0.0f, 3.0f, 0.05f }, werk.gran,
                 "Mal die Tiefenkurve. Null heisst: garantiert keine Koernerwolke.");
        }
    }

    // Descriptor rows for modes 0..4; the RANDOM row has none. The row order differs from the
    // member order of ModusZeile.
    void modi()
    {
        // The bound stops one short because RANDOM is the last mode index.
        for (int m = 0; m < anzahlRezeptModi - 1; ++m)
        {
            auto& zeile = werte.md[m];
            const auto& werk = werkModi[m];
            const juce::String k = juce::String ("md.") + rezeptModusSchluessel (m) + ".";
            const juce::String l = juce::String (rezeptModusName (m)) + ": ";
            const char* g = "Modi";
            // With five effects and eight build forms, each mode gets 5 + 8 + 9 = 22 rows. The
            // range starts at 0.05, so a threshold factor of zero lies outside what the table
            // describes.
            for (int e = 0; e < anzahlEffekte; ++e)
                neu (g, k + "fx." + effektSchluessel (e), l + effektName (e) + " frueher/spaeter", zeile.fx[e],
                     { 0.05f, 4.0f, 0.05f }, werk.fx[e],
                     e == 0 ? "Mal der Schwelle aus 'Neue Effekte'. Unter eins heisst FRUEHER, ueber eins SPAETER."
                            : "");
            for (int f = 0; f < anzahlBauformen; ++f)
                neu (g, k + "bf." + bauformSchluessel (f), l + bauformName (f) + " oefter/seltener", zeile.bf[f],
                     { 0.0f, 3.0f, 0.05f }, werk.bf[f], "");
            neu (g, k + "gran", l + "Granular-Anteil", zeile.gran, { 0.0f, 2.0f, 0.05f }, werk.gran, "");
            neu (g, k + "genTempo", l + "Gen-Tempo", zeile.genTempo, { 0.1f, 3.0f, 0.05f }, werk.genTempo, "");
            neu (g, k + "delay", l + "Delay-Fahnen", zeile.delay, { 0.0f, 3.0f, 0.05f }, werk.delay, "");
            neu (g, k + "mischen", l + "mischt Bauformen", zeile.mischen, { 0.0f, 2.0f, 0.05f }, werk.mischen, "");
            neu (g, k + "pedalP", l + "PEDAL-Ebenen", zeile.pedalP, { 0.0f, 1.0f, 0.05f }, werk.pedalP, "");
            neu (g, k + "vintage", l + "Vintage-Charakter", zeile.vintage, { 0.0f, 1.0f, 0.05f }, werk.vintage, "");
            neu (g, k + "tragen", l + "traegt", zeile.tragen, { 0.0f, 2.0f, 0.05f }, werk.tragen, "");
            // A switch among factors: range 0..1 with step 1, unlike the finer steps around it.
            neu (g, k + "hackZuerst", l + "zerhackt zuerst", zeile.hackZuerst, { 0.0f, 1.0f, 1.0f },
                 werk.hackZuerst, "");
            neu (g, k + "hack", l + "zerhackt ausserhalb der Bauform", zeile.hack, { 0.0f, 2.0f, 0.05f },
                 werk.hack, "");
        }
    }

    // MOVEMENT, AMBIENT, BODY and WEIRD carry 23 rows each (HELL, SOLO and Huellkurve stay at
    // their built-in 1), RANDOM only its seven gene rows; GLITCH has none.
    void modiRezept()
    {
        // Index 2 is GLITCH and is left out; index 5, RANDOM, is handled after the loop.
        static constexpr int tragendeModi[] { 0, 1, 3, 4 };
        const char* g = "Modi-Rezept";
        // Shared by the four full modes and RANDOM. Inside this method the name hides the member
        // function gene(), which appends the general gene weights and not these per-mode factors.
        const auto gene = [this, g] (int m, const juce::String& k, const juce::String& l)
        {
            // Starts at 1 because gene 0 has no row; its factory factor is 1 in every mode.
            for (int i = 1; i < anzahlGene; ++i)
                neu (g, k + "gen." + genSchluessel (i), l + "Gen " + genName (i) + " oefter/seltener",
                     werte.mr[m].gen[i], { 0.0f, 4.0f, 0.05f }, werkModiRezept[m].gen[i], "");
        };
        // Each mode here yields 7 genes, 7 build forms, 5 colourings and 4 single factors, which
        // makes the 23 rows.
        for (const int m : tragendeModi)
        {
            auto& zeile = werte.mr[m];
            const auto& werk = werkModiRezept[m];
            const juce::String k = "mr." + modusRezeptSchluessel (m) + ".";
            const juce::String l = juce::String (rezeptModusName (m)) + ": ";
            gene (m, k, l);
            for (int f = 1; f < anzahlBauformen; ++f)
                neu (g, k + "bf." + bauformSchluessel (f), l + bauformName (f) + " oefter/seltener", zeile.bf[f],
                     { 0.0f, 4.0f, 0.05f }, werk.bf[f], "");
            // Index 4 is the colouring without a row. The key is the display name in lower case,
            // so renaming a colouring also changes its key.
            for (const int c : { 0, 1, 2, 3, 5 })
                neu (g, k + "fb." + juce::String (automationZielName (c)).toLowerCase(),
                     l + "Faerbung " + automationZielName (c), zeile.fb[c], { 0.0f, 4.0f, 0.05f }, werk.fb[c], "");
            neu (g, k + "pumpen", l + "Pumpen", zeile.pumpen, { 0.0f, 4.0f, 0.05f }, werk.pumpen, "");
            neu (g, k + "original", l + "frisches Original", zeile.original, { 0.0f, 4.0f, 0.05f }, werk.original, "");
            neu (g, k + "oktave", l + "Oktave als Zutat", zeile.oktave, { 0.0f, 4.0f, 0.05f }, werk.oktave, "");
            neu (g, k + "delay", l + "Delay als Zutat", zeile.delay, { 0.0f, 4.0f, 0.05f }, werk.delay, "");
        }
        // Coming after the loop, RANDOM's gene rows close the block.
        constexpr int random = anzahlRezeptModi - 1;
        gene (random, "mr." + modusRezeptSchluessel (random) + ".", juce::String (rezeptModusName (random)) + ": ");
    }

    // One weight per building block. The factory values are a plain float array, so they are
    // indexed directly, while the live value sits in a row type.
    void glitchBausteine()
    {
        for (int b = 0; b < anzahlGlitchArten; ++b)
            neu ("GLITCH", juce::String ("gb.") + glitchSchluessel (b) + ".gewicht",
                 juce::String (glitchName (b)) + ": Gewicht", werte.gb[b].gewicht, { 0.0f, 3.0f, 0.05f },
                 werkGlitchBausteine[b], "Null heisst: dieser Baustein kommt nie.");
    }

    // One switch per copy task, shown under the same heading as the task rows although it is a
    // block and an array of its own. Factory setting is on for the tasks at index 2, 3 and 5 and
    // off for the rest.
    void nachholen()
    {
        for (int a = 0; a < anzahlAufgaben; ++a)
            neu ("Aufgaben", juce::String ("nachholen.") + aufgabeName (a),
                 juce::String (aufgabeName (a)) + ": Pegel nachholen", werte.nachholen[a], { 0.0f, 1.0f, 1.0f },
                 werkNachholen[a], "");
    }

    // Eight rows per copy task. The task name serves as both key part and label, so changing a
    // name changes the keys of this block and of the catch-up switches too.
    void aufgaben()
    {
        for (int a = 0; a < anzahlAufgaben; ++a)
        {
            auto& zeile = werte.auf[a];
            const auto& werk = werkAufgaben[a];
            const juce::String k = juce::String ("auf.") + aufgabeName (a) + ".";
            const juce::String l = juce::String (aufgabeName (a)) + ": ";
            const char* g = "Aufgaben";
            neu (g, k + "gewicht", l + "Gewicht", zeile.gewicht, { 0.0f, 3.0f, 0.05f }, werk.gewicht,
                 "Wie oft diese Aufgabe gezogen wird. Null heisst: nie.");
            neu (g, k + "pegel", l + "Pegel (dB)", zeile.pegel, { -18.0f, 6.0f, 0.1f }, werk.pegel, "");
            // The lower and upper end of a pair are separate entries with the same range; the
            // table itself does not tie one to the other.
            neu (g, k + "hpMin", l + "Hochpass min (Hz)", zeile.hpMin, { 20.0f, 4000.0f, 10.0f }, werk.hpMin, "");
            neu (g, k + "hpMax", l + "Hochpass max (Hz)", zeile.hpMax, { 20.0f, 4000.0f, 10.0f }, werk.hpMax, "");
            neu (g, k + "tpMin", l + "Tiefpass min (Hz)", zeile.tpMin, { 500.0f, 20000.0f, 50.0f }, werk.tpMin, "");
            neu (g, k + "tpMax", l + "Tiefpass max (Hz)", zeile.tpMax, { 500.0f, 20000.0f, 50.0f }, werk.tpMax, "");
            // Attack times are in seconds, so the step of 0.001 is one millisecond; the shortest
            // factory value, 0.002, is two steps above zero.
            neu (g, k + "atkMin", l + "Attack min (s)", zeile.atkMin, { 0.001f, 2.0f, 0.001f }, werk.atkMin, "");
            neu (g, k + "atkMax", l + "Attack max (s)", zeile.atkMax, { 0.001f, 2.0f, 0.001f }, werk.atkMax, "");
        }
    }

    // General gene weights, keyed gen.<gene>.gewicht, apart from the per-mode factors under mr.
    // The factory values come from a function instead of one of the factory tables.
    void gene()
    {
        const auto& standard = genGewichtStandard();
        for (int i = 0; i < anzahlGene; ++i)
            neu ("Gene", juce::String ("gen.") + genSchluessel (i) + ".gewicht", juce::String (genName (i)) + ": Gewicht",
                 werte.gen[i].gewicht, { 0.0f, 3.0f, 0.05f }, standard[static_cast<std::size_t> (i)],
                 "Wie oft dieses Gen beim Schluepfen gezogen wird. Null heisst: nie.");
    }

    // Two rows per effect. Unlike the other blocks, the fields are arrays inside one struct, so
    // the effect index comes after the field name on both the live and the factory side.
    void effekte()
    {
        for (int e = 0; e < anzahlEffekte; ++e)
        {
            const juce::String k = juce::String ("fx.") + effektSchluessel (e) + ".";
            const juce::String l = juce::String (effektName (e)) + ": ";
            neu ("Neue Effekte", k + "abEbene", l + "erst ab Ebene", werte.fx.abEbene[e], { 1.0f, 200.0f, 1.0f },
                 werkEffekte.abEbene[e], "Davor kommt dieser Effekt nie. Sehr hoch gestellt heisst: gar nicht.");
            // In the factory values only the effect at index 3 has a chance above zero, namely
            // 0.3.
            neu ("Neue Effekte", k + "chance", l + "Chance je Ebene", werte.fx.chance[e], { 0.0f, 1.0f, 0.01f },
                 werkEffekte.chance[e], "Mal (0,6 + 0,8 x) - oben seltener, unten oefter.");
        }
    }

    // Describes the columns once and applies them to each grain character. A new column needs one
    // line in the list, plus its field and factory values in KornZeile.
    void korn()
    {
        struct Posten
        {
            const char* name;
            const char* bezeichnung;
            // A pointer to the member, not to a value: the same pointer picks the column from the
            // live row and from the factory row, so the two cannot drift apart.
            float KornZeile::*feld;
            Bereich bereich;
        };
        static constexpr Posten posten[] {
            { "kornMin", "Korn min (ms)", &KornZeile::kornMin, { 10.0f, 500.0f, 1.0f } },
            { "kornMax", "Korn max (ms)", &KornZeile::kornMax, { 10.0f, 500.0f, 1.0f } },
            { "dichteMin", "Dichte min", &KornZeile::dichteMin, { 0.4f, 12.0f, 0.1f } },
            { "dichteMax", "Dichte max", &KornZeile::dichteMax, { 0.4f, 12.0f, 0.1f } },
            { "streuMin", "Streuung min", &KornZeile::streuMin, { 0.0f, 1.0f, 0.01f } },
            { "streuMax", "Streuung max", &KornZeile::streuMax, { 0.0f, 1.0f, 0.01f } },
            { "scanMin", "Scan min", &KornZeile::scanMin, { 0.0f, 2.0f, 0.01f } },
            { "scanMax", "Scan max", &KornZeile::scanMax, { 0.0f, 2.0f, 0.01f } },
            { "ende", "Am Ende (0 halten, 1 Loop, 2 Pendel)", &KornZeile::ende, { 0.0f, 2.0f, 1.0f } },
            { "posMin", "Position min", &KornZeile::posMin, { 0.0f, 0.6f, 0.01f } },
            { "posMax", "Position max", &KornZeile::posMax, { 0.0f, 0.6f, 0.01f } },
            { "kanteMin", "Kante min", &KornZeile::kanteMin, { 0.1f, 0.7f, 0.01f } },
            { "kanteMax", "Kante max", &KornZeile::kanteMax, { 0.1f, 0.7f, 0.01f } },
            { "unison", "Unison", &KornZeile::unison, { 1.0f, 5.0f, 1.0f } },
        };
        // Characters outside, columns inside, so the rows of one character stay together. For
        // character 0 the first row gets the range 10..500 and the factory value 15.
        for (int c = 0; c < anzahlKornCharaktere; ++c)
        {
            const juce::String k = juce::String ("gran.") + kornCharakterName (c) + ".";
            const juce::String l = juce::String (kornCharakterName (c)) + ": ";
            for (const auto& p : posten)
                neu ("Granular-Tabelle", k + p.name, l + p.bezeichnung, werte.gran[c].*p.feld, p.bereich,
                     werkKorn[c].*p.feld, "");
        }
    }

private:
    // The mode recipe rows name BODY "body"; the per-mode rows keep the older key "earcandy".
    static juce::String modusRezeptSchluessel (int m)
    {
        return m == 3 ? juce::String ("body") : juce::String (rezeptModusSchluessel (m));
    }

    // Takes the field by reference and stores its address, so callers must pass the member inside
    // werte itself; a local copy would leave the entry pointing at a dead variable. Note that the
    // group comes first here but second in the append function.
    void neu (const char* gruppe, const juce::String& schluessel, const juce::String& bezeichnung, float& feld,
              Bereich b, float standard, const char* hilfe)
    {
        eintragAnhaengen (tabelle, schluessel, gruppe, bezeichnung, &feld, b.min, b.max, b.schritt, standard, hilfe);
    }

    MotorWerte& werte;
    std::vector<RezeptEintrag>& tabelle;
};
} // namespace

// The braces fill RezeptEintrag in declaration order. Min, max, step and factory value are all
// floats, so the compiler would not notice if two were swapped. Growing the vector may move the
// entries, but their wert pointers stay valid because they point into the recipe.
void eintragAnhaengen (std::vector<RezeptEintrag>& tabelle, const juce::String& schluessel, const char* gruppe,
                       const juce::String& bezeichnung, float* wert, float min, float max, float schritt,
                       float standard, const char* hilfe)
{
    tabelle.push_back ({ schluessel, gruppe, bezeichnung, wert, min, max, schritt, standard, hilfe });
}

// Appends without clearing the table first, so a second call on the same table would add every key
// again.
void rezeptEintraege (MotorWerte& werte, std::vector<RezeptEintrag>& tabelle)
{
    Aufbau aufbau (werte, tabelle);
    for (const auto& a : rezeptdaten::abschnitte)
    {
        // There is no default case, so compilers that check enum switches can report a Block value
        // added without a branch.
        switch (a.block)
        {
            // Only this branch uses von and anzahl. The block methods take their row counts from
            // their own loops, so changing the count of a block section does not shorten or
            // lengthen it.
            case Block::benannt:         aufbau.benannt (a.von, a.anzahl); break;
            case Block::formErlaubt:     aufbau.formErlaubt(); break;
            case Block::matrix:          aufbau.matrix(); break;
            case Block::modi:            aufbau.modi(); break;
            case Block::glitchBausteine: aufbau.glitchBausteine(); break;
            case Block::bauformen:       aufbau.bauformen(); break;
            case Block::modiRezept:      aufbau.modiRezept(); break;
            case Block::nachholen:       aufbau.nachholen(); break;
            case Block::aufgaben:        aufbau.aufgaben(); break;
            case Block::gene:            aufbau.gene(); break;
            case Block::effekte:         aufbau.effekte(); break;
            case Block::korn:            aufbau.korn(); break;
        }
    }
}
} // namespace kvo::rek
