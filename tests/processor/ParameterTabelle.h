// The 81 parameters as the host must see them, row by row in layout order.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>

namespace parametertabelle
{
// Constant data without any logic: the array zeilen lists one row per parameter, and its row order
// is as much part of the expectation as the values in it. Art says how the numbers of a row are
// meant, and Zeile gives the four kinds one common layout of plain floats, so a comparison can
// walk the array by index and treat the rows alike. Being inline constexpr, the table can be
// included by several test sources without a second definition.
enum class Art
{
    // Chosen by index, so von is 0 and bis is the last index: grn_ende with 0 to 2 has three
    // options. The option texts are not part of the table.
    wahl,
    // Whole numbers, with step 1 and skew 1 in each such row. The range may start below zero:
    // smp_oktave runs from -3 to 3 and so has seven values.
    ganz,
    // The numbers are always 0 to 1 in steps of 1, the same as for a choice with two options such
    // as tvn_modus. The kind is what tells the two apart.
    schalter,
    // The one kind whose rows use a skew other than 1 or a step below 1.
    zahl
};

// Rows are filled by position, so the field order here must match the order in the initialisers.
// Five floats stand in a row: swapping two of them still compiles and silently changes what the
// table expects.
struct Zeile
{
    // Points to a string literal, which lives as long as the program. Compare the text, not the
    // pointer.
    const char* id;
    Art art;
    // Umlauts are written out in ASCII (Saettigung, Rueckgang), so a comparison with the host's
    // name has to use exactly this spelling.
    const char* name;
    // Both ends belong to the range. The skew is meant as in JUCE's NormalisableRange: 1 is
    // linear, and a value below 1 gives the low end more of the travel. With 0.3 over 0 to 5000,
    // as for mix_attack, the middle of the travel lies near 496.
    float von, bis, schritt, schiefe;
    // Not normalised, unlike what a JUCE parameter returns from getValue(), so convert before
    // comparing: tvn_saat with 1234 in 0 to 9999 is about 0.1234 normalised.
    float vorgabe;      // plain value; choice index for choices, 0 or 1 for switches
    // False in a single row, tvn_bendBereich.
    bool automatisierbar;
};

// The size and the rows have to change together. One row too many does not compile, but one too
// few does: the last element is then zero-filled, with null pointers for id and name. Do not sort
// by prefix either, since groups are split on purpose of the order: tvn_takte follows the mix_
// rows, and smp_reverse comes later still.
inline constexpr std::array<Zeile, 81> zeilen { {
    { "tvn_modus", Art::wahl, "Modus", 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, true },
    { "smp_wurzel", Art::ganz, "Wurzelton", 0.0f, 127.0f, 1.0f, 1.0f, 60.0f, true },
    { "smp_start", Art::zahl, "Start", 0.0f, 1.0f, 0.001f, 1.0f, 0.0f, true },
    { "smp_ende", Art::zahl, "Ende", 0.0f, 1.0f, 0.001f, 1.0f, 1.0f, true },
    { "smp_loop", Art::schalter, "Loop", 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, true },
    { "smp_chop", Art::schalter, "Chop", 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, true },
    { "grn_position", Art::zahl, "Position", 0.0f, 1.0f, 0.001f, 1.0f, 0.05f, true },
    { "grn_scan", Art::zahl, "Scan", -2.0f, 2.0f, 0.01f, 1.0f, 0.5f, true },
    { "grn_ende", Art::wahl, "Am Ende", 0.0f, 2.0f, 1.0f, 1.0f, 2.0f, true },
    { "grn_streuung", Art::zahl, "Streuung", 0.0f, 0.5f, 0.001f, 1.0f, 0.05f, true },
    { "grn_korn", Art::zahl, "Korn", 20.0f, 500.0f, 0.1f, 0.4f, 150.0f, true },
    { "grn_dichte", Art::zahl, "Dichte", 0.25f, 16.0f, 0.01f, 0.4f, 0.9f, true },
    { "grn_kante", Art::zahl, "Kante", 0.0f, 1.0f, 0.001f, 1.0f, 0.4f, true },
    { "grn_scanNeu", Art::schalter, "Je Anschlag neu", 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, true },
    { "grn_oktav", Art::zahl, "Oktav-Funkeln", 0.0f, 1.0f, 0.001f, 1.0f, 0.25f, true },
    { "grn_ausgleich", Art::zahl, "Ausgleich", 0.0f, 1.0f, 0.001f, 1.0f, 1.0f, true },
    { "grn_filter", Art::zahl, "Tiefpass je Korn", 0.0f, 18000.0f, 1.0f, 0.3f, 0.0f, true },
    { "grn_zufall", Art::zahl, "Zufall je Korn", 0.0f, 1.0f, 0.001f, 1.0f, 0.5f, true },
    { "smp_multi", Art::schalter, "Multi", 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, true },
    { "smp_rr", Art::schalter, "Round Robin", 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, true },
    { "fx_saettigung", Art::zahl, "Saettigung", 0.0f, 1.0f, 0.001f, 1.0f, 0.0f, true },
    { "fx_guete", Art::wahl, "Saettigung: Guete", 0.0f, 2.0f, 1.0f, 1.0f, 0.0f, true },
    { "fx_chorus", Art::zahl, "Chorus", 0.0f, 1.0f, 0.001f, 1.0f, 0.0f, true },
    { "fx_chroma", Art::zahl, "Chroma", -1.0f, 1.0f, 0.001f, 1.0f, 0.0f, true },
    { "fx_delay", Art::zahl, "Delay", 0.0f, 1.0f, 0.001f, 1.0f, 0.0f, true },
    { "fx_delayZeit", Art::wahl, "Echozeit", 0.0f, 4.0f, 1.0f, 1.0f, 2.0f, true },
    { "fx_delayRueck", Art::zahl, "Rueckgang", 0.0f, 0.9f, 0.001f, 1.0f, 0.35f, true },
    { "fx_hall", Art::zahl, "Hall", 0.0f, 1.0f, 0.001f, 1.0f, 0.0f, true },
    { "fx_hallGroesse", Art::zahl, "Raum", 0.0f, 1.0f, 0.001f, 1.0f, 0.5f, true },
    { "mix_attack", Art::zahl, "Attack", 0.0f, 5000.0f, 0.1f, 0.3f, 0.0f, true },
    { "mix_decay", Art::zahl, "Decay", 0.0f, 5000.0f, 0.1f, 0.3f, 0.0f, true },
    { "mix_sustain", Art::zahl, "Sustain", 0.0f, 1.0f, 0.001f, 1.0f, 1.0f, true },
    { "mix_release", Art::zahl, "Release", 2.0f, 5000.0f, 0.1f, 0.3f, 50.0f, true },
    { "mix_jeTaste", Art::schalter, "je Taste", 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, true },
    { "mix_hochpass", Art::zahl, "Hochpass", 0.0f, 20000.0f, 1.0f, 0.2f, 0.0f, true },
    { "mix_tief", Art::zahl, "Tief", -24.0f, 12.0f, 0.1f, 1.0f, 0.0f, true },
    { "mix_hoehen", Art::zahl, "Hoehen", -24.0f, 12.0f, 0.1f, 1.0f, 0.0f, true },
    { "mix_kompSchwelle", Art::zahl, "Schwelle", -48.0f, 0.0f, 0.1f, 1.0f, -18.0f, true },
    { "mix_komp", Art::zahl, "Kompressor", 1.0f, 20.0f, 0.1f, 0.4f, 1.0f, true },
    { "tvn_takte", Art::wahl, "Takte", 0.0f, 3.0f, 1.0f, 1.0f, 1.0f, true },
    { "tvn_pegel", Art::zahl, "Pegel", -24.0f, 12.0f, 0.1f, 1.0f, 0.0f, true },
    { "tvn_saat", Art::ganz, "Startwert", 0.0f, 9999.0f, 1.0f, 1.0f, 1234.0f, true },
    { "tvn_vornaModus", Art::wahl, "Modus VORNA", 0.0f, 5.0f, 1.0f, 1.0f, 2.0f, true },
    { "tvn_strange", Art::ganz, "STRANGE", 0.0f, 100.0f, 1.0f, 1.0f, 50.0f, true },
    { "smp_reverse", Art::schalter, "Reverse", 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, true },
    { "smp_multiPunkt", Art::schalter, "Multi-Point", 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, true },
    { "mix_tiefpass", Art::zahl, "Tiefpass", 20.0f, 20000.0f, 1.0f, 0.25f, 20000.0f, true },
    { "mix_hochpassQ", Art::zahl, "Hochpass Resonanz", 0.707f, 6.0f, 0.001f, 0.5f, 0.707f, true },
    { "mix_tiefpassQ", Art::zahl, "Tiefpass Resonanz", 0.707f, 6.0f, 0.001f, 0.5f, 0.707f, true },
    { "tvn_glide", Art::zahl, "Glide", 0.0f, 1.0f, 0.001f, 1.0f, 0.0f, true },
    { "tvn_bendBereich", Art::ganz, "Pitch-Bend Bereich", 1.0f, 24.0f, 1.0f, 1.0f, 12.0f, false },
    { "smp_mpBlende", Art::zahl, "Multi-Point Blende", 3.0f, 10.0f, 0.1f, 1.0f, 5.0f, true },
    { "smp_blend1", Art::zahl, "Blend 1", 0.0f, 1.0f, 0.05f, 1.0f, 0.0f, true },
    { "smp_offset1", Art::zahl, "Offset 1", 0.0f, 500.0f, 10.0f, 1.0f, 0.0f, true },
    { "smp_blend2", Art::zahl, "Blend 2", 0.0f, 1.0f, 0.05f, 1.0f, 0.0f, true },
    { "smp_offset2", Art::zahl, "Offset 2", 0.0f, 500.0f, 10.0f, 1.0f, 0.0f, true },
    { "smp_blend3", Art::zahl, "Blend 3", 0.0f, 1.0f, 0.05f, 1.0f, 0.0f, true },
    { "smp_offset3", Art::zahl, "Offset 3", 0.0f, 500.0f, 10.0f, 1.0f, 0.0f, true },
    { "smp_blend4", Art::zahl, "Blend 4", 0.0f, 1.0f, 0.05f, 1.0f, 0.0f, true },
    { "smp_offset4", Art::zahl, "Offset 4", 0.0f, 500.0f, 10.0f, 1.0f, 0.0f, true },
    { "smp_blend5", Art::zahl, "Blend 5", 0.0f, 1.0f, 0.05f, 1.0f, 0.0f, true },
    { "smp_offset5", Art::zahl, "Offset 5", 0.0f, 500.0f, 10.0f, 1.0f, 0.0f, true },
    { "tvn_sync", Art::schalter, "Sync", 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, true },
    { "tvn_tempo", Art::zahl, "Tempo (ohne DAW)", 40.0f, 240.0f, 0.1f, 1.0f, 120.0f, true },
    { "smp_oktave", Art::ganz, "Oktave", -3.0f, 3.0f, 1.0f, 1.0f, 0.0f, true },
    { "smp_vibrato", Art::zahl, "Vibrato", 0.0f, 1.0f, 0.001f, 1.0f, 0.0f, true },
    { "tvn_evolve", Art::schalter, "EVOLVE (MIDI/Automation)", 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, true },
    { "fx_delayPingPong", Art::schalter, "Delay Ping-Pong", 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, true },
    { "mix_glocke1Hz", Art::zahl, "Glocke 1 Frequenz", 20.0f, 20000.0f, 1.0f, 0.25f, 250.0f, true },
    { "mix_glocke1Db", Art::zahl, "Glocke 1 Gain", -18.0f, 18.0f, 0.1f, 1.0f, 0.0f, true },
    { "mix_glocke1Q", Art::zahl, "Glocke 1 Guete", 0.3f, 8.0f, 0.01f, 0.5f, 1.2f, true },
    { "mix_glocke2Hz", Art::zahl, "Glocke 2 Frequenz", 20.0f, 20000.0f, 1.0f, 0.25f, 3000.0f, true },
    { "mix_glocke2Db", Art::zahl, "Glocke 2 Gain", -18.0f, 18.0f, 0.1f, 1.0f, 0.0f, true },
    { "mix_glocke2Q", Art::zahl, "Glocke 2 Guete", 0.3f, 8.0f, 0.01f, 0.5f, 1.2f, true },
    { "tvn_chaos", Art::zahl, "Chaos", 0.0f, 1.0f, 0.001f, 1.0f, 0.0f, true },
    { "smp_slotWuerfel1", Art::schalter, "Dice 1", 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, true },
    { "smp_slotWuerfel2", Art::schalter, "Dice 2", 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, true },
    { "smp_slotWuerfel3", Art::schalter, "Dice 3", 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, true },
    { "smp_slotWuerfel4", Art::schalter, "Dice 4", 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, true },
    { "smp_slotWuerfel5", Art::schalter, "Dice 5", 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, true },
    { "smp_layer", Art::schalter, "Layer", 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, true },
} };
} // namespace parametertabelle
