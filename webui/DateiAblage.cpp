// SPDX-License-Identifier: GPL-3.0-or-later
#include "webui/DateiAblage.h"

#include "content/DatenOrdner.h"

namespace kvo::web
{
juce::String legalerName (const juce::String& name) { return juce::File::createLegalFileName (name); }

bool istAudioName (const juce::String& name)
{
    // A name that is only an extension (".wav") is a hidden file, not a sound.
    const int punkt = name.lastIndexOfChar ('.');
    if (punkt <= 0 || name.containsAnyOf ("/\\"))
        return false;
    const auto endung = name.substring (punkt + 1).toLowerCase();
    return juce::StringArray { "wav", "aif", "aiff", "flac", "mp3", "ogg" }.contains (endung);
}

bool ablageDatenLesen (const juce::String& base64, juce::MemoryOutputStream& aus)
{
    // Four characters carry three bytes: a text this long cannot fit, so it is not decoded at all.
    if (base64.isEmpty() || (std::size_t) base64.length() > (ablageGrenze / 3 + 1) * 4)
        return false;
    if (! juce::Base64::convertFromBase64 (aus, base64))
        return false;
    return aus.getDataSize() >= 1 && aus.getDataSize() <= ablageGrenze;
}

juce::File importOrdner() { return preset::wurzelOrdner().getChildFile ("Imports"); }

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
    return teil.isEmpty() ? juce::File() : imports.getChildFile (teil);
}

juce::File importPfad (const juce::String& name) { return importPfadIn (importOrdner(), name); }

juce::File ordnerDateiZiel (const juce::File& basis, const juce::String& pfad)
{
    if (basis == juce::File() || pfad.isEmpty())
        return {};
    juce::StringArray teile;
    teile.addTokens (pfad.replaceCharacter ('\\', '/'), "/", {});
    auto ziel = basis;
    for (const auto& t : teile)
    {
        const auto teil = sichererTeil (t);
        if (teil.isEmpty())
            return {};
        ziel = ziel.getChildFile (teil);
    }
    return ziel;
}

juce::File legeDateiAb (const juce::MemoryOutputStream& daten, juce::File ziel)
{
    if (ziel.exists())
    {
        if (ziel.existsAsFile() && ziel.getSize() == (juce::int64) daten.getDataSize())
        {
            juce::MemoryBlock vorhanden;
            if (ziel.loadFileAsData (vorhanden) && vorhanden.getSize() == daten.getDataSize()
                && std::memcmp (vorhanden.getData(), daten.getData(), daten.getDataSize()) == 0)
                return ziel;
        }
        ziel = ziel.getNonexistentSibling (false);
    }
    return ziel.replaceWithData (daten.getData(), daten.getDataSize()) ? ziel : juce::File();
}

DateiAblage::DateiAblage (std::function<void()> w) : wecken (std::move (w))
{
    faden = std::thread ([this] { lauf(); });
}

DateiAblage::~DateiAblage()
{
    {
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
        wartend.push_back (std::move (auftrag));
    }
    wecker.notify_one();
}

void DateiAblage::abholen()
{
    std::deque<Abschluss> jetzt;
    {
        const std::lock_guard<std::mutex> lk (sperre);
        jetzt.swap (fertig);
    }
    for (auto& a : jetzt)
        if (a)
            a();
}

bool DateiAblage::leerlaufAbwarten (int ms)
{
    std::unique_lock<std::mutex> lk (sperre);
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
        laeuft = true;
        lk.unlock();
        auto abschluss = auftrag();
        auftrag = nullptr;
        lk.lock();
        laeuft = false;
        if (! ende)
            fertig.push_back (std::move (abschluss));
        const bool leerJetzt = wartend.empty();
        if (wecken && ! ende)
        {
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
