#pragma once

#include "settings/settings_file.hpp"

// The options screen. It lives for the whole run, so that the mark of changes not yet saved
// (the "*" behind "CTRL + S - Zapisz ustawienia") stays from one visit to the next.
class OptionsScreen {
  public:
    explicit OptionsScreen(Settings& settings) : settings_(settings) {}

    // Runs until ESC and returns whether the settings were saved on leaving.
    bool run();

    // A setting was changed since the last save that took the mark away.
    bool unsaved() const { return unsaved_; }

  private:
    void print_first_options() const;
    void print_options() const;
    void switch_limit();
    bool save(bool clear_mark);

    Settings& settings_;
    bool unsaved_ = false;
};
