// SPDX-License-Identifier: GPL-3.0-or-later
#include "processor/PluginProcessor.h"
#include "content/OneShotBibliothek.h"

#include "Kern/Rezept/PlanerVokabeln.h"
#include "processor/BeendenBeiSigterm.h"
#include "processor/EvolveWort.h"
#include "processor/ParameterIds.h"
#include "processor/ReglerLesen.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// Joins the processor's parts to each other, to the host's parameters and to the message thread.
// The constructor hands each part references and small callbacks, looks the parameters up and then
// starts a timer. That timer passes on requests left in atomic flags, and handleAsyncUpdate and
// the wakers' tasks then do the work. The timer rests after a run of empty ticks and is revived
// through the dive's own tick. The destructor and the shutdown of a print instance undo this
// wiring before anything can call back.
template <typename Typ>
Typ* suche (juce::AudioProcessorValueTreeState& zustand, const char* id)
{
    // A missing id and a parameter of another type both give null, which is why readers such as
    // istSamplerModus and umgebungBauen test the pointer first.
    return dynamic_cast<Typ*> (zustand.getParameter (id));
}

// The default comes back when the variable is not set, so callers can compare against a plain text
// without a separate test for its presence.
juce::String umgebungsWert (const char* name, const char* vorgabe)
{
    return juce::SystemStats::getEnvironmentVariable (name, vorgabe);
}
} // namespace

// Switched off by exactly "0". Unset, "1" or any other text leaves it on.
bool TesselAudioProcessor::rundumAusUmgebung()
{
    return umgebungsWert ("TESSEL_RR", "1") != "0";
}

