// Every output unit, both voices and the whole chain with hostile settings: the first byte picks
// the subject, the next the host rate, then blocks of setter calls with any floats (NaN,
// infinities, huge, denormal) alternate with processing a -12 dBFS tone. Then valid values
// return; from the second block after that the output must be finite. Sanitizer reports (a
// float-to-int of NaN, an out-of-bounds read) end the run on their own.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "Bytes.h"

#include "Kern/Effekte/AusgangsKette.h"
#include "Kern/Effekte/Bandrauschen.h"
#include "Kern/Effekte/Gleichlauf.h"
#include "Kern/Effekte/SaettigerStufe.h"
#include "Kern/Stimmen/Pufferpruefung.h"

#include <array>
#include <cmath>
#include <functional>
#include <memory>

namespace
{
// Feeds one freshly built audio unit per input with settings drawn from the input bytes, then
// tests whether it recovers. Small adapters put units with different call signatures behind
// feindlich, gueltig and verarbeite, and a table of factories turns the first byte into one of
// them. All draws come from one shared reader, so their order and number decide what the later
// bytes mean. Each adapter prepares its unit in the constructor, before the first setter; the
// entry function then alternates settings and blocks, calls gueltig once and checks the last three
// blocks.
constexpr int block = 256;
// Indexed by the second byte modulo 8, so byte 13 gives index 5 and 48000.0. Reordering the list
// changes what stored inputs run.
constexpr std::array<double, 8> raten { 8000.0, 11025.0, 16000.0, 22050.0, 44100.0, 48000.0, 96000.0, 192000.0 };

// A sound for the voices: a sine at half scale.
juce::AudioBuffer<float> klang (int kanaele, int frames, float schritt)
{
    // The constructor leaves the samples uninitialised; the loops below write every one. The
    // argument schritt is radians per frame: 0.05 at 48000 Hz is a tone of about 382 Hz.
    juce::AudioBuffer<float> b (kanaele, frames);
    for (int k = 0; k < kanaele; ++k)
        for (int i = 0; i < frames; ++i)
            b.setSample (k, i, 0.5f * std::sin (schritt * static_cast<float> (i)));
    return b;
}

// One subject: prepares itself, takes hostile or valid settings, processes a block in place.
struct Pruefling
{
    // The entry function deletes adapters through a pointer to this base, which is undefined
    // without a virtual destructor.
    virtual ~Pruefling() = default;
    // Draws from b on each call and may leave part of the unit untouched, for example when a drawn
    // switch skips a setter.
    virtual void feindlich (fuzz::Bytes& b) = 0;
    // Takes no bytes, so the recovery phase is the same for every input. A setting it does not
    // name keeps its last hostile value into the final check.
    virtual void gueltig() = 0;
    virtual void verarbeite (juce::AudioBuffer<float>& p) = 0;
};

struct ChorusP final : Pruefling
{
    Chorus u;
    explicit ChorusP (double r) { u.bereite (r); }
    void feindlich (fuzz::Bytes& b) override { u.setMixZiel (b.zahl (0.0f, 1.0f)); }
    void gueltig() override { u.setMixZiel (0.5f); }
    void verarbeite (juce::AudioBuffer<float>& p) override { u.verarbeite (p); }
};

struct EchoP final : Pruefling
{
    Echo u;
    // The unit does not hold the delay time; it is an argument of every verarbeite call. Either
    // feindlich or gueltig replaces this start value before the first block.
    double ms = 500.0;
    explicit EchoP (double r) { u.bereite (r, 2); }
    void feindlich (fuzz::Bytes& b) override
    {
        u.setRueckkopplungZiel (b.zahl (0.0f, 0.98f));
        u.setMixZiel (b.zahl (0.0f, 1.0f));
        u.setPingPong (b.schalter());
        // The time comes either from Echo::zeitMs, fed with a drawn integer and number, or
        // straight from the bytes.
        ms = b.schalter() ? Echo::zeitMs (b.ganz (-3, 8), b.zahlD (20.0, 400.0)) : b.zahlD (20.0, 2000.0);
    }
    // Ping-pong is not reset here: the last drawn switch stays on or off, and the output must be
    // finite either way.
    void gueltig() override
    {
        u.setRueckkopplungZiel (0.5f);
        u.setMixZiel (0.4f);
        ms = 375.0;
    }
    void verarbeite (juce::AudioBuffer<float>& p) override { u.verarbeite (p, ms); }
};

struct HallP final : Pruefling
{
    Hall u;
    explicit HallP (double r) { u.bereite (r); }
    void feindlich (fuzz::Bytes& b) override
    {
        u.setMixZiel (b.zahl (0.0f, 1.0f));
        u.setGroesseZiel (b.zahl (0.0f, 1.0f));
        // A second way to set the size, taken on some calls. Since gueltig calls setGroesseZiel
        // alone, a value left by setGroesse has to be overcome through the target.
        if (b.schalter())
            u.setGroesse (b.zahl (0.0f, 1.0f));
    }
    void gueltig() override
    {
        u.setMixZiel (0.4f);
        u.setGroesseZiel (0.6f);
    }
    void verarbeite (juce::AudioBuffer<float>& p) override { u.verarbeite (p); }
};

struct SaettigerP final : Pruefling
{
    kvo::Saettiger u;
    explicit SaettigerP (double r) { u.bereite (r, block, 2); }
    void feindlich (fuzz::Bytes& b) override
    {
        // These are assigned directly instead of going through setters, so bad values meet the
        // unit when it processes. The integer range from -2 to 6 lies around the 2 that gueltig
        // sets.
        u.menge = b.zahl (0.0f, 1.0f);
        u.ausgleichZiel = b.zahl (0.0f, 1.0f);
        u.ueberabtastung = b.ganz (-2, 6);
    }
    void gueltig() override
    {
        u.menge = 0.6f;
        u.ausgleichZiel = 1.0f;
        u.ueberabtastung = 2;
    }
    void verarbeite (juce::AudioBuffer<float>& p) override { u.verarbeite (p); }
};

struct StufeP final : Pruefling
{
    kvo::SaettigerStufe u;
    explicit StufeP (double r) { u.bereite (r, block, 2); }
    void feindlich (fuzz::Bytes& b) override
    {
        // A reference, so the assignments change the unit's own settings; a copy would leave the
        // unit on its defaults.
        auto& e = u.einstellungen;
        e.an = b.schalter();
        e.kurve = b.ganz (-2, 5);
        e.antrieb = b.zahl (0.0f, 1.0f);
        e.vorspannung = b.zahl (0.0f, 1.0f);
        e.mischung = b.zahl (0.0f, 1.0f);
        e.ausgangDb = b.zahl (-12.0f, 12.0f);
        e.tiefTrennung = b.zahl (0.0f, 500.0f);
        e.ton = b.zahl (200.0f, 20000.0f);
        e.bandMenge = b.zahl (0.0f, 1.0f);
        e.wow = b.zahl (0.0f, 1.0f);
        e.flattern = b.zahl (0.0f, 1.0f);
        e.tempo = b.zahl (0.25f, 3.0f);
        e.hiss = b.zahl (0.0f, 1.0f);
        e.crackle = b.zahl (0.0f, 1.0f);
        e.ueberabtastung = b.ganz (-2, 6);
        // Called apart from the settings and on some rounds alone, so the factor can disagree with
        // e.ueberabtastung. The return to valid values goes through einstellungen and does not
        // call setFaktor.
        if (b.schalter())
            u.setFaktor (b.ganz (-2, 5));
    }
    void gueltig() override
    {
        // Resets the whole structure first. The fields not named below, wow and ton among them,
        // would otherwise carry a NaN from the hostile rounds into the final check.
        u.einstellungen = {};
        u.einstellungen.an = true;
        u.einstellungen.bandMenge = 0.5f;
        u.einstellungen.hiss = 0.2f;
        u.einstellungen.crackle = 0.2f;
    }
    void verarbeite (juce::AudioBuffer<float>& p) override { u.verarbeite (p); }
};

struct EntzerrerP final : Pruefling
{
    kvo::Entzerrer u;
    explicit EntzerrerP (double r) { u.bereite (r, 2); }
    void feindlich (fuzz::Bytes& b) override
    {
        u.setWerte (b.zahl (0.0f, 500.0f), b.zahl (-12.0f, 12.0f), b.zahl (-12.0f, 12.0f));
    }
    void gueltig() override { u.setWerte (30.0f, 4.0f, -4.0f); }
    void verarbeite (juce::AudioBuffer<float>& p) override { u.verarbeite (p); }
};

struct FilterpaarP final : Pruefling
{
    Filterpaar u;
    explicit FilterpaarP (double r) { u.bereite (r, 2); }
    void feindlich (fuzz::Bytes& b) override
    {
        // The first argument is the unit's own section to be changed; the high-pass and the
        // low-pass share one setter.
        u.setGrenze (u.hochpass, b.schalter(), b.zahl (0.0f, 2000.0f), b.zahl (0.1f, 10.0f));
        u.setGrenze (u.tiefpass, b.schalter(), b.zahl (200.0f, 20000.0f), b.zahl (0.1f, 10.0f));
        // The counter g only repeats the call. The bell index is drawn from -1 to 2, so it can
        // miss the two bells 0 and 1 that gueltig sets, or hit the same one twice.
        for (int g = 0; g < 2; ++g)
            u.setGlocke (b.ganz (-1, 2), b.zahl (20.0f, 20000.0f), b.zahl (-24.0f, 24.0f), b.zahl (0.1f, 10.0f));
    }
    void gueltig() override
    {
        u.setGrenze (u.hochpass, true, 80.0f, 0.707f);
        u.setGrenze (u.tiefpass, true, 8000.0f, 0.707f);
        u.setGlocke (0, 1000.0f, 6.0f, 1.2f);
        u.setGlocke (1, 3000.0f, -6.0f, 1.2f);
    }
    void verarbeite (juce::AudioBuffer<float>& p) override { u.verarbeite (p); }
};

struct BegrenzerP final : Pruefling
{
    kvo::Begrenzer u;
    explicit BegrenzerP (double r) { u.bereite (r, 2); }
    void feindlich (fuzz::Bytes& b) override
    {
        u.setAusgangsPegel (b.zahl (0.0f, 16.0f));
        u.schwelle = b.zahl (0.004f, 1.0f);
        u.verhaeltnis = b.zahl (1.0f, 20.0f);
    }
    void gueltig() override
    {
        u.setAusgangsPegel (2.0f);
        u.schwelle = 0.5f;
        u.verhaeltnis = 4.0f;
    }
    void verarbeite (juce::AudioBuffer<float>& p) override { u.verarbeite (p); }
};

struct BandrauschenP final : Pruefling
{
    kvo::Bandrauschen u;
    explicit BandrauschenP (double r) { u.bereite (r, 2); }
    void feindlich (fuzz::Bytes& b) override { u.setWerte (b.schalter(), b.zahl (0.0f, 1.0f), b.zahl (0.0f, 1.0f)); }
    void gueltig() override { u.setWerte (true, 0.3f, 0.3f); }
    void verarbeite (juce::AudioBuffer<float>& p) override { u.verarbeite (p); }
};

struct GleichlaufP final : Pruefling
{
    kvo::Gleichlauf u;
    explicit GleichlaufP (double r) { u.bereite (r, block, 2); }
    void feindlich (fuzz::Bytes& b) override
    {
        u.setWerte (b.zahl (0.0f, 1.0f), b.zahl (0.0f, 1.0f), b.zahl (0.0f, 1.0f), b.zahl (0.25f, 3.0f));
    }
    void gueltig() override { u.setWerte (0.6f, 0.4f, 0.25f, 1.0f); }
    void verarbeite (juce::AudioBuffer<float>& p) override { u.verarbeite (p); }
};

// The sampler voices: the settings read at note-on and while playing, a looped sound, notes.
struct StimmenP final : Pruefling
{
    testhilfe::StimmenPruefstand s;
    // The sound is loaded with 48000.0 whatever the host rate r is, so the two agree for one entry
    // of raten alone. Its 4800 frames last a tenth of a second.
    explicit StimmenP (double r) : s (r) { s.ladeKlang (0, klang (2, 4800, 0.05f), 48000.0); }
    void feindlich (fuzz::Bytes& b) override
    {
        // Voice-wide values come first, then those of slot 0, the one slot that holds a sound.
        auto& v = s.stimmen;
        v.attackMs = b.zahl (0.0f, 2000.0f);
        v.decayMs = b.zahl (0.0f, 2000.0f);
        v.sustain = b.zahl (0.0f, 1.0f);
        v.releaseMs = b.zahl (0.0f, 5000.0f);
        v.streuung = b.zahl (0.0f, 1.0f);
        v.biegung = b.zahl (-1.0f, 1.0f);
        v.biegeBereich = b.ganz (-48, 96);
        v.tempo = b.zahlD (0.0, 400.0);
        v.einblendMs = b.zahl (0.0f, 50.0f);
        v.startAnteil = b.zahl (0.0f, 1.0f);
        v.endeAnteil = b.zahl (0.0f, 1.0f);
        v.zufall = b.zahl (0.0f, 1.0f);
        v.modRad = b.zahl (0.0f, 1.0f);
        v.vibratoParameter = b.zahl (0.0f, 1.0f);
        v.trockenPegel = b.zahl (0.0f, 1.0f);
        v.schichtPegel = b.zahl (0.0f, 1.0f);
        v.oktave = b.ganz (-8, 8);
        v.schleife = b.schalter();
        v.rueckwaerts = b.schalter();
        v.zufallsStart = b.schalter();
        auto& slot = v.slots[0];
        slot.pan = b.zahl (-1.0f, 1.0f);
        slot.pegel = b.zahl (0.0f, 2.0f);
        slot.startAnteil = b.zahl (0.0f, 1.0f);
        slot.endeAnteil = b.zahl (0.0f, 1.0f);
        slot.oktave = b.ganz (-8, 8);
        slot.schleife = b.ganz (-1, 1);
        slot.cent.store (b.zahl (-100.0f, 100.0f));
        // Offsets run from 0 to 255, inside a block of 256 frames. Note-on and note-off draw their
        // keys independently, so an off may name a key that was not struck.
        if (b.schalter())
            s.noteAn (b.ganz (0, 127), b.zahl (0.0f, 1.0f), b.ganz (0, block - 1));
        if (b.schalter())
            s.noteAus (b.ganz (0, 127), b.ganz (0, block - 1));
        if (b.schalter())
            s.biegen (b.ganz (0, 16383));
    }
    // Sends no note: what the final blocks contain comes from voices started in the hostile
    // rounds. The voice-wide switches for loop, reverse and random start keep their last drawn
    // state.
    void gueltig() override
    {
        auto& v = s.stimmen;
        v.attackMs = 5.0f;
        v.decayMs = 100.0f;
        v.sustain = 0.7f;
        v.releaseMs = 50.0f;
        v.streuung = 0.4f;
        v.biegung = 0.0f;
        v.biegeBereich = 12;
        v.tempo = 120.0;
        v.einblendMs = 5.0f;
        v.startAnteil = 0.0f;
        v.endeAnteil = 1.0f;
        v.zufall = 0.0f;
        v.modRad = 0.0f;
        v.vibratoParameter = 0.0f;
        v.trockenPegel = 1.0f;
        v.schichtPegel = 1.0f;
        v.oktave = 0;
        auto& slot = v.slots[0];
        slot.pan = 0.0f;
        slot.pegel = 1.0f;
        // Both slot shares become -1, outside the 0 to 1 that the voice-wide shares above span.
        slot.startAnteil = slot.endeAnteil = -1.0f;
        slot.oktave = 0;
        slot.schleife = -1;
        slot.cent.store (0.0f);
    }
    void verarbeite (juce::AudioBuffer<float>& p) override
    {
        // Drops the test tone, since the voices make their own sound. Without this the tone would
        // still be in the buffer when they render into it.
        p.clear();
        s.rendereIn (p);
    }
};

struct GranularP final : Pruefling
{
    std::unique_ptr<Granular> g = std::make_unique<Granular>();
    explicit GranularP (double r)
    {
        // Prepare first, then values, source and a held note, so the engine has something to play
        // before the first hostile setter arrives.
        g->bereite (r);
        granularhilfe::processorWerte (*g);
        granularhilfe::ladeQuelle (*g, klang (1, 9600, 0.03f));
        granularhilfe::halteNote (*g, 60);
    }
    void feindlich (fuzz::Bytes& b) override
    {
        g->setArt (b.zahl (0.0f, 1.0f), b.zahl (0.0f, 1.0f), b.ganz (-2, 5), b.schalter(), b.zahl (0.0f, 1.0f));
        g->setModWerte (b.zahl (0.0f, 12.0f), b.zahl (0.0f, 20000.0f), b.zahl (0.0f, 3.0f), b.zahl (0.0f, 1.0f),
                        b.zahl (0.0f, 1.0f));
        g->setWerte (b.zahl (0.0f, 1.0f), b.zahl (1.0f, 1000.0f), b.zahl (0.0f, 10.0f), b.zahl (0.0f, 500.0f),
                     b.zahl (0.0f, 1.0f), b.zahl (0.0f, 1.0f), b.zahl (0.0f, 1.0f), b.zahl (0.0f, 1.0f),
                     b.zahl (0.0f, 1.0f), b.zahl (0.0f, 1.0f), b.zahl (-48.0f, 48.0f), b.zahl (0.0f, 1.0f),
                     b.zahl (0.0f, 1.0f), b.zahl (0.0f, 1.0f));
        if (b.schalter())
            g->setFensterform (b.ganz (-2, 8));
        if (b.schalter())
            g->setUnison (b.ganz (-2, 12), b.zahl (0.0f, 1.0f));
        if (b.schalter())
        {
            // The count passed below is 0 to 2 and so stays within this array. The keys, from -10
            // to 140, reach past both ends of the MIDI range 0 to 127.
            const std::int32_t noten[2] = { b.ganz (-10, 140), b.ganz (-10, 140) };
            // The last argument is one above the strike counter g holds at this moment, so it
            // differs from the current one on each call.
            g->setNoten (noten, b.ganz (0, 2), b.ganz (-10, 140), g->anschlagZaehler + 1);
        }
    }
    void gueltig() override
    {
        granularhilfe::processorWerte (*g);
        g->setFensterform (0);
        g->setUnison (1, 0.0f);
        // Holds the note again because a hostile setNoten may have replaced it or passed a count
        // of 0; the final check could then be looking at silence.
        granularhilfe::halteNote (*g, 60);
    }
    void verarbeite (juce::AudioBuffer<float>& p) override
    {
        p.clear();
        g->verarbeite (p);
    }
};

// The chain in processing order with the settings the processor hands it.
struct KetteP final : Pruefling
{
    testhilfe::AusgangsKette k;
    explicit KetteP (double r) : k (r, block)
    {
        k.stimmen.ladeKlang (0, klang (2, 4800, 0.05f), 48000.0);
        // Set before the note starts and left alone afterwards. A run can take 6 * 4 + 4 = 28
        // blocks, or 7168 frames, while the sound has 4800: at 48000 Hz and unchanged pitch it
        // would end before the check without the loop.
        k.stimmen.stimmen.schleife = true;
        k.stimmen.noteAn (60, 0.8f);
    }
    void feindlich (fuzz::Bytes& b) override
    {
        // A reference to the values the chain holds. The voices are not touched here, so the note
        // from the constructor keeps feeding the units after them.
        auto& w = k.werte;
        w.granularAnteil = b.zahl (0.0f, 1.0f);
        w.chorus = b.zahl (0.0f, 1.0f);
        w.echo = b.zahl (0.0f, 1.0f);
        w.echoNotenwert = b.ganz (-2, 6);
        w.echoRueck = b.zahl (0.0f, 0.98f);
        w.pingPong = b.schalter();
        w.tempo = b.zahlD (20.0, 400.0);
        w.saettigung = b.zahl (0.0f, 1.0f);
        w.ueberabtastung = b.ganz (-1, 5);
        w.hall = b.zahl (0.0f, 1.0f);
        w.hallGroesse = b.zahl (0.0f, 1.0f);
        w.eqHochpassHz = b.zahl (0.0f, 500.0f);
        w.eqTiefDb = b.zahl (-12.0f, 12.0f);
        w.eqHochDb = b.zahl (-12.0f, 12.0f);
        w.hochpassHz = b.zahl (0.0f, 2000.0f);
        w.hochpassQ = b.zahl (0.1f, 10.0f);
        w.tiefpassHz = b.zahl (200.0f, 20000.0f);
        w.tiefpassQ = b.zahl (0.1f, 10.0f);
        for (int i = 0; i < 2; ++i)
        {
            w.glockeHz[(size_t) i] = b.zahl (20.0f, 20000.0f);
            w.glockeDb[(size_t) i] = b.zahl (-24.0f, 24.0f);
            w.glockeQ[(size_t) i] = b.zahl (0.1f, 10.0f);
        }
        w.ausgangsPegel = b.zahl (0.0f, 16.0f);
        w.schwelle = b.zahl (0.004f, 1.0f);
        w.verhaeltnis = b.zahl (1.0f, 20.0f);
    }
    void gueltig() override
    {
        // Starts from a fresh structure and replaces the old one as a whole at the end, so fields
        // not named here, such as pingPong and the filter Qs, lose their hostile values too.
        testhilfe::KettenWerte w;
        w.chorus = 0.5f;
        w.echo = 0.3f;
        w.saettigung = 0.5f;
        w.hall = 0.3f;
        w.eqHochpassHz = 30.0f;
        w.eqTiefDb = 3.0f;
        w.eqHochDb = -3.0f;
        w.hochpassHz = 60.0f;
        w.tiefpassHz = 9000.0f;
        w.glockeDb = { 4.0f, -4.0f };
        k.werte = w;
    }
    void verarbeite (juce::AudioBuffer<float>& p) override
    {
        p.clear();
        k.verarbeite (p);
    }
};

using Bauer = std::function<std::unique_ptr<Pruefling> (double)>;
// Needs a T derived from Pruefling with a constructor taking the rate. The std::function converts
// the returned pointer to T into one to the base.
template <typename T>
Bauer bauer()
{
    return [] (double r) { return std::make_unique<T> (r); };
}

// The position is part of the input format: the first byte modulo 13 picks the entry, so byte 25
// gives 12, KetteP. A new entry changes the divisor and with it the subject of many stored inputs.
// The size must match the list, as an empty std::function throws when called.
const std::array<Bauer, 13> prueflinge { bauer<ChorusP>(),     bauer<EchoP>(),       bauer<HallP>(),
                                         bauer<SaettigerP>(),  bauer<StufeP>(),      bauer<EntzerrerP>(),
                                         bauer<FilterpaarP>(), bauer<BegrenzerP>(),  bauer<BandrauschenP>(),
                                         bauer<GleichlaufP>(), bauer<StimmenP>(),    bauer<GranularP>(),
                                         bauer<KetteP>() };

// Fills both channels of a stereo block. The phase is computed from frame, which the caller keeps
// across blocks, so the sine runs on without a jump at block borders.
void ton (juce::AudioBuffer<float>& p, double rate, std::int64_t& frame)
{
    const double w = 2.0 * juce::MathConstants<double>::pi * 997.0 / rate;
    for (int i = 0; i < p.getNumSamples(); ++i, ++frame)
    {
        const auto x = static_cast<float> (0.25 * std::sin (w * static_cast<double> (frame)));
        p.setSample (0, i, x);
        // The right channel is the left one inverted, so the two differ and their sum is zero.
        p.setSample (1, i, -x);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* daten, std::size_t groesse)
{
    fuzz::Bytes b (daten, groesse);
    const auto wahl = static_cast<std::size_t> (b.byte()) % prueflinge.size();
    const double rate = raten[static_cast<std::size_t> (b.byte()) % raten.size()];
    // Named so that it lives until the function returns; a temporary would be gone before the
    // first block. Declared before the subject, it also outlives it.
    const testhilfe::OhneDenormale ohneDenormale;

    // Built anew for each input, so no filter or delay state from an earlier input can affect the
    // result.
    auto u = prueflinge[wahl] (rate);
    juce::AudioBuffer<float> p (2, block);
    std::int64_t frame = 0;
    // Ends after six rounds or when the bytes run out. The reader is asked between rounds, so a
    // round that empties it is still completed.
    for (int runde = 0; runde < 6 && ! b.leer(); ++runde)
    {
        u->feindlich (b);
        for (int n = b.ganz (1, 4); n > 0; --n)
        {
            // Written again for every block because verarbeite works in place and p holds the
            // previous output.
            ton (p, rate, frame);
            u->verarbeite (p);
        }
    }

    u->gueltig();
    for (int n = 0; n < 4; ++n)
    {
        ton (p, rate, frame);
        u->verarbeite (p);
        // Block 0 is exempt, as hostile state may still be leaving the unit; blocks 1, 2 and 3
        // must be finite in every sample.
        if (n >= 1 && ! kvo::alleEndlich (p))
            fuzz::fehler ("output not finite after valid values returned");
    }
    return 0;
}
