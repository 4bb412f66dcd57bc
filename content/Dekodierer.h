// Audio files decoded by what they really hold: the buffer grows with the decoded audio, up to the
// caller's limits, and never with the length a header claims.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace kvo
{
// What a file says of itself before anything is decoded.
struct AudioKopf
{
    double rate = 0.0;
    unsigned int kanaele = 0;
    unsigned int bits = 0;
    bool gleitkomma = false;
    bool komprimiert = true;
    juce::int64 laenge = -1; // frames the header claims; -1 when it does not say
};

// One open audio file that gives its frames in order.
class AudioQuelle
{
public:
    virtual ~AudioQuelle() = default;
    const AudioKopf& kopf() const noexcept { return k; }

    // Up to `anzahl` next frames of the first `kanaele` channels into `ziel`; the frames given, 0
    // at the end, -1 when the file cannot be read on. A channel the file lacks stays silent.
    virtual int lies (float* const* ziel, int kanaele, int anzahl) = 0;
    // True when what the last lies gave was read after the file's bytes were all read: silence
    // there may be made up by the reader.
    virtual bool nurNochStille() const { return false; }

protected:
    AudioKopf k;
};

// The file as `format` reads it: FLAC, Ogg Vorbis and MP3 through their own libraries (libFLAC,
// libvorbisfile, libmpg123), which say where the audio ends; WAV, AIFF and the rest through the
// framework's reader, which is shown no metadata chunks. `ganzSkala` turns a
// left-justified 32-bit integer sample into float (the framework's readers take 1 / 0x7fffffff).
// Null when the file does not open as that format.
std::unique_ptr<AudioQuelle> quelleOeffnen (juce::AudioFormat& format, const juce::File& datei,
                                            float ganzSkala = 1.0f / (float) 0x7fffffff);

enum class DekodierEnde
{
    fehler, // the source failed
    ende,   // it ended
    grenze  // `hoechstFrames` were read; the source may hold more
};

// At most `hoechstFrames` frames of the first `kanaele` channels (1 or more) into `audio`, in
// storage that grows with what the source gives: a header that claims more than its file holds
// costs nothing beyond what is there. Silence a reader makes up after the file's end is not kept.
DekodierEnde dekodieren (AudioQuelle& quelle, int kanaele, juce::int64 hoechstFrames, juce::AudioBuffer<float>& audio);
} // namespace kvo
