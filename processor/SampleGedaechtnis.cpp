// Voice records, health states and tuning remembered by content, one memory for all instances.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "processor/SampleGedaechtnis.h"

#include "Kern/Ebenen/Ebenenrender.h"
#include "Kern/Stimmen/Pufferpruefung.h"
#include "Kern/Stimmen/SampleBau.h"
#include "content/InhaltsSchluessel.h"
#include "processor/Zonen.h"

#include <algorithm>

namespace
{

using InhaltUndRate = std::pair<std::uint64_t, double>;

struct SampleDatenSchluessel
{
    std::uint64_t inhalt = 0;
    double rate = 0.0;
    float verstaerkung = 1.0f;
    juce::String name, pfad;
    bool operator== (const SampleDatenSchluessel& o) const
    {
        return inhalt == o.inhalt && rate == o.rate && verstaerkung == o.verstaerkung && name == o.name && pfad == o.pfad;
    }
};

// Built voice records, also those no slot holds any more, bounded by their samples: room for
// what one load of five one-shots, five zones, two pool zones and the level slot builds.
constexpr long long sampleDatenGrenze = 32000000; // floats over all kept records

long long sampleDatenGewicht (const std::shared_ptr<const kvo::SampleDaten>& d)
{
    return d == nullptr ? 0LL
                        : (long long) d->puffer.getNumChannels() * d->puffer.getNumSamples() + (long long) d->paare.size();
}

kvo::Merkliste<SampleDatenSchluessel, std::shared_ptr<const kvo::SampleDaten>>& sampleDatenVorrat()
{
    static kvo::Merkliste<SampleDatenSchluessel, std::shared_ptr<const kvo::SampleDaten>> vorrat (32);
    return vorrat;
}
} // namespace

void SampleGedaechtnis::sampleDatenBauen (int slot, const juce::AudioBuffer<float>& quelle, double rate,
                                          const juce::String& name, const juce::String& pfad, float verstaerkung)
{
    sampleDatenBauen ({ SampleAuftrag { slot, &quelle, rate, name, pfad, verstaerkung, {} } });
}

void SampleGedaechtnis::sampleDatenBauen (const std::vector<SampleAuftrag>& auftraege)
{
    const auto n = auftraege.size();
    auto& vorrat = sampleDatenVorrat();
    std::vector<SampleDatenSchluessel> schluessel (n);
    std::vector<std::shared_ptr<const kvo::SampleDaten>> daten (n);
    std::vector<std::size_t> bauen;
    for (std::size_t i = 0; i < n; ++i)
    {
        const auto& a = auftraege[i];
        if (a.quelle == nullptr || a.quelle->getNumSamples() < 1 || a.quelle->getNumChannels() < 1)
            continue;
        schluessel[i] = { kvo::inhaltsSchluessel (*a.quelle), a.rate, a.verstaerkung, a.name, a.pfad };
        daten[i] = vorrat.finde (schluessel[i]).value_or (nullptr);
        // A slot asked again for the record it holds builds it anew, as a forced rebuild expects;
        // a record another slot or an earlier load left is taken as it is.
        if (daten[i] == nullptr || daten[i] == stimmen.klangIn (std::clamp (a.slot, 0, kvo::SampleStimmen::slotZahl - 1)))
            bauen.push_back (i);
    }

    // Each record is a pure function of its inputs: built side by side, it is the same record.
    const kvo::rek::Rechenkontext kontext;
    kvo::rek::arbeiteVerteilt (kontext, kontext.faedenZahl(), static_cast<int> (bauen.size()), [&] (int j) {
        const auto& a = auftraege[bauen[static_cast<std::size_t> (j)]];
        daten[bauen[static_cast<std::size_t> (j)]] = kvo::macheSampleDaten (*a.quelle, a.rate, a.name, a.pfad, a.verstaerkung);
    });
    for (const auto i : bauen)
        vorrat.merke (schluessel[i], daten[i], sampleDatenGewicht, sampleDatenGrenze);

    for (std::size_t i = 0; i < n; ++i)
    {
        const auto& a = auftraege[i];
        if (daten[i] == nullptr)
        {
            kvo::baueSampleDaten (stimmen, a.slot, a.quelle != nullptr ? *a.quelle : kvo::rek::leererPuffer(), a.rate,
                                  a.name, a.pfad, a.verstaerkung);
            continue;
        }
        // The records are immutable: one may stand in several slots and come back after a while.
        stimmen.setSampleDaten (std::clamp (a.slot, 0, kvo::SampleStimmen::slotZahl - 1), std::move (daten[i]));
    }
}

std::shared_ptr<const kvo::SampleDaten> SampleGedaechtnis::vorbereitetSetzen (int slot, std::uint64_t inhalt, double rate,
                                                                           const juce::String& name,
                                                                           std::shared_ptr<const kvo::SampleDaten> daten)
{
    slot = std::clamp (slot, 0, kvo::SampleStimmen::slotZahl - 1);
    auto& vorrat = sampleDatenVorrat();
    const SampleDatenSchluessel schluessel { inhalt, rate, 1.0f, name, {} };
    // The same choice as sampleDatenBauen: a remembered record another slot left is taken as it is.
    const auto gemerkt = vorrat.finde (schluessel).value_or (nullptr);
    if (gemerkt != nullptr && gemerkt != stimmen.klangIn (slot))
        daten = gemerkt;
    else
        vorrat.merke (schluessel, daten, sampleDatenGewicht, sampleDatenGrenze);
    stimmen.setSampleDaten (slot, daten);
    return daten;
}

int SampleGedaechtnis::klangZustand (const juce::AudioBuffer<float>& puffer, double rate)
{
    static kvo::Merkliste<InhaltUndRate, int> befunde (64);
    const InhaltUndRate inhalt { kvo::inhaltsSchluessel (puffer), rate };
    if (const auto befund = befunde.finde (inhalt))
        return *befund;
    const int zustand = kvo::pruefeKlang (puffer, rate).zustand;
    befunde.merke (inhalt, zustand);
    return zustand;
}

float SampleGedaechtnis::gemerkteStimmAbweichung (const juce::AudioBuffer<float>& puffer, double rate)
{
    static kvo::Merkliste<InhaltUndRate, float> korrekturen (64);
    const InhaltUndRate inhalt { kvo::inhaltsSchluessel (puffer), rate };
    if (const auto cent = korrekturen.finde (inhalt))
        return *cent;
    const float cent = Zonen::stimmAbweichung (puffer, rate);
    korrekturen.merke (inhalt, cent);
    return cent;
}
