// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <type_traits>

#include "Kern/Rezept/PlanerVokabeln.h"

namespace kvo::rek
{
// Rows of the recipe's array blocks. Every row is a run of floats without padding, so a block is
// contiguous, row after row, and the whole recipe stays one flat run of 32-bit words.

/** One connection of the modulation matrix. */
struct MatrixZeile
{
    float an, quelle, ziel, rolle, tiefe;
};

/** Weight, layer range and granular factor of one build form. */
struct BauformZeile
{
    float gewicht, nLo, nHi, gran;
};

/** The per-mode factors of one mode: effect thresholds, build-form factors and nine items. */
struct ModusZeile
{
    float fx[anzahlEffekte];
    float bf[anzahlBauformen];
    float gran, genTempo, delay, mischen, hack, hackZuerst, tragen, vintage, pedalP;
};

/** Item numbers of a mode recipe row: 8 genes, 8 build forms, 6 colourings, then four items. */
inline constexpr int modusRezeptGen = 0;
inline constexpr int modusRezeptBauform = 8;
inline constexpr int modusRezeptFaerbung = 16;
inline constexpr int modusRezeptPumpen = 22;
inline constexpr int modusRezeptOriginal = 23;
inline constexpr int modusRezeptOktave = 24;
inline constexpr int modusRezeptDelay = 25;
inline constexpr int modusRezeptPosten = 26;

/** The mode recipe factors of one mode. */
struct ModusRezeptZeile
{
    float gen[anzahlGene];
    float bf[anzahlBauformen];
    float fb[anzahlAutomationsZiele];
    float pumpen, original, oktave, delay;

    /** Item 0..25 by its number (see modusRezeptGen ...); any other number reads as 1. */
    float wert (int item) const noexcept;
};

/** A single weight, for the rows that carry nothing else. */
struct GewichtZeile
{
    float gewicht;
};

/** First level and chance per level of the five new effects. */
struct EffektStufen
{
    float abEbene[anzahlEffekte];
    float chance[anzahlEffekte];
};

/** Ranges and shape of one copy task. */
struct AufgabenZeile
{
    float gewicht, pegel, hpMin, hpMax, tpMin, tpMax, atkMin, atkMax;
};

/** Grain settings of one grain character. */
struct KornZeile
{
    float kornMin, kornMax, dichteMin, dichteMax, streuMin, streuMax, scanMin, scanMax, ende,
        posMin, posMax, kanteMin, kanteMax, unison;
};

inline constexpr int anzahlMatrixZeilen = 16;
inline constexpr int anzahlFensterFormen = 8;

/** The recipe: every tuning value of the layer engine in one flat record of 32-bit words.

    Members are named after their descriptor keys; block rows are addressed by index and field
    (key "md.glitch.hack" is md[2].hack, "mx.10.an" is mx[10].an). The record owns nothing, so a
    copy is a plain copy of its words. Switches hold 0 or 1, counts whole numbers, both as floats;
    nothing clamps a member to its described range, readers clamp where they need it.
*/
struct MotorWerte
{
    /** Every member gets its factory value. */
    MotorWerte();

    /** Resets every described member and the factory blocks to their factory values; members
        without a descriptor outside those blocks (modus, strange, the automation lane values)
        keep theirs. */
    void werkseinstellung();

    /** Moves four effect and gene values part of the way (zutatenHalbTeil) back toward their
        earlier settings. */
    void annaehern() noexcept;

    /** The open-ceiling bundle: lifts the loudness and balance guards, switches off the rescue
        and the copy filter, lets FILTER and KREUZEN in earlier, moves the four values of
        annaehern all the way, and marks the recipe. Does nothing (and returns false) when
        deckeOffenAn is already above 0.5. */
    bool deckeOeffnen() noexcept;

    /** Sharpens a weight or chance of the layer's mode row: x ^ (1 + Staerke * (Hub - 1)). */
    float modusSchaerfen (float x) const noexcept;

