// The dive controller's timer step: orders, discards, burials, the environment watch and the rate.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "dive/Tauchgang.h"

#include <cmath>
#include <functional>
#include <utility>

namespace tvn
{
namespace
{
using kvo::rek::Vorausrechner;

// Rest time for the strange value before a new order, spacing of hold steps, and the limit on
// polling a buried thread, all in milliseconds.
constexpr double strangeRuheMs = 300.0;
constexpr double halteAbstandMs = 700.0;
constexpr double begraebnisGrenzeMs = 60000.0;

/** Asks a buried thread to exit at once (its work was discarded: nobody reads it), waits off the
    message thread until it has ended, or for a calculator until it is finished, at most 60 s or
    until the controller goes, and deletes it only once it stopped. */
class Begraebnis : public juce::ThreadPoolJob
{
public:
    // ende and benannt are kept as references, so their owner must outlive the job. The
    // controller's destructor ensures this by waiting until the pool is empty.
    Begraebnis (std::shared_ptr<juce::Thread> f, std::function<bool()> fertig, const std::atomic<bool>& e,
                std::atomic<bool>& b)
        : juce::ThreadPoolJob ("Begraebnis"), faden (std::move (f)), istFertig (std::move (fertig)), ende (e),
          benannt (b)
    {
    }

