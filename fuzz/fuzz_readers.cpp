// Fuzzing the readers of the files Trelvik finds on disk: the settings file, the catalogue,
// the dictionaries, the review logs, the word lists to import and the scheduler's weights.
// Every input is given to all six, as the bytes of Settings.stg, of FileList.ini, of a
// dictionary file (see dictionary_content for inputs that begin with 0xFF), of two review
// logs (the parts before and after its first form feed), of a word list and of
// Nauka/fsrs.txt.
//
// Besides crashes, leaks and undefined behaviour (the sanitizers), the readers must agree
// with each other and with the file format:
//   - a walk by length bytes yields whole entries back to back, each inside the file, with
//     texts that fit their length bytes and hold no 0x00;
//   - in a file with the real header whose walk reaches the end of the file, the entry starts
//     found by counting 0x00 bytes are the walk's starts; the walk in blocks meets what reading one
//     entry at a time meets, and the index of entry starts holds what counting in file order finds,
//     in every file;
//   - a settings file of 17 bytes or more loads its first 17 bytes, as the file format says;
//   - catalogue lines lie in order inside the catalogue, none empty, each followed by its
//     line end (LF or CR LF) or the end of the file;
//   - every answer and every correction read from a log can be written back as a line that
//     reads as the same, and its texts lie in the log; the counts add up; a log whose last line
//     was cut short, cut back to its whole lines and given one more line, reads as before plus
//     that line; merged logs are in time order;
//   - the history of a dictionary holds its answers in time order, the same whether read for
//     that dictionary alone or for all at once; it is the history of the logs without their
//     corrections, less the answers withdrawn, the ratings changed only of answers a
//     correction names; replayed into cards, every answer reaches its card, and every card
//     answered has a difficulty of 1 to 10, a finite stability of 0.001 to 36500 days, a due
//     time not before its last review, and a chance of recall of 0 to 1.
//   - a word list's rows come in line order, each either cells or a fault; a row of CSV or
//     semicolons written out reads back as the same cells, and is found to be in its format.
//   - a weights file read holds only finite weights within FSRS-6's bounds and a retention of
//     0.70 to 0.97, and written back reads as the same; a file that does not read names the
//     line at fault within the file, and the scheduler goes on with its defaults.
// Reading never moves a read position it promises to keep.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "learning/cards.hpp"
#include "learning/fsrs.hpp"
#include "learning/review_log.hpp"
#include "learning/weights_file.hpp"
#include "platform/clock.hpp"
#include "platform/console.hpp"
#include "platform/files.hpp"
#include "screens/catalogue_screens.hpp"
#include "screens/settings_messages.hpp"
#include "storage/dictionary_file.hpp"
#include "storage/entry_index.hpp"
#include "storage/rows.hpp"

namespace {

constexpr const char* dictionary_name = "fuzz.dat";

[[noreturn]] void broken(const char* what) {
    std::fprintf(stderr, "reader check failed: %s\n", what);
    std::abort();
}

void expect(bool holds, const char* what) {
    if (!holds) broken(what);
}

// A new file each time: emptying the old one would make some file systems (ext4) flush it
// to disk on every input.
void write_file(const char* path, std::string_view bytes) {
    std::filesystem::remove(path);
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    expect(out.good(), "the input could not be written to a file");
}

void read_settings(std::string_view bytes) {
    write_file("Settings.stg", bytes);
    Settings settings;
    expect(load_settings_or_report(settings), "a settings file that is there does not load");
    expect(settings.limit_text[6] == '\0', "the limit's text grew past its 6 stored bytes");
    if (bytes.size() < 17) return;
    const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(bytes[at]); };
    const std::pair<bool, std::size_t> flags[] = {
        {settings.hide_correct_answer, 0}, {settings.in_file_order, 1},
        {settings.show_counts, 2},         {settings.limit_on, 3},
        {settings.auto_save, 14},          {settings.back_up_dictionaries, 15},
        {settings.accept_inflection, 16},
    };
    for (const auto& [flag, offset] : flags) expect(flag == (byte(offset) != 0), "a flag byte");
    const unsigned stored =
        byte(4) | byte(5) << 8 | byte(6) << 16 | static_cast<unsigned>(byte(7)) << 24;
    expect(settings.answer_limit == stored,
           "the limit is not the little-endian number at offset 4");
    expect(std::memcmp(settings.limit_text, bytes.data() + 8, 6) == 0, "the limit's text");
}

