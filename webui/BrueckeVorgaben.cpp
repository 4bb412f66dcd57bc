// The values the publisher sends for keys whose builders come with their own changes: each is the
// value the page reads as "nothing there yet". A builder that lands takes its body out of here.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "webui/Bruecke.h"

namespace kvo::web
{
namespace
{
juce::var leereListe() { return juce::var (juce::Array<juce::var>()); }
juce::var leeresObjekt() { return juce::var (new juce::DynamicObject()); }
} // namespace

juce::var Bruecke::platzWerte (const char* const*, double) const
{
    return juce::var (juce::Array<juce::var> { 0, 0, 0, 0, 0 });
}

juce::var Bruecke::favoritenWert() { return leereListe(); }
juce::var Bruecke::schichtenWert() { return leereListe(); }
juce::var Bruecke::zonenWert() { return {}; }

juce::var Bruecke::schloesserWert()
{
    auto* o = new juce::DynamicObject();
    for (const char* g : { "level", "mode", "fx", "mix", "shots" })
        o->setProperty (g, false);
    return juce::var (o);
}

// No current preset file: the key is sent empty.
juce::var Bruecke::presetWert() const { return {}; }
bool Bruecke::kannUndo() const { return false; }
bool Bruecke::kannRedo() const { return false; }
bool Bruecke::klangBereit() const { return true; }
bool Bruecke::kannUpdate() const { return false; }
double Bruecke::welleStart() const { return 0.0; }
double Bruecke::welleEnde() const { return 1.0; }
void Bruecke::seitenParameter (juce::DynamicObject&, juce::DynamicObject&, juce::DynamicObject&, bool) {}
juce::var Bruecke::slotsWert (const kvo::Anzeige&) { return leereListe(); }
juce::var Bruecke::presetsWert() { return leeresObjekt(); }
juce::var Bruecke::bibliothekWert() { return leeresObjekt(); }
} // namespace kvo::web
