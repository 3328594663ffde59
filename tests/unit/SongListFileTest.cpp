#include "songlist/SongListFile.h"
#include <gtest/gtest.h>
TEST(SongListFile, placeholder) { SUCCEED(); }
