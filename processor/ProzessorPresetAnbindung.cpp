// The preset state's hooks into the sound hand-over, the audio side, tracks, zones, dice and print.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "processor/PluginProcessor.h"

PresetVerwaltung::Anbindung TesselAudioProcessor::presetAnbindung()
{
    PresetVerwaltung::Anbindung a;
    a.platzLaden = [this] (const juce::File& d, juce::String& f, int s) { return platzLaden (d, f, s); };
    a.oneShotLaden = [this] (const juce::File& d, juce::String& f, int s) { return oneShotLaden (d, f, s); };
    a.ladeEbenenInStimmen = [this] { ladeEbenenInStimmen(); };
    a.quelleBauen = [this] { quelleBauen(); };
    a.ebenenNamenBauen = [this] { return ebenenNamenBauen(); };
    a.presetEbene = [this] { return presetEbene; };
    a.presetEbeneSetzen = [this] (std::shared_ptr<const kvo::preset::EbeneAudio> e) { presetEbene = std::move (e); };
    a.presetEbeneGespeichert = [this] { return presetEbeneGespeichert; };
    a.presetEbeneGespeichertSetzen = [this] (bool g) { presetEbeneGespeichert = g; };
    a.presetEbeneNummer = [this] { return presetEbeneNummer; };
    a.presetEbeneNummerSetzen = [this] (int n) { presetEbeneNummer = n; };
    a.neuerKlangSperren = [this] (bool an)
    {
        const bool vorher = neuerKlangGesperrt;
        neuerKlangGesperrt = an;
        return vorher;
    };
    a.stillLegen = [this]
    {
        leereAnfrageEinreihen();
        vorhoerAufheben();
        vorhoerPufferVerwerfen();
    };
    a.vorhoerAufheben = [this] { vorhoerAufheben(); };
    a.notenSperren = [this] (bool an) { audioseiteTeil.notenSperreSetzen (an); };
    a.klangGenerationErhoehen = [this] { audioseiteTeil.klangGenerationErhoehen(); };
    a.rateFuerNachricht = [this] { return audioseiteTeil.rateFuerNachricht(); };
    a.lautstaerkeDb = [this] { return audioseiteTeil.lautstaerkeDb(); };
    a.lautstaerkeSetzen = [this] (float db) { audioseiteTeil.lautstaerkeDbSetzen (db); };
    a.spurEinstellungen = [this] (int spur) { return spurEinstellungen (spur); };
    a.spurenAnwenden = [this]
    {
        spurGainAnwenden();
        stummSoloLaden();
    };
    a.zoneStumm = [this] (int z) { return zonenStumm[(std::size_t) z]; };
    a.zoneSolo = [this] (int z) { return zonenSolo[(std::size_t) z]; };
    a.chaosKlaenge = [this]
    {
        std::vector<kvo::preset::EbeneAudio> liste;
        for (const auto& c : chaosKlaenge())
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
    a.chaosAusZustandSetzen = [this] (std::vector<kvo::preset::EbeneAudio>& liste)
    {
        chaosAusZustand.clear();
        for (auto& c : liste)
            chaosAusZustand.push_back ({ std::move (c.audio), c.level, c.rate, c.seed, c.proposal });
    };
    a.poolZonenSetzen = [this] (std::array<PoolZone, 2>& zonen)
    {
        poolZonen = std::move (zonen);
        zonenSignatur.clear();
        zonenBauen (false);
    };
    a.klangZustand = [] (const juce::AudioBuffer<float>& puffer, double rate) { return klangZustand (puffer, rate); };
    a.wuerfelSchloesser = [this]
    {
        return (wuerfelSchlossEbene ? 1 : 0) | (wuerfelSchlossModus ? 2 : 0) | (wuerfelSchlossFx ? 4 : 0)
               | (wuerfelSchlossShots ? 16 : 0);
    };
    a.wuerfelSchloesserSetzen = [this] (int bits)
    {
        wuerfelSchlossEbene = (bits & 1) != 0;
        wuerfelSchlossModus = (bits & 2) != 0;
        wuerfelSchlossFx = (bits & 4) != 0;
        wuerfelSchlossShots = (bits & 16) != 0;
    };
    a.wuerfelVergessen = [this] { wuerfelZustand.leeren(); };
    a.druckVorherLeeren = [this] { druckVorher.clear(); };
    a.bibliothek = [this]() -> kvo::bib::OneShotBibliothek& { return bibliothek(); };
    a.wartendeAnstossen = [this]
    { amNachrichtenThread ([] (TesselAudioProcessor& p) { p.presetVerwaltungTeil.wartendeZustaendeAnwenden(); }); };
    a.updateAnstossen = [this] { triggerAsyncUpdate(); };
    return a;
}
