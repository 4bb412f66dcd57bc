// The listening round: playing, judging, repeating and closing the variants of a new level.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "dive/Tauchgang.h"

#include <algorithm>
#include <random>
#include <utility>

namespace tvn
{
namespace
{
// Runs a listening round over the variants of the current level, with one position for each entry
// in the list of judgements. Playing a position makes its variant the level's sound. A round can
// be repeated once in shuffled order with other sounds, while the first order is kept aside and
// put back afterwards. Choosing a position or rejecting the offer ends the round: its state moves
// to hoerVorher and hoer is emptied, so everything needed from it must be read before that.
int zahlDerPositionen (const Tauchgang::HoerStand& h)
{
    return static_cast<int> (h.urteile.size());
}
} // namespace

bool Tauchgang::hoerLaeuft() const
{
    // Zero stands for no round. A round whose level is not the current one stays stored but does
    // not count as running.
    return hoer.levelId != 0 && hoer.levelId == aktuell().id;
}

bool Tauchgang::hoerSpiele (int i)
{
    if (! hoerLaeuft() || i < 0 || i >= zahlDerPositionen (hoer))
        return false;
    auto& l = aktuell();
    const auto stelle = static_cast<std::size_t> (i);
    // A round whose level lost its variants has nothing to play there.
    if (stelle >= l.varianten.size() || l.varianten[stelle] == nullptr)
        return false;

    hoer.gespielt = i;
    hoer.vorigeLaeuft = false;
    // Growing the list keeps the counts so far and makes the increment below stay within bounds.
    if (hoer.spielZaehler.size() < hoer.urteile.size())
        hoer.spielZaehler.resize (hoer.urteile.size(), 0);
    ++hoer.spielZaehler[stelle];

    // Variants are stored by position, recipes by the number that reihenfolge gives. With
    // reihenfolge {2, 0, 1}, position 0 plays varianten[0] but takes rezepte[2] and proposal
    // number vorschlagBasis + 2.
    const int index = stelle < hoer.reihenfolge.size() ? hoer.reihenfolge[stelle] : i;
    l.vorschlag = hoer.vorschlagBasis + index;
    l.ebene = l.varianten[stelle];
    l.klang = std::make_shared<const juce::AudioBuffer<float>> (l.ebene->klang);
    // Mute and solo choices made on the sound heard before do not carry over to this variant.
    l.muteMaske = 0;
    l.soloMaske = 0;
    if (index >= 0 && static_cast<std::size_t> (index) < hoer.rezepte.size()
        && hoer.rezepte[static_cast<std::size_t> (index)] != nullptr)
        l.motorWerte = hoer.rezepte[static_cast<std::size_t> (index)];
    if (index >= 0 && static_cast<std::size_t> (index) < hoer.ungerettet.size())
        l.ungerettet = hoer.ungerettet[static_cast<std::size_t> (index)];

    if (meldeKlang)
        meldeKlang();
    return true;
}

void Tauchgang::hoerNeustart()
{
    // A round of another level is left as it is: it may still be resumed there.
    if (! hoerLaeuft())
        return;
    std::fill (hoer.urteile.begin(), hoer.urteile.end(), 0);
    hoer.spielZaehler.assign (hoer.urteile.size(), 0);
    hoer.vorigeLaeuft = false;
    hoer.startMs = jetzt();
    hoerSpiele (0);
    // The automatic first play is not the tester's.
    if (! hoer.spielZaehler.empty())
        hoer.spielZaehler[0] = 0;
}

// Shuffles 0 to n - 1 by swapping each place k with a random place from 0 to k. The same seed
// gives the same order, and a negative n gives an empty list.
std::vector<int> Tauchgang::hoerMischung (int n, std::uint32_t saat)
{
    std::vector<int> p (static_cast<std::size_t> (std::max (n, 0)));
    for (int k = 0; k < n; ++k)
        p[static_cast<std::size_t> (k)] = k;
    // Written out rather than std::uniform_int_distribution, whose draws differ between
    // standard libraries: the presented order must be the same everywhere.
    std::mt19937 mt (saat);
    for (int k = 1; k < n; ++k)
    {
        const auto spanne = static_cast<std::uint32_t> (k + 1);
        // This is 2^32 modulo spanne, the number of draws to reject so that each j is equally
        // likely. For spanne 3 it is 1: only a low word of 0 is drawn again, and the remaining
        // 2^32 - 1 draws divide evenly by three.
        const std::uint32_t schwelle = (0u - spanne) % spanne;
        std::uint64_t m = 0;
        do
            m = static_cast<std::uint64_t> (static_cast<std::uint32_t> (mt())) * spanne;
        while (static_cast<std::uint32_t> (m) < schwelle);
        // The high word of the product lies between 0 and k. For spanne 3 a draw of 0x80000000
        // gives 0x180000000, so j is 1.
        const auto j = static_cast<std::size_t> (m >> 32);
        std::swap (p[static_cast<std::size_t> (k)], p[j]);
    }
    return p;
}

bool Tauchgang::hoerBeginne (const std::vector<Ebene>& klaenge, const std::vector<int>& kennungen, std::uint32_t saat)
{
    // A second start during a repetition would overwrite the remembered first order with the
    // shuffled one.
    if (! hoerLaeuft() || hoer.wiederholung || hoer.waechterPos >= 0)
        return false;
    const int n = zahlDerPositionen (hoer);
    if (static_cast<int> (klaenge.size()) != n || kennungen.size() != klaenge.size())
        return false;
    // All sounds are checked before anything is changed, so a refusal leaves the round as it was.
    for (const auto& k : klaenge)
        if (k == nullptr || k->klang.getNumSamples() == 0)
            return false;

    auto& l = aktuell();
    hoer.gemerkteVarianten = l.varianten;
    hoer.gemerkteReihenfolge = hoer.reihenfolge;

    // One permutation serves both lists, so that a sound keeps its number: with p = {2, 0, 1},
    // position 0 gets klaenge[2] and kennungen[2]. Both must be in place before hoerNeustart,
    // which plays position 0 at once.
    const auto p = hoerMischung (n, saat);
    std::vector<Ebene> varianten;
    std::vector<int> reihenfolge;
    for (const int q : p)
    {
        varianten.push_back (klaenge[static_cast<std::size_t> (q)]);
        reihenfolge.push_back (kennungen[static_cast<std::size_t> (q)]);
    }
    l.varianten = std::move (varianten);
    hoer.reihenfolge = std::move (reihenfolge);
    hoer.wiederholung = true;
    hoerNeustart();
    return true;
}

// Puts the first variants and their order back. Judgements given during the repetition do not
// survive, because hoerNeustart sets them to zero.
bool Tauchgang::hoerUebernimm (bool melden)
{
    if (! hoerLaeuft() || ! hoer.wiederholung)
        return false;
    aktuell().varianten = std::move (hoer.gemerkteVarianten);
    hoer.reihenfolge = std::move (hoer.gemerkteReihenfolge);
    hoer.gemerkteVarianten.clear();
    hoer.gemerkteReihenfolge.clear();
    hoer.wiederholung = false;
    hoerNeustart();
    if (melden && angebot)
        angebot();
    return true;
}

int Tauchgang::hoerNaechste (int a)
{
    if (! hoerLaeuft())
        return -1;
    // No offer is announced here, since the choice below closes the round straight away.
    if (hoer.wiederholung)
        hoerUebernimm (false);

    std::vector<int> gemocht;
    for (int i = 0; i < zahlDerPositionen (hoer); ++i)
        if (hoer.urteile[static_cast<std::size_t> (i)] > 0)
            gemocht.push_back (i);
    // The number a runs round the liked positions: with positions 1 and 3 liked, a = 5 gives 5 % 2
    // = 1 and so position 3. A negative a, or no liked position, gives the standard one.
    const int wahl = ! gemocht.empty() && a >= 0 ? gemocht[static_cast<std::size_t> (a) % gemocht.size()] : hoer.standard;
    return hoerWaehle (wahl);
}

int Tauchgang::hoerWaehle (int c)
{
    if (! hoerLaeuft() || c < 0 || c >= zahlDerPositionen (hoer))
        return -1;
    auto& l = aktuell();

    // The position waechterPos gets its original variant back before anything is played. If that
    // position was itself chosen, the choice moves to the first other liked position, or to the
    // standard one when there is none; the caller receives the position actually used.
    if (hoer.waechterPos >= 0)
    {
        const auto w = static_cast<std::size_t> (hoer.waechterPos);
        if (w < l.varianten.size())
            l.varianten[w] = hoer.waechterOriginal;
        if (c == hoer.waechterPos)
        {
            hoer.waechterGewaehlt = true;
            int ersatz = hoer.standard;
            for (int i = 0; i < zahlDerPositionen (hoer); ++i)
                if (i != hoer.waechterPos && hoer.urteile[static_cast<std::size_t> (i)] > 0)
                {
                    ersatz = i;
                    break;
                }
            c = ersatz;
        }
    }

    // hoerSpiele counts a play, but this one only installs the chosen sound. The counts are put
    // back so that hoerVorher records the round as it was heard.
    const auto zaehler = hoer.spielZaehler;
    hoerSpiele (c);
    hoer.spielZaehler = zaehler;

    // Must follow hoerSpiele, which still takes the chosen layer from this list.
    aktuell().varianten.clear();
    hoerVorher = hoer;
    hoer = HoerStand {};

    bestellung = {};
    bestelle();
    if (meldeKlang)
        meldeKlang();
    return c;
}

bool Tauchgang::hoerZurueck()
{
    if (! hoerLaeuft() || aktuellerIndex <= 0)
        return false;
    // Moves the next offer past the numbers of this one: base 4 with three positions gives 7. It
    // is computed before hoer is emptied.
    const int basis = hoer.vorschlagBasis + std::max (zahlDerPositionen (hoer), 1);
    hoerVorher = hoer;
    hoer = HoerStand {};

    // The round's level is the last one; nothing after it is kept either way.
    levelListe.resize (static_cast<std::size_t> (aktuellerIndex));
    // From here aktuell() is the level before the rejected one; the check at the top guarantees
    // that it exists.
    aktuellerIndex = static_cast<std::int32_t> (levelListe.size()) - 1;
    aktuell().vorschlagBasis = basis;

    verwirfLaufende();
    bestellung = {};
    if (meldeKlang)
        meldeKlang();

    // The rejected offer counts as one EVOLVE press on the level before it.
    tippe();
    return true;
}

bool Tauchgang::hoerHatVorgaenger() const
{
    return hoerLaeuft() && aktuellerIndex > 0
           && levelListe[static_cast<std::size_t> (aktuellerIndex) - 1].klang != nullptr;
}

juce::String Tauchgang::hoerPhase() const
{
    if (! hoerLaeuft())
        return {};
    // A single unjudged position keeps the round in judging. Once all are judged, choosing needs
    // at least two liked ones: {1, 1, -1} gives "waehlen", {1, -1, -1} gives "urteilen".
    int gemocht = 0;
    for (const int u : hoer.urteile)
    {
        if (u == 0)
            return "urteilen";
        if (u > 0)
            ++gemocht;
    }
    return gemocht > 1 ? "waehlen" : "urteilen";
}

Ebene Tauchgang::vorherigerKlang() const
{
    if (! hoerLaeuft() || aktuellerIndex <= 0)
        return nullptr;
    return levelListe[static_cast<std::size_t> (aktuellerIndex) - 1].ebene;
}
} // namespace tvn
