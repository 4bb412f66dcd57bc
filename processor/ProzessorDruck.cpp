// Printing: the level's sound once through a private second instance, baked into the level.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "processor/PluginProcessor.h"

#include "Kern/Stimmen/Pufferpruefung.h"
#include "processor/ParameterIds.h"
#include "processor/ReglerLesen.h"
#include "session/Wuerfel.h"

#include <algorithm>
#include <cmath>
#include <thread>

using regler::wert;

namespace
{
constexpr int druckBlock = 512;
constexpr float stilleSchwelle = 0.0001f;

// Tempo and a musical position of 0; no time, no bars, no transport.
class DruckKopf final : public juce::AudioPlayHead
{
public:
    double bpm = 120.0;

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo lage;
        lage.setBpm (bpm);
        lage.setPpqPosition (0.0);
        return lage;
    }
};

class DruckJob final : public juce::ThreadPoolJob
{
public:
    DruckJob (TesselAudioProcessor::DruckAuftrag a, std::shared_ptr<std::atomic<bool>> b)
        : juce::ThreadPoolJob ("Druck"), auftrag (std::move (a)), benannt (std::move (b))
    {
    }

    JobStatus runJob() override
    {
        // JUCE 7 pools have no thread names of their own.
        if (! benannt->exchange (true))
            juce::Thread::setCurrentThreadName ("VORNA Druck");
        TesselAudioProcessor::druckAuftrag (std::move (auftrag), [this] { return shouldExit(); });
        return jobHasFinished;
    }

private:
    TesselAudioProcessor::DruckAuftrag auftrag;
    std::shared_ptr<std::atomic<bool>> benannt;
};

void setzeWert (TesselAudioProcessor& p, const char* id, float wert)
{
    if (auto* par = p.parameter.getParameter (id))
        par->setValueNotifyingHost (par->convertTo0to1 (wert));
}

bool druckTeil (const juce::String& id)
{
    return TesselAudioProcessor::istKlangParameter (id) || id.startsWith ("smp_blend") || id == pid::smpStart
           || id == pid::smpEnde || id == pid::smpReverse || id == pid::smpOktave;
}
} // namespace

bool TesselAudioProcessor::istKlangParameter (const juce::String& id)
{
    if (id.startsWith ("fx_") || id.startsWith ("mix_"))
        return true;
    return wuerfel::inTabelle (id);
}

void TesselAudioProcessor::druckVorlage (juce::AudioBuffer<float>& puffer, double& rate)
{
    auto& t = tauchgang;
    if (const auto klang = t.aktuellerKlang())
    {
        puffer.makeCopyOf (*klang);
        rate = t.aktuelleRate();
        return;
    }
    if (presetEbene != nullptr && kvo::preset::frames (presetEbene->audio) > 0)
    {
        puffer.makeCopyOf (*presetEbene->audio);
        rate = presetEbene->rate;
        return;
    }
    puffer.makeCopyOf (oneShots.ersterKlang().audio);
    rate = oneShots.zielRate;
}

void TesselAudioProcessor::vorlageLaden (const juce::AudioBuffer<float>& puffer, double rate)
{
    auto ebene = std::make_shared<kvo::preset::EbeneAudio>();
    ebene->role = "gewaehlt";
    ebene->level = 0;
    ebene->track = -1;
    ebene->rate = rate;
    ebene->audio = std::make_shared<const juce::AudioBuffer<float>> (puffer);
    presetEbene = std::move (ebene);
    ladeEbenenInStimmen();
}

void TesselAudioProcessor::druckInstanzStilllegen()
{
    // Its timers would hand the audio side's requests to the message thread, which would then
    // rebuild voices under the renderer's feet.
    weckdienst.stopTimer();
    weckdienst.ruht = false;
    tauchgang.stopTimer();
    cancelPendingUpdate();
    for (auto* w : { &syncWecker, &zeitWecker, &evolveWecker, &knacksWecker })
        w->cancelPendingUpdate();
}

