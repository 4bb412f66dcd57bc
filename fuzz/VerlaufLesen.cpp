// The dive history reader with hostile trees. The first byte chooses: even, the bytes after the
// settings are the XML text of the tree, read as a preset file is; odd, they build a
// tree of the history's own node and property names with hostile values (huge, negative, NaN,
// text, lists, binary data) and any nesting. A fixed dive is replaced by what is read. Whatever
// the tree, the reader must keep level 0's source and sound, put the stored sound of the current
// level in place, lose no stored favourite sound, give a level list it can name again, and a
// dive whose favourites all have sounds must save, load and save to the same tree. The play plan
// of the loaded dive must stay within its five zones.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "content/OneShotBibliothek.h"
#include "dive/Tauchgang.h"
#include "fuzz/Bytes.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
using tvn::Tauchgang;
using kvo::rek::FertigeEbene;

struct Umfeld
{
    juce::ScopedJuceInitialiser_GUI juce;
    Zeitlog log { juce::String() };
};

// Never torn down: at exit JUCE's own statics may already be gone.
Umfeld& umfeld()
{
    static auto* u = new Umfeld();
    return *u;
}

juce::AudioBuffer<float> ton (double hz, int n)
{
    juce::AudioBuffer<float> b (2, n);
    for (int i = 0; i < n; ++i)
    {
        const auto x = static_cast<float> (0.4 * std::sin (2.0 * juce::MathConstants<double>::pi * hz * i / 48000.0));
        b.setSample (0, i, x);
        b.setSample (1, i, x);
    }
    return b;
}

tvn::Klang geteilt (juce::AudioBuffer<float> b)
{
    return std::make_shared<const juce::AudioBuffer<float>> (std::move (b));
}

// Calculators and re-render steps that answer at once with a short sound: the reader is under
// test, not the renderer.
FertigeEbene kurzeEbene()
{
    FertigeEbene e;
    e.klang = ton (300.0, 256);
    return e;
}

kvo::rek::Vorausrechner::Rechenwege sofortRechner()
{
    kvo::rek::Vorausrechner::Rechenwege w;
    w.variante = [] (const kvo::rek::Rechenkontext&, const kvo::rek::MotorWerte&, const kvo::rek::QuellenSicht&,
                     const FertigeEbene&, std::int32_t, std::int32_t, std::int32_t, std::int32_t, double,
                     const juce::AudioBuffer<float>&, std::int32_t, std::span<const std::uint32_t>, const FertigeEbene*,
                     std::uint32_t, std::int32_t) { return kurzeEbene(); };
    w.varianteUndRettung = [] (const kvo::rek::Rechenkontext&, const kvo::rek::MotorWerte&,
                               const kvo::rek::QuellenSicht&, const FertigeEbene&, std::int32_t, std::int32_t,
                               std::int32_t, std::int32_t, double, const juce::AudioBuffer<float>&,
                               std::span<const std::uint32_t>, const FertigeEbene*, std::uint32_t, std::int32_t)
    { return kurzeEbene(); };
    w.rettung = [] (const kvo::rek::Rechenkontext&, const kvo::rek::MotorWerte&, const kvo::rek::QuellenSicht&,
                    const FertigeEbene&, std::int32_t, std::int32_t, std::int32_t, std::int32_t, double,
                    const juce::AudioBuffer<float>&, FertigeEbene e) { return e; };
    return w;
}

tvn::Nachrechner::Rechenwege sofortNachrechner()
{
    auto w = tvn::Nachrechner::Rechenwege::standard();
    const auto r = sofortRechner();
    w.variante = r.variante;
    w.rettung = r.rettung;
    w.uhr = [] { return 0.0; };
    return w;
}

const char* const typen[] { "Verlauf", "E", "Favorit", "P", "Rezepte" };
const char* const namen[] { "aktuell", "richtung", "beste", "tiefe", "eiGeholt", "gedruckt", "klangBpm",
                            "nachrechenbar", "nr", "saat", "vorschlag", "modus", "strange", "wurzel",
                            "bpm", "pin", "anzeige", "x" };

juce::var wert (fuzz::Bytes& b)
{
    switch (b.byte() % 14)
    {
        case 0: return b.ganz (-3, 12);
        case 1: return b.ganz (0, 6);
        case 2: return std::numeric_limits<int>::max();
        case 3: return std::numeric_limits<int>::min();
        case 4: return static_cast<juce::int64> (b.wort()) << 20;
        case 5: return b.zahlD (-10.0, 400.0);
        case 6: return b.schalter();
        case 7: return juce::String (static_cast<juce::uint64> (b.wort()));
        case 8: return "99999999999999999999";
        case 9: return "-7";
        case 10: return "kein Wert";
        case 11: return juce::var (juce::Array<juce::var> { 1, "2" });
        case 12: return juce::var (juce::MemoryBlock (4, true));
        default: return {};
    }
}