// Members are built in the order the class declares them, not in the order written here. The hooks
// capture this and reach a part only when they are called, so a hook may name a part that does not
// exist yet, as long as nobody calls it during construction. Direct uses are stricter:
// klangUebergabeTeil.syncDehnung() is called while druckTeil is being initialised, so
// klangUebergabeTeil has to be declared before it.
TesselAudioProcessor::TesselAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Eingang", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Ausgang", juce::AudioChannelSet::stereo(), true)),
      parameterTeil (*this, nullptr, juce::Identifier ("TESSEL"), erstelleParameterLayout()),
      rrAnTeil (rundumAusUmgebung()),
      hoersitzungTeil (tauchgangTeil, oneShotsTeil, reglerTeil, zufallTeil, spurenModusTeil, getParameters(),
                       { [this] (int platz) { presetVerwaltungTeil.fehlendesSampleVergessen (platz); },
                         [this] { klangUebergabeTeil.ladeEbenenInStimmen(); }, [this] { klangUebergabeTeil.quelleBauen(); },
                         [this] { zonenTeil.chaosAusZustandSetzen ({}); },
                         [this] (int art) { return audioseiteTeil.anspielArtTauschen (art); } }),
      klangUebergabeTeil (reglerTeil, rezeptTeil, oneShotsTeil, formateTeil, tauchgangTeil, stimmenTeil, granularTeil,
                          audioseiteTeil, aktuellesTempoTeil,
                          {
                              .durchlaufBeginnen = [this] (int platz) { hoersitzungTeil.durchlaufBeginnen (platz); },
                              .fehlendesSampleVergessen = [this] (int platz) { presetVerwaltungTeil.fehlendesSampleVergessen (platz); },
                              .sampleDatenBauen = [this] (int slot, const juce::AudioBuffer<float>& quelle, double rate,
                                                          const juce::String& name, const juce::String& pfad,
                                                          float verstaerkung) {
                                  sampleGedaechtnisTeil.sampleDatenBauen (slot, quelle, rate, name, pfad, verstaerkung);
                              },
                              .sampleDatenListeBauen = [this] (const std::vector<SampleAuftrag>& a) { sampleGedaechtnisTeil.sampleDatenBauen (a); },
                              .vorbereitetSetzen = [this] (int slot, std::uint64_t inhalt, double rate, const juce::String& name,
                                                           std::shared_ptr<const kvo::SampleDaten> daten) {
                                  return sampleGedaechtnisTeil.vorbereitetSetzen (slot, inhalt, rate, name, std::move (daten));
                              },
                              .ersterKanalRms = [] (const juce::AudioBuffer<float>& puffer) { return Zonen::ersterKanalRms (puffer); },
                              .zonenBauen = [this] (bool nurWennGeaendert) { zonenTeil.zonenBauen (nurWennGeaendert); },
                              .oneShotZahlMelden = [this] (int anzahl) { zonenTeil.zonenStatistikSetzen (27, static_cast<float> (anzahl)); },
                              .verarbeitungAnhalten = [this] (bool anhalten) { suspendProcessing (anhalten); },
                              .festeBlende = [this] { return festeBlendeTeil; },
                              .vorhoerStoppen = [this] { audioseiteTeil.ausgabe().vorhoerSetzen (nullptr); },
                              .updateAnfordern = [this] { updateAnfordern(); },
                              .asyncUpdateAnstossen = [this] { triggerAsyncUpdate(); },
                              .istGranularModus = [this] { return istGranularModus(); },
                              .schnappschussBauen = [this] { presetVerwaltungTeil.schnappschussBauen(); },
                          }),
      spurenTeil (parameterTeil, tauchgangTeil, spurenAnbindung()),
      presetVerwaltungTeil (parameterTeil, reglerTeil, tauchgangTeil, oneShotsTeil, formateTeil, rezeptTeil, zustandsMeldungTeil, spurenModusTeil, evolveStandTeil,
                            evolveZeigerTeil, presetAnbindung()),
      sampleGedaechtnisTeil (stimmenTeil),
      zonenTeil (stimmenTeil, tauchgangTeil, oneShotsTeil, reglerTeil, rezeptTeil, sampleGedaechtnisTeil,
                 Zonen::Anbindung {
                     [this] { return klangUebergabeTeil.namenAktualisierenAnstossen(); },
                     [this] (std::uint32_t, int anzahl) { return klangUebergabeTeil.quelleVeraltet (anzahl); },
                     [this] { klangUebergabeTeil.quelleBauen(); },
                     [this] (const tvn::Klang& klang, double rate, double bpm)
                     {
                         // The caller gets back the tempo from the result, not the bpm it passed
                         // in. Moving the sound out first leaves the separate tempo member
                         // readable.
                         auto a = klangUebergabeTeil.synchronisierterKlang (klang, rate, bpm);
                         return std::make_pair (std::move (a.klang), a.bpm);
                     },
                     [this] { return audioseiteTeil.rateFuerNachricht(); } }),
      ebenenPlaetzeTeil (tauchgangTeil, stimmenTeil, spurenTeil, zufallTeil, ebenenPlaetzeAnbindung()),
      wuerfelbecherTeil (parameterTeil, reglerTeil, tauchgangTeil, oneShotsTeil, zufallTeil, zustandsMeldungTeil, wuerfelAnbindung()),
      vorladerTeil (reglerTeil, rezeptTeil, oneShotsTeil, formateTeil, audioseiteTeil, lebtTeil,
                    {
                        .bibliothek = [this]() -> kvo::bib::OneShotBibliothek& { return bibliothek(); },
                        .ersterKanalRms = [] (const juce::AudioBuffer<float>& puffer) { return Zonen::ersterKanalRms (puffer); },
                        .klangZustand = [] (const juce::AudioBuffer<float>& puffer, double rate) {
                            return SampleGedaechtnis::klangZustand (puffer, rate);
                        },
                        .gemerkteStimmAbweichung = [] (const juce::AudioBuffer<float>& puffer, double rate) {
                            return SampleGedaechtnis::gemerkteStimmAbweichung (puffer, rate);
                        },
                        .vorhoerSpielen = [this] (juce::AudioBuffer<float>&& klang) {
                            audioseiteTeil.ausgabe().vorhoerSetzen (nullptr);
                            // The buffer is moved on, so whoever calls this hook must treat its
                            // own buffer as given away. The previous preview is cleared first.
                            audioseiteTeil.ausgabe().vorhoerSchacht.pufferSetzen (std::move (klang));
                        },
                    }),
      druckTeil (parameterTeil, reglerTeil, tauchgangTeil, oneShotsTeil, stimmenTeil, klangUebergabeTeil.syncDehnung(), aktuellesTempoTeil, lebtTeil,
                 druckAnbindung())
{
    // The manager can open no file until its formats are registered, so this comes before anything
    // that could load a sample.
    formateTeil.registerBasicFormats();

    // Each parameter is looked up once by its id, so later reads need a pointer and no search. The
    // processor owns the parameters and these pointers do not, so nothing may delete through them
    // or keep them beyond the processor's life.
    auto& r = reglerTeil;
    r.tvnModus = suche<juce::AudioParameterChoice> (parameterTeil, pid::tvnModus);
    r.smpWurzel = suche<juce::AudioParameterInt> (parameterTeil, pid::smpWurzel);
    r.smpChop = suche<juce::AudioParameterBool> (parameterTeil, pid::smpChop);
    r.smpStart = suche<juce::AudioParameterFloat> (parameterTeil, pid::smpStart);
    r.smpEnde = suche<juce::AudioParameterFloat> (parameterTeil, pid::smpEnde);
    r.smpLoop = suche<juce::AudioParameterBool> (parameterTeil, pid::smpLoop);
    r.mixAttack = suche<juce::AudioParameterFloat> (parameterTeil, pid::mixAttack);
    r.mixDecay = suche<juce::AudioParameterFloat> (parameterTeil, pid::mixDecay);
    r.mixSustain = suche<juce::AudioParameterFloat> (parameterTeil, pid::mixSustain);
    r.mixRelease = suche<juce::AudioParameterFloat> (parameterTeil, pid::mixRelease);
    r.mixJeTaste = suche<juce::AudioParameterBool> (parameterTeil, pid::mixJeTaste);
    r.smpMulti = suche<juce::AudioParameterBool> (parameterTeil, pid::smpMulti);
    r.smpLayer = suche<juce::AudioParameterBool> (parameterTeil, pid::smpLayer);
    r.smpRr = suche<juce::AudioParameterBool> (parameterTeil, pid::smpRr);
    r.fxSaettigung = suche<juce::AudioParameterFloat> (parameterTeil, pid::fxSaettigung);
    r.fxGuete = suche<juce::AudioParameterChoice> (parameterTeil, pid::fxGuete);
    r.fxChorus = suche<juce::AudioParameterFloat> (parameterTeil, pid::fxChorus);
    r.fxChroma = suche<juce::AudioParameterFloat> (parameterTeil, pid::fxChroma);
    r.fxDelayPingPong = suche<juce::AudioParameterBool> (parameterTeil, pid::fxDelayPingPong);
    r.fxDelay = suche<juce::AudioParameterFloat> (parameterTeil, pid::fxDelay);
    r.fxDelayZeit = suche<juce::AudioParameterChoice> (parameterTeil, pid::fxDelayZeit);
    r.fxDelayRueck = suche<juce::AudioParameterFloat> (parameterTeil, pid::fxDelayRueck);
    r.fxHall = suche<juce::AudioParameterFloat> (parameterTeil, pid::fxHall);
    r.fxHallGroesse = suche<juce::AudioParameterFloat> (parameterTeil, pid::fxHallGroesse);
    r.mixHochpass = suche<juce::AudioParameterFloat> (parameterTeil, pid::mixHochpass);
    r.mixTief = suche<juce::AudioParameterFloat> (parameterTeil, pid::mixTief);
    r.mixHoehen = suche<juce::AudioParameterFloat> (parameterTeil, pid::mixHoehen);
    r.mixKompSchwelle = suche<juce::AudioParameterFloat> (parameterTeil, pid::mixKompSchwelle);
    r.mixKomp = suche<juce::AudioParameterFloat> (parameterTeil, pid::mixKomp);
    r.grnPosition = suche<juce::AudioParameterFloat> (parameterTeil, pid::grnPosition);
    r.grnScan = suche<juce::AudioParameterFloat> (parameterTeil, pid::grnScan);
    r.grnEnde = suche<juce::AudioParameterChoice> (parameterTeil, pid::grnEnde);
    r.grnStreuung = suche<juce::AudioParameterFloat> (parameterTeil, pid::grnStreuung);
    r.grnKorn = suche<juce::AudioParameterFloat> (parameterTeil, pid::grnKorn);
    r.grnDichte = suche<juce::AudioParameterFloat> (parameterTeil, pid::grnDichte);
    r.grnKante = suche<juce::AudioParameterFloat> (parameterTeil, pid::grnKante);
    r.grnZufall = suche<juce::AudioParameterFloat> (parameterTeil, pid::grnZufall);
    r.grnScanNeu = suche<juce::AudioParameterBool> (parameterTeil, pid::grnScanNeu);
    r.grnOktav = suche<juce::AudioParameterFloat> (parameterTeil, pid::grnOktav);
    r.grnAusgleich = suche<juce::AudioParameterFloat> (parameterTeil, pid::grnAusgleich);
    r.grnFilter = suche<juce::AudioParameterFloat> (parameterTeil, pid::grnFilter);
    r.tvnTakte = suche<juce::AudioParameterChoice> (parameterTeil, pid::tvnTakte);
    r.tvnPegel = suche<juce::AudioParameterFloat> (parameterTeil, pid::tvnPegel);
    r.tvnSaat = suche<juce::AudioParameterInt> (parameterTeil, pid::tvnSaat);

    // Second half: the remaining pointers, interleaved with the wiring.
    r.tvnVornaModus = suche<juce::AudioParameterChoice> (parameterTeil, pid::tvnVornaModus);
    r.tvnStrange = suche<juce::AudioParameterInt> (parameterTeil, pid::tvnStrange);
    r.smpReverse = suche<juce::AudioParameterBool> (parameterTeil, pid::smpReverse);
    r.smpOktave = suche<juce::AudioParameterInt> (parameterTeil, pid::smpOktave);
    r.smpMultiPunkt = suche<juce::AudioParameterBool> (parameterTeil, pid::smpMultiPunkt);
    r.mixTiefpass = suche<juce::AudioParameterFloat> (parameterTeil, pid::mixTiefpass);
    r.mixHochpassQ = suche<juce::AudioParameterFloat> (parameterTeil, pid::mixHochpassQ);
    r.smpMpBlende = suche<juce::AudioParameterFloat> (parameterTeil, pid::smpMpBlende);
    // The same five slots that the mute mask in umgebungBauen counts, numbered from 0. The id
    // arrays and the pointer arrays must both hold at least five entries.
    for (int n = 0; n < 5; ++n)
    {
        const auto i = static_cast<std::size_t> (n);
        r.smpBlend[i] = suche<juce::AudioParameterFloat> (parameterTeil, pid::smpBlend[n]);
        r.smpOffset[i] = suche<juce::AudioParameterFloat> (parameterTeil, pid::smpOffset[n]);
        r.smpSlotWuerfel[i] = suche<juce::AudioParameterBool> (parameterTeil, pid::smpSlotWuerfel[n]);
    }
    r.mixTiefpassQ = suche<juce::AudioParameterFloat> (parameterTeil, pid::mixTiefpassQ);
    for (int n = 0; n < 2; ++n)
    {
        const auto i = static_cast<std::size_t> (n);
        r.mixGlockeHz[i] = suche<juce::AudioParameterFloat> (parameterTeil, pid::mixGlockeHz[n]);
        r.mixGlockeDb[i] = suche<juce::AudioParameterFloat> (parameterTeil, pid::mixGlockeDb[n]);
        r.mixGlockeQ[i] = suche<juce::AudioParameterFloat> (parameterTeil, pid::mixGlockeQ[n]);
    }
    r.tvnGlide = suche<juce::AudioParameterFloat> (parameterTeil, pid::tvnGlide);
    r.smpVibrato = suche<juce::AudioParameterFloat> (parameterTeil, pid::smpVibrato);
    r.tvnChaos = suche<juce::AudioParameterFloat> (parameterTeil, pid::tvnChaos);
    r.tvnSync = suche<juce::AudioParameterBool> (parameterTeil, pid::tvnSync);
    r.tvnTempo = suche<juce::AudioParameterFloat> (parameterTeil, pid::tvnTempo);

    // Every installed function captures only this processor's address.
    syncWeckerTeil.aufgabe = [this] { klangUebergabeTeil.syncNamenSetzen(); };
    zeitWeckerTeil.aufgabe = [this] { letzteNoteMsTeil = audioseiteTeil.noteZeit(); };
    evolveZeigerTeil = suche<juce::AudioParameterBool> (parameterTeil, pid::tvnEvolve);
    // The task carries no data of its own. It collects the waiting edges from schrittWortTeil, so
    // a wake-up that finds nothing there does nothing.
    evolveWeckerTeil.aufgabe = [this] { evolveSchrittAusfuehren(); };
    knacksWeckerTeil.aufgabe = [this] { audioseiteTeil.knackDetektor().knacksProtokollieren(); };
    r.tvnBendBereich = suche<juce::AudioParameterInt> (parameterTeil, pid::tvnBendBereich);
    // umgebungBauen reads the seed, root, mode and STRANGE pointers, so this hook goes in after
    // they have been looked up.
    tauchgangTeil.umgebung = [this] { return umgebungBauen(); };
    tauchgangTeil.angebot = [this] { hoersitzungTeil.angebotLoggen(); };
    // No new-sound callback is installed yet, so setting the mode notifies nobody.
    tauchgangTeil.spurenModus = spurenModusTeil;
    tauchgangTeil.meldeKlang = [this] { klangUebergabeTeil.beiNeuemKlang(); };
    // While the wake timer rests, this tick is what notices new requests and starts the timer
    // again.
    tauchgangTeil.imTakt = [this] { weckdienst.imTakt(); };

    // Seeding comes first because zufallsSaat draws its number from this generator.
    zufallTeil.setSeedRandomly();
    zufallsSaat();

    // A plugin shares its process with the host, so the helper is created only when the program
    // runs on its own.
    if (wrapperType == wrapperType_Standalone && juce::JUCEApplicationBase::isStandaloneApp())
        sigtermTeil = std::make_unique<BeendenBeiSigterm>();
    // A host may save before anything happened: the writer always finds a published picture.
    presetVerwaltungTeil.schnappschussBauen();
    // Started last, so that the first tick finds the wakers' tasks installed and the first
    // snapshot built.
    weckdienst.startTimer (Weckdienst::wachMs);
}

