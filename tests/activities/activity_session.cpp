// tests/activities/activity_session.cpp - scripted sessions and trace
// queries for the activity tests.
#include "tests/activities/activity_session.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "engine/store/settings_store.h"

namespace activities_b {

namespace fs = std::filesystem;
using tovimo::test::findNode;
using tovimo::test::runHeadless;

int framesFor(double seconds) {
    return static_cast<int>(std::lround(seconds * 60.0));
}

Session::Session(RunOptions options) : options_(std::move(options)) {}

Session& Session::frames(int n) {
    if (n <= 0) return *this;
    script_ += "frames " + std::to_string(n) + "\n";
    frames_ += n;
    return *this;
}

Session& Session::wait(double seconds) {
    return frames(framesFor(seconds));
}

Session& Session::tap(Point p) {
    char line[64];
    std::snprintf(line, sizeof line, "tap %.1f %.1f\n", p.first, p.second);
    script_ += line;
    return *this;
}

Session& Session::tapImage(const std::string& image) {
    script_ += "tapimage " + image + "\n";
    return *this;
}

Session& Session::tapNode(const std::string& key, const std::string& value) {
    return tap(where(key, value));
}

Session& Session::key(const std::string& name) {
    script_ += "key " + name + "\n";
    return *this;
}

int Session::dump() {
    script_ += "dump\n";
    return dumps_++;
}

json Session::look() const {
    return runHeadless(script_ + "dump\n", options_).lastDump();
}

Point Session::where(const std::string& key, const std::string& value) const {
    return middle(findNode(look(), key, value));
}

RunResult Session::run() const {
    RunResult result = runHeadless(script_, options_);
    EXPECT_EQ(result.exitCode, 0) << result.stderrText;
    return result;
}

namespace {

// Where the navigation buttons are, found once per test process: every run
// reaches the same screens with the same layout.
Point navigationPoint(const Session& session, const std::string& image) {
    static std::map<std::string, Point> found;
    auto it = found.find(image);
    if (it != found.end()) return it->second;
    const Point p = session.where("image", image);
    found[image] = p;
    return p;
}

}  // namespace

void openActivity(Session& session, int level, bool fromLevelScreen) {
    if (!fromLevelScreen) {
        // The loading screen leaves at 10 s behind a 1 s fade.
        session.wait(11.5);
        // The play button's press (0.2 s) and the fade to the level screen.
        session.tap(navigationPoint(session, "paly_btne.png"));
        session.wait(1.5);
    }
    // The next arrow turns one page per tap; taps 0.8 s apart are taken.
    for (int page = 1; page < level; ++page) {
        session.tap(navigationPoint(session, "Left_arrow.png"));
        session.wait(0.9);
    }
    // The button brought in comes to rest within 1 s.
    session.wait(1.2);
    session.tap(navigationPoint(session, "Choose_Level" + std::to_string(level) + ".png"));
    // The press animation (0.4 s) and the fade into the activity (1 s).
    session.wait(1.6);
}

void backToLevelScreen(Session& session) {
    session.key("back");
    session.wait(1.3);
}

Sound firstSound(const RunResult& run, const std::string& file, double from) {
    for (const Sound& s : soundsFrom(run, from)) {
        if (s.file == file) return s;
    }
    ADD_FAILURE() << "no sound \"" << file << "\" from t=" << from;
    return {-1000.0, file};
}

int countSounds(const RunResult& run, const std::string& file, double from) {
    int n = 0;
    for (const Sound& s : soundsFrom(run, from)) n += s.file == file ? 1 : 0;
    return n;
}

std::vector<std::string> logsFrom(const RunResult& run, double from) {
    std::vector<std::string> lines;
    for (const json& e : run.all("log")) {
        const std::string text = e.value("text", std::string());
        // The scale-in polls the host every frame while it knows no factor.
        if (text.rfind("continues call=", 0) == 0 || text.rfind("Get Scale Height", 0) == 0)
            continue;
        if (e.value("t", 0.0) + 1e-9 >= from) lines.push_back(text);
    }
    return lines;
}

std::vector<double> sceneStarts(const RunResult& run, const std::string& layerClass) {
    return tovimo::test::timesOf(run, "scene", {{"scene", layerClass}});
}

namespace {

// True for a log line that is a whole number, as "%d" writes it.
bool isNumberLine(const json& e, int& value) {
    if (e.value("ev", std::string()) != "log") return false;
    const std::string text = e.value("text", std::string());
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
    value = std::stoi(text);
    return true;
}

}  // namespace

std::vector<std::vector<int>> loggedOrders(const RunResult& run, const std::string& layerClass,
                                           int count) {
    std::vector<std::vector<int>> orders;
    const std::vector<json>& events = run.events;
    for (std::size_t i = 0; i < events.size(); ++i) {
        const json& e = events[i];
        if (e.value("ev", std::string()) != "scene" ||
            e.value("scene", std::string()) != layerClass)
            continue;
        // The scene is built before it is handed to the director: its
        // order is the last run of number lines before this event.
        std::vector<int> reversed;
        int value = 0;
        std::size_t j = i;
        while (j > 0 && !isNumberLine(events[j - 1], value)) --j;
        while (j > 0 && isNumberLine(events[j - 1], value)) {
            reversed.push_back(value);
            --j;
        }
        if (static_cast<int>(reversed.size()) < count) {
            ADD_FAILURE() << layerClass << " at t=" << e.value("t", 0.0) << " logged "
                          << reversed.size() << " order entries, expected " << count;
            orders.emplace_back();
            continue;
        }
        orders.emplace_back(reversed.rend() - count, reversed.rend());
    }
    return orders;
}

double scaleX(const json& node) {
    return node.at("scale").at(0).get<double>();
}
double scaleY(const json& node) {
    return node.at("scale").at(1).get<double>();
}

Point middle(const json& node) {
    return tovimo::test::centreOf(node);
}

json labelOfSize(const json& dump, double fontSize) {
    for (const json& node : tovimo::test::findNodes(dump, "type", "Label")) {
        if (node.value("font_size", 0.0) == fontSize) return node;
    }
    ADD_FAILURE() << "no label of " << fontSize << " points";
    return json::object();
}

std::string dataWith(const std::map<std::string, int>& keys) {
    std::string folder = tovimo::test::makeTempDir();
    std::ofstream(folder + "/settings.xml", std::ios::binary)
        << engine::SettingsStore::serialize(keys);
    return folder;
}

std::string assetsWith(const std::map<std::string, std::string>& replaced) {
    const fs::path source = tovimo::test::bundledAssets();
    const fs::path folder = tovimo::test::makeTempDir();
    for (const fs::directory_entry& entry : fs::directory_iterator(source)) {
        const std::string name = entry.path().filename().string();
        auto it = replaced.find(name);
        if (it == replaced.end()) {
            fs::create_symlink(fs::absolute(entry.path()), folder / name);
        } else {
            fs::copy_file(source / it->second, folder / name);
        }
    }
    return folder.string();
}

}  // namespace activities_b
