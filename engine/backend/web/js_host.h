// engine/backend/web/js_host.h - a host written in the page's JavaScript.
//
// Hands each request to Module.host, an object of the page with
//   call(method, sig, arg, byPerson) -> a number (the "()F" answer; any
//       number for the others), or undefined when it has no such method;
//   familyDefaults() -> {readAloud, letterSlots, colourMarks, spellingHelp};
//   hasParentsCorner() -> bool;  openParentsCorner().
// `byPerson` is true while a person's tap or key is being handled (the
// backend says so through setHandlingInput). An exception of the page's is
// one log line ("<method>: <the exception>", as the phone logs a host
// method's) and answers {ok = false}; no Module.host is a host with no
// methods.
// The page writes to the trace through the exported
// engine_web_trace(kind, fields): `fields` is one field a line,
// "key<TAB>s<TAB>text" for a string, "key<TAB>b<TAB>1" or "0" for a truth
// value, "key<TAB>n<TAB>number" for a number.
#pragma once

#include "engine/host/host.h"

namespace engine::web {

class JsHost final : public Host {
public:
    HostAnswer call(const HostRequest& request) override;
    FamilyOptions familyDefaults() const override;
    bool hasParentsCorner() const override;
    void openParentsCorner() override;

    void setHandlingInput(bool handling) { handlingInput_ = handling; }

private:
    bool handlingInput_ = false;
};

}  // namespace engine::web