    /** STRANGE factor (0.1..3) of the flip chances. */
    float strangeWurfFaktor() const noexcept;

    /** STRANGE factor (0.1..3) of amounts and weights. */
    float strangeMengeFaktor() const noexcept;

    // Rezept
    float kopien {};                         // Kopien je Ebene
    float spielraumStart {};                 // Spielraum Ebene 1
    float spielraumEnde {};                  // Spielraum Ebene 100
    float anteilOriginal {};                 // Anteil Original
    float anteilOriginalTief {};             // ... und wie er mit der Tiefe faellt
    float anteilSumme {};
    float ankerOriginal {};
    float neuWuerfeln {};
    float neuWuerfelnTief {};
    float aufgabenTausch {};
    float zutatenNeu {};
    float zutatenNeuTief {};
    float maxGranular {};

    // Rezept & Tiefe
    float granVielfaltAn {};                 // CHOR/FLAECHE: granular auch knackig und Delay
    float granVielfaltWolke {};              // CHOR/FLAECHE: Anteil Koernerwolke

    // Rezept
    float zweiGranularChance {};

    // Zutaten
    float oktavChance {};
    float oktavPlus12 {};
    float oktavMinus12 {};
    float oktavPlus24 {};
    float registerSpanne {};

    // Delay
    float delayChance {};
    float delayFbMin {};
    float delayFbMax {};
    float delayFbTief {};
    float delayMixMin {};
    float delayMixMax {};
    float vielDelayChance {};
    float vielDelayTief {};
    float vielDelayFbMin {};
    float vielDelayFbMax {};
    float vielDelayMixMin {};
    float vielDelayMixMax {};
    float pingPongAnteil {};
    float echoTiefpass {};
    float echoHochpass {};
    float echoBandpass {};

    // Versatz
    float versatzMin {};                     // Versatz min (ms)
    float versatzMaxFlach {};
    float versatzMaxTief {};
    float versatzWeitChance {};
    float versatzWeitTief {};
    float versatzWeitMin {};
    float versatzWeitMax {};
    float ankerVersatzMax {};
    float versatzRaster {};
    float arpeggioWache {};

    // Formen
    float streckenHochAnteil {};
    float streckenHochMin {};
    float streckenHochMax {};
    float streckenTiefMin {};
    float streckenTiefMax {};
    float zerhackWegMin {};
    float zerhackWegMax {};
    float zerhackStotterMin {};
    float zerhackStotterMax {};
    float zerhackWdhMin {};
    float zerhackWdhMax {};
    float zerhackLuecken {};
    float weitereFormChance {};
    float glitchChance {};

    // Laengen
    float laengeKurz {};
    float laengeNormal {};
    float kurzSchnittMin {};
    float kurzSchnittMax {};
    float kurzAusblendeMin {};
    float kurzAusblendeMax {};

    // Blenden
    float blendeSchnittMs {};                // Blende an jeder Schnittkante (ms)
    float blendeStotterMs {};
    float blendeParameterMs {};
    float blendeAnfangMs {};
    float blendeAnfangTiefMs {};
    float blendeEndeMs {};
    float nulldurchgangMs {};

    // Granular
    float oktavKornHoch {};
    float oktavKornTief {};
    float rueckKornChance {};
    float rueckKornTief {};
    float rueckKornMin {};
    float rueckKornMax {};
    float ausgleichMin {};
    float ausgleichMax {};
    float formWuerfeln {};
    float kornFormAn {};
    float kornTiefeAn {};
    float kornTiefeTempo {};
    float kornTiefeStaerke {};

    // Matrix
    float extremWelleAn {};                  // Welle auf der Extremer-Kurve
    float extremWelleTempo {};               // Ebenen bis zum Umkehrpunkt
    float extremWelleStaerke {};             // Wie stark die Welle zieht

    // Granular
    float kornUnisonAn {};
    float kornUnisonDrift {};

