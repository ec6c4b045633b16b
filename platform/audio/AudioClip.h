// A sound loaded from a file: a sample (decoded into memory, played on a mixing channel) or a
// stream (music, decoded while it plays). WAV and OGG files, and what else SDL2_mixer reads.
//
// While the output mixes (AudioOutput::Mixing) the file is decoded for it. Otherwise only its
// form is checked (a readable WAV or OGG file) and the clip plays silently: its plays are
// recorded, nothing is heard. A clip loaded while the output opens in the background is
// decoded when the opening reaches a mixer.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

struct Mix_Chunk;
struct _Mix_Music;

namespace plat {

class AudioClip {
public:
    enum class Kind { Sample, Stream };

    // The clip of the file, or nullptr with an error line when it is missing or unreadable.
    static std::shared_ptr<AudioClip> Load(const std::string& path, Kind kind = Kind::Sample);

    ~AudioClip();
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    // The file name without folder and extension ("notification" for ".../notification.wav").
    const std::string& Name() const { return name; }
    const std::string& Path() const { return path; }
    Kind GetKind() const { return kind; }
    // Seconds, 0 when not known.
    double Length() const { return length; }
    // Decoded for the output that is open now.
    bool Mixable() const;

private:
    friend class AudioOutput;
    AudioClip(std::string path, Kind kind);
    // Decodes the file for the open output; false when it cannot be.
    bool Decode();

    std::string path;
    std::string name;
    Kind kind;
    double length = 0;
    uint64_t generation = 0; // the output opening it was decoded for; 0: not decoded
    Mix_Chunk* chunk = nullptr;
    _Mix_Music* music = nullptr;
};

} // namespace plat