void read_catalogue(std::string_view bytes) {
    const std::vector<CatalogueLine> lines = catalogue_lines(bytes);
    std::size_t previous_end = 0;
    for (const auto& line : lines) {
        expect(line.start >= previous_end && line.start < line.end && line.end <= bytes.size(),
               "catalogue lines out of order or outside the catalogue");
        expect(!line.text.empty(), "an empty catalogue line");
        expect(line.text.data() == bytes.data() + line.start, "a line's text is not at its start");
        expect(line.text.size() <= line.end - line.start, "a line's text is longer than the line");
        expect(line.text.find('\n') == std::string_view::npos, "a line end inside a line");
        const std::string_view line_end =
            bytes.substr(line.start + line.text.size(), line.end - line.start - line.text.size());
        expect(line_end.empty() || line_end == "\n" || line_end == "\r\n" || line_end == "\r",
               "a line end that is no LF, CR LF or the end of the file");
        previous_end = line.end;
    }
    // The list prints every line's name into the window model.
    list_catalogue(lines);
    platform::clear_screen();
}

// The readers go through a file 64 KB at a time. An input that begins with 0xFF stands for
// a dictionary whose well-formed first entries fill the file up to just before that size
// (the byte after 0xFF says how far before), followed by the rest of the input, so that the
// input's own bytes straddle the first 64 KB boundary.
std::string dictionary_content(std::string_view bytes) {
    if (bytes.size() < 2 || static_cast<unsigned char>(bytes[0]) != 0xFF) return std::string(bytes);
    const std::size_t boundary = 64 * 1024;
    const std::size_t prefix = boundary - 1 - static_cast<unsigned char>(bytes[1]);
    std::string content(dictionary_header);
    auto filler = [&](std::size_t size) {  // one entry of `size` bytes (5 to 289)
        content += entry_record(std::string(size - 5, 'A'), "B");
    };
    while (prefix - content.size() >= 400) filler(200);
    const std::size_t rest = prefix - content.size();  // 200 to 399
    filler(rest / 2);
    filler(rest - rest / 2);
    content += bytes.substr(2);
    return content;
}

void read_dictionary(std::string_view input) {
    const std::string content = dictionary_content(input);
    const std::string_view bytes(content);
    write_file(dictionary_name, bytes);
    auto file = platform::File::open(dictionary_name, platform::File::Mode::read);
    expect(file.has_value(), "a dictionary that is there does not open");
    const std::uint64_t size = file->size();
    expect(size == bytes.size(), "the size is not the file's size");

    // The walk by length bytes.
    std::vector<std::uint64_t> walk;
    std::uint64_t expected_start = first_entry_offset;
    file->seek(first_entry_offset);
    DictionaryEntry entry;
    EntryRead result;
    while ((result = read_entry(*file, entry)) == EntryRead::entry) {
        expect(entry.start == expected_start, "entries are not back to back");
        expect(entry.end <= size, "an entry reaches past the end of the file");
        expect(entry.end - entry.start == entry.polish.size() + entry.english.size() + 4,
               "an entry's byte range does not fit its texts");
        expect(entry.polish.size() <= polish_text_limit, "a Polish text longer than 254");
        expect(entry.polish.find('\0') == std::string::npos &&
                   entry.english.find('\0') == std::string::npos,
               "a 0x00 inside a text");
        expect(file->position() == entry.end, "the read position is not the record end");
        walk.push_back(entry.start);
        expected_start = entry.end;
    }

    // The walk in blocks meets what read_entry meets.
    {
        EntryWalk blocks(*file);
        ParsedRecord record;
        std::size_t met = 0;
        EntryRead ended;
        while ((ended = blocks.next(record)) == EntryRead::entry) {
            expect(met < walk.size() && record.start == walk[met], "the walks differ");
            ++met;
        }
        expect(ended == result && met == walk.size(), "the walks end differently");
    }

    // Counting 0x00 bytes, two ways: in file order and through the index.
    const std::uint64_t kept = 7;
    file->seek(kept);
    std::vector<std::uint64_t> starts;
    ZeroCount count;
    while (const auto start = next_entry_start(*file, count)) starts.push_back(*start);
    EntryIndex index;
    index.build(*file);
    expect(index.size() == starts.size(), "the index counts other entries");
    for (std::uint64_t i = 0; i < index.size(); ++i) {
        expect(index.start(i, *file) == starts[i],
               "the index and the count in file order disagree");
    }
    for (const auto start : starts) expect(start < size, "an entry start at or past the end");
    expect(file->position() == kept, "a zero count moved the read position");

    const bool well_formed = result == EntryRead::end_of_file && size >= first_entry_offset &&
                             bytes.substr(0, first_entry_offset) == dictionary_header;
    if (well_formed) {
        expect(starts == walk, "a well-formed dictionary's zero count differs from its walk");
    }
}