juce::ValueTree baue (fuzz::Bytes& b, int tiefe, bool wurzel)
{
    const auto wahl = b.byte();
    juce::ValueTree v (wurzel && wahl % 8 != 0 ? "Verlauf" : typen[wahl % std::size (typen)]);
    for (int i = b.byte() % 9; i > 0; --i)
        v.setProperty (namen[b.byte() % std::size (namen)], wert (b), nullptr);
    if (tiefe < 3 && ! b.leer())
        for (int i = b.byte() % 7; i > 0 && ! b.leer(); --i)
            v.appendChild (baue (b, tiefe + 1, false), nullptr);
    return v;
}

double rateAus (std::uint8_t wahl)
{
    const double raten[] { 48000.0, 44100.0, 0.0, -1.0, std::numeric_limits<double>::quiet_NaN(), 1e300 };
    return raten[wahl % std::size (raten)];
}

struct Eingabe
{
    bool rateBekannt = false;
    tvn::Klang klang;
    double klangRate = 48000.0;
    int nr = 0;
    std::uint32_t saat = 0;
    int vorschlag = 0;
    std::vector<Tauchgang::LevelEintrag> favoriten;
    juce::ValueTree baum;
};

Eingabe lies (const std::uint8_t* daten, std::size_t n)
{
    constexpr std::size_t kopf = 36;
    fuzz::Bytes b (daten, std::min (n, kopf));
    Eingabe e;
    const auto art = b.byte();
    e.rateBekannt = (art & 2) != 0;
    if ((art & 4) != 0)
        e.klang = geteilt (ton (220.0, 480));
    e.klangRate = rateAus (b.byte());
    e.nr = b.ganz (-2, 9);
    e.saat = b.wort();
    e.vorschlag = b.ganz (-2, 4);
    for (int i = b.byte() % 5; i > 0; --i)
    {
        Tauchgang::LevelEintrag f;
        f.level.nr = b.byte() % 7;
        f.level.saat = b.byte() % 4;
        f.level.vorschlag = b.byte() % 3;
        f.level.rate = rateAus (b.byte());
        const bool leer = b.byte() % 8 == 0;
        f.klang = geteilt (leer ? juce::AudioBuffer<float>() : ton (400.0 + 30.0 * static_cast<double> (e.favoriten.size()), 480));
        e.favoriten.push_back (std::move (f));
    }

    const auto* rest = daten + std::min (n, kopf);
    const auto restZahl = n - std::min (n, kopf);
    if ((art & 1) == 0)
    {
        // Read as a preset file's text is: decoded, walked before JUCE's parser sees it.
        const auto text = juce::String::createStringFromData (rest, static_cast<int> (restZahl));
        if (kvo::bib::aufbauSicher (text, 32))
            if (const auto xml = juce::XmlDocument::parse (text))
                e.baum = juce::ValueTree::fromXml (*xml);
    }
    else
    {
        fuzz::Bytes baumBytes (rest, restZahl);
        e.baum = baue (baumBytes, 0, true);
    }
    return e;
}

/** A dive two levels down with a favourite, a print and a track: all of it is to be replaced. */
std::unique_ptr<Tauchgang> tauchgang (bool rateBekannt, const std::shared_ptr<const tvn::Quelle>& q,
                                      const tvn::Klang& nullKlang)
{
    Tauchgang::Dienste d;
    d.uhr = [] { return 1000.0; };
    d.zeitlog = &umfeld().log;
    d.fabrik = [] { return kvo::rek::Vorausrechner::erzeuge (sofortRechner(), 1); };
    auto t = std::make_unique<Tauchgang> (sofortNachrechner(), std::move (d));
    t->stopTimer();
    t->standardQuelle = q;
    auto& null = t->levelListe.front();
    null.quelle = q;
    null.klang = nullKlang;
    for (int i = 1; i <= 2; ++i)
    {
        auto l = t->neuerLevel (i);
        l.quelle = q;
        l.klang = geteilt (ton (500.0 + 50.0 * i, 480));
        t->levelListe.push_back (l);
    }
    t->aktuellerIndex = 2;
    t->favoriten.push_back (t->levelListe[1]);
    t->levelListe[2].gedruckt = geteilt (ton (700.0, 480));
    t->spuren[1].level = t->levelListe[1];
    t->spuren[1].aktiv = true;
    if (rateBekannt)
        t->neueRate.store (48000.0);
    return t;
}

void lade (Tauchgang& t, const Eingabe& e, const juce::ValueTree& baum)
{
    t.ladeVerlauf (baum, e.klang, e.klangRate, e.nr, e.saat, e.vorschlag, e.favoriten);
}

