// The parameter IDs: the one vocabulary of processor, host state, presets, dice, page and editors.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace pid
{
// Gives compile-time names to the ID strings under which erstelleParameterLayout registers the
// parameters and other code can look them up. The strings carry the prefixes tvn_, smp_, grn_, fx_
// and mix_ and are case-sensitive, as in "grn_scanNeu". The state tree stores values under these
// strings, so changing one detaches values saved under the old text, while renaming a constant
// does not. Single IDs stand in the order the layout adds them; the arrays at the end are woven in
// between.
inline constexpr const char* tvnModus = "tvn_modus";
inline constexpr const char* smpWurzel = "smp_wurzel";
inline constexpr const char* smpStart = "smp_start";
inline constexpr const char* smpEnde = "smp_ende";
inline constexpr const char* smpLoop = "smp_loop";
inline constexpr const char* smpChop = "smp_chop";
inline constexpr const char* grnPosition = "grn_position";
inline constexpr const char* grnScan = "grn_scan";
// A choice of Halten, Loop or Pendel, unlike smpEnde, which is a position from 0 to 1.
inline constexpr const char* grnEnde = "grn_ende";
inline constexpr const char* grnStreuung = "grn_streuung";
inline constexpr const char* grnKorn = "grn_korn";
inline constexpr const char* grnDichte = "grn_dichte";
inline constexpr const char* grnKante = "grn_kante";
inline constexpr const char* grnScanNeu = "grn_scanNeu";
inline constexpr const char* grnOktav = "grn_oktav";
inline constexpr const char* grnAusgleich = "grn_ausgleich";
inline constexpr const char* grnFilter = "grn_filter";
inline constexpr const char* grnZufall = "grn_zufall";
// Separate from smpMultiPunkt below: the layout has this switch on by default and that one off.
inline constexpr const char* smpMulti = "smp_multi";
inline constexpr const char* smpRr = "smp_rr";
inline constexpr const char* fxSaettigung = "fx_saettigung";
inline constexpr const char* fxGuete = "fx_guete";
inline constexpr const char* fxChorus = "fx_chorus";
inline constexpr const char* fxChroma = "fx_chroma";
inline constexpr const char* fxDelay = "fx_delay";
inline constexpr const char* fxDelayZeit = "fx_delayZeit";
inline constexpr const char* fxDelayRueck = "fx_delayRueck";
inline constexpr const char* fxHall = "fx_hall";
inline constexpr const char* fxHallGroesse = "fx_hallGroesse";
inline constexpr const char* mixAttack = "mix_attack";
inline constexpr const char* mixDecay = "mix_decay";
inline constexpr const char* mixSustain = "mix_sustain";
inline constexpr const char* mixRelease = "mix_release";
inline constexpr const char* mixJeTaste = "mix_jeTaste";
inline constexpr const char* mixHochpass = "mix_hochpass";
inline constexpr const char* mixTief = "mix_tief";
inline constexpr const char* mixHoehen = "mix_hoehen";
// A level in decibels, whereas mixKomp after it is a ratio from 1 to 20.
inline constexpr const char* mixKompSchwelle = "mix_kompSchwelle";
inline constexpr const char* mixKomp = "mix_komp";
inline constexpr const char* tvnTakte = "tvn_takte";
inline constexpr const char* tvnPegel = "tvn_pegel";
inline constexpr const char* tvnSaat = "tvn_saat";
// Picks one of six modes, from GLITCH to WEIRD; tvnModus chooses between Sampler and Granular.
inline constexpr const char* tvnVornaModus = "tvn_vornaModus";
inline constexpr const char* tvnStrange = "tvn_strange";
inline constexpr const char* smpReverse = "smp_reverse";
inline constexpr const char* smpMultiPunkt = "smp_multiPunkt";
inline constexpr const char* mixTiefpass = "mix_tiefpass";
inline constexpr const char* mixHochpassQ = "mix_hochpassQ";
inline constexpr const char* mixTiefpassQ = "mix_tiefpassQ";
inline constexpr const char* tvnGlide = "tvn_glide";
inline constexpr const char* tvnBendBereich = "tvn_bendBereich";
// A time of 3 to 10 ms, not to be confused with the smpBlend amounts from 0 to 1.
inline constexpr const char* smpMpBlende = "smp_mpBlende";
inline constexpr const char* tvnSync = "tvn_sync";
inline constexpr const char* tvnTempo = "tvn_tempo";
inline constexpr const char* smpOktave = "smp_oktave";
inline constexpr const char* smpVibrato = "smp_vibrato";
inline constexpr const char* tvnEvolve = "tvn_evolve";
inline constexpr const char* fxDelayPingPong = "fx_delayPingPong";
inline constexpr const char* tvnChaos = "tvn_chaos";
inline constexpr const char* smpLayer = "smp_layer";

// The five-slot families, indexed by slot 0..4 (shown as 1..5).
inline constexpr const char* smpBlend[5] { "smp_blend1", "smp_blend2", "smp_blend3", "smp_blend4", "smp_blend5" };
// The layout adds these alternating with smpBlend, slot by slot.
inline constexpr const char* smpOffset[5] { "smp_offset1", "smp_offset2", "smp_offset3", "smp_offset4", "smp_offset5" };
// Registered well after the other two slot families, just before smpLayer.
inline constexpr const char* smpSlotWuerfel[5] { "smp_slotWuerfel1", "smp_slotWuerfel2", "smp_slotWuerfel3",
                                                 "smp_slotWuerfel4", "smp_slotWuerfel5" };

// The two bell bands, indexed by band 0..1.
inline constexpr const char* mixGlockeHz[2] { "mix_glocke1Hz", "mix_glocke2Hz" };
// The index must match mixGlockeHz and mixGlockeQ: entry 0 of all three describes the same band.
inline constexpr const char* mixGlockeDb[2] { "mix_glocke1Db", "mix_glocke2Db" };
inline constexpr const char* mixGlockeQ[2] { "mix_glocke1Q", "mix_glocke2Q" };

// Kept by hand: 60 single IDs, 3 families of 5 and 3 of 2 give 60 + 15 + 6 = 81. Adding an ID
// means raising this and adding it to the layout.
inline constexpr int anzahl = 81;
} // namespace pid
