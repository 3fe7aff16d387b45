/*
 * Tracks what printed bytes do to a window's cells and cursor. put() takes one byte and sets the
 * rules; put_glyphs() gives the same result for a run of glyphs within one row, and pass_over()
 * moves the cursor and scrolls without storing glyphs. They share the cursor, the ring's top and
 * the pending wrap, which is set only while the cursor is in the last column.
 */
#include "platform/screen_model.hpp"

#include <algorithm>

namespace platform {

// Sizes below 1 become 1, since line() divides by height_. rows_ is built from width_ and height_,
// so they must stay declared before it.
ScreenModel::ScreenModel(int width, int height)
    : width_(std::max(width, 1)),
      height_(std::max(height, 1)),
      rows_(static_cast<std::size_t>(height_), std::string(static_cast<std::size_t>(width_), ' ')) {
}

void ScreenModel::clear() {
    for (auto& row : rows_) row.assign(static_cast<std::size_t>(width_), ' ');
    top_ = 0;
    row_ = 0;
    column_ = 0;
    wrap_pending_ = false;
}

void ScreenModel::resize(int width, int height) {
    width = std::max(width, 1);
    height = std::max(height, 1);
    // Puts the top row at index 0: the trimming below works by index, and the ring's modulus is
    // about to change.
    std::rotate(rows_.begin(), rows_.begin() + top_, rows_.end());
    top_ = 0;
    // A shorter window drops the rows below the cursor first, then the top rows, so the
    // cursor's row stays in view, as terminals do.
    while (static_cast<int>(rows_.size()) > height && row_ + 1 < static_cast<int>(rows_.size())) {
        rows_.pop_back();
    }
    // From 5 rows with the cursor on row 3 to 2 rows: row 4 was popped above, two top rows go
    // here, and the cursor ends on row 1.
    while (static_cast<int>(rows_.size()) > height && row_ > 0) {
        rows_.erase(rows_.begin());
        --row_;
    }
    rows_.resize(static_cast<std::size_t>(height), std::string());
    for (auto& line : rows_) line.resize(static_cast<std::size_t>(width), ' ');
    width_ = width;
    height_ = height;
    row_ = std::min(row_, height_ - 1);
    column_ = std::min(column_, width_ - 1);
    wrap_pending_ = wrap_pending_ && column_ == width_ - 1;
}

void ScreenModel::new_line() {
    column_ = 0;
    wrap_pending_ = false;
    if (row_ + 1 < height_) {
        ++row_;
        return;
    }
    // Once top_ has advanced, the old top row is the bottom one, so its text must be blanked.
    top_ = (top_ + 1) % height_;
    line(height_ - 1).assign(static_cast<std::size_t>(width_), ' ');
}

ScreenModel::Change ScreenModel::put(unsigned char byte) {
    if (keeps_transcript_) transcript_ += static_cast<char>(byte);
    switch (byte) {
        case '\n':
            new_line();
            return {Effect::new_line};
        case '\r':
            column_ = 0;
            wrap_pending_ = false;
            return {Effect::carriage_return};
        case '\b':
            if (wrap_pending_) {
                wrap_pending_ = false;
            }
            if (column_ > 0) --column_;
            return {Effect::back};
        case '\a':
            ++bells_;
            return {Effect::bell};
        case '\t': {
            if (wrap_pending_) return {Effect::tab};
            // At width 80, column 3 goes to 8 (moved 5) and column 75 to 79 (moved 4).
            const int next_stop = std::min((column_ / 8 + 1) * 8, width_ - 1);
            const int moved = next_stop - column_;
            column_ = next_stop;
            return {Effect::tab, false, moved};
        }
        default:
            break;
    }
    Change change{Effect::character};
    if (wrap_pending_) {
        new_line();
        change.wrapped = true;
    }
    line(row_)[static_cast<std::size_t>(column_)] = static_cast<char>(byte);
    if (column_ + 1 < width_) {
        ++column_;
    } else {
        wrap_pending_ = true;
    }
    return change;
}

std::size_t ScreenModel::put_glyphs(std::string_view text) {
    if (wrap_pending_) return 0;
    std::size_t count = std::min(text.size(), static_cast<std::size_t>(width_ - column_));
    for (std::size_t i = 0; i < count; ++i) {
        if (is_control(static_cast<unsigned char>(text[i]))) {
            count = i;
            break;
        }
    }
    if (count == 0) return 0;
    line(row_).replace(static_cast<std::size_t>(column_), count, text.data(), count);
    if (keeps_transcript_) transcript_.append(text.data(), count);
    column_ += static_cast<int>(count);
    // Two glyphs put at column 78 of 80 give 80, pulled back to 79 with the wrap pending, as put()
    // leaves it.
    if (column_ == width_) {
        column_ = width_ - 1;
        wrap_pending_ = true;
    }
    return count;
}

void ScreenModel::pass_over(std::string_view text, std::size_t rows) {
    if (keeps_transcript_) transcript_.append(text);
    const auto down = std::min(rows, static_cast<std::size_t>(height_ - 1 - row_));
    row_ += static_cast<int>(down);
    // Height 25, cursor row 20, 10 rows: 4 move the cursor, 6 scroll. After height_ scrolls the
    // window is blank, so more would change nothing visible.
    const std::size_t scrolled = std::min(rows - down, static_cast<std::size_t>(height_));
    for (std::size_t i = 0; i < scrolled; ++i) {
        top_ = (top_ + 1) % height_;
        line(height_ - 1).assign(static_cast<std::size_t>(width_), ' ');
    }
    column_ = 0;
    wrap_pending_ = false;
}

std::string ScreenModel::row(int row) const {
    if (row < 0 || row >= height_) return {};
    const std::string& text = line(row);
    const auto last = text.find_last_not_of(' ');
    return last == std::string::npos ? std::string() : text.substr(0, last + 1);
}

}  // namespace platform