// Runs inside the constructor's initialiser list, so the body may capture this but must not read a
// member. The same holds for spurenAnbindung and ebenenPlaetzeAnbindung.
Wuerfelbecher::Anbindung TesselAudioProcessor::wuerfelAnbindung()
{
    Wuerfelbecher::Anbindung a;
    a.setzeParameterWert = [this] (const juce::String& id, float wert) { setzeParameterWert (id, wert); };
    a.istKlangParameter = [] (const juce::String& id) { return Druck::istKlangParameter (id); };
    a.zufallsSaat = [this] { zufallsSaat(); };
    // The return type is spelled out because a deduced one would drop the reference and try to
    // hand back a copy of the library. The layer index below needs it for the same reason.
    a.bibliothek = [this]() -> kvo::bib::OneShotBibliothek& { return bibliothek(); };
    a.nutzerEbenenIndex = [this]() -> const std::vector<kvo::preset::NutzerEbene>& { return presetVerwaltungTeil.nutzerEbenenIndex(); };
    a.zufallsAuswahl = [this] (int n, wuerfel::Generator& g, std::vector<kvo::preset::NutzerEbene>& aus)
    { return presetVerwaltungTeil.nutzerIndex().zufallsAuswahl (n, g, aus); };
    a.platzLaden = [this] (const juce::File& datei, juce::String& fehler, int slot) { return klangUebergabeTeil.platzLaden (datei, fehler, slot); };
    a.ladeEbenenInStimmen = [this] { klangUebergabeTeil.ladeEbenenInStimmen(); };
    a.quelleBauen = [this] { klangUebergabeTeil.quelleBauen(); };
    a.spurEinstellungen = [this] (int spur) { return spurenTeil.spurEinstellungen (spur); };
    a.spurEinstellen = [this] (int spur, const SpurEinstellung& e) { spurenTeil.spurEinstellen (spur, e); };
    a.ohneNeuenKlang = [this] (const std::function<void()>& f)
    {
        // The lock object lives until the lambda ends, so f runs entirely under it, and it is
        // destroyed on the way out even if f throws.
        const KlangUebergabe::Sperre sperre (klangUebergabeTeil);
        f();
    };
    // The mute and solo flags live in zonenTeil, and spurenTeil reads them through its
    // stummSoloLesen hook. They are cleared there first, so spurenTeil finds the new state when it
    // is told about the zone.
    a.zoneFreigeben = [this] (int zone)
    {
        zonenTeil.zoneStummSetzen (zone, false);
        zonenTeil.zoneSoloSetzen (zone, false);
        spurenTeil.zoneStummSolo (zone);
    };
    a.vorhoerZuruecksetzen = [this] { ebenenPlaetzeTeil.vorhoerZuruecksetzen(); };
    a.favoritenSpurenLeeren = [this] { spurenTeil.favoritenSpurenLeeren(); };
    a.gainSetzen = [this] (float db) { spurenTeil.gainSetzen (db); };
    a.presetDateiSetzen = [this] (const juce::String& pfad) { presetVerwaltungTeil.presetDateiSetzen (pfad); };
    a.zonenNeuBauen = [this] { zonenTeil.zonenNeuBauen(); };
    a.rezepteLeeren = [this] { presetVerwaltungTeil.rezepteVergessen(); };
    a.zustandsGenerationErhoehen = [this] { presetVerwaltungTeil.zustandsGenerationErhoehen(); };
    return a;
}

