// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <functional>
#include <vector>

#include "Kern/Ebenen/FertigeEbene.h"
#include "Kern/Ebenen/KernReserve.h"
#include "Kern/Ebenen/QuellenSicht.h"
#include "Kern/Ebenen/Rechenkontext.h"
#include "Kern/Rezept/MotorWerte.h"

namespace kvo::rek
{
/** What one copy render reads and where it writes. Every copy writes only teile[index]. */
struct RenderLauf
{
    const MotorWerte& werte;
    const FertigeEbene& ebene;                              // read: its plan
    QuellenSicht quellen;
    const std::vector<juce::AudioBuffer<float>>& elternTeile;
    const Rechenkontext& kontext;
    int wurzel;
    std::vector<juce::AudioBuffer<float>>& teile;
};

/** Renders one copy; the layer render calls it once per copy, perhaps on several threads at once.
    Tests put in their own. */
using KopieRenderer = std::function<void (const RenderLauf& lauf, int index)>;

/** Layer length in samples at the rate: lround (6 s * rate). */
int ebenenLaenge (double rate) noexcept;

/** Hardware threads a computation may spread over: the hardware count less the recipe's
    hintergrundKerneFrei (truncated, 0..8) when it runs on its own thread; at least 1. */
int verfuegbareFaeden (const Rechenkontext& kontext, const MotorWerte& werte) noexcept;

/** The calling thread's float mode (flushing of denormals), handed to the tasks it starts so
    that they compute as it does, whatever the task count. */
class Fliessmodus
{
public:
    Fliessmodus() noexcept;             // the calling thread's
    void setze() const noexcept;        // onto the calling thread

private:
    unsigned int wert = 0;
};

/** The tasks a computation may start and the reservation that holds them. */
struct Aufgabenteil
{
    KernReserve reserve;    // given back when the record goes
    int aufgaben = 1;       // below 2: the work runs on the calling thread
};

/** Up to gewollt tasks: on the calculator's own thread what the process-wide reservation of
    background threads grants (none below two free ones), off it as many as verfuegbareFaeden
    allows without a reservation. */
Aufgabenteil teileAufgaben (const Rechenkontext& kontext, const MotorWerte& werte, int gewollt) noexcept;

/** Runs arbeit (i) for i = 0..anzahl-1 on `aufgaben` asynchronous tasks that take the next index
    by atomic increment (on the calling thread, in order, when aufgaben < 2), each in the calling
    thread's float mode. Every task is waited for, in start order, before the first exception a
    task threw is raised again. Stops handing out indices once the context says to stop. */
void arbeiteVerteilt (const Rechenkontext& kontext, int aufgaben, int anzahl, const std::function<void (int)>& arbeit);

/** The buffer copy k reads: the parent copy it names, unless that is missing, 64 samples or
    shorter, or more than leerDb under lautZiel; else the one-shot at quellePlatz (with rueckfall:
    at elternteil modulo the one-shot count) when it has at least 64 samples; else none. */
const juce::AudioBuffer<float>* quelleFuer (const KopieRezept& k, const QuellenSicht& quellen,
                                            const std::vector<juce::AudioBuffer<float>>& elternTeile, float leerDb,
                                            float lautZiel, bool rueckfall) noexcept;

/** The source with the recipe's empty-source gap and lautZiel. */
const juce::AudioBuffer<float>* quelleFuer (const KopieRezept& k, const MotorWerte& werte, const QuellenSicht& quellen,
                                            const std::vector<juce::AudioBuffer<float>>& elternTeile) noexcept;

/** One copy through the copy chain, its source and crossing partner chosen here; a copy without
    a source leaves its part empty. Lowers the calling thread's priority for the copy when the
    recipe asks for it. */
void rendereKopie (const RenderLauf& lauf, int index);

/** Renders the copies of ebene.plan into teile and mixes and finishes them into klang (two
    channels, one layer length). With nurKopien (non-empty, teile already one entry per copy) only
    the listed copies are rendered again and the others kept. Background renders (kontext.aufThread)
    share the process-wide thread reservation. Returns early, unfinished, when the context says
    to stop. renderer replaces rendereKopie for tests. */
void rendereEbene (const Rechenkontext& kontext, const FertigeEbene& ebene, const MotorWerte& werte,
                   const QuellenSicht& quellen, const juce::AudioBuffer<float>& elternKlang,
                   const std::vector<juce::AudioBuffer<float>>& elternTeile, int wurzel,
                   juce::AudioBuffer<float>& klang, std::vector<juce::AudioBuffer<float>>& teile,
                   const std::vector<int>* nurKopien = nullptr, const KopieRenderer& renderer = {});
} // namespace kvo::rek
