/*
 * Hands the command line and `game::boot` to the engine's launcher.
 */
#include "app/boot.h"
#include "engine/launch.h"

int main(int argc, char** argv) { return eng::launch(argc, argv, game::boot); }
