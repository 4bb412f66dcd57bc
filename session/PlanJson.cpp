// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/PlanJson.h"

#include "Kern/Rezept/PlanerVokabeln.h"
#include "session/JsonZeile.h"

#include <algorithm>

using namespace kvo::rek;

namespace
{
// Numbers are written from doubles (integers and floats widened), switches as booleans.
struct Objekt
{
    // Reference-counted, so the var from fertig keeps the object alive after this builder is gone.
    // Properties keep the order of the calls, which is also their order in the JSON text.
    juce::DynamicObject::Ptr o { new juce::DynamicObject() };

    // Integers become doubles too, so jsonZeile writes a 3 as "3.0".
    Objekt& zahl (const char* schluessel, double wert)
    {
        o->setProperty (schluessel, wert);
        return *this;
    }
    Objekt& schalter (const char* schluessel, bool wert)
    {
        o->setProperty (schluessel, wert);
        return *this;
    }
    Objekt& text (const char* schluessel, const juce::String& wert)
    {
        o->setProperty (schluessel, wert);
        return *this;
    }
    Objekt& liste (const char* schluessel, juce::Array<juce::var> wert)
    {
        o->setProperty (schluessel, std::move (wert));
        return *this;
    }
    // Shares the object instead of copying it: a setter called afterwards would still change the
    // var already handed out.
    juce::var fertig() { return juce::var (o.get()); }
};

// One boolean per slot, false ones included, so the position in the list remains the index in the
// array.
template <std::size_t n>
juce::Array<juce::var> schalterListe (const std::array<bool, n>& schalter)
{
    juce::Array<juce::var> l;
    for (const bool s : schalter)
        l.add (s);
    return l;
}
} // namespace

juce::var kopieAlsVar (const KopieRezept& k)
{
    // Counts the gate steps above 0.5; 1, 0, 0.8 and 0.5 give 2. The record gets this count as
    // "gateKlingen", not the pattern itself.
    const auto klingen = std::count_if (k.gateMuster.begin(), k.gateMuster.end(), [] (float s) { return s > 0.5f; });
    Objekt o;
    // The keys repeat the field names of KopieRezept, and values go in unrounded; planAlsJson
    // limits the decimals later.
    o.zahl ("aufgabe", k.aufgabe)
        .zahl ("quelle", k.quelle)
        .zahl ("quellePlatz", k.quellePlatz)
        .zahl ("bauformArt", k.bauformArt)
        .zahl ("frequenzRolle", k.frequenzRolle)
        .zahl ("zeitRolle", k.zeitRolle)
        .zahl ("lage", k.lage)
        .zahl ("pegelDb", k.pegelDb)
        .zahl ("zutatOktave", k.zutatOktave)
        .zahl ("registerStand", k.registerStand)
        .zahl ("kornNote", k.kornNote)
        .zahl ("centSoll", k.centSoll)
        .zahl ("centStand", k.centStand)
        .zahl ("versatzMs", k.versatzMs)
        .zahl ("laengenArt", k.laengenArt)
        .zahl ("attackS", k.attackS)
        .zahl ("anschlagMs", k.anschlagMs)
        .zahl ("fahneSchnittMs", k.fahneSchnittMs)
        .schalter ("rueckwaerts", k.rueckwaerts)
        .schalter ("strecken", k.strecken)
        .zahl ("streckFaktor", k.streckFaktor)
        .schalter ("zerhacken", k.zerhacken)
        .zahl ("zerhackRaster", k.zerhackRaster)
        .zahl ("hackUmstellP", k.hackUmstellP)
        .zahl ("hackRueckP", k.hackRueckP)
        .zahl ("hackSprungP", k.hackSprungP)
        .zahl ("kurzSchnitt", k.kurzSchnitt)
        .schalter ("gateAn", k.gateAn)
        .zahl ("gateRasterS", k.gateRasterS)
        .zahl ("gateSchritte", k.gateSchritte)
        .zahl ("gateKlingen", (double) klingen)
        .zahl ("hpHz", k.hpHz)
        .zahl ("rolleHpHz", k.rolleHpHz)
        .zahl ("rolleShelfDb", k.rolleShelfDb)
        .zahl ("bassWaechterHz", k.bassWaechterHz)
        .zahl ("granCharakter", k.granCharakter)
        .zahl ("kornMs", k.kornMs)
        .zahl ("pos", k.pos)
        .zahl ("unison", k.unison)
        .zahl ("kornRueck", k.kornRueck)
        .zahl ("faerbStaerke", k.faerbStaerke)
        .schalter ("delayAn", k.delayAn)
        .zahl ("delayMs", k.delayMs)
        .zahl ("delayFb", k.delayFb)
        .zahl ("delayMix", k.delayMix)
        .schalter ("pingPong", k.pingPong)
        .zahl ("echoFilter", k.echoFilter)
        .zahl ("echoFilterHz", k.echoFilterHz)
        .schalter ("vielDelay", k.vielDelay)
        .schalter ("lfoAn", k.lfoAn)
        .zahl ("lfoFcWurf", k.lfoFcWurf)
        .schalter ("panAn", k.panAn)
        .schalter ("tremAn", k.tremAn)
        .schalter ("oktavsprung", k.oktavsprung)
        .zahl ("oktavsprungSchlag", k.oktavsprungSchlag)
        .liste ("faerbung", schalterListe (k.faerbung))
        .liste ("fxAn", schalterListe (k.fxAn));
    return o.fertig();
}

