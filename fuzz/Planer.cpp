// The planner with hostile inputs: any recipe words (NaN and infinities included), seeds, levels,
// proposals, tempos and slot lists, and parents that the planner made or that come from a stored
// plan with any values. The plan must hold 1..6 copies, keep its tempo in range, and its
// property trees must serialise; from the factory recipe every value must be finite.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "Bytes.h"

#include "Kern/Rezept/EbenenPlaner.h"
#include "Kern/Rezept/PlanObjekte.h"

#include <cstring>
#include <memory>
#include <vector>

using namespace kvo::rek;

namespace
{
// Overwrites up to 64 words of the recipe; returns how many.
int recipeWoerter (fuzz::Bytes& b, MotorWerte& w)
{
    constexpr int woerter = static_cast<int> (sizeof (MotorWerte) / 4);
    auto* bytes = reinterpret_cast<unsigned char*> (&w);
    const int n = b.ganz (0, 64);
    for (int i = 0; i < n; ++i)
    {
        const int wort = b.ganz (0, woerter - 1);
        const float f = b.zahl (-2.0f, 2.0f);
        std::memcpy (bytes + 4 * wort, &f, 4);
    }
    return n;
}

// The writers give values that are not finite as these texts: the name of the first, or empty.
juce::String nichtEndlich (const juce::ValueTree& baum)
{
    for (int i = 0; i < baum.getNumProperties(); ++i)
    {
        const auto name = baum.getPropertyName (i);
        const auto& v = baum.getProperty (name);
        if (v.isString() && (v == "nan" || v == "inf" || v == "-inf"))
            return name.toString() + " = " + v.toString();
    }
    for (const auto& kind : baum)
        if (const auto name = nichtEndlich (kind); name.isNotEmpty())
            return name;
    return {};
}

// A parent as a stored plan might carry it: the fields the planner reads, set to anything.
void fremderElternplan (fuzz::Bytes& b, EbenenPlan& p)
{
    p.ebene = b.ganz (INT32_MIN, INT32_MAX);
    p.genA = b.zahl (0.0f, 1.0f);
    p.mxAlter = b.ganz (INT32_MIN, INT32_MAX);
    p.mxGesetzt = b.schalter();
    for (auto& a : p.mxAkku)
        a = b.zahl (-4.0f, 4.0f);
    for (auto& z : p.mxZeilen)
        z = b.ganz (-3, 40);
    p.bauformWahl.bfArt = { b.ganz (-5, 12), b.ganz (-5, 12) };
    p.bauformWahl.bfTeile = b.ganz (-1, 3);
    p.kopien.resize (static_cast<std::size_t> (b.ganz (0, 8)));
    for (auto& k : p.kopien)
    {
        k.aufgabe = b.ganz (INT32_MIN, INT32_MAX);
        k.registerStand = b.ganz (INT32_MIN, INT32_MAX);
        k.centStand = b.zahl (-100.0f, 100.0f);
        k.herkunft = b.wort();
        k.frequenzRolle = b.ganz (-3, 8);
        k.zeitRolle = b.ganz (-3, 8);
    }
}

void pruefe (const EbenenPlan& p, bool werkseinstellung)
{
    if (p.kopien.empty() || p.kopien.size() > 6)
        fuzz::fehler ("plan without 1..6 copies");
    if (! (p.bpm >= 20.0 && p.bpm <= hoechstesPlanTempo))
        fuzz::fehler ("plan tempo out of range");
    juce::ValueTree kopf ("Kopf");
    kopfAlsObjekt (p, kopf);
    for (const auto& k : p.kopien)
    {
        juce::ValueTree baum ("Kopie");
        kopieAlsObjekt (k, baum);
        kopf.appendChild (baum, nullptr);
        (void) kopieText (k);
    }
    if (werkseinstellung)
        if (const auto feld = nichtEndlich (kopf); feld.isNotEmpty())
            fuzz::fehler (("plan value not finite from the factory recipe: " + feld).toRawUTF8());
    // JUCE's double writer is where a NaN would turn into an integer.
    (void) kopf.toXmlString();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* daten, std::size_t groesse)
{
    fuzz::Bytes b (daten, groesse);
    auto w = std::make_unique<MotorWerte>();
    const bool werkseinstellung = recipeWoerter (b, *w) == 0;

    std::unique_ptr<EbenenPlan> eltern;
    if (b.schalter())
    {
        eltern = std::make_unique<EbenenPlan>();
        fremderElternplan (b, *eltern);
    }

    for (int stufe = b.ganz (1, 3); stufe > 0; --stufe)
    {
        const auto saat = b.wort();
        const int ebene = b.schalter() ? b.ganz (INT32_MIN, INT32_MAX) : b.ganz (-2, 400);
        const int vorschlag = b.ganz (-4, 12);
        const int platzZahl = b.ganz (-2, 8);
        const double tempo = b.zahlD (20.0, 300.0);
        const float grundHz = b.zahl (20.0f, 2000.0f);
        const int frischZahl = b.ganz (-2, 8);
        std::vector<int> ids (static_cast<std::size_t> (b.ganz (0, 8)));
        for (auto& id : ids)
            id = b.ganz (INT32_MIN, INT32_MAX);
        std::vector<std::uint32_t> kennungen (static_cast<std::size_t> (b.ganz (0, 8)));
        for (auto& k : kennungen)
            k = b.wort();
        const auto ausschluss = b.wort();
        const int zwangsPlatz = b.ganz (-3, 9);

        auto plan = planeEbene (*w, saat, ebene, eltern.get(), vorschlag, platzZahl, tempo, ids, grundHz,
                                frischZahl, kennungen, ausschluss, zwangsPlatz);
        pruefe (plan, werkseinstellung);
        eltern = std::make_unique<EbenenPlan> (std::move (plan));
    }
    return 0;
}
