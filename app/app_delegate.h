// app/app_delegate.h - the application object the platform drives.
//
// Start-up fixes the 1024 x 768 design space and the frame rate, starts
// the looping background music, sets the volumes, marks the first run in the
// settings store and runs the loading screen. Going to the background pauses
// the director, the music and all effects; coming back resumes them.
#pragma once

#include "engine/app/application.h"

class AppDelegate : public engine::Application {
public:
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
    std::string windowTitle() const override;
};
