// SPDX-License-Identifier: GPL-3.0-or-later
// The rules that keep page files inside their folder, the store that neither duplicates nor
// overwrites, and the drop worker's order and its stop.
#include "webui/DateiAblage.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace kvo::web;

namespace
{
// Checks how names and data from the page become files, with each file test working in its own
// temporary folder that disappears with this object. A refused name or a failed write comes back
// as an empty juce::File, refused data as false. Storing returns the file that really holds the
// content, which may carry another name than the one asked for. The last two tests run the worker:
// a job runs away from the calling thread and returns a closing function, which waits until
// abholen is called.
struct Ordner
{
    // createTempFile only picks an unused name, so the folder itself has to be created here.
    Ordner() : basis (juce::File::createTempFile ("_ablage")) { basis.createDirectory(); }
    ~Ordner()
    {
        // A test may leave a read-only folder behind, whose contents could not be deleted; write
        // access is therefore restored through the whole tree first.
        basis.setReadOnly (false, true);
        basis.deleteRecursively();
    }
    const juce::File basis;
};

// A stream holding the text's bytes; kept alive for the call it is passed to.
struct Bytes
{
    // The terminating zero is not part of the content, so "eins" gives four bytes.
    explicit Bytes (const char* text) { m.write (text, std::strlen (text)); }
    operator const juce::MemoryOutputStream&() const { return m; }
    juce::MemoryOutputStream m;
};
// The stream inside cannot be copied; returning the temporary works because C++17 builds it
// directly at the caller.
Bytes bytes (const char* text) { return Bytes (text); }
} // namespace

// Backslashes separate like slashes, blanks around each part are trimmed, and characters such as
// ":" and "?" are dropped. An empty part or one made of "." or ".." refuses the whole path instead
// of being skipped: "Kicks/" ends in an empty part, "/etc/x.wav" begins with one.
TEST (DateiAblage, OrdnerPfadeBleibenInnenOderWerdenVerworfen)
{
    const Ordner o;
    struct Fall
    {
        const char* pfad;
        const char* erwartet; // relative to the base; nullptr: refused
    };
    const Fall faelle[] {
        { "Kicks/k1.wav", "Kicks/k1.wav" },
        { "Kicks\\k1.wav", "Kicks/k1.wav" },
        { " Kicks / k1.wav ", "Kicks/k1.wav" },
        { "a:b/c?.wav", "ab/c.wav" },
        { "~/x.wav", "~/x.wav" },
        { "~root/x.wav", "~root/x.wav" },
        { "../x.wav", nullptr },
        { "Kicks/../../x.wav", nullptr },
        { "./x.wav", nullptr },
        { "a//b.wav", nullptr },
        { "/etc/x.wav", nullptr },
        { "Kicks/", nullptr },
        { "", nullptr },
    };
    for (const auto& f : faelle)
    {
        const auto ziel = ordnerDateiZiel (o.basis, f.pfad);
        // The expected file is built from the full path as text, because getChildFile would take a
        // leading "~" as the home folder on Unix systems.
        if (f.erwartet == nullptr)
            EXPECT_EQ (ziel, juce::File()) << f.pfad;
        else
            EXPECT_EQ (ziel, juce::File (o.basis.getFullPathName() + "/" + f.erwartet)) << f.pfad;
    }
    // Without a base folder even a harmless name has no target.
    EXPECT_EQ (ordnerDateiZiel (juce::File(), "a.wav"), juce::File());
}

