#include "learning/log_files.hpp"

#include <algorithm>
#include <optional>

#include "platform/device.hpp"
#include "platform/files.hpp"
#include "platform/lock.hpp"

namespace learning {
namespace {

// Where the whole lines of an open log end: behind its last line end, or 0 when it has none.
std::optional<std::uint64_t> end_of_whole_lines(platform::File& log) {
    std::uint64_t end = log.size();
    char bytes[4096];
    while (end > 0) {
        const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(end, sizeof bytes));
        const std::uint64_t from = end - count;
        if (log.read_at(from, bytes, count) != count) return std::nullopt;
        const std::string_view read(bytes, count);
        const auto line_end = read.rfind('\n');
        if (line_end != std::string_view::npos) return from + line_end + 1;
        end = from;
    }
    return 0;
}

}  // namespace

LogsRead read_logs(const ReviewVisit& visit) {
    constexpr std::size_t block_size = 256 * 1024;
    LogsRead read;
    std::vector<std::string> names = platform::regular_files_in(log_folder);
    std::sort(names.begin(), names.end());
    std::vector<char> block(block_size);
    for (const std::string& name : names) {
        if (!name.ends_with(log_extension)) continue;
        auto log =
            platform::File::open(std::string(log_folder) + "/" + name, platform::File::Mode::read);
        if (!log) {
            ++read.unreadable;
            continue;
        }
        LogReader reader;
        for (std::size_t got; (got = log->read(block.data(), block.size())) > 0;) {
            reader.feed(std::string_view(block.data(), got), visit);
        }
        read.add(reader.finish());
    }
    return read;
}

std::string own_log_path() {
    return std::string(log_folder) + "/" + platform::device_id() + std::string(log_extension);
}

void tidy_log_folder() {
    platform::remove_leftover_temporaries(
        log_folder, [](std::string_view stem) { return stem.ends_with(log_extension); });
}

namespace {

// Appends a line (an answer's or a correction's; nothing: it makes none) as save_answer says.
SaveOutcome save_line(const std::optional<std::string>& line) {
    if (!line) return SaveOutcome::unstorable;
    const std::string path = own_log_path();
    if (platform::is_link(path)) return SaveOutcome::link;
    if (!platform::name_taken(path)) {
        platform::make_folder(log_folder);
        const std::string made = std::string(log_first_line) + *line;
        platform::FileError error = platform::FileError::none;
        if (platform::create_file(path, made, error)) return SaveOutcome::saved;
        // Another copy may have made it meanwhile: the answer goes behind its lines. A new log
        // whose folder could not be synced is taken back; where that failed too, it stands
        // whole for every reader, and the answer is saved.
        if (error != platform::FileError::exists) {
            return platform::read_file(path) == made ? SaveOutcome::saved : SaveOutcome::failed;
        }
    }
    auto log = platform::File::open(path, platform::File::Mode::read_append);
    if (!log) return SaveOutcome::failed;
    platform::WriteLock lock;
    switch (platform::lock_for_writing(path, lock)) {
        case platform::LockOutcome::held:
            break;
        case platform::LockOutcome::busy:
            return SaveOutcome::busy;
        case platform::LockOutcome::missing:
            return SaveOutcome::failed;
        case platform::LockOutcome::failed:
            // A log that no other copy can write needs no lock; one that others may write is
            // never written without it.
            if (platform::this_device().source == platform::DeviceIdSource::kept) {
                return SaveOutcome::failed;
            }
            break;
    }
    const auto whole = end_of_whole_lines(*log);
    if (!whole) return SaveOutcome::failed;
    if (*whole < log->size() && !log->cut(*whole)) return SaveOutcome::failed;
    const std::string bytes = *whole == 0 ? std::string(log_first_line) + *line : *line;
    if (log->append(bytes)) return SaveOutcome::saved;
    // The append cuts its bytes off again when its write or its sync fails. Where that cut
    // failed too and the line stands whole, it is there for every reader: it is saved.
    const std::uint64_t end = log->size();
    if (end != *whole + bytes.size()) return SaveOutcome::failed;
    std::string written(bytes.size(), '\0');
    if (log->read_at(*whole, written.data(), written.size()) != written.size() ||
        written != bytes) {
        return SaveOutcome::failed;
    }
    return SaveOutcome::saved;
}

}  // namespace

SaveOutcome save_answer(const Answer& answer) {
    return save_line(answer_line(answer));
}

SaveOutcome save_correction(const Correction& correction) {
    return save_line(correction_line(correction));
}

}  // namespace learning
