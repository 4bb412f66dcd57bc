// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/HoerProtokoll.h"

#include "content/DatenOrdner.h"
#include "session/JsonZeile.h"

#include <thread>

namespace
{
std::atomic<int> nachlaeufer { 0 };

// Linux keeps 15 bytes of a thread's name and refuses a longer one outright.
void nenneThread()
{
    juce::Thread::setCurrentThreadName (juce::String (HoerProtokoll::threadName).substring (0, 15));
}

// A pool whose last line is still stuck on the disk: waits off the caller's thread until the
// job returns, then ends the pool, whose idle thread stops without being killed.
void nachlaufen (std::unique_ptr<juce::ThreadPool> pool)
{
    nachlaeufer.fetch_add (1);
    std::thread ([p = std::move (pool)]() mutable {
        while (p->getNumJobs() > 0)
            juce::Thread::sleep (5);
        p.reset();
        nachlaeufer.fetch_sub (1);
    }).detach();
}
} // namespace

class HoerProtokoll::Zeilenauftrag : public juce::ThreadPoolJob
{
public:
    Zeilenauftrag (juce::var e, Fueller f, juce::File d, std::shared_ptr<std::atomic<bool>> b)
        : juce::ThreadPoolJob ("Hoer-Session-Zeile"), eintrag (std::move (e)), fueller (std::move (f)),
          datei (std::move (d)), benannt (std::move (b))
    {
    }

    JobStatus runJob() override
    {
        // JUCE 7 pools have no thread names of their own.
        if (! benannt->exchange (true))
            nenneThread();
        if (! shouldExit())
            zeileAnhaengen (eintrag, fueller, datei);
        return jobHasFinished;
    }

private:
    juce::var eintrag;
    Fueller fueller;
    juce::File datei;
    std::shared_ptr<std::atomic<bool>> benannt;
};

HoerProtokoll::HoerProtokoll() : HoerProtokoll (Vorgaben {}) {}

HoerProtokoll::HoerProtokoll (Vorgaben v) : vorgaben (std::move (v)), pool (std::make_unique<juce::ThreadPool> (1))
{
    if (! vorgaben.uhrMs)
        vorgaben.uhrMs = [] { return juce::Time::getMillisecondCounterHiRes(); };
    if (! vorgaben.jetzt)
        vorgaben.jetzt = [] { return juce::Time::getCurrentTime(); };
}

HoerProtokoll::~HoerProtokoll() { beenden(); }

void HoerProtokoll::schreiben (juce::var eintrag, Fueller fueller)
{
    auto* objekt = eintrag.getDynamicObject();
    if (objekt == nullptr || pool == nullptr)
        return;

    const auto jetzt = vorgaben.jetzt();
    if (protokollDatei == juce::File())
    {
        const auto ordner = kvo::preset::ordnerAnlegen (kvo::preset::hoerSessionOrdner());
        protokollDatei = ordner.getNonexistentChildFile ("sitzung-" + jetzt.formatted ("%Y-%m-%d_%H-%M-%S"),
                                                         ".jsonl", false);
        // Taking the name at once keeps a second writer of this process off the file.
        protokollDatei.create();
    }

    objekt->setProperty ("zeit", jetzt.toISO8601 (true));
    objekt->setProperty ("sitzung", protokollDatei.getFileNameWithoutExtension());
    for (const auto& feld : stehendeFelder)
        if (! objekt->hasProperty (feld.name))
            objekt->setProperty (feld.name, feld.value);
    ++anzahl;

    pool->addJob (new Zeilenauftrag (std::move (eintrag), std::move (fueller), protokollDatei, benannt), true);
}

void HoerProtokoll::zeileAnhaengen (const juce::var& eintrag, const Fueller& fueller, const juce::File& datei)
{
    auto* objekt = eintrag.getDynamicObject();
    if (objekt == nullptr)
        return;
    juce::String zeile;
    try
    {
        if (fueller)
            fueller (*objekt);

        juce::NamedValueSet roh;
        if (auto* r = objekt->getProperty ("__roh").getDynamicObject())
            roh = r->getProperties();
        objekt->removeProperty ("__roh");

        zeile = jsonZeile (eintrag, 15);
        for (const auto& teil : roh)
        {
            // Raw JSON may be laid out over lines; between tokens a blank serves as well. A
            // value that is not text yet is written as JSON here.
            const auto roherText = teil.value.isString() ? teil.value.toString() : jsonZeile (teil.value, 15);
            const auto text = roherText.replaceCharacters ("\r\n", "  ");
            zeile = zeile.replace ("\"@@roh:" + teil.name.toString() + "@@\"", text);
        }
    }
    catch (...)
    {
        return; // a filler that fails loses its line, like a failed write
    }

    // One write per line: an offer's line is longer than the stream's buffer, and written in
    // parts a reader could find half a line.
    zeile << "\n";
    juce::FileOutputStream aus (datei, 16384);
    if (! aus.openedOk())
        return;
    aus.write (zeile.toRawUTF8(), zeile.getNumBytesAsUTF8());
    aus.flush(); // the buffer, then fsync
}

void HoerProtokoll::beenden()
{
    if (pool == nullptr)
        return;
    const double start = vorgaben.uhrMs();
    while (pool->getNumJobs() > 0 && vorgaben.uhrMs() - start < vorgaben.beendenGrenzeMs)
        juce::Thread::sleep (5);

    pool->removeAllJobs (true, 0);
    if (pool->getNumJobs() > 0)
        nachlaufen (std::move (pool));
    pool.reset();
}

int HoerProtokoll::offeneNachlaeufer() noexcept { return nachlaeufer.load(); }