Spuren::Anbindung TesselAudioProcessor::spurenAnbindung()
{
    Spuren::Anbindung a;
    a.ausgabeGainSetzen = [this] (float db) { audioseiteTeil.ausgabeGainDbSetzen (db); };
    a.schnappschussAuffrischen = [this] { presetVerwaltungTeil.schnappschussAuffrischen(); };
    // The pair holds mute first and solo second, the same order that stummSoloSetzen takes. The
    // zone number is used directly as an index, so it must count from 0 and be in range; a
    // negative one would turn into a huge index in the cast.
    a.stummSoloLesen = [this] (int z) {
        const auto i = static_cast<std::size_t> (z);
        return std::pair { zonenTeil.zonenStumm()[i], zonenTeil.zonenSolo()[i] };
    };
    a.stummSoloSetzen = [this] (int z, bool stumm, bool solo) {
        zonenTeil.zoneStummSetzen (z, stumm);
        zonenTeil.zoneSoloSetzen (z, solo);
    };
    a.zonenBauen = [this] (bool nurWennGeaendert) { zonenTeil.zonenBauen (nurWennGeaendert); };
    return a;
}

EbenenPlaetze::Anbindung TesselAudioProcessor::ebenenPlaetzeAnbindung()
{
    EbenenPlaetze::Anbindung a;
    // Marking the index as stale before reading it is what makes the result fresh. The deduced
    // return type gives the caller its own copy, which a later rebuild of the index cannot change.
    a.nutzerIndexFrisch = [this] {
        presetVerwaltungTeil.nutzerIndex().ungueltig();
        return presetVerwaltungTeil.nutzerEbenenIndex();
    };
    a.klangSperren = [this] (bool gesperrt) { return klangUebergabeTeil.neuerKlangSperren (gesperrt); };
    a.zonenNeuBauen = [this] { zonenTeil.zonenNeuBauen(); };
    a.zonenMaskeAnwenden = [this] { zonenTeil.zonenMaskeAnwenden(); };
    a.zoneStimmen = [this] (int slot, const juce::AudioBuffer<float>& puffer, double rate, const void* kennung, int schluessel) {
        zonenTeil.zoneStimmen (slot, puffer, rate, kennung, schluessel);
    };
    a.zonenRate = [this] (int spur) { return zonenTeil.zonenRate (spur); };
    a.vorhoerZone = [this] { return zonenTeil.vorhoerZone(); };
    a.vorhoerZoneSetzen = [this] (int zone) { zonenTeil.vorhoerZoneSetzen (zone); };
    a.nachrichtenRate = [this] { return audioseiteTeil.rateFuerNachricht(); };
    a.markierePresetVeraendert = [this] { presetVerwaltungTeil.markierePresetVeraendert(); };
    a.schnappschussBauen = [this] { presetVerwaltungTeil.schnappschussBauen(); };
    return a;
}

