// SPDX-License-Identifier: GPL-3.0-or-later
#include "Kern/Rezept/PlanSchritte.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Kern/Rezept/PlanerVokabeln.h"
#include "Kern/Rezept/PlanerZufall.h"

namespace kvo::rek
{
namespace
{
// Turns draws from a random generator into the settings of a layer's copies: octave and delay,
// movement, shapes, lengths, echo times, onsets and register. The steps meet in the copies'
// fields: zutatenWuerfeln switches on the delays that delaysVerteilen later times or removes, and
// its octave is what registerNachfuehren flips or drops. Task and time role are only read here, so
// they must be set beforehand. The generator state passes by reference through the rolling steps,
// so an added, dropped or reordered draw shifts the later results for the same start state.
constexpr int laengeKurzArt = 0;
constexpr int laengeNormalArt = 1;
constexpr int laengeLangArt = 2;

// Note values of the delay timing, in beats.
constexpr std::array<double, 7> notenWerte { 1.0 / 6.0, 1.0 / 4.0, 1.0 / 3.0, 1.0 / 2.0, 2.0 / 3.0, 3.0 / 4.0, 1.0 };
// Random tries per delayed copy before the search falls back to the first free note value.
constexpr int notenVersuche = 10;

// Offset grid in ms.
constexpr std::array<float, 3> versatzRasterMs { 37.5f, 75.0f, 150.0f };
// Counts the first roll too, so at most nine repeats follow it.
constexpr int hoechsteVersatzWuerfe = 10;
// Onsets count as an arpeggio when their gaps deviate by at most this much and the smallest gap
// reaches arpeggioLueckeMs; nearly simultaneous onsets therefore pass.
constexpr float arpeggioStreuungMs = 12.0f;
constexpr float arpeggioLueckeMs = 15.0f;

bool istAnker (const KopieRezept& k) noexcept { return k.aufgabe == aufgabe::anker; }

/** A clamp that stays defined when a recipe puts its lower end above its upper end. */
float klemme (float x, float lo, float hi) noexcept { return std::min (std::max (x, lo), hi); }

/** The mode row factor of a layer, sharpened; no factor without a mode. */
float modusFaktor (const MotorWerte& w, int modus, float ModusZeile::*feld) noexcept
{
    // Checked before the table access because a layer without a mode carries an index outside the
    // rows. The member pointer lets delay and chop share this lookup.
    if (modus < 0 || modus >= anzahlRezeptModi)
        return 1.0f;
    return std::max (w.modusSchaerfen (w.md[modus].*feld), 0.0f);
}

// Gives 0 to 3; callers that need a count from 1 to 4 add one themselves.
int viererIndex (float wurf) noexcept { return indexAusWurf (wurf, 4); }

void streckWurf (const MotorWerte& w, std::uint32_t& zustand, KopieRezept& k) noexcept
{
    // Both draws are taken before the branch, so a stretch costs two draws whichever range it
    // lands in. Only the upper range is scaled by strangeMengeFaktor.
    const bool laenger = ziehe (zustand) < std::clamp (w.strangeWurfFaktor() * w.streckenHochAnteil, 0.0f, 1.0f);
    const float r = ziehe (zustand);
    if (laenger)
        k.streckFaktor = w.streckenHochMin + r * (w.streckenHochMax - w.streckenHochMin) * w.strangeMengeFaktor();
    else
        k.streckFaktor = w.streckenTiefMin + r * (w.streckenTiefMax - w.streckenTiefMin);
    k.strecken = true;
}

void hackWurf (std::uint32_t& zustand, KopieRezept& k) noexcept
{
    k.zerhacken = true;
    const float r = ziehe (zustand);
    // Roughly a third each: a roll of 0.2 gives 8, 0.5 gives 16 and 0.9 gives 32.
    k.zerhackRaster = r < 0.34f ? 8 : (r < 0.67f ? 16 : 32);
}

void rueckwaertsForm (KopieRezept& k) noexcept { k.rueckwaerts = true; }

/** One roll of all onsets. */
void versatzRolle (const MotorWerte& w, std::uint32_t& zustand, std::vector<KopieRezept>& kopien, int weit, float x) noexcept
{
    for (std::size_t i = 0; i < kopien.size(); ++i)
    {
        auto& k = kopien[i];
        // The anchor is tested first, so it keeps its own small range even when it was picked as
        // the far copy. An attack copy picked as far falls through to the ordinary roll and takes
        // two draws.
        if (istAnker (k))
        {
            k.versatzMs = ziehe (zustand) * w.ankerVersatzMax;
        }
        else if (static_cast<int> (i) == weit && k.zeitRolle != zeitRolle::anschlag)
        {
            k.versatzMs = w.versatzWeitMin + ziehe (zustand) * (w.versatzWeitMax - w.versatzWeitMin);
        }
        else
        {
            const float r = ziehe (zustand);
            // Drawn before the branch so that grid and free offsets cost the same two draws. The
            // same number then picks the grid entry or the position in the free range, whose upper
            // end moves from versatzMaxFlach to versatzMaxTief as x goes from 0 to 1.
            const float r2 = ziehe (zustand);
            if (r < w.versatzRaster)
                k.versatzMs = versatzRasterMs[static_cast<std::size_t> (indexAusWurf (r2, 3))];
            else
                k.versatzMs = w.versatzMin + r2 * (w.versatzMaxFlach + (w.versatzMaxTief - w.versatzMaxFlach) * x - w.versatzMin);
        }
    }
}

/** Evenly spread onsets sound like an arpeggio. */
bool klingtWieArpeggio (const std::vector<KopieRezept>& kopien)
{
    // Needs at least two copies, since the first gap is read without a check; versatzWuerfeln
    // calls this only from three copies up.
    std::vector<float> zeiten;
    zeiten.reserve (kopien.size());
    for (const auto& k : kopien)
        zeiten.push_back (k.versatzMs);
    // Copies are in list order, not time order; only sorted times give the gaps a listener hears.
    std::sort (zeiten.begin(), zeiten.end());

    const auto luecken = static_cast<float> (zeiten.size() - 1);
    float summe = 0.0f;
    float kleinste = zeiten[1] - zeiten[0];
    for (std::size_t i = 1; i < zeiten.size(); ++i)
    {
        const float l = zeiten[i] - zeiten[i - 1];
        summe += l;
        kleinste = std::min (kleinste, l);
    }
    const float mittel = summe / luecken;
    float quadrate = 0.0f;
    for (std::size_t i = 1; i < zeiten.size(); ++i)
    {
        const float d = zeiten[i] - zeiten[i - 1] - mittel;
        quadrate += d * d;
    }
    const float streuung = std::sqrt (quadrate / luecken);
    // Onsets 0, 50 and 100 have gaps of 50 and 50, a deviation of 0, and count as an arpeggio.
    // Onsets 0, 37.5 and 112.5 have gaps of 37.5 and 75, mean 56.25, a deviation of 18.75, and do
    // not.
    return streuung <= arpeggioStreuungMs && kleinste >= arpeggioLueckeMs;
}
} // namespace

void zutatenWuerfeln (const MotorWerte& w, std::uint32_t& zustand, KopieRezept& k, float spielraum, int modus) noexcept
{
    if (ziehe (zustand) < std::clamp (w.strangeWurfFaktor() * w.oktavChance, 0.0f, 1.0f))
    {
        const float r = ziehe (zustand);
        // Sum of the three octave weights, with the two-octave weight scaled by
        // strangeMengeFaktor. The tiny floor keeps the divisions below defined when the weights
        // add up to zero.
        const float summe = std::max (w.strangeMengeFaktor() * std::max (w.oktavPlus24, 0.0f) + w.oktavPlus12 + w.oktavMinus12, 0.000001f);
        // The roll runs through cumulative shares. With weights 0.5 for +12, 0.3 for -12 and a
        // scaled 0.2 for +24, a roll of 0.6 passes 0.5 but stays below 0.8 and gives -12.
        if (r < w.oktavPlus12 / summe)
            k.zutatOktave = 12;
        else if (r < (w.oktavPlus12 + w.oktavMinus12) / summe)
            k.zutatOktave = -12;
        else
            k.zutatOktave = 24;
    }

    k.delayAn = ziehe (zustand) < std::clamp (w.delayChance * modusFaktor (w, modus, &ModusZeile::delay), 0.0f, 1.0f);
    if (! k.delayAn)
        return;

    // The upper end of the feedback range grows with spielraum; the lower end stays put.
    k.delayFb = w.delayFbMin + ziehe (zustand) * (w.delayFbMax + spielraum * w.delayFbTief - w.delayFbMin);
    k.delayMix = w.delayMixMin + ziehe (zustand) * (w.delayMixMax - w.delayMixMin);
    k.pingPong = ziehe (zustand) < w.pingPongAnteil;

    // Running sums of the three filter weights, so one roll picks the kind: below a/c gives 0,
    // below b/c gives 1, the rest 2. The floor on c avoids a division by zero.
    const float a = w.echoTiefpass;
    const float b = a + w.echoHochpass;
    const float c = std::max (b + w.echoBandpass, 0.000001f);
    const float r = ziehe (zustand);
    k.echoFilter = r < a / c ? 0 : (r < b / c ? 1 : 2);

    // Drawn once ahead of the branch, so each filter kind costs the same. The ranges are 1500 to
    // 5000 Hz for kind 0, 400 to 1500 for kind 1 and 400 to 1000 for kind 2.
    const float hz = ziehe (zustand);
    if (k.echoFilter == 0)
        k.echoFilterHz = 1500.0f + 3500.0f * hz;
    else if (k.echoFilter == 1)
        k.echoFilterHz = 400.0f + 1100.0f * hz;
    else
        k.echoFilterHz = 400.0f + 600.0f * hz;
}

void bewegungWuerfeln (const MotorWerte& w, std::uint32_t& zustand, KopieRezept& k) noexcept
{
    const bool anker = istAnker (k);

    // The switch is drawn even when it stays off; the detail draws follow only on a hit. Anchors
    // use separate chances for sweep, pan and tremolo.
    k.lfoAn = ziehe (zustand) < (anker ? w.lfoChanceAnker : w.lfoChance);
    if (k.lfoAn)
    {
        // The value goes into the working field and into its Wurf twin, so both start out equal.
        k.lfoFc = k.lfoFcWurf = w.lfoFcMin + ziehe (zustand) * (w.lfoFcMax - w.lfoFcMin);
        k.lfoTiefe = k.lfoTiefeWurf = w.lfoTiefeMin + ziehe (zustand) * (w.lfoTiefeMax - w.lfoTiefeMin);
        k.lfoPeriode = viererIndex (ziehe (zustand));
    }

    k.panAn = ziehe (zustand) < (anker ? w.panChanceAnker : w.panChance);
    if (k.panAn)
    {
        // An anchor wanders half as far as another copy with the same roll.
        k.panTiefe = (w.panTiefeMin + ziehe (zustand) * (w.panTiefeMax - w.panTiefeMin)) * (anker ? 0.5f : 1.0f);
        k.panPeriode = viererIndex (ziehe (zustand));
    }

    k.tremAn = ziehe (zustand) < (anker ? w.tremoloChanceAnker : w.tremoloChance);
    if (k.tremAn)
    {
        k.tremTiefe = w.tremoloTiefeMin + ziehe (zustand) * (w.tremoloTiefeMax - w.tremoloTiefeMin);
        k.tremTeiler = viererIndex (ziehe (zustand)) + 1;
    }

    // The anchor test must stay on the left: the short circuit is what spares an anchor this draw.
    if (! anker && ziehe (zustand) < w.oktavsprungChance)
    {
        k.oktavsprung = true;
        k.oktavsprungSchlag = viererIndex (ziehe (zustand)) + 1;
    }
}

void formenWuerfeln (const MotorWerte& w, std::uint32_t& zustand, EbenenPlan& plan, int modus) noexcept
{
    auto& kopien = plan.kopien;
    // The product is limited to 1 before the strange factor applies and again afterwards. With
    // weitereFormChance 0.5, a mode factor of 3 and a strange factor of 0.5 the chance is 0.5, not
    // 0.75.
    const float hackChance = std::clamp (
        w.strangeWurfFaktor() * std::clamp (w.weitereFormChance * modusFaktor (w, modus, &ModusZeile::hack), 0.0f, 1.0f), 0.0f, 1.0f);

    // At most six copies reach here from the planner, but nothing in the record says so.
    std::vector<std::size_t> geeignet;
    for (std::size_t i = 0; i < kopien.size(); ++i)
        if (! istAnker (kopien[i]) && kopien[i].zeitRolle != zeitRolle::anschlag)
            geeignet.push_back (i);
    // Besides saving draws, this return protects the shuffle below: size() - 1 on an empty list
    // would wrap to a huge index.
    if (geeignet.empty())
        return;

    // The shuffle works on a duplicate, so geeignet keeps list order for the later loop. Going
    // from the back, each place swaps with itself or an earlier one.
    auto gemischt = geeignet;
    for (std::size_t j = gemischt.size() - 1; j >= 1; --j)
        std::swap (gemischt[j], gemischt[static_cast<std::size_t> (indexAusWurf (ziehe (zustand), static_cast<int> (j + 1)))]);

    const bool hackZuerst = modus >= 0 && modus < anzahlRezeptModi && ueberHalb (w.md[modus].hackZuerst);
    std::size_t naechste = 0;
    // Hands each shape to the next shuffled copy, so the guaranteed shapes land on different
    // copies. Once the copies run out, the remaining shapes are dropped without a draw: with two
    // eligible copies and hackZuerst set, chop and reverse are given and stretch is not.
    const auto garantiere = [&] (auto&& form) {
        if (naechste < gemischt.size())
            form (kopien[gemischt[naechste++]]);
    };
    const auto rueck = [] (KopieRezept& k) { rueckwaertsForm (k); };
    const auto streck = [&] (KopieRezept& k) { streckWurf (w, zustand, k); };
    const auto hack = [&] (KopieRezept& k) { hackWurf (zustand, k); };
    if (hackZuerst)
    {
        garantiere (hack);
        garantiere (rueck);
        garantiere (streck);
    }
    else
    {
        garantiere (rueck);
        garantiere (streck);
        garantiere (hack);
    }

    for (const auto i : geeignet)
    {
        auto& k = kopien[i];
        // A shape the copy already has short-circuits the test and takes no draw, which also keeps
        // a guaranteed stretch or chop from being rolled over.
        if (! k.rueckwaerts && ziehe (zustand) < w.weitereFormChance)
            k.rueckwaerts = true;
        if (! k.strecken && ziehe (zustand) < w.weitereFormChance)
            streckWurf (w, zustand, k);
        if (! k.zerhacken && ziehe (zustand) < hackChance)
            hackWurf (zustand, k);
        // Fills the value only where it is still practically zero, so one set earlier survives.
        if (ueberHalb (w.umstellAuchAusserGlitch) && modus != rezeptModus::glitch && k.zerhacken && k.hackUmstellP <= 0.0001f)
            k.hackUmstellP = w.gHackUmstellP;
    }
}

void sichereLaengenArt (EbenenPlan& plan, int art, int& gemerkt) noexcept
{
    auto& kopien = plan.kopien;
    if (std::any_of (kopien.begin(), kopien.end(), [art] (const KopieRezept& k) { return k.laengenArt == art; }))
        return;

    const int n = static_cast<int> (kopien.size());
    // Time roles dictate the length of attack and tail copies, so those are not available for a
    // change.
    const auto frei = [&] (int i) {
        const auto& k = kopien[static_cast<std::size_t> (i)];
        return i != gemerkt && k.zeitRolle != zeitRolle::anschlag && k.zeitRolle != zeitRolle::fahne;
    };
    // True when another copy has the same length kind, meaning that changing copy i does not
    // remove the last of its kind.
    const auto geteilt = [&] (int i) {
        for (int j = 0; j < n; ++j)
            if (j != i && kopien[static_cast<std::size_t> (j)].laengenArt == kopien[static_cast<std::size_t> (i)].laengenArt)
                return true;
        return false;
    };

    // Three passes with falling demands: first a non-anchor whose kind is shared, then any
    // non-anchor, then an anchor too. With an anchor normal and two free copies normal and long, a
    // missing short goes to the normal copy, because long would otherwise vanish.
    int gefunden = -1;
    for (int i = 0; i < n && gefunden < 0; ++i)
        if (frei (i) && ! istAnker (kopien[static_cast<std::size_t> (i)]) && geteilt (i))
            gefunden = i;
    for (int i = 0; i < n && gefunden < 0; ++i)
        if (frei (i) && ! istAnker (kopien[static_cast<std::size_t> (i)]))
            gefunden = i;
    for (int i = 0; i < n && gefunden < 0; ++i)
        if (frei (i))
            gefunden = i;

    // No free copy: the kind stays missing and gemerkt keeps its value.
    if (gefunden < 0)
        return;
    kopien[static_cast<std::size_t> (gefunden)].laengenArt = art;
    gemerkt = gefunden;
}

void laengenWuerfeln (const MotorWerte& w, std::uint32_t& zustand, EbenenPlan& plan) noexcept
{
    auto& kopien = plan.kopien;
    for (auto& k : kopien)
    {
        const float r = ziehe (zustand);
        k.laengenArt = r < w.laengeKurz ? laengeKurzArt : (r < w.laengeKurz + w.laengeNormal ? laengeNormalArt : laengeLangArt);
    }
    // Roles overwrite the rolled kind afterwards instead of skipping the roll, which keeps the
    // first loop at one draw per copy.
    for (auto& k : kopien)
    {
        if (k.zeitRolle == zeitRolle::fahne)
            k.laengenArt = laengeLangArt;
        else if (k.zeitRolle == zeitRolle::anschlag)
            k.laengenArt = (k.aufgabe == aufgabe::rueckDelay || k.rueckwaerts) ? laengeNormalArt : laengeKurzArt;
    }

    // Shared by both calls, so the search for a long copy cannot take back the one just made
    // short.
    int gemerkt = -1;
    sichereLaengenArt (plan, laengeKurzArt, gemerkt);
    sichereLaengenArt (plan, laengeLangArt, gemerkt);

    // Runs last because the kinds must be final: only copies that end up short draw a cut and a
    // fade.
    for (auto& k : kopien)
    {
        if (k.laengenArt != laengeKurzArt)
            continue;
        k.kurzSchnitt = w.kurzSchnittMin + ziehe (zustand) * (w.kurzSchnittMax - w.kurzSchnittMin);
        k.kurzAusblendeMs = w.kurzAusblendeMin + ziehe (zustand) * (w.kurzAusblendeMax - w.kurzAusblendeMin);
    }
}

void delaysVerteilen (const MotorWerte& w, std::uint32_t& zustand, EbenenPlan& plan, double bpm) noexcept
{
    auto& kopien = plan.kopien;
    const int n = static_cast<int> (kopien.size());

    int schwer = -1;
    if (ziehe (zustand) < w.vielDelayChance + w.vielDelayTief * plan.spielraum)
    {
        // Counted before the time roles act, so the pick may be a tail or an attack copy; in both
        // cases no heavy delay results.
        const int mitDelay = static_cast<int> (std::count_if (kopien.begin(), kopien.end(), [] (const KopieRezept& k) { return k.delayAn; }));
        if (mitDelay > 0)
        {
            const int nr = indexAusWurf (ziehe (zustand), mitDelay);
            // Finds the delayed copy numbered nr, counting only copies with a delay. With delays
            // on copies 0, 2 and 3 and nr 1, schwer becomes 2.
            for (int i = 0, gezaehlt = 0; i < n; ++i)
                if (kopien[static_cast<std::size_t> (i)].delayAn && gezaehlt++ == nr)
                    schwer = i;
        }
    }

    // Length of one beat: at 120 bpm 500 ms, so a note value of 3/4 gives a delay of 375 ms.
    const double schlagMs = 60000.0 / planTempo (bpm);

    for (auto& k : kopien)
    {
        if (k.zeitRolle == zeitRolle::fahne)
        {
            k.delayAn = true;
            k.delayFb = w.fahneFbMin + ziehe (zustand) * (w.fahneFbMax - w.fahneFbMin);
            k.delayMix = w.fahneMixMin + ziehe (zustand) * (w.fahneMixMax - w.fahneMixMin);
        }
        else if (k.zeitRolle == zeitRolle::anschlag)
        {
            k.delayAn = false;
        }
    }

    std::array<bool, notenWerte.size()> vergeben {};
    for (int i = 0; i < n; ++i)
    {
        auto& k = kopien[static_cast<std::size_t> (i)];
        if (! k.delayAn)
            continue;

        int wert = -1;
        for (int versuch = 0; versuch < notenVersuche && wert < 0; ++versuch)
        {
            const int kandidat = indexAusWurf (ziehe (zustand), static_cast<int> (notenWerte.size()));
            if (! vergeben[static_cast<std::size_t> (kandidat)])
                wert = kandidat;
        }
        // After ten misses the first free value is taken in table order, without a further draw.
        for (std::size_t v = 0; v < vergeben.size() && wert < 0; ++v)
            if (! vergeben[v])
                wert = static_cast<int> (v);
        if (wert < 0)
        {
            k.delayAn = false; // every note value is taken: no two echoes of a layer share one
            continue;
        }

        vergeben[static_cast<std::size_t> (wert)] = true;
        const double viertel = notenWerte[static_cast<std::size_t> (wert)];
        k.delayViertel = static_cast<float> (viertel);
        k.delayMs = static_cast<float> (viertel * schlagMs);

        // Replaces the feedback and mix rolled earlier. A tail keeps its own values even when it
        // was the pick.
        if (i == schwer && k.zeitRolle != zeitRolle::fahne)
        {
            k.vielDelay = true;
            k.delayFb = w.vielDelayFbMin + ziehe (zustand) * (w.vielDelayFbMax - w.vielDelayFbMin);
            k.delayMix = w.vielDelayMixMin + ziehe (zustand) * (w.vielDelayMixMax - w.vielDelayMixMin);
        }
    }
}

void versatzWuerfeln (const MotorWerte& w, std::uint32_t& zustand, EbenenPlan& plan, float spielraum) noexcept
{
    auto& kopien = plan.kopien;
    const int n = static_cast<int> (kopien.size());

    int weit = -1;
    if (ziehe (zustand) < std::clamp (w.strangeWurfFaktor() * (w.versatzWeitChance + spielraum * w.versatzWeitTief), 0.0f, 1.0f))
        weit = indexAusWurf (ziehe (zustand), n);

    versatzRolle (w, zustand, kopien, weit, spielraum);
    // The size test also upholds the precondition of klingtWieArpeggio.
    if (w.arpeggioWache < 0.5f || n < 3)
        return;
    // Starts at 1 because one roll is already done. The far copy stays the same across repeats,
    // and the tenth roll stands even if it is still even.
    for (int rolle = 1; rolle < hoechsteVersatzWuerfe && klingtWieArpeggio (kopien); ++rolle)
        versatzRolle (w, zustand, kopien, weit, spielraum);
}

void registerNachfuehren (const MotorWerte& w, EbenenPlan& plan, const EbenenPlan* eltern) noexcept
{
    const int spanne = rezeptAnzahl (w.registerSpanne, 0, 1 << 20);
    for (auto& k : plan.kopien)
    {
        // Stays null unless the copy reads from the parent and its index lies within the parent's
        // list; register and tuning then start from zero.
        const KopieRezept* vorbild = nullptr;
        if (eltern != nullptr && k.quelle == 1 && k.elternteil >= 0
            && static_cast<std::size_t> (k.elternteil) < eltern->kopien.size())
            vorbild = &eltern->kopien[static_cast<std::size_t> (k.elternteil)];

        // Wide arithmetic: a stored parent's register may stand anywhere in the int range.
        const long long b = vorbild != nullptr ? vorbild->registerStand : 0;
        const int c = k.zutatOktave;
        long long d = b + c;
        // Tries the octave as rolled, then flipped, then none. With a span of 24, a parent at 24
        // and +12, 36 is too far, so the copy gets -12 and stands at 12.
        if (std::llabs (d) > spanne)
        {
            // The smallest int has no positive counterpart, so negating it would overflow.
            k.zutatOktave = c == INT32_MIN ? 0 : -c;
            d = b - c;
            if (std::llabs (d) > spanne)
            {
                k.zutatOktave = 0;
                d = b;
            }
        }
        // Still needed after dropping the octave, since the parent's own register may lie outside
        // the span.
        k.registerStand = static_cast<int> (std::clamp (d, static_cast<long long> (-spanne), static_cast<long long> (spanne)));

        const float e = vorbild != nullptr ? elternWert (vorbild->centStand, 0.0f) : 0.0f;
        // Only the difference to the parent's tuning is corrected, within ctKorrMax. For a target
        // of 10, a parent at 4 and a limit of 5, the correction is 5 and the copy stands at 9.
        // Corrections under half a cent are dropped, leaving the parent's tuning.
        float g = klemme (k.centSoll - e, -w.ctKorrMax, w.ctKorrMax);
        if (std::abs (g) < 0.5f)
            g = 0.0f;
        k.centTun = g;
        k.centStand = g + e;

        k.genStand = eltern != nullptr && k.quelle == 1 ? elternWert (eltern->genA, 0.0f) : 0.0f;
    }
}
} // namespace kvo::rek
