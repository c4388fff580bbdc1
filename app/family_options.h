// app/family_options.h - the family's choices for a child who cannot read yet.
//
// Kept in the settings store, one key each, 1 for on and 0 for off (the
// table kFamilyOptionRows names them). A key that was never written takes
// the host's default (engine::Host::familyDefaults), so the phone's host,
// which has none, plays exactly as before, and a family host can start with
// the helps on.
//
// A switch acts at once: whoever watches the options (the open activity) is
// told of every change, and a switch writes its own key only, so the others
// keep following the host's defaults until they are switched themselves.
#pragma once

#include <functional>

#include "engine/host/host.h"

enum class FamilyOption { ReadAloud, LetterSlots, ColourMarks, SpellingHelp, Adaptive };

// One row per family option, in the order the parents' corner shows its
// switches: the option, its store key, its name in the trace, the switch's
// words, and its field of engine::FamilyOptions.
struct FamilyOptionRow {
    FamilyOption option;
    const char* key;
    const char* name;
    const char* label;
    bool engine::FamilyOptions::*field;
};
inline constexpr FamilyOptionRow kFamilyOptionRows[] = {
    {FamilyOption::ReadAloud, "family_read_aloud", "read_aloud", "Read each word aloud",
     &engine::FamilyOptions::readAloud},
    {FamilyOption::LetterSlots, "family_letter_slots", "letter_slots", "Outline the letter slots",
     &engine::FamilyOptions::letterSlots},
    {FamilyOption::ColourMarks, "family_colour_marks", "colour_marks", "Marks on the paint colours",
     &engine::FamilyOptions::colourMarks},
    {FamilyOption::SpellingHelp, "family_spelling_help", "spelling_help", "Spelling help",
     &engine::FamilyOptions::spellingHelp},
};
// Adaptive practice (the quizzes ask from the learning record,
// app/learning_record.h): stored, read and switched like the rows above;
// the corner shows its switch after theirs.
inline constexpr FamilyOptionRow kAdaptiveOptionRow = {FamilyOption::Adaptive, "family_adaptive",
                                                       "adaptive", "Adaptive practice",
                                                       &engine::FamilyOptions::adaptive};

// The options in force now: the stored choice where there is one, else the
// host's default.
engine::FamilyOptions familyOptions();
// Stores every choice and flushes the store.
void setFamilyOptions(const engine::FamilyOptions& options);
// Stores the choices that differ from the ones in force (their keys alone)
// and saves the store (also when none differs: a save that failed for want
// of room is tried again). False when the save is known to have failed (a
// save made at once; one made on the store's own thread is told later,
// SettingsStore::lastSaveFailed): the choice is in force anyway, for as long
// as the game is open.
bool switchFamilyOptions(const engine::FamilyOptions& options);
// The same for one choice.
bool setFamilyOption(FamilyOption option, bool on);

// Calls `changed` with the options in force after every change that the
// two setters make, until unwatched; returns the watch's token.
int watchFamilyOptions(std::function<void(const engine::FamilyOptions&)> changed);
void unwatchFamilyOptions(int token);