// The texts of a line read lie in the log read.
void expect_viewed_in(std::string_view text, std::initializer_list<std::string_view> fields) {
    for (const std::string_view field : fields) {
        expect(
            field.data() >= text.data() && field.data() + field.size() <= text.data() + text.size(),
            "a text read is not viewed in the log");
    }
}

// The line written is one line, and reads back as `again` gives it.
template <typename Parse>
auto read_back(const std::optional<std::string>& line, Parse again) {
    expect(line.has_value(), "a line read cannot be written");
    expect(line->ends_with('\n') && line->find('\n') == line->size() - 1,
           "a line written is not one line");
    const auto read = again(std::string_view(*line).substr(0, line->size() - 1));
    expect(read.has_value(), "a line written does not read back");
    return read->kept();
}

// One log: what it holds, and what it holds after the next append.
learning::LogRead read_one_log(std::string_view text) {
    using learning::AnswerView;
    using learning::CorrectionView;
    const learning::LogRead kept = learning::read_log(text);
    std::size_t visited = 0;
    std::size_t corrections = 0;
    const learning::LogCounts counts = learning::read_log(
        text,
        learning::ReviewVisit(
            [&](const AnswerView& view) {
                expect(visited < kept.reviews.size(), "the two forms of the reader differ");
                const learning::Answer& answer = kept.reviews[visited++];
                expect_viewed_in(text, {view.dictionary, view.english});
                expect(answer == view.kept(), "the two forms of the reader differ");
                expect(read_back(learning::answer_line(answer), learning::parse_answer) == answer,
                       "an answer written back reads as another");
            },
            [&](const CorrectionView& view) {
                expect(corrections < kept.corrections.size(), "the two forms of the reader differ");
                const learning::Correction& correction = kept.corrections[corrections++];
                expect_viewed_in(text, {view.dictionary, view.english});
                expect(correction == view.kept(), "the two forms of the reader differ");
                expect(read_back(learning::correction_line(correction),
                                 learning::parse_correction) == correction,
                       "a correction written back reads as another");
            }));
    expect(visited == kept.reviews.size() && counts.reviews == visited &&
               kept.counts.reviews == visited && corrections == kept.corrections.size() &&
               counts.corrections == corrections && kept.counts.corrections == corrections &&
               counts.bad_lines == kept.counts.bad_lines &&
               counts.cut_short == kept.counts.cut_short,
           "the two forms of the reader count differently");
    const auto line_ends = static_cast<std::uint64_t>(std::count(text.begin(), text.end(), '\n'));
    expect(counts.reviews + counts.corrections + counts.bad_lines <= line_ends,
           "more lines counted than the log has");
    expect(counts.cut_short == (!text.empty() && !text.ends_with('\n')),
           "a cut last line is not told");

    // The next append: the log cut back to its whole lines, then one more line.
    const learning::Answer added{
        1700000000000,          "Zwierzęta", learning::Direction::english, "żółw",
        learning::Rating::hard, 1234};
    const std::string appended =
        std::string(text.substr(0, text.rfind('\n') + 1)) + *learning::answer_line(added);
    const learning::LogRead after = learning::read_log(appended);
    expect(!after.counts.cut_short && after.counts.bad_lines == counts.bad_lines &&
               after.corrections == kept.corrections &&
               after.reviews.size() == kept.reviews.size() + 1 &&
               std::equal(kept.reviews.begin(), kept.reviews.end(), after.reviews.begin()) &&
               after.reviews.back() == added,
           "a log with one more line does not read as before plus that line");
    return kept;
}

