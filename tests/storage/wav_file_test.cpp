// The WAV file of speech, byte for byte.
#include "storage/wav_file.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::string_literals;

TEST(WavFile, HoldsTheHeaderOfOneChannelOf16BitPcmThenTheSamplesLittleEndian) {
    const platform::SpeechSamples speech{22050, {0, 1, -1, 32767, -32768, 0x1234}};
    const auto file = wav_file(speech);
    ASSERT_TRUE(file);
    const std::string header = "RIFF"s + "\x30\0\0\0"s +            // 36 + 12 bytes of samples
                               "WAVE"s + "fmt "s + "\x10\0\0\0"s +  // a chunk of 16 bytes
                               "\x01\0"s + "\x01\0"s +              // PCM, one channel
                               "\x22\x56\0\0"s +                    // 22050 samples a second
                               "\x44\xac\0\0"s +                    // 44100 bytes a second
                               "\x02\0"s + "\x10\0"s +              // 2 bytes a frame, 16 bits
                               "data"s + "\x0c\0\0\0"s;
    const std::string samples = "\0\0\x01\0\xff\xff\xff\x7f\0\x80\x34\x12"s;
    EXPECT_EQ(*file, header + samples);
}

TEST(WavFile, SilenceIsAFileWithAnEmptyDataChunkAndNoRateIsNoFile) {
    const auto empty = wav_file({16000, {}});
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->size(), 44u);
    EXPECT_EQ(empty->substr(4, 4), "\x24\0\0\0"s);
    EXPECT_EQ(empty->substr(24, 4), "\x80\x3e\0\0"s);
    EXPECT_EQ(empty->substr(40, 4), "\0\0\0\0"s);
    EXPECT_FALSE(wav_file({0, {1, 2}}));
}

}  // namespace
