// tests/e2e/activities_script.h - the activities tour and the generator that
// writes its script.
//
// The tour opens the seven activities from the level screen in level order,
// gives each quiz one wrong and one right answer (two key presses in the two
// keyboards) and leaves by the back key or by the settings panel's menu
// entry. kVisits says, per activity, what the tour does there and what the
// trace must then show.
//
// Where to tap depends on the asset sizes and on the questions the run
// happens to ask, so the generator builds the script step by step: it runs
// the script so far with a final dump and reads from it where the keys are
// and which answer is right. A run is deterministic (the phone's rand is
// never seeded, and --arc4random fixes the system source), so the committed
// script, run with kActivitiesArc4random, reaches the same states.
#pragma once

#include <string>
#include <vector>

#include "tests/support/headless_run.h"

namespace tovimo::test::e2e {

// The committed script, by its path from the source tree's root.
inline constexpr const char* kActivitiesScript = "tests/e2e/data/activities.script";
// The system random source of the tour: the picture quiz's answer place and
// the counting quiz's object picture (and the main screen's pulse delay).
inline constexpr const char* kActivitiesArc4random = "3,14,15,92,65";

// How the tour leaves an activity.
enum class Exit { BackKey, MenuEntry };

// One activity of the tour.
struct Visit {
    int level;          // the level button, 1 to 7
    const char* layer;  // the class of the activity's layer
    const char* what;   // what it is, for the script's comments
    Exit exit;          // how the tour leaves it
    // The sound effects that the visit plays, in order, counting only those
    // named here and the praise and answer sounds of every activity
    // ("particle 1.mp3", "Correct.mp3", "TryAgain.mp3"): so a sound of these
    // three that is not listed must not play at all.
    std::vector<std::string> sounds;
};

// The seven visits, in the tour's order.
extern const std::vector<Visit> kVisits;

// The options the tour runs with (a fresh data folder, kActivitiesArc4random).
RunOptions activitiesOptions();

// Builds the tour's script from dumps of the run itself, comments included.
std::string generateActivitiesScript();

}  // namespace tovimo::test::e2e
