// The bridge's parameter commands and the keys they publish: page values, the slot arrays, the
// waveform range, the switches, level and gain, and the settings undo and redo.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "webui/Bruecke.h"

#include "processor/ParameterIds.h"
#include "processor/PluginProcessor.h"

#include <cmath>

namespace kvo::web
{
// Carries parameter values both ways between the page and the processor. On the way out,
// seitenParameter walks the parameter table and leaves out grouped values the page already has,
// with seitenWerte as its memory of what was last written. On the way in, the command handlers
// read the page's message, with a fallback for missing fields, and pass the request on to
// abbildung, which also answers whether undo and redo are possible.
juce::var Bruecke::platzWerte (const char* const* ids, double faktor) const
{
    return kvo::web::platzWerte (prozessor->parameter(), ids, faktor);
}

double Bruecke::welleStart() const { return welleSeitenwert (prozessor->parameter(), true); }
double Bruecke::welleEnde() const { return welleSeitenwert (prozessor->parameter(), false); }
bool Bruecke::kannUndo() const { return abbildung.kannUndo(); }
bool Bruecke::kannRedo() const { return abbildung.kannRedo(); }

void Bruecke::seitenParameter (juce::DynamicObject& o, juce::DynamicObject& fx, juce::DynamicObject& mix, bool voll)
{
    for (const auto& zeile : parameterTabelle())
    {
        const double wert = pageWert (zeile, prozessor->parameter());
        const juce::String gruppe (zeile.gruppe);
        // Rows without a group go through schluesselSetzen and skip the seitenWerte memory below.
        if (gruppe.isEmpty())
        {
            schluesselSetzen (o, zeile.kurz, wert, voll);
            continue;
        }
        const auto it = seitenWerte.find (zeile.seitenId);
        // The comparison is with the value last written to a message, so tiny drifts add up until
        // they pass 1e-9. With 0.5 stored, 0.5 is left out and 0.51 is written; voll writes it
        // regardless.
        if (voll || it == seitenWerte.end() || std::abs (it->second - wert) > 1e-9)
        {
            seitenWerte[zeile.seitenId] = wert;
            (gruppe == "fx" ? fx : mix).setProperty (zeile.kurz, wert);
        }
    }
}

void Bruecke::beiParam (const juce::var& e)
{
    abbildung.param (feldText (e, "id"), feldZahl (e, "wert", 0.0));
}

void Bruecke::beiBlend (const juce::var& e) { abbildung.platzParameter (pid::smpBlend, e, "wert", 0.01); }
void Bruecke::beiSlotWuerfel (const juce::var& e) { abbildung.platzParameter (pid::smpSlotWuerfel, e, "an", 1.0); }
void Bruecke::beiOffset (const juce::var& e) { abbildung.platzParameter (pid::smpOffset, e, "ms", 1.0); }
// One call serves both directions: true undoes, false redoes.
void Bruecke::beiEinstellungUndo (const juce::var&) { abbildung.einstellungUndoRedo (true); }
void Bruecke::beiEinstellungRedo (const juce::var&) { abbildung.einstellungUndoRedo (false); }
void Bruecke::beiLautstaerke (const juce::var& e) { abbildung.lautstaerke (feldZahl (e, "db", 0.0)); }
void Bruecke::beiGain (const juce::var& e) { abbildung.gain (feldZahl (e, "db", 0.0)); }
void Bruecke::beiReverse (const juce::var& e) { abbildung.schalter (pid::smpReverse, feldBool (e, "an", false)); }
void Bruecke::beiLoop (const juce::var& e) { abbildung.schalter (pid::smpLoop, feldBool (e, "an", false)); }
void Bruecke::beiMultiPoint (const juce::var& e) { abbildung.schalter (pid::smpMultiPunkt, feldBool (e, "an", false)); }
void Bruecke::beiMultilevel (const juce::var& e) { abbildung.schalter (pid::smpMulti, feldBool (e, "an", false)); }
void Bruecke::beiLayer (const juce::var& e) { abbildung.schalter (pid::smpLayer, feldBool (e, "an", false)); }
// Sync falls back to on when the field is missing, while the other switches fall back to off.
void Bruecke::beiSync (const juce::var& e) { abbildung.schalter (pid::tvnSync, feldBool (e, "an", true)); }
} // namespace kvo::web