std::shared_ptr<TesselAudioProcessor>
TesselAudioProcessor::druckInstanzBauen (const juce::AudioBuffer<float>& puffer, double rate,
                                         const std::function<void (TesselAudioProcessor&)>& einstellen,
                                         std::shared_ptr<juce::AudioPlayHead>& kopf)
{
    auto instanz = std::make_shared<TesselAudioProcessor>();
    auto& i = *instanz;
    i.setPlayConfigDetails (2, 2, audioseiteTeil.abtastRate(), druckBlock);
    for (auto* p : getParameters())
        if (auto* r = dynamic_cast<juce::RangedAudioParameter*> (p))
            if (auto* ziel = i.parameter.getParameter (r->getParameterID()))
                ziel->setValueNotifyingHost (r->getValue());
    einstellen (i);
    i.prepareToPlay (audioseiteTeil.abtastRate(), druckBlock);
    i.vorlageLaden (puffer, rate);

    auto k = std::make_shared<DruckKopf>();
    k->bpm = aktuellesTempo.load (std::memory_order_relaxed);
    i.setPlayHead (k.get());
    kopf = std::move (k);

    juce::AudioBuffer<float> stille (2, druckBlock);
    stille.clear();
    juce::MidiBuffer leer;
    {
        const juce::ScopedLock sperre (i.getCallbackLock());
        i.processBlock (stille, leer);
    }
    if (i.updateAngefordert.exchange (false, std::memory_order_acq_rel))
        i.handleAsyncUpdate();
    i.handleUpdateNowIfNeeded();
    i.druckInstanzStilllegen();
    return instanz;
}

bool TesselAudioProcessor::druckVorbereiten (DruckAuftrag& auftrag, juce::String& fehler)
{
    if (druckLaeuft.load (std::memory_order_acquire))
    {
        fehler = "Already printing.";
        return false;
    }

    juce::AudioBuffer<float> puffer;
    double rate = audioseiteTeil.abtastRate();
    druckVorlage (puffer, rate);
    // A rate that is no number would make the stretch and the note length meaningless.
    if (! (rate > 0.0) || ! std::isfinite (rate))
        rate = audioseiteTeil.abtastRate();

    double dehnTempo = 0.0;
    const auto levelKlang = tauchgang.aktuellerKlang();
    if (levelKlang != nullptr && wert (regler.tvnSync, true))
    {
        const double tempo = aktuellesTempo.load (std::memory_order_relaxed);
        const double g = tvn::SyncDehnung::verhaeltnis (tempo, tauchgang.aktuellesBpm());
        if (g != 1.0)
        {
            double geliefert = 0.0;
            const auto vorrat = syncDehnung.hole (levelKlang, rate, g, &geliefert);
            if (vorrat != nullptr && vorrat != levelKlang && geliefert == g)
                puffer.makeCopyOf (*vorrat);
            else
                puffer = tvn::SyncDehnung::dehne (*levelKlang, rate, g);
            dehnTempo = tempo;
        }
    }

    if (puffer.getNumSamples() < 64)
    {
        fehler = "Nothing to print yet - feed the egg first.";
        return false;
    }
    auftrag.instanz = druckInstanzBauen (
        puffer, rate,
        [this] (TesselAudioProcessor& i) {
            setzeWert (i, pid::smpMulti, 0.0f);
            setzeWert (i, pid::smpMultiPunkt, 0.0f);
            setzeWert (i, pid::tvnGlide, 0.0f);
            setzeWert (i, pid::smpChop, 0.0f);
            setzeWert (i, pid::smpLoop, 0.0f);
            setzeWert (i, pid::fxGuete, 2.0f);
            // Our blend tracks as they are: its own empty slots must not replace them.
            i.stimmen.setBlendSpuren (stimmen.blendSpurenJetzt());
            i.festeBlende = true;
        },
        auftrag.kopf);

    auftrag.prozessor = this;
    auftrag.lebt = lebt;
    auftrag.note = wert (regler.smpWurzel, 60);
    const double anteil = std::abs (wert (regler.smpEnde, 1.0f) - wert (regler.smpStart, 0.0f));
    const double laenge = puffer.getNumSamples() / rate * audioseiteTeil.abtastRate() * anteil / std::pow (2.0, oktaveWert());
    auftrag.laenge = std::max (static_cast<int> (std::min (laenge, 2.0e9)), druckBlock);
    auftrag.rate = audioseiteTeil.abtastRate();
    auftrag.levelId = tauchgang.levelListe[static_cast<std::size_t> (tauchgang.aktuellerIndex)].id;
    auftrag.dehnTempo = dehnTempo;
    return true;
}

void TesselAudioProcessor::druckStarten (DruckRueckmeldung rueckmeldung)
{
    DruckAuftrag auftrag;
    juce::String fehler;
    if (! druckVorbereiten (auftrag, fehler))
    {
        if (rueckmeldung)
            rueckmeldung (false, fehler);
        return;
    }
    auftrag.rueckmeldung = std::move (rueckmeldung);
    if (druckPool == nullptr)
        druckPool = std::make_unique<juce::ThreadPool> (1);
    druckLaeuft.store (true, std::memory_order_release);
    druckPool->addJob (new DruckJob (std::move (auftrag), druckPoolBenannt), true);
}

