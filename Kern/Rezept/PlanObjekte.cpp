// SPDX-License-Identifier: GPL-3.0-or-later
#include "Kern/Rezept/PlanObjekte.h"

#include <cmath>
#include <charconv>

#include "Kern/Rezept/PlanerVokabeln.h"

namespace kvo::rek
{
namespace
{
/** JUCE writes a double property through an int conversion that is undefined for NaN, and as a
    bare "inf" that JSON cannot read: values that are not finite go out as the text "nan", "inf"
    or "-inf", which reads back as the same double. */
juce::var endlichOderText (double v)
{
    if (std::isfinite (v))
        return v;
    // NaN must be caught before the sign test, which would otherwise turn it into "-inf".
    if (std::isnan (v))
        return "nan";
    return v > 0.0 ? "inf" : "-inf";
}

/** Sets the properties of the fields that differ from their reference value. */
class SparsamSchreiber
{
public:
    // Keeps a reference, so the tree must outlive the writer.
    explicit SparsamSchreiber (juce::ValueTree& ziel) noexcept : baum (ziel) {}

    // A value equal to its reference leaves no trace in the tree; whoever reads it back must fill
    // in the same default.
    void ganz (const char* name, int wert, int referenz)
    {
        if (wert != referenz)
            setze (name, wert);
    }

    void schalter (const char* name, bool wert, bool referenz)
    {
        if (wert != referenz)
            setze (name, wert);
    }

    // A value that is not a number never equals its reference, so it is always written.
    void zahl (const char* name, float wert, float referenz)
    {
        // Widening a float to double is exact, so the comparison gives the same answer as it would
        // on floats.
        zahl (name, static_cast<double> (wert), static_cast<double> (referenz));
    }

    void zahl (const char* name, double wert, double referenz)
    {
        // The comparison has no tolerance: the smallest difference is written, while -0.0 equals
        // 0.0 and is left out.
        if (wert != referenz || std::isnan (wert) || std::isnan (referenz))
            setze (name, endlichOderText (wert));
    }

    // Unsigned words go out as 64-bit integers so that the top bit never reads as a sign.
    void ohneVorzeichen (const char* name, std::uint32_t wert, std::uint32_t referenz)
    {
        if (wert != referenz)
            setze (name, static_cast<juce::int64> (wert));
    }