TEST (DateiAblage, ImportNamenUndAudioEndungen)
{
    const Ordner o;
    for (const char* schlecht : { "", "  ", ".", "..", " .. ", "/", "\\" })
        EXPECT_EQ (importPfadIn (o.basis, schlecht), juce::File()) << schlecht;
    EXPECT_EQ (importPfadIn (o.basis, " Drums "), o.basis.getChildFile ("Drums"));
    // An import name is a single name, so separators are removed rather than obeyed: "../Drums"
    // becomes "..Drums" directly under the base, where ordnerDateiZiel would refuse the path.
    EXPECT_EQ (importPfadIn (o.basis, "../Drums"), o.basis.getChildFile ("..Drums"));
    // A leading "~" is a name here, never the home folder.
    for (const char* tilde : { "~", "~.wav", "~root" })
        EXPECT_EQ (importPfadIn (o.basis, tilde).getParentDirectory(), o.basis) << tilde;
    // 204 characters go in and at most 128 may come out. The cut has to spare the extension, since
    // istAudioName judges a file by it.
    const auto lang = importPfadIn (o.basis, juce::String::repeatedString ("x", 200) + ".wav");
    EXPECT_EQ (lang.getParentDirectory(), o.basis);
    EXPECT_LE (lang.getFileName().length(), 128);
    EXPECT_TRUE (lang.hasFileExtension ("wav"));

    for (const char* gut : { "a.wav", "A.WAV", "b.aif", "b.aiff", "c.flac", "d.mp3", "e.Ogg" })
        EXPECT_TRUE (istAudioName (gut)) << gut;
    // Only the last extension counts, and there must be a name in front of it.
    for (const char* schlecht : { ".wav", "a.txt", "wav", "a.wav.txt", "" })
        EXPECT_FALSE (istAudioName (schlecht)) << schlecht;
}

TEST (DateiAblage, Base64MitGrenzen)
{
    juce::MemoryOutputStream a;
    // Four characters carry 24 bits, here the three bytes 0, 1 and 2.
    EXPECT_TRUE (ablageDatenLesen ("AAEC", a));
    EXPECT_EQ (a.getDataSize(), 3u);
    for (const char* schlecht : { "", "====", "!!!!", "AA\"C" })
    {
        juce::MemoryOutputStream m;
        EXPECT_FALSE (ablageDatenLesen (schlecht, m)) << schlecht;
    }
    // Every length and padding decodes to exactly what was encoded.
    juce::Random r (7);
    // The lengths pass through all three remainders: one byte over a group of three is padded with
    // "==", two bytes with "=", a full group not at all.
    for (int n = 1; n <= 40; ++n)
    {
        juce::MemoryBlock roh ((std::size_t) n);
        for (int i = 0; i < n; ++i)
            static_cast<std::uint8_t*> (roh.getData())[i] = (std::uint8_t) r.nextInt (256);
        const auto text = juce::Base64::toBase64 (roh.getData(), roh.getSize());
        // The padding is optional, so each text is also read with its "=" signs cut off.
        for (const auto& form : { text, text.trimCharactersAtEnd ("=") })
        {
            juce::MemoryOutputStream m;
            ASSERT_TRUE (ablageDatenLesen (form, m)) << form;
            EXPECT_EQ (m.getMemoryBlock(), roh) << form;
        }
    }
    // "A" and "AAAAA" leave one character over, whose 6 bits cannot fill a byte. The others have
    // padding or a blank in the middle.
    for (const char* schlecht : { "A", "AAAAA", "AA=A", "AAA==A", "AAE C" })
    {
        juce::MemoryOutputStream m;
        EXPECT_FALSE (ablageDatenLesen (schlecht, m)) << schlecht;
    }
    // A text too long for 64 MiB is refused before it is decoded.
    juce::MemoryOutputStream gross;
    // Each group of four characters stands for three bytes. For 67108864 bytes the division gives
    // 22369621, and two groups more make 67108869 bytes, just over the limit.
    EXPECT_FALSE (ablageDatenLesen (juce::String::repeatedString ("AAAA", (int) (ablageGrenze / 3) + 2), gross));
    EXPECT_EQ (gross.getDataSize(), 0u);
}

