// SPDX-License-Identifier: GPL-3.0-or-later
#include "content/PresetZustand.h"

#include "Kern/Stimmen/Pufferpruefung.h"
#include "content/BaumWerte.h"
#include "content/EbenenAudio.h"
#include "content/SpeicherText.h"

#include <filesystem>
#include <limits>
#include <system_error>

namespace kvo::preset
{
namespace
{
// Turns a snapshot of the preset state into a tree node and reads such a node back. The writer
// puts a path, checksum, number, seed and proposal beside each level, and the reader uses the path
// and checksum to decide whether the file still holds that sound. Both directions share these
// identifiers, so changing one of the texts makes that part of already stored nodes unreadable.
// Favourite, track and chaos levels that fail are skipped silently, while trouble with the chosen
// level can add a message.
const juce::Identifier idKnoten ("VORNA_PRESET"), idPreset ("preset"), idEbeneDatei ("ebeneDatei"),
    idPruefwert ("pruefwert"), idNummer ("nummer"), idSaat ("saat"), idVorschlag ("vorschlag"),
    idEbeneFehlt ("ebeneFehlt"), idSchloss ("schloss"), idFensterBreite ("fensterBreite"),
    idGesamtLautDb ("gesamtLautDb"), idFavorit ("FAVORIT"), idSpur ("SPUR"), idSpurNr ("spur"), idDatei ("datei"),
    idChaos ("CHAOS"),
    idRekursion ("Rekursion"), idFehlt ("FEHLT"), idPlatz ("platz"), idRef ("ref"), idAbs ("abs"), idName ("name");

// The widest limits, passed to baum::ganz where any int is acceptable or where the caller tests
// the range itself, as with slots and tracks.
constexpr int kleinsteZahl = std::numeric_limits<int>::min();
constexpr int groessteZahl = std::numeric_limits<int>::max();

// Widening to 64 bits first keeps values with the top bit set positive: 4294967295 becomes
// "ffffffff" here and "4294967295" in dezimal, not -1.
juce::String hex (std::uint32_t wert) { return juce::String::toHexString ((juce::int64) wert); }
juce::String dezimal (std::uint32_t wert) { return juce::String ((juce::uint64) wert); }

// Checksum and seed are stored as text because a var has no unsigned 32-bit type. The checksum is
// hexadecimal and the seed decimal, and ebeneLesen has to read each in the same form.
void nummernSchreiben (juce::ValueTree& v, std::uint32_t pruefwert, int nummer, std::uint32_t saat, int vorschlag)
{
    v.setProperty (idPruefwert, hex (pruefwert), nullptr);
    v.setProperty (idNummer, nummer, nullptr);
    v.setProperty (idSaat, dezimal (saat), nullptr);
    v.setProperty (idVorschlag, vorschlag, nullptr);
}

// Arrays, objects and binary data give an empty text, as does a missing property, so callers
// handle a wrong type like an absent value.
juce::String text (const juce::ValueTree& v, const juce::Identifier& id)
{
    const auto& w = v.getProperty (id);
    return w.isString() || w.isInt() || w.isInt64() || w.isDouble() || w.isBool() ? w.toString() : juce::String();
}

// A level file from the node: only existing audio files at absolute paths are opened; the level
// counts when it reads, its checksum is the stored one and it is a sound.
enum class Ergebnis
{
    // Also covers an empty or unacceptable path. The reader adds no message for it, unlike for a
    // file that exists but is rejected.
    keineDatei,
    verworfen,
    angenommen
};

// Fills everything in the level except role and track, which the caller sets. The inner call needs
// its preset:: qualifier because this function hides the one of the same name in the enclosing
// namespace.
Ergebnis ebeneLesen (const juce::ValueTree& v, const juce::Identifier& pfadId, EbeneAudio& ebene)
{
    const auto datei = absoluterPfad (text (v, pfadId));
    if (! datei.existsAsFile())
        return Ergebnis::keineDatei;
    // A pipe or device behind an audio name would block or never end: only plain files are read.
    std::error_code fehler;
    // The overload with an error code returns false when the file status cannot be queried, where
    // the other one would throw.
    if (! datei.hasFileExtension ("flac;wav")
        || ! std::filesystem::is_regular_file (datei.getFullPathName().toStdString(), fehler))
        return Ergebnis::verworfen;

    // Unlike in the preset pool, a checksum of 0 brings no exemption: the comparison below runs
    // for every value.
    const auto erwartet = baum::hexText (text (v, idPruefwert).trim());
    double rate = 48000.0;
    juce::String meldung;
    // Entries that name the same file share its one decoded copy.
    if (! preset::ebeneLesen (datei, erwartet, ebene.audio, rate, meldung) || audioPruefwert (*ebene.audio) != erwartet
        || pruefeKlang (*ebene.audio, rate).zustand != KlangBefund::ok)
    {
        // The read may have succeeded before a later check failed, so the audio is released and a
        // rejected level carries none.
        ebene.audio.reset();
        return Ergebnis::verworfen;
    }

    ebene.rate = rate;
    ebene.level = baum::ganz (v, idNummer, 0, kleinsteZahl, groessteZahl);
    ebene.seed = baum::saatVon (v, idSaat, 0);
    ebene.proposal = baum::ganz (v, idVorschlag, 0, kleinsteZahl, groessteZahl);
    ebene.file = datei.getFullPathName();
    ebene.checksum = erwartet;
    return Ergebnis::angenommen;
}
} // namespace

// Refused text gives a default File, for which existsAsFile is false. Callers can therefore test
// for existence alone.
juce::File absoluterPfad (const juce::String& text)
{
    // JUCE takes "~" for the home folder; a stored state never means that.
    if (text.isEmpty() || text.startsWithChar ('~') || ! juce::File::isAbsolutePath (text))
        return {};
    return kvo::text::gespeichertenPfadFinden (text);
}

// Without a snapshot the node stays bare, with no properties or children. Otherwise each level is
// stored first and added only once it has a path, so no entry refers to a file that was not
// written.
juce::ValueTree zustandsKnotenBauen (const PresetSchnappschuss* bild, int fensterBreite, double gesamtLautDb,
                                     const EbenenAblage& ablage)
{
    juce::ValueTree knoten (idKnoten);
    if (bild == nullptr)
        return knoten;

    // Returns an empty path for missing audio or an unset callback, since calling an empty
    // std::function throws. The checksum is reset first so that it never carries over an old
    // value.
    const auto ablegen = [&ablage] (const Ton& audio, double rate, std::uint32_t& pruefwert) -> juce::String
    {
        pruefwert = 0;
        if (audio == nullptr || ! ablage)
            return {};
        return ablage (*audio, rate, pruefwert);
    };

    knoten.setProperty (idPreset, bild->preset, nullptr);
    // A named file takes precedence over audio in memory: its known checksum is written and
    // nothing is stored again.
    if (bild->ebeneDatei.isNotEmpty())
    {
        knoten.setProperty (idEbeneDatei, bild->ebeneDatei, nullptr);
        nummernSchreiben (knoten, bild->pruefwert, bild->nummer, bild->saat, bild->vorschlag);
    }
    else if (bild->audio != nullptr)
    {
        std::uint32_t pruefwert = 0;
        const auto pfad = ablegen (bild->audio, bild->rate, pruefwert);
        if (pfad.isNotEmpty())
        {
            knoten.setProperty (idEbeneDatei, pfad, nullptr);
            nummernSchreiben (knoten, pruefwert, bild->nummer, bild->saat, bild->vorschlag);
        }
        else
        {
            // Keeps only the level number, which the reader puts into its message. With neither
            // file nor audio, no marker is written at all.
            knoten.setProperty (idEbeneFehlt, bild->nummer, nullptr);
        }
    }

    for (const auto& f : bild->favoriten)
    {
        std::uint32_t pruefwert = 0;
        const auto pfad = ablegen (f.audio, f.rate, pruefwert);
        if (pfad.isEmpty())
            continue;
        juce::ValueTree kind (idFavorit);
        kind.setProperty (idDatei, pfad, nullptr);
        nummernSchreiben (kind, pruefwert, f.nummer, f.saat, f.vorschlag);
        knoten.appendChild (kind, nullptr);
    }
    // Serves track and chaos levels alike, since they differ only in node type. The track number
    // goes along because the reader drops an entry without a valid one.
    const auto mitPlatz = [&] (const std::vector<SchnappschussEbene>& liste, const juce::Identifier& typ) {
        for (const auto& s : liste)
        {
            if (s.audio == nullptr)
                continue;
            std::uint32_t pruefwert = 0;
            const auto pfad = ablegen (s.audio, s.rate, pruefwert);
            if (pfad.isEmpty())
                continue;
            juce::ValueTree kind (typ);
            kind.setProperty (idSpurNr, s.spur, nullptr);
            kind.setProperty (idDatei, pfad, nullptr);
            nummernSchreiben (kind, pruefwert, s.nummer, s.saat, s.vorschlag);
            knoten.appendChild (kind, nullptr);
        }
    };
    mitPlatz (bild->spuren, idSpur);
    mitPlatz (bild->chaos, idChaos);
    // A copy is needed because a ValueTree handle shares its data and a tree can have only one
    // parent; appending the original would tie the snapshot to this node.
    if (bild->motor.isValid())
        knoten.appendChild (bild->motor.createCopy(), nullptr);

    knoten.setProperty (idSchloss, bild->schloss, nullptr);
    // An unknown width is left out, and the reader then falls back to 0.
    if (fensterBreite > 0)
        knoten.setProperty (idFensterBreite, fensterBreite, nullptr);
    knoten.setProperty (idGesamtLautDb, gesamtLautDb, nullptr);

    for (const auto& f : bild->fehlend)
    {
        juce::ValueTree kind (idFehlt);
        kind.setProperty (idPlatz, f.slot, nullptr);
        kind.setProperty (idRef, f.ref, nullptr);
        kind.setProperty (idAbs, f.abs, nullptr);
        kind.setProperty (idName, f.name, nullptr);
        knoten.appendChild (kind, nullptr);
    }
    return knoten;
}

// The node itself is attached, not a copy. It must not have a parent yet, and later changes
// through the caller's handle show up in the state.
void zustandsKnotenSetzen (juce::ValueTree& zustand, const juce::ValueTree& knoten)
{
    const auto alt = zustand.getChildWithName (idKnoten);
    if (alt.isValid())
        zustand.removeChild (alt, nullptr);
    zustand.appendChild (knoten, nullptr);
}

// The preset path is resolved before the chosen level because both the folder test and the
// rejection message use it.
ZustandsLesung zustandsKnotenLesen (const juce::ValueTree& zustand, const std::function<bool (int)>& platzBelegt)
{
    ZustandsLesung lesung;
    const auto knoten = zustand.getChildWithName (idKnoten);
    if (! knoten.isValid())
        return lesung;

    for (const auto& kind : knoten)
    {
        if (! kind.hasType (idFehlt))
            continue;
        SampleVerweis v;
        v.slot = baum::ganz (kind, idPlatz, 0, kleinsteZahl, groessteZahl);
        v.ref = text (kind, idRef);
        v.abs = text (kind, idAbs);
        v.name = text (kind, idName);
        // Stored slots count from 1 and the callback from 0, so slot 3 asks for index 2. A missing
        // slot number reads as 0 and is dropped; without a callback every slot from 1 to 5 is
        // kept.
        if (v.slot >= 1 && v.slot <= 5 && ! (platzBelegt && platzBelegt (v.slot - 1)))
            lesung.fehlend.push_back (std::move (v));
    }

    const auto preset = absoluterPfad (text (knoten, idPreset));
    if (preset.existsAsFile())
        lesung.preset = preset.getFullPathName();

    {
        EbeneAudio ebene;
        const auto ergebnis = ebeneLesen (knoten, idEbeneDatei, ebene);
        if (ergebnis == Ergebnis::angenommen)
        {
            ebene.role = "gewaehlt";
            const juce::File datei (ebene.file);
            // Without an existing preset file there is no folder to compare with, so the flag
            // stays false.
            lesung.imPresetOrdner = lesung.preset.isNotEmpty() && datei.isAChildOf (vornaAudioOrdner (juce::File (lesung.preset)));
            lesung.gewaehlt = std::make_shared<const EbeneAudio> (std::move (ebene));
        }
        else if (ergebnis == Ergebnis::verworfen)
        {
            lesung.meldungen.add ("The level of preset \"" + juce::File (lesung.preset).getFileNameWithoutExtension()
                                  + "\" is missing or was changed - playing the level computed from the one-shots.");
        }
    }

    for (const auto& kind : knoten)
    {
        const bool favorit = kind.hasType (idFavorit), chaos = kind.hasType (idChaos);
        if (! favorit && ! chaos && ! kind.hasType (idSpur))
            continue;
        EbeneAudio ebene;
        if (! favorit)
        {
            ebene.track = baum::ganz (kind, idSpurNr, -1, kleinsteZahl, groessteZahl);
            // Checked before the file is opened, so an entry with a bad track costs no decoding.
            // Chaos levels allow 0..1 and track levels 0..4; a missing number reads as -1 and
            // fails.
            if (ebene.track < 0 || ebene.track > (chaos ? 1 : 4))
                continue;
        }
        if (ebeneLesen (kind, idDatei, ebene) != Ergebnis::angenommen)
            continue;
        ebene.role = favorit ? "favorit" : chaos ? "chaos" : "spur";
        (favorit ? lesung.favoriten : chaos ? lesung.chaos : lesung.spuren).push_back (std::move (ebene));
    }

    // The writer sets this marker only when it could store no file for the chosen level. A level
    // that was accepted above suppresses the message.
    if (knoten.hasProperty (idEbeneFehlt) && lesung.gewaehlt == nullptr)
        lesung.meldungen.add ("The level of this project ("
                              + juce::String (baum::ganz (knoten, idEbeneFehlt, 0, kleinsteZahl, groessteZahl))
                              + ") could not be stored when it was saved - playing the level computed from the one-shots.");

    lesung.fensterBreite = baum::ganz (knoten, idFensterBreite, 0, 0, groessteZahl);
    lesung.gesamtLautDb = (float) baum::zahl (knoten, idGesamtLautDb, 0.0, -60.0, 0.0);
    const int schloss = baum::ganz (knoten, idSchloss, 0, kleinsteZahl, groessteZahl);
    // Each lock is one bit: 21 is 16 + 4 + 1 and locks level, fx and shots. Bit 3 is ignored, so 8
    // locks nothing.
    lesung.schloss = { (schloss & 1) != 0, (schloss & 2) != 0, (schloss & 4) != 0, false, (schloss & 16) != 0 };
    // This handle still shares its data with the node inside the state, so a caller that wants to
    // change it or attach it elsewhere needs a copy.
    lesung.motor = knoten.getChildWithName (idRekursion);
    return lesung;
}
} // namespace kvo::preset
