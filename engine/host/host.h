// engine/host/host.h - the seam between the game and the program that hosts it.
//
// The game asks its host (the phone's Java activity, the desktop program, a
// web page) for what only the host can do: ads, the exit dialog, the share
// and rate pages, how much of the screen the game may use. A request names a
// host method and its JNI-style signature: "()V" (no answer), "()F" (a float
// answer) or "(J)V" (one integer argument). Every host answers the same
// requests; the game cannot tell them apart, only the trace can.
//
// Promises:
// - call() returns at once, never throws into the game and never waits for a
//   person: a host that shows a card shows it and returns.
// - A host without the method answers {ok = false}; so does a host whose
//   method failed. Neither changes anything in the engine.
// - The installed host is not owned; whoever installs one keeps it alive
//   until it is removed (setHost(nullptr)).
#pragma once

#include <string_view>

namespace engine {

// One request to the host.
struct HostRequest {
    std::string_view method;     // the host method's name
    std::string_view signature;  // "()V", "()F" or "(J)V"
    long long arg = 0;           // the argument of a "(J)V" request
};

// What the host answered.
struct HostAnswer {
    bool ok = false;     // the method exists and returned normally
    float value = 0.0f;  // the answer of a "()F" request
};

// Choices a family may make for a child who cannot read yet. Each host says
// what its families start with; the phone's host (and the scripted test
// host) starts with all of them off.
struct FamilyOptions {
    bool readAloud = false;    // every new question's word is spoken when it appears
    bool letterSlots = false;  // word spelling outlines each empty slot
    bool colourMarks = false;  // each paint button carries a mark for its colour
    // word spelling says the next letter to find and, after a pause with no
    // tap, makes its key glow
    bool spellingHelp = false;
};

class Host {
public:
    virtual ~Host() = default;
    // Answers one request (see the promises above).
    virtual HostAnswer call(const HostRequest& request) = 0;
    // The family options a new player starts with on this host.
    virtual FamilyOptions familyDefaults() const { return {}; }
    // Whether this host has a parents' corner (behind its gate) where the
    // family options are switched.
    virtual bool hasParentsCorner() const { return false; }
    // Opens the parents' corner, gate first; does nothing without one.
    virtual void openParentsCorner() {}
};

// Installs `host` as the one the game talks to; null removes it. Not owned.
void setHost(Host* host);
// The installed host, or null when none is (the game then talks to the
// fallback host).
Host* installedHost();
// The host the game talks to while none is installed: on the phone the Java
// host activity, which the library-load hook sets. Null (the default): a host
// that has no methods. Not owned.
void setFallbackHost(Host* host);
// The host the game talks to now: the installed one, else the fallback, else
// one that answers every request with {ok = false}.
Host& currentHost();

}  // namespace engine
