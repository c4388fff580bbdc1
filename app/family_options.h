// app/family_options.h - the family's choices for a child who cannot read yet.
//
// Kept in the settings store, one key each, 1 for on and 0 for off:
// "family_read_aloud", "family_letter_slots" and "family_colour_marks". A key
// that was never written takes the host's default (engine::Host::
// familyDefaults), so the phone's host, which has none, plays exactly as
// before, and a family host can start with the helps on.
#pragma once

#include "engine/host/host.h"

// The options in force now: the stored choice where there is one, else the
// host's default.
engine::FamilyOptions familyOptions();
// Stores all three choices and flushes the store.
void setFamilyOptions(const engine::FamilyOptions& options);