// The text of a log without its corrections.
std::string without_corrections(std::string_view text) {
    std::string kept;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const std::string_view line = text.substr(start, end - start);
        if (!learning::parse_correction(line)) {
            kept += line;
            if (end < text.size()) kept += '\n';
        }
        start = end + 1;
    }
    return kept;
}

// The history of the logs is that of the logs without their corrections, less the answers a
// correction withdrew, and with other ratings only where a correction names the answer.
void check_corrections(const learning::History& history, std::string_view dictionary,
                       const std::vector<std::string_view>& texts,
                       const std::vector<learning::LogRead>& logs) {
    std::vector<std::string> plain_texts;
    for (const std::string_view text : texts) plain_texts.push_back(without_corrections(text));
    const learning::History plain = learning::history_of(
        dictionary, std::vector<std::string_view>(plain_texts.begin(), plain_texts.end()));
    expect(history.answers.size() + history.withdrawn == plain.answers.size(),
           "answers withdrawn are not counted as such");
    const auto named = [&](std::int64_t time_ms, bool withdrawn) {
        for (const learning::LogRead& log : logs) {
            for (const learning::Correction& correction : log.corrections) {
                if (correction.answer_time_ms == time_ms && correction.dictionary == dictionary &&
                    (!withdrawn || !correction.rating)) {
                    return true;
                }
            }
        }
        return false;
    };
    std::size_t at = 0;
    for (const learning::Replayed& answer : plain.answers) {
        const bool same =
            at < history.answers.size() && history.answers[at].time_ms == answer.time_ms &&
            history.words[history.answers[at].card] == plain.words[answer.card] &&
            history.directions[history.answers[at].card] == plain.directions[answer.card];
        if (!same) {
            expect(named(answer.time_ms, true), "an answer no correction withdrew is missing");
            continue;
        }
        expect(history.answers[at].rating == answer.rating || named(answer.time_ms, false),
               "a rating no correction names has changed");
        ++at;
    }
    expect(at == history.answers.size(), "a history holds an answer its logs do not");
}

void check_card(const learning::StudyCard& card, std::int64_t last_ms, int reviews) {
    const learning::Card& state = card.state;
    expect(state.state != learning::CardState::fresh, "a card answered is still new");
    expect(state.reps == reviews, "a card's reviews are not all counted");
    expect(state.last_review_ms == last_ms, "a card's last review is not its last answer");
    expect(state.difficulty >= 1.0 && state.difficulty <= 10.0, "a difficulty outside 1 to 10");
    expect(std::isfinite(state.stability) && state.stability >= 0.001 && state.stability <= 36500.0,
           "a stability outside 0.001 to 36500 days");
    expect(state.due_ms >= state.last_review_ms, "a card due before its last review");
    const double recall =
        learning::retrievability(state, state.due_ms, learning::SchedulerSettings{});
    expect(std::isfinite(recall) && recall >= 0.0 && recall <= 1.0,
           "a chance of recall outside 0 to 1");
}