bool TesselAudioProcessor::druckJobLaeuft() const
{
    return druckPool != nullptr && druckPool->getNumJobs() > 0;
}

void TesselAudioProcessor::druckPoolBeenden()
{
    if (druckPool == nullptr || druckPool->removeAllJobs (true, 8000))
        return;
    // A job that did not end in time: its pool waits off this thread, so nothing is killed.
    std::thread ([pool = std::move (druckPool)]() mutable {
        while (pool->getNumJobs() > 0)
            juce::Thread::sleep (5);
        pool.reset();
    }).detach();
}

void TesselAudioProcessor::druckAuftrag (DruckAuftrag auftrag, const std::function<bool()>& abbruch)
{
    const juce::ScopedNoDenormals keineDenormalen;
    if (auftrag.instanz != nullptr)
    {
        auto audio = druckRendern (*auftrag.instanz, auftrag.note, std::max (auftrag.laenge, druckBlock), auftrag.rate,
                                   abbruch);
        if (audio.getNumSamples() > 0)
        {
            kvo::aufVierundzwanzigBit (audio);
            auftrag.audio = std::make_shared<const juce::AudioBuffer<float>> (std::move (audio));
        }
    }
    // The instance travels with the message, so the message thread destroys it.
    juce::MessageManager::callAsync ([a = std::move (auftrag)]() mutable { druckUebernehmen (std::move (a)); });
}

juce::AudioBuffer<float> TesselAudioProcessor::druckRendern (juce::AudioProcessor& instanz, int note, int laenge,
                                                             double rate, const std::function<bool()>& abbruch)
{
    const int ueberspringen = std::max (0, instanz.getLatencySamples());
    const int stilleNoetig = static_cast<int> (0.3 * rate);
    const double schwanzGrenze = 10.0 * rate;
    note = juce::jlimit (0, 127, note);

    const int kanaele = std::max ({ 2, instanz.getTotalNumInputChannels(), instanz.getTotalNumOutputChannels() });
    juce::AudioBuffer<float> block (kanaele, druckBlock);
    juce::MidiBuffer midi;
    std::vector<float> links, rechts;
    const auto erwartet = static_cast<std::size_t> (std::max (0, laenge)) + static_cast<std::size_t> (rate) + 4096u;
    links.reserve (erwartet);
    rechts.reserve (erwartet);

    bool gehalten = true;
    int stilleLauf = 0;
    double seitLoslassen = 0.0;
    for (int i = 0;; i += druckBlock)
    {
        if (abbruch && abbruch())
            return {};
        block.clear();
        midi.clear();
        if (i == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, note, static_cast<juce::uint8> (127)), 0);
        if (gehalten && static_cast<std::int64_t> (i) + druckBlock > laenge)
        {
            const int stelle = std::min (std::max (laenge - i, 0), druckBlock - 1);
            midi.addEvent (juce::MidiMessage::noteOff (1, note, static_cast<juce::uint8> (0)), stelle);
            gehalten = false;
        }
        {
            const juce::ScopedLock sperre (instanz.getCallbackLock());
            instanz.processBlock (block, midi);
        }
        links.insert (links.end(), block.getReadPointer (0), block.getReadPointer (0) + druckBlock);
        rechts.insert (rechts.end(), block.getReadPointer (1), block.getReadPointer (1) + druckBlock);

        if (gehalten)
            continue;
        const float spitze = std::max (block.getMagnitude (0, 0, druckBlock), block.getMagnitude (1, 0, druckBlock));
        stilleLauf = spitze < stilleSchwelle ? stilleLauf + druckBlock : 0;
        seitLoslassen += druckBlock;
        if (stilleLauf >= stilleNoetig || seitLoslassen >= schwanzGrenze)
            break;
    }

    const int gesamt = static_cast<int> (links.size());
    int ende = gesamt;
    while (ende > ueberspringen + 1 && std::abs (links[static_cast<std::size_t> (ende - 1)]) < stilleSchwelle
           && std::abs (rechts[static_cast<std::size_t> (ende - 1)]) < stilleSchwelle)
        --ende;

    const int n = std::max (1, ende - ueberspringen);
    juce::AudioBuffer<float> aus (2, n);
    aus.clear();
    // A latency longer than the render leaves nothing to copy, never a read past the end.
    const int vorhanden = juce::jlimit (0, n, gesamt - ueberspringen);
    if (vorhanden > 0)
    {
        aus.copyFrom (0, 0, links.data() + ueberspringen, vorhanden);
        aus.copyFrom (1, 0, rechts.data() + ueberspringen, vorhanden);
    }

    const int h = std::min (static_cast<int> (0.005 * rate), n / 4);
    for (int c = 0; c < 2; ++c)
    {
        float* x = aus.getWritePointer (c);
        for (int k = 0; k < h; ++k)
            x[n - 1 - k] *= static_cast<float> (k) / static_cast<float> (h);
    }
    return aus;
}

