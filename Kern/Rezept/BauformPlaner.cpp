// SPDX-License-Identifier: GPL-3.0-or-later
#include "Kern/Rezept/BauformPlaner.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "Kern/Rezept/KopieAufgaben.h"
#include "Kern/Rezept/KopieRollen.h"
#include "Kern/Rezept/KopieSchritte.h"
#include "Kern/Rezept/PlanSchritte.h"
#include "Kern/Rezept/PlanerVokabeln.h"
#include "Kern/Rezept/PlanerZufall.h"

namespace kvo::rek
{
namespace
{
// Pan positions
constexpr int mitte = 0, links = 1, rechts = 2, breit = 3, halbLinks = 4, halbRechts = 5, ganzLinks = 6, ganzRechts = 7;
// Values written to laengenArt. The planners set them after neu, so they replace whatever length
// the new copy came with.
constexpr int lang = 2, kurz = 0;
// Indices into the faerbung array of a copy. They reuse the automation target numbers, so a
// colouring and its target share one index.
constexpr int faerbungWow = automationsZiel::wow, faerbungHuelle = automationsZiel::huelle;

/** Nearest whole number, halves away from zero; a value that is not finite counts as 0. */
int naechste (float x) noexcept
{
    // NaN would pass through std::clamp unchanged and reach lround, so it has to be caught before
    // the next line.
    if (! std::isfinite (x))
        return 0;
    // The clamp comes before the rounding so that the result fits an int. For example 12.4 gives
    // 12, -12.5 gives -13 and 5.0e6 gives 1000000.
    return static_cast<int> (std::lround (std::clamp (x, -1.0e6f, 1.0e6f)));
}

/** The shared vocabulary of the planners: a new copy, a role, a colouring, a switch triple. */
struct Werkzeug
{
    const MotorWerte& w;
    // A reference to the caller's generator state. Direct draws through d() and draws made inside
    // the helpers advance the same sequence, so moving, adding or dropping any call changes every
    // value drawn after it. The const methods still change this state.
    std::uint32_t& z;
    const EbenenPlan& plan;
    float grundHz;
    float spielraum;

    float d() const noexcept { return ziehe (z); }

    KopieRezept neu (int aufgabe, int korn = -1) const noexcept
    {
        // The task is set before the copy is dressed, and the pan position after both helpers, so
        // a new copy starts in the middle whatever they wrote. Callers that want another position
        // or length must set it after this call.
        KopieRezept k;
        k.aufgabe = aufgabe;
        kleideKopie (w, z, k, korn);
        bewegungWuerfeln (w, z, k);
        k.lage = mitte;
        return k;
    }