// Two logs: read, taken as the history of a dictionary and replayed into its cards.
void read_logs(std::string_view input) {
    const auto split = input.find('\f');
    const std::vector<std::string_view> texts =
        split == std::string_view::npos
            ? std::vector<std::string_view>{input, {}}
            : std::vector<std::string_view>{input.substr(0, split), input.substr(split + 1)};
    std::vector<learning::LogRead> logs;
    std::uint64_t reviews = 0;
    std::uint64_t bad_lines = 0;
    std::uint64_t cut_logs = 0;
    for (const std::string_view text : texts) {
        logs.push_back(read_one_log(text));
        reviews += logs.back().counts.reviews;
        bad_lines += logs.back().counts.bad_lines;
        if (logs.back().counts.cut_short) ++cut_logs;
    }

    // The dictionary of the first answer read, or one no answer names.
    std::string dictionary = "A";
    for (const learning::LogRead& log : logs) {
        if (!log.reviews.empty()) {
            dictionary = log.reviews.front().dictionary;
            break;
        }
    }
    const learning::History history = learning::history_of(dictionary, texts);
    expect(history.counts.reviews == reviews && history.counts.bad_lines == bad_lines &&
               history.cut_logs == cut_logs,
           "a history counts other lines than its logs hold");
    expect(history.answers.size() + history.withdrawn + history.other_dictionaries +
                   history.unstorable_words ==
               reviews,
           "a history loses answers");
    expect(history.words.size() == history.directions.size(), "a card without its direction");
    expect(std::is_sorted(history.answers.begin(), history.answers.end(),
                          [](const learning::Replayed& a, const learning::Replayed& b) {
                              return a.time_ms < b.time_ms;
                          }),
           "a history is not in time order");
    std::vector<bool> answered(history.words.size(), false);
    for (const auto& answer : history.answers) {
        expect(answer.card < history.words.size(), "an answer to a card that is not there");
        answered[answer.card] = true;
    }
    expect(std::find(answered.begin(), answered.end(), false) == answered.end(),
           "a card of the history has no answer");
    check_corrections(history, dictionary, texts, logs);

    const learning::Histories all = learning::histories_of(learning::logs_of_texts(texts));
    std::uint64_t taken = 0;
    for (const auto& [name, one] : all.by_dictionary)
        taken += one.answers.size() + one.withdrawn + one.unstorable_words;
    expect(taken == reviews, "the histories of all dictionaries lose answers");
    if (const auto found = all.by_dictionary.find(dictionary); found != all.by_dictionary.end()) {
        const learning::History& same = found->second;
        expect(same.words == history.words && same.directions == history.directions &&
                   same.answers.size() == history.answers.size() &&
                   same.withdrawn == history.withdrawn &&
                   std::equal(same.answers.begin(), same.answers.end(), history.answers.begin(),
                              [](const learning::Replayed& a, const learning::Replayed& b) {
                                  return a.time_ms == b.time_ms && a.card == b.card &&
                                         a.rating == b.rating;
                              }),
               "a dictionary's history differs when all are read at once");
    } else {
        expect(history.answers.empty() && history.unstorable_words == 0,
               "a dictionary with answers is missing when all are read at once");
    }

    // The cards of a dictionary that holds every word answered, and one more.
    std::size_t next = 0;
    const auto next_entry = [&]() -> std::optional<learning::EntryWord> {
        if (next < history.words.size()) {
            ++next;
            return learning::EntryWord{next, history.words[next - 1]};
        }
        if (next++ == history.words.size()) return learning::EntryWord{next, "never answered"};
        return std::nullopt;
    };
    const learning::DictionaryCards made = learning::dictionary_cards(
        history, next_entry, {learning::Direction::polish, learning::Direction::english},
        std::nullopt, learning::SchedulerSettings{}, platform::utc_offset_ms);
    expect(made.answers_to_missing_words == 0 && made.answers_replayed == history.answers.size(),
           "an answer did not reach its card");
    expect(made.answered == history.words.size() && made.answered < made.cards.size(),
           "the cards are not those of the history and the one never answered");
    // Each card of the history, with its reviews counted and its last one.
    std::vector<int> counted(history.words.size(), 0);
    std::vector<std::int64_t> last(history.words.size(), 0);
    for (const auto& answer : history.answers) {
        ++counted[answer.card];
        last[answer.card] = answer.time_ms;
    }
    for (std::size_t i = 0; i < made.answered; ++i) {
        const learning::StudyCard& card = made.cards[i];
        const std::string word = learning::card_word(card.english);
        std::size_t of = 0;
        while (of < history.words.size() &&
               (history.words[of] != word || history.directions[of] != card.direction)) {
            ++of;
        }
        expect(of < history.words.size(), "a card answered that no answer names");
        check_card(card, last[of], counted[of]);
    }
}

