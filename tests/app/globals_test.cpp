// tests/app/globals_test.cpp - launch values and the word tables.
#include "app/globals.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/family_options.h"
#include "engine/host/host.h"
#include "engine/store/settings_store.h"
#include "tests/support/headless_run.h"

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

// The words as the game shows and speaks them.
constexpr const char* kLetterWords[26] = {
    "Apple", "Ball", "Cat",      "Dog",    "Elephant", "Frog",      "Grapes", "Hen",   "Ice Cream",
    "Jug",   "Kite", "Lion",     "Monkey", "Nose",     "Orange",    "Pot",    "Queen", "Rocket",
    "Sun",   "Tap",  "Umbrella", "Violin", "Well",     "Xylophone", "Yo Yo",  "Zebra"};
constexpr const char* kNumberWords[20] = {"One",     "Two",       "Three",    "Four",     "Five",
                                          "Six",     "Seven",     "Eight",    "Nine",     "Ten",
                                          "Eleven",  "Twelve",    "Thirteen", "Fourteen", "Fifteen",
                                          "Sixteen", "Seventeen", "Eighteen", "Nineteen", "Twenty"};

// Each name of a table is checked against the words on its own, so a table
// that went wrong behind one of its names shows.
struct LetterTable {
    // Printed with the index in a failure message; it plays no part in the comparison.
    const char* name;
    // Points to the whole array and not to its first word, so the length 26 is part of the type: a
    // table of another size does not compile here.
    const char* const (*words)[26];
};
struct NumberTable {
    const char* name;
    const char* const (*words)[20];
};

TEST(Globals, LetterTablesHoldOneWordPerLetterInOrder) {
    for (const LetterTable& t :
         {LetterTable{"Alphabate", &Alphabate}, LetterTable{"Choise_String", &Choise_String},
          LetterTable{"Alphabate_Name", &Alphabate_Name}}) {
        for (int i = 0; i < 26; ++i) {
            // An ASSERT ends the whole test at the first null entry, so the tables after it in the
            // list are not looked at in that run.
            ASSERT_NE((*t.words)[i], nullptr) << t.name << " " << i;
            EXPECT_STREQ((*t.words)[i], kLetterWords[i]) << t.name << " " << i;
        }
    }
    for (int i = 0; i < 26; ++i) {
        // Both sides become std::string so that text is compared and not addresses. Index 2 must
        // give exactly "C", one capital and nothing after it.
        EXPECT_EQ(std::string(Keyname[i]), std::string(1, static_cast<char>('A' + i)));
        // Ties the word list to the key names: index 23 pairs "Xylophone" with "X", so a word
        // moved to another place fails here.
        EXPECT_EQ(kLetterWords[i][0], Keyname[i][0]) << kLetterWords[i];
    }
}

TEST(Globals, NumberTablesHoldTheNamesOfOneToTwenty) {
    for (const NumberTable& t : {NumberTable{"No", &No}, NumberTable{"No_used", &No_used}}) {
        for (int i = 0; i < 20; ++i) {
            ASSERT_NE((*t.words)[i], nullptr) << t.name << " " << i;
            EXPECT_STREQ((*t.words)[i], kNumberWords[i]) << t.name << " " << i;
        }
    }
}

TEST(Globals, ColourTagsAsListed) {
    const int setTag[19] = {3, 9, 7, 7, 9, 1, 4, 10, 4, 10, 1, 5, 2, 2, 6, 5, 5, 3, 10};
    for (int i = 0; i < 19; ++i) EXPECT_EQ(Set_Tag[i], setTag[i]) << i;
}

// A host whose families start with the given options.
class FamilyHost final : public engine::Host {
public:
    explicit FamilyHost(engine::FamilyOptions defaults) : defaults_(defaults) {}
    // Ignores the request and gives a default-constructed answer, so the family defaults are the
    // one thing this host contributes to a test.
    engine::HostAnswer call(const engine::HostRequest& /*request*/) override { return {}; }
    engine::FamilyOptions familyDefaults() const override { return defaults_; }

private:
    // Held by value, so the braced temporary passed to the constructor may end with that
    // statement.
    engine::FamilyOptions defaults_;
};

