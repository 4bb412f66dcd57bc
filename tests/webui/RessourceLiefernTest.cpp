// SPDX-License-Identifier: GPL-3.0-or-later
#include "webui/RessourceLiefern.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <cstring>

using namespace kvo::web;

namespace
{
// Climbs two levels from VORNA_TESTDATEN before entering webui/page, so the macro has to name
// something two levels below the folder that holds webui. Nothing is checked here; a wrong
// location first shows as a failed load in dateiBytes.
juce::File seitenOrdner()
{
    return juce::File (VORNA_TESTDATEN).getParentDirectory().getParentDirectory().getChildFile ("webui/page");
}

// Reads the expected bytes from the source folder, independently of the bundle. The check is an
// EXPECT because GoogleTest's ASSERT macros can only be used in functions returning void.
std::vector<std::uint8_t> dateiBytes (const juce::String& relativ)
{
    juce::MemoryBlock mb;
    EXPECT_TRUE (seitenOrdner().getChildFile (relativ).loadFileAsData (mb)) << relativ;
    const auto* p = static_cast<const std::uint8_t*> (mb.getData());
    // The two pointers select the vector's range constructor, since a pointer does not convert to
    // a byte; an empty block gives an empty vector.
    return { p, p + mb.getSize() };
}
} // namespace

TEST (RessourceLiefern, PfadeFuehrenZuDenDateienDesBuendels)
{
    struct Fall
    {
        const char* pfad;
        const char* datei; // nullptr: not found
        const char* mime;
    };
    // Only the last path segment chooses the file, so /a/b/fonts.css still finds fonts/fonts.css.
    // The row with %2F expects nothing: an escaped slash must not act as a separator, or its tail
    // index.html would be served. Names are case-sensitive, as fonts.CSS shows.
    const Fall faelle[] = {
        { "", "index.html", "text/html" },
        { "/", "index.html", "text/html" },
        { "/index.html?x=1#top", "index.html", "text/html" },
        { "/index%2Ehtml", "index.html", "text/html" },
        { "index.html#a?b", "index.html", "text/html" },
        { "/img/geraet.webp?v=4", "img/geraet.webp", "image/webp" },
        { "/fonts/Silkscreen-400.woff2", "fonts/Silkscreen-400.woff2", "font/woff2" },
        { "/fonts/OFL-ChakraPetch.txt", "fonts/OFL-ChakraPetch.txt", "text/plain" },
        { "/a/b/fonts.css", "fonts/fonts.css", "text/css" },
        { "/fonts.CSS", nullptr, nullptr },
        { "/%zz", nullptr, nullptr },
        { "/%2", nullptr, nullptr },
        { "/../../etc/passwd", nullptr, nullptr },
        { "/x%2F..%2Findex.html", nullptr, nullptr },
        { "/index.html%00", nullptr, nullptr },
        { "/index.html/", "index.html", "text/html" }, // an empty last segment is the root
        { "/geraet.svg", nullptr, nullptr },            // in the folder, not in the bundle
    };
    for (const auto& f : faelle)
    {
        SCOPED_TRACE (f.pfad);
        const auto r = ressourceLiefern (f.pfad);
        if (f.datei == nullptr)
        {
            EXPECT_FALSE (r.has_value());
            continue;
        }
        // Stops the test here, because the next lines dereference the optional.
        ASSERT_TRUE (r.has_value());
        EXPECT_EQ (r->mimeTyp, f.mime);
        EXPECT_EQ (r->daten, dateiBytes (f.datei));
    }
}

TEST (RessourceLiefern, BuendelHaeltZwoelfEintraegeUndLeereNamenGebenNichts)
{
    const auto& b = seitenBuendel();
    ASSERT_EQ (b.anzahl, 12);
    // Starts at 7 so that the 0 below proves that hole wrote the size even though it found
    // nothing.
    int groesse = 7;
    EXPECT_EQ (b.hole (nullptr, groesse), nullptr);
    EXPECT_EQ (groesse, 0);
    groesse = 7;
    EXPECT_EQ (b.hole ("", groesse), nullptr);
    EXPECT_EQ (groesse, 0);
    EXPECT_STREQ (b.dateiname ("fonts_css"), "fonts.css");
    EXPECT_EQ (b.dateiname ("FONTS_CSS"), nullptr);
    EXPECT_EQ (b.dateiname (""), nullptr);
}

TEST (RessourceLiefern, MimeTypNachEndung)
{
    // The extension is matched without regard to case, unlike the bundle's names. A name without a
    // dot counts as its own extension ("css"), while nothing after the dot gives the general
    // binary type.
    const std::pair<const char*, const char*> faelle[] = {
        { "a.HTML", "text/html" }, { "a.js", "text/javascript" },  { "x.png", "image/png" },
        { "x.svg", "image/svg+xml" }, { "k.json", "application/json" }, { "r.md", "text/plain" },
        { "css", "text/css" },     { "a.bin", "application/octet-stream" }, { "a.", "application/octet-stream" },
    };
    for (const auto& [name, mime] : faelle)
        EXPECT_EQ (mimeTypFuer (name), mime) << name;
}

TEST (RessourceLiefern, PlusUndEscapesWerdenDekodiert)
{
    // A plus becomes a space but %2B stays a plus, so pluses must be replaced before the escapes
    // are decoded. A percent sign without two hex digits is kept as it is.
    EXPECT_EQ (dateinameAusPfad ("/a+b%20c"), "a b c");
    EXPECT_EQ (dateinameAusPfad ("/%2B"), "+");
    EXPECT_EQ (dateinameAusPfad ("/100%"), "100%");
    EXPECT_EQ (dateinameAusPfad ("/%C3%A4"), "\xc3\xa4");
}

TEST (RessourceLiefern, SkripteStehenDirektNachDemKopfDerRestBleibtGleich)
{
    auto seite = ressourceLiefern ("/");
    ASSERT_TRUE (seite.has_value());
    // A copy, because skripteEinfuegen changes the page in place.
    const auto original = seite->daten;
    skripteEinfuegen (*seite, { "var a=1;", "var b=2;" });

    const std::string alt (original.begin(), original.end()), neu (seite->daten.begin(), seite->daten.end());
    const auto kopf = alt.find ("<head>");
    ASSERT_NE (kopf, std::string::npos);
    const std::string einschub = "<script>var a=1;</script><script>var b=2;</script>";
    // The 6 is the length of "<head>", so the scripts come right behind the tag, in the order
    // given.
    EXPECT_EQ (neu, alt.substr (0, kopf + 6) + einschub + alt.substr (kopf + 6));

    // Without a head tag the scripts go to the very front.
    Ressource ohneKopf { { 'x', 'y' }, "text/html" };
    skripteEinfuegen (ohneKopf, { "1" });
    EXPECT_EQ (std::string (ohneKopf.daten.begin(), ohneKopf.daten.end()), "<script>1</script>xy");
}

TEST (RessourceLiefern, ShimIstImProgramm)
{
    // The first check also rules out an empty shim, which would pass the second one. The search
    // text leaves out the closing bracket because browsers also end a script at "</script"
    // followed by a space.
    const auto shim = backendSkript();
    EXPECT_NE (shim.find ("window.__JUCE__"), std::string::npos);
    EXPECT_EQ (shim.find ("</script"), std::string::npos); // it goes inline into the page
}