// A word list to import, read in the format found for it and in each of the others.
void read_rows(std::string_view bytes) {
    const std::size_t lines =
        static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n')) + 1;
    for (const RowFormat format : {find_format(bytes), RowFormat::tsv, RowFormat::csv,
                                   RowFormat::ssv, RowFormat::one_column}) {
        std::size_t after = 0;
        for (const Row& row : parse_rows(bytes, format)) {
            expect(row.line > after && row.line <= lines, "a row's line is out of order");
            after = row.line;
            expect(row.fault.empty() != row.cells.empty(), "a row is neither cells nor a fault");
            if (!row.fault.empty() || (format != RowFormat::csv && format != RowFormat::ssv))
                continue;
            if (row.cells.size() == 1 && row.cells[0].empty()) continue;  // an empty line
            const std::string line = format_row(row.cells, format);
            const auto again = parse_rows(line, format);
            expect(again.size() == 1 && again[0].cells == row.cells,
                   "a row written out reads back as other cells");
            expect(row.cells.size() < 2 || find_format(line) == format,
                   "a row written out is taken for another format");
        }
    }
}

// The scheduler's weights, as Nauka/fsrs.txt.
void read_weights(std::string_view bytes) {
    std::filesystem::create_directory("Nauka");
    write_file("Nauka/fsrs.txt", bytes);
    const learning::WeightsFileRead read = learning::read_weights_file();
    int bad_line = -1;
    const auto parsed = learning::parse_weights_file(bytes, bad_line);
    expect(parsed.has_value() == (read.state == learning::WeightsFileRead::State::read),
           "the weights file reads otherwise from disk");
    if (!parsed) {
        const auto lines = static_cast<int>(std::count(bytes.begin(), bytes.end(), '\n')) + 1;
        expect(bad_line >= 0 && bad_line <= lines, "a damaged weights file names no line of it");
        expect(read.choices == learning::SchedulerChoices{},
               "a damaged weights file gives other than the defaults");
        return;
    }
    expect(read.choices == *parsed, "the weights file reads otherwise from disk");
    if (parsed->fitted) {
        expect(learning::weights_within_bounds(parsed->fitted->weights),
               "a weight read is out of its bounds");
    }
    expect(!parsed->retention || learning::valid_retention(*parsed->retention),
           "a retention read is out of its bounds");
    int again_line = -1;
    const auto again =
        learning::parse_weights_file(learning::weights_file_text(*parsed), again_line);
    expect(again && *again == *parsed, "weights written back read as others");
}

// The readers open their files in the working folder: each input is read in a folder of its
// own, and the fuzzer's own paths (corpus, artifacts) keep the folder it was started in.
int started_in = -1;
int scratch = -1;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static std::string folder =
        (std::filesystem::temp_directory_path() / "trelvik-fuzz-XXXXXX").string();
    if (mkdtemp(folder.data()) == nullptr) broken("no scratch folder");
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    });
    started_in = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    scratch = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (started_in < 0 || scratch < 0) broken("no scratch folder");
    platform::attach_console(nullptr, 80, 25);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (fchdir(scratch) != 0) broken("cannot enter the scratch folder");
    read_settings(bytes);
    read_catalogue(bytes);
    read_dictionary(bytes);
    read_logs(bytes);
    read_rows(bytes);
    read_weights(bytes);
    if (fchdir(started_in) != 0) broken("cannot return from the scratch folder");
    return 0;
}
