// Between the page's ids and units and the processor's parameters: the page-id table, the
// conversions both ways, the page's switches and slot arrays, the change gestures and the
// settings history behind the page's undo and redo.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <vector>

class TesselAudioProcessor;

namespace kvo::web
{
struct ParameterZeile
{
    const char* seitenId;
    const char* gruppe;      // "fx", "mix" or ""
    const char* kurz;        // member of the group's object, or a top-level key
    const char* parameterId;
    double faktor;           // page value = parameter value * faktor
    int nachkomma;
    double unten, oben;      // page value limits
    double raster;           // above 0: a choice index shown as index * raster
};

// The 30 rows in their fixed order.
const std::vector<ParameterZeile>& parameterTabelle();
const ParameterZeile* zeileFuer (const juce::String& seitenId);

// The parameter's real value (normalised value clamped to 0..1); none when it does not exist.
std::optional<double> echterWert (juce::AudioProcessorValueTreeState& baum, const char* parameterId);
// The page value of a row (0 when the parameter does not exist).
double pageWert (const ParameterZeile& zeile, juce::AudioProcessorValueTreeState& baum);
// The page value of a row for a real parameter value (a stored one, say).
double seitenWertVon (const ParameterZeile& zeile, double echt);
// welleStart (istStart) or welleEnde, mirrored with reverse on, 4 decimals.
double welleSeitenwert (juce::AudioProcessorValueTreeState& baum, bool istStart);
// The five values of a slot family times multiplikator, rounded to integers (ties to even).
juce::var platzWerte (juce::AudioProcessorValueTreeState& baum, const char* const* liste, double multiplikator);

// The page type of a switch parameter ("reverse" for smp_reverse ...); empty for any other id.
juce::String schalterNameVonParameter (const juce::String& parameterId);

// A snapshot: every parameter's normalised value in the processor's order.
using Schnappschuss = std::vector<float>;

class ParameterAbbildung
{
public:
    using Uhr = std::function<double()>;

    // What the bridge lends: its state cache, status line, ready reset and the dive.
    struct Seite
    {
        std::function<void (const juce::String& schluessel, const juce::var& wert)> merke;
        std::function<void (const juce::String& schluessel)> vergiss;
        std::function<void (const juce::String& text)> hinweis;
        std::function<void()> bereit;
        std::function<bool()> hoerLaeuft;
        std::function<void()> umgebungGeaendert;
    };

    // `seitenWerte`: the bridge's last page value of each grouped row (fx, mix), by page id.
    ParameterAbbildung (TesselAudioProcessor& p, std::map<juce::String, double>& seitenWerte, Seite seite, Uhr uhr = {});
    // Ends every gesture still open.
    ~ParameterAbbildung();

    // "param" {id, wert}.
    void param (const juce::String& id, double wert);
    // "param" with id "welle.start" (istStart) or "welle.ende".
    void welleGrenze (bool istStart, double wert);
    // The six switches.
    void schalter (const juce::String& parameterId, bool an);
    // "blend", "offset", "slotWuerfel": the payload's `platz` (1..5) and its value field.
    void platzParameter (const char* const* liste, const juce::var& ereignis, const juce::String& feldname,
                         double skala);
    // "lautstaerke" {db}: -60..0 dB into the processor's overall level.
    void lautstaerke (double db);
    // "gain" {db}: the sound's output gain.
    void gain (double db);

    void gesteOeffnen (const juce::String& parameterId);
    // Ends every gesture whose last change is more than 300 ms old.
    void gestenAltern();
    bool gesteOffen() const { return ! gesten.empty(); }

    // One step of the history; `generation` is the processor's state generation.
    void einstellungenMerken (int generation);
    void einstellungUndoRedo (bool undo);
    bool kannUndo() const { return ! undoStapel.empty(); }
    bool kannRedo() const { return ! redoStapel.empty(); }

    Schnappschuss schnappschuss() const;
    bool gleich (const Schnappschuss& a, const Schnappschuss& b) const;

    static constexpr double gestenAblaufMs = 300.0;
    static constexpr double ruheMs = 400.0;
    static constexpr std::size_t verlaufTiefe = 50;

private:
    juce::RangedAudioParameter* parameterMit (const juce::String& id) const;
    void setzeEcht (juce::RangedAudioParameter& p, double wert);
    void setzeInGeste (juce::RangedAudioParameter& p, float normal);
    double jetzt() const { return uhr(); }

    TesselAudioProcessor& prozessor;
    std::map<juce::String, double>& seitenWerte;
    Seite seite;
    Uhr uhr;
    std::map<juce::String, double> gesten;
    int saatIndex = -1;

    std::optional<Schnappschuss> letzter;
    std::vector<Schnappschuss> undoStapel, redoStapel;
    Schnappschuss wartend;
    std::optional<double> wartetSeit;
    std::optional<int> generationGesehen;
};
} // namespace kvo::web
