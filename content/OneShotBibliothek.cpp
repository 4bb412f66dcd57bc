// SPDX-License-Identifier: GPL-3.0-or-later
#include "content/OneShotBibliothek.h"

#include "content/DatenOrdner.h"
#include "content/SpeicherText.h"
#include "content/Zwischendatei.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <unordered_map>
#include <unordered_set>

namespace kvo::bib
{
namespace
{
using juce::juce_wchar;

// Keeps a list of audio files with a category each, guessed from words in folder and file names,
// and stores it as XML. Text from disk or memory is checked by aufbauSicher before JUCE parses it.
// laden fills the list, neuScannen matches it against werkOrdner and speichern writes it back.
// These three take no lock themselves: hinzufuegen and prozessBibliothek take it first and hold it
// across reading, changing and saving. prozessBibliothek hands out one shared library for the
// whole process.
constexpr const char* wurzelName = "VORNABIBLIOTHEK";
constexpr const char* audioEndungen = "wav;aif;aiff;flac;mp3;ogg";

bool istBuchstabe (juce_wchar c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool istZiffer (juce_wchar c) { return c >= '0' && c <= '9'; }
bool istGross (juce_wchar c) { return c >= 'A' && c <= 'Z'; }
bool istKlein (juce_wchar c) { return c >= 'a' && c <= 'z'; }

// Lets juce::String be a key in unordered containers. The hash respects case, as the string's ==
// does, so "A.wav" and "a.wav" are two keys.
struct StringHash
{
    size_t operator() (const juce::String& s) const noexcept { return (size_t) s.hashCode64(); }
};

// The file ends in a known entity of the five, or a character reference that JUCE reads the way
// a standard parser does or that JUCE's writer emitted for a character it decoded from ill-formed
// text (up to 0x3FFFFF; the reader then replaces it, see speicherbar). Anything else (a DTD
// entity above all) is refused: JUCE's parser would read past the quote or expand it into
// elements.
bool zeichenbezugPasst (juce::String::CharPointerType p, int& laenge)
{
    // The semicolon belongs to each name, so "&ampx" does not pass as "&amp;".
    static const char* const benannte[] { "amp;", "lt;", "gt;", "quot;", "apos;" };
    for (const auto* b : benannte)
        if (p.compareUpTo (juce::CharPointer_ASCII (b), (int) std::strlen (b)) == 0)
        {
            laenge = (int) std::strlen (b);
            return true;
        }
    if (*p != '#')
        return false;
    int n = 1;
    const bool hex = p[1] == 'x';
    if (hex)
        ++n;
    juce::int64 wert = 0;
    int ziffern = 0;
    for (;; ++n)
    {
        const auto c = p[n];
        if (c == ';')
            break;
        const int z = hex ? juce::CharacterFunctions::getHexDigitValue (c) : (istZiffer (c) ? (int) (c - '0') : -1);
        // The zero at the end of the text is no digit and ends the loop here too. Seven digits are
        // enough for the upper limit, 4194303 in decimal, and keep the sum far inside 64 bits.
        // Leading zeros count as digits.
        if (z < 0 || ++ziffern > 7)
            return false;
        wert = wert * (hex ? 16 : 10) + z;
    }
    // The length counts from behind the '&' and includes the semicolon: for "#65;" the loop stops
    // at n = 3 and the length is 4.
    laenge = n + 1;
    return ziffern > 0 && wert > 0 && wert <= 0x3FFFFF;
}

// A spin lock around the process's weak reference: try 20 times, then give the processor away
// between tries.
std::atomic_flag prozessRiegel = ATOMIC_FLAG_INIT;
// Weak, so the library lives as long as some caller holds it. After the last one lets go, the next
// call of prozessBibliothek builds and loads a new one.
std::weak_ptr<OneShotBibliothek> prozessZeiger;

// Holds the flag for the length of a scope. It does not nest: a second one on the same thread
// would wait for ever.
struct ProzessRiegel
{
    ProzessRiegel()
    {
        for (int versuch = 0; prozessRiegel.test_and_set (std::memory_order_acquire); ++versuch)
            if (versuch >= 20)
                std::this_thread::sleep_for (std::chrono::seconds (0));
    }
    ~ProzessRiegel() { prozessRiegel.clear (std::memory_order_release); }
};
} // namespace

// A cheap walk over the text before JUCE parses it: JUCE's parser recurses once per nesting
// level and expands DTD entities, so a hostile file could exhaust the stack or grow without
// bound, or loop. Refused here: a DTD or other "<!" declaration, unknown entities, instructions
// inside an element, unterminated comments, instructions, CDATA or tags, and nesting deeper
// than `hoechsteTiefe`.
bool aufbauSicher (const juce::String& text, int hoechsteTiefe)
{
    auto p = text.getCharPointer();
    // Number of elements open at this point. Closing tags are counted but their names are not
    // compared with the opening ones; that is left to the parser.
    int tiefe = 0;
    // Moves p behind the next `ende`, or leaves it and reports false if there is none. indexOf and
    // += both count characters, not bytes, so text with multi-byte characters stays in step.
    const auto ueberspringeBis = [&p] (const char* ende) {
        const auto stelle = p.indexOf (juce::CharPointer_ASCII (ende));
        if (stelle < 0)
            return false;
        p += stelle + (int) std::strlen (ende);
        return true;
    };
    for (;;)
    {
        const auto c = *p;
        // Elements may still be open here: the walk limits the depth and the constructs, it does
        // not prove the text complete.
        if (c == 0)
            return true;
        if (c == '&')
        {
            int laenge = 0;
            if (! zeichenbezugPasst (p + 1, laenge))
                return false;
            p += laenge + 1;
            continue;
        }
        if (c != '<')
        {
            ++p;
            continue;
        }
        // Comments and CDATA have to be recognised before the general test for "<!" further down,
        // which refuses whatever else starts that way.
        if (p.compareUpTo (juce::CharPointer_ASCII ("<!--"), 4) == 0)
        {
            // Steps over the opening first, so the dashes of "<!-->" do not serve as the end of
            // the same comment.
            p += 4;
            if (! ueberspringeBis ("-->"))
                return false;
            continue;
        }
        if (p[1] == '?')
        {
            // Inside an element JUCE's parser loops for ever on an instruction followed by text.
            if (tiefe > 0)
                return false;
            p += 2;
            if (! ueberspringeBis ("?>"))
                return false;
            continue;
        }
        if (p.compareUpTo (juce::CharPointer_ASCII ("<![CDATA["), 9) == 0)
        {
            p += 9;
            if (tiefe == 0 || ! ueberspringeBis ("]]>"))
                return false;
            continue;
        }
        if (p[1] == '!')
            return false;
        if (p[1] == '/')
        {
            // A closing tag with no open element would take the count below zero and let later
            // nesting go deeper than the limit.
            if (--tiefe < 0)
                return false;
            p += 2;
            if (! ueberspringeBis (">"))
                return false;
            continue;
        }
        // An opening tag: up to its '>' outside quotes; "/>" closes it at once.
        ++p;
        // `vorher` is the last character before the '>' and decides whether the tag closes itself.
        // A closing quote is stored too, so in <a b="x/"> it is the quote and not the slash, and
        // the element counts as open.
        juce_wchar anfuehrung = 0, vorher = 0;
        for (;;)
        {
            const auto z = *p;
            if (z == 0)
                return false;
            ++p;
            if (anfuehrung != 0)
            {
                if (z == anfuehrung)
                    anfuehrung = 0;
                else if (z == '<')
                    return false;
                else if (z == '&')
                {
                    int laenge = 0;
                    if (! zeichenbezugPasst (p, laenge))
                        return false;
                    // p already stands behind the '&' here, so the length alone is added, unlike
                    // the same step for text outside tags.
                    p += laenge;
                }
                vorher = z;
                continue;
            }
            if (z == '"' || z == '\'')
                anfuehrung = z;
            else if (z == '<' || z == '&')
                return false;
            else if (z == '>')
                break;
            vorher = z;
        }
        // The slash is tested first, so a self-closing tag never raises the depth and passes even
        // at the limit. With a limit of 32 the 32nd nested element is accepted and the 33rd
        // refused.
        if (vorher != '/' && ++tiefe > hoechsteTiefe)
            return false;
    }
}

std::unique_ptr<juce::XmlElement> xmlSicherLesen (const juce::File& datei, juce::int64 hoechsteGroesse, int hoechsteTiefe)
{
    // The size is asked before the content is loaded, so an oversized file never gets into memory.
    if (! datei.existsAsFile() || datei.getSize() > hoechsteGroesse)
        return {};
    // Cleaned before the check, so that aufbauSicher and the parser see the very same text.
    const auto text = text::speicherbar (datei.loadFileAsString());
    if (! aufbauSicher (text, hoechsteTiefe))
        return {};
    auto xml = juce::XmlDocument::parse (text);
    // Character references become real characters only in the parser, out of reach of the cleaning
    // of the text above, so the finished tree is cleaned once more.
    if (xml != nullptr)
        text::speicherbarMachen (*xml);
    return xml;
}

namespace
{
// Well-formed UTF-8 only (no overlong forms, surrogates or values past U+10FFFF): JUCE's own check
// lets overlong forms through, and its decoder then reads them differently on every round trip.
bool strengesUtf8 (const unsigned char* p, size_t n)
{
    size_t i = 0;
    while (i < n)
    {
        const auto b = p[i];
        if (b < 0x80) { ++i; continue; }
        // `folge` is the number of bytes after the first, `min` and `max` the range of the second
        // byte, which is where overlong forms, surrogates and too large values show. E2 82 AC
        // passes with two following bytes; C0 80 fails at once because no branch takes C0.
        size_t folge = 0;
        unsigned char min = 0x80, max = 0xbf;
        if (b >= 0xc2 && b <= 0xdf) folge = 1;
        else if (b == 0xe0) { folge = 2; min = 0xa0; }
        else if (b == 0xed) { folge = 2; max = 0x9f; }
        else if (b >= 0xe1 && b <= 0xef) folge = 2;
        else if (b == 0xf0) { folge = 3; min = 0x90; }
        else if (b >= 0xf1 && b <= 0xf3) folge = 3;
        else if (b == 0xf4) { folge = 3; max = 0x8f; }
        else return false;
        // The sequence is cut off by the end of the data: with E2 82 alone, n - i is 2 and two
        // more bytes are needed. This has to come before the reads below.
        if (n - i <= folge)
            return false;
        if (p[i + 1] < min || p[i + 1] > max)
            return false;
        for (size_t k = 2; k <= folge; ++k)
            if ((p[i + k] & 0xc0) != 0x80)
                return false;
        i += folge + 1;
    }
    return true;
}
}

std::unique_ptr<juce::XmlElement> xmlAusBinaerSicher (const void* daten, int groesse, int hoechsteTiefe)
{
    constexpr juce::uint32 magie = 0x21324356;
    // Four bytes of marker, four of length and at least one of text.
    if (daten == nullptr || groesse < 9)
        return {};
    const auto* bytes = static_cast<const char*> (daten);
    if (juce::ByteOrder::littleEndianInt (bytes) != magie)
        return {};
    // Widened from an unsigned value, so a length above the int range stays positive and fails the
    // comparison with the real size instead of turning negative. A block of 20 bytes allows
    // lengths from 1 to 12.
    const auto laenge = (juce::int64) juce::ByteOrder::littleEndianInt (bytes + 4);
    if (laenge <= 0 || laenge > (juce::int64) groesse - 8)
        return {};
    // The writer stores the terminating zero; the text ends at the first zero inside the length.
    const auto* text = bytes + 8;
    const auto ende = std::find (text, text + laenge, '\0');
    const auto n = (size_t) (ende - text);
    if (! strengesUtf8 (reinterpret_cast<const unsigned char*> (text), n))
        return {};
    const auto xmlText = juce::String::fromUTF8 (text, (int) n);
    if (! aufbauSicher (xmlText, hoechsteTiefe))
        return {};
    auto xml = juce::XmlDocument::parse (xmlText);
    if (xml != nullptr)
        text::speicherbarMachen (*xml);
    return xml;
}


// The position in the table is the category number and also the priority, since klassifiziereName
// takes the first hit. Files store the name, not the number: reordering keeps them readable, while
// entries saved under a renamed category are sorted anew by laden and lose their hand mark.
const std::vector<Kategorie>& kategorien()
{
    static const std::vector<Kategorie> tabelle = [] {
        const auto zeile = [] (const char* name, const char* woerter) {
            return Kategorie { name, juce::StringArray::fromTokens (woerter, ",", "") };
        };
        return std::vector<Kategorie> {
            zeile ("Vocal", "vox,voice,voices,stimme,choir,chor,chant,sing,sung,vocals,ah,aah,ooh,oh"),
            zeile ("Bell", "bells,glocke,glocken,chime,chimes,gong,tubular,bowl"),
            zeile ("Mallet", "mallets,marimba,vibraphone,vibes,xylophone,xylo,kalimba,glockenspiel,celesta,steelpan,"
                             "steeldrum,musicbox"),
            zeile ("Guitar", "gtr,gitarre,guitars,nylon,strat,banjo,ukulele,uke,mandolin"),
            zeile ("Keys", "key,piano,pno,klavier,rhodes,epiano,ep,wurli,wurlitzer,organ,orgel,clav,clavinet,"
                           "harpsichord,cembalo,keyboard"),
            zeile ("Strings", "string,violin,viola,cello,geige,streicher,pizz,pizzicato,orchestra"),
            zeile ("Winds", "brass,horn,trumpet,trompete,trombone,posaune,sax,saxophone,flute,floete,clarinet,oboe,"
                            "bassoon,woodwind,blaeser,tuba"),
            zeile ("Pluck", "plk,pluk,plucks,harp,harfe,zither"),
            zeile ("Pad", "pads,swell,flaeche"),
            zeile ("Bass", "sub,808,basses"),
            zeile ("Chord", "chords,chrd,chd,stab,stabs,akkord"),
            zeile ("Perc", "percussion,drum,drums,kick,snare,hat,hihat,clap,tom,shaker,rim,cymbal,perkussion"),
            zeile ("FX", "sfx,riser,impact,whoosh,sweep,noise,effekt,effect"),
            zeile ("Texture", "tex,txtr,atmo,atmos,ambient,ambience,ambiance,amb,drone,field,foley,textur"),
            zeile ("Synth", "syn,lead,ld,saw,square,poly,analog"),
        };
    }();
    return tabelle;
}

// Any index outside the table, a negative one included, gives "Other", so speichern can write an
// entry whatever its `kat` holds.
juce::String kategorieName (int index)
{
    const auto& k = kategorien();
    return index >= 0 && index < (int) k.size() ? k[(size_t) index].name : juce::String ("Other");
}

// Finds `wort` in `text` as a word of its own, ignoring case. A word ends where the kind of
// character changes or a capital starts a new one, so "bass" is found in "MyBassLine" but not in
// "contrabass". Only A to Z count as letters here; an umlaut acts as a boundary.
bool wortPasst (const juce::String& text, const juce::String& wort)
{
    if (wort.isEmpty() || text.isEmpty())
        return false;
    const int n = text.length(), w = wort.length();
    // Picks the test that matches the word's own end: a letter is bounded by non-letters, anything
    // else by non-digits. That is why "808" is found in "Sub808".
    const auto klasse = [] (juce_wchar c) { return istBuchstabe (c) ? istBuchstabe : istZiffer; };
    const auto kopf = klasse (wort[0]);
    const auto schwanz = klasse (wort[w - 1]);
    const bool schwanzBuchstaben = istBuchstabe (wort[w - 1]);

    // A failed place does not end the search. In "Subtle Sub" the first "Sub" runs on into a 't',
    // the second one stands free and matches.
    for (int i = text.indexOfIgnoreCase (wort); i >= 0; i = text.indexOfIgnoreCase (i + 1, wort))
    {
        const int e = i + w;
        const bool linksFrei = i == 0 || ! kopf (text[i - 1]) || (istGross (text[i]) && ! istGross (text[i - 1]));
        if (! linksFrei)
            continue;
        if (e >= n)
            return true;
        // A capital counts as a new word only after a character that is no capital: "BassLine"
        // matches "bass", "BASSLINE" does not.
        if (! schwanz (text[e]) || (istGross (text[e]) && ! istGross (text[e - 1])))
            return true;
        if (! schwanzBuchstaben)
            continue;
        // Accepts a plural if no small letter follows it: "Bells" and "BellsDark" match "bell",
        // "Bellsy" does not.
        for (const char* endung : { "s", "es" })
        {
            const int l = (int) std::strlen (endung);
            if (e + l <= n && text.substring (e, e + l).equalsIgnoreCase (endung) && (e + l == n || ! istKlein (text[e + l])))
                return true;
        }
    }
    return false;
}

// Returns the first category whose name or one of whose words is in the text, or -1. "Bass Guitar"
// gives Guitar, because that row stands above Bass. `beleg` receives the table's spelling of the
// hit and stays untouched if there is none.
int klassifiziereName (const juce::String& text, juce::String& beleg)
{
    const auto& tabelle = kategorien();
    for (size_t k = 0; k < tabelle.size(); ++k)
    {
        if (wortPasst (text, tabelle[k].name))
        {
            beleg = tabelle[k].name;
            return (int) k;
        }
        for (const auto& wort : tabelle[k].woerter)
            if (wortPasst (text, wort))
            {
                beleg = wort;
                return (int) k;
            }
    }
    return -1;
}

// Folders count before the file name, the nearest first, at most four levels up. With the stop
// folder "/Samples", "/Samples/Bass/Deep/kick.wav" finds nothing in "Deep", then takes Bass,
// although the name says kick. For a folder hit the evidence is the folder's whole name, for a
// name hit the matched word.
Bestimmung eintragBestimmen (const juce::File& datei, const juce::File& stopOrdner)
{
    juce::String beleg;
    auto ordner = datei.getParentDirectory();
    for (int stufe = 0; stufe < 4; ++stufe)
    {
        const auto pfad = ordner.getFullPathName();
        // The stop folder itself is not judged, or a collection called "Drum Archive" would put
        // all its unclear files under Perc.
        if (pfad.isEmpty() || pfad == stopOrdner.getFullPathName())
            break;
        const auto name = ordner.getFileName();
        if (const int k = klassifiziereName (name, beleg); k >= 0)
            return { k, herkunftOrdner, name };
        const auto oben = ordner.getParentDirectory();
        // At the root the parent is the folder itself.
        if (oben == ordner)
            break;
        ordner = oben;
    }
    if (const int k = klassifiziereName (datei.getFileNameWithoutExtension(), beleg); k >= 0)
        return { k, herkunftName, beleg };
    return {};
}

bool hatAudioEndung (const juce::String& pfad)
{
    const auto punkt = pfad.lastIndexOfChar ('.');
    // The dot has to be in the last part of the path: "/a.wav/kick" has no extension.
    if (punkt < 0 || pfad.indexOfChar (punkt, juce::File::getSeparatorChar()) >= 0)
        return false;
    static const auto endungen = juce::StringArray::fromTokens (audioEndungen, ";", "");
    return endungen.contains (pfad.substring (punkt + 1), true);
}

bool istAbsoluterPfad (const juce::String& pfad)
{
#if JUCE_WINDOWS
    return juce::File::isAbsolutePath (pfad);
#else
    // "~" would reach into the home folder: only a path from the root counts.
    return pfad.startsWithChar ('/');
#endif
}

// Calls `besuche` for each file below the folder until it returns false, which ends the whole walk
// and not just the current folder.
void ordnerDurchgehen (const juce::File& ordner, const std::function<bool (const juce::File&)>& besuche)
{
    if (! ordner.isDirectory())
        return;
#if JUCE_WINDOWS
    for (const auto& eintrag : juce::RangedDirectoryIterator (ordner, true, "*", juce::File::findFiles,
                                                              juce::File::FollowSymlinks::noCycles))
        if (! besuche (eintrag.getFile()))
            return;
#else
    // JUCE's own cycle check compares paths as spelled: a relative link back up is entered again
    // and again. Each folder is entered once here, known by its real path.
    std::unordered_set<std::string> besucht;
    // True the first time a real folder is seen. One whose real path cannot be found is left out.
    const auto neuerOrdner = [&besucht] (const juce::File& o) {
        char echt[PATH_MAX];
        return ::realpath (o.getFullPathName().toRawUTF8(), echt) != nullptr && besucht.insert (echt).second;
    };
    std::vector<juce::RangedDirectoryIterator> stapel;
    if (neuerOrdner (ordner))
        stapel.emplace_back (ordner, false, "*", juce::File::findFilesAndDirectories);
    while (! stapel.empty())
    {
        auto& it = stapel.back();
        if (it == juce::RangedDirectoryIterator())
        {
            stapel.pop_back();
            continue;
        }
        // The entry is copied and the iterator moved on before anything is pushed: emplace_back
        // may relocate the vector's elements, and `it` would then refer to freed memory.
        const auto eintrag = *it;
        ++it;
        if (! eintrag.isDirectory())
        {
            if (! besuche (eintrag.getFile()))
                return;
        }
        else if (neuerOrdner (eintrag.getFile()))
            stapel.emplace_back (eintrag.getFile(), false, "*", juce::File::findFilesAndDirectories);
    }
#endif
}

juce::StringArray audioDateienSuchen (const juce::File& ordner, const std::atomic<bool>* abbruch)
{
    juce::StringArray gefunden;
    bool abgebrochen = false;
    ordnerDurchgehen (ordner, [&] (const juce::File& datei) {
        if (abbruch != nullptr && abbruch->load (std::memory_order_relaxed))
        {
            abgebrochen = true;
            return false;
        }
        if (! datei.getFileName().startsWithChar ('.') && hatAudioEndung (datei.getFileName()))
            gefunden.add (datei.getFullPathName());
        return true;
    });
    // A cancelled search gives an empty list rather than a partial one, so the result looks the
    // same as that of a folder without audio files.
    return abgebrochen ? juce::StringArray() : gefunden;
}

BibliothekSperre::BibliothekSperre (OneShotBibliothek& b, int wartezeitMs)
{
    // The pointer is set only if the lock was obtained within the time, and sperreLoesen releases
    // only what the pointer names.
    if (b.sperre.enter (wartezeitMs))
        bibliothek = &b;
}

BibliothekSperre::BibliothekSperre (BibliothekSperre&& andere) noexcept : bibliothek (andere.bibliothek)
{
    // The source gives up its claim, so the lock is released once and not by both objects.
    andere.bibliothek = nullptr;
}

void BibliothekSperre::sperreLoesen()
{
    if (bibliothek != nullptr)
        bibliothek->sperre.exit();
    bibliothek = nullptr;
}

// sperrName reads the member `datei`, as `d` has been moved from by then. The class therefore has
// to declare `datei` before `sperre`.
OneShotBibliothek::OneShotBibliothek (juce::File d, juce::File w)
    : datei (std::move (d)), werkOrdner (std::move (w)), sperre (sperrName (datei))
{
}

// Derives the lock's name from the lower-cased path, so the same file spelled in another case
// shares it. The sum wraps at 64 bits; "/a" gives 47 * 101 + 97 = 4844, hence the ending "12ec".
// Programs with a different formula would not exclude each other on the same file.
juce::String OneShotBibliothek::sperrName (const juce::File& datei)
{
    std::uint64_t hash = 0;
    const auto klein = datei.getFullPathName().toLowerCase();
    for (auto p = klein.getCharPointer(); ! p.isEmpty();)
        hash = hash * 101u + (std::uint64_t) p.getAndAdvance();
    return "VORNA-Bibliothek-" + juce::String::toHexString (hash);
}

// Notes the file's time and size for neuLadenWennGeaendert. A missing file is noted with size -1,
// which no existing file has.
void OneShotBibliothek::merkeDateiStand()
{
    dateiZeit = datei.existsAsFile() ? datei.getLastModificationTime().toMilliseconds() : 0;
    dateiGroesse = datei.existsAsFile() ? datei.getSize() : -1;
}

void OneShotBibliothek::beiseiteLegen()
{
    const auto zeit = juce::Time::getCurrentTime().formatted ("%Y%m%d-%H%M%S");
    auto ziel = datei.getSiblingFile (datei.getFileNameWithoutExtension() + ".kaputt-" + zeit + datei.getFileExtension());
    // A file set aside earlier in the same second stays; this one gets a number.
    if (ziel.exists())
        ziel = ziel.getNonexistentSibling (false);
    // Forgets the noted state, so whatever lies at this path afterwards counts as changed and is
    // read by the next neuLadenWennGeaendert.
    dateiZeit = 0;
    dateiGroesse = -1;
    if (datei.moveFileTo (ziel))
    {
        meldung = "The library file could not be read and was set aside as " + ziel.getFileName()
                  + " - the library starts empty.";
        return;
    }
    // Keeps speichern from replacing the unreadable file with the empty list. laden clears the
    // flag when it starts.
    schreibenGesperrt = true;
    meldung = "The library file could not be read and could not be set aside - it is left as it is and the "
              "library is not saved until it is moved away.";
}

void OneShotBibliothek::laden()
{
    ordner.clear();
    eintraege.clear();
    meldung.clear();
    schreibenGesperrt = false;
    if (datei == juce::File() || ! datei.existsAsFile())
        return;
    // Noted before reading: if another process replaces the file meanwhile, the older state stands
    // here and the next check loads again.
    merkeDateiStand();

    const auto xml = xmlSicherLesen (datei, hoechsteDateiGroesse, 32);
    if (xml == nullptr || ! xml->hasTagName (wurzelName))
    {
        beiseiteLegen();
        return;
    }

    // A name the file could not hold as it was is found again on disk.
    const auto wiederfinden = [] (const juce::String& pfad) { return text::gespeichertenPfadFinden (pfad).getFullPathName(); };
    // The folders have to be read before the entries, because eintragAktualisieren below uses them
    // to find where its climb stops.
    if (const auto* o = xml->getChildByName ("ORDNER"))
        for (const auto* kind : o->getChildIterator())
        {
            const auto pfad = kind->getStringAttribute ("pfad");
            if (istAbsoluterPfad (pfad))
                ordner.addIfNotAlreadyThere (wiederfinden (pfad));
        }

    std::unordered_set<juce::String, StringHash> bekannt;
    if (const auto* e = xml->getChildByName ("EINTRAEGE"))
        for (const auto* kind : e->getChildIterator())
        {
            Eintrag eintrag;
            eintrag.pfad = kind->getStringAttribute ("pfad");
            // Only absolute audio paths, each once: nothing else is ever opened from here.
            if (! istAbsoluterPfad (eintrag.pfad) || ! hatAudioEndung (eintrag.pfad))
                continue;
            eintrag.pfad = wiederfinden (eintrag.pfad);
            // Compared after the path was looked up on disk, so two stored spellings that lead to
            // one file become one entry.
            if (! bekannt.insert (eintrag.pfad).second)
                continue;
            eintrag.name = juce::File (eintrag.pfad).getFileName();
            eintrag.hand = kind->getIntAttribute ("hand") != 0;
            eintrag.werk = kind->getIntAttribute ("werk") != 0;
            eintrag.beleg = kind->getStringAttribute ("beleg");
            eintrag.src = juce::jlimit (0, 3, kind->getIntAttribute ("src"));
            const auto kat = kind->getStringAttribute ("kat");
            eintrag.kat = -1;
            for (int k = 0; k <= sonstige && eintrag.kat < 0; ++k)
                if (kat == kategorieName (k))
                    eintrag.kat = k;
            // The stored category is unknown. The hand mark goes as well, since with it
            // ordnerScannen would never sort the entry again.
            if (eintrag.kat < 0)
            {
                eintrag.hand = false;
                eintragAktualisieren (eintrag);
            }
            eintraege.push_back (std::move (eintrag));
        }
}

// Writes the lists as they are in memory and merges nothing. The caller holds the lock and has
// taken in the file's latest state before, as hinzufuegen does; otherwise entries saved by another
// process would be lost.
void OneShotBibliothek::speichern()
{
    if (datei == juce::File() || schreibenGesperrt)
        return;
    juce::XmlElement wurzel (wurzelName);
    wurzel.setAttribute ("version", 1);
    auto* o = wurzel.createNewChildElement ("ORDNER");
    for (const auto& pfad : ordner)
        o->createNewChildElement ("O")->setAttribute ("pfad", pfad);
    auto* e = wurzel.createNewChildElement ("EINTRAEGE");
    for (const auto& eintrag : eintraege)
    {
        auto* kind = e->createNewChildElement ("E");
        kind->setAttribute ("pfad", eintrag.pfad);
        kind->setAttribute ("kat", kategorieName (eintrag.kat));
        kind->setAttribute ("src", eintrag.src);
        if (eintrag.hand)
            kind->setAttribute ("hand", 1);
        if (eintrag.werk)
            kind->setAttribute ("werk", 1);
        if (eintrag.beleg.isNotEmpty())
            kind->setAttribute ("beleg", eintrag.beleg);
    }

    // May alter characters that the file cannot hold; laden then looks for the real path on disk.
    text::speicherbarMachen (wurzel);
    preset::ordnerAnlegen (datei.getParentDirectory());
    datei::Zwischendatei temp (datei);
    {
        // The inner block closes the stream before the target is replaced, which Windows may
        // refuse for an open file. Each early return leaves the old library file as it was.
        juce::FileOutputStream aus (temp.datei(), schreibPuffer);
        if (aus.failedToOpen())
            return;
        wurzel.writeTo (aus);
        aus.flush();
        if (aus.getStatus().failed())
            return;
    }
    // Only a written file moves the known state on: otherwise another process's change would
    // never be read again.
    if (temp.zielErsetzen())
        merkeDateiStand();
}

// Replaces the lists in memory if the file is not the one last noted, so changes not yet saved are
// dropped. A missing file changes nothing.
bool OneShotBibliothek::neuLadenWennGeaendert()
{
    if (! datei.existsAsFile())
        return false;
    // The size as well: two saves within one millisecond keep the same time.
    if (datei.getLastModificationTime().toMilliseconds() == dateiZeit && datei.getSize() == dateiGroesse)
        return false;
    laden();
    neuScannen();
    return true;
}

bool OneShotBibliothek::neuScannen()
{
    const auto vorher = eintraege.size();
    // Drops entries marked `werk` whose file is gone or no longer below werkOrdner. Other entries
    // stay even if their file is missing.
    eintraege.erase (std::remove_if (eintraege.begin(), eintraege.end(),
                                     [this] (const Eintrag& e) {
                                         if (! e.werk)
                                             return false;
                                         const juce::File f (e.pfad);
                                         return ! liegtImOrdner (f) || ! f.existsAsFile();
                                     }),
                     eintraege.end());
    if (! werkOrdner.isDirectory())
        return eintraege.size() != vorher;
    ScanBilanz bilanz;
    ordnerScannen (werkOrdner, audioDateienSuchen (werkOrdner), true, bilanz);
    // The count alone is not enough: one entry dropped and one added leave the size equal, but
    // `neu` is 1.
    return eintraege.size() != vorher || bilanz.neu >= 1 || bilanz.umsortiert >= 1;
}

void OneShotBibliothek::ordnerScannen (const juce::File& stopOrdner, const juce::StringArray& dateien, bool werk,
                                       ScanBilanz& bilanz)
{
    // Maps a path to its position in `eintraege`. The positions stay right because the loop below
    // only appends, and new entries go into the map too, so a path listed twice is added once.
    std::unordered_map<juce::String, size_t, StringHash> index;
    index.reserve (eintraege.size() + (size_t) dateien.size());
    for (size_t i = 0; i < eintraege.size(); ++i)
        index.emplace (eintraege[i].pfad, i);

    for (const auto& pfad : dateien)
    {
        if (! hatAudioEndung (pfad) || ! istAbsoluterPfad (pfad))
            continue;
        if (const auto it = index.find (pfad); it != index.end())
        {
            auto& e = eintraege[it->second];
            // A category set by hand is never overwritten by a scan.
            if (! e.hand && eintragAktualisieren (e))
                ++bilanz.umsortiert;
            if (werk)
                e.werk = true;
            continue;
        }
        const juce::File f (pfad);
        const auto b = eintragBestimmen (f, stopOrdner);
        eintraege.push_back ({ pfad, f.getFileName(), b.kat, false, werk, b.src, b.beleg });
        index.emplace (pfad, eintraege.size() - 1);
        ++bilanz.neu;
    }
}

bool OneShotBibliothek::hinzufuegen (const juce::File& neu)
{
    const auto pfad = neu.getFullPathName();
    if (pfad.isEmpty() || ! neu.existsAsFile() || ! hatAudioEndung (pfad))
        return false;
    // Held until the return. Reloading under the lock brings in what another process saved, so the
    // search for duplicates sees it and speichern does not write over it.
    auto s = sperren();
    neuLadenWennGeaendert();
    if (eintragIndex (pfad) >= 0)
        return false;
    const auto b = eintragBestimmen (neu, juce::File (ordnerFuerDatei (neu)));
    eintraege.push_back ({ pfad, neu.getFileName(), b.kat, false, liegtImOrdner (neu), b.src, b.beleg });
    speichern();
    return true;
}

int OneShotBibliothek::eintragIndex (const juce::String& pfad) const
{
    for (size_t i = 0; i < eintraege.size(); ++i)
        if (eintraege[i].pfad == pfad)
            return (int) i;
    return -1;
}

bool OneShotBibliothek::liegtImOrdner (const juce::File& f) const
{
    return werkOrdner != juce::File() && (f == werkOrdner || f.isAChildOf (werkOrdner));
}

// Returns the innermost known folder around the file, or an empty string. Folders that contain the
// same file lie inside one another, so the longest path is the innermost: with "/s" and
// "/s/Drums", the file "/s/Drums/a.wav" gets "/s/Drums".
juce::String OneShotBibliothek::ordnerFuerDatei (const juce::File& f) const
{
    juce::String gefunden = liegtImOrdner (f) ? werkOrdner.getFullPathName() : juce::String();
    for (const auto& o : ordner)
        if (istAbsoluterPfad (o) && o.length() > gefunden.length() && f.isAChildOf (juce::File (o)))
            gefunden = o;
    return gefunden;
}

// Sorts the entry anew from its path. True only if the category changed; `src` and `beleg` are
// updated without being reported.
bool OneShotBibliothek::eintragAktualisieren (Eintrag& e) const
{
    if (! istAbsoluterPfad (e.pfad))
        return false;
    const juce::File f (e.pfad);
    const auto stop = ordnerFuerDatei (f);
    const auto b = eintragBestimmen (f, stop.isEmpty() ? juce::File() : juce::File (stop));
    const bool geaendert = b.kat != e.kat;
    e.kat = b.kat;
    e.src = b.src;
    e.beleg = b.beleg;
    return geaendert;
}

// The arguments matter only to the call that creates the library; while one is alive, later
// callers get it whatever they pass.
std::shared_ptr<OneShotBibliothek> prozessBibliothek (const juce::File& datei, const juce::File& werkOrdner)
{
    // Held through loading and scanning, so two threads starting together cannot build two
    // libraries.
    const ProzessRiegel riegel;
    if (auto lebt = prozessZeiger.lock())
        return lebt;
    auto neu = std::make_shared<OneShotBibliothek> (datei, werkOrdner);
    {
        auto s = neu->sperren();
        neu->laden();
        if (neu->neuScannen())
            neu->speichern();
    }
    // Published last, so a thread that finds the pointer set gets a loaded library.
    prozessZeiger = neu;
    return neu;
}
} // namespace kvo::bib
