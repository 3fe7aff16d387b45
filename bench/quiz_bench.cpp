// How fast the quiz picks the entry it asks from a large dictionary: indexing it (once per
// session), drawing at random from the index, and the next entry in file order.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "platform/files.hpp"
#include "screens/pick_entry.hpp"
#include "storage/dictionary_file.hpp"
#include "storage/entry_index.hpp"

namespace {

// A dictionary of `entries` entries of a typical size, written once per benchmark run.
class LargeDictionary {
  public:
    explicit LargeDictionary(int entries)
        : path_((std::filesystem::temp_directory_path() /
                 ("trelvik-bench-" + std::to_string(std::random_device{}()) + ".dat"))
                    .string()) {
        std::string bytes(dictionary_header);
        for (int i = 0; i < entries; ++i) {
            bytes += entry_record("Znaczenie " + std::to_string(i) + " Drugie znaczenie",
                                  "Word" + std::to_string(i));
        }
        std::ofstream(path_, std::ios::binary) << bytes;
    }
    ~LargeDictionary() { std::filesystem::remove(path_); }
    LargeDictionary(const LargeDictionary&) = delete;
    LargeDictionary& operator=(const LargeDictionary&) = delete;

    platform::File open() const {
        return std::move(*platform::File::open(path_, platform::File::Mode::read));
    }

  private:
    std::string path_;
};

// Indexing a dictionary of state.range(0) entries, as the first random question does.
void IndexEntries(benchmark::State& state) {
    const LargeDictionary dictionary(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        platform::File file = dictionary.open();
        EntryIndex index;
        index.build(file);
        benchmark::DoNotOptimize(index.size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(IndexEntries)->Arg(1'000)->Arg(100'000);

// A later random question's pick: the file opened anew as every question does, the index kept.
void PickAtRandom(benchmark::State& state) {
    const LargeDictionary dictionary(static_cast<int>(state.range(0)));
    EntryIndex index;
    {
        platform::File file = dictionary.open();
        index.build(file);
    }
    std::srand(1);
    for (auto _ : state) {
        platform::File file = dictionary.open();
        benchmark::DoNotOptimize(random_entry(index, file));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(PickAtRandom)->Arg(1'000)->Arg(100'000);

// One question's pick in file order, going round the dictionary.
void PickInFileOrder(benchmark::State& state) {
    const LargeDictionary dictionary(static_cast<int>(state.range(0)));
    ZeroCount order;
    for (auto _ : state) {
        platform::File file = dictionary.open();
        auto start = next_entry_start(file, order);
        if (!start) {
            order = {};
            start = next_entry_start(file, order);
        }
        benchmark::DoNotOptimize(start);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(PickInFileOrder)->Arg(1'000)->Arg(100'000);

}  // namespace
