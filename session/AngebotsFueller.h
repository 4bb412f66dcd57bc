// The costly part of an offer record: the quality report and, when the round judges variety,
// the recipe of every variant. Built on the log writer's thread from captured immutable layers.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "session/HoerProtokoll.h"

#include "Kern/Ebenen/FertigeEbene.h"

#include <memory>
#include <vector>

/** What the filler of an offer captures when the offer is logged. */
struct AngebotsVarianten
{
    std::vector<std::shared_ptr<const kvo::rek::FertigeEbene>> varianten;  // in position order
    int vorschlagAb = 0;
    int motorModus = 0;
    int wurzel = 60;
    double rate = 48000.0;
    int wiederholtePosition = -1;       // the repeated slot, -1 when none
    std::vector<int> reihenfolge;
    bool vielfalt = false;
    std::shared_ptr<const kvo::rek::FertigeEbene> vorige;   // only with vielfalt
    bool deckeVergleich = false;
};

/** Sets `varianten` (one report per variant, numbered, with its proposal and, as asked, its
    ceiling, repetition mark and recipe placeholder) and "__roh" with the recipes' JSON. */
HoerProtokoll::Fueller rezeptEintragen (AngebotsVarianten daten);