    // Matrix
    float mxAn {};
    float mxStaerke {};
    float mxTempo {};                        // Schritt je Ebene
    float mxHalten {};                       // Ebenen bis zum Umstecken
    float mxGleichzeitig {};                 // Verbindungen gleichzeitig

    MatrixZeile mx[anzahlMatrixZeilen] {};      // modulation matrix, connection 0..15

    // Granular
    float streuDeckel {};
    float dichteDeckel {};
    float kornMinMs {};
    float kornMaxMs {};
    float kornPerioden {};
    float kornTiefeLaenger {};
    float streuTiefeKleiner {};

    // Bewegung
    float lfoChance {};
    float lfoChanceAnker {};

    // Granular
    float granAktivAn {};
    float granAktivDb {};
    float granAktivMinS {};

    // Quellen
    float quelleLeerAn {};
    float quelleLeerDb {};

    // Auswahl
    float auswahlSpurenAn {};

    // Rauschen
    float aliasFilterAn {};
    float wowSaettTrennenAn {};
    float saettStummAn {};

    // Quellen
    float spurQuelleFrischAn {};
    float rueckfallPlatzAn {};

    // Rauschen
    float saettDriveMin {};
    float saettDriveMax {};
    float saettDeckel {};

    // Auswahl
    float waehlerNeuAn {};
    float waehlerRauschen {};
    float waehlerEinsatzMs {};
    float waehlerResonanz {};

    // Rollen
    float rolleMaxVerlustDb {};              // Rolle schneidet hoechstens weg (dB)
    float rolleStufen {};

    // Bewegung
    float lfoUeberRolle {};
    float lfoTiefeZwang {};
    float lfoFcMin {};
    float lfoFcMax {};
    float lfoTiefeMin {};
    float lfoTiefeMax {};
    float panChance {};
    float panChanceAnker {};
    float panTiefeMin {};
    float panTiefeMax {};
    float tremoloChance {};
    float tremoloChanceAnker {};
    float tremoloTiefeMin {};
    float tremoloTiefeMax {};

    // Mix
    float pegelStreuung {};
    float breiteFaktor {};
    float lagenRotation {};
    float oktavsprungChance {};

    // Waechter
    float bassWacheAn {};
    float bassUnten {};
    float bassOben {};
    float bassMaxHeben {};
    float bassMinSenken {};
    float resonanzWacheAn {};
    float resonanzGrenzeDb {};
    float matschWacheAn {};
    float matschGrenze {};
    float klickWacheAn {};
    float klickGrenze {};

    // GLITCH
    float gHackUmstellP {};
    float gHackRueckP {};
    float gHackSprungP {};
    float gHackRolle {};
    float hackRolleMinMs {};

    // Waechter
    float klickGlitchDb {};
    float tonalWacheAn {};
    float tonalKlarheit {};
    float tonalCent {};
    float ankerAehnlichkeit {};

    // Auswahl
    float andersMin {};
    float weiterMinus {};
    float vorschlaege {};
    float strafeTonal {};
    float strafeMatsch {};
    float strafeResonanz {};
    float strafeKlick {};
    float strafeAnders {};
    float strafeWeiter {};

    // Lautheit
    float zielLufs {};                       // Ziel-Lautheit (LUFS)
    float lufsToleranz {};
    float limiterDurchgaenge {};

    // Frequenz-Rollen
    float ftFaktorMin {};                    // Trennung tief: Grundton mal (min)
    float ftFaktorMax {};
    float ftMin {};
    float ftMax {};
    float fhFaktorMin {};
    float fhFaktorMax {};
    float fhMin {};
    float fhMax {};
    float ankerKoerperP {};
    float anschlagHoeheP {};
    float fahneLuftP {};
    float bassWaechter {};
    float koerperShelfDb {};

