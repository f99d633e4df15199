#pragma once

// The host's windowed run: the single-instance guard, the main window "OV" with the bootstrap,
// then the application. `--headless` keeps the run without screens. Returns the exit code.
int runHost(int argc, char **argv);
