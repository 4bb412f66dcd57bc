// SPDX-License-Identifier: GPL-3.0-or-later
#include "webui/DateiAblage.h"

#include "content/DatenOrdner.h"
#include "content/Zwischendatei.h"

#include <array>
#include <cstdint>

namespace kvo::web
{
// Turns dropped base64 text into bytes, builds target paths from names the page supplies, and
// writes the files. The path functions clean each part of a name and return an empty File when a
// part is unusable, so callers have to check for that. DateiAblage runs queued jobs one after
// another on its own thread: einreihen adds a job, lauf runs it and keeps the completion it
// returns, and abholen later runs the completions on the caller's thread. The queues and the flags
// ende and laeuft are shared under sperre.
juce::String legalerName (const juce::String& name) { return juce::File::createLegalFileName (name); }

bool istAudioName (const juce::String& name)
{
    // A name that is only an extension (".wav") is a hidden file, not a sound.
    const int punkt = name.lastIndexOfChar ('.');
    // Refuses no dot and a leading dot alike. "kick.WAV" passes: the dot is at 4 and the ending is
    // compared in lower case. Only the name is judged, not the content.
    if (punkt <= 0 || name.containsAnyOf ("/\\"))
        return false;
    const auto endung = name.substring (punkt + 1).toLowerCase();
    return juce::StringArray { "wav", "aif", "aiff", "flac", "mp3", "ogg" }.contains (endung);
}

bool ablageDatenLesen (const juce::String& base64, juce::MemoryOutputStream& aus)
{
    // Four characters carry three bytes: a text this long cannot fit, so it is not decoded at all.
    const auto laenge = base64.getNumBytesAsUTF8();
    // A rough bound before any work: a limit of 10 bytes would allow (10 / 3 + 1) * 4 = 16
    // characters. The exact size is checked below.
    if (laenge == 0 || laenge > (ablageGrenze / 3 + 1) * 4)
        return false;
    const auto* text = reinterpret_cast<const unsigned char*> (base64.toRawUTF8());
    std::size_t ende = laenge;
    // Padding is optional, and at most two signs are taken off.
    for (int i = 0; i < 2 && ende > 0 && text[ende - 1] == '='; ++i)
        --ende;
    // One left-over character carries six bits, too few for a byte.
    if (ende % 4 == 1)
        return false;

    // A table over the bytes: the framework's decoder walks the text character by character and
    // takes over a second for a 64 MiB drop.
    static const auto tabelle = [] {
        std::array<std::int8_t, 256> t {};
        // Whatever is outside the alphabet stays -1, including spaces, line breaks and a "="
        // inside the text.
        t.fill (-1);
        const char* zeichen = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        for (int i = 0; i < 64; ++i)
            t[(std::size_t) (unsigned char) zeichen[i]] = (std::int8_t) i;
        return t;
    }();

    // Seven characters give 7 / 4 * 3 = 3 bytes plus 7 % 4 - 1 = 2, so 5.
    const std::size_t groesse = ende / 4 * 3 + (ende % 4 == 0 ? 0 : ende % 4 - 1);
    if (groesse < 1 || groesse > ablageGrenze)
        return false;
    juce::HeapBlock<std::uint8_t> daten (groesse);
    std::size_t z = 0;
    std::size_t i = 0;
    for (; i + 4 <= ende; i += 4)
    {
        const int a = tabelle[text[i]], b = tabelle[text[i + 1]], c = tabelle[text[i + 2]], d = tabelle[text[i + 3]];
        // -1 has its sign bit set, so one bad character makes the combined value negative.
        if ((a | b | c | d) < 0)
            return false;
        // Four times six bits make three bytes: "TWFu" is 19, 22, 5, 46 and gives "Man".
        const auto w = ((std::uint32_t) a << 18) | ((std::uint32_t) b << 12) | ((std::uint32_t) c << 6) | (std::uint32_t) d;
        daten[z++] = (std::uint8_t) (w >> 16);
        daten[z++] = (std::uint8_t) (w >> 8);
        daten[z++] = (std::uint8_t) w;
    }
    // The rest: two or three characters give one or two bytes.
    std::uint32_t w = 0;
    const std::size_t rest = ende - i;
    for (std::size_t k = 0; k < rest; ++k)
    {
        const int v = tabelle[text[i + k]];
        if (v < 0)
            return false;
        w = (w << 6) | (std::uint32_t) v;
    }
    // The unused low bits are dropped: 4 of 12 for two characters, 2 of 18 for three. "TQ" is 19 *
    // 64 + 16 = 1232, and 1232 >> 4 = 77, which is "M".
    if (rest == 2)
        daten[z++] = (std::uint8_t) (w >> 4);
    else if (rest == 3)
    {
        daten[z++] = (std::uint8_t) (w >> 10);
        daten[z++] = (std::uint8_t) (w >> 2);
    }
    // Written only after the whole text has decoded, so bad text leaves aus untouched. The check
    // below measures the whole stream, so aus should come in empty.
    aus.write (daten.get(), z);
    return aus.getDataSize() >= 1 && aus.getDataSize() <= ablageGrenze;
}

juce::File importOrdner() { return preset::wurzelOrdner().getChildFile ("Imports"); }

juce::File kindIn (const juce::File& ordner, const juce::String& name)
{
    // getChildFile takes a name that starts with "~" for a home folder: "./" keeps it a child.
    return ordner.getChildFile ("./" + name);
}

namespace
{
// A name that stays one entry of its folder: no separator, not empty, not "." or "..".
juce::String sichererTeil (const juce::String& roh)
{
    const auto teil = legalerName (roh.trim());
    return teil.isEmpty() || teil == "." || teil == ".." ? juce::String() : teil;
}
} // namespace

juce::File importPfadIn (const juce::File& imports, const juce::String& name)
{
    const auto teil = sichererTeil (name);
    return teil.isEmpty() ? juce::File() : kindIn (imports, teil);
}

juce::File importPfad (const juce::String& name) { return importPfadIn (importOrdner(), name); }

juce::File ordnerDateiZiel (const juce::File& basis, const juce::String& pfad)
{
    if (basis == juce::File() || pfad.isEmpty())
        return {};
    juce::StringArray teile;
    // Empty parts are kept as tokens, so "a//b" or a leading slash is refused, as is
    // "kits/../a.wav". One bad part rejects the whole path.
    teile.addTokens (pfad.replaceCharacter ('\\', '/'), "/", {});
    auto ziel = basis;
    for (const auto& t : teile)
    {
        const auto teil = sichererTeil (t);
        if (teil.isEmpty())
            return {};
        ziel = kindIn (ziel, teil);
    }
    return ziel;
}

juce::File legeDateiAb (const juce::MemoryOutputStream& daten, juce::File ziel)
{
    if (ziel.exists())
    {
        // Dropping the same file again returns the one already there. The sizes are compared
        // first, so the content is loaded only when they match.
        if (ziel.existsAsFile() && ziel.getSize() == (juce::int64) daten.getDataSize())
        {
            juce::MemoryBlock vorhanden;
            if (ziel.loadFileAsData (vorhanden) && vorhanden.getSize() == daten.getDataSize()
                && std::memcmp (vorhanden.getData(), daten.getData(), daten.getDataSize()) == 0)
                return ziel;
        }
        // A different file of that name is left alone; the new one gets a free name beside it, and
        // the caller must use the returned path.
        ziel = ziel.getNonexistentSibling (false);
    }
    if (daten.getDataSize() == 0)
        return ziel.deleteFile() ? ziel : juce::File();
    kvo::datei::Zwischendatei zwischen (ziel, kvo::datei::FruehererName::versteckt);
    // The target is replaced only after the whole append has succeeded; a failure of either step
    // returns an empty File.
    return zwischen.datei().appendData (daten.getData(), daten.getDataSize()) && zwischen.zielErsetzen() ? ziel : juce::File();
}

DateiAblage::DateiAblage (std::function<void()> w) : wecken (std::move (w))
{
    // Started in the body, when all members exist, since lauf uses them at once.
    faden = std::thread ([this] { lauf(); });
}

DateiAblage::~DateiAblage()
{
    {
        // ende is set under the lock, so the thread cannot miss it between its check and its wait.
        // Waiting jobs are dropped, and completions not yet fetched never run.
        const std::lock_guard<std::mutex> lk (sperre);
        ende = true;
        wartend.clear();
    }
    wecker.notify_all();
    // At most the one job that runs: its write is finished, never cut off.
    faden.join();
}

void DateiAblage::einreihen (Auftrag auftrag)
{
    {
        const std::lock_guard<std::mutex> lk (sperre);
        // lauf calls the job unchecked, so it must not be empty.
        wartend.push_back (std::move (auftrag));
    }
    wecker.notify_one();
}

void DateiAblage::abholen()
{
    std::deque<Abschluss> jetzt;
    {
        const std::lock_guard<std::mutex> lk (sperre);
        // Swapped out so the completions run without the lock; one of them may call einreihen
        // without a deadlock.
        jetzt.swap (fertig);
    }
    for (auto& a : jetzt)
        if (a)
            a();
}

bool DateiAblage::leerlaufAbwarten (int ms)
{
    std::unique_lock<std::mutex> lk (sperre);
    // False means the time ran out. Idle covers the jobs only: completions may still wait for
    // abholen.
    return leer.wait_for (lk, std::chrono::milliseconds (ms), [this] { return wartend.empty() && ! laeuft; });
}

void DateiAblage::lauf()
{
    juce::Thread::setCurrentThreadName ("VORNA Ablage");
    std::unique_lock<std::mutex> lk (sperre);
    for (;;)
    {
        wecker.wait (lk, [this] { return ende || ! wartend.empty(); });
        if (ende)
            break;
        auto auftrag = std::move (wartend.front());
        wartend.pop_front();
        // Set under the same lock as the pop, so leerlaufAbwarten never sees an empty queue while
        // a job is in hand.
        laeuft = true;
        lk.unlock();
        auto abschluss = auftrag();
        // Frees what the job captured before the lock is taken and the job counts as done.
        auftrag = nullptr;
        lk.lock();
        laeuft = false;
        if (! ende)
            fertig.push_back (std::move (abschluss));
        const bool leerJetzt = wartend.empty();
        if (wecken && ! ende)
        {
            // Called without the lock, so wecken itself may call abholen. A job queued meanwhile
            // does no harm: waiters check their condition again when notified.
            lk.unlock();
            wecken();
            lk.lock();
        }
        if (leerJetzt)
            leer.notify_all();
    }
    laeuft = false;
    leer.notify_all();
}
} // namespace kvo::web
