/*
 * Installs the host's screen, which RunProgram draws on, then starts the run.
 */
#include "platform/environment.h"
#include "run/entry.h"
#include "screen/screen.h"

int main(int argc, char** argv) {
  screen::InstallHost();
  run::RunProgram(platform::CommandWords(argc, argv));
}