    JobStatus runJob() override
    {
        // JUCE 7 pools have no thread names of their own.
        if (! benannt.exchange (true))
            juce::Thread::setCurrentThreadName ("VORNA Friedhof");

        faden->signalThreadShouldExit();
        faden->notify();
        const double start = juce::Time::getMillisecondCounterHiRes();
        // Polls in steps of 5 ms and stops at the first of four events: work finished, thread
        // ended, controller going, or time limit reached.
        while (! istFertig() && faden->isThreadRunning() && ! ende.load (std::memory_order_acquire)
               && juce::Time::getMillisecondCounterHiRes() - start < begraebnisGrenzeMs)
            juce::Thread::sleep (5);

        // This wait has no limit of its own: the thread object must not be destroyed while its
        // thread still runs.
        while (! faden->waitForThreadToExit (1000))
        {
        }
        // Releases the thread object here on the pool thread. istFertig may hold a raw pointer to
        // it and must not be called after this.
        faden.reset();
        return jobHasFinished;
    }

private:
    std::shared_ptr<juce::Thread> faden;
    std::function<bool()> istFertig;
    const std::atomic<bool>& ende;
    std::atomic<bool>& benannt;
};

// Tempos closer than 0.5 count as equal, so 120.0 against 120.4 is no change. nurStrange is also
// true when nothing differs at all, so it means something only if the result is true.
bool ungleich (const Umgebung& u, const Tauchgang::Bestellung& b, bool& nurStrange)
{
    const bool rest = u.saat != b.saat || u.wurzel != b.wurzel || std::abs (u.bpm - b.bpm) >= 0.5
                      || u.modus != b.modus;
    nurStrange = ! rest;
    return rest || u.strange != b.strange;
}
} // namespace

Tauchgang::~Tauchgang()
{
    stopTimer();
    // Raised before the wait at the end, so that jobs already polling give up their 60 s at once.
    friedhofEnde.store (true, std::memory_order_release);
    nachrechner->brichAb();
    nachrechner->signalThreadShouldExit();
    nachrechner->notify();
    if (rechner != nullptr)
    {
        // A busy calculator goes to the pool and leaves the pointer null, hence the second null
        // test below. An idle one is asked to exit and then woken.
        if (rechnerLaeuft && ! rechner->istFertig())
            begrabe (std::move (rechner));
        else
            rechner->signalThreadShouldExit();
    }
    if (rechner != nullptr)
        rechner->notify();

    // The pool's own destructor kills jobs that overrun, so it goes only once it is empty.
    while (friedhof.getNumJobs() > 0)
        juce::Thread::sleep (2);
}

// Before the first rate is known the calculator keeps the rate it was made with.
Tauchgang::RechnerZeiger Tauchgang::neuerRechner()
{
    auto r = dienste.fabrik();
    if (rateGesetzt)
        r->setRate (rate);
    return r;
}

void Tauchgang::timerCallback()
{
    Zeitlog::Messung m (log(), "Tauchgang.tick");
    if (imTakt)
        imTakt();
    arbeite();
    spurAbgleichFaellig();
    // A pass whose work was stopped commits what it has.
    uebernimmNaechste();
}

void Tauchgang::begrabe (RechnerZeiger r)
{
    if (r == nullptr)
        return;
    // Shared ownership lets the job hold the calculator as a plain juce::Thread. The raw pointer
    // for the check is taken before geteilt is moved into the job.
    std::shared_ptr<Vorausrechner> geteilt (std::move (r));
    // The job's owner goes before the job does; the check holds no second one.
    auto fertig = [roh = geteilt.get()] { return roh->istFertig(); };
    friedhof.addJob (new Begraebnis (std::move (geteilt), std::move (fertig), friedhofEnde, friedhofBenannt), true);
}

void Tauchgang::begrabe (std::unique_ptr<Nachrechner> n)
{
    if (n == nullptr)
        return;
    // Its cancel and exit requests are raised already; only its end is awaited.
    std::shared_ptr<Nachrechner> geteilt (std::move (n));
    // The check stays false, so the polling ends through the thread's own exit, the time limit or
    // the controller's end.
    friedhof.addJob (new Begraebnis (std::move (geteilt), [] { return false; }, friedhofEnde, friedhofBenannt),
                     true);
}

// An idle calculator is emptied and used again, while a busy one is buried and replaced. On return
// either the slot is free, with laeuft false, or aufgeschoben is true and the old calculator stays
// in place.
void Tauchgang::verwirf (RechnerZeiger& slot, bool& laeuft, bool& aufgeschoben)
{
    if (! laeuft || slot->istFertig())
    {
        if (! slot->leeren())
        {
            // It still computes after all: it goes to the burial like a busy one.
            begrabe (std::move (slot));
            slot = neuerRechner();
        }
    }
    else
    {
        // At most two burials may be pending when another busy calculator is added here. Beyond
        // that the discard waits, and arbeite finishes it once the calculator is done.
        if (friedhof.getNumJobs() >= 2)
        {
            aufgeschoben = true;
            return;
        }
        begrabe (std::move (slot));
        slot = neuerRechner();
    }
    aufgeschoben = false;
    laeuft = false;
}

void Tauchgang::zaehleVerworfen()
{
    // Must be asked before the discard, which changes rechnerLaeuft and may replace the
    // calculator.
    if (tippLaeuft && rechnerLaeuft && ! rechner->istFertig())
        ++tippMessung.verworfen;
}

void Tauchgang::verwirfLaufende()
{
    zaehleVerworfen();
    verwirf (rechner, rechnerLaeuft, rechnerAufgeschoben);
}

void Tauchgang::bestelleNochmal()
{
    // Without this reset bestelle would return early for the same level and hold state.
    bestellung = {};
    bestelle();
}

// Ordering needs a known rate and a source that has one-shots and more than 64 samples of sound.
bool Tauchgang::bereit()
{
    if (! rateGesetzt)
        return false;
    const auto q = quelleVon (aktuell());
    return q != nullptr && ! q->oneShots.empty() && q->klangPuffer().getNumSamples() > 64;
}

// True when a held key is due for its next step but no finished result is there to take.
bool Tauchgang::wartet() const
{
    return haltenAktiv && jetzt() - letzterSchritt >= halteAbstandMs
           && (bestellung.levelId == 0 || ! rechner->istFertig());
}

bool Tauchgang::beschaeftigt() const
{
    return offeneDruecke > 0 || nachlauf || tiefenLauf || haltenAktiv || nachrechenLevelId >= 0
           || (tasteGedrueckt && ! rechner->istFertig());
}

// Returns true whenever the environment differs from the placed order, even while the new order is
// still held back. sammle relies on this to avoid taking an outdated result.
bool Tauchgang::pruefeUmgebung()
{
    const auto u = umgebung();
    const auto& l = aktuell();
    // Compares with the level itself, not with the order, and from level 1 on.
    umgebungAnders = l.nr >= 1 && (u.modus != l.modus || u.strange != l.strange);

    bool nurStrange = false;
    if (! ungleich (u, bestellung, nurStrange))
        return false;
    if (nurStrange)
    {
        const auto t = jetzt();
        if (u.strange != letzteStrange)
        {
            letzteStrange = u.strange;
            strangeZeit = t;
        }
        // If strange alone changes, a new order waits for 300 ms of rest. Changes seen at 0, 100
        // and 200 ms lead to an order from 500 ms on. A pending press, a hold or a run-on does not
        // wait.
        if (t - strangeZeit < strangeRuheMs && offeneDruecke == 0 && ! haltenAktiv && ! nachlauf)
            return true;
    }
    verwirfLaufende();
    bestelleNochmal();
    return true;
}

bool Tauchgang::umgebungGeaendert()
{
    if (bestellung.levelId == 0 || ! umgebung)
        return false;
    return pruefeUmgebung();
}

bool Tauchgang::pruefeRate()
{
    const double neu = neueRate.load();
    // The first rate passes even if it equals the preset one, because rateGesetzt is still false
    // then.
    if (neu <= 0.0 || (neu == rate && rateGesetzt))
        return false;

    // Both flags compare with the old state and must be worked out before rate and
    // nachrechenLevelId are overwritten.
    const bool geaendert = std::abs (neu - rate) >= 0.5;
    const bool wartete = nachrechenLevelId >= 0 && nachrechenLevelId == aktuell().id;

    rate = neu;
    if (rechnerLaeuft)
        begrabe (std::move (rechner));
    rechnerLaeuft = false;
    rechnerAufgeschoben = false;
    bestellungWartet = false;
    // Built directly and given its rate here, since neuerRechner sets one only after rateGesetzt,
    // which turns true further down.
    rechner = dienste.fabrik();
    rechner->setRate (rate);

    // The re-render thread is asked to exit; one that overruns the short bound is buried and a
    // fresh one at the new rate takes its place, so the message thread never waits long.
    const double nachrechenRate = rate > 0.0 ? rate : 48000.0;
    if (! nachrechner->setzeRate (nachrechenRate, nachrechnerGrenzeMs))
    {
        begrabe (std::move (nachrechner));
        nachrechner = std::make_unique<Nachrechner> (nachrechenWege);
        nachrechner->setzeRate (nachrechenRate);
    }

    // Orders and re-render requests made for the old rate are forgotten, and with them the ids
    // that mark them as pending.
    bestellung = {};
    nachrechenIds.clear();
    nachrechenLevelId = -1;
    vergissSpurArbeit();
    rateGesetzt = true;

    // A history that was waiting for the rate is fitted now. passeRateAn places its own order, so
    // the branches below are skipped.
    if (verlaufWartet)
    {
        verlaufWartet = false;
        passeRateAn (verlaufFlag);
    }
    else if (geaendert)
    {
        auto passe = [this] (Level& l) {
            // Drops what was rendered at another rate, for example at 44100 when 48000 is now set.
            // Level 0 keeps its plane and variants. The printed source is judged by its own rate.
            if (l.nr > 0 && std::abs (l.rate - rate) >= 0.5)
            {
                l.ebene = nullptr;
                l.varianten.clear();
            }
            if (l.gedrucktQuelle != nullptr && std::abs (l.gedrucktQuelle->rate - rate) >= 0.5)
            {
                l.gedrucktQuelle = nullptr;
                l.gedrucktEbene = nullptr;
            }
        };
        for (auto& l : levelListe)
            passe (l);
        for (auto& l : favoriten)
            passe (l);
        for (auto& l : sicherung)
            passe (l);

        auto& c = aktuell();
        if (c.nr > 0 || c.gedruckt != nullptr)
        {
            // For a printed level its printed plane counts, otherwise the effective one. If it is
            // missing, or the sound's rate is off by 0.5 or more, the level is rebuilt from its
            // sound.
            const bool ohneEbene = c.gedruckt != nullptr ? c.gedrucktEbene == nullptr : wirksameEbene (c) == nullptr;
            if (ohneEbene || std::abs (c.aktuelleRate() - rate) >= 0.5)
                baueAusKlang();
        }
    }
    else if (wartete)
    {
        // The rate is practically the same, but the pending re-render was cleared above, so it is
        // requested again.
        rechneNach (aktuellerIndex, true);
    }
    return true;
}

void Tauchgang::bestelle()
{
    if (! umgebung || ! bereit())
        return;
    auto& l = aktuell();
    if (hoer.levelId != 0 && hoer.levelId == l.id)
        return;

    if (l.vomKlang && wirksameEbene (l) == nullptr && l.aktuellerKlang() != nullptr)
        baueAusKlang();

    // Looked up again, since baueAusKlang may have run in between.
    auto& lv = aktuell();
    const auto e = wirksameEbene (lv);
    // Without a plane there is no parent to compute from, so the re-render comes first and no
    // order is placed yet.
    if (e == nullptr)
    {
        rechneNach (aktuellerIndex, true);
        return;
    }

    // An order for the same level is kept unless its hold state changed, because a held order
    // computes one variant only.
    const bool gehalten = haltenAktiv || nachlauf || tiefenLauf;
    if (bestellung.levelId == lv.id && bestellung.gehalten == gehalten)
        return;

    Bestellung b;
    b.levelId = lv.id;
    // The order is for the level after the current one: level 3 orders level 4.
    b.nr = lv.nr + 1;
    b.vorschlagBasis = lv.vorschlagBasis;
    b.gehalten = gehalten;
    {
        Zeitlog::Messung m (log(), "bestelle.umgebung");
        const auto u = umgebung();
        b.motorWerte = u.motorWerte;
        b.saat = u.saat;
        b.wurzel = u.wurzel;
        b.bpm = u.bpm;
        b.modus = u.modus;
        b.strange = u.strange;
    }
    {
        Zeitlog::Messung m (log(), "bestelle.quelle");
        b.quelle = quelleVon (aktuell());
    }
    {
        Zeitlog::Messung m (log(), "bestelle.verwirf");
        verwirfLaufende();
    }
    // The old calculator is still busy and could not be buried. The order is noted as waiting;
    // arbeite later places it anew, with the environment as it is then.
    if (rechnerAufgeschoben)
    {
        bestellung = std::move (b);
        bestellungWartet = true;
        if (tippLaeuft)
            ++tippMessung.aufgeschoben;
        return;
    }

    bestellungWartet = false;
    Zeitlog::Messung m (log(), "bestelle.rechner");
    auto job = std::make_shared<Vorausrechner::Auftrag>();
    const auto werte = motorWerteFuer (b.motorWerte, b.modus, b.strange, true);
    if (werte != nullptr)
        job->werte = *werte;
    // A wish above zero overrides the number from the engine values; otherwise that number stays.
    if (const int n = gewuenschteVarianten(); n > 0)
        job->werte.vorschlaege = static_cast<float> (n);
    job->quellen = b.quelle->oneShots;
    job->original = b.quelle->klang;
    job->eltern = e;
    job->saat = b.saat;
    job->wurzel = b.wurzel;
    job->bpm = b.bpm;
    if (const auto* k = b.quelle->kennungen())
        job->kennungen = *k;
    job->ebene = b.nr;
    job->saatVersatz = b.vorschlagBasis;
    job->nurEine = b.gehalten;
    if (nachbereiterFuer)
        job->nachbereiter = nachbereiterFuer (b.nr);

    // Held as a shared constant job, so the same one can be handed over a second time if the first
    // calculator refuses it.
    std::shared_ptr<const Vorausrechner::Auftrag> fest (std::move (job));
    if (! rechner->uebernimm (fest))
    {
        // It did not stop in time: it is buried and a fresh one takes the job.
        begrabe (std::move (rechner));
        rechner = neuerRechner();
        rechner->uebernimm (fest);
    }

    rechnerLaeuft = true;
    ++rechnerAuftraege;
    // b is moved last because the job above is filled from it. A fertigZeit of zero means that
    // this order's end has not been noticed yet.
    bestellung = std::move (b);
    bestellZeit = jetzt();
    fertigZeit = 0.0;
    if (tippLaeuft)
        ++tippMessung.bestellt;
    weckeTimer();
}

void Tauchgang::bestelleNeu()
{
    // A held order brings just one variant, so it is discarded once the hold or run-on ends, and a
    // full order takes its place.
    if (bestellung.levelId != 0 && bestellung.gehalten)
    {
        verwirfLaufende();
        bestellung = {};
    }
    bestelle();
    if (meldeKlang)
        meldeKlang();
}

void Tauchgang::arbeite()
{
    // The rate comes first, so that the steps below already work with the new calculator and a
    // matching order.
    if (pruefeRate())
        bestelle();

    const double t = jetzt();

    for (const auto& r : nachrechner->nimmErgebnisse())
        wendeNachrechnungAn (r);

    // Completes a discard that verwirf had to put off: the calculator is emptied for reuse, and a
    // waiting order is placed now.
    if (rechnerAufgeschoben && rechner->istFertig())
    {
        if (! rechner->leeren())
        {
            begrabe (std::move (rechner));
            rechner = neuerRechner();
        }
        rechnerAufgeschoben = false;
        rechnerLaeuft = false;
        if (bestellungWartet)
        {
            bestellungWartet = false;
            bestelleNochmal();
        }
    }

    if (bestellung.levelId != 0 && umgebung && ! bestellungWartet)
        pruefeUmgebung();

    // A held key becomes a hold after 350 ms; a non-held order still computing is replaced.
    if (tasteGedrueckt && ! haltenAktiv && t - druckZeit >= 350.0)
    {
        haltenAktiv = true;
        // Resets the time of an earlier hold's last step, so the 700 ms spacing is not counted
        // from there.
        letzterSchritt = 0.0;
        ++rundeBestellt;
        if (! bestellung.gehalten && ! rechner->istFertig())
        {
            verwirfLaufende();
            bestelleNochmal();
        }
    }

    // Noted once per order, at the first tick that sees the calculator finished. sammle derives
    // the computing time from it.
    if (bestellung.levelId != 0 && fertigZeit == 0.0 && ! rechnerAufgeschoben && ! bestellungWartet
        && rechner->istFertig())
        fertigZeit = t;

    // A hold or run without an order gets one here, unless the current level is still being
    // re-rendered.
    if ((haltenAktiv || nachlauf || tiefenLauf) && bestellung.levelId == 0 && ! bestellungWartet
        && aktuell().id != nachrechenLevelId)
        bestelle();

    // Hold steps keep 700 ms between them: after a step at 1000 ms the next is taken from 1700 ms
    // on. Presses without a hold take a finished result at once.
    if ((offeneDruecke > 0 || haltenAktiv || nachlauf || tiefenLauf)
        && (! haltenAktiv || t - letzterSchritt >= halteAbstandMs) && bestellung.levelId != 0
        && rechner->istFertig() && ! rechnerAufgeschoben)
        sammle();

    // With neither an order nor a re-render under way no result can come, so the open presses are
    // dropped instead of keeping the timer at its fast stage.
    if (offeneDruecke > 0 && bestellung.levelId == 0 && nachrechenLevelId < 0)
        offeneDruecke = 0;

    if (tippLaeuft && offeneDruecke == 0)
        protokolliereTipp (true);

    if (offeneDruecke == 0 && ! haltenAktiv && ! tasteGedrueckt)
        rundeBestellt = 0;

    // Comes last, so the stage follows from the state this tick leaves behind.
    setzeTimer();
}

// Takes one finished result and settles what was waiting for it: a press, a hold step, a depth run
// or a run-on. If the environment has changed, no result is taken and the press stays open.
void Tauchgang::sammle()
{
    const double t = jetzt();
    if (! umgebungGeaendert())
    {
        const int p = offeneDruecke;
        if (p > 0)
        {
            // The press is used up before the result is known; a first failure gives it back
            // below.
            offeneDruecke = p - 1;
            if (tippLaeuft)
            {
                tippMessung.rechnungMs = (fertigZeit > 0.0 ? fertigZeit : t) - bestellZeit;
                tippMessung.varianten = static_cast<std::int32_t> (rechner->varianten().size());
            }
        }
        // Saved beforehand, because taking the result can already place the next order and raise
        // these counters.
        const auto rettungen = tippMessung.rettungen;
        const auto bestellt = tippMessung.bestellt;
        const bool ok = uebernimmErgebnis();

        if (p > 0)
        {
            if (! ok)
            {
                // With fehlschlaege at 1 the press is returned for another try. At 2 it is dropped
                // and the failure reported, so a lasting failure cannot loop for ever.
                if (fehlschlaege > 1)
                {
                    fehlschlaege = 0;
                    fehlschlagGemeldet = true;
                    if (meldeKlang)
                        meldeKlang();
                }
                else
                {
                    ++offeneDruecke;
                    if (tippLaeuft)
                        ++tippMessung.rettungen;
                }
            }
            // An unchanged rettungen means the press was not returned, so its measurement can be
            // closed. If more presses are open, the next measurement starts.
            if (tippLaeuft && tippMessung.rettungen == rettungen)
            {
                // The order the result step placed belongs to the next tap.
                tippMessung.bestellt = bestellt;
                protokolliereTipp (! ok);
                if (offeneDruecke > 0)
                    starteTippMessung();
            }
        }

        // Set after a failure too, so a hold retries at its normal spacing and not on each tick.
        letzterSchritt = t;
        if (haltenAktiv && ok)
        {
            ++halteSchritte;
            // The result step has ordered the hold's next level.
            ++rundeBestellt;
        }

        // The order placed during the run was a held one. Clearing the flag first lets the new
        // order be a normal one, unless another hold is active.
        if (tiefenLauf && aktuell().nr >= tiefenZiel)
        {
            tiefenLauf = false;
            verwirfLaufende();
            bestelleNochmal();
        }
        // The run-on ends at its target level or after 2 s, whichever comes first.
        if (nachlauf && (aktuell().nr >= nachlaufZiel || t - nachlaufStart >= 2000.0))
        {
            nachlauf = false;
            bestelleNeu();
        }
    }
    if (nachlauf && ! bereit())
        nachlauf = false;
}

// Pending burials count as work too, so the timer stays awake until the pool is empty.
bool Tauchgang::ruht() const
{
    return ! beschaeftigt() && ! tasteGedrueckt && nachrechenIds.empty() && spurBefehle.empty() && ! durchgangLaeuft
           && ! abgleichFaellig && (! rechnerLaeuft || rechner->istFertig()) && ! rechnerAufgeschoben
           && ! bestellungWartet && friedhof.getNumJobs() == 0 && ! tippLaeuft;
}

void Tauchgang::stelleNachrechnungEin (Nachrechenauftrag job)
{
    nachrechner->stelleEin (std::move (job));
    weckeTimer();
}

void Tauchgang::weckeTimer()
{
    ruheSeit = -1.0;
    // Only a sleeping timer, at stage 10, is restarted. At any other stage clearing the rest time
    // is enough.
    if (timerStufe != 10)
        return;
    timerStufe = 30;
    startTimer (timerIntervall());
}

void Tauchgang::setzeTimer()
{
    // Stage 200 serves presses, holds and run-ons, 30 the rest. Stage 10 follows once the
    // controller has rested for ruheBisSchlafMs without a break.
    std::int32_t stufe = offeneDruecke > 0 || haltenAktiv || nachlauf || tasteGedrueckt ? 200 : 30;
    if (stufe == 30 && ruht())
    {
        const double t = jetzt();
        if (ruheSeit < 0.0)
            ruheSeit = t;
        else if (t - ruheSeit >= ruheBisSchlafMs)
            stufe = 10;
    }
    else
    {
        ruheSeit = -1.0;
    }
    // startTimer begins its countdown anew, so it is called on a change of stage only.
    if (stufe == timerStufe)
        return;
    timerStufe = stufe;
    startTimer (timerIntervall());
}
} // namespace tvn