    // Zeit-Rollen
    float anschlagMsMin {};                  // Anschlag: Dauer min (ms)
    float anschlagMsMax {};
    float anschlagBlMin {};
    float anschlagBlMax {};
    float fahneSchnittMin {};
    float fahneSchnittMax {};
    float fahneEinMin {};
    float fahneEinMax {};
    float fahneFbMin {};
    float fahneFbMax {};
    float fahneMixMin {};
    float fahneMixMax {};

    // Anker
    float ankerNEins {};
    float ankerNZwei {};
    float ankerNDrei {};
    float ankerStaerke {};
    float ankerStaerkeTief {};
    float ankerAehnlich1 {};
    float ankerAehnlich100 {};

    // Effekte
    float kreuzDeckelDb {};                  // Kreuzen: Deckel fuer die Verstaerkung

    // Anker
    float gewFilter {};
    float gewWow {};
    float gewSaett {};
    float gewOktave {};
    float gewHuelle {};
    float gewDelay {};
    float gewArtBand {};
    float gewArtRoehre {};
    float gewArtTrafo {};

    // Auslese
    float dreiElternP {};
    float ankerOriginalP {};
    float gleicheAufgabeF {};
    float gleicheRolleF {};
    float gleicheLageF {};
    float anschlagF {};
    float rauschMax {};
    float matschKontrast {};
    float matschRausch {};
    float knackDb {};
    float knackMaxN {};
    float klarMin {};
    float pegelMinDb {};                     // Aussortieren: leiser als Quelle um (dB)
    float dauerMinS {};

    // Kept for the layout; nothing reads them
    float ungelesen1 = 0.14f;
    float ungelesen2 = 0.2f;
    float ungelesen3 = 0.6f;

    BauformZeile bf[anzahlBauformen] {};        // build forms SOLO..KLASSISCH

    // Without descriptor: written per order, or fixed
    std::int32_t modus = -1;                 // mode wish of one order: -1 none, 0..4 a fixed mode, 5 RANDOM
    float strange = 50.0f;                   // STRANGE value 0..100 of one order; 50 is neutral

    // Modi
    float strangeNeutral {};                 // STRANGE: neutraler Wert
    float strangeHubFx {};
    float strangeHubGen {};
    float strangeMutationP {};               // STRANGE: Gen-Mutation je Ebene
    float strangeHubWurf {};                 // STRANGE: Hub auf die Flip-Chancen
    float strangeHubMenge {};                // STRANGE: Hub auf Mengen und Gewichte
    float strangeHubFrisch {};

    ModusZeile md[anzahlRezeptModi] {};         // per-mode factors, MOVEMENT..RANDOM

    ModusRezeptZeile mr[anzahlRezeptModi] {};   // mode recipe factors, MOVEMENT..RANDOM

    // Modi-Rezept
    float modiNeuAn {};
    float mischRezeptAn {};
    float mischRezeptZahl {};
    float modiKontrast {};                   // Wie weit die Modi auseinander stehen
    float modiNeuStaerke {};
    float rezeptAlleAn {};
    float rezeptAlleStaerke {};
    float zutatenHalbAn {};
    float zutatenHalbTeil {};                // Genullte Zutaten: wie weit zurueck

    // Aufgaben
    float ersatzStummAn {};
    float ersatzStummDb {};                  // Ersatz: ab wie viel dB Abstand stumm
    float ersatzStummMax {};
    float ersatzNurNeuAn {};
    float deckeOffenAn {};                   // Die Decke oeffnen (Buendel): AN

    // Modi
    float nurRandomAn {};                    // Immer RANDOM (Modus-Wahl stillgelegt)
    float modusGewichteAn {};                // Modus-Gewichte je Ebene (0 = alt, je 20 %)

    // Vorliebe
    float vorliebeAn {};                     // Vorliebe aus seinen Presets (0 = alt)
    float vorliebeGlitch {};
    float vorliebeGlitchTuer {};
    float vorliebeOktavSchleife {};
    float vorliebeAnkerKappen {};
    float vorliebeOriginal {};
    float vorliebeBauformGlitch {};