TesselAudioProcessor::~TesselAudioProcessor()
{
    // Callbacks that workers already posted find this false and return.
    lebtTeil->exchange (false);
    // Stops further ticks before the callbacks are taken away, since each tick would walk through
    // the wakers and the audio side.
    weckdienst.stopTimer();
    // imTakt goes on only while this is true. With it false, a late tick from the dive returns at
    // once and cannot start the timer again.
    weckdienst.ruht = false;
    // From here on the dive cannot call back into this processor. The offer callback captures
    // the processor as well, so it goes too.
    tauchgangTeil.imTakt = nullptr;
    tauchgangTeil.umgebung = nullptr;
    tauchgangTeil.meldeKlang = nullptr;
    tauchgangTeil.angebot = nullptr;
    // An update that is still queued would otherwise call handleAsyncUpdate on an object that is
    // being destroyed.
    cancelPendingUpdate();
}

Druck::Anbindung TesselAudioProcessor::druckAnbindung()
{
    // Called before the body of the constructor: the hooks only capture this processor's address.
    Druck::Anbindung a;
    // Creates a complete second processor, whose constructor starts its own timer; stilllegen
    // exists to stop that again. Because it is built directly and not through a plugin wrapper,
    // its wrapperType is undefined, so it draws no random seed and creates no standalone helper.
    a.instanzMachen = [] { return std::make_shared<TesselAudioProcessor>(); };
    // The cast is unchecked, so only a processor that came from instanzMachen may be passed in.
    a.druckVon = [] (juce::AudioProcessor& i) -> Druck& { return static_cast<TesselAudioProcessor&> (i).druck(); };
    // The layer is stored before the voices are loaded, so that this load already finds it.
    a.ebeneLaden = [this] (std::shared_ptr<const kvo::preset::EbeneAudio> ebene) {
        klangUebergabeTeil.presetEbeneSetzen (std::move (ebene));
        klangUebergabeTeil.ladeEbenenInStimmen();
    };
    // klangUebergabeTeil sees this flag through its festeBlende hook, which reads it anew on each
    // call.
    a.festeBlendeSetzen = [this] { festeBlendeTeil = true; };
    a.gainSetzen = [this] (float db) { spurenTeil.gainSetzen (db); };
    // Finishes outstanding work before switching everything off. A request still waiting in the
    // flag is carried out here directly, then one already queued as an update, and only then are
    // the timers stopped. The other way round, the cancelling would drop that work and the print
    // would miss it. It belongs on the message thread, as flushing a pending update requires.
    a.stilllegen = [this] {
        if (updateAngefordert.exchange (false, std::memory_order_acq_rel))
            handleAsyncUpdate();
        handleUpdateNowIfNeeded();
        druckInstanzStilllegen();
    };
    a.abtastRate = [this] { return audioseiteTeil.abtastRate(); };
    a.oktaveWert = [this] { return oktaveWert(); };
    a.ausgabeGainDb = [this] { return audioseiteTeil.ausgabeGainDb(); };
    a.presetEbene = [this] { return klangUebergabeTeil.presetEbene(); };
    a.spurStand = [this] (int spur) {
        const auto i = static_cast<std::size_t> (spur);
        Druck::SpurStand stand;
        stand.klang = zonenTeil.zonenKlang (spur);
        stand.rate = zonenTeil.zonenRate (spur);
        stand.stumm = zonenTeil.zonenStumm()[i];
        stand.solo = zonenTeil.zonenSolo()[i];
        // The gains of the tracks lie one after another from entry 17 on, so track 0 reads entry
        // 17 and track 3 reads entry 20.
        stand.gainDb = zonenTeil.zonenStatistik()[17 + i];
        return stand;
    };
    a.spurEinstellungen = [this] (int spur) { return spurenTeil.spurEinstellungen (spur); };
    return a;
}

