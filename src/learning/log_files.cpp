#include "learning/log_files.hpp"

#include <algorithm>
#include <optional>

#include "platform/device.hpp"
#include "platform/files.hpp"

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

bool save_answer(const Answer& answer) {
    const auto line = answer_line(answer);
    if (!line) return false;
    auto log = platform::File::open(own_log_path(), platform::File::Mode::read_append);
    if (!log && platform::make_folder(log_folder)) {
        log = platform::File::open(own_log_path(), platform::File::Mode::read_append);
    }
    if (!log) return false;
    const auto whole = end_of_whole_lines(*log);
    if (!whole) return false;
    if (*whole < log->size() && !log->cut(*whole)) return false;
    return log->append(*whole == 0 ? std::string(log_first_line) + *line : *line);
}

}  // namespace learning
