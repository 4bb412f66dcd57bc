// SPDX-License-Identifier: GPL-3.0-or-later
#include "Kern/Rezept/EbenenPlaner.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "Kern/Rezept/BauformAuswahl.h"
#include "Kern/Rezept/BauformPlaner.h"
#include "Kern/Rezept/Gene.h"
#include "Kern/Rezept/KopieAufgaben.h"
#include "Kern/Rezept/KopieQuellen.h"
#include "Kern/Rezept/KopieRollen.h"
#include "Kern/Rezept/ModMatrix.h"
#include "Kern/Rezept/ModusWahl.h"
#include "Kern/Rezept/NeueEffekte.h"
#include "Kern/Rezept/PlanSchritte.h"
#include "Kern/Rezept/PlanerVokabeln.h"
#include "Kern/Rezept/PlanerZufall.h"

namespace kvo::rek
{
namespace
{
// Guards the w.md lookups: a plan without mode carries -1 and fails here.
bool istModus (int modus) noexcept { return modus >= 0 && modus < anzahlRezeptModi; }

// Frequency roles 0 and 4 count as low; gemischteTiefen leaves at most one copy in them when it
// redraws.
bool tiefeRolle (const KopieRezept& k) noexcept { return k.frequenzRolle == 0 || k.frequenzRolle == 4; }

// Level on a logarithmic scale: 1 gives 0, 10 gives 0.5, 100 gives 1, and deeper levels exceed 1.
// Needs ebene of at least 1, which planeEbene ensures.
float tiefeLog (int ebene) noexcept
{
    return std::log (static_cast<float> (ebene)) / std::log (100.0f);
}

/** Semitones of a copy above the root. */
long long tonhoehe (const KopieRezept& k) noexcept
{
    // Note 60 is the unshifted grain note, so registerStand -12 with kornNote 67 gives -5.
    // Widening before the sum keeps extreme register values from overflowing int.
    return static_cast<long long> (k.registerStand) + k.kornNote - 60;
}

// Sets genA and extrem, which wendeGeneAn later uses as the strength of the genes. genA is 0 at
// level 1 and approaches 1 exponentially; modusNr must already be chosen.
void geneWachsen (const MotorWerte& w, EbenenPlan& plan, int L) noexcept
{
    const float q = std::clamp (w.strange / std::max (w.strangeNeutral, 1.0f), 0.2f, 3.0f);
    const float f = std::max (0.05f, std::pow (q, std::clamp (w.strangeHubGen, 0.0f, 3.0f)));
    float tempo = f;
    if (istModus (plan.modusNr))
    {
        // A mode without a positive genTempo does not stop the growth, it slows it to a twentieth
        // of the general pace.
        const float g = w.md[plan.modusNr].genTempo;
        tempo = g > 0.0f ? std::max (w.modusSchaerfen (g), 0.05f) * f : 0.05f * f;
    }
    // A higher tempo shortens the time constant: genTau 20 at tempo 2 gives tau 10, so level 11
    // reaches 1 - exp(-1), about 0.63.
    const float tau = std::max (w.genTau / std::max (tempo, 0.05f), 1.0f);
    plan.genA = std::clamp (1.0f - std::exp (-static_cast<float> (L - 1) / tau), 0.0f, 1.0f);
    plan.extrem = std::clamp (tiefeLog (L), 0.0f, 1.0f);
}

// Takes two draws from the main stream, the lower split first, because the upper one is a multiple
// of it.
void trennFrequenzen (const MotorWerte& w, std::uint32_t& a, EbenenPlan& plan, float grundHz) noexcept
{
    const float r0 = grundtonImTeilbereich (grundHz);
    const float x = zwischen (a, w.ftFaktorMin, w.ftFaktorMax) * r0;
    // Written out instead of std::clamp, whose behaviour is undefined when the minimum exceeds the
    // maximum; here the minimum simply wins.
    plan.trennTief = w.ftMin > x ? w.ftMin : std::min (w.ftMax, x);
    const float y = zwischen (a, w.fhFaktorMin, w.fhFaktorMax) * plan.trennTief;
    plan.trennHoch = w.fhMin > y ? w.fhMin : std::min (w.fhMax, y);
}

// Runs the planner of each chosen build form in turn and collects the results in plan.kopien. The
// planners share the generator a, so the order of the parts decides what the second one draws.
void teilePlanen (const MotorWerte& w, std::uint32_t& a, EbenenPlan& plan, const EbenenPlan* eltern, float grundHz,
                  double tempo)
{
    const auto& bw = plan.bauformWahl;
    const int teile = std::clamp (bw.bfTeile, 1, anzahlBauformTeile);
    const auto form = [&bw] (int i) { return std::clamp (bw.bfArt[static_cast<std::size_t> (i)], 0, anzahlBauformen - 1); };
    // The whole granular count goes to one part: the second only if its gran value is strictly
    // higher, otherwise the first.
    const int granTeil = teile == 2 && w.bf[form (1)].gran > w.bf[form (0)].gran ? 1 : 0;

    std::vector<KopieRezept> neu;
    for (int i = 0; i < teile; ++i)
    {
        const int f = form (i);
        const int n = std::clamp (bw.bfKopien[static_cast<std::size_t> (i)], 1, hoechsteKopienZahl);
        const int g = i == granTeil ? bw.granularZahl : 0;
        // The planners append, so without this the first part's copies would be added to the plan
        // a second time.
        neu.clear();
        switch (f)
        {
            case 0: planeSolo (w, a, plan, n, g, grundHz, plan.spielraum, neu); break;
            case 1: planeChor (w, a, plan, n, g, grundHz, plan.spielraum, neu); break;
            case 2: planeRhythmus (w, a, plan, n, g, grundHz, plan.spielraum, tempo, neu); break;
            case 3: planeBassGlocke (w, a, plan, n, g, grundHz, plan.spielraum, neu); break;
            case 4: planeFlaeche (w, a, plan, n, g, grundHz, plan.spielraum, neu); break;
            case 5: planeGlitch (w, a, plan, n, g, grundHz, plan.spielraum, neu); break;
            // Forms 6 and 7 share this planner; 6 sets ohneGranular. It is also the one planner
            // here that receives the parent plan.
            default: planeKlassisch (w, a, plan, n, g, grundHz, plan.spielraum, eltern, f == 6, neu); break;
        }
        for (auto& k : neu)
        {
            // Surplus copies are dropped after they were rolled: parts of 4 and 3 copies keep the
            // first two of... the second part's three.
            if (plan.kopien.size() >= static_cast<std::size_t> (hoechsteKopienZahl))
                break;
            // gemischteTiefen and the kopieBauform entries of the head rely on this mark.
            k.bauformArt = f;
            plan.kopien.push_back (k);
        }
    }
}

// With a certain chance gives the layer's anchors one shared new task, picked by weight. The body
// anchor can be exempted, and depending on the recipe the changed copies are dressed anew.
void ankerKappen (const MotorWerte& w, std::uint32_t& a, EbenenPlan& plan, float grundHz) noexcept
{
    // The negated comparison also catches NaN; the main stream is not advanced in this case.
    if (! (w.ankerKappenP > 0.0f))
        return;
    const bool vorliebe = schalterAn (w.vorliebeAn);
    const float p = std::min (w.ankerKappenP * (vorliebe ? w.vorliebeAnkerKappen : 1.0f), 1.0f);
    if (! chance (a, p))
        return;

    auto& kopien = plan.kopien;
    std::vector<std::size_t> anker;
    int granular = 0;
    for (std::size_t i = 0; i < kopien.size(); ++i)
    {
        if (kopien[i].aufgabe == 0)
            anker.push_back (i);
        granular += istGranularAufgabe (kopien[i].aufgabe) ? 1 : 0;
    }
    if (anker.empty())
        return;

    // Since the anchors change together, the granular budget must have room for them as a group.
    // With granularZahl 2, one granular copy present and two anchors, 1 >= 2 fails and granular
    // tasks get weight 0.
    const bool granularFrei = plan.bauformWahl.granularZahl - granular >= static_cast<int> (anker.size());
    std::array<float, anzahlAufgaben> gewichte {};
    // Starting at 1 leaves the anchor task itself at weight 0, so the pick cannot return it.
    for (int t = 1; t < anzahlAufgaben; ++t)
    {
        float faktor = 1.0f;
        if (vorliebe && t == aufgabe::oktaveSchleife)
            faktor = w.vorliebeOktavSchleife;
        if (vorliebe && t == aufgabe::glitch)
            faktor = w.vorliebeGlitch;
        const float g = w.auf[t].gewicht;
        gewichte[static_cast<std::size_t> (t)] =
            istGranularAufgabe (t) && ! granularFrei ? 0.0f : (g > 0.0f ? g : 0.0f) * faktor;
    }
    float summe = 0.0f;
    for (const float g : gewichte)
        summe += g > 0.0f ? g : 0.0f;
    if (! (summe > 0.0f))
        return;
    const int neu = waehleGewichtet (a, gewichte);
    if (neu < 0)
        return;

    // The first anchor on the body band: it may keep its task, and it keeps its band.
    int fundament = -1;
    for (const auto i : anker)
        if (kopien[i].frequenzRolle == 0)
        {
            fundament = static_cast<int> (i);
            break;
        }
    const bool chorDa = plan.bauformWahl.bfArt[0] == bauform::chor || plan.bauformWahl.bfArt[1] == bauform::chor;
    // Anchors leave the low bands only if the recipe asks for it and no chor part is entitled to
    // keep its low copies.
    const bool rolleNeu = ueberHalb (w.ankerKappenRolleAn) && ! (ueberHalb (w.chorBehaeltTiefenAn) && chorDa);

    for (const auto i : anker)
    {
        const bool istFundament = static_cast<int> (i) == fundament;
        if (istFundament && ueberHalb (w.ankerFundamentBleibtAn))
            continue;
        auto& k = kopien[i];
        k.aufgabe = neu;
        // Without dressing, the copy gets the new task number and keeps its other values and its
        // role.
        if (! ueberHalb (w.ankerKappenKleidetAn))
            continue;
        kleideKopie (w, a, k, -1);
        // Tested after dressing, so it is the role the copy holds at this point that counts.
        if (rolleNeu && ! istFundament && tiefeRolle (k))
            setzeFrequenzRolle (w, a, plan, k, RollenArt::mitte, grundHz);
    }
}

// Two parts planned independently can both bring low copies. This keeps one of them and moves the
// others to the middle band; a single-part layer stays as it is.
void gemischteTiefen (const MotorWerte& w, std::uint32_t& a, EbenenPlan& plan, float grundHz) noexcept
{
    if (plan.bauformWahl.bfTeile < 2 || plan.kopien.empty())
        return;
    auto& kopien = plan.kopien;
    int behalten = -1;
    // A low copy from a bassGlocke part takes precedence; the second search runs only if there is
    // none and takes the first low copy of any form.
    for (std::size_t i = 0; i < kopien.size() && behalten < 0; ++i)
        if (tiefeRolle (kopien[i]) && kopien[i].bauformArt == bauform::bassGlocke)
            behalten = static_cast<int> (i);
    for (std::size_t i = 0; i < kopien.size() && behalten < 0; ++i)
        if (tiefeRolle (kopien[i]))
            behalten = static_cast<int> (i);
    for (std::size_t i = 0; i < kopien.size(); ++i)
        if (static_cast<int> (i) != behalten && tiefeRolle (kopien[i]))
            setzeFrequenzRolle (w, a, plan, kopien[i], RollenArt::mitte, grundHz);
}

// Moves grain size and density along a triangle wave over the levels, without drawing, so
// neighbouring levels differ gradually.
void kornWandern (const MotorWerte& w, EbenenPlan& plan, int L) noexcept
{
    if (! schalterAn (w.kornTiefeAn) || ! (w.kornTiefeStaerke > 0.0f))
        return;
    const float x = static_cast<float> (std::max (L - 1, 0)) / std::max (w.kornTiefeTempo, 1.0f);
    // Distance to the nearest whole number, doubled: 0 at whole x, 1 halfway between. With
    // kornTiefeTempo 8, level 1 gives 0, level 3 gives 0.5, level 5 gives 1 and level 9 is back at
    // 0.
    const float welle = std::fabs (2.0f * (x - std::floor (x + 0.5f)));
    const float s = std::min (w.kornTiefeStaerke, 1.0f);
    for (auto& k : plan.kopien)
    {
        const auto& g = w.gran[std::clamp (k.granCharakter, 0, anzahlKornCharaktere - 1)];
        // Blends from the rolled value towards the wave: range 20 to 100 at wave 0.5 aims at 60,
        // so 40 ms with strength 0.5 becomes 50. Strength 1 replaces the rolled value.
        k.kornMs += (g.kornMin + (g.kornMax - g.kornMin) * welle - k.kornMs) * s;
        k.dichte += (g.dichteMin + (g.dichteMax - g.dichteMin) * welle - k.dichte) * s;
    }
}

void automationWaehlen (const MotorWerte& w, std::uint32_t saat, EbenenPlan& plan, int L) noexcept
{
    if (! schalterAn (w.autoAn) || plan.kopien.empty())
        return;
    // A stream of its own from seed and level: the automation is not shifted by the draws of the
    // main stream.
    std::uint32_t c = automationsStrom (saat, L);
    for (auto& k : plan.kopien)
    {
        k.autoZiel1 = k.autoZiel2 = -1;
        const float r = ziehe (c);
        // One draw decides the track count. With autoZweiP 0.2 and autoEinP 0.5, r = 0.1 gives two
        // tracks, 0.5 one and 0.8 none.
        const int spuren = w.autoZweiP > r ? 2 : (r < w.autoZweiP + w.autoEinP ? 1 : 0);
        if (spuren >= 1)
            waehleAutomation (anzahlAutomationsZiele, c, w, k.autoZiel1, k.autoForm1, k.autoTiefe1, k.autoWellen1,
                              k.autoStufen1);
        if (spuren >= 2)
        {
            waehleAutomation (anzahlAutomationsZiele, c, w, k.autoZiel2, k.autoForm2, k.autoTiefe2, k.autoWellen2,
                              k.autoStufen2);
            // Two tracks on one target would compete, so the second is dropped. This happens after
            // its draws, so the copies that follow are unaffected by the drop.
            if (k.autoZiel2 == k.autoZiel1)
                k.autoZiel2 = -1;
        }
    }
}
} // namespace

void tonlageBewachen (const MotorWerte& w, EbenenPlan& plan) noexcept
{
    if (! ueberHalb (w.tonlageWacheAn) || plan.kopien.empty())
        return;
    // The bounds only keep absurd recipe values from overflowing the register.
    const int grenze = rezeptAnzahl (w.tonlageMaxHalbton, -10000, 10000);
    const int schritte = rezeptAnzahl (w.tonlageMaxSchritte, 1, 1000);
    // Lowering every copy by the same amount keeps the intervals, and the loudest copy stays the
    // loudest because levels are untouched.
    for (int s = 0; s < schritte; ++s)
    {
        // With a limit of 24, a loudest copy at 31 causes one drop to 19 and the next pass
        // returns.
        if (tonhoehe (plan.kopien[plan.lautesteKopie()]) <= grenze)
            return;
        for (auto& k : plan.kopien)
        {
            // Both fields move together so that the octave ingredient still matches the register
            // derived with it.
            k.zutatOktave -= 12;
            k.registerStand -= 12;
        }
    }
}

void tiefsteTraegt (const MotorWerte& w, EbenenPlan& plan) noexcept
{
    if (! ueberHalb (w.tonlageFundamentAn) || plan.kopien.size() < 2)
        return;
    const std::size_t laut = plan.lautesteKopie();
    if (tonhoehe (plan.kopien[laut]) <= 0)
        return;
    // Starting from the loudest copy with a strict comparison means that a copy of equal pitch
    // causes no trade.
    std::size_t tiefste = laut;
    for (std::size_t i = 0; i < plan.kopien.size(); ++i)
        if (tonhoehe (plan.kopien[i]) < tonhoehe (plan.kopien[tiefste]))
            tiefste = i;
    // Only the levels change places; pitches stay, and so does the set of levels in the layer.
    if (tiefste != laut)
        std::swap (plan.kopien[laut].pegelDb, plan.kopien[tiefste].pegelDb);
}

EbenenPlan planeEbene (const MotorWerte& w, std::uint32_t saat, int ebene, const EbenenPlan* eltern, int vorschlag,
                       int platzZahl, double tempo, std::span<const int> elternIds, float grundHz, int frischZahl,
                       std::span<const std::uint32_t> platzKennungen, std::uint32_t ausschluss, int zwangsPlatz)
{
    const int L = std::max (ebene, 1);
    grundHz = planGrundton (grundHz);

    EbenenPlan plan;
    plan.ebene = L;
    plan.saat = saat;
    plan.vorschlag = vorschlag;
    // Runs from spielraumStart at level 1 to spielraumEnde at level 100, with level 10 halfway; it
    // is not clamped beyond that.
    plan.spielraum = w.spielraumStart + (w.spielraumEnde - w.spielraumStart) * tiefeLog (L);

    // The main stream depends on the proposal and is passed by reference through the steps below.
    // Adding, removing or reordering a step that draws changes what the later ones roll.
    std::uint32_t a = hauptStrom (saat, L, vorschlag);
    std::uint32_t bauformZustand = bauformStrom (saat, L);

    // The mode comes first because the build-form choice and the gene growth both read it. These
    // choices use streams without the proposal, so proposals of one seed, level and parent agree
    // on them.
    plan.modusNr = waehleModus (w, saat, L);
    plan.bauformWahl = waehleBauformen (w, bauformZustand, L, eltern, plan.modusNr, ausschluss);
    plan.genWahl = waehleGene (w, saat, L);
    geneWachsen (w, plan, L);

    plan.eltern.assign (elternIds.begin(), elternIds.end());
    if (eltern != nullptr)
    {
        // A stored parent may carry anything: accumulators that are not finite start afresh.
        for (std::size_t i = 0; i < plan.mxAkku.size(); ++i)
            plan.mxAkku[i] = elternWert (eltern->mxAkku[i], plan.mxAkku[i]);
        plan.mxAlter = eltern->mxAlter;
        plan.mxZeilen = eltern->mxZeilen;
        plan.mxGesetzt = eltern->mxGesetzt;
    }

    // The split frequencies must stand before the part planners run, since those read them from
    // the plan.
    trennFrequenzen (w, a, plan, grundHz);
    teilePlanen (w, a, plan, eltern, grundHz, tempo);
    // Later steps, such as the search for the loudest copy, index into the list and need at least
    // one entry.
    if (plan.kopien.empty())
        plan.kopien.emplace_back();

    ankerKappen (w, a, plan, grundHz);
    gemischteTiefen (w, a, plan, grundHz);

    // Set before the genes are applied, because the rhythmus gene builds its gate pattern from
    // plan.bpm.
    plan.bpm = planTempo (tempo);

    wendeGeneAn (w, a, plan);

    // The stronger source wins, they do not add up: mode 0.3 and gene 0.6 give 0.6. At 0
    // machVintage returns without a draw.
    const float modusVintage = istModus (plan.modusNr) ? std::max (w.md[plan.modusNr].vintage, 0.0f) : 0.0f;
    const float genVintage = hatGen (plan.genWahl, Gen::vintage) ? plan.genA : 0.0f;
    machVintage (w, a, plan, std::max (modusVintage, genVintage));

    koerperInDieMitte (w, plan);

    if (istModus (plan.modusNr) && w.md[plan.modusNr].pedalP > 0.0001f)
    {
        // The pedal is rolled on a separate stream, so the main stream continues the same whether
        // or not a mode offers it.
        std::uint32_t pedalZustand = pedalStrom (saat, L);
        if (chance (pedalZustand, w.md[plan.modusNr].pedalP))
        {
            plan.pedal = true;
            machPedal (w, plan);
        }
    }

    verteileNeueEffekte (w, a, plan, tempo, grundHz, platzZahl);
    delaysVerteilen (w, a, plan, tempo);
    verteileQuellen (w, a, plan, L, platzZahl, elternIds, frischZahl, eltern, zwangsPlatz);
    registerNachfuehren (w, plan, eltern);

    // The guard goes first: its octave drops may bring the loudest copy down to the root, and then
    // tiefsteTraegt has nothing to trade.
    tonlageBewachen (w, plan);
    tiefsteTraegt (w, plan);

    for (auto& k : plan.kopien)
        k.bpm = plan.bpm;

    if (! platzKennungen.empty() && platzZahl > 0)
        for (auto& k : plan.kopien)
            if (k.quelle == 0)
            {
                // The slot is limited to the available ones, and the list may still be shorter:
                // slot 9 of 4 becomes 3, and with two identities the copy keeps its default.
                const auto platz = static_cast<std::size_t> (std::clamp (k.quellePlatz, 0, platzZahl - 1));
                if (platz < platzKennungen.size())
                    k.quelleKennung = platzKennungen[platz];
            }

    // Comes after the steps that change roles, and sets kopienZahl, which bounds the loop below.
    plan.merkeRollen();
    for (std::size_t i = 0; i < plan.kopien.size() && i < static_cast<std::size_t> (plan.bauformWahl.kopienZahl); ++i)
        plan.bauformWahl.kopieBauform[i] = plan.kopien[i].bauformArt;

    kornWandern (w, plan, L);
    planeMatrix (w, saat, plan);
    automationWaehlen (w, saat, plan, L);
    return plan;
}
} // namespace kvo::rek
