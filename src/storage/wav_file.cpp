/*
 * Builds the whole file in memory as one string: a size check first, then the 44 header bytes,
 * then the samples, with numbers written byte by byte so the host's byte order plays no part.
 */
#include "storage/wav_file.hpp"

#include <cstdint>
#include <limits>

namespace {

constexpr std::uint32_t header_size = 44;  // RIFF, "fmt " and the head of "data"
constexpr std::uint16_t pcm = 1;
constexpr std::uint16_t channels = 1;
constexpr std::uint16_t bytes_per_sample = 2;

void put16(std::string& out, std::uint16_t value) {
    out += static_cast<char>(value & 0xFFu);
    out += static_cast<char>(value >> 8);
}

void put32(std::string& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>((value >> shift) & 0xFFu);
}

}  // namespace

std::optional<std::string> wav_file(const platform::SpeechSamples& speech) {
    constexpr auto largest = std::numeric_limits<std::uint32_t>::max();
    // Dividing the limit keeps the check itself from overflowing; up to 2147483625 samples pass,
    // so the 32-bit sums below cannot wrap. No samples at all still gives a valid 44-byte file.
    if (speech.rate <= 0 || speech.samples.size() > (largest - header_size) / bytes_per_sample) {
        return std::nullopt;
    }
    const auto data_size = static_cast<std::uint32_t>(speech.samples.size() * bytes_per_sample);
    const auto rate = static_cast<std::uint32_t>(speech.rate);
    std::string out;
    out.reserve(header_size + data_size);
    out += "RIFF";
    // The RIFF size leaves out its own eight leading bytes: 100 samples give 36 + 200 = 236.
    put32(out, header_size - 8 + data_size);
    out += "WAVE";
    out += "fmt ";
    put32(out, 16);
    put16(out, pcm);
    put16(out, channels);
    put32(out, rate);
    put32(out, rate * channels * bytes_per_sample);
    put16(out, channels * bytes_per_sample);
    put16(out, 8 * bytes_per_sample);
    out += "data";
    put32(out, data_size);
    for (const std::int16_t sample : speech.samples) put16(out, static_cast<std::uint16_t>(sample));
    return out;
}