    // Without descriptor: written per order, or fixed
    float autoAn = 0.0f;                     // automation lanes of the copies on (1) or off (0)
    float autoEinP = 0.45f;                  // chance of one automation lane
    float autoZweiP = 0.15f;                 // chance of a second lane
    float autoTiefeMin = 0.2f;               // range of a lane's depth
    float autoTiefeMax = 1.0f;
    std::int32_t autoStufenMin = 3;          // range of a lane's step count
    std::int32_t autoStufenMax = 12;
    float autoWellenMin = 0.5f;              // range of a lane's wave count
    float autoWellenMax = 4.0f;

    // Modi
    float modusGewMovement {};               // Gewicht MOVEMENT
    float modusGewAmbient {};                // Gewicht AMBIENT
    float modusGewGlitch {};                 // Gewicht GLITCH
    float modusGewBody {};                   // Gewicht BODY
    float modusGewWeird {};                  // Gewicht WEIRD
    float modusStaerke {};                   // Modus-Staerke
    float modusHub {};                       // Modus-Staerke: Hub

    // Bauformen
    float bfMinSchichten {};
    float bfMaxSchichten {};
    float bfMischP {};                       // Mischung aus zwei Bauformen
    float bfMischTeilLo {};
    float bfMischTeilHi {};
    float bfWechselP {};                     // Normaler Wechsel der Bauform
    float bfSprungP {};                      // Grosser Sprung in andere Familie
    float bfMischBleibtP {};                 // Mischung bleibt beim Bleiben
    float granPFlach {};
    float granFlachBis {};
    float granPTief {};
    float granTiefAb {};
    float granKorrektur {};                  // Korrektur (Mischungen)
    float granZweiP {};                      // Zwei Granular-Schichten

    // SOLO
    float soloOktNullP {};
    float soloOktHochP {};
    float soloKurzP {};
    float soloDelayP {};
    float soloDelayFbMin {};
    float soloDelayFbMax {};
    float soloDelayMixMin {};
    float soloDelayMixMax {};
    float soloZweiAnschlag {};
    float soloZweiOktave {};
    float soloZweiStotter {};

    // Aufgaben
    float ankerKappenP {};                   // Body kappen: wie oft eine Ebene ihn abgibt
    float spurenAbspracheAn {};
    float spurJeOneShotAn {};
    float ankerKappenKleidetAn {};
    float ankerKappenRolleAn {};
    float ankerFundamentBleibtAn {};
    float chorBehaeltTiefenAn {};

    // CHOR
    float chorCtInnenMin {};
    float chorCtInnenMax {};
    float chorCtAussenMin {};
    float chorCtAussenMax {};
    float chorAttackMin {};
    float chorAttackMax {};
    float chorVersatzMsMax {};
    float chorOktHochP {};
    float chorOktTiefP {};
    float chorDelayP {};
    float chorDropP {};
    float chorWowP {};
    float chorHaltenP {};
    float chorStreckenP {};
    float ctKorrMax {};

    // RHYTHMUS
    float gateP16 {};
    float gateP8T {};
    float gateP32 {};
    float gateAnMin {};
    float gateAnMax {};
    float gateAkzentMin {};
    float gateAkzentMax {};
    float gateAkzentP {};
    float gateBlendeMs {};
    float rhythmusGate2P {};
    float rhythmusDelay2P {};

    // BASS+GLOCKE
    float bassOktave {};                     // Bass-Schicht (Halbtoene)
    float bassTpMin {};
    float bassTpMax {};
    float glockeOktHochP {};
    float glockeMixMin {};
    float glockeMixMax {};
    float glockeTauMin {};
    float glockeTauMax {};
    float glockeHalbtoene {};

    // FLAECHE
    float flaecheAttackMin {};               // Attack min (s)
    float flaecheAttackMax {};
    float flaecheStreckMin {};
    float flaecheStreckMax {};
    float flaecheDelayP {};
    float flaecheFahneFbMin {};
    float flaecheFahneFbMax {};
    float flaecheFahneMixMin {};
    float flaecheFahneMixMax {};
    float flaecheVersatzMsMax {};
    float flaecheFahneP {};

