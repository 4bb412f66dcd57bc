// A prepared processor and one-shot files written by the test, for the sound hand-over tests.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <gtest/gtest.h>

#include "content/OneShotTesthilfe.h"
#include "processor/ParameterIds.h"
#include "processor/PluginProcessor.h"
#include "support/Testsignale.h"
#include "support/Zeitgrenze.h"

#include <memory>

namespace testhilfe
{
inline void laufeNachrichten (int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }

// Runs the message loop until the processor's timer has passed its wake-ups on and their tasks have
// run: a wake-up of the click detector's, passed on last in the same pass, marks it.
inline testing::AssertionResult weckerDurch (TesselAudioProcessor& p)
{
    bool gelaufen = false;
    auto aufgabe = std::move (p.knacksWecker().aufgabe);
    p.knacksWecker().aufgabe = [&gelaufen] { gelaufen = true; };
    p.knacksWecker().wecken();
    auto r = warteMitNachrichten ("a pass of the processor's timer", [&] { return gelaufen; }, warteGrenzeMs (2000.0));
    p.knacksWecker().aufgabe = std::move (aufgabe);
    return r;
}

struct KlangAufbau
{
    explicit KlangAufbau (double abtast = 48000.0) : rate (abtast)
    {
        p = std::make_unique<TesselAudioProcessor>();
        p->prepareToPlay (rate, 512);
    }

    void setze (const char* id, float wert)
    {
        auto* par = p->parameter().getParameter (id);
        ASSERT_NE (par, nullptr) << id;
        par->setValueNotifyingHost (par->convertTo0to1 (wert));
    }

    // A sine file (1.5 s unless told) in the temporary folder.
    juce::File datei (const juce::String& name, float pegel = 0.5f, double hz = 440.0, int frames = 72000)
    {
        auto f = ordner.datei (name);
        EXPECT_TRUE (schreibeAudio (f, sinus (hz, rate, frames, pegel), rate));
        return f;
    }

    void laden (int slot, const juce::File& f)
    {
        juce::String fehler;
        ASSERT_TRUE (p->klangUebergabe().platzLaden (f, fehler, slot)) << fehler;
    }

    juce::String name (int slot) const
    {
        const auto d = p->stimmen().klangIn (slot);
        return d != nullptr ? d->name : juce::String ("<leer>");
    }

    double rate;
    TempOrdner ordner;
    std::unique_ptr<TesselAudioProcessor> p;
};
} // namespace testhilfe
