// Opens the editor through the main menu on a prepared file and reads its window back.
// The window's interior is screen columns 4-76, rows 7-21: the status line on row 7, text
// row r on screen row 7 + r.
#pragma once
#include <string>
#include <vector>
#include "app/main_loop.h"
#include "support/scenario.h"
#include "tools/editor/editor_files.h"

inline std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }
inline std::string Str(const std::vector<uint8_t>& b) { return {b.begin(), b.end()}; }

inline void OpenEditor(Scenario& s, const std::string& name, const std::string* content) {
    if (content) s.WriteFile(name, Bytes(*content));
    s.Start();
    s.Pick(4, 4);
    s.Type(name);
    s.Press(K::Enter);
    s.WaitIdle();
}
inline void OpenEditor(Scenario& s, const std::string& name, const std::string& content) {
    OpenEditor(s, name, &content);
}

// The editor alone with every key already queued, so that nothing is read before all of
// them wait (a held-down key).
inline void RunEditorOnQueuedKeys(Scenario& s) {
    s.Run([] {
        StartUp({});
        RunTextEditor();
    });
    s.WaitIdle();
}

inline void Ctrl(Scenario& s, char letter) { s.Raw(static_cast<uint8_t>(letter & 0x1F)); }

inline std::string TextRow(const Scenario& s, int row) {
    std::string t = s.Text(4, 7 + row, 73);
    size_t keep = t.find_last_not_of(' ');
    return keep == std::string::npos ? std::string() : t.substr(0, keep + 1);
}
inline std::string StatusRow(const Scenario& s) { return s.Text(4, 7, 73); }
inline int StatusNumber(const Scenario& s, int col) {
    return std::atoi(s.Text(3 + col, 7, 8).c_str());
}
inline int ShownLineNo(const Scenario& s) { return StatusNumber(s, 10); }
inline int ShownCol(const Scenario& s) {
    std::string row = StatusRow(s);
    size_t at = row.find("Spalte ");
    return at == std::string::npos ? -1 : std::atoi(row.c_str() + at + 7);
}

// Esc, then the answer to "Speichern (J/N)".
inline void EndEditor(Scenario& s, char answer) {
    s.Press(K::Esc);
    s.WaitIdle();
    s.Type(std::string(1, answer));
    s.WaitIdle();
}

inline std::string Numbered(int lines) {
    std::string text;
    for (int i = 1; i <= lines; ++i) {
        if (i > 1) text += "\r\n";
        text += "L" + std::to_string(i);
    }
    return text;
}