    // GLITCH
    float glitchPegelDb {};
    float glitchZweiBausteinP {};

    GewichtZeile gb[anzahlGlitchArten] {};      // glitch building blocks

    // GLITCH
    float glitchZweiP {};
    float glitchStartMin {};
    float glitchStartMax {};
    float wirbelStueckMsMin {};
    float wirbelStueckMsMax {};
    float wirbelNLo {};
    float wirbelNHi {};
    float glitchBandMsMin {};
    float glitchBandMsMax {};
    float glitchStartMsMin {};
    float glitchStartMsMax {};

    // Waechter
    float dcGrenze {};
    float dcHz {};
    float rettungAn {};
    float ankerAnteilAn {};
    float ankerMindestAnteil {};
    float schiefWacheAn {};
    float schiefGrenzeDb {};
    float rettungVersuche {};
    float grundtonWacheAn {};
    float grundtonMin {};
    float strafeGrundton {};
    float strafeSchief {};
    float rettungAbStrafe {};
    float rettungSchichten {};
    float knackAbsDb {};

    // Lautheit
    float lautZiel {};

    // Rechnen
    float entrauschenAn {};

    // Nachstimmen
    float nachstimmAn {};
    float nachstimmCent {};
    float nachstimmQuinte {};
    float nachstimmVocoder {};

    // Rechnen
    float fadenNiedrigAn {};
    float hintergrundKerneFrei {};

    // Einsatz
    float startNetzAn {};
    float startMaxMs {};
    float startHoerDb {};
    float startBlendMs {};

    // Pedal
    float pedStreck {};                      // Strecken
    float pedEnsMs {};
    float pedEnsTiefeMs {};
    float pedEnsHz {};
    float pedEnsMix {};
    float pedTpHz {};
    float pedPumpRasterS {};
    float pedPumpTiefe {};
    float pedAnkerDb {};
    float pedBegleitDb {};

    // Glitch
    float sprungNurOktaven {};
    float wirbelStufenOktav {};

    // Vintage
    float vintAnkerDb {};
    float vintBegleitDb {};
    float vintBegleitZahl {};
    float vintStreckMin {};
    float vintStreckMax {};

    // Rechnen
    float budgetKopieMs {};

    // Tonlage
    float tonlageFundamentAn {};             // tiefste Schicht traegt
    float tonlageWacheAn {};                 // zu hohe Ebenen herunterziehen
    float tonlageMaxHalbton {};
    float tonlageMaxSchritte {};

    // Stereo
    float lageKoerperMitte {};               // Koerper in die Mitte tauschen

    // Hochpass
    float hochpassAn {};
    float hochpassHz {};
    float hochpassQ {};

    // Wachen
    float zuLeiseAbDb {};

    // Fehlerpunkte
    float fehlerWacheAn {};
    float fpKrestDb {};
    float fpSpitzeDb {};
    float fpRauschen {};
    float fpResonanz {};
    float fpKlarheit {};
    float fpEinsatzMs {};
    float fpKontrast {};
    float fpBisEbene {};

    // Stereo
    float balanceAn {};

    // Waechter
    float reverseNieElternAn {};

    // Aufgaben
    float kopieFilterAn {};
    float tauschFilterVorOktave {};

    // Waechter
    float versatzNurPassend {};

    // Aufgaben
    float schleifeVonMin {};
    float schleifeVonMax {};
    float rueckSchwanzAn {};

    // Waechter
    float rollenWacheAn {};
    float rollenWacheTerzen {};
    float frischeFuerFehlende {};
    float frischeVonVorn {};
    float herkunftSchutzAn {};
    float herkunftSchutzRest {};
    float herkunftSchutzBis {};
    float herkunftSchutzF {};

