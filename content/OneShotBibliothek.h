// The one-shot library: the user's folders, every audio file in them and the factory one-shots,
// each with a sound category, kept in one file that every process of the user shares.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace kvo::bib
{
// Category index of "Other": nothing matched.
inline constexpr std::int32_t sonstige = 15;

// Where a category came from.
enum Herkunft : std::int32_t
{
    herkunftKeine = 0,
    herkunftName = 1,
    herkunftOrdner = 2,
    herkunftHand = 3,
};

struct Eintrag
{
    juce::String pfad; // full path; the entry's identity (compared exactly, with case)
    juce::String name; // file name with extension
    std::int32_t kat = sonstige;
    bool hand = false; // set by hand: automatic classification leaves it alone
    bool werk = false; // one of the factory one-shots
    std::int32_t src = herkunftKeine;
    juce::String beleg; // the table word or the folder name that decided; empty for "Other"
};

// The counts of one scan. The library fills neu and umsortiert, the editors the others.
struct ScanBilanz
{
    std::int32_t neu = 0;
    std::int32_t umsortiert = 0;
    std::int32_t entfernt = 0;
    std::int32_t nachOrdner = 0;
    std::int32_t nachName = 0;
    std::int32_t sonstige = 0;
    std::int32_t vonHand = 0;
};

struct Kategorie
{
    juce::String name;
    juce::StringArray woerter;
};

// A category with where it came from and its evidence.
struct Bestimmung
{
    std::int32_t kat = sonstige;
    std::int32_t src = herkunftKeine;
    juce::String beleg;
};

// The 15 categories in index order, built once per process.
const std::vector<Kategorie>& kategorien();
// The row's name; "Other" for every index outside 0..14.
juce::String kategorieName (int index);

// Whether `wort` stands in `text` as a word of its own: not glued to letters (or digits, for a
// word of digits) on either side, unless an upper-case letter starts or follows it; a word that
// ends in a letter may carry a plural "s" or "es".
bool wortPasst (const juce::String& text, const juce::String& wort);
// The first category whose name or keyword passes, with that word in `beleg`; -1 when none.
int klassifiziereName (const juce::String& text, juce::String& beleg);
// Up to four folder names above the file (not from stopOrdner up), then the file name.
Bestimmung eintragBestimmen (const juce::File& datei, const juce::File& stopOrdner);

// "wav;aif;aiff;flac;mp3;ogg", without regard to case.
bool hatAudioEndung (const juce::String& pfad);
// A path read from a file is used only when it is absolute on this platform (a Windows path
// here is not: no juce::File is built from it).
bool istAbsoluterPfad (const juce::String& pfad);

// A cheap walk over an XML text before JUCE parses it: refuses DTDs and other "<!" declarations,
// unknown entities, instructions inside an element, unterminated parts and nesting deeper than
// `hoechsteTiefe` (JUCE's parser recurses per level, expands entities and loops on some input).
bool aufbauSicher (const juce::String& text, int hoechsteTiefe);
// The file's XML when it is no larger than `hoechsteGroesse`, passes aufbauSicher and parses;
// else null.
std::unique_ptr<juce::XmlElement> xmlSicherLesen (const juce::File& datei, juce::int64 hoechsteGroesse, int hoechsteTiefe);
// The XML in a block written by juce::AudioProcessor::copyXmlToBinary (magic, length, UTF-8 text)
// when the length fits the block, the text is valid UTF-8 and passes aufbauSicher; else null.
// JUCE's own reader takes the text unchecked.
std::unique_ptr<juce::XmlElement> xmlAusBinaerSicher (const void* daten, int groesse, int hoechsteTiefe);

// Every file below the folder, recursively, in listing order; linked folders are entered only
// when that makes no cycle. Stops when `besuche` returns false.
void ordnerDurchgehen (const juce::File& ordner, const std::function<bool (const juce::File&)>& besuche);

// Every audio file below the folder, recursively, in listing order, without dot files; linked
// folders are entered only when that makes no cycle. An empty list once `abbruch` is set.
juce::StringArray audioDateienSuchen (const juce::File& ordner, const std::atomic<bool>* abbruch = nullptr);

class OneShotBibliothek;

// Holds the library's inter-process lock for a scope when it was obtained in time.
class BibliothekSperre
{
public:
    BibliothekSperre (OneShotBibliothek& bibliothek, int wartezeitMs);
    BibliothekSperre (BibliothekSperre&& andere) noexcept;
    BibliothekSperre& operator= (BibliothekSperre&&) = delete;
    BibliothekSperre (const BibliothekSperre&) = delete;
    ~BibliothekSperre() { sperreLoesen(); }

    bool erhalten() const noexcept { return bibliothek != nullptr; }
    // Leaves the lock when it was obtained; afterwards does nothing.
    void sperreLoesen();

private:
    OneShotBibliothek* bibliothek = nullptr;
};

// Runs on the message thread; no lock of its own for the process. Changes on the user's behalf
// go: sperren(), neuLadenWennGeaendert(), change, speichern().
class OneShotBibliothek
{
public:
    static constexpr int sperrWartezeitMs = 3000;
    // A library file larger than this is not read.
    static constexpr juce::int64 hoechsteDateiGroesse = 64 * 1024 * 1024;
    static constexpr int schreibPuffer = 16384;

    OneShotBibliothek (juce::File datei, juce::File werkOrdner);
    OneShotBibliothek (const OneShotBibliothek&) = delete;
    OneShotBibliothek& operator= (const OneShotBibliothek&) = delete;

    // The inter-process lock's name for a library file.
    static juce::String sperrName (const juce::File& datei);

    // Reads the file; a damaged one is set aside under a ".kaputt-" name with `meldung` set.
    void laden();
    // Writes through a temporary file beside the target; on failure the old file stays.
    void speichern();
    // Reloads and rescans the factory one-shots when another process changed the file.
    bool neuLadenWennGeaendert();
    // Drops factory entries whose file is gone or moved out, adds new factory one-shots.
    bool neuScannen();
    void ordnerScannen (const juce::File& stopOrdner, const juce::StringArray& dateien, bool werk, ScanBilanz& bilanz);
    // Adds one audio file not yet listed, under the lock, and saves.
    bool hinzufuegen (const juce::File& datei);

    int eintragIndex (const juce::String& pfad) const;
    juce::StringArray ordnerListe() const { return ordner; }
    // The factory one-shot folder itself or a file below it.
    bool liegtImOrdner (const juce::File& datei) const;
    // The library folder holding the file: the longest user folder above it, else the factory
    // folder when it lies there; empty when none.
    juce::String ordnerFuerDatei (const juce::File& datei) const;
    // Works out kat, src and beleg again; true when kat changed.
    bool eintragAktualisieren (Eintrag& eintrag) const;

    BibliothekSperre sperren (int wartezeitMs = sperrWartezeitMs) { return BibliothekSperre (*this, wartezeitMs); }

    const juce::File datei;
    const juce::File werkOrdner;
    juce::int64 dateiZeit = 0;
    juce::String meldung;
    juce::StringArray ordner;
    std::vector<Eintrag> eintraege;

private:
    friend class BibliothekSperre;

    void merkeDateiStand();
    void beiseiteLegen();

    juce::InterProcessLock sperre;
    juce::int64 dateiGroesse = -1;
    // A file that could be neither read nor set aside is never written over.
    bool schreibenGesperrt = false;
};

// The process's library: while one lives it is shared; otherwise a new one is made for these
// files, loaded, and saved when the factory rescan changed it.
std::shared_ptr<OneShotBibliothek> prozessBibliothek (const juce::File& datei, const juce::File& werkOrdner);
} // namespace kvo::bib