    void rolle (KopieRezept& k, int art) const noexcept { setzeFrequenzRolle (w, z, plan, k, art, grundHz); }
    void faerben (KopieRezept& k) const noexcept { waehleFaerbung (w, z, k, spielraum); }
    void schalter (KopieRezept& k, float a, float b, float c) const noexcept { wuerfleSchalter (z, k, a, b, c); }
    void kurzSchnitt (KopieRezept& k) const noexcept { setzeKurzSchnitt (w, z, k); }
};

/** Index among k from one draw. */
int aus (float wurf, int k) noexcept { return indexAusWurf (wurf, k); }

/** k in 1..n-1 from one draw. */
int einerAusDenAnderen (float wurf, int n) noexcept { return indexAusWurf (wurf, n - 1) + 1; }

void glitchHackWerte (const MotorWerte& w, KopieRezept& k) noexcept
{
    // Leaves zerhackRaster alone, so a caller that has already drawn a raster keeps it. This part
    // draws nothing.
    k.zerhacken = true;
    k.hackUmstellP = w.gHackUmstellP;
    k.hackRueckP = w.gHackRueckP;
    k.hackSprungP = w.gHackSprungP;
    k.hackRolle = w.gHackRolle;
}

void glitchHack (const Werkzeug& t, KopieRezept& k) noexcept
{
    glitchHackWerte (t.w, k);
    // One draw picks the raster, 16 below 0.5 and 8 otherwise, on top of the values copied from
    // the settings.
    k.zerhackRaster = t.d() < 0.5f ? 16 : 8;
}
} // namespace

//==============================================================================
void planeSolo (const MotorWerte& w, std::uint32_t& z, const EbenenPlan& plan, int n, int g, float grundHz,
                float spielraum, std::vector<KopieRezept>& liste)
{
    // Plans an anchor and at most one companion. A larger n adds no further copies here.
    const Werkzeug t { w, z, plan, grundHz, spielraum };
    // A granular layer needs a copy to live in, so n = 1 with g = 1 is planned as two copies: the
    // anchor stays and the second one is granular.
    const int effektiv = n == 1 && g > 0 ? 2 : n;

    auto a = t.neu (aufgabe::anker);
    {
        const float d = t.d();
        // One draw is split into three ranges. With soloOktNullP at 0.5 and soloOktHochP at 0.3, a
        // draw of 0.4 gives 0, 0.7 gives 12 and 0.9 gives -12; the downward octave takes what the
        // other two leave.
        a.zutatOktave = d < w.soloOktNullP ? 0 : (d < w.soloOktNullP + w.soloOktHochP ? 12 : -12);
    }
    if (t.d() < w.soloKurzP)
        t.kurzSchnitt (a);
    // The chance costs one draw in either case, feedback and mix cost two more only on a hit. The
    // draws consumed by a planner therefore depend on the branches taken.
    if (t.d() < w.soloDelayP)
    {
        a.delayAn = true;
        a.pingPong = false;
        a.delayFb = w.soloDelayFbMin + t.d() * (w.soloDelayFbMax - w.soloDelayFbMin);
        a.delayMix = w.soloDelayMixMin + t.d() * (w.soloDelayMixMax - w.soloDelayMixMin);
    }
    a.versatzMs = 8.0f * t.d();
    t.rolle (a, RollenArt::koerper);
    t.schalter (a, 0.2f, 0.0f, 0.0f);
    if (t.d() < 0.6f)
        t.faerben (a);
    liste.push_back (a);

    if (effektiv < 2)
        return;

    // The companion has one of four shapes: granular when g is above 0, otherwise attack, octave
    // or stutter by weight. Each branch sets its own level, while offset, side and switches are
    // shared below.
    KopieRezept zwei;
    if (g > 0)
    {
        zwei = t.neu (aufgabe::knackig, kornCharakter::knackig);
        zwei.pegelDb = 3.0f * t.d() - 11.0f;
        t.rolle (zwei, RollenArt::hoehe);
    }
    else
    {
        const float summe = std::max (w.soloZweiAnschlag + w.soloZweiOktave + w.soloZweiStotter, 0.000001f);
        // The draw is scaled by the sum, so the weights need not add up to 1. With weights 2, 1
        // and 1 a draw of 0.6 gives x = 2.4, which lies between 2 and 3 and selects the octave. If
        // all three are 0, both comparisons fail and the stutter is used.
        const float x = summe * t.d();
        if (x < w.soloZweiAnschlag)
        {
            zwei = t.neu (aufgabe::anker);
            zwei.laengenArt = kurz;
            zwei.zeitRolle = zeitRolle::anschlag;
            // The attack copy has to run forwards, whatever direction neu left in it.
            zwei.rueckwaerts = false;
            zwei.anschlagMs = w.anschlagMsMin + t.d() * (w.anschlagMsMax - w.anschlagMsMin);
            zwei.anschlagBlendeMs = w.anschlagBlMin + t.d() * (w.anschlagBlMax - w.anschlagBlMin);
            t.rolle (zwei, RollenArt::hoehe);
            zwei.pegelDb = 3.0f * t.d() - 4.0f;
        }
        else if (x < w.soloZweiAnschlag + w.soloZweiOktave)
        {
            zwei = t.neu (aufgabe::oktaveSchleife);
            // An anchor at 0 or -12 puts this copy at 12, an anchor at 12 puts it at 0.
            zwei.zutatOktave = a.zutatOktave <= 0 ? 12 : 0; // the octave the anchor does not take
            t.kurzSchnitt (zwei);
            t.rolle (zwei, RollenArt::hoehe);
            zwei.pegelDb = 3.0f * t.d() - 8.0f;
        }
        else
        {
            zwei = t.neu (aufgabe::stotter);
            zwei.pegelDb = 3.0f * t.d() - 9.0f;
            t.kurzSchnitt (zwei);
            t.rolle (zwei, RollenArt::mitte);
        }
    }
    zwei.versatzMs = 12.0f * t.d();
    zwei.lage = t.d() < 0.5f ? halbLinks : halbRechts;
    t.schalter (zwei, 0.2f, 0.2f, 0.0f);
    liste.push_back (zwei);
}

//==============================================================================
void planeChor (const MotorWerte& w, std::uint32_t& z, const EbenenPlan& plan, int n, int g, float grundHz,
                float spielraum, std::vector<KopieRezept>& liste)
{
    const Werkzeug t { w, z, plan, grundHz, spielraum };
    // Both detunings are drawn once for the whole choir and not per voice, so the voices of a pair
    // lie equally far below and above the undetuned first voice.
    const float innen = w.chorCtInnenMin + t.d() * (w.chorCtInnenMax - w.chorCtInnenMin);
    const float aussen = w.chorCtAussenMin + t.d() * (w.chorCtAussenMax - w.chorCtAussenMin);

    const bool fuenf = n >= 5;
    // Ordered as centre, inner pair, outer pair. With innen = 6 and aussen = 12 the voices get 0,
    // -6, 6, -12 and 12 cents. The pan tables below use the same order, so the three must be
    // changed together.
    const std::array<float, 5> verstimmung { 0.0f, -innen, innen, -aussen, aussen };
    // With fewer than five voices the inner pair sits fully left and right. From five voices on it
    // moves to the half positions and the outer pair takes the full ones.
    const std::array<int, 5> lagenKlein { mitte, ganzLinks, ganzRechts, halbLinks, halbLinks };
    const std::array<int, 5> lagenGross { mitte, halbLinks, halbRechts, ganzLinks, ganzRechts };
    const int letzter = fuenf ? 4 : 3;

    // Voices are gathered apart from the output list, so the later steps can address them as 0 to
    // n-1 even when the list already holds other copies.
    std::vector<KopieRezept> stimmen;
    for (int i = 0; i < n; ++i)
    {
        auto k = t.neu (aufgabe::anker);
        k.attackS = w.chorAttackMin + t.d() * (w.chorAttackMax - w.chorAttackMin);
        k.pegelDb = 2.0f * t.d() - 3.0f;
        // Voices past the end of the tables reuse the last entry. With n = 7 the voices 4, 5 and 6
        // share the same detuning and position and differ only by their own draws.
        const auto eintrag = static_cast<std::size_t> (std::min (i, letzter));
        k.centSoll = verstimmung[eintrag];
        k.lage = fuenf ? lagenGross[eintrag] : lagenKlein[eintrag];
        k.versatzMs = t.d() * w.chorVersatzMsMax;
        // One draw separates three cases: held long, stretched and long, or left with the length
        // neu gave it. Only the stretched case draws again, for a factor from 1.3 up to 2.
        const float halten = t.d();
        if (halten < w.chorHaltenP)
        {
            k.laengenArt = lang;
        }
        else if (halten < w.chorHaltenP + w.chorStreckenP)
        {
            k.strecken = true;
            k.streckFaktor = 1.3f + 0.7f * t.d();
            k.laengenArt = lang;
        }
        t.rolle (k, i == 0 ? RollenArt::koerper : RollenArt::voll);
        t.schalter (k, 0.3f, 0.8f, 0.0f);
        if (t.d() < w.chorWowP)
        {
            k.faerbung[faerbungWow] = true;
            // The maximum only ever raises the strength, so a stronger value already in the copy
            // survives.
            k.faerbStaerke = std::max (spielraum * w.ankerStaerkeTief + w.ankerStaerke, k.faerbStaerke);
        }
        stimmen.push_back (k);
    }

    // A single voice has no other voice to change or replace.
    if (n >= 2)
    {
        // The same draw decides whether a voice is transposed and in which direction. With both
        // chances at 0.1, 0.05 means up, 0.15 means down and 0.5 means no change. The second draw
        // picks the voice and leaves out voice 0, which keeps the undetuned core at its pitch.
        const float oktav = t.d();
        if (oktav < w.chorOktHochP + w.chorOktTiefP)
            stimmen[static_cast<std::size_t> (einerAusDenAnderen (t.d(), n))].zutatOktave = oktav < w.chorOktHochP ? 12 : -12;
        // Unlike the octave and the chopping, the delay may also land on voice 0.
        if (t.d() < w.chorDelayP)
            setzeDelay (z, stimmen[static_cast<std::size_t> (aus (t.d(), n))], 0.45f, 0.65f, 0.4f, 0.6f, true, true);
        if (t.d() < w.chorDropP)
        {
            auto& k = stimmen[static_cast<std::size_t> (einerAusDenAnderen (t.d(), n))];
            k.zerhacken = true;
            k.zerhackRaster = 16;
        }

        if (g > 0)
        {
            // The granular copy takes the place of an existing voice other than voice 0, so the
            // count stays n. One voice is replaced even when g is 2.
            const auto nr = static_cast<std::size_t> (einerAusDenAnderen (t.d(), n));
            int charakter = kornCharakter::streuung;
            // The second draw happens only when the first is 0.5 or more, so scatter takes half of
            // the cases and freeze and cloud share the other half.
            if (t.d() >= 0.5f)
                charakter = t.d() < 0.5f ? kornCharakter::freeze : kornCharakter::wolke;
            const int aufgabe = waehleKornAufgabe (w, z);
            auto k = t.neu (aufgabe, charakter);
            k.pegelDb = 2.0f * t.d() - 7.0f;
            // Position, detuning and offset come from the voice being replaced, so the spread of
            // the choir stays balanced. Its other values, such as an octave or a delay given
            // above, go with it.
            k.lage = stimmen[nr].lage;
            k.centSoll = stimmen[nr].centSoll;
            k.versatzMs = stimmen[nr].versatzMs;
            t.rolle (k, RollenArt::voll);
            stimmen[nr] = k;
        }
    }
    liste.insert (liste.end(), stimmen.begin(), stimmen.end());
}

//==============================================================================
void planeRhythmus (const MotorWerte& w, std::uint32_t& z, const EbenenPlan& plan, int n, int g, float grundHz,
                    float spielraum, double bpm, std::vector<KopieRezept>& liste)
{
    const Werkzeug t { w, z, plan, grundHz, spielraum };
    // The list may already hold copies of another build form. This index marks the first copy
    // added here, so the offsets at the end touch none of the earlier ones.
    const auto erste = liste.size();

    auto a = t.neu (aufgabe::anker);
    a.laengenArt = lang;
    baueGateMuster (w, z, a, bpm);
    t.rolle (a, RollenArt::koerper);
    t.schalter (a, 0.4f, 0.0f, 0.0f);
    if (t.d() < 0.5f)
    {
        a.delayAn = a.pingPong = true;
        a.delayFb = 0.3f + 0.2f * t.d();
        a.delayMix = 0.3f + 0.2f * t.d();
    }
    t.faerben (a);
    liste.push_back (a);

    if (n >= 2)
    {
        auto k = t.neu (aufgabe::stotter);
        t.rolle (k, RollenArt::mitte);
        k.lage = t.d() < 0.5f ? links : rechts;
        if (t.d() < w.rhythmusGate2P)
            baueGateMuster (w, z, k, bpm);
        if (t.d() < w.rhythmusDelay2P)
        {
            k.delayAn = k.pingPong = true;
            k.delayFb = 0.3f + 0.25f * t.d();
            k.delayMix = 0.35f + 0.25f * t.d();
        }
        liste.push_back (k);
    }

    if (n >= 3)
    {
        // Drawn before the branch on g, because both the granular and the plain case use it.
        const float art = t.d();
        KopieRezept k;
        if (g > 0)
        {
            k = t.neu (art < 0.5f ? aufgabe::knackig : aufgabe::granDelay);
        }
        else if (art < 0.5f)
        {
            k = t.neu (aufgabe::rueckDelay);
        }
        else
        {
            k = t.neu (aufgabe::anker);
            k.zutatOktave = 12;
            k.laengenArt = lang;
            baueGateMuster (w, z, k, bpm);
        }
        t.rolle (k, RollenArt::hoehe);
        // Takes the side opposite to the second copy. This relies on n >= 3 implying that the n >=
        // 2 block ran, so the last list entry is that copy and stands at links or rechts.
        k.lage = liste.back().lage == links ? rechts : links;
        liste.push_back (k);
    }

    if (n >= 4)
    {
        auto k = t.neu (t.d() < 0.5f ? aufgabe::anker : aufgabe::oktaveSchleife);
        // Whichever task was drawn, this copy is chopped at raster 16 and spread wide.
        k.zerhacken = true;
        k.zerhackRaster = 16;
        t.rolle (k, t.d() < 0.5f ? RollenArt::mitte : RollenArt::hoehe);
        k.lage = breit;
        liste.push_back (k);
    }

    // Zero fills two of the five places, so staying on the beat is favoured over each single
    // delay. The values are fixed milliseconds and do not follow bpm.
    constexpr std::array<float, 5> raster { 0.0f, 0.0f, 37.5f, 75.0f, 150.0f };
    // The anchor takes a draw here too, although its offset is reset afterwards; skipping it would
    // shift the draws that follow.
    for (auto i = erste; i < liste.size(); ++i)
        liste[i].versatzMs = raster[static_cast<std::size_t> (aus (t.d(), 5))];
    liste[erste].versatzMs = 0.0f; // the gated anchor sets the beat
}

//==============================================================================
void planeBassGlocke (const MotorWerte& w, std::uint32_t& z, const EbenenPlan& plan, int n, int g, float grundHz,
                      float spielraum, std::vector<KopieRezept>& liste)
{
    // Bass and bell are both added whatever n says; only the tail depends on n.
    const Werkzeug t { w, z, plan, grundHz, spielraum };

    auto bass = t.neu (aufgabe::anker);
    bass.zutatOktave = naechste (w.bassOktave);
    t.rolle (bass, RollenArt::bass);
    t.schalter (bass, 0.2f, 0.0f, 0.0f);
    if (t.d() < 0.4f)
        bass.laengenArt = lang;
    if (t.d() < 0.5f)
        t.faerben (bass);
    liste.push_back (bass);

    KopieRezept glocke;
    if (g > 0)
    {
        glocke = t.neu (aufgabe::granDelay, kornCharakter::knackig);
        glocke.zutatOktave = 12;
        t.rolle (glocke, RollenArt::hoeheZumGrundton);
        // Must come after the role, whose high-pass corner it may raise but not lower. If
        // planGrundton returns 100, a corner of 90 Hz becomes 140 Hz and one of 300 Hz stays.
        glocke.rolleHpHz = std::max (1.4f * planGrundton (grundHz), glocke.rolleHpHz);
    }
    else
    {
        glocke = t.neu (aufgabe::anker);
        glocke.glockeAn = true;
        glocke.zutatOktave = t.d() < w.glockeOktHochP ? 12 : 24;
        glocke.glockeMix = w.glockeMixMin + t.d() * (w.glockeMixMax - w.glockeMixMin);
        glocke.glockeTauS = w.glockeTauMin + t.d() * (w.glockeTauMax - w.glockeTauMin);
        glocke.glockeHalbtoene = naechste (w.glockeHalbtoene);
        t.rolle (glocke, RollenArt::hoeheZumGrundton);
        if (t.d() < 0.5f)
        {
            glocke.delayAn = glocke.pingPong = true;
            glocke.delayFb = 0.3f + 0.2f * t.d();
            glocke.delayMix = 0.3f + 0.2f * t.d();
        }
    }
    glocke.pegelDb = 3.0f * t.d() - 4.0f;
    glocke.versatzMs = 15.0f * t.d();
    {
        const float d = t.d();
        // One draw is cut into near thirds: half left, half right, wide. The bell thus stays out
        // of the middle, where the bass remains.
        glocke.lage = d < 0.34f ? halbLinks : (d < 0.67f ? halbRechts : breit);
    }
    liste.push_back (glocke);

    if (n >= 3)
    {
        auto fahne = t.neu (aufgabe::rueckDelay);
        // The tail setup runs first, so the role, position and level that follow have the last
        // word.
        machFahne (w, z, fahne);
        t.rolle (fahne, RollenArt::luft);
        fahne.lage = breit;
        fahne.pegelDb = 3.0f * t.d() - 11.0f;
        liste.push_back (fahne);
    }
}

//==============================================================================
void planeFlaeche (const MotorWerte& w, std::uint32_t& z, const EbenenPlan& plan, int n, int g, float grundHz,
                   float spielraum, std::vector<KopieRezept>& liste)
{
    const Werkzeug t { w, z, plan, grundHz, spielraum };
    const auto erste = liste.size();
    // The anchor is not granular, which leaves n - 1 places. With n = 2 and g = 2 only one copy
    // becomes granular.
    const int granular = std::min (n - 1, g);

    auto a = t.neu (aufgabe::anker);
    a.strecken = true;
    a.streckFaktor = w.flaecheStreckMin + t.d() * (w.flaecheStreckMax - w.flaecheStreckMin);
    a.laengenArt = lang;
    a.attackS = w.flaecheAttackMin + t.d() * (w.flaecheAttackMax - w.flaecheAttackMin);
    t.rolle (a, RollenArt::koerper);
    if (t.d() < 0.5f)
    {
        t.faerben (a);
        a.faerbung[faerbungHuelle] = false; // the slow attack is the anchor's own envelope
    }
    liste.push_back (a);

    constexpr std::array<int, 4> lagen { breit, ganzLinks, ganzRechts, halbLinks };
    for (int i = 1; i < n; ++i)
    {
        // Read as the grain character for the first copies, up to granular, and as the kind of
        // copy for the rest, so each copy spends exactly one draw on this choice.
        const float art = t.d();
        KopieRezept k;
        if (i <= granular)
        {
            const int charakter = art < 0.34f ? kornCharakter::freeze : (art < 0.67f ? kornCharakter::streuung : kornCharakter::wolke);
            k = t.neu (waehleKornAufgabe (w, z), charakter);
        }
        else if (art < 0.34f)
        {
            k = t.neu (aufgabe::rueckDelay);
        }
        else if (art < 0.67f)
        {
            k = t.neu (aufgabe::oktaveSchleife);
        }
        else
        {
            k = t.neu (aufgabe::anker);
            k.zutatOktave = 12;
            k.strecken = true;
            k.streckFaktor = w.flaecheStreckMin + t.d() * (w.flaecheStreckMax - w.flaecheStreckMin);
            k.laengenArt = lang;
        }

        k.attackS = w.flaecheAttackMin + t.d() * (w.flaecheAttackMax - w.flaecheAttackMin);
        // Copies that are already long, such as the stretched anchor variant above, skip this
        // block and its draw. The others become long, and half of them also get the tail role with
        // its own cut, fade-in and delay.
        if (k.laengenArt != lang)
        {
            const float fahne = t.d();
            k.laengenArt = lang;
            if (fahne >= 0.5f)
            {
                k.zeitRolle = zeitRolle::fahne;
                k.fahneSchnittMs = w.fahneSchnittMin + t.d() * (w.fahneSchnittMax - w.fahneSchnittMin);
                k.fahneEinMs = w.fahneEinMin + t.d() * (w.fahneEinMax - w.fahneEinMin);
                k.delayAn = true;
                k.delayFb = w.fahneFbMin + t.d() * (w.fahneFbMax - w.fahneFbMin);
                k.delayMix = w.fahneMixMin + t.d() * (w.fahneMixMax - w.fahneMixMin);
            }
        }
        // Runs after the tail block and on a hit overwrites the feedback and mix set there.
        if (t.d() < w.flaecheDelayP)
        {
            k.delayAn = true;
            k.delayFb = w.flaecheFahneFbMin + t.d() * (w.flaecheFahneFbMax - w.flaecheFahneFbMin);
            k.delayMix = w.flaecheFahneMixMin + t.d() * (w.flaecheFahneMixMax - w.flaecheFahneMixMin);
            k.pingPong = false;
            k.echoFilter = 0;
            k.echoFilterHz = 1500.0f + 2000.0f * t.d();
        }
        k.versatzMs = t.d() * w.flaecheVersatzMsMax;
        {
            const float r = t.d();
            t.rolle (k, r < 0.34f ? RollenArt::mitte : (r < 0.67f ? RollenArt::hoehe : RollenArt::luft));
        }
        // The first added copy is i = 1, hence the shift by one. Copies 1 to 4 take the four
        // positions in order and copy 5 starts again at breit.
        k.lage = lagen[static_cast<std::size_t> ((i - 1) % 4)];
        t.schalter (k, 0.6f, 0.8f, 0.0f);
        liste.push_back (k);
    }

    // Candidates for a tail are the copies added here, without the anchor and without granular
    // ones. Indices are kept so that the chosen copy can be changed in place.
    std::vector<std::size_t> ohneKorn;
    for (auto i = erste + 1; i < liste.size(); ++i)
        if (! istGranularAufgabe (liste[i].aufgabe))
            ohneKorn.push_back (i);
    // When there is no candidate the chance is not drawn at all, and the index draw below is not
    // made over an empty set.
    if (! ohneKorn.empty() && t.d() < w.flaecheFahneP)
    {
        auto& k = liste[ohneKorn[static_cast<std::size_t> (aus (t.d(), static_cast<int> (ohneKorn.size())))]];
        // The stretch is saved before machFahne and restored after it, so turning a copy into a
        // tail leaves its stretching as it was.
        const bool strecken = k.strecken;
        const float faktor = k.streckFaktor;
        machFahne (w, z, k);
        k.strecken = strecken;
        k.streckFaktor = faktor;
    }
}

//==============================================================================
void planeGlitch (const MotorWerte& w, std::uint32_t& z, const EbenenPlan& plan, int n, int g, float grundHz,
                  float spielraum, std::vector<KopieRezept>& liste)
{
    // Anchor and first glitch copy are added for any n. In glitch mode the chopped copy at the end
    // comes as well, so n = 2 yields three copies there.
    const Werkzeug t { w, z, plan, grundHz, spielraum };
    const auto erste = liste.size();
    const bool glitchModus = plan.modusNr == rezeptModus::glitch;

    auto a = t.neu (aufgabe::anker);
    t.rolle (a, RollenArt::koerper);
    t.faerben (a);
    if (t.d() < 0.3f)
    {
        a.delayAn = true;
        a.pingPong = false;
        a.delayFb = 0.2f + 0.2f * t.d();
        a.delayMix = 0.2f + 0.2f * t.d();
    }
    liste.push_back (a);

    auto gl = t.neu (aufgabe::glitch);
    waehleGlitch (w, z, gl);
    // The level spreads up to 1.5 dB either way around glitchPegelDb. The second glitch copy below
    // uses the same spread, 2 dB lower.
    gl.pegelDb = 3.0f * t.d() - 1.5f + w.glitchPegelDb;
    if (glitchModus)
        glitchHack (t, gl);
    t.rolle (gl, RollenArt::mitte);
    {
        const float d = t.d();
        gl.lage = d < 0.34f ? links : (d < 0.67f ? rechts : breit);
    }
    liste.push_back (gl);

    if (n >= 3)
    {
        // Sets up everything except role and position, which the shared lines after the branch
        // assign for each kind of third copy.
        const auto zweiterGlitch = [&] {
            auto k = t.neu (aufgabe::glitch);
            waehleGlitch (w, z, k);
            k.pegelDb = 3.0f * t.d() - 1.5f + (w.glitchPegelDb - 2.0f);
            if (glitchModus)
                glitchHack (t, k);
            return k;
        };
        KopieRezept k;
        if (g > 0)
        {
            k = t.neu (t.d() < 0.5f ? aufgabe::knackig : aufgabe::granDelay);
            if (glitchModus)
            {
                waehleGlitch (w, z, k);
                glitchHack (t, k);
            }
        }
        else if (glitchModus || t.d() < w.glitchZweiBausteinP)
        {
            k = zweiterGlitch();
        }
        else
        {
            k = t.neu (aufgabe::stotter);
            k.rueckwaerts = true;
        }
        t.rolle (k, t.d() < 0.5f ? RollenArt::mitte : RollenArt::hoehe);
        // A first glitch copy at links sends this one to rechts; at rechts or breit this one goes
        // to links.
        k.lage = gl.lage == links ? rechts : links;
        liste.push_back (k);
    }

    if (n >= 4 || glitchModus)
    {
        auto k = t.neu (t.d() < 0.5f ? aufgabe::anker : aufgabe::oktaveSchleife);
        k.zerhacken = true;
        k.zerhackRaster = t.d() < 0.5f ? 16 : 8;
        k.rueckwaerts = t.d() < 0.5f;
        if (glitchModus)
        {
            // glitchHackWerte and not glitchHack, because the raster was drawn above and a second
            // draw would replace it.
            glitchHackWerte (w, k);
            waehleGlitch (w, z, k);
        }
        t.rolle (k, RollenArt::hoehe);
        k.lage = breit;
        liste.push_back (k);
    }

    // Starts one past the anchor, which keeps its own timing while the others are delayed by up to
    // 120 ms.
    for (auto i = erste + 1; i < liste.size(); ++i)
        liste[i].versatzMs = 120.0f * t.d();
}

//==============================================================================
void planeKlassisch (const MotorWerte& w, std::uint32_t& z, const EbenenPlan& plan, int n, int g, float grundHz,
                     float spielraum, const EbenenPlan* eltern, bool ohneGranular, std::vector<KopieRezept>& liste)
{
    // The shared steps below work on a whole EbenenPlan, so a private draft carries the copies
    // through them. The plan passed in is not changed, and only the copies of the draft are handed
    // on.
    EbenenPlan entwurf;
    entwurf.ebene = plan.ebene;
    entwurf.saat = plan.saat;
    entwurf.vorschlag = plan.vorschlag;
    entwurf.trennTief = plan.trennTief;
    entwurf.trennHoch = plan.trennHoch;
    entwurf.spielraum = spielraum;
    // At least one copy is made, even for n = 0.
    entwurf.kopien.resize (static_cast<std::size_t> (std::max (n, 1)));

    const int granular = ohneGranular ? 0 : std::clamp (g, 0, 2);
    // Tasks are dealt out before the loop, since dressing a copy comes after its task is set, as
    // in neu.
    verteileAufgaben (w, z, entwurf, eltern, granular, granular != 0);

    for (std::size_t i = 0; i < entwurf.kopien.size(); ++i)
    {
        auto& k = entwurf.kopien[i];
        kleideKopie (w, z, k, -1);
        zutatenWuerfeln (w, z, k, spielraum, plan.modusNr);
        bewegungWuerfeln (w, z, k);
        // Copies cycle through positions 0 to 4, so the sixth copy is in the middle again.
        k.lage = static_cast<int> (i % 5);
    }

    verteileZeitRollen (w, z, entwurf);
    // A single draw moves the whole layer one position on, 0 to 1 and 4 back to 0, so the copies
    // keep their relative order.
    if (ziehe (z) < w.lagenRotation)
        for (auto& k : entwurf.kopien)
            k.lage = (k.lage + 1) % 5;

    // These steps take the whole draft instead of one copy and draw from the same generator, so
    // their order is part of the result.
    formenWuerfeln (w, z, entwurf, plan.modusNr);
    laengenWuerfeln (w, z, entwurf);
    versatzWuerfeln (w, z, entwurf, spielraum);
    verteileFrequenzRollen (w, z, entwurf, grundHz);

    // Colouring is chosen here for anchors only, after the frequency roles are in place.
    for (auto& k : entwurf.kopien)
        if (k.aufgabe == aufgabe::anker)
            waehleFaerbung (w, z, k, spielraum);

    liste.insert (liste.end(), entwurf.kopien.begin(), entwurf.kopien.end());
}
} // namespace kvo::rek