    // Aufgaben
    float ebene1JeOneShot {};
    float linienBodenDb {};
    float linienBodenHubDb {};
    float pegelNachholAn {};
    float pegelNachholMaxDb {};

    float nachholen[anzahlAufgaben] {};         // level catch-up per copy task

    // Rechnen
    float kopieFilterNurAufgabe {};

    // Waechter
    float rolleNurTeil {};

    // Aufgaben
    float umstellAuchAusserGlitch {};

    // Rechnen
    float kopieFilterGrenzeAus {};

    // Waechter
    float freqStufeAus {};
    float rettungNurSieger {};

    // Aufgaben
    float attackAusgleichAn {};
    float attackAusgleichMaxDb {};
    float attackAusgleichAbMs {};

    // Waechter
    float senkeWacheAn {};
    float senkeGrenzeMs {};
    float strafeSenke {};
    float obenWacheAn {};
    float obenGrenze {};
    float strafeOben {};

    // Stereo
    float balanceTolDb {};
    float balanceMaxDb {};

    // Tragen
    float tragenAn {};
    float tragenFensterMs {};
    float tragenStaerke {};
    float tragenMaxDb {};
    float tragenBodenDb {};

    // Lautheit
    float lautEbeneAn {};
    float lautEbeneZiel {};
    float lautEbeneMaxDb {};
    float lautEbeneMinDb {};
    float lautTrimmAn {};
    float lautTrimmMaxDb {};

    // Waechter
    float lautMaxDb {};                      // Lautheit: hoechstens verstaerken (dB)
    float stummWacheAn {};
    float stummAnteilMin {};
    float stummEffMin {};
    float pegelwegAn {};
    float leiseWacheAn {};
    float leiseAbstandDb {};
    float strafeZuLeise {};
    float strafeStumm {};

    // GLITCH
    float glitchStoppRest {};
    float glitchMindestRest {};
    float schnipselNLo {};
    float schnipselNHi {};
    float schnipselMsMin {};
    float schnipselMsMax {};
    float sprungBereichSMin {};
    float sprungBereichSMax {};
    float sprungStueckMsMin {};
    float sprungStueckMsMax {};

    // Kept for the layout; nothing reads them
    float ungelesen4 = 2.0f;

    // Auslese
    float elternEinsBeiZweiP {};
    float soloOriginalP {};

    GewichtZeile gen[anzahlGene] {};            // draw weight per gene

    // Gene
    float genDreiP {};                       // Drei Gene statt zwei
    float genTau {};                         // Wie schnell die Gene wachsen
    float genRichtP {};                      // Oktavsprung gegen das Gen umdrehen

    // Gen HELL
    float hellShelfHz {};                    // Hoehen-Regal (Hz)
    float hellShelfDb {};
    float hellTiefHz {};
    float hellTiefDb {};

    // Gen DUNKEL
    float dunkelShelfHz {};
    float dunkelShelfDb {};
    float dunkelHohlHz {};
    float dunkelHohlQ {};
    float dunkelHohlDb {};

    // Gen TIEF
    float tiefOktP {};                       // Schicht springt -12 Halbtoene
    float tiefShelfHz {};
    float tiefShelfDb {};

    // Gen METALL
    float metallNurOktaven {};
    float metallTeil1 {};
    float metallQ1 {};
    float metallDb1 {};
    float metallTeil2 {};
    float metallQ2 {};
    float metallDb2 {};
    float metallTeil3 {};
    float metallQ3 {};
    float metallDb3 {};

    // Gen RHYTHMUS
    float rhythGateP {};                     // Ein weiteres Gate je Ebene

    // Gen SWELL
    float swellAttackS {};

    // Gen BREIT
    float breitSeiteDb {};

    // Gene
    float genFxHell {};
    float genFxMetall {};
    float genFxRhythmus {};
    float genFxBreit {};
    float bassZielHell {};
    float bassZielTief {};
    float bassZielDunkel {};

