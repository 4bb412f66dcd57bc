// The preset state's hooks into the sound hand-over, the audio side, tracks, zones, dice and print.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "processor/PluginProcessor.h"

// Gives the preset state a set of callbacks, so it can drive sound, tracks, zones and dice without
// knowing the processor's parts. Nearly all of them capture this, so the returned object must not
// be called after the processor is gone.
PresetVerwaltung::Anbindung TesselAudioProcessor::presetAnbindung()
{
    PresetVerwaltung::Anbindung a;
    a.platzLaden = [this] (const juce::File& d, juce::String& f, int s) { return klangUebergabeTeil.platzLaden (d, f, s); };
    a.oneShotLaden = [this] (const juce::File& d, juce::String& f, int s) { return klangUebergabeTeil.oneShotLaden (d, f, s); };
    a.ladeEbenenInStimmen = [this] { klangUebergabeTeil.ladeEbenenInStimmen(); };
    a.quelleBauen = [this] { klangUebergabeTeil.quelleBauen(); };
    a.ebenenNamenBauen = [this] { return klangUebergabeTeil.ebenenNamenBauen(); };
    a.presetEbene = [this] { return klangUebergabeTeil.presetEbene(); };
    a.presetEbeneSetzen = [this] (std::shared_ptr<const kvo::preset::EbeneAudio> e) { klangUebergabeTeil.presetEbeneSetzen (std::move (e)); };
    a.presetEbeneGespeichert = [this] { return klangUebergabeTeil.presetEbeneGespeichert(); };
    a.presetEbeneGespeichertSetzen = [this] (bool g) { klangUebergabeTeil.presetEbeneGespeichertSetzen (g); };
    a.presetEbeneNummer = [this] { return klangUebergabeTeil.presetEbeneNummer(); };
    a.presetEbeneNummerSetzen = [this] (int n) { klangUebergabeTeil.presetEbeneNummerSetzen (n); };
    a.neuerKlangSperren = [this] (bool an) { return klangUebergabeTeil.neuerKlangSperren (an); };
    // Silencing takes three steps because preview sound can sit in three places: at the output, in
    // the level slots and in the buffer still waiting to be picked up.
    a.stillLegen = [this]
    {
        klangUebergabeTeil.leereAnfrageEinreihen();
        ebenenPlaetzeTeil.vorhoerAufheben();
        vorhoerPufferVerwerfen();
    };
    a.vorhoerAufheben = [this] { ebenenPlaetzeTeil.vorhoerAufheben(); };
    a.notenSperren = [this] (bool an) { audioseiteTeil.notenSperreSetzen (an); };
    a.klangGenerationErhoehen = [this] { audioseiteTeil.klangGenerationErhoehen(); };
    a.rateFuerNachricht = [this] { return audioseiteTeil.rateFuerNachricht(); };
    a.lautstaerkeDb = [this] { return audioseiteTeil.lautstaerkeDb(); };
    a.lautstaerkeSetzen = [this] (float db) { audioseiteTeil.lautstaerkeDbSetzen (db); };
    a.spurEinstellungen = [this] (int spur) { return spurenTeil.spurEinstellungen (spur); };
    // Applies the gains as well as mute and solo, since a loaded preset may change both.
    a.spurenAnwenden = [this]
    {
        spurenTeil.spurGainAnwenden();
        spurenTeil.stummSoloLaden();
    };
    a.zoneStumm = [this] (int z) { return zonenTeil.zonenStumm()[(std::size_t) z]; };
    a.zoneSolo = [this] (int z) { return zonenTeil.zonenSolo()[(std::size_t) z]; };
    // Copies the zones' entries into the preset's own type and leaves the zones as they are.
    a.chaosKlaenge = [this]
    {
        std::vector<kvo::preset::EbeneAudio> liste;
        for (const auto& c : zonenTeil.chaosKlaenge())
        {
            kvo::preset::EbeneAudio e;
            e.audio = c.klang;
            e.rate = c.rate;
            e.level = c.nr;
            e.seed = c.saat;
            e.proposal = c.vorschlag;
            liste.push_back (std::move (e));
        }
        return liste;
    };
    // The way back from chaosKlaenge. The audio is moved out, so the caller's list must not be
    // used for sound afterwards.
    a.chaosAusZustandSetzen = [this] (std::vector<kvo::preset::EbeneAudio>& liste)
    {
        std::vector<Zonen::ChaosKlang> chaos;
        // Filled by position: sound, number, rate, seed, proposal. Reordering the fields of
        // ChaosKlang would need the same change here.
        for (auto& c : liste)
            chaos.push_back ({ std::move (c.audio), c.level, c.rate, c.seed, c.proposal });
        zonenTeil.chaosAusZustandSetzen (std::move (chaos));
    };
    // Both zones are set before the single rebuild, so no rebuild sees one new zone beside an old
    // one. The passed zones are moved from.
    a.poolZonenSetzen = [this] (std::array<PoolZone, 2>& zonen)
    {
        for (int n = 0; n < 2; ++n)
            zonenTeil.poolZoneSetzen (n, std::move (zonen[(std::size_t) n]));
        zonenTeil.zonenNeuBauen();
    };
    // Unlike poolZonenSetzen it starts no rebuild; the caller has to see to that.
    a.poolZonenLeeren = [this]
    {
        for (int n = 0; n < 2; ++n)
            zonenTeil.poolZoneSetzen (n, {});
    };
    a.klangZustand = [] (const juce::AudioBuffer<float>& puffer, double rate) { return SampleGedaechtnis::klangZustand (puffer, rate); };
    // Packs the locks into bits: level 1, mode 2, effects 4, shots 16. Level and shots locked give
    // 17. Bit 8 is left out, and the setter below must use the same values.
    a.wuerfelSchloesser = [this]
    {
        const auto& s = wuerfelbecherTeil.schloesser();
        return (s.ebene ? 1 : 0) | (s.modus ? 2 : 0) | (s.fx ? 4 : 0) | (s.shots ? 16 : 0);
    };
    a.wuerfelSchloesserSetzen = [this] (int bits)
    {
        // Filled by position in the order level, mode, effects, shots; other bits are ignored.
        wuerfelbecherTeil.schloesserSetzen ({ (bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0, (bits & 16) != 0 });
    };
    a.wuerfelVergessen = [this] { wuerfelbecherTeil.wuerfelZustandLeeren(); };
    a.druckVorherLeeren = [this] { druckTeil.druckVorherLeeren(); };
    // The written return type is needed: without it the lambda would return a copy instead of a
    // reference to the library.
    a.bibliothek = [this]() -> kvo::bib::OneShotBibliothek& { return bibliothek(); };
    // The inner lambda captures nothing and gets the processor as its argument when it runs, so it
    // holds no pointer of its own.
    a.wartendeAnstossen = [this]
    { amNachrichtenThread ([] (TesselAudioProcessor& p) { p.presetVerwaltungTeil.wartendeZustaendeAnwenden(); }); };
    a.updateAnstossen = [this] { triggerAsyncUpdate(); };
    return a;
}
