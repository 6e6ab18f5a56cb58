// One source for the four programs: the build picks each one's settings.
#include "demo/entry.h"
#include "platform/start.h"

int main(int argc, char** argv) {
    return platform::start(argc, argv, demo::Run<demo::JOINTSIM_SETTINGS>);
}