// Cancels pending updates without running them, so whatever still has to happen must be done
// before this call. Clearing ruht keeps imTakt from waking the timer again.
void TesselAudioProcessor::druckInstanzStilllegen()
{
    // Its timers would hand the audio side's requests to the message thread, which would then
    // rebuild voices under the renderer's feet.
    weckdienst.stopTimer();
    weckdienst.ruht = false;
    tauchgangTeil.stopTimer();
    cancelPendingUpdate();
    for (auto* w : { &syncWeckerTeil, &zeitWeckerTeil, &evolveWeckerTeil, &knacksWeckerTeil })
        w->cancelPendingUpdate();
}

// Can be called from any thread. On the message thread the work is done before the call returns,
// elsewhere it is only requested. Requests do not queue up: if 44100 and then 48000 arrive before
// the message thread gets to run, there is one pass and it uses 48000.
void TesselAudioProcessor::bereitenAnstossen (double rate)
{
    nachholenRate.store (rate, std::memory_order_release);
    if (juce::MessageManager::existsAndIsCurrentThread())
        bereitenNachholen();
    else
    {
        // The rate is stored before this flag is raised. With release here and acquire in
        // handleAsyncUpdate, whoever sees the flag also sees that rate or a newer one.
        nachholenAnfrage.store (true, std::memory_order_release);
        triggerAsyncUpdate();
    }
}

void TesselAudioProcessor::bereitenNachholen()
{
    // Lowered before the rate is read. A request that arrives during the work raises it again and
    // gets its own pass; lowering it at the end would wipe out such a request.
    nachholenAnfrage.store (false, std::memory_order_release);
    const double r = nachholenRate.load (std::memory_order_acquire);
    // The recipe keeps this switch as a float, and values from 0.5 up count as on.
    const int entrauschen = rezeptTeil.entrauschenAn >= 0.5f ? 1 : 0;
    // The analysis is repeated only when analyseWechseln answers true for this rate and switch.
    // Loading the voices below happens in either case.
    if (klangUebergabeTeil.analyseWechseln (r, entrauschen))
    {
        // allesAnalysieren takes no arguments, so the target rate and the noise switch have to be
        // in place before it is called.
        oneShotsTeil.zielRate = r;
        oneShotsTeil.rauschMinderung = entrauschen != 0;
        oneShotsTeil.allesAnalysieren();
        vorladerTeil.vorhoerAnalysieren (r, entrauschen != 0);
    }
    klangUebergabeTeil.ladeEbenenInStimmen();
}

// Only the main output decides, and the input may have any layout. A stereo input with a mono
// output is accepted, while a disabled or a surround output is refused.
bool TesselAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto& aus = layouts.getMainOutputChannelSet();
    return aus == juce::AudioChannelSet::mono() || aus == juce::AudioChannelSet::stereo();
}

// A missing mode parameter counts as sampler mode, the same answer as index 0.
bool TesselAudioProcessor::istSamplerModus() const
{
    return reglerTeil.tvnModus == nullptr || reglerTeil.tvnModus->getIndex() == 0;
}

int TesselAudioProcessor::oktaveWert() const
{
    return reglerTeil.smpOktave != nullptr ? reglerTeil.smpOktave->get() : 0;
}

