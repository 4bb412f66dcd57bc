// The dive's new-sound callback: what the user hears goes into the voices.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "processor/PluginProcessor.h"

#include "dive/Zeitlog.h"

void TesselAudioProcessor::beiNeuemKlang()
{
    if (neuerKlangGesperrt)
        return;

    auto& t = tauchgang;
    // The preset's level audio only stands while the dive stays on the level it came with.
    if (presetEbene != nullptr)
    {
        bool veraltet = false;
        if (presetEbeneNummer < 0)
        {
            veraltet = t.aktuellerKlangUngeprueft() != nullptr;
        }
        else
        {
            const auto& l = t.levelListe[static_cast<std::size_t> (t.aktuellerIndex)];
            veraltet = l.id != presetEbeneNummer || l.gedruckt != nullptr || l.aktuellerKlang() != presetEbene->audio;
        }
        if (veraltet)
        {
            presetEbene.reset();
            presetEbeneNummer = -1;
            presetEbeneGespeichert = false;
        }
    }

    const Zeitlog::Messung gesamt ("beiNeuemKlang");
    {
        const Zeitlog::Messung m ("beiNeuemKlang.platz0");
        if (platz0Ziel().get() != platz0Klang.get())
        {
            if (! ebenenNamenBauen())
                platz0AusOneShots();
            audioseiteTeil.slicesBereitSetzen (false);
            baueSliceSatz();
        }
    }

    // An active hold or the pre-dive after a reset brings levels in quick succession: only
    // voice slot 0 follows; the first call after it catches up.
    if (t.haltenAktiv || t.nachlauf)
        return;
    {
        const Zeitlog::Messung m ("beiNeuemKlang.saeen");
        if (granularKlang.get() != platz0Klang.get())
        {
            if (istGranularModus())
            {
                ladeGranularQuelle (audioseiteTeil.kreuzWert() > 0.0f);
                granularKlang = platz0Klang;
                audioseiteTeil.granularVeraltetSetzen (false);
            }
            else
            {
                audioseiteTeil.granularVeraltetSetzen (true);
            }
        }
    }
    {
        const Zeitlog::Messung m ("beiNeuemKlang.zonen");
        zonenBauen (true);
    }
    {
        const Zeitlog::Messung m ("beiNeuemKlang.preset");
        presetVerwaltung().schnappschussBauen();
    }
}
