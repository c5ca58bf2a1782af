#pragma once

// The editor program: start-up over the real windows, the message loop and
// the end of the run.

namespace lumi::editor {

// Runs the editor with the program's arguments (each names one playfile);
// returns the exit code. Expects a QApplication.
int runEditor(int argc, char** argv);

}  // namespace lumi::editor