// Builds a fresh description of the current settings for one dive. The mode is settled by the
// first rule that fits: a listening run takes the parameter, a level with variants and a mode from
// 0 to 5 takes its own, and anything else takes the parameter, or 2 without one. So a level with
// variants and mode 4 wins over a parameter at 1, but with mode -1 the parameter counts.
// aktuellerIndex must point into levelListe, because that entry is read in every case.
tvn::Umgebung TesselAudioProcessor::umgebungBauen() const
{
    tvn::Umgebung u;

    // A separate copy of the recipe values. The environment switches below change this copy, so
    // rezeptTeil stays as it is and the next call starts from it again.
    auto werte = std::make_shared<kvo::rek::MotorWerte> (rezeptTeil);
    if (umgebungsWert ("TESSEL_KOPIEFILTER", "1") == "0")
        werte->kopieFilterAn = 0.0f;
    // A listening round that compares ceilings hears the layers without the stand-in.
    if (umgebungsWert ("TESSEL_ERSATZ", "1") != "0" && ! (tauchgangTeil.deckeSchalter && tauchgangTeil.hoerModus))
        werte->ersatzStummAn = 1.0f;
    // Works in one direction: "1" turns it on, and any other text keeps what the recipe says
    // instead of turning it off.
    if (umgebungsWert ("TESSEL_ATTACKAUSGLEICH", "0") == "1")
        werte->attackAusgleichAn = 1.0f;
    if (umgebungsWert ("TESSEL_SCHLEIFE_REPARIERT", "0") == "1")
    {
        werte->schleifeVonMin = 0.0f;
        werte->schleifeVonMax = 0.3f;
    }
    if (umgebungsWert ("TESSEL_ANKER_OHNE_TP", "0") == "1")
        for (int k = 0; k < kvo::rek::anzahlAufgaben; ++k)
            if (std::strcmp (kvo::rek::aufgabeName (k), "anker") == 0)
            {
                // Both ends get the same number, which narrows the range to the single value
                // 20000. The task is found by its name, so its position in the list does not
                // matter.
                werte->auf[k].tpMin = 20000.0f;
                werte->auf[k].tpMax = 20000.0f;
            }
    // werte is empty after this move, so further switches must be added above.
    u.motorWerte = std::move (werte);

    // One bit per muted slot, with slot 0 lowest. Slots 0 and 3 muted give 1 + 8 = 9.
    u.stummMaske = 0;
    for (int k = 0; k < 5; ++k)
        if (zonen().zonenStumm()[static_cast<std::size_t> (k)])
            u.stummMaske |= 1 << k;

    // A negative seed is raised to 0. The fixed 1234 applies only when the parameter is missing,
    // which keeps such a dive repeatable.
    u.saat = reglerTeil.tvnSaat != nullptr ? std::max (0, reglerTeil.tvnSaat->get()) : 1234;
    u.wurzel = reglerTeil.smpWurzel != nullptr ? reglerTeil.smpWurzel->get() : 60;
    u.bpm = aktuellesTempoTeil.load (std::memory_order_relaxed);

    // The user's mode and STRANGE count in every dive, not only in a listening session.
    const auto& level = tauchgangTeil.levelListe[static_cast<std::size_t> (tauchgangTeil.aktuellerIndex)];
    // A listening run dives in its own mode.
    if (tauchgangTeil.hoerModus && reglerTeil.tvnVornaModus != nullptr)
        u.modus = reglerTeil.tvnVornaModus->getIndex();
    else if (! level.varianten.empty() && level.modus >= 0 && level.modus <= 5)
        u.modus = level.modus;
    else if (reglerTeil.tvnVornaModus != nullptr)
        u.modus = reglerTeil.tvnVornaModus->getIndex();
    else
        u.modus = 2;
    u.strange = reglerTeil.tvnStrange != nullptr ? reglerTeil.tvnStrange->get() : 50;
    return u;
}

void TesselAudioProcessor::evolveSchrittAusfuehren()
{
    // Takes the whole word and leaves the empty one in a single step, so no edge is played twice,
    // and edges that arrive from now on collect in a new word.
    const int wort = schrittWortTeil.exchange (evolvewort::leer, std::memory_order_acq_rel);
    if (wort == evolvewort::leer)
        return;
    // The open offer is closed before each press. Outside tracks mode, a press while the dive is
    // not ready is dropped.
    const auto drueck = [this]
    {
        hoersitzungTeil.angebotAbschliessen();
        // The same EVOLVE as the page's: in tracks mode the tracks' pass.
        if (tauchgangTeil.evolveIstDurchgang())
            tauchgangTeil.evolveSpuren();
        else if (tauchgangTeil.bereit())
            tauchgangTeil.druecke (false);
    };
    // The edges in the order the host sent them: a pulse shorter than one pass is still a tap.
    if (evolvewort::zuerstLoslassen (wort))
        tauchgangTeil.loslassen();
    // Each tap is a full press and release. A word with a leading release, one tap and a held end
    // therefore runs release, press, release, press.
    for (int i = 0; i < evolvewort::tipps (wort); ++i)
    {
        drueck();
        tauchgangTeil.loslassen();
    }
    // This press gets no release here. The matching one comes at the start of a later word,
    // through zuerstLoslassen.
    if (evolvewort::haeltAmEnde (wort))
        drueck();
}

