// How fast keys are decoded and screens are rendered for a terminal.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/console.hpp"
#include "platform/key_decoder.hpp"

namespace {

void DecodeKeys(benchmark::State& state) {
    const std::string burst = "Zażółć gęślą jaźń\x1b[A\x1bOP\x1b[15;5~\x1b[<0;3;4M\r\x7f";
    for (auto _ : state) {
        // A new decoder each time, so that no half-read sequence carries over from one iteration
        // to the next.
        platform::KeyDecoder decoder;
        std::string keys;
        for (const char byte : burst) decoder.feed(static_cast<unsigned char>(byte), keys);
        benchmark::DoNotOptimize(keys);
    }
    state.SetBytesProcessed(static_cast<long long>(state.iterations() * burst.size()));
}
BENCHMARK(DecodeKeys);

// Reports itself as a terminal so that the console renders for one, then only counts the bytes it
// gets.
class NullTerminal final : public platform::ConsoleDevice {
  public:
    Output output() const override { return Output::terminal; }
    void write(std::string_view bytes) override { written += bytes.size(); }
    unsigned char next_key() override { return 27; }
    std::size_t written = 0;
};

// A full window of text, then a colour change that repaints it: the quiz's verdict.
void DrawAndRecolourAScreen(benchmark::State& state) {
    NullTerminal terminal;
    platform::attach_console(&terminal, 80, 25);
    // One column short of the 80 attached, so the newline and not the window's edge ends each row;
    // 24 such rows bring the cursor to row 25 without scrolling.
    const std::string line(79, '\xCD');
    for (auto _ : state) {
        platform::clear_screen();
        for (int row = 0; row < 24; ++row) {
            platform::print(line);
            platform::print("\n");
        }
        platform::set_colour(platform::Colour::green);
        // Inside the loop, so that output held back until now is timed with the iteration that
        // caused it.
        platform::flush_console();
    }
    benchmark::DoNotOptimize(terminal.written);
    platform::attach_console(nullptr, 80, 25);
}
BENCHMARK(DrawAndRecolourAScreen);

}  // namespace