void TesselAudioProcessor::druckUebernehmen (DruckAuftrag ergebnis)
{
    ergebnis.instanz.reset();
    ergebnis.kopf.reset();
    if (ergebnis.lebt == nullptr || ! ergebnis.lebt->load())
        return;

    auto& p = *ergebnis.prozessor;
    p.druckLaeuft.store (false, std::memory_order_release);
    if (ergebnis.audio == nullptr
        || ! p.tauchgang.merkeGedruckt (ergebnis.audio, ergebnis.levelId, ergebnis.rate, ergebnis.dehnTempo))
    {
        if (ergebnis.rueckmeldung)
            ergebnis.rueckmeldung (false, "The level changed while printing - print discarded.");
        return;
    }

    // Their effect is in the audio now; the tree brings them back on undo.
    juce::ValueTree vorher ("Vorher");
    std::vector<juce::RangedAudioParameter*> zuruecksetzen;
    for (auto* par : p.getParameters())
        if (auto* r = dynamic_cast<juce::RangedAudioParameter*> (par); r != nullptr && druckTeil (r->getParameterID()))
        {
            vorher.setProperty (r->getParameterID(), r->getValue(), nullptr);
            zuruecksetzen.push_back (r);
        }
    p.druckVorher.push_back (vorher);
    for (auto* r : zuruecksetzen)
        r->setValueNotifyingHost (r->getDefaultValue());
    if (ergebnis.rueckmeldung)
        ergebnis.rueckmeldung (true, {});
}

juce::AudioBuffer<float> TesselAudioProcessor::klangDrucken (const juce::AudioBuffer<float>& puffer, double rate)
{
    if (puffer.getNumSamples() <= 63)
    {
        juce::AudioBuffer<float> kopie;
        kopie.makeCopyOf (puffer);
        return kopie;
    }
    if (! (rate > 0.0) || ! std::isfinite (rate))
        rate = audioseiteTeil.abtastRate();

    std::shared_ptr<juce::AudioPlayHead> kopf;
    auto instanz = druckInstanzBauen (
        puffer, rate,
        [this] (TesselAudioProcessor& i) {
            for (const char* id : { pid::smpMulti, pid::smpMultiPunkt, pid::tvnGlide, pid::smpChop, pid::smpLoop,
                                    pid::smpLayer, pid::smpStart, pid::smpReverse, pid::smpOktave })
                setzeWert (i, id, 0.0f);
            for (const char* id : pid::smpBlend)
                setzeWert (i, id, 0.0f);
            setzeWert (i, pid::fxGuete, 2.0f);
            setzeWert (i, pid::smpEnde, 1.0f);
            i.gainSetzen (audioseiteTeil.ausgabeGainDb());
        },
        kopf);

    const int note = wert (regler.smpWurzel, 60);
    const double laenge = puffer.getNumSamples() / rate * audioseiteTeil.abtastRate();
    auto aus = druckRendern (*instanz, note, std::max (static_cast<int> (std::min (laenge, 2.0e9)), druckBlock),
                             audioseiteTeil.abtastRate());
    instanz->setPlayHead (nullptr);
    instanz.reset();
    return aus;
}

bool TesselAudioProcessor::printZuruecknehmen()
{
    if (druckVorher.empty() || ! tauchgang.kannDruckZuruecknehmen())
        return false;
    if (tauchgang.druckZuruecknehmen() == 0)
        return false;
    const auto vorher = druckVorher.back();
    druckVorher.pop_back();
    for (int k = 0; k < vorher.getNumProperties(); ++k)
    {
        const auto name = vorher.getPropertyName (k);
        if (auto* par = parameter.getParameter (name.toString()))
            par->setValueNotifyingHost (static_cast<float> (vorher[name]));
    }
    return true;
}