void TesselAudioProcessor::zufallsSaat()
{
    // An instance built without a plugin wrapper, such as the one made for printing, keeps its
    // seed and does not draw a new one.
    if (wrapperType == wrapperType_Undefined || reglerTeil.tvnSaat == nullptr)
        return;
    // One generator step: (x >> 16) * 10000 >> 32.
    const int saat = zufallTeil.nextInt (10000);
    auto& p = *reglerTeil.tvnSaat;
    // The gesture marks the change as one closed edit, so a host that records automation sees a
    // beginning and an end.
    p.beginChangeGesture();
    // Hosts work with values from 0 to 1, so the drawn seed from 0 to 9999 is converted through
    // the parameter's own range first.
    p.setValueNotifyingHost (p.convertTo0to1 (static_cast<float> (saat)));
    p.endChangeGesture();
    // Called after the parameter has changed, so that an environment built in response already
    // contains the new seed.
    tauchgangTeil.umgebungGeaendert();
}

void TesselAudioProcessor::setzeParameterWert (const juce::String& id, float wert)
{
    auto* p = parameterTeil.getParameter (id);
    // An unknown id, a NaN or an infinite value leaves everything as it was, without a message to
    // the caller.
    if (p == nullptr || ! std::isfinite (wert))
        return;
    // Choices and whole-number parameters are rounded to the nearest step, with halves going away
    // from zero: 2.4 becomes 2 and 2.5 becomes 3. Other kinds keep their fraction.
    if (dynamic_cast<juce::AudioParameterChoice*> (p) != nullptr || dynamic_cast<juce::AudioParameterInt*> (p) != nullptr)
        wert = std::round (wert);
    regler::inGeste (p, wert);
}

// Always queues f, even when called on the message thread, so f has not run yet when this returns.
// The lambda holds its own share of the token, which therefore outlives the processor. The plain
// pointer p may be used only after the token has been found true, because it dangles once the
// processor is gone.
void TesselAudioProcessor::amNachrichtenThread (std::function<void (TesselAudioProcessor&)> f)
{
    juce::MessageManager::callAsync ([token = lebtTeil, p = this, f = std::move (f)] {
        if (token->load())
            f (*p);
    });
}

// Turns requests that were left in flags into message-thread updates and reports whether there
// were any. The timer and imTakt use that answer to choose between staying awake and resting.
bool TesselAudioProcessor::weckerWeiterreichen()
{
    // Reading and clearing happen in one step, so a request raised at the same moment is either
    // passed on now or still there for the next round.
    bool weiter = updateAngefordert.exchange (false, std::memory_order_acq_rel);
    if (weiter)
        triggerAsyncUpdate();
    // The call stands left of the "or" on purpose. With the operands swapped, the first true
    // result would skip the remaining wakers and leave their requests waiting.
    for (auto* w : { &syncWeckerTeil, &zeitWeckerTeil, &evolveWeckerTeil, &knacksWeckerTeil })
        weiter = w->weiterreichen() || weiter;
    // Done on every pass, also when no waker had anything to pass on.
    audioseiteTeil.ausgabe().vorhoerAufraeumen();
    return weiter;
}

// Counts empty ticks in a row, and a single tick with work sets the count back to 0. Once
// leereBisRuhe is reached the timer stops itself, so an idle processor costs no more ticks.
void TesselAudioProcessor::Weckdienst::timerCallback()
{
    if (prozessor.weckerWeiterreichen())
        leere = 0;
    else if (++leere >= leereBisRuhe)
    {
        stopTimer();
        ruht = true;
    }
}

void TesselAudioProcessor::Weckdienst::imTakt()
{
    // While the timer is awake this returns without polling, because the timer already does that.
    // While it rests, the wakers are asked here, and the timer stays off if none has work.
    if (! ruht || ! prozessor.weckerWeiterreichen())
        return;
    ruht = false;
    // The full number of empty ticks has to pass again before the next rest; with the old count
    // the timer would stop at its first empty tick.
    leere = 0;
    startTimer (wachMs);
}

// Several triggers can merge into one call, so every request has its own flag and all of them are
// checked each time. The sample rate comes first, so that the later steps work with the renewed
// analysis.
void TesselAudioProcessor::handleAsyncUpdate()
{
    // Only looked at here, since bereitenNachholen lowers the flag itself.
    if (nachholenAnfrage.load (std::memory_order_acquire))
        bereitenNachholen();
    if (audioseiteTeil.stimmenNeuLadenTauschen (false))
        klangUebergabeTeil.ladeEbenenInStimmen();
    if (presetVerwaltungTeil.poolNeuLadenNehmen())
        presetVerwaltungTeil.poolEbenenLaden();
    if (audioseiteTeil.blendAnfrageTauschen (false))
        klangUebergabeTeil.blendSpurenNeuBauen();
    // The exchange comes first in the condition, so the request is used up even when the mode is
    // not granular or nothing is out of date. It would otherwise stay raised and take effect at
    // some later update.
    if (audioseiteTeil.granularWechselTauschen (false) && istGranularModus() && audioseiteTeil.granularVeraltet())
        klangUebergabeTeil.granularNachziehen (false);
}

// The entry point through which the JUCE wrapper obtains its processor. The wrapper takes
// ownership and deletes the object.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new TesselAudioProcessor();
}
