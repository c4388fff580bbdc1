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

// One family option: its store key and its field of engine::FamilyOptions.
// A parents' corner takes its switches from this table.
struct FamilyOptionRow {
    FamilyOption option;
    const char* key;
    bool engine::FamilyOptions::*field;
};
inline constexpr FamilyOptionRow kFamilyOptionRows[] = {
    {FamilyOption::ReadAloud, "family_read_aloud", &engine::FamilyOptions::readAloud},
    {FamilyOption::LetterSlots, "family_letter_slots", &engine::FamilyOptions::letterSlots},
    {FamilyOption::ColourMarks, "family_colour_marks", &engine::FamilyOptions::colourMarks},
    {FamilyOption::SpellingHelp, "family_spelling_help", &engine::FamilyOptions::spellingHelp},
    // adaptive practice: the quizzes ask from the learning record
    // (app/learning_record.h)
    {FamilyOption::Adaptive, "family_adaptive", &engine::FamilyOptions::adaptive},
};

// The options in force now: the stored choice where there is one, else the
// host's default.
engine::FamilyOptions familyOptions();
// Stores every choice and flushes the store.
void setFamilyOptions(const engine::FamilyOptions& options);
// Stores the choices that differ from the ones in force (their keys alone)
// and flushes the store (also when none differs: a save that failed for
// want of room is tried again).
void switchFamilyOptions(const engine::FamilyOptions& options);
// The same for one choice.
void setFamilyOption(FamilyOption option, bool on);

// Calls `changed` with the options in force after every change that the
// two setters make, until unwatched; returns the watch's token.
int watchFamilyOptions(std::function<void(const engine::FamilyOptions&)> changed);
void unwatchFamilyOptions(int token);
