// app/family_options.h - the family's choices for a child who cannot read yet.
//
// Kept in the settings store, one key each, 1 for on and 0 for off:
// "family_read_aloud", "family_letter_slots", "family_colour_marks" and
// "family_adaptive" (adaptive practice, app/learning_record.h). A key
// that was never written takes the host's default (engine::Host::
// familyDefaults), so the phone's host, which has none, plays exactly as
// before, and a family host can start with the helps on.
//
// A switch acts at once: whoever watches the options (the open activity) is
// told of every change, and a switch writes its own key only, so the other
// two keep following the host's defaults until they are switched themselves.
#pragma once

#include <functional>

#include "engine/host/host.h"

enum class FamilyOption { ReadAloud, LetterSlots, ColourMarks, Adaptive };

// The options in force now: the stored choice where there is one, else the
// host's default.
engine::FamilyOptions familyOptions();
// Stores all the choices and flushes the store.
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
