// The WAV file of speech: RIFF WAVE, 16-bit PCM, one channel, little-endian on every system.
#pragma once

#include <optional>
#include <string>

#include "platform/speech.hpp"

// The whole file of `speech`: the RIFF header, the "fmt " chunk and the "data" chunk.
// Nothing when the samples do not fit the 32-bit sizes of a RIFF file (over 4 GB).
std::optional<std::string> wav_file(const platform::SpeechSamples& speech);
