// engine/store/settings_store.h - the persistent integer settings store.
//
// One store per process, kept in memory; reads never touch the disk. An
// absent key reads as the default (0). flush() is crash-safe: it writes a
// temporary file beside the store file, fsyncs it, renames it over the old
// file and fsyncs the folder, so a crash at any moment leaves either the old
// or the new file. A corrupt or unreadable file gives defaults and one clear
// log line, and is kept aside (".corrupt") rather than overwritten. Keys this
// run never wrote keep the values they were loaded with.
//
// File: "settings.xml" in the data folder, an XML document
//   <settings><int key="temp" value="1"/>...</settings>
#pragma once

#include <map>
#include <string>

namespace engine {

class SettingsStore {
public:
    static SettingsStore* instance();

    // Points the store at `folder` (created if missing) and loads its file.
    // Called by the platform before start-up.
    void open(const std::string& folder);
    const std::string& filePath() const { return path_; }

    int getIntegerForKey(const std::string& key, int defaultValue = 0) const;
    void setIntegerForKey(const std::string& key, int value);
    // Returns false (with a log line) when the file could not be written;
    // the values stay in memory either way.
    bool flush();

    // Parses store-file text into `out`. Returns false when it is not a valid
    // store document (out is left unchanged then). Never throws.
    static bool parse(const std::string& text, std::map<std::string, int>& out);
    static std::string serialize(const std::map<std::string, int>& values);

    // Forgets all values and the path (tests).
    void reset();

private:
    std::string folder_;
    std::string path_;
    std::map<std::string, int> values_;
};

}  // namespace engine