    // Tiefe
    float origAnteilFlach {};                // Frisches Original auf Ebene 2
    float origAnteilTief {};
    float origBis {};
    float streckMehr {};
    float streckKuerzer {};
    float streckMin {};
    float streckMax {};
    float okt24P {};                         // Sprung um zwei Oktaven

    EffektStufen fx {};                         // first level and chance of the new effects

    // Neue Effekte
    float fxChanceFlach {};                  // Chance oben (Faktor)
    float fxChanceTief {};
    float fxMaxEbene1 {};
    float fxMaxEbene1Ab {};
    float fxMaxEbene2 {};
    float fxMaxEbene2Ab {};
    float fxMaxEbene3 {};
    float fxMaxEbene3Ab {};
    float fxMaxEbene4 {};
    float fxMaxEbene4Ab {};
    float fxMaxSchicht1 {};
    float fxMaxSchicht2 {};
    float fxMaxSchicht2Ab {};
    float fxZweiterWurfAbX {};               // Zweiter Wurf ab x

    // EAR CANDY
    float ecMixFlach {};                     // Anteil oben
    float ecMixTief {};
    float ecFbFlach {};
    float ecFbTief {};
    float ecShimFlach {};
    float ecShimTief {};
    float ecHaloFlach {};
    float ecHaloTief {};
    float ecSparkFlach {};
    float ecSparkTief {};
    float ecPlus24P {};
    float ecStackP {};
    float ecHpHz {};
    float ecModusP {};
    float ecModusZweiteAb {};
    float ecModusZweiteP {};
    float ecModusMixFlach {};
    float ecModusMixTief {};
    float ecModusFbFlach {};
    float ecModusFbTief {};
    float ecModusShimFlach {};
    float ecModusShimTief {};

    // ENSEMBLE
    float ensMsMin {};
    float ensMsMax {};
    float ensTiefeFlach {};
    float ensTiefeTief {};
    float ensMixFlach {};
    float ensMixTief {};
    float ensLpHz {};

    // FILTER
    float wahBandpassP {};
    float wahQMin {};
    float wahQMax {};
    float wahQTiefPlus {};
    float wahMixFlach {};
    float wahMixTief {};
    float wahTauMin {};
    float wahTauMax {};
    float wahLfoP {};
    float wahFMax {};

    // PUMPEN
    float pumpNieRechnen {};
    float pumpTiefeFlach {};
    float pumpTiefeTief {};
    float pumpTauMin {};
    float pumpTauMax {};
    float pumpAbMs {};

    // KREUZEN
    float kreuzMixFlach {};
    float kreuzMixTief {};
    float kreuzLifterMin {};
    float kreuzLifterMax {};

    AufgabenZeile auf[anzahlAufgaben] {};       // copy tasks

    KornZeile gran[anzahlKornCharaktere] {};    // grain characters

    float formErlaubt[anzahlFensterFormen] {};   // window forms allowed

    // Spielen
    float slotWuerfelChance {};              // Wuerfel je One-Shot-Slot: so oft spielt der Slot mit (OBERGRENZE)
    float slotWuerfelChanceMin {};
    float slotWuerfelHalte {};               // Wuerfel je Slot: ueber so viele Anschlaege haelt eine gezogene Chance
};

static_assert (sizeof (MotorWerte) == 1191 * 4, "the recipe is 1,191 words of 32 bits");
static_assert (std::is_trivially_copyable_v<MotorWerte>);
static_assert (std::is_standard_layout_v<MotorWerte>);

/** Depth curve (0..1) of one effect family at a level: a logarithmic rise over levels 1..100,
    pulled toward a triangle wave whose six families stand a sixth of a period apart. */
float extremX (const MotorWerte& werte, int ebene, int familie) noexcept;

/** Spreads a mode recipe factor away from the geometric mean of its item over the four carrying
    modes (MOVEMENT, AMBIENT, BODY, WEIRD) by modiKontrast, in the logarithm. */
float modusGewicht (const MotorWerte& werte, float x, int item) noexcept;
} // namespace kvo::rek