    // Writes without comparing, for properties that must appear regardless or whose condition the
    // caller has checked.
    void setze (const char* name, const juce::var& wert)
    {
        // The null undo manager means that these changes cannot be undone through JUCE.
        baum.setProperty (juce::Identifier (name), wert, nullptr);
    }

private:
    juce::ValueTree& baum;
};

/** Truncation toward zero that is defined for every float: NaN and values beyond the int range
    give 0. */
int ganzTeil (float v) noexcept
{
    // The negated test also sends NaN to 0. Within the range the fraction is cut off: 3.9 gives 3
    // and -3.9 gives -3.
    if (! (v >= -2147483648.0f && v < 2147483648.0f))
        return 0;
    return static_cast<int> (v);
}

juce::String festkomma (float v, int stellen)
{
    // A point in every locale, as "%.*f" writes it in the "C" one.
    char puffer[400];
    // The buffer is ample: the largest float has 39 digits before the point, and callers ask for
    // one or two places. std::to_chars writes no terminating zero, so the length has to be passed
    // on below.
    const auto [ende, fehler] = std::to_chars (puffer, puffer + sizeof (puffer), static_cast<double> (v),
                                               std::chars_format::fixed, stellen);
    return fehler == std::errc() ? juce::String (puffer, (size_t) (ende - puffer)) : juce::String();
}

// A text shorter than n comes back whole.
juce::String anfang (const char* text, int n)
{
    return juce::String (text).substring (0, n);
}
} // namespace

// Writes a copy as the difference from a default-constructed KopieRezept. Properties already in
// the tree are not removed, so a reused tree would keep old values for fields that are back at
// their default; pass one without earlier copy data.
void kopieAlsObjekt (const KopieRezept& k, juce::ValueTree& baum)
{
    if (! baum.isValid())
        return;

    // Built once and shared by later calls. Changing a default in KopieRezept also changes what a
    // left-out property means in trees written before.
    static const KopieRezept r {};
    SparsamSchreiber s (baum);

    // The strings are the keys of the stored form. They are independent of the member names, so
    // renaming a member need not touch them, but changing a string breaks the match with existing
    // trees.
    s.ganz ("aufgabe", k.aufgabe, r.aufgabe);
    s.ganz ("quelle", k.quelle, r.quelle);
    s.ganz ("quellePlatz", k.quellePlatz, r.quellePlatz);
    s.ohneVorzeichen ("quelleKennung", k.quelleKennung, r.quelleKennung);
    s.ganz ("lage", k.lage, r.lage);
    s.ganz ("laengenArt", k.laengenArt, r.laengenArt);
    s.zahl ("pegelDb", k.pegelDb, r.pegelDb);
    s.zahl ("hpHz", k.hpHz, r.hpHz);
    s.zahl ("tpHz", k.tpHz, r.tpHz);
    s.zahl ("attackS", k.attackS, r.attackS);
    s.ganz ("zutatOktave", k.zutatOktave, r.zutatOktave);
    s.schalter ("delayAn", k.delayAn, r.delayAn);
    s.zahl ("delayViertel", k.delayViertel, r.delayViertel);
    // Each field is judged on its own: a delay time that differs from its default is written even
    // while delayAn is off.
    s.zahl ("delayMs", k.delayMs, r.delayMs);
    s.zahl ("delayFb", k.delayFb, r.delayFb);
    s.zahl ("delayMix", k.delayMix, r.delayMix);
    s.schalter ("pingPong", k.pingPong, r.pingPong);
    s.ganz ("echoFilter", k.echoFilter, r.echoFilter);
    s.zahl ("echoFilterHz", k.echoFilterHz, r.echoFilterHz);
    s.schalter ("vielDelay", k.vielDelay, r.vielDelay);
    s.zahl ("versatzMs", k.versatzMs, r.versatzMs);
    s.schalter ("rueckwaerts", k.rueckwaerts, r.rueckwaerts);
    s.schalter ("strecken", k.strecken, r.strecken);
    s.zahl ("streckFaktor", k.streckFaktor, r.streckFaktor);
    s.schalter ("zerhacken", k.zerhacken, r.zerhacken);
    s.zahl ("hackUmstellP", k.hackUmstellP, r.hackUmstellP);
    s.zahl ("hackRueckP", k.hackRueckP, r.hackRueckP);
    s.zahl ("hackSprungP", k.hackSprungP, r.hackSprungP);
    s.zahl ("hackRolle", k.hackRolle, r.hackRolle);
    s.ganz ("zerhackRaster", k.zerhackRaster, r.zerhackRaster);
    s.zahl ("kurzSchnitt", k.kurzSchnitt, r.kurzSchnitt);
    s.zahl ("kurzAusblendeMs", k.kurzAusblendeMs, r.kurzAusblendeMs);
    s.ganz ("granCharakter", k.granCharakter, r.granCharakter);
    s.zahl ("kornMs", k.kornMs, r.kornMs);
    s.zahl ("dichte", k.dichte, r.dichte);
    s.zahl ("streuung", k.streuung, r.streuung);
    s.zahl ("scan", k.scan, r.scan);
    s.zahl ("pos", k.pos, r.pos);
    s.zahl ("kante", k.kante, r.kante);
    s.ganz ("unison", k.unison, r.unison);
    s.ganz ("kornForm", k.kornForm, r.kornForm);
    s.ganz ("kornEnde", k.kornEnde, r.kornEnde);
    s.ganz ("kornNote", k.kornNote, r.kornNote);
    s.zahl ("kornRueck", k.kornRueck, r.kornRueck);
    s.zahl ("kornAusgleich", k.kornAusgleich, r.kornAusgleich);
    s.ganz ("autoZiel1", k.autoZiel1, r.autoZiel1);
    s.ganz ("autoForm1", k.autoForm1, r.autoForm1);
    s.ganz ("autoZiel2", k.autoZiel2, r.autoZiel2);
    s.ganz ("autoForm2", k.autoForm2, r.autoForm2);
    s.zahl ("autoTiefe1", k.autoTiefe1, r.autoTiefe1);
    s.zahl ("autoTiefe2", k.autoTiefe2, r.autoTiefe2);
    s.zahl ("autoWellen1", k.autoWellen1, r.autoWellen1);
    s.zahl ("autoWellen2", k.autoWellen2, r.autoWellen2);
    s.ganz ("autoStufen1", k.autoStufen1, r.autoStufen1);
    s.ganz ("autoStufen2", k.autoStufen2, r.autoStufen2);
    s.schalter ("lfoAn", k.lfoAn, r.lfoAn);
    s.zahl ("lfoTiefe", k.lfoTiefe, r.lfoTiefe);
    s.zahl ("lfoFcWurf", k.lfoFcWurf, r.lfoFcWurf);
    s.zahl ("lfoTiefeWurf", k.lfoTiefeWurf, r.lfoTiefeWurf);
    s.zahl ("bpm", k.bpm, r.bpm);
    s.schalter ("panAn", k.panAn, r.panAn);
    s.schalter ("tremAn", k.tremAn, r.tremAn);
    s.schalter ("oktavsprung", k.oktavsprung, r.oktavsprung);
    s.ganz ("oktavsprungSchlag", k.oktavsprungSchlag, r.oktavsprungSchlag);
    s.ganz ("frequenzRolle", k.frequenzRolle, r.frequenzRolle);
    s.ganz ("zeitRolle", k.zeitRolle, r.zeitRolle);
    s.zahl ("rolleHpHz", k.rolleHpHz, r.rolleHpHz);
    s.zahl ("rolleTpHz", k.rolleTpHz, r.rolleTpHz);
    s.zahl ("rolleShelfDb", k.rolleShelfDb, r.rolleShelfDb);
    s.zahl ("rolleShelfHz", k.rolleShelfHz, r.rolleShelfHz);
    s.zahl ("bassWaechterHz", k.bassWaechterHz, r.bassWaechterHz);
    s.zahl ("anschlagMs", k.anschlagMs, r.anschlagMs);
    s.zahl ("anschlagBlendeMs", k.anschlagBlendeMs, r.anschlagBlendeMs);
    s.zahl ("fahneSchnittMs", k.fahneSchnittMs, r.fahneSchnittMs);
    s.zahl ("fahneEinMs", k.fahneEinMs, r.fahneEinMs);
    s.zahl ("faerbStaerke", k.faerbStaerke, r.faerbStaerke);
    s.ganz ("bauformArt", k.bauformArt, r.bauformArt);
    s.zahl ("centSoll", k.centSoll, r.centSoll);
    s.zahl ("centTun", k.centTun, r.centTun);
    s.zahl ("centStand", k.centStand, r.centStand);
    s.schalter ("gateAn", k.gateAn, r.gateAn);
    s.zahl ("gateRasterS", k.gateRasterS, r.gateRasterS);
    s.ganz ("gateSchritte", k.gateSchritte, r.gateSchritte);
    // From here to kreuzAusEltern come the settings that setzeNeuenEffekt rolls. Those still at
    // their defaults add nothing to the tree.
    s.zahl ("ecMix", k.ecMix, r.ecMix);
    s.zahl ("ecFb", k.ecFb, r.ecFb);
    s.zahl ("ecShimmer", k.ecShimmer, r.ecShimmer);
    s.zahl ("ecHalo", k.ecHalo, r.ecHalo);
    s.zahl ("ecSparkle", k.ecSparkle, r.ecSparkle);
    s.zahl ("ecZeitMs", k.ecZeitMs, r.ecZeitMs);
    s.schalter ("ecPlus24", k.ecPlus24, r.ecPlus24);
    s.schalter ("ecStack", k.ecStack, r.ecStack);
    s.ganz ("ensStimmen", k.ensStimmen, r.ensStimmen);
    s.zahl ("ensMs", k.ensMs, r.ensMs);
    s.zahl ("ensTiefeMs", k.ensTiefeMs, r.ensTiefeMs);
    s.zahl ("ensHz", k.ensHz, r.ensHz);
    s.zahl ("ensMix", k.ensMix, r.ensMix);
    s.schalter ("wahBandpass", k.wahBandpass, r.wahBandpass);
    s.schalter ("wahLfo", k.wahLfo, r.wahLfo);
    s.zahl ("wahVon", k.wahVon, r.wahVon);
    s.zahl ("wahBis", k.wahBis, r.wahBis);
    s.zahl ("wahQ", k.wahQ, r.wahQ);
    s.zahl ("wahMix", k.wahMix, r.wahMix);
    s.zahl ("wahTau", k.wahTau, r.wahTau);
    s.zahl ("wahRate", k.wahRate, r.wahRate);
    s.zahl ("pumpRasterS", k.pumpRasterS, r.pumpRasterS);
    s.zahl ("pumpTiefe", k.pumpTiefe, r.pumpTiefe);
    s.zahl ("pumpTau", k.pumpTau, r.pumpTau);
    s.zahl ("kreuzMix", k.kreuzMix, r.kreuzMix);
    s.ganz ("kreuzLifter", k.kreuzLifter, r.kreuzLifter);
    // setzeNeuenEffekt stores -1 here when the crossing reads the parents, so readers must accept
    // a negative slot.
    s.ganz ("kreuzPlatz", k.kreuzPlatz, r.kreuzPlatz);
    s.schalter ("kreuzAusEltern", k.kreuzAusEltern, r.kreuzAusEltern);
    s.ganz ("glitchZahl", k.glitchZahl, r.glitchZahl);
    s.zahl ("glitchStart", k.glitchStart, r.glitchStart);
    s.schalter ("glockeAn", k.glockeAn, r.glockeAn);
    s.zahl ("glockeMix", k.glockeMix, r.glockeMix);
    s.zahl ("glockeTauS", k.glockeTauS, r.glockeTauS);
    s.ganz ("glockeHalbtoene", k.glockeHalbtoene, r.glockeHalbtoene);
    s.zahl ("genStand", k.genStand, r.genStand);
    s.ganz ("elternteil", k.elternteil, r.elternteil);
    // A bit mask of slots: slot 31 or higher sets the top bit, which goes out as 2147483648 and
    // not as a negative number.
    s.ohneVorzeichen ("herkunft", k.herkunft, r.herkunft);
    s.ganz ("registerStand", k.registerStand, r.registerStand);
    s.schalter ("stumm", k.stumm, r.stumm);
}

// Writes the values of the layer itself, again as differences from a default plan, except for the
// shape parts, whose count is always present. The copies are not written here; kopieAlsObjekt
// handles one at a time.
void kopfAlsObjekt (const EbenenPlan& p, juce::ValueTree& baum)
{
    if (! baum.isValid())
        return;

    static const EbenenPlan r {};
    SparsamSchreiber s (baum);

    s.ganz ("vorschlag", p.vorschlag, r.vorschlag);
    s.zahl ("spielraum", p.spielraum, r.spielraum);
    s.ganz ("modusNr", p.modusNr, r.modusNr);
    s.zahl ("bpm", p.bpm, r.bpm);
    // Only true is ever written, so a missing property stands for false.
    if (p.pedal)
        s.setze ("pedal", true);
    s.zahl ("genA", p.genA, r.genA);
    s.zahl ("extrem", p.extrem, r.extrem);
    s.zahl ("trennTief", p.trennTief, r.trennTief);
    s.zahl ("trennHoch", p.trennHoch, r.trennHoch);

    const auto& bw = p.bauformWahl;
    // Written even at its default, so the number of parts can be read without knowing that
    // default.
    s.setze ("bfTeile", bw.bfTeile);
    // One key per part. If anzahlBauformTeile grows, names must be added here, or the loop below
    // would pass a null name.
    static const char* const artNamen[anzahlBauformTeile] { "bfArt0", "bfArt1" };
    // Both bounds are needed: the first protects the arrays from a count that is too large, the
    // second leaves out unused parts. A count of zero or less writes none.
    for (int i = 0; i < anzahlBauformTeile && i < bw.bfTeile; ++i)
        s.setze (artNamen[i], bw.bfArt[static_cast<std::size_t> (i)]);

    // No parents means no property at all, not an empty text.
    if (! p.eltern.empty())
    {
        juce::String liste;
        for (std::size_t i = 0; i < p.eltern.size(); ++i)
        {
            // The comma goes before each entry but the first, so 3, 7 and 12 become "3,7,12" with
            // no trailing comma.
            if (i > 0)
                liste << ",";
            liste << p.eltern[i];
        }
        s.setze ("eltern", liste);
    }
}

// Builds a one-line summary: padded columns for task, source, position, length and level, then a
// short mark for each feature in use, and the roles in braces at the end.
juce::String kopieText (const KopieRezept& k)
{
    juce::String t;
    // Padding does not shorten, so a task name of 16 or more characters leaves no gap before the
    // next column.
    t << juce::String (aufgabeName (k.aufgabe)).paddedRight (' ', 16);
    // Cutting to 4 and padding to 5 guarantees at least one space after the column; the next two
    // columns work the same way.
    t << anfang (quellenName (k.quelle), 4).paddedRight (' ', 5);
    t << anfang (lageName (k.lage), 5).paddedRight (' ', 6);
    t << anfang (laengenName (k.laengenArt), 4).paddedRight (' ', 5);
    // Right-aligned to six characters so that the decimal points line up: -3.0 gets two leading
    // spaces, -12.5 gets one.
    t << festkomma (k.pegelDb, 1).paddedLeft (' ', 6) << "dB ";

    // Negative numbers bring their own sign, so only the plus is added by hand.
    if (k.zutatOktave != 0)
        t << (k.zutatOktave > 0 ? "+" : "") << k.zutatOktave << "  ";
    // Milliseconds are cut, not rounded: 374.9 shows as 374ms. The exclamation mark stands for
    // vielDelay.
    if (k.delayAn)
        t << "Delay " << ganzTeil (k.delayMs) << "ms" << (k.vielDelay ? "! " : " ");
    if (k.rueckwaerts)
        t << "rueck ";
    if (k.strecken)
        t << "x" << festkomma (k.streckFaktor, 2) << " ";
    if (k.zerhacken)
        t << "hack1/" << k.zerhackRaster << " ";
    // Offsets up to 0.5 ms are left out. Just above that the cut still shows: 0.7 prints as
    // "+0ms".
    if (k.versatzMs > 0.5f)
        t << "+" << ganzTeil (k.versatzMs) << "ms ";
    // The grain character and length appear only for these three task numbers, whatever the grain
    // fields hold in other copies.
    if (k.aufgabe == 3 || k.aufgabe == 5 || k.aufgabe == 6)
        t << "[" << kornCharakterName (k.granCharakter) << " " << ganzTeil (k.kornMs) << "ms] ";
    // The size is tested without its sign, so -0.5 is shown just like 0.5, while anything nearer
    // to zero is dropped.
    if (std::fabs (k.centTun) >= 0.5f)
        t << (k.centTun > 0.0f ? "+" : "") << festkomma (k.centTun, 1) << "ct ";
    // The step is held in seconds: 0.25 prints as "Gate 250ms".
    if (k.gateAn)
        t << "Gate " << ganzTeil (k.gateRasterS * 1000.0f) << "ms ";
    if (k.genStand > 0.01f)
        t << "Gen " << ganzTeil (k.genStand * 100.0f) << "% ";
    if (k.glockeAn)
        t << "Glocke ";
    // Lists the effects switched on in fxAn by effect number, not in the order in which they were
    // placed.
    for (int e = 0; e < anzahlEffekte; ++e)
        if (k.fxAn[static_cast<std::size_t> (e)])
            t << effektName (e) << " ";

    t << " {" << anfang (frequenzRollenName (k.frequenzRolle), 4);
    // Time role 0 is left out, so the braces then hold the frequency role alone.
    if (k.zeitRolle != 0)
        t << "/" << anfang (zeitRollenName (k.zeitRolle), 4);
    t << "}";
    return t;
}
} // namespace kvo::rek