// The store of a fresh folder, emptied again after each test.
class FamilyOptionsStore : public ::testing::Test {
protected:
    // The store is a single instance shared by the tests in the process; the reset drops what an
    // earlier one left before a new folder is opened.
    void SetUp() override {
        store()->reset();
        store()->open(tovimo::test::makeTempDir());
    }
    void TearDown() override {
        // The host is a local of the test body and is already destroyed when TearDown runs, so the
        // registered pointer has to be cleared before anything asks the host again.
        engine::setHost(nullptr);
        store()->reset();
    }
    static engine::SettingsStore* store() { return engine::SettingsStore::instance(); }
};

bool same(const engine::FamilyOptions& a, const engine::FamilyOptions& b) {
    // Compares field by field; an option added to FamilyOptions has to be added here too, or a
    // difference in it goes unnoticed.
    return a.readAloud == b.readAloud && a.letterSlots == b.letterSlots &&
           a.colourMarks == b.colourMarks;
}

// A stored 0 or 1 wins over the host's default; a key never written, or
// holding anything else, takes the default.
TEST_F(FamilyOptionsStore, AStoredChoiceWinsOverTheHostsDefault) {
    struct Case {
        const char* name;
        int stored;  // -1: never written
        bool hostDefault;
        bool expected;
    };
    // The last row separates "neither 0 nor 1" from a plain nonzero test: a stored -3 with the
    // default off must still give false.
    const Case cases[] = {
        {"default off, nothing stored", -1, false, false},
        {"default on, nothing stored", -1, true, true},
        {"default on, switched off", 0, true, false},
        {"default off, switched on", 1, false, true},
        {"default on, a stray 7", 7, true, true},
        {"default off, a stray -3", -3, false, false},
    };
    for (const char* key : {"family_read_aloud", "family_letter_slots", "family_colour_marks"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(key) + ": " + c.name);
            // Each of the 18 combinations (three keys, six cases) gets an empty store in a new
            // folder. Otherwise a value written by one case would still be there for the "nothing
            // stored" rows.
            store()->reset();
            store()->open(tovimo::test::makeTempDir());
            if (c.stored != -1) store()->setIntegerForKey(key, c.stored);
            // This host lives for one pass of the loop, so setHost() has to run again in each pass
            // before familyOptions() asks for the defaults.
            FamilyHost host({c.hostDefault, c.hostDefault, c.hostDefault});
            engine::setHost(&host);
            const engine::FamilyOptions got = familyOptions();
            const std::string k = key;
            // Picks the field that belongs to the key; the last branch can only be the colour
            // marks, as the loop has just three keys.
            const bool value = k == "family_read_aloud"     ? got.readAloud
                               : k == "family_letter_slots" ? got.letterSlots
                                                            : got.colourMarks;
            EXPECT_EQ(value, c.expected);
        }
    }
}

TEST_F(FamilyOptionsStore, SetChoicesAreStoredAndReadBack) {
    // The defaults are all true while two of the chosen values are false, so reading those two
    // back as false shows that the store was used and not the host.
    FamilyHost host({true, true, true});
    engine::setHost(&host);
    const engine::FamilyOptions chosen{false, true, false};
    setFamilyOptions(chosen);
    EXPECT_TRUE(same(familyOptions(), chosen));
    // The fallback of -1 tells a key that was never written from a stored 0.
    EXPECT_EQ(store()->getIntegerForKey("family_read_aloud", -1), 0);
    EXPECT_EQ(store()->getIntegerForKey("family_letter_slots", -1), 1);
    EXPECT_EQ(store()->getIntegerForKey("family_colour_marks", -1), 0);
}

}  // namespace
