// SPDX-License-Identifier: GPL-3.0-or-later
#include "Kern/Rezept/KopieAufgaben.h"

#include <algorithm>
#include <array>
#include <limits>

#include "Kern/Rezept/PlanerVokabeln.h"
#include "Kern/Rezept/PlanerZufall.h"

namespace kvo::rek
{
namespace
{
using Gewichte = std::array<float, anzahlAufgaben>;

// Keeps a task number usable as an index into the weight rows and the marker arrays, whatever the
// plan or the parent holds.
int aufgabenIndex (int aufgabe) noexcept { return std::clamp (aufgabe, 0, anzahlAufgaben - 1); }

// The comparison is false for a value that is not a number, so such a weight becomes 0 just like a
// negative one.
float nichtNegativ (float w) noexcept { return w > 0.0f ? w : 0.0f; }

/** Fallback weights never drop below a floor, so even a task weighted 0 can come up there. */
float mitBoden (float w) noexcept { return w > 0.01f ? w : 0.01f; }

float summe (const Gewichte& g) noexcept
{
    float s = 0.0f;
    for (const float w : g)
        s += w;
    return s;
}

/** Nearest integer of a recipe value, halves away from zero, without overflow. */
int ganzzahl (float wert) noexcept
{
    return rezeptAnzahl (wert, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
}

// Bookkeeping that the passes of verteileAufgaben share. kappe must be set before the first query;
// while it is 0 or less, granularVoll is true from the start.
struct Vergabe
{
    // Marks are only ever set: a task stays marked even when loeseDoppel later moves its copy to
    // another one.
    std::array<bool, anzahlAufgaben> gegeben {};
    // Counts assignments, not copies, so a granular double that is redrawn still uses up its
    // place.
    int granular = 0;
    int kappe = 0;

    // Tests with >= because the last-resort draw may push the count past the cap.
    bool granularVoll() const noexcept { return granular >= kappe; }

    // The task must already be in 0..anzahlAufgaben - 1, as it indexes gegeben unchecked.
    void setze (KopieRezept& kopie, int aufgabe) noexcept
    {
        kopie.aufgabe = aufgabe;
        gegeben[static_cast<std::size_t> (aufgabe)] = true;
        if (istGranularAufgabe (aufgabe))
            ++granular;
    }
};

/** Draws a task for one copy (2 draws); keeps the copy's task when rounding lets none be taken. */
void ziehAufgabe (const MotorWerte& werte, std::uint32_t& zustand, KopieRezept& kopie, Vergabe& vergabe) noexcept
{
    const bool vorliebe = schalterAn (werte.vorliebeAn);
    // The preference factor is applied after the clamp, so it scales the limited chance: a product
    // of 1.6 is held to 1.0, and a factor of 0.5 then leaves 0.5.
    const float tuerChance = std::clamp (werte.strangeWurfFaktor() * werte.glitchChance, 0.0f, 1.0f)
                             * (vorliebe ? werte.vorliebeGlitchTuer : 1.0f);
    // Drawn even when glitch is already given, which keeps the number of draws per copy constant.
    const bool tuerOffen = trifft (tuerChance, ziehe (zustand));

    Gewichte gewichte {};
    for (int t = 0; t < anzahlAufgaben; ++t)
    {
        if (vergabe.gegeben[static_cast<std::size_t> (t)])
            continue;
        if (istGranularAufgabe (t) && vergabe.granularVoll())
            continue;
        if (t == aufgabe::glitch && ! tuerOffen)
            continue;
        float w = nichtNegativ (werte.auf[t].gewicht);
        if (vorliebe && t == aufgabe::oktaveSchleife)
            w *= werte.vorliebeOktavSchleife;
        if (vorliebe && t == aufgabe::glitch)
            w *= werte.vorliebeGlitch;
        // Scales only the granular tasks and glitch, which shifts their share against the rest.
        // With weights 1 and 1 and a factor of 2, the scaled task rises from 1/2 to 2/3.
        if (w > 0.0f && (istGranularAufgabe (t) || t == aufgabe::glitch))
            w *= werte.strangeMengeFaktor();
        // Checked again after the factors, since they could have made the weight negative or not a
        // number.
        gewichte[static_cast<std::size_t> (t)] = nichtNegativ (w);
    }

    // First fallback: no candidate has weight and glitch was held back by its closed door alone.
    // Glitch becomes the sole candidate, and the floor gives it weight even if its row says 0.
    if (! (summe (gewichte) > 0.0f) && ! tuerOffen && ! vergabe.gegeben[aufgabe::glitch])
    {
        gewichte = {};
        gewichte[aufgabe::glitch] = mitBoden (werte.auf[aufgabe::glitch].gewicht);
    }
    // Reached when glitch is given already, or when its door is open but it carries no weight.
    if (! (summe (gewichte) > 0.0f))
    {
        // The last resort ignores what is given already (the doubles pass sorts that out), but
        // never hands a granular task to a layer that may have none.
        gewichte = {};
        for (const int t : { aufgabe::oktaveSchleife, aufgabe::rueckDelay, aufgabe::stotter, aufgabe::glitch })
            gewichte[static_cast<std::size_t> (t)] = mitBoden (werte.auf[t].gewicht);
        if (vergabe.kappe > 0)
            for (const int t : { aufgabe::wolke, aufgabe::granDelay, aufgabe::knackig })
                gewichte[static_cast<std::size_t> (t)] = mitBoden (werte.auf[t].gewicht);
    }

    // A negative result leaves both the copy and the bookkeeping untouched.
    const int gewaehlt = waehleGewichtet (zustand, gewichte);
    if (gewaehlt >= 0)
        vergabe.setze (kopie, gewaehlt);
}

/** Gives a doubled copy a task nobody has yet (1 draw when one carries weight). */
void loeseDoppel (const MotorWerte& werte, std::uint32_t& zustand, KopieRezept& kopie, Vergabe& vergabe,
                  std::array<bool, anzahlAufgaben>& gesehen) noexcept
{
    // Granular tasks are candidates only while the cap has room, counted over all assignments so
    // far.
    const bool granularFrei = vergabe.kappe > 0 && ! vergabe.granularVoll();
    Gewichte gewichte {};
    for (int t = 0; t < anzahlAufgaben; ++t)
        if (! gesehen[static_cast<std::size_t> (t)] && (granularFrei || ! istGranularAufgabe (t)))
            gewichte[static_cast<std::size_t> (t)] = mitBoden (werte.auf[t].gewicht);

    // No candidate is left, so the copy stays a double and nothing is drawn.
    if (! (summe (gewichte) > 0.0f))
        return;
    const int gewaehlt = waehleGewichtet (zustand, gewichte);
    if (gewaehlt < 0)
        return;
    // gesehen covers only the copies walked so far, so the new task may also belong to a later
    // copy. That copy then counts as the double when its turn comes.
    vergabe.setze (kopie, gewaehlt);
    gesehen[static_cast<std::size_t> (gewaehlt)] = true;
}

// Anchor and glitch copies are spared when a granular task has to be forced onto a layer.
bool erzwingbar (const KopieRezept& k) noexcept { return k.aufgabe != aufgabe::anker && k.aufgabe != aufgabe::glitch; }
} // namespace

int waehleKornAufgabe (const MotorWerte& werte, std::uint32_t& zustand) noexcept
{
    if (! schalterAn (werte.granVielfaltAn))
        return aufgabe::wolke;
    // With a cloud share of 0.4, a draw below 0.4 gives wolke, one from 0.4 up to 0.7 knackig, and
    // the rest gran_delay.
    const float wolke = std::clamp (werte.granVielfaltWolke, 0.0f, 1.0f);
    const float wurf = ziehe (zustand);
    if (wolke > wurf)
        return aufgabe::wolke;
    // The rest of the draw range above the cloud share is split evenly.
    return (1.0f - wolke) * 0.5f > wurf - wolke ? aufgabe::knackig : aufgabe::granDelay;
}

// The passes build on each other: inherit, draw what is open, separate doubles, force a granular
// copy, then fill glitch blocks. Reordering them changes the draws and lets a later pass work on
// tasks that are not final.
void verteileAufgaben (const MotorWerte& werte, std::uint32_t& zustand, EbenenPlan& plan,
                       const EbenenPlan* eltern, int kappe, bool granularErzwingen) noexcept
{
    auto& kopien = plan.kopien;
    const int n = static_cast<int> (kopien.size());

    Vergabe vergabe;
    vergabe.kappe = std::min (kappe, 4);
    // The leading copies always draw afresh, so a line never freezes completely.
    const int behalten = rezeptAnzahl (werte.aufgabenTausch, 0, n);

    if (eltern != nullptr)
    {
        const int elternZahl = static_cast<int> (eltern->kopien.size());
        // Copies inherit by position. With 4 copies, behalten 1 and a parent of 3, copies 1 and 2
        // may inherit, while copies 0 and 3 have no counterpart to take from.
        for (int j = behalten; j < n && j < elternZahl; ++j)
        {
            const int t = aufgabenIndex (eltern->kopien[static_cast<std::size_t> (j)].aufgabe);
            // Of several parent copies with the same task, only the first passes it on.
            if (vergabe.gegeben[static_cast<std::size_t> (t)])
                continue;
            if (istGranularAufgabe (t) && vergabe.granularVoll())
                continue;
            vergabe.setze (kopien[static_cast<std::size_t> (j)], t);
        }
    }

    for (int j = 0; j < n; ++j)
    {
        auto& kopie = kopien[static_cast<std::size_t> (j)];
        // Only copies from behalten on can keep a task; the leading ones, and all copies without a
        // parent, go straight to the draw.
        if (eltern != nullptr && j >= behalten)
        {
            const int t = aufgabenIndex (kopie.aufgabe);
            // A given task stays, except a second anchor: one anchor per layer is enough.
            if (vergabe.gegeben[static_cast<std::size_t> (t)] && (t != aufgabe::anker || j == 0))
                continue;
        }
        // Goes in copy order because each assignment narrows the candidates of the next copy.
        ziehAufgabe (werte, zustand, kopie, vergabe);
    }

    // A separate table is needed: gegeben already marks every assigned task and cannot tell the
    // first holder from the second.
    std::array<bool, anzahlAufgaben> gesehen {};
    for (auto& kopie : kopien)
    {
        const auto t = static_cast<std::size_t> (aufgabenIndex (kopie.aufgabe));
        if (! gesehen[t])
            gesehen[t] = true;
        else
            loeseDoppel (werte, zustand, kopie, vergabe, gesehen);
    }

    // Looked up only now, since separating doubles can add or remove a granular copy.
    const bool einGranularer = std::any_of (kopien.begin(), kopien.end(),
                                            [] (const KopieRezept& k) { return istGranularAufgabe (k.aufgabe); });
    // n > 0 guarantees at least one candidate below, so ziel is set before it is used.
    if (granularErzwingen && vergabe.kappe > 0 && ! einGranularer && n > 0)
    {
        int kandidaten = static_cast<int> (std::count_if (kopien.begin(), kopien.end(), erzwingbar));
        // If the layer holds nothing but anchor and glitch copies, every copy becomes a candidate.
        const bool alle = kandidaten == 0;
        if (alle)
            kandidaten = n;

        // nr counts candidates, not copies. For anker, stotter, glitch, rueckDelay and nr 1, the
        // target is the copy at index 3.
        const int nr = waehleIndex (zustand, kandidaten);
        KopieRezept* ziel = nullptr;
        for (int j = 0, gezaehlt = 0; j < n && ziel == nullptr; ++j)
            if (alle || erzwingbar (kopien[static_cast<std::size_t> (j)]))
                if (gezaehlt++ == nr)
                    ziel = &kopien[static_cast<std::size_t> (j)];

        // Collects the granular tasks not marked yet; when all three are marked, the chosen copy
        // keeps its task.
        std::array<int, 3> optionen {};
        int optionenZahl = 0;
        for (const int t : { aufgabe::wolke, aufgabe::granDelay, aufgabe::knackig })
            if (! vergabe.gegeben[static_cast<std::size_t> (t)])
                optionen[static_cast<std::size_t> (optionenZahl++)] = t;
        // Written without setze because the bookkeeping is not read after this point.
        if (optionenZahl > 0)
            ziel->aufgabe = optionen[static_cast<std::size_t> (waehleIndex (zustand, optionenZahl))];
    }

    // Comes last because the passes above can still create or replace glitch copies. Blocks a copy
    // already has are kept.
    for (auto& kopie : kopien)
        if (kopie.aufgabe == aufgabe::glitch && kopie.glitchZahl <= 0)
            waehleGlitch (werte, zustand, kopie);
}

void kleideKopie (const MotorWerte& werte, std::uint32_t& zustand, KopieRezept& kopie, int charakterWunsch) noexcept
{
    const int t = aufgabenIndex (kopie.aufgabe);
    const auto& zeile = werte.auf[t];

    const float streuung = werte.pegelStreuung;
    // Spreads the level evenly around the row's value: with a spread of 2 dB, a draw of 0.25 gives
    // 0.25 * 4 - 2 = -1 dB. The draw is made even at spread 0.
    kopie.pegelDb = zeile.pegel + (ziehe (zustand) * (2.0f * streuung) - streuung);
    kopie.hpHz = zwischen (zustand, zeile.hpMin, zeile.hpMax);
    kopie.tpHz = zwischen (zustand, zeile.tpMin, zeile.tpMax);
    kopie.attackS = zwischen (zustand, zeile.atkMin, zeile.atkMax);

    // Other tasks stop here and leave the grain fields as they were.
    if (! istGranularAufgabe (t))
        return;

    // Stays 0 (knackig) for that task when no character is asked for.
    int charakter = 0;
    // A requested character skips the draw below and may differ from what the task would give.
    if (charakterWunsch >= 0)
        charakter = std::min (charakterWunsch, anzahlKornCharaktere - 1);
    else if (t == aufgabe::granDelay)
        charakter = ziehe (zustand) < 0.5f ? 4 : 3;   // pendel, else streuung
    else if (t == aufgabe::wolke)
        charakter = ziehe (zustand) >= 0.5f ? 2 : 1;  // freeze, else wolke
    kopie.granCharakter = charakter;

    const auto& korn = werte.gran[charakter];
    kopie.kornMs = zwischen (zustand, korn.kornMin, korn.kornMax);
    kopie.dichte = zwischen (zustand, korn.dichteMin, korn.dichteMax);
    kopie.streuung = zwischen (zustand, korn.streuMin, korn.streuMax);
    kopie.scan = zwischen (zustand, korn.scanMin, korn.scanMax);
    kopie.pos = zwischen (zustand, korn.posMin, korn.posMax);
    kopie.kante = zwischen (zustand, korn.kanteMin, korn.kanteMax);
    kopie.unison = ganzzahl (korn.unison);
    kopie.kornEnde = ganzzahl (korn.ende);

    // When the form is not rolled, the copy keeps the one it had.
    if (ueberHalb (werte.formWuerfeln))
    {
        // Packs the allowed form indices to the front, so one draw picks among them: with forms 1
        // and 3 allowed, it chooses between entries 0 and 1.
        std::array<int, anzahlFensterFormen> erlaubt {};
        int zahl = 0;
        for (int i = 0; i < anzahlFensterFormen; ++i)
            if (ueberHalb (werte.formErlaubt[i]))
                erlaubt[static_cast<std::size_t> (zahl++)] = i;
        kopie.kornForm = zahl > 0 ? erlaubt[static_cast<std::size_t> (waehleIndex (zustand, zahl))] : 0;
    }

    // One draw decides among three notes. With shares of 0.2 up and 0.3 down, a draw below 0.2
    // gives 72, one below 0.5 gives 48, and otherwise the note stays 60.
    const float noteWurf = ziehe (zustand);
    if (noteWurf < werte.oktavKornHoch)
        kopie.kornNote = 72;
    else if (noteWurf < werte.oktavKornHoch + werte.oktavKornTief)
        kopie.kornNote = 48;
    else
        kopie.kornNote = 60;

    // The chance is always drawn, the amount only on a hit, so the number of draws depends on the
    // outcome.
    if (trifft (werte.rueckKornChance + 0.5f * werte.rueckKornTief, ziehe (zustand)))
        kopie.kornRueck = zwischen (zustand, werte.rueckKornMin, werte.rueckKornMax);
    else
        kopie.kornRueck = 0.0f;

    kopie.kornAusgleich = zwischen (zustand, werte.ausgleichMin, werte.ausgleichMax);
}

void waehleGlitch (const MotorWerte& werte, std::uint32_t& zustand, KopieRezept& kopie) noexcept
{
    std::array<float, anzahlGlitchArten> gewichte {};
    float s = 0.0f;
    for (int i = 0; i < anzahlGlitchArten; ++i)
    {
        gewichte[static_cast<std::size_t> (i)] = nichtNegativ (werte.gb[i].gewicht);
        s += gewichte[static_cast<std::size_t> (i)];
    }
    // Without any weight the kind is 0 and nothing is drawn; max turns a failed choice into 0 as
    // well.
    const int art = s > 0.0f ? std::max (waehleGewichtet (zustand, gewichte), 0) : 0;

    kopie.glitchArt[0] = art;
    // Only the first glitchZahl entries of glitchArt count: on a miss below, the second entry
    // keeps its old value.
    kopie.glitchZahl = 1;
    kopie.glitchStart = zwischen (zustand, werte.glitchStartMin, werte.glitchStartMax);
    if (chance (zustand, werte.glitchZweiP))
    {
        kopie.glitchArt[1] = waehleZweitenGlitch (werte, zustand, art);
        kopie.glitchZahl = 2;
    }
}

int waehleZweitenGlitch (const MotorWerte& werte, std::uint32_t& zustand, int ersteArt) noexcept
{
    // Two tape blocks in a row would cancel each other out.
    const bool band = ersteArt == glitchArt::bandstopp || ersteArt == glitchArt::bandstart;
    // Excluded kinds stay at weight 0. After a Bandstopp, both tape kinds are out and the rest
    // compete with their usual weights.
    std::array<float, anzahlGlitchArten> gewichte {};
    float s = 0.0f;
    for (int i = 0; i < anzahlGlitchArten; ++i)
    {
        if (i == ersteArt || (band && (i == glitchArt::bandstopp || i == glitchArt::bandstart)))
            continue;
        gewichte[static_cast<std::size_t> (i)] = nichtNegativ (werte.gb[i].gewicht);
        s += gewichte[static_cast<std::size_t> (i)];
    }
    if (! (s > 0.0f))
        return 0;
    return std::max (waehleGewichtet (zustand, gewichte), 0);
}
} // namespace kvo::rek
