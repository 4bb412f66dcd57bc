// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/SitzungsLeser.h"

#include <cmath>
#include <limits>
#include <string_view>

#if ! JUCE_WINDOWS
 #include <sys/stat.h>
#endif

namespace
{
// Reads log files in blocks, cuts them into lines and adds the matching decisions to one shared
// SitzungsZaehlung. sitzungenZaehlen picks the files and passes each open stream to
// sitzungZaehlen, which assembles lines and asks pruefeZeile for a verdict. pruefeZeile runs cheap
// text checks first and lets a line reach the JSON parser only after fuerParserSicher has accepted
// it. That order matters, because the parser recurses and gathers digits in plain integers.
constexpr std::string_view weiterText { "\"weiter\"" };
constexpr std::string_view zaehltText { "\"zaehlt\": true" };

// What JUCE 7's JSON parser survives: brackets outside strings nest no deeper than the limit
// (it recurses), no number has more integer digits than a 64-bit integer holds and no exponent
// more than four digits (it gathers both in plain integers and overflows), and every minus of a
// number is followed by a digit.
bool fuerParserSicher (std::string_view zeile)
{
    int tiefe = 0;
    int ziffern = 0;
    // Digit limit of the current run, chosen at its first digit.
    int erlaubt = 0;
    bool inText = false;
    bool maskiert = false;
    char vor1 = 0, vor2 = 0;
    for (std::size_t i = 0; i < zeile.size(); ++i)
    {
        const char c = zeile[i];
        // Inside a string, brackets and digits mean nothing to the limits. A backslash masks the
        // next character, so an escaped quote does not end the string.
        if (inText)
        {
            if (maskiert)
                maskiert = false;
            else if (c == '\\')
                maskiert = true;
            else if (c == '"')
                inText = false;
        }
        else if (c >= '0' && c <= '9')
        {
            if (ziffern == 0)
            {
                const bool exponent = vor1 == 'e' || vor1 == 'E'
                                      || ((vor1 == '+' || vor1 == '-') && (vor2 == 'e' || vor2 == 'E'));
                // The two characters before a run decide its limit. In 1e-5 the 5 follows '-' and
                // 'e', so 4 digits are allowed; in 12.345 the run 345 follows '.' and may be as
                // long as it likes; in -7 the minus has no 'e' before it, so 18 apply. Eighteen
                // nines still fit into 64 signed bits, nineteen do not.
                erlaubt = exponent ? 4 : (vor1 == '.' ? std::numeric_limits<int>::max() : 18);
            }
            if (++ziffern > erlaubt)
                return false;
        }
        else
        {
            // Whatever is not a digit ends the run, so integer part, fraction and exponent are
            // counted separately.
            ziffern = 0;
            // After a minus the parser takes any character as the first digit.
            const bool exponentZeichen = vor1 == 'e' || vor1 == 'E';
            if (c == '-' && ! exponentZeichen && (i + 1 >= zeile.size() || zeile[i + 1] < '0' || zeile[i + 1] > '9'))
                return false;
            if (c == '"')
                inText = true;
            else if (c == '[' || c == '{')
            {
                // Depth 64 still passes, the 65th open bracket is refused.
                if (++tiefe > hoechsteSitzungsTiefe)
                    return false;
            }
            else if (c == ']' || c == '}')
                --tiefe;
        }
        vor2 = vor1;
        vor1 = c;
    }
    return true;
}

// Verdict on one line. kaputt is counted and reported, anderes is passed over silently.
enum class Befund
{
    anderes,  // not a counting record (or of another round)
    zaehlt,
    kaputt,
};

Befund pruefeZeile (std::string_view zeile, int runde, juce::String& durchlauf)
{
    // A plain text search spares most of the log the parser. It also fixes the spelling: the log
    // writer must put exactly one space after the colon of "zaehlt", or its records are not
    // counted. Lines without both texts are not checked for damage either.
    if (zeile.find (weiterText) == std::string_view::npos || zeile.find (zaehltText) == std::string_view::npos)
        return Befund::anderes;
    // The NUL test comes first, since text handling that stops at a NUL would judge only the part
    // before it.
    if (zeile.find ('\0') != std::string_view::npos
        || ! juce::CharPointer_UTF8::isValidString (zeile.data(), (int) zeile.size()) || ! fuerParserSicher (zeile))
        return Befund::kaputt;

    juce::var wert;
    const auto text = juce::String::fromUTF8 (zeile.data(), (int) zeile.size());
    if (juce::JSON::parse (text, wert).failed() || ! wert.isObject())
        return Befund::kaputt;

    const auto& typ = wert["typ"];
    const auto& zaehlt = wert["zaehlt"];
    // The texts found above may sit in a nested object or in a string, so the top-level values
    // decide. zaehlt must be a real boolean; a number 1 does not count.
    if (! typ.isString() || typ.toString() != "weiter" || ! zaehlt.isBool() || ! static_cast<bool> (zaehlt))
        return Befund::anderes;

    const auto* objekt = wert.getDynamicObject();
    double zeilenRunde = 1.0;
    if (objekt->hasProperty ("runde"))
    {
        const auto& r = objekt->getProperty ("runde");
        if (! (r.isInt() || r.isInt64() || r.isDouble()) || ! std::isfinite (static_cast<double> (r)))
            return Befund::kaputt;
        zeilenRunde = static_cast<double> (r);
    }
    // Compared as doubles, so 2 and 2.0 both match round 2, while 2.5 matches no round.
    if (zeilenRunde != static_cast<double> (runde))
        return Befund::anderes;

    durchlauf = {};
    if (objekt->hasProperty ("durchlauf"))
    {
        const auto& d = objekt->getProperty ("durchlauf");
        // A run key of the wrong type makes the whole record damaged, so it is missing from gesamt
        // too.
        if (! d.isString())
            return Befund::kaputt;
        durchlauf = d.toString();
    }
    return Befund::zaehlt;
}
} // namespace