void pruefe (Tauchgang& t, const Eingabe& e, const std::shared_ptr<const tvn::Quelle>& q, const tvn::Klang& nullKlang)
{
    if (t.levelListe.empty() || t.levelListe.front().nr != 0)
        fuzz::fehler ("no level 0 first");
    const auto& null = t.levelListe.front();
    if (null.quelle != q || null.klang != nullKlang)
        fuzz::fehler ("level 0 lost its source or sound");
    if (t.aktuellerIndex < 0 || t.aktuellerIndex >= static_cast<int> (t.levelListe.size()))
        fuzz::fehler ("current index outside the level list");
    const auto& c = t.levelListe[static_cast<std::size_t> (t.aktuellerIndex)];

    const bool tiefer = e.klang != nullptr && e.nr > 0;
    if (tiefer && (c.nr != e.nr || c.klang == nullptr || c.klang->getNumSamples() == 0))
        fuzz::fehler ("the stored sound of the current level was lost");
    if (! tiefer && t.levelListe.size() != 1)
        fuzz::fehler ("levels without a stored sound to stand on");
    // Either level 0 and a sound from outside, or a chain 1, 2, ... that can be named again.
    if (! (t.levelListe.size() == 2 && c.fremdKlang))
        for (std::size_t i = 1; i < t.levelListe.size(); ++i)
            if (t.levelListe[i].nr != static_cast<int> (i))
                fuzz::fehler ("a level list with gaps or out of order");
    if (t.beste < c.nr || t.tiefe < 0)
        fuzz::fehler ("beste below the current level, or a negative depth");
    if (! t.druckSicherungen.empty() || t.spuren[1].aktiv)
        fuzz::fehler ("the old dive survived the load");

    if (t.favoriten.size() > static_cast<std::size_t> (Tauchgang::maxFavoriten))
        fuzz::fehler ("more than 50 favourites");
    for (const auto& f : t.favoriten)
    {
        const bool kette = f.nr > 0 && static_cast<int> (f.pfad.size()) == f.nr && f.pfad.back().nr == f.nr;
        if (f.klang == nullptr && ! kette)
            fuzz::fehler ("a favourite with neither a sound nor a chain");
        if (! f.pfad.empty() && ! kette)
            fuzz::fehler ("a favourite kept a broken chain");
        if (f.id <= 0)
            fuzz::fehler ("a favourite without an id");
    }
    if (t.favoriten.size() < static_cast<std::size_t> (Tauchgang::maxFavoriten))
        for (const auto& s : e.favoriten)
        {
            if (s.klang == nullptr || s.klang->getNumSamples() == 0)
                continue;
            if (std::none_of (t.favoriten.begin(), t.favoriten.end(),
                              [&s] (const Tauchgang::Level& f) { return f.klang == s.klang; }))
                fuzz::fehler ("a stored favourite sound was lost");
        }

    const auto plan = t.baueSpielplan();
    if (plan.size() > static_cast<std::size_t> (Tauchgang::zonenZahl) || plan.size() != t.zonen.size())
        fuzz::fehler ("a play plan beyond its zones");
    for (std::size_t i = 0; i < plan.size(); ++i)
    {
        const auto& z = t.zonen[i];
        if ((plan[i].klang == nullptr) != z.luecke)
            fuzz::fehler ("a zone's gap flag disagrees with its sound");
        if (z.favorit >= static_cast<int> (t.favoriten.size()) || z.level >= static_cast<int> (t.levelListe.size()))
            fuzz::fehler ("a zone names a level that is not there");
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* daten, std::size_t n)
{
    umfeld();
    const auto e = lies (daten, n);

    auto q = std::make_shared<tvn::Quelle>();
    q->oneShots.push_back (tvn::alsKlang (ton (330.0, 480)));
    q->klang = q->oneShots.front();
    q->id = 1;
    const std::shared_ptr<const tvn::Quelle> quelle = q;
    const auto nullKlang = geteilt (ton (110.0, 480));

    auto t = tauchgang (e.rateBekannt, quelle, nullKlang);
    lade (*t, e, e.baum);
    pruefe (*t, e, quelle, nullKlang);

    // A dive whose favourites all have sounds comes back as it was saved.
    if (std::all_of (t->favoriten.begin(), t->favoriten.end(), [] (const Tauchgang::Level& f) { return f.klang != nullptr; }))
    {
        const auto einmal = t->speichereVerlauf();
        lade (*t, e, einmal);
        pruefe (*t, e, quelle, nullKlang);
        const auto zweimal = t->speichereVerlauf();
        if (! einmal.isEquivalentTo (zweimal))
            fuzz::fehler ("save, load and save gave another tree");
    }
    return 0;
}