juce::var planAlsVar (const EbenenPlan& p)
{
    const auto& bf = p.bauformWahl;
    Objekt o;
    // "modus" keeps the raw number while the name is looked up with at most 5, so a 7 is written
    // as 7 with the name of mode 5. A negative number never reaches the lookup.
    o.zahl ("ebene", p.ebene)
        .zahl ("vorschlag", p.vorschlag)
        .zahl ("modus", p.modusNr)
        .text ("modusName", p.modusNr < 0 ? juce::String ("ohne Modus") : rezeptModusName (std::min (p.modusNr, 5)))
        .zahl ("bpm", p.bpm)
        .schalter ("pedal", p.pedal)
        .zahl ("spielraum", p.spielraum)
        .zahl ("genA", p.genA)
        .zahl ("extrem", p.extrem)
        .zahl ("trennTief", p.trennTief)
        .zahl ("trennHoch", p.trennHoch)
        .text ("bauform", bauformName (bf.bfArt[0]))
        .zahl ("bauformTeile", bf.bfTeile);
    // The key is left out for a single part, so a reader has to expect "bauform2" to be missing.
    if (bf.bfTeile > 1)
        o.text ("bauform2", bauformName (bf.bfArt[1]));
    // Always equals the length of "kopien" below, as both come from p.kopien.
    o.zahl ("bauformWechsel", bf.wahlArt).zahl ("schichten", (double) p.kopien.size());

    // Bounds the part of the gene array searched below, whatever count the plan carries; 0 or less
    // gives an empty list.
    const int geneZahl = std::clamp (p.genWahl.geneZahl, 0, hoechsteGeneZahl);
    const auto genAnfang = p.genWahl.gene.begin();
    juce::Array<juce::var> gene;
    // Runs over the gene numbers rather than the plan's array, so names come in ascending gene
    // order and once each: entries 2, 0, 2 give the names of 0 and 2.
    for (int g = 0; g < anzahlGene; ++g)
        if (std::find (genAnfang, genAnfang + geneZahl, g) != genAnfang + geneZahl)
            gene.add (genName (g));
    o.liste ("gene", std::move (gene));

    juce::Array<juce::var> kopien;
    // Keeps the plan's order, so the position in the list identifies the copy; a plan without
    // copies gives an empty list, not a missing key.
    for (const auto& k : p.kopien)
        kopien.add (kopieAlsVar (k));
    o.liste ("kopien", std::move (kopien));
    return o.fertig();
}

// Rounding happens only here, in the text: 0.123456 is written as 0.1235, while planAlsVar hands
// on the full value.
juce::String planAlsJson (const EbenenPlan& plan) { return jsonZeile (planAlsVar (plan), 4); }