void sitzungZaehlen (juce::InputStream& ein, const juce::String& name, int runde,
                     const juce::StringArray& durchlaufSchluessel, SitzungsZaehlung& zaehlung)
{
    // Carries an unfinished line from one block to the next.
    std::string zeile;
    bool zuLang = false;
    int kaputt = 0;

    const auto zeileFertig = [&] {
        if (zuLang)
            ++kaputt;
        else
        {
            std::string_view z (zeile);
            // Logs with CRLF line ends are read like those with LF.
            if (! z.empty() && z.back() == '\r')
                z.remove_suffix (1);
            juce::String durchlauf;
            switch (pruefeZeile (z, runde, durchlauf))
            {
                case Befund::zaehlt:
                    ++zaehlung.gesamt;
                    // The lookup comes first because operator[] on the map would create an entry
                    // for an unknown key. Such a record still counts in gesamt.
                    if (durchlaufSchluessel.contains (durchlauf))
                        ++zaehlung.zaehler[durchlauf];
                    break;
                case Befund::kaputt: ++kaputt; break;
                case Befund::anderes: break;
            }
        }
        zeile.clear();
        zuLang = false;
    };

    char block[65536];
    for (;;)
    {
        // End of data and a read error both end the loop; sitzungenZaehlen tells them apart by the
        // stream's status.
        const int n = ein.read (block, (int) sizeof (block));
        if (n <= 0)
            break;
        std::string_view rest (block, (std::size_t) n);
        while (! rest.empty())
        {
            const auto ende = rest.find ('\n');
            const auto teil = rest.substr (0, ende);
            if (! zuLang)
            {
                // Once a line passes 1048576 bytes its text is dropped and the following pieces
                // are ignored up to the next newline. This bounds the memory, and the line after
                // it starts fresh.
                if (zeile.size() + teil.size() > (std::size_t) hoechsteSitzungsZeile)
                {
                    zuLang = true;
                    zeile.clear();
                }
                else
                    zeile.append (teil);
            }
            if (ende == std::string_view::npos)
                break;
            zeileFertig();
            rest.remove_prefix (ende + 1);
        }
    }
    // The last line may lack a newline. zuLang is asked as well, because an overlong line has left
    // zeile empty.
    if (! zeile.empty() || zuLang)
        zeileFertig();

    // Added, not assigned: one SitzungsZaehlung collects several files.
    zaehlung.kaputteZeilen += kaputt;
    if (kaputt > 0)
        zaehlung.fehler.add (name + ": " + juce::String (kaputt)
                             + (kaputt == 1 ? " Zeile beschaedigt" : " Zeilen beschaedigt") + " - uebersprungen");
}

SitzungsZaehlung sitzungenZaehlen (const juce::File& ordner, int runde, const juce::StringArray& durchlaufSchluessel)
{
    SitzungsZaehlung zaehlung;
    auto dateien = ordner.findChildFiles (juce::File::findFiles, false, "sitzung-*.jsonl");
    // The order in which a folder lists its files depends on the system; sorting keeps the
    // messages in a fixed order.
    dateien.sort();
    for (const auto& datei : dateien)
    {
        const auto name = datei.getFileName();
       #if ! JUCE_WINDOWS
        // A pipe or device under a log's name would block the reader or never end.
        struct stat info {};
        if (::stat (datei.getFullPathName().toRawUTF8(), &info) != 0 || ! S_ISREG (info.st_mode))
        {
            zaehlung.fehler.add ("Sitzungsdatei keine gewoehnliche Datei: " + name + " - uebersprungen");
            continue;
        }
       #endif
        juce::FileInputStream ein (datei);
        if (! ein.openedOk())
        {
            zaehlung.fehler.add ("Sitzungsdatei nicht lesbar: " + name + " - uebersprungen");
            continue;
        }
        sitzungZaehlen (ein, name, runde, durchlaufSchluessel, zaehlung);
        // Lines read before the failure stay counted; the message only says that the rest is
        // missing.
        if (ein.getStatus().failed())
            zaehlung.fehler.add ("Sitzungsdatei nicht ganz lesbar: " + name);
    }
    return zaehlung;
}
