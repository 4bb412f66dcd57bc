// SPDX-License-Identifier: GPL-3.0-or-later
#include "content/PresetPool.h"

#include "Kern/Stimmen/Pufferpruefung.h"
#include "content/BaumWerte.h"
#include "content/EbenenAudio.h"
#include "content/OneShotBibliothek.h"
#include "content/PresetDatei.h"

#include <array>
#include <cmath>
#include <optional>
#include <set>

namespace kvo::preset
{
namespace
{
// Builds an index of the layers stored in saved presets and later loads the audio of a single
// entry. poolScannen walks a folder and hands each preset to presetScannen, which filters it,
// collects recipes and track settings, and then joins them to its layers. All presets of one scan
// share the index and a set of known checksums, so a sound found in several presets belongs to the
// one visited first. audioLaden works afterwards on one entry and needs nothing from the scan but
// that entry's path and checksum.
const std::array<const char*, 5> modi { "MOVEMENT", "AMBIENT", "GLITCH", "BODY", "WEIRD" };
// The position of a name is the value kept in bfArt0 and bfArt1, and files can hold these numbers
// directly. Reordering or inserting names would therefore change the meaning of stored recipes.
const std::array<const char*, 8> teilArten { "SOLO", "CHOR", "RHYTHMUS", "BASS+GLOCKE", "FLAECHE", "GLITCH", "OHNE GRANULAR", "KLASSISCH" };

struct Rezept
{
    int modus = -1;
    juce::String bauform;
    int bfArt0 = -1, bfArt1 = -1;
};

struct SpurWerte
{
    int loop = -1, okt = 0;
    float von = -1.0f, bis = -1.0f;
    int rueck = -1, multi = -1;
    bool mute = false, solo = false;
};

// An int out of a number a file may hold as anything: -1 when it is not one.
int ganzOderKeins (double wert)
{
    // The range test comes before the cast because converting a double outside the int range is
    // undefined. Fractions are cut toward zero, so 2.9 gives 2 and -0.5 gives 0.
    return std::isfinite (wert) && std::abs (wert) < 2.0e9 ? (int) wert : -1;
}

float endlichOder (float wert, float sonst) { return std::isfinite (wert) ? wert : sonst; }

// Searches depth first in document order and returns the first match, or null. The element passed
// in is not tested itself, only what lies below it.
const juce::XmlElement* rezepteSuchen (const juce::XmlElement& e)
{
    for (const auto* kind : e.getChildIterator())
    {
        if (kind->hasTagName ("Rezepte"))
            return kind;
        if (const auto* tiefer = rezepteSuchen (*kind))
            return tiefer;
    }
    return nullptr;
}

int artIndex (const juce::String& text)
{
    for (size_t i = 0; i < teilArten.size(); ++i)
        if (text == teilArten[i])
            return (int) i;
    return -1;
}

// A part kind index from a file: 0..7, else none.
int artOderKeine (int wert) { return wert >= 0 && wert < (int) teilArten.size() ? wert : -1; }

// Tries three sources in turn: the numeric attributes, the form name as one part kind, then the
// form name as a joined pair. Whatever stays unrecognised keeps -1.
Rezept rezeptLesen (const juce::XmlElement& r)
{
    Rezept z;
    const auto modus = r.getStringAttribute ("modus");
    for (size_t i = 0; i < modi.size(); ++i)
        if (modus == modi[i])
            z.modus = (int) i;
    z.bauform = r.getStringAttribute ("bauform");
    if (r.hasAttribute ("bfArt0"))
    {
        // Once bfArt0 is present the name is no longer consulted, even if the number is out of
        // range: 9 gives -1. The second kind counts only when bfTeile is at least 2.
        z.bfArt0 = artOderKeine (r.getIntAttribute ("bfArt0"));
        z.bfArt1 = r.getIntAttribute ("bfTeile") >= 2 && r.hasAttribute ("bfArt1") ? artOderKeine (r.getIntAttribute ("bfArt1")) : -1;
        return z;
    }
    if (const int art = artIndex (z.bauform); art >= 0)
    {
        z.bfArt0 = art;
        return z;
    }
    // Compares against every joined pair instead of splitting at the plus sign, because a kind
    // name can contain one itself: "CHOR+BASS+GLOCKE" gives 1 and 3. "BASS+GLOCKE" alone was
    // already matched above as kind 3.
    for (int a = 0; a < (int) teilArten.size(); ++a)
        for (int b = 0; b < (int) teilArten.size(); ++b)
            if (z.bauform == juce::String (teilArten[(size_t) a]) + "+" + teilArten[(size_t) b])
            {
                z.bfArt0 = a;
                z.bfArt1 = b;
                return z;
            }
    return z;
}

void presetScannen (std::vector<NutzerEbene>& index, const juce::File& datei, const juce::String& stichtag,
                    std::set<std::uint32_t>& bekannt)
{
    const auto wurzel = presetXmlLesen (datei);
    if (wurzel == nullptr || ! wurzel->hasTagName ("VornaPreset"))
        return;
    const auto* meta = wurzel->getChildByName ("Meta");
    const auto erstellt = meta != nullptr ? meta->getStringAttribute ("created") : juce::String();
    // Comparing as text follows date order because the year comes first and the fields are
    // zero-padded. A value with a time appended to the cutoff day compares greater and stays in.
    if (erstellt.isEmpty() || erstellt.compare (stichtag) < 0)
        return;
    if (datei.getFileNameWithoutExtension().contains ("MODUS LV"))
        return;
    audioOrdnerRetten (datei);
    const auto audioOrdner = vornaAudioOrdner (datei);
    if (! audioOrdner.isDirectory())
        return;

    int modus = -1;
    if (const auto* parameter = wurzel->getChildByName ("Parameters"))
        for (const auto* p : parameter->getChildWithTagNameIterator ("PARAM"))
            if (p->getStringAttribute ("id") == "tvn_vornaModus")
            {
                modus = ganzOderKeins (p->getDoubleAttribute ("value", -1.0));
                break;
            }

    // Recipes count tracks from 1 while the layers count from 0, so element 0 stays unused and
    // track 0 reads element 1. A later recipe for the same track replaces an earlier one.
    std::array<Rezept, 6> rezepte; // by spur number 1..5
    const auto* rezepteElement = wurzel->hasTagName ("Rezepte") ? wurzel.get() : rezepteSuchen (*wurzel);
    if (rezepteElement != nullptr)
        for (const auto* r : rezepteElement->getChildWithTagNameIterator ("R"))
        {
            const int spur = r->getIntAttribute ("spur");
            if (spur >= 1 && spur <= 5 && r->getIntAttribute ("ebene") > 0 && r->getNumChildElements() > 0)
                rezepte[(size_t) spur] = rezeptLesen (*r);
        }

    // An empty optional means the preset has no settings for that track, which differs from
    // settings that hold only defaults: only the former leaves hatSpur false.
    std::array<std::optional<SpurWerte>, 5> spuren;
    bool solo = false;
    if (const auto* s = wurzel->getChildByName ("Spuren"))
        for (int t = 0; t < 5; ++t)
            if (const auto* e = s->getChildByName ("Spur" + juce::String (t)))
            {
                SpurWerte w;
                w.loop = juce::jlimit (-1, 1, e->getIntAttribute ("loop", -1));
                w.okt = juce::jlimit (-3, 3, e->getIntAttribute ("okt", 0));
                w.von = endlichOder ((float) e->getDoubleAttribute ("von", -1.0), -1.0f);
                w.bis = endlichOder ((float) e->getDoubleAttribute ("bis", -1.0), -1.0f);
                w.rueck = juce::jlimit (-1, 1, e->getIntAttribute ("rueck", -1));
                w.multi = juce::jlimit (-1, 1, e->getIntAttribute ("multi", -1));
                w.mute = e->getIntAttribute ("mute") != 0;
                w.solo = e->getIntAttribute ("solo") != 0;
                solo = solo || w.solo;
                spuren[(size_t) t] = w;
            }

    const auto* ebenen = wurzel->getChildByName ("Ebenen");
    if (ebenen == nullptr)
        return;
    std::set<std::uint32_t> stumm;
    // Track layers go first so that the checksums of all silenced tracks are known before the
    // other layers are judged. It also lets the track layer, with its settings and recipe, win
    // over another layer holding the same audio.
    for (const bool spurDurchgang : { true, false })
        for (const auto* e : ebenen->getChildWithTagNameIterator ("Ebene"))
        {
            const bool spurEbene = e->getStringAttribute ("role") == "spur" && e->hasAttribute ("track");
            if (spurEbene != spurDurchgang)
                continue;
            if (index.size() >= hoechstePoolEintraege)
                return;
            const auto name = e->getStringAttribute ("file");
            // Checked before the join because getChildFile also accepts absolute paths and parent
            // steps.
            if (! ebenenDateiNameGueltig (name))
                continue;
            NutzerEbene n;
            n.datei = audioOrdner.getChildFile (name);
            if (! n.datei.existsAsFile())
                continue;
            n.level = e->getIntAttribute ("level");
            n.saat = (std::uint32_t) baum::ganzzahlText (e->getStringAttribute ("seed").trimStart());
            n.vorschlag = e->getIntAttribute ("proposal");
            // A missing checksum becomes 0, which exempts the entry from duplicate removal here
            // and from the comparison in audioLaden.
            n.checksum = (std::uint32_t) e->getStringAttribute ("checksum").getHexValue32();
            const double rate = e->getDoubleAttribute ("rate", 48000.0);
            n.rate = std::isfinite (rate) && rate > 0.0 ? rate : 48000.0;
            if (e->hasAttribute ("mhell") && e->hasAttribute ("mcrest") && e->hasAttribute ("mwechsel"))
            {
                n.mhell = endlichOder ((float) e->getDoubleAttribute ("mhell"), -1.0f);
                n.mcrest = endlichOder ((float) e->getDoubleAttribute ("mcrest"), -1.0f);
                n.mwechsel = endlichOder ((float) e->getDoubleAttribute ("mwechsel"), -1.0f);
            }
            n.preset = datei.getFileNameWithoutExtension();
            n.modus = modus;
            if (spurEbene)
            {
                const int t = e->getIntAttribute ("track", -1);
                // A track number outside 0..4 does not drop the layer; it is indexed without track
                // settings or recipe.
                if (t >= 0 && t <= 4)
                {
                    const auto& w = spuren[(size_t) t];
                    // Mute wins over solo on the same track. As soon as one track is soloed, every
                    // track that is not soloed drops out, including one without settings.
                    if ((w.has_value() && w->mute) || (solo && ! (w.has_value() && w->solo)))
                    {
                        if (n.checksum != 0)
                            stumm.insert (n.checksum);
                        continue;
                    }
                    if (w.has_value())
                    {
                        n.track = t;
                        n.hatSpur = true;
                        n.loop = w->loop;
                        n.okt = w->okt;
                        n.von = w->von;
                        n.bis = w->bis;
                        n.rueck = w->rueck;
                        n.multi = w->multi;
                    }
                    const auto& r = rezepte[(size_t) t + 1];
                    n.rezeptModus = r.modus;
                    n.bauform = r.bauform;
                    n.bfArt0 = r.bfArt0;
                    n.bfArt1 = r.bfArt1;
                }
            }
            // Tested only after the mute handling, so a silenced layer of level 0 still blocks its
            // audio elsewhere in this preset.
            if (n.level <= 0)
                continue;
            // The muted test must precede the insert: a sound muted here is then not marked as
            // known, and another preset can still contribute it. Entries without a checksum are
            // never treated as duplicates.
            if (n.checksum != 0 && (stumm.count (n.checksum) != 0 || ! bekannt.insert (n.checksum).second))
                continue;
            index.push_back (std::move (n));
        }
}
} // namespace

void poolScannen (std::vector<NutzerEbene>& index, const juce::File& ordner, const juce::String& stichtag)
{
    // Starts empty for each scan, so entries already in the index when the call begins are not
    // compared against.
    std::set<std::uint32_t> bekannt;
    bib::ordnerDurchgehen (ordner, [&] (const juce::File& datei) {
        if (index.size() >= hoechstePoolEintraege)
            return false;
        if (datei.getFileName().endsWith (".vorna"))
            presetScannen (index, datei, stichtag, bekannt);
        return true;
    });
}

// Leaves the audio and rate outputs untouched unless every check passes. The rate fallback comes
// before the sound check because that check takes the rate as input.
bool NutzerEbene::audioLaden (std::shared_ptr<const juce::AudioBuffer<float>>& audio, double& rateAus,
                              juce::String& meldung) const
{
    Ton geteilt;
    double gelesen = 0.0;
    if (! ebeneLesen (datei, checksum, geteilt, gelesen, meldung))
        return false;
    if (checksum != 0 && checksum != audioPruefwert (*geteilt))
    {
        meldung = "Pruefwert anders - Datei geaendert";
        return false;
    }
    if (gelesen <= 0.0)
        gelesen = 48000.0;
    if (pruefeKlang (*geteilt, gelesen).zustand != KlangBefund::ok)
    {
        meldung = "Klangpruefung: still, Gleichspannung oder nicht endlich";
        return false;
    }
    rateAus = gelesen;
    audio = std::move (geteilt);
    return true;
}
} // namespace kvo::preset