TEST (DateiAblage, GleichesWirdWiederGenutztAnderesBekommtDenFreienNamen)
{
    const Ordner o;
    const auto kick = o.basis.getChildFile ("kick.wav");
    EXPECT_EQ (legeDateiAb (bytes ("eins"), kick), kick);
    const auto zeit = kick.getLastModificationTime();
    // The same content under the same name returns the existing file; the unchanged time stands
    // for a file that was not written again.
    EXPECT_EQ (legeDateiAb (bytes ("eins"), kick), kick);
    EXPECT_EQ (kick.getLastModificationTime(), zeit);

    const auto zwei = legeDateiAb (bytes ("zwei"), kick);
    EXPECT_EQ (zwei, o.basis.getChildFile ("kick2.wav"));
    EXPECT_EQ (kick.loadFileAsString(), "eins");
    EXPECT_EQ (zwei.loadFileAsString(), "zwei");
    // A third content takes the next free name; nothing is overwritten.
    EXPECT_EQ (legeDateiAb (bytes ("drei"), kick), o.basis.getChildFile ("kick3.wav"));

    // When the name already ends in a digit, the counter is set off with an underscore; "take1"
    // plus "2" would otherwise read as take 12.
    const auto ziffer = o.basis.getChildFile ("take1.wav");
    legeDateiAb (bytes ("a"), ziffer);
    EXPECT_EQ (legeDateiAb (bytes ("b"), ziffer), o.basis.getChildFile ("take1_2.wav"));

    // A folder of that name is never replaced.
    o.basis.getChildFile ("ordner.wav").createDirectory();
    EXPECT_EQ (legeDateiAb (bytes ("c"), o.basis.getChildFile ("ordner.wav")), o.basis.getChildFile ("ordner2.wav"));
}

TEST (DateiAblage, NichtSchreibbarGibtKeineDatei)
{
    const Ordner o;
    const auto zu = o.basis.getChildFile ("zu");
    zu.createDirectory();
    zu.setReadOnly (true);
    // Some accounts, such as root, can write into read-only folders; the failure this test needs
    // cannot be produced there.
    if (zu.getChildFile ("probe").create().wasOk())
        GTEST_SKIP() << "runs with rights that ignore read-only folders";
    EXPECT_EQ (legeDateiAb (bytes ("x"), zu.getChildFile ("a.wav")), juce::File());
}

TEST (DateiAblage, AuftraegeInIhrerReihenfolgeErgebnisseAmAbholer)
{
    // Both variables are declared before the worker, so they are destroyed after it and its
    // callback never meets a dead counter. The counter is atomic because it may be raised on
    // another thread.
    std::atomic<int> geweckt { 0 };
    std::vector<int> reihe;
    DateiAblage ablage ([&] { ++geweckt; });
    // The number is captured by value in both functions, since the loop has moved on by the time
    // they run. Only the closing function touches the list, and it runs in abholen on this thread,
    // so the list needs no lock.
    for (int i = 0; i < 20; ++i)
        ablage.einreihen ([&reihe, i] { return DateiAblage::Abschluss ([&reihe, i] { reihe.push_back (i); }); });
    ASSERT_TRUE (ablage.leerlaufAbwarten (10000));
    EXPECT_TRUE (reihe.empty()); // results wait for the message thread
    ablage.abholen();
    ASSERT_EQ (reihe.size(), 20u);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ (reihe[(std::size_t) i], i);
    EXPECT_EQ (geweckt.load(), 20);
}

TEST (DateiAblage, EndeLaesstDenLaufendenFertigUndVerwirftDenRest)
{
    std::atomic<bool> freigabe { false }, gestartet { false }, ersterFertig { false }, zweiterLief { false };
    auto ablage = std::make_unique<DateiAblage> ([] {});
    ablage->einreihen ([&] {
        gestartet = true;
        while (! freigabe)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        ersterFertig = true;
        return DateiAblage::Abschluss();
    });
    ablage->einreihen ([&] {
        zweiterLief = true;
        return DateiAblage::Abschluss();
    });
    // The first job must be running before the worker is destroyed; a job still queued would be
    // dropped, and ersterFertig would stay false.
    while (! gestartet)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    // Destroying the worker blocks until the running job ends, so another thread has to release
    // that job. The 50 ms let the destruction begin while the job is still held.
    std::thread loeser ([&] {
        std::this_thread::sleep_for (std::chrono::milliseconds (50));
        freigabe = true;
    });
    ablage.reset();
    // The helper thread uses flags that live in this function and must end before they do.
    loeser.join();
    EXPECT_TRUE (ersterFertig.load());
    EXPECT_FALSE (zweiterLief.load());
}
