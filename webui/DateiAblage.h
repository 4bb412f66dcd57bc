// Files that reach the editor as bytes from the page: the rules that keep them inside "Imports",
// the store that never duplicates or overwrites, and the one worker thread that does the decoding
// and writing, so a large drop never holds up the message thread.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace kvo::web
{
/** A decoded drop holds 1 .. 64 MiB. */
inline constexpr std::size_t ablageGrenze = 64u * 1024u * 1024u;

/** The framework's legal file name; arrivals and requests are both keyed by it. */
juce::String legalerName (const juce::String& name);
/** "wav;aif;aiff;flac;mp3;ogg" without regard to case, with a base name before the extension. */
bool istAudioName (const juce::String& name);
/** Base64 into aus; false when the text is not Base64 or the result is not 1 .. ablageGrenze bytes. */
bool ablageDatenLesen (const juce::String& base64, juce::MemoryOutputStream& aus);

/** The entry name inside ordner, also for a name the framework would read as a home folder ("~x"). */
juce::File kindIn (const juce::File& ordner, const juce::String& name);
/** The folder "Imports" of the root data folder. */
juce::File importOrdner();
/** The legal, trimmed form of name inside imports; none for "", "." and "..". */
juce::File importPfadIn (const juce::File& imports, const juce::String& name);
/** importPfadIn of the root data folder's "Imports". */
juce::File importPfad (const juce::String& name);
/** A file of a dropped folder: base / each segment of pfad ("\" and "/" separate; every segment
    trimmed and legal, none "", "." or ".."); none when a segment is refused or pfad is empty. */
juce::File ordnerDateiZiel (const juce::File& basis, const juce::String& pfad);

/** Stores bytes at ziel; an identical file there is reused, a different one keeps its place and
    the first free sibling name is taken. None when the write failed. */
juce::File legeDateiAb (const juce::MemoryOutputStream& daten, juce::File ziel);

/** One thread that runs jobs in their order. A job gives back what the message thread does with
    its result; abholen() runs those there. Destruction lets a running job finish, drops the
    jobs that wait and every result not yet taken; it never kills the thread. */
class DateiAblage
{
public:
    using Abschluss = std::function<void()>;
    using Auftrag = std::function<Abschluss()>;

    /** wecken is called on the worker after each result; it should post abholen() to the message thread. */
    explicit DateiAblage (std::function<void()> wecken);
    ~DateiAblage();

    DateiAblage (const DateiAblage&) = delete;
    DateiAblage& operator= (const DateiAblage&) = delete;

    void einreihen (Auftrag auftrag);
    /** Message thread: runs the finished jobs' results in their order. */
    void abholen();
    /** Waits until no job waits or runs, at most ms; true when idle. */
    bool leerlaufAbwarten (int ms);

private:
    void lauf();

    std::function<void()> wecken;
    std::mutex sperre;
    std::condition_variable wecker;
    std::condition_variable leer;
    std::deque<Auftrag> wartend;
    std::deque<Abschluss> fertig;
    bool laeuft = false;
    bool ende = false;
    std::thread faden;
};
} // namespace kvo::web
