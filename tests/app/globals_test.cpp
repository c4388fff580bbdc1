// tests/app/globals_test.cpp - launch values and the word tables.
#include "app/globals.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(Globals, LaunchValues) {
    EXPECT_EQ(WhichLevel, 3);
    EXPECT_EQ(get_rateus_item, 1);
    EXPECT_EQ(scale_view, 1.0f);
    EXPECT_TRUE(is_music_on);
    EXPECT_EQ(phas_2_Value, 0);
    EXPECT_EQ(setting_panel_open_mode, 0);
    EXPECT_EQ(chack_lock, nullptr);
    EXPECT_EQ(temp, nullptr);
    EXPECT_FALSE(Mainscreen_setting);
    EXPECT_FALSE(setting_panelphase8);
    EXPECT_STRNE(AppActivityClassName, "");
    EXPECT_EQ(std::strchr(AppActivityClassName, '.'), nullptr);  // a JNI path uses slashes
}

TEST(Globals, TablesHoldTheWordsAsWritten) {
    for (int i = 0; i < 26; ++i) {
        EXPECT_EQ(std::string(Keyname[i]), std::string(1, static_cast<char>('A' + i)));
        EXPECT_EQ(Alphabate[i][0], Keyname[i][0]) << Alphabate[i];
        EXPECT_STREQ(Choise_String[i], Alphabate[i]);
        EXPECT_STREQ(Alphabate_Name[i], Alphabate[i]);
    }
    EXPECT_STREQ(Alphabate[8], "Ice Cream");
    EXPECT_STREQ(Alphabate[24], "Yo Yo");
    EXPECT_STREQ(No[0], "One");
    EXPECT_STREQ(No[11], "Twenlve");
    EXPECT_STREQ(No[15], "Sisteen");
    EXPECT_STREQ(No[19], "Twenty");
    for (int i = 0; i < 20; ++i) EXPECT_STREQ(No_used[i], No[i]);
    const int setTag[19] = {3, 9, 7, 7, 9, 1, 4, 10, 4, 10, 1, 5, 2, 2, 6, 5, 5, 3, 10};
    for (int i = 0; i < 19; ++i) EXPECT_EQ(Set_Tag[i], setTag[i]) << i;
}

}  // namespace
