// The main window as loading and saving the settings see it: fields a test sets, and a record
// of every call that changes them.
#pragma once

#include "settings/AppSettings.h"
#include "settings/SettingsIO.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zembro::testing {

// Getters answer from public fields and leave no record. Setters write the same fields and add a
// line to calls, so a test can check both the final state and the order in which it was reached.
// The format and the marker colour have no setter here; a test assigns them directly.
class FakeSettingsWindow final : public SettingsWindow {
public:
    WindowState state = WindowState::Normal;
    std::int32_t left = 1000, top = 2000, width = 9000, height = 7000;
    bool searchBar = false;
    std::vector<std::string> history;
    SourceBoxFormat format{false, false, "ＭＳ ゴシック", 9, false, false, kSystemColourWindowText};
    std::int32_t markerColour = kSystemColourButtonFace;
    std::vector<std::string> calls;

    WindowState State() override { return state; }
    std::int32_t Left() override { return left; }
    std::int32_t Top() override { return top; }
    std::int32_t Width() override { return width; }
    std::int32_t Height() override { return height; }
    // The assignment is itself the argument: SetLeft(300) stores 300 in left and records "SetLeft
    // 300".
    void SetLeft(std::int32_t twips) override { Record("SetLeft", left = twips); }
    void SetTop(std::int32_t twips) override { Record("SetTop", top = twips); }
    void SetWidth(std::int32_t twips) override { Record("SetWidth", width = twips); }
    void SetHeight(std::int32_t twips) override { Record("SetHeight", height = twips); }
    bool SearchBarChecked() override { return searchBar; }
    void SetSearchBarChecked(bool checked) override {
        // The bool widens to an integer, so the record reads "SetSearchBarChecked 1" or
        // "SetSearchBarChecked 0".
        Record("SetSearchBarChecked", searchBar = checked);
    }
    std::vector<std::string> SearchHistory() override { return history; }
    void AppendSearchHistory(const std::string& entry) override {
        // Entries go after those already there, with no limit and no check for duplicates.
        history.push_back(entry);
        calls.push_back("AppendSearchHistory " + entry);
    }
    SourceBoxFormat CurrentSourceBoxFormat() override { return format; }
    std::int32_t MarkerLineColour() override { return markerColour; }
    void ApplySearchKeys() override { calls.push_back("ApplySearchKeys"); }

private:
    void Record(const std::string& name, std::int32_t value) {
        calls.push_back(name + " " + std::to_string(value));
    }
};

} // namespace zembro::testing
