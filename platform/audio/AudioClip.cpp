/*
 * Loads a sound file and, while the output mixes, decodes it through the mixer library as a chunk
 * or as music. Without a mixing output it looks at the file's form instead, so that a clip can
 * still exist and be played silently. Each decoded clip is stamped with the output's generation,
 * and Mixable compares that stamp with the current opening before a play uses the decoded data.
 */
#include "platform/audio/AudioClip.h"

#include "platform/audio/AudioOutput.h"
#include "platform/core/Log.h"

#include "platform/audio/MixerLibrary.h"
#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace plat {

namespace {

enum class FileForm { Unknown, Wav, Ogg };

// Tells the form from the leading bytes, not the file extension. `readable` reports whether the
// file could be opened, separately from an unknown form.
FileForm ReadForm(const std::string& path, bool& readable) {
    std::ifstream in(path, std::ios::binary);
    readable = static_cast<bool>(in);
    char head[12] = {};
    in.read(head, sizeof head);
    if (in.gcount() < 4)
        return FileForm::Unknown;
    // A WAV file has "RIFF" in bytes 0 to 3 and "WAVE" in bytes 8 to 11; the size between them is
    // not checked.
    if (in.gcount() == 12 && std::memcmp(head, "RIFF", 4) == 0 &&
        std::memcmp(head + 8, "WAVE", 4) == 0)
        return FileForm::Wav;
    if (std::memcmp(head, "OggS", 4) == 0)
        return FileForm::Ogg;
    return FileForm::Unknown;
}

// Checks a WAV file without an audio device; answers its length in seconds, or -1.
double CheckWav(const std::string& path) {
    SDL_AudioSpec format;
    Uint8* buffer = nullptr;
    Uint32 bytes = 0;
    if (!SDL_LoadWAV(path.c_str(), &format, &buffer, &bytes))
        return -1;
    SDL_FreeWAV(buffer);
    // For 16-bit stereo this is 16 / 8 * 2 = 4 bytes per frame, so 176400 bytes at 44100 Hz last
    // one second.
    const int frameBytes = SDL_AUDIO_BITSIZE(format.format) / 8 * format.channels;
    if (frameBytes <= 0 || format.freq <= 0)
        return 0;
    return static_cast<double>(bytes) / frameBytes / format.freq;
}

// The mixer converts a sample to the output's format when loading it, so the length follows from
// the output's spec, not from the file's own rate.
double ChunkLength(const Mix_Chunk& chunk) {
    int freq = 0, channels = 0;
    Uint16 format = 0;
    if (!Mixer().QuerySpec(&freq, &format, &channels) || freq <= 0)
        return 0;
    const int frameBytes = SDL_AUDIO_BITSIZE(format) / 8 * channels;
    return frameBytes > 0 ? static_cast<double>(chunk.alen) / frameBytes / freq : 0;
}

} // namespace

AudioClip::AudioClip(std::string p, Kind k) : path(std::move(p)), kind(k) {
    name = std::filesystem::path(path).stem().string();
}

AudioClip::~AudioClip() {
    if (chunk)
        Mixer().FreeChunk(chunk);
    if (music)
        Mixer().FreeMusic(music);
}

bool AudioClip::Decode() {
    // The kind decides which of the two pointers is set; the other stays null.
    if (kind == Kind::Sample) {
        chunk = Mixer().LoadWAV(path.c_str());
        if (chunk)
            length = ChunkLength(*chunk);
    } else {
        music = Mixer().LoadMUS(path.c_str());
        // The mixer answers a negative duration when it does not know it; that becomes 0, the
        // clip's mark for an unknown length.
        if (music)
            length = std::max(0.0, Mixer().MusicDuration(music));
    }
    if (!chunk && !music)
        return false;
    generation = AudioOutput::Generation();
    return true;
}

// Generation 0 means never decoded. A clip decoded for an earlier opening fails the comparison,
// because each opening raises the number.
bool AudioClip::Mixable() const {
    return generation != 0 && generation == AudioOutput::Generation() && AudioOutput::Mixing();
}

std::shared_ptr<AudioClip> AudioClip::Load(const std::string& path, Kind kind) {
    std::error_code ec;
    bool readable = std::filesystem::is_regular_file(path, ec);
    const FileForm form = readable ? ReadForm(path, readable) : FileForm::Unknown;
    if (!readable) {
        Log::Error("audio: sound file not found or unreadable: " + path);
        return nullptr;
    }
    // The constructor is private, which std::make_shared could not reach.
    std::shared_ptr<AudioClip> clip(new AudioClip(path, kind));

    if (AudioOutput::Mixing()) {
        if (!clip->Decode()) {
            Log::Error("audio: cannot load sound " + path + ": " + SDL_GetError());
            return nullptr;
        }
        return clip;
    }

    // No output mixes: check the file's form so that a faulty file is reported all the same.
    switch (form) {
    case FileForm::Wav: {
        const double seconds = CheckWav(path);
        if (seconds < 0) {
            Log::Error("audio: cannot load sound " + path + ": " + SDL_GetError());
            return nullptr;
        }
        clip->length = seconds;
        AudioOutput::AwaitOpening(clip);
        return clip;
    }
    // Only the leading bytes were looked at, so the length stays 0 here.
    case FileForm::Ogg:
        AudioOutput::AwaitOpening(clip);
        return clip;
    case FileForm::Unknown:
        break;
    }
    Log::Error("audio: cannot load sound " + path + ": not a WAV or OGG file");
    return nullptr;
}

} // namespace plat
