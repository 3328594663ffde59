// make_sound_chart FOLDER wav|ogg: writes the sound benchmarks' chart (see
// SoundChart.h) and prints its path.
#include "SoundChart.h"

#include <cstring>

int main(int argc, char** argv)
{
    if (argc != 3 || (std::strcmp(argv[2], "wav") != 0 && std::strcmp(argv[2], "ogg") != 0)) {
        std::fprintf(stderr, "usage: make_sound_chart FOLDER wav|ogg\n");
        return 2;
    }
    const std::string path = soundchart::make(argv[1], std::strcmp(argv[2], "ogg") == 0);
    if (path.empty())
        return 1;
    std::printf("%s\n", path.c_str());
    return 0;
}
