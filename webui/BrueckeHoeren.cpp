// The listening-session panel's commands and the value of the key hoer.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "webui/Bruecke.h"

#include "processor/PluginProcessor.h"
#include "session/HoerWoerter.h"

namespace kvo::web
{
namespace
{
juce::var zahlen (const std::vector<int>& werte)
{
    juce::Array<juce::var> liste;
    for (const int w : werte)
        liste.add (w);
    return liste;
}

// The criterion is passed along because the word for a verdict number depends on it.
juce::var woerter (const std::vector<int>& urteile, const juce::String& kriterium)
{
    juce::Array<juce::var> liste;
    for (const int u : urteile)
        liste.add (vielfaltName (u, kriterium));
    return liste;
}

// Reasons and notes of offer a for its variants 1..n, from the processor's store.
void gruendeEintragen (juce::DynamicObject& ziel, const Hoersitzung& sitzung, int angebot, int n)
{
    juce::Array<juce::var> gruende, notizen;
    for (int v = 1; v <= n; ++v)
    {
        juce::Array<juce::var> tags;
        juce::String notiz;
        const auto& liste = sitzung.gruendeListe();
        // Entries are keyed "offer|variant", so variant 3 of offer 12 is found under "12|3". A
        // variant without an entry still adds an empty list and an empty note, which keeps both
        // arrays n long and in step with the variants.
        if (const auto it = liste.find (juce::String (angebot) + "|" + juce::String (v)); it != liste.end())
        {
            for (const auto& g : it->second.gruende)
                tags.add (g);
            notiz = it->second.notiz;
        }
        gruende.add (tags);
        notizen.add (notiz);
    }
    ziel.setProperty ("gruende", gruende);
    ziel.setProperty ("notizen", notizen);
}

// Two sets of words share the same numbers: "ja" and "gut_anders" give 1, "nein" and "zu_aehnlich"
// give -1. Only "zu_weit" gives -2, and any other word, "offen" included, gives 0.
int urteilZahl (const juce::String& wort)
{
    if (wort == "ja" || wort == "gut_anders")
        return 1;
    if (wort == "nein" || wort == "zu_aehnlich")
        return -1;
    return wort == "zu_weit" ? -2 : 0;
}

int anspielArt (const juce::String& art)
{
    if (art == "tief")
        return 0;
    if (art == "hoch")
        return 2;
    if (art == "akkord")
        return 3;
    // Any word not listed, "mittel" among them, ends at 1.
    return art == "akkordTief" ? 4 : 1;
}
} // namespace

juce::var Bruecke::hoerWert() { return hoerZustand(); }

// Builds the whole panel state anew on each call. Some keys exist only in certain states: the
// progress of the variants only while an offer is open, the run's details only while one is set
// and the mode is on.
juce::var Bruecke::hoerZustand()
{
    const auto& p = *prozessor;
    const auto& t = p.tauchgang();
    const auto& sitzung = p.hoersitzung();
    const auto& kriterium = sitzung.einstellungen().kriterium;
    auto* o = new juce::DynamicObject();
    // The var takes a counted reference at once and keeps the object alive; the raw pointer is
    // used only for filling it while that var exists.
    const juce::var wert (o);
    const bool offen = t.hoerLaeuft();
    // This build offers no way to switch the session on.
    o->setProperty ("moeglich", false);
    o->setProperty ("an", t.hoerModus);
    o->setProperty ("offen", offen);
    const int n = (int) t.hoer.urteile.size();
    if (offen)
    {
        o->setProperty ("varianten", n);
        o->setProperty ("phase", t.hoerPhase());
        // Zero stands for the previous sound playing. Otherwise the number is one past the count
        // played, so a count of 2 gives 3.
        o->setProperty ("jetzt", t.hoer.vorigeLaeuft ? 0 : t.hoer.gespielt + 1);
        o->setProperty ("vorigeMoeglich", t.hoerHatVorgaenger());
        o->setProperty ("urteile", woerter (t.hoer.urteile, kriterium));
        o->setProperty ("angehoert", zahlen (t.hoer.spielZaehler));
    }
    o->setProperty ("angebote", sitzung.protokoll().angebotNr);
    juce::Array<juce::var> liste;
    for (const auto& [kuerzel, text] : gruendeText())
    {
        auto* g = new juce::DynamicObject();
        g->setProperty ("kuerzel", kuerzel);
        g->setProperty ("text", text);
        liste.add (juce::var (g));
    }
    o->setProperty ("gruendeListe", liste);
    // An open offer sends its own reasons. Only when none is open does the last offer follow with
    // its verdicts, so "gruendeFuer" and "letztes" do not appear together.
    if (offen)
    {
        auto* fuer = new juce::DynamicObject();
        gruendeEintragen (*fuer, sitzung, sitzung.protokoll().angebotNr, n);
        o->setProperty ("gruendeFuer", juce::var (fuer));
    }
    else if (const auto& v = sitzung.vorherigesAngebot(); v.angebot > 0)
    {
        auto* letztes = new juce::DynamicObject();
        letztes->setProperty ("angebot", v.angebot);
        letztes->setProperty ("varianten", v.varianten);
        letztes->setProperty ("urteile", woerter (v.urteile, kriterium));
        gruendeEintragen (*letztes, sitzung, v.angebot, v.varianten);
        o->setProperty ("letztes", juce::var (letztes));
    }
    o->setProperty ("datei", sitzung.protokoll().datei().getFullPathName());
    // Both conditions are needed: a run that is still set while the mode is off is not sent.
    if (const auto& e = sitzung.einstellungen(); e.durchlaufGesetzt && t.hoerModus)
    {
        auto* d = new juce::DynamicObject();
        d->setProperty ("text", e.text());
        d->setProperty ("modus", e.modus);
        d->setProperty ("kategorie", e.kategorie);
        d->setProperty ("wartetAufShot", e.wartetAufShot);
        d->setProperty ("name", e.shotName);
        d->setProperty ("nr", e.nr);
        d->setProperty ("ziel", e.ziel);
        d->setProperty ("runde", e.runde);
        d->setProperty ("kriterium", e.kriterium);
        d->setProperty ("kriteriumText", kriteriumName (e.kriterium));
        d->setProperty ("anspielen", e.anspielen);
        o->setProperty ("durchlauf", juce::var (d));
        o->setProperty ("gesamt", e.gesamt);
        o->setProperty ("zielGesamt", 300);
        o->setProperty ("strange", e.strange);
    }
    o->setProperty ("fehler", sitzung.hoerMeldung());
    return wert;
}

void Bruecke::beiHoerSession (const juce::var&)
{
    // The page's switch only ever turns the session off.
    prozessor->hoersitzung().hoerSessionBeenden();
    hoerText = {};
}

void Bruecke::beiHoerAnhoeren (const juce::var& event)
{
    // The page counts variants from 1 and the session from 0; a missing number means the first
    // variant.
    prozessor->hoersitzung().hoerAnhoeren (feldInt (event, "variante", 1) - 1);
}

void Bruecke::beiHoerUrteil (const juce::var& event)
{
    // A missing verdict is read as "offen" and goes on as 0.
    prozessor->hoersitzung().hoerUrteil (feldInt (event, "variante", 1) - 1,
                                         urteilZahl (feldText (event, "urteil", "offen")));
}

void Bruecke::beiHoerVorige (const juce::var&) { prozessor->hoersitzung().hoerVorige(); }

void Bruecke::beiHoerAnspielen (const juce::var& event)
{
    // The number is passed on without the shift by one used for listening and judging, and 0 is
    // what a missing one becomes.
    prozessor->hoersitzung().hoerAnspielen (feldInt (event, "variante", 0),
                                            anspielArt (feldText (event, "art", "mittel")));
}

void Bruecke::beiHoerGruende (const juce::var& event)
{
    juce::StringArray gruende;
    // A payload without a proper list leaves the reasons empty, and the call below still goes out
    // with the note.
    if (auto* o = event.getDynamicObject())
        if (const auto* liste = o->getProperty ("gruende").getArray())
            for (const auto& g : *liste)
                gruende.add (g.toString());
    // The variant stays counted from 1 here, as gruendeEintragen() also looks its entries up from
    // 1.
    prozessor->hoersitzung().hoerGruende (feldInt (event, "angebot", 0), feldInt (event, "variante", 1), gruende,
                                          feldText (event, "notiz"));
    hoerText = {};
}

void Bruecke::beiHoerWeiter (const juce::var& event)
{
    // The mere presence of "variante" decides: with it that variant is chosen, without it the
    // offer is closed with no choice.
    if (auto* o = event.getDynamicObject(); o != nullptr && o->hasProperty ("variante"))
        prozessor->hoersitzung().hoerWaehlen (feldInt (event, "variante", 1) - 1);
    else
        prozessor->hoersitzung().angebotAbschliessen();
    beruehrt();
}
} // namespace kvo::web
